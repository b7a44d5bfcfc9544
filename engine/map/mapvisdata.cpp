// The VisData chunk: "VISD", version 0, the cell margin (f32), the block's
// byte count and the block. The block starts with one i32 per chunk, row by
// row, the offset in the block of the chunk's record or -1 for none; a
// record is base and scale (f32) and a byte stream over the chunk's 256
// cells: each byte b is one cell of height b x scale + base (0 leaves the
// cell alone); a byte equal to the one before it is followed by a count of
// further cells of that value, which closes the pair.
#include <cmath>
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapvisdata.h"
#include "engine/map/services/msput.h"

namespace {

const uint8_t MAGIC[4] = {'V', 'I', 'S', 'D'};
const uint32_t VERSION = 0;
const unsigned HEADER_BYTES = 16;
const unsigned RECORD_HEAD_BYTES = 8;  // base, scale
const int32_t NO_RECORD = -1;

unsigned ChunksAcross(float from, float to) {
    const float chunks = (to - from) / MAP_CHUNK_UNITS;
    return chunks >= 0.5f && chunks < (float)MAP_MAX_CHUNKS + 0.5f ? MathRoundToUnsigned(chunks) : 0;
}

// Walks a record's stream over the 256 cells, lowering their tops when
// given; false when it overruns the block or does not end at the last cell.
bool Decode(const uint8_t* record, const uint8_t* end, MapVisHeight* cells) {
    const double base = MsGetF32(record), scale = MsGetF32(record + 4);
    const uint8_t* p = record + RECORD_HEAD_BYTES;
    unsigned cell = 0;
    int previous = -1;
    auto apply = [&](unsigned b, unsigned count) {
        if (!cells || !b)
            return;
        const float h = (float)(b * scale + base);
        for (unsigned i = cell; i < cell + count; ++i)
            if (cells[i].min > h)
                cells[i].min = h;
    };
    while (cell < MAP_VIS_CHUNK_CELLS) {
        if (p == end)
            return false;
        const unsigned b = *p++;
        apply(b, 1);
        ++cell;
        if ((int)b != previous) {
            previous = (int)b;
            continue;
        }
        if (p == end)
            return false;
        const unsigned count = *p++;
        if (cell + count > MAP_VIS_CHUNK_CELLS)  // "height + count <= heightTerm"
            return false;
        apply(b, count);
        cell += count;
        previous = -1;
    }
    return true;
}

// Every height a record's bytes can give is a number: its first and last.
bool Finite(const uint8_t* record) {
    const double base = MsGetF32(record), scale = MsGetF32(record + 4);
    return std::isfinite((float)(scale + base)) && std::isfinite((float)(255 * scale + base));
}

// Every offset -1 or the start of a whole record of finite heights inside the block.
bool CheckBlock(const MapVisData& v) {
    const uint8_t* block = v.heights.Ptr();
    const unsigned bytes = v.heights.Count();
    const uint64_t tableBytes = 4ull * v.chunksX * v.chunksY;
    if (tableBytes > bytes) {
        LogPrintf(LOG_ERROR, "VisData: the block of %u bytes is shorter than its offset table (%u chunks)", bytes,
                  v.chunksX * v.chunksY);
        return false;
    }
    for (unsigned i = 0; i < v.chunksX * v.chunksY; ++i) {
        const int32_t offset = (int32_t)LeGet32(block + 4 * i);
        if (offset == NO_RECORD)
            continue;
        if (offset < 0 || (unsigned)offset >= bytes || bytes - (unsigned)offset < RECORD_HEAD_BYTES ||
            !Decode(block + offset, block + bytes, nullptr)) {
            LogPrintf(LOG_ERROR, "VisData: chunk %u of %u x %u has a damaged record at offset %d", i, v.chunksX,
                      v.chunksY, offset);
            return false;
        }
        if (!Finite(block + offset)) {
            LogPrintf(LOG_ERROR, "VisData: chunk %u of %u x %u has heights that are not numbers", i, v.chunksX,
                      v.chunksY);
            return false;
        }
    }
    return true;
}

}  // namespace

MapVisData* MapVisDataImport(const MapParams& params, unsigned dataLength, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    if (!data || dataLength < HEADER_BYTES || memcmp(p, MAGIC, 4) || LeGet32(p + 4) != VERSION) {
        LogPrintf(LOG_ERROR, "VisData: the chunk (%u bytes) is not one of version 0", dataLength);
        return nullptr;
    }
    if (LeGet32(p + 12) > dataLength - HEADER_BYTES) {
        LogPrintf(LOG_ERROR, "VisData: the block of %u bytes runs past the chunk's %u", LeGet32(p + 12),
                  dataLength - HEADER_BYTES);
        return nullptr;
    }
    const float margin = MsGetF32(p + 8);
    if (!std::isfinite(margin)) {
        LogPrintf(LOG_ERROR, "VisData: the cell margin is not a number");
        return nullptr;
    }
    MapVisData* visData = new MapVisData;
    visData->chunksX = ChunksAcross(params.x0, params.x1);
    visData->chunksY = ChunksAcross(params.y0, params.y1);
    visData->heights.Assign(p + HEADER_BYTES, LeGet32(p + 12));
    if (!CheckBlock(*visData)) {
        MapVisDataDestroy(visData);
        return nullptr;
    }
    MapVisSetCellMargin(margin);
    return visData;
}

void MapVisDataApplyChunk(const MapVisData* visData, unsigned chunkX, unsigned chunkY, MapVisHeight cells[]) {
    ASSERT(visData && cells);
    if (chunkX >= visData->chunksX || chunkY >= visData->chunksY)
        return;
    const uint8_t* block = visData->heights.Ptr();
    const int32_t offset = (int32_t)LeGet32(block + 4 * (chunkX + visData->chunksX * chunkY));
    if (offset == NO_RECORD)
        return;
    // The import checked every record.
    ASSERT_TEXT(offset >= 0 && (unsigned)offset < visData->heights.Count(), "offset < visData->heights.Count()");
    const bool whole = Decode(block + offset, visData->heights.Term(), cells);
    ASSERT_TEXT(whole, "height == heightTerm");
}

void MapVisDataDestroy(MapVisData* visData) {
    delete visData;
}
