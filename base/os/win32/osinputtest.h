// What the window input offers tests.
#pragma once

// The queue's byte count, read offset and close index.
unsigned OsInputTestQueueBytes();
unsigned OsInputTestReadOffset();
int OsInputTestCloseIndex();
// Empties the queue and resets the button mask, leave tracking and stale marks.
void OsInputTestReset();
unsigned OsInputTestButtonMask();
