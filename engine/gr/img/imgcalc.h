// Level counts and level byte sizes of images and their mip chains.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgfmt.h"

// Two unsigned 32-bit numbers: image dimensions in texels, block dimensions.
struct Coord2u {
    unsigned x;
    unsigned y;

    Coord2u() = default;
    constexpr Coord2u(unsigned cx, unsigned cy) : x(cx), y(cy) {}
};

// The full mip chain of an image whose larger side is m: m is taken to the
// nearer power of two (exactly halfway goes up) and the count is its exponent
// plus one, so 6 gives 6, 3, 1, 1. Both dimensions must be non-zero.
unsigned ImgCalcLevelCount(Coord2u dims);

// max(dims >> level, 1) on each axis; any level count of a 32-bit size is allowed.
inline Coord2u ImgCalcLevelDims(Coord2u dims, unsigned level) {
    const unsigned x = level < 32 ? dims.x >> level : 0;
    const unsigned y = level < 32 ? dims.y >> level : 0;
    return Coord2u(x ? x : 1, y ? y : 1);
}

// Exact byte size of a level (sides rounded up to whole blocks, no row
// padding); UINT64_MAX when it does not fit 64 bits. For sizes read from
// files, which may be anything.
uint64_t ImgCalcLevelSize64(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned level);

// The same for levels of our own images: the size must fit 32 bits (check
// outside sizes with ImgMemCheckSize before trusting them here).
unsigned ImgCalcLevelSize(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned level);
unsigned ImgCalcFormatLevelSize(EGrFormat format, Coord2u dims, unsigned level);

// The format's block dimensions as a Coord2u.
Coord2u ImgCalcBlockSize(EGrFormat format);
