// The agent views' sounds through the sound system, on a recording device:
// the files, flags, positions and distances each play asks for; footsteps
// by ground and footwear, the gear's order, hit files by kind and armour,
// the crowd window on the views' clock, model events picked among their
// files, and the hostile values of the servers refused.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/random.h"
#include "qm/agentview/avproj.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/tests/avsoundtest.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

class AvSound : public AvTest {
protected:
    void SetUp() override {
        AvTest::SetUp();
        m_sounds.Start(false);
        RandomSeed(3, 4);
    }
    void TearDown() override {
        m_sounds.Stop();
        AvTest::TearDown();
    }
    std::vector<std::wstring> Files() { return m_sounds.Files(); }
    CSoundWorld m_sounds;
};

const Coord3f AT = {1, 2, 3};

TEST_F(AvSound, FootstepsByGroundAndFootwear) {
    HModel missile = Model("missile.mdl");
    // The model has the step of ground 3, footwear 2, right foot.
    AvSoundPlayFootstep(missile, 1, 2, 3, AT, false);
    AvSoundPlayFootstep(missile, 1, 0, 3, AT, true);  // footwear 0 sounds like 2
    AvSoundPlayFootstep(missile, 0, 2, 3, AT, false);  // no left step
    AvSoundPlayFootstep(missile, 1, 2, 13, AT, false);  // past the table
    AvSoundPlayFootstep(missile, 1, 2, 0, AT, false);   // off the terrain
    ASSERT_EQ(s_played.size(), 2u);
    EXPECT_EQ(Tail(s_played[0].file), L"step-g3-f2-r.wav");
    EXPECT_EQ(s_played[0].flags & (SND_FLAG_NO_HANDLE | SND_FLAG_TYPE_MASK | SND_FLAG_IMPORTANT), 0x41u);
    EXPECT_EQ(s_played[0].position.x, 1);
    EXPECT_EQ(s_played[0].position.z, 3);
    EXPECT_EQ(s_played[1].flags & SND_FLAG_IMPORTANT, SND_FLAG_IMPORTANT);
    // Ground 12 repeats ground 2's row.
    EXPECT_EQ(AvSoundFootstepEvent(20 * 11 + 5), AvSoundFootstepEvent(20 * 1 + 5));
    EXPECT_NE(AvSoundFootstepEvent(20 * 10 + 5), AvSoundFootstepEvent(20 * 1 + 5));
}

TEST_F(AvSound, GearInItsOrderAtTheOutputLevel) {
    SndSetQuality(2);
    AvSoundPlayGear(1, 0x40 | 0x20, AT, false);
    AvSoundPlayGear(0, 0x40 | 0x200, AT, false);
    AvSoundPlayGear(0, 0x1, AT, false);  // no gear bit that rustles
    AvSoundPlayGear(2, 0x20, AT, false);
    EXPECT_EQ(Files(), (std::vector<std::wstring>{ArchivePath(230128), ArchivePath(230106)}));
    SndSetQuality(1);
    AvSoundPlayGear(0, 0x2, AT, false);  // only the focus character's at level 1
    AvSoundPlayGear(0, 0x2, AT, true);
    EXPECT_EQ(Files(), (std::vector<std::wstring>{ArchivePath(230040)}));
    SndSetQuality(0);
    AvSoundPlayGear(0, 0x2, AT, true);
    EXPECT_TRUE(Files().empty());
}

TEST_F(AvSound, HitFilesByKindAndArmour) {
    struct Case {
        unsigned kind;
        uint32_t armour;
        unsigned file;
    } cases[] = {
        {1, 0x1, 79815},   {2, 0x2, 111855},  {7, 0x100, 175320}, {4, 0x200, 175294},
        {4, 0x40, 175294}, {8, 0x4, 111858},  {15, 0x1, 230194},  {0, 0x8, 78986},  // the model has none: kind 3
    };
    for (const Case& c : cases) {
        AvSoundPlayHit(Model("agent.mdl"), c.kind, c.armour, AT, 250, false, false, false);
        ASSERT_EQ(s_played.size(), 1u) << c.kind;
        EXPECT_EQ(s_played[0].file, ArchivePath(c.file)) << c.kind << " " << c.armour;
        EXPECT_EQ(s_played[0].distance, 250);
        EXPECT_EQ(s_played[0].flags & SND_FLAG_NO_HANDLE, 0u);  // with a handle for its script values
        s_played.clear();
    }
    // Kinds without files, and the servers' hostile values.
    mdltest::CLogLines::Get().Take();
    AvSoundPlayHit(nullptr, 5, 0, AT, 0, true, true, false);
    AvSoundPlayHit(nullptr, 5, 0x400, AT, 0, true, true, false);
    AvSoundPlayHit(nullptr, 99, 0x1, AT, 0, true, true, false);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"armour"), 2u);
}

