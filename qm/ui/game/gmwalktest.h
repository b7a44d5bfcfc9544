// What the walk controller offers its tests: the keys a test holds, in place
// of the frame system's, and a clock the test moves (null gives back the
// frame system's keys and the game's clock).
#pragma once

using FGmWalkHeld = bool (*)(unsigned command);
void GmWalkTestSetHeldProc(FGmWalkHeld proc);
using FGmWalkClock = unsigned (*)();
void GmWalkTestSetClock(FGmWalkClock proc);
