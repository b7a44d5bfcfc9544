// The party window (the game view's child 89, "Party"): a
// scrolling roster of the own party (its players, each with the heroes it
// brought, henchmen, pets and other allies), titled and tinted by the party
// and sized to the roster; the party utilities every party display uses; the
// hero commander registry (which hero sits in which of the seven commander
// slots) and the hero and pet commander panels, floating dialogs from which
// the player sets a hero's or pet's stance and sends it after a target.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/ui/game/gmcontext.h"

int GmPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The party battle guide (the game view's dialog "PartyBattle"): the leader picks the battle
// the party enters in a battle outpost; closing or cancelling sends the party's unlock.
int GmPartyBattleProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The party search window (dialog 29), in an outpost.
int GmPartySearchProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The redirect panel (the game view's "DlgRedirect"): the leader's button
// that takes the party through the redirect the server offered.
int GmPartyRedirectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The window made (or the one there) while the player plays with a party:
// by the HUD and when a player joins the own party; 0 while there is none.
FrameId GmPartyWindowEnsure(FrameId view);
// The window's messages (70 and up are the game view's; the party's
// membership notifications come by broadcast).
const unsigned PARTY_CHILD_ROSTER_VIEW = 0;
const unsigned PARTY_NOTIFY_CLOSE_QUERY = 6;
// The party must choose a mission (param: the PartyCliMissionChoice): the
// game view opens the mission selection with it.
const unsigned PARTY_NOTIFY_MISSION_SELECT = 8;
enum : unsigned {
    PARTY_MSG_PLACEMENT = 70,  // p1: uint32_t*, the forming panel's PT_FORM_PLACEMENT_*, else 0
    PARTY_MSG_TRAVEL = 71,     // p1: const PtFormTravel*, the mission the leader chose
    PARTY_MSG_SELECTING = 73,  // p1: non-zero while the mission selection is open
};
// The game view's part: the party window's notifications to it (true when
// the notification was the party window's).
bool GmViewPartyChildNotify(FrameId view, const FrameMsgNotify& notify);

// Size update: never narrower than 200 units, the roster at least 50 high.
void PartyFrameUpdateSize(FrameId frame);

// --- the roster: one party's members, kept by the party client's notifications
int GmPartyRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct PtRosterCreate {
    uint32_t partyId;  // 0 the own party
};
enum : unsigned {
    MEMBER_TYPE_NONE = 0,
    MEMBER_TYPE_HENCHMAN = 2,
    MEMBER_TYPE_HERO = 3,
    MEMBER_TYPE_INVITE_IN = 4,
    MEMBER_TYPE_INVITE_OUT = 5,
    MEMBER_TYPE_PLAYER = 9,
    MEMBER_TYPES = 10,
};
struct PtSelection {
    uint32_t memberType;
    uint32_t selected;
    uint32_t id;  // a player id, an agent, a hero key or a party id by type
};
enum : unsigned {
    PT_ROSTER_MSG_GET_SELECTION = 70,  // p1: PtSelection*
    PT_ROSTER_MSG_TAKE_CHANGED = 71,   // p1: uint32_t* (written, then cleared)
};
// Child codes of the roster.
enum : unsigned {
    PT_ROSTER_LIST_PLAYERS = 0,
    PT_ROSTER_LIST_HENCHMEN = 1,
    PT_ROSTER_LIST_INVITES_IN = 2,  // in an outpost, the incoming-only roster's
    PT_ROSTER_LIST_PETS = 3,
    PT_ROSTER_LIST_ALLIES = 4,
    PT_ROSTER_LIST_INVITES_OUT = 5,  // in an outpost, the others'
    PT_ROSTER_HEADER_ALLIES = 7,
    PT_ROSTER_HEADER_PETS = 8,
};
const unsigned PT_ROSTER_NOTIFY_EMPTY = 6;      // param 1 now non-empty, 0 now empty
const unsigned PT_ROSTER_NOTIFY_SELECTION = 7;  // param: PtSelection*
const unsigned ROSTER_STYLE_INCOMING_INVITES_ONLY = 0x8000;
// Team agents listed only when their display flags mark them for it; the
// entries' bars take the style too.
const unsigned ROSTER_STYLE_MARKED_ALLIES_ONLY = 0x1000;

// The member entries of the roster: a line with the member's name; a player's
// entry lists the heroes it brought below it. An entry selects itself with
// notification 7 {type, 1, id} and is told its selection with message 70.
int GmPartyPlayerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmPartyHenchmanProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmPartyTeamAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The player's own line's list of the account's heroes to bring (0x23).
int GmPartyAddHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Another party's row, for an invitation (style 0x8000 incoming, else
// outgoing): the create parameter is a PartyCliAddNote of its PartyCliInvite.
int GmPartyEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned PT_ENTRY_MSG_SELECTION = 70;  // p1: const PtSelection*

// --- the minion roster (floating dialog "PartyMinions"): the team agents
// of the party whose minion display has CHAR_MINION_LISTED or
// CHAR_MINION_SECOND, under two collapsible headers by the second flag.
int GmPartyMinionsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int PtMinionRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    PT_MINION_LIST_FIRST = 1,
    PT_MINION_LIST_SECOND = 2,
    PT_MINION_HEADER_FIRST = 4,
    PT_MINION_HEADER_SECOND = 5,
};
// Whether the agent is the minion roster's, not the party roster's.
bool PtIsMinion(uint32_t agent);
// The list an agent goes in (PT_MINION_LIST_*), or 0 when it is none of the
// roster's; a roster of style PT_MINION_STYLE_EXTRA asks for CHAR_MINION_EXTRA too.
const unsigned PT_MINION_STYLE_EXTRA = 0x1000;
unsigned PtMinionListOf(uint32_t flags, unsigned rosterStyle);

// --- the observed parties' HUD ("ObservedPartiesHud", while observing):
// the rosters of the team parties in view side by side, 280 units each, as
// many as the width has 220 units for; frozen while the pointer is on it.
int GmObservedPartiesHudProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmObservedPartiesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned PT_OBSERVED_MSG_PARTIES = 70;  // p2: std::vector<uint32_t>*, the parties shown

// --- party utilities
unsigned PtUtilGetPartySize(unsigned partyId);
unsigned PtUtilGetPartySizeWithoutHenchmen(unsigned partyId);
bool PtUtilIsMemberNotification(unsigned msgId);
void PtUtilRegisterMemberNotifications(FrameId frame);
// Both below 0xFFFF (our own callers check what comes from outside).
uint32_t PtUtilMakeHeroKey(uint32_t playerId, uint32_t heroAgentId);
void PtUtilSplitHeroKey(uint32_t key, uint32_t* playerId, uint32_t* heroAgentId);
unsigned PtUtilGetSearchCategory(unsigned position);
int PtUtilGetSearchCategoryPosition(unsigned category);
unsigned PtUtilGetSearchCategoryName(unsigned category);
// The current mission's rules for parties (a map without a mission has
// none of them): parties may be formed here (flag 0x80000 clear); the
// mission is one a party starts (types 0, 1, 4-9, 11, 12, 15, flag 0x1000000
// clear); a battle outpost (types 4 and 15) is where the player is; the
// most members a party may have.
bool PtUtilIsFormationAllowed();
bool PtUtilHasStartButton();
bool PtUtilIsType4Or15Outpost();
unsigned PtUtilGetMissionPartyLimit();
// The window's tint: 0 for party 0 or one without a team colour, else the
// team colour with alpha 0xbe.
uint32_t PtUtilPartyTint(unsigned partyId);
// An agent's name as coded text (text 704 when the client knows none).
const wchar_t* PtUtilAgentName(AgentId agent);

// --- the hero commander registry, in the game UI context
GmHeroCommander* GmHeroCommanderGet(uint32_t heroId);
GmHeroCommander* GmHeroCommanderGetSlot(unsigned slot);
GmHeroCommander* GmHeroCommanderEnum(unsigned* enumIndex);
// A hero of the player's joined: its record with its place among the
// player's heroes; null (with a log line) when the party does not list it or
// all seven slots are taken.
GmHeroCommander* GmHeroCommanderAdd(uint32_t heroId);
void GmHeroCommanderRemove(uint32_t heroId);
// The registry made to follow the party's list of the player's heroes; the
// panels whose window preference says shown are asked open (0x10000198).
void GmHeroCommanderRebuild();
const unsigned UI_MSG_HERO_COMMANDER_OPEN = 0x10000198;      // {hero id}
const unsigned UI_MSG_HERO_COMMANDER_RENUMBERED = 0x10000184;  // {agent}
const unsigned UI_MSG_HERO_COMMANDER_CLOSED = 0x10000181;    // {agent}
const unsigned UI_MSG_HERO_COMMANDER_OPENED = 0x10000183;    // {agent}
const unsigned UI_MSG_HERO_COMMANDER_IS_OPEN = 0x10000182;   // p1 agent, p2 int* isOpen

// --- the commander panels (floating dialogs 0..6 and 30..37)
int GmAgentCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned PT_COMMANDER_MSG_SET_AGENT = 70;  // p1: the agent
enum : unsigned {
    PT_COMMANDER_CHILD_MODE0 = 0,  // .. 2: the stance buttons
    PT_COMMANDER_CHILD_PORTRAIT = 3,
    PT_COMMANDER_CHILD_EFFECTS = 4,
    PT_COMMANDER_CHILD_SKILLS = 5,
    PT_COMMANDER_CHILD_ENERGY = 6,
    PT_COMMANDER_CHILD_HEALTH = 7,
    PT_COMMANDER_CHILD_COMMAND = 8,
    PT_COMMANDER_CHILD_UPKEEP = 9,
    PT_COMMANDER_CHILD_NAME = 10,  // the agent's name over the bars
};
// The pet panel's children besides the stance buttons.
const unsigned PT_PET_CHILD_PORTRAIT = 4, PT_PET_CHILD_EFFECTS = 5, PT_PET_CHILD_HEALTH = 6, PT_PET_CHILD_UPKEEP = 7;
int GmPetCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // create param: the pet agent
const unsigned PT_PET_MSG_GET_AGENT = 70;  // p2: AgentId*
const unsigned UI_MSG_PET_COMMANDER_CLOSED = 0x100001ab;  // {pet agent}
const unsigned UI_MSG_PET_COMMANDER_OPENED = 0x100001ae;  // {pet agent}
// Asked of the roster's entries: a pet's number, which its panel's title
// shows. The pets count on from the player's heroes in the own party.
const unsigned UI_MSG_PET_NUMBER = 0x100001a4;  // PtPetNumber, number written in place
struct PtPetNumber {
    AgentId pet;
    uint32_t number;  // 0 until an entry answers
};
// The pet's number: the player's heroes in the own party plus its place
// among the pets from 1; 0 for an agent that is no pet.
uint32_t PtUtilPetNumber(AgentId pet);

// The game view's handling of the hero commanders: a hero of the player's
// that joins gets a slot, one that leaves loses it and its panel; the panel of
// a hero is opened on 0x10000198. Registered by the party window.
void PtCommandersOnPartyMsg(FrameId view, unsigned msgId, const void* payload);
// Opens the commander panel of the hero in the slot and shows the hero in it.
FrameId PtCommanderOpen(FrameId view, uint32_t heroId);
// Opens the pet's panel: dialog 30 for the controlled character's pet, 31 +
// the owning hero's slot for a hero's.
FrameId PtPetCommanderOpen(FrameId view, AgentId pet);
// The pet's dialog (DLG_PET_COMMANDER_*), or -1 for no pet of the
// controlled character or of a hero in a commander slot.
int PtPetCommanderDialog(AgentId pet);
// A pet gone (UI_MSG_PET_REMOVED): the panel showing it closes.
void PtPetCommandersOnRemoved(FrameId view, AgentId pet);
