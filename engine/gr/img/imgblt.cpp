/*
 * Converts a rectangle, or whole levels, of a mip chain from one pixel format to another, in one
 * pass or in two through an ARGB 8888 scratch buffer. Both paths drop palettes their formats do
 * not use, pick the routines, set up row pitches, walk the levels upwards and then free what the
 * passes own. The rectangle path converts a level only while source and destination blocks line
 * up. Whatever is left is filtered from the destination's own level above, so that level has to be
 * finished first.
 */
#include "engine/gr/img/imgblt.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgpal.h"

namespace {

// What the blit needs of a format.
struct BltFormat {
    Coord2u block;
    unsigned bitCount;
    unsigned blockBytes;
};

// A block's bytes are bits per pixel times pixels over 8: a 4-bit format with 4x4 blocks gives 4 *
// 16 / 8 = 8, a 32-bit one with 1x1 blocks gives 4.
BltFormat GetBltFormat(EGrFormat format) {
    BltFormat f;
    f.block = ImgCalcBlockSize(format);
    f.bitCount = ImgFmtGetBitCount(format);
    f.blockBytes = f.bitCount * f.block.x * f.block.y / 8;
    return f;
}

// Row pitches by level: the caller's, or the packed pitches of the levels a
// call touches. The sizes come from callers' images, so the products are
// checked before they are trusted.
class CPitches {
public:
    // With a caller's table nothing is computed and operator[] reads it by absolute level.
    // Otherwise only first .. end - 1 are filled, and asking for a level outside that range would
    // read a wrong or unset entry.
    CPitches(const unsigned given[], const BltFormat& f, unsigned width, unsigned first, unsigned end)
        : m_given(given), m_first(first) {
        ASSERT(end - first <= MAX_LEVEL_COUNT);
        for (unsigned level = first; !given && level < end; ++level) {
            const uint64_t w = ImgCalcLevelDims(Coord2u(width, 1), level).x;
            // Bytes in a row of blocks, not a row of pixels, with the width rounded up to whole
            // blocks: width 2 at 4 bits in 4x4 blocks gives 4 * 4 * 4 / 8 = 8.
            const uint64_t pitch = (w + f.block.x - 1) / f.block.x * f.block.x * f.block.y * f.bitCount / 8;
            ASSERT(pitch <= UINT32_MAX);
            m_packed[level - first] = (unsigned)pitch;
        }
    }
    unsigned operator[](unsigned level) const { return m_given ? m_given[level] : m_packed[level - m_first]; }

private:
    const unsigned* m_given;
    unsigned m_first;
    unsigned m_packed[MAX_LEVEL_COUNT];
};

// The ARGB 8888 intermediate of two passes, room for whole 4x4 blocks.
uint8_t* AllocScratch(Coord2u size) {
    // Widened to 64 bits before the + 3, so a side near the 32-bit limit cannot wrap to a small
    // size. A 5x3 area takes 8 * 4 * 4 = 128 bytes.
    const uint64_t bytes = ((uint64_t)size.x + 3) / 4 * 4 * (((uint64_t)size.y + 3) / 4 * 4) * 4;
    ASSERT(bytes <= MAX_ALLOC);
    return (uint8_t*)ALLOC((size_t)bytes);
}

unsigned ScratchPitch(unsigned width) { return (width + 3) / 4 * 4 * 4; }

// One routine, or two through the scratch buffer.
struct Passes {
    // When one routine does the whole conversion, two and scratch are null. The palettes are
    // borrowed from the caller, while scratch and inverse belong to this struct; it has no
    // destructor, so EndPasses must free them.
    const CImgBltNode* one;
    const CImgBltNode* two;
    uint8_t* scratch;
    const unsigned* destPalette;
    const uint8_t* inverse;
    const unsigned* sourcePalette;

