// What the floating-point control offers tests.
#pragma once

// Control-word writes so far.
unsigned OsFpuTestWriteCount();
