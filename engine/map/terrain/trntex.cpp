// The texturing's lighting and shine parameters and its texture file names:
// what the terrain's creation and import hand to the texturing.
#include <cmath>
#include <cwchar>

#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnshade.h"

namespace {

const float DEFAULT_AMBIENT = 0.55f;
const float DEFAULT_DIFFUSE = 0.7f;
const float DEFAULT_ELEVATION = 0.6981317f;  // 40 degrees
const float SHADE_CHANNEL_MAX = 0.15f;       // of full, for the brightest channel

void AppendName(TArray<wchar_t>* names, const wchar_t* name) {
    names->Append(name, (unsigned)wcslen(name) + 1);
}

}  // namespace

void ITerrain::TexMgr::Init() {
    variant = 0;
    ambient = DEFAULT_AMBIENT;
    diffuse = DEFAULT_DIFFUSE;
    shadeColor = 0;
    lightElevation = DEFAULT_ELEVATION;
    lightDir[0] = cosf(DEFAULT_ELEVATION);
    lightDir[1] = 0;
    lightDir[2] = sinf(DEFAULT_ELEVATION);
    normalScale = 1.0f;
    shinyHeight = shinyScale = shinyStrength = 0;
    hasShinyTexture = false;
    textureFileCount = 0;
    quality = TRN_TEX_QUALITY_UNSET;
}

void TrnSetAmbient(Terrain* terrain, float ambient) {
    TRN_ASSERT_CLIENT(terrain);
    terrain->textures.ambient = ambient;
}

void TrnSetDiffuse(Terrain* terrain, float diffuse) {
    TRN_ASSERT_CLIENT(terrain);
    terrain->textures.diffuse = diffuse;
}

void TrnSetLightElevation(Terrain* terrain, float elevation) {
    TRN_ASSERT_CLIENT(terrain);
    ITerrain::TexMgr& tex = terrain->textures;
    tex.lightElevation = elevation;
    tex.lightDir[0] = cosf(elevation);
    tex.lightDir[1] = 0;
    tex.lightDir[2] = sinf(elevation);
}

void TrnSetShadeColor(Terrain* terrain, unsigned rgb565) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(rgb565 <= 0xFFFF);
    terrain->textures.shadeColor = rgb565 | rgb565 << 16;
}

void TrnSetShadeColorRgb(Terrain* terrain, uint8_t blue, uint8_t green, uint8_t red) {
    unsigned channels[3] = {red, green, blue};
    const unsigned brightest = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const float m = (float)brightest / 255;
    if (m > SHADE_CHANNEL_MAX) {
        for (unsigned& channel : channels)
            channel = MathRoundToUnsigned((float)channel * (SHADE_CHANNEL_MAX / m));
    }
    const unsigned r5 = (channels[0] * 31 + 128) / 255;
    const unsigned g6 = (channels[1] * 63 + 128) / 255;
    const unsigned b5 = (channels[2] * 31 + 128) / 255;
    TrnSetShadeColor(terrain, r5 << 11 | g6 << 5 | b5);
}

void TrnSetShiny(Terrain* terrain, const wchar_t* name, float strength, float scale, float normalScale,
                 float height) {
    TRN_ASSERT_CLIENT(terrain);
    ITerrain::TexMgr& tex = terrain->textures;
    tex.normalScale = normalScale;
    tex.shinyHeight = height;
    tex.shinyScale = scale;
    tex.shinyStrength = strength;
    tex.shinyTexture.Clear();
    tex.hasShinyTexture = name != nullptr;
    if (name)
        AppendName(&tex.shinyTexture, name);
    TrnApplyShinyConstants(tex);
}

void TrnSetTextureFiles(Terrain* terrain, unsigned count, const wchar_t* names) {
    TRN_ASSERT_CLIENT(terrain);
    ITerrain::TexMgr& tex = terrain->textures;
    if (count > ITerrain::MAP_TILE_MAX_COUNT) {
        LogPrintf(LOG_ERROR, "Terrain: %u textures, the first %u kept", count, ITerrain::MAP_TILE_MAX_COUNT);
        count = ITerrain::MAP_TILE_MAX_COUNT;
    }
    tex.textureFiles.Clear();
    tex.textureFileCount = count;
    for (unsigned i = 0; i < count; ++i, names += wcslen(names) + 1)
        AppendName(&tex.textureFiles, names);
    ITerrain::TexSetEntries(&tex.work, count, tex.textureFiles.Ptr());
}

void TrnSetTextureVariant(Terrain* terrain, int variant) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(variant == 0 || variant == 1);
    terrain->textures.variant = variant;
}
