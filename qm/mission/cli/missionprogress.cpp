// The mission's progress records and their messages on the game protocol.
#include "qm/mission/cli/missionprogress.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"

namespace {

const unsigned PROTOCOL_GAME = 0;
const uint32_t ID_MAX = 0xffff;
constexpr uint32_t V = MsgField(MSG_FIELD_INT, 0, 4);
constexpr uint32_t Str(unsigned room) {
    return MsgField(MSG_FIELD_WSTRING, 1, room);
}

MissionCliProgress s_records[MISSION_PROGRESS_MAX];
unsigned s_count;

MissionCliProgress* Find(uint32_t id) {
    for (unsigned i = 0; i < s_count; ++i)
        if (s_records[i].id == id)
            return &s_records[i];
    return nullptr;
}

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

int OnRemove(const void* msg, uintptr_t) {
    const uint32_t id = MsgFields(msg).U();
    if (MissionCliRemoveProgress(id))
        Announce(UI_MSG_PROGRESS_REMOVED, id);
    return 1;
}

const uint32_t sProgress[] = {MISSION_S_PROGRESS, V, V, V, V, V, V, Str(MISSION_PROGRESS_LABEL_ROOM),
                              Str(MISSION_PROGRESS_TIP_ROOM)};
const uint32_t sRemove[] = {MISSION_S_PROGRESS_REMOVE, V};
#define PROGRESS_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_recvs[] = {PROGRESS_RECV(sProgress, OnProgress), PROGRESS_RECV(sRemove, OnRemove)};
#undef PROGRESS_RECV

}  // namespace

MissionProgressStored MissionCliStoreProgress(const MissionCliProgress& record) {
    const char* fault = nullptr;
    if (!record.id || record.id > ID_MAX)
        fault = "its id is out of range";
    else if (!record.label[0])
        fault = "it has no label";
    else if (!std::isfinite(record.value) || !std::isfinite(record.rate))
        fault = "its value or rate is no number";
    MissionCliProgress* kept = fault ? nullptr : Find(record.id);
    if (!fault && !kept && s_count == MISSION_PROGRESS_MAX)
        fault = "the mission keeps 16 already";
    if (fault) {
        LogPrintf(LOG_ERROR, "MissionCli: progress record %u dropped: %s", (unsigned)record.id, fault);
        return MISSION_PROGRESS_REFUSED;
    }
    const bool added = !kept;
    if (added)
        kept = &s_records[s_count++];
    *kept = record;
    kept->label[MISSION_PROGRESS_LABEL_ROOM - 1] = 0;
    kept->tip[MISSION_PROGRESS_TIP_ROOM - 1] = 0;
    kept->value = record.value < 0 ? 0 : record.value > 1 ? 1 : record.value;
    return added ? MISSION_PROGRESS_ADDED : MISSION_PROGRESS_CHANGED;
}

bool MissionCliRemoveProgress(uint32_t id) {
    MissionCliProgress* kept = Find(id);
    if (!kept) {
        LogPrintf(LOG_WARNING, "MissionCli: progress record %u is not kept: its removal is dropped", (unsigned)id);
        return false;
    }
    *kept = s_records[--s_count];
    return true;
}

const MissionCliProgress* MissionCliGetProgress(uint32_t id) {
    return Find(id);
}

unsigned MissionCliGetProgressCount() {
    return s_count;
}

void MissionCliClearProgress() {
    s_count = 0;
}

void MissionCliProgressChannelRegister() {
    MsgChannelRegister(PROTOCOL_GAME, 0, nullptr, 0, s_recvs, (unsigned)std::size(s_recvs));
}
