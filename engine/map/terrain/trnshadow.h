// The run-length code of a chunk's shadow image: 272 x 272 bits, 8 x 8 bits
// for each of 34 x 34 tiles (the chunk's 32 x 32 and a border one tile wide),
// rows of 34 bytes, bit 7 of a row's first byte being its leftmost bit.
//
// Per row, run bytes alternate between 0 bits and 1 bits, starting with 0: a
// byte 1 to 254 is a run that ends there, 255 is 254 bits with the run going
// on, 0 an empty run (as a row's first byte it makes the row start with 1 bits).
#pragma once

#include <cstdint>

const unsigned TRN_SHADOW_ROW_BITS = 272;
const unsigned TRN_SHADOW_ROWS = 272;
const unsigned TRN_SHADOW_STRIDE = TRN_SHADOW_ROW_BITS / 8;
const unsigned TRN_SHADOW_BYTES = TRN_SHADOW_STRIDE * TRN_SHADOW_ROWS;  // 9248
const unsigned TRN_SHADOW_MASK_BYTES = 128;  // one bit per tile of the chunk

// Writes the code of an image into output, never past capacity (bytes that do
// not fit are dropped); *outCount receives the bytes written.
void TrnShadowCompress(const uint8_t* image, unsigned rowBits, unsigned rows, unsigned stride, uint8_t* output,
                       unsigned capacity, unsigned* outCount);
// Decodes a code into an image. False unless every row came to exactly rowBits bits.
bool TrnShadowDecompress(const uint8_t* code, unsigned codeBytes, uint8_t* image, unsigned rowBits, unsigned stride,
                         unsigned rows);
