// The merchant's buy page: the merchant's stock, one row a item with its
// unit price; a row's click selects it, the quantity control (shown when
// the gold buys more than one) sets how many, and Buy buys them at the
// computed price while the gold allows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Turns a merchant's offer into clickable rows and keeps one selection, one quantity and the Buy
// button in step with the player's gold. VnBuyProc routes window messages to a CVnBuy; OnCreate
// builds the rows and m_items side by side, and clicks come back through OnChildNotify. A
// selection, a gold broadcast and a quantity change each end in ApplyAffordable, which enables or
// disables Buy. Where the maximum may change too, ApplyLimit runs first, so affordability is
// judged with the new maximum in place. Buy sends the request, and the vendor's answers reach
// m_transact through Note.
enum : unsigned {
    CHILD_BUY = 0,
    CHILD_EXIT = 1,
    CHILD_GOLD = 3,
    CHILD_HELP = 5,
    CHILD_BOX = 7,
    CHILD_QUANTITY = 8,
    CHILD_ROW_FIRST = 0x100,
};
const unsigned TEXT_HELP = 965, TEXT_BUY = 964, TEXT_EXIT = 967;
const unsigned SOUND_BOUGHT = 144759;
const float BUTTON_W = 100, BUTTON_H = 24, GAP = 6, WIDTH = 320, QUANTITY_H = 22;

class CVnBuy : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_BUY, "service.service == CHAR_TRANSACTION_BUY");
        m_factor = VendorServiceGetFactor(*service);
        CVnTransact::Register(m_frameId);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_GOLD);
        const FrameId help = FrameCreate(m_frameId, 0x40000, CHILD_HELP, CtlTextProc, 0, L"TxtHelp");
        CtlTextSetCodedText(help, TextEncodeId(TEXT_HELP));
        FrameCreate(m_frameId, 0xc000, CHILD_GOLD, GmGoldProc, 0, L"GoldInv");
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20002, CHILD_BUY, UiCtlBtnProc, 0, L"BtnBuy"), TextEncodeId(TEXT_BUY));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, CHILD_EXIT, UiCtlBtnProc, 0, L"BtnExit"), TextEncodeId(TEXT_EXIT));
        // The control starts hidden at one; ApplyLimit raises its maximum and shows it once a row
        // is selected.
        const VnQuantityCreate quantity = {1, 1, 1};
        const VnQuantityCreate* quantityParam = &quantity;
        FrameCreate(m_frameId, FRAME_STYLE_HIDDEN, CHILD_QUANTITY, VnQuantityProc, (uintptr_t)quantityParam, L"QuantityEdit");
        for (unsigned i = 0; i < service->count; ++i) {
            const uint32_t item = service->ids[i];
            const VnItemRowCreate row = {item, 1, VnBuyUnitPrice(ItemCliGetData(item).value, m_factor)};
            const VnItemRowCreate* param = &row;
            // The row id comes from m_items.size(), not from i, and the item is stored only when
            // its frame was made. Row CHILD_ROW_FIRST + k therefore stays m_items[k] even if a
            // creation fails in between.
            if (FrameCreate(m_frameId, 0, CHILD_ROW_FIRST + (unsigned)m_items.size(), VnItemRowProc, (uintptr_t)param))
                m_items.push_back(item);
        }
        LogPrintf(LOG_INFO, "Vendor: buy page with %u items", (unsigned)m_items.size());
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        const float w = c.x1 - c.x0;
        // Heights count up from c.y0: the help line and rows hang from y1, while the buttons, gold
        // and quantity stack up from y0. The quantity control begins at 24 + 2 * 6 + 20 = 56 and
        // ends at 78; OnMeasure asks for 110 plus the rows, which leaves 12 between the two
        // groups.
        float top = c.y1 - 20;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0 + GAP, top}, {w - 2 * GAP, 20});
        VnItemRowsLayout(m_frameId, CHILD_ROW_FIRST, (unsigned)m_items.size(), c.x0 + GAP, w - 2 * GAP, top);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_GOLD), {c.x0 + GAP, c.y0 + BUTTON_H + GAP}, {w - 2 * GAP, 20});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_QUANTITY), {c.x0 + GAP, c.y0 + BUTTON_H + 2 * GAP + 20},
                     {w - 2 * GAP, QUANTITY_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_BUY), {c.x0 + GAP, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {WIDTH, 20 + m_items.size() * VN_ITEM_ROW_STEP + 2 * GAP + 20 + BUTTON_H + 2 * GAP + QUANTITY_H};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Row ids are open-ended from 0x100 up, so the fixed children must keep ids below that.
        if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_ITEM_ROW_NOTIFY_CLICKED) {
            Select(n->childId - CHILD_ROW_FIRST);
        } else if (n->childId == CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_CHANGED) {
            ApplyAffordable();
        } else if (n->childId == CHILD_BUY && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Buy();
        } else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        }
    }
    // An index past the end means no selection, which also puts the quantity back to 1 and
    // disables Buy.
    void Switched() { Select(~0u); }
    void Note(unsigned msg, const uint32_t* record, unsigned bytes) {
        if (msg == UI_MSG_ITEM_GOLD) {
            ApplyLimit();
            ApplyAffordable();
        }
        else
            m_transact.Note(m_frameId, msg, record, bytes);
    }

