// Shader constants: the built-in names that compiled shaders bind by, the
// ids of the names they bring, and the registers written through the
// context's shadows (vertex registers 0-52, pixel registers 0-7).
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/dx9/dx9context.h"

const unsigned DX9_BUILTIN_CONSTANTS = 54;
const unsigned DX9_CONST_BONES = 53;  // the bone registers always start here

// -1 for a name that is not built in.
int Dx9BuiltinConstantId(const char name[]);
const char* Dx9BuiltinConstantName(unsigned id);
// A built-in id, or DX9_BUILTIN_CONSTANTS + the id of the named constant
// registered with that many registers.
unsigned Dx9ShaderConstantId(const char name[], unsigned registerCount);
// Pairs (id, register | count << 16) in id order.
void Dx9SortConstantPairs(TArray<uint32_t>* pairs);

// Sent when the value differs from the shadow. Registers past a shadow are
// never compared with it or copied into it: they are always sent.
void Dx9SetVsConst(Dx9Context* context, unsigned reg, const float value[4]);
// Register in the low 16 bits, count in the high 16; 4 floats a register.
void Dx9SetVsConstRange(Dx9Context* context, uint32_t packed, const float* values);
void Dx9SetPsConst(Dx9Context* context, unsigned reg, const float value[4]);
