// What the icon caches offer tests.
#pragma once

// The entries a cache holds and what it has built (0 items, 1 PvP
// items, 2 unlocks, 3 skills).
struct UiIconCacheStats {
    unsigned count;
    unsigned maxCount;
    unsigned built;
};
UiIconCacheStats UiIconCacheGetStats(unsigned cache);
bool UiIconCacheHolds(unsigned cache, unsigned key);
