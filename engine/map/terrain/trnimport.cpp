// The import of bloated terrain data: one step per section, each inside its
// share of the load progress.
#include <bit>
#include <cmath>
#include <cwchar>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnprefs.h"

namespace {

const uint64_t SECTION_HEAD_BYTES = 5;  // tag and length

// The header's values, kept until the data is known to be long enough.
struct TrnHeader {
    TrnCoord dims;
    float radius;
    float elevation;
    unsigned shade;
    float ambient;
    float diffuse;
};

struct ImportContext {
    const uint8_t* cursor;
    const uint8_t* end;
    TrnRect mapRect;
    unsigned createFlags;
    Terrain* terrain;
    float shine[4];  // normal scale, shine height, shine scale, shine strength
    TrnHeader header;
};

float GetFloat(const uint8_t* p) {
    return std::bit_cast<float>(LeGet32(p));
}

// The content of the next section, which must have the tag and exactly the
// given size; the cursor moves past it.
bool ReadSection(ImportContext* context, unsigned tag, uint64_t bytes, const uint8_t** content) {
    return MsChunkReadContent(MAP_STAGE_BLOAT, &context->cursor, context->end, tag, bytes, content);
}

bool StepMagic(ImportContext* context) {
    if (context->end - context->cursor < 8)
        return false;
    const bool ok = LeGet32(context->cursor) == TRN_MAGIC && LeGet32(context->cursor + 4) == TRN_VERSION;
    context->cursor += 8;
    return ok;
}

bool StepHeader(ImportContext* context) {
    const uint8_t* p;
    if (!ReadSection(context, TRN_SECTION_HEADER, TRN_HEADER_BYTES, &p))
        return false;
    TrnHeader& header = context->header;
    header.dims = {LeGet32(p), LeGet32(p + 4)};
    header.radius = GetFloat(p + 8);
    header.elevation = GetFloat(p + 12);
    header.shade = LeGet16(p + 16);
    header.ambient = GetFloat(p + 18);
    header.diffuse = GetFloat(p + 22);
    const TrnCoord dims = header.dims;
    // A product past 32 bits would pass a 32-bit check; an empty terrain is no map.
    if (!dims.x || !dims.y || dims.x % TRN_CHUNK_SIZE || dims.y % TRN_CHUNK_SIZE ||
        (uint64_t)dims.x * dims.y > TRN_MAX_TILES)
        return false;
    // Comparisons written to refuse NaN as well.
    return std::isfinite(header.radius) && header.radius >= 0 && header.elevation >= 0 &&
           header.elevation <= TRN_MAX_ELEVATION && std::isfinite(header.ambient) && std::isfinite(header.diffuse);
}

// The bytes the sections after the header take at the least for dims: the
// grids and records whose sizes the header fixes, each with its section head.
uint64_t MinimumDataBytes(TrnCoord dims) {
    const uint64_t chunks = (uint64_t)(dims.x / TRN_CHUNK_SIZE) * (dims.y / TRN_CHUNK_SIZE);
    const uint64_t cells = GRID_BLOCK_CELLS;
    const uint64_t sections[] = {
        chunks * cells * sizeof(float),               // heights
        chunks * cells,                                // tiles
        1, 1,                                          // tile types and their table: the counts
        (uint64_t)dims.x * dims.y / 4,                 // variation
        chunks * cells,                                // intensity
        chunks * (4 + TRN_SHADOW_MASK_BYTES),          // shadow records without their codes
        0,                                             // end
    };
    uint64_t bytes = 0;
    for (uint64_t content : sections)
        bytes += SECTION_HEAD_BYTES + content;
    return bytes;
}

// The grids are allocated only once the data is long enough to fill them.
bool StepAllocate(ImportContext* context) {
    const TrnHeader& header = context->header;
    if ((uint64_t)(context->end - context->cursor) < MinimumDataBytes(header.dims))
        return false;
    Terrain* terrain = TrnAlloc(header.dims, context->createFlags, context->mapRect);
    context->terrain = terrain;
    terrain->buildRadius = header.radius;
    terrain->update.SetBuildRadius(header.radius);
    TrnSetAmbient(terrain, header.ambient > 0.01f ? header.ambient : 0.01f);
    TrnSetLightElevation(terrain, header.elevation);
    TrnSetShadeColor(terrain, header.shade);
    TrnSetDiffuse(terrain, header.diffuse > 0.01f ? header.diffuse : 0.01f);
    return true;
}

// A grid stored chunk by chunk; every chunk is one block of the grid.
template <class T>
bool ReadGrid(ImportContext* context, unsigned tag, TBlockGrid<T>* grid) {
    const Terrain* terrain = context->terrain;
    const unsigned blockBytes = GRID_BLOCK_CELLS * sizeof(T);
    const uint8_t* p;
    if (!ReadSection(context, tag, (uint64_t)blockBytes * terrain->chunkDims.x * terrain->chunkDims.y, &p))
        return false;
    for (unsigned by = 0; by < terrain->chunkDims.y; ++by) {
        for (unsigned bx = 0; bx < terrain->chunkDims.x; ++bx, p += blockBytes) {
            T* block = grid->Block(bx, by);
            if constexpr (sizeof(T) == 1) {
                memcpy(block, p, blockBytes);
            } else {
                for (unsigned i = 0; i < GRID_BLOCK_CELLS; ++i) {
                    block[i] = std::bit_cast<T>(LeGet32(p + 4 * i));
                    // Every bound and normal of the ground is worked out from these.
                    if (!std::isfinite(block[i])) {
                        LogPrintf(LOG_ERROR, "Terrain: height of chunk (%u, %u) is not a number", bx, by);
                        return false;
                    }
                }
            }
        }
    }
    TrnFillGridEdges(grid, terrain->dims);
    return true;
}

bool StepHeights(ImportContext* context) {
    if (!ReadGrid(context, TRN_SECTION_HEIGHTS, &context->terrain->mapMgr.heights))
        return false;
    const TrnCoord chunks = context->terrain->chunkDims;
    TrnComputeChunkRanges(context->terrain, {0, 0, chunks.x, chunks.y});
    return true;
}

bool StepTiles(ImportContext* context) {
    return ReadGrid(context, TRN_SECTION_TILES, &context->terrain->mapMgr.tiles);
}

// A byte count, then that many bytes.
bool ReadList(ImportContext* context, unsigned tag, const uint8_t** values, unsigned* count) {
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &context->cursor, context->end, tag, &length) || !length ||
        length != 1u + *context->cursor)
        return false;
    *count = *context->cursor;
    *values = context->cursor + 1;
    context->cursor += length;
    return true;
}

