// The merchant's sell page: the player's items in the basic bags, each at
// its whole stack's price (round(value) a unit); Sell sells of the chosen
// stack what the quantity control says (the whole stack unless the player
// spins or types less; the control shows for stacks of more than one).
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
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Lists what the player can sell and sends the sale. Rows rebuilds the list on each item broadcast
// and always ends in Select, which sets the highlight, the Sell button and the quantity control
// together. Sell reads the quantity and issues the request, but leaves the rows alone; the item
// broadcasts bring them up to date. Refusals and completions go to m_transact. Row i and
// m_items[i] must describe the same item throughout.
enum : unsigned { SELL_EXIT = 0, SELL_BUTTON = 1, SELL_HELP = 4, SELL_BOX = 5, SELL_QUANTITY = 6, SELL_ROW_FIRST = 0x100 };
const unsigned TEXT_SELL_HELP = 1046, TEXT_SELL = 1045, TEXT_SELL_EXIT = 967;
const unsigned SOUND_SOLD = 144761;
const float SELL_BUTTON_W = 100, SELL_BUTTON_H = 24, SELL_GAP = 6, SELL_WIDTH = 320, SELL_QUANTITY_H = 22;

class CVnSell : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_SELL, "service.service == CHAR_TRANSACTION_SELL");
        CVnTransact::Register(m_frameId);
        for (unsigned msg : {UI_MSG_ITEM_PLACED, UI_MSG_ITEM_LEFT, UI_MSG_ITEM_CHANGED})
            FrameRegisterBroadcast(m_frameId, msg);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x40000, SELL_HELP, CtlTextProc, 0, L"TxtHelp"),
                            TextEncodeId(TEXT_SELL_HELP));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20002, SELL_BUTTON, UiCtlBtnProc, 0, L"BtnSell"),
                           TextEncodeId(TEXT_SELL));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, SELL_EXIT, UiCtlBtnProc, 0, L"BtnExit"),
                           TextEncodeId(TEXT_SELL_EXIT));
        // A placeholder of one unit, hidden until Select gives it the limits of a real stack.
        const VnQuantityCreate quantity = {1, 1, 1};
        const VnQuantityCreate* quantityParam = &quantity;
        FrameCreate(m_frameId, FRAME_STYLE_HIDDEN, SELL_QUANTITY, VnQuantityProc, (uintptr_t)quantityParam, L"QuantityEdit");
        // Comes last because Select, at its end, sends to the Sell button and the quantity
        // control.
        Rows();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        // The rows hang down from the help line at the top, while the buttons and the quantity
        // control are placed up from the bottom edge.
        const float w = c.x1 - c.x0, top = c.y1 - 20;
        FrameSetRect(FrameGetChild(m_frameId, SELL_HELP), {c.x0 + SELL_GAP, top}, {w - 2 * SELL_GAP, 20});
        VnItemRowsLayout(m_frameId, SELL_ROW_FIRST, (unsigned)m_items.size(), c.x0 + SELL_GAP, w - 2 * SELL_GAP, top);
        FrameSetRect(FrameGetChild(m_frameId, SELL_BUTTON), {c.x0 + SELL_GAP, c.y0}, {SELL_BUTTON_W, SELL_BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, SELL_QUANTITY), {c.x0 + SELL_GAP, c.y0 + SELL_BUTTON_H + SELL_GAP},
                     {w - 2 * SELL_GAP, SELL_QUANTITY_H});
        FrameSetRect(FrameGetChild(m_frameId, SELL_EXIT), {c.x1 - SELL_GAP - SELL_BUTTON_W, c.y0},
                     {SELL_BUTTON_W, SELL_BUTTON_H});
    }
    void OnMeasure(void* p1) override {
        // The height follows the number of rows: with none it is 20 + 18 + 24 + 22 = 84, and each
        // item adds one row step.
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {SELL_WIDTH,
                     20 + m_items.size() * VN_ITEM_ROW_STEP + 3 * SELL_GAP + SELL_BUTTON_H + SELL_QUANTITY_H};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The row passes its item id along, so the child code needs no translation into an index.
        if (n->childId >= SELL_ROW_FIRST && n->notifyId == VN_ITEM_ROW_NOTIFY_CLICKED)
            Select((uint32_t)n->notifyParam);
        else if (n->childId == SELL_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Sell();
        else if (n->childId == SELL_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
    }
    void Note(unsigned msg, const uint32_t* record, unsigned bytes) {
        // For item broadcasts the record is not read; any of them leads to a full rebuild.
        if (msg == UI_MSG_VENDOR_REFUSED || msg == UI_MSG_VENDOR_DONE)
            m_transact.Note(m_frameId, msg, record, bytes);
        else
            Rows();
    }
    // Rows skips empty slots, so 0 is never a listed item and selects nothing: the page comes back
    // with no choice.
    void Switched() { Select(0); }

private:
    // The rows again, from the bags as they are now; the chosen item stays chosen while it is there.
    void Rows() {
        // Runs before the list is cleared, because its size is the record of how many row codes
        // are in use.
        for (unsigned i = 0; i < m_items.size(); ++i)
            if (const FrameId row = FrameGetChild(m_frameId, SELL_ROW_FIRST + i))
                FrameDestroy(row);
        m_items.clear();
        for (unsigned bag = 0; bag < ITEM_BAG_SLOTS; ++bag) {
            if (!ItemCliIsBasicBagSlot(bag) || !ItemCliGetBagSize(bag))
                continue;
            const ItemId* items = ItemCliGetBagItems(bag);
            for (unsigned slot = 0; items && slot < ItemCliGetBagSize(bag); ++slot) {
                const ItemId item = items[slot];
                // Empty slots and items that no longer validate get no row, nor do those for which
                // ItemCliGetBagInfo answers with a number below ITEM_BAG_SLOTS.
                if (!item || !ItemCliValidate(item) || ItemCliGetBagInfo(item, &m_filled) < ITEM_BAG_SLOTS)
                    continue;
                // The price shown is for the stack: 5 units at 12 each show 60.
                const VnItemRowCreate row = {item, ItemCliGetQuantity(item), Unit(item) * ItemCliGetQuantity(item)};
                const VnItemRowCreate* param = &row;
                // An item is listed only if its row was made. The next row then takes the code
                // right after it, with no gap that would put codes and indexes out of step.
                if (FrameCreate(m_frameId, 0, SELL_ROW_FIRST + (unsigned)m_items.size(), VnItemRowProc, (uintptr_t)param))
                    m_items.push_back(item);
            }
        }
        // After a whole stack is sold its item is no longer found, so the selection falls back to
        // nothing and Sell is disabled.
        bool kept = false;
        for (uint32_t item : m_items)
            kept = kept || item == m_selected;
        Select(kept ? m_selected : 0);
        FrameInvalidateLayout(m_frameId);
    }
    // In the default rounding mode halves go to the even number, so 2.5 becomes 2 and 3.5 becomes
    // 4; anything up to 0.5 becomes 0, which Select treats as unsellable.
    static uint32_t Unit(uint32_t item) { return (uint32_t)std::nearbyint((float)ItemCliGetData(item).value); }
    void Select(uint32_t item) {
        // Stays ~0u for an item that is not listed, which also clears the highlight on the rows.
        unsigned index = ~0u;
        for (unsigned i = 0; i < m_items.size(); ++i)
            if (m_items[i] == item)
                index = i;
        VnItemRowsSelect(m_frameId, SELL_ROW_FIRST, (unsigned)m_items.size(), index);
        // Has to be worked out before m_selected is overwritten. It separates a new choice from a
        // rebuild that keeps the old one, where the player's quantity should survive.
        const bool chosen = (index == ~0u ? 0 : item) != m_selected;
        m_selected = index == ~0u ? 0 : item;
        FrameEnable(FrameGetChild(m_frameId, SELL_BUTTON), m_selected && Unit(m_selected) != 0);
        // The control offers up to the stack; a newly chosen item offers it whole.
        const FrameId control = FrameGetChild(m_frameId, SELL_QUANTITY);
        const uint32_t stack = m_selected ? ItemCliGetQuantity(m_selected) : 1;
        // The maximum goes first, since the control clamps each value to the maximum it has: a
        // stack of 20 sent after a single item would otherwise be cut to 1. For a kept item this
        // message alone lowers a quantity that the stack no longer covers.
        FrameSendMsg(control, VN_QUANTITY_MSG_SET_MAX, (void*)(uintptr_t)stack, nullptr);
        if (chosen)
            FrameSendMsg(control, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)stack, nullptr);
        FrameShow(control, stack > 1);
    }
    void Sell() {
        ASSERT_TEXT(m_selected, "m_selectedItemId");
        const uint32_t item = m_selected, stack = ItemCliGetQuantity(item);
        uint32_t quantity = stack;
        // For a single unit the control is hidden and not asked; the stack size stands.
        if (stack > 1)
            FrameSendMsg(FrameGetChild(m_frameId, SELL_QUANTITY), VN_QUANTITY_MSG_GET, nullptr, &quantity);
        // An answer of 0 or above the stack means the whole stack: with 20 units, 25 sells 20.
        quantity = quantity && quantity <= stack ? quantity : stack;
        LogPrintf(LOG_INFO, "Vendor: sell item %u x%u for %u", item, quantity, Unit(item) * quantity);
        // One item with one quantity; the price sent is for the units being sold, not for the
        // stack shown in the row.
        CharCliRequestTransact(CHAR_TRANSACTION_SELL, 0, 1, &item, &quantity, Unit(item) * quantity, 0, nullptr, nullptr);
        m_transact.Issued();
    }

    std::vector<uint32_t> m_items;
    // Either 0 or an id in m_items once Select has run; Sell relies on the button being disabled
    // at 0.
    uint32_t m_selected = 0;
    unsigned m_filled = 0;
    CVnTransact m_transact{CHAR_TRANSACTION_SELL, SELL_BOX, SOUND_SOLD};
};

}  // namespace

int VnSellProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: UiCtlInstance::Ptr<CVnSell>(*hdr)->Switched(); return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
    case UI_MSG_ITEM_PLACED:
    case UI_MSG_ITEM_LEFT:
    case UI_MSG_ITEM_CHANGED:
        // Five broadcasts share this route; Note tells the transaction's answers from the item
        // changes.
        UiCtlInstance::Ptr<CVnSell>(*hdr)->Note(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnSell>(hdr, p1, p2);
}
