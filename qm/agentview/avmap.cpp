/*
 * Takes a snapshot of the map kind and mission record in AvMapInit, and the getters answer from it
 * until AvMapDestroy. A mission id of MISSIONS or above leaves no record, so the flag and type
 * getters return 0.
 */
#include "qm/agentview/avmap.h"

#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// Lets the single range check in AvMapInit reject MISSION_NONE as well.
static_assert(MISSION_NONE == MISSIONS);

unsigned s_kind = MISSION_MAP_OUTPOST;  // until the first init
const ConstMissionClientData* s_mission = nullptr;

}  // namespace

void AvMapInit() {
    s_kind = MissionCliGetMap();
    const unsigned mission = MissionCliGetMission();
    s_mission = mission < MISSIONS ? &ConstMissionGetClientData(mission) : nullptr;
}

void AvMapDestroy() {
    s_kind = MISSION_MAP_NONE;
    s_mission = nullptr;
}

unsigned AvMapGetKind() {
    return s_kind;
}

bool AvMapIsOutpost() {
    return s_kind == MISSION_MAP_OUTPOST;
}

uint32_t AvMapGetMissionFlags() {
    return s_mission ? s_mission->words[CONST_MISSION_WORD_FLAGS] : 0;
}

uint32_t AvMapGetMissionType() {
    return s_mission ? s_mission->words[CONST_MISSION_WORD_TYPE] : 0;
}
