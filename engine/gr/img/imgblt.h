// Image blits: a rectangle of an image, with its mip levels, converted into
// another image of any format. The only entries to the conversion routines.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgbltnode.h"

// One more than the most levels a blit handles.
const unsigned MAX_LEVEL_COUNT = 13;

// x1 and y1 are exclusive.
struct ImgBltRect {
    unsigned x0;
    unsigned y0;
    unsigned x1;
    unsigned y1;
};

// Copies sourceRect (level-0 pixels) of levels 0 .. levels - 1 to destPos,
// cut to the room left in the destination. Level 0 sizes are powers of two;
// rectangle corners lie on both formats' block boundaries. Palettes are
// required exactly for paletted formats; absent pitch arrays mean packed
// rows. Smaller levels whose rectangle no longer lines up with the source
// are rebuilt from the destination's level above. *passes (when given)
// receives 1 for a direct routine, 2 for two passes through ARGB 8888.
void ImgBlt(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat, Coord2u destPos,
            Coord2u destDims, const unsigned destPitches[], const void* const sourceBits[],
            const unsigned* sourcePalette, EGrFormat sourceFormat, const ImgBltRect& sourceRect,
            Coord2u sourceDims, const unsigned sourcePitches[], unsigned levels, unsigned bltFlags,
            unsigned* passes);

// The part of that blit from level firstLevel to firstLevel + levels - 1:
// what ImgBlt with firstLevel + levels levels writes there. A chain longer
// than one blit takes goes in runs of at most MAX_LEVEL_COUNT - 1 levels.
// Pitch arrays, when given, are indexed by level from 0.
void ImgBltRun(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat, Coord2u destPos,
               Coord2u destDims, const unsigned destPitches[], const void* const sourceBits[],
               const unsigned* sourcePalette, EGrFormat sourceFormat, const ImgBltRect& sourceRect,
               Coord2u sourceDims, const unsigned sourcePitches[], unsigned firstLevel, unsigned levels,
               unsigned bltFlags, unsigned* passes);

// Converts levels 0 .. levels - 1 of two images of the same size.
void ImgBltLevels(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat,
                  const unsigned destPitches[], const void* const sourceBits[], const unsigned* sourcePalette,
                  EGrFormat sourceFormat, const unsigned sourcePitches[], Coord2u dims, unsigned levels,
                  unsigned bltFlags, unsigned* passes);

// The routine of the key, or passOne into ARGB 8888 and passTwo out of it.
void ImgBltFind(EGrFormat destFormat, EGrFormat sourceFormat, unsigned bltFlags, bool samePalette,
                const CImgBltNode** passOne, const CImgBltNode** passTwo);

// Rebuilds rect (in blocks of level `level`, at least 1) from the level
// above with the format's mip builder.
void ImgBltLevelRect(void* const destBits[], EGrFormat destFormat, Coord2u destDims, const unsigned destPitches[],
                     Coord2u blockDims, unsigned bytesPerBlock, const ImgBltRect& rect, unsigned level);
