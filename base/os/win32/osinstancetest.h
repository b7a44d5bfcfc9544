// What the single-instance check offers tests.
#pragma once

// How long to look for the other instance's window (60000 ms).
void OsSingleInstanceTestSetLimitMs(unsigned ms);
