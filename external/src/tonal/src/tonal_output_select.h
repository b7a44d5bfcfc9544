#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

struct PluginFactory;

using OutputGetDescriptionFn = OutputDescription* (*)();

// The platform's outputs in their registration order (DirectSound, WinMM,
// WASAPI, ASIO, OpenAL), installed by the library that builds them; the list
// ends with null. Without one no platform output is registered.
void OutputSetPlatformOutputs(const OutputGetDescriptionFn* list);
// Registers the installed platform outputs; their results are not looked at.
TonalResult OutputRegisterPlatform(PluginFactory* factory);

// What output type 0 stands for: DirectSound before Windows 6, WASAPI from it on.
TonalResult OutputDefaultType(int32_t* type);
int32_t OutputDefaultTypeFor(uint32_t majorVersion);

}  // namespace tonal
