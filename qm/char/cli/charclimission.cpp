// The mission effect's counters and the missions' progress, and their
// messages on the game connection.
#include "qm/char/cli/charclimission.h"

#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/net/cli/netcli.h"

namespace {

// The project's own ids of the server's messages.
enum : uint32_t {
    MISSION_S_COUNTERS = 0x351,  // first, second
    MISSION_S_STATE = 0x352,     // mission, state (CHAR_MISSION_* bits)
};
using msgfield::V;

// The first word is the message id, so the fields start one word in.
int OnCounters(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    CharCliMissionCounterSet(w[0], w[1]);
    return 1;
}

// Returns 1 even when the state is refused; the refusal shows only in the log.
int OnState(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    CharCliMissionSetState(w[0], w[1]);
    return 1;
}

const uint32_t sCounters[] = {MISSION_S_COUNTERS, V, V};
const uint32_t sState[] = {MISSION_S_STATE, V, V};
const MsgRecvDef s_missionRecvs[] = {{sCounters, (unsigned)std::size(sCounters), OnCounters},
                              {sState, (unsigned)std::size(sState), OnState}};

}  // namespace

// 0 before the first report and after a clear, so it can't be told from a reported 0.
uint32_t CharCliMissionCounterGetFirst() {
    return ICharCliContext()->missionCounters[0];
}

uint32_t CharCliMissionCounterGetSecond() {
    return ICharCliContext()->missionCounters[1];
}

// The counters are stored before the broadcast, so a listener that calls the getters sees the new
// pair.
void CharCliMissionCounterSet(uint32_t first, uint32_t second) {
    uint32_t* counters = ICharCliContext()->missionCounters;
    counters[0] = first;
    counters[1] = second;
    // A copy of the pair: a listener that sets or clears the counters doesn't change what this
    // broadcast carries.
    uint32_t words[2] = {first, second};
    FrameBroadcast(UI_MSG_MISSION_COUNTERS, words, sizeof(words));
}

// Unlike setting them to 0 with CharCliMissionCounterSet, this raises nothing to the UI.
void CharCliMissionCounterClear() {
    uint32_t* counters = ICharCliContext()->missionCounters;
    counters[0] = counters[1] = 0;
}

// The 0 for a mission past the table looks the same as no progress.
unsigned CharCliMissionGetState(unsigned mission) {
    return mission < MISSIONS ? ICharCliContext()->missionStates[mission] : 0;
}

// The highest state accepted is 3, both bits set; 4 is refused. The new state replaces the old, so
// 2 followed by 1 leaves only the bonus bit. No notification is raised.
bool CharCliMissionSetState(unsigned mission, unsigned state) {
    if (mission >= MISSIONS || state > (CHAR_MISSION_PRIMARY | CHAR_MISSION_BONUS)) {
        LogPrintf(LOG_ERROR, "CharCli: progress %u of mission %u refused", state, mission);
        return false;
    }
    // The check above keeps the state within two bits, so the narrowing loses nothing.
    ICharCliContext()->missionStates[mission] = (uint8_t)state;
    return true;
}

void CharCliMissionChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_missionRecvs, (unsigned)std::size(s_missionRecvs));
}
