#pragma once

#include <cstdint>

// A counting semaphore that never enters the kernel while units are available:
// the counts live in a small shared block guarded by a spin lock, and the
// kernel object only wakes threads that found no unit.
struct MeteredSection;

// Null with ERROR_INVALID_PARAMETER for maximum <= 0, initial < 0 or initial > maximum.
MeteredSection* MeteredSectionCreate(int32_t initial, int32_t maximum);
// 0 when a unit was taken, WAIT_TIMEOUT (258) when timeoutMs passed first.
uint32_t MeteredSectionWait(MeteredSection* section, uint32_t timeoutMs);
// 1 on success; 0 with ERROR_INVALID_PARAMETER for a negative count or one that
// would pass the maximum. previous (may be null) receives the units available before.
int MeteredSectionRelease(MeteredSection* section, int32_t count, int32_t* previous);
void MeteredSectionClose(MeteredSection* section);

// The shared block's counts, for tests and diagnostics.
struct MeteredSectionCounts {
    int32_t waiting;
    int32_t available;
    int32_t maximum;
};
void MeteredSectionGetCounts(MeteredSection* section, MeteredSectionCounts* out);
