// The trader's buy and sell pages: the trader's price list (of its goods, or
// of the player's items it would take), and a purchase or sale only at a
// price the server quoted for it. Their state: idle, requesting a quote,
// having one, transacting.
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
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/ui.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Runs both trader pages from one class template, whose SELL parameter picks the side's texts,
// request kind and argument order. A price list broadcast fills the rows, a click selects one, the
// quote button asks for its price, and the matching answer opens the way to Buy. m_state guards
// each of these steps, and Note ignores quotes and outcomes that do not fit it. Reset is the
// common way back to idle and is also what withdraws an open quote.
enum : unsigned {
    TB_BUY = 1,
    TB_EXIT = 2,
    TB_QUOTE = 14,
    TB_BOX = 15,
    TB_GOLD = 16,
    TB_HELP = 20,
    TB_ROW_FIRST = 0x100,
};
enum TbState { TB_INITIAL, TB_IDLE, TB_REQUESTING, TB_HAVE_QUOTE, TB_TRANSACTING };
const unsigned TEXT_TB_EXIT = 967;
// By side: buying from the trader, selling to it.
struct TraderSide {
    uint32_t kind;
    unsigned action, quote, help, sound;
};
// Side() indexes this by SELL, so buying has to stay first.
const TraderSide SIDES[2] = {{CHAR_TRANSACTION_TRADE_BUY, 964, 1050, 1051, 144759},
                             {CHAR_TRANSACTION_TRADE_SELL, 1045, 1057, 1058, 144761}};
const float TB_BUTTON_W = 100, TB_BUTTON_H = 24, TB_GAP = 6, TB_WIDTH = 340;

