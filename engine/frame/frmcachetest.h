// What the render cache offers tests.
#pragma once

#include "engine/frame/frmdrawi.h"

// The prepared lists.
const TArray<FrameDrawCommand>& FrCacheGetCommands();
const TArray<HGrModel>& FrCacheGetModels();
