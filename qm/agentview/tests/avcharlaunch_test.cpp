// A character's release at a point (code 11) over the generated terrain: at
// the hit the projectile leaves from the hand on its arc toward the point,
// its flight sound plays for a bow's long flight, and the arrival that waits
// on the key lets its effects show when the projectile lands.
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "qm/agentview/avproj.h"
#include "qm/agentview/tests/avextratest.h"
#include "qm/agentview/tests/avsoundtest.h"
#include "qm/const/consteffect.h"
#include "qm/item/cli/itemcli.h"

namespace {

using namespace avtest;

const unsigned MISSILE_EFFECT = 12;
const ItemId BOW = 60, SWORD = 61;
const unsigned LAUNCH_SOUND = 301114;
const uint32_t KEY = 7;

class AvCharLaunch : public AvExtraTest {
protected:
    void SetUp() override {
        AvExtraTest::SetUp();
        MakeTerrainResident();
        m_sounds.Start(false);
        ASSERT_TRUE(LoadTableRows(CONST_CHUNK_EFFECTS, {{MISSILE_EFFECT, MISSILE_FILE, 0}}));
        ItemCliSetItem(BOW, {ITEM_FILE, AV_WEAPON_BOW, 0, {}, 0, 0});
        ItemCliSetItem(SWORD, {ITEM_FILE, AV_WEAPON_SWORD, 0, {}, 0, 0});
        m_char = Fighter(5, -1000, 1152);
    }
    void TearDown() override {
        m_sounds.Stop();
        AvExtraTest::TearDown();
        ItemCliClear();
    }
    // The point on the ground 600 east of the archer.
    AgentPoint Target() const { return {m_char->m_position.x + 600, m_char->m_position.y, 0, 0}; }
    unsigned Waiting() const { return CountOf(m_char->m_actionSidelineQueue); }
    CSoundWorld m_sounds;
    AvChar* m_char = nullptr;
};

TEST_F(AvCharLaunch, TheProjectileFliesAndItsArrivalWaitsForIt) {
    m_char->ActionEquip(0, BOW);
    Frames(0.05f);
    ASSERT_EQ(m_char->m_stance, 4u);
    m_sounds.Files();
    const float FLIGHT = 1.0f;
    ASSERT_TRUE(m_char->ActionReleaseAt(Target(), FLIGHT, MISSILE_EFFECT, KEY));
    m_char->ActionAwaitArrival(KEY, 0);
    // No attack plays: the hit it waits for comes in the next frame.
    Frame(0.05f);
    Frame(0.05f);
    ASSERT_EQ(AvProjCount(), 1u);
    AvProjFlight flight = {};
    ASSERT_TRUE(AvProjGetFlight(AvProjGetNewest(), &flight));
    EXPECT_EQ(flight.flightTime, FLIGHT);
    const Coord3f hand = m_char->GetActionPoint(AV_ATTACH_RIGHT);
    EXPECT_NEAR(flight.start.x, hand.x, 0.01f);
    EXPECT_NEAR(flight.start.z, hand.z, 0.01f);
    const AgentPoint to = Target();
    EXPECT_NEAR(flight.end.x, to.x, 0.01f);
    EXPECT_NEAR(flight.end.z, MapQueryAltitudeSimple({to.x, to.y, 0}, 0) - 24, 0.01f);  // 24 above the ground
    EXPECT_EQ(m_sounds.Files(), std::vector<std::wstring>{ArchivePath(LAUNCH_SOUND)});
    // The arrival waits for the landing, a second on.
    EXPECT_EQ(Waiting(), 1u);
    Frames(FLIGHT - 0.1f);
    EXPECT_EQ(Waiting(), 1u);
    EXPECT_EQ(AvProjCount(), 1u);
    Frames(0.15f);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(AvProjCount(), 0u);
}

// A short flight, or one of a stance other than the bow's, flies silently.
TEST_F(AvCharLaunch, OnlyABowsLongFlightIsHeard) {
    struct Case {
        ItemId weapon;
        float flight;
        bool heard;
    } cases[] = {{BOW, 0.25f, false}, {BOW, 0.3f, true}, {SWORD, 1.0f, false}};
    for (const Case& c : cases) {
        m_char->ActionEquip(0, c.weapon);
        Frames(0.05f);
        m_sounds.Files();
        ASSERT_TRUE(m_char->ActionReleaseAt(Target(), c.flight, MISSILE_EFFECT, KEY));
        Frames(0.1f);
        EXPECT_EQ(AvProjCount(), 1u) << c.weapon << " " << c.flight;
        EXPECT_EQ(m_sounds.Files().size(), c.heard ? 1u : 0u) << c.weapon << " " << c.flight;
        Frames(1.5f);
    }
}

}  // namespace
