#include "engine/map/mapparams.h"

#include <cmath>
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "engine/map/services/msput.h"

namespace {

const uint32_t PARAMS_SIGNATURE = 0x5943EEEF;
const uint8_t PARAMS_VERSION = 2;
const unsigned PARAMS_HEADER_BYTES = 5;
const unsigned PARAMS_BYTES = 36;
const unsigned PARAMS_REFUSED_BYTES = 16;  // an old record size that never held a rectangle

// Whole chunks, not inverted and within what the map's parts can hold: the
// visibility grid and the terrain both count in whole chunks of the rectangle.
bool WholeChunks(float from, float to) {
    if (!std::isfinite(from) || !std::isfinite(to) || !(from < to))
        return false;
    const float limit = MAP_CHUNK_UNITS * MAP_MAX_CHUNKS;
    if (from < -limit || to > limit || to - from > limit)
        return false;
    return std::floor(from / MAP_CHUNK_UNITS) * MAP_CHUNK_UNITS == from &&
           std::floor(to / MAP_CHUNK_UNITS) * MAP_CHUNK_UNITS == to;
}

}  // namespace

void MapParamsCreateDefault(MapParams* params, const float size[2]) {
    const unsigned cx = (unsigned)std::lround(size[0] / MAP_CHUNK_UNITS);
    const unsigned cy = (unsigned)std::lround(size[1] / MAP_CHUNK_UNITS);
    ASSERT_TEXT(cx * MAP_CHUNK_UNITS == size[0], "chunkDims.x * CHUNK_DIMS == dims.x");
    ASSERT_TEXT(cy * MAP_CHUNK_UNITS == size[1], "chunkDims.y * CHUNK_DIMS == dims.y");
    params->x0 = -(float)(cx / 2) * MAP_CHUNK_UNITS;
    params->y0 = -(float)(cy / 2) * MAP_CHUNK_UNITS;
    params->x1 = (float)(cx - cx / 2) * MAP_CHUNK_UNITS;
    params->y1 = (float)(cy - cy / 2) * MAP_CHUNK_UNITS;
    params->flags = 3u << MAP_LEVEL_SHIFT | MAP_FLAG_OVERBRIGHT;
    memset(params->guid, 0, sizeof(params->guid));
}

uint32_t MapParamsGuidKey(const wchar_t filename[]) {
    ASSERT_TEXT(filename[0], "filename[0]");
    return (StrHashI(filename + 1) * 2) ^ StrHashI(filename);
}

bool MapParamsLoad(MapParams* params, const wchar_t filename[], unsigned dataLength, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    if (dataLength == PARAMS_REFUSED_BYTES || dataLength < PARAMS_HEADER_BYTES + PARAMS_BYTES ||
        LeGet32(p) != PARAMS_SIGNATURE || p[4] != PARAMS_VERSION)
        return false;
    p += PARAMS_HEADER_BYTES;
    MapParams read;
    read.x0 = MsGetF32(p);
    read.y0 = MsGetF32(p + 4);
    read.x1 = MsGetF32(p + 8);
    read.y1 = MsGetF32(p + 12);
    read.flags = LeGet32(p + 16);
    if (!WholeChunks(read.x0, read.x1) || !WholeChunks(read.y0, read.y1))
        return false;
    // The models' blending is the loaded map's to set (a bloat or a load that
    // fails later reads parameters too).
    if (MapParamsLevel(read) == 0)
        read.flags |= 1u << MAP_LEVEL_SHIFT;
    if (MapParamsLevel(read) >= 3)
        read.flags |= MAP_FLAG_OVERBRIGHT;
    const uint32_t key = MapParamsGuidKey(filename);
    for (unsigned i = 0; i < 4; ++i)
        read.guid[i] = LeGet32(p + 20 + 4 * i) ^ key;
    *params = read;
    return true;
}
