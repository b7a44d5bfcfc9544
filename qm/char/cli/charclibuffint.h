// The buff and statistics stores' parts of the character slot.
#pragma once

#include "base/rtl/array.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charclistat.h"

struct CharCliBuffAgent {
    AgentId agent;
    TArray<CharCliTargetBuff> targets;
    TArray<CharCliSourceBuff> sources;
    uint32_t counter;
    int32_t morale;
};

struct CharCliBuffs {
    TArray<CharCliBuffAgent> agents;
};

struct CharCliStats {
    uint32_t values[CHAR_STATS] = {};
    uint32_t factionMax[CHAR_FACTIONS] = {};
};