bool StepTileTypes(ImportContext* context) {
    ITerrain::MapMgr& maps = context->terrain->mapMgr;
    const uint8_t* values;
    unsigned count;
    if (!ReadList(context, TRN_SECTION_TILE_TYPES, &values, &count))
        return false;
    maps.tileTypes.Assign(values, count);
    // Every painted texture index must name an entry of the tables.
    for (TBlockGridIter<uint8_t> it(&maps.tiles, 0, 0, maps.dims.x + 1, maps.dims.y + 1); it.Valid(); it.Next()) {
        if (*it.Cell() >= count)
            return false;
    }
    return true;
}

bool StepTileTypeTable(ImportContext* context) {
    ITerrain::MapMgr& maps = context->terrain->mapMgr;
    const uint8_t* values;
    unsigned count;
    if (!ReadList(context, TRN_SECTION_TILE_TYPE_TABLE, &values, &count) || count != maps.GetTileCount())
        return false;
    maps.tileTypeTable.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i)
        maps.tileTypeTable[i] = values[i] & 0x7f;
    return true;
}

// Blocks of 32 x 32 tiles, 8 bytes a row, become rows of dims.x / 4 bytes.
bool StepVariation(ImportContext* context) {
    const Terrain* terrain = context->terrain;
    ITerrain::MapMgr& maps = context->terrain->mapMgr;
    const unsigned rowBytes = TRN_CHUNK_SIZE / 4;
    const uint8_t* p;
    if (!ReadSection(context, TRN_SECTION_VARIATION, (uint64_t)terrain->dims.x * terrain->dims.y / 4, &p))
        return false;
    const unsigned stride = terrain->dims.x / 4;
    for (unsigned by = 0; by < terrain->chunkDims.y; ++by) {
        for (unsigned bx = 0; bx < terrain->chunkDims.x; ++bx) {
            for (unsigned row = 0; row < TRN_CHUNK_SIZE; ++row, p += rowBytes)
                memcpy(&maps.variation[(by * TRN_CHUNK_SIZE + row) * stride + bx * rowBytes], p, rowBytes);
        }
    }
    return true;
}

