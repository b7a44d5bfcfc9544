// Reverb environments from an environment file the test writes, blended from
// the scripts that name them and handed to the device; the occlusion of 3D
// sounds against a stand-in for the map's sight lines.
#include <windows.h>

#include <cmath>

#include "base/rtl/tests/logcapture.h"
#include "engine/sound/sndenv.h"
#include "engine/sound/sndsight.h"
#include "engine/sound/sndutility.h"
#include "engine/sound/tests/sndasm.h"
#include "engine/sound/tests/sndtest.h"

namespace {

// Three environments, out of name order; the second leaves most keys out.
const wchar_t ENV_FILE[] =
    L"[zeta]\r\nRoomEffect=-2000\r\nDecayTime=2.49\r\nReverb=1500\r\nReflectionsPan=0.25,-0.5,1\r\n"
    L"AirAbsorptionHF=-105\r\n"
    L"[alpha]\r\nRoomEffectHF=-300\r\nEchoDepth=lots\r\n"
    L"[mid]\r\nRoomEffect=-500\r\n";

class CTestSight : public ISndSight {
public:
    bool IsMapCreated() override { return m_map; }
    bool QueryLineOfSight(const SndVec3&, const SndVec3& to, unsigned flags, float* hit) override {
        ++m_queries;
        m_flags = flags;
        m_lastTo = to;
        *hit = 0.5f;
        return m_wall;
    }
    bool m_map = true;
    bool m_wall = false;
    unsigned m_queries = 0;
    unsigned m_flags = 0;
    SndVec3 m_lastTo = {};
};

class SndEnv : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        LoadCategories(L"[default]\r\nMinSounds=300\r\nMaxSounds=300\r\nEffects=-500\r\n");
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_envPath = std::wstring(temp) + L"qm-sndenv-" + std::to_wstring(GetCurrentProcessId()) + L".ini";
        WriteEnvFile(ENV_FILE);
        Start(SND_DEVICE_LIBRARY);
        SndSetEaxEnabled(1);
        SndSetSight(&m_sight);
    }
    void TearDown() override {
        for (HSound sound : m_sounds)
            HandleClose(HandleToRec(sound));
        SndSetSight(nullptr);
        SoundTest::TearDown();
        DeleteFileW(m_envPath.c_str());
    }
    void WriteEnvFile(const wchar_t contents[]) {
        const std::wstring text = std::wstring(L"\xFEFF") + contents;
        HANDLE file = CreateFileW(m_envPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(file, text.data(), (DWORD)(text.size() * sizeof(wchar_t)), &done, nullptr);
        CloseHandle(file);
    }
    // An ambient script that names environment n and waits.
    HSound Ambient(int n, float volume = 1.0f) {
        const std::wstring name = L"amb" + std::to_wstring(n);
        TestScript(name, CSndAsm().Push(n).Op(SND_OP_SET_ENVIRONMENT).Push(100000).Op(SND_OP_WAIT).Container());
        m_sounds.push_back(SndPlay(name.c_str(), SND_TYPE_BACKGROUND));
        if (volume != 1.0f)
            SndSetVolume(m_sounds.back(), volume);
        return m_sounds.back();
    }
    HSound Loop3d(float x) {
        m_sounds.push_back(SndPlay3d(L"hum", SND_TYPE_EFFECT | SND_FLAG_LOOPING, {x, 0, 0}, 0));
        return m_sounds.back();
    }
    const SndSourceEnv& EnvOf(HSound sound) {
        return m_library.m_soundEnvironments[m_library.Get(SoundOf(sound)->GetBuffer())->id];
    }
    const SndEnvPreset& Heard() const { return m_library.m_environment; }

    std::wstring m_envPath;
    CTestSight m_sight;
    std::vector<HSound> m_sounds;
};

TEST_F(SndEnv, TheFileGivesOneEnvironmentPerSectionInFileOrder) {
    CLogCapture log;
    EXPECT_EQ(0u, SndEnvLoad(nullptr));
    EXPECT_EQ(0u, SndEnvLoad((m_envPath + L".missing").c_str()));
    EXPECT_TRUE(log.Saw((L"Sound: Failed to load eax init file " + m_envPath + L".missing").c_str()));
    ASSERT_EQ(1u, SndEnvLoad(m_envPath.c_str()));
    EXPECT_EQ(3u, SndEnvCount());

    // Each alone at full volume: the environment itself, clamped.
    const int roomEffect[] = {-2000, -1000, -500};
    const int roomEffectHF[] = {-100, -300, -100};
    for (int n = 0; n < 3; ++n) {
        HSound amb = Ambient(n);
        Advance(20);
        EXPECT_EQ(roomEffect[n], Heard().roomEffect) << n;
        EXPECT_EQ(roomEffectHF[n], Heard().roomEffectHF) << n;
        SndStopFade(amb, 0);
    }
    SndEnvReset();
    Ambient(0);
    Advance(20);
    EXPECT_NEAR(2.49f, Heard().decayTime, 1e-5f);
    EXPECT_EQ(1500, Heard().reverb);
    EXPECT_EQ(0.25f, Heard().reflectionsPan[0]);
    EXPECT_EQ(-0.5f, Heard().reflectionsPan[1]);
    EXPECT_EQ(1.0f, Heard().reflectionsPan[2]);
    EXPECT_EQ(-100.0f, Heard().airAbsorptionHF);  // clamped
    EXPECT_EQ(0.0f, Heard().echoDepth);           // "lots" is no number: the default
}