    void Run(void* dest, unsigned destPitch, const void* source, unsigned sourcePitch, Coord2u size) const {
        if (!two) {
            one->Blt(dest, destPalette, inverse, destPitch, source, sourcePalette, sourcePitch, &size);
            return;
        }
        // The pitch follows this call's width, not the width the buffer was allocated for. Smaller
        // levels therefore pack tightly into the same memory, and each call overwrites the pixels
        // of the one before.
        const unsigned pitch = ScratchPitch(size.x);
        // The ARGB pixels in the middle have no palette, so the first routine gets only the
        // source's and the second only the destination's with its inverse.
        one->Blt(scratch, nullptr, nullptr, pitch, source, sourcePalette, sourcePitch, &size);
        two->Blt(dest, destPalette, inverse, destPitch, scratch, nullptr, pitch, &size);
    }
};

// Palettes count only for paletted formats; then they are required.
const unsigned* CheckPalettes(const unsigned** destPalette, EGrFormat destFormat, const unsigned** sourcePalette,
                              EGrFormat sourceFormat) {
    // Clearing the pointer of a non-paletted format also steers the choice of routine: StartPasses
    // compares the two pointers, and two nulls count as the same palette, so a same-format copy
    // still looks for a direct routine first.
    if (ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)
        ASSERT(*destPalette);
    else
        *destPalette = nullptr;
    if (ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)
        ASSERT(*sourcePalette);
    else
        *sourcePalette = nullptr;
    return *destPalette;
}

void StartPasses(Passes* passes, EGrFormat destFormat, const unsigned* destPalette, EGrFormat sourceFormat,
                 const unsigned* sourcePalette, unsigned bltFlags, Coord2u scratchSize) {
    // Palettes are compared by address. Two tables with equal colours at different addresses count
    // as different, and an unblended copy between them takes two passes.
    ImgBltFind(destFormat, sourceFormat, bltFlags, destPalette == sourcePalette, &passes->one, &passes->two);
    passes->scratch = passes->two ? AllocScratch(scratchSize) : nullptr;
    passes->destPalette = destPalette;
    passes->inverse = destPalette ? ImgPalCreateInverse(destPalette) : nullptr;
    passes->sourcePalette = sourcePalette;
}

// Ends what StartPasses began and must run once for each start, after the last Run. The count is
// optional and reports 1 or 2 passes.
void EndPasses(Passes* passes, unsigned* count) {
    if (passes->inverse)
        ImgPalFreeInverse((uint8_t*)passes->inverse);
    if (passes->scratch)
        FREE(passes->scratch);
    if (count)
        *count = passes->two ? 2 : 1;
}

uint64_t DivUp(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit; }

// One axis of a blit, in level-0 pixels: the destination rectangle and the
// source start. At level L a block of either image spans block << L level-0
// pixels, so every start and end of that level is an exact quotient of these.
struct BltAxis {
    uint64_t destStart;
    uint64_t destEnd;
    uint64_t sourceStart;
    unsigned destBlock;
    unsigned sourceBlock;

    uint64_t DestUnit(unsigned level) const { return (uint64_t)destBlock << level; }
    uint64_t StartDown(unsigned level) const { return destStart / DestUnit(level); }
    uint64_t InnerEnd(unsigned level) const { return destEnd / DestUnit(level); }
    uint64_t OuterEnd(unsigned level) const { return DivUp(destEnd, DestUnit(level)); }

    // The first whole blocks of both images that line up with each other.
    void FirstWhole(unsigned level, uint64_t* dest, uint64_t* source) const {
        // Example with destBlock 4, sourceBlock 1, level 1, destStart 4 and sourceStart 12: the
        // units are 8 and 2, dest is 4 / 8 rounded up = 1, and source is (12 + 8 - 4) / 2 = 8.
        // Both then lie 4 level-0 pixels past their starts.
        const uint64_t dUnit = DestUnit(level), sUnit = (uint64_t)sourceBlock << level;
        *dest = DivUp(destStart, dUnit);
        *source = DivUp(sourceStart, sUnit);
        // The larger block decides where whole blocks begin; the start in the smaller block is
        // derived from it, so both sides skip the same number of pixels. With equal blocks,
        // rounding both up already agrees when StaysAligned holds.
        if (sourceBlock < destBlock)
            *source = (sourceStart + *dest * dUnit - destStart) / sUnit;
        else if (destBlock < sourceBlock)
            *dest = (destStart + *source * sUnit - sourceStart) / dUnit;
    }

