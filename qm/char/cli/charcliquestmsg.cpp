// The quest channel: the quests, their descriptions and the mission's
// objectives as the services send them, in a table of its own on the game
// connection, and the player's requests about them.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/char/cli/charcliquestmsg.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
// Unpacks the quest messages of the game connection and hands their fields to the stores declared
// in charcliquest.h, which do the checking. Each handler reads its fields strictly in the order
// its definition array lists them, so array, handler and sender have to change together. The
// definitions are gathered into one send and one receive table, which registration passes to the
// message channel.
constexpr uint32_t Text(unsigned chars) {
    return MsgField(MSG_FIELD_WSTRING, 1, chars);
}

// Returns 1 whether or not the store took the quest; a refusal shows in the store's result, which
// is not passed on.
int OnQuest(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const int32_t id = (int32_t)f.U();
    // Declarators in one declaration are evaluated left to right, so flags is read before mission.
    // As arguments of a single call their order would be unspecified.
    const uint32_t flags = f.U(), mission = f.U();
    const float x = f.F(), y = f.F();
    const wchar_t* group = f.S(CHAR_QUEST_NAME_CHARS);
    const wchar_t* name = f.S(CHAR_QUEST_NAME_CHARS);
    CharCliChallengeStore(id, flags, mission, x, y, group, name);
    return 1;
}

int OnRemove(const void* msg, uintptr_t) {
    CharCliChallengeDiscard((int32_t)MsgFields(msg).U());
    return 1;
}

int OnDesc(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const int32_t id = (int32_t)f.U();
    const uint32_t mission = f.U();
    // The room given to each read is the one its definition declares for that field; change both
    // together.
    const wchar_t* description = f.S(CHAR_QUEST_DESC_CHARS);
    const wchar_t* objectives = f.S(CHAR_QUEST_OBJECTIVES_CHARS);
    const wchar_t* place = f.S(CHAR_QUEST_NAME_CHARS);
    CharCliChallengeStoreDesc(id, mission, description, objectives, place);
    return 1;
}

int OnActive(const void* msg, uintptr_t) {
    CharCliChallengeMakeActive((int32_t)MsgFields(msg).U());
    return 1;
}

int OnNote(const void* msg, uintptr_t) {
    CharCliChallengeMarkNoted((int32_t)MsgFields(msg).U());
    return 1;
}

int OnObjective(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t id = f.U(), flags = f.U();
    CharCliQuestStore(id, flags, f.S(CHAR_QUEST_OBJECTIVE_CHARS));
    return 1;
}

int OnObjectiveDone(const void* msg, uintptr_t) {
    CharCliQuestMarkDone(MsgFields(msg).U());
    return 1;
}

int OnCompleted(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t completion = f.U();
    const wchar_t* notes = f.S(CHAR_QUEST_NOTES_CHARS);
    const uint32_t count = f.U();
    // The first word is filled in here and does not travel: the message carries just a, b and c,
    // which the loop puts in reward[1] to reward[3].
    uint32_t reward[4] = {CHAR_QUEST_SIMPLE_REWARD};
    for (unsigned i = 1; i < 4; ++i)
        reward[i] = f.U();
    const uint32_t w3 = f.U(), w4 = f.U();
    CharCliQuestCompleted(completion, notes, count, reward, w3, w4);
    return 1;
}

// The first entry is the message id, the rest its fields. The five V are id, flags, mission, x and
// y: the floats take the same field kind as the integers and differ only in how the handler reads
// them.
const uint32_t sQuest[] = {CHAR_S_QUEST, V, V, V, V, V, Text(CHAR_QUEST_NAME_CHARS), Text(CHAR_QUEST_NAME_CHARS)};
const uint32_t sRemove[] = {CHAR_S_QUEST_REMOVE, V};
const uint32_t sDesc[] = {CHAR_S_QUEST_DESC, V, V, Text(CHAR_QUEST_DESC_CHARS), Text(CHAR_QUEST_OBJECTIVES_CHARS),
                          Text(CHAR_QUEST_NAME_CHARS)};
const uint32_t sActive[] = {CHAR_S_QUEST_ACTIVE, V};
const uint32_t sNote[] = {CHAR_S_QUEST_NOTE, V};
const uint32_t sObjective[] = {CHAR_S_OBJECTIVE, V, V, Text(CHAR_QUEST_OBJECTIVE_CHARS)};
const uint32_t sObjectiveDone[] = {CHAR_S_OBJECTIVE_DONE, V};
const uint32_t sCompleted[] = {CHAR_S_QUEST_COMPLETED, V, Text(CHAR_QUEST_NOTES_CHARS), V, V, V, V, V, V};

const uint32_t cAbandon[] = {CHAR_C_QUEST_ABANDON, V};
const uint32_t cDesc[] = {CHAR_C_QUEST_DESC, V};
const uint32_t cClear[] = {CHAR_C_QUEST_CLEAR_ACTIVE};
const uint32_t cSelect[] = {CHAR_C_QUEST_SELECT, V, V};

#define QUEST_SEND(def) {def, (unsigned)std::size(def)}
// The count includes the id, so cClear, which has no fields, counts 1. std::size needs the array
// itself and would not compile on a pointer.
const MsgSendDef s_questSends[] = {QUEST_SEND(cAbandon), QUEST_SEND(cDesc), QUEST_SEND(cClear), QUEST_SEND(cSelect)};
#undef QUEST_SEND

#define QUEST_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_questRecvs[] = {
    QUEST_RECV(sQuest, OnQuest),   QUEST_RECV(sRemove, OnRemove),         QUEST_RECV(sDesc, OnDesc),
    QUEST_RECV(sActive, OnActive), QUEST_RECV(sNote, OnNote),             QUEST_RECV(sObjective, OnObjective),
    QUEST_RECV(sObjectiveDone, OnObjectiveDone), QUEST_RECV(sCompleted, OnCompleted),
};
#undef QUEST_RECV

}  // namespace

// Hands out the same table that registration uses; count is written without a test and must not be
// null.
const MsgRecvDef* CharCliQuestChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_questRecvs);
    return s_questRecvs;
}

void CharCliQuestChannelRegister() {
    // The tables are constants of static lifetime, so they stay valid after this call.
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_questSends, (unsigned)std::size(s_questSends), s_questRecvs,
                       (unsigned)std::size(s_questRecvs));
}
