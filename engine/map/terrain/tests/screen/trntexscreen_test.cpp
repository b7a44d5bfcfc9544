// The texturing on the device: two tile textures painted in squares and
// blended at their edges, drawn in each display mode, and the nearest
// chunks through the tile atlas. The pictures are kept beside this test.
#include <algorithm>

#include "base/rtl/endian.h"
#include "engine/gr/grlight.h"
#include "engine/map/terrain/tests/screen/trnscreen.h"
#include "engine/map/terrain/trntexture.h"

namespace {

using namespace trnscreen;

const unsigned GREEN = 5 << 11 | 40 << 5 | 8;   // RGB565
const unsigned BROWN = 22 << 11 | 26 << 5 | 6;

// Every block of every level of a DXT3 image opaque and of one colour.
void Paint(void** bits, unsigned side, unsigned levels, unsigned rgb565) {
    for (unsigned level = 0; level < levels; ++level) {
        const unsigned bytes = ImgCalcFormatLevelSize(GR_FORMAT_DXT3, {side, side}, level);
        for (uint8_t* block = (uint8_t*)bits[level]; block < (uint8_t*)bits[level] + bytes; block += 16) {
            LePut32(block, 0xFFFFFFFF);
            LePut32(block + 4, 0xFFFFFFFF);
            LePut32(block + 8, rgb565 | rgb565 << 16);
            LePut32(block + 12, 0);
        }
    }
}

// Cells of the low-resolution image keep their corner shapes: a cell's alpha
// is opaque on the quarters of the corners its mask names, clear elsewhere.
void ShapeCells(TileTexture* entry) {
    for (unsigned level = 0; level < LTILE_LEVELS; ++level) {
        const unsigned s = 8 >> level;
        uint8_t* block = (uint8_t*)entry->loRes[level];
        for (unsigned m = 0; m < LTILE_CELLS; ++m) {
            for (unsigned r = 0; r < s; ++r) {
                for (unsigned c = 0; c < s; ++c, block += 16) {
                    const unsigned corner = (2 * r >= s ? 2 : 0) + (2 * c >= s ? 1 : 0);
                    const uint32_t alpha = (m >> corner & 1) ? 0xFFFFFFFF : 0;
                    LePut32(block, alpha);
                    LePut32(block + 4, alpha);
                }
            }
        }
    }
}

class TrnTexScreen : public TrnScreen {
protected:
    // A white sun from straight above: the layers stand alone modulate with the light.
    void SetUp() override {
        TrnScreen::SetUp();
        const uint32_t white = 0xFFFFFFFF;
        sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &white, 1);
        GrLightSetDirection(sun, {0, 0, 1}, false);
    }
    void TearDown() override {
        GrLightClose(sun);
        TrnScreen::TearDown();
    }
    HGrLight sun = nullptr;
    // Two textures: green under brown, brown painted on squares of grid points.
    void PaintTerrain() {
        TexWork& work = terrain->textures.work;
        TexSetEntries(&work, 0, L"");
        for (TileTexture* entry : work.entries)
            delete entry;
        work.entries.Clear();
        AtlasCreate(&work.atlas, 2);
        const unsigned colours[2] = {GREEN, BROWN};
        for (unsigned t = 0; t < 2; ++t) {
            TileTexture* entry = new TileTexture;
            Paint(entry->loRes, LTILE_TEXEL_CX, LTILE_LEVELS, colours[t]);
            Paint(entry->hiRes, HTILE_TEXEL_CX, HTILE_LEVELS, colours[t]);
            if (t)
                ShapeCells(entry);
            work.entries.Add(entry);
            AtlasAdd(&work.atlas, entry);
        }
        MapMgr& maps = terrain->mapMgr;
        maps.tileTypes.Clear();
        maps.tileTypes.Add(0);
        maps.tileTypes.Add(1);
        for (unsigned y = 0; y <= maps.dims.y; ++y)
            for (unsigned x = 0; x <= maps.dims.x; ++x)
                *maps.tiles.Cell(x, y) = (x / 6 + y / 6) % 2;
        work.blendKey[0] = work.blendKey[1] = -1;
        Rebuild(terrain);
        Update(camera);
        Models();
    }
    // Pixels near a colour (8 bits per channel, a margin of 24 each).
    static unsigned Near(const std::vector<uint32_t>& pixels, unsigned rgb565) {
        const int r = (int)((rgb565 >> 11) * 255 / 31), g = (int)((rgb565 >> 5 & 63) * 255 / 63),
                  b = (int)((rgb565 & 31) * 255 / 31);
        return (unsigned)std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
            return abs((int)(p >> 16 & 255) - r) < 24 && abs((int)(p >> 8 & 255) - g) < 24 &&
                   abs((int)(p & 255) - b) < 24;
        });
    }
    // The smooth terrain painted, built for a camera inset from its top-left
    // corner at a height, seen from straight above.
    void Start(float inset, float height) {
        const trntest::Generated& g = trntest::Generate("smooth");
        const TrnRect rect = trntest::MapRect(g.dimsX, g.dimsY);
        camera[0] = rect.x0 + inset;
        camera[1] = rect.y1 - inset;
        camera[2] = height;
        Import("smooth", camera);
        ASSERT_FALSE(HasFailure());
        PaintTerrain();
        ASSERT_FALSE(HasFailure());
        LookDown();
    }
    float camera[3] = {};
    void LookDown() {
        const TrnRect rect = TrnGetMapRect(terrain);
        const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
        const float half = (rect.y1 - rect.y0) / 2;
        GrTransformLookAt(GR_TRANSFORM_VIEW, {cx, cy, -100000}, {cx, cy, 0}, {0, 1, 0});
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-half * 2, -half, half * 2, half}, 200000);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
    }
};

