// The environment's lights: the sun, zone 1's light that follows the view and
// zone 2's copy of the sun, and which values each change touches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/map/environment/tests/envtest.h"

namespace {

using namespace envtest;

const CGrLight* Light(HGrLight light) {
    return IGrLightFromHandle(light);
}

// Colour bytes (0x00RRGGBB) by intensity / 255, as the light keeps them: blue, green, red.
void ExpectColor(const float color[3], uint32_t word, float intensity) {
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(color[i], (float)(word >> (8 * i) & 0xFF) * intensity / 255) << i;
}

TEST(EnvLights, DefaultSun) {
    Environment* env = EnvCreateDefault(MAP);
    float sun[3];
    EnvGetSunDirection(env, sun);
    EXPECT_NEAR(sun[0], 0.70710678f, 1e-6f);
    EXPECT_EQ(sun[1], 0.0f);
    EXPECT_NEAR(sun[2], 0.70710678f, 1e-6f);
    const EnvLights& l = env->lights;
    ExpectColor(Light(l.sun)->m_color, 0xFFFF80, 0.8f);
    ExpectColor(Light(l.sun)->m_ambient, 0xC8C8FF, 0.7f);
    ExpectColor(Light(l.zone2Light)->m_color, 0xFFFF80, 0.8f);
    ExpectColor(Light(l.zone1Light)->m_color, 0xFFFFFF, 0.35f * 0.8f);
    EXPECT_NEAR(Light(l.zone2Light)->m_position.x, 0.70710678f, 1e-6f);
    EnvDestroy(env);
}

// The ambient values alone change the second colours only; the sun's
// intensity resets zone 1's light to white at 0.35 of it.
TEST(EnvLights, WhatEachChangeSets) {
    Environment* env = EnvCreateDefault(MAP);
    EnvLights& l = env->lights;
    const float view[3] = {0, 1, 0};
    EnvLightValues before = env->global.values.light, after = before;
    after.ambientColor = 0x102030;
    after.ambientIntensity = 0.5f;
    GrLightSetColor(l.sun, &after.ambientColor, 0.1f);  // a marker the update must leave
    EnvLightsUpdate(&l, view, before, after);
    ExpectColor(Light(l.sun)->m_color, 0x102030, 0.1f);
    ExpectColor(Light(l.sun)->m_ambient, 0x102030, 0.5f);
    ExpectColor(Light(l.zone2Light)->m_ambient, 0x102030, 0.5f);
    before = after;
    after.sunIntensity = 0.4f;
    EnvLightsUpdate(&l, view, before, after);
    ExpectColor(Light(l.sun)->m_color, 0xFFFF80, 0.4f);
    ExpectColor(Light(l.zone1Light)->m_color, 0xFFFFFF, 0.35f * 0.4f);
    before = after;
    after.sunAngle = 0;
    EnvLightsUpdate(&l, view, before, after);
    // Directions are kept normalised by the fast reciprocal square root.
    EXPECT_NEAR(Light(l.sun)->m_position.x, 1, 5e-3f);
    EXPECT_NEAR(Light(l.sun)->m_position.z, 0, 1e-6f);
    EnvDestroy(env);
}

// Zone 1's light: the view reversed and turned by pi / 3 about the level axis
// across it; straight down, from behind the camera.
TEST(EnvLights, ZoneOneFollowsTheView) {
    Environment* env = EnvCreateDefault(MAP);
    EnvLights& l = env->lights;
    const EnvLightValues& values = env->global.values.light;
    const float ahead[3] = {0, 1, 0};
    EnvLightsUpdate(&l, ahead, values, values);
    const Coord3f d = Light(l.zone1Light)->m_position;
    EXPECT_NEAR(d.x, 0, 1e-3f);
    EXPECT_NEAR(d.y, -0.5f, 5e-3f);
    EXPECT_NEAR(d.z, 0.8660254f, 5e-3f);
    const float down[3] = {0, 0, 1};
    EnvLightsUpdate(&l, down, values, values);
    EXPECT_NEAR(Light(l.zone1Light)->m_position.z, -1, 5e-3f);
    EnvDestroy(env);
}

TEST(EnvLights, LightZones) {
    Environment* env = EnvCreateDefault(MAP);
    EnvSelectLightZone(env, 1);
    EXPECT_EQ(GrLightZoneGetCurrent(), IGrLightZoneFromHandle(env->lights.zone1));
    EnvSelectLightZone(env, 2);
    EXPECT_EQ(GrLightZoneGetCurrent(), IGrLightZoneFromHandle(env->lights.zone2));
    EnvSelectLightZone(env, 0);
    EXPECT_EQ(GrLightZoneGetCurrent(), IGrLightZoneGetGlobal());
    EnvDestroy(env);
}

}  // namespace