TEST_F(SndEnv, SourcesBlendByTheirVolumes) {
    ASSERT_EQ(1u, SndEnvLoad(m_envPath.c_str()));
    Ambient(0);
    Ambient(0);
    Advance(20);
    // Twice the deviation from the defaults, then clamped.
    EXPECT_EQ(-3000, Heard().roomEffect);
    EXPECT_NEAR(3.49f, Heard().decayTime, 1e-5f);
    EXPECT_EQ(2000, Heard().reverb);
    EXPECT_EQ(0.5f, Heard().reflectionsPan[0]);

    // A source at half volume weighs half; one naming no environment adds nothing.
    for (HSound sound : m_sounds)
        SndStopFade(sound, 0);
    Ambient(2, 0.5f);
    Ambient(7);
    Ambient(-1);
    Advance(20);
    EXPECT_NEAR(-1000 + 0.5 * 500, Heard().roomEffect, 2);

    // Only the first four sources count.
    for (HSound sound : m_sounds)
        SndStopFade(sound, 0);
    for (int i = 0; i < 4; ++i)
        Ambient(1);
    Advance(20);
    Ambient(0);
    Advance(20);
    EXPECT_EQ(-1000, Heard().roomEffect);
    EXPECT_EQ(-100 + 4 * -200, Heard().roomEffectHF);
}

// Levels at the ends of 32 bits: the blend's sums do not overflow, and each
// comes out at the end of its range it points to, alone and added twice.
TEST_F(SndEnv, LevelsAtTheEndsOfTheIntegersBlendToTheEndsOfTheirRanges) {
    WriteEnvFile(L"[edge]\r\nRoomEffect=-2147483648\r\nRoomEffectHF=-2147483647\r\nReflections=2147483647\r\n"
                 L"Reverb=2147483647\r\nRoomEffectLF=-2147483000\r\n");
    ASSERT_EQ(1u, SndEnvLoad(m_envPath.c_str()));
    for (unsigned sources = 1; sources <= 2; ++sources) {
        Ambient(0);
        Advance(20);
        EXPECT_EQ(-10000, Heard().roomEffect) << sources;
        EXPECT_EQ(-10000, Heard().roomEffectHF) << sources;
        EXPECT_EQ(-10000, Heard().roomEffectLF) << sources;
        EXPECT_EQ(1000, Heard().reflections) << sources;
        EXPECT_EQ(2000, Heard().reverb) << sources;
    }
}

TEST_F(SndEnv, WithoutSourcesTheEnvironmentStaysAndAResetSilencesIt) {
    ASSERT_EQ(1u, SndEnvLoad(m_envPath.c_str()));
    HSound amb = Ambient(0);
    Advance(20);
    EXPECT_EQ(-2000, Heard().roomEffect);
    SndStopFade(amb, 0);
    m_library.Clear();
    Run(100);
    EXPECT_FALSE(m_library.Called("SetEnvironment"));
    EXPECT_EQ(-2000, SndEnvGetCurrent().roomEffect);

    SndEnvReset();
    EXPECT_EQ(1u, m_library.Count("SetEnvironment -10000"));
    EXPECT_EQ(0, Heard().roomEffectHF);
    EXPECT_NEAR(1.49f, Heard().decayTime, 1e-6f);

    // With EAX off the blend goes on but reaches no device.
    SndSetEaxEnabled(0);
    m_library.Clear();
    Ambient(2);
    Advance(20);
    EXPECT_EQ(-500, SndEnvGetCurrent().roomEffect);
    EXPECT_FALSE(m_library.Called("SetEnvironment"));
}

