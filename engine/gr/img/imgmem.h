// One heap block per image: a table of level pointers, an optional 256-entry
// ARGB 8888 palette, then the levels, smallest first, each 4-byte aligned.
// The level table pointer is the block: one ExeHeapFree releases everything.
// A cube block is six face pointers followed by six such layouts (no palette).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/gr/img/imgcalc.h"

const unsigned IMG_PALETTE_ENTRIES = 256;
const unsigned IMG_PALETTE_BYTES = IMG_PALETTE_ENTRIES * 4;
const unsigned IMG_CUBE_FACES = 6;
// Spare null slots let a texture gain a top level without a new table.
const unsigned IMG_SPARE_LEVEL_SLOTS = 5;
const unsigned IMG_MIN_LEVEL_SLOTS = 12;
// A caller's block may exceed its layout by this much and still be adopted.
const unsigned IMG_MEM_MAX_SLACK = 4096;

struct ImgMemLayout {
    uint64_t tableBytes;    // level slots
    uint64_t paletteBytes;  // IMG_PALETTE_BYTES or 0
    uint64_t dataBytes;     // the 4-aligned level sizes; UINT64_MAX when beyond 64 bits
};

// levelSlots must exceed levels (the table is null-terminated).
void ImgMemCalcLayout(ImgMemLayout* layout, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                      unsigned levels, unsigned levelSlots, bool palette);

// Points slots levels - 1 down to 0 at block + firstOffset onwards and nulls
// the slots up to levelSlots - 1.
void ImgMemSetLevelPointers(void** block, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                            unsigned levels, unsigned levelSlots, size_t firstOffset);

// Whether an image (or cube map) of this format and size fits one heap block.
// False for a format out of range, a zero dimension or a block too large for
// the heap. Sizes read from files are checked with it before any allocation;
// the allocators themselves treat a block that does not fit as misuse.
bool ImgMemCheckSize(EGrFormat format, Coord2u dims, unsigned levels, bool cube);

// levels 0 means the full chain; a larger count than the full chain is cut to it.
// A palette is laid out when palette is non-null, which receives its address.
// Out of memory is the heap's fatal stop: no null result.
void** ImgMemAllocRaw(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels,
                      unsigned** palette, const char file[] = __builtin_FILE(),
                      int line = __builtin_LINE());
// For a format without palette, a non-null palette receives null.
void** ImgMemAlloc(EGrFormat format, Coord2u dims, unsigned levels, unsigned** palette,
                   const char file[] = __builtin_FILE(), int line = __builtin_LINE());

// Returns the six face pointers, each a level table.
void*** ImgMemAllocCubeRaw(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels,
                           const char file[] = __builtin_FILE(), int line = __builtin_LINE());
void*** ImgMemAllocCube(EGrFormat format, Coord2u dims, unsigned levels,
                        const char file[] = __builtin_FILE(), int line = __builtin_LINE());

// Gives the image new level-0 dims (the old ones halved or doubled) and a new
// level count, adding or removing top levels. Kept levels keep their data; new
// top levels are left for the caller to fill. Use the returned block from now
// on: when it is a new one, the old one has been freed.
void** ImgMemSetLevelCountRaw(void** block, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                              unsigned levels, const char file[] = __builtin_FILE(),
                              int line = __builtin_LINE());
void** ImgMemSetLevelCount(void** block, EGrFormat format, Coord2u dims, unsigned levels,
                           const char file[] = __builtin_FILE(), int line = __builtin_LINE());

// Whether a caller's block has exactly the layout ImgMemAlloc would give it
// (up to IMG_MEM_MAX_SLACK spare bytes at the end). A null block gives false.
// Reads only inside the block; never modifies it.
bool ImgMemValidate(void* const* block, EGrFormat format, Coord2u dims, unsigned levels, bool palette);
bool ImgMemValidateCubeRaw(void** const* cube, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                           unsigned levels);
bool ImgMemValidateCube(void** const* cube, EGrFormat format, Coord2u dims, unsigned levels);
