// The map's environment: the game's calls on it and its light on the terrain
// and the shores.
#include <cstring>

#include "base/rtl/rtlmath.h"
#include "engine/map/environment/env.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/shore/shrapi.h"
#include "engine/map/terrain/trntexture.h"

namespace {

// The environment of the map in the game thread's slot. The wrappers that call this need a loaded
// map; MapLightParts takes its map as an argument instead.
Environment* Need() {
    Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    return map->environment;
}

// A 0x00RRGGBB word as the bytes blue, green, red, alpha.
void ColorBytes(uint32_t color, uint8_t out[4]) {
    // Byte i comes from bits 8 * i upwards, so 0x00112233 gives 0x33, 0x22, 0x11, 0x00 whatever
    // the machine's byte order.
    for (unsigned i = 0; i < 4; ++i)
        out[i] = (uint8_t)(color >> (8 * i));
}

}  // namespace

void MapEnvFade(uint32_t fromTag, uint32_t toTag, float seconds) {
    EnvFade(Need(), fromTag, toTag, seconds);
}

void MapFireworksStart(const wchar_t texture0[], const wchar_t texture1[], const wchar_t texture2[],
                       const wchar_t texture3[], const wchar_t skyTexture[], const wchar_t sound[], unsigned mode) {
    EnvFireworksStart(Need(), texture0, texture1, texture2, texture3, skyTexture, sound, mode);
}

void MapFireworksStop() {
    EnvFireworksStop(Need());
}

void MapGetShadowInfo(unsigned kind, uint32_t out[MAP_SHADOW_INFO_VALUES]) {
    // The caller's array goes straight to the environment's getters, so the two sizes must agree.
    static_assert(MAP_SHADOW_INFO_VALUES == ENV_LIGHT_VALUES);
    switch (kind) {
    case 0:
        EnvGetLight(Need(), out);
        break;
    case 1:
        EnvGetGlobalLight(Need(), out);
        break;
    default:
        ASSERT_TEXT(false, "No valid case for switch variable 'type'");
    }
}

void MapSelectLightZone(unsigned zone) {
    EnvSelectLightZone(Need(), zone);
}

unsigned MapGetWaterType() {
    return EnvGetWaterKind(Need());
}

// Of the light words, 0 and 1 are the ambient colour and intensity, 2 and 3 the sun's. The
// intensities are stored as float bits, so they are reinterpreted, not converted.
void MapLightParts(Map* map) {
    uint32_t light[ENV_LIGHT_VALUES];
    EnvGetLight(map->environment, light);
    float sun[3];
    EnvGetSunDirection(map->environment, sun);
    uint8_t sunColor[4], ambientColor[4];
    ColorBytes(light[2], sunColor);
    ColorBytes(light[0], ambientColor);
    const float sunIntensity = MathBitsFloat(light[3]), ambientIntensity = MathBitsFloat(light[1]);
    // Both calls take the same values in different orders: the sun direction comes last for the
    // terrain but right after the object for the shores.
    TrnSetLighting(map->terrain, sunColor, sunIntensity, ambientColor, ambientIntensity, sun);
    ShoreSetLighting(map->shore, sun, sunColor, sunIntensity, ambientColor, ambientIntensity);
}
