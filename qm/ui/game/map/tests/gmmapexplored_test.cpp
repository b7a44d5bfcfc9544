// The explored field's alpha: the neighbourhood of a cell, the corner shares
// of the chunk grid, the DXT3 alpha of a satellite block, the chunk and
// texel ranges an explored change touches, and the satellite patches.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qm/ui/game/map/gmmapint.h"

namespace {

// A field of 32 x rows cells with the listed cells explored.
struct Field {
    std::vector<uint32_t> words;
    GmMapExplored field;
    Field(unsigned rows, std::initializer_list<std::pair<unsigned, unsigned>> cells) : words(rows, 0) {
        for (const auto& [x, y] : cells)
            words[y] |= 1u << x;
        field = {{32, rows}, words.data(), rows};
    }
};

TEST(GmMapExplored, TheNeighbourhoodReadsNineCellsNorthFirst) {
    const Field f(4, {{5, 1}, {6, 2}, {4, 3}, {0, 0}});
    EXPECT_EQ(GmMapExploredNeighbourhood(f.field, 5, 2), 1u << 1 | 1u << 5 | 1u << 6);
    // Outside the field nothing is explored, past the last row and left of the first column.
    EXPECT_EQ(GmMapExploredNeighbourhood(f.field, 0, 0), 1u << 4);
    EXPECT_EQ(GmMapExploredNeighbourhood(f.field, 5, 4), 1u << 0);
    EXPECT_FALSE(GmMapExploredBit(f.field, 32, 0));
    EXPECT_FALSE(GmMapExploredBit(f.field, -1, 0));
    // A field with fewer words than its dims call for ends at its words.
    GmMapExplored cut = f.field;
    cut.wordCount = 2;
    EXPECT_FALSE(GmMapExploredBit(cut, 6, 2));
    EXPECT_TRUE(GmMapExploredBit(cut, 5, 1));
    GmMapExplored none = {{32, 4}, nullptr, 0};
    EXPECT_EQ(GmMapExploredNeighbourhood(none, 5, 2), 0u);
}

TEST(GmMapExplored, CornersAreTheShareOfTheirFourCells) {
    struct Case {
        const char* what;
        unsigned n;
        float tl, tr, bl, br;
    } cases[] = {
        {"all explored", 0x1FF, 1, 1, 1, 1},
        {"a single cell alone", 1u << 4, 0.25f, 0.25f, 0.25f, 0.25f},
        {"a lone neighbour to the north-west", 1u << 0, 0.25f, 0, 0, 0},
        {"the row to the north", 0x7, 0.5f, 0.5f, 0, 0},
        {"nothing", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float k[4];
        GmMapCornerFractions(c.n, k);
        EXPECT_EQ(k[0], c.tl) << c.what;
        EXPECT_EQ(k[1], c.tr) << c.what;
        EXPECT_EQ(k[2], c.bl) << c.what;
        EXPECT_EQ(k[3], c.br) << c.what;
    }
}

TEST(GmMapExplored, BlockAlphaInterpolatesTheCorners) {
    struct Case {
        const char* what;
        unsigned n;
        uint32_t w0, w1;
    } cases[] = {
        {"unexplored all round: zero without interpolation", 0, 0, 0},
        {"all explored: 15 everywhere", 0x1FF, 0xFFFFFFFF, 0xFFFFFFFF},
        // floor(15 x 0.25) = 3 at every texel.
        {"a lone cell", 1u << 4, 0x33333333, 0x33333333},
        // The north row's corners 0.5 fading southward: rows 7, 5, 3, 1.
        {"the row to the north", 0x7, 0x55557777, 0x11113333},
        // Top-left 0.25, the rest 0: rows 3 2 1 0, 2 2 1 0, 1 1 0 0, 0 0 0 0.
        {"a neighbour to the north-west", 1u << 0, 0x01220123, 0x00000011},
    };
    for (const Case& c : cases) {
        uint32_t w[2] = {1, 1};
        GmMapBlockAlpha(c.n, w);
        EXPECT_EQ(w[0], c.w0) << c.what << std::hex << " " << w[0];
        EXPECT_EQ(w[1], c.w1) << c.what << std::hex << " " << w[1];
    }
}

TEST(GmMapExplored, TheChunkGridPlacesCellsAndCorners) {
    // Chunk (1, 0) of a field two chunks wide: its cell (0, 0) is field cell (16, 0).
    const Field f(16, {{16, 0}});
    std::vector<GmMapChunkVertex> v(GM_MAP_CHUNK_VERTICES);
    std::vector<uint16_t> indices(GM_MAP_CHUNK_INDICES);
    GmMapChunkVertices(f.field, 1, 0, v.data(), indices.data());
    EXPECT_EQ(v[0].x, 512);
    EXPECT_EQ(v[0].y, 0);
    EXPECT_EQ(v[3].x, 544);
    EXPECT_EQ(v[3].y, -32);  // y southward in model space is down
    EXPECT_EQ(v[3].u0, 1 / 16.0f);
    EXPECT_EQ(v[3].v0, 1 / 16.0f);
    for (unsigned corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(v[corner].u1, 0.25f) << corner;
        EXPECT_EQ(v[corner].v1, v[corner].u1);
    }
    // The next cell east shares only its west corners with the explored one.
    EXPECT_EQ(v[4].u1, 0.25f);
    EXPECT_EQ(v[5].u1, 0);
    EXPECT_EQ(v[6].u1, 0.25f);
    EXPECT_EQ(v[7].u1, 0);
    const GmMapChunkVertex& last = v[GM_MAP_CHUNK_VERTICES - 1];
    EXPECT_EQ(last.x, 1024);
    EXPECT_EQ(last.y, -512);
    EXPECT_EQ(last.u0, 1);
    const uint16_t first[6] = {0, 3, 2, 0, 1, 3};
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(indices[i], first[i]);
        EXPECT_EQ(indices[6 + i], first[i] + 4);
    }
}

TEST(GmMapExplored, AnExploredChangeReachesFourCellsFurther) {
    struct Case {
        float rect[4];
        GmMapRange chunks, texels;
    } cases[] = {
        // Around a point, the player's 52 units each way.
        {{1000, 700, 1104, 804}, {1, 1, 3, 2}, {109, 71, 154, 117}},
        // Near the world's corner the lower bounds stop at 0.
        {{10, 20, 60, 70}, {0, 0, 1, 1}, {0, 0, 24, 25}},
        // A chunk edge just within the 128-unit reach.
        {{1500, 900, 1520, 1000}, {2, 1, 4, 3}, {171, 96, 206, 141}},
    };
    for (const Case& c : cases) {
        const GmMapRange ch = GmMapExploredChunks(c.rect), tx = GmMapExploredTexels(c.rect, 8);
        EXPECT_EQ(ch.x0, c.chunks.x0) << c.rect[0];
        EXPECT_EQ(ch.y0, c.chunks.y0) << c.rect[0];
        EXPECT_EQ(ch.x1, c.chunks.x1) << c.rect[0];
        EXPECT_EQ(ch.y1, c.chunks.y1) << c.rect[0];
        EXPECT_EQ(tx.x0, c.texels.x0) << c.rect[0];
        EXPECT_EQ(tx.y0, c.texels.y0) << c.rect[0];
        EXPECT_EQ(tx.x1, c.texels.x1) << c.rect[0];
        EXPECT_EQ(tx.y1, c.texels.y1) << c.rect[0];
    }
}

TEST(GmMapExplored, SatellitePatchesArePowersOfTwoInsideTheArea) {
    // Tiles of 256 texels, two columns and two rows.
    const GmMapSatelliteTile first = {0, 0, 256, {512, 512}}, last = {256, 256, 256, {512, 512}};
    struct Case {
        const char* what;
        GmMapSatelliteTile tile;
        GmMapRange update;
        bool hit;
        int64_t x, y;
        unsigned w, h;
    } cases[] = {
        {"12 x 12 widens to 16 x 16", first, {40, 40, 52, 52}, true, 40, 40, 16, 16},
        {"the start rounds down to a block", first, {42, 41, 52, 52}, true, 40, 40, 16, 16},
        {"past the last column's right edge shifts left", last, {500, 300, 520, 310}, true, 496, 300, 16, 16},
        {"an inner tile's edge leaves it to the blit", first, {244, 10, 256, 14}, true, 244, 8, 16, 8},
        {"at least one block", first, {8, 8, 9, 9}, true, 8, 8, 4, 4},
        {"at most a tile", first, {0, 0, 600, 600}, true, 0, 0, 256, 256},
        {"a tile the update misses", last, {0, 0, 100, 100}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t start[2] = {};
        unsigned size[2] = {};
        ASSERT_EQ(GmMapSatellitePatch(c.update, c.tile, start, size), c.hit) << c.what;
        if (!c.hit)
            continue;
        EXPECT_EQ(start[0], c.x) << c.what;
        EXPECT_EQ(start[1], c.y) << c.what;
        EXPECT_EQ(size[0], c.w) << c.what;
        EXPECT_EQ(size[1], c.h) << c.what;
    }
}

TEST(GmMapExplored, SatelliteBlocksTakeTheirCellsAlpha) {
    const Field f(4, {{3, 2}});
    const int64_t start[2] = {8, 4};  // blocks from cell (2, 1)
    const unsigned size[2] = {8, 8};
    uint8_t blocks[4 * 16];
    memset(blocks, 0xAB, sizeof blocks);
    GmMapSatelliteAlpha(f.field, start, size, blocks);
    // Cell (3, 2) is block (1, 1), alone: 3 at every texel.
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(blocks[3 * 16 + i], 0x33) << i;
    // Cell (2, 1) has it to its south-east only: its bottom-right corner 0.25.
    const uint8_t nw[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x21};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(blocks[i], nw[i]) << i;
    // The colour halves stay as they were.
    for (unsigned b = 0; b < 4; ++b)
        EXPECT_EQ(blocks[16 * b + 8], 0xAB);
}

}  // namespace

namespace {

TEST(GmMapExplored, TheSatelliteUpdateWritesEachTileItTouches) {
    // 2 x 2 tiles of 64 texels: 32 cells a row, one block each.
    const Field f(32, {{15, 15}, {16, 16}});
    struct Patch {
        unsigned column, row;
        int64_t at[2];
        unsigned size[2];
        uint32_t alphaAtCell;  // the first alpha word of the block of the explored cell, where the patch holds it
    };
    std::vector<Patch> patches;
    const GmMapRange rect = {56, 56, 72, 72};  // around the tiles' shared corner
    const GmMapSatelliteWrite keep = [&](unsigned column, unsigned row, const int64_t at[2], const unsigned size[2],
                                         const uint8_t* blocks) {
        const unsigned cell = column ? 0 : size[0] / 4 - 1, line = row ? 0 : size[1] / 4 - 1;
        uint32_t word;
        memcpy(&word, blocks + 16 * (line * (size[0] / 4) + cell), 4);
        patches.push_back({column, row, {at[0], at[1]}, {size[0], size[1]}, word});
    };
    ASSERT_TRUE(GmMapUpdateSatelliteAlpha(f.field, {2, 2, 64}, rect, keep));
    ASSERT_EQ(patches.size(), 4u);
    const Patch want[4] = {{0, 0, {56, 56}, {8, 8}, 0}, {1, 0, {0, 56}, {8, 8}, 0},
                           {0, 1, {56, 0}, {8, 8}, 0}, {1, 1, {0, 0}, {8, 8}, 0}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(patches[i].column, want[i].column) << i;
        EXPECT_EQ(patches[i].row, want[i].row) << i;
        EXPECT_EQ(patches[i].at[0], want[i].at[0]) << i;
        EXPECT_EQ(patches[i].at[1], want[i].at[1]) << i;
        EXPECT_EQ(patches[i].size[0], want[i].size[0]) << i;
        EXPECT_EQ(patches[i].size[1], want[i].size[1]) << i;
    }
    // Cell (15, 15) ends tile (0, 0)'s patch, cell (16, 16) begins tile (1, 1)'s:
    // each explored with its diagonal neighbour, so its alpha is not zero.
    EXPECT_NE(patches[0].alphaAtCell, 0u);
    EXPECT_NE(patches[3].alphaAtCell, 0u);
    // A field of another width than the layer's is refused, nothing written.
    const Field narrow(4, {});
    patches.clear();
    EXPECT_FALSE(GmMapUpdateSatelliteAlpha(narrow.field, {3, 1, 64}, rect, keep));
    EXPECT_TRUE(patches.empty());
}

}  // namespace
