// One running copy of the program per machine: a named mutex per window
// title, and the window of the copy that holds it brought to the front.
#pragma once

// 0 when this is the only running instance (it goes on and keeps the mutex
// until it ends); 1 when another one runs (the caller stops). *timedOut is
// set when the other instance's window did not come to the front in time,
// or when the mutex could be neither created nor opened.
int OsSingleInstanceCheck(const char windowTitle[], int* timedOut);