private:
    // Needs a selection, since it indexes m_items directly; callers test m_selected first.
    uint32_t Unit() const { return VnBuyUnitPrice(ItemCliGetData(m_items[m_selected]).value, m_factor); }
    void Select(unsigned index) {
        VnItemRowsSelect(m_frameId, CHILD_ROW_FIRST, (unsigned)m_items.size(), index);
        m_selected = index < m_items.size() ? index : ~0u;
        const FrameId control = FrameGetChild(m_frameId, CHILD_QUANTITY);
        // A quantity chosen for the previous item must not carry over to the next one.
        FrameSendMsg(control, VN_QUANTITY_MSG_SET_VALUE, (void*)1, nullptr);
        ApplyLimit();
        ApplyAffordable();
    }
    // The quantity the gold buys: the control shows only when that is more than one.
    void ApplyLimit() {
        const FrameId control = FrameGetChild(m_frameId, CHILD_QUANTITY);
        // Without a selection or a valid item the maximum stays 1, which hides the control.
        uint32_t limit = 1;
        if (m_selected != ~0u && ItemCliValidate(m_items[m_selected]))
            limit = VnBuyQuantityLimit(ItemCliGetGold(), Unit(), ItemCliGetData(m_items[m_selected]).flags);
        FrameSendMsg(control, VN_QUANTITY_MSG_SET_MAX, (void*)(uintptr_t)limit, nullptr);
        FrameShow(control, limit > 1);
        if (m_selected != ~0u)
            LogPrintf(LOG_INFO, "Vendor: quantity up to %u", limit);
    }
    uint32_t Quantity() const {
        // Preset so that the result is defined even if the control writes nothing.
        uint32_t quantity = 1;
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_QUANTITY), VN_QUANTITY_MSG_GET, nullptr, &quantity);
        return quantity;
    }
    void ApplyAffordable() {
        // The order of the tests matters: Unit may run only after the selection and the item are
        // known to be good. The product is taken in 64 bits because 20000000 * 250 is 5000000000,
        // which in 32 bits would wrap to 705032704 and look affordable.
        const bool affordable = m_selected != ~0u && ItemCliValidate(m_items[m_selected]) &&
                                (uint64_t)ItemCliGetGold() >= (uint64_t)Unit() * Quantity();
        FrameEnable(FrameGetChild(m_frameId, CHILD_BUY), affordable);
    }
    void Buy() {
        ASSERT_TEXT(m_selected != ~0u, "item");
        const uint32_t item = m_items[m_selected], quantity = Quantity();
        const uint32_t unit = Unit();
        LogPrintf(LOG_INFO, "Vendor: buy item %u x%u for %u", item, quantity, unit * quantity);
        // The price goes out as gold with no items given, for one item id and its quantity.
        CharCliRequestTransact(CHAR_TRANSACTION_BUY, unit * quantity, 0, nullptr, nullptr, 0, 1, &item, &quantity);
        m_transact.Issued();
    }

    // Both the row prices and Unit use this factor, so the price shown is the price requested.
    float m_factor = 1.0f;
    std::vector<uint32_t> m_items;
    unsigned m_selected = ~0u;
    CVnTransact m_transact{CHAR_TRANSACTION_BUY, CHILD_BOX, SOUND_BOUGHT};
};

}  // namespace

uint32_t VnBuyUnitPrice(uint32_t value, float factor) {
    // The price is twice the value times the factor, rounded under the current rounding mode. By
    // default ties go to even: value 5 at factor 1.25 gives 12.5 and so 12.
    const float price = std::nearbyint((float)value * factor * 2.0f);
    // 4294967040 is the largest float below 2^32; capping there keeps the conversion to uint32_t
    // in range.
    return price >= 4294967040.0f ? 0xFFFFFF00u : (uint32_t)price;
}

uint32_t VnBuyQuantityLimit(uint32_t gold, uint32_t unit, uint32_t itemFlags) {
    const uint32_t STACKED = 0x80000, STACK_MOST = 250, SINGLES_MOST = 10;
    // With 1000 gold and a unit price of 30 this is 33, which stays 33 for a stacked item and
    // becomes 10 for others. A free item has no bound from gold, so only the cap below applies.
    uint32_t limit = unit ? gold / unit : 0xFFFFFFFFu;
    if (!limit)
        limit = 1;
    // Too little gold still yields 1, so this result does not say that one can be paid for;
    // ApplyAffordable decides that.
    return std::min(limit, (itemFlags & STACKED) ? STACK_MOST : SINGLES_MOST);
}

int VnBuyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: UiCtlInstance::Ptr<CVnBuy>(*hdr)->Switched(); return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
    case UI_MSG_ITEM_GOLD:
        // The broadcast's size is fetched apart from its record and handed on with it.
        UiCtlInstance::Ptr<CVnBuy>(*hdr)->Note(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnBuy>(hdr, p1, p2);
}
