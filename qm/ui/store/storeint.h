// The store's windows among themselves: the base frame's child codes and
// states, the controls' messages and notifications, and the procedures.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/ui/store/storecart.h"
#include "qm/ui/store/storeprice.h"

// States of the base frame's page machine.
enum : unsigned {
    STORE_STATE_CHECKOUT = 0,
    STORE_STATE_CONFIRM = 1,
    STORE_STATE_CREATE_LOGIN = 2,
    STORE_STATE_CREATE_NEW = 3,
    STORE_STATE_LINK = 4,
    STORE_STATE_LOGIN = 5,
    STORE_STATE_PHONE = 6,
    STORE_STATE_PROMO = 7,
    STORE_STATE_START = 8,
    STORE_STATE_STORE_START = 9,
    STORE_STATE_STORE_LAST = 10,
    STORE_STATES = 11,  // as a next link: the page is complete
};

// The base frame's children: the named controls 0-20, then those made on demand.
enum : unsigned {
    STORE_CHILD_CANCEL = 0,
    STORE_CHILD_NEXT = 1,
    STORE_CHILD_PREV = 2,
    STORE_CHILD_SHOP_PREV = 3,
    STORE_CHILD_CATEGORIES = 4,
    STORE_CHILD_CHECKOUT = 5,
    STORE_CHILD_CHECKOUT_NEXT = 6,
    STORE_CHILD_CONFIRM = 7,
    STORE_CHILD_CREATE_LOGIN = 8,
    STORE_CHILD_CREATE_NEW = 9,
    STORE_CHILD_NEW_NEXT = 10,
    STORE_CHILD_LINK = 11,
    STORE_CHILD_LOGIN_NEXT = 12,
    STORE_CHILD_LOGO = 13,
    STORE_CHILD_PHONE = 14,
    STORE_CHILD_PROMO = 15,
    STORE_CHILD_NAVBAR = 16,
    STORE_CHILD_START = 17,
    STORE_CHILD_STORE = 18,
    STORE_CHILD_TOPBAR = 19,
    STORE_CHILD_WARNING = 20,
    STORE_CONTROLS = 21,
    STORE_CHILD_LEAVE = 22,
    STORE_CHILD_PURCHASE_WAIT = 23,
    STORE_CHILD_ACCOUNT_WAIT = 24,
    STORE_CHILD_OPEN_WAIT = 25,
    STORE_CHILD_TIMEOUT = 26,
    STORE_CHILD_ERROR_ACCOUNT = 27,
    STORE_CHILD_ERROR_ITEMS = 28,
    STORE_CHILD_ERROR_PURCHASE = 29,
    STORE_CHILD_ERROR_BUSY = 30,
    STORE_CHILD_ERROR_PHONE = 31,
};

// Notifications between the store's frames.
const unsigned STORE_NOTIFY_CLICK = 6;  // a click, or a page's valid report
const unsigned STORE_NOTIFY_OTHER = 7;
const unsigned STORE_NOTIFY_CART = 70;  // the cart panel: lines or none; the bar: checkout
const unsigned STORE_NOTIFY_CHECKOUT = 71;  // the cart panel's checkout; the bar: leave
const unsigned STORE_NOTIFY_CLOSE = 72;

// Messages of the store's controls.
enum : unsigned {
    STORE_TAB_MSG_CLICK = 70,
    STORE_TAB_MSG_HIGHLIGHT = 71,  // p1: on
    STORE_TAB_MSG_PRESSED = 72,  // p1: on
    STORE_NAV_MSG_CART_RECT = 71,  // p2: FrameRect out, in the bar's parent
    STORE_NAV_MSG_LEAVE = 72,
    STORE_NAV_MSG_HIGHLIGHT = 73,  // p1: on
    STORE_LINE_MSG_ID = 70,  // p2: unsigned out
    STORE_LINE_MSG_QUANTITY = 71,  // p1: quantity
    STORE_PRICE_MSG_VIEW = 78,  // p1: const StorePriceView*
    STORE_TOTALS_MSG_SHOW = 70,  // p1: const StorePurchaseRecord*
    STORE_ERROR_MSG_ICON = 70,  // p1: error flag
    STORE_TILE_MSG_ID = 70,  // p2: unsigned out
    STORE_TILE_MSG_SELECT = 71,  // p1: the item on show
    STORE_PAGE_MSG_FILL = 70,  // the page's record into p1; the link page: refresh
    STORE_PAGE_MSG_ASK = 71,
};

// The cart of the store open now, through STORE_MSG_GET_CART; null when none.
CStoreShopCart* StoreGetCart();
// A frame's size as the frame system holds it.
inline FrameVec2 StoreSizeOf(FrameId frame) {
    FrameVec2 size = {};
    FrameGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    return size;
}
void StorePlayClick();

int StoreTabButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StorePanelFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreNavBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreCartPanelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreCartLineProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StorePriceCtlProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreCartTotalsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreEditNoMarkupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreErrorLineProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreItemTileProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // create parameter: the catalogue id
int StoreBuyButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // 0 add to the cart, 1 buy now
// Where the start page and the item page are not built: a row of tiles, and
// the item on show with its add button.
int StoreStartStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreItemStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A page whose window is not in the store yet: an empty panel that reports
// nothing.
int StorePagePlaceholderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
