/*
 * Fills a mission's camera points and start lists, from a chunk or with defaults. The load checks
 * the signature and version, reads the camera, then moves one cursor through up to three counted
 * lists. It appends to the lists without clearing them, and a false return can leave the mission
 * partly filled.
 */
#include <cstring>

#include "base/rtl/endian.h"
#include "engine/map/mapparams.h"
#include "engine/map/services/msput.h"

namespace {

const uint32_t MISSION_SIGNATURE = 0x40010020;
const uint8_t MISSION_VERSION = 10;
const unsigned START_BYTES = 13;        // x, y (i32), angle code (i8), value
const unsigned EXTRA_START_BYTES = 8;   // x, y (f32)
const float HALF_TURN = 3.1415927f;
// An angle code of 127 is half a turn; -64 becomes about -1.58 radians.
const float HALF_TURN_CODE = 127.0f;

// A count and its records. A chunk that ends right before the count has no
// more lists (*present false); a cut count or records past the end damage it.
bool CountedRecords(const uint8_t** p, const uint8_t* end, unsigned recordBytes, unsigned* count, bool* present) {
    *count = 0;
    *present = *p != end;
    if (!*present)
        return true;
    if (end - *p < 2)
        return false;
    const unsigned n = LeGet16(*p);
    // The cursor moves only once all records are known to fit, so callers read them unchecked.
    // With 30 bytes left and a count of 2, the 28 bytes after the count hold two 13-byte records.
    if ((size_t)(end - *p - 2) < (size_t)n * recordBytes)
        return false;
    *count = n;
    *p += 2;
    return true;
}

}  // namespace

void MapMissionCreateDefault(MapMission* mission) {
    for (TArray<MapMissionStart>& starts : mission->starts) {
        starts.Clear();
        starts.Add(MapMissionStart{});
    }
    const float eye[3] = {0, 0, -7000}, target[3] = {0, 1, 0};
    memcpy(mission->eye, eye, sizeof(eye));
    memcpy(mission->target, target, sizeof(target));
}

bool MapMissionLoad(MapMission* mission, unsigned dataLength, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    const uint8_t* end = p + dataLength;
    if (dataLength < 5 || LeGet32(p) != MISSION_SIGNATURE || p[4] != MISSION_VERSION)
        return false;
    p += 5;
    // Two points of three floats each, the eye first and the target 12 bytes later.
    if (end - p < 24)
        return false;
    for (unsigned i = 0; i < 3; ++i) {
        mission->eye[i] = MsGetF32(p + 4 * i);
        mission->target[i] = MsGetF32(p + 12 + 4 * i);
    }
    p += 24;
    bool present = true;
    for (unsigned type = 0; type < 2 && present; ++type) {
        unsigned count;
        if (!CountedRecords(&p, end, START_BYTES, &count, &present))
            return false;
        for (unsigned i = 0; i < count; ++i, p += START_BYTES) {
            mission->starts[type].Add({(float)(int32_t)LeGet32(p), (float)(int32_t)LeGet32(p + 4),
                                       (float)(int8_t)p[8] * HALF_TURN / HALF_TURN_CODE, LeGet32(p + 9)});
        }
    }
    // If the chunk ended before either earlier list, present is still false here and the third
    // list is skipped too.
    unsigned count = 0;
    if (present && !CountedRecords(&p, end, EXTRA_START_BYTES, &count, &present))
        return false;
    for (unsigned i = 0; present && i < count; ++i, p += EXTRA_START_BYTES)
        mission->starts[2].Add({MsGetF32(p), MsGetF32(p + 4), 0, 0});
    return true;
}
