#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// Plays through a Windows audio endpoint in shared or exclusive mode, its buffer
// kept filled by the timer-driven block feeder, and records from a capture endpoint.
OutputDescription* OutputWasapiGetDescription();

// The 16-byte id of an endpoint from its id string "{0.0.0.00000000}.{GUID}";
// false, and a zero id, when the string is too short or its digits are not hex.
bool OutputWasapiEndpointGuid(const wchar_t* id, uint8_t guid[16]);

}  // namespace tonal
