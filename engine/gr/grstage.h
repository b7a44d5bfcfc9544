// The texture-stage compiler: a stack of layers (texture, operation onto the
// layers below, flags) becomes passes of texture stages within a device's
// stage capacity.
#pragma once

#include <cstdint>

#include "engine/gr/grmaterial.h"

// Compiles pass `pass` into stages[]. stageCount[p] holds, for the passes
// before it, the counts earlier calls returned, and for `pass` its capacity
// (definitions, terminator included; at least 2); it receives the pass's
// count. Stages get operations, flags and texLayer (the layer index, -1 for
// none); arguments, coordinates and programs are the caller's. True when
// this is the last pass.
bool GrStageCompile(unsigned layerCount, const int texOp[], const uint32_t texFlags[], unsigned pass,
                    unsigned stageCount[], GrStageDef stages[]);

// The load operations: plain and alpha-tested.
bool GrTexOpIsLoad(int op);

// The operation that applies a layer's argument, GR_TEXOPS for none.
int GrStageOpArgOp(uint32_t layerFlags);

// After compiling: the arguments of each stage from its layer flags, with
// operations that have no argument turned into loads or keeps. Stages
// without a texture and the terminator get coordinate set INT_MAX and
// transform -1; textured stages' coordinates are the caller's.
void GrStageFillArgs(GrStageDef stages[], unsigned count);
