/*
 * Exercises the occlusion geometry at two levels: walls crossed by sound lines, then the bare
 * spatial tree underneath. A wall test ties a GeoObject to a GeoTree, adds polygons, calls
 * updatePolygons() so that queries can find them, and sends segments through with Line(). Results
 * are the share of sound let through, so 1 means open and the shares of crossed walls multiply.
 * After a later move or a change of the active flag, place() comes before the next query. The tree
 * tests work on plain nodes and compare what a query hands over with a brute-force check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "external/src/tonal/src/tonal_geometry.h"

using namespace tonal;

namespace {

const float kOrigin[3] = {0, 0, 0};
// At this scale a coordinate of -300 becomes about -0.07, far from the clamping that a scale of 1
// brings on in the tree test.
constexpr float kWorldScale = 1.0f / 4096.0f;

// A 2 x 2 wall in the plane z = at, its front (normal) towards +z.
void AddWall(GeoObject& object, float at, float direct, float reverb, bool doubleSided = false) {
    // The corner order decides the front: the first edge runs along +x and the second along +y,
    // and their cross product points to +z. Reversing the order would turn a one-sided wall round.
    const float quad[4][3] = {{-1, -1, at}, {1, -1, at}, {1, 1, at}, {-1, 1, at}};
    // addPolygon() answers the new polygon's index, so zero is a success. A fatal assertion here
    // leaves only this helper, not the calling test.
    ASSERT_GE(object.addPolygon(direct, reverb, doubleSided, 4, quad), 0);
}

// Shares let through, not amounts blocked: a wall added with reverb 0.3 shows up here as 0.7.
struct Occlusion {
    float direct, reverb;
};

// The result starts uninitialised, so GeoOcclusion() has to write both shares even when the
// segment meets nothing.
Occlusion Line(GeoTree& world, float x0, float y0, float z0, float x1, float y1, float z1) {
    const float start[3] = {x0, y0, z0}, end[3] = {x1, y1, z1};
    Occlusion o;
    GeoOcclusion(&world, start, end, &o.direct, &o.reverb);
    return o;
}

}  // namespace

// The wall lets through 1 - 0.5 = 0.5 direct and 1 - 0.3 = 0.7 reverb, but only for a segment
// running the way its normal points. Merely touching the plane with the end point does not count
// as crossing.
TEST(Geometry, OneSidedWallOccludesFromItsBackOnly) {
    GeoTree world(kOrigin, kWorldScale);
    GeoObject wall(&world, 4, 16);
    AddWall(wall, 0.0f, 0.5f, 0.3f);
    wall.updatePolygons();
    struct Case {
        float z0, z1, x;
        float direct, reverb;
    } cases[] = {
        {-5, 5, 0, 0.5f, 0.7f},  // back to front: through the wall
        {5, -5, 0, 1, 1},        // front to back
        {-5, 5, 3, 1, 1},        // beside it
        {-5, 0, 0, 1, 1},        // ends on its plane
        {-5, -1, 0, 1, 1},       // ends before it
    };
    for (const Case& c : cases) {
        Occlusion o = Line(world, c.x, 0.2f, c.z0, c.x, 0.2f, c.z1);
        EXPECT_FLOAT_EQ(o.direct, c.direct) << c.z0 << " " << c.z1 << " " << c.x;
        EXPECT_FLOAT_EQ(o.reverb, c.reverb) << c.z0 << " " << c.z1 << " " << c.x;
    }
}

TEST(Geometry, DoubleSidedWallOccludesBothWays) {
    GeoTree world(kOrigin, kWorldScale);
    GeoObject wall(&world, 4, 16);
    AddWall(wall, 0.0f, 0.5f, 0.5f, true);
    wall.updatePolygons();
    EXPECT_FLOAT_EQ(Line(world, 0, 0, -5, 0, 0, 5).direct, 0.5f);
    EXPECT_FLOAT_EQ(Line(world, 0, 0, 5, 0, 0, -5).direct, 0.5f);
}

// Shares multiply along the line: 0.5 * 0.5 = 0.25 direct. A reverb occlusion of 0 leaves that
// path at 1, so the two paths are tracked independently.
TEST(Geometry, TwoHalfWallsLeaveAQuarter) {
    GeoTree world(kOrigin, kWorldScale);
    GeoObject walls(&world, 4, 16);
    AddWall(walls, 1.0f, 0.5f, 0.0f);
    AddWall(walls, 2.0f, 0.5f, 0.0f);
    walls.updatePolygons();
    Occlusion o = Line(world, 0.3f, -0.4f, -3, 0.3f, -0.4f, 6);
    EXPECT_FLOAT_EQ(o.direct, 0.25f);
    EXPECT_FLOAT_EQ(o.reverb, 1.0f);
}

// One wall lets 1 - 0.96 = 0.04 through, and that is little enough to end the search. Going on to
// the second wall would give 0.0016.
TEST(Geometry, NearlyOpaqueWallStopsTheQueryAtTheFirstHit) {
    GeoTree world(kOrigin, kWorldScale);
    GeoObject walls(&world, 4, 16);
    AddWall(walls, 1.0f, 0.96f, 0.96f);
    AddWall(walls, 2.0f, 0.96f, 0.96f);
    walls.updatePolygons();
    Occlusion o = Line(world, 0, 0, -3, 0, 0, 6);
    EXPECT_NEAR(o.direct, 0.04f, 1e-6);  // not 0.04 squared: the second wall is never tried
    EXPECT_NEAR(o.reverb, 0.04f, 1e-6);
    // The same early end seen on the object itself, without the tree: the ray starts with both
    // shares at 1, and a result of 0 tells the caller to stop.
    GeoRay ray = {{0, 0, -3}, {0, 0, 6}, 1, 1};
    EXPECT_EQ(walls.testSegment(&ray), 0);
}

TEST(Geometry, CollinearPolygonIsDegenerateAndKeepsItsSum) {
    GeoTree world(kOrigin, kWorldScale);
    GeoObject object(&world, 4, 16);
    // Three points on the line y = x span no area, so their edge products add up to a zero normal.
    // It has to stay zero and be flagged rather than be scaled to unit length, which would divide
    // by zero. The second polygon shows that a neighbour in the same object is still worked out
    // normally.
    const float line[3][3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    ASSERT_EQ(object.addPolygon(1, 1, true, 3, line), 0);
    const float tilted[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    ASSERT_EQ(object.addPolygon(1, 1, true, 3, tilted), 1);
    object.updatePolygons();
    const GeoPolygon* p = object.polygon(0);
    EXPECT_TRUE(p->flags & GEO_POLYGON_DEGENERATE);
    EXPECT_EQ(p->normal[0], 0.0f);
    EXPECT_EQ(p->normal[1], 0.0f);
    EXPECT_EQ(p->normal[2], 0.0f);
    EXPECT_FALSE(p->node.flags & GEO_NODE_INSERTED);  // never tried
    const GeoPolygon* q = object.polygon(1);
    EXPECT_FALSE(q->flags & GEO_POLYGON_DEGENERATE);
    EXPECT_FLOAT_EQ(q->normal[2], 1.0f);
    EXPECT_FLOAT_EQ(q->d, 0.0f);
}

TEST(Geometry, RotationSwapsTheWorldBoxAndMovesTheTest) {
    GeoTree world(kOrigin, kWorldScale);
    GeoObject wall(&world, 4, 16);
    AddWall(wall, 0.0f, 0.5f, 0.5f);  // 2 wide in x, 0.04 deep in z once grown
    // Applied to column vectors, this takes local z (0, 0, 1) to world x (1, 0, 0) and local x to
    // world -z, so the thin side of the wall ends up along x.
    const float quarterTurn[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    wall.setRotation(quarterTurn);
    const float at[3] = {10, 0, 0};
    wall.setPosition(at);
    wall.updatePolygons();
    const float* local = wall.localBox;
    const float* box = wall.node.box;
    // Boxes hold a minimum and maximum per axis, so entries 0 and 1 are x and 4 and 5 are z. The
    // turn exchanges these two extents and leaves y alone.
    EXPECT_NEAR(box[1] - box[0], local[5] - local[4], 1e-5);  // world x: local z
    EXPECT_NEAR(box[5] - box[4], local[1] - local[0], 1e-5);  // world z: local x
    EXPECT_NEAR(box[3] - box[2], local[3] - local[2], 1e-5);
    EXPECT_FLOAT_EQ((box[0] + box[1]) / 2, 10.0f);
    // The normal now faces +x.
    EXPECT_FLOAT_EQ(Line(world, 5, 0, 0, 15, 0, 0).direct, 0.5f);
    // Against the normal the one-sided wall is open; the next segment ends at x = 5, short of the
    // wall at x = 10.
    EXPECT_FLOAT_EQ(Line(world, 15, 0, 0, 5, 0, 0).direct, 1.0f);
    EXPECT_FLOAT_EQ(Line(world, -5, 0, 0, 5, 0, 0).direct, 1.0f);
    wall.setActive(false);
    // The flag is changed first and place() then applies it, after which the segment that was
    // halved above passes freely.
    wall.place();
    EXPECT_FLOAT_EQ(Line(world, 5, 0, 0, 15, 0, 0).direct, 1.0f);
}

// A move has to clear the old place as well as fill the new one, so both are queried. Only the
// position changes, so place() is enough and the polygons are not worked out again.
TEST(Geometry, MovedObjectOccludesWhereItIsNow) {
    GeoTree world(kOrigin, kWorldScale);
    GeoObject wall(&world, 4, 16);
    AddWall(wall, 0.0f, 0.5f, 0.5f);
    const float near[3] = {10, 0, 0}, far[3] = {-300, 20, 50};
    wall.setPosition(near);
    wall.updatePolygons();
    EXPECT_FLOAT_EQ(Line(world, 10, 0, -5, 10, 0, 5).direct, 0.5f);
    wall.setPosition(far);
    wall.place();
    EXPECT_FLOAT_EQ(Line(world, 10, 0, -5, 10, 0, 5).direct, 1.0f);
    EXPECT_FLOAT_EQ(Line(world, -300, 20, 45, -300, 20, 55).direct, 0.5f);
}

TEST(Geometry, EmptyWorldAnswersNoOcclusion) {
    GeoTree world(kOrigin, kWorldScale);
    // Filled with ones so that the zeros below prove the call wrote to it.
    float box[6] = {1, 1, 1, 1, 1, 1};
    world.boxOfEverything(box);
    for (float v : box)
        EXPECT_EQ(v, 0.0f);
    Occlusion o = Line(world, 0, 0, 0, 100, 0, 0);
    EXPECT_EQ(o.direct, 1.0f);
    EXPECT_EQ(o.reverb, 1.0f);
    const float a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
    // The callback would stop the query with 0 if it were called, so a result of 1 shows that an
    // empty tree calls nothing.
    EXPECT_EQ(world.query(a, b, [](GeoNode*, float*, float*, void*) { return false; }, nullptr), 1);
}

namespace {

// Random boxes; every query must hand over every box the segment passes through.
struct TreeModel {
    // The tree and the set both know nodes by pointer, so each node is held by its own unique_ptr
    // and keeps its address while the vector grows.
    explicit TreeModel(float scale) : tree(kOrigin, scale) {}
    GeoTree tree;
    std::vector<std::unique_ptr<GeoNode>> items;
    std::set<GeoNode*> inTree;
};

// A linear congruential step that wraps at 32 bits, so a given seed repeats the same run. The
// upper 24 bits are used, which a float holds exactly, and dividing by 2^24 gives a fraction below
// 1.
float Random(uint32_t* seed, float lo, float hi) {
    *seed = *seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(*seed >> 8) / 16777216.0f;
}

// Half sizes start at 0.01, so no box is flat; with a spread of 100 they reach 12.5. Only the box
// is written, so a node already in a tree needs move() afterwards.
void RandomBox(uint32_t* seed, GeoNode* item, float spread) {
    for (int a = 0; a < 3; ++a) {
        float c = Random(seed, -spread, spread);
        float h = Random(seed, 0.01f, spread / 8);
        item->box[2 * a] = c - h;
        item->box[2 * a + 1] = c + h;
    }
}

// Narrows the range of t along the segment to the part inside the box on each axis. From x = 0 to
// 10, a box from 2 to 4 leaves t between 0.2 and 0.4; the box is met if some range is left after
// three axes.
bool SegmentMeetsBox(const float s[3], const float e[3], const float box[6]) {
    double t0 = 0, t1 = 1;
    for (int a = 0; a < 3; ++a) {
        double d = double(e[a]) - s[a];
        // Without movement on this axis the division below would be by almost zero: the segment is
        // either outside for its whole length or not limited here.
        if (std::fabs(d) < 1e-12) {
            if (s[a] < box[2 * a] || s[a] > box[2 * a + 1])
                return false;
            continue;
        }
        double ta = (box[2 * a] - s[a]) / d, tb = (box[2 * a + 1] - s[a]) / d;
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
    }
    return t0 <= t1 - 1e-6;  // a clear crossing, not a graze
}

// Returning true keeps the query going, so the whole list is gathered and the query answers 1.
bool Collect(GeoNode* item, float*, float*, void* data) {
    static_cast<std::vector<GeoNode*>*>(data)->push_back(item);
    return true;
}

// The comparison is one-sided: a crossed item must be handed over, while an extra one is accepted
// as long as it is in the tree and comes only once.
void CheckQueries(TreeModel& m, uint32_t* seed, int count) {
    for (int q = 0; q < count; ++q) {
        float s[3], e[3];
        for (int a = 0; a < 3; ++a) {
            s[a] = Random(seed, -120, 120);
            e[a] = Random(seed, -120, 120);
        }
        std::vector<GeoNode*> got;
        ASSERT_EQ(m.tree.query(s, e, Collect, &got), 1);
        std::set<GeoNode*> handed(got.begin(), got.end());
        EXPECT_EQ(handed.size(), got.size()) << "an item handed over twice";
        for (GeoNode* item : got)
            EXPECT_TRUE(m.inTree.count(item)) << "a removed item was handed over";
        for (GeoNode* item : m.inTree) {
            if (SegmentMeetsBox(s, e, item->box)) {
                EXPECT_TRUE(handed.count(item)) << "query " << q << " missed an item";
            }
        }
    }
}

}  // namespace

TEST(GeometryTree, QueriesFindEveryCrossedItemThroughInsertMoveAndRemove) {
    // At 1/65536 the scaled centres lie within about 0.0016 of the origin, so the tree has to tell
    // apart very close positions.
    for (float scale : {1.0f / 256.0f, 1.0f / 65536.0f, 1.0f}) {  // the last clamps most centres
        TreeModel m(scale);
        uint32_t seed = 99;
        for (int i = 0; i < 400; ++i) {
            m.items.push_back(std::make_unique<GeoNode>());
            GeoNode* item = m.items.back().get();
            RandomBox(&seed, item, 100);
            m.tree.insert(item);
            m.inTree.insert(item);
        }
        // Some identical boxes, which no bit can separate.
        for (int i = 0; i < 20; ++i) {
            m.items.push_back(std::make_unique<GeoNode>(*m.items[0]));
            m.tree.insert(m.items.back().get());
            m.inTree.insert(m.items.back().get());
        }
        CheckQueries(m, &seed, 200);

        // Minimums start high and maximums low, so the first box replaces them. The comparison can
        // be exact because the values are only selected, never computed.
        float all[6], expected[6] = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
        for (GeoNode* item : m.inTree)
            for (int a = 0; a < 3; ++a) {
                expected[2 * a] = std::min(expected[2 * a], item->box[2 * a]);
                expected[2 * a + 1] = std::max(expected[2 * a + 1], item->box[2 * a + 1]);
            }
        m.tree.boxOfEverything(all);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(all[k], expected[k]);

        // Indices divisible by 3 leave the tree, those with remainder 1 are moved, and those with
        // remainder 2 stay untouched as a control.
        for (size_t i = 0; i < m.items.size(); i += 3) {
            m.tree.remove(m.items[i].get());
            m.inTree.erase(m.items[i].get());
        }
        for (size_t i = 1; i < m.items.size(); i += 3) {
            GeoNode* item = m.items[i].get();
            if (i % 2) {
                RandomBox(&seed, item, 100);  // far away
            } else {
                for (int k = 0; k < 6; ++k)
                    item->box[k] += 0.001f;  // a nudge
            }
            m.tree.move(item);
        }
        CheckQueries(m, &seed, 200);
        // The stride of 7 mixes cases: index 2 is still in the tree, while index 9 was removed
        // above and comes back.
        for (size_t i = 2; i < m.items.size(); i += 7) {
            m.tree.insert(m.items[i].get());  // a second insert takes an item out and puts it back
            m.inTree.insert(m.items[i].get());
        }
        CheckQueries(m, &seed, 50);
        // Some of these, such as index 3, are already out, so removing an absent item must do no
        // harm. An empty root shows that nothing stayed linked.
        for (auto& item : m.items)
            m.tree.remove(item.get());
        EXPECT_EQ(m.tree.root, nullptr);
    }
}

// The segment crosses all eight boxes, but the callback answers false on its third call. A count
// of 3 and a result of 0 show that the stop ends the whole walk, not just one branch.
TEST(GeometryTree, CallbackStopsTheWholeQuery) {
    GeoTree tree(kOrigin, 1.0f / 256.0f);
    GeoNode items[8] = {};
    for (int i = 0; i < 8; ++i) {
        const float x = float(i * 4);
        const float box[6] = {x, x + 1, -1, 1, -1, 1};
        memcpy(items[i].box, box, sizeof(box));
        tree.insert(&items[i]);
    }
    int calls = 0;
    const float s[3] = {-5, 0, 0}, e[3] = {40, 0, 0};
    EXPECT_EQ(tree.query(s, e,
                         [](GeoNode*, float*, float*, void* data) { return ++*static_cast<int*>(data) < 3; }, &calls),
              0);
    EXPECT_EQ(calls, 3);
    for (GeoNode& item : items)
        tree.remove(&item);
}
