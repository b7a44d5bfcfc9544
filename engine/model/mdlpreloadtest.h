// What the model system's preload offers tests.
#pragma once

#include "engine/model/model.h"

// The instance an entry holds, null while it has none.
HModel ModelPreloadGetModel(unsigned fileId);
