// The occluders: the generator's chunk loaded, with the occluders the culling
// cannot take left out; the search radius and the tree's order by hand; and
// damaged chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/occluders/occludersint.h"
#include "engine/map/occluders/occluderstest.h"
#include "engine/map/services/tests/mspartsgen.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<unsigned> Near(MapOccluders* part, float x, float y, float z) {
    const float point[3] = {x, y, z};
    TArray<unsigned> ids;
    MapOccludersTestQuery(part, point, &ids);
    return std::vector<unsigned>(ids.begin(), ids.end());
}

// Occluders 4 (3 vertices), 5 (none) and 6 (a vertex not a number) are left
// out: the culling reads four vertices an occluder, and a count of 0 would
// divide by zero for the centre.
TEST(MapOccluders, GeneratedChunkLoads) {
    const Bytes& chunk = mspartsgen::File("occluders.bcuf");
    ASSERT_FALSE(chunk.empty());
    CLogCapture log;
    MapOccluders* part = MapOccludersLoad((unsigned)chunk.size(), chunk.data(), nullptr);
    ASSERT_TRUE(part);
    EXPECT_EQ(MapOccludersGetCount(part), 4u);
    for (const wchar_t* line : {L"occluder 4 (3 vertices) is not a quadrilateral", L"occluder 5 (0 vertices)",
                                L"occluder 6 (4 vertices)"})
        EXPECT_TRUE(log.Saw(line));
    // From the origin: 1 lies exactly 20000 away (collected), 2 at 20001 (not).
    EXPECT_EQ(Near(part, 0, 0, 0), (std::vector<unsigned>{1, 3, 7}));
    EXPECT_EQ(Near(part, 30000, 0, 0), (std::vector<unsigned>{1}));
    EXPECT_EQ(Near(part, 0, 40001.5f, 0), std::vector<unsigned>{});
    EXPECT_EQ(Near(part, 0, 40001, 0), (std::vector<unsigned>{2}));
    // The points handed to the culling: four an occluder, in the order found.
    const float eye[3] = {0, 0, 0};
    TArray<Coord3f> points;
    unsigned count = 99;
    MapOccludersCollect(part, eye, &points, &count);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(points.Count(), 12u);
    EXPECT_EQ(points[0].x, 19900.0f);
    EXPECT_EQ(points[0].z, -100.0f);
    EXPECT_EQ(points[6].x, 150.0f);
    EXPECT_EQ(points[11].x, -15300.0f);
    MapOccludersDestroy(part);
}

