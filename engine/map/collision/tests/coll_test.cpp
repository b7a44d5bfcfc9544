// Collision barriers: the chunk read or left alone, the segments gathered for
// the path build, and damaged chunks from buffers that end at a no-access page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/collision/collapi.h"

namespace {

using Bytes = std::vector<uint8_t>;
struct Vertex {
    int32_t x, y;
    uint8_t flags;
};

void Put(Bytes* out, uint32_t v, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

// The chunk of the barriers; total, when given, is declared in place of the true one.
Bytes Chunk(const std::vector<std::vector<Vertex>>& barriers, int total = -1) {
    unsigned count = 0;
    for (const auto& b : barriers)
        count += (unsigned)b.size();
    Bytes out;
    Put(&out, 0xFA9A8550, 4);
    out.push_back(0);
    Put(&out, (uint32_t)barriers.size(), 2);
    Put(&out, total < 0 ? count : (uint32_t)total, 2);
    for (const auto& b : barriers) {
        out.push_back((uint8_t)b.size());
        for (const Vertex& v : b) {
            Put(&out, (uint32_t)v.x, 4);
            Put(&out, (uint32_t)v.y, 4);
            out.push_back(v.flags);
        }
    }
    return out;
}

MapCollision* Import(const Bytes& chunk, bool parse = true) {
    return CollImport((unsigned)chunk.size(), chunk.data(), parse);
}

TEST(Collision, ReadOrLeftAlone) {
    const Bytes chunk = Chunk({{{1, -2, 1}, {3, 4, 0}}, {{-5, 6, 2}}});
    MapCollision* c = Import(chunk);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->barriers.Count(), 2u);
    EXPECT_EQ(c->barriers[1]->index, 1u);
    EXPECT_EQ(c->barriers[1]->vertexCount, 1u);
    EXPECT_EQ(c->barriers[1]->flags, 1u);
    EXPECT_EQ(c->barriers[1]->first, c->vertices.Ptr() + 2);
    EXPECT_EQ(c->barriers[0]->first[0].y, -2.0f);
    EXPECT_EQ(c->barriers[1]->first[0].x, -5.0f);
    EXPECT_EQ(c->barriers[1]->first[0].flags, 2u);
    CollDestroy(c);
    // A loaded map's: empty, whatever the bytes.
    const Bytes junk = {1, 2, 3};
    c = Import(junk, false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->barriers.Count(), 0u);
    CollDestroy(c);
    c = Import(Chunk({}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->barriers.Count(), 0u);
    CollDestroy(c);
}

// A, B, C with flags 1, 0, 2: records 0x0c, 0 and 0x16 (the last), ids 0x8000
// for A and 0x8001 for C, points A, B, C; C's segment ends at the first
// vertex of the next barrier, whose own last record is 0x02.
TEST(Collision, GatheredSegments) {
    MapCollision* c = Import(Chunk({{{0, 0, 1}, {10, 0, 0}, {10, 10, 2}}, {{20, 20, 0}, {30, 20, 0}}}));
    ASSERT_TRUE(c);
    TArray<PathCollisionPoint> records;
    TArray<float> points;
    CollGatherSegments(c, &records, &points);
    ASSERT_EQ(records.Count(), 5u);
    const int32_t flags[5] = {0x0c, 0, 0x16, 0, 0x02};
    const uint16_t ids[5] = {0x8000, 0, 0x8001, 0, 0};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i].flags, flags[i]) << i;
        EXPECT_EQ(records[i].linkId, ids[i]) << i;
        EXPECT_EQ(records[i].z, 0.0f);
        EXPECT_EQ(records[i].plane, 0);
        EXPECT_EQ(records[i].otherPlane, 0u);
    }
    EXPECT_EQ(records[3].x, 20.0f);
    const float want[8] = {0, 0, 10, 0, 10, 10, 20, 20};
    ASSERT_EQ(points.Count(), 8u);
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(points[i], want[i]) << i;
    CollDestroy(c);
    // Alone, the segment opened at the last vertex has no end.
    c = Import(Chunk({{{0, 0, 1}, {10, 0, 0}, {10, 10, 2}}}));
    records.Clear();
    points.Clear();
    CollGatherSegments(c, &records, &points);
    EXPECT_EQ(points.Count(), 6u);
    CollDestroy(c);
    CollGatherSegments(nullptr, &records, &points);
    EXPECT_EQ(points.Count(), 6u);
}

TEST(Collision, RefusedChunks) {
    // A barrier past the declared total, a bad signature or version, short data.
    EXPECT_FALSE(Import(Chunk({{{0, 0, 0}, {1, 1, 0}}, {{2, 2, 0}}}, 2)));
    Bytes bad = Chunk({});
    bad[0] ^= 1;
    EXPECT_FALSE(Import(bad));
    bad = Chunk({});
    bad[4] = 1;
    EXPECT_FALSE(Import(bad));
    const Bytes whole = Chunk({{{0, 0, 1}, {10, 0, 0}}, {{20, 20, 2}}});
    for (size_t length = 0; length < whole.size(); ++length) {
        imgtest::CGuarded buffer(length);
        memcpy(buffer.Ptr(), whole.data(), length);
        MapCollision* cut = CollImport((unsigned)length, buffer.Ptr(), true);
        EXPECT_FALSE(cut) << length;
        if (cut)
            CollDestroy(cut);
    }
    // Hostile counts: every barrier count and vertex total.
    for (unsigned barriers : {0u, 1u, 2u, 3u, 0xFFFFu}) {
        for (unsigned total : {0u, 1u, 2u, 3u, 0xFFFFu}) {
            Bytes hostile = whole;
            hostile[5] = (uint8_t)barriers;
            hostile[6] = (uint8_t)(barriers >> 8);
            hostile[7] = (uint8_t)total;
            hostile[8] = (uint8_t)(total >> 8);
            imgtest::CGuarded buffer(hostile.size());
            memcpy(buffer.Ptr(), hostile.data(), hostile.size());
            MapCollision* c = CollImport((unsigned)hostile.size(), buffer.Ptr(), true);
            const bool fits = barriers <= 2 && total >= (barriers >= 2 ? 3u : barriers ? 2u : 0u);
            EXPECT_EQ(c != nullptr, fits) << barriers << " " << total;
            if (c) {
                // The array is no larger than the three vertices the data holds.
                EXPECT_LE(c->vertices.Alloc(), 3u) << barriers << " " << total;
                CollDestroy(c);
            }
        }
    }
}

}  // namespace
