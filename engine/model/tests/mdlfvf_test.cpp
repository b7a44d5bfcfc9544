// Model vertex formats: the format and size of a rebuilt geoset, the streams
// interleaved at the graphics layer's offsets (contiguous texture sets only,
// group runs cut at the last vertex), and texture coordinates equal within 1/256.
#include <cstring>

#include "engine/gr/grfvf.h"
#include "engine/model/tests/mdltest.h"

namespace {

// A group count above one adds the group word just as the groups flag does: the second case
// differs from the first only in its count of 2, and gains bit 0x2 and four bytes. The third asks
// for groups by the flag alone, with a count of 0.
TEST(ModelFvf, BuildGivesTheFormatAndSize) {
    const struct {
        bool normal, tangents, bitangents, groups;
        unsigned sets, groupCount;
        uint32_t model, gr;
        unsigned size;
    } cases[] = {
        {true, false, false, false, 2, 1, 0x35, 0x305, 12 + 12 + 16},
        {true, false, false, false, 2, 2, 0x37, 0x307, 12 + 4 + 12 + 16},
        {false, false, false, true, 0, 0, 0x3, 0x3, 16},
        {true, true, true, false, 1, 1, 0x3015, 0x135, 12 + 12 + 12 + 12 + 8},
    };
    for (const auto& c : cases) {
        uint32_t fvf = 0;
        unsigned size = 0;
        MdlFvfBuild(c.normal, c.tangents, c.bitangents, c.groups, c.sets, c.groupCount, &fvf, &size);
        EXPECT_EQ(fvf, c.model);
        // The two layouts keep texture sets and tangents in different bits: 0x30 becomes 0x300 for
        // two sets, and 0x3000 becomes 0x30 for the tangent pair.
        EXPECT_EQ(MdlFvfToGr(fvf), c.gr);
        EXPECT_EQ(size, c.size) << std::hex << c.model;
    }
}

TEST(ModelFvf, InterleaveWritesEachStreamAtItsOffset) {
    const float positions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float normals[] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    const float uv0[] = {0.5f, 0.25f, 1, 0, 0, 1};
    const float uv1[] = {9, 9, 9, 9, 9, 9};
    const uint32_t runs[] = {2, 5};  // the second run is cut at the last vertex
    const MdlFvfStreams streams = {positions, normals, nullptr, nullptr, {uv0, uv1}, 2, runs};
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(2);
    const unsigned stride = GrFvfGetVertexSize(fvf);
    ASSERT_EQ(stride, 12u + 4 + 12 + 16);
    // The 0xEE fill makes a byte that was never written stand out from a written zero.
    std::vector<uint8_t> out(3 * stride, 0xEE);
    MdlFvfInterleave(out.data(), fvf, stride, 3, streams);
    for (unsigned v = 0; v < 3; ++v) {
        const uint8_t* p = &out[v * stride];
        EXPECT_EQ(memcmp(p, positions + 3 * v, 12), 0) << v;
        // Vertices 0 and 1 come from the run of two; the run of five has only vertex 2 left, so
        // the groups read 0, 0, 1.
        EXPECT_EQ(LeGet32(p + 12), v < 2 ? 0u : 1u) << v;
        EXPECT_EQ(memcmp(p + 16, normals + 3 * v, 12), 0) << v;
        EXPECT_EQ(memcmp(p + 28, uv0 + 2 * v, 8), 0) << v;
        EXPECT_EQ(memcmp(p + 36, uv1 + 2 * v, 8), 0) << v;
    }

    // A second set without the first writes no coordinates; runs that stop
    // short leave the last vertices' groups as they were.
    const uint32_t gap = GR_FVF_POSITION | GR_FVF_GROUP | (GR_FVF_TEXCOORDS(2) & ~GR_FVF_TEXCOORDS(1));
    const unsigned gapStride = GrFvfGetVertexSize(gap);
    const uint32_t shortRuns[] = {1};
    const MdlFvfStreams few = {positions, nullptr, nullptr, nullptr, {uv0, uv1}, 1, shortRuns};
    std::vector<uint8_t> gapped(3 * gapStride, 0xEE);
    MdlFvfInterleave(gapped.data(), gap, gapStride, 3, few);
    EXPECT_EQ(LeGet32(&gapped[12]), 0u);
    // The single run covers vertex 0 only, so vertex 1 still holds the fill.
    EXPECT_EQ(LeGet32(&gapped[gapStride + 12]), 0xEEEEEEEEu);
    for (unsigned at = 16; at < gapStride; ++at)
        EXPECT_EQ(gapped[at], 0xEE) << at;
}

// The limit is inclusive: 1/256 is 0.00390625 and passes, 0.0040 does not. The last case moves far
// in the negative direction, which a comparison without the absolute value would accept.
TEST(ModelFvf, TexCoordsAgreeWithinA256th) {
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(2);
    const unsigned size = GrFvfGetVertexSize(fvf);
    const struct {
        float du, dv;
        unsigned set;
        bool equal;
    } cases[] = {{0, 0, 0, true},           {1.0f / 256, 0, 0, true}, {0, -1.0f / 256, 1, true},
                 {0.0040f, 0, 0, false},    {0, 0.0040f, 1, false},   {-0.5f, 0, 1, false}};
    for (const auto& c : cases) {
        // Three floats of position, then set 0 at indices 3 and 4 and set 1 at 5 and 6. The
        // coordinates are exact binary fractions, so adding 1/256 brings no rounding into the
        // boundary cases.
        float a[9] = {0, 0, 0, 0.5f, 0.5f, 0.25f, 0.75f}, b[9];
        memcpy(b, a, sizeof(a));
        b[3 + 2 * c.set] += c.du;
        b[4 + 2 * c.set] += c.dv;
        EXPECT_EQ(MdlFvfTexCoordsEqual(fvf, size, (const uint8_t*)a, (const uint8_t*)b), c.equal)
            << c.du << " " << c.dv << " " << c.set;
    }
}

}  // namespace
