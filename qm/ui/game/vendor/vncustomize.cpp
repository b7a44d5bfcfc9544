// The customiser's page: the player's items that can be engraved with the
// player's name (one of them, customisable; those that already carry a name
// are listed without a price and cannot be engraved again), the chosen one's
// state and price, and Customize, a one-item transaction for the price.
#include <algorithm>
#include <initializer_list>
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
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Lists the items that pass VnCustomizeFilter as rows, tracks one chosen item and sends a
// transaction for it. Creation and the item broadcasts go through Rows, which settles the choice
// through Select, which ends in UpdateState, so the state text, the price and the button are
// worked out again from m_selected after each change. Customize raises m_issued together with
// m_transact's own mark, and the matching reply, routed by VnCustomizeProc to Note, lowers both.
enum : unsigned { CHILD_EXIT = 0, CHILD_CUSTOMIZE = 1, CHILD_STATE = 2, CHILD_PRICE = 3, CHILD_HELP = 4, CHILD_BOX = 5,
                  CHILD_ROW_FIRST = 0x100 };
const unsigned TEXT_HELP = 978, TEXT_CUSTOMIZE = 977, TEXT_CUSTOMIZED = 979, TEXT_EXIT = 967;
const unsigned SOUND_DONE = 144762;
const float BUTTON_W = 120, BUTTON_H = 24, LINE = 20, GAP = 6, PRICE_W = 140;
const FrameVec2 SIZE = {380, 420};

class CVnCustomize : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create parameter is the address of a pointer to the service record, hence the double
        // indirection. The price is copied out, so the record is not needed after creation.
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_CUSTOMIZE, "service.service == CHAR_TRANSACTION_CUSTOMIZE");
        m_price = service->value;
        CVnTransact::Register(m_frameId);
        // Without these registrations the item cases in VnCustomizeProc would not be reached by
        // broadcast. Gold only refreshes the button; the other three rebuild the rows.
        for (unsigned msg : std::initializer_list<unsigned>{UI_MSG_ITEM_GOLD, UI_MSG_ITEM_PLACED, UI_MSG_ITEM_LEFT,
                                                            UI_MSG_ITEM_CHANGED})
            FrameRegisterBroadcast(m_frameId, msg);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x40000, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(TEXT_HELP));
        const FrameId state = FrameCreate(m_frameId, 0x28000, CHILD_STATE, CtlTextProc, 0, L"TxtCustomized");
        CtlTextSetCodedText(state, TextEncodeId(TEXT_CUSTOMIZED));
        FrameSendMsg(state, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_GREY, nullptr);
        const FrameId price = FrameCreate(m_frameId, 0x20000, CHILD_PRICE, GmGoldProc, 0, L"Gold");
        FrameSendMsg(price, GMGOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)m_price, nullptr);
        GmSkAcqButton(m_frameId, 0x20002, CHILD_CUSTOMIZE, TEXT_CUSTOMIZE);
        GmSkAcqButton(m_frameId, 0x20000, CHILD_EXIT, TEXT_EXIT);
        // Comes after the children are created, because it ends up in UpdateState, which looks up
        // the state text, the price and the Customize button.
        Rows();
        LogPrintf(LOG_INFO, "Vendor: customizer page with %u items for %u", (unsigned)m_items.size(), m_price);
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        // The vertical axis runs upwards: the help line hangs from c.y1 and the buttons stand on
        // c.y0. With a client of 380 by 420 at the origin, inner is 380 - 12 = 368 and top is 400.
        const float inner = std::max(0.0f, c.x1 - c.x0 - 2 * GAP), top = c.y1 - LINE;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0 + GAP, top}, {inner, LINE});
        VnItemRowsLayout(m_frameId, CHILD_ROW_FIRST, (unsigned)m_items.size(), c.x0 + GAP, inner, top);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_CUSTOMIZE), {c.x1 - 2 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
        const float y = c.y0 + BUTTON_H + GAP;
        // The state text gives up the price's width so the two share a line without overlap: at a
        // 380 wide client it covers 6 to 234, and the price starts at 380 - 6 - 140 = 234.
        FrameSetRect(FrameGetChild(m_frameId, CHILD_STATE), {c.x0 + GAP, y}, {std::max(0.0f, inner - PRICE_W), LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_PRICE), {c.x1 - GAP - PRICE_W, y}, {PRICE_W, LINE});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId))
            return;
        // The row hands over its item id, not its position, since a rebuild can put another item
        // at the same position.
        if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_ITEM_ROW_NOTIFY_CLICKED)
            Select((uint32_t)n->notifyParam);
        else if (n->childId == CHILD_CUSTOMIZE && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Customize();
        else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
    }
    void Note(unsigned msg, const uint32_t* record, unsigned bytes) {
        if (msg == UI_MSG_VENDOR_REFUSED || msg == UI_MSG_VENDOR_DONE) {
            // False for another kind's reply, or when no request of this page is outstanding;
            // m_issued then stays as it is.
            if (m_transact.Note(m_frameId, msg, record, bytes)) {
                m_issued = false;
                if (msg == UI_MSG_VENDOR_DONE)
                    LogPrintf(LOG_INFO, "Vendor: item %u customized", m_selected);
                UpdateState();
            }
        } else if (msg == UI_MSG_ITEM_GOLD) {
            UpdateState();
        } else {
            Rows();
        }
    }

