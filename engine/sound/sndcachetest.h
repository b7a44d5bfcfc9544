// What the sound data cache offers tests.
#pragma once

// Entries alive, and a budget of their own (0 restores the memory's).
unsigned SndCacheTestEntryCount();
void SndCacheTestSetBudget(unsigned bytes);
