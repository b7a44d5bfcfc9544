// The feat boards' answers, each kept a minute.
#include "qm/mission/cli/missionfeat.h"
#include "qm/mission/cli/missionfeattest.h"

#include <cwchar>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgconn.h"

namespace {

// The last answer for one board and category. The arrived flag tells an answer without entries
// from no answer yet, as the list is empty in both.
struct Kept {
    bool arrived = false;
    unsigned arrivedMs = 0;
    std::vector<MissionCliFeatEntry> entries;
};

// Game thread only, like the boards that ask.
Kept s_kept[MISSION_FEAT_BOARDS][MISSION_FEAT_CATEGORIES];
FMissionFeatClock s_clock = nullptr;

unsigned Now() {
    return s_clock ? s_clock() : TimeGetMs();
}

bool InRange(unsigned board, unsigned category, const char what[]) {
    if (board < MISSION_FEAT_BOARDS && category < MISSION_FEAT_CATEGORIES)
        return true;
    LogPrintf(LOG_WARNING, "MissionCli: feat %s of board %u, category %u refused", what, board, category);
    return false;
}

// Searches no further than the array's own length, so a name that fills it without a terminator is
// refused, not read past its end.
bool Terminated(const wchar_t text[], unsigned chars) {
    return wmemchr(text, 0, chars) != nullptr;
}

void Raise(unsigned board, unsigned category) {
    uint32_t words[2] = {board, category};
    FrameBroadcast(UI_MSG_MISSION_FEAT_DATA, words, sizeof(words));
}

}  // namespace

// A fresh answer is announced again at once; otherwise a request is sent and the announcement
// comes from MissionCliFeatStore. True means only that the arguments were in range: without a
// connection nothing is sent.
bool MissionCliFeatUpdate(unsigned board, unsigned category) {
    if (!InRange(board, category, "request"))
        return false;
    const Kept& kept = s_kept[board][category];
    // Unsigned subtraction keeps the age right when the counter wraps: arrived at 0xFFFFFF00 and
    // now 0x100 gives 512 ms.
    if (kept.arrived && Now() - kept.arrivedMs < MISSION_FEAT_CACHE_MS) {
        Raise(board, category);
        return true;
    }
    const uint32_t words[] = {MISSION_C_FEAT_UPDATE, board, category};
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, (unsigned)sizeof(words), words);
    return true;
}

bool MissionCliFeatStore(unsigned board, unsigned category, const MissionCliFeatEntry entries[], unsigned count) {
    if (!InRange(board, category, "answer"))
        return false;
    if (count > MISSION_FEAT_ENTRIES || (count && !entries)) {
        LogPrintf(LOG_WARNING, "MissionCli: a feat answer of %u entries refused", count);
        return false;
    }
    // All entries are checked before any is stored, so a bad one leaves the earlier answer and its
    // time untouched. The member count is tested first because the inner loop indexes by it.
    for (unsigned i = 0; i < count; ++i) {
        const MissionCliFeatEntry& e = entries[i];
        if (e.board != board || e.category != category || e.memberCount > MISSION_FEAT_MEMBERS ||
            !Terminated(e.name, MISSION_FEAT_NAME_CHARS)) {
            LogPrintf(LOG_WARNING, "MissionCli: a feat answer's entry %u refused, the answer dropped", i);
            return false;
        }
        for (unsigned m = 0; m < e.memberCount; ++m)
            if (!Terminated(e.members[m], MISSION_FEAT_MEMBER_CHARS)) {
                LogPrintf(LOG_WARNING, "MissionCli: a feat answer's entry %u refused, the answer dropped", i);
                return false;
            }
    }
    Kept& kept = s_kept[board][category];
    kept.entries.assign(entries, entries + count);
    kept.arrived = true;
    kept.arrivedMs = Now();
    // Raised after storing, so a listener that calls MissionCliFeatGet reads the new entries.
    Raise(board, category);
    return true;
}

// The pointer leads into the kept list, so don't hold it past the next store or clear. Age is not
// checked: an old answer is still returned until replaced.
const MissionCliFeatEntry* MissionCliFeatGet(unsigned board, unsigned category, unsigned index) {
    if (board >= MISSION_FEAT_BOARDS || category >= MISSION_FEAT_CATEGORIES)
        return nullptr;
    const Kept& kept = s_kept[board][category];
    return kept.arrived && index < kept.entries.size() ? &kept.entries[index] : nullptr;
}

void MissionCliFeatClear() {
    for (auto& row : s_kept)
        for (Kept& kept : row)
            kept = Kept();
}

void MissionCliFeatTestSetClock(FMissionFeatClock clock) {
    s_clock = clock;
}