    // Whether the level still has a start inside the rectangle at the same
    // offset, in the smaller block, on both sides.
    bool StaysAligned(unsigned level) const {
        // With 4-pixel blocks on both sides, starts 4 and 12 still agree at level 1 (unit 8, both
        // leave 4), but starts 0 and 4 do not. The unit doubles with each level, so an offset that
        // has stopped matching never matches again.
        const uint64_t unit = (uint64_t)(destBlock < sourceBlock ? destBlock : sourceBlock) << level;
        return StartDown(level) < InnerEnd(level) && destStart % unit == sourceStart % unit;
    }
};

// Rebuilds rect (in blocks) of level `level` from the level above.
void RebuildRect(void* const destBits[], EGrFormat destFormat, Coord2u destDims, unsigned abovePitch,
                 unsigned pitch, Coord2u blockDims, unsigned bytesPerBlock, const ImgBltRect& rect, unsigned level) {
    ASSERT(MathIsPow2(destDims.x));
    ASSERT(MathIsPow2(destDims.y));
    ASSERT(rect.x1 > rect.x0);
    ASSERT(rect.y1 > rect.y0);
    ASSERT(level);
    const Coord2u above = ImgCalcLevelDims(destDims, level - 1);
    // Each block of this level is filtered from a 2x2 group of blocks above, so the start and size
    // of the source area are doubled, then turned into pixels.
    const uint64_t x = 2 * (uint64_t)rect.x0 * blockDims.x, y = 2 * (uint64_t)rect.y0 * blockDims.y;
    ASSERT(x < above.x);
    ASSERT(y < above.y);
    uint64_t cx = 2 * (uint64_t)(rect.x1 - rect.x0) * blockDims.x;
    uint64_t cy = 2 * (uint64_t)(rect.y1 - rect.y0) * blockDims.y;
    // The doubled area can reach past the level above when that level is only one block wide: a
    // 4-pixel level with 4x4 blocks gives cx = 2 * 4 = 8, cut to 4.
    if (cx > above.x - x)
        cx = above.x - x;
    if (cy > above.y - y)
        cy = above.y - y;
    // Offset pointers with the images' real pitches present the area as a small two-level image:
    // entry 0 is read from the level above and entry 1 is the level to fill.
    void* const levels[2] = {
        (uint8_t*)destBits[level - 1] + 2 * (size_t)rect.x0 * bytesPerBlock + 2 * (size_t)rect.y0 * abovePitch,
        (uint8_t*)destBits[level] + (size_t)rect.x0 * bytesPerBlock + (size_t)rect.y0 * pitch};
    const unsigned pitches[2] = {abovePitch, pitch};
    ImgMipGenerate(levels, destFormat, Coord2u((unsigned)cx, (unsigned)cy), pitches, 1, 2);
}

void RebuildIfAny(void* const destBits[], EGrFormat destFormat, Coord2u destDims, const CPitches& destPitches,
                  const BltFormat& f, uint64_t x0, uint64_t y0, uint64_t x1, uint64_t y1, unsigned level) {
    // Empty strips are normal around a converted area whose edge falls on a block boundary, and
    // RebuildRect asserts that its rectangle is not empty.
    if (x1 <= x0 || y1 <= y0)
        return;
    const ImgBltRect rect = {(unsigned)x0, (unsigned)y0, (unsigned)x1, (unsigned)y1};
    RebuildRect(destBits, destFormat, destDims, destPitches[level - 1], destPitches[level], f.block, f.blockBytes,
                rect, level);
}

}  // namespace

