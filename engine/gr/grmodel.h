// Models: the per-device and per-pass housekeeping the device calls.
#pragma once

class CGrDevice;

// End of a pass: the models drawn on the device drop their render references.
void IGrModelReleaseQueue(CGrDevice* device);
// The device is going: models forget their marks for it.
void IGrModelForgetDevice(int deviceIndex);