template <bool SELL>
class CVnTrader : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == Side().kind, SELL ? "service.service == CHAR_TRANSACTION_TRADE_SELL"
                                                          : "service.service == CHAR_TRANSACTION_TRADE_BUY");
        m_batch = service->data[VENDOR_DATA_BATCH];
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x40000, TB_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(Side().help));
        FrameCreate(m_frameId, 0xc000, TB_GOLD, GmGoldProc, 0, L"GoldInv");
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, TB_QUOTE, UiCtlBtnProc, 0, L"BtnRequestQuote"),
                           TextEncodeId(Side().quote));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, TB_BUY, UiCtlBtnProc, 0, SELL ? L"BtnSell" : L"BtnBuy"),
                           TextEncodeId(Side().action));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, TB_EXIT, UiCtlBtnProc, 0, L"BtnExit"), TextEncodeId(TEXT_TB_EXIT));
        // Finds the buy and quote buttons by their codes, so it follows their creation. From
        // TB_INITIAL it reaches TB_IDLE without sending a cancel.
        Reset();
        CVnTransact::Register(m_frameId);
        for (unsigned msg : {UI_MSG_VENDOR_PRICES, UI_MSG_VENDOR_QUOTE, UI_MSG_ITEM_GOLD})
            FrameRegisterBroadcast(m_frameId, msg);
        // The selling page must first name the player's items to get prices, and does so once it
        // is registered for the answer. The buying page asks for nothing here and waits for a list
        // to be broadcast.
        if (SELL)
            AskPrices();
    }
    // An open quote is withdrawn with the page. A transaction already sent is left to run.
    void OnDestroy() override {
        if (m_state == TB_REQUESTING || m_state == TB_HAVE_QUOTE)
            CharCliRequestTransactCancel(Side().kind);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        // y grows upwards: top is the lower edge of the help line and the upper limit of the item
        // rows, while gold and buttons are placed from c.y0. With the client 340 wide the buttons
        // start at 6, 112 and 234.
        const float w = c.x1 - c.x0, top = c.y1 - 20;
        FrameSetRect(FrameGetChild(m_frameId, TB_HELP), {c.x0 + TB_GAP, top}, {w - 2 * TB_GAP, 20});
        VnItemRowsLayout(m_frameId, TB_ROW_FIRST, (unsigned)m_items.size(), c.x0 + TB_GAP, w - 2 * TB_GAP, top);
        FrameSetRect(FrameGetChild(m_frameId, TB_GOLD), {c.x0 + TB_GAP, c.y0 + TB_BUTTON_H + TB_GAP},
                     {w - 2 * TB_GAP, 20});
        FrameSetRect(FrameGetChild(m_frameId, TB_QUOTE), {c.x0 + TB_GAP, c.y0}, {TB_BUTTON_W, TB_BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, TB_BUY), {c.x0 + 2 * TB_GAP + TB_BUTTON_W, c.y0}, {TB_BUTTON_W, TB_BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, TB_EXIT), {c.x1 - TB_GAP - TB_BUTTON_W, c.y0}, {TB_BUTTON_W, TB_BUTTON_H});
    }
    // The size does not follow the number of rows present; it leaves room for a quarter of the
    // largest item count in row steps.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {TB_WIDTH, 20 + CHAR_MAX_TRANSACT_ITEM_COUNT / 4 * VN_ITEM_ROW_STEP + 3 * TB_GAP + 20 + TB_BUTTON_H};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId >= TB_ROW_FIRST && n->notifyId == VN_ITEM_ROW_NOTIFY_CLICKED) {
            // A click is ignored while a quote is being asked for or a transaction runs, so the
            // selection cannot drift from the item the server is working on. With a quote in hand,
            // Reset first gives it up, even when the same row is clicked again.
            if (m_state == TB_IDLE || m_state == TB_HAVE_QUOTE) {
                Reset();
                Select(n->childId - TB_ROW_FIRST);
            }
        } else if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            if (n->childId == TB_QUOTE)
                RequestQuote();
            else if (n->childId == TB_BUY)
                Buy();
            else if (n->childId == TB_EXIT)
                FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        }
    }
    // Takes a broadcast as a run of 32-bit words. The length is tested before any word is read,
    // and the kind in record[0] is compared because both pages may hear the same message.
    void Note(unsigned msg, const uint32_t* record, unsigned bytes) {
        switch (msg) {
        case UI_MSG_VENDOR_PRICES:
            if (bytes >= sizeof(CharCliVendorPrices) && record[0] == Side().kind)
                Prices(*(const CharCliVendorPrices*)record);
            break;
        case UI_MSG_VENDOR_QUOTE:
            // A quote names its item and no kind, so it is matched by m_quoteItem. An answer for
            // an item given up earlier is dropped, by the state or by the item.
            if (bytes >= 8 && m_state == TB_REQUESTING && record[0] == m_quoteItem)
                Quoted(record[1]);
            break;
        case UI_MSG_ITEM_GOLD:
            // Gold matters only against a quoted price; in the other states the buy button stays
            // disabled whatever the player owns.
            if (m_state == TB_HAVE_QUOTE)
                FrameEnable(FrameGetChild(m_frameId, TB_BUY), Affordable());
            break;
        case UI_MSG_VENDOR_DONE:
            if (bytes >= 4 && record[0] == Side().kind && m_state == TB_TRANSACTING) {
                LogPrintf(LOG_INFO, "Vendor: transaction %u done", record[0]);
                UiPlaySound(UiArtPath(Side().sound).path, false);
                // The state is still TB_TRANSACTING, so this sends no cancel.
                Reset();
            }
            break;
        case UI_MSG_VENDOR_REFUSED:
            if (bytes >= 8 && record[0] == Side().kind &&
                (m_state == TB_REQUESTING || m_state == TB_TRANSACTING)) {
                // The box has a fixed child code, so one left from an earlier refusal makes way
                // for the new one.
                if (const FrameId old = FrameGetChild(m_frameId, TB_BOX))
                    FrameDestroy(old);
                UiMsgBoxCreate(m_frameId, TB_BOX, TextEncodeId(VnGetTransactErrorText(record[0], record[1])), false, false);
                LogPrintf(LOG_INFO, "Vendor: transaction %u refused (%u)", record[0], record[1]);
                m_state = TB_IDLE;  // what was asked is answered: nothing to cancel
                Reset();
            }
            break;
        default: break;
        }
    }
    void Reset() {
        // These are the two states with a quote open at the server; in the others there is nothing
        // to withdraw.
        if (m_state == TB_REQUESTING || m_state == TB_HAVE_QUOTE)
            CharCliRequestTransactCancel(Side().kind);
        m_state = TB_IDLE;
        m_quoteItem = m_quotePrice = 0;
        FrameEnable(FrameGetChild(m_frameId, TB_BUY), false);
        FrameShow(FrameGetChild(m_frameId, TB_QUOTE), true);
        // The selection survives a reset, so after a refusal the player can ask again without
        // another click on the row.
        FrameEnable(FrameGetChild(m_frameId, TB_QUOTE), m_selected != ~0u);
    }

