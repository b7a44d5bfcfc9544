// The character select screen: the account's characters in their slots, in
// the player's sort order, with Play and Create (and Logout and the account
// button). Created by the pre-game scene as its child 1; every decision is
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
    UI_CHAR_SELECT_CHILD_LOGOUT = 6,
    UI_CHAR_SELECT_CHILD_PLAY = 7,
    UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR = 8,
    UI_CHAR_SELECT_CHILD_CREATE = 10,
    UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR = 11,
    UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT = 13,
    UI_CHAR_SELECT_CHILD_SELECTOR = 21,
    UI_CHAR_SELECT_CHILD_SLOT_COUNT = 22,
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

// The card list the screen shows its slots in: one card per slot, a name or
// empty. Messages: 70 add {record, model} (record null: an empty card); 71
// remove all; 72 select the card of a name (null: none); 73 the selected
// index into a u32 (-1: none); 74 remove the card of a name. Notification
// 7 with {name or null, activate flag, index} when the player picks a card
// (a double click activates).
int UiCharCardsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct UiCharCardPick {
    const wchar_t* name;
    uint32_t activate;
    int32_t index;
};
