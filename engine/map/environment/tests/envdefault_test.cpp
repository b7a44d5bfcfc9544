// The environment of a map without an environment chunk: the default values,
// exactly, and what they drive.
#include <gtest/gtest.h>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/environment/envint.h"

namespace {

const float MAP[4] = {-3072, -3072, 3072, 3072};

TEST(EnvDefault, GlobalValuesAreTheDefaults) {
    Environment* env = EnvCreateDefault(MAP);
    const EnvValues& v = env->global.values;
    EXPECT_EQ(v.groups, 0xFFFFFFFFu);
    EXPECT_EQ(v.fog.color, 0x608080u);  // red 96, green 128, blue 128
    EXPECT_EQ(v.fog.fogStart, 5000.0f);
    EXPECT_EQ(v.fog.fogEnd, 15000.0f);
    EXPECT_EQ(-v.fog.hazeStart, 1000.0f);
    EXPECT_EQ(-v.fog.hazeEnd, 1000.0f);
    EXPECT_EQ(v.light.sunColor, 0xFFFF80u);
    EXPECT_EQ(v.light.sunIntensity, 0.8f);
    EXPECT_EQ(v.light.ambientColor, 0xC8C8FFu);
    EXPECT_EQ(v.light.ambientIntensity, 0.7f);
    EXPECT_EQ(v.light.sunAngle, 0.7853982f);
    EXPECT_EQ(v.clouds.height, 1600.0f);
    EXPECT_EQ(v.clouds.tiling, 4.0f);
    EXPECT_EQ(v.water.kind, 1u);
    EXPECT_EQ(v.water.flags, 7u);
    EXPECT_EQ(v.water.absorption, 0xC080B0D0u);
    EXPECT_EQ(v.water.color, 0x60808080u);
    EnvDestroy(env);
}

// The default fog and haze reach every device the environment draws with,
// though neither changes: the first at set-up, then at the next frame a
// device made again in the first one's place and another made the default.
TEST(EnvDefault, FogAndHazeReachEveryDevice) {
    // Alpha 255 on the colour; the haze range negated.
    const auto expectFog = [](HGrDevice dev) {
        const GrFog& fog = *IGrDeviceFromHandle(dev)->m_fog.Top();
        EXPECT_EQ(fog.color, 0xFF608080u);
        EXPECT_EQ(fog.start, 5000.0f);
        EXPECT_EQ(fog.end, 15000.0f);
        EXPECT_EQ(fog.hazeStart, 1000.0f);
        EXPECT_EQ(fog.hazeEnd, 1000.0f);
    };
    const float target[3] = {0, 0, 0}, view[3] = {0, 1, 0};
    HGrDevice first = CreateQuietDevice();
    Environment* env = EnvCreateDefault(MAP);
    expectFog(first);
    GrDeviceClose(first);
    HGrDevice again = CreateQuietDevice();
    EnvUpdate(env, nullptr, 0.02f, target, view);
    expectFog(again);
    HGrDevice other = CreateQuietDevice();
    GrDeviceSetDefault(other);
    EnvUpdate(env, nullptr, 0.02f, target, view);
    expectFog(other);
    EnvDestroy(env);
    GrDeviceClose(other);
    GrDeviceClose(again);
    Recorder::Reset();
}

}  // namespace
