/*
 * Describes and builds the two mission effect messages and gives the player the effect as a buff
 * followed by the counters; MissionFxGive sends no progress message, which a caller builds with
 * MissionFxProgress.
 */
#include "tools/standin/servers/simissionfx.h"

#include "tools/standin/servers/sibuff.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    S_COUNTERS = 0x351,  // first, second
    S_PROGRESS = 0x352,  // mission, progress (primary 2, bonus 1)
};
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void MissionFxServerDefs(Defs* defs) {
    // Both messages carry two words, so one three-word definition, id included, serves either.
    for (uint32_t id : {S_COUNTERS, S_PROGRESS}) {
        const uint32_t words[] = {id, v, v};
        defs->Add(words, 3);
    }
}

MsgBuilder MissionFxCounters(uint32_t first, uint32_t second) {
    return MsgBuilder(S_COUNTERS).V(first).V(second);
}

MsgBuilder MissionFxProgress(uint32_t mission, uint32_t state) {
    return MsgBuilder(S_PROGRESS).V(mission).V(state);
}

void MissionFxGive(Conn* conn, uint32_t player, uint32_t source) {
    Send(conn, BuffAdded(player, MISSIONFX_SKILL, 0, MISSIONFX_BUFF_ID, source, 0));
    Send(conn, MissionFxCounters(MISSIONFX_FIRST, MISSIONFX_SECOND));
}

}  // namespace standin