// One armour bit of several, each as likely.
TEST_F(AvSound, OneOfSeveralArmourBits) {
    std::map<std::wstring, int> counts;
    for (int i = 0; i < 600; ++i) {
        AvSoundPlayHit(nullptr, 1, 0x1 | 0x4 | 0x80, AT, 0, false, false, false);
        AvTriggerUpdate(13);  // no crowd
    }
    for (const std::wstring& f : Files())
        ++counts[f];
    ASSERT_EQ(counts.size(), 3u);
    for (unsigned id : {79815u, 79822u, 79840u})
        EXPECT_NEAR(counts[ArchivePath(id)], 200, 50) << id;
}

// The 16th hit within the window may add the crowd's sound, one time in six;
// 12 s without hits start the window over.
TEST_F(AvSound, CrowdWindow) {
    for (int i = 0; i < 15; ++i) {
        AvSoundPlayHit(nullptr, 2, 0x1, AT, 0, false, false, false);
        AvTriggerUpdate(0.1f);
    }
    EXPECT_EQ(AvSoundCrowdTotal(), 15u);
    unsigned crowds = 0;
    for (int i = 0; i < 600; ++i) {
        s_played.clear();
        AvSoundPlayHit(nullptr, 2, 0x1, AT, 0, false, false, false);
        crowds += !s_played.empty() && s_played[0].file == ArchivePath(78952);
    }
    EXPECT_NEAR(crowds, 100, 30);
    // Older buckets leave the window as it moves on.
    AvTriggerUpdate(6.1f);  // at 7.6 s: the first two buckets leave
    AvSoundPlayHit(nullptr, 2, 0x1, AT, 0, false, false, false);
    EXPECT_EQ(AvSoundCrowdTotal(), 1u);
    AvTriggerUpdate(12);
    AvSoundPlayHit(nullptr, 2, 0x1, AT, 0, false, false, false);
    EXPECT_EQ(AvSoundCrowdTotal(), 1u);
}

// A model event with three files plays each about a third of the time; a
// projectile's impact is one, heard where the flight ends unless it ended
// more than a second before the frame.
TEST_F(AvSound, ModelEventsAndTheImpact) {
    HModel missile = Model("missile.mdl");
    std::map<std::wstring, int> counts;
    for (int i = 0; i < 600; ++i)
        AvSoundPlayModelEvent(missile, AV_SOUND_EVENT_IMPACT, AT, false);
    for (const std::wstring& f : Files())
        ++counts[Tail(f)];
    for (const wchar_t* name : {L"impact-a.wav", L"impact-b.wav", L"impact-c.wav"})
        EXPECT_NEAR(counts[name], 200, 50) << name;
    AvSoundPlayModelEvent(nullptr, 0, AT, false);
    AvSoundPlayModelEvent(missile, 6, AT, false);
    EXPECT_TRUE(Files().empty());

    // The map's own placed sounds start as its terrain comes in: only the
    // missile's impacts count here.
    MakeTerrainResident();
    const auto impacts = [] {
        std::vector<Played> found;
        for (const Played& p : s_played)
            if (Tail(p.file).rfind(L"impact-", 0) == 0)
                found.push_back(p);
        s_played.clear();
        return found;
    };
    const Coord3f from = {-2112, -500, -281}, to = {-2112, 500, -281};
    const std::wstring path = Models().Path("missile.mdl");
    ASSERT_TRUE(AvProjLaunch(path.c_str(), from, to, 0.5f, 0));
    TArray<HGrModel> models;
    AvProjUpdateAll(0.6f, &models);
    const std::vector<Played> heard = impacts();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].position.y, 500, 1);
    ASSERT_TRUE(AvProjLaunch(path.c_str(), from, to, 0.5f, 0));
    AvProjUpdateAll(1.6f, &models);
    EXPECT_TRUE(impacts().empty());
}

TEST_F(AvSound, LaunchEffectAndScriptedHit) {
    AvSoundPlayLaunch(1, {0, 0, 0}, {100, 0, 0}, false);
    AvSoundPlayEffect(0, AT, true);
    AvSoundPlayScriptedHit(2, 0x90, true, AT, false);
    AvSoundPlayLaunch(std::numeric_limits<float>::quiet_NaN(), {0, 0, 0}, {100, 0, 0}, false);
    ASSERT_EQ(s_played.size(), 4u);
    EXPECT_EQ(s_played[0].file, ArchivePath(301114));
    EXPECT_FLOAT_EQ(s_played[0].position.x, 90);
    EXPECT_EQ(s_played[1].file, ArchivePath(230194));
    EXPECT_EQ(s_played[1].flags & (SND_FLAG_NO_HANDLE | SND_FLAG_IMPORTANT), SND_FLAG_NO_HANDLE | SND_FLAG_IMPORTANT);
    EXPECT_EQ(s_played[2].file, ArchivePath(276806));
    EXPECT_EQ(AvSoundHitKind(3), 9u);
    EXPECT_EQ(AvSoundHitKind(13), 10u);
    EXPECT_EQ(AvSoundHitKind(1), 3u);
}

}  // namespace
