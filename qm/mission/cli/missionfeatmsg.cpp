// The feat boards' messages on the game protocol: an answer's entries
// gathered until its end, then kept by the mission client whole; the show
// message raised for the game view.
#include "qm/mission/cli/missionfeatmsg.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "qm/mission/cli/missionfeat.h"

namespace {

// Turns three game messages into feat board state and one frame message. Each entry message adds
// to s_gathered, the end message checks its count against what was gathered and hands the array to
// MissionCliFeatStore, and the show message goes on as UI_MSG_FEAT_BOARD_SHOW. Entries are tied to
// their answer only by arriving before its end, so one answer has to finish before the next
// begins. The layouts near the bottom must list the fields in the order the handlers read them.
const unsigned PROTOCOL_GAME = 0;
using msgfield::V;
constexpr uint32_t Str(unsigned room) {
    return MsgField(MSG_FIELD_WSTRING, 1, room);
}
// OnEntry reads with the message's rooms and writes into arrays sized by the cache's constants, so
// the two have to stay equal.
static_assert(MISSION_S_FEAT_NAME_ROOM == MISSION_FEAT_NAME_CHARS && MISSION_S_FEAT_MEMBER_ROOM == MISSION_FEAT_MEMBER_CHARS);

// The answer being gathered (game thread only). More entries than an answer
// may hold are not kept: the end then refuses the answer.
std::vector<MissionCliFeatEntry> s_gathered;
bool s_overflow = false;

int OnEntry(const void* msg, uintptr_t) {
    MsgFields f(msg);
    // The 101st entry is dropped and only sets the flag, so an end that claims 100 entries is
    // still refused.
    if (s_gathered.size() >= MISSION_FEAT_ENTRIES) {
        s_overflow = true;
        return 1;
    }
    MissionCliFeatEntry e = {};
    e.board = f.U();
    // The message carries the category before the details flag, the reverse of the struct's order.
    e.category = f.U();
    e.hasDetails = f.U() != 0;
    e.rank = f.U();
    e.score = f.U();
    StrCopy(e.name, f.S(MISSION_S_FEAT_NAME_ROOM), MISSION_FEAT_NAME_CHARS);
    e.memberCount = f.U();
    // All eight names are in every message whatever memberCount says, so all eight are read.
    for (auto& member : e.members)
        StrCopy(member, f.S(MISSION_S_FEAT_MEMBER_ROOM), MISSION_FEAT_MEMBER_CHARS);
    s_gathered.push_back(e);
    return 1;
}

int OnEnd(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t board = f.U(), category = f.U(), count = f.U();
    // An end that counts 40 after 39 entries refuses the whole answer; after an overflow the log
    // gives 101 as the number sent.
    if (s_overflow || count != s_gathered.size())
        LogPrintf(LOG_WARNING, "MissionCli: a feat answer of %u entries with %u sent refused", count,
                  s_overflow ? MISSION_FEAT_ENTRIES + 1 : (unsigned)s_gathered.size());
    else if (MissionCliFeatStore(board, category, s_gathered.data(), count))
        LogPrintf(LOG_INFO, "MissionCli: feat board %u, category %u: %u entries", board, category, count);
    // Cleared after a refusal too, so leftovers never count towards the next answer.
    s_gathered.clear();
    s_overflow = false;
    return 1;
}

int OnShow(const void* msg, uintptr_t) {
    MsgFields f(msg);
    // A braced list is evaluated left to right, which makes show[0] the agent and show[1] the
    // board.
    uint32_t show[2] = {f.U(), f.U()};
    if (show[1] >= MISSION_FEAT_BOARDS) {
        LogPrintf(LOG_WARNING, "MissionCli: feat board %u refused", show[1]);
        return 1;
    }
    LogPrintf(LOG_INFO, "MissionCli: feat board %u shown by agent %u", show[1], show[0]);
    FrameBroadcast(UI_MSG_FEAT_BOARD_SHOW, show, sizeof(show));
    return 1;
}

const uint32_t sEntry[] = {MISSION_S_FEAT_ENTRY, V, V, V, V, V, Str(MISSION_S_FEAT_NAME_ROOM), V,
                           Str(MISSION_S_FEAT_MEMBER_ROOM), Str(MISSION_S_FEAT_MEMBER_ROOM),
                           Str(MISSION_S_FEAT_MEMBER_ROOM), Str(MISSION_S_FEAT_MEMBER_ROOM),
                           Str(MISSION_S_FEAT_MEMBER_ROOM), Str(MISSION_S_FEAT_MEMBER_ROOM),
                           Str(MISSION_S_FEAT_MEMBER_ROOM), Str(MISSION_S_FEAT_MEMBER_ROOM)};
// The member names in sEntry are written out by hand, so a change of the constant has to change
// that list too.
static_assert(MISSION_FEAT_MEMBERS == 8);
const uint32_t sEnd[] = {MISSION_S_FEAT_END, V, V, V};
const uint32_t sShow[] = {MISSION_S_FEAT_SHOW, V, V};

#define FEAT_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_missionfeatRecvs[] = {FEAT_RECV(sEntry, OnEntry), FEAT_RECV(sEnd, OnEnd), FEAT_RECV(sShow, OnShow)};
#undef FEAT_RECV

}  // namespace

void MissionCliFeatChannelRegister() {
    // The request is the character channel's.
    MsgChannelRegister(PROTOCOL_GAME, 0, nullptr, 0, s_missionfeatRecvs, (unsigned)std::size(s_missionfeatRecvs));
}
