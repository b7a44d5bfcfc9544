/*
 * Reads a map's two location lists from a chunk that comes in a stored form, with 11-byte records,
 * and a loaded form, whose 16-byte records match MapLocation in memory. LocBloat turns the first
 * into the second by expanding the coded value and angle to floats, and LocImport copies the
 * second into a new object that the caller frees with LocDestroy. Both check the same eight-byte
 * header, then walk tagged sections, tag 0 or 1 naming the list, until tag 255 ends the chunk.
 */
#include <cstring>

#include "base/rtl/endian.h"
#include "engine/map/locations/locapi.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"

namespace {

const uint32_t LOC_SIGNATURE = 0x090923F8;
const uint32_t LOC_VERSION = 0;
const unsigned LOC_HEADER_BYTES = 8;
const unsigned LOC_TAG_END = 255;
const unsigned LOC_STORED_BYTES = 11;  // x, y (f32), angle code (u8), value code (u16)
const float VALUE_PER_CODE = 0.99998474f;   // 65535 / 65536
// Code 64 gives 1.5707964; code 255 gives about 6.2586, one step short of a full turn, so no two
// codes mean the same heading.
const float ANGLE_PER_CODE = 0.024543693f;  // 2 pi / 256

bool Header(unsigned dataLength, const uint8_t* p) {
    return dataLength >= LOC_HEADER_BYTES && LeGet32(p) == LOC_SIGNATURE && LeGet32(p + 4) == LOC_VERSION;
}

bool Import(MapLocations* locations, const uint8_t* p, const uint8_t* end) {
    unsigned tag, length;
    if (!MsChunkReadAny(MAP_STAGE_BLOAT, &p, end, &tag, &length))
        return false;
    for (;;) {
        if (tag == LOC_TAG_END)
            return true;
        if (tag >= MAP_LOCATION_LISTS || end - p < 2)
            return false;
        TArray<MapLocation>& list = locations->lists[tag];
        // At most 65535, so the record bytes stay below 1,048,576 and the products below cannot
        // overflow.
        const unsigned count = LeGet16(p);
        p += 2;
        // The section's length says where the next one starts: it must be
        // the count's and its records', or the next tag is read from the wrong place.
        if (length != 2 + count * sizeof(MapLocation) || (size_t)(end - p) < (size_t)count * sizeof(MapLocation))
            return false;
        // Appending lets two sections with the same tag add up in one list.
        const unsigned at = list.Count();
        list.SetCount(at + count);
        memcpy(list.Ptr() + at, p, count * sizeof(MapLocation));
        list.SetCountExact(list.Count());
        p += count * sizeof(MapLocation);
        if (!MsChunkReadAny(MAP_STAGE_BLOAT, &p, end, &tag, &length))
            return false;
    }
}

}  // namespace

MapLocations* LocCreateDefault() {
    return new MapLocations;
}

MapLocations* LocImport(unsigned dataLength, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    if (!data || !Header(dataLength, p))
        return nullptr;
    MapLocations* locations = new MapLocations;
    if (!Import(locations, p + LOC_HEADER_BYTES, p + dataLength)) {
        LocDestroy(locations);
        return nullptr;
    }
    return locations;
}

bool LocBloat(unsigned dataLength, const void* data, TArray<uint8_t>* out) {
    const uint8_t* p = (const uint8_t*)data;
    if (!data || !Header(dataLength, p))
        return false;
    const uint8_t* end = p + dataLength;
    out->Append(p, LOC_HEADER_BYTES);
    p += LOC_HEADER_BYTES;
    unsigned tag;
    if (!MsChunkReadAny(MAP_STAGE_STRIP, &p, end, &tag, nullptr))
        return false;
    for (;;) {
        if (tag >= MAP_LOCATION_LISTS && tag != LOC_TAG_END)
            return false;
        unsigned lengthAt;
        // The length is not known yet: 0 is written and patched after the records. The end tag
        // keeps its 0.
        MsChunkWrite(MAP_STAGE_BLOAT, tag, 0, &lengthAt, out);
        if (tag == LOC_TAG_END)
            return true;
        if (end - p < 2)
            return false;
        const unsigned count = LeGet16(p);
        out->Append(p, 2);
        p += 2;
        if ((size_t)(end - p) < (size_t)count * LOC_STORED_BYTES)
            return false;
        for (unsigned i = 0; i < count; ++i, p += LOC_STORED_BYTES) {
            // x and y pass through as raw bytes. The other two change places: the angle comes
            // first when stored, the value first when loaded.
            out->Append(p, 8);
            MsPutF32(out, (float)LeGet16(p + 9) * VALUE_PER_CODE);
            MsPutF32(out, (float)p[8] * ANGLE_PER_CODE);
        }
        MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, out);
        if (!MsChunkReadAny(MAP_STAGE_STRIP, &p, end, &tag, nullptr))
            return false;
    }
}

void LocDestroy(MapLocations* locations) {
    ASSERT_TEXT(locations, "locations");
    delete locations;
}