private:
    // The rows again, from the basic bags as they are now; the chosen item stays chosen while it is listed.
    void Rows() {
        // The old rows are found by the old length of m_items, so this must run before the clear.
        // The new rows then take the same child ids again.
        for (unsigned i = 0; i < m_items.size(); ++i)
            if (const FrameId row = FrameGetChild(m_frameId, CHILD_ROW_FIRST + i))
                FrameDestroy(row);
        m_items.clear();
        for (unsigned bag = 0; bag < ITEM_BAG_SLOTS; ++bag) {
            if (!ItemCliIsBasicBagSlot(bag) || !ItemCliGetBagSize(bag))
                continue;
            const ItemId* items = ItemCliGetBagItems(bag);
            for (unsigned slot = 0; items && slot < ItemCliGetBagSize(bag); ++slot) {
                const ItemId item = items[slot];
                // The order matters: the filter reads the item's data, so empty slots and ids that
                // do not validate are dropped first. True from the filter means leave the item
                // out.
                if (!item || !ItemCliValidate(item) || VnCustomizeFilter(item))
                    continue;
                const VnItemRowCreate row = {item, ItemCliGetQuantity(item),
                                             ItemCliHasOwnerName(item) ? VN_ITEM_ROW_NO_PRICE : m_price};
                const VnItemRowCreate* param = &row;
                // The id comes from the length before the push, and the push happens only if the
                // frame was created, so row CHILD_ROW_FIRST + i always stands for m_items[i]. The
                // third listed item gets 0x102, even if an earlier item's row could not be made.
                if (FrameCreate(m_frameId, 0, CHILD_ROW_FIRST + (unsigned)m_items.size(), VnItemRowProc, (uintptr_t)param))
                    m_items.push_back(item);
            }
        }
        // Empty slots are skipped above, so 0 is never in m_items and passing it clears the
        // choice.
        Select(std::find(m_items.begin(), m_items.end(), m_selected) != m_items.end() ? m_selected : 0);
        FrameInvalidateLayout(m_frameId);
    }
    // An id that is not listed clears the choice: index becomes ~0u, which matches no row, and
    // m_selected becomes 0.
    void Select(uint32_t item) {
        const auto at = std::find(m_items.begin(), m_items.end(), item);
        const unsigned index = at == m_items.end() ? ~0u : (unsigned)(at - m_items.begin());
        VnItemRowsSelect(m_frameId, CHILD_ROW_FIRST, (unsigned)m_items.size(), index);
        m_selected = index == ~0u ? 0 : item;
        UpdateState();
    }
    // Customize lights for a chosen simple item the carried gold pays for.
    void UpdateState() {
        // At most one of the state text and the price is shown; with nothing chosen both are
        // hidden.
        FrameShow(FrameGetChild(m_frameId, CHILD_STATE), m_selected && ItemCliHasOwnerName(m_selected));
        FrameShow(FrameGetChild(m_frameId, CHILD_PRICE), m_selected && !ItemCliHasOwnerName(m_selected));
        // Gold equal to the price is enough. m_issued is part of the test because gold and item
        // broadcasts also come through here while a request is open and must not light the button
        // again.
        FrameEnable(FrameGetChild(m_frameId, CHILD_CUSTOMIZE),
                    !m_issued && m_selected && ItemCliGetGold() >= m_price && ItemCliIsSimple(m_selected));
    }
    void Customize() {
        ASSERT_TEXT(m_selected, "m_selectedItemId");
        const uint32_t item = m_selected;
        // Both marks go up before the request is sent. Without Issued, m_transact would ignore the
        // reply, m_issued would stay set and the button would stay off.
        m_issued = true;
        m_transact.Issued();
        FrameEnable(FrameGetChild(m_frameId, CHILD_CUSTOMIZE), false);
        LogPrintf(LOG_INFO, "Vendor: customize item %u for %u", item, m_price);
        CharCliRequestTransact(CHAR_TRANSACTION_CUSTOMIZE, m_price, 1, &item, nullptr, 0, 0, nullptr, nullptr);
    }

    // Item ids in row order, without zeros.
    std::vector<uint32_t> m_items;
    // m_selected is 0 for no choice, otherwise an id that was listed at the last rebuild.
    uint32_t m_selected = 0, m_price = 0;
    bool m_issued = false;
    CVnTransact m_transact{CHAR_TRANSACTION_CUSTOMIZE, CHILD_BOX, SOUND_DONE};
};

}  // namespace

// Returns true for items to leave out. The customisable flag is tested first, so a named item
// without it is dropped. A customisable item stays if it carries a name or is simple; one that is
// neither is dropped. The item must be valid, as its data is read at once.
bool VnCustomizeFilter(uint32_t item) {
    if (!(ItemCliGetData(item).flags & ITEM_FLAG_CUSTOMIZABLE))
        return true;
    return !(ItemCliHasOwnerName(item) || ItemCliIsSimple(item));
}

int VnCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // Nothing to refresh on a page switch: the broadcasts keep the rows and the button current
    // while another page is in front.
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
    case UI_MSG_ITEM_GOLD:
    case UI_MSG_ITEM_PLACED:
    case UI_MSG_ITEM_LEFT:
    case UI_MSG_ITEM_CHANGED:
        // The record's size travels with it so that m_transact can turn down a short record before
        // reading it.
        UiCtlInstance::Ptr<CVnCustomize>(*hdr)->Note(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnCustomize>(hdr, p1, p2);
}
