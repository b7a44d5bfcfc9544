#include <gtest/gtest.h>

#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnvertex.h"

namespace {

using namespace ITerrain;

class TrnVertexTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override {
        // 2 x 2 chunks; heights a function of the vertex so that every answer is known.
        terrain = TrnCreateDefault({1000, 2000, 1000 + 3072 * 2, 2000 + 3072 * 2}, 0);
        ASSERT_NE(terrain, nullptr);
        for (unsigned y = 0; y <= 64; ++y)
            for (unsigned x = 0; x <= 64; ++x)
                Set(x, y, H(x, y));
        update = new UpdateState;
        update->Init();
    }
    void TearDown() override {
        delete update;
        TrnDestroy(terrain);
    }
    static float H(unsigned x, unsigned y) { return (float)(x * x) - 3.0f * (float)y; }
    void Set(unsigned x, unsigned y, float h) { *terrain->mapMgr.heights.Cell(x, y) = h; }
    Chunk* MakeChunk(unsigned x, unsigned y) {
        ChunkMgr::Cursor cursor(&terrain->chunkMgr, {x, y, x + 1, y + 1});
        Chunk* chunk = terrain->chunkMgr.GetOrCreate(cursor);
        chunk->SetCoord({x, y}, terrain->mapRect);
        return chunk;
    }
    uint16_t Peak(const Chunk* chunk, unsigned box) {
        return (uint16_t)(chunk->m_peakField[2 * box] | chunk->m_peakField[2 * box + 1] << 8);
    }
    const LodVertex& TemplateAt(unsigned x, unsigned y) {
        return update->vertexTemplate[TrnGetTables().gridVertex[y * 33 + x]];
    }
    Terrain* terrain = nullptr;
    UpdateState* update = nullptr;
};

TEST_F(TrnVertexTest, NormalsUseTheVertexItselfPastTheTerrain) {
    struct Case {
        unsigned x, y;
        float normal[3];
    };
    const Case cases[] = {
        {5, 7, {(36.0f - 16.0f) / 96, (3.0f * 8 - 3.0f * 6) / 96, -2}},
        {0, 7, {(1.0f - 0.0f) / 96, 6.0f / 96, -2}},  // left edge: h(x+1) - h(x)
        {64, 7, {(4096.0f - 63 * 63) / 96, 6.0f / 96, -2}},  // right edge
        {5, 0, {20.0f / 96, (0.0f - -3.0f) / 96, -2}},  // top edge: h(y) - h(y+1)
        {5, 64, {20.0f / 96, (-189.0f - -192.0f) / 96, -2}},  // bottom edge: h(y-1) - h(y)
    };
    for (const Case& c : cases) {
        float normal[3];
        VertexNormal(terrain, c.x, c.y, normal);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(normal[i], c.normal[i]) << c.x << "," << c.y << " [" << i << "]";
    }
}

TEST_F(TrnVertexTest, TheTemplateHoldsOneChunkInVertexMapOrder) {
    BuildLodVertices(update, terrain, {1, 1});
    const struct {
        unsigned x, y;
        float position[3];
        float uv[2];
    } cases[] = {
        {0, 0, {1000 + 3072, 2000 + 6144 - 3072, H(32, 32)}, {0.00048828125f, 0.00048828125f}},
        {32, 32, {1000 + 6144, 2000, H(64, 64)}, {0.99951171875f, 0.99951171875f}},
        {16, 3, {1000 + 3072 + 1536, 2000 + 3072 - 288, H(48, 35)}, {0.5f, 0.00048828125f + 0.9990234375f * 3 / 32}},
    };
    for (const auto& c : cases) {
        const LodVertex& vertex = TemplateAt(c.x, c.y);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(vertex.position[i], c.position[i]) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(vertex.uv[0], c.uv[0]);
        EXPECT_FLOAT_EQ(vertex.uv[1], c.uv[1]);
        float normal[3];
        VertexNormal(terrain, 32 + c.x, 32 + c.y, normal);
        EXPECT_EQ(vertex.normal[0], normal[0]);
        EXPECT_EQ(vertex.normal[1], normal[1]);
    }

    // The same chunk again keeps the template; another chunk rebuilds it.
    Set(32, 32, 12345.0f);
    BuildLodVertices(update, terrain, {1, 1});
    EXPECT_EQ(TemplateAt(0, 0).position[2], H(32, 32));
    BuildLodVertices(update, terrain, {0, 0});
    EXPECT_EQ(TemplateAt(32, 32).position[2], 12345.0f);
    BuildLodVertices(update, terrain, {1, 1});
    EXPECT_EQ(TemplateAt(0, 0).position[2], 12345.0f);
}

