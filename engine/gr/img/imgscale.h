// Resampling of ARGB 8888 levels with a separable cubic filter.
#pragma once

#include "engine/gr/img/imgcalc.h"

// Resamples a tightly packed ARGB 8888 level to another size. Sharpness is the
// Keys cubic parameter (0.5 is Catmull-Rom, 0 a smooth step; the graphics layer
// uses 1). Edges wrap around: the source tiles. Colour is weighted by alpha so
// transparent neighbours do not darken an edge. Sizes are non-zero; the caller
// checks them. Exact halving of power-of-two levels takes a faster path that
// computes the same filter.
void ImgScale(unsigned* dest, Coord2u destDims, const unsigned* source, Coord2u sourceDims, float sharpness);
