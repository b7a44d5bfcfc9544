// The store's base frame: its page machine of eleven states and the named
// controls each state shows, the wait and error boxes, the cart, and the
// conversation with the store service.
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/sound/sndmain.h"
#include "engine/text/text.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/ui.h"
#include "qm/ui/uiifacestate.h"
#include "qm/ui/uimsgbox.h"
#include "qm/ui/store/store.h"
#include "qm/ui/store/storefile.h"
#include "qm/ui/store/storeint.h"
#include "qm/ui/store/storeservice.h"

namespace {

// Length in seconds of the fades of the controls, of the checkout page at its timeout and of the
// whole store as it closes.
const float FADE_SECONDS = 0.25f;
const unsigned BACKDROP_ART = 200565;
// Stands for "no such page", both as a back state and as a next state. STORE_STATES is used beside
// it as a next state that names no page but still differs from NONE, which is enough to enable a
// forward button.
const unsigned NONE = CUiInterfaceState::NONE;
const unsigned TEXT_WAIT = 41250, TEXT_LEAVE = 38537, TEXT_YES = 25, TEXT_NO = 26, TEXT_TIMEOUT = 41252, TEXT_OK = 23;

// Kinds of the error boxes: the request that failed.
const unsigned KIND_ACCOUNT = 55, KIND_ITEMS = 56, KIND_PURCHASE = 59, KIND_PHONE = 190;

// One control of the store and the states it belongs to. ApplyState reads these rows to create,
// show, hide, focus and enable the children, so a control is added to a page here and not in code.
struct ControlRow {
    const wchar_t* name;
    FrameProc proc;
    // Bit n is set when the control shows in state n: 0x600 has bits 9 and 10, the two store
    // pages, and 0xfffffeff is every state but 8, the start page.
    uint32_t stateMask;
    int layer;
    // The page takes the keyboard focus when its state is applied, unless the focus is already
    // somewhere inside it.
    bool focus;
    // The control is enabled just while the state machine has a next state; without this flag it
    // is enabled whenever it shows.
    bool withNext;
    // The control gets StorePanelFrameProc pushed on top of its own procedure when it is created.
    bool panel;
    unsigned styles;  // what the small controls add to the frame's styles
    unsigned text;    // their text, 0 none
};

int TopBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int LogoProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The row number is the control's child code: ApplyState uses one index for CONTROLS[code] and
// Child(code). The order must therefore match the STORE_CHILD_ codes, and a row put in the middle
// shifts the codes of all rows after it.
const ControlRow CONTROLS[STORE_CONTROLS] = {
    {L"BtnCancel", UiCtlBtnProc, 0x30, 1, false, false, false, 0x2000 | 0x20000, 24},
    {L"BtnNext", UiCtlBtnProc, 0x18, 1, false, true, false, 0x4000 | 0x20000, 28},
    {L"BtnPrev", UiCtlBtnProc, 0x4d, 1, false, false, false, 0x2000 | 0x20000, 27},
    {L"BtnShopPrev", UiCtlBtnProc, 0x600, 1, false, false, false, 0x2000 | 0x20000, 27},
    {L"Categories", StorePagePlaceholderProc, 0x680, 2, false, false, false, 0, 0},
    {L"Checkout", StorePagePlaceholderProc, 0x1, 0, true, false, true, 0, 0},
    {L"CheckoutNext", UiCtlBtnProc, 0x1, 0, false, true, false, 0x4000 | 0x20000, 37736},
    {L"Confirm", StorePagePlaceholderProc, 0x2, 0, true, false, true, 0, 0},
    {L"CreateLogin", StorePagePlaceholderProc, 0x4, 0, true, false, true, 0, 0},
    {L"CreateNew", StorePagePlaceholderProc, 0x8, 0, true, false, true, 0, 0},
    {L"NewNext", UiCtlBtnProc, 0x4, 0, false, true, false, 0x4000 | 0x20000, 28},
    {L"LinkExisting", StorePagePlaceholderProc, 0x30, -1, true, false, true, 0, 0},
    {L"LoginNext", UiCtlBtnProc, 0x20, 1, false, true, false, 0x4000 | 0x20000, 28},
    {L"Logo", LogoProc, 0xfffffeff, 5, false, false, false, 0, 0},
    {L"PhonePayment", StorePagePlaceholderProc, 0x40, 1, true, false, false, 0, 0},
    {L"Promo", StorePagePlaceholderProc, 0x80, 2, true, false, false, 0, 0},
    {L"NavBar", StoreNavBarProc, 0x780, 4, false, false, false, 0, 0},
    {L"StartPage", StoreStartStandInProc, 0x100, 1, true, false, false, 0, 0},
    {L"Store", StoreItemStandInProc, 0x600, 0, false, false, false, 0, 0},
    {L"TopBar", TopBarProc, 0x780, -1, false, false, false, 0, 0},
    {L"Warning", CtlTextProc, 0x641, 0, false, false, false, 0, 40542},
};

// The forms: "Store-Base" places every control on the 800 x 600 screen; the
// states' own forms move the pages they show.
const unsigned TL = FRAME_FORM_LEFT | FRAME_FORM_TOP, TR = FRAME_FORM_RIGHT | FRAME_FORM_TOP;
const unsigned BL = FRAME_FORM_LEFT | FRAME_FORM_BOTTOM, BR = FRAME_FORM_RIGHT | FRAME_FORM_BOTTOM;
const unsigned ALL = TL | BR;
// Each row gives a child, its x, y, width and height on the 800 x 600 screen and the edges it
// keeps to; NAVBAR at 400 with width 390 ends 10 short of the right edge. The four forward buttons
// share one rectangle because their state masks do not overlap: BtnNext shows in states 3 and 4,
// NewNext in 2, LoginNext in 5 and CheckoutNext in 0. Cancel and Prev share theirs for the same
// reason.
const FrameFormControl BASE_FORM[] = {
    {STORE_CHILD_TOPBAR, 0, 0, 800, 8, TL | FRAME_FORM_RIGHT, 0, 0},
    {STORE_CHILD_LOGO, 0, 8, 256, 64, TL, 0, 0},
    {STORE_CHILD_NAVBAR, 400, 560, 390, 32, BR, 0, 0},
    {STORE_CHILD_CANCEL, 20, 550, 120, 30, BL, 0, 0},
    {STORE_CHILD_PREV, 20, 550, 120, 30, BL, 0, 0},
    {STORE_CHILD_SHOP_PREV, 20, 560, 120, 30, BL, 0, 0},
    {STORE_CHILD_NEXT, 660, 550, 120, 30, BR, 0, 0},
    {STORE_CHILD_NEW_NEXT, 660, 550, 120, 30, BR, 0, 0},
    {STORE_CHILD_LOGIN_NEXT, 660, 550, 120, 30, BR, 0, 0},
    {STORE_CHILD_CHECKOUT_NEXT, 660, 550, 120, 30, BR, 0, 0},
    {STORE_CHILD_WARNING, 160, 520, 480, 20, BL | FRAME_FORM_RIGHT, 0, 0},
    {STORE_CHILD_START, 40, 90, 720, 420, ALL, 0, 0},
    {STORE_CHILD_STORE, 40, 90, 720, 420, ALL, 0, 0},
    {STORE_CHILD_CATEGORIES, 300, 20, 480, 40, TR, 0, 0},
    {STORE_CHILD_PROMO, 100, 90, 600, 420, ALL, 0, 0},
    {STORE_CHILD_LINK, 200, 120, 400, 380, 0, 0, 0},
    {STORE_CHILD_CHECKOUT, 40, 90, 720, 420, ALL, 0, 0},
    {STORE_CHILD_CONFIRM, 100, 90, 600, 420, ALL, 0, 0},
    {STORE_CHILD_CREATE_LOGIN, 200, 90, 400, 420, 0, 0, 0},
    {STORE_CHILD_CREATE_NEW, 200, 90, 400, 420, 0, 0, 0},
    {STORE_CHILD_PHONE, 200, 90, 400, 420, 0, 0, 0},
};
// The states' forms: each places the page its state shows.
const FrameFormControl CHECKOUT_FORM[] = {{STORE_CHILD_CHECKOUT, 40, 90, 720, 420, ALL, 0, 0}};
const FrameFormControl CREATE_FORM[] = {{STORE_CHILD_CREATE_NEW, 200, 90, 400, 420, 0, 0, 0},
                                        {STORE_CHILD_CREATE_LOGIN, 200, 90, 400, 420, 0, 0, 0}};
const FrameFormControl LINK_FORM[] = {{STORE_CHILD_LINK, 200, 120, 400, 380, 0, 0, 0}};
const FrameFormControl PHONE_FORM[] = {{STORE_CHILD_PHONE, 200, 90, 400, 420, 0, 0, 0}};
// Indexed by state; a null name means that the state uses "Store-Base" alone. States that share a
// form must stay next to each other, since OnCreate compares a row with the one before it to
// register the form once.
const struct {
    const wchar_t* name;
    unsigned count;
    const FrameFormControl* rows;
} STATE_FORMS[STORE_STATES] = {
    {L"Store-Checkout", 1, CHECKOUT_FORM}, {nullptr, 0, nullptr},     {L"Store-CreateNew", 2, CREATE_FORM},
    {L"Store-CreateNew", 2, CREATE_FORM},  {L"Store-Link", 1, LINK_FORM}, {L"Store-Link", 1, LINK_FORM},
    {L"Store-PhonePay", 1, PHONE_FORM},    {nullptr, 0, nullptr},     {nullptr, 0, nullptr},
    {nullptr, 0, nullptr},                 {nullptr, 0, nullptr},
};

// What the store frame listens to without being addressed. STORE_MSG_SHOW_PROMO has to be here
// because OnItemList broadcasts it and relies on Message, in this same object, to act on it.
// STORE_MSG_GET_SECTION is not in the list, so it has to be sent to the store frame itself.
const unsigned BROADCASTS[] = {FRAME_MSG_TICK,        FRAME_MSG_UI_SCALE,    FRAME_MSG_EVENT,      FRAME_MSG_RENDER,
                               UI_MSG_EXIT_REQUEST,   STORE_MSG_ITEM_ADDED,  STORE_MSG_GO_SECTION, STORE_MSG_GET_CART,
                               STORE_MSG_SHOW_ITEM,   STORE_MSG_BUY_NOW,     STORE_MSG_PHONE_SUBMIT,
                               STORE_MSG_ITEM_REMOVED, STORE_MSG_SHOW_PROMO, STORE_MSG_QUANTITY};

// The instance behind StoreProc. Child notifications and broadcasts change m_state or start a
// request; ApplyState then makes the children match the state. Replies of the service come back as
// posted events. An open runs SendOpen, OnAccountReply, SendItems, OnItemList and ends on the
// start page; a log-in or creation runs through the same two replies but ends on the checkout or
// the phone page.
class CStoreBase : public CUiCtl {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    // The edition follows from the account's territory and the text language, so the cart's lines
    // are brought up to date here from the same two values OnRender uses.
    void OnUiScale(void*) override { m_cart.UpdateEditions(ConstStoreGetEdition(NetCliGetAccountTerritory(), TextGetLanguage())); }
    void OnPostedEvent(void* p1) override;
    void OnChildNotify(const FrameMsgNotify* notify) override;
    void OnRender(void*) override;
    void OnBuildContent(void* p1) override;

