// The quests and the mission's objectives as the services told them, kept in
// the order they came.
#include "qm/char/cli/charcliquest.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charcliquestmsg.h"

namespace {

// One quest, filled in two steps: CharCliChallengeStore sets the flags, mission, location and
// first two texts, CharCliChallengeStoreDesc the other three texts and descMission.
// CHAR_CHALLENGE_FLAG_DESC_FILLED tells that the second step has happened.
struct Challenge {
    int32_t id;
    uint32_t flags;
    uint32_t mission;
    AgentPoint location;
    std::wstring groupText, nameText;
    std::wstring description, objectives, place;
    uint32_t descMission;
};

struct Objective {
    uint32_t id;
    uint32_t flags;
    std::wstring text;
};

struct QuestState {
    std::vector<Challenge> challenges;
    std::vector<Objective> objectives;
    // No quest is active at -1; 0 is a valid quest id.
    int32_t active = -1;
};

QuestState& State() {
    static QuestState s_state;
    return s_state;
}

// The pointer goes into the vector, so adding or removing a quest can leave it dangling.
Challenge* Find(int32_t id) {
    for (Challenge& c : State().challenges)
        if (c.id == id)
            return &c;
    return nullptr;
}

Objective* FindObjective(uint32_t id) {
    for (Objective& o : State().objectives)
        if (o.id == id)
            return &o;
    return nullptr;
}

bool HasLocation(const AgentPoint& p) {
    // No location is stored as +infinity in both coordinates. CharCliChallengeStore refuses a pair
    // with just one infinite, so testing either would do for stored quests.
    return p.x != INFINITY || p.y != INFINITY;
}

// Coded text from the services: empty stands for none.
bool Acceptable(const wchar_t* text) {
    // Null is refused here, which matters because the accepted texts are assigned to std::wstring,
    // and that must not be given a null pointer.
    return text && (!text[0] || TextValidateCoded(text));
}

bool ValidId(int32_t id, const char* what) {
    if (id < 0 || (uint32_t)id >= CHAR_CHALLENGE_ID_TERM) {
        LogPrintf(LOG_ERROR, "CharCli: %s of quest id %u refused", what, (uint32_t)id);
        return false;
    }
    return true;
}

Challenge* Listed(int32_t id, const char* what) {
    Challenge* c = ValidId(id, what) ? Find(id) : nullptr;
    // The range is tested again so that an id ValidId has already logged does not get a second
    // line.
    if (!c && id >= 0 && (uint32_t)id < CHAR_CHALLENGE_ID_TERM)
        LogPrintf(LOG_ERROR, "CharCli: %s of quest %d, which is not listed, dropped", what, id);
    return c;
}

void Raise(unsigned msg, const Challenge& c) {
    CharCliChallengeNote note = {c.id, c.location, c.mission, c.flags};
    FrameBroadcast(msg, &note, sizeof note);
}

void RaiseObjective(unsigned msg, const Objective& o) {
    // The note lives on the stack and its text belongs to the objective, so a receiver that needs
    // either later must copy it.
    CharCliQuestNote note = {o.id, o.text.c_str(), o.flags};
    FrameBroadcast(msg, &note, sizeof note);
}

// For requests the client makes itself, where an unlisted quest is the caller's mistake; Listed,
// by contrast, logs it and drops the call.
const Challenge& AssertListed(int32_t id) {
    const Challenge* c = Find(id);
    ASSERT_TEXT(c, "context->challengeSortArray.Find(challenge)");
    return *c;
}

}  // namespace

int32_t CharCliChallengeEnum(unsigned* cursor) {
    const std::vector<Challenge>& all = State().challenges;
    if (*cursor >= all.size())
        return -1;
    // The cursor is a plain index, so do not remove quests while walking. With A, B and C listed
    // and the cursor at 1 after A, removing A moves B to index 0 and the next call returns C.
    return all[(*cursor)++].id;
}

// The texts handed out are borrowed from the stored strings. They hold until the quest is stored
// again or the list changes, so copy what must last longer.
bool CharCliChallengeGetName(int32_t challenge, CharCliChallengeName* out) {
    const Challenge* c = Find(challenge);
    if (!c)
        return false;
    *out = {c->groupText.c_str(), c->nameText.c_str(), c->flags};
    return true;
}

