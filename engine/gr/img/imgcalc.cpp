/*
 * Turns image dimensions into mip level counts and byte sizes: a level's sides are clamped to 1,
 * rounded up to whole blocks and multiplied by the bit count, with overflow detected in the 64-bit
 * version on which the 32-bit ones build.
 */
#include "engine/gr/img/imgcalc.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"

// Rounds in 64 bits: a side near 2^32 must not wrap to 0.
static uint64_t RoundUpToMultiple(unsigned value, unsigned multiple) {
    ASSERT(multiple);
    ASSERT(MathIsPow2(multiple));
    return ((uint64_t)value + multiple - 1) & ~(uint64_t)(multiple - 1);
}

unsigned ImgCalcLevelCount(Coord2u dims) {
    ASSERT(dims.x);
    ASSERT(dims.y);
    const unsigned m = dims.x > dims.y ? dims.x : dims.y;
    const unsigned h = MathHighBitPos(m);
    // The bit below the top one tells whether m is at or past halfway: 6 (110) gives 2 + 2 = 4
    // levels, 5 (101) gives 3. Testing h first avoids a shift by -1 when m is 1.
    if (h && !MathIsPow2(m) && (m >> (h - 1)) & 1)
        return h + 2;
    return h + 1;
}

uint64_t ImgCalcLevelSize64(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned level) {
    const Coord2u levelDims = ImgCalcLevelDims(dims, level);
    const uint64_t cx = RoundUpToMultiple(levelDims.x, blockSize.x);
    const uint64_t cy = RoundUpToMultiple(levelDims.y, blockSize.y);
    uint64_t texels, bits;
    if (__builtin_mul_overflow(cx, cy, &texels) || __builtin_mul_overflow(texels, (uint64_t)bitCount, &bits))
        return UINT64_MAX;
    return bits / 8;
}

unsigned ImgCalcLevelSize(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned level) {
    const uint64_t bytes = ImgCalcLevelSize64(bitCount, blockSize, dims, level);
    ASSERT(bytes <= UINT32_MAX);
    return (unsigned)bytes;
}

Coord2u ImgCalcBlockSize(EGrFormat format) {
    ImgBlockDims blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return Coord2u(blockDims.x, blockDims.y);
}

unsigned ImgCalcFormatLevelSize(EGrFormat format, Coord2u dims, unsigned level) {
    return ImgCalcLevelSize(ImgFmtGetBitCount(format), ImgCalcBlockSize(format), dims, level);
}
