// Operations on compressed 4 x 4 texel blocks, as the terrain's texturing
// builds its textures: tile layers composited block by block, colour mips made
// by reducing 2 x 2 blocks to one, and light values encoded as alpha blocks.
// Nothing is ever expanded to a whole uncompressed image.
//
// DXT1 block (8 bytes): u16 colours c0, c1 (5:6:5, red in the top bits), then
// 2 index bits per texel, texel (row r, column c) at bit 8r + 2c. DXT3 (16
// bytes): 4 alpha bits per texel at bit 16r + 4c, then a DXT1 colour block.
// DXT5 (16 bytes): alpha0, alpha1, 3 code bits per texel at bit 3(4r + c),
// then a DXT1 colour block.
#pragma once

#include <cstdint>

const unsigned TRN_DXT1_BYTES = 8;
const unsigned TRN_DXT3_BYTES = 16;
const unsigned TRN_DXT5_BYTES = 16;

// A 4 x 4 block of bytes at a row stride to a DXT5 block that stores
// 255 - value as its alpha, with colourWord as both colour endpoints and
// every colour index 0; the 2 x 2 averages (rounded down) go to reduced at the
// same stride. reduced may overlap source's first two rows and columns.
void TrnDxtAlphaBlock(const uint8_t* source, unsigned stride, uint32_t colourWord, uint8_t block[TRN_DXT5_BYTES],
                      uint8_t* reduced);

// Three DXT3 layers (bottom, middle, top) to one DXT1 block: an opaque layer
// hides what is below it, a transparent one shows it.
void TrnDxtComposite(const uint8_t layers[3][TRN_DXT3_BYTES], uint8_t block[TRN_DXT1_BYTES]);

// DXT3 layers first .. end - 1 laid over each other by their alpha (the
// first one's alpha ignored) and encoded as one DXT1 block.
void TrnDxtBlend(const uint8_t (*first)[TRN_DXT3_BYTES], const uint8_t (*end)[TRN_DXT3_BYTES],
                 uint8_t block[TRN_DXT1_BYTES]);

// The 2 x 2 DXT1 blocks at blocks, blocks + 1, blocks + stride and
// blocks + stride + 1 (stride in blocks) reduced to one DXT1 block.
void TrnDxtReduce(const uint8_t* blocks, unsigned stride, uint8_t block[TRN_DXT1_BYTES]);
