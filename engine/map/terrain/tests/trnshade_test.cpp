/*
 * Checks the constants computed from light colours and from shine settings, including the upper
 * limit on light and the case without shine.
 */
#include <gtest/gtest.h>

#include "engine/map/terrain/trnshade.h"

namespace {

TEST(TrnShade, LightingConstants) {
    // Bytes B, G, R, A: a blue-less orange sun over a grey-blue sky light.
    const uint8_t diffuse[4] = {0, 128, 255, 7};
    const uint8_t ambient[4] = {200, 100, 50, 9};
    const float direction[3] = {0.6f, 0, 0.8f};
    TrnLightConstants c;
    TrnLightingConstants(diffuse, 0.5f, ambient, 0.4f, direction, &c);
    const float ambientRgb[4] = {50 / 255.0f * 0.4f, 100 / 255.0f * 0.4f, 200 / 255.0f * 0.4f, 1};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(c.ambient[i], ambientRgb[i]) << i;
    // The sun's share is its colour times its strength times the direction's z, so red is 50 / 255
    // * 0.4 + 0.8 * 0.5 = 0.478. The alpha bytes 7 and 9 have no effect.
    EXPECT_FLOAT_EQ(c.diffusePlusAmbient[0], ambientRgb[0] + 0.8f * 0.5f * 1.0f);
    EXPECT_FLOAT_EQ(c.diffusePlusAmbient[1], ambientRgb[1] + 0.8f * 0.5f * 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.diffusePlusAmbient[2], ambientRgb[2]);
    EXPECT_FLOAT_EQ(c.diffusePlusAmbient[3], 1);
    // Held to 1.
    TrnLightingConstants(diffuse, 3, ambient, 2, direction, &c);
    // Unheld, red would be 50 / 255 * 2 + 0.8 * 3 = 2.79.
    EXPECT_FLOAT_EQ(c.diffusePlusAmbient[0], 1);
}

TEST(TrnShade, ShinyConstants) {
    TrnShinyValues v;
    TrnShinyConstants(0.75f, 512, 1.5f, -250, &v);
    EXPECT_FLOAT_EQ(v.scale[3], 1.0f / 512);
    EXPECT_FLOAT_EQ(v.strength[0], 3);
    // The sign of -250 is dropped: 1 / (2 * 250).
    EXPECT_FLOAT_EQ(v.height[0], 1.0f / 500);
    EXPECT_FLOAT_EQ(v.normalScale[0], 1.5f);
    EXPECT_FLOAT_EQ(v.one[0], 1);
    EXPECT_FLOAT_EQ(v.step[1], 17.857141f);
    // No shine: no division by zero.
    TrnShinyConstants(0, 0, 1, 0, &v);
    EXPECT_EQ(v.scale[0], 0);
    EXPECT_EQ(v.height[0], 0);
}

}  // namespace
