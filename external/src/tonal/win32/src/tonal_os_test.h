// What the OS layer offers tests.
#pragma once

// Feeds the check a device count instead of asking winmm (-1 asks again).
void TonalOsDevicesOverride(int count);
