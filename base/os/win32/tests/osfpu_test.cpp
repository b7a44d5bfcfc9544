/*
 * Checks that setting the x87 precision returns the previous bits, changes no other control bits
 * and skips the write when nothing changes.
 */
#include "base/os/win32/osfpu.h"
#include "base/os/win32/osfputest.h"

#include <gtest/gtest.h>

#include <cstdint>

// Reads the control word straight from the processor, so the result does not rely on the functions
// under test.
static uint16_t ControlWord() {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

TEST(OsFpu, PrecisionBits) {
    unsigned original = OsFpuGetPrecision();
    uint16_t otherBits = ControlWord() & ~OS_FPU_PRECISION_MASK;
    const unsigned settings[] = {OS_FPU_PRECISION_24, OS_FPU_PRECISION_53, OS_FPU_PRECISION_64, 0x100};
    unsigned previous = original;
    for (unsigned bits : settings) {
        EXPECT_EQ(OsFpuSetPrecision(bits), previous);
        EXPECT_EQ(OsFpuGetPrecision(), bits);
        EXPECT_EQ(ControlWord() & ~OS_FPU_PRECISION_MASK, otherBits);
        previous = bits;
    }
    // The same bits again leave the control word alone.
    unsigned writes = OsFpuTestWriteCount();
    EXPECT_EQ(OsFpuSetPrecision(previous), previous);
    EXPECT_EQ(OsFpuTestWriteCount(), writes);
    // Restores the precision the test started with, which takes exactly one write.
    OsFpuSetPrecision(original);
    EXPECT_EQ(OsFpuTestWriteCount(), writes + 1);
}
