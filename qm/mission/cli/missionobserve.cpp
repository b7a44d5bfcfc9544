// The observable games' table and its requests. The table arrives an entry
// at a time and replaces the one held only when its end comes whole.
#include "qm/mission/cli/missionobserve.h"

#include <cwchar>
#include <iterator>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// Game thread only.
std::vector<MissionCliObserveGame> s_table, s_gathered;
// Set when an entry comes after 128 are gathered. It only adds a log line at the end: the first
// 128 still become the table.
bool s_overflow = false;
// Tells whether s_askedAt means anything. Without it a first request made while the clock is still
// below 15000 would pass for a repeat.
bool s_asked = false;
uint32_t s_askedAt = 0;
uint32_t (*s_clock)() = nullptr;

uint32_t Now() {
    return s_clock ? s_clock() : TimeGetMs();
}

bool Refuse(const char what[], uint32_t key, uint32_t value) {
    LogPrintf(LOG_WARNING, "MissionCli: observable game %u refused: %s %u", key, what, value);
    return false;
}

// The terminator is looked for within the array first, so the validation never runs on past its
// end. An empty name is accepted.
bool NameIsCoded(const wchar_t name[]) {
    return wmemchr(name, 0, MISSION_OBSERVE_NAME_CHARS) && (!name[0] || TextValidateCoded(name));
}

void Send(const uint32_t* words, unsigned count) {
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, count * (unsigned)sizeof(uint32_t), words);
}

}  // namespace

unsigned MissionCliGetObserveCount() {
    return (unsigned)s_table.size();
}

// The pointer goes stale when the next list ends or the table is cleared, so it should not be kept
// across messages.
const MissionCliObserveGame* MissionCliGetObserveEntry(unsigned index) {
    return index < s_table.size() ? &s_table[index] : nullptr;
}

const MissionCliObserveGame* MissionCliFindObserveEntry(uint32_t key) {
    for (const MissionCliObserveGame& game : s_table)
        if (game.key == key)
            return &game;
    return nullptr;
}

bool MissionCliObserveEntryArrived(const MissionCliObserveGame& game) {
    if (!game.key)
        return Refuse("key", 0, 0);
    // Compared with the list being gathered, not with the table held: a game still running is
    // expected again in each new list.
    for (const MissionCliObserveGame& held : s_gathered)
        if (held.key == game.key)
            return Refuse("listed twice, key", game.key, game.key);
    if (game.mission >= MISSION_NONE)
        return Refuse("mission", game.key, game.mission);
    if (game.kind >= MISSION_OBSERVE_KINDS)
        return Refuse("kind", game.key, game.kind);
    if (game.teamCount < 1 || game.teamCount > MISSION_OBSERVE_TEAMS)
        return Refuse("team count", game.key, game.teamCount);
    for (unsigned t = 0; t < game.teamCount; ++t) {
        // Colour 7 is valid, hence the comparison with > where mission and kind use >=.
        if (game.teams[t].color > MISSION_TEAM_COLORS)
            return Refuse("team colour", game.key, game.teams[t].color);
        if (!NameIsCoded(game.teams[t].name))
            return Refuse("team name of team", game.key, t);
    }
    if (s_gathered.size() >= MISSION_OBSERVE_GAMES) {
        s_overflow = true;
        return Refuse("past the table's room, key", game.key, game.key);
    }
    // Only the teams below teamCount were checked, so the second team of a one-team game is
    // blanked rather than kept with unchecked contents.
    MissionCliObserveGame kept = game;
    if (kept.teamCount < MISSION_OBSERVE_TEAMS)
        kept.teams[1] = {};
    s_gathered.push_back(kept);
    return true;
}

void MissionCliObserveListEnded() {
    // The swap puts the gathered list in place and the old table into s_gathered, where the clear
    // drops it. An end with no entries before it leaves an empty table.
    s_table.swap(s_gathered);
    s_gathered.clear();
    if (s_overflow)
        LogPrintf(LOG_WARNING, "MissionCli: the observable games past %u not kept", MISSION_OBSERVE_GAMES);
    s_overflow = false;
    LogPrintf(LOG_INFO, "MissionCli: %u observable games", (unsigned)s_table.size());
    // Raised after the swap, so a receiver that reads the table at once sees the new one.
    FrameBroadcast(UI_MSG_OBSERVE_TABLE, nullptr, 0);
}

void MissionCliObserveAnswerArrived(uint32_t key, uint32_t result) {
    LogPrintf(LOG_INFO, "MissionCli: observe answer for game %u: %u", key, result);
    uint32_t answer[2] = {key, result};
    FrameBroadcast(UI_MSG_OBSERVE_ANSWER, answer, sizeof(answer));
}

void MissionCliRequestObserveList() {
    const uint32_t now = Now();
    // The unsigned difference stays right when the clock wraps: asked at 0xfffff000 and again at
    // 0x1000 gives 0x2000, or 8192 ms, which is still too soon.
    if (s_asked && now - s_askedAt < MISSION_OBSERVE_LIST_MS) {
        FrameBroadcast(UI_MSG_OBSERVE_TABLE, nullptr, 0);
        return;
    }
    s_asked = true;
    // The wait counts from the request, not the answer, so a second call while the answer is under
    // way sends nothing.
    s_askedAt = now;
    const uint32_t words[] = {MISSION_C_OBSERVE_LIST};
    Send(words, (unsigned)std::size(words));
}

void MissionCliRequestObserve(uint32_t key) {
    ASSERT_TEXT(MissionCliFindObserveEntry(key), "context->observeTable.Find(gameKey)");
    LogPrintf(LOG_INFO, "MissionCli: observing game %u asked", key);
    const uint32_t words[] = {MISSION_C_OBSERVE, key};
    Send(words, (unsigned)std::size(words));
}

void MissionCliObserveTestSetClock(uint32_t (*clock)()) {
    s_clock = clock;
}

// The clock set by a test stays in place. s_askedAt is left too, as it is not looked at while
// s_asked is false.
void MissionCliObserveClear() {
    s_table.clear();
    s_gathered.clear();
    s_overflow = false;
    s_asked = false;
}
