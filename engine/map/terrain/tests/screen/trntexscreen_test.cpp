// The texturing on the device: the generator's painted terrain with its two
// tile texture files (dirt in squares over grass, blended at their edges),
// drawn in each display mode with the light textures, through the tile atlas,
// with the alternate materials and with the environment's reflection. Of its
// two chunks the left one has no shadow but the tiles its shadow mask names,
// the right one is in shadow everywhere. The pictures are kept beside this test.
#include <algorithm>
#include <string>

#include "engine/gr/dx9/tests/dx9builtin.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grtexcube.h"
#include "engine/map/terrain/trnshaders.h"
#include "engine/map/terrain/tests/screen/trnscreen.h"
#include "engine/map/terrain/trntexture.h"
#include "engine/gr/grxformtest.h"

namespace {

using namespace trnscreen;

struct Rgb {
    int r, g, b;
};

// The tile files' two colours (tilegen), between which their texels lie.
Rgb Mix(unsigned a565, unsigned b565) {
    const auto channels = [](unsigned c) {
        return Rgb{(int)((c >> 11) * 255 / 31), (int)((c >> 5 & 63) * 255 / 63), (int)((c & 31) * 255 / 31)};
    };
    const Rgb a = channels(a565), b = channels(b565);
    return {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
}
const Rgb GRASS = Mix(5 << 11 | 40 << 5 | 8, 4 << 11 | 36 << 5 | 7);
const Rgb DIRT = Mix(22 << 11 | 26 << 5 | 6, 20 << 11 | 23 << 5 | 5);

Rgb Scaled(Rgb c, float k) {
    return {(int)((float)c.r * k), (int)((float)c.g * k), (int)((float)c.b * k)};
}

// The lighting of every case: the lit colour full, the unlit one half.
const float UNLIT = 0.5f;

class TrnTexScreen : public TrnScreen {
protected:
    // A white sun from straight above: the overlay mode's layers modulate with it.
    void SetUp() override {
        TrnScreen::SetUp();
        const uint32_t white = 0xFFFFFFFF;
        sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &white, 1);
        GrLightSetDirection(sun, {0, 0, 1}, false);
    }
    void TearDown() override {
        TrnSetCubeMapSource(nullptr);
        GrLightClose(sun);
        TrnScreen::TearDown();
    }
    HGrLight sun = nullptr;
    HostFolder files{"trn-texscreen"};

    // Pixels of the columns x0 .. x1 near a colour (a margin of 24 each channel).
    static unsigned Near(const std::vector<uint32_t>& pixels, unsigned x0, unsigned x1, Rgb c) {
        unsigned count = 0;
        for (unsigned y = 0; y < HEIGHT; ++y) {
            for (unsigned x = x0; x < x1; ++x) {
                const uint32_t p = pixels[y * WIDTH + x];
                count += abs((int)(p >> 16 & 255) - c.r) < 24 && abs((int)(p >> 8 & 255) - c.g) < 24 &&
                         abs((int)(p & 255) - c.b) < 24;
            }
        }
        return count;
    }
    // The mean of a channel (16 red, 8 green, 0 blue) over the columns x0 .. x1.
    static double Mean(const std::vector<uint32_t>& pixels, unsigned x0, unsigned x1, unsigned shift) {
        double sum = 0;
        for (unsigned y = 0; y < HEIGHT; ++y)
            for (unsigned x = x0; x < x1; ++x)
                sum += (double)(pixels[y * WIDTH + x] >> shift & 255);
        return sum / (HEIGHT * (x1 - x0));
    }
    static const unsigned HALF = WIDTH / 2;   // the left chunk's columns, then the right one's
    static const unsigned AREA = HALF * HEIGHT;

    // The painted terrain with the tile files, built for a camera inset from
    // its top-left corner at a height, lit and seen from straight above.
    void Start(float inset, float height) {
        const trntest::TileFiles& tiles = trntest::Tiles();
        std::wstring deps;
        for (const char* name : {"grass.dds", "dirt.dds"}) {
            const std::vector<uint8_t>& bytes = tiles.files.at(name);
            ASSERT_TRUE(files.Write(name, bytes.data(), bytes.size()));
            const std::string path = files.Win(name);
            deps += std::wstring(path.begin(), path.end()) + L'\0';
        }
        const trntest::Generated& g = trntest::Generate("painted");
        const TrnRect rect = trntest::MapRect(g.dimsX, g.dimsY);
        camera[0] = rect.x0 + inset;
        camera[1] = rect.y1 - inset;
        camera[2] = height;
        Import("painted", camera, deps.c_str());
        ASSERT_FALSE(HasFailure());
        const uint8_t white[4] = {255, 255, 255, 255};
        const float down[3] = {0, 0, 1};
        TrnSetLighting(terrain, white, 1.0f, white, UNLIT, down);
        Models();
        LookDown();
    }
    void Redraw() {
        Update(camera);
        Models();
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
    // The light textures drawn: the left chunk lit but on its shadowed
    // tiles, the right one at the unlit colour everywhere.
    void ExpectLightTextures(const std::vector<uint32_t>& pixels) {
        EXPECT_GT(Near(pixels, 0, HALF, GRASS), AREA / 20);
        EXPECT_GT(Near(pixels, 0, HALF, DIRT), AREA / 20);
        EXPECT_GT(Near(pixels, 0, HALF, Scaled(GRASS, UNLIT)), AREA / 20);
        EXPECT_LT(Near(pixels, HALF, WIDTH, GRASS) + Near(pixels, HALF, WIDTH, DIRT), AREA / 100);
        EXPECT_GT(Near(pixels, HALF, WIDTH, Scaled(GRASS, UNLIT)), AREA / 8);
        EXPECT_GT(Near(pixels, HALF, WIDTH, Scaled(DIRT, UNLIT)), AREA / 8);
    }
};

// Baked chunks in the normal mode, with a white grid overlay added, and back.
TEST_F(TrnTexScreen, BakedChunksInBothDisplayModes) {
    Start(200, -400);
    ASSERT_FALSE(HasFailure());
    const std::vector<uint32_t> normal = Frame();
    Screenshot("trntex-normal.png", normal);
    ExpectLightTextures(normal);

    std::vector<uint32_t> texels(GRID * GRID);
    for (unsigned y = 0; y < GRID; ++y)
        for (unsigned x = 0; x < GRID; ++x)
            texels[y * GRID + x] = (x % 8 == 0 || y % 8 == 0) ? 0xFFFFFFFF : 0xFF000000;
    const void* bits[] = {texels.data()};
    const HGrTexture grid = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {GRID, GRID}, 1, 0);
    TrnSetDebugTexture(terrain, grid);
    HandleClose(HandleToRec(grid));
    TrnEnableDebugTexture(terrain, TERRAIN_DISPLAY_OVERLAY);
    Redraw();
    const std::vector<uint32_t> overlay = Frame();
    Screenshot("trntex-overlay.png", overlay);
    // The grid's lines add white over the tile colours, which stay between
    // them, the light textures left out.
    const Rgb white = {255, 255, 255};
    EXPECT_GT(Near(overlay, 0, WIDTH, white), Near(normal, 0, WIDTH, white) + WIDTH * HEIGHT / 32);
    EXPECT_GT(Near(overlay, HALF, WIDTH, GRASS), AREA / 8);
    EXPECT_GT(Near(overlay, HALF, WIDTH, DIRT), AREA / 16);
    // One overlay over the whole terrain: its 8 columns of lines across both chunks.
    unsigned lines = 0;
    bool inLine = false;
    for (unsigned x = 0; x < WIDTH; ++x) {
        unsigned white = 0;
        for (unsigned y = 0; y < HEIGHT; ++y) {
            const uint32_t p = overlay[y * WIDTH + x];
            white += (p >> 16 & 255) >= 224 && (p >> 8 & 255) >= 224 && (p & 255) >= 224;
        }
        const bool column = white > HEIGHT * 3 / 4;
        lines += column && !inLine;
        inLine = column;
    }
    EXPECT_EQ(lines, 8u);

    TrnEnableDebugTexture(terrain, TERRAIN_DISPLAY_NORMAL);
    Redraw();
    EXPECT_EQ(Frame(), normal);
}

// At texture quality 2 the chunks near the camera draw the tile atlas's
// layers on the device.
TEST_F(TrnTexScreen, NearestChunksThroughTheAtlas) {
    TrnPrefsSet(TRN_PREF_TEX_QUALITY, 2);
    Start(1500, -300);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(terrain->chunkMgr.Lookup({0, 0})->FlagTest(CHUNK_FLAG_HIRES_INSTALLED));
    const std::vector<uint32_t> pixels = Frame();
    Screenshot("trntex-atlas.png", pixels);
    ExpectLightTextures(pixels);
}

// The alternate materials double the light: the shadowed chunk at the
// tiles' own colours.
TEST_F(TrnTexScreen, AlternateMaterialsDoubleTheLight) {
    Start(200, -400);
    ASSERT_FALSE(HasFailure());
    TrnSetTextureVariant(terrain, 1);
    Redraw();
    const std::vector<uint32_t> pixels = Frame();
    Screenshot("trntex-variant.png", pixels);
    EXPECT_GT(Near(pixels, HALF, WIDTH, GRASS), AREA / 8);
    EXPECT_GT(Near(pixels, HALF, WIDTH, DIRT), AREA / 8);
    EXPECT_LT(Near(pixels, HALF, WIDTH, Scaled(GRASS, UNLIT)), AREA / 100);
}

// A solid blue cube map reflected over the ground: the reflection pass adds
// its blue times four times the strength where the fade lets it (all of
// this ground, far above the fade's height), at both reflection qualities.
TEST_F(TrnTexScreen, ReflectionAddsTheCubeMap) {
    for (const unsigned quality : {0u, 3u}) {
        SCOPED_TRACE(quality);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, quality);
        Start(200, -400);
        ASSERT_FALSE(HasFailure());
        const std::vector<uint32_t> plain = Frame();
        TrnSetCubeMapSource([](const float*) {
            return GrTextureCubeAsTexture(GrTextureCubeCreateSolid(0xFF0000FF, 0));
        });
        const float strength = 0.1f;
        TrnSetShiny(terrain, nullptr, strength, 512, 1, 5000);
        Refresh(terrain, TrnGetWindow(terrain), REFRESH_TEXTURE);
        Redraw();
        const std::vector<uint32_t> shiny = Frame();
        Screenshot(quality ? "trntex-shiny-hq.png" : "trntex-shiny.png", shiny);
        const double added = 255 * 4 * strength;
        EXPECT_NEAR(Mean(shiny, 0, WIDTH, 0) - Mean(plain, 0, WIDTH, 0), added, 12);
        EXPECT_NEAR(Mean(shiny, 0, WIDTH, 16), Mean(plain, 0, WIDTH, 16), 2);
        TrnSetCubeMapSource(nullptr);
        // What the terrain held is let go of, and the camera set up anew.
        TrnDestroy(terrain);
        terrain = nullptr;
        models.clear();
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
    }
}

// The built-in shaders: every material image's chunk is whole, and the
// device takes every program's tokens.
TEST_F(TrnTexScreen, BuiltInShadersAreTaken) {
    for (unsigned i = 0; i < TRN_IMAGES; ++i) {
        SCOPED_TRACE(i);
        Dx9TestExpectImageTaken(TrnMaterialImage((ETrnImage)i));
    }
    for (unsigned p = 0; p < TRN_PROGRAMS; ++p) {
        SCOPED_TRACE(p);
        const TrnProgramCode code = TrnProgram((ETrnProgram)p);
        Dx9TestExpectProgramTaken(s_dev, code.bytes, code.vertex);
    }
}

}  // namespace
