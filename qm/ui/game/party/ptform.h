// Forming a party in an outpost: the panel under the party window's roster
// (the invite row, the mode switch, the start button and the join panel of
// the invitations other parties sent) and the rules its controls follow.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/const/constmission.h"

// The panel, the party window's child in an outpost while the player does
// not observe; it notifies PT_FORM_NOTIFY_SIZE when its height changed.
int GmPartyFormationProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned PT_CHILD_FORMATION = 3;
const unsigned PT_FORM_NOTIFY_SIZE = 8;
// The party must choose a mission: param the PartyCliMissionChoice.
const unsigned PT_FORM_NOTIFY_MISSION_SELECT = 6;
// The panel's messages, which the party window passes on.
enum : unsigned {
    PT_FORM_MSG_PLACEMENT = 70,  // p1: uint32_t*, PT_FORM_PLACEMENT_*
    PT_FORM_MSG_MEMBERS_HEIGHT = 71,  // p1: float*, the roster's height without limits
    PT_FORM_MSG_TRAVEL = 72,     // p1: const PtFormTravel*, the mission chosen
    PT_FORM_MSG_SELECTING = 73,  // p1: non-zero while the mission selection is open
};
struct PtFormTravel {
    uint32_t mission;  // below MISSIONS
    uint32_t value;    // the option of the forces met
};
const uint32_t PT_FORM_PLACEMENT_JOIN = 4, PT_FORM_PLACEMENT_FORMING = 2, PT_FORM_PLACEMENT_NO_FORMING = 3;
enum : unsigned {
    PT_FORM_CHILD_START = 0,
    PT_FORM_CHILD_INVITE = 1,
    PT_FORM_CHILD_EDIT = 2,
    PT_FORM_CHILD_MODE0 = 3,  // the button of mode 0, then mode 1's
    PT_FORM_CHILD_MODE1 = 4,
    PT_FORM_CHILD_MODE_TEXT = 5,
    PT_FORM_CHILD_JOIN_VIEW = 6,
    PT_FORM_CHILD_ACCEPT = 7,
    PT_FORM_CHILD_DECLINE = 8,
    PT_FORM_CHILD_READY = 9,
    PT_FORM_CHILD_NOTICE = 10,
    PT_FORM_CHILD_SHORT_PARTY = 11,
    PT_FORM_CHILD_SEARCH = 12,  // opens or closes the party search
};
const unsigned PT_INVITE_NAME_CHARS = 20;
const uint32_t PT_INVITE_REPEAT_MS = 1000;  // presses closer than this send one invitation

// The start button's request, and the request state bit it sets (1 the
// request is outstanding, 0 a mission is to be chosen first).
enum class PtStartRequest { LOCKED_9F, UNLOCK_A0, BUILT_AA, START_AC, SELECT_A1 };
PtStartRequest PtFormStartRequest(bool type4Or15Outpost, bool locked, uint32_t missionFlags, bool building);
unsigned PtFormStartFlag(PtStartRequest request);
// Whether a start of a party of partySize asks the leader first.
bool PtFormAsksShortParty(const ConstMissionClientData& mission, unsigned partySize);
// The start button's caption.
unsigned PtFormStartCaption(const ConstMissionClientData& mission, bool type4Or15Outpost);
bool PtFormIsType4Or15(const ConstMissionClientData& mission);
// Whether the leader may invite one more.
bool PtFormCanInvite(const ConstMissionClientData& mission, bool leader, bool membershipLocked, unsigned partySize,
                     unsigned playerCount);
// A mode button's face: 1 the party's mode, 2 the player may not change it, 0 free.
unsigned PtFormModeState(unsigned buttonMode, bool partyMode, bool leader, bool membershipLocked);
// The ready request a choice of the ready switch makes (1 ready, 2 not
// ready): 1 or 0 to send, -1 none (the player already is so).
const unsigned PT_READY_CHOICE_READY = 1, PT_READY_CHOICE_NOT_READY = 2;
int PtFormReadyRequest(unsigned choice, bool ready);
// Where the party window goes: parties may be formed here (the mission
// does not forbid it), and whether the join panel shows.
uint32_t PtFormPlacement(const ConstMissionClientData& mission, bool joinShown);
// Whether an invite press at nowMs sends, after the last sent at lastMs (0 none).
bool PtFormInviteMaySend(uint32_t lastMs, uint32_t nowMs);
