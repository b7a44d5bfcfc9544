#include "base/os/win32/core/exetime.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exetimetest.h"

// 0 until fixed; always odd once fixed.
static std::atomic<unsigned> s_offset;

unsigned ExeTimeStartOffset(unsigned sysMs) {
    // The sum keeps the low 16 bits of sysMs, so the difference is even and
    // bit 0 adds exactly one.
    const unsigned start = (~(sysMs << 24) & 0xFFFF0000) | (sysMs & 0xFFFF) | 0x7FFF0000;
    return (start - sysMs) | 1;
}

static unsigned Offset(unsigned sysMs) {
    unsigned offset = s_offset.load(std::memory_order_relaxed);
    if (offset)
        return offset;
    // The first reader wins: two threads must not fix different offsets.
    unsigned expected = 0;
    offset = ExeTimeStartOffset(sysMs);
    return s_offset.compare_exchange_strong(expected, offset) ? offset : expected;
}

unsigned ExeTimeGetMs() {
    const unsigned sysMs = timeGetTime();
    return sysMs + Offset(sysMs);
}

// Fixes the offset while globals are initialised.
[[maybe_unused]] static const unsigned s_startMs = ExeTimeGetMs();

void ExeTimeTestSetMs(unsigned ms) {
    const unsigned offset = ms - timeGetTime();
    s_offset.store(offset ? offset : 1);  // 0 would read as "not fixed yet"
}

uint64_t ExeTimeGetFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
}

static uint64_t ReadCounter() {
    LARGE_INTEGER counter;
    const BOOL result = QueryPerformanceCounter(&counter);
    ASSERT(result);
    return (uint64_t)counter.QuadPart;
}

void ExePerfClockStart(ExePerfClock* clock) {
    ASSERT(clock);
    LARGE_INTEGER frequency;
    const BOOL result = QueryPerformanceFrequency(&frequency);
    ASSERT(result);
    clock->frequency = (uint64_t)frequency.QuadPart;
    clock->baseCounter = ReadCounter();
    clock->baseMs = clock->lastMs = ExeTimeGetMs();
}

unsigned ExePerfClockGetMs(ExePerfClock* clock) {
    const uint64_t counter = ReadCounter();
    return ExePerfClockUpdate(clock, counter, ExeTimeGetMs());
}

unsigned ExePerfClockUpdate(ExePerfClock* clock, uint64_t counter, unsigned ms) {
    // A counter behind its base (some multi-core systems) cannot be trusted:
    // resynchronise instead of computing from a wrapped difference.
    if (counter >= clock->baseCounter) {
        const uint64_t g = (counter - clock->baseCounter) * 1000 / clock->frequency;
        const unsigned e = ms - clock->baseMs;
        const unsigned g32 = (unsigned)g;
        const unsigned result = clock->baseMs + g32;
        if ((g32 - e <= 100 || e - g32 <= 100) && (int)(result - clock->lastMs) >= 0) {
            clock->lastMs = result;
            // Moving the base a second at a time keeps the product above in 64 bits.
            if (g > 1000 && e > 1000) {
                clock->baseCounter += clock->frequency;
                clock->baseMs += 1000;
            }
            return result;
        }
    }
    // The clocks disagree: follow the ms clock, but never behind the last value.
    const unsigned r = clock->lastMs - ms < 0x7FFFFFFF ? clock->lastMs : ms;
    clock->baseCounter = counter;
    clock->baseMs = clock->lastMs = r;
    return r;
}
