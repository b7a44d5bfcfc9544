// The graphics device the event system keeps for the frame system, so that
// the device outlives every frame until the interactive context goes.
#pragma once

#include "base/rtl/handle.h"

HANDLE_DECLARE(HGrDevice);

// The device check. The graphics layer's GrDeviceValidate takes this place
// once it has its device; until then whoever makes a device registers it.
using FEvtGrValidate = bool (*)(HGrDevice device);
void EvtGrSetValidateProc(FEvtGrValidate proc);

// Keeps a second handle of the device, closed when the interactive context is destroyed.
void EvtGrSetDevice(HGrDevice device);
void EvtGrReleaseDevice();