bool CharCliChallengeGetDesc(int32_t challenge, CharCliChallengeDesc* out) {
    const Challenge* c = Find(challenge);
    if (!c || !(c->flags & CHAR_CHALLENGE_FLAG_DESC_FILLED))
        return false;
    *out = {c->description.c_str(), c->objectives.c_str(), c->place.c_str(), c->descMission};
    return true;
}

bool CharCliChallengeGetCurrent(int32_t* challenge, AgentPoint* location, unsigned* mission) {
    // Any of the three pointers may be null. With no active quest the others still get a value:
    // -1, an infinite location and CHAR_MISSION_NONE.
    const Challenge* c = State().active >= 0 ? Find(State().active) : nullptr;
    if (challenge)
        *challenge = c ? c->id : -1;
    if (location)
        *location = c ? c->location : AgentPoint{INFINITY, INFINITY, 0, 0};
    if (mission)
        *mission = c ? c->mission : CHAR_MISSION_NONE;
    return c != nullptr;
}

int32_t CharCliQuestEnum(unsigned* cursor) {
    const std::vector<Objective>& all = State().objectives;
    if (*cursor >= all.size())
        return -1;
    return (int32_t)all[(*cursor)++].id;
}

bool CharCliQuestGetInfo(uint32_t objective, CharCliQuestInfo* out) {
    const Objective* o = FindObjective(objective);
    if (!o)
        return false;
    *out = {o->text.c_str(), o->flags};
    return true;
}

