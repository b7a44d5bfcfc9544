// The height code of the stored terrain: per chunk of 32 x 32 whole-number
// heights, 4 x 4 blocks of two-level integer Haar coefficients written with
// the chunk's own canonical Huffman code.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const unsigned TRN_CHUNK_SIZE_LOG2 = 5;
const unsigned TRN_CHUNK_SIZE = 1 << TRN_CHUNK_SIZE_LOG2;  // tiles per chunk side

// Decodes (dimsX / 32) x (dimsY / 32) chunk codes that follow one another from
// *cursor (not past end) and appends their heights to output as little-endian
// f32, chunk by chunk in row order, each chunk 32 rows of 32. Advances the
// cursor past the bytes used. False when the data is damaged; output then
// holds the chunks decoded before.
bool TrnDecodeHeights(unsigned dimsX, unsigned dimsY, const uint8_t** cursor, const uint8_t* end,
                      TArray<uint8_t>* output);
