// Render submission: a device draws lists of models by sorting their visible
// submodels into the sort groups and writing them as draw batches.
#pragma once

#include <cstdint>

#include "engine/gr/grdevice.h"
#include "engine/gr/grmodel.h"

// Flags: handed to every model's submission; bit 0 also keeps the minimum
// depths of each shader and material from the previous call.
const unsigned GR_RENDER_KEEP_DEPTHS = 0x1;
const unsigned GR_RENDER_LAST_GROUP = 0x2;  // only sort group 16, else all but it

void GrDeviceRender(HGrDevice dev, unsigned count, const HGrModel models[], unsigned flags);
