// The graphics layer's image operations on whole images: an image block of
// one pixel format with its mip levels (and a palette for P 8), as the image
// library allocates it. Files are decoded by probing the library's readers
// in a fixed order and encoded by the writer of the name's extension.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgfile.h"

struct ImgAtexJob;

// 1 when the data is an image file of a known kind. Every output may be null;
// a palette asks for the image as stored (P 8), none for a paletted file
// gives ARGB 8888 (some entry translucent) or RGB 888. Outputs are cleared
// first (no bits, format GR_FORMATS, size 0 x 0, no levels). The block has
// room for the full chain; *levels tells how many the file held.
unsigned GrImageLoadFromMemory(unsigned size, const void* data, void*** bits, unsigned** palette,
                               EGrFormat* format, Coord2u* dims, unsigned* levels);
// The same for a disk file (or a pseudo path of the archive).
unsigned GrImageLoadFromFile(const wchar_t fileName[], void*** bits, unsigned** palette, EGrFormat* format,
                             Coord2u* dims, unsigned* levels);
// 1 for a DDS cube map; *faces (when asked) is a cube block with the full chain.
unsigned GrImageLoadCubeFromMemory(unsigned size, const void* data, void**** faces, EGrFormat* format,
                                   Coord2u* dims, unsigned* levels);

// Encodes the image by the name's extension (the text after the last '.',
// or the whole name); 0 for an unknown extension or a format the writer
// does not take. levels 0 means the full chain.
unsigned GrImageSave(CImgFileData* fileData, const wchar_t fileName[], const void* const bits[],
                     const unsigned* palette, EGrFormat format, Coord2u dims, unsigned levels);
unsigned GrImageSaveFile(const wchar_t fileName[], const void* const bits[], const unsigned* palette,
                         EGrFormat format, Coord2u dims, unsigned levels);

void GrImageBlt(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat, Coord2u destPos,
                Coord2u destDims, const void* const sourceBits[], const unsigned* sourcePalette,
                EGrFormat sourceFormat, const ImgBltRect& sourceRect, Coord2u sourceDims, unsigned levels,
                unsigned flags);
void GrImageConvert(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat,
                    const void* const sourceBits[], const unsigned* sourcePalette, EGrFormat sourceFormat,
                    Coord2u dims, unsigned levels, unsigned flags);
// Fills levels levelsProvided .. levelsWanted - 1 (0: the full chain) by
// resampling each from the one above; the block must have room for them.
void GrImageBuildMips(void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                      unsigned levelsProvided, unsigned levelsWanted, float sharpness);
// Resamples level 0 of the source into level 0 of the destination.
void GrImageScale(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat, Coord2u destDims,
                  const void* const sourceBits[], const unsigned* sourcePalette, EGrFormat sourceFormat,
                  Coord2u sourceDims, float sharpness);

unsigned GrImageCalcLevelCount(Coord2u dims);
void** GrImageAlloc(EGrFormat format, Coord2u dims, unsigned levels, unsigned** palette);
void GrImageFree(void* const bits[]);

// An ATEX file that holds only level 0, completed to the full chain (see
// ImgAtexDecode); 0 for anything that is not an ATEX file.
unsigned GrImageDecodeAtex(unsigned size, const void* data, CImgFileData* fileData, ImgAtexJob** job);

// Where conversions that needed two passes are reported. The graphics
// layer's performance module installs its warning here; none is the default.
using FGrImageSlowBlt = void (*)(const char file[], int line, const char context[], EGrFormat destFormat,
                                 EGrFormat sourceFormat, unsigned flags);
void GrImageSetSlowBltProc(FGrImageSlowBlt proc);
