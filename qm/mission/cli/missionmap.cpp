// The map the client is on: its kind, its mission and its teams.
#include "base/rtl/log.h"
#include "qm/mission/cli/missioncliint.h"

// Reads and writes the map's facts in the shared mission context, with no state of its own.
// Setters given a map kind, mission or language past its limit log an error and store the limit
// itself, so readers meet only known values or the one that means none.
unsigned MissionCliGetMap() {
    return IMissionCliContext()->map;
}

void MissionCliSetMap(unsigned map) {
    // MISSION_MAP_NONE itself passes without a log line; only values above it are refused.
    if (map > MISSION_MAP_NONE) {
        LogPrintf(LOG_ERROR, "MissionCli: refused map kind %u", map);
        map = MISSION_MAP_NONE;
    }
    IMissionCliContext()->map = map;
}

unsigned MissionCliGetMission() {
    return IMissionCliContext()->mission;
}

void MissionCliSetMission(unsigned mission) {
    if (mission > MISSION_NONE) {
        LogPrintf(LOG_ERROR, "MissionCli: refused mission %u", mission);
        mission = MISSION_NONE;
    }
    IMissionCliContext()->mission = mission;
}

int MissionCliGetDistrict() {
    return IMissionCliContext()->district;
}

unsigned MissionCliGetDistrictLanguage() {
    return IMissionCliContext()->districtLanguage;
}

void MissionCliSetDistrict(int district, unsigned language) {
    // A refused language does not stop the call: the district is still stored, with
    // MISSION_LANGUAGES beside it.
    if (language > MISSION_LANGUAGES) {
        LogPrintf(LOG_ERROR, "MissionCli: refused district language %u", language);
        language = MISSION_LANGUAGES;
    }
    IMissionCliContext()->district = district;
    IMissionCliContext()->districtLanguage = language;
}

unsigned MissionCliGetTeamCount() {
    return IMissionCliContext()->teams;
}

void MissionCliSetTeamCount(unsigned teams) {
    IMissionCliContext()->teams = teams;
}
