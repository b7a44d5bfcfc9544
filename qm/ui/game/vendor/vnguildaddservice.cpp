// The guild services page: the services this guild master offers, those
// the guild has marked owned, the selected one's detail, and Buy, which
// pays the service's gold for the guild. Buy explains in its tip why it
// is off (owned, or the gold missing).
#include <algorithm>
#include <cwchar>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliguildsvc.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/comm/commcli.h"
#include "qm/const/constguild.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/game/vendor/vnguild.h"

namespace {

// Shows the offered guild services as rows with a mark, a detail of the selected one and a Buy
// button. The state is m_owned, m_selection and m_pending, and Mark, UpdateDetail and UpdateBuy
// redraw the row, the detail and the button from it. Row notifications lead to Select; Buy sets
// m_pending and sends the request; the reply comes to Outcome, which on success adds the service
// to m_owned and in either case frees m_pending. A gold broadcast touches only the button.
enum : unsigned { CHILD_HELP = 0, CHILD_BUY = 1, CHILD_EXIT = 2, CHILD_DETAIL = 4, CHILD_BOX = 5, CHILD_ROW_FIRST = 0x100 };
// One past the last service, so it doubles as the loop bound and as the value for nothing selected
// or nothing pending.
const unsigned NONE = CONST_GUILD_SERVICES;
const unsigned TEXT_HELP = 985, TEXT_BUY = 982, TEXT_EXIT = 967, TEXT_OWNED_TIP = 984, TEXT_GOLD_TIP = 983,
               TEXT_OWNED = 981, TEXT_PRICE = 1048, TEXT_BOUGHT = 1834;
const unsigned CHAT_CHANNEL = 10;
const float BUTTON_W = 120, BUTTON_H = 24, LINE = 20, GAP = 6, ROW_H = 30, DETAIL_H = 76;
const FrameVec2 SIZE = {380, 420};

class CVnGuildAddService : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_GUILD_ADD_SERVICE,
                    "service.service == CHAR_TRANSACTION_GUILD_ADD_SERVICE");
        // One bit per service: a value of 5, binary 101, means services 0 and 2 are owned.
        m_owned = service->data[VENDOR_DATA_SERVICES_OWNED];
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x100, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(TEXT_HELP));
        GmSkAcqButton(m_frameId, 0x20100, CHILD_BUY, TEXT_BUY);
        GmSkAcqButton(m_frameId, 0x20100, CHILD_EXIT, TEXT_EXIT);
        const VnGuildServiceCreate detail = {NONE, false};
        const VnGuildServiceCreate* param = &detail;
        // Created hidden with no service; OnLayout shows it once something is selected and there
        // is room.
        FrameShow(FrameCreate(m_frameId, 0x1100, CHILD_DETAIL, VnGuildServiceProc, (uintptr_t)param, L"ItemDetail"), false);
        const uint32_t offered = service->data[VENDOR_DATA_SERVICES_OFFERED];
        // The shift binds tighter than the &, so this tests bit s: an offer of 6 gives rows for
        // services 1 and 2. Rows thus come in ascending service number.
        for (unsigned s = 0; s < NONE; ++s)
            if (offered >> s & 1)
                AddRow(s);
        UpdateBuy();
        CVnTransact::Register(m_frameId);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_GOLD);
        LogPrintf(LOG_INFO, "Vendor: guild services page with %u services", (unsigned)m_rows.size());
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float inner = std::max(0.0f, c.x1 - c.x0 - 2 * GAP);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0 + GAP, c.y1 - LINE}, {inner, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_BUY), {c.x1 - 2 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
        // Row ids carry the service number and can have gaps, so the layout gets an explicit list
        // instead of a first id and a count.
        std::vector<unsigned> codes;
        for (unsigned s : m_rows)
            codes.push_back(CHILD_ROW_FIRST + s);
        // With a client of 380 by 420 at the origin, top is 380 and buttonsTop is 30. Three rows
        // put listBottom at 380 - 90 - 20 = 270, leaving 240 for the detail. Nine rows put it at
        // 90, leaving 60, less than DETAIL_H, so the detail is hidden.
        const float top = c.y1 - 2 * LINE;
        VnTextRowsLayout(m_frameId, codes, c.x0 + GAP, inner, top, ROW_H);
        // The detail between the list and the buttons, while it has the room.
        const float listBottom = top - ROW_H * codes.size() - LINE, buttonsTop = c.y0 + BUTTON_H + GAP;
        const FrameId detail = FrameGetChild(m_frameId, CHILD_DETAIL);
        // The inner limit keeps the height from going negative when the rows reach down past the
        // buttons.
        FrameSetRect(detail, {c.x0 + GAP, buttonsTop}, {inner, std::min(DETAIL_H, std::max(0.0f, listBottom - buttonsTop))});
        FrameShow(detail, m_selection != NONE && listBottom - buttonsTop >= DETAIL_H);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId))
            return;
        // The service is read back from the child id: 0x103 is service 3.
        if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_TEXT_ROW_NOTIFY_PRESSED) {
            Select(n->childId - CHILD_ROW_FIRST);
        } else if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_TEXT_ROW_NOTIFY_DOUBLE) {
            // Select comes first, so the button is worked out for this row before it is asked. Its
            // enabled state then stands in for the conditions that Buy asserts.
            Select(n->childId - CHILD_ROW_FIRST);
            if (FrameIsEnabled(FrameGetChild(m_frameId, CHILD_BUY)))
                Buy();
        } else if (n->childId == CHILD_BUY && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Buy();
        } else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        }
    }
    void GoldChanged() { UpdateBuy(); }
    void Outcome(unsigned msg, const uint32_t* record, unsigned bytes) {
        if (!m_transact.Note(m_frameId, msg, record, bytes))
            return;
        // Kept aside and cleared at once, because UpdateBuy holds the button off while m_pending
        // is set. A refusal needs nothing more than that.
        const unsigned bought = m_pending;
        m_pending = NONE;
        if (msg == UI_MSG_VENDOR_DONE && bought != NONE) {
            const FrameId row = FrameGetChild(m_frameId, CHILD_ROW_FIRST + bought);
            // Rows are only ever added, and only a listed service can be selected and bought, so
            // the row must still be there.
            ASSERT_TEXT(row, "serviceFrame");
            // The bit is set before Mark and UpdateDetail, which read it: with m_owned at 1,
            // buying service 2 makes it 5.
            m_owned |= 1u << bought;
            Mark(bought);
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(VnGuildServiceName(bought))}, {}};
            CommCliPostText(CHAT_CHANNEL, TextEncodeParams(TEXT_BOUGHT, params));
            LogPrintf(LOG_INFO, "Vendor: guild service %u bought", bought);
            // The player may have selected another row while the reply was on its way; the detail
            // then shows that one and needs no change.
            if (bought == m_selection)
                UpdateDetail();
        }
        UpdateBuy();
    }

