// The store's navigation bar with its three tabs and the cart drop-down
// that slides open over the page, the cart's lines with their quantity and
// price, the price control and the cart totals. Every window follows the
// cart through its broadcasts and keeps no copy of it.
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/smoothdamp.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/store/storeint.h"
#include "qm/ui/store/storeservice.h"

namespace {

const unsigned TEXT_CART = 32947, TEXT_CHECKOUT = 38536, TEXT_LEAVE_BUTTON = 38551, TEXT_CLOSE = 40, TEXT_REMOVE = 40824,
               TEXT_QUANTITY_CUE = 34888;
// OPEN_LIMIT is a share of the full opening, not a time: the fades switch at 0.15 of 370, about 55
// units of height.
const float PANEL_WIDTH = 375, PANEL_HEIGHT = 370, PANEL_RIGHT = 10, PANEL_ABOVE = 61, OPEN_LIMIT = 0.15f;
const float LINE_HEIGHT = 26;
const uint32_t NAME_COLOUR = 0xfff0f0f0, ZERO_COLOUR = 0xffff0000;

// The tabs must stay 0 to 2, because creation, layout and measuring loop over those ids and use
// them as array indexes.
enum : unsigned { TAB_CART = 0, TAB_CHECKOUT = 1, TAB_LEAVE = 2, NAV_PANEL = 3 };
// Line frames are numbered from 100 upwards, which keeps them clear of the two buttons.
enum : unsigned { PANEL_LINES_FIRST = 100, PANEL_CHECKOUT = 1, PANEL_CLOSE = 2 };
enum : unsigned { LINE_REMOVE = 0, LINE_QUANTITY = 1, LINE_NAME = 2, LINE_PRICE = 3 };

template <class T>
T* NewState(const FrameMsgHdr* hdr) {
    // The frame's param word owns the state, so it must be empty here or the earlier state would
    // be lost.
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    T* state = new (ExeHeapAlloc(sizeof(T), 0, __FILE__, __LINE__)) T();
    *hdr->param = (uintptr_t)state;
    return state;
}
template <class T>
void FreeState(const FrameMsgHdr* hdr) {
    // The state was built by placement new on the exe heap, so it is destroyed and freed in two
    // steps. Zeroing the word makes StateOf return null for messages that come later, and makes a
    // second call harmless.
    if (T* state = (T*)*hdr->param) {
        state->~T();
        ExeHeapFree(state);
        *hdr->param = 0;
    }
}
template <class T>
T* StateOf(const FrameMsgHdr* hdr) {
    // Null before the state is made and after it is freed, which is why many handlers test the
    // result.
    return hdr->param ? (T*)*hdr->param : nullptr;
}

// --- navigation bar

struct NavBar {
    // The target is 0 for closed or 1 for open, and the current value slides between them. The
    // panel's height is PANEL_HEIGHT times the current value.
    SmoothDampFloat follower{0.25f, 0, 0, 0};
    // Tells which fade was started last, so that crossing the limit starts one fade and not one on
    // every render.
    bool fadedIn = false;
    // No real edge is -1, so the first layout is always logged.
    float laidOut = -1;  // the tabs' right edge as last logged
};

// Sets only the target; NavRender does the moving. A change in mid-slide therefore turns the panel
// round from its present height without a jump.
void NavOpen(FrameId bar, NavBar* nav, bool open) {
    nav->follower.m_target = open ? 1.0f : 0.0f;
    (void)bar;
}

void NavRender(FrameId bar, NavBar* nav, float seconds) {
    const FrameId panel = FrameGetChild(bar, NAV_PANEL);
    if (!panel)
        return;
    // The follower has to advance before the height and the fade tests read it. At a current value
    // of 0.5 the panel is floor(370 * 0.5) = 185 high.
    nav->follower.Update(seconds);
    const float h = std::floor(PANEL_HEIGHT * nav->follower.m_current);
    const FrameVec2 size = StoreSizeOf(bar);
    FrameSetRect(panel, {size.x - PANEL_WIDTH - PANEL_RIGHT, PANEL_ABOVE}, {PANEL_WIDTH, h});
    // Closing fades out only once the slide is back under the limit, and opening fades in only
    // once it is past it. A panel told to close before it reached 0.15 was never faded in, so it
    // needs no fade out and is just hidden near 0.
    if (nav->follower.m_target == 0 && nav->follower.m_current < OPEN_LIMIT && nav->fadedIn) {
        FrameFadeOpacity(panel, 1, 0, 0.125f, 0);
        nav->fadedIn = false;
    } else if (nav->follower.m_target == 1 && nav->follower.m_current > OPEN_LIMIT && !nav->fadedIn) {
        // The panel was hidden at creation or at the end of the last close, so it must be shown
        // again before the fade can be seen.
        FrameShow(panel, true);
        FrameFadeOpacity(panel, 0, 1, 0.125f, 0);
        nav->fadedIn = true;
    }
    // Closed all but its last pixels: out of the picture.
    if (!nav->fadedIn && nav->follower.m_current < 0.01f)
        FrameShow(panel, false);
}

void NavCreate(FrameId bar) {
    const unsigned texts[3] = {TEXT_CART, TEXT_CHECKOUT, TEXT_LEAVE_BUTTON};
    const wchar_t* names[3] = {L"TabCart", L"TabCheckout", L"TabLeave"};
    for (unsigned tab = 0; tab < 3; ++tab)
        FrameCreate(bar, 0, tab, StoreTabButtonProc, (uintptr_t)TextEncodeId(texts[tab]), names[tab]);
    // Checkout stays off until the panel reports lines through STORE_NOTIFY_CART, which NavNotify
    // handles.
    FrameEnable(FrameGetChild(bar, TAB_CHECKOUT), false);
    const FrameId panel = FrameCreate(bar, 0, NAV_PANEL, StoreCartPanelProc, 0, L"CartPanel");
    // Transparent and hidden matches the starting NavBar, with its follower at 0 and fadedIn
    // false. NavRender relies on that match to start the first fade in.
    FrameFadeOpacity(panel, 0, 0, 0, FRAME_FADE_FROM_SOURCE);
    FrameShow(panel, false);
    FrameSetDepthLayer(panel, 2);
    // The slide is driven by this broadcast; without it NavOpen would change the target and
    // nothing would move.
    FrameRegisterBroadcast(bar, FRAME_MSG_RENDER);
    FrameRegisterBroadcast(bar, STORE_MSG_NO_SECTION);
}

void NavLayout(FrameId bar, NavBar* nav) {
    const float gap = FrameGetFontHeight(bar) / 2;
    const FrameVec2 size = StoreSizeOf(bar);
    // Each tab stores its left and right edge as a pair. With widths 80, 100 and 90 and a gap of 8
    // the pairs are 0-80, 88-188 and 196-286, and edges[5] is 286.
    float x = 0, edges[6];
    for (unsigned tab = 0; tab < 3; ++tab) {
        const FrameId child = FrameGetChild(bar, tab);
        const FrameVec2 want = FrameMeasureUnbounded(child);
        FrameSetRect(child, {x, 0}, {want.x, size.y});
        edges[2 * tab] = x;
        edges[2 * tab + 1] = x + want.x;
        x += want.x + gap;
    }
    // Layout can run many times, so the line is logged only when the last tab's right edge has
    // moved.
    if (nav && edges[5] != nav->laidOut) {
        nav->laidOut = edges[5];
        LogPrintf(LOG_INFO, "Store: tabs %.0f-%.0f %.0f-%.0f %.0f-%.0f of %.0f", edges[0], edges[1], edges[2], edges[3],
                  edges[4], edges[5], size.x);
    }
}

void NavMeasure(FrameId bar, const FrameMsgMeasure& measure) {
    // Starting from one font height covers the two gaps of half a font height that NavLayout puts
    // between the three tabs.
    float width = FrameGetFontHeight(bar);
    for (unsigned tab = 0; tab < 3; ++tab)
        width += FrameMeasureUnbounded(FrameGetChild(bar, tab)).x;
    *measure.result = {width, 32};
}

// The same code means different things depending on the sender, so the child is told apart first.
// STORE_NOTIFY_CART from the panel says whether there are lines, but sent on by the bar it means
// checkout; STORE_NOTIFY_CHECKOUT from the panel means checkout, but from the bar it means leave.
void NavNotify(FrameId bar, NavBar* nav, const FrameMsgNotify& n) {
    const unsigned param = (unsigned)n.notifyParam;
    switch (n.childId) {
    case TAB_CART:
        if (n.notifyId == STORE_NOTIFY_CLICK) {
            // Toggles on the target, not on the current height, so a click during the slide
            // reverses it.
            NavOpen(bar, nav, nav->follower.m_target == 0);
            StorePlayClick();
        }
        break;
    case TAB_CHECKOUT:
        if (n.notifyId == STORE_NOTIFY_CLICK) {
            StorePlayClick();
            FrameNotify(bar, STORE_NOTIFY_CART, 0, nullptr);
        }
        break;
    case TAB_LEAVE:
        if (n.notifyId == STORE_NOTIFY_CLICK) {
            StorePlayClick();
            FrameNotify(bar, STORE_NOTIFY_CHECKOUT, 0, nullptr);
        }
        break;
    case NAV_PANEL:
        if (n.notifyId == STORE_NOTIFY_CART) {
            // The parameter is 1 while the cart has lines and 0 when it has none. The panel
            // reports after each item added or removed, so adding an item opens the drop-down and
            // removing the last one closes it.
            FrameSendMsg(FrameGetChild(bar, TAB_CART), STORE_TAB_MSG_HIGHLIGHT, (void*)(uintptr_t)param, nullptr);
            FrameEnable(FrameGetChild(bar, TAB_CHECKOUT), param != 0);
            FrameInvalidateContent(FrameGetChild(bar, TAB_CHECKOUT));
            NavOpen(bar, nav, param != 0);
            LogPrintf(LOG_INFO, "Store: the cart drop-down %s", param ? "opens" : "closes");
        } else if (n.notifyId == STORE_NOTIFY_CHECKOUT) {
            // The panel's checkout button ends in the same notification as the checkout tab, so
            // the parent has one case to handle.
            FrameNotify(bar, STORE_NOTIFY_CART, 0, nullptr);
        } else if (n.notifyId == STORE_NOTIFY_CLOSE) {
            NavOpen(bar, nav, false);
            FrameInvalidateContent(FrameGetChild(bar, TAB_CART));
        }
        break;
    default: break;
    }
}

// --- cart panel

struct CartPanel {
    // It only grows. A removed line keeps its child id while it fades out, so a new line, even for
    // the same item, must not reuse that number.
    unsigned nextLine = 0;  // the running counter that numbers the line frames
    // Taken from style 0x1000 at creation. A compact panel has no buttons and sends no cart
    // notifications.
    bool compact = false;
};

bool PanelHasLines(const CStoreShopCart* cart) {
    return cart && cart->LineCount();
}

void PanelCheckoutButton(FrameId panel, const CStoreShopCart* cart) {
    // A compact panel has no such button, and then this does nothing. A missing cart disables the
    // button just as a blocked one does.
    if (const FrameId button = FrameGetChild(panel, PANEL_CHECKOUT))
        FrameEnable(button, cart && !cart->IsBlocked());
}

// The line frames in the order they came, but those going.
void PanelLineFrames(FrameId panel, const CartPanel* state, TArray<FrameId>* lines) {
    // Runs over every number handed out so far and skips those whose frame is gone. A line being
    // removed is disabled before its fade starts, so it drops out of this list at once. A null
    // state gives an empty list.
    for (unsigned n = 0; state && n < state->nextLine; ++n)
        if (const FrameId line = FrameGetChild(panel, PANEL_LINES_FIRST + n))
            if (!FrameIsDestroying(line) && FrameIsEnabled(line))
                lines->Add(line);
}

void PanelLayout(FrameId panel, const CartPanel* state) {
    const FrameVec2 size = StoreSizeOf(panel);
    const FrameRect margins = FrameGetMargins(panel);
    const float inner = size.x - margins.x0 - margins.x1;
    // Rows are stacked from the size.y end towards 0, while the buttons sit at the y0 margin. With
    // a height of 370 and a y1 margin of 10 the first row lies at 334 and the second at 308.
    float top = size.y - margins.y1;
    TArray<FrameId> lines;
    PanelLineFrames(panel, state, &lines);
    for (FrameId line : lines) {
        top -= LINE_HEIGHT;
        FrameSetRect(line, {margins.x0, top}, {inner, LINE_HEIGHT});
    }
    const FrameId checkout = FrameGetChild(panel, PANEL_CHECKOUT), close = FrameGetChild(panel, PANEL_CLOSE);
    if (checkout && close) {
        // The two buttons share the inner width with 10 between them: 355 gives each 172.5.
        const float width = (inner - 10) / 2;
        FrameSetRect(checkout, {margins.x0, margins.y0}, {width, 28});
        FrameSetRect(close, {margins.x0 + width + 10, margins.y0}, {width, 28});
    }
}

void PanelAddLine(FrameId panel, CartPanel* state, unsigned id) {
    const FrameId line = FrameCreate(panel, 0, PANEL_LINES_FIRST + state->nextLine++, StoreCartLineProc, id, nullptr);
    FrameFadeOpacity(line, 0, 1, 0.25f, FRAME_FADE_FROM_SOURCE);
    FrameInvalidateLayout(panel);
}

// Used when lines come or go, not when a quantity changes, because the notification makes the bar
// open or close the drop-down.
void PanelChanged(FrameId panel, const CartPanel* state) {
    const CStoreShopCart* cart = StoreGetCart();
    if (!state->compact)
        FrameNotify(panel, STORE_NOTIFY_CART, PanelHasLines(cart) ? 1 : 0, nullptr);
    PanelCheckoutButton(panel, cart);
}

void PanelCreate(FrameId panel, CartPanel* state) {
    // Read first, since the buttons, the pushed class parameter and later notifications depend on
    // it.
    state->compact = FrameTestStyles(panel, 0x1000) != 0;
    const CStoreShopCart* cart = StoreGetCart();
    if (!state->compact) {
        const FrameId checkout = FrameCreate(panel, cart && cart->LineCount() ? 0 : 0x2, PANEL_CHECKOUT, UiCtlBtnProc, 0,
                                             L"CartCheckout");
        CtlBtnSetCodedText(checkout, TextEncodeId(TEXT_CHECKOUT));
        const FrameId close = FrameCreate(panel, 0, PANEL_CLOSE, UiCtlBtnProc, 0, L"CartClose");
        CtlBtnSetCodedText(close, TextEncodeId(TEXT_CLOSE));
    }
    FramePushClass(panel, StorePanelFrameProc, state->compact ? 0 : 1);
    // Items already in the cart get their lines here; later ones arrive through
    // STORE_MSG_ITEM_ADDED.
    if (cart)
        for (unsigned i = 0; i < cart->LineCount(); ++i)
            PanelAddLine(panel, state, cart->Line(i).item->id);
    PanelCheckoutButton(panel, cart);
    for (unsigned msg : {STORE_MSG_ITEM_ADDED, STORE_MSG_ITEM_REMOVED, STORE_MSG_QUANTITY})
        FrameRegisterBroadcast(panel, msg);
}

// Asks each line for its id instead of keeping a table, because an edition swap can change the id
// a line holds. Lines that are fading out are not asked, and 0 means no line was found.
FrameId PanelFindLine(FrameId panel, const CartPanel* state, unsigned id) {
    TArray<FrameId> lines;
    PanelLineFrames(panel, state, &lines);
    for (FrameId line : lines) {
        // Starts at a value no line can hold, since line ids stay below CONST_STORE_ITEMS. A line
        // that does not answer is then not taken for item 0.
        unsigned lineId = CONST_STORE_ITEMS;
        FrameSendMsg(line, STORE_LINE_MSG_ID, nullptr, &lineId);
        if (lineId == id)
            return line;
    }
    return 0;
}

// --- cart line

struct CartLine {
    unsigned id = 0;
};

void LineShowQuantity(FrameId line, int quantity) {
    const FrameId edit = FrameGetChild(line, LINE_QUANTITY);
    wchar_t shown[8] = {};
    CtlEditGetText(edit, (unsigned)std::size(shown), shown);
    const wchar_t* end = nullptr;
    // The edit is rewritten only if its text is not fully a number or the number differs. Typed
    // "05" with quantity 5 stays "05"; an empty edit reads as 0 and stays empty at quantity 0;
    // "12" with quantity 10 becomes "10".
    const unsigned typed = StrToUnsigned(shown, &end, 10);
    // The number the player is typing stays as typed, an empty edit too.
    if (!(*end == 0 && (int)typed == quantity)) {
        wchar_t text[8];
        StrPrintf(text, (unsigned)std::size(text), L"%d", quantity);
        CtlEditSetText(edit, text);
    }
    // A quantity of 0 only recolours the name. The line itself goes when the item is removed.
    const uint32_t colour = quantity == 0 ? ZERO_COLOUR : NAME_COLOUR;
    FrameSendMsg(FrameGetChild(line, LINE_NAME), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
}

void LineRefreshPrice(FrameId line, unsigned id) {
    const CStoreShopCart* cart = StoreGetCart();
    // Without a cart there is no currency to show, so the price last shown is kept.
    if (!cart)
        return;
    StorePriceView view = {};
    StoreGetPrice(id, view.price);
    view.currency = cart->GetCurrency();
    if (cart->ShowsDiscount(id, true)) {
        // Two kinds of discount. Ids on this list have their own half price; for the others the
        // price already fetched is the reduced one and the regular price is worked out from it. Id
        // 9 falls in 7 to 12 and takes the first way, id 13 takes the second.
        const bool half = (id >= 7 && id <= 12) || id == 14 || id == 17 || (id >= 31 && id <= 36) || id == 63;
        if (half) {
            // Saved before StoreGetHalfPrice writes over the same price array; the other order
            // would show the half price as the regular one.
            view.regularPrice = view.price[view.currency];
            StoreGetHalfPrice(id, view.price);
        } else {
            view.regularPrice = StoreGetRegularPrice(*cart, view.price[view.currency]);
        }
    }
    FrameSendMsg(FrameGetChild(line, LINE_PRICE), STORE_PRICE_MSG_VIEW, &view, nullptr);
}

void LineCreate(FrameId line, CartLine* state, unsigned id) {
    // An id out of range falls back to item 0, so the catalogue lookup for the name below has a
    // valid index.
    state->id = id < CONST_STORE_ITEMS ? id : 0;
    const FrameId remove = FrameCreate(line, 0, LINE_REMOVE, UiCtlBtnProc, 0, L"Remove");
    CtlBtnSetCodedText(remove, TextEncodeId(TEXT_REMOVE));
    const FrameId edit = FrameCreate(line, CTL_EDIT_STYLE_NUMERIC, LINE_QUANTITY, UiCtlEditProc, 0, L"Quantity");
    // Four characters fit the five-element buffer in LineNotify with its terminator, and keep a
    // typed quantity at 9999 or less.
    CtlEditSetMaxChars(edit, 4);
    CtlEditSetCueText(edit, TextEncodeId(TEXT_QUANTITY_CUE));
    FramePushClass(edit, StoreEditNoMarkupProc, 0);
    FrameCreate(line, 0x4000, LINE_NAME, CtlTextProc, (uintptr_t)TextEncodeId(ConstStoreGetItem(state->id)->nameText),
                L"Name");
    FrameCreate(line, 0x8300, LINE_PRICE, StorePriceCtlProc, 0, L"Price");
    const CStoreShopCart* cart = StoreGetCart();
    // The new edit is still empty, so a quantity of 0 leaves it empty and the cue text can show.
    LineShowQuantity(line, cart ? cart->QuantityOf(state->id) : 0);
    LineRefreshPrice(line, state->id);
    // The line also listens to other items coming and going, because the cart decides whether a
    // discount is shown and that may change this line's price.
    for (unsigned msg : {STORE_MSG_ITEM_ADDED, STORE_MSG_ITEM_REMOVED, STORE_MSG_EDITION_SWAP})
        FrameRegisterBroadcast(line, msg);
}

void LineLayout(FrameId line) {
    const FrameVec2 size = StoreSizeOf(line);
    const float removeWidth = 70, quantityWidth = 40, priceWidth = 100, gap = 4;
    FrameSetRect(FrameGetChild(line, LINE_REMOVE), {0, 1}, {removeWidth, size.y - 2});
    FrameSetRect(FrameGetChild(line, LINE_QUANTITY), {removeWidth + gap, 1}, {quantityWidth, size.y - 2});
    const float nameX = removeWidth + quantityWidth + 2 * gap;
    FrameSetRect(FrameGetChild(line, LINE_NAME), {nameX, 0}, {size.x - nameX - priceWidth - gap, size.y});
    FrameSetRect(FrameGetChild(line, LINE_PRICE), {size.x - priceWidth, 0}, {priceWidth, size.y});
}

void LineNotify(FrameId line, CartLine* state, const FrameMsgNotify& n) {
    CStoreShopCart* cart = StoreGetCart();
    // A line outlives its item for the length of its fade, and anything it reports in that time is
    // dropped here.
    if (!cart || cart->LineOf(state->id) == (unsigned)-1)
        return;
    if (n.childId == LINE_QUANTITY && n.notifyId == CTL_EDIT_NOTIFY_CHANGED) {
        wchar_t text[5] = {};
        CtlEditGetText(FrameGetChild(line, LINE_QUANTITY), (unsigned)std::size(text), text);
        // An emptied edit gives 0, which sets the quantity to 0 and does not remove the item.
        const unsigned quantity = StrToUnsigned(text, nullptr, 10);
        cart->SetQuantity(state->id, (int)quantity);
    } else if (n.childId == LINE_REMOVE && n.notifyId == STORE_NOTIFY_CLICK) {
        // Both controls are switched off before the removal, so the line takes no second click or
        // edit while it fades out.
        FrameEnable(FrameGetChild(line, LINE_REMOVE), false);
        FrameEnable(FrameGetChild(line, LINE_QUANTITY), false);
        // Copied first, so the removal does not depend on the line's state after the calls in
        // between.
        const unsigned id = state->id;
        StorePlayClick();
        cart->RemoveItem(id);
    }
}

}  // namespace

int StoreNavBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId bar = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        NewState<NavBar>(hdr);
        NavCreate(bar);
        return 0;
    case FRAME_MSG_DESTROY: FreeState<NavBar>(hdr); return 0;
    case FRAME_MSG_RENDER:
        // p1 points to the seconds passed since the last render, which the follower needs for its
        // step.
        if (p1 && StateOf<NavBar>(hdr))
            NavRender(bar, StateOf<NavBar>(hdr), *(const float*)p1);
        return 0;
    case FRAME_MSG_LAYOUT: NavLayout(bar, StateOf<NavBar>(hdr)); return 0;
    case FRAME_MSG_MEASURE: NavMeasure(bar, *(const FrameMsgMeasure*)p1); return 0;
    // Leaves the switch instead of returning, so the base procedure sees the notification as well.
    case FRAME_MSG_CHILD_NOTIFY: NavNotify(bar, StateOf<NavBar>(hdr), *(const FrameMsgNotify*)p1); break;
    case STORE_NAV_MSG_CART_RECT:
        if (p2) {
            // Joins the bar's position with the cart tab's size, which is right only because
            // NavLayout puts that tab at 0, 0 in the bar. A bar at 200, 40 with a tab of 80 by 32
            // gives 200, 40, 280, 72.
            FrameVec2 position = {}, size = {};
            FrameGetGeometry(bar, &position, nullptr, nullptr, nullptr);
            FrameGetGeometry(FrameGetChild(bar, TAB_CART), nullptr, &size, nullptr, nullptr);
            *(FrameRect*)p2 = {position.x, position.y, position.x + size.x, position.y + size.y};
        }
        return 0;
    case STORE_NAV_MSG_LEAVE: FrameSendMsg(FrameGetChild(bar, TAB_LEAVE), STORE_TAB_MSG_CLICK, nullptr, nullptr); return 0;
    case STORE_NAV_MSG_HIGHLIGHT:
        FrameSendMsg(FrameGetChild(bar, TAB_CART), STORE_TAB_MSG_HIGHLIGHT, p1, nullptr);
        return 0;
    // Closes the drop-down and clears the cart tab's highlight; the null p1 means off.
    case STORE_MSG_NO_SECTION:
        if (NavBar* nav = StateOf<NavBar>(hdr))
            NavOpen(bar, nav, false);
        FrameSendMsg(FrameGetChild(bar, TAB_CART), STORE_TAB_MSG_HIGHLIGHT, nullptr, nullptr);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int StoreCartPanelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId panel = hdr->frameId;
    // Still null during FRAME_MSG_CREATE, which is why that case passes on the result of NewState.
    CartPanel* state = StateOf<CartPanel>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: PanelCreate(panel, NewState<CartPanel>(hdr)); return 0;
    case FRAME_MSG_DESTROY: FreeState<CartPanel>(hdr); return 0;
    case FRAME_MSG_LAYOUT: PanelLayout(panel, state); return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == STORE_NOTIFY_CLICK && (n.childId == PANEL_CHECKOUT || n.childId == PANEL_CLOSE)) {
            StorePlayClick();
            FrameNotify(panel, n.childId == PANEL_CHECKOUT ? STORE_NOTIFY_CHECKOUT : STORE_NOTIFY_CLOSE, 0, nullptr);
        }
        break;
    }
    case STORE_MSG_ITEM_ADDED:
        if (state) {
            // For added and removed items p1 carries the id itself, whereas STORE_MSG_QUANTITY
            // passes a pointer to a record.
            PanelAddLine(panel, state, (unsigned)(uintptr_t)p1);
            PanelChanged(panel, state);
        }
        return 0;
    case STORE_MSG_ITEM_REMOVED:
        if (state) {
            if (const FrameId line = PanelFindLine(panel, state, (unsigned)(uintptr_t)p1)) {
                FrameEnable(line, false);  // going: no longer one of the lines
                FrameFadeOpacity(line, 1, 0, 0.25f, FRAME_FADE_DESTROY);
                // The line going is already out of the list, so the others close up while it
                // fades.
                FrameInvalidateLayout(panel);
            }
            // Runs even when no line was found, so the bar and the checkout button still match the
            // cart.
            PanelChanged(panel, state);
        }
        return 0;
    case STORE_MSG_QUANTITY:
        if (state && p1) {
            const StoreQuantityMsg* msg = (const StoreQuantityMsg*)p1;
            if (const FrameId line = PanelFindLine(panel, state, msg->item))
                FrameSendMsg(line, STORE_LINE_MSG_QUANTITY, (void*)(intptr_t)msg->quantity, nullptr);
            // Only the button is brought up to date here. Calling PanelChanged would reopen a
            // drop-down the player had closed each time a quantity changed.
            PanelCheckoutButton(panel, StoreGetCart());
        }
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int StoreCartLineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId line = hdr->frameId;
    CartLine* state = StateOf<CartLine>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: LineCreate(line, NewState<CartLine>(hdr), (unsigned)*(const uintptr_t*)p1); return 0;
    case FRAME_MSG_DESTROY: FreeState<CartLine>(hdr); return 0;
    case FRAME_MSG_LAYOUT: LineLayout(line); return 0;
    case FRAME_MSG_CHILD_NOTIFY:
        if (state)
            LineNotify(line, state, *(const FrameMsgNotify*)p1);
        break;
    case STORE_LINE_MSG_ID:
        if (p2 && state)
            *(unsigned*)p2 = state->id;
        return 0;
    case STORE_LINE_MSG_QUANTITY:
        LineShowQuantity(line, (int)(intptr_t)p1);
        return 0;
    case STORE_MSG_ITEM_ADDED:
    case STORE_MSG_ITEM_REMOVED:
        if (state)
            LineRefreshPrice(line, state->id);
        return 0;
    case STORE_MSG_EDITION_SWAP:
        if (state && p1) {
            const StoreEditionSwapMsg* swap = (const StoreEditionSwapMsg*)p1;
            // All lines get this broadcast, and only the one holding the old item reacts. The
            // range test keeps the catalogue lookup valid.
            if (swap->oldItem == state->id && swap->newItem < CONST_STORE_ITEMS) {
                // The id changes first because the price and the name are both looked up by it.
                // The quantity is not touched.
                state->id = swap->newItem;
                LineRefreshPrice(line, state->id);
                CtlTextSetCodedText(FrameGetChild(line, LINE_NAME), TextEncodeId(ConstStoreGetItem(state->id)->nameText));
            }
        }
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int StorePriceCtlProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        // The control is a marked-up text control whose text is made from a price view. Created
        // without a view it starts empty and waits for STORE_PRICE_MSG_VIEW.
        info->baseProc = CtlTextMlProc;
        const StorePriceView* view = (const StorePriceView*)info->createParam;
        info->baseParam = view ? (uintptr_t)StorePriceText(*view) : 0;
        return 0;
    }
    case STORE_PRICE_MSG_VIEW:
        if (p1)
            CtlTextMlSetCodedText(hdr->frameId, StorePriceText(*(const StorePriceView*)p1));
        return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

