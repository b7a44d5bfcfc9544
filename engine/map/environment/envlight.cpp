// The environment's lights: the sun in the default zone, zone 1 with a white
// light that follows the view and zone 2 with a copy of the sun.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/map/environment/envint.h"

namespace {

const float ZONE1_SHARE = 0.35f;      // of the sun's intensity
const float ZONE1_TILT = 1.0471976f;  // pi / 3 about the axis across the view
const uint32_t WHITE = 0xFFFFFF;
const unsigned ZONE_CELL_TILES = 32;

Coord3f Vec(const float v[3]) {
    return {v[0], v[1], v[2]};
}

// The sun's colour, direction and ambient second colour on a light.
void LikeTheSun(HGrLight light, const float direction[3], const EnvLightValues& values) {
    GrLightSetDirection(light, Vec(direction), false);
    GrLightSetSecondColor(light, &values.ambientColor, values.ambientIntensity);
}

}  // namespace

void EnvSunDirection(float angle, float out[3]) {
    out[0] = std::cos(angle);
    out[1] = 0;
    out[2] = std::sin(angle);
}

void EnvLightsCreate(EnvLights* lights, const float rect[4], const EnvLightValues& values) {
    EnvSunDirection(values.sunAngle, lights->sunDirection);
    lights->sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &values.sunColor, values.sunIntensity);
    LikeTheSun(lights->sun, lights->sunDirection, values);
    lights->zone1 = GrLightZoneCreate(0);
    lights->zone1Light = GrLightCreate(lights->zone1, GR_LIGHT_DIRECTIONAL, &WHITE, ZONE1_SHARE * values.sunIntensity);
    lights->zone2 = GrLightZoneCreate(GR_LIGHTZONE_NO_GLOBAL);
    lights->zone2Light = GrLightCreate(lights->zone2, GR_LIGHT_DIRECTIONAL, &values.sunColor, values.sunIntensity);
    LikeTheSun(lights->zone2Light, lights->sunDirection, values);
    GrLightZoneSetBounds(nullptr, rect, ZONE_CELL_TILES);
}

void EnvLightsUpdate(EnvLights* lights, const float view[3], const EnvLightValues& previous,
                     const EnvLightValues& next) {
    EnvSunDirection(next.sunAngle, lights->sunDirection);
    if (next.sunColor != previous.sunColor || next.sunIntensity != previous.sunIntensity) {
        GrLightSetColor(lights->sun, &next.sunColor, next.sunIntensity);
        GrLightSetColor(lights->zone2Light, &next.sunColor, next.sunIntensity);
        GrLightSetColor(lights->zone1Light, &WHITE, ZONE1_SHARE * next.sunIntensity);
    }
    if (next.ambientColor != previous.ambientColor || next.ambientIntensity != previous.ambientIntensity) {
        GrLightSetSecondColor(lights->sun, &next.ambientColor, next.ambientIntensity);
        GrLightSetSecondColor(lights->zone2Light, &next.ambientColor, next.ambientIntensity);
    }
    if (next.sunAngle != previous.sunAngle) {
        GrLightSetDirection(lights->sun, Vec(lights->sunDirection), false);
        GrLightSetDirection(lights->zone2Light, Vec(lights->sunDirection), false);
    }
    // Across the view, tilted up by a third of pi; a view straight up or down
    // has no horizontal axis and is lit from behind the camera.
    float axis[3] = {view[1], -view[0], 0};
    const float back[3] = {-view[0], -view[1], -view[2]};
    float direction[3] = {back[0], back[1], back[2]};
    if (axis[0] != 0 || axis[1] != 0) {
        MathVec3NormalizeFast(axis, axis);
        MathVec3RotateAxis(direction, back, axis, ZONE1_TILT);
    }
    GrLightSetDirection(lights->zone1Light, Vec(direction), false);
}

void EnvLightsDestroy(EnvLights* lights) {
    EnvClose(&lights->sun);
    EnvClose(&lights->zone1Light);
    EnvClose(&lights->zone2Light);
    EnvClose(&lights->zone1);
    EnvClose(&lights->zone2);
}