TEST_F(SndEnv, NearSoundsAreNeverOccludedFarOnesBehindAWallAre) {
    SndSetQuality(3);
    m_sight.m_wall = true;
    HSound nearSound = Loop3d(200);
    HSound farSound = Loop3d(300);
    Advance(20);
    ASSERT_TRUE(SoundOf(farSound)->GetBuffer());
    EXPECT_EQ(1u, m_sight.m_queries);
    EXPECT_EQ(SND_SIGHT_QUERY_FLAGS, m_sight.m_flags);
    EXPECT_EQ(300.0f, m_sight.m_lastTo.x);
    EXPECT_EQ(0, EnvOf(nearSound).occlusion);
    // The first check takes its target at once: 0.4 less a little for the distance.
    const float d2 = 300.0f * 300.0f + 120.0f * 120.0f;
    EXPECT_EQ(VolumeToMillibels(0.4f - 0.2f * d2 / 35942400.0f), EnvOf(farSound).occlusion);
    EXPECT_EQ(-500, EnvOf(farSound).room);  // the category's effects level
    EXPECT_EQ(-500, EnvOf(farSound).roomHF);
    EXPECT_EQ(0.25f, EnvOf(farSound).occlusionLFRatio);

    SndSetEaxEnabled(0);
    Advance(20);
    EXPECT_EQ(SND_MILLIBELS_SILENT, EnvOf(farSound).room);
}

// Unblocked first, then a wall: at the next check (1.5 to 2 s later) the
// level eases down at 0.5 a second.
TEST_F(SndEnv, OcclusionEasesTowardItsTarget) {
    SndSetQuality(3);
    HSound sound = Loop3d(300);
    Advance(20);
    EXPECT_EQ(0, EnvOf(sound).occlusion);
    m_sight.m_wall = true;
    float previous = 1.0f;
    unsigned frames = 0;
    const float target = 0.4f - 0.2f * (300.0f * 300.0f + 120.0f * 120.0f) / 35942400.0f;
    while (EnvOf(sound).occlusion != VolumeToMillibels(target) && frames < 300) {
        Advance(20);
        ++frames;
        const float value = MillibelsToVolume(EnvOf(sound).occlusion);
        EXPECT_LE(value, previous + 1e-3f);
        EXPECT_GE(value, previous - 0.01f - 1e-3f);  // 0.5 a second over 20 ms
        previous = value;
    }
    EXPECT_EQ(2u, m_sight.m_queries);
    EXPECT_GE(frames, (1500 + 1200) / 20 - 2);
    EXPECT_LE(frames, (2000 + 1200) / 20 + 2);
}

TEST_F(SndEnv, SightLinesAreFewAndOnlyWhereTheyCount) {
    const struct {
        const char* name;
        int quality;
        bool map;
        bool eax;
        unsigned queries;
    } cases[] = {
        {"quality 2", 2, true, true, 0},
        {"no map", 4, false, true, 0},
        {"no eax", 4, true, false, 0},
        {"all there", 4, true, true, 1},
    };
    for (const auto& c : cases) {
        SndSetQuality(c.quality);
        m_sight.m_map = c.map;
        SndSetEaxEnabled(c.eax);
        m_sight.m_queries = 0;
        HSound sound = Loop3d(1000);
        Run(100);
        EXPECT_EQ(c.queries, m_sight.m_queries) << c.name;
        SndStopFade(sound, 0);
    }

    // Six far sounds: all first checks at once, then three a frame at most.
    SndSetQuality(4);
    m_sight.m_map = true;
    SndSetEaxEnabled(1);
    for (int i = 0; i < 6; ++i)
        Loop3d(1000.0f + 10.0f * (float)i);
    m_sight.m_queries = 0;
    Advance(20);
    EXPECT_EQ(6u, m_sight.m_queries);
    for (int frame = 0; frame < 150; ++frame) {
        m_sight.m_queries = 0;
        Advance(20);
        EXPECT_LE(m_sight.m_queries, 3u) << frame;
    }
}

// The cap fades over time and holds every sound's occlusion below it.
TEST_F(SndEnv, TheOcclusionCapBoundsEverySound) {
    HSound sound = Loop3d(100);
    Advance(20);
    EXPECT_EQ(0, EnvOf(sound).occlusion);
    SndEnvFadeOcclusion(0.5f, 0);
    Advance(20);
    EXPECT_EQ(VolumeToMillibels(0.5f), EnvOf(sound).occlusion);

    // From a script, over a second.
    TestScript(L"cap", CSndAsm().Call(SND_OP_FADE_OCCLUSION, {10, 1000}).Push(100000).Op(SND_OP_WAIT).Container());
    m_sounds.push_back(SndPlay(L"cap", SND_TYPE_BACKGROUND));
    Run(500);
    EXPECT_LT(EnvOf(sound).occlusion, VolumeToMillibels(0.5f));
    EXPECT_GT(EnvOf(sound).occlusion, VolumeToMillibels(0.1f));
    Run(600);
    EXPECT_EQ(VolumeToMillibels(0.1f), EnvOf(sound).occlusion);
    SndEnvLoad(nullptr);  // a load puts the cap back at once
    Advance(20);
    EXPECT_EQ(0, EnvOf(sound).occlusion);
}

}  // namespace
