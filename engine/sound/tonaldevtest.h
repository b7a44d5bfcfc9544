// What the audio-library device offers tests.
#pragma once

// The library's output type and its driver data (the WAV writer's file
// name) for the next Init; type 0 restores the device's own choice.
void SndTonalDeviceTestSetOutput(int outputType, const char* driverData);
