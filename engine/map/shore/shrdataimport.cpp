// The shore chunk, in its loaded form whatever the map's stage: "ROHS",
// version 3, the chain count, the chains, and the end section (tag 255 and
// a length whose payload lies inside the chunk). A chain: flags (bit 0 a
// loop), height offset, inner alpha (0..1), wave frequency, the point count,
// the points (x, y f32) and the index of its texture among the part's names.
#include <cmath>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"
#include "engine/map/shore/shrint.h"

namespace {

const uint32_t MAGIC = 0x53484F52;  // "ROHS"
const uint32_t VERSION = 3;
const unsigned CHAIN_HEAD_BYTES = 20, TEXTURE_INDEX_BYTES = 4;
const unsigned TAG_END = 255;
const uint32_t FLAG_LOOP = 0x1;

// The index-th name of the list, or null past its end.
const wchar_t* Name(const wchar_t* names, uint32_t index) {
    for (; names && *names; names += StrLen(names) + 1)
        if (!index--)
            return names;
    return nullptr;
}

bool Chain(MapShore* part, const uint8_t** cursor, const uint8_t* end, const wchar_t* names) {
    const uint8_t* p = *cursor;
    if ((size_t)(end - p) < CHAIN_HEAD_BYTES)
        return false;
    ShoreChain* chain = new ShoreChain;
    part->chains.Add(chain);
    chain->loop = LeGet32(p) & FLAG_LOOP;
    chain->heightOffset = MsGetF32(p + 4);
    chain->innerAlpha = MsGetF32(p + 8);
    chain->waveFrequency = MsGetF32(p + 12);
    const uint32_t count = LeGet32(p + 16);
    p += CHAIN_HEAD_BYTES;
    if (!(chain->innerAlpha >= 0 && chain->innerAlpha <= 1) || (size_t)(end - p) / 8 < count ||
        (size_t)(end - p) - (size_t)count * 8 < TEXTURE_INDEX_BYTES)
        return false;
    // A strip needs a segment: its normal and its width come from two points.
    if (count < 2) {
        LogPrintf(LOG_ERROR, "Shore: chain %u has %u points", part->chains.Count() - 1, count);
        return false;
    }
    bool finite = std::isfinite(chain->heightOffset) && std::isfinite(chain->waveFrequency);
    chain->points.SetCountExact(2 * count);
    float* b = chain->bounds;
    b[0] = b[1] = INFINITY;
    b[2] = b[3] = -INFINITY;
    for (uint32_t i = 0; i < count; ++i, p += 8) {
        const float x = MsGetF32(p), y = MsGetF32(p + 4);
        finite &= std::isfinite(x) && std::isfinite(y);
        chain->points[2 * i] = x;
        chain->points[2 * i + 1] = y;
        b[0] = std::fmin(b[0], x), b[1] = std::fmin(b[1], y), b[2] = std::fmax(b[2], x), b[3] = std::fmax(b[3], y);
    }
    const uint32_t index = LeGet32(p);
    p += TEXTURE_INDEX_BYTES;
    const wchar_t* texture = Name(names, index);
    if (!texture) {
        LogPrintf(LOG_ERROR, "Shore: chain %u names texture %u, past the part's names", part->chains.Count() - 1,
                  index);
        return false;
    }
    if (!finite) {
        LogPrintf(LOG_ERROR, "Shore: chain %u holds a value that is not a number", part->chains.Count() - 1);
        return false;
    }
    chain->texture.Assign(texture, StrLen(texture) + 1);
    *cursor = p;
    return true;
}

}  // namespace

MapShore* ShoreLoad(const float rect[4], unsigned dataLength, const void* data, const wchar_t* names) {
    ASSERT_TEXT(!dataLength || data, "!bloatDataLength || bloatData");
    const uint8_t* p = (const uint8_t*)data;
    const uint8_t* end = p + dataLength;
    if (!MsChunkReadSignature(&p, end, MAGIC, VERSION) || end - p < 4)
        return nullptr;
    const uint32_t count = LeGet32(p);
    p += 4;
    MapShore* part = IShoreCreate(rect);
    if (count > (size_t)(end - p) / CHAIN_HEAD_BYTES) {
        ShoreDestroy(part);
        return nullptr;
    }
    part->chains.ReserveExtra(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!Chain(part, &p, end, names)) {
            ShoreDestroy(part);
            return nullptr;
        }
    }
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &p, end, TAG_END, &length)) {
        ShoreDestroy(part);
        return nullptr;
    }
    return part;
}
