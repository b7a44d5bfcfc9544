// The celebration of a quest or mission completed: which model and
// sequence play for the completion message, the mission's kind, the party's
// state, the medal and the objectives; and the unlock blurb's display time.
// Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/char/cli/charcliquest.h"

// The completion messages (0x10000150..0x10000154).
enum : unsigned {
    QUEST_MSG_DONE = 0x10000150,
    QUEST_MSG_DONE_2 = 0x10000151,
    QUEST_MSG_MEDAL = 0x10000152,
    QUEST_MSG_NON_MEDAL = 0x10000153,
    QUEST_MSG_DONE_3 = 0x10000154,
};
const uint32_t QUEST_FLAG_PRIMARY = 0x1, QUEST_FLAG_SECONDARY = 0x2;

struct GmQuestCompleteCase {
    unsigned msg;
    unsigned missionKind;  // the mission record's second word
    bool partyFlag4;       // the party's state bit 4
    unsigned medal;        // QUEST_MSG_MEDAL: 1..3
    uint32_t held, gained;  // QUEST_MSG_NON_MEDAL: the objectives' flags
};
struct GmQuestCompleteModel {
    uint32_t file;      // archive file id of the model
    uint32_t sequence;  // the sequence's hash
};
// The model of the completion; false (with a log line, and no celebration)
// for a message, mission kind, medal or flag combination that has none.
bool GmQuestCompleteChoose(const GmQuestCompleteCase& c, GmQuestCompleteModel* out);

// The unlock blurb's display seconds for its description: 1 s and 0.075 s a
// character, at least 6; a blurb without a description shows for 6.
float GmUnlockBlurbDisplaySeconds(unsigned descriptionChars);

// The completion messages' record (the character client's).
using GmQuestCompleteMsg = CharCliQuestCompletion;
const unsigned QUEST_MEDAL_REWARD_WORDS = 8, QUEST_REWARDS_MAX = 16;
// The rewards' coded blurb into text; false (with a log line) for rewards
// the record cannot hold: a simple reward with others, a medal outside 1..3,
// more than QUEST_REWARDS_MAX.
bool GmQuestCompleteRewardsText(const uint32_t rewards[], unsigned count, const wchar_t** text);

// The window (the view's child 8): the notes near the top and the rewards
// near the bottom, each for 7 seconds, clear of the cinematic's bars; it
// closes once both are gone.
int GmQuestCompleteProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned GM_QUEST_CHILD_NOTES = 0, GM_QUEST_CHILD_REWARDS = 1;
