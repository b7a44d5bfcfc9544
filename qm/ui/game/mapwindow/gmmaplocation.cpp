// The location rules of the world view's tags and travel.
#include "qm/ui/game/mapwindow/gmmaplocation.h"

#include "base/os/win32/core/ederror.h"
#include "qm/char/cli/charclimapunlock.h"
#include "qm/const/constmission.h"
#include "qm/const/constworld.h"
#include "qm/ui/game/map/gmmap.h"

namespace {

// Answers from a mission's constant data and the character's unlocked maps which parts of a
// location show and where it lies, keeping no state of its own. GmMapGetLocationFlags starts from
// what the type permits and then removes what hiding forbids. Both it and GmMapGetLocationPosition
// build on GmMapGetLocationPoint, where (0, 0) means no point.
const unsigned WORD_POINT_X = 16, WORD_POINT_Y = 17;

const uint32_t* Words(unsigned mission) {
    return ConstMissionGetClientData(mission).words;
}

}  // namespace

uint32_t GmMapGetLocationFlags(unsigned mission, bool* locked) {
    ASSERT_TEXT(mission < MISSIONS, "mission < MISSIONS");
    const uint32_t* w = Words(mission);
    uint32_t travel = 1, tag = 1, name = 1;
    // A type not listed permits all three parts; the listed ones only take parts away.
    switch (w[CONST_MISSION_WORD_TYPE]) {
    case 2: travel = 0, tag = 0, name = 1; break;
    case 14: travel = 0, tag = 0, name = 0; break;
    case 17:
    case 18: travel = 0, tag = 1, name = 0; break;
    default: break;
    }
    const unsigned current = GmMapGetChallengeMission();
    const bool isLocked = !(w[CONST_MISSION_WORD_FLAGS] & GM_MAP_MISSION_PORT) && !CharCliMapIsUnlocked(mission);
    const GmMapPoint p = GmMapGetLocationPoint(mission);
    // A missing point hides only types that have a tag, so a type 2 location without one can still
    // show its name.
    const bool hidden = (w[CONST_MISSION_WORD_FLAGS] & GM_MAP_MISSION_HIDDEN) || isLocked ||
                        (tag && p.x == 0 && p.y == 0);
    if (locked)
        *locked = isLocked;
    // A locked location of an unlisted type returns 0 in general, but GM_MAP_LOCATION_NAME alone
    // when it is the current challenge mission.
    return (travel && !hidden ? GM_MAP_LOCATION_TRAVEL : 0) | (tag && !hidden ? GM_MAP_LOCATION_TAG : 0) |
           (name && (mission == current || !hidden) ? GM_MAP_LOCATION_NAME : 0);
}

GmMapPoint GmMapGetLocationPoint(unsigned mission) {
    const uint32_t* w = Words(mission);
    return {(float)w[WORD_POINT_X], (float)w[WORD_POINT_Y]};
}

GmMapPoint GmMapGetLocationPosition(unsigned mission) {
    const GmMapPoint p = GmMapGetLocationPoint(mission);
    if (p.x != 0 || p.y != 0)
        return p;
    const GmMapRect r = GmMapGetMissionRect(mission);
    // The cast widens the sum before the halving. The division is whole: edges 100 and 301 give
    // 200.
    return {(float)(((uint64_t)r.x0 + r.x1) / 2), (float)(((uint64_t)r.y0 + r.y1) / 2)};
}

std::vector<unsigned> GmMapGetWorldMissions(unsigned world) {
    std::vector<unsigned> missions;
    for (unsigned m = 0; m < MISSIONS; ++m)
        if (Words(m)[CONST_MISSION_WORD_KIND] == world)
            missions.push_back(m);
    return missions;
}

std::vector<unsigned> GmMapGetPortList(unsigned world) {
    ASSERT_TEXT(world < CONST_WORLDS, "sourceWorld < WORLDS");
    return {};
}