private:
    static const TraderSide& Side() { return SIDES[SELL ? 1 : 0]; }
    // Selling costs no gold. When buying, a quote of 100 with 80 gold keeps the button disabled
    // until a gold broadcast finds 100 or more.
    bool Affordable() const { return SELL || ItemCliGetGold() >= m_quotePrice; }
    // Selling: the prices of the player's items in the basic bags, at most a list's worth.
    void AskPrices() {
        std::vector<uint32_t> items;
        for (unsigned bag = 0; bag < ITEM_BAG_SLOTS; ++bag) {
            // A null list, whether from a bag that is not basic or from the call itself, skips the
            // bag; zero ids are empty slots.
            const ItemId* ids = ItemCliIsBasicBagSlot(bag) ? ItemCliGetBagItems(bag) : nullptr;
            for (unsigned slot = 0; ids && slot < ItemCliGetBagSize(bag); ++slot)
                if (ids[slot] && items.size() < CHAR_MAX_TRANSACT_ITEM_COUNT)
                    items.push_back(ids[slot]);
        }
        // The second argument is 1 here and 0 in RequestQuote, where one item is priced for a
        // transaction. With no items the request still goes out, with a count of 0.
        CharCliRequestTransactQuote(Side().kind, 1, 0, (unsigned)items.size(), items.data(), 0, 0, nullptr);
    }
    // The rows: the trader's goods, or the player's items it named a price for.
    void Prices(const CharCliVendorPrices& prices) {
        // Gives up an open quote while the old rows still exist, since its item may not be in the
        // new list.
        Reset();
        // Row codes run without gaps from TB_ROW_FIRST, so the old size of m_items covers them
        // all; it must not be cleared before this loop.
        for (unsigned i = 0; i < m_items.size(); ++i)
            if (const FrameId row = FrameGetChild(m_frameId, TB_ROW_FIRST + i))
                FrameDestroy(row);
        m_items.clear();
        m_selected = ~0u;
        for (unsigned i = 0; i < prices.count && i < CHAR_MAX_TRANSACT_ITEM_COUNT; ++i) {
            const VnItemRowCreate row = {prices.items[i], SELL ? ItemCliGetQuantity(prices.items[i]) : m_batch,
                                         prices.prices[i]};
            const VnItemRowCreate* param = &row;
            // The code comes from m_items.size(), not from i, so that code and index stay in step.
            // If the second of three rows fails, the third takes 0x101 and is m_items[1].
            if (FrameCreate(m_frameId, 0, TB_ROW_FIRST + (unsigned)m_items.size(), VnItemRowProc, (uintptr_t)param))
                m_items.push_back(prices.items[i]);
        }
        // The first Reset still saw the old selection; this one sees none and disables the quote
        // button.
        Reset();
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "Vendor: the trader's price list, %u items", (unsigned)m_items.size());
    }
    void Select(unsigned index) {
        // An index outside the list means no selection, stored as ~0u.
        m_selected = index < m_items.size() ? index : ~0u;
        VnItemRowsSelect(m_frameId, TB_ROW_FIRST, (unsigned)m_items.size(), m_selected);
        FrameEnable(FrameGetChild(m_frameId, TB_QUOTE), m_selected != ~0u);
    }
    void RequestQuote() {
        if (m_state != TB_IDLE || m_selected == ~0u)
            return;
        m_quoteItem = m_items[m_selected];
        // The request has separate lists for what the player gives and what he gets: a sale puts
        // the item in the first, a purchase in the second.
        if (SELL)
            CharCliRequestTransactQuote(Side().kind, 0, 0, 1, &m_quoteItem, 0, 0, nullptr);
        else
            CharCliRequestTransactQuote(Side().kind, 0, 0, 0, nullptr, 0, 1, &m_quoteItem);
        FrameEnable(FrameGetChild(m_frameId, TB_QUOTE), false);
        m_state = TB_REQUESTING;
        LogPrintf(LOG_INFO, "Vendor: quote asked for item %u", m_quoteItem);
    }
    void Quoted(uint32_t price) {
        m_state = TB_HAVE_QUOTE;
        m_quotePrice = price;
        // Hidden while the quote stands; Reset shows it again.
        FrameShow(FrameGetChild(m_frameId, TB_QUOTE), false);
        FrameEnable(FrameGetChild(m_frameId, TB_BUY), Affordable());
        LogPrintf(LOG_INFO, "Vendor: quote for item %u: %u", m_quoteItem, price);
    }
    void Buy() {
        // The test is on the item, not the price, so a quote of 0 can be accepted.
        if (m_state != TB_HAVE_QUOTE || !m_quoteItem)
            return;
        // The quoted price sits on the paying side for a purchase and on the receiving side for a
        // sale, matching the item's place on the other side.
        if (SELL)
            CharCliRequestTransact(Side().kind, 0, 1, &m_quoteItem, nullptr, m_quotePrice, 0, nullptr, nullptr);
        else
            CharCliRequestTransact(Side().kind, m_quotePrice, 0, nullptr, nullptr, 0, 1, &m_quoteItem, nullptr);
        m_state = TB_TRANSACTING;
        FrameEnable(FrameGetChild(m_frameId, TB_BUY), false);
        LogPrintf(LOG_INFO, "Vendor: trader %s item %u for %u", SELL ? "sell" : "buy", m_quoteItem, m_quotePrice);
    }

    TbState m_state = TB_INITIAL;
    uint32_t m_batch = 1, m_quoteItem = 0, m_quotePrice = 0;
    std::vector<uint32_t> m_items;
    // An index into m_items, or ~0u for none.
    unsigned m_selected = ~0u;
};

}  // namespace

namespace {

template <bool SELL>
int TraderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    using Page = CVnTrader<SELL>;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // Switching pages withdraws a quote that is asked for or held, and keeps the rows and the
    // selection.
    case VN_PAGE_MSG_SWITCHED: UiCtlInstance::Ptr<Page>(*hdr)->Reset(); return 0;
    case UI_MSG_VENDOR_PRICES:
    case UI_MSG_VENDOR_QUOTE:
    case UI_MSG_ITEM_GOLD:
    case UI_MSG_VENDOR_DONE:
    case UI_MSG_VENDOR_REFUSED:
        // The message parameters hold no length, so it is fetched here while the broadcast is
        // being delivered.
        UiCtlInstance::Ptr<Page>(*hdr)->Note(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<Page>(hdr, p1, p2);
}

}  // namespace

int VnTradeBuyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return TraderProc<false>(hdr, p1, p2);
}

int VnTradeSellProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return TraderProc<true>(hdr, p1, p2);
}
