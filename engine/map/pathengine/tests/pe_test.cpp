// The glue through a real LoadLibrary of the stand-in "PathEngine.dll" built
// beside this program: a mesh of three square cells in an L (A, B east of it,
// C north of B), heights 10, 20, 30.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/map/pathengine/pe.h"
#include "tools/standin/pathengine/sipathmisbehave.h"

namespace {

// Drives the glue's functions against a small mesh built in memory and compares the heights,
// routes and walks exactly with known answers. MeshBytes turns cells into the bytes PeLoad takes,
// LMesh keeps one such mesh for the tests that need it, and ExpectRoute checks the waypoints that
// come back. One fixture loads that mesh for ordinary queries; the other holds the library and
// switches a fault on, which must happen before the glue call that is to meet it. Outputs start at
// values such as 99 or 5, so a call that leaves them unset shows up.
struct MeshCell {
    float height;
    std::vector<int32_t> xy;  // counter-clockwise
};

// The bytes are 32-bit words, low byte first: a leading constant, the cell count, then for each
// cell its corner count, height bits and x, y pairs. A square cell takes 2 + 8 words, so the L of
// three comes to 2 + 3 x 10 = 32 words, 128 bytes.
std::vector<uint8_t> MeshBytes(const std::vector<MeshCell>& cells) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back((uint8_t)(v >> (8 * i)));
    };
    put(0x4D434D51);
    put((uint32_t)cells.size());
    for (const MeshCell& c : cells) {
        put((uint32_t)c.xy.size() / 2);
        uint32_t bits;
        // Copies the float's bit pattern; passing the height to put directly would convert 10.0 to
        // the integer 10.
        memcpy(&bits, &c.height, 4);
        put(bits);
        for (int32_t v : c.xy)
            put((uint32_t)v);
    }
    return out;
}

const std::vector<uint8_t>& LMesh() {
    // Built on the first call and kept until the program ends, so the size and data pointer taken
    // from separate calls belong to the same vector.
    static const std::vector<uint8_t> s_mesh = MeshBytes({
        {10, {0, 0, 100, 0, 100, 100, 0, 100}},
        {20, {100, 0, 200, 0, 200, 100, 100, 100}},
        {30, {100, 100, 200, 100, 200, 200, 100, 200}},
    });
    return s_mesh;
}

class PeLMesh : public testing::Test {
protected:
    void SetUp() override {
        pe = PeLoad((unsigned)LMesh().size(), LMesh().data());
        ASSERT_TRUE(pe);
        ASSERT_TRUE(PeIsLoaded(pe));
    }
    // Runs even when an assertion in SetUp failed, hence the null check.
    void TearDown() override {
        if (pe)
            PeDestroy(pe);
    }
    PathEngine* pe = nullptr;
};

struct Point {
    float x, y;
};

// The count is asserted first so that neither array is read past its end. A failed assertion
// leaves only this helper, so a caller's loop goes on to its next case; name tells the cases
// apart.
void ExpectRoute(const PathWaypoint* route, unsigned count, const std::vector<Point>& expected, const char* name) {
    ASSERT_EQ(count, expected.size()) << name;
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_EQ(route[i].x, expected[i].x) << name << " " << i;
        EXPECT_EQ(route[i].y, expected[i].y) << name << " " << i;
        EXPECT_EQ(route[i].plane, 0u) << name << " " << i;
        EXPECT_EQ(route[i].trapezoid, nullptr) << name << " " << i;
    }
}

TEST(PeGlue, WithoutMesh) {
    PathEngine* pe = PeCreate();
    EXPECT_FALSE(PeIsLoaded(pe));
    PeDestroy(pe);
    pe = PeLoad(0, nullptr);
    ASSERT_TRUE(pe);
    EXPECT_FALSE(PeIsLoaded(pe));
    // Starts at 5 to prove that a refused query writes 0 rather than leaving the height alone.
    float height = 5;
    EXPECT_FALSE(PeQueryAltitude(pe, {50, 50, 0}, &height));
    EXPECT_EQ(height, 0);
    PeDestroy(pe);
}

