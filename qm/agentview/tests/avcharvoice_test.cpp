// A character's voice on the sound system with playing sounds: one at a time,
// the player's important, the lip sync that holds the sound until it ends or
// is stopped and moves the mouth with its play position; its steps: the step sound of its ground and footwear from its
// model, in water too, the gear sound after it and the ground's effect under
// the focus character; the gear bits of armour and the skills' effect
// files read ahead.
#include <gtest/gtest.h>

#include "qm/agentview/avghost.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/tests/avextratest.h"
#include "qm/agentview/tests/avsoundtest.h"
#include "qm/const/constskill.h"

namespace {

using namespace avtest;

const wchar_t VOICE_A[] = L"voice-a.wav", VOICE_B[] = L"voice-b.wav";

class AvCharVoice : public AvExtraTest {
protected:
    void SetUp() override {
        AvExtraTest::SetUp();
        m_sounds.Start(true);
        m_char = MakeChar(5, 500, 700);
    }
    void TearDown() override {
        AvExtraTest::TearDown();
        m_sounds.Stop();
    }
    std::vector<std::wstring> Files() { return m_sounds.Files(); }
    CSoundWorld m_sounds;
    AvChar* m_char = nullptr;
};

TEST_F(AvCharVoice, OneVoiceAtATime) {
    AvCharSpeak(5, VOICE_A, SND_FLAG_NO_HANDLE | 0x1);
    ASSERT_EQ(s_played.size(), 1u);
    EXPECT_EQ(s_played[0].file, VOICE_A);
    EXPECT_EQ(s_played[0].flags & (SND_FLAG_NO_HANDLE | SND_FLAG_IMPORTANT | 0x1), 0x1u);
    EXPECT_FLOAT_EQ(s_played[0].position.x, m_char->m_position.x);
    EXPECT_FLOAT_EQ(s_played[0].position.y, m_char->m_position.y);
    s_played.clear();
    AvCharSpeak(5, VOICE_B, 0);  // the first still plays
    EXPECT_TRUE(s_played.empty());
    m_sounds.EndAll();
    AvCharSpeak(5, VOICE_B, 0);
    EXPECT_EQ(Files(), std::vector<std::wstring>{VOICE_B});

    // A player's voice is important.
    AvChar* player = MakeChar(6, 300, 700, CLASS_PLAIN, 1);
    AvCharSpeak(6, VOICE_A, 0);
    ASSERT_EQ(s_played.size(), 1u);
    EXPECT_TRUE(s_played[0].flags & SND_FLAG_IMPORTANT);
    EXPECT_TRUE(player);
}

// Sounds attached to a character follow it while they play; the finished
// ones are let go, and the view's end stops the others with a short fade.
TEST_F(AvCharVoice, AttachedSoundsFollowTheCharacter) {
    const auto positionOf = [](HSound sound) {
        return static_cast<CSoundHandle*>(HandleGetObject(HandleToRec(sound), HANDLE_KEY_SOUND))->m_sound->GetInfo().position;
    };
    HSound a = SndPlay3d(VOICE_A, SND_FLAG_MOVING, {0, 0, 0}, 0), b = SndPlay3d(VOICE_B, SND_FLAG_MOVING, {0, 0, 0}, 0);
    ASSERT_TRUE(a && b);
    AvCharAttachSound(5, a);
    AvCharAttachSound(5, b);
    AvCharAttachSound(99, a);  // no such view: nothing
    ASSERT_EQ(m_char->m_attachedSounds.Count(), 2u);
    MakeAgent(5, 650, 720);
    Frame(0.05f);
    for (HSound sound : {a, b}) {
        EXPECT_FLOAT_EQ(positionOf(sound).x, 650);
        EXPECT_FLOAT_EQ(positionOf(sound).y, 720);
    }
    SndStopFade(a, 0);
    Frame(0.05f);
    EXPECT_EQ(m_char->m_attachedSounds.Count(), 1u);
    EXPECT_EQ(HandleGetObject(HandleToRec(a), HANDLE_KEY_SOUND)->RefCount(), 1);  // the test's alone
    ASSERT_TRUE(SndIsPlaying(b));
    AvCharRemove(5);
    EXPECT_FALSE(SndIsPlaying(b));
    EXPECT_EQ(HandleGetObject(HandleToRec(b), HANDLE_KEY_SOUND)->RefCount(), 1);
    HandleClose(HandleToRec(a));
    HandleClose(HandleToRec(b));
}

TEST_F(AvCharVoice, LipSyncLastsAsLongAsItsSound) {
    AvCharSpeak(5, VOICE_A, AV_VOICE_LIP_SYNC);
    ASSERT_TRUE(m_char->m_lipSyncSound);
    EXPECT_EQ(s_played.size(), 1u);
    Frames(0.2f);
    EXPECT_TRUE(m_char->m_lipSyncSound);
    m_sounds.EndAll();
    Frame(0.05f);
    EXPECT_FALSE(m_char->m_lipSyncSound);

    // A script's own sound; a new lip sync ends the old one, and stopping it
    // stops its sound.
    HSound first = SndPlay(VOICE_A, 0);
    HSound second = SndPlay(VOICE_B, 0);
    ASSERT_TRUE(first && second);
    AvCharPlayLipSync(5, first);
    AvCharPlayLipSync(5, second);
    EXPECT_FALSE(SndIsPlaying(first));
    EXPECT_TRUE(SndIsPlaying(second));
    m_char->StopLipSync();
    EXPECT_FALSE(SndIsPlaying(second));
    EXPECT_FALSE(m_char->m_lipSyncSound);
    HandleClose(HandleToRec(first));
    HandleClose(HandleToRec(second));

    // The view goes while its voice moves the mouth: the voice plays on.
    AvCharSpeak(5, VOICE_B, AV_VOICE_LIP_SYNC);
    AvCharRemove(5);
    Frame(0.05f);
    unsigned playing = 0;
    for (const CRecordDevice::Sound* sound : m_sounds.m_device.m_sounds)
        playing += sound && sound->playing;
    EXPECT_EQ(playing, 1u);
}

// The speech sequence's phase is the sound's play position, read from the
// device: the body's speech deformer (tools/contentgen/avmodels.py, ticks
// 200000..300000) stands at that fraction of its length, 1 at most.
TEST_F(AvCharVoice, LipSyncFollowsThePlayPosition) {
    const int32_t SPEECH_START = 200000, SPEECH_TICKS = 100000;
    AvCharSpeak(5, VOICE_A, AV_VOICE_LIP_SYNC);
    ASSERT_TRUE(m_char->m_lipSyncSound);
    const CSoundHandle* handle =
        static_cast<CSoundHandle*>(HandleGetObject(HandleToRec(m_char->m_lipSyncSound), HANDLE_KEY_SOUND));
    ASSERT_TRUE(handle->m_sound && handle->m_sound->GetBuffer());
    CRecordDevice::Sound* sound = m_sounds.m_device.Get(handle->m_sound->GetBuffer());
    const unsigned length = TestEntry(VOICE_A)->m_bytes;
    const TArray<MdlDeformer>& deformers = ModelFromHandle(m_char->m_model)->m_seq.deformers;
    ASSERT_EQ(deformers.Count(), 1u);
    const struct {
        unsigned position;
        int32_t ticks;
    } cases[] = {{0, 0}, {length / 4, SPEECH_TICKS / 4}, {length * 3 / 4, SPEECH_TICKS * 3 / 4}, {length * 2, SPEECH_TICKS}};
    for (const auto& c : cases) {
        sound->position = c.position;
        m_char->UpdateLipSync();
        EXPECT_EQ(deformers[0].channel.time, SPEECH_START + c.ticks) << c.position;
    }
}

// The first point of the generated ground (blocks of tiles of surfaces 4, 8
// and 0x3c) with the surface.
bool FindSurface(unsigned surface, float* x, float* y) {
    for (float py = -1500; py < 1500; py += 96)
        for (float px = -1500; px < 1500; px += 96)
            if (MapQuerySurfaceType({px, py, 0}) == surface) {
                *x = px;
                *y = py;
                return true;
            }
    return false;
}

// The right foot's step on its ground with the default footwear (the body
// has the steps of grounds 1 and 8 with footwear 2), then the gear its
// material rustles with; the focus character kicks up the ground's effect.
TEST_F(AvCharVoice, StepsOnTheGroundAndInWater) {
    float x, y;
    ASSERT_TRUE(FindSurface(4, &x, &y));
    AvChar* walker = MakeChar(7, x, y);
    // The gear sound of each foot, for the material's bit (0x10 of the
    // model's flags sounds as 0x20).
    AvSoundPlayGear(1, 0x20, walker->m_position, false);
    const std::vector<std::wstring> gear = Files();
    AvSoundPlayGear(0, 0x20, walker->m_position, false);
    const std::vector<std::wstring> leftGear = Files();
    ASSERT_EQ(gear.size(), 1u);
    ASSERT_EQ(leftGear.size(), 1u);

    walker->Footstep(1);
    std::vector<std::wstring> heard = Files();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(Tail(heard[0]), BODY_STEP_GROUND_1);
    EXPECT_EQ(heard[1], gear[0]);
    EXPECT_EQ(AvGhostCount(), 0u);
    walker->Footstep(0);  // no left step on the body: the gear alone
    EXPECT_EQ(Files(), leftGear);

    AvSetFocusAgent(7);
    walker->Footstep(1);
    EXPECT_EQ(Files().size(), 2u);
    ASSERT_EQ(AvGhostCount(), 1u);
    AvGhostState kick = {};
    ASSERT_TRUE(AvGhostGetState(AvGhostGetNewest(), &kick));
    EXPECT_FLOAT_EQ(kick.position.x, x);
    EXPECT_FLOAT_EQ(kick.position.y, y);
    wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
    ModelGetFileName(kick.model, FILE_PSEUDO_PATH_CHARS, name);
    EXPECT_EQ(std::wstring(name), PathOf(SURFACE_4_FILE));

    walker->m_viewFlags |= AV_CHAR_IN_WATER;
    walker->Footstep(1);
    heard = Files();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(Tail(heard[0]), BODY_STEP_GROUND_8);
    EXPECT_EQ(AvGhostCount(), 1u);  // no kick in water
    walker->m_viewFlags |= AV_CHAR_DEEP_WATER;  // ground 9: the body has no step for it
    walker->Footstep(1);
    EXPECT_EQ(Files(), gear);

    // A ground the body has no step for.
    ASSERT_TRUE(FindSurface(0x3c, &x, &y));
    MakeChar(8, x, y)->Footstep(1);
    EXPECT_EQ(Files(), gear);
}

// Armour part flags and the gear bits they sound as.
TEST(AvCharSlotSounds, PartFlagsToGearBits) {
    struct Case {
        uint32_t part, sound;
    } cases[] = {
        {0, 8},          {0x2, 8} /* no bit that sounds */,
        {0x1, 0x1},      {0x10, 0x20},         {0x8, 0x40},   {0x80, 0x80},
        {0x400, 0x4},    {0x800, 0x2},         {0x100, 0x100}, {0x2000, 0x10},
        {0x4000, 0x200} /* heavy alone is not plain */,     {0x1 | 0x10, 0x21},
        {0x2000 | 0x4000, 0x210},              {0xFFFFFFFF, 0x3F7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvCharSlotSoundFlags(c.part), c.sound) << std::hex << c.part;
}

// Skill ids come from the servers.
TEST_F(AvCharVoice, SkillEffectsReadAhead) {
    mdltest::CLogLines::Get().Take();
    m_char->PreloadSkillEffects(SKILLS);
    m_char->PreloadSkillEffects(0xFFFFFFFF);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused skill"), 2u);
    m_char->PreloadSkillEffects(0);  // a skill the tables do not name: nothing to read
}

}  // namespace
