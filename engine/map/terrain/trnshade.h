// The values of the terrain materials' global shader constants.
#pragma once

#include <cstdint>

namespace ITerrain {
struct TexMgr;
}

// "lightAmbient" and "lightDiffusePlusAmbient", R, G, B, A.
struct TrnLightConstants {
    float ambient[4];
    float diffusePlusAmbient[4];
};

// From colours of bytes B, G, R, A, their scales and the sun's direction.
void TrnLightingConstants(const uint8_t diffuse[4], float diffuseScale, const uint8_t ambient[4], float ambientScale,
                          const float direction[3], TrnLightConstants* out);

// "trnShinyScale", "trnShinyStrength", "trnShinyHeight", "trnNScale",
// "trnConst0", "trnShinyStep".
struct TrnShinyValues {
    float scale[4];
    float strength[4];
    float height[4];
    float normalScale[4];
    float one[4];
    float step[4];
};

// A scale or height of 0 gives 0 rather than a division by zero.
void TrnShinyConstants(float strength, float scale, float normalScale, float height, TrnShinyValues* out);

// Sets the reflection constants on the graphics device, when there is one.
void TrnApplyShinyConstants(const ITerrain::TexMgr& tex);
