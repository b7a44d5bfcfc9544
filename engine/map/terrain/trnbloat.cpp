// The expansion of stripped terrain data into the bloated form: the heights
// are decoded, the intensities computed anew, the rest checked and copied.
#include <bit>
#include <cmath>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/trnbitstore.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlight.h"

namespace {

// The 4-byte packed word, then five single bytes.
const unsigned PACKED_HEADER_BYTES = 9;
const unsigned PACKED_MARK = 2;  // bits 6-7 of the packed word
const unsigned PACKED_FIELD_MAX = 255;
const float ELEVATION_SCALE = 282.74334716796875f;  // over ELEVATION_DIVISOR: code 254 is pi / 2
const float ELEVATION_DIVISOR = 45720;
const unsigned SHADOW_RECORD_MIN = 4 + TRN_SHADOW_MASK_BYTES;

// State that the steps of one run share. StepHeader fills dims and elevation and StepHeights fills
// heightsAt; later steps read them, so the order in BLOAT_STEPS matters. heightsAt is an offset,
// not a pointer, because out may move its storage as it grows.
struct BloatContext {
    const uint8_t* cursor;
    const uint8_t* end;
    TrnRect mapRect;
    TArray<uint8_t>* out;
    TrnCoord dims;
    float elevation;
    unsigned heightsAt;  // where the decoded heights start in out
};

// Needs the cursor at or before end. Past it the difference would turn into a huge count, and the
// size checks built on it would pass.
unsigned Left(const BloatContext* context) {
    return (unsigned)(context->end - context->cursor);
}

bool ReadTag(BloatContext* context, unsigned tag) {
    return MsChunkRead(MAP_STAGE_STRIP, &context->cursor, context->end, tag, nullptr);
}

// A bloated section whose length is patched in by EndSection.
unsigned BeginSection(BloatContext* context, unsigned tag) {
    unsigned lengthOffset;
    MsChunkWrite(MAP_STAGE_BLOAT, tag, 0, &lengthOffset, context->out);
    return lengthOffset;
}

// Gets no byte count, only the offset of the length field, so call it once the section's payload
// is complete and before another section begins.
void EndSection(BloatContext* context, unsigned lengthOffset) {
    MsChunkPatchLength(MAP_STAGE_BLOAT, lengthOffset, context->out);
}

void PutFloat(TArray<uint8_t>* out, float value) {
    // Taken before the array grows, while Ptr() is asked for afterwards, since growing may move
    // the storage.
    const unsigned at = out->Count();
    out->SetCount(at + 4);
    LePut32(out->Ptr() + at, std::bit_cast<uint32_t>(value));
}

void PutU32(TArray<uint8_t>* out, unsigned value) {
    const unsigned at = out->Count();
    out->SetCount(at + 4);
    LePut32(out->Ptr() + at, value);
}

bool StepMagic(BloatContext* context) {
    // The size test comes first, so neither word is read past the end.
    if (Left(context) < 8 || LeGet32(context->cursor) != TRN_MAGIC || LeGet32(context->cursor + 4) != TRN_VERSION)
        return false;
    context->out->Append(context->cursor, 8);
    context->cursor += 8;
    return true;
}

// Unpacks a 32-bit word, with the radius in bits 0-5, the mark in 6-7, the tile size in 8-15 and
// the two map sizes above, then five single bytes. The bloated payload takes 26 bytes: the sizes
// as integers, two bytes as they are, the rest as floats.
bool StepHeader(BloatContext* context) {
    if (!ReadTag(context, TRN_SECTION_HEADER) || Left(context) < PACKED_HEADER_BYTES)
        return false;
    const uint8_t* p = context->cursor;
    context->cursor += PACKED_HEADER_BYTES;
    const unsigned word = LeGet32(p);
    const unsigned radius = word & 0x3F;
    const unsigned tileSize = word >> 8 & 0xFF;
    const unsigned fieldY = word >> 16 & 0xFF;
    const unsigned fieldX = word >> 24;
    if ((word >> 6 & 3) != PACKED_MARK || tileSize != (unsigned)TRN_XY_DIST)
        return false;
    // Field value 255 stands for 8192 tiles across or none down: no real map has either.
    if (fieldX == PACKED_FIELD_MAX || fieldY == PACKED_FIELD_MAX)
        return false;
    // The fields hold the chunk count less one, so a map has at least one chunk a side: with
    // 32-tile chunks, fieldX 7 gives 256 tiles.
    const TrnCoord dims = {(fieldX + 1) * TRN_CHUNK_SIZE, (fieldY + 1) * TRN_CHUNK_SIZE};
    if ((uint64_t)dims.x * dims.y > TRN_MAX_TILES)
        return false;
    // The data must be for this map.
    const TrnRect& rect = context->mapRect;
    // The comparison is exact, with no tolerance: the rectangle's sides must equal the decoded
    // size.
    if ((float)dims.x * TRN_XY_DIST != rect.x1 - rect.x0 || (float)dims.y * TRN_XY_DIST != rect.y1 - rect.y0) {
        LogPrintf(LOG_ERROR, "Terrain: %u x %u tiles do not fit the map rectangle %g x %g", dims.x, dims.y,
                  rect.x1 - rect.x0, rect.y1 - rect.y0);
        return false;
    }
    // Set only after the size has passed its checks, as later steps size their reads and writes
    // from it.
    context->dims = dims;
    // Code 127 gives 127 * 282.7433 / 45720, about 0.785 or pi / 4.
    context->elevation = (float)p[4] * ELEVATION_SCALE / ELEVATION_DIVISOR;
    const unsigned at = BeginSection(context, TRN_SECTION_HEADER);
    PutU32(context->out, dims.x);
    PutU32(context->out, dims.y);
    PutFloat(context->out, (float)radius * TRN_CHUNK_DIST);
    PutFloat(context->out, context->elevation);
    context->out->Append(p + 5, 2);
    // Maps a byte to the range 0 to 2: 51 gives 0.4 and 255 gives 2.
    PutFloat(context->out, (float)p[7] * 2 / 255);
    PutFloat(context->out, (float)p[8] * 2 / 255);
    EndSection(context, at);
    return true;
}

bool StepHeights(BloatContext* context) {
    if (!ReadTag(context, TRN_SECTION_HEIGHTS))
        return false;
    const unsigned at = BeginSection(context, TRN_SECTION_HEIGHTS);
    context->heightsAt = context->out->Count();
    if (!TrnDecodeHeights(context->dims.x, context->dims.y, &context->cursor, context->end, context->out))
        return false;
    EndSection(context, at);
    return true;
}

// Both tests come before BeginSection, so a failure leaves out untouched. The cursor may have
// moved past the tag by then, so a caller that carries on after a failure must put it back, as
// StepShine does.
bool CopySection(BloatContext* context, unsigned tag, unsigned bytes) {
    if (!ReadTag(context, tag) || Left(context) < bytes)
        return false;
    const unsigned at = BeginSection(context, tag);
    context->out->Append(context->cursor, bytes);
    context->cursor += bytes;
    EndSection(context, at);
    return true;
}

bool StepTiles(BloatContext* context) {
    // One byte a tile.
    return CopySection(context, TRN_SECTION_TILES, context->dims.x * context->dims.y);
}

bool StepVariation(BloatContext* context) {
    // Two bits a tile. The sides are whole chunks, so the division leaves no remainder: 256 x 256
    // tiles take 16384 bytes.
    return CopySection(context, TRN_SECTION_VARIATION, context->dims.x * context->dims.y / 4);
}

// A packed list: an 8-bit count n, then (when n is not 0) a 3-bit width w
// and n values of w bits; it ends at a byte boundary.
bool PackedList(BloatContext* context, unsigned tag) {
    if (!ReadTag(context, tag) || Left(context) < 1)
        return false;
    const unsigned n = *context->cursor;
    if (!n) {
        ++context->cursor;  // nothing to write; the import refuses the data
        return true;
    }
    // Starts at the count again, so that ConsumedBytes covers the whole list; the 8 bits already
    // looked at are skipped.
    CTrnBitReader reader(context->cursor, Left(context));
    reader.Consume(8);
    const unsigned width = reader.Read(3);
    // The 11 leading bits and the width * n value bits, rounded up to bytes, hence 11 + 7 = 18.
    // Five values of 4 bits make 31 bits, and (20 + 18) / 8 gives 4 bytes.
    if (!width || Left(context) < (width * n + 18) / 8)
        return false;
    const unsigned at = BeginSection(context, tag);
    context->out->Add((uint8_t)n);
    for (unsigned i = 0; i < n; ++i)
        context->out->Add((uint8_t)reader.Read(width));
    context->cursor += reader.ConsumedBytes();
    EndSection(context, at);
    return true;
}

bool StepTileTypes(BloatContext* context) {
    return PackedList(context, TRN_SECTION_TILE_TYPES);
}

bool StepTileTypeTable(BloatContext* context) {
    return PackedList(context, TRN_SECTION_TILE_TYPE_TABLE);
}

// From the heights just written, chunk by chunk, into a row-major grid.
bool StepIntensity(BloatContext* context) {
    const TrnCoord dims = context->dims;
    TArray<float> heights;
    heights.SetCountExact(dims.x * dims.y);
    // Points into out, so the heights must be copied off before BeginSection below appends to out
    // and may move it.
    const uint8_t* p = context->out->Ptr() + context->heightsAt;
    for (unsigned cy = 0; cy < dims.y / TRN_CHUNK_SIZE; ++cy) {
        for (unsigned cx = 0; cx < dims.x / TRN_CHUNK_SIZE; ++cx) {
            for (unsigned row = 0; row < TRN_CHUNK_SIZE; ++row) {
                // Where this row of the chunk starts in the grid: with dims.x 64 and 32-tile
                // chunks, row 2 of chunk (1, 0) starts at 2 * 64 + 32 = 160. p just runs on, as
                // the heights lie in the order of these loops.
                float* out = &heights[(cy * TRN_CHUNK_SIZE + row) * dims.x + cx * TRN_CHUNK_SIZE];
                for (unsigned column = 0; column < TRN_CHUNK_SIZE; ++column, p += 4)
                    out[column] = std::bit_cast<float>(LeGet32(p));
            }
        }
    }
    // A unit vector without a y part: elevation 0 gives (1, 0, 0), and pi / 2 points it along z.
    const float lightDir[3] = {cosf(context->elevation), 0, sinf(context->elevation)};
    const unsigned at = BeginSection(context, TRN_SECTION_INTENSITY);
    TrnComputeIntensity(dims.x, dims.y, heights.Ptr(), lightDir, context->out);
    EndSection(context, at);
    return true;
}

// Each stripped record is checked against the end of the data before it is used.
bool StepShadows(BloatContext* context) {
    const unsigned chunks = (context->dims.x / TRN_CHUNK_SIZE) * (context->dims.y / TRN_CHUNK_SIZE);
    const uint8_t* start = context->cursor;
    const bool present = ReadTag(context, TRN_SECTION_SHADOWS);
    if (!present)
        context->cursor = start;
    const uint8_t* records = context->cursor;
    if (present) {
        for (unsigned i = 0; i < chunks; ++i) {
            if (Left(context) < SHADOW_RECORD_MIN)
                return false;
            // A record is this 4-byte length, a mask of fixed size, then as many further bytes as
            // the length says.
            const unsigned bytes = LeGet32(context->cursor);
            // Subtracting cannot wrap after the check above, whereas SHADOW_RECORD_MIN + bytes
            // could wrap for a huge length and pass.
            if (bytes > Left(context) - SHADOW_RECORD_MIN)
                return false;
            context->cursor += SHADOW_RECORD_MIN + bytes;
        }
    }
    const unsigned at = BeginSection(context, TRN_SECTION_SHADOWS);
    if (present) {
        // The walk above only measured the records; they go over unchanged in one piece.
        context->out->Append(records, (unsigned)(context->cursor - records));
    } else {
        const unsigned empty = context->out->Count();
        // One record for each chunk with length 0 and an all-zero mask, so the bloated form has a
        // shadow section either way.
        const unsigned bytes = chunks * SHADOW_RECORD_MIN;
        context->out->SetCount(empty + bytes);
        memset(context->out->Ptr() + empty, 0, bytes);
    }
    EndSection(context, at);
    return true;
}

// Optional: without it the cursor stays.
bool StepShine(BloatContext* context) {
    const uint8_t* start = context->cursor;
    // Fails on the tag or on too few bytes, in both cases before anything is written, so restoring
    // the cursor undoes the attempt.
    if (!CopySection(context, TRN_SECTION_SHINE, TRN_SHINE_BYTES))
        context->cursor = start;
    return true;
}

bool StepEnd(BloatContext* context) {
    if (!ReadTag(context, TRN_SECTION_END))
        return false;
    MsChunkWrite(MAP_STAGE_BLOAT, TRN_SECTION_END, 0, nullptr, context->out);
    return true;
}

// The order is that of the sections in the data: each step reads on from where the one before left
// the cursor. StepIntensity reads no input and needs only the elevation, the sizes and the decoded
// heights, so it must stay behind StepHeader and StepHeights.
const TrnStep<BloatContext> BLOAT_STEPS[] = {
    {0.04f, StepMagic},     {0.10f, StepHeader},        {0.10f, StepHeights},   {0.10f, StepTiles},
    {0.10f, StepTileTypes}, {0.10f, StepTileTypeTable}, {0.10f, StepVariation}, {0.10f, StepIntensity},
    {0.10f, StepShadows},   {0.04f, StepShine},         {0.04f, StepEnd},
};
static_assert(sizeof(BLOAT_STEPS) / sizeof(BLOAT_STEPS[0]) == 11);

}  // namespace

// Appends to buffer without clearing it first. When it returns false the buffer may hold the
// sections finished so far and a begun one whose length is still 0, so the caller must not use the
// result.
bool TrnBloat(const TrnRect& mapRect, unsigned stripDataLength, const void* stripData, MsProgress* progress,
              TArray<uint8_t>* buffer) {
    ASSERT(!stripDataLength || stripData);
    ASSERT(buffer);
    ASSERT(progress);
    BloatContext context = {};
    context.cursor = (const uint8_t*)stripData;
    context.end = context.cursor + stripDataLength;
    context.mapRect = mapRect;
    context.out = buffer;
    return TrnRunSteps(BLOAT_STEPS, &context, progress);
}