    // Broadcasts and the store's own messages, before the dispatch.
    bool Message(unsigned msgId, void* p1, void* p2);

    // Lent out by address through STORE_MSG_GET_CART, so a holder of that pointer must not outlive
    // the store frame.
    CStoreShopCart m_cart;

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    unsigned State() const { return m_state.GetState(); }
    void ApplyState();
    void SetNext(unsigned next);
    // Moves to a state and rebuilds the picture, but does neither when the state machine turns the
    // move down. Code that changes m_state directly has to call ApplyState itself.
    void GoTo(unsigned state) {
        if (m_state.GoToState(state))
            ApplyState();
    }
    // Without a page to go back to (the first page of an open) the way back
    // leaves the store.
    void GoBack() {
        if (m_state.GetBackState() == NONE) {
            Close();
            return;
        }
        m_state.GoBack();
        ApplyState();
    }
    void RefreshCheckout();
    void ShowSection(unsigned section);
    void BuyNow();
    void Close();
    void OpenWait(unsigned code, unsigned styles);
    // Does nothing when the child does not exist, so callers may clear a box without knowing
    // whether it is up.
    void DestroyChild(unsigned code) {
        if (const FrameId child = Child(code))
            FrameDestroy(child);
    }
    void ErrorBox(unsigned code, unsigned kind, uint32_t result);
    void SendOpen();
    void SendItems() { StoreServiceGetItems(m_accountState == 2); }
    void SendPurchase();
    void SendCreate();
    void SendLogin();
    void OnAccountReply(const FrameMsgEvent& event);
    void OnItemList(const FrameMsgEvent& event);
    void OnPurchaseReply(const FrameMsgEvent& event);
    void LinkRefresh();

