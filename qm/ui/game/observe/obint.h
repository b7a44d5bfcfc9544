// What the observer windows share: the game list's, categories', entries'
// and card's messages and procedures, and the selection window's.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/mission/cli/missionobserve.h"

// The game list. Notifications to its parent: 6 a category folded, 7 a game
// double-clicked, 8 the selection changed (param: key or 0).
enum : unsigned {
    OB_LIST_MSG_ADD = 70,           // p1: const MissionCliObserveGame*
    OB_LIST_MSG_CLEAR = 71,
    OB_LIST_MSG_KEYS = 72,          // p1: type (1 collapsed, 2 expanded, other all), p2: std::vector<uint32_t>*
    OB_LIST_MSG_REMOVE = 73,        // p1: key
    OB_LIST_MSG_SELECT_FIRST = 74,  // p2: uint32_t* key
};
enum : unsigned { OB_LIST_NOTIFY_FOLDED = 6, OB_LIST_NOTIFY_ACTIVATED = 7, OB_LIST_NOTIFY_SELECTED = 8 };
enum : unsigned { OB_KEYS_COLLAPSED = 1, OB_KEYS_EXPANDED = 2, OB_KEYS_ALL = 3 };
int GmObGameListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A category: create parameter a pointer to ObCategoryCreate. Notifications
// to the list: 7 selected (the list clears the others), 8 a game
// double-clicked, 9 folded, 11 a game selected (param: key).
struct ObCategoryCreate {
    unsigned category;
    const wchar_t* name;  // coded
};
enum : unsigned {
    OB_CATEGORY_MSG_CLEAR_SELECTION = 70,
    OB_CATEGORY_MSG_ADD = 72,       // p1: const MissionCliObserveGame*
    OB_CATEGORY_MSG_KEYS = 73,      // p1: type, p2: std::vector<uint32_t>*
    OB_CATEGORY_MSG_IS_EMPTY = 74,  // p2: uint32_t*
    OB_CATEGORY_MSG_NAME = 75,      // p2: TArray<wchar_t>*
    OB_CATEGORY_MSG_SELECTED = 76,  // p2: uint32_t*
    OB_CATEGORY_MSG_REMOVE = 77,    // p1: key
    OB_CATEGORY_MSG_SELECT_FIRST = 78,  // p2: uint32_t*
    OB_CATEGORY_MSG_SELECT = 79,    // p1: key (0 none)
};
enum : unsigned {
    OB_CATEGORY_NOTIFY_PICKED = 7,
    OB_CATEGORY_NOTIFY_ACTIVATED = 8,
    OB_CATEGORY_NOTIFY_FOLDED = 9,
    OB_CATEGORY_NOTIFY_SELECTED = 11,
};
int GmObGameCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// An entry: create parameter a pointer to the game's record; it raises
// CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME on a click, 8 on a double click.
const unsigned OB_ENTRY_NOTIFY_ACTIVATED = 8;
int GmObGameEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The entry's title: text 835 with both teams' names (text 834 for a
// missing second team); text 3 for a game with no team.
const wchar_t* ObEntryTitle(const MissionCliObserveGame& game);

// The card: message 71 shows a game (key, 0 none).
const unsigned OB_CARD_MSG_SHOW = 71;
int GmObGameCardProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The automatic selection control: its parent hears 6 when the countdown
// ended; message 70 restarts it.
const unsigned OB_AUTO_NOTIFY_ENDED = 6;
const unsigned OB_AUTO_MSG_RESTART = 70;
int GmObAutoSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
