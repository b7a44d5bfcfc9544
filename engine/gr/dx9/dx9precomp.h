// Precompiled material shaders: a material image's "DX9S" chunk of shaders,
// sampler blocks and techniques of passes. The chunk is validated whole before
// anything in it is used; a technique is chosen by the device's shader
// versions and the shader level. Its shaders are compiled shader data that
// the context's shader cache makes and shares.
#pragma once

#include <cstdint>

#include "engine/gr/dx9/dx9stageshader.h"

// Chunk and record ids.
const uint32_t DX9_CHUNK_SHADERS = 0x53395844;  // "DX9S"
const uint32_t AMAT_DATA_CHUNK_SHADER = 0x44414853;     // "SHAD"
const uint32_t AMAT_DATA_CHUNK_TECHNIQUE = 0x48434554;  // "TECH"
const uint32_t AMAT_DATA_CHUNK_PASS = 0x53534150;       // "PASS"

// Pass flags of precompiled passes (beside those of stage passes).
const uint32_t DX9_PASS_CULL_CCW = 0x1, DX9_PASS_CULL_CW = 0x2;
const uint32_t DX9_PASS_FOG_BLACK = 0x80, DX9_PASS_FOG_GREY = 0x100, DX9_PASS_FOG_WHITE = 0x200;

// Whether every record, table, block, shader and name the chunk's offsets
// reach lies whole inside it, every id and index is what its place needs, and
// every value the draw reads is one it handles. Vertex shaders may name
// constants below vsRegisters, samplers the material's textures below layerCount.
bool Dx9PrecompValidate(const uint8_t* chunk, unsigned bytes, unsigned vsRegisters, unsigned layerCount);

// The precompiled shader of material shader `shaderId`, or null (after the
// log message for a bad chunk) when it brings no chunk, a bad one, or none
// of its techniques runs here; the caller then builds stage passes.
CDxShader* IDxPrecompCreate(Dx9Context* context, int shaderId);