void CharCliChallengeSelect(int32_t challenge) {
    const Challenge& c = AssertListed(challenge);
    State().active = challenge;
    // Worked out before the broadcast, since a receiver could change the list and leave c
    // dangling; what is sent afterwards uses only local values. The last word sent is 0 when the
    // location is known and 1 when it is not.
    const bool located = HasLocation(c.location);
    if (located)
        Raise(UI_MSG_CHALLENGE_LOCATED, c);
    const uint32_t words[] = {CHAR_C_QUEST_SELECT, (uint32_t)challenge, located ? 0u : 1u};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliChallengeClearActive() {
    // Cleared ahead of the broadcast, so receivers calling CharCliChallengeGetCurrent already get
    // none.
    State().active = -1;
    FrameBroadcast(UI_MSG_CHALLENGE_CLEARED, nullptr, 0);
    const uint32_t words[] = {CHAR_C_QUEST_CLEAR_ACTIVE};
    ICharCliSend(words, (unsigned)std::size(words));
}

// Only asks the server. The quest stays listed, and active if it was, until
// CharCliChallengeDiscard takes it out.
void CharCliChallengeRequestAbandon(int32_t challenge) {
    AssertListed(challenge);
    const uint32_t words[] = {CHAR_C_QUEST_ABANDON, (uint32_t)challenge};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliChallengeRequestDesc(int32_t challenge) {
    AssertListed(challenge);
    const uint32_t words[] = {CHAR_C_QUEST_DESC, (uint32_t)challenge};
    ICharCliSend(words, (unsigned)std::size(words));
}

bool CharCliChallengeStore(int32_t challenge, uint32_t flags, uint32_t mission, float x, float y,
                           const wchar_t* groupText, const wchar_t* nameText) {
    if (!ValidId(challenge, "the entry"))
        return false;
    // Either both coordinates are +infinity or both are finite. For {INFINITY, 5} none is false
    // and x is not finite, so the quest is refused, as is any NaN.
    const bool none = x == INFINITY && y == INFINITY;
    if ((!none && !(std::isfinite(x) && std::isfinite(y))) || mission > CHAR_MISSION_NONE ||
        !Acceptable(groupText) || !Acceptable(nameText)) {
        LogPrintf(LOG_ERROR, "CharCli: quest %d refused: its location, mission %u or texts are bad", challenge,
                  mission);
        return false;
    }
    Challenge* c = Find(challenge);
    const bool added = !c;
    if (added) {
        if (State().challenges.size() >= CHAR_CHALLENGES_MAX) {
            LogPrintf(LOG_ERROR, "CharCli: quest %d refused: the character holds %u", challenge, CHAR_CHALLENGES_MAX);
            return false;
        }
        // The values follow the order of Challenge's fields, so keep the two in step. The pointer
        // is taken from the vector afterwards because push_back may move its elements.
        State().challenges.push_back({challenge, 0, CHAR_MISSION_NONE, {}, {}, {}, {}, {}, {}, CHAR_MISSION_NONE});
        c = &State().challenges.back();
    }
    // Only the bits in the server's mask are replaced; the others survive an update. Were the mask
    // 0x0f, stored flags 0x13 and incoming 0x25 would give 0x10 | 0x05 = 0x15.
    c->flags = (c->flags & ~CHAR_CHALLENGE_FLAGS_SERVER) | (flags & CHAR_CHALLENGE_FLAGS_SERVER);
    c->mission = mission;
    c->location = {x, y, 0, 0};
    c->groupText = groupText;
    c->nameText = nameText;
    // An update of a listed quest is raised as located whichever field changed, and also when it
    // has no location.
    Raise(added ? UI_MSG_CHALLENGE_ADDED : UI_MSG_CHALLENGE_LOCATED, *c);
    return true;
}

bool CharCliChallengeStoreDesc(int32_t challenge, uint32_t mission, const wchar_t* description,
                               const wchar_t* objectives, const wchar_t* place) {
    Challenge* c = Listed(challenge, "the description");
    if (!c)
        return false;
    // Everything is checked before the first assignment, so a refused description leaves the
    // earlier one whole.
    if (mission > CHAR_MISSION_NONE || !Acceptable(description) || !Acceptable(objectives) || !Acceptable(place)) {
        LogPrintf(LOG_ERROR, "CharCli: the description of quest %d refused: mission %u or texts are bad", challenge,
                  mission);
        return false;
    }
    c->description = description;
    c->objectives = objectives;
    c->place = place;
    c->descMission = mission;
    c->flags |= CHAR_CHALLENGE_FLAG_DESC_FILLED;
    Raise(UI_MSG_CHALLENGE_DESC, *c);
    return true;
}

bool CharCliChallengeDiscard(int32_t challenge) {
    Challenge* c = Listed(challenge, "the removal");
    if (!c)
        return false;
    // The erase destroys the entry that c points at, and the message still needs its values, hence
    // the copy. The active id is reset before the broadcast, so receivers do not find the removed
    // quest as the current one.
    const Challenge gone = *c;
    std::vector<Challenge>& all = State().challenges;
    all.erase(all.begin() + (c - all.data()));
    if (State().active == challenge)
        State().active = -1;
    Raise(UI_MSG_CHALLENGE_REMOVED, gone);
    return true;
}

bool CharCliChallengeMakeActive(int32_t challenge) {
    Challenge* c = Listed(challenge, "the activation");
    if (!c)
        return false;
    // Unlike CharCliChallengeSelect, this sends nothing to the server.
    State().active = challenge;
    Raise(UI_MSG_CHALLENGE_ACTIVE, *c);
    return true;
}

bool CharCliChallengeMarkNoted(int32_t challenge) {
    Challenge* c = Listed(challenge, "the note");
    if (!c)
        return false;
    c->flags |= CHAR_CHALLENGE_FLAG_NOTED;
    Raise(UI_MSG_CHALLENGE_NOTED, *c);
    return true;
}

bool CharCliQuestStore(uint32_t objective, uint32_t flags, const wchar_t* text) {
    // An objective must have a text, whereas a quest's texts may be empty.
    if (!text || !text[0] || !TextValidateCoded(text)) {
        LogPrintf(LOG_ERROR, "CharCli: objective %u refused: its text is no coded text", objective);
        return false;
    }
    if (Objective* o = FindObjective(objective)) {
        // The flags are replaced whole, with no mask as for quests, so storing an objective again
        // also overwrites the done bit set by CharCliQuestMarkDone. The limit below is not applied
        // to a listed objective.
        o->flags = flags;
        o->text = text;
        RaiseObjective(UI_MSG_QUEST_CHANGED, *o);
        return true;
    }
    if (State().objectives.size() >= CHAR_OBJECTIVES_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: objective %u refused: the mission holds %u", objective, CHAR_OBJECTIVES_MAX);
        return false;
    }
    State().objectives.push_back({objective, flags, text});
    RaiseObjective(UI_MSG_QUEST_ADDED, State().objectives.back());
    return true;
}

bool CharCliQuestMarkDone(uint32_t objective) {
    Objective* o = FindObjective(objective);
    if (!o) {
        LogPrintf(LOG_ERROR, "CharCli: objective %u, which is not listed, cannot be done; dropped", objective);
        return false;
    }
    o->flags |= CHAR_QUEST_FLAG_DONE;
    RaiseObjective(UI_MSG_QUEST_DONE, *o);
    return true;
}

void CharCliQuestReset() {
    // Drops quests, objectives and the active id together without raising a message. Texts
    // borrowed through the getters end here.
    State() = QuestState();
}
