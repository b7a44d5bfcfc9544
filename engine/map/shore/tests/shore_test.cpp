// Shores on the recording back-end: the generator's chains loaded; strips
// worked out by hand (the fade at an open chain's ends, the split at a chunk
// border); the cells around the camera; the waves' offsets and alphas; the
// cells the map's visibility lets be seen on a map of 2 x 3 chunks, whose
// rows count the other way; the lighting; damaged chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/tests/grrecsuite.h"
#include "engine/map/services/msvis.h"
#include "engine/map/services/tests/mspartsgen.h"
#include "engine/map/shore/shrint.h"

namespace {

using Bytes = std::vector<uint8_t>;

const float RECT[4] = {0, 0, 6144, 9216};  // 2 x 3 chunks
const wchar_t NAMES[] = L"shore/foam.tga\0shore/wave.tga\0";
const float W = 128 * 96.0f / 112;  // the strip's width for the 128 x 128 the missing texture stands for

struct StripVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

std::vector<StripVertex> Vertices(HGrGeoset geoset, std::vector<uint16_t>* indices) {
    const GrGeosetData& data = *IGrGeosetFromHandle(geoset)->m_data;
    EXPECT_EQ(data.m_vertexSize, 24u);
    const StripVertex* v = (const StripVertex*)data.m_vertices.Ptr();
    if (indices)
        indices->assign(data.m_indices.begin(), data.m_indices.end());
    return std::vector<StripVertex>(v, v + data.m_vertexCount);
}

class Shores : public CRecorderSuite {
protected:
    void TearDown() override {
        ShoreDestroy(m_part);
        MsVisSetSource(nullptr);
    }
    MapShore* Load() {
        const Bytes& chunk = mspartsgen::File("shores.rohs");
        EXPECT_FALSE(chunk.empty());
        CLogCapture log;
        m_part = ShoreLoad(RECT, (unsigned)chunk.size(), chunk.data(), NAMES);
        return m_part;
    }
    void Update(float x, float y, float elapsed = 0, float water = -50) {
        const float eye[3] = {x, y, -500};
        CLogCapture log;  // the missing textures' sizes
        ShoreUpdate(m_part, elapsed, water, eye);
    }
    // The chunks whose cells hold strips.
    std::vector<std::pair<int, int>> Built() {
        std::vector<std::pair<int, int>> out;
        const ShoreGrid& g = m_part->grid;
        for (unsigned i = 0; i < SHORE_GRID_SIDE * SHORE_GRID_SIDE; ++i)
            if (g.cells[i].chains)
                out.push_back({g.origin[0] + (int)(i % SHORE_GRID_SIDE), g.origin[1] + (int)(i / SHORE_GRID_SIDE)});
        std::sort(out.begin(), out.end());
        return out;
    }
    ShoreCell& CellOf(int x, int y) {
        ShoreGrid& g = m_part->grid;
        return g.cells[(unsigned)(y - g.origin[1]) * SHORE_GRID_SIDE + (unsigned)(x - g.origin[0])];
    }
    MapShore* m_part = nullptr;
};

TEST_F(Shores, GeneratedChainsLoad) {
    ASSERT_TRUE(Load());
    ASSERT_EQ(ShoreGetChainCount(m_part), 3u);
    const ShoreChain& open = *m_part->chains[0];
    EXPECT_FALSE(open.loop);
    EXPECT_EQ(open.PointCount(), 4u);
    EXPECT_EQ(open.heightOffset, -10.0f);
    EXPECT_EQ(open.innerAlpha, 0.8f);
    EXPECT_EQ(open.waveFrequency, 2.0f);
    EXPECT_EQ(open.bounds[0], 2900.0f);
    EXPECT_EQ(open.bounds[2], 3200.0f);
    EXPECT_EQ(std::wstring(open.texture.Ptr()), L"shore/foam.tga");
    EXPECT_TRUE(m_part->chains[1]->loop);
    EXPECT_EQ(std::wstring(m_part->chains[1]->texture.Ptr()), L"shore/wave.tga");
}

// An open chain of two points: one quad, every vertex faded (its first and
// its last point); the strip lies left of the chain's way, W wide, the line
// at height offset - 1 and the outer side at half that.
TEST_F(Shores, OpenStripByHand) {
    ShoreChain chain;
    for (float f : {100.0f, 100.0f, 400.0f, 100.0f})
        chain.points.Add(f);
    chain.heightOffset = -9;
    chain.innerAlpha = 1;
    const unsigned size[2] = {128, 128};
    const float rect[4] = {0, 0, 3072, 3072};
    HGrGeoset strip = ShoreBuildStrip(rect, chain, size);
    ASSERT_TRUE(strip);
    std::vector<uint16_t> indices;
    const std::vector<StripVertex> v = Vertices(strip, &indices);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 3, 1, 0, 2, 3}));
    EXPECT_FLOAT_EQ(v[0].y, 100 + W);  // outer: north of a chain heading east
    EXPECT_EQ(v[0].x, 100.0f);
    EXPECT_EQ(v[0].z, -5.0f);
    EXPECT_EQ(v[1].z, -10.0f);
    EXPECT_EQ(v[1].y, 100.0f);
    EXPECT_EQ(v[3].x, 400.0f);
    for (const StripVertex& s : v)
        EXPECT_EQ(s.colour, 0x00FFFFFFu);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    EXPECT_FLOAT_EQ(v[2].u, 300 / 96.0f * 112 / 128);
    GrGeosetClose(strip);
}

