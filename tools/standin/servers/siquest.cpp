/*
 * Plays the server's half of the quest log from two fixed tables. Send pushes the objectives and
 * the quests once, after Ask; from then on Answer reacts to the client's requests, looking the
 * quest up by its id. The tables never change: an abandoned quest is only remembered in the
 * journal's own list, which keeps its removal from being sent twice. Plain texts become coded ones
 * as a message is built.
 */
#include "tools/standin/servers/siquest.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_ABANDON = 0x12,       // challenge
    C_REQUEST_DESC = 0x13,  // challenge
    C_CLEAR_ACTIVE = 0x14,
    C_SELECT = 0x16,            // challenge, 0 with a location, else 1
    S_QUEST = 0x260,            // challenge, flags, mission, x, y, group, name
    S_QUEST_REMOVE = 0x261,     // challenge
    S_QUEST_DESC = 0x262,       // challenge, mission, description, objectives, place
    S_QUEST_ACTIVE = 0x263,     // challenge
    S_QUEST_NOTE = 0x264,       // challenge
    S_OBJECTIVE = 0x265,        // objective, flags, text
    S_OBJECTIVE_DONE = 0x266,   // objective
};
const uint32_t v = MSG_FIELD_U32;
const uint32_t MISSION_NONE = 877;

// Carries a float in a 32-bit word by its bit pattern, not by its value: 1.0 becomes 0x3F800000,
// and the infinity of a quest without a location 0x7F800000. A cast would round, and is undefined
// for infinity.
uint32_t Bits(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

// A null or empty text stays an empty string, not a coded literal with nothing in it, so the
// client gets a field of no length.
std::wstring Coded(const wchar_t* text) {
    return text && text[0] ? CodedLiteral(text) : std::wstring();
}

// The pointer goes into the static table and stays good for the whole run; null means an unknown
// id.
const QuestRow* FindRow(uint32_t id) {
    for (const QuestRow& row : QuestRows())
        if (row.id == id)
            return &row;
    return nullptr;
}

}  // namespace

const std::vector<QuestRow>& QuestRows() {
    // Ids must be unique, as FindRow stops at the first match. The rows differ on purpose in
    // flags, group, location and texts, and their order matters to Send.
    static const std::vector<QuestRow> s_rows = {
        {21, 0x0, L"Harbour Ward", L"The Ferry Toll", 3900, -1700, L"The ferryman wants his toll before dusk.",
         L"{s}Find the toll keeper.{sc}Pay the toll.", L"Harbour Ward"},
        {22, 0x4, L"Harbour Ward", L"Wardens' Bell", INFINITY, INFINITY, L"Ring the wardens' bell at noon.",
         L"{s}Climb the bell tower.", L""},
        {23, 0x0, L"Salt Marsh", L"Reeds for the Thatcher", INFINITY, INFINITY, L"", L"", L"The Reed Beds"},
        {24, 0x20, L"", L"Old Debts", INFINITY, INFINITY, L"Settle what the guild is owed.",
         L"{s}{sc}Pay the guild.", L""},
        {25, 0x10, L"", L"Hold the Pier", INFINITY, INFINITY, L"Keep the pier until the tide turns.",
         L"{s}Hold the pier.", L""},
        {26, 0x48, L"Harbour Ward", L"The Sealed Letter", INFINITY, INFINITY, L"A letter no one may open.",
         L"{s}Deliver the letter.", L""},
    };
    return s_rows;
}

const std::vector<QuestObjectiveRow>& QuestObjectiveRows() {
    static const std::vector<QuestObjectiveRow> s_rows = {
        {1, 0x1, L"Reach the pier."},
        {2, 0x1, L"Light the beacon."},
        {3, 0x0, L"Mind the tide."},
    };
    return s_rows;
}

void QuestClientDefs(Defs* defs) {
    const uint32_t abandon[] = {C_ABANDON, v}, desc[] = {C_REQUEST_DESC, v}, clear[] = {C_CLEAR_ACTIVE},
                   select[] = {C_SELECT, v, v};
    defs->Add(abandon, 2);
    defs->Add(desc, 2);
    defs->Add(clear, 1);
    defs->Add(select, 3);
}