bool StepIntensity(ImportContext* context) {
    return ReadGrid(context, TRN_SECTION_INTENSITY, &context->terrain->mapMgr.intensity);
}

// Every record (length, code, mask) is checked against the section before it is read.
bool StepShadows(ImportContext* context) {
    ITerrain::MapMgr& maps = context->terrain->mapMgr;
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &context->cursor, context->end, TRN_SECTION_SHADOWS, &length))
        return false;
    const uint8_t* p = context->cursor;
    const uint8_t* end = p + length;
    context->cursor = end;
    const unsigned chunks = maps.shadows.Count();
    const uint64_t records = (uint64_t)chunks * (4 + TRN_SHADOW_MASK_BYTES);
    if (length < records)
        return false;
    maps.m_shadowData.SetAlloc((unsigned)(length - records), 0);
    for (ITerrain::ShadowRecord& record : maps.shadows) {
        if (end - p < 4)
            return false;
        const unsigned bytes = LeGet32(p);
        p += 4;
        if ((uint64_t)bytes + TRN_SHADOW_MASK_BYTES > (uint64_t)(end - p))
            return false;
        record.length = bytes;
        record.offset = maps.m_shadowData.Append(p, bytes);
        p += bytes;
        memcpy(record.mask, p, TRN_SHADOW_MASK_BYTES);
        p += TRN_SHADOW_MASK_BYTES;
    }
    return p == end;
}

bool StepShine(ImportContext* context) {
    const uint8_t* start = context->cursor;
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &context->cursor, context->end, TRN_SECTION_SHINE, &length)) {
        context->cursor = start;
        return true;
    }
    if (length != TRN_SHINE_BYTES)
        return false;
    for (unsigned i = 0; i < 4; ++i)
        context->shine[i] = GetFloat(context->cursor + 1 + 4 * i);
    context->cursor += length;
    return true;
}

bool StepEnd(ImportContext* context) {
    const uint8_t* p;
    return ReadSection(context, TRN_SECTION_END, 0, &p);
}

// The shares add up to the whole range of the import.
const TrnStep<ImportContext> IMPORT_STEPS[] = {
    {0.04f, StepMagic},      {0.05f, StepHeader},    {0.05f, StepAllocate},      {0.10f, StepHeights},       {0.10f, StepTiles},
    {0.10f, StepTileTypes},  {0.10f, StepTileTypeTable}, {0.10f, StepVariation}, {0.12f, StepIntensity},
    {0.12f, StepShadows},    {0.04f, StepShine},     {0.08f, StepEnd},
};
static_assert(sizeof(IMPORT_STEPS) / sizeof(IMPORT_STEPS[0]) == 12);

// The texture names that travel with the data, the shine texture's first when the flags say so.
void TakeDependencies(ImportContext* context, const wchar_t* deps) {
    Terrain* terrain = context->terrain;
    const float* shine = context->shine;
    if (context->createFlags & TRN_CREATE_SHINE_TEXTURE) {
        TrnSetShiny(terrain, deps, shine[3], shine[2], shine[0], shine[1]);
        if (*deps)  // an empty list has no name to step over
            deps += wcslen(deps) + 1;
    }
    unsigned count = 0;
    for (const wchar_t* name = deps; *name; name += wcslen(name) + 1)
        ++count;
    TrnSetTextureFiles(terrain, count, deps);
}

}  // namespace

Terrain* TrnImport(const TrnRect& mapRect, unsigned createFlags, unsigned bloatDataLength, const void* bloatData,
                   const wchar_t* deps, MsProgress* progress) {
    ASSERT(bloatDataLength);
    ASSERT(bloatData);
    ASSERT(deps);
    ASSERT(progress);
    ImportContext context = {};
    context.cursor = (const uint8_t*)bloatData;
    context.end = context.cursor + bloatDataLength;
    context.mapRect = mapRect;
    context.createFlags = createFlags;
    context.shine[0] = 1.0f;  // the texturing's defaults: normal scale 1, no shine
    if (!TrnRunSteps(IMPORT_STEPS, &context, progress)) {
        if (context.terrain)
            TrnDestroy(context.terrain);
        LogPrintf(LOG_ERROR, "Terrain: Failed to import data.");
        return nullptr;
    }
    TakeDependencies(&context, deps);
    TrnPrefsApply(context.terrain);
    return context.terrain;
}