// A loop of four points: four quads closing on the first point, no fade.
TEST_F(Shores, LoopStripByHand) {
    ASSERT_TRUE(Load());
    const ShoreChain& loop = *m_part->chains[1];
    const unsigned size[2] = {128, 128};
    const float rect[4] = {0, 0, 3072, 3072};
    HGrGeoset strip = ShoreBuildStrip(rect, loop, size);
    ASSERT_TRUE(strip);
    std::vector<uint16_t> indices;
    const std::vector<StripVertex> v = Vertices(strip, &indices);
    ASSERT_EQ(v.size(), 10u);
    ASSERT_EQ(indices.size(), 24u);
    for (unsigned i = 0; i < v.size(); i += 2) {
        EXPECT_EQ(v[i].colour, 0x00FFFFFFu) << i;
        EXPECT_EQ(v[i + 1].colour, 0xFFFFFFFFu) << i;
    }
    // The closing pair stands on the first point again; u has gone round 800 units.
    EXPECT_EQ(v[9].x, 900.0f);
    EXPECT_EQ(v[9].y, 900.0f);
    EXPECT_FLOAT_EQ(v[9].u, 800 / 96.0f * 112 / 128);
    // A counter-clockwise loop's strip lies left, inside it: (900, 900)'s outer vertex at 45 degrees inward.
    EXPECT_NEAR(v[0].x, 900 + W / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(v[0].y, 900 + W / std::sqrt(2.0f), 1e-3f);
    GrGeosetClose(strip);
}

// Over a chunk border each chunk draws the segments that begin in it, the
// last one running to the first point beyond; u starts again in each.
TEST_F(Shores, ChainSplitAtTheChunkBorder) {
    ASSERT_TRUE(Load());
    const ShoreChain& open = *m_part->chains[0];
    const unsigned size[2] = {128, 128};
    const float west[4] = {0, 0, 3072, 3072}, east[4] = {3072, 0, 6144, 3072};
    HGrGeoset a = ShoreBuildStrip(west, open, size), b = ShoreBuildStrip(east, open, size);
    ASSERT_TRUE(a && b);
    const std::vector<StripVertex> va = Vertices(a, nullptr), vb = Vertices(b, nullptr);
    ASSERT_EQ(va.size(), 6u);
    EXPECT_EQ(va[1].colour, 0x00FFFFFFu);  // the chain's first point: faded in
    EXPECT_EQ(va[3].colour, 0xCCFFFFFFu);  // floor(0.8 x 255) = 204
    EXPECT_EQ(va[5].x, 3100.0f);           // run to the first point beyond
    EXPECT_EQ(va[5].colour, 0xCCFFFFFFu);
    ASSERT_EQ(vb.size(), 4u);
    EXPECT_EQ(vb[1].x, 3100.0f);
    EXPECT_EQ(vb[0].u, 0.0f);
    EXPECT_EQ(vb[3].x, 3200.0f);
    EXPECT_EQ(vb[3].colour, 0x00FFFFFFu);  // its last point: faded out
    const float north[4] = {0, 3072, 3072, 6144};
    EXPECT_FALSE(ShoreBuildStrip(north, open, size));
    GrGeosetClose(a);
    GrGeosetClose(b);
}

// The cells within five chunks of the camera's are built, the rest freed as
// it moves; every cell on a map of 2 x 3 chunks is near.
TEST_F(Shores, CellsFollowTheCamera) {
    ASSERT_TRUE(Load());
    CLogCapture log;
    Update(1000, 1000);
    EXPECT_TRUE(log.Saw(L"Could not get texture dimensions for shore texture."));
    EXPECT_EQ(Built(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 2}}));
    EXPECT_EQ(CellOf(0, 0).chains, 2u);  // the open chain's west part and the loop
    EXPECT_EQ(CellOf(1, 2).chains, 1u);
    const HGrModel model = CellOf(1, 2).modelA;
    Update(5000, 8000);  // another chunk, the same rectangle of chunks
    EXPECT_EQ(CellOf(1, 2).modelA, model);
    // The shores stand at the water, never below the zero level.
    Update(5000, 8000, 0.1f, 30);
    EXPECT_EQ(IGrModelGetWorldTransform(IGrModelFromHandle(model), 0)->m[2][3], 0.0f);
    Update(5000, 8000, 0.1f, -70);
    EXPECT_EQ(IGrModelGetWorldTransform(IGrModelFromHandle(model), 0)->m[2][3], -70.0f);
}

