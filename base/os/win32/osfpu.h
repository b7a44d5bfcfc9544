// The precision control of the x87 floating-point unit. Code that may change
// it (drivers, other libraries) is called with the bits saved and restored.
#pragma once

const unsigned OS_FPU_PRECISION_MASK = 0x300;  // bits 8 and 9 of the control word
const unsigned OS_FPU_PRECISION_24 = 0x000;
const unsigned OS_FPU_PRECISION_53 = 0x200;
const unsigned OS_FPU_PRECISION_64 = 0x300;

unsigned OsFpuGetPrecision();
// Writes the control word only when the bits differ; returns the previous bits.
unsigned OsFpuSetPrecision(unsigned bits);
