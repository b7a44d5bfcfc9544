// What the mission client's files share: its state in its slot of each context.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "qm/mission/cli/missioncli.h"

struct MissionCliConfigValue {
    wchar_t name[MISSION_CONFIG_NAME_CHARS];
    int value;
};

struct MissionCliTeamParty {
    unsigned id;
    uint32_t team;
    unsigned color;
    bool hasCape;
    MissionCliCape cape;
};

struct MissionCliContext {
    TArray<MissionCliConfigValue> config;
    uint32_t playerId = 0;
    bool observer = false;
    uint32_t playerFlags = 0;
    bool altRegion = false;
    unsigned map = MISSION_MAP_NONE;
    unsigned mission = MISSION_NONE;
    unsigned teams = 0;
    int district = -1;
    unsigned districtLanguage = MISSION_LANGUAGES;
    TArray<MissionCliTeamParty> teamParties;
    int64_t serverTimeOffset = 0;  // 100-ns units
};

MissionCliContext* IMissionCliContext();
