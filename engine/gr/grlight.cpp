#include "engine/gr/grlight.h"

// No light holds a slot until lights exist.
void IGrLightForgetSlots(CGrDevice*) {}

void IGrLightEndFrame() {}
