// What the executive's clock offers tests.
#pragma once

// From now on ExeTimeGetMs reads ms plus the time elapsed
// since this call (within a millisecond). Lets tests cross the clock's wraps.
void ExeTimeTestSetMs(unsigned ms);
