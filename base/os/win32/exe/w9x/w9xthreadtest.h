// What the workers offer tests.
#pragma once

// Workers asleep with no wake-up on its way (0 while one is); the key
// the next operation's key follows.
unsigned W9xTestSleepingWorkers();
void W9xTestSetLastKey(unsigned key);
