// Materials described by material files: the image format, the files that
// load in the background, and the file kind of material shader.
//
// Image: "AMAT", u32 version 4, then chunks {u32 id, u32 size, data} to the
// end: "GRMT" (parameters), "GRSN" (fixed-function layers), "DX9S"
// (precompiled shaders).
#pragma once

#include <cstdint>

const uint32_t GR_MATFILE_VERSION = 4;
// More layers than this are refused: the stack is compiled again for every pass.
const unsigned GR_MATFILE_MAX_LAYERS = 32;
// Coordinate sets and transforms a material may use.
const unsigned GR_MATFILE_MAX_RANGE = 8;

// A chunk of an image, bounded by the image; false when there is none.
bool GrMatFileFindChunk(const uint8_t* image, unsigned bytes, const char id[4], const uint8_t** data,
                        unsigned* dataBytes);

// End of a frame: the pending loads are polled.
void IGrMatFilePoll();
