// The zone BSP and the masks it makes, against values worked out by hand:
// points in and out of a square and an L-shaped zone, margins, segments
// inside, across and outside, and the mask values of a zone's cells.
#include "engine/map/zones/tests/zntest.h"

namespace {

const float MAP[4] = {-3072, -3072, 3072, 3072};

class ZoneBsp : public testing::Test {
protected:
    void SetUp() override {
        ZnDefTableInit(&m_defs, 1);
        ZnZoneTableInit(&m_table, MAP, false);
    }
    void TearDown() override {
        ZnZoneTableDestroy(&m_table);
        ZnDefTableDestroy(&m_defs);
    }
    // Outlines go clockwise: the inside to the right of each edge.
    IZones::Zone* Zone(std::initializer_list<ZoneVertex> outline) {
        const std::vector<ZoneVertex> v(outline);
        return ZnZoneCreate(&m_table, &m_defs, 0, (unsigned)v.size(), v.data(), 0, 0, -1, nullptr);
    }
    bool Contains(const IZones::Zone* z, float x, float y) {
        const float p[2] = {x, y};
        return ZnZoneContains(&m_table, z, p);
    }
    bool Margin(IZones::Zone* z, float x, float y, float r) {
        const float p[2] = {x, y};
        return ZnZoneContainsWithMargin(&m_table, z, p, r);
    }
    // some-inside, all-inside.
    std::pair<bool, bool> Segment(IZones::Zone* z, float x, float y, float dx, float dy) {
        const float o[2] = {x, y}, d[2] = {dx, dy};
        bool all;
        const bool some = ZnZoneClassifySegment(&m_table, z, o, d, &all);
        return {some, all};
    }

    ZoneDefTable m_defs;
    ZoneTable m_table;
};

TEST_F(ZoneBsp, SquarePointsMarginsAndSegments) {
    IZones::Zone* z = Zone({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    EXPECT_TRUE(Contains(z, 50, 50));
    EXPECT_TRUE(Contains(z, 1, 99));
    EXPECT_FALSE(Contains(z, -1, 50));
    EXPECT_FALSE(Contains(z, 50, 101));
    // On an edge's line: its back side, outside.
    EXPECT_FALSE(Contains(z, 0, 50));
    EXPECT_FALSE(Contains(z, 50, 100));
    EXPECT_TRUE(Margin(z, 50, 50, 30));
    EXPECT_FALSE(Margin(z, 50, 15, 20));  // 15 from the bottom edge
    EXPECT_FALSE(Margin(z, 95, 50, 10));
    EXPECT_FALSE(Margin(z, 150, 50, 10));
    EXPECT_EQ(Segment(z, 10, 10, 80, 70), std::make_pair(true, true));
    EXPECT_EQ(Segment(z, 50, 50, 100, 0), std::make_pair(true, false));
    EXPECT_EQ(Segment(z, -50, -50, 0, 200), std::make_pair(false, false));
    EXPECT_EQ(Segment(z, -20, 50, 140, 0), std::make_pair(true, false));  // in and out again
    // From the left edge's line into the square: its start lies on the line
    // and the walk takes the back side, outside, for all of it.
    EXPECT_EQ(Segment(z, 0, 50, 40, 0), std::make_pair(false, false));
}

TEST_F(ZoneBsp, ConcaveOutline) {
    // An L: the square 0..200 without its upper right quarter.
    IZones::Zone* z = Zone({{0, 0}, {0, 200}, {100, 200}, {100, 100}, {200, 100}, {200, 0}});
    EXPECT_TRUE(Contains(z, 50, 150));
    EXPECT_TRUE(Contains(z, 150, 50));
    EXPECT_FALSE(Contains(z, 150, 150));
    EXPECT_TRUE(Margin(z, 50, 50, 40));
    EXPECT_EQ(Segment(z, 50, 150, 100, 0), std::make_pair(true, false));
    EXPECT_EQ(Segment(z, 150, 150, 20, 20), std::make_pair(false, false));
}

TEST_F(ZoneBsp, MaskValuesOfTheCells) {
    // Cells of 192: the zone covers cell (1, 1) whole and crosses its neighbours.
    IZones::Zone* square = Zone({{150.5f, 140.25f}, {150.5f, 430.5f}, {420.75f, 430.5f}, {420.75f, 140.25f}});
    EXPECT_EQ(square->maskRect[0], 0);
    EXPECT_EQ(square->maskRect[1], 0);
    EXPECT_EQ(square->maskRect[2], 4);  // 0..3 widened to a multiple of 4
    EXPECT_EQ(square->maskRect[3], 3);
    const unsigned expected[3][4] = {{1, 1, 1, 0}, {1, 3, 1, 0}, {1, 1, 1, 0}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ZnZoneMaskValue(&m_table, square, x, y), expected[y][x]) << x << "," << y;
    }
    // A zone smaller than a cell and inside it: no cell edge meets it and
    // the cell's corner lies outside, so the cell is 0.
    IZones::Zone* small = Zone({{1000.5f, 1100.5f}, {1100.5f, 1090.5f}, {1050.5f, 1010.5f}});
    EXPECT_EQ(ZnZoneMaskValue(&m_table, small, 5, 5), 0u);
    // Outside the map the mask is cut at its edge.
    IZones::Zone* edge = Zone({{2900.5f, 0.5f}, {2900.5f, 100.5f}, {4000.5f, 100.5f}, {4000.5f, 0.5f}});
    EXPECT_EQ(edge->maskRect[0], 15);
    EXPECT_EQ(edge->maskRect[2], 19);
    EXPECT_EQ(ZnZoneMaskValue(&m_table, edge, 15, 0), 1u);
}

TEST_F(ZoneBsp, TheSameTreeEveryTime) {
    std::vector<ZoneVertex> outline;
    for (int i = 0; i < 40; ++i) {
        const float a = -6.2831853f * (float)i / 40;
        outline.push_back({1000 * std::cos(a), 1000 * std::sin(a)});
    }
    const unsigned before = m_table.nodes.Count();
    IZones::Zone* a = ZnZoneCreate(&m_table, &m_defs, 0, 40, outline.data(), 0, 0, 0, (const int32_t[4]){});
    const unsigned nodes = m_table.nodes.Count() - before;
    IZones::Zone* b = ZnZoneCreate(&m_table, &m_defs, 0, 40, outline.data(), 0, 0, 0, (const int32_t[4]){});
    ASSERT_EQ(m_table.nodes.Count() - before, 2 * nodes);
    EXPECT_EQ(nodes, 40u);  // convex: no edge is split
    for (unsigned i = 0; i < nodes; ++i) {
        const ZoneBspNode& x = m_table.nodes[a->bspRoot + i];
        const ZoneBspNode& y = m_table.nodes[b->bspRoot + i];
        EXPECT_EQ(x.origin[0], y.origin[0]);
        EXPECT_EQ(x.direction[1], y.direction[1]);
    }
}

}  // namespace