void ImgBltFind(EGrFormat destFormat, EGrFormat sourceFormat, unsigned bltFlags, bool samePalette,
                const CImgBltNode** passOne, const CImgBltNode** passTwo) {
    *passTwo = nullptr;
    // A direct routine is tried first, except for an unblended copy between different palettes,
    // where equal indices may mean different colours. If none is found, the route through ARGB
    // 8888 is used; bltFlags go only to its second routine, the one that writes the real
    // destination.
    if (destFormat != sourceFormat || samePalette || (bltFlags & GR_BLT_BLEND)) {
        *passOne = ImgBltFindNode(destFormat, sourceFormat, bltFlags);
        if (*passOne)
            return;
    }
    // Also a paletted copy between different palettes: through the colours.
    *passOne = ImgBltFindNode(GR_FORMAT_ARGB8888, sourceFormat, 0);
    *passTwo = ImgBltFindNode(destFormat, GR_FORMAT_ARGB8888, bltFlags);
    ASSERT(*passOne);
    ASSERT(*passTwo);
}

void ImgBltLevelRect(void* const destBits[], EGrFormat destFormat, Coord2u destDims, const unsigned destPitches[],
                     Coord2u blockDims, unsigned bytesPerBlock, const ImgBltRect& rect, unsigned level) {
    // Checked before the call because destPitches[level - 1] is read there. The caller must supply
    // the pitch table here, since no packed pitches are worked out, and rect counts blocks of this
    // level.
    ASSERT(level);
    RebuildRect(destBits, destFormat, destDims, destPitches[level - 1], destPitches[level], blockDims, bytesPerBlock,
                rect, level);
}

void ImgBlt(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat, Coord2u destPos,
            Coord2u destDims, const unsigned destPitches[], const void* const sourceBits[],
            const unsigned* sourcePalette, EGrFormat sourceFormat, const ImgBltRect& sourceRect,
            Coord2u sourceDims, const unsigned sourcePitches[], unsigned levels, unsigned bltFlags,
            unsigned* passes) {
    ImgBltRun(destBits, destPalette, destFormat, destPos, destDims, destPitches, sourceBits, sourcePalette,
              sourceFormat, sourceRect, sourceDims, sourcePitches, 0, levels, bltFlags, passes);
}