// The totals: five rows of a label and a price, the second to fourth only
// when above 0.
int StoreCartTotalsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The labels run in the order of the record's amounts. Children 0 to 4 are the prices and 5 to
    // 9 the labels, so row i is the pair i and 5 + i.
    static const unsigned LABELS[5] = {34880, 34885, 34893, 34883, 34881};
    const FrameId totals = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        for (unsigned i = 0; i < 5; ++i) {
            FrameCreate(totals, 0x8300, i, StorePriceCtlProc, 0, nullptr);
            FrameCreate(totals, 0x4000, 5 + i, CtlTextProc, (uintptr_t)TextEncodeId(LABELS[i]), nullptr);
        }
        return 0;
    case STORE_TOTALS_MSG_SHOW: {
        const StorePurchaseRecord* record = (const StorePurchaseRecord*)p1;
        // The currency is an index into the view's price array below, so an unknown one leaves the
        // totals as they were.
        if (!record || record->currency >= STORE_CURRENCIES)
            return 0;
        for (unsigned i = 0; i < 5; ++i) {
            StorePriceView view = {};
            view.currency = (int32_t)record->currency;
            view.price[record->currency] = record->amounts[i];
            FrameSendMsg(FrameGetChild(totals, i), STORE_PRICE_MSG_VIEW, &view, nullptr);
            const bool shown = i == 0 || i == 4 || record->amounts[i] > 0;
            FrameShow(FrameGetChild(totals, i), shown);
            FrameShow(FrameGetChild(totals, 5 + i), shown);
        }
        // Hidden rows take no space, so the shown ones have to be placed again.
        FrameInvalidateLayout(totals);
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameVec2 size = StoreSizeOf(totals);
        const float half = FrameGetFontHeight(totals) / 2;
        // Rows run from the size.y end towards 0. With a height of 100, half a font height of 8
        // and rows 14 high, the first lies at 100 - 8 - 14 = 78 and the next at 78 - 8 - 14 = 56.
        float top = size.y - half;
        for (unsigned i = 0; i < 5; ++i) {
            const FrameId value = FrameGetChild(totals, i), label = FrameGetChild(totals, 5 + i);
            if (!FrameIsShown(value))
                continue;
            const FrameVec2 l = FrameMeasureUnbounded(label), v = FrameMeasureUnbounded(value);
            const float h = std::fmax(l.y, v.y);
            top -= h;
            FrameSetRect(label, {half, top}, {l.x, h});
            FrameSetRect(value, {size.x - half - v.x, top}, {v.x, h});
            top -= half;
        }
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const float half = FrameGetFontHeight(totals) / 2;
        // Must count the same rows and gaps as the layout. Three shown rows of 14 with a half of 8
        // need 8 + 3 * 22 = 74, which leaves the last row 8 from the edge. The width adds three
        // halves: one at each side and one between label and price.
        float width = 0, height = half;
        for (unsigned i = 0; i < 5; ++i) {
            const FrameId value = FrameGetChild(totals, i), label = FrameGetChild(totals, 5 + i);
            if (!FrameIsShown(value))
                continue;
            const FrameVec2 l = FrameMeasureUnbounded(label), v = FrameMeasureUnbounded(value);
            width = std::fmax(width, l.x + v.x);
            height += std::fmax(l.y, v.y) + half;
        }
        *((const FrameMsgMeasure*)p1)->result = {width + 3 * half, height};
        return 0;
    }
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}
