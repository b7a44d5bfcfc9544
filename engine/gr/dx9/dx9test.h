// What the Direct3D 9 back-end offers tests.
#pragma once

#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9precomp.h"

Dx9Context* Dx9TestGetContext(int deviceIndex);
unsigned Dx9TestContextSlots();

// The chosen technique's index in the chunk.
unsigned IDxPrecompTechnique(const CDxShader* shader);
