// What the store shows where its start page and item page are not built
// yet: a row of item tiles of the current edition, and the item on show
// with its add-to-cart button.
#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/store/storeint.h"

namespace {

// The products on the row: the first campaign in the current edition, the
// character slot, two follow-ups.
const unsigned ROW_PRODUCTS[] = {0, 19, 54, 55};
const float TILE_WIDTH = 160, TILE_HEIGHT = 200, TILE_GAP = 16;
enum : unsigned { PAGE_TILE_FIRST = 0, ITEM_TILE = 0, ITEM_ADD = 1 };

unsigned Edition() {
    return ConstStoreGetEdition(NetCliGetAccountTerritory(), TextGetLanguage());
}

// The entry of the product's item code for the current edition.
unsigned InEdition(unsigned id) {
    const ConstStoreItem& item = *ConstStoreGetItem(id);
    const ConstStoreCategory category = ConstStoreGetCategory(item.category);
    for (const ConstStoreItem* const* at = category.first; at <= category.last; ++at)
        if (StoreItemGetCode((*at)->id) == StoreItemGetCode(id) && ConstStoreInEdition(**at, Edition()))
            return (*at)->id;
    return id;
}

}  // namespace

int StoreStartStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId page = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        for (unsigned i = 0; i < std::size(ROW_PRODUCTS); ++i)
            FrameCreate(page, 0, PAGE_TILE_FIRST + i, StoreItemTileProc, InEdition(ROW_PRODUCTS[i]), L"Tile");
        return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameVec2 size = StoreSizeOf(page);
        const unsigned count = (unsigned)std::size(ROW_PRODUCTS);
        float x = (size.x - count * TILE_WIDTH - (count - 1) * TILE_GAP) / 2;
        for (unsigned i = 0; i < count; ++i, x += TILE_WIDTH + TILE_GAP)
            FrameSetRect(FrameGetChild(page, PAGE_TILE_FIRST + i), {x, (size.y - TILE_HEIGHT) / 2}, {TILE_WIDTH, TILE_HEIGHT});
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The class slot keeps the item on show (CONST_STORE_ITEMS: none).
int StoreItemStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId page = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        *hdr->param = CONST_STORE_ITEMS;
        FrameCreate(page, 0, ITEM_ADD, StoreBuyButtonProc, 0, L"AddToCart");
        FrameRegisterBroadcast(page, STORE_MSG_SHOW_ITEM);
        return 0;
    case STORE_MSG_SHOW_ITEM: {
        const unsigned id = (unsigned)(uintptr_t)p1;
        if (id >= CONST_STORE_ITEMS)
            return 0;
        *hdr->param = id;
        if (const FrameId old = FrameGetChild(page, ITEM_TILE))
            FrameDestroy(old);
        FrameCreate(page, 0x2000, ITEM_TILE, StoreItemTileProc, id, L"Tile");
        FrameInvalidateLayout(page);
        return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        const unsigned id = (unsigned)*hdr->param;
        CStoreShopCart* cart = StoreGetCart();
        if (n.childId != ITEM_ADD || n.notifyId != STORE_NOTIFY_CLICK || !cart || id >= CONST_STORE_ITEMS)
            break;
        const StoreAddReason reason = cart->CanAdd(id);
        LogPrintf(LOG_INFO, "Store: add item %u: reason %u", id, (unsigned)reason);
        if (reason == STORE_ADD_OK)
            cart->AddItem(id);
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameVec2 size = StoreSizeOf(page);
        if (const FrameId tile = FrameGetChild(page, ITEM_TILE))
            FrameSetRect(tile, {40, size.y - 180}, {size.x - 80, 128});
        FrameSetRect(FrameGetChild(page, ITEM_ADD), {40, size.y - 340}, {128, 128});
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