TEST(PeGlue, DamagedMeshIsRefused) {
    // The queue has to exist before the load, since the test reads the refusal's log line from it.
    LogQueue* log = LogQueueCreate(0);
    // Nine bytes rather than none: a length of 0 would give an object without mesh, not a refusal.
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(PeLoad(sizeof(junk), junk));
    std::vector<std::wstring> lines;
    int severity;
    while (const wchar_t* line = LogQueueGet(log, &severity))
        lines.push_back(line);
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"Path error (mesh): not a mesh"), lines.end());
    LogQueueDestroy(log);
}

TEST_F(PeLMesh, Altitude) {
    // Expected heights are the cells' heights negated, so cell A's 10 is answered as -10. The
    // point (50, 150) lies in the notch of the L, within the mesh's bounds but in no cell.
    const struct {
        MapPoint point;
        bool on;
        float height;
    } cases[] = {
        {{50, 50, 0}, true, -10},
        {{150.4f, 50, 0}, true, -20},
        {{150, 150, 0}, true, -30},
        {{50, 150, 0}, false, 0},
        {{300, 300, 0}, false, 0},
    };
    for (const auto& c : cases) {
        float height = 5;
        EXPECT_EQ(PeQueryAltitude(pe, c.point, &height), c.on) << c.point.x << "," << c.point.y;
        EXPECT_EQ(height, c.height) << c.point.x << "," << c.point.y;
    }
}

TEST_F(PeLMesh, Routes) {
    PathWaypoint route[8];
    unsigned count = 99;
    // Round the corner of A's north wall through the midpoint of B's north edge.
    PeFindPath(pe, {20, 50, 0}, {150, 180, 0}, false, 0, 8, &count, route);
    ExpectRoute(route, count, {{20, 50}, {150, 100}, {150, 180}}, "route");
    // The smoothed route has the same three points here, so the case checks that the curved path
    // comes through the glue unharmed.
    PeFindPath(pe, {20, 50, 0}, {150, 180, 0}, true, 0, 8, &count, route);
    ExpectRoute(route, count, {{20, 50}, {150, 100}, {150, 180}}, "smoothed");
    // With room for two waypoints the route keeps its beginning and loses the goal.
    PeFindPath(pe, {20, 50, 0}, {150, 180, 0}, false, 0, 2, &count, route);
    ExpectRoute(route, count, {{20, 50}, {150, 100}}, "cut");
    // The start lies in the notch, so the count must drop from 99 to 0.
    PeFindPath(pe, {50, 150, 0}, {150, 180, 0}, false, 0, 8, &count, route);
    EXPECT_EQ(count, 0u);
}

TEST_F(PeLMesh, Walks) {
    // In "slides" the movement (50, 100) from (50, 50) meets A's north wall y = 100 halfway, at x
    // 75. The second waypoint lies 50 further east, the x part of the whole movement and not just
    // the 25 left after the hit. With single set the walk ends at the wall.
    const struct {
        const char* name;
        MapPoint start;
        float dx, dy;
        bool single;
        std::vector<Point> expected;
    } cases[] = {
        {"free", {50, 50, 0}, 30, 20, false, {{80, 70}}},
        {"slides", {50, 50, 0}, 50, 100, false, {{75, 100}, {125, 100}}},
        {"stops", {50, 50, 0}, 50, 100, true, {{75, 100}}},
        {"off the mesh", {50, 150, 0}, 10, 0, false, {}},
    };
    for (const auto& c : cases) {
        PathWaypoint route[4];
        unsigned count = 99;
        const float movement[2] = {c.dx, c.dy};
        PeWalkDirection(pe, c.start, movement, c.single, 4, &count, route);
        ExpectRoute(route, count, c.expected, c.name);
    }
}

