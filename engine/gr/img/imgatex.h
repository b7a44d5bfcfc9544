// ATEX: our own file of block-compressed textures. Each level stores its DXT
// blocks raw, except runs of uniform blocks (fully transparent, one alpha,
// one colour), which a short bit stream describes. ATTX, for terrain, also
// leaves out the border blocks of each 128x128 quarter of a 256x256 DXT2 or
// DXT3 level and rebuilds them as mirrors of their inner neighbours.
//
// The file handler triple (ImgAtexIdentify, ImgAtexLoad, ImgAtexSave and
// ImgAttxSave) is declared with the other handlers in imgfile.h.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgfile.h"

// Level flags: the stages present in the level's stream, and the borders.
const unsigned ATEX_LEVEL_TRANSPARENT = 0x1;
const unsigned ATEX_LEVEL_EXPLICIT_ALPHA = 0x2;
const unsigned ATEX_LEVEL_INTERP_ALPHA = 0x4;
const unsigned ATEX_LEVEL_SOLID_COLOR = 0x8;
const unsigned ATEX_LEVEL_TERRAIN_BORDERS = 0x10;
const unsigned ATEX_LEVEL_FLAGS = 0x20;  // flags are below this

const unsigned ATEX_HEADER_BYTES = 12;
const unsigned ATEX_LEVEL_HEADER_BYTES = 8;  // byte count, flags

// The columns and rows (mod 32) of border blocks in a 64x64-block level.
const uint32_t TERRAIN_BORDERS = 0xC0000003;
const unsigned TERRAIN_LEVEL_SIZE = 256;

// Encodes levels 0 .. levelCount - 1 with the magic "ATEX" or "ATTX" and sets
// the file data's byte count. False (file data unchanged) for a format that
// is not block-compressed, a side of 65536 or more, a zero side or no levels.
bool ImgAtexEncode(const void* const levels[], EGrFormat format, Coord2u dims, unsigned levelCount,
                   const char magic[4], CImgFileData* fileData);

// Rebuilds the border blocks of a 256x256 DXT2 or DXT3 level from their
// inner neighbours, mirrored.
void ImgAtexRestoreBorders(void* level);

// Completing the mip chain of an ATEX file, one step at a time.
struct ImgAtexJob {
    void** image;            // the loaded image, with room for every level
    EGrFormat format;
    Coord2u dims;            // level 0
    unsigned levelsProvided;
    unsigned levelCount;     // the full chain
    unsigned nextScale;      // the next level of the copy to build
    unsigned nextConvert;    // the next level to convert back
    void** argb;             // the ARGB 8888 copy
};

// Turns an ATEX file into one that holds the whole mip chain, written into
// fileData. With a job pointer each call does one step and returns 1 while
// work remains (*job is then non-null); the last call returns the result of
// saving (1 or 0) and clears *job. Without one the whole job runs at once.
// Data that cannot be loaded gives 0.
int ImgAtexDecode(unsigned bytes, const void* data, CImgFileData* fileData, ImgAtexJob** job);

// Drops a job before its end.
void ImgAtexJobFree(ImgAtexJob* job);
