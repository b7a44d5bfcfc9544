// The character creation frame: the Game frame's child 3, on which a player
// builds a new character state by state (campaign, profession, sex,
// appearance, body and colours, name) and sends it to the game service. It
// owns the creation context, shows the pages of the current state, submits
// the create request and, once the character exists, plays it.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"

int CharCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The create parameter the Game frame passes.
struct CharCreateParam {
    uintptr_t pvp;
    uintptr_t previewFrame;
};

// Children: the pages by their table's row, then the dialogs.
enum : unsigned {
    CHAR_CREATE_APPEARANCE = 0,
    CHAR_CREATE_BODY_SCALE = 1,
    CHAR_CREATE_CAMERA_HELP = 2,
    CHAR_CREATE_CHAPTER = 3,
    CHAR_CREATE_DOLL = 4,
    CHAR_CREATE_ITEM_COLOR = 5,
    CHAR_CREATE_NAME = 6,
    CHAR_CREATE_PROFESSION = 7,
    CHAR_CREATE_SEX = 8,
    CHAR_CREATE_STATE = 9,
    CHAR_CREATE_STATE_CANCEL = 10,
    CHAR_CREATE_STATE_CREATE = 11,
    CHAR_CREATE_STATE_NEXT = 12,
    CHAR_CREATE_STATE_PREV = 13,
    CHAR_CREATE_STATE_TITLE = 14,
    CHAR_CREATE_PAGES = 15,
    CHAR_CREATE_WAIT = 16,
    CHAR_CREATE_ERROR_CREATE = 17,
    CHAR_CREATE_ERROR_PLAY = 18,
};

// The character channel's creation notifications.
const unsigned UI_MSG_CHAR_CREATED = CHAR_MSG_CREATED;              // const UiCharCreated*
const unsigned UI_MSG_CHAR_CREATE_FAILED = CHAR_MSG_CREATE_FAILED;  // error code
// The Game frame's queries (answer words): whether the user cancelled
// creation, and whether the created character's play request is pending.
const unsigned UI_MSG_CREATE_IS_CANCELLED = 0x10000168;  // UI_MSG_CHAR_CREATE_QUERY
const unsigned UI_MSG_CREATE_IS_PENDING = 0x10000167;    // UI_MSG_GAME_LEAVE_QUERY
const unsigned NET_CHARACTER_SUMMARY_MAX = CHAR_CREATED_SUMMARY_BYTES;
const unsigned CHAR_CREATE_NAME_CHARS = 20;
using UiCharCreated = CharCliCreatedRecord;

// The slot order after a new character: the order's bytes (each a scene
// slot + 1, by the characters' names), the account's playable characters'
// names sorted by the ordinal compare, the new name and its scene slot, into
// out (zero-filled, CHAR_CREATE_SLOT_ORDER_BYTES long).
const unsigned CHAR_CREATE_SLOT_ORDER_BYTES = 256;
void CharCreateSlotOrder(const uint8_t order[], const wchar_t* const sortedNames[], unsigned nameCount,
                         const wchar_t newName[], unsigned slot, uint8_t out[CHAR_CREATE_SLOT_ORDER_BYTES]);
