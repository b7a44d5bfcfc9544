// What the post-processing passes offer tests.
#pragma once

#include "engine/services/postproc/postproc.h"

// The model drawing a slot's pass, for the tests; null before its first pass.
HGrModel IPostProcGetSlotModel(unsigned slot);
