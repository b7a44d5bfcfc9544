// Terrain tile texture files. A file arrives as a plain 256 x 256 DXT3 image
// and is expanded once into its stored form: the image with all its levels
// (the image library's "attx" form), then a chunk container of type 7 with
// the low-resolution image (chunk 1, "dds", DXT3 128 x 128, 4 levels, in 16
// cells of 32 x 32 stored cell by cell) and the average colour (chunk 2,
// RGB565), then a 12-byte trailer: u32 offset of the container, u32 0, "XTTA".
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"

namespace ITerrain {
struct TileTexture;
}

const uint32_t TRN_TEXFILE_MAGIC = 0x41545458;  // "XTTA"
const unsigned TRN_TEXFILE_TRAILER_BYTES = 12;

// The stored form of a plain tile texture file in out (emptied first); false
// when the data is not a 256 x 256 DXT3 image or cannot be saved.
bool TrnBloatTextureFile(const void* data, unsigned size, TArray<uint8_t>* out);

namespace ITerrain {

const unsigned TRN_TEXFILE_LABEL_CHARS = 520;
// The entry's name as logged: the file id ("%#08x") of an archive pseudo path.
void TexFileLabel(const TileTexture* entry, char* out, unsigned chars);

// Reads an entry's images and colour from a file's bytes. Plain data is
// expanded first; its stored form is left in stored (else emptied) for the
// caller to write back. False, with the entry unchanged, when there is no
// usable texture.
bool TexReadEntry(TileTexture* entry, const uint8_t* data, unsigned size, TArray<uint8_t>* stored);
// Reads an entry's images and colour from an open file (null: none),
// expanding and writing back a plain file first. False, with the entry's solid
// white images kept, when there is no usable texture.
bool TexLoadEntry(TileTexture* entry, HFile file);

// One piece of a corner mask's shape: a quadrant 0..3 of the image (bit 0 the
// right half, bit 1 the lower half), plus PIECE_ROTATED when taken from the
// copy whose quadrants are turned by 180 degrees.
const int PIECE_ROTATED = 0x8000;
const int PIECE_NONE = -1;
extern const int TRN_CORNER_PIECES[16][2];

}  // namespace ITerrain