// Handles levels firstLevel .. firstLevel + levels - 1, with destPos and sourceRect in level-0
// pixels. When firstLevel is above 0, the destination's level before it must already hold its
// final pixels, because rebuilding may read it.
void ImgBltRun(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat, Coord2u destPos,
               Coord2u destDims, const unsigned destPitches[], const void* const sourceBits[],
               const unsigned* sourcePalette, EGrFormat sourceFormat, const ImgBltRect& sourceRect,
               Coord2u sourceDims, const unsigned sourcePitches[], unsigned firstLevel, unsigned levels,
               unsigned bltFlags, unsigned* passes) {
    CheckPalettes(&destPalette, destFormat, &sourcePalette, sourceFormat);
    ASSERT(MathIsPow2(destDims.x));
    ASSERT(MathIsPow2(destDims.y));
    ASSERT(MathIsPow2(sourceDims.x));
    ASSERT(MathIsPow2(sourceDims.y));
    ASSERT(destPos.x <= destDims.x);
    ASSERT(destPos.y <= destDims.y);
    ASSERT(sourceRect.x0 <= sourceDims.x);
    ASSERT(sourceRect.y0 <= sourceDims.y);
    ASSERT(sourceRect.x1 >= sourceRect.x0);
    ASSERT(sourceRect.y1 >= sourceRect.y0);
    // At most one part of the destination's pixels may be kept, and the format must actually have
    // that part.
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || !(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA));
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || (ImgFmtClassify(destFormat) & IMG_FMT_COLOR));
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA) || (ImgFmtClassify(destFormat) & IMG_FMT_ALPHA));

    const BltFormat dest = GetBltFormat(destFormat), source = GetBltFormat(sourceFormat);
    // Block sides are taken to be powers of two, so side - 1 masks the remainder: side 4 gives
    // mask 3, and side 1 gives 0, which accepts every position.
    const unsigned destBlockMaskX = dest.block.x - 1, destBlockMaskY = dest.block.y - 1;
    const unsigned sourceBlockMaskX = source.block.x - 1, sourceBlockMaskY = source.block.y - 1;
    ASSERT(!(destDims.x & destBlockMaskX));
    ASSERT(!(destDims.y & destBlockMaskY));
    ASSERT(!(sourceDims.x & sourceBlockMaskX));
    ASSERT(!(sourceDims.y & sourceBlockMaskY));

    // Cut to the room left in the destination.
    Coord2u size(sourceRect.x1 - sourceRect.x0, sourceRect.y1 - sourceRect.y0);
    // Compared with the room left instead of adding destPos and size, which could overflow; the
    // checks above keep the subtraction from wrapping. A 32-wide rectangle at x 48 of a 64-wide
    // image is cut to 16.
    if (size.x > destDims.x - destPos.x)
        size.x = destDims.x - destPos.x;
    if (size.y > destDims.y - destPos.y)
        size.y = destDims.y - destPos.y;
    const ImgBltRect destRect = {destPos.x, destPos.y, destPos.x + size.x, destPos.y + size.y};
    const ImgBltRect cutRect = {sourceRect.x0, sourceRect.y0, sourceRect.x0 + size.x, sourceRect.y0 + size.y};
    ASSERT(levels);
    ASSERT(!(destRect.x0 & destBlockMaskX));
    ASSERT(!(destRect.y0 & destBlockMaskY));
    ASSERT(!(destRect.x1 & destBlockMaskX));
    ASSERT(!(destRect.y1 & destBlockMaskY));
    {
        const ImgBltRect& sourceRect = cutRect;  // the checks name the cut rectangle
        ASSERT(!(sourceRect.x0 & sourceBlockMaskX));
        ASSERT(!(sourceRect.y0 & sourceBlockMaskY));
        ASSERT(!(sourceRect.x1 & sourceBlockMaskX));
        ASSERT(!(sourceRect.y1 & sourceBlockMaskY));
    }

    // Converted areas of level L are at most the rectangle's size >> L.
    Passes run;
    StartPasses(&run, destFormat, destPalette, sourceFormat, sourcePalette, bltFlags,
                ImgCalcLevelDims(size, firstLevel));
    // Strictly less, because the destination pitches may cover one extra level, the one above
    // firstLevel, and must still fit in MAX_LEVEL_COUNT entries.
    ASSERT(levels < MAX_LEVEL_COUNT);
    const unsigned end = firstLevel + levels;
    const unsigned above = firstLevel ? firstLevel - 1 : 0;  // rebuilding reads the level above
    const CPitches destPitch(destPitches, dest, destDims.x, above, end);
    const CPitches sourcePitch(sourcePitches, source, sourceDims.x, firstLevel, end);

    // Every level is converted while its rectangle lines up with the
    // source's; from the first that does not (or that holds no whole block)
    // on, levels are filtered from the destination's own level above. Levels
    // before the run only decide where that happens.
    const BltAxis ax = {destRect.x0, destRect.x1, cutRect.x0, dest.block.x, source.block.x};
    const BltAxis ay = {destRect.y0, destRect.y1, cutRect.y0, dest.block.y, source.block.y};
    bool converting = true;
    for (unsigned level = 0; level < end; ++level) {
        // Level 0 needs no test, as the checks above already put both starts on block boundaries.
        // Once cleared, converting stays false for the remaining levels.
        if (level && (!ax.StaysAligned(level) || !ay.StaysAligned(level)))
            converting = false;
        uint64_t dx = 0, dy = 0, sx = 0, sy = 0, ex = 0, ey = 0;
        if (converting) {
            ax.FirstWhole(level, &dx, &sx);
            ay.FirstWhole(level, &dy, &sy);
            ex = ax.InnerEnd(level);
            ey = ay.InnerEnd(level);
            // StaysAligned can pass with no whole block inside: a rectangle from 4 to 12 with
            // 4-pixel blocks at level 1 has StartDown 0 and InnerEnd 1, but its first whole block
            // is also 1. Level 0 must hold at least one block, so an empty rectangle fails the
            // check here.
            if (dx >= ex || dy >= ey) {
                ASSERT(level);
                converting = false;
            }
        }
        if (level < firstLevel)
            continue;
        if (!converting) {
            // Rounded outwards, so blocks the rectangle only partly covers are refiltered too and
            // stay in step with the level above.
            RebuildIfAny(destBits, destFormat, destDims, destPitch, dest, ax.StartDown(level), ay.StartDown(level),
                         ax.OuterEnd(level), ay.OuterEnd(level), level);
            continue;
        }
        ASSERT(destBits[level]);
        ASSERT(sourceBits[level]);
        // Positions are counted in blocks, hence blockBytes across and block-row pitches down,
        // while the size handed on is in pixels.
        run.Run((uint8_t*)destBits[level] + dx * dest.blockBytes + dy * destPitch[level], destPitch[level],
                (const uint8_t*)sourceBits[level] + sx * source.blockBytes + sy * sourcePitch[level],
                sourcePitch[level], Coord2u((unsigned)(ex - dx) * dest.block.x, (unsigned)(ey - dy) * dest.block.y));

        // Partial blocks around the converted area come from the level above.
        if (level) {
            // The top and bottom strips take the full width and the side strips only the rows
            // between, so no corner is done twice. For 4 to 20 with 4-pixel blocks at level 1, the
            // outer range is 0 .. 3 and the converted one 1 .. 2, leaving block 0 on the left and
            // block 2 on the right.
            const uint64_t x0 = ax.StartDown(level), y0 = ay.StartDown(level);
            const uint64_t x1 = ax.OuterEnd(level), y1 = ay.OuterEnd(level);
            RebuildIfAny(destBits, destFormat, destDims, destPitch, dest, x0, y0, x1, dy, level);
            RebuildIfAny(destBits, destFormat, destDims, destPitch, dest, x0, ey, x1, y1, level);
            RebuildIfAny(destBits, destFormat, destDims, destPitch, dest, x0, dy, dx, ey, level);
            RebuildIfAny(destBits, destFormat, destDims, destPitch, dest, ex, dy, x1, ey, level);
        }
    }
    EndPasses(&run, passes);
}

