// The character select screen: the account's characters in their slots, in
// the player's sort order, in a card selector with an info panel beside
// it; Play, Create, Delete, Rename, Logout and the account button; the
// status to play with, the sort order, the slot count and the store's
// offer. Created by the pre-game scene as its child 1; every decision is
// raised to the scene as a notification. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

class UiCharModel;
struct NetCliCharacter;

int UiCharSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Its children.
enum : unsigned {
    UI_CHAR_SELECT_CHILD_TITLE = 0,
    UI_CHAR_SELECT_CHILD_HOVER = 3,        // the form's hover panel: its badge
    UI_CHAR_SELECT_CHILD_HOVER_OPEN = 4,   // and the panel it opens
    UI_CHAR_SELECT_CHILD_LOGOUT = 6,
    UI_CHAR_SELECT_CHILD_PLAY = 7,
    UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR = 8,
    UI_CHAR_SELECT_CHILD_PURCHASE = 9,
    UI_CHAR_SELECT_CHILD_CREATE = 10,
    UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR = 11,
    UI_CHAR_SELECT_CHILD_DELETE = 12,
    UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT = 13,
    UI_CHAR_SELECT_CHILD_INFO = 14,
    UI_CHAR_SELECT_CHILD_DELETE_DIALOG = 15,
    UI_CHAR_SELECT_CHILD_RENAME = 16,
    UI_CHAR_SELECT_CHILD_STATUS = 17,
    UI_CHAR_SELECT_CHILD_STORE = 18,  // opens the in-game store
    UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG = 19,
    UI_CHAR_SELECT_CHILD_RENAME_DIALOG = 20,
    UI_CHAR_SELECT_CHILD_SELECTOR = 21,
    UI_CHAR_SELECT_CHILD_SLOT_COUNT = 22,
    UI_CHAR_SELECT_CHILD_SORT = 23,
    UI_CHAR_SELECT_CHILD_DELETE_WAIT = 24,
    UI_CHAR_SELECT_CHILD_PLAY_WAIT = 25,
    UI_CHAR_SELECT_CHILD_ERROR = 26,
};

// Messages (p1, p2).
enum : unsigned {
    UI_CHAR_SELECT_MSG_GET_INDEX = 70,  // p2: u32 out, the selected card
    UI_CHAR_SELECT_MSG_PLAY_NAME = 71,  // p1: name; selected without notifying, then played
    UI_CHAR_SELECT_MSG_SELECT_NAME = 72,  // p1: name; selected without notifying
    UI_CHAR_SELECT_MSG_REFRESH = 73,
};

// Notifications raised to the scene (parameter).
enum : unsigned {
    UI_CHAR_SELECT_NOTIFY_EDIT_ACCOUNT = 6,
    UI_CHAR_SELECT_NOTIFY_ADD_SLOT = 7,      // const UiCharSlotAdd*
    UI_CHAR_SELECT_NOTIFY_CREATE = 8,        // the slot index
    UI_CHAR_SELECT_NOTIFY_REMOVE_ALL = 9,
    UI_CHAR_SELECT_NOTIFY_REMOVE = 10,       // the name
    UI_CHAR_SELECT_NOTIFY_LOGOUT = 11,
    UI_CHAR_SELECT_NOTIFY_STORE = 12,        // const uint32_t[3]: the store's open parameter
    UI_CHAR_SELECT_NOTIFY_RENAMED = 13,      // const UiCharRenamed*
    UI_CHAR_SELECT_NOTIFY_PLAY = 14,         // const UiCharSelectPlayInfo*
    UI_CHAR_SELECT_NOTIFY_SELECTED = 15,     // the name, or null
};

// Notification 7's parameter, for the scene and the cards: the character's
// record and the model the screen made for it (the receiver takes its own
// reference); both null for an empty slot.
struct UiCharSlotAdd {
    const NetCliCharacter* entry;
    UiCharModel* model;
};

// The status that sends a character to the rename-required step first.
const uint32_t UI_CHAR_STATUS_RENAME_REQUIRED = 107;

// The "StatusOverride" list: the friend status a character plays with, by
// entry (the first is selected when the screen opens).
const unsigned UI_CHAR_STATUS_ENTRIES = 4;
struct UiCharStatusEntry {
    unsigned textId;
    uint32_t status;
};
extern const UiCharStatusEntry UI_CHAR_STATUS_LIST[UI_CHAR_STATUS_ENTRIES];

// The "Sort" control: a drop list of the three orders with its label. Its
// notification 6 carries the chosen order (the drop list's item data).
int UiCharSortProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    UI_CHAR_SORT_CHILD_LIST = 0,
    UI_CHAR_SORT_CHILD_LABEL = 1,
};
const unsigned UI_CHAR_SORT_ORDERS = 3;
extern const unsigned UI_CHAR_SORT_TEXTS[UI_CHAR_SORT_ORDERS];
// The order the preferences keep, or 0 (the stored slot order) when they
// name none of the three.
unsigned UiCharSortStoredOrder();
