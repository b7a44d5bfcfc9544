// The mission's progress records on the game protocol: the server's records
// and withdrawals handed to the mission client and announced to the panel
// (apart from the records, whose tests run without the frame system).
#include <cstring>
#include <iterator>

#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "qm/mission/cli/missionprogress.h"

namespace {

// Decodes progress messages into a record, stores it and tells the panel what happened. The
// store's answer picks the frame message: added, changed, or none for a refusal. The store is
// always updated before the broadcast, so a panel that looks up the id it receives finds the new
// state.
const unsigned PROTOCOL_GAME = 0;
using msgfield::V;
constexpr uint32_t Str(unsigned room) {
    return MsgField(MSG_FIELD_WSTRING, 1, room);
}

// Reinterprets the bits rather than converting the number: 0x3f800000 becomes 1.0, not 1065353216.
// The bits may also form an infinity or NaN, which the store refuses.
float FloatOf(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

void Announce(unsigned msg, uint32_t id) {
    uint32_t words[] = {id};
    FrameBroadcast(msg, words, sizeof(words));
}

int OnProgress(const void* msg, uintptr_t) {
    MsgFields f(msg);
    MissionCliProgress r = {};
    r.id = f.U();
    r.style = f.U();
    // Rate comes before value in the message; both are plain 32-bit fields holding float bits.
    r.rate = FloatOf(f.U());
    r.value = FloatOf(f.U());
    r.fillColour = f.U();
    r.borderColour = f.U();
    StrCopy(r.label, f.S(MISSION_PROGRESS_LABEL_ROOM), MISSION_PROGRESS_LABEL_ROOM);
    StrCopy(r.tip, f.S(MISSION_PROGRESS_TIP_ROOM), MISSION_PROGRESS_TIP_ROOM);
    switch (MissionCliStoreProgress(r)) {
    case MISSION_PROGRESS_ADDED: Announce(UI_MSG_PROGRESS_ADDED, r.id); break;
    case MISSION_PROGRESS_CHANGED: Announce(UI_MSG_PROGRESS_CHANGED, r.id); break;
    default: break;
    }
    return 1;
}

// By the time the message is raised the record is gone, so receivers have only the id to go by. An
// id that was not kept raises nothing.
int OnRemove(const void* msg, uintptr_t) {
    const uint32_t id = MsgFields(msg).U();
    if (MissionCliRemoveProgress(id))
        Announce(UI_MSG_PROGRESS_REMOVED, id);
    return 1;
}

// The id, six numbers, then the two texts, in the order OnProgress reads them.
const uint32_t sProgress[] = {MISSION_S_PROGRESS, V, V, V, V, V, V, Str(MISSION_PROGRESS_LABEL_ROOM),
                              Str(MISSION_PROGRESS_TIP_ROOM)};
const uint32_t sRemove[] = {MISSION_S_PROGRESS_REMOVE, V};
#define PROGRESS_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_progressRecvs[] = {PROGRESS_RECV(sProgress, OnProgress), PROGRESS_RECV(sRemove, OnRemove)};
#undef PROGRESS_RECV

}  // namespace

void MissionCliProgressChannelRegister() {
    MsgChannelRegister(PROTOCOL_GAME, 0, nullptr, 0, s_progressRecvs, (unsigned)std::size(s_progressRecvs));
}
