// The stand-in game server's side of the quest log, in a table of its own:
// when a test asks, the player's quests (0x260, this client's own numbers
// from 0x260) and the mission's objectives (0x265, one of them done by
// 0x266); each request for a description (0x13) is answered with the
// quest's texts (0x262), an abandon (0x12) with the quest's removal (0x261);
// the choice of the active quest (0x16) and its clearing (0x14) are read and
// noted. See qm/char/cli/charcliquestmsg.h for the client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned QUEST_NAME_CHARS = 128;
const unsigned QUEST_DESC_CHARS = 1024;
const unsigned QUEST_OBJECTIVES_CHARS = 512;
const unsigned QUEST_OBJECTIVE_CHARS = 256;

// A quest of the table: its id, flags, group and name (plain text, sent as
// literal coded text), its location ((+inf, +inf) none), its description,
// marked-up objective text and place.
struct QuestRow {
    uint32_t id;
    uint32_t flags;
    const wchar_t* group;
    const wchar_t* name;
    float x, y;
    const wchar_t* description;
    const wchar_t* objectives;
    const wchar_t* place;
};
const std::vector<QuestRow>& QuestRows();
// The mission's objectives: id, flags (bit 0 bullet, bit 1 done), text.
struct QuestObjectiveRow {
    uint32_t id;
    uint32_t flags;
    const wchar_t* text;
};
const std::vector<QuestObjectiveRow>& QuestObjectiveRows();

void QuestClientDefs(Defs* defs);
void QuestServerDefs(Defs* defs);

MsgBuilder QuestAdd(const QuestRow& row);                                  // 0x260
MsgBuilder QuestRemove(uint32_t id);                                       // 0x261
MsgBuilder QuestDesc(const QuestRow& row);                                 // 0x262
MsgBuilder QuestObjective(uint32_t id, uint32_t flags, const std::wstring& text);  // 0x265
MsgBuilder QuestObjectiveDone(uint32_t id);                                // 0x266

// The player's quests: sent once when asked and the player is in the map;
// abandoned ones are gone from then on.
class QuestJournal {
public:
    void Ask() { m_asked = true; }
    void Send(Conn* conn, const std::function<void(const std::string&)>& step);
    // Answers a quest message of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_sent = false;
    std::vector<uint32_t> m_abandoned;
};

}  // namespace standin
