/*
 * Imports bloated terrain data and compares the terrain with what the generator reports: heights,
 * chunk bounds, tile types, shine parameters and file names. Import wraps the call to TrnImport,
 * and SectionAt finds offsets in the data, both for expected values and for the places to damage.
 * StepsDone instead builds a bare header by hand and takes the number of progress values as the
 * measure of how far the import went before it refused. An imported terrain belongs to the test,
 * which releases it with TrnDestroy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/map/terrain/tests/trngen.h"
#include "engine/map/terrain/tests/trntest.h"
#include "engine/map/terrain/trnint.h"

namespace {

using trntest::Generated;

// The map rectangle is made from the generated dimensions, so it agrees with the header in the
// data. A caller that passes no progress gets a local one that lives until the import returns.
Terrain* Import(const Generated& g, const std::vector<uint8_t>& data, unsigned flags = 0, const wchar_t* deps = L"",
                trntest::Progress* progress = nullptr) {
    trntest::Progress own;
    progress = progress ? progress : &own;
    return TrnImport(trntest::MapRect(g.dimsX, g.dimsY), flags, (unsigned)data.size(), data.data(), deps,
                     &progress->progress);
}

// The offset of the content of the n-th section (0 = header) of bloated data.
size_t SectionAt(const std::vector<uint8_t>& data, unsigned n) {
    // The first 8 bytes are magic and version. A section is a tag byte, a little-endian 32-bit
    // length and the content, so after a header of 26 bytes the content of section 1 starts at 8 +
    // 31 + 5 = 44. n must name a section that the data holds, as the walk follows the stored
    // lengths.
    size_t at = 8;
    for (unsigned i = 0; i < n; ++i)
        at += 5 + LeGet32(&data[at + 1]);
    return at + 5;
}

TEST(TrnImport, GeneratedDataImports) {
    for (const trntest::Variant& v : trntest::VARIANTS) {
        const Generated& g = trntest::Generate(v.name);
        ASSERT_FALSE(g.bloat.empty()) << v.name;
        trntest::Progress progress;
        Terrain* terrain = Import(g, g.bloat, 0, L"", &progress);
        ASSERT_NE(terrain, nullptr) << v.name;
        const TrnCoord dims = TrnGetDims(terrain);
        EXPECT_EQ(dims.x, g.dimsX);
        EXPECT_EQ(dims.y, g.dimsY);
        // The heights, with the far column and row repeating the last stored ones.
        unsigned wrong = 0;
        for (unsigned y = 0; y <= dims.y; ++y) {
            for (unsigned x = 0; x <= dims.x; ++x) {
                // There is one vertex more than tiles in each direction: with 64 columns, x = 64
                // takes its height from column 63.
                const unsigned sx = x < dims.x ? x : x - 1, sy = y < dims.y ? y : y - 1;
                wrong += TrnGetHeight(terrain, x, y) != g.decoded[sy * dims.x + sx];
            }
        }
        EXPECT_EQ(wrong, 0u) << v.name;
        TrnCoord arrayDims;
        TArray<float> heights;
        TrnGetHeightArray(terrain, &arrayDims, &heights);
        // The array holds the stored grid only, row by row without the repeated edge, so it
        // compares directly with the generator's heights.
        EXPECT_TRUE(std::vector<float>(heights.begin(), heights.end()) == g.decoded) << v.name;
        // Chunk ranges over each chunk's 33 x 33 vertices.
        for (unsigned cy = 0; cy < dims.y / 32; ++cy) {
            for (unsigned cx = 0; cx < dims.x / 32; ++cx) {
                // The 33rd column and row are the neighbours' first ones, or the repeated ones at
                // the map's edge, so the bounds include the seams. Starting from the infinities
                // lets the first vertex set both ends.
                float low = INFINITY, high = -INFINITY;
                for (unsigned y = cy * 32; y <= cy * 32 + 32; ++y)
                    for (unsigned x = cx * 32; x <= cx * 32 + 32; ++x)
                        low = fminf(low, TrnGetHeight(terrain, x, y)), high = fmaxf(high, TrnGetHeight(terrain, x, y));
                // Minimum x, y, z, then maximum x, y, z.
                float box[6];
                TrnGetChunkBounds(terrain, {cx, cy}, box);
                EXPECT_EQ(box[2], low);
                EXPECT_EQ(box[5], high);
                EXPECT_EQ(box[0], -1536.0f + 3072.0f * (float)cx);
                // Chunk rows run down from the map's largest y: with 64 rows of tiles the top is
                // -2048 + 6144 = 4096 for chunk row 0 and 1024 for chunk row 1.
                EXPECT_EQ(box[4], -2048.0f + 96.0f * (float)dims.y - 3072.0f * (float)cy);
                // Chunks without a shadow record have an empty code, which does not decode.
                uint8_t image[TRN_SHADOW_BYTES];
                EXPECT_EQ(TrnGetChunkShadow(terrain, {cx, cy}, image), strcmp(v.name, "flat") != 0);
            }
        }
        // Tile types through the texture index at each grid point.
        unsigned count;
        const int32_t* table = TrnGetTileTypeTable(terrain, &count);
        EXPECT_EQ(count, g.bloat[SectionAt(g.bloat, 4)]) << v.name;  // the table's count leads its section
        const size_t tiles = SectionAt(g.bloat, 2);
        // The indices are stored chunk by chunk, 1024 bytes each. On a map 64 wide, column 33 is
        // column 1 of chunk 1, so in row 1 it sits at 1024 + 32 + 1 = 1057; on a map 32 wide it
        // folds to column 1 of chunk 0, at 33.
        EXPECT_EQ(TrnGetTileType(terrain, {33 % dims.x, 1}),
                  (unsigned)table[g.bloat[tiles + ((33 % dims.x) / 32) * 1024 + 32 + (33 % 32)]]);
        EXPECT_NEAR(progress.values.back(), 1.0f, 1e-6f) << v.name;  // the shares add up to the whole
        TrnDestroy(terrain);
    }
}

// The cursors read the grids row by row over a vertex rectangle, the far column and row included.
TEST(TrnImport, CursorsWalkVertexRectangles) {
    const Generated& g = trntest::Generate("lattice");
    ASSERT_FALSE(g.bloat.empty());
    Terrain* terrain = Import(g, g.bloat);
    ASSERT_NE(terrain, nullptr);
    // The upper ends are exclusive: columns 30..32 and rows 60..64 make 3 x 5 = 15 vertices.
    const TrnCoordRect rect = {30, 60, 33, 65};  // up to vertex (32, 64), the far corner
    TBlockGridIter<float> heights;
    TrnHeightCursorInit(&heights, terrain, rect);
    TBlockGridIter<uint8_t> tiles;
    TrnTileCursorInit(&tiles, terrain, rect);
    unsigned cells = 0;
    // The height cursor controls the loop and the tile cursor moves along with it. The check
    // inside catches a tile cursor that ends early, the one after the loop a cursor that ends
    // late.
    for (; heights.Valid(); heights.Next(), tiles.Next(), ++cells) {
        ASSERT_TRUE(tiles.Valid());
        EXPECT_EQ(heights.X(), rect.x0 + cells % 3);
        EXPECT_EQ(heights.Y(), rect.y0 + cells / 3);
        EXPECT_EQ(*heights.Cell(), TrnGetHeight(terrain, heights.X(), heights.Y()));
        // Types repeat at the edge as heights do: vertex (32, 64) has the type of (31, 63).
        EXPECT_EQ(TrnGetTileType(terrain, {tiles.X(), tiles.Y()}),
                  TrnGetTileType(terrain, {std::min(tiles.X(), 31u), std::min(tiles.Y(), 63u)}));
    }
    EXPECT_EQ(cells, 15u);
    EXPECT_FALSE(tiles.Valid());
    TrnDestroy(terrain);
}

// Joins the two stages: the generator's strip, expanded by TrnBloat, is imported in place of the
// generator's own bloated data.
TEST(TrnImport, OurBloatImports) {
    const Generated& g = trntest::Generate("steep");
    ASSERT_FALSE(g.strip.empty());
    TArray<uint8_t> bloated;
    trntest::Progress progress;
    ASSERT_TRUE(TrnBloat(trntest::MapRect(g.dimsX, g.dimsY), (unsigned)g.strip.size(), g.strip.data(),
                         &progress.progress, &bloated));
    Terrain* terrain = Import(g, std::vector<uint8_t>(bloated.begin(), bloated.end()));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(TrnGetHeight(terrain, 63, 63), g.decoded[63 * 64 + 63]);
    TrnDestroy(terrain);
}

TEST(TrnImport, ShineAndDependencies) {
    const Generated& g = trntest::Generate("smooth");
    ASSERT_FALSE(g.bloat.empty());
    // deps is a list of zero-terminated strings closed by an empty one. With the shine flag the
    // first string names the shiny texture and is not counted, so "shine.dds", "a", "b" gives 2
    // files; without the flag all three names of the last case count. An empty first string keeps
    // the shine parameters but gives no shiny texture.
    struct Case {
        unsigned flags;
        const wchar_t* deps;
        bool shiny;
        const wchar_t* shinyName;
        unsigned files;
    };
    const Case cases[] = {
        {TRN_CREATE_SHINE_TEXTURE, L"\0", true, L"", 0},
        {TRN_CREATE_SHINE_TEXTURE, L"shine.dds\0a\0b\0", true, L"shine.dds", 2},
        {0, L"", false, L"", 0},
        {0, L"a\0b\0c\0", false, L"", 3},
    };
    for (const Case& c : cases) {
        Terrain* terrain = Import(g, g.bloat, c.flags, c.deps);
        ASSERT_NE(terrain, nullptr);
        const ITerrain::TexMgr& tex = terrain->textures;
        EXPECT_EQ(tex.textureFileCount, c.files);
        EXPECT_STREQ(tex.shinyName.Ptr(), c.shinyName);
        // A named shiny texture is made from its file.
        EXPECT_EQ(tex.shinyTexture != nullptr, *c.shinyName != 0);
        if (c.shiny) {
            // The generator's shine parameters: normal scale, height, scale, strength.
            EXPECT_EQ(tex.normalScale, 1.5f);
            EXPECT_EQ(tex.shinyHeight, -250.0f);
            EXPECT_EQ(tex.shinyScale, 512.0f);
            EXPECT_EQ(tex.shinyStrength, 0.75f);
        } else {
            // Without the flag the shine parameters in the data are not taken over.
            EXPECT_EQ(tex.normalScale, 1.0f);
            EXPECT_EQ(tex.shinyStrength, 0.0f);
        }
        TrnDestroy(terrain);
    }
}

// A header alone: how far the import got shows whether the header passed
// (the data is then too short for the grids it asks for, which are never made).
// Steps done by the import of a header followed by extra zero bytes.
size_t StepsDone(unsigned dimsX, unsigned dimsY, float elevation, float radius, size_t extra) {
    // 8 bytes of magic and version, 5 of tag and length, 26 of header content. Radius is stored
    // before elevation, the reverse of the parameter order, and the two bytes at 29 stay zero.
    std::vector<uint8_t> data(8 + 5 + 26 + extra);
    LePut32(&data[0], 0x87821134);
    LePut32(&data[4], 17);
    data[8] = 0;
    LePut32(&data[9], 26);
    LePut32(&data[13], dimsX);
    LePut32(&data[17], dimsY);
    LePut32(&data[21], std::bit_cast<uint32_t>(radius));
    LePut32(&data[25], std::bit_cast<uint32_t>(elevation));
    LePut32(&data[31], std::bit_cast<uint32_t>(0.5f));
    LePut32(&data[35], std::bit_cast<uint32_t>(0.5f));
    trntest::Progress progress;
    // The import is refused whatever the header holds, so the null result says nothing about it;
    // only the step count does.
    EXPECT_EQ(TrnImport(trntest::MapRect(dimsX, dimsY), 0, (unsigned)data.size(), data.data(), L"",
                        &progress.progress),
              nullptr);
    return progress.values.size();
}

bool HeaderPasses(unsigned dimsX, unsigned dimsY, float elevation, float radius = 3072) {
    // Two steps mean an accepted header. A third comes only when the grids are made, which needs
    // the extra bytes.
    return StepsDone(dimsX, dimsY, elevation, radius, 0) == 2;
}

// The grids are made only when the data holds at least the sections that
// fill them: for 64 x 64 tiles, 26170 bytes after the header.
TEST(TrnImport, GridsWaitForTheBytesThatFillThem) {
    // Each section costs 5 bytes of tag and length plus its least content, such as 4 chunks of
    // 1024 four-byte heights. The last 5 are the end section, which has no content.
    const size_t minimum = (5 + 4 * 4096) + (5 + 4 * 1024) + 2 * (5 + 1) + (5 + 1024) + (5 + 4 * 1024) + (5 + 4 * 132) + 5;
    EXPECT_EQ(StepsDone(64, 64, 0.5f, 3072, minimum - 1), 2u);
    EXPECT_EQ(StepsDone(64, 64, 0.5f, 3072, minimum), 3u);
    // The header is valid here too, but bytes that suffice for 4096 tiles are far too few for
    // 16777216.
    EXPECT_EQ(StepsDone(4096, 4096, 0.5f, 3072, minimum), 2u);
}

TEST(TrnImport, HeaderLimits) {
    const float maxElevation = 1.5707963705062866f;
    EXPECT_TRUE(HeaderPasses(4096, 4096, 0.5f));
    EXPECT_FALSE(HeaderPasses(4096, 4128, 0.5f));
    EXPECT_FALSE(HeaderPasses(65536, 65536, 0.5f));  // 2^32 tiles: 0 in a 32-bit product
    EXPECT_FALSE(HeaderPasses(0, 64, 0.5f));
    // 48 is not a multiple of the 32 tiles of a chunk.
    EXPECT_FALSE(HeaderPasses(48, 64, 0.5f));
    EXPECT_TRUE(HeaderPasses(32, 32, maxElevation));
    // The limit is pi / 2 as a float and is itself allowed; the next float up must fail.
    EXPECT_FALSE(HeaderPasses(32, 32, nextafterf(maxElevation, 2)));
    EXPECT_FALSE(HeaderPasses(32, 32, -0.1f));
    // NaN compares false with every bound, so it must be refused although it is neither below nor
    // above the range.
    EXPECT_FALSE(HeaderPasses(32, 32, NAN));
    EXPECT_FALSE(HeaderPasses(32, 32, 0.5f, -1));
    EXPECT_FALSE(HeaderPasses(32, 32, 0.5f, INFINITY));
}

TEST(TrnImport, DamagedDataIsRefused) {
    const Generated& g = trntest::Generate("smooth");
    ASSERT_FALSE(g.bloat.empty());
    const size_t heights = SectionAt(g.bloat, 1);
    const size_t tiles = SectionAt(g.bloat, 2);
    const size_t tileTypes = SectionAt(g.bloat, 3);
    const size_t table = SectionAt(g.bloat, 4);
    const size_t shadows = SectionAt(g.bloat, 7);
    // Numbers are little-endian: 0, 0, 0x80, 0x7F is 0x7F800000, +infinity. Height 100 lies in the
    // first chunk, 2000 and 2047 in the second, so a check of the first chunk alone would not do.
    // Shadow lengths close to 2^32 would wrap if an offset were added to them in 32 bits.
    const trntest::ByteChange cases[] = {
        {"version 16", 4, {16}},
        {"a height of +inf", heights + 4 * 100, {0, 0, 0x80, 0x7F}},
        {"a height of -inf", heights + 4 * 2000, {0, 0, 0x80, 0xFF}},
        {"a height that is no number", heights + 4 * 2047, {0, 0, 0xC0, 0x7F}},
        {"texture index at the tile count", tiles + 1000, {5}},
        {"texture index 255", tiles, {255}},
        {"fewer tile types than the table", tileTypes, {4}},
        {"tile type table of another count", table, {4}},
        {"shadow record past the section", shadows, {0xF0, 0xFF, 0xFF, 0xFF}},
        {"shadow record of 4 GB", shadows, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"shadow record short of its mask", shadows, {(uint8_t)(g.bloat[shadows] + 1)}},
        {"header length", 9, {27}},
        {"end tag", g.bloat.size() - 5, {254}},
    };
    for (const trntest::ByteChange& c : cases) {
        const std::vector<uint8_t> data = c.Apply(g.bloat);
        // A new capture for each case, so that the message of an earlier case cannot satisfy the
        // check.
        CLogCapture log;
        EXPECT_EQ(Import(g, data), nullptr) << c.what;
        EXPECT_TRUE(log.Saw(L"Terrain: Failed to import data.")) << c.what;
    }
}

}  // namespace
