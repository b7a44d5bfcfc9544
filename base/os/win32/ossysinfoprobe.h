// The graphics probes of the machine description (private to it).
#pragma once

#include <cstdint>

struct OsSystemInfo;

// Vendor, device and driver build of adapter 0 through Direct3D 8; left 0 when unavailable.
void OsProbeAdapter(OsSystemInfo* info);
// Total local video memory for 3D devices in bytes; 0 when unavailable.
uint64_t OsProbeVideoMemory();
