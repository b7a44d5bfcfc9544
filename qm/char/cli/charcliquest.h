// The character's quests (the client calls them challenges) and the
// objectives of the mission it is on: what the quest log and the compass read
// of them, the requests the player makes, and the stores the channel calls
// with what the services tell. Every change is raised to the UI.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

// Quest ids run below this; a larger one is refused where it enters.
const uint32_t CHAR_CHALLENGE_ID_TERM = 0x7fffffff;
const unsigned CHAR_CHALLENGES_MAX = 256;   // more quests are refused
const unsigned CHAR_OBJECTIVES_MAX = 64;    // more objectives are refused
const unsigned CHAR_MISSION_NONE = 877;

// Bits of a quest's flags word; those from 0x4 come from the services.
const uint32_t CHAR_CHALLENGE_FLAG_DESC_FILLED = 0x1;  // the description texts have arrived
const uint32_t CHAR_CHALLENGE_FLAG_NOTED = 0x2;        // raised with UI_MSG_CHALLENGE_NOTED
const uint32_t CHAR_CHALLENGE_FLAG_GUIDE = 0x4;
const uint32_t CHAR_CHALLENGE_FLAG_NO_ABANDON = 0x8;
const uint32_t CHAR_CHALLENGE_FLAG_MISSION = 0x10;  // belongs to the current mission
const uint32_t CHAR_CHALLENGE_FLAG_GROUP_1 = 0x20;
const uint32_t CHAR_CHALLENGE_FLAG_GROUP_2 = 0x40;
const uint32_t CHAR_CHALLENGE_FLAGS_SERVER = ~(CHAR_CHALLENGE_FLAG_DESC_FILLED | CHAR_CHALLENGE_FLAG_NOTED);

// Bits of a mission objective's flags.
const uint32_t CHAR_QUEST_FLAG_BULLET = 0x1;
const uint32_t CHAR_QUEST_FLAG_DONE = 0x2;

// The notifications, their records by pointer (first word the id).
const unsigned UI_MSG_CHALLENGE_ADDED = 0x10000149;      // CharCliChallengeNote
const unsigned UI_MSG_CHALLENGE_DESC = 0x1000014a;       // CharCliChallengeNote
const unsigned UI_MSG_CHALLENGE_CLEARED = 0x1000014b;    // no record
const unsigned UI_MSG_CHALLENGE_LOCATED = 0x1000014c;    // CharCliChallengeNote
const unsigned UI_MSG_CHALLENGE_REMOVED = 0x1000014d;    // CharCliChallengeNote
const unsigned UI_MSG_CHALLENGE_ACTIVE = 0x1000014e;     // CharCliChallengeNote
const unsigned UI_MSG_CHALLENGE_NOTED = 0x1000014f;      // CharCliChallengeNote
const unsigned UI_MSG_QUEST_ADDED = 0x10000155;          // CharCliQuestNote
const unsigned UI_MSG_QUEST_DONE = 0x10000156;           // CharCliQuestNote
const unsigned UI_MSG_QUEST_CHANGED = 0x10000157;        // CharCliQuestNote

// A quest's record in its notifications: the id, its location ((+inf, +inf)
// when none), its mission and flags. Its first three words are the location
// record the compass reads.
struct CharCliChallengeNote {
    int32_t challenge;
    AgentPoint location;
    uint32_t mission;
    uint32_t flags;
};
struct CharCliQuestNote {
    uint32_t objective;
    const wchar_t* text;  // coded
    uint32_t flags;
};

// A quest's two coded texts and flags; absent texts are empty.
struct CharCliChallengeName {
    const wchar_t* groupText;
    const wchar_t* nameText;
    uint32_t flags;
};
struct CharCliChallengeDesc {
    const wchar_t* description;
    const wchar_t* objectives;
    const wchar_t* place;
    uint32_t mission;  // CHAR_MISSION_NONE for none
};
struct CharCliQuestInfo {
    const wchar_t* text;
    uint32_t flags;
};

// The quest ids in the order they came: start with *cursor = 0; -1 at the end.
int32_t CharCliChallengeEnum(unsigned* cursor);
// False for a quest that is not listed.
bool CharCliChallengeGetName(int32_t challenge, CharCliChallengeName* out);
// False while the quest's description texts have not arrived (or it is not listed).
bool CharCliChallengeGetDesc(int32_t challenge, CharCliChallengeDesc* out);
// Whether a quest is active; its id, location ((+inf, +inf) when none) and
// mission (877 without one). Each out may be null.
bool CharCliChallengeGetCurrent(int32_t* challenge, AgentPoint* location, unsigned* mission);
// The mission's objectives in the order they came: *cursor = 0 first; -1 at the end.
int32_t CharCliQuestEnum(unsigned* cursor);
bool CharCliQuestGetInfo(uint32_t objective, CharCliQuestInfo* out);

// The player's requests; the quest must be listed (asserted).
void CharCliChallengeSelect(int32_t challenge);
void CharCliChallengeClearActive();
void CharCliChallengeRequestAbandon(int32_t challenge);
void CharCliChallengeRequestDesc(int32_t challenge);

// What the services tell. Bad ids, texts that are no coded text and full
// lists are refused with a log line (false).
bool CharCliChallengeStore(int32_t challenge, uint32_t flags, uint32_t mission, float x, float y,
                           const wchar_t* groupText, const wchar_t* nameText);
bool CharCliChallengeStoreDesc(int32_t challenge, uint32_t mission, const wchar_t* description,
                               const wchar_t* objectives, const wchar_t* place);
bool CharCliChallengeDiscard(int32_t challenge);
bool CharCliChallengeMakeActive(int32_t challenge);
bool CharCliChallengeMarkNoted(int32_t challenge);
bool CharCliQuestStore(uint32_t objective, uint32_t flags, const wchar_t* text);
bool CharCliQuestMarkDone(uint32_t objective);
// A quest or mission completed (completion 0..4): raised as
// UI_MSG_QUEST_COMPLETED + completion with a CharCliQuestCompletion. A
// completion past 4, notes that are not coded text, a reward count other
// than 0 or 1 are refused with a log line (false); an empty notes text is none.
const unsigned UI_MSG_QUEST_COMPLETED = 0x10000150, CHAR_QUEST_COMPLETIONS = 5;
const uint32_t CHAR_QUEST_SIMPLE_REWARD = 4;  // the first word of a simple reward {4, a, b, c}
struct CharCliQuestCompletion {
    const wchar_t* notes;  // coded text, or null
    uint32_t rewardCount;
    const uint32_t* rewards;  // one simple reward {4, a, b, c}, or rewardCount medal rewards of 8 words
    uint32_t w3;              // the medal, or the objectives held
    uint32_t w4;              // the objectives gained
};
bool CharCliQuestCompleted(uint32_t completion, const wchar_t* notes, uint32_t rewardCount, const uint32_t reward[4],
                           uint32_t w3, uint32_t w4);
// Forgets every quest and objective (a new character, the tests).
void CharCliQuestReset();

// The quest channel on the game connection; joins the character channel.
struct MsgRecvDef;
struct MsgSendDef;
void CharCliQuestChannelRegister();
const MsgRecvDef* CharCliQuestChannelGetRecvDefs(unsigned* count);
