// What the preferences' flushes offer tests.
#pragma once

// Dirty locations (bit n for location n).
unsigned PrefGetDirtyLocations();
