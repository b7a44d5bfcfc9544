// The BCUF chunk, read as stripped tagged sections whatever the map's stage:
// "BCUF", version 1; section 0: a u16 count, then per occluder a u8 vertex
// count, its u32 id and the vertices (x, y, z f32); section 255 ends it.
#include <cmath>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/map/occluders/occludersint.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"

namespace {

const uint32_t MAGIC = 0x46554342;  // "BCUF"
const uint32_t VERSION = 1;
const unsigned RECORD_HEAD_BYTES = 5;
const unsigned VERTEX_BYTES = 12;

}  // namespace

MapOccluders* MapOccludersLoad(unsigned dataLength, const void* data, const wchar_t*) {
    MapOccluders* part = MapOccludersCreateDefault();
    TArray<Coord3f> vertices(21);
    auto reserve = [&](unsigned kept) { part->occluders.ReserveExtra(kept); };
    auto record = [&](bool keep, const uint8_t** cursor, const uint8_t* end) {
        const uint8_t* p = *cursor;
        if ((size_t)(end - p) < RECORD_HEAD_BYTES)
            return false;
        const unsigned n = p[0], id = LeGet32(p + 1);
        p += RECORD_HEAD_BYTES;
        if ((size_t)(end - p) < (size_t)n * VERTEX_BYTES)
            return false;
        *cursor = p + (size_t)n * VERTEX_BYTES;
        if (!keep)
            return true;
        vertices.Trunc(0);
        bool finite = true;
        for (unsigned v = 0; v < n; ++v, p += VERTEX_BYTES) {
            const Coord3f point = {MsGetF32(p), MsGetF32(p + 4), MsGetF32(p + 8)};
            finite &= std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
            vertices.Add(point);
        }
        // The culling builds its planes from four vertices an occluder.
        if (n != MAP_OCCLUDER_VERTICES || !finite)
            LogPrintf(LOG_WARNING, "Occluders: occluder %u (%u vertices) is not a quadrilateral; left out", id, n);
        else
            MapOccludersAdd(part, vertices, id);
        return true;
    };
    if (!MsChunkReadRecords(dataLength, data, MAGIC, VERSION, MAP_OCCLUDERS_MAX, "Occluders", reserve, record)) {
        MapOccludersDestroy(part);
        return nullptr;
    }
    return part;
}
