// What the party search window's files share: the pages' and groups'
// messages, the listing entry, and the rules the window and its parties page
// decide by (pure, for the tests).
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/const/constmission.h"
#include "qm/party/cli/partycli.h"

enum : unsigned { PT_SEARCH_LIST_PARTIES = 0, PT_SEARCH_LIST_HEROES = 1, PT_SEARCH_LIST_HENCHMEN = 2, PT_SEARCH_LISTS = 3 };
const unsigned PT_SEARCH_CATEGORY_NONE = 5;

// What the window asks a page frame.
enum : unsigned {
    PT_SEARCH_PAGE_MSG_SELECTION = 70,  // p2: uint32_t* the selected id
    PT_SEARCH_PAGE_MSG_PARTY_SIZE = 71,  // p1: the own party's size
    PT_SEARCH_PAGE_MSG_REFILTER = 72,
    PT_SEARCH_PAGE_MSG_GROUP = 73,  // p1: const PtSearchGroupNote* (the groups' own word to the page)
};
// What a page tells the window (through the page control): an entry
// activated (double click), the page's selection changed (parameter: id or 0).
const unsigned PT_SEARCH_PAGE_NOTIFY_ACTIVATED = 6, PT_SEARCH_PAGE_NOTIFY_SELECTION = 7;

// The parties page's group of one category.
enum : unsigned {
    PT_SEARCH_GROUP_MSG_ADD = 70,          // p1: search id (the header updated)
    PT_SEARCH_GROUP_MSG_ADD_QUIET = 71,    // p1: search id
    PT_SEARCH_GROUP_MSG_CLEAR = 72,       // the table was reset: every entry goes
    PT_SEARCH_GROUP_MSG_PARTY_SIZE = 73,
    PT_SEARCH_GROUP_MSG_SORT = 74,
    PT_SEARCH_GROUP_MSG_COUNT = 75,        // p2: uint32_t* shown entries
    PT_SEARCH_GROUP_MSG_REMOVE = 76,       // p1: search id, p2: uint32_t* removed
    PT_SEARCH_GROUP_MSG_SELECT_FIRST = 77,  // p2: uint32_t* its search id or 0
    PT_SEARCH_GROUP_MSG_MARKS = 78,        // p1: const PtSearchMarks*
    PT_SEARCH_GROUP_MSG_SELECT = 79,       // p1: search id, 0 none
    PT_SEARCH_GROUP_MSG_REFRESH = 80,      // p1: change bits
    PT_SEARCH_GROUP_MSG_REFILTER = 81,
    PT_SEARCH_GROUP_MSG_CHANGED = 82,      // p1: const PtSearchMarks* (value: the bits), p2: uint32_t* found
};
struct PtSearchMarks {
    uint32_t searchId, value, mask;
};
// What a group tells its page: 6 an entry activated, 7 its selection (param: search id, 0 cleared).
const unsigned PT_SEARCH_GROUP_NOTIFY_ACTIVATED = 6, PT_SEARCH_GROUP_NOTIFY_SELECTION = 7;
struct PtSearchGroupNote {
    unsigned category, code;
    uint32_t param;
};
// A group's creation: its category and the page it tells (the view between them passes nothing up).
struct PtSearchGroupCreate {
    unsigned category;
    FrameId page;
};
const unsigned PT_SEARCH_ENTRY_NOTIFY_ACTIVATED = 8;  // a double click

// The listing entry (create parameter: a pointer to the search id).
enum : unsigned {
    PT_SEARCH_ENTRY_MSG_PARTY_SIZE = 72,
    PT_SEARCH_ENTRY_MSG_REFRESH = 74,
    PT_SEARCH_ENTRY_MSG_MARKS = 75,   // p1: const PtSearchMarks*
    PT_SEARCH_ENTRY_MSG_CHANGED = 76,  // p1: change bits
    PT_SEARCH_ENTRY_MSG_STATE = 77,   // p2: uint32_t* its request bits
};
const uint32_t PT_SEARCH_REQUEST_IN = 0x1, PT_SEARCH_REQUEST_OUT = 0x2;

// What a row of any page does with the mouse: a press of the first button
// selects it (a double click activates it); the pointer over it lights its highlight.
void PtSearchRowPressed(FrameId row, const void* mouse);
void PtSearchRowHovered(FrameId highlight, void* mouse);
// The heroes' and henchmen's rows (create parameter: a pointer to the hero
// id or the agent): 73 tells whether it is in the party (p1 nonzero).
const unsigned PT_SEARCH_MEMBER_MSG_IN_PARTY = 73;
int GmPtSearchHeroListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmPtSearchHenchmanListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmPtSearchHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmPtSearchHenchmanProc(const FrameMsgHdr* hdr, void* p1, void* p2);

int GmPtSearchPartyListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmPtSearchCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmPtSearchPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the rules
// Whether the mission lets parties list themselves.
bool PtSearchAllowsListings(const ConstMissionClientData& mission);
unsigned PtSearchMissionPartyLimit(const ConstMissionClientData& mission);
// The button masks' bits by child code (the close button has none).
uint32_t PtSearchButtonBit(unsigned childCode);
struct PtSearchPartyCase {
    bool hasSelection, isOwn, leads, requestOut, requestIn, sameDistrict, tooLarge;
};
// The party buttons shown and enabled.
void PtSearchPartyButtons(const PtSearchPartyCase& c, uint32_t* shown, uint32_t* enabled);
// The size text: isOwn or fitting, at the limit, past it; the short form without a second count.
unsigned PtSearchSizeText(unsigned ownSize, const PartyCliSearchListing& listing, unsigned limit, bool isOwn);
// Hidden by the language filter.
bool PtSearchIsFiltered(bool districtLanguages, uint32_t requestBits, bool allLanguages, bool otherLanguage);
// The heroes' and henchmen's buttons: a hero selected (in the party or not);
// a henchman selected while the player leads (in the own party or not).
void PtSearchMemberButtons(bool hero, bool selected, bool leads, bool inParty, uint32_t* shown, uint32_t* enabled);
// Whether entry a belongs after entry b.
bool PtSearchGoesAfter(uint32_t requestA, uint32_t keyA, uint32_t requestB, uint32_t keyB);
// Whether the district carries languages (the international territory's districts do).
bool PtSearchHasDistrictLanguages();
// The mission's listing rules, party limit and the own party's size, as the window reads them.
const ConstMissionClientData* PtSearchMission();
// The own party's leader's name as players typed it, empty while unknown.
const wchar_t* PtSearchLeaderName();
