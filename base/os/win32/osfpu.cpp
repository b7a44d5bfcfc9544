#include "base/os/win32/osfpu.h"
#include "base/os/win32/osfputest.h"

#include <atomic>
#include <cstdint>

#include "base/os/win32/core/ederror.h"

static std::atomic<unsigned> s_writeCount;

static uint16_t GetControlWord() {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

static void SetControlWord(uint16_t word) {
    __asm__ __volatile__("fldcw %0" : : "m"(word));
    ++s_writeCount;
}

unsigned OsFpuGetPrecision() {
    return GetControlWord() & OS_FPU_PRECISION_MASK;
}

unsigned OsFpuSetPrecision(unsigned bits) {
    ASSERT(!(bits & ~OS_FPU_PRECISION_MASK));
    uint16_t word = GetControlWord();
    unsigned previous = word & OS_FPU_PRECISION_MASK;
    if (previous != bits)
        SetControlWord((uint16_t)((word & ~OS_FPU_PRECISION_MASK) | bits));
    return previous;
}

unsigned OsFpuTestWriteCount() {
    return s_writeCount;
}