TEST_F(Shores, GridScrollsOnALongMap) {
    const float rect[4] = {0, 0, 12 * 3072, 3072};
    m_part = ShoreCreateDefault(rect);
    for (float x : {100.0f, 11 * 3072 + 100.0f, 7 * 3072 + 100.0f}) {
        ShoreChain* chain = new ShoreChain;
        for (float f : {x, 100.0f, x + 300, 100.0f})
            chain->points.Add(f);
        chain->bounds[0] = x, chain->bounds[1] = 100, chain->bounds[2] = x + 300, chain->bounds[3] = 100.1f;
        chain->innerAlpha = 1;
        chain->texture.Assign(L"shore/foam.tga", 15);
        m_part->chains.Add(chain);
    }
    Update(100, 100);  // active chunks 0..4
    EXPECT_EQ(Built(), (std::vector<std::pair<int, int>>{{0, 0}}));
    Update(11 * 3072 + 100, 100);  // 6..11: no overlap, everything built anew
    EXPECT_EQ(Built(), (std::vector<std::pair<int, int>>{{7, 0}, {11, 0}}));
    const HGrModel kept = CellOf(11, 0).modelA;
    Update(4 * 3072 + 100, 100);  // 0..8: overlapping, 11 freed, 7 kept, 0 built
    EXPECT_EQ(Built(), (std::vector<std::pair<int, int>>{{0, 0}, {7, 0}}));
    EXPECT_NE(CellOf(7, 0).modelA, kept);
    EXPECT_EQ(m_part->grid.active.x0, 0);
    EXPECT_EQ(m_part->grid.active.x1, 9);
}

// Layer A at phase time / period, layer B half a period on; both 0.5 for a
// chain without waves: offset (0, 1.0625 s - 1) and (-0.65, ...), alpha 255 a.
TEST_F(Shores, Waves) {
    ASSERT_TRUE(Load());
    Update(1000, 1000, 0.1f);
    const CGrModel* a = IGrModelFromHandle(CellOf(0, 0).modelA);
    const CGrModel* b = IGrModelFromHandle(CellOf(0, 0).modelB);
    // Submodel 0 is the open chain (2 waves a second, period 0.5): A at 0.2, B at 0.7.
    const double pi = 3.14159265358979;
    const double sA = std::sin(0.2 * pi), aA = 0.4 * std::pow(0.4, 8) + 0.5;
    const double tB = 0.2 * pi, sB = std::cos(tB / 2), aB = 0.9 * std::cos(tB);
    EXPECT_NEAR(a->m_texTransform[0].m[1][3], 1.0625 * sA - 1, 1e-5);
    EXPECT_NEAR(b->m_texTransform[0].m[1][3], 1.0625 * sB - 1, 1e-5);
    EXPECT_NEAR(b->m_texTransform[0].m[0][3], -0.65, 1e-6);
    EXPECT_EQ(a->m_submodel[0].colour >> 24, (uint32_t)std::floor(255 * aA));
    EXPECT_EQ(b->m_submodel[0].colour >> 24, (uint32_t)std::floor(255 * aB));
    // Submodel 1 is the loop, without waves: both at 0.5.
    EXPECT_NEAR(a->m_texTransform[1].m[1][3], 0.0625, 1e-6);
    EXPECT_EQ(a->m_submodel[1].colour >> 24, 229u);
    EXPECT_EQ(b->m_submodel[1].colour >> 24, 229u);
    EXPECT_EQ(a->m_submodel[1].colour & 0xFFFFFF, 0xFFFFFFu);  // white until lit
}