TEST_F(TrnVertexTest, PeakFieldKeepsEachBoxsHighestVertexFirstOnTies) {
    Chunk* chunk = MakeChunk(1, 0);
    // Flat at 0 but for a few marked vertices (chunk-relative x, y).
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            Set(32 + x, y, 0);
    Set(32 + 5, 9, -50);   // the highest point of the chunk
    Set(32 + 20, 20, 70);  // the lowest
    Set(32 + 30, 2, -50);  // as high as the first, in a later box
    ComputePeakField(terrain, chunk);
    const TrnTables& tables = TrnGetTables();
    auto vertex = [&](unsigned x, unsigned y) { return tables.gridVertex[y * 33 + x]; };
    auto boxAt = [&](unsigned size, unsigned x, unsigned y) {
        for (unsigned b = 0; b < TRN_QT_SPLITTABLE; ++b)
            if (tables.nodes[b].size == size && tables.nodes[b].pos.x == x && tables.nodes[b].pos.y == y)
                return b;
        return ~0u;
    };
    const struct {
        unsigned size, x, y;
        uint16_t peak;
    } cases[] = {
        {32, 0, 0, vertex(5, 9)},     // ties go to the first child in child order
        {16, 0, 0, vertex(5, 9)},
        {16, 16, 0, vertex(30, 2)},
        {16, 16, 16, vertex(16, 16)},  // all level: the first vertex of the first box scanned
        {2, 4, 8, vertex(5, 9)},
        {2, 4, 10, vertex(4, 10)},     // (5, 9) is not in it; a flat box keeps its first vertex
        {2, 20, 20, vertex(21, 20)},   // a low vertex is never the peak
    };
    for (const auto& c : cases) {
        const unsigned box = boxAt(c.size, c.x, c.y);
        ASSERT_NE(box, ~0u);
        EXPECT_EQ(Peak(chunk, box), c.peak) << c.size << " @ " << c.x << "," << c.y;
    }
    EXPECT_EQ(chunk->heightMax, 70.0f);
    EXPECT_EQ(chunk->heightMin, -50.0f);
}

}  // namespace

namespace {

// High detail: four vertices of a tile's own per tile, row by row, with the
// heights, normals and plain chunk-wide coordinates of their corners; the
// index list makes two triangles of each tile.
TEST_F(TrnVertexTest, HiresVerticesAreFourPerTile) {
    BuildHiresVertices(update, terrain, {1, 1});
    ASSERT_EQ(update->hiresVertices.Count(), HIRES_VERTICES);
    struct Case {
        unsigned tx, ty, corner;
        unsigned x, y;  // the chunk vertex it stands for
    };
    const Case cases[] = {{0, 0, 0, 0, 0}, {0, 0, 3, 1, 1}, {5, 7, 1, 6, 7}, {31, 31, 3, 32, 32}, {31, 0, 2, 31, 1}};
    for (const Case& c : cases) {
        const HiresVertex& v = update->hiresVertices[4 * (32 * c.ty + c.tx) + c.corner];
        const unsigned gx = 32 + c.x, gy = 32 + c.y;
        EXPECT_EQ(v.position[0], 1000.0f + 96.0f * (float)gx) << c.tx << "," << c.ty;
        EXPECT_EQ(v.position[1], 2000.0f + 3072 * 2 - 96.0f * (float)gy);
        EXPECT_EQ(v.position[2], H(gx, gy));
        float normal[3];
        VertexNormal(terrain, gx, gy, normal);
        EXPECT_EQ(memcmp(v.normal, normal, sizeof(normal)), 0);
        EXPECT_EQ(v.uv[0], (float)c.x / 32);
        EXPECT_EQ(v.uv[1], (float)c.y / 32);
        // One texture everywhere: the base layer only, the other two sets on
        // the atlas's blank slot (a one-texel square at its centre).
        const TileAtlas& atlas = terrain->textures.work.atlas;
        EXPECT_EQ(v.atlas[2][0], atlas.blankCentre[0] + ((c.corner & 1) ? atlas.texelSize[0] : 0.0f));
        EXPECT_EQ(v.atlas[2][1], atlas.blankCentre[1] + ((c.corner & 2) ? atlas.texelSize[1] : 0.0f));
    }
    const uint16_t* indices = HiresIndices();
    const uint16_t first[12] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    EXPECT_EQ(memcmp(indices, first, sizeof(first)), 0);
    EXPECT_EQ(indices[HIRES_INDICES - 1], HIRES_VERTICES - 3);
}

}  // namespace
