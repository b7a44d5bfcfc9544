// The texturing's lighting and shine parameters and its texture file names:
// what the terrain's creation and import hand to the texturing. Only the
// interactive context makes textures and work buffers; elsewhere the
// texturing keeps the names and parameters alone.
#include <cmath>
#include <cwchar>

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grtexture.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnshade.h"

namespace {

const float DEFAULT_AMBIENT = 0.55f;
const float DEFAULT_DIFFUSE = 0.7f;
const float DEFAULT_ELEVATION = 0.6981317f;  // 40 degrees
const float SHADE_CHANNEL_MAX = 0.15f;       // of full, for the brightest channel

// Copies the terminator too, so a list filled by repeated calls is a run of zero-ended strings
// back to back; an empty name still takes one element.
void AppendName(TArray<wchar_t>* names, const wchar_t* name) {
    names->Append(name, (unsigned)wcslen(name) + 1);
}

}  // namespace

// Overwrites the handles without closing them, so it has to run on a manager that holds none yet.
void ITerrain::TexMgr::Init() {
    interactive = PropIsInteractive();
    variant = 0;
    ambient = DEFAULT_AMBIENT;
    diffuse = DEFAULT_DIFFUSE;
    shadeColor = 0;
    lightElevation = DEFAULT_ELEVATION;
    // A unit vector in the x-z plane; 40 degrees gives about (0.77, 0, 0.64). TrnSetLightElevation
    // keeps it in step with lightElevation in the same way.
    lightDir[0] = cosf(DEFAULT_ELEVATION);
    lightDir[1] = 0;
    lightDir[2] = sinf(DEFAULT_ELEVATION);
    normalScale = 1.0f;
    // Zero strength switches the reflection off: ChunkCubeMap then returns null and chunks get the
    // plain ground material.
    shinyHeight = shinyScale = shinyStrength = 0;
    shinyTexture = nullptr;
    shinyName.Clear();
    shinyName.Add(0);
    textureFileCount = 0;
    quality = TRN_TEX_QUALITY_UNSET;
    for (int& state : programState)
        state = ITerrain::PROGRAM_UNTRIED;
    for (HandleRec*& program : programs)
        program = nullptr;
    if (interactive)
        work.lightBuffer.SetCountExact(TRN_LIGHT_BYTES);
}

ITerrain::TexMgr::~TexMgr() {
    HandleCloseSafe(shinyTexture);
    for (HandleRec* program : programs)
        HandleCloseSafe(program);
}

namespace {

// The resident chunks' light and light textures follow the change.
void RefreshLight(Terrain* terrain) {
    ITerrain::Refresh(terrain, terrain->update.window, ITerrain::REFRESH_LIGHT);
}

}  // namespace

void TrnSetAmbient(Terrain* terrain, float ambient) {
    TRN_ASSERT_CLIENT(terrain);
    terrain->textures.ambient = ambient;
    RefreshLight(terrain);
}

void TrnSetDiffuse(Terrain* terrain, float diffuse) {
    TRN_ASSERT_CLIENT(terrain);
    terrain->textures.diffuse = diffuse;
    RefreshLight(terrain);
}

void TrnSetLightElevation(Terrain* terrain, float elevation) {
    TRN_ASSERT_CLIENT(terrain);
    ITerrain::TexMgr& tex = terrain->textures;
    // In radians. An elevation of 0 puts the light along x, a quarter turn puts it along z.
    tex.lightElevation = elevation;
    tex.lightDir[0] = cosf(elevation);
    tex.lightDir[1] = 0;
    tex.lightDir[2] = sinf(elevation);
    RefreshLight(terrain);
}

void TrnSetShadeColor(Terrain* terrain, unsigned rgb565) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(rgb565 <= 0xFFFF);
    // The colour is repeated in both halves, 0x1234 becoming 0x12341234; the limit asserted above
    // keeps the upper half free for the copy.
    terrain->textures.shadeColor = rgb565 | rgb565 << 16;
    RefreshLight(terrain);
}

void TrnSetShadeColorRgb(Terrain* terrain, uint8_t blue, uint8_t green, uint8_t red) {
    unsigned channels[3] = {red, green, blue};
    const unsigned brightest = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const float m = (float)brightest / 255;
    // Scaling all three by one factor keeps the hue. Red 255, green 128, blue 0 has m = 1 and
    // becomes 38, 19, 0. Darker colours pass unchanged, and black never reaches the division.
    if (m > SHADE_CHANNEL_MAX) {
        for (unsigned& channel : channels)
            channel = MathRoundToUnsigned((float)channel * (SHADE_CHANNEL_MAX / m));
    }
    // Adding 128 before dividing by 255 rounds to nearest: 38, 19, 0 packs as 5, 5, 0, which is
    // 0x28A0.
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
    // This may also be the solid colour that ShinyTexture made for want of a file; clearing the
    // field lets it make a new one when no file is loaded below.
    HandleCloseSafe(tex.shinyTexture);
    tex.shinyTexture = nullptr;
    tex.shinyName.Clear();
    AppendName(&tex.shinyName, name ? name : L"");
    if (name && *name && tex.interactive)
        tex.shinyTexture = HandleToRec(GrTextureCreateFromFile(name, 0));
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
    // Each step passes a string and its terminator. An empty name keeps its place, so later names
    // keep their index.
    for (unsigned i = 0; i < count; ++i, names += wcslen(names) + 1)
        AppendName(&tex.textureFiles, names);
    if (tex.interactive)
        ITerrain::TexSetEntries(&tex.work, count, tex.textureFiles.Ptr());
}