TEST_F(Shores, Lighting) {
    ASSERT_TRUE(Load());
    const float direction[3] = {0.6f, 0, 0.5f};
    const uint8_t diffuse[3] = {200, 100, 50}, ambient[3] = {255, 255, 255};
    ShoreSetLighting(m_part, direction, diffuse, 1, ambient, 0.2f);
    // floor((0.5 x intensity x byte / 255 + 0.2) x 255): 151, 101, 76 (blue, green, red).
    EXPECT_EQ(m_part->colour[0], 151);
    EXPECT_EQ(m_part->colour[1], 101);
    EXPECT_EQ(m_part->colour[2], 76);
    Update(1000, 1000, 0.1f);
    EXPECT_EQ(IGrModelFromHandle(CellOf(0, 0).modelA)->m_submodel[1].colour & 0xFFFFFF, 0x4C6597u);
    const float below[3] = {0, 0, -1};
    ShoreSetLighting(m_part, below, diffuse, 1, ambient, 0.1f);
    EXPECT_EQ(m_part->colour[2], 0);  // no light below black
}

// The map's visibility rows count from the north and the shores' chunk rows
// from the south: on 3 rows of chunks, south row y is north row 2 - y.
uint32_t s_bits[25];
bool ChunkLevel(unsigned, unsigned level, MsVisLevel* out) {
    EXPECT_EQ(level, 4u);
    *out = {s_bits, 25, 25, 1, -12, -12};
    return true;
}

TEST_F(Shores, VisibleCellsOnANonSquareMap) {
    ASSERT_TRUE(Load());
    Update(1000, 1000);
    TArray<HGrModel> models;
    ShoreRender(m_part, &models);  // no visibility published: every built cell, A then B
    EXPECT_EQ(models.Count(), 6u);
    memset(s_bits, 0, sizeof(s_bits));
    s_bits[12 + 2] = 1u << 12;  // chunk (0, 2) from the north: the south-west chunk (0, 0)
    MsVisSetSource(ChunkLevel);
    models.Trunc(0);
    ShoreRender(m_part, &models);
    ASSERT_EQ(models.Count(), 2u);
    EXPECT_EQ(models[0], CellOf(0, 0).modelA);
    EXPECT_EQ(models[1], CellOf(0, 0).modelB);
    memset(s_bits, 0, sizeof(s_bits));
    s_bits[12 + 0] = 1u << 13;  // north row 0 is south row 2: chunk (1, 2)
    models.Trunc(0);
    ShoreRender(m_part, &models);
    ASSERT_EQ(models.Count(), 2u);
    EXPECT_EQ(models[0], CellOf(1, 2).modelA);
}

// Damaged chunks fail; a chain naming a texture past the names or holding
// fewer than two points is refused, where the reader used to assert.
TEST_F(Shores, DamagedChunksFail) {
    const Bytes& whole = mspartsgen::File("shores.rohs");
    ASSERT_FALSE(whole.empty());
    for (size_t bytes = 0; bytes < whole.size(); ++bytes) {
        imgtest::CGuarded guarded(bytes);
        memcpy(guarded.Ptr(), whole.data(), bytes);
        MapShore* part = ShoreLoad(RECT, (unsigned)bytes, bytes ? guarded.Ptr() : nullptr, NAMES);
        EXPECT_FALSE(part) << bytes;
        ShoreDestroy(part);
    }
    struct Damage {
        size_t at;
        uint32_t value;
        const wchar_t* log;
    };
    const float badAlpha = 1.5f;
    uint32_t badAlphaBits;
    memcpy(&badAlphaBits, &badAlpha, 4);
    const Damage damages[] = {
        {0, 0x12345678, nullptr},                  // the magic
        {4, 2, nullptr},                           // version 2
        {8, 0x7FFFFFFF, nullptr},                  // a chain count past the data
        {12 + 8, badAlphaBits, nullptr},           // inner alpha outside 0..1
        {12 + 16, 1, L"has 1 points"},             // a chain of one point
        {12 + 16, 0x10000000, nullptr},            // a point count past the data
        {12 + 20 + 32, 2, L"past the part's names"},  // texture 2 of two names
        {whole.size() - 4, 1, nullptr},            // the end section's payload past the chunk
    };
    for (const Damage& d : damages) {
        Bytes hostile = whole;
        for (unsigned i = 0; i < 4; ++i)
            hostile[d.at + i] = (uint8_t)(d.value >> (8 * i));
        imgtest::CGuarded guarded(hostile.size());
        memcpy(guarded.Ptr(), hostile.data(), hostile.size());
        CLogCapture log;
        EXPECT_FALSE(ShoreLoad(RECT, (unsigned)hostile.size(), guarded.Ptr(), NAMES)) << d.at;
        if (d.log) {
            EXPECT_TRUE(log.Saw(d.log)) << d.at;
        }
    }
    // Without names every texture index is past them.
    EXPECT_FALSE(ShoreLoad(RECT, (unsigned)whole.size(), whole.data(), nullptr));
}

}  // namespace
