// What the character animation sets offer tests.
#pragma once

#include "qm/agentview/avcharanim.h"

// A set's references and the sets cached.
int AnimSetGetRefCount(const CharAnimSet* set);
unsigned AnimSetCacheCount();
// The clock of the cache (TimeGetMs unless a test drives one).
void AnimSetSetClock(unsigned (*clock)());
