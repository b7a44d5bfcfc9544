// The flag layer's flags, without a device: read from the character client
// when it opens, moved by its notifications (a hero not in the list takes
// the next free flag below 4), taken down at (+inf, +inf), and "near" within
// 384 game units of a visible marker only.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclihero.h"
#include "qm/ui/game/mapwindow/gmmapflag.h"

namespace {

const GmMapRect MAP = {1000, 1000, 1100, 1100};

class GmMapFlags : public testing::Test {
protected:
    float m_zoom = 1;
    CMapCameraFloating m_camera{&m_zoom};

    void SetUp() override {
        m_camera.Init(0, 0, MAP, {0, 0, 100000, 100000});
        m_camera.SetVisibleSize(400, 300);
        const CharCliHero heroes[2] = {{11, 101, {0, 0}, 500, -600, 0}, {12, 102, {0, 0}, INFINITY, INFINITY, 0}};
        ASSERT_TRUE(CharCliHeroSetAll(2, heroes));
        CharCliSetMarkedPoint({INFINITY, INFINITY, 0, 0});
    }
    void TearDown() override {
        CharCliHeroSetAll(0, nullptr);
        CharCliSetMarkedPoint({INFINITY, INFINITY, 0, 0});
        CharCliMarkerRemove(7);
    }
    static void Broadcast(CMapFlagLayer& layer, AgentId agent, float x, float y) {
        const CharCliHeroFlag flag = {agent, {x, y, 0, 0}};
        layer.OnBroadcast(UI_MSG_HERO_FLAG, &flag);
    }
};

TEST_F(GmMapFlags, OpenWithTheCharacterClientsFlags) {
    CharCliSetMarkedPoint({-300, 200, 0, 0});
    CMapFlagLayer layer(&m_camera);
    EXPECT_TRUE(layer.IsShown(0));
    EXPECT_EQ(layer.X(0), -300);
    EXPECT_TRUE(layer.IsShown(1)) << "the first hero's flag point";
    EXPECT_EQ(layer.Y(1), -600);
    EXPECT_FALSE(layer.IsShown(2)) << "the second hero has no flag";
    EXPECT_FALSE(layer.IsShown(3)) << "there is no third hero";
}

TEST_F(GmMapFlags, NotificationsMoveTheFlagOfTheirHero) {
    CMapFlagLayer layer(&m_camera);
    const struct {
        AgentId agent;
        unsigned flag;
    } cases[] = {
        {102, 2},  // the second hero
        {101, 1},
        {999, 3},  // no hero of the list: the one after the last
    };
    for (const auto& c : cases) {
        Broadcast(layer, c.agent, 40, 50);
        EXPECT_TRUE(layer.IsShown(c.flag)) << c.agent;
        EXPECT_EQ(layer.X(c.flag), 40) << c.agent;
    }
    const AgentPoint all = {70, 80, 0, 0};
    layer.OnBroadcast(UI_MSG_HERO_FLAG_ALL, &all);
    EXPECT_EQ(layer.Y(0), 80);
    Broadcast(layer, 101, INFINITY, INFINITY);
    EXPECT_FALSE(layer.IsShown(1)) << "withdrawn";
}

TEST_F(GmMapFlags, AHeroPastTheThirdHasNoFlag) {
    const CharCliHero heroes[3] = {{1, 101, {0, 0}, INFINITY, INFINITY, 0},
                                   {2, 102, {0, 0}, INFINITY, INFINITY, 0},
                                   {3, 103, {0, 0}, INFINITY, INFINITY, 0}};
    ASSERT_TRUE(CharCliHeroSetAll(3, heroes));
    CMapFlagLayer layer(&m_camera);
    Broadcast(layer, 999, 10, 10);
    for (unsigned i = 0; i < GM_MAP_FLAGS; ++i)
        EXPECT_FALSE(layer.IsShown(i)) << i;
}

TEST_F(GmMapFlags, NearAVisibleMarkerOnly) {
    CharCliMarker m = {};
    m.markerId = 7;
    m.x = 1000, m.y = 1000;
    m.words[CHAR_MARKER_WORD_FLAGS] = CHAR_MARKER_FLAG_ALWAYS;
    ASSERT_TRUE(CharCliMarkerSet(m));
    // A field of nothing explored that holds the marker's cell.
    const unsigned dims[2] = {64, 64};
    const std::vector<uint32_t> none(64 * 64 / 32, 0);
    ASSERT_TRUE(CharCliMapSetExplored(dims, (unsigned)none.size(), none.data()));
    CMapFlagLayer layer(&m_camera);
    const struct {
        float x, y;
        bool always, near;
    } cases[] = {
        {1000 + 383, 1000, true, true},
        {1000 + 384, 1000, true, false},  // the reach is exclusive
        {1000 - 200, 1000 + 200, true, true},
        {1000 + 100, 1000, false, false},  // the marker lies in a cell not explored
    };
    for (const auto& c : cases) {
        m.words[CHAR_MARKER_WORD_FLAGS] = c.always ? CHAR_MARKER_FLAG_ALWAYS : 0;
        ASSERT_TRUE(CharCliMarkerSet(m));
        layer.SetFlag(0, c.x, c.y);
        EXPECT_EQ(layer.IsNear(0), c.near) << c.x << ", " << c.y;
    }
    const unsigned zero[2] = {0, 0};
    CharCliMapSetExplored(zero, 0, nullptr);
}

}  // namespace
