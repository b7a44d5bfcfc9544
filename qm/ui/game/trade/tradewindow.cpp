// The trade window: turns the player's drops, typed gold and clicks into
// trade requests, one at a time, and follows the partner's offer through
// the trade client's notifications. A trade ends when the server reports it
// completed or cancelled; the window then writes a summary to chat and goes.
#include <algorithm>
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/comm/commcli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/trade/cli/tradecli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/trade/trade.h"
#include "qm/ui/ui.h"

namespace {

// A request goes to the trade client, Request notes it in m_request and disables the inputs, and
// the client's SUCCEEDED or REFUSED broadcast brings it to Answer, which moves m_state on. Items
// are offered one by one as they are dropped; offering the gold is what submits the whole offer.
// Withdrawals wait in m_revokeQueue, which WorkQueue serves when no request is open, first taking
// back a submission or acceptance. The partner's side is kept in m_partnerFlags and redrawn from
// the trade client's list.
enum : unsigned {
    REQ_NONE,
    REQ_CANCEL,
    REQ_ACCEPT,
    REQ_UNACCEPT,
    REQ_OFFER_ITEM,
    REQ_REMOVE_ITEM,
    REQ_OFFER_GOLD,
    REQ_REMOVE_GOLD,
};
// SUBMITTED is set by an offer and cleared by its withdrawal. CHANGED is set by the first
// withdrawal and then stays, so later offers come with the warning.
const unsigned PARTNER_CHANGED = 0x1, PARTNER_SUBMITTED = 0x2;
const unsigned TEXT_EMPTY = 1, TEXT_LINE = 2, TEXT_LIST_JOIN = 9, TEXT_DECLINE = 19, TEXT_CANCEL = 24, TEXT_YES = 25,
               TEXT_NO = 26, TEXT_ACCEPT = 35;
const unsigned TEXT_NOT_TRADABLE_AGAIN = 77619, TEXT_ACCEPT_QUESTION = 77620;
// Items the partner gives that the player cannot trade on: the player is asked first.
const uint32_t FLAG_NOT_TRADABLE_AGAIN = 0x40000000;
const unsigned CONFIRM_STYLE = 0x254030;
const unsigned TEXT_PARTNER_GAVE = 1100, TEXT_PLAYER_GAVE = 1101, TEXT_SUBMITTED = 1102, TEXT_NOTICE = 1103,
               TEXT_PARTNER_OFFER = 1104, TEXT_PARTNER_REVISING = 1105, TEXT_PLAYER_OFFER = 1106, TEXT_SUBMIT = 1107,
               TEXT_PROMPT = 1108, TEXT_VIEW = 1109, TEXT_CANCELLED = 1113, TEXT_WARN_MODIFIED = 40466,
               TEXT_PARTNER_COMPOSING = 73528, TEXT_NONE = 100298;
const unsigned CHAT_CHANNEL = 10;
const unsigned SOUND_COMPLETED = 134909, SOUND_CANCELLED = 134907;
const uint32_t FLAG_QUANTITY_NAMED = 0x80000;
const uint32_t WARN_COLOR = 0xFFFC423B;
const float BUTTON_W = 100, BUTTON_H = 24, GOLD_H = 14, EDIT_W = 90;
const float GOLD_EDIT_W = GmGoldEditWidth();

// Both getters take the same arguments, so the flag just picks one; gold, count and list come from
// a single call.
const TradeCliItem* ItemsOf(bool partner, uint32_t* gold, unsigned* count) {
    const TradeCliItem* items = nullptr;
    (partner ? TradeCliGetPartnerItems : TradeCliGetPlayerItems)(gold, count, &items);
    return items;
}

// The window's states and its open request are separate: m_state changes on a client message or
// when the player views the invitation, m_request while an answer is awaited.
class CGmTrade : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points at the pointer to the begin record, hence the double indirection.
        const TradeCliBegin* begin = *(const TradeCliBegin* const*)createParam;
        ASSERT_TEXT(begin, "msg.createParam");
        m_partner = begin->partner;
        for (unsigned msg : {TRADE_MSG_ENDED, TRADE_MSG_PARTNER_OFFER, TRADE_MSG_COMPLETED, TRADE_MSG_NOTICE,
                             TRADE_MSG_PARTNER_WITHDREW, TRADE_MSG_EXECUTING, TRADE_MSG_OFFER_COUNT, TRADE_MSG_REFUSED,
                             TRADE_MSG_SUCCEEDED})
            FrameRegisterBroadcast(m_frameId, msg);
        // An invitation shows a prompt first and builds the offer controls in View. A trade not
        // begun by invitation starts in the offer state, which must be set before BuildOfferView,
        // since Enable does nothing in TRADE_STATE_NONE.
        if (begin->invited) {
            m_state = TRADE_STATE_NONE;
            Text(GM_TRADE_CHILD_PROMPT, L"TxtPrompt", WithName(TEXT_PROMPT));
            Button(GM_TRADE_CHILD_VIEW, L"BtnView", TEXT_VIEW);
            Button(GM_TRADE_CHILD_DECLINE, L"BtnDecline", TEXT_DECLINE);
        } else {
            m_state = TRADE_STATE_OFFER;
            TradeCliSetPartnerName(CharCliPlayerGetListName2(m_partner));
            BuildOfferView();
        }
        LogPrintf(LOG_INFO, "Trade: opened with player %u%s", m_partner, begin->invited ? ", invited" : "");
    }
    // Cancel and Decline close the frame and so end up here: a close becomes a cancel request.
    // While the client is busy or another request is open, the close has no effect.
    void OnCloseQuery(void* answer) override {
        *(unsigned*)answer = 1;  // the window goes only when the server ends the trade
        if (!TradeCliIsBusy() && m_request == REQ_NONE)
            Request(REQ_CANCEL, TradeCliCancel());
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        const float w = c.x1 - c.x0, h = Half();
        // The rows are placed from the top edge down, the y axis growing upwards, while the
        // buttons sit on the bottom edge.
        float top = c.y1;
        auto stack = [&](unsigned code, float height) {
            top -= height;
            FrameSetRect(Child(code), {c.x0, top}, {w, height});
            top -= h;
        };
        // A middle code of ~0u means two buttons, as in the invitation.
        auto buttons = [&](unsigned left, unsigned middle, unsigned right) {
            FrameSetRect(Child(left), {c.x0, c.y0}, {BUTTON_W, BUTTON_H});
            if (middle != ~0u)
                FrameSetRect(Child(middle), {c.x0 + BUTTON_W + h, c.y0}, {BUTTON_W, BUTTON_H});
            FrameSetRect(Child(right), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        };
        if (m_state == TRADE_STATE_NONE) {
            stack(GM_TRADE_CHILD_PROMPT, Measured(GM_TRADE_CHILD_PROMPT, w));
            buttons(GM_TRADE_CHILD_DECLINE, ~0u, GM_TRADE_CHILD_VIEW);
            return;
        }
        // The offer controls may not exist yet when a layout comes; there is nothing to place
        // then.
        if (!Child(GM_TRADE_CHILD_CART_PLAYER))
            return;
        const float cartH = FrameMeasure(Child(GM_TRADE_CHILD_CART_PLAYER), {w, 0}).y;
        // The partner's row holds either the offer text with the gold beside it or the status
        // text, depending on what RefreshPartner has shown.
        if (Shown(GM_TRADE_CHILD_PARTNER_OFFER)) {
            const float rowH = std::max(Measured(GM_TRADE_CHILD_PARTNER_OFFER, w), GOLD_H);
            FrameSetRect(Child(GM_TRADE_CHILD_PARTNER_OFFER), {c.x0, top - rowH}, {w - EDIT_W, rowH});
            FrameSetRect(Child(GM_TRADE_CHILD_GOLD_PARTNER), {c.x1 - EDIT_W, top - rowH}, {EDIT_W, GOLD_H});
            top -= rowH + h;
        } else {
            stack(GM_TRADE_CHILD_PARTNER_MODIFYING, Measured(GM_TRADE_CHILD_PARTNER_MODIFYING, w));
        }
        FrameSetRect(Child(GM_TRADE_CHILD_CART_PARTNER), {c.x0, top - cartH}, {w, cartH});
        // The warning lies over the partner's cart, in the same rectangle.
        FrameSetRect(Child(GM_TRADE_CHILD_WARN_MODIFIED), {c.x0, top - cartH}, {w, cartH});
        top -= cartH + h;
        const float rowH = std::max(Measured(GM_TRADE_CHILD_PLAYER_OFFER, w), BUTTON_H);
        FrameSetRect(Child(GM_TRADE_CHILD_PLAYER_OFFER), {c.x0, top - rowH}, {w - GOLD_EDIT_W, rowH});
        FrameSetRect(Child(GM_TRADE_CHILD_GOLD_PLAYER), {c.x1 - GOLD_EDIT_W, top - rowH}, {GOLD_EDIT_W, BUTTON_H});
        top -= rowH + h;
        FrameSetRect(Child(GM_TRADE_CHILD_CART_PLAYER), {c.x0, top - cartH}, {w, cartH});
        buttons(GM_TRADE_CHILD_CANCEL, GM_TRADE_CHILD_MODIFY, GM_TRADE_CHILD_ACCEPT);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float h = Half();
        if (m_state == TRADE_STATE_NONE) {
            const FrameVec2 prompt = FrameMeasure(Child(GM_TRADE_CHILD_PROMPT), {0, 0});
            *m.result = {std::max(prompt.x, 2 * BUTTON_W + h), prompt.y + h + BUTTON_H};
            return;
        }
        const FrameVec2 cart = FrameMeasure(Child(GM_TRADE_CHILD_CART_PLAYER), {0, 0});
        // Three buttons of 100 with h 8 between them need 316, more than a cart of 301. For carts
        // 88 high the height is 176 + 48 + 14 + 32 = 270. The layout then puts the player's cart
        // at 32 to 120, leaving h above the buttons' 24.
        const float w = std::max(cart.x, 3 * BUTTON_W + 2 * h);
        *m.result = {w, 2 * cart.y + 2 * BUTTON_H + GOLD_H + 4 * h};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case GM_TRADE_CHILD_MODIFY:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && !TradeCliIsBusy())
                Modify();
            break;
        case GM_TRADE_CHILD_ACCEPT:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && !TradeCliIsBusy())
                AcceptCheck();
            break;
        case GM_TRADE_CHILD_CONFIRM:
            // The question can stay open while other things happen, so the conditions are tested
            // again when Yes comes.
            if (n->notifyId == DLG_MSG_NOTIFY_YES && m_request == REQ_NONE && !TradeCliIsBusy())
                Request(REQ_ACCEPT, TradeCliSendAccept());
            break;
        case GM_TRADE_CHILD_CANCEL:
        case GM_TRADE_CHILD_DECLINE:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameClose(m_frameId);
            break;
        case GM_TRADE_CHILD_VIEW:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                View();
            break;
        case GM_TRADE_CHILD_GOLD_PLAYER:
            if (n->notifyId == GMGOLDEDIT_NOTIFY_CHANGED)
                GoldChanged((uint32_t)n->notifyParam);
            break;
        case GM_TRADE_CHILD_CART_PLAYER: {
            const GmTradeCartItem* item = (const GmTradeCartItem*)n->notifyData;
            if (!item)
                break;
            if (n->notifyId == GM_TRADE_CART_NOTIFY_ADDED) {
                // The cart has already filled the slot when it notifies, so an addition that
                // cannot be sent is taken back. UNDO does so without a REMOVED notification, which
                // would queue a withdrawal for an item that was not offered.
                if (TradeCliIsBusy() || m_request != REQ_NONE)
                    FrameSendMsg(Child(GM_TRADE_CHILD_CART_PLAYER), GM_TRADE_CART_MSG_UNDO, nullptr, nullptr);
                else if (!Request(REQ_OFFER_ITEM, TradeCliOfferItem(item->item, item->quantity)))
                    FrameSendMsg(Child(GM_TRADE_CHILD_CART_PLAYER), GM_TRADE_CART_MSG_UNDO, nullptr, nullptr);
            } else if (n->notifyId == GM_TRADE_CART_NOTIFY_REMOVED && m_state != TRADE_STATE_EXECUTING) {
                // The item has left the cart already, but the trade client may be busy or the
                // offer submitted, so its withdrawal is queued. For an accepted trade and item 7,
                // WorkQueue first sends REQ_UNACCEPT and, once that succeeds, REQ_REMOVE_ITEM for
                // 7.
                m_revokeQueue.Add(item->item);
                WorkQueue();
            }
            break;
        }
        default: break;
        }
    }
    void OnNote(unsigned msg, const void* p1) {
        switch (msg) {
        case TRADE_MSG_PARTNER_OFFER:
            // Noted even while the invitation is shown, when there are no controls to refresh;
            // BuildOfferView reads the flag later.
            m_partnerFlags |= PARTNER_SUBMITTED;
            if (m_state != TRADE_STATE_NONE) {
                RefreshPartner();
                Enable();
            }
            break;
        case TRADE_MSG_PARTNER_WITHDREW:
            m_partnerFlags = (m_partnerFlags & ~PARTNER_SUBMITTED) | PARTNER_CHANGED;
            if (m_state != TRADE_STATE_NONE) {
                // Without the partner's offer the acceptance no longer holds, but the player's own
                // submission does.
                if (m_state == TRADE_STATE_ACCEPTED)
                    m_state = TRADE_STATE_OFFERED;
                RefreshPartner();
                PartnerStatus();
                Enable();
            }
            break;
        case TRADE_MSG_OFFER_COUNT:
            if (FrameGetBroadcastBytes() >= 4)
                m_partnerCount = *(const uint32_t*)p1;
            // The count appears in the status text, which is hidden while an offer is submitted.
            if (m_state != TRADE_STATE_NONE && !(m_partnerFlags & PARTNER_SUBMITTED))
                PartnerStatus();
            break;
        case TRADE_MSG_EXECUTING:
            m_state = TRADE_STATE_EXECUTING;
            // Items leaving the bags would otherwise make the cart drop them and report removals.
            // The lock keeps the slots as agreed.
            FrameSendMsg(Child(GM_TRADE_CHILD_CART_PLAYER), GM_TRADE_CART_MSG_LOCK, (void*)1, nullptr);
            FrameSendMsg(Child(GM_TRADE_CHILD_GOLD_PLAYER), GMGOLDEDIT_MSG_FOLLOW, nullptr, nullptr);
            LogPrintf(LOG_INFO, "Trade: executing");
            break;
        case TRADE_MSG_NOTICE: CommCliPostText(CHAT_CHANNEL, WithName(TEXT_NOTICE)); break;
        case TRADE_MSG_COMPLETED: Completed(); break;
        case TRADE_MSG_ENDED: Ended(m_state != TRADE_STATE_NONE); break;
        // Answers carry no request of their own here; they belong to the one in m_request.
        case TRADE_MSG_SUCCEEDED:
        case TRADE_MSG_REFUSED: Answer(msg == TRADE_MSG_SUCCEEDED); break;
        default: break;
        }
    }
    int Ask(unsigned msg) {
        switch (msg) {
        case GM_TRADE_MSG_VIEW:
            // Without the View button the trade is already viewed, and the message changes
            // nothing.
            if (Child(GM_TRADE_CHILD_VIEW))
                View();
            return 0;
        case GM_TRADE_MSG_RUNNING: return m_state != TRADE_STATE_NONE ? 1 : 0;
        case GM_TRADE_MSG_PARTNER: return (int)m_partner;
        default: return 0;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    bool Shown(unsigned code) const { return Child(code) && !FrameTestStyles(Child(code), FRAME_STYLE_HIDDEN); }
    float Half() const {
        const float h = FrameGetFontHeight(m_frameId);
        return (h > 0 ? h : 16) / 2;
    }
    float Measured(unsigned code, float width) const {
        // A child that does not exist counts as height 0, so the layout can ask without testing
        // first.
        return Child(code) ? FrameMeasure(Child(code), {width, 0}).y : 0;
    }
    const wchar_t* WithName(unsigned id, uint32_t number = 0) const {
        // The name may be null, in which case the text gets an empty one. Texts without a number
        // ignore the 0.
        const wchar_t* name = CharCliPlayerGetName(m_partner);
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, name ? name : L""}, {TEXT_PARAM_NUM1, number}, {}};
        return TextEncodeParams(id, params);
    }
    void Text(unsigned code, const wchar_t name[], const wchar_t coded[]) {
        const FrameId text = FrameCreate(m_frameId, 0x300, code, CtlTextProc, 0, name);
        CtlTextSetCodedText(text, coded);
    }
    void Button(unsigned code, const wchar_t name[], unsigned text) {
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20300, code, UiCtlBtnProc, 0, name), TextEncodeId(text));
    }
    void BuildOfferView() {
        Button(GM_TRADE_CHILD_MODIFY, L"BtnModify", TEXT_SUBMIT);
        Button(GM_TRADE_CHILD_CANCEL, L"BtnCancel", TEXT_CANCEL);
        Button(GM_TRADE_CHILD_ACCEPT, L"BtnAccept", TEXT_ACCEPT);
        Text(GM_TRADE_CHILD_PARTNER_OFFER, L"TxtPartnerOffer", WithName(TEXT_PARTNER_OFFER));
        Text(GM_TRADE_CHILD_PARTNER_MODIFYING, L"TxtPartnerModifying", WithName(TEXT_PARTNER_COMPOSING));
        Text(GM_TRADE_CHILD_WARN_MODIFIED, L"TxtWarnModified", TextEncodeId(TEXT_WARN_MODIFIED));
        FrameSendMsg(Child(GM_TRADE_CHILD_WARN_MODIFIED), CTLTEXT_MSG_SET_COLOR, (void*)&WARN_COLOR, nullptr);
        Text(GM_TRADE_CHILD_PLAYER_OFFER, L"TxtPlayerOffer", TextEncodeId(TEXT_PLAYER_OFFER));
        // Read only by style; RefreshPartner fills it through messages, which a disabled cart
        // still takes.
        FrameCreate(m_frameId, GM_TRADE_CART_STYLE_DISABLED, GM_TRADE_CHILD_CART_PARTNER, GmTradeCartProc, 0, L"CartPartner");
        FrameCreate(m_frameId, 0, GM_TRADE_CHILD_CART_PLAYER, GmTradeCartProc, 0, L"CartPlayer");
        FrameCreate(m_frameId, 0x10300 | GMGOLD_STYLE_GOLD_ONLY, GM_TRADE_CHILD_GOLD_PARTNER, GmGoldProc, 0, L"GoldPartner");
        FrameCreate(m_frameId, GMGOLDEDIT_STYLE_CARRIED, GM_TRADE_CHILD_GOLD_PLAYER, GmGoldEditProc, 0, L"GoldEditPlayer");
        // Needs the children above. An offer that came during the invitation shows up here at
        // once, and Enable then sets the inputs by the state.
        RefreshPartner();
        if (!(m_partnerFlags & PARTNER_SUBMITTED))
            PartnerStatus();
        Enable();
    }
    void View() {
        if (m_state != TRADE_STATE_NONE)
            return;
        // Set before the controls are built, as Enable depends on it, and before the parent is
        // told, which may ask whether a trade runs.
        m_state = TRADE_STATE_OFFER;
        for (unsigned code : {GM_TRADE_CHILD_PROMPT, GM_TRADE_CHILD_DECLINE, GM_TRADE_CHILD_VIEW})
            if (Child(code))
                FrameDestroy(Child(code));
        BuildOfferView();
        TradeCliSetPartnerName(CharCliPlayerGetListName2(m_partner));
        FrameInvalidateLayout(m_frameId);
        FrameNotify(m_frameId, GM_TRADE_NOTIFY_VIEWED, 0, nullptr);
    }
    void RefreshPartner() {
        // The status text and the offer controls exclude each other; the warning needs both a
        // present offer and an earlier withdrawal.
        const bool submitted = (m_partnerFlags & PARTNER_SUBMITTED) != 0;
        FrameShow(Child(GM_TRADE_CHILD_PARTNER_MODIFYING), !submitted);
        FrameShow(Child(GM_TRADE_CHILD_PARTNER_OFFER), submitted);
        FrameShow(Child(GM_TRADE_CHILD_GOLD_PARTNER), submitted);
        FrameShow(Child(GM_TRADE_CHILD_CART_PARTNER), submitted);
        FrameShow(Child(GM_TRADE_CHILD_WARN_MODIFIED), submitted && (m_partnerFlags & PARTNER_CHANGED));
        uint32_t gold = 0;
        unsigned count = 0;
        const TradeCliItem* items = ItemsOf(true, &gold, &count);
        FrameSendMsg(Child(GM_TRADE_CHILD_GOLD_PARTNER), GMGOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)gold, nullptr);
        const FrameId cart = Child(GM_TRADE_CHILD_CART_PARTNER);
        // The cart is rebuilt from the client's list rather than compared with it. Its REMOVED
        // notifications come from the partner's cart, which OnChildNotify has no case for, so they
        // withdraw nothing.
        FrameSendMsg(cart, GM_TRADE_CART_MSG_CLEAR, nullptr, nullptr);
        for (unsigned i = 0; i < count; ++i) {
            const GmTradeCartItem item = {items[i].item, items[i].quantity};
            FrameSendMsg(cart, GM_TRADE_CART_MSG_ADD, (void*)&item, nullptr);
        }
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "Trade: the partner's offer %s, %u items, %u gold", submitted ? "shown" : "withdrawn", count, gold);
    }
    void PartnerStatus() {
        const unsigned text = (m_partnerFlags & PARTNER_CHANGED) ? TEXT_PARTNER_REVISING : TEXT_PARTNER_COMPOSING;
        CtlTextSetCodedText(Child(GM_TRADE_CHILD_PARTNER_MODIFYING), WithName(text, m_partnerCount));
    }
    uint32_t TypedGold() const {
        // Stays 0 if the edit is missing and nothing fills it in.
        uint32_t value = 0;
        FrameSendMsg(Child(GM_TRADE_CHILD_GOLD_PLAYER), GMGOLDEDIT_MSG_GET_VALUE, nullptr, &value);
        return value;
    }
    // The carried gold fell below the gold of the submitted offer: the offer is taken back.
    void GoldChanged(uint32_t value) {
        LogPrintf(LOG_INFO, "Trade: gold edit %u", value);
        // While composing, the gold has not been submitted yet, during execution it is expected to
        // move, and a filled queue means a withdrawal is under way already.
        if (m_state == TRADE_STATE_EXECUTING || m_state == TRADE_STATE_OFFER || m_revokeQueue.Count())
            return;
        uint32_t offered = 0;
        unsigned count = 0;
        ItemsOf(false, &offered, &count);
        if (value >= offered)
            return;
        // 0 stands for gold and cannot be mistaken for an item, as the cart takes no item 0. With
        // 500 offered and 300 reported, REQ_REMOVE_GOLD goes out from the offered state, and
        // WorkQueue drops the 0 once back in the offer state.
        m_revokeQueue.Add(0);
        WorkQueue();
    }
    // Accepting items the player cannot trade on is asked first.
    void AcceptCheck() {
        uint32_t gold = 0;
        unsigned count = 0;
        const TradeCliItem* items = ItemsOf(true, &gold, &count);
        TArray<wchar_t> list;
        TextBufferEncodeId(&list, TEXT_EMPTY);
        unsigned named = 0;
        for (unsigned i = 0; i < count; ++i) {
            const uint32_t item = items[i].item;
            if (!ItemCliValidate(item) || !(ItemCliGetData(item).flags & FLAG_NOT_TRADABLE_AGAIN))
                continue;
            if (const wchar_t* name = ItemCliGetName(item)) {
                // The line break goes before the second and later names, so the list neither
                // starts nor ends with one.
                if (named++)
                    TextBufferAppendId(&list, TEXT_LINE);
                TextBufferAppendCoded(&list, name);
            }
        }
        if (!named) {
            Request(REQ_ACCEPT, TradeCliSendAccept());
            return;
        }
        TArray<wchar_t> text;
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, list.Ptr()}, {}};
        TextBufferAppendParams(&text, TEXT_NOT_TRADABLE_AGAIN, params);
        TextBufferAppendId(&text, TEXT_LINE);
        TextBufferAppendId(&text, TEXT_LINE);
        TextBufferAppendId(&text, TEXT_ACCEPT_QUESTION);
        // The question lives under a fixed child code, so an earlier one is removed before the new
        // one is made.
        if (const FrameId old = Child(GM_TRADE_CHILD_CONFIRM))
            FrameDestroy(old);
        const FrameId confirm =
            FrameCreate(m_frameId, CONFIRM_STYLE, GM_TRADE_CHILD_CONFIRM, UiMsgDlgProc, (uintptr_t)text.Ptr(), L"Confirm");
        FramePushClass(confirm, UiCtlDlgProc, 0);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
        LogPrintf(LOG_INFO, "Trade: asking to accept %u items not tradable again", named);
    }
    // One button with three meanings by state: submit the offer, take the submission back, or take
    // the acceptance back. The last two lead to the offer state when they succeed. The gold
    // request goes out even for 0 gold, since it is the submission.
    void Modify() {
        switch (m_state) {
        case TRADE_STATE_OFFER: Request(REQ_OFFER_GOLD, TradeCliOfferGold(TypedGold())); break;
        case TRADE_STATE_OFFERED: Request(REQ_REMOVE_GOLD, TradeCliRemoveGold()); break;
        case TRADE_STATE_ACCEPTED: Request(REQ_UNACCEPT, TradeCliSendUnaccept()); break;
        default: break;
        }
    }
    // A call the trade client refused sends nothing: the click is refused and the inputs stay.
    bool Request(unsigned request, bool sent) {
        if (!sent) {
            LogPrintf(LOG_INFO, "Trade: request %u refused", request);
            return false;
        }
        // The client call was evaluated as the argument, so it has run before this line. Answer
        // ignores a result that arrives while m_request is still REQ_NONE, so answers have to come
        // later, by broadcast.
        m_request = request;
        LogPrintf(LOG_INFO, "Trade: request %u sent", request);
        if (m_state != TRADE_STATE_NONE) {
            FrameSendMsg(Child(GM_TRADE_CHILD_CART_PLAYER), GM_TRADE_CART_MSG_DISABLE, (void*)1, nullptr);
            for (unsigned code : {GM_TRADE_CHILD_GOLD_PLAYER, GM_TRADE_CHILD_ACCEPT, GM_TRADE_CHILD_CANCEL,
                                  GM_TRADE_CHILD_MODIFY})
                FrameEnable(Child(code), false);
        } else {
            FrameEnable(Child(GM_TRADE_CHILD_VIEW), false);
            FrameEnable(Child(GM_TRADE_CHILD_DECLINE), false);
        }
        return true;
    }
    // Sends at most one step and is called again from Answer, until the queue is empty. Items can
    // be withdrawn in the offer state alone, so the other states first send the request that leads
    // back there.
    void WorkQueue() {
        if (!m_revokeQueue.Count() || TradeCliIsBusy() || m_request != REQ_NONE)
            return;
        switch (m_state) {
        case TRADE_STATE_OFFER:
            // Gold markers need no request here: returning to the offer state has already taken
            // the gold back.
            while (m_revokeQueue.Count() && !m_revokeQueue[0])
                m_revokeQueue.RemoveAt(0);
            if (m_revokeQueue.Count())
                Request(REQ_REMOVE_ITEM, TradeCliRemoveItem(m_revokeQueue[0]));
            break;
        case TRADE_STATE_OFFERED: Request(REQ_REMOVE_GOLD, TradeCliRemoveGold()); break;
        case TRADE_STATE_ACCEPTED: Request(REQ_UNACCEPT, TradeCliSendUnaccept()); break;
        default: break;
        }
    }
    void Answer(bool success) {
        const unsigned request = m_request;
        if (request == REQ_NONE)
            return;
        // Cleared before anything else, because WorkQueue and Enable do nothing while a request is
        // noted.
        m_request = REQ_NONE;
        // Kept for Ended, which must know whether the trade was active before the state turned to
        // CLOSING.
        const GmTradeState before = m_state;
        switch (request) {
        case REQ_CANCEL:
            if (success)
                m_state = TRADE_STATE_CLOSING;
            break;
        case REQ_ACCEPT:
            if (success)
                m_state = TRADE_STATE_ACCEPTED;
            break;
        case REQ_UNACCEPT:
        case REQ_REMOVE_GOLD:
            if (success)
                m_state = TRADE_STATE_OFFER;
            break;
        case REQ_OFFER_ITEM:
            // The cart has been disabled since the request went out, so the player could add
            // nothing after the item this answer is about.
            FrameSendMsg(Child(GM_TRADE_CHILD_CART_PLAYER), success ? GM_TRADE_CART_MSG_CONFIRM : GM_TRADE_CART_MSG_UNDO,
                         nullptr, nullptr);
            break;
        case REQ_REMOVE_ITEM:
            // Removed from the queue after a refusal too; otherwise the same item would be sent
            // again and again.
            if (m_revokeQueue.Count())
                m_revokeQueue.RemoveAt(0);
            break;
        case REQ_OFFER_GOLD:
            if (success)
                m_state = TRADE_STATE_OFFERED;
            break;
        default: break;
        }
        LogPrintf(LOG_INFO, "Trade: request %u %s, state %u", request, success ? "done" : "refused", m_state);
        if (m_state == TRADE_STATE_CLOSING) {
            // Ended destroys the window's frame, so no member may be used after it; hence the
            // return.
            Ended(before != TRADE_STATE_NONE);
            return;
        }
        WorkQueue();
        // The next withdrawal has been sent, so the inputs stay disabled until its answer.
        if (m_revokeQueue.Count() && m_request != REQ_NONE)
            return;
        Enable();
    }
    void Enable() {
        // An invitation has none of these controls, and an open request keeps them disabled; its
        // answer leads back here.
        if (m_state == TRADE_STATE_NONE || m_request != REQ_NONE)
            return;
        const GmTradeButtons rule = GmTradeButtonRule(m_state, (m_partnerFlags & PARTNER_SUBMITTED) != 0);
        CtlBtnSetCodedText(Child(GM_TRADE_CHILD_MODIFY), TextEncodeId(rule.modifyText));
        // The message carries a disable flag, so the rule is inverted.
        FrameSendMsg(Child(GM_TRADE_CHILD_CART_PLAYER), GM_TRADE_CART_MSG_DISABLE, (void*)(uintptr_t)!rule.cartEnabled,
                     nullptr);
        FrameEnable(Child(GM_TRADE_CHILD_GOLD_PLAYER), rule.goldEnabled);
        FrameEnable(Child(GM_TRADE_CHILD_CANCEL), true);
        FrameEnable(Child(GM_TRADE_CHILD_MODIFY), true);
        FrameEnable(Child(GM_TRADE_CHILD_ACCEPT), rule.acceptEnabled);
    }
    // The list of what one side gave: names, then the gold.
    const wchar_t* Gave(bool partner, TArray<wchar_t>* list) const {
        uint32_t gold = 0;
        unsigned count = 0;
        const TradeCliItem* items = ItemsOf(partner, &gold, &count);
        if (!count && !gold)
            return nullptr;
        TextBufferEncodeId(list, TEXT_EMPTY);
        for (unsigned i = 0; i < count; ++i) {
            const wchar_t* name = ItemCliValidate(items[i].item) ? ItemCliGetName(items[i].item) : nullptr;
            if (i)
                TextBufferAppendId(list, TEXT_LIST_JOIN);
            if (!name)
                continue;
            // Only items with this flag get their number in front of the name. Sixteen characters
            // are enough: the largest 32-bit value has 10 digits, then the space and the
            // terminator.
            if (ItemCliGetData(items[i].item).flags & FLAG_QUANTITY_NAMED) {
                wchar_t number[16];
                swprintf(number, std::size(number), L"%u ", items[i].quantity);
                TextBufferAppendCoded(list, TextEncodeLiteral(number));
            }
            TextBufferAppendCoded(list, name);
        }
        if (gold) {
            // The gold counts as one more entry, so it needs a separator only when items come
            // before it.
            if (count)
                TextBufferAppendId(list, TEXT_LIST_JOIN);
            wchar_t number[16];
            swprintf(number, std::size(number), L"%u", gold);
            TextBufferAppendCoded(list, TextEncodeLiteral(number));
        }
        return list->Ptr();
    }
    void Post(unsigned text, const wchar_t list[]) const {
        const wchar_t* name = CharCliPlayerGetName(m_partner);
        // The list goes into the second segment parameter, the partner's name into the first
        // string.
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, name ? name : L""}, {TEXT_PARAM_SEGMENT1 + 1, 0, list}, {}};
        CommCliPostText(CHAT_CHANNEL, TextEncodeParams(text, params));
    }
    // The lists are read from the trade client when the completion arrives and posted before the
    // window closes; a side without items or gold is skipped.
    void Completed() {
        TArray<wchar_t> partnerList, playerList;
        if (const wchar_t* list = Gave(true, &partnerList))
            Post(TEXT_PARTNER_GAVE, list);
        if (const wchar_t* list = Gave(false, &playerList))
            Post(TEXT_PLAYER_GAVE, list);
        LogPrintf(LOG_INFO, "Trade: completed");
        TradeCliSetPartnerName(nullptr);
        Close(SOUND_COMPLETED);
    }
    void Ended(bool wasActive) {
        // The name is set when an offer view is opened, so an invitation that was never viewed has
        // none to reset.
        if (wasActive)
            TradeCliSetPartnerName(nullptr);
        CommCliPostText(CHAT_CHANNEL, TextEncodeId(TEXT_CANCELLED));
        LogPrintf(LOG_INFO, "Trade: cancelled");
        Close(SOUND_CANCELLED);
    }
    void Close(unsigned sound) {
        // Copied to a local because the parent's handler may destroy the window during the
        // notification. Nothing after it uses a member, and the frame is destroyed here only if it
        // still exists.
        const FrameId frame = m_frameId;
        FrameNotify(frame, GM_TRADE_NOTIFY_ENDED, 0, nullptr);
        UiPlaySound(UiArtPath(sound).path, false);
        if (FrameIsValid(frame))
            FrameDestroy(frame);
    }

    uint32_t m_partner = 0;
    unsigned m_partnerFlags = 0;
    uint32_t m_partnerCount = 0;
    // Items to withdraw in the order they left the cart, with 0 for gold. The front entry stays
    // until its request is answered.
    TArray<uint32_t> m_revokeQueue{64};
    GmTradeState m_state = TRADE_STATE_NONE;
    unsigned m_request = REQ_NONE;
};

}  // namespace

