// The books' side of the item channel, in a table of its own on the game connection.
#include "qm/item/cli/itemclibook.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/const/constbook.h"
#include "qm/const/constmission.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

// Messages start with their id word; skipping it makes w[0] the first field after the id in the
// layout tables below. Handlers check the fields, pass them to the item store or broadcast them to
// the UI, and return 1 even when they refuse. Requests go the other way, built as word arrays with
// the id first and handed to Send.
const uint32_t* Words(const void* msg) {
    return (const uint32_t*)msg + 1;
}

// The book id is checked where it enters: an item never names a book past the table.
int OnBookDetail(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // Equality with ITEM_BOOKS is let through on purpose: it is the "no book" value, and such a
    // message still sets the item's value.
    if (!ItemCliValidate(w[0]) || w[2] > ITEM_BOOKS) {
        LogPrintf(LOG_ERROR, "ItemCli: book detail of item %u (book %u) refused", w[0], w[2]);
        return 1;
    }
    ItemCliSetValue(w[0], w[1]);
    // Without a book only the value is written, and the modifiers are not touched.
    if (w[2] < ITEM_BOOKS) {
        const ItemCliModifier mods[] = {{ITEM_MOD_BOOK, w[2]}, {ITEM_MOD_PAGE_MASK, w[3]}};
        ItemCliSetModifiers(w[0], mods, (unsigned)std::size(mods));
    }
    // Broadcast from a local copy, since the message itself is const.
    uint32_t item = w[0];
    FrameBroadcast(UI_MSG_ITEM_CHANGED, &item, sizeof item);
    return 1;
}

int OnBookOpen(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // ItemCliGetMod647 answers ITEM_BOOKS for an item that is no book, so this one test covers a
    // missing modifier and an id out of range.
    if (!ItemCliValidate(w[0]) || ItemCliGetMod647(w[0]) >= ITEM_BOOKS) {
        LogPrintf(LOG_ERROR, "ItemCli: opening item %u as a book refused: it is none", w[0]);
        return 1;
    }
    ItemCliBookOpen open = {w[0], w[1]};
    FrameBroadcast(UI_MSG_ITEM_BOOK_OPEN, &open, sizeof open);
    return 1;
}

int OnBookClose(const void* msg, uintptr_t) {
    uint32_t voice = Words(msg)[0];
    FrameBroadcast(UI_MSG_ITEM_BOOK_CLOSE, &voice, sizeof voice);
    return 1;
}

// These layouts must agree with the indexes the handlers read: four fields after the id serve w[0]
// to w[3] in OnBookDetail.
const uint32_t sDetail[] = {ITEM_S_BOOK_DETAIL, V, V, V, V};
const uint32_t sOpen[] = {ITEM_S_BOOK_OPEN, V, V};
const uint32_t sClose[] = {ITEM_S_BOOK_CLOSE, V};
const uint32_t cUse[] = {ITEM_C_USE, V};
// The last field has a description of its own instead of V; ItemCliRequestApply holds its value to
// 0xff.
const uint32_t cApply[] = {ITEM_C_APPLY, V, V, MsgField(MSG_FIELD_INT, 0, 1)};
const uint32_t cMoveToPage[] = {ITEM_C_MOVE_TO_PAGE, V, V, V, V};
const MsgSendDef s_bookSends[] = {{cUse, (unsigned)std::size(cUse)},
                              {cApply, (unsigned)std::size(cApply)},
                              {cMoveToPage, (unsigned)std::size(cMoveToPage)}};
const MsgRecvDef s_bookRecvs[] = {{sDetail, (unsigned)std::size(sDetail), OnBookDetail},
                              {sOpen, (unsigned)std::size(sOpen), OnBookOpen},
                              {sClose, (unsigned)std::size(sClose), OnBookClose}};

void Send(const uint32_t words[], unsigned count) {
    // Without a connection the request is dropped silently. The count is in words, the send takes
    // bytes.
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, count * (unsigned)sizeof(uint32_t), words);
}

// One buffer per text position, so the texts of one page can be used side by side. The next
// ItemCliGetBookPageTexts call encodes into the same buffers, so its results should be used or
// copied before then.
TArray<wchar_t> s_pageTexts[CONST_PAGE_TEXTS];

}  // namespace