private:
    bool Owned(unsigned s) const { return (m_owned >> s & 1) != 0; }
    void AddRow(unsigned s) {
        ASSERT_TEXT(!FrameGetChild(m_frameId, CHILD_ROW_FIRST + s), "!CtlFrameListGetItemFrameId(listFrame, service)");
        const VnTextRowCreate create = {TextEncodeId(VnGuildServiceName(s)), nullptr};
        const VnTextRowCreate* param = &create;
        // A service whose row could not be created stays out of m_rows, so the layout and Select
        // deal only with rows that exist.
        if (!FrameCreate(m_frameId, 0, CHILD_ROW_FIRST + s, VnTextRowProc, (uintptr_t)param))
            return;
        m_rows.push_back(s);
        Mark(s);
    }
    void Mark(unsigned s) {
        const TextParam params[] = {{TEXT_PARAM_NUM1, ConstGuildGetServiceCost(s)}, {}};
        const uint32_t colour = Owned(s) ? VN_COLOUR_GREY : VN_COLOUR_TEXT;
        // The mark's text goes in the first parameter and the address of its colour in the second.
        // An owned service shows the owned text in grey, others their price.
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_ROW_FIRST + s), VN_TEXT_ROW_MSG_SET_MARK,
                     (void*)(Owned(s) ? TextEncodeId(TEXT_OWNED) : TextEncodeParams(TEXT_PRICE, params)), (void*)&colour);
    }
    void Select(unsigned s) {
        // A service that has no row counts as no selection.
        m_selection = std::find(m_rows.begin(), m_rows.end(), s) != m_rows.end() ? s : NONE;
        // Every row is told whether it is the selected one, which also clears the former
        // selection.
        for (unsigned r : m_rows)
            FrameSendMsg(FrameGetChild(m_frameId, CHILD_ROW_FIRST + r), VN_TEXT_ROW_MSG_SELECT,
                         (void*)(uintptr_t)(r == m_selection), nullptr);
        UpdateDetail();
        UpdateBuy();
        // Needed because OnLayout decides whether the detail is shown.
        FrameInvalidateLayout(m_frameId);
    }
    void UpdateDetail() {
        // With nothing selected the detail keeps its last content, which OnLayout hides.
        if (m_selection == NONE)
            return;
        const FrameId detail = FrameGetChild(m_frameId, CHILD_DETAIL);
        FrameSendMsg(detail, VN_GUILD_SERVICE_MSG_SERVICE, (void*)(uintptr_t)m_selection, nullptr);
        FrameSendMsg(detail, VN_GUILD_SERVICE_MSG_OWNED, (void*)(uintptr_t)Owned(m_selection), nullptr);
    }
    void UpdateBuy() {
        const FrameId buy = FrameGetChild(m_frameId, CHILD_BUY);
        // The old tip goes first, since the paths that leave Buy on, or off without a reason, set
        // no new one.
        FrameClearTip(buy);
        if (m_pending != NONE || m_selection == NONE) {
            FrameEnable(buy, false);
            return;
        }
        const uint32_t cost = ConstGuildGetServiceCost(m_selection), gold = ItemCliGetGold();
        const wchar_t* tip = nullptr;
        // Declared outside the branches so that the encoded tip lives until FrameSetTip has been
        // called.
        TArray<wchar_t> text;
        const wchar_t* name = TextEncodeId(VnGuildServiceName(m_selection));
        // Ownership is tested before gold, so an owned service is explained as owned even when the
        // gold is short too. In the gold case the difference cannot wrap, as gold is below cost: a
        // cost of 1000 with 400 carried gives 600 missing.
        if (Owned(m_selection)) {
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {}};
            tip = TextBufferEncodeParams(&text, TEXT_OWNED_TIP, params);
        } else if (gold < cost) {
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {TEXT_PARAM_NUM1, cost - gold}, {}};
            tip = TextBufferEncodeParams(&text, TEXT_GOLD_TIP, params);
        }
        // The reason itself is the switch: no tip means Buy is on, so the button cannot be off
        // here without an explanation.
        FrameEnable(buy, tip == nullptr);
        // The size is in bytes and includes the terminator: ten characters count as 11 times
        // sizeof(wchar_t).
        if (tip)
            FrameSetTip(buy, 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
    }
    // The asserted conditions are those under which UpdateBuy enables the button. Call it only
    // from an enabled button, as the click and the double press do.
    void Buy() {
        ASSERT_TEXT(m_pending == NONE, "GUILD_SERVICES == m_pendingService");
        ASSERT_TEXT(m_selection != NONE, "GUILD_SERVICES != selection");
        ASSERT_TEXT(!Owned(m_selection), "!ServiceIsOwned(selection)");
        const uint32_t cost = ConstGuildGetServiceCost(m_selection);
        ASSERT_TEXT(cost <= ItemCliGetGold(), "gold <= ItemCliGetGold()");
        // Set before UpdateBuy, which turns the button off because of it, so a second press cannot
        // send a second request. Issued comes before the request because Note drops replies that
        // nothing was issued for.
        m_pending = m_selection;
        UpdateBuy();
        m_transact.Issued();
        LogPrintf(LOG_INFO, "Vendor: guild service %u asked for %u", m_pending, cost);
        CharCliRequestServiceBuy(m_pending, cost, 0, nullptr);
    }

    std::vector<unsigned> m_rows;
    uint32_t m_owned = 0;
    // m_pending holds the service asked for, separately from m_selection, which the player can
    // still change while waiting.
    unsigned m_selection = NONE, m_pending = NONE;
    // The 0 means no sound on success; Outcome posts a chat line instead.
    CVnTransact m_transact{CHAR_TRANSACTION_GUILD_ADD_SERVICE, CHILD_BOX, 0};
};

}  // namespace

int VnGuildAddServiceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_ITEM_GOLD: UiCtlInstance::Ptr<CVnGuildAddService>(*hdr)->GoldChanged(); return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
        UiCtlInstance::Ptr<CVnGuildAddService>(*hdr)->Outcome(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnGuildAddService>(hdr, p1, p2);
}
