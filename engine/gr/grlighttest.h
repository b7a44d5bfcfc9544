// What the lights offer tests.
#pragma once

#include "engine/gr/grlight.h"

// The light owning a slot of a device, or null.
const CGrLight* IGrLightTestSlotOwner(int deviceIndex, unsigned slot);