// Converts complete levels of two images with the same dims. Each level comes straight from its
// source level and nothing is filtered, so the alignment rules of ImgBltRun do not arise.
void ImgBltLevels(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat,
                  const unsigned destPitches[], const void* const sourceBits[], const unsigned* sourcePalette,
                  EGrFormat sourceFormat, const unsigned sourcePitches[], Coord2u dims, unsigned levels,
                  unsigned bltFlags, unsigned* passes) {
    CheckPalettes(&destPalette, destFormat, &sourcePalette, sourceFormat);
    ASSERT(levels < MAX_LEVEL_COUNT);
    const CPitches destPitch(destPitches, GetBltFormat(destFormat), dims.x, 0, levels);
    const CPitches sourcePitch(sourcePitches, GetBltFormat(sourceFormat), dims.x, 0, levels);

    Passes run;
    // Allocated once at level-0 size, the largest, and reused by the smaller levels.
    StartPasses(&run, destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, dims);
    for (unsigned level = 0; level < levels; ++level) {
        ASSERT(destBits[level]);
        ASSERT(sourceBits[level]);
        run.Run(destBits[level], destPitch[level], sourceBits[level], sourcePitch[level],
                ImgCalcLevelDims(dims, level));
    }
    EndPasses(&run, passes);
}
