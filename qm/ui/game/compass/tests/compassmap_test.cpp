// The minimap's toroidal texture filled in bands as the centre moves: the
// window about the centre aligned to 32 texels, nothing copied while it
// stays inside what is held, only the newly exposed band after a move, the
// pattern outside the map and where no chunk is, and the chunk blocks at
// their toroidal places.
#include <cstring>
#include <vector>

#include "qm/ui/game/compass/compassint.h"
#include "qm/ui/game/compass/tests/compasstest.h"

namespace {

using Bands = std::vector<CompassBand>;

// A map of 400 x 400 tiles whose world rectangle runs 0..38400 both ways.
CompassMap* NewMap() {
    CompassMap* map = CompassMapCreate({0, 0, 256, 256});
    map->started = true;
    map->mapRect[2] = map->mapRect[3] = 400 * COMPASS_TILE;
    map->mapValid[2] = map->mapValid[3] = 400;
    return map;
}

// Chunk (cx, cy)'s block (bx, by) reads (cx, cy, bx, by) in its first bytes.
bool TaggedChunk(unsigned, int32_t cx, int32_t cy, CompassDxt1* out) {
    out->width = out->height = COMPASS_CHUNK_TEXELS;
    out->blocks.SetCount(COMPASS_CHUNK_TEXELS / 4 * COMPASS_CHUNK_TEXELS / 4 * 8);
    for (unsigned by = 0; by < 128; ++by)
        for (unsigned bx = 0; bx < 128; ++bx) {
            uint8_t* b = out->blocks.Ptr() + 8 * (by * 128 + bx);
            const uint8_t tag[8] = {(uint8_t)cx, (uint8_t)cy, (uint8_t)bx, (uint8_t)by, 1, 2, 3, 4};
            memcpy(b, tag, 8);
        }
    return true;
}

// The block held for map texel (x, y).
std::vector<uint8_t> Held(const CompassMap* map, int32_t x, int32_t y) {
    const unsigned bx = (unsigned)((x % 128 + 128) % 128) / 4, by = (unsigned)((y % 128 + 128) % 128) / 4;
    const uint8_t* b = map->texels + 8 * (by * 32 + bx);
    return std::vector<uint8_t>(b, b + 8);
}

// The world point at map texel (tx, ty): x grows east, y grows south.
CompassVec At(float tx, float ty) {
    return {tx * COMPASS_TILE, 400 * COMPASS_TILE - ty * COMPASS_TILE};
}

TEST(CompassMap, BandsAsTheCentreMoves) {
    CompassMap* map = NewMap();
    const struct {
        CompassVec centre;
        bool changed;
        Bands bands;
    } steps[] = {
        // 4500 units are 46.875 tiles: the window about tile (100, 100) is 32..160.
        {At(100, 100), true, {{32, 32, 160, 160}}},
        {At(100, 100), false, {}},  // standing still copies nothing
        {At(110, 104), false, {}},  // still inside what is held
        {At(115, 100), true, {{160, 32, 192, 160}}},       // 32 tiles east: one band at the right
        {At(115, 130), true, {{64, 160, 192, 192}}},       // south: the band above (texel y grows southward)
        {At(80, 90), true, {{32, 32, 128, 64}, {32, 64, 64, 160}}},  // north-west: the band below, then the left one
        {At(300, 300), true, {{224, 224, 352, 352}}},      // a jump: the whole window, once
    };
    for (const auto& s : steps) {
        EXPECT_EQ(CompassMapUpdate(map, s.centre), s.changed) << s.centre.x << ", " << s.centre.y;
        EXPECT_EQ(Bands(map->bands.Ptr(), map->bands.Ptr() + map->bands.Count()), s.bands)
            << s.centre.x << ", " << s.centre.y;
    }
    EXPECT_EQ(map->stamp, 5u);
    CompassMapDestroy(map);
}

TEST(CompassMap, OutsideTheMapAndWithoutChunksThePattern) {
    CompassMap* map = NewMap();
    const std::vector<uint8_t> pattern(8, 0xFF);  // the test content's pattern is not loaded here
    // Near the map's corner: the window reaches past its edge.
    ASSERT_TRUE(CompassMapUpdate(map, At(10, 10)));
    EXPECT_EQ(Bands(map->bands.Ptr(), map->bands.Ptr() + map->bands.Count()),
              (Bands{{-64, -64, 64, 0}, {-64, 0, 64, 64}}));
    EXPECT_EQ(Held(map, -4, -4), pattern);
    EXPECT_EQ(Held(map, 8, 8), pattern) << "no place in the world map: the pattern";
    CompassMapDestroy(map);
}

TEST(CompassMap, ChunkBlocksAtTheirToroidalPlaces) {
    CompassMap* map = NewMap();
    map->hasOrigin = true;
    map->origin[0] = 500, map->origin[1] = 1000;  // the map's corner in the world map's texels
    map->loadChunk = TaggedChunk;
    ASSERT_TRUE(CompassMapUpdate(map, At(100, 100)));
    // Map texel (40, 40) is world-map texel (540, 1040): chunk (1, 2), block (7, 4).
    EXPECT_EQ(Held(map, 40, 40), (std::vector<uint8_t>{1, 2, 7, 4, 1, 2, 3, 4}));
    // (8, 36) is (508, 1036): chunk (0, 2), block (127, 3).
    ASSERT_TRUE(CompassMapUpdate(map, At(60, 100)));
    EXPECT_EQ(Held(map, 8, 36), (std::vector<uint8_t>{0, 2, 127, 3, 1, 2, 3, 4}));
    // Its toroidal place is that of texel (136, 36), which the last window no longer holds.
    EXPECT_EQ(Held(map, 136, 36), Held(map, 8, 36));
    // Four chunks are kept; the oldest load goes first.
    unsigned used = 0;
    for (const CompassMapChunk& c : map->chunks)
        used += c.image.blocks.Count() != 0;
    EXPECT_EQ(used, 2u);
    CompassMapDestroy(map);
}

// A mission image of 8 x 4 texels: block (bx, 0) reads (9, bx) first; or one
// of 6 x 6, not of whole blocks.
bool MissionImage(uint32_t file, CompassDxt1* out) {
    out->width = file == 1 ? 8 : 6, out->height = file == 1 ? 4 : 6;
    out->blocks.SetCount(out->width / 4 * out->height / 4 * 8);
    for (unsigned bx = 0; bx < out->width / 4; ++bx) {
        const uint8_t tag[8] = {9, (uint8_t)bx, 0, 0, 0, 0, 0, 0};
        memcpy(out->blocks.Ptr() + 8 * bx, tag, 8);
    }
    return true;
}
unsigned s_chunkLoads = 0;
bool CountedChunk(unsigned world, int32_t cx, int32_t cy, CompassDxt1* out) {
    ++s_chunkLoads;
    return TaggedChunk(world, cx, cy, out);
}
// A chunk of another size than the world map's.
bool SmallChunk(unsigned, int32_t, int32_t, CompassDxt1* out) {
    out->width = out->height = 256;
    out->blocks.SetCount(256 / 4 * 256 / 4 * 8);
    return true;
}

using CompassMapImages = CompassTest;

TEST_F(CompassMapImages, TheMissionsOwnImageRepeatedAndTheChunksNeverAsked) {
    CompassMap* map = NewMap();
    map->hasOrigin = true;
    map->loadChunk = CountedChunk;
    map->missionImageFile = 1;
    map->loadImage = MissionImage;
    s_chunkLoads = 0;
    ASSERT_TRUE(CompassMapUpdate(map, At(100, 100)));
    EXPECT_EQ(Held(map, 40, 40), (std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Held(map, 44, 40), (std::vector<uint8_t>{9, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Held(map, 48, 52), Held(map, 40, 40)) << "the image repeats every 8 x 4 texels";
    EXPECT_EQ(s_chunkLoads, 0u);
    CompassMapDestroy(map);
}

TEST_F(CompassMapImages, ImagesOfTheWrongSizeGiveThePatternWithALogLine) {
    const std::vector<uint8_t> pattern(8, 0xFF);
    CompassMap* chunks = NewMap();
    chunks->hasOrigin = true;
    chunks->loadChunk = SmallChunk;
    ASSERT_TRUE(CompassMapUpdate(chunks, At(100, 100)));
    EXPECT_EQ(Held(chunks, 40, 40), pattern);
    EXPECT_TRUE(Logged(L"not 512 x 512"));
    CompassMapDestroy(chunks);
    CompassMap* image = NewMap();
    image->missionImageFile = 2;
    image->loadImage = MissionImage;
    ASSERT_TRUE(CompassMapUpdate(image, At(100, 100)));
    EXPECT_EQ(Held(image, 40, 40), pattern);
    EXPECT_TRUE(Logged(L"not of whole blocks"));
    CompassMapDestroy(image);
}

}  // namespace
