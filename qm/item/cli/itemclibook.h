// Books: which book an item is and which of its pages it holds (its details'
// modifiers 647 and 648), the items that are pages (their value words), the
// pages' texts, the server's word that a book opens or closes, and the
// requests that use a book, put a page into it or take one out. Game thread only.
#pragma once

#include <cstdint>

#include "qm/item/cli/itemcli.h"

const uint32_t ITEM_MOD_BOOK = 647, ITEM_MOD_PAGE_MASK = 648;
// The item's book id (ITEM_BOOKS when it is none) and its page mask (bit n-1: page n is in it).
unsigned ItemCliGetMod647(ItemId item);
uint32_t ItemCliGetMod648(ItemId item);

// A book opens over the game view: {item, voice file id (0 none)}; the open
// book closes, with a voice: {voice file id}.
const unsigned UI_MSG_ITEM_BOOK_OPEN = 0x100000f2;
const unsigned UI_MSG_ITEM_BOOK_CLOSE = 0x100000f1;
struct ItemCliBookOpen {
    uint32_t item;
    uint32_t voiceFile;
};

// The four texts of page index (0-based) of a book item as coded text, each
// null when the page names none (all null outside the book's pages).
void ItemCliGetBookPageTexts(ItemId book, unsigned pageIndex, const wchar_t* texts[4]);

// The inventory's items in bag order after the item (0 starts); 0 at the end.
ItemId ItemCliInventoryNextItem(ItemId after);

// Requests: use an item; apply a source item to a target (a page into a
// book, at page index); take page index (below ITEM_BOOK_PAGES_MAX) out of a
// book into a bag slot and slot (-1 each: anywhere). Both items must be known (asserted).
const uint32_t ITEM_C_USE = 0x6b;            // item
const uint32_t ITEM_C_APPLY = 0x6c;          // source, target, byte
const uint32_t ITEM_C_MOVE_TO_PAGE = 0x6d;   // item, page index, bag id (-1 any), slot
const unsigned ITEM_BOOK_PAGES_MAX = 18;
void ItemCliRequestUse(ItemId item);
void ItemCliRequestApply(ItemId source, ItemId target, unsigned byte);
void ItemCliRequestMoveToPage(ItemId item, unsigned page, int bagSlot, int slot);

// The server's messages (this client's own numbers until the servers' are known).
enum : uint32_t {
    ITEM_S_BOOK_DETAIL = 0x2d0,  // item, value (ITEM_VALUE_NONE none), book (ITEM_BOOKS none), page mask
    ITEM_S_BOOK_OPEN = 0x2d1,    // item, voice file
    ITEM_S_BOOK_CLOSE = 0x2d2,   // voice file
};
struct MsgRecvDef;
const MsgRecvDef* ItemCliBookChannelGetRecvDefs(unsigned* count);
void ItemCliBookChannelRegister();  // with the item channel