// Baked chunks in the normal mode, then with a white grid overlay added.
TEST_F(TrnTexScreen, BakedChunksInBothDisplayModes) {
    Start(200, -400);
    ASSERT_FALSE(HasFailure());
    const std::vector<uint32_t> normal = Frame();
    Screenshot("trntex-normal.png", normal);
    const unsigned green = Near(normal, GREEN), brown = Near(normal, BROWN);
    EXPECT_GT(green, WIDTH * HEIGHT / 8);
    EXPECT_GT(brown, WIDTH * HEIGHT / 8);

    std::vector<uint32_t> texels(GRID * GRID);
    for (unsigned y = 0; y < GRID; ++y)
        for (unsigned x = 0; x < GRID; ++x)
            texels[y * GRID + x] = (x % 8 == 0 || y % 8 == 0) ? 0xFFFFFFFF : 0xFF000000;
    const void* bits[] = {texels.data()};
    const HGrTexture grid = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {GRID, GRID}, 1, 0);
    TrnSetDebugTexture(terrain, grid);
    HandleClose(HandleToRec(grid));
    TrnEnableDebugTexture(terrain, TERRAIN_DISPLAY_OVERLAY);
    Update(camera);
    Models();
    const std::vector<uint32_t> overlay = Frame();
    Screenshot("trntex-overlay.png", overlay);
    // The grid's lines add white over the tile colours, which stay between them.
    EXPECT_GT(Near(overlay, 0xFFFF), Near(normal, 0xFFFF) + WIDTH * HEIGHT / 32);
    EXPECT_GT(Near(overlay, GREEN), WIDTH * HEIGHT / 8);
    EXPECT_GT(Near(overlay, BROWN), WIDTH * HEIGHT / 8);

    TrnEnableDebugTexture(terrain, TERRAIN_DISPLAY_NORMAL);
    Update(camera);
    Models();
    EXPECT_EQ(Frame(), normal);
}

// At texture quality 2 the chunks near the camera draw the tile atlas's
// layers on the device; the farther ones stay baked.
TEST_F(TrnTexScreen, NearestChunksThroughTheAtlas) {
    TrnPrefsSet(TRN_PREF_TEX_QUALITY, 2);
    Start(1500, -300);
    ASSERT_FALSE(HasFailure());
    bool hires = false;
    for (unsigned x = 0; x < terrain->chunkDims.x; ++x)
        hires |= terrain->chunkMgr.Lookup({x, 0})->FlagTest(CHUNK_FLAG_HIRES_INSTALLED);
    EXPECT_TRUE(hires);
    const std::vector<uint32_t> pixels = Frame();
    Screenshot("trntex-atlas.png", pixels);
    EXPECT_GT(Near(pixels, GREEN), WIDTH * HEIGHT / 8);
    EXPECT_GT(Near(pixels, BROWN), WIDTH * HEIGHT / 8);
}

}  // namespace
