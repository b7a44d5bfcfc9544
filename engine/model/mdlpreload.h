// The model system's side of the preload: its upkeep each frame.
#pragma once

#include "engine/model/model.h"

void ModelPreloadUpdate();
