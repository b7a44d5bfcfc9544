// Lights: the per-pass and per-frame housekeeping the device calls.
#pragma once

class CGrDevice;

// End of a pass: lights forget the back-end slots they were given on the device.
void IGrLightForgetSlots(CGrDevice* device);
// End of a frame: the light counters restart.
void IGrLightEndFrame();
