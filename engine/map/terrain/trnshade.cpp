// The global shader constants of the terrain's materials: the lit and unlit
// colours of the sun and the reflection ("shiny") parameters.
#include "engine/gr/grdevice.h"
#include "engine/gr/grmatprog.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnshade.h"
#include "engine/map/terrain/trntexture.h"

namespace {

const unsigned CHANNELS = 3;

// Looks the name up at each call, where TrnSetLighting keeps its ids.
void SetConstant(const char name[], const float value[4]) {
    GrDeviceSetShaderConstant(nullptr, GrMatConstGet(name), value);
}

}  // namespace

void TrnLightingConstants(const uint8_t diffuse[4], float diffuseScale, const uint8_t ambient[4], float ambientScale,
                          const float direction[3], TrnLightConstants* out) {
    // Colours come as B, G, R, A; the constants are R, G, B, A.
    for (unsigned c = 0; c < CHANNELS; ++c) {
        // Channel 0 reads byte 2, channel 2 reads byte 0. Byte 3 of the colours is not used.
        const unsigned from = CHANNELS - 1 - c;
        out->ambient[c] = (float)ambient[from] / 255 * ambientScale;
        // Only the z of the direction counts. An ambient byte of 51 at scale 1 gives 0.2; a
        // diffuse byte of 255 at scale 1 with z = 0.5 adds 0.5, so lit is 0.7. Sums above 1 are
        // cut to 1.
        const float lit = out->ambient[c] + direction[2] * diffuseScale * (float)diffuse[from] / 255;
        out->diffusePlusAmbient[c] = lit < 1 ? lit : 1;
    }
    out->ambient[3] = out->diffusePlusAmbient[3] = 1;
}

void TrnShinyConstants(float strength, float scale, float normalScale, float height, TrnShinyValues* out) {
    const float k = scale != 0 ? 1 / scale : 0;
    // The rows follow the order of TrnShinyValues' members. In the reflection vertex shader, a z
    // of -height gives (0.5 - 0.472) x 17.857, about 0.5, which is half strength. A height of 0
    // makes that term negative at any z, so it clamps to 0 and the reflection keeps its full
    // strength.
    const TrnShinyValues c = {
        {k, k, k, k},
        {strength * 4, strength * 4, strength * 4, strength * 4},
        {height != 0 ? -1 / (2 * height) : 0, 0, 0, 0},
        {normalScale, 0, 0, 0},
        {1, 0, 0, 0},
        {-0.472f, 17.857141f, -2, 3},
    };
    *out = c;
}

void TrnSetLighting(Terrain* terrain, const uint8_t diffuse[4], float diffuseScale, const uint8_t ambient[4],
                    float ambientScale, const float direction[3]) {
    TRN_ASSERT_CLIENT(terrain);
    // The ids are looked up once, at the first call, whether or not there is a device.
    static unsigned s_ambientId = GrMatConstGet("lightAmbient");
    static unsigned s_litId = GrMatConstGet("lightDiffusePlusAmbient");
    TrnLightConstants constants;
    TrnLightingConstants(diffuse, diffuseScale, ambient, ambientScale, direction, &constants);
    // The values are not kept anywhere, so a call made without a device has to be repeated once
    // there is one.
    if (!GrDeviceExists())
        return;
    GrDeviceSetShaderConstant(nullptr, s_ambientId, constants.ambient);
    GrDeviceSetShaderConstant(nullptr, s_litId, constants.diffusePlusAmbient);
}

void TrnApplyShinyConstants(const ITerrain::TexMgr& tex) {
    if (!GrDeviceExists())
        return;
    TrnShinyValues c;
    TrnShinyConstants(tex.shinyStrength, tex.shinyScale, tex.normalScale, tex.shinyHeight, &c);
    SetConstant("trnShinyScale", c.scale);
    SetConstant("trnShinyStrength", c.strength);
    SetConstant("trnShinyHeight", c.height);
    SetConstant("trnNScale", c.normalScale);
    SetConstant("trnConst0", c.one);
    SetConstant("trnShinyStep", c.step);
}