    uint32_t m_openArg = 0;
    unsigned m_itemType = CONST_STORE_ITEMS;
    unsigned m_accountState = 0;  // 0 none linked, 1 a log-in or creation in flight, 2 linked
    // Whether the log-in page last reported its fields as ready. It is kept so that switching from
    // "new account" back to "existing account" restores the forward button without a new report
    // from the page.
    bool m_loginReady = false;
    // Remembers why the player was sent to link an account: set by BuyNow, cleared when the cart
    // is opened from the navigation bar. OnItemList reads it to pick the phone page or the
    // checkout once the account is linked.
    bool m_buyNow = false;
    // Taken from the open parameter and cleared once the first usable item list has shown the
    // promotion, so later lists do not bring it back.
    bool m_showPromo = false;
    bool m_closing = false;
    // The store begins in the link state, before any reply has come. The retry of a failed open
    // depends on this: the account error box in the link state sends the open again.
    CUiInterfaceState m_state{STORE_STATES, STORE_STATE_LINK};
};

int TopBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        wchar_t path[64];
        ArchiveFileIdToPath(200563, path, (unsigned)std::size(path));
        FrameAddArtFile(hdr->frameId, build->frame, path, {256, 8}, FrameArtRegion{{0, 0}, {256, 8}, 7, 18}, 7);
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The logo's picture with a text child laid over it. It reports a press of button 0 to the store,
// which treats the logo as a way back to the start page.
int LogoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The base procedure runs first so that the frame is set up before a child is created in
        // it; its result is kept and returned, and the call at the end of the function is not
        // reached for this message.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameId text = FrameCreate(hdr->frameId, 0x4300, 0, CtlTextProc, (uintptr_t)TextEncodeId(33141), nullptr);
        FrameSetTextStyle(text, 7);
        const uint32_t white = 0xffffffff;
        FrameSendMsg(text, CTLTEXT_MSG_SET_COLOR, (void*)&white, nullptr);
        FrameSendMsg(text, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)64, nullptr);
        return result;
    }
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        wchar_t path[64];
        ArchiveFileIdToPath(134737, path, (unsigned)std::size(path));
        FrameAddArtFile(hdr->frameId, build->frame, path, {512, 128}, FrameArtRegion{{0, 0}, {512, 128}, 7, 18}, 7);
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        // Child 0 is the text created above; it is stretched over the whole client area each time
        // the logo is laid out.
        if (const FrameId text = FrameGetChild(hdr->frameId, 0))
            FrameSetRect(text, {layout->client.x0, layout->client.y0},
                         {layout->client.x1 - layout->client.x0, layout->client.y1 - layout->client.y0});
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        if (((const FrameMsgMouse*)p1)->button == 0) {
            FrameNotify(hdr->frameId, STORE_NOTIFY_CLICK, 0, nullptr);
            StorePlayClick();
        }
        break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Reads the open parameter, registers broadcasts and forms, shows the first state and then
// contacts the service. The forms must be registered before ApplyState, which applies them by
// name.
void CStoreBase::OnCreate(void* createParam) {
    // The create parameter is a pointer to a word that itself holds the address of the
    // StoreOpenParam, hence the two steps. Without a parameter the defaults stand: open argument 0
    // and no promotion.
    const StoreOpenParam* param = createParam ? (const StoreOpenParam*)*(const uintptr_t*)createParam : nullptr;
    if (param) {
        m_openArg = param->openArg;
        m_cart.SetOfferFlags(param->offerFlags);
        m_showPromo = param->showPromo == 1;
    }
    for (unsigned msg : BROADCASTS)
        FrameRegisterBroadcast(m_frameId, msg);
    FrameRegisterForm(m_frameId, L"Store-Base", {800, 600}, (unsigned)std::size(BASE_FORM), BASE_FORM);
    // Registers each form once. States 2 and 3 point at the same rows, so 3 is skipped, as is 5
    // after 4. The test for state 0 keeps the look at the previous row from reading before the
    // table.
    for (unsigned state = 0; state < STORE_STATES; ++state)
        if (STATE_FORMS[state].name && (!state || STATE_FORMS[state].rows != STATE_FORMS[state - 1].rows))
            FrameRegisterForm(m_frameId, STATE_FORMS[state].name, {800, 600}, STATE_FORMS[state].count,
                              STATE_FORMS[state].rows);
    FrameApplyForm(m_frameId, L"Store-Base");
    LogPrintf(LOG_INFO, "Store: open (%u)", m_openArg);
    ApplyState();
    SendOpen();
}

void CStoreBase::OnDestroy() {
    StoreFileShutdown();
    StoreServiceClose();
    SndSetMusicState(4, 0xf1145736);
    LogPrintf(LOG_INFO, "Store: closed");
}

// Also the retry after a failed open, so an older wait box is removed first. The box is created
// before the request goes out, and OnAccountReply takes it down again.
void CStoreBase::SendOpen() {
    DestroyChild(STORE_CHILD_OPEN_WAIT);
    FrameCreate(m_frameId, 0, STORE_CHILD_OPEN_WAIT, DlgNetCancelProc, 0);
    StoreServiceOpen(m_openArg);
}