void QuestServerDefs(Defs* defs) {
    // One room serves the name, the group and the place, and the builders below must pass the same
    // rooms as these layouts.
    const uint32_t name = MsgFieldText(QUEST_NAME_CHARS);
    const uint32_t quest[] = {S_QUEST, v, v, v, v, v, name, name};
    const uint32_t remove[] = {S_QUEST_REMOVE, v}, active[] = {S_QUEST_ACTIVE, v}, note[] = {S_QUEST_NOTE, v},
                   done[] = {S_OBJECTIVE_DONE, v};
    // Six fields with the message number; the place comes last and has the room of a name.
    const uint32_t desc[] = {S_QUEST_DESC, v, v, MsgFieldText(QUEST_DESC_CHARS), MsgFieldText(QUEST_OBJECTIVES_CHARS),
                             name};
    const uint32_t objective[] = {S_OBJECTIVE, v, v, MsgFieldText(QUEST_OBJECTIVE_CHARS)};
    defs->Add(quest, 8);
    defs->Add(remove, 2);
    defs->Add(desc, 6);
    defs->Add(active, 2);
    defs->Add(note, 2);
    defs->Add(objective, 4);
    defs->Add(done, 2);
}

MsgBuilder QuestAdd(const QuestRow& row) {
    // The location goes as two words of float bits, and the mission is the same for all rows of
    // the table.
    return MsgBuilder(S_QUEST)
        .V(row.id)
        .V(row.flags)
        .V(MISSION_NONE)
        .V(Bits(row.x))
        .V(Bits(row.y))
        .S(Coded(row.group), QUEST_NAME_CHARS)
        .S(Coded(row.name), QUEST_NAME_CHARS);
}

MsgBuilder QuestRemove(uint32_t id) {
    return MsgBuilder(S_QUEST_REMOVE).V(id);
}

// The objective text is marked up: its tokens are plain characters of the literal.
MsgBuilder QuestDesc(const QuestRow& row) {
    // A quest may lack some of its texts; they still go out as empty fields, since the layout
    // expects three.
    return MsgBuilder(S_QUEST_DESC)
        .V(row.id)
        .V(MISSION_NONE)
        .S(Coded(row.description), QUEST_DESC_CHARS)
        .S(Coded(row.objectives), QUEST_OBJECTIVES_CHARS)
        .S(Coded(row.place), QUEST_NAME_CHARS);
}

MsgBuilder QuestObjective(uint32_t id, uint32_t flags, const std::wstring& text) {
    return MsgBuilder(S_OBJECTIVE).V(id).V(flags).S(text, QUEST_OBJECTIVE_CHARS);
}

MsgBuilder QuestObjectiveDone(uint32_t id) {
    return MsgBuilder(S_OBJECTIVE_DONE).V(id);
}

void QuestJournal::Send(Conn* conn, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_sent)
        return;
    // Set before sending, so a later tick finds the work done. Nothing sets it back: a journal
    // sends its quests once in its life.
    m_sent = true;
    // The objectives must go before the line below, which marks the first of them done by its id.
    for (const QuestObjectiveRow& row : QuestObjectiveRows())
        standin::Send(conn, QuestObjective(row.id, row.flags, CodedLiteral(row.text)));
    // Taking the front needs a table with at least one row.
    standin::Send(conn, QuestObjectiveDone(QuestObjectiveRows().front().id));
    // The table's first quest last, so that the log stays on it.
    for (auto row = QuestRows().rbegin(); row != QuestRows().rend(); ++row)
        standin::Send(conn, QuestAdd(*row));
    step("quests");
}

bool QuestJournal::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    // Each case reads just the words its message has, and an unknown message is left unread for
    // another handler.
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_REQUEST_DESC: {
        const uint32_t id = r.V();
        step("quest description " + std::to_string(id));
        // An unknown id is still noted as a step and counts as handled, but gets no answer.
        if (const QuestRow* row = FindRow(id))
            standin::Send(conn, QuestDesc(*row));
        return true;
    }
    case C_ABANDON: {
        const uint32_t id = r.V();
        step("quest abandon " + std::to_string(id));
        // Abandoning quest 21 twice gives two steps but one removal; an id that is not in the
        // table gives a step only.
        if (FindRow(id) && std::find(m_abandoned.begin(), m_abandoned.end(), id) == m_abandoned.end()) {
            m_abandoned.push_back(id);
            standin::Send(conn, QuestRemove(id));
        }
        return true;
    }
    case C_SELECT: {
        // The two reads happen from left to right, as the message has them. The second word is 0
        // when the quest has a location, so a nonzero value is noted as "unlocated".
        const uint32_t id = r.V(), located = r.V();
        step("quest select " + std::to_string(id) + (located ? " unlocated" : " located"));
        return true;
    }
    case C_CLEAR_ACTIVE: step("quest clear"); return true;
    default: return false;
    }
}

}  // namespace standin
