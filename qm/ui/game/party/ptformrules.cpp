// The rules of forming a party: which start request goes out, when a short
// party confirms first, the start button's caption, who may invite, the
// mode buttons' faces, the ready switch and the invite button's pace.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/party/ptform.h"

namespace {

const uint32_t MISSION_TYPE_MATCH = 4, MISSION_TYPE_TRIAL = 15, MISSION_TYPE_ARENA = 9;
const unsigned TEXT_SELECT = 1214, TEXT_ARENA = 36701, TEXT_START = 31437, TEXT_SET_OUT = 31436,
               TEXT_MATCH = 61767, TEXT_TRIAL = 61768;
// PtFormAsksShortParty masks with both bits and compares with the asked bit alone, so a mission
// that also has CONST_MISSION_FLAG_NO_FULL_PARTY never asks.
const uint32_t SHORT_PARTY_MASK = CONST_MISSION_FLAG_FULL_PARTY_ASKED | CONST_MISSION_FLAG_NO_FULL_PARTY;

uint32_t Word(const ConstMissionClientData& m, unsigned word) {
    return m.words[word];
}

}  // namespace

// The order of the tests is the precedence: in a type 4 or 15 outpost the lock alone decides, so
// building and the mission flags count only outside one, and building wins over
// CONST_MISSION_FLAG_SELECT_START.
PtStartRequest PtFormStartRequest(bool type4Or15Outpost, bool locked, uint32_t missionFlags, bool building) {
    if (type4Or15Outpost)
        return locked ? PtStartRequest::UNLOCK_A0 : PtStartRequest::LOCKED_9F;
    if (building)
        return PtStartRequest::BUILT_AA;
    return missionFlags & CONST_MISSION_FLAG_SELECT_START ? PtStartRequest::SELECT_A1 : PtStartRequest::START_AC;
}

unsigned PtFormStartFlag(PtStartRequest request) {
    return request == PtStartRequest::SELECT_A1 ? 0x1 : 0x2;
}

bool PtFormAsksShortParty(const ConstMissionClientData& mission, unsigned partySize) {
    // With a full party of 8, a party of 7 asks and a party of 8 does not.
    return (Word(mission, CONST_MISSION_WORD_FLAGS) & SHORT_PARTY_MASK) == CONST_MISSION_FLAG_FULL_PARTY_ASKED &&
           partySize < Word(mission, CONST_MISSION_WORD_FULL_PARTY);
}

bool PtFormIsType4Or15(const ConstMissionClientData& mission) {
    const uint32_t type = Word(mission, CONST_MISSION_WORD_TYPE);
    return type == MISSION_TYPE_MATCH || type == MISSION_TYPE_TRIAL;
}

unsigned PtFormStartCaption(const ConstMissionClientData& mission, bool type4Or15Outpost) {
    const uint32_t flags = Word(mission, CONST_MISSION_WORD_FLAGS), type = Word(mission, CONST_MISSION_WORD_TYPE);
    if (flags & CONST_MISSION_FLAG_SELECT_START)
        return TEXT_SELECT;
    if (!type4Or15Outpost) {
        if (type == MISSION_TYPE_ARENA)
            return TEXT_ARENA;
        return flags & CONST_MISSION_FLAG_FULL_MAP ? TEXT_SET_OUT : TEXT_START;
    }
    // Whatever is not type 4 gets TEXT_TRIAL here, so type4Or15Outpost must be true only for a
    // mission that passes PtFormIsType4Or15.
    return type == MISSION_TYPE_MATCH ? TEXT_MATCH : TEXT_TRIAL;
}

bool PtFormCanInvite(const ConstMissionClientData& mission, bool leader, bool membershipLocked, unsigned partySize,
                     unsigned playerCount) {
    if (!leader || membershipLocked)
        return false;
    // For type 4 neither limit below is looked at; leadership and an open membership are enough.
    if (Word(mission, CONST_MISSION_WORD_TYPE) == MISSION_TYPE_MATCH)
        return true;
    // Both limits are exclusive because the invited player still has to fit: with a party limit of
    // 8, a party of 7 may invite and one of 8 may not.
    return partySize < Word(mission, CONST_MISSION_WORD_PARTY_LIMIT) &&
           playerCount < Word(mission, CONST_MISSION_WORD_PLAYER_LIMIT);
}

unsigned PtFormModeState(unsigned buttonMode, bool partyMode, bool leader, bool membershipLocked) {
    // The mode in force is tested first, so a member who may not switch still sees it as 1; the
    // other button is then 2 for that member and 0 for a leader who is free to switch.
    if (buttonMode == (partyMode ? 1u : 0u))
        return 1;
    return !leader || membershipLocked ? 2 : 0;
}

// Returns the ready state to request, 1 or 0, or -1 when the player is already in the chosen state
// and nothing needs sending.
int PtFormReadyRequest(unsigned choice, bool ready) {
    ASSERT_TEXT(choice == PT_READY_CHOICE_READY || choice == PT_READY_CHOICE_NOT_READY,
                "choice == 1 || choice == 2");
    if (choice == PT_READY_CHOICE_READY)
        return ready ? -1 : 1;
    return ready ? 0 : -1;
}

uint32_t PtFormPlacement(const ConstMissionClientData& mission, bool joinShown) {
    if (Word(mission, CONST_MISSION_WORD_FLAGS) & CONST_MISSION_FLAG_NO_FULL_PARTY)
        return PT_FORM_PLACEMENT_NO_FORMING;
    return joinShown ? PT_FORM_PLACEMENT_JOIN : PT_FORM_PLACEMENT_FORMING;
}

bool PtFormInviteMaySend(uint32_t lastMs, uint32_t nowMs) {
    // A lastMs of 0 means no invite was sent yet. The unsigned difference survives the wrap of the
    // millisecond clock: from 0xFFFFFF00 to 0x100 it yields 0x200, which is 512 ms.
    return !lastMs || nowMs - lastMs >= PT_INVITE_REPEAT_MS;
}
