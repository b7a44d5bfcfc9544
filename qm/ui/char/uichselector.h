// The select screen's card selector ("Selector", child 21 of the screen): a
// card per slot, each a portrait of the slot's character over a background
// of the region it was last in, in the card carousel.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int UiCharSelectorProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : unsigned {
    UI_CHAR_SELECTOR_MSG_ADD = 70,           // p1: const UiCharSlotAdd*; both null for an empty slot
    UI_CHAR_SELECTOR_MSG_CLEAR = 71,
    UI_CHAR_SELECTOR_MSG_SELECT = 72,        // p1: a name (null: none); a name no card has changes nothing
    UI_CHAR_SELECTOR_MSG_GET_SELECTED = 73,  // p2: int32_t*, -1 none
    UI_CHAR_SELECTOR_MSG_REMOVE = 74,        // p1: a name; its card shows no one
    UI_CHAR_SELECTOR_MSG_RENAME = 75,        // p1: const UiCharRenamed*
};

// Notification 7: the player chose a card (a double click activates it).
const unsigned UI_CHAR_SELECTOR_NOTIFY_CHOSEN = 7;
struct UiCharSelectorChoice {
    const wchar_t* name;  // null: an empty slot
    uint32_t activate;
    int32_t index;
};

// The background of a card: an archive texture by the region of the map the
// summary names (region 7 for a summary that cannot be read or a map or
// region out of range).
unsigned UiCharSelectorBackground(unsigned summaryBytes, const uint8_t summary[]);
