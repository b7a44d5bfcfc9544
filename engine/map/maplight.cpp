/*
 * Turns the packed light chunk into records and graphics lights, kept in two arrays that share an
 * index. The import checks the header and the whole length before it passes any record to
 * MapLightsAdd, which fills both arrays together. MapLightsDestroy closes the graphics lights
 * before it frees the arrays.
 */
#include "engine/map/maplight.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"

namespace {

// The header is the four-letter tag, a version byte and a 16-bit count.
const unsigned HEADER_BYTES = 7, RECORD_BYTES = 24;
const uint8_t VERSION = 2;

// Codes below 128 darken.
float Intensity(uint8_t code) {
    // Code 128 gives 0, code 0 gives -30 and code 255 gives 29.765625.
    return (float)code * 0.234375f - 30.0f;
}

}  // namespace

MapLights* MapLightsCreate() {
    return new MapLights;
}

bool MapLightsImport(MapLights* lights, unsigned dataLength, const void* data) {
    ASSERT(lights);
    const uint8_t* p = (const uint8_t*)data;
    if (!p || dataLength < HEADER_BYTES || memcmp(p, "LITE", 4) || p[4] != VERSION)
        return false;
    const unsigned count = LeGet16(p + 5);
    // The length test above keeps this subtraction from wrapping. Bytes after the last record are
    // ignored.
    if ((uint64_t)count * RECORD_BYTES > dataLength - HEADER_BYTES)
        return false;
    const uint8_t* r = p + HEADER_BYTES;
    for (unsigned i = 0; i < count; ++i, r += RECORD_BYTES) {
        // Positions are signed and distances unsigned. The colour and intensity sit last in the
        // file's record, at bytes 20 to 23, but before the distances in MapLight.
        const MapLight record = {(float)(int32_t)LeGet32(r),
                                 (float)(int32_t)LeGet32(r + 4),
                                 (float)(int32_t)LeGet32(r + 8),
                                 (uint32_t)r[20] | r[21] << 8 | (uint32_t)r[22] << 16,
                                 Intensity(r[23]),
                                 (float)LeGet32(r + 12),
                                 (float)LeGet32(r + 16)};
        MapLightsAdd(lights, record);
    }
    return true;
}

unsigned MapLightsAdd(MapLights* lights, const MapLight& record) {
    const unsigned index = lights->records.Add(record);
    HGrLight light = GrLightCreateGlobal(GR_LIGHT_OMNI, &record.color, record.intensity);
    lights->lights.Add(light);
    GrLightSetColor(light, &record.color, record.intensity);
    GrLightSetPosition(light, {record.x, record.y, record.z}, false);
    GrLightSetRange(light, record.nearDist, record.farDist);
    return index;
}

void MapLightsDestroy(MapLights* lights) {
    if (!lights)
        return;
    for (HGrLight light : lights->lights)
        GrLightClose(light);
    delete lights;
}