unsigned ItemCliGetMod647(ItemId item) {
    // Preset to "no book" for items that lack the modifier.
    uint32_t book = ITEM_BOOKS;
    ItemCliFindModifier(item, ITEM_MOD_BOOK, &book);
    return book < ITEM_BOOKS ? book : ITEM_BOOKS;
}

uint32_t ItemCliGetMod648(ItemId item) {
    return ItemCliGetModifier(item, ITEM_MOD_PAGE_MASK);
}

void ItemCliGetBookPageTexts(ItemId book, unsigned pageIndex, const wchar_t* texts[4]) {
    // Cleared first, so the early returns below leave nulls and not whatever the caller had in the
    // array.
    for (unsigned t = 0; t < CONST_PAGE_TEXTS; ++t)
        texts[t] = nullptr;
    const unsigned id = ItemCliGetMod647(book);
    // Has to precede ConstItemGetBook, which is indexed by this id.
    if (id >= ITEM_BOOKS)
        return;
    const ConstBook& def = ConstItemGetBook(id);
    // Pages of the books share one record table: with a pageStart of 40, page index 2 is record
    // 42. The number is used only after the index has passed the check below.
    const unsigned record = def.pageStart + pageIndex;
    if (pageIndex >= ConstItemGetBookRecords(def))
        return;
    const ConstBookPage& page = ConstItemGetBookPage(record);
    for (unsigned t = 0; t < CONST_PAGE_TEXTS; ++t)
        if (page.texts[t] != CONST_TEXT_NONE)
            texts[t] = TextBufferEncodeId(&s_pageTexts[t], page.texts[t]);
}

ItemId ItemCliInventoryNextItem(ItemId after) {
    // With 0 the walk counts as already past its starting item, so the first item found is
    // returned.
    bool found = !after;
    for (unsigned bag = 0; bag < ITEM_BAG_SLOTS; ++bag) {
        if (!ItemCliIsBasicBagSlot(bag))
            continue;
        const ItemId* items = ItemCliGetBagItems(bag);
        // The bag's items are null when it has no cells, hence the test beside the bound.
        for (unsigned slot = 0; items && slot < ItemCliGetBagSize(bag); ++slot) {
            if (!items[slot])
                continue;
            // Tested before found is updated, so the item itself is not returned. In cells A, 0,
            // B, asking after A gives B and asking after B gives 0. An item that is no longer in a
            // basic bag also gives 0, which ends a walk that moves items as it goes.
            if (found)
                return items[slot];
            found = items[slot] == after;
        }
    }
    return 0;
}

void ItemCliRequestUse(ItemId item) {
    ASSERT_TEXT(ItemCliValidate(item), "context->itemTable.Get(itemId)");
    const uint32_t words[] = {ITEM_C_USE, item};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestApply(ItemId source, ItemId target, unsigned byte) {
    ASSERT_TEXT(ItemCliValidate(source) && ItemCliValidate(target), "context->itemTable.Get(itemId)");
    ASSERT(byte <= 0xff);
    const uint32_t words[] = {ITEM_C_APPLY, source, target, byte};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestMoveToPage(ItemId item, unsigned page, int bagSlot, int slot) {
    ASSERT_TEXT(ItemCliValidate(item), "context->itemTable.Get(itemId)");
    ASSERT_TEXT(page < ITEM_BOOK_PAGES_MAX, "page < 18");
    ASSERT(bagSlot == -1 || (unsigned)bagSlot <= ITEM_BAG_SLOTS);
    // Both -1 and ITEM_BAG_SLOTS mean any bag. They must not reach ItemCliGetBagSlotId, which
    // asserts a real bag slot.
    const uint32_t bagId = bagSlot == -1 || (unsigned)bagSlot == ITEM_BAG_SLOTS ? 0xFFFFFFFF : ItemCliGetBagSlotId((unsigned)bagSlot);
    const uint32_t words[] = {ITEM_C_MOVE_TO_PAGE, item, page, bagId, (uint32_t)slot};
    Send(words, (unsigned)std::size(words));
}

const MsgRecvDef* ItemCliBookChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_bookRecvs);
    return s_bookRecvs;
}

void ItemCliBookChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_bookSends, (unsigned)std::size(s_bookSends), s_bookRecvs,
                       (unsigned)std::size(s_bookRecvs));
}