TEST(MapOccluders, EmptyPartFindsNothing) {
    MapOccluders* part = MapOccludersCreateDefault();
    const float eye[3] = {0, 0, 0};
    TArray<Coord3f> points;
    unsigned count = 99;
    MapOccludersCollect(part, eye, &points, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(points.Count(), 0u);
    TArray<HGrModel> models;
    MapOccludersDebugRender(part, &models);
    EXPECT_EQ(models.Count(), 0u);
    CLogCapture log;
    MapOccludersDrawDebug(part);
    EXPECT_TRUE(log.Saw(L"Occlusion plane rendering is only enabled for Dev. build versions."));
    MapOccludersDestroy(part);
}

TArray<Coord3f> Square(float x, float y) {
    TArray<Coord3f> v;
    for (const Coord3f& c : {Coord3f{x - 1, y, -1}, Coord3f{x + 1, y, -1}, Coord3f{x + 1, y, 1}, Coord3f{x - 1, y, 1}})
        v.Add(c);
    return v;
}

// A new occluder goes below the nearer slot; equally near both, below slot 1.
// The slot's radius grows to the farthest occluder below it.
TEST(MapOccluders, TreeByHand) {
    MapOccluders* part = MapOccludersCreateDefault();
    EXPECT_EQ(MapOccludersAdd(part, Square(0, 0), 10), 0u);
    EXPECT_EQ(MapOccludersAdd(part, Square(10, 0), 11), 1u);
    MapOccludersAdd(part, Square(5, 0), 12);    // 5 from both: slot 1
    MapOccludersAdd(part, Square(-3, 4), 13);   // 5 from slot 0
    MapOccludersAdd(part, Square(12, 0), 14);   // 2 from slot 1, then 7 from 12
    EXPECT_EQ(Near(part, 0, 0, 0), (std::vector<unsigned>{10, 13, 11, 12, 14}));
    const MapOccluderNode& root = part->root;
    EXPECT_EQ(root.slot[0]->id, 10u);
    EXPECT_EQ(root.slot[1]->id, 11u);
    ASSERT_TRUE(root.child[0] && root.child[1]);
    EXPECT_EQ(root.child[0]->slot[0]->id, 13u);
    EXPECT_EQ(root.child[1]->slot[0]->id, 12u);
    EXPECT_EQ(root.child[1]->slot[1]->id, 14u);
    EXPECT_EQ(root.radius[0], 5.0f);
    EXPECT_EQ(root.radius[1], 5.0f);
    EXPECT_FALSE(root.child[1]->child[0] || root.child[1]->child[1]);
    // 19998 east of the origin, 13 is just out of reach.
    EXPECT_EQ(Near(part, 19998, 0, 0), (std::vector<unsigned>{10, 11, 12, 14}));
    MapOccludersDestroy(part);
}

// Occluders sharing a centre chain the tree one node per two of them: a
// chain far deeper than the thread's stack allows frames for is walked and
// freed all the same, every slot found in order.
TEST(MapOccluders, DeepTreeWalksAndFrees) {
    const unsigned depth = 300000;
    MapOccluders* part = MapOccludersCreateDefault();
    MapOccludersAdd(part, Square(0, 0), 7);
    MapOccluder* shared = part->occluders[0];
    part->treeDirty = false;
    MapOccluderNode* node = &part->root;
    for (unsigned i = 0;; ++i) {
        node->slot[0] = node->slot[1] = shared;
        if (i + 1 == depth)
            break;
        node->child[1] = new MapOccluderNode;
        node = node->child[1];
    }
    const float eye[3] = {0, 0, 0};
    TArray<Coord3f> points;
    unsigned count = 0;
    MapOccludersCollect(part, eye, &points, &count);
    EXPECT_EQ(count, 2 * depth);
    EXPECT_EQ(points.Count(), 8 * depth);
    MapOccludersDestroy(part);
}

// A chunk of the most occluders its count can hold, all alike: the first
// 4096 are kept with a log line, the rest read past to the end.
TEST(MapOccluders, CrowdedChunkKeepsTheFirst) {
    const unsigned count = 0xFFFF, kept = 4096;
    Bytes chunk = {'B', 'C', 'U', 'F', 1, 0, 0, 0, 0, 0xFF, 0xFF};
    const uint8_t corner[4][12] = {
        {0, 0, 0x80, 0xBF, 0, 0, 0, 0, 0, 0, 0x80, 0xBF},  // (-1, 0, -1)
        {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x80, 0xBF},  // (1, 0, -1)
        {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x80, 0x3F},  // (1, 0, 1)
        {0, 0, 0x80, 0xBF, 0, 0, 0, 0, 0, 0, 0x80, 0x3F},  // (-1, 0, 1)
    };
    for (unsigned id = 0; id < count; ++id) {
        chunk.insert(chunk.end(), {4, (uint8_t)id, (uint8_t)(id >> 8), 0, 0});
        for (const uint8_t* v : corner)
            chunk.insert(chunk.end(), v, v + 12);
    }
    chunk.push_back(0xFF);
    CLogCapture log;
    MapOccluders* part = MapOccludersLoad((unsigned)chunk.size(), chunk.data(), nullptr);
    ASSERT_TRUE(part);
    EXPECT_EQ(MapOccludersGetCount(part), kept);
    EXPECT_TRUE(log.Saw(L"Occluders: the chunk holds 65535 records; only the first 4096 are kept"));
    const std::vector<unsigned> found = Near(part, 0, 0, 0);
    ASSERT_EQ(found.size(), kept);
    EXPECT_EQ(found[0], 0u);
    EXPECT_EQ(found[1], 1u);
    EXPECT_EQ(*std::max_element(found.begin(), found.end()), kept - 1);
    MapOccludersDestroy(part);
}

TEST(MapOccluders, DamagedChunksFail) {
    const Bytes& whole = mspartsgen::File("occluders.bcuf");
    ASSERT_FALSE(whole.empty());
    for (size_t bytes = 0; bytes < whole.size(); ++bytes) {
        imgtest::CGuarded guarded(bytes);
        memcpy(guarded.Ptr(), whole.data(), bytes);
        EXPECT_FALSE(MapOccludersLoad((unsigned)bytes, guarded.Ptr(), nullptr)) << bytes;
    }
    struct Damage {
        size_t at;
        uint8_t value;
    };
    // Version 2, another tag, a count past the records, a vertex count past the data.
    for (const Damage& d : {Damage{4, 2}, Damage{8, 1}, Damage{9, 0xFF}, Damage{11, 0xFF}}) {
        Bytes hostile = whole;
        hostile[d.at] = d.value;
        imgtest::CGuarded guarded(hostile.size());
        memcpy(guarded.Ptr(), hostile.data(), hostile.size());
        EXPECT_FALSE(MapOccludersLoad((unsigned)hostile.size(), guarded.Ptr(), nullptr)) << d.at;
    }
    EXPECT_FALSE(MapOccludersLoad(0, nullptr, nullptr));
}

}  // namespace
