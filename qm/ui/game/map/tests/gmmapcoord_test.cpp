// Where the maps and the missions' locations lie on the world map: the
// rectangle chosen by the kind of map, game points in world-map units, the
// location from the icon point or the rectangle's centre, the trail rule and
// the label tail's edges.
#include <gtest/gtest.h>

#include "qm/const/tests/consttest.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/map/gmmap.h"

namespace {

// Mission ids used as rows of the table SetUp builds; each row holds only the words its cases
// need. HERE is the current mission. Word 1 is 2 in each row but ELSEWHERE's, where it is 3, which
// is what puts that mission in another world.
const unsigned HERE = 10, BARE = 11, ELSEWHERE = 12, OUTPOST_ONLY = 13, ICON = 14, EMPTY = 15;
// Each is the first of four consecutive words: x0, y0, x1, y1.
const unsigned O = CONST_MISSION_WORD_OUTPOST_RECT, E = CONST_MISSION_WORD_EXPLORABLE_RECT;

class GmMapCoord : public testing::Test {
protected:
    void SetUp() override {
        const Bytes file = Container(
            {{CONST_CHUNK_MISSIONS,
              MissionsChunk({
                  {HERE, {{1, 2}, {O, 10}, {O + 1, 20}, {O + 2, 30}, {O + 3, 40}, {E, 1000}, {E + 1, 2000},
                          {E + 2, 1400}, {E + 3, 2300}}},
                  {BARE, {{1, 2}, {E, 100}, {E + 1, 200}, {E + 2, 301}, {E + 3, 401}}},
                  {ELSEWHERE, {{1, 3}, {16, 500}, {17, 600}, {E, 1}, {E + 1, 1}, {E + 2, 9}, {E + 3, 9}}},
                  {OUTPOST_ONLY, {{1, 2}, {O, 50}, {O + 1, 60}, {O + 2, 70}, {O + 3, 80}}},
                  {ICON, {{1, 2}, {16, 500}, {17, 20}}},
                  {EMPTY, {{1, 2}}},
              })}});
        // A failed load ends SetUp here, and gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(ConstTablesLoadData(file.data(), (unsigned)file.size()));
        MissionCliSetMission(HERE);
    }
    // The tables, the map kind and the current mission are state outside the fixture, so they are
    // put back here or the next test would inherit them.
    void TearDown() override {
        ConstTablesReset();
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        MissionCliSetMission(MISSION_NONE);
    }
};

TEST_F(GmMapCoord, TheRectangleFollowsTheKindOfMap) {
    struct Case {
        unsigned map, mission;
        GmMapRect want;
    } cases[] = {
        {MISSION_MAP_GAME, HERE, {1000, 2000, 1400, 2300}},
        {MISSION_MAP_OUTPOST, HERE, {10, 20, 30, 40}},
        // An all-zero rectangle gives way to the other kind's.
        {MISSION_MAP_GAME, OUTPOST_ONLY, {50, 60, 70, 80}},
        {MISSION_MAP_OUTPOST, BARE, {100, 200, 301, 401}},
        {MISSION_MAP_GAME, EMPTY, {0, 0, 0, 0}},
        {MISSION_MAP_GAME, MISSIONS, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The map kind is not an argument of GmMapGetMissionRect, so it has to be set before each
        // call.
        MissionCliSetMap(c.map);
        const GmMapRect r = GmMapGetMissionRect(c.mission);
        EXPECT_EQ(r.x0, c.want.x0) << c.mission << " map " << c.map;
        EXPECT_EQ(r.y0, c.want.y0) << c.mission;
        EXPECT_EQ(r.x1, c.want.x1) << c.mission;
        EXPECT_EQ(r.y1, c.want.y1) << c.mission;
    }
}

// The bounds span 19200 x 9600 game units and the rectangle 200 x 100, so 96 game units make one
// world-map unit on both axes. In the last case 48 east of the west edge gives 1000 + 0.5, and 960
// south of the north edge gives 2000 + 10.
TEST_F(GmMapCoord, GamePointsBecomeWorldMapUnits) {
    const float bounds[4] = {-9600, -4800, 9600, 4800};
    const GmMapRect rect = {1000, 2000, 1200, 2100};
    struct Case {
        float x, y, wx, wy;
    } cases[] = {
        {-9600, 4800, 1000, 2000},  // the west and north edges are the rectangle's corner
        {9600, -4800, 1200, 2100},
        {0, 0, 1100, 2050},
        {-9600 + 48, 4800 - 960, 1000.5f, 2010},  // game y northward, world-map y southward
    };
    for (const Case& c : cases) {
        const GmMapPoint p = GmMapPointToWorldIn(bounds, rect, c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.wx) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(p.y, c.wy) << c.x << ", " << c.y;
    }
    // An invalid rectangle puts every point at its first corner.
    const GmMapPoint p = GmMapPointToWorldIn(bounds, {7, 8, 7, 20}, 0, 0);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
}

// The centre drops its half: BARE's (100 + 301) / 2 is 200.5 and must come out as exactly 200.
// ICON's point (500, 20) gives y 20 - 35 = -15, so a position may be negative.
TEST_F(GmMapCoord, AMissionIsPlacedByItsIconOrItsRectangle) {
    MissionCliSetMap(MISSION_MAP_GAME);
    const GmMapRect here = {1000, 2000, 1400, 2300}, invalid = {5, 5, 5, 9};
    struct Case {
        const char* what;
        GmMapRect rect;
        unsigned mission;
        bool none;
        float x, y;
    } cases[] = {
        {"the rectangle's centre", here, BARE, false, 200, 300},
        {"35 above the icon", here, ICON, false, 500, -15},
        {"another world, even with an icon", here, ELSEWHERE, true, 0, 0},
        {"no mission", here, MISSIONS, true, 0, 0},
        {"the current map lies nowhere", invalid, BARE, true, 0, 0},
        {"no rectangle nor icon", here, EMPTY, true, 0, 0},
    };
    for (const Case& c : cases) {
        const GmMapPoint p = GmMapGetMissionPosition(c.rect, c.mission);
        EXPECT_EQ(GmMapPointIsNone(p), c.none) << c.what;
        // The x and y of a none case are filler and are not compared.
        if (!c.none) {
            EXPECT_EQ(p.x, c.x) << c.what;
            EXPECT_EQ(p.y, c.y) << c.what;
        }
    }
}

// The first two cases differ only in bit 0x40000, which turns the trail off; an outpost map has
// none even with no flag set.
TEST_F(GmMapCoord, TheTrailShowsOnGameMapsThatAllowIt) {
    EXPECT_TRUE(GmMapIsTrailAllowed(MISSION_MAP_GAME, 0x400));
    EXPECT_FALSE(GmMapIsTrailAllowed(MISSION_MAP_GAME, 0x40400));
    EXPECT_FALSE(GmMapIsTrailAllowed(MISSION_MAP_OUTPOST, 0));
}

// The tail's edges: 5 in at the left, 4 in at the top and the right, and 3
// below the bottom (below it, not inside).
TEST_F(GmMapCoord, TheTailLeavesFromBelowTheBottomEdge) {
    const float content[4] = {100, 100, 200, 150};  // edges 105, 104, 196, 153
    // On each axis the near edge is the one closer to the anchor: x 120 lies nearer 105 than 196.
    // An anchor beyond the edges on one axis takes one triangle (3 indices), on both axes two (6),
    // and inside them none.
    struct Case {
        const char* what;
        float ax, ay;
        unsigned count;
        float nearEdge[2], farEdge[2];
    } cases[] = {
        {"below the label", 120, 200, 3, {105, 153}, {196, 104}},
        {"just under the bottom border is still inside", 120, 152.5f, 0, {105, 153}, {196, 104}},
        {"above and to the right", 260, 50, 6, {196, 104}, {105, 153}},
        {"to the left", 20, 110, 3, {105, 104}, {196, 153}},
    };
    for (const Case& c : cases) {
        float p[4][2];
        uint16_t indices[6];
        // The four points are expected even when the count is 0; p[0] is the anchor and p[1] the
        // near corner, while p[2] is checked for the far x only and p[3] for the far y only.
        ASSERT_EQ(GmMapTailGeometry(content, c.ax, c.ay, p, indices), c.count) << c.what;
        EXPECT_EQ(p[0][0], c.ax);
        EXPECT_EQ(p[0][1], c.ay);
        EXPECT_EQ(p[1][0], c.nearEdge[0]) << c.what;
        EXPECT_EQ(p[1][1], c.nearEdge[1]) << c.what;
        EXPECT_EQ(p[2][0], c.farEdge[0]) << c.what;
        EXPECT_EQ(p[3][1], c.farEdge[1]) << c.what;
    }
    float p[4][2];
    uint16_t indices[6];
    // This anchor is both left of 105 and below 153, so there are two triangles. They share the
    // side from the anchor to the near corner and run along it in opposite directions, which gives
    // both the same winding.
    ASSERT_EQ(GmMapTailGeometry(content, 20, 200, p, indices), 6u);
    const uint16_t want[6] = {0, 2, 1, 0, 1, 3};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], want[i]);
}

}  // namespace
