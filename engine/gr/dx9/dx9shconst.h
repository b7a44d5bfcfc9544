// Shader constant registers written through the context's shadows (vertex
// registers 0-52, pixel registers 0-7).
#pragma once

#include <cstdint>

#include "engine/gr/dx9/dx9context.h"

// Sent when the value differs from the shadow. Registers past a shadow are
// never compared with it or copied into it: they are always sent.
void Dx9SetVsConst(Dx9Context* context, unsigned reg, const float value[4]);
// Register in the low 16 bits, count in the high 16; 4 floats a register.
void Dx9SetVsConstRange(Dx9Context* context, uint32_t packed, const float* values);
void Dx9SetPsConst(Dx9Context* context, unsigned reg, const float value[4]);
