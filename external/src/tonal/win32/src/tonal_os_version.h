#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

// The major version of Windows as the extended version query reports it.
TonalResult TonalOsGetMajorVersion(uint32_t* major);