// The stand-in library told to break one promise at a time: the glue refuses
// what it cannot use, and answers nothing rather than something wrong.
class PeMisbehaving : public testing::Test {
protected:
    void SetUp() override {
        // Held for the test so the switch stays set while the glue loads and frees it.
        module = LoadLibraryA("PathEngine.dll");
        ASSERT_TRUE(module);
        misbehave = (FSiPathEngineMisbehave)(void*)GetProcAddress(module, "SiPathEngineMisbehave");
        ASSERT_TRUE(misbehave);
    }
    // The switch is reset before the module is freed, because misbehave points into it. Both
    // checks cover a SetUp that stopped early.
    void TearDown() override {
        if (misbehave)
            misbehave(SI_PATH_BEHAVE);
        if (module)
            FreeLibrary(module);
    }
    HMODULE module = nullptr;
    FSiPathEngineMisbehave misbehave = nullptr;
};

TEST_F(PeMisbehaving, WithoutInterfaceOrShapeNoMeshLoads) {
    for (int kind : {SI_PATH_NULL_INTERFACE, SI_PATH_NULL_SHAPE}) {
        // Set before the glue object is made, since these two faults strike while the library and
        // mesh are being loaded.
        misbehave(kind);
        PathEngine* pe = PeCreate();
        EXPECT_FALSE(PeIsLoaded(pe)) << kind;
        PeDestroy(pe);
        EXPECT_FALSE(PeLoad((unsigned)LMesh().size(), LMesh().data())) << kind;
    }
}

TEST_F(PeMisbehaving, QueriesTakeOnlyWhatTheGlueCanUse) {
    // Loaded while the library still behaves, so each fault below meets a sound object and only
    // the queries are tested.
    PathEngine* pe = PeLoad((unsigned)LMesh().size(), LMesh().data());
    ASSERT_TRUE(pe);
    const struct {
        const char* name;
        int kind;
        MapPoint start, goal;  // a route, or an altitude at start when goal is start
        bool smooth;
        std::vector<Point> expected;  // the route; for an altitude, none means refused
    } cases[] = {
        {"path without positions", SI_PATH_NULL_POSITIONS, {20, 50, 0}, {150, 180, 0}, false, {}},
        {"curved path is the path", SI_PATH_CURVED_IS_SAME, {20, 50, 0}, {150, 180, 0}, true,
         {{20, 50}, {150, 100}, {150, 180}}},
        {"route from a cell below -1", SI_PATH_CELL_BELOW, {50, 150, 0}, {150, 180, 0}, false, {}},
        {"altitude in a cell below -1", SI_PATH_CELL_BELOW, {50, 150, 0}, {50, 150, 0}, false, {}},
        {"altitude not a number", SI_PATH_HEIGHT_NAN, {50, 50, 0}, {50, 50, 0}, false, {}},
    };
    for (const auto& c : cases) {
        misbehave(c.kind);
        // Equal start and goal mark an altitude case; its expected list is not read, as both
        // checks demand a refusal.
        if (c.start.x == c.goal.x && c.start.y == c.goal.y) {
            float height = 5;
            EXPECT_FALSE(PeQueryAltitude(pe, c.start, &height)) << c.name;
            EXPECT_EQ(height, 0) << c.name;
        } else {
            PathWaypoint route[8];
            unsigned count = 99;
            PeFindPath(pe, c.start, c.goal, c.smooth, 0, 8, &count, route);
            ExpectRoute(route, count, c.expected, c.name);
        }
    }

    // A walk off the mesh by a cell below -1 goes nowhere; an edge that meets the
    // movement beyond any coordinate stops it where it stands, nudged off the
    // edge's right side (x 50 to 49).
    const struct {
        const char* name;
        int kind;
        MapPoint start;
        std::vector<Point> expected;
    } walks[] = {
        {"walk from a cell below -1", SI_PATH_CELL_BELOW, {50, 150, 0}, {}},
        {"edge meeting the movement far away", SI_PATH_FAR_EDGE, {50, 50, 0}, {{49, 50}}},
    };
    for (const auto& w : walks) {
        misbehave(w.kind);
        PathWaypoint route[4];
        unsigned count = 99;
        const float movement[2] = {50, 100};
        PeWalkDirection(pe, w.start, movement, true, 4, &count, route);
        ExpectRoute(route, count, w.expected, w.name);
    }
    // Restored first, so that the object is released by a library that behaves.
    misbehave(SI_PATH_BEHAVE);
    PeDestroy(pe);
}

}  // namespace
