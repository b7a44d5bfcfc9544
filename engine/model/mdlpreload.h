// The model system's side of the preload: its upkeep each frame.
#pragma once

#include "engine/model/model.h"

void ModelPreloadUpdate();
// For tests: the instance an entry holds, null while it has none.
HModel ModelPreloadGetModel(unsigned fileId);
