// The factions' frontier: the falloff's known values, the field between two
// locations, and the traced chains against a square-by-square trace of the
// same raster (every segment once, saddles joined bottom-left, top-right).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "qm/ui/game/map/gmmapfrontier.h"

namespace {

TEST(GmMapFrontier, TheInfluenceHalvesAtTheScaleAndEndsAtTheEnd) {
    const GmMapFalloff f = GmMapFalloffMake(20, 500, 1000, 0);
    struct Case {
        float d, want;
    } cases[] = {{0, 1}, {20, 0.5f}, {500, 1 / 26.0f}, {750, 1 / 52.0f}, {999, 1 / 26.0f / 500}, {1000, 0}, {5000, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(GmMapInfluence(f, c.d), c.want, 1e-6f) << c.d;
    // Continuous at the start distance.
    EXPECT_NEAR(GmMapInfluence(f, 499.999f), GmMapInfluence(f, 500), 1e-6f);
}

TEST(GmMapFrontier, TheFieldBalancesHalfWayBetweenTwoLocations) {
    const GmMapFalloff f = GmMapFalloffMake(20, 500, 1000, 0);
    const std::vector<GmMapFrontierSource> sources = {{0, 0, 0}, {1, 100, 0}};
    const GmMapFieldSample mid = GmMapSampleField(f, sources, 0, 50, 0);
    EXPECT_NEAR(mid.value, 0, 1e-6f);
    EXPECT_NEAR(mid.other, 1 / (1 + 50 / 20.0f), 1e-6f);  // 0.286, above the ribbon's fade
    EXPECT_GT(mid.gradient[0], 0);                         // out of faction 0's side, toward faction 1
    EXPECT_NEAR(mid.gradient[1], 0, 1e-6f);
    EXPECT_GT(GmMapSampleField(f, sources, 0, 40, 0).value, 0);
    EXPECT_LT(GmMapSampleField(f, sources, 1, 40, 0).value, 0);
    EXPECT_EQ(GmMapSampleField(f, sources, 0, 3000, 0).value, 0);  // no source reaches
    // On the source itself the field holds, without a gradient from it.
    const GmMapFieldSample on = GmMapSampleField(f, {{0, 0, 0}}, 0, 0, 0);
    EXPECT_FLOAT_EQ(on.value, 0.5f);
    EXPECT_EQ(on.gradient[0], 0);
}

// A raster of +1 where the mask reads '#', -1 where '.', 0 where ' ' (no
// source reaches) and where '=' (the sides balance);
// rows bottom first, squares of 1 from (0, 0).
std::vector<GmMapFieldSample> Raster(const std::vector<const char*>& rows, unsigned* nx, unsigned* ny) {
    *ny = (unsigned)rows.size();
    *nx = (unsigned)strlen(rows[0]);
    std::vector<GmMapFieldSample> out;
    for (const char* row : rows)
        for (const char* c = row; *c; ++c)
            out.push_back({*c == '#' ? 1.0f : *c == '.' ? -1.0f : 0.0f, {0, 0}, 0, *c != ' '});
    return out;
}

using Point = std::pair<float, float>;
using Segment = std::pair<Point, Point>;

Segment Ordered(Point a, Point b) {
    return a < b ? Segment{a, b} : Segment{b, a};
}

// Square by square: the crossings of its four edges, joined in pairs.
std::multiset<Segment> BruteForce(const std::vector<GmMapFieldSample>& s, unsigned nx, unsigned ny) {
    std::multiset<Segment> out;
    auto v = [&](unsigned i, unsigned j) { return s[j * nx + i].value; };
    auto cross = [&](unsigned i0, unsigned j0, unsigned i1, unsigned j1, Point* p) {
        const float a = v(i0, j0), b = v(i1, j1);
        // A balanced sample counts to the negative side, an unreached one to none.
        const bool ra = s[j0 * nx + i0].reached, rb = s[j1 * nx + i1].reached;
        if (!((a > 0 && (b < 0 || (b == 0 && rb))) || (b > 0 && (a < 0 || (a == 0 && ra)))))
            return false;
        const float t = -a / (b - a);
        *p = {1 + i0 + (float)(i1 - i0) * t, 1 + j0 + (float)(j1 - j0) * t};
        return true;
    };
    for (unsigned j = 0; j + 1 < ny; ++j)
        for (unsigned i = 0; i + 1 < nx; ++i) {
            Point b, l, r, t;
            const bool hb = cross(i, j, i + 1, j, &b), hl = cross(i, j, i, j + 1, &l);
            const bool hr = cross(i + 1, j, i + 1, j + 1, &r), ht = cross(i, j + 1, i + 1, j + 1, &t);
            if (hb && hl && hr && ht) {
                out.insert(Ordered(b, l));
                out.insert(Ordered(t, r));
            } else if (hb + hl + hr + ht == 2) {
                std::vector<Point> two;
                for (auto [has, p] : {std::pair{hb, b}, {hl, l}, {hr, r}, {ht, t}})
                    if (has)
                        two.push_back(p);
                out.insert(Ordered(two[0], two[1]));
            }
        }
    return out;
}

struct Traced {
    std::multiset<Segment> segments;
    unsigned points = 0, open = 0, closed = 0;
};

Traced Trace(const std::vector<GmMapFieldSample>& s, unsigned nx, unsigned ny) {
    Traced out;
    for (const GmMapChain& chain : GmMapTraceContours(s, nx, ny, 0, 0, 1)) {
        ++(chain.closed ? out.closed : out.open);
        out.points += (unsigned)chain.points.size();
        for (size_t k = 0; k + 1 < chain.points.size(); ++k)
            out.segments.insert(Ordered({chain.points[k].x, chain.points[k].y},
                                        {chain.points[k + 1].x, chain.points[k + 1].y}));
        if (chain.closed)
            out.segments.insert(Ordered({chain.points.back().x, chain.points.back().y},
                                        {chain.points[0].x, chain.points[0].y}));
    }
    return out;
}

TEST(GmMapFrontier, ChainsTraceWhatEachSquareJoins) {
    struct Case {
        const char* what;
        std::vector<const char*> mask;
        unsigned open, closed;
    } cases[] = {
        {"a straight frontier", {"##...", "##...", "##...", "##..."}, 1, 0},
        {"an enclave: one loop", {".....", ".###.", ".###.", "....."}, 0, 1},
        {"a lone cell: a diamond", {"...", ".#.", "..."}, 0, 1},
        {"a saddle joins bottom-left and top-right", {"#.", ".#"}, 2, 0},
        {"two enclaves and a bay", {"......##", ".#..#.##", "......##", "##......"}, 2, 2},
        {"unreached samples make no crossing", {"## ..", "## ..", "#...."}, 1, 0},
        {"balanced samples take the line", {"#=.", "#=.", "#=."}, 1, 0},
        {"one faction alone", {"####", "####"}, 0, 0},
        {"a ring around a hole", {"#####", "#...#", "#.#.#", "#...#", "#####"}, 0, 2},
    };
    for (const Case& c : cases) {
        unsigned nx, ny;
        const std::vector<GmMapFieldSample> s = Raster(c.mask, &nx, &ny);
        const Traced t = Trace(s, nx, ny);
        const std::multiset<Segment> want = BruteForce(s, nx, ny);
        EXPECT_EQ(t.segments, want) << c.what;
        EXPECT_EQ(t.open, c.open) << c.what;
        EXPECT_EQ(t.closed, c.closed) << c.what;
        // Every crossing lies in one chain once.
        std::set<Point> distinct;
        for (const Segment& seg : want)
            distinct.insert(seg.first), distinct.insert(seg.second);
        EXPECT_EQ(t.points, distinct.size()) << c.what;
    }
}

// The map's settings: influence halving at 20 units, ending at 1000, squares
// of 25; faction 0's location at the origin, faction 1's the distance east.
void TwoLocations(CMapFrontier* frontier, float apart) {
    frontier->SetFalloff(20, 500, 1000, 0);
    frontier->SetRasterSquareSize(25);
    frontier->SetSource(1, 0, 0, 0);
    frontier->SetSource(2, 1, apart, 0);
}

TEST(GmMapFrontier, TwoLocationsMeetOnTheirBisector) {
    CMapFrontier frontier;
    TwoLocations(&frontier, 100);
    const std::vector<GmMapChain>& chains = frontier.Chains(0);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_FALSE(chains[0].closed);
    float most = 0;
    for (const GmMapIntercept& p : chains[0].points) {
        EXPECT_NEAR(p.x, 50, 0.5f) << p.y;
        most = std::max(most, p.other);
    }
    EXPECT_EQ(GmMapRibbonAlpha(most, 0.17f, 0.18f), 255u);  // both ribbons at full alpha in the middle
    EXPECT_FALSE(frontier.IsDirty(0));
    // The same again changes nothing; a move or a removal marks it.
    frontier.SetSource(2, 1, 100.0005f, 0);
    frontier.SetFalloff(20.001f, 500, 1000, 0);
    frontier.SetRasterSquareSize(25.005f);
    EXPECT_FALSE(frontier.IsDirty(0));
    frontier.RemoveSource(2);
    EXPECT_TRUE(frontier.IsDirty(0));
    EXPECT_TRUE(frontier.Chains(0).empty());  // a lone faction has no frontier
}

TEST(GmMapFrontier, FarApartTheRibbonsFadeOut) {
    CMapFrontier frontier;
    TwoLocations(&frontier, 600);
    const std::vector<GmMapChain>& chains = frontier.Chains(1);
    ASSERT_FALSE(chains.empty());
    for (const GmMapChain& chain : chains)
        for (const GmMapIntercept& p : chain.points) {
            EXPECT_LE(p.other, 1 / 16.0f + 1e-4f) << p.x << ", " << p.y;
            EXPECT_EQ(GmMapRibbonAlpha(p.other, 0.17f, 0.18f), 0u);
        }
    struct Case {
        float other;
        unsigned alpha;
    } cases[] = {{0.17f, 0}, {0.1725f, 63}, {0.18f, 255}, {0.5f, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(GmMapRibbonAlpha(c.other, 0.17f, 0.18f), c.alpha) << c.other;
}

}  // namespace

// A straight frontier up the y axis with the faction's side to the west: the
// strip's inner edge 32 units west, its texture once along every 64 units at
// scale 0.5 (twice the 32-unit width), two triangles a segment.
TEST(GmMapRibbon, AStripAlongTheChainOnTheFactionsSide) {
    GmMapChain line = {{{0, 0, {1, 0}, 1}, {0, 64, {2, 0}, 1}, {0, 128, {1, 0}, 1}}, false};
    std::vector<GmMapRibbonVertex> v;
    std::vector<uint16_t> i;
    GmMapRibbonGeometry({line}, 0.5f, 0.17f, 0.18f, &v, &i);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, -32);
    EXPECT_FLOAT_EQ(v[0].v, 1);
    EXPECT_FLOAT_EQ(v[1].x, 0);
    EXPECT_FLOAT_EQ(v[1].v, 0);
    EXPECT_FLOAT_EQ(v[2].y, 64);
    EXPECT_FLOAT_EQ(v[2].u, 1);
    EXPECT_FLOAT_EQ(v[5].u, 2);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(i, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}));

    // Where the other side's influence is weak at both ends the ribbon stops
    // and begins a new strip; a closed chain returns to its first point.
    GmMapChain loop = {{{0, 0, {1, 0}, 1}, {0, 64, {1, 0}, 0}, {0, 128, {1, 0}, 0}, {64, 64, {1, 0}, 1}}, true};
    GmMapRibbonGeometry({loop}, 0.5f, 0.17f, 0.18f, &v, &i);
    EXPECT_EQ(v.size(), 4u + 6u) << "segments 0-1 (one strip), 2-3 and 3-0 (another); 1-2 faded out";
    EXPECT_EQ(i.size(), 3u * 6u);
    EXPECT_EQ(v[1].colour >> 24, 255u);
    EXPECT_EQ(v[3].colour >> 24, 0u);
    EXPECT_FLOAT_EQ(v.back().y, 0) << "the loop's last segment ends at its first point";
}

// Two locations of the two factions 100 units apart: the frontier is their
// bisector, where the other side's influence is about 0.286, so faction 0's
// ribbon shows at full alpha on its own side, 32 units wide.
TEST(GmMapRibbon, TwoOpposedLocationsGiveAFullRibbonOnTheBisector) {
    CMapFrontier frontier;
    frontier.SetFalloff(20, 500, 1000, 0);
    frontier.SetRasterSquareSize(25);
    frontier.SetSource(1, 0, -50, 0);
    frontier.SetSource(2, 1, 50, 0);
    std::vector<GmMapRibbonVertex> v;
    std::vector<uint16_t> i;
    GmMapRibbonGeometry(frontier.Chains(0), 0.5f, 0.17f, 0.18f, &v, &i);
    bool middle = false;
    for (size_t k = 0; k + 1 < v.size(); k += 2)
        if (std::fabs(v[k + 1].y) < 30) {
            middle = true;
            EXPECT_NEAR(v[k + 1].x, 0, 1) << "on the bisector";
            EXPECT_NEAR(v[k].x, -32, 1) << "32 units into faction 0's side";
            EXPECT_EQ(v[k].colour >> 24, 255u);
        }
    EXPECT_TRUE(middle);
}
