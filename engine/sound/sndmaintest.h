// What the sound system's core offers tests.
#pragma once

// Tests drive the system by a clock of their own.
using FSndClock = unsigned (*)();
void SndTestSetClock(FSndClock clock);  // null restores the executive's clock
