// Windows bitmaps: the run-length coding of 8-bit rows and the shared encoder
// behind the "bmp" and "rle" savers. The handler triple is in imgfile.h.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgfile.h"

// Encodes the rows of an 8-bit level, bottom row first, as BMP run-length
// data; stops at outputEnd. Returns the bytes written.
unsigned ImgBmpEncodeRle8(uint8_t* output, const uint8_t* outputEnd, const uint8_t* level, Coord2u dims);
// Decodes BMP run-length data into an 8-bit level (file row 0 is the level's
// last row). Never reads past sourceEnd nor writes outside the level.
void ImgBmpDecodeRle8(uint8_t* level, Coord2u dims, const uint8_t* source, const uint8_t* sourceEnd);

bool ImgBmpEncode(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                  unsigned levels, CImgFileData* fileData, bool rle);