// Cart and gold are open only while composing. Accept needs both submissions: in OFFERED with a
// partner's offer it is enabled, in ACCEPTED it is disabled again, though the button text stays
// TEXT_SUBMITTED.
GmTradeButtons GmTradeButtonRule(GmTradeState state, bool partnerSubmitted) {
    const bool offer = state == TRADE_STATE_OFFER;
    const bool submitted = state == TRADE_STATE_OFFERED || state == TRADE_STATE_ACCEPTED;
    return {offer ? TEXT_SUBMIT : submitted ? TEXT_SUBMITTED : TEXT_NONE, offer, offer,
            state == TRADE_STATE_OFFERED && partnerSubmitted};
}

int GmTradeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case GM_TRADE_MSG_VIEW:
    case GM_TRADE_MSG_RUNNING:
    case GM_TRADE_MSG_PARTNER: return UiCtlInstance::Ptr<CGmTrade>(*hdr)->Ask(hdr->msgId);
    default:
        // Takes the trade client's broadcasts as one id range from ENDED to SUCCEEDED; ids in it
        // that OnNote has no case for are dropped there.
        if (hdr->msgId >= TRADE_MSG_ENDED && hdr->msgId <= TRADE_MSG_SUCCEEDED) {
            UiCtlInstance::Ptr<CGmTrade>(*hdr)->OnNote(hdr->msgId, p1);
            return 0;
        }
        break;
    }
    return UiCtlInstanceProc<CGmTrade>(hdr, p1, p2);
}
