#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// Plays through an ASIO driver: the driver's thread calls for every buffer, and
// each call mixes one driver buffer of float audio and converts it per channel.
OutputDescription* OutputAsioGetDescription();

// The driver's message callback: which requests this host answers.
int32_t OutputAsioMessage(int32_t selector, int32_t value);

// An ASIO channel's samples to float and back (`stride` in floats); the aligned
// 32-bit kinds read as silence and unknown kinds are left alone.
void OutputAsioToFloat(int32_t type, const void* in, float* out, uint32_t count, int32_t stride);
void OutputAsioFromFloat(int32_t type, const float* in, int32_t stride, void* out, uint32_t count);
// Silence in the channel's own sample kind; kinds without a width are left alone.
void OutputAsioSilence(int32_t type, void* out, uint32_t count);

}  // namespace tonal
