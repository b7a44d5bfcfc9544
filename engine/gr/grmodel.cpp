#include "engine/gr/grmodel.h"

// No model is queued for drawing until models exist.
void IGrModelReleaseQueue(CGrDevice*) {}

void IGrModelForgetDevice(int) {}
