// Between the light objects and the slot table.
#pragma once

#include "engine/gr/grlight.h"

// Drops the light's claim on its slot; the slot becomes the first to reuse.
void IGrLightReleaseSlot(const CGrLight* light);