// Makes the children match the current state and is safe to repeat: a control is created on its
// first visit, and later only shown, enabled or hidden. Pages thus keep what was typed into them
// while the player moves between states. SetNext calls it for the same state just to refresh the
// forward buttons.
void CStoreBase::ApplyState() {
    const unsigned state = State();
    // The state is used below as a shift count and as an index into STATE_FORMS, so it must be
    // less than STORE_STATES.
    ASSERT_TEXT(m_state.ValidateState(state), "m_state.ValidateState(state)");
    LogPrintf(LOG_INFO, "Store: state %u", state);
    const bool hasNext = m_state.GetNextState() != NONE;
    for (unsigned code = 0; code < STORE_CONTROLS; ++code) {
        const ControlRow& row = CONTROLS[code];
        FrameId child = Child(code);
        // For the second store page, state 10, the bit is 0x400: it is in 0x600, so BtnShopPrev
        // shows, and not in 0x4d, so BtnPrev is hidden.
        if (row.stateMask & (1u << state)) {
            if (child) {
                // Asked before FrameShow, which would make the answer true in every case. A
                // control that was already up is faded without FRAME_FADE_FROM_SOURCE, so that
                // applying the same state again does not start it from opacity 0.
                const bool shown = FrameIsShown(child);
                FrameShow(child, true);
                FrameFadeOpacity(child, 0, 1, FADE_SECONDS, shown ? 0 : FRAME_FADE_FROM_SOURCE);
            } else {
                // A text control takes its text as the creation parameter, while a button is given
                // it by a call once it exists.
                const uintptr_t text = row.proc == CtlTextProc && row.text ? (uintptr_t)TextEncodeId(row.text) : 0;
                child = FrameCreate(m_frameId, row.styles, code, row.proc, text, row.name);
                if (row.proc == UiCtlBtnProc && row.text)
                    CtlBtnSetCodedText(child, TextEncodeId(row.text));
                FrameSetDepthLayer(child, row.layer);
                FrameFadeOpacity(child, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
                // Done at creation only; pushing the class at each visit would stack it again and
                // again on the same frame.
                if (row.panel)
                    FramePushClass(child, StorePanelFrameProc, 0);
            }
            // The state is applied again while the player fills in a page, as its reports reach
            // SetNext. Without the ancestor test each such pass would pull the focus out of the
            // field being typed in.
            if (row.focus && !FrameIsAncestor(child, FrameGetFocus()))
                FrameSetFocus(child);
            // Forward buttons follow the next state as it was on entry; STORE_STATES counts as one
            // here, which lets a page enable a button that sends a request and leads to no page by
            // itself.
            FrameEnable(child, row.withNext ? hasNext : true);
        } else if (child) {
            // At once, and hidden as well: a page of another state takes no
            // part in the picture (its fade out left it drawn over the next).
            FrameFadeOpacity(child, 0, 0, 0, FRAME_FADE_FROM_SOURCE);
            FrameEnable(child, false);
            FrameShow(child, false);
        }
    }
    if (state == STORE_STATE_LINK || state == STORE_STATE_LOGIN)
        FrameBroadcast(STORE_MSG_LINK_REFRESH, nullptr, 0);
    // The base form goes first to put every control back in its place, then the state's own form
    // moves its page. In the other order the base form would undo the state's placement.
    FrameApplyForm(m_frameId, L"Store-Base");
    if (STATE_FORMS[state].name)
        FrameApplyForm(m_frameId, STATE_FORMS[state].name);
    FrameInvalidateContent(m_frameId);
}

// Sets where the forward button leads and refreshes the page, doing nothing when the target is
// unchanged. NONE greys the button and STORE_STATES enables it without naming a page.
void CStoreBase::SetNext(unsigned next) {
    if (m_state.GetNextState() == next)
        return;
    m_state.SetNextState(next);
    ApplyState();
}

// Empties the log-in part: the remembered readiness is dropped together with the fill message to
// the link page, so the two do not disagree when that page is shown next.
void CStoreBase::LinkRefresh() {
    m_loginReady = false;
    if (const FrameId link = Child(STORE_CHILD_LINK))
        FrameSendMsg(link, STORE_PAGE_MSG_FILL, nullptr, nullptr);
}

// Brings the forward step and the navigation bar's highlight in line with the cart and the
// account. It runs after each change of the cart and after moves into a store page, because the
// next state differs between linked and unlinked accounts.
void CStoreBase::RefreshCheckout() {
    const unsigned state = State();
    // The start page and the store pages, states 8 to 10; the cart can be opened from these.
    const bool shop = state >= STORE_STATE_START && state <= STORE_STATE_STORE_LAST;
    if (m_cart.IsBlocked()) {
        if (state == STORE_STATE_CHECKOUT) {
            if (!m_cart.LineCount()) {
                // Removing the last line on the checkout leaves nothing to pay for, so the player
                // is taken back.
                GoBack();
                if (State() == STORE_STATE_STORE_START || State() == STORE_STATE_STORE_LAST) {
                    // The state read at the top is out of date after GoBack, so the work is done
                    // again for the store page. The nested call finds a store state, skips this
                    // branch and cannot recurse further.
                    RefreshCheckout();
                    return;
                }
            }
            if (const FrameId checkout = Child(STORE_CHILD_CHECKOUT))
                FrameSendMsg(checkout, STORE_PAGE_MSG_ASK, nullptr, nullptr);
        }
        if (state == STORE_STATE_CHECKOUT || shop) {
            SetNext(NONE);
            FrameSendMsg(Child(STORE_CHILD_NAVBAR), STORE_NAV_MSG_HIGHLIGHT, (void*)0, nullptr);
        }
        return;
    }
    if (state == STORE_STATE_CHECKOUT)
        if (const FrameId checkout = Child(STORE_CHILD_CHECKOUT))
            FrameSendMsg(checkout, STORE_PAGE_MSG_ASK, nullptr, nullptr);
    if (shop) {
        FrameSendMsg(Child(STORE_CHILD_NAVBAR), STORE_NAV_MSG_HIGHLIGHT, (void*)1, nullptr);
        // A linked account goes straight on to the checkout; any other passes through the link
        // page first, with its log-in fields reset.
        if (m_accountState == 2) {
            SetNext(STORE_STATE_CHECKOUT);
        } else {
            LinkRefresh();
            SetNext(STORE_STATE_LINK);
        }
    }
}

// Opens one category's page. Sections map onto consecutive states: section 0 is
// STORE_STATE_STORE_START, section 1 the state after it. A number past the categories is logged
// and ignored, as it would name a state outside the store pages.
void CStoreBase::ShowSection(unsigned section) {
    if (section >= CONST_STORE_CATEGORIES) {
        LogPrintf(LOG_ERROR, "Store: no section %u", section);
        return;
    }
    // The promotion is left by its own way back before the move, so that the section is entered
    // from the page beneath it.
    if (State() == STORE_STATE_PROMO)
        GoBack();
    GoTo(STORE_STATE_STORE_START + section);
    RefreshCheckout();
    // Sent after the move: a receiver that answers by asking for STORE_MSG_GET_SECTION needs the
    // store to be in a store page already, or the assertions there fail.
    FrameBroadcast(STORE_MSG_CATEGORY, (void*)(uintptr_t)section, 0);
}

// Skips the checkout: a linked account goes to the phone page at once, another links first and is
// brought there by OnItemList through m_buyNow.
void CStoreBase::BuyNow() {
    m_buyNow = true;
    const unsigned target = m_accountState == 2 ? STORE_STATE_PHONE : STORE_STATE_LINK;
    if (target == STORE_STATE_LINK)
        LinkRefresh();
    // Set on m_state directly and not by SetNext, which would lay out the page being left once
    // more just before GoNext replaces it.
    if (m_state.GetNextState() != target)
        m_state.SetNextState(target);
    m_state.GoNext();
    ApplyState();
}

// Starts the fade that ends in the frame's destruction and tells the parent in the same call. The
// flag makes a second request, such as an exit broadcast during the fade, do nothing, so the
// parent is notified once.
void CStoreBase::Close() {
    if (m_closing)
        return;
    m_closing = true;
    FrameEnable(m_frameId, false);
    FrameFadeOpacity(m_frameId, 1, 0, FADE_SECONDS, FRAME_FADE_DESTROY);
    FrameNotify(m_frameId, STORE_NOTIFY_CLICK, 0, nullptr);
}

// Blocks the store behind a wait box while a request runs. The frame stays disabled after the box
// is gone, so each outcome has to enable it: a good item list, a good purchase, or the player
// confirming an error box.
void CStoreBase::OpenWait(unsigned code, unsigned styles) {
    FrameEnable(m_frameId, false);
    DestroyChild(code);
    const FrameId box = FrameCreate(m_frameId, styles, code, UiMsgDlgProc, (uintptr_t)TextEncodeId(TEXT_WAIT));
    FramePushClass(box, UiCtlDlgProc, 0);
}

// Puts up the box for a failed request, replacing an earlier one under the same child code. The
// code decides which case of OnChildNotify handles the answer, and the kind names the request to
// the box.
void CStoreBase::ErrorBox(unsigned code, unsigned kind, uint32_t result) {
    DestroyChild(code);
    UiErrorRecord record = {};
    record.code = result;
    UiErrorBoxCreate(m_frameId, code, kind, &record);
}

// Used by the checkout's forward button and by the retry of a failed purchase. The record is
// collected afresh from the page each time, so nothing needs to be kept between attempts.
void CStoreBase::SendPurchase() {
    // The checkout page fills the record; without it no purchase can be sent.
    NetCliPurchase purchase = {};
    if (const FrameId checkout = Child(STORE_CHILD_CHECKOUT))
        FrameSendMsg(checkout, STORE_PAGE_MSG_FILL, &purchase, nullptr);
    // Tested before the wait box opens: returning after it would leave the store disabled with no
    // reply to wait for.
    if (!purchase.count) {
        LogPrintf(LOG_ERROR, "Store: the checkout gave no purchase");
        return;
    }
    OpenWait(STORE_CHILD_PURCHASE_WAIT, 0x30);
    StoreServicePurchaseCard(purchase);
}

void CStoreBase::SendCreate() {
    NetCliStoreForm form = {};
    // Both creation pages are given the same form, one after the other, so each can put in its own
    // share of the fields.
    for (unsigned code : {STORE_CHILD_CREATE_NEW, STORE_CHILD_CREATE_LOGIN})
        if (const FrameId page = Child(code))
            FrameSendMsg(page, STORE_PAGE_MSG_FILL, &form, nullptr);
    OpenWait(STORE_CHILD_ACCOUNT_WAIT, 0x8030);
    StoreServiceCreateAccount(form);
    // State 1 tells OnAccountReply and OnItemList that the next replies belong to a log-in or
    // creation and not to the opening of the store.
    m_accountState = 1;
}

void CStoreBase::SendLogin() {
    // The page replaces these pointers with its own; the text is not copied here, so it has to
    // stay alive until StoreServiceLogin has read it.
    const wchar_t* texts[2] = {L"", L""};
    if (const FrameId link = Child(STORE_CHILD_LINK))
        FrameSendMsg(link, STORE_PAGE_MSG_ASK, texts, nullptr);
    OpenWait(STORE_CHILD_ACCOUNT_WAIT, 0x30);
    StoreServiceLogin(texts[0], texts[1]);
    m_accountState = 1;
}

// Answers an open, a creation or a log-in alike, which is why both wait boxes are removed. Success
// and "no account" both lead on to the item list, since the shop can be browsed without a linked
// account; other results end in an error box.
void CStoreBase::OnAccountReply(const FrameMsgEvent& event) {
    DestroyChild(STORE_CHILD_OPEN_WAIT);
    DestroyChild(STORE_CHILD_ACCOUNT_WAIT);
    uint32_t result;
    if (!StoreEventResult(event, &result)) {
        LogPrintf(LOG_ERROR, "Store: account reply without a result");
        return;
    }
    LogPrintf(LOG_INFO, "Store: account reply %u", result);
    if (result == 0) {
        // After an open the account is linked at once. A log-in or creation stays at 1 on purpose,
        // because OnItemList uses that value to go on to the payment page and only then makes it
        // 2.
        if (m_accountState != 1)
            m_accountState = 2;
        SendItems();
    } else if (result == STORE_RESULT_NO_ACCOUNT) {
        m_accountState = 0;
        SendItems();
    } else {
        // The attempt failed, so the account is unlinked again; a value of 2 from earlier is left
        // as it is.
        if (m_accountState == 1)
            m_accountState = 0;
        ErrorBox(result == STORE_RESULT_BUSY ? STORE_CHILD_ERROR_BUSY : STORE_CHILD_ERROR_ACCOUNT, KIND_ACCOUNT, result);
    }
}

// Takes the prices into the cart and chooses the page that follows. The list lives on the heap
// just for this call, and its result is copied out before it is freed because the lines below
// still need it.
void CStoreBase::OnItemList(const FrameMsgEvent& event) {
    StoreItemList* list = (StoreItemList*)ExeHeapAlloc(sizeof(StoreItemList), 0, __FILE__, __LINE__);
    const bool usable = StoreEventItemList(event, list);
    const uint32_t result = list->result;
    if (usable && result == 0)
        StorePricesUpdate(&m_cart, *list);
    ExeHeapFree(list);
    LogPrintf(LOG_INFO, "Store: item list %u%s", result, usable ? "" : " refused");
    if (result != 0 || !usable) {
        // A list refused whole is a failed one: the player may try again.
        ErrorBox(STORE_CHILD_ERROR_ITEMS, KIND_ITEMS, result ? result : NETCLI_ERROR_STORE_TABLE_FULL);
        return;
    }
    // The list that follows a log-in or creation: the player was on the way to pay, so the
    // purchase goes on where it was interrupted. A list asked for at the opening leads to the
    // start page.
    if (m_accountState == 1) {
        const unsigned target = m_buyNow ? STORE_STATE_PHONE : STORE_STATE_CHECKOUT;
        GoTo(target);
        // Going back from the payment page leads to the start page and not to the log-in form just
        // completed.
        m_state.SetBackStateOf(target, STORE_STATE_START);
        m_accountState = 2;
    } else {
        GoTo(STORE_STATE_START);
    }
    if (m_showPromo) {
        // Comes back to this object through Message, which puts the promotion over the page chosen
        // above with the start page as its way back.
        FrameBroadcast(STORE_MSG_SHOW_PROMO, nullptr, 0);
        m_showPromo = false;
    }
    FrameEnable(m_frameId, true);
    // Has to follow the choice of page and the change of m_accountState, as it reads both to set
    // the next state.
    RefreshCheckout();
}

// Serves card and phone purchases. A failure leaves the page and the cart as they are so the
// player can retry; success moves to the confirmation, and both are broadcast with 1 or 0.
void CStoreBase::OnPurchaseReply(const FrameMsgEvent& event) {
    StorePurchaseRecord record;
    const bool usable = StoreEventPurchase(event, &record);
    DestroyChild(STORE_CHILD_PURCHASE_WAIT);
    bool done = false;
    if (!usable || record.result != 0) {
        ErrorBox(STORE_CHILD_ERROR_PURCHASE, KIND_PURCHASE, record.result ? record.result : NETCLI_ERROR_STORE_TABLE_FULL);
    } else {
        // The confirmation page is created by the first visit to its state, so the move must come
        // before the record is sent to it.
        GoTo(STORE_STATE_CONFIRM);
        SetNext(STORE_STATES);
        if (const FrameId confirm = Child(STORE_CHILD_CONFIRM))
            FrameSendMsg(confirm, STORE_PAGE_MSG_FILL, &record, nullptr);
        m_cart.SetPurchased(record.amounts[2]);
        FrameEnable(m_frameId, true);
        done = true;
    }
    FrameBroadcast(STORE_MSG_PURCHASE_DONE, (void*)(uintptr_t)done, 0);
}

void CStoreBase::OnPostedEvent(void* p1) {
    if (!p1)
        return;
    const FrameMsgEvent& event = *(const FrameMsgEvent*)p1;
    switch (event.code) {
    case STORE_EVENT_ACCOUNT: OnAccountReply(event); break;
    case STORE_EVENT_ITEMS: OnItemList(event); break;
    case STORE_EVENT_PURCHASE:
    case STORE_EVENT_PHONE_PURCHASE: OnPurchaseReply(event); break;
    default: break;
    }
}

// The plain field the pages stand on, where the 3D backdrop is not drawn.
void CStoreBase::OnBuildContent(void* p1) {
    const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
    // Bit 0 marks the layer this backdrop belongs to; if it is still valid there is nothing to
    // add.
    if (!build || !(build->invalidLayers & 0x1))
        return;
    wchar_t path[64];
    ArchiveFileIdToPath(BACKDROP_ART, path, (unsigned)std::size(path));
    FrameAddArtFile(m_frameId, build->frame, path, {8, 8}, FrameArtRegion{{0, 0}, {8, 8}, 7, 18}, 0);
}

// Runs with every render message, so it asks for the same files again and again while a page is
// up. The start page leads to each category and prefetches all of them, a store page just its own:
// state 10 less 9 gives category 1.
void CStoreBase::OnRender(void*) {
    const unsigned edition = ConstStoreGetEdition(NetCliGetAccountTerritory(), TextGetLanguage());
    const unsigned state = State();
    if (state == STORE_STATE_START)
        for (unsigned c = 0; c < CONST_STORE_CATEGORIES; ++c)
            StoreFilePrefetchCategory(ConstStoreGetCategory(c), edition);
    else if (state == STORE_STATE_STORE_START || state == STORE_STATE_STORE_LAST)
        StoreFilePrefetchCategory(ConstStoreGetCategory(state - STORE_STATE_STORE_START), edition);
}

// The store's control flow, sorted by the child that speaks. A page reports with
// STORE_NOTIFY_CLICK or STORE_NOTIFY_OTHER, and the meaning of its parameter depends on the page.
// The local state is the one on entry; code that has moved since asks State() again.
void CStoreBase::OnChildNotify(const FrameMsgNotify* n) {
    const unsigned code = n->notifyId, state = State();
    const unsigned param = (unsigned)n->notifyParam;
    switch (FrameGetChildCode(n->frameId)) {
    case STORE_CHILD_CANCEL:
    case STORE_CHILD_PREV:
        if (code != STORE_NOTIFY_CLICK)
            break;
        GoBack();
        // A store page's forward step depends on the cart and the account, which may have changed
        // on the page just left, so it is worked out anew.
        if (State() == STORE_STATE_STORE_START || State() == STORE_STATE_STORE_LAST)
            RefreshCheckout();
        StorePlayClick();
        break;
    case STORE_CHILD_NEXT:
        if (code != STORE_NOTIFY_CLICK)
            break;
        // BtnNext shows in states 3 and 4, whose next states are set below to real pages: the link
        // page leads to CREATE_NEW and that one to CREATE_LOGIN.
        m_state.GoNext();
        ApplyState();
        StorePlayClick();
        break;
    case STORE_CHILD_SHOP_PREV:
        if (code == STORE_NOTIFY_CLICK) {
            GoTo(STORE_STATE_START);
            StorePlayClick();
        }
        break;
    case STORE_CHILD_CHECKOUT:
        // A report from the checkout while another page is up must not change that page's forward
        // button.
        if (state != STORE_STATE_CHECKOUT)
            break;
        if (code == STORE_NOTIFY_CLICK) {
            // The parameter says whether the page is complete. STORE_STATES then enables
            // CheckoutNext, whose click sends the purchase instead of changing the page.
            SetNext(param ? STORE_STATES : NONE);
        } else if (code == STORE_NOTIFY_OTHER) {
            FrameFadeOpacity(n->frameId, 1, 0, FADE_SECONDS, 0);
            const FrameId box = FrameCreate(m_frameId, 0x88030, STORE_CHILD_TIMEOUT, UiMsgDlgProc,
                                            (uintptr_t)TextEncodeId(TEXT_TIMEOUT));
            FramePushClass(box, UiCtlDlgProc, 0);
            FrameSendMsg(box, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(TEXT_OK), nullptr);
        }
        break;
    case STORE_CHILD_CHECKOUT_NEXT:
        if (code == STORE_NOTIFY_CLICK) {
            SendPurchase();
            StorePlayClick();
        }
        break;
    case STORE_CHILD_CONFIRM:
        if (code == STORE_NOTIFY_CLICK) {
            Close();
        } else if (code == STORE_NOTIFY_OTHER) {
            // The player shops on after a purchase: the bought lines go, the start page comes up,
            // and the store page is told to fill itself again if it was ever created.
            m_cart.Clear();
            m_state.SetState(STORE_STATE_START);
            m_state.SetNextState(NONE);
            ApplyState();
            if (const FrameId page = Child(STORE_CHILD_STORE))
                FrameSendMsg(page, STORE_PAGE_MSG_FILL, nullptr, nullptr);
        }
        break;
    case STORE_CHILD_CREATE_LOGIN:
        // The last step of a creation. A complete page enables NewNext, which sends the request
        // with the fields of both creation pages.
        if (state == STORE_STATE_CREATE_LOGIN && code == STORE_NOTIFY_CLICK)
            SetNext(param ? STORE_STATES : NONE);
        break;
    case STORE_CHILD_CREATE_NEW:
        if (state == STORE_STATE_CREATE_NEW && code == STORE_NOTIFY_CLICK)
            SetNext(param ? STORE_STATE_CREATE_LOGIN : NONE);
        break;
    case STORE_CHILD_NEW_NEXT:
        if (code == STORE_NOTIFY_CLICK) {
            SendCreate();
            StorePlayClick();
        }
        break;
    case STORE_CHILD_LINK:
        // The choice between the two ways to link: 0 is a new account, whose next page can be
        // opened at once; anything else is the log-in, whose button depends on what the fields
        // last reported.
        if (code == STORE_NOTIFY_OTHER) {
            if (param == 0) {
                GoTo(STORE_STATE_LINK);
                SetNext(STORE_STATE_CREATE_NEW);
            } else {
                GoTo(STORE_STATE_LOGIN);
                SetNext(m_loginReady ? STORE_STATES : NONE);
            }
        } else if (code == STORE_NOTIFY_CLICK) {
            // A report about the log-in fields. It also selects the log-in state, so typing there
            // is enough to leave the "new account" choice.
            m_loginReady = param != 0;
            GoTo(STORE_STATE_LOGIN);
            SetNext(m_loginReady ? STORE_STATES : NONE);
        }
        break;
    case STORE_CHILD_LOGIN_NEXT:
        if (code == STORE_NOTIFY_CLICK) {
            SendLogin();
            StorePlayClick();
        }
        break;
    case STORE_CHILD_LOGO:
    case STORE_CHILD_PROMO:
        if (code != STORE_NOTIFY_CLICK)
            break;
        if (state == STORE_STATE_PROMO) {
            GoBack();
            if (State() == STORE_STATE_STORE_START || State() == STORE_STATE_STORE_LAST)
                RefreshCheckout();
        } else if (state == STORE_STATE_STORE_START || state == STORE_STATE_STORE_LAST) {
            GoTo(STORE_STATE_START);
        }
        break;
    case STORE_CHILD_PHONE:
        if (code == STORE_NOTIFY_CLICK) {
            GoBack();
            ErrorBox(STORE_CHILD_ERROR_PHONE, KIND_PHONE, n->notifyData ? *(const uint32_t*)n->notifyData : 0);
        }
        break;
    case STORE_CHILD_NAVBAR:
        if (code == STORE_NOTIFY_CART) {
            // Opened from the cart, a purchase goes by way of the checkout, so an earlier "buy
            // now" that was abandoned must not send it to the phone page.
            m_buyNow = false;
            if (m_accountState == 2) {
                SetNext(STORE_STATE_CHECKOUT);
                m_state.GoNext();
                ApplyState();
                if (const FrameId checkout = Child(STORE_CHILD_CHECKOUT))
                    FrameSendMsg(checkout, STORE_PAGE_MSG_ASK, nullptr, nullptr);
            } else {
                LinkRefresh();
                SetNext(STORE_STATE_LINK);
                m_state.GoNext();
                ApplyState();
            }
        } else if (code == STORE_NOTIFY_CHECKOUT) {
            // An empty cart lets the store close without a question; otherwise the player is asked
            // first, since leaving discards the cart's lines.
            if (!m_cart.LineCount()) {
                Close();
                break;
            }
            DestroyChild(STORE_CHILD_LEAVE);
            const FrameId box = FrameCreate(m_frameId, 0x254030, STORE_CHILD_LEAVE, UiMsgDlgProc,
                                            (uintptr_t)TextEncodeId(TEXT_LEAVE));
            FramePushClass(box, UiCtlDlgProc, 0);
            FrameSendMsg(box, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
            FrameSendMsg(box, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
        }
        break;
    case STORE_CHILD_STORE:
        // The store page asks where the cart is, in its own coordinates, and passes room for four
        // floats. Just the corner is mapped and the size is carried over: a rectangle from 10 to
        // 50 whose left edge maps to 200 is returned as 200 to 240.
        if (code == STORE_NOTIFY_CLICK && n->notifyData) {
            FrameRect rect = {};
            FrameSendMsg(Child(STORE_CHILD_NAVBAR), STORE_NAV_MSG_CART_RECT, nullptr, &rect);
            const FrameVec2 corner = FrameMapPoint(m_frameId, {rect.x0, rect.y0}, n->frameId);
            float* out = (float*)n->notifyData;
            out[0] = corner.x, out[1] = corner.y;
            out[2] = corner.x + (rect.x1 - rect.x0), out[3] = corner.y + (rect.y1 - rect.y0);
        }
        break;
    case STORE_CHILD_LEAVE:
        if (code == DLG_MSG_NOTIFY_YES) {
            // Cleared before the bar is told, so that another STORE_NOTIFY_CHECKOUT from it finds
            // no lines and closes the store without asking again.
            m_cart.Clear();
            FrameSendMsg(Child(STORE_CHILD_NAVBAR), STORE_NAV_MSG_LEAVE, nullptr, nullptr);
        }
        break;
    case STORE_CHILD_OPEN_WAIT:
        if (code == STORE_NOTIFY_OTHER)
            Close();
        break;
    case STORE_CHILD_TIMEOUT:
        if (code == DLG_MSG_NOTIFY_OK)
            Close();
        break;
    case STORE_CHILD_ERROR_ACCOUNT:
        if (code == UI_MSGBOX_NOTIFY_CONFIRMED) {
            // Without an account reply these two states have no shop to return to, so the store
            // closes; from the creation page the player may correct the fields.
            if (state == STORE_STATE_LINK || state == STORE_STATE_LOGIN)
                Close();
            else
                FrameEnable(m_frameId, true);
        } else if (code == UI_ERRORBOX_NOTIFY_ACCEPT) {
            // The retry is chosen by the page that was up: creation, the opening itself, which
            // runs in the link state, or the log-in.
            if (state == STORE_STATE_CREATE_LOGIN)
                SendCreate();
            else if (state == STORE_STATE_LINK)
                SendOpen();
            else if (state == STORE_STATE_LOGIN)
                SendLogin();
        }
        break;
    // Without an item list there is nothing to show, so declining the retry closes the store.
    case STORE_CHILD_ERROR_ITEMS:
        if (code == UI_MSGBOX_NOTIFY_CONFIRMED)
            Close();
        else if (code == UI_ERRORBOX_NOTIFY_ACCEPT)
            SendItems();
        break;
    case STORE_CHILD_ERROR_PURCHASE:
        if (code == UI_MSGBOX_NOTIFY_CONFIRMED)
            FrameEnable(m_frameId, true);
        else if (code == UI_ERRORBOX_NOTIFY_ACCEPT)
            SendPurchase();
        break;
    case STORE_CHILD_ERROR_BUSY:
    case STORE_CHILD_ERROR_PHONE:
        if (code == UI_MSGBOX_NOTIFY_CONFIRMED)
            FrameEnable(m_frameId, true);
        break;
    default: break;
    }
}

// Returns true when the message is dealt with, and StoreProc then answers 0 without passing it on.
// False leaves it to the common dispatch, which calls the On... methods.
bool CStoreBase::Message(unsigned msgId, void* p1, void* p2) {
    switch (msgId) {
    case UI_MSG_EXIT_REQUEST: Close(); return true;
    case STORE_MSG_ITEM_ADDED:
    case STORE_MSG_ITEM_REMOVED:
    case STORE_MSG_QUANTITY: RefreshCheckout(); return true;
    case STORE_MSG_GET_CART:
        if (p1)
            *(CStoreShopCart**)p1 = &m_cart;
        return true;
    case STORE_MSG_GET_SECTION: {
        const unsigned state = State();
        // A section exists just on the store pages; on other pages the subtraction below would
        // give a number that names no category.
        ASSERT_TEXT(state >= STORE_STATE_STORE_START, "currentState >= STORE_STATE_STORE_START");
        ASSERT_TEXT(state <= STORE_STATE_STORE_LAST, "currentState <= STORE_STATE_STORE_LAST");
        if (p1)
            *(unsigned*)p1 = state - STORE_STATE_STORE_START;
        return true;
    }
    case STORE_MSG_SHOW_ITEM: m_itemType = (unsigned)(uintptr_t)p1; return true;
    case STORE_MSG_BUY_NOW: BuyNow(); return true;
    case STORE_MSG_PHONE_SUBMIT: OpenWait(STORE_CHILD_PURCHASE_WAIT, 0x30); return true;
    case STORE_MSG_GO_SECTION: ShowSection((unsigned)(uintptr_t)p1); return true;
    case STORE_MSG_SHOW_PROMO:
        // The back state is set by hand so that the promotion can be shown from anywhere and still
        // has the start page behind it.
        m_state.SetState(STORE_STATE_PROMO);
        m_state.SetBackStateOf(STORE_STATE_PROMO, STORE_STATE_START);
        ApplyState();
        return true;
    default: (void)p2; return false;
    }
}

}  // namespace

int StorePagePlaceholderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return FrameCallBaseProc(hdr, p1, p2);
}

// The frame procedure that ties CStoreBase to the frame. Messages from FRAME_MSG_UI_NOTIFY_FIRST
// upward are offered to Message first, the rest go straight to the common dispatch.
int StoreProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        // The store covers the whole of its parent.
        *((FrameMsgClassInfo*)p1)->styles |= FRAME_STYLE_FILL;
        return 0;
    }
    // The parameter slot holds the instance; while it is empty there is no object to ask, so the
    // message takes the common path.
    if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST && hdr->param && *hdr->param) {
        CStoreBase* store = UiCtlInstance::Ptr<CStoreBase>(*hdr);
        if (store->Message(hdr->msgId, p1, p2))
            return 0;
    }
    return UiCtlInstanceProc<CStoreBase>(hdr, p1, p2);
}
