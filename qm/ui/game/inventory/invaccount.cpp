// The account storage window: a paged control with one bag panel per storage
// bag (bag slots 7 and up, and the material storage in bag slot 5), the
// stored gold and the buttons that move gold between the purse and the
// storage. Items reach a page by a drop on its slots or on its tab.
#include <algorithm>
#include <bit>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlpage.h"
#include "engine/event/event.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Creating the window adds every storage page up front, and pages without a bag or beyond the
// available count are disabled rather than left out. Each tab gets TabProc on top of its own
// class, which turns an item drop into a place message for that page's bag panel. The free
// functions after the class hold the rules for page count, tab looks and button states, and the
// window feeds them client data. Gold broadcasts lead back to the button rule, so the two buttons
// follow the current amounts.
enum : unsigned { CHILD_PAGES = 0, CHILD_GOLD = 1, CHILD_DEPOSIT = 2, CHILD_WITHDRAW = 3 };
const unsigned PAGES_STYLES = 0x22300, GOLD_STYLES = 0x10300 | GMGOLD_STYLE_TRACK_STORAGE, BUTTON_STYLES = 0x20300;
const unsigned TEXT_DEPOSIT = 796, TEXT_WITHDRAW = 799, TEXT_PAGE_TITLE = 18434;
const unsigned PREF_PAGE = 20;
const unsigned TAB_ICONS = 0x1000;
const unsigned MATERIAL_BAG_SLOT = 5;
const float GOLD_HEIGHT = 24, BUTTON_WIDTH = 120, BUTTON_HEIGHT = 24, GAP = 6;
// TIPS and ICONS are parallel and indexed by the column InvAccountGetTab works out, which is not
// always the page number; an entry added to one needs its partner in the other.
const unsigned TIPS[INV_ACCOUNT_PAGES] = {47760, 47761, 47762, 47763, 87534,  87535,  87536, 87537,
                                          87538, 100282, 100283, 100284, 100285, 100279, 18435};
const unsigned ICONS[INV_ACCOUNT_PAGES] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 16, 17};

// The tab button: a drop of an item shows the page (with the split key) and
// places the item anywhere in its bag.
int TabProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case FRAME_MSG_CREATE: FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_DROP, 0); break;
    case FRAME_MSG_DRAG_OVER: {
        // The accepted word links the two drag messages: it is set here, and the drop goes ahead
        // only if it still holds this effect. A disabled tab leaves it alone.
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        if (m.accepted.word && m.code == INV_DRAG_ITEM && FrameIsEnabled(hdr->frameId))
            *m.accepted.word = INV_EFFECT_ACCOUNT_TAB;
        return 0;
    }
    case FRAME_MSG_DROP: {
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        if (!m.accepted.word || *m.accepted.word != INV_EFFECT_ACCOUNT_TAB)
            return 0;
        const FrameId pages = FrameGetParent(hdr->frameId);
        // A tab's child code is the bitwise complement of its page, so 0xFFFFFFFD gives page 2.
        const int page = ~(int)FrameGetChildCode(hdr->frameId);
        InvSlotPlace place = {(uint32_t)(uintptr_t)m.data, (m.modifiers & EVENT_MOD_SHIFT) ? 1u : 0u};
        // The page is brought to the front only for a split; a plain drop places the item while
        // the current page stays in view.
        if (place.split)
            FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
        FrameId panel = 0;
        FrameSendMsg(pages, CTL_PAGE_MSG_GET_FRAME, (void*)(uintptr_t)page, &panel);
        if (panel)
            FrameSendMsg(panel, INV_BAG_MSG_PLACE, &place, nullptr);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

class CInvAccount : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam is the address of a pointer to the words, hence the double indirection.
        // Words 1 and 2 are flags for the material page and the extra tab.
        const uint32_t* words = *(const uint32_t* const*)createParam;
        ASSERT_TEXT(words, "msg.createParam");
        const bool material = words[1] != 0;
        // Must be set before the first AddPage, which reads it to choose the tab's column.
        m_extra = words[2] != 0;
        const unsigned count = InvAccountStorageBagCount();
        ASSERT_TEXT(count, "bagCount");
        // A lone storage page gets the plain title text; with several pages, or the material page,
        // each tab has its own tip.
        const unsigned tabStyle = material || count > 1 ? TAB_ICONS : 0;
        // With no chapters and no features this gives 1, or 2 with the extra tab.
        const unsigned available = InvAccountAvailablePages(0, 0, m_extra);
        const unsigned remembered = PrefGetValue(PREF_PAGE);
        const FrameId pages = FrameCreate(m_frameId, PAGES_STYLES, CHILD_PAGES, UiCtlPageProc, 0, L"Pages");
        for (unsigned i = 0; i < INV_ACCOUNT_STORAGE_PAGES; ++i) {
            // The count runs to the highest bag in use, so a slot below it can still be empty and
            // its size is checked too. ITEM_BAG_SLOTS stands for "no bag" and makes AddPage
            // disable the page.
            const bool exists = i < count && ItemCliGetBagSize(INV_ACCOUNT_FIRST_BAG_SLOT + i);
            AddPage(pages, i, tabStyle, exists ? INV_ACCOUNT_FIRST_BAG_SLOT + i : ITEM_BAG_SLOTS, available);
            // A remembered page is selected only if it has a bag and is available, and only after
            // it has been added; otherwise the page control's own choice stands.
            if (exists && i == remembered && i < available)
                FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)i, nullptr);
        }
        if (material) {
            AddPage(pages, INV_ACCOUNT_MATERIAL_PAGE, TAB_ICONS, MATERIAL_BAG_SLOT, available);
            if (remembered == INV_ACCOUNT_MATERIAL_PAGE)
                FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)INV_ACCOUNT_MATERIAL_PAGE, nullptr);
        }
        FrameCreate(m_frameId, GOLD_STYLES, CHILD_GOLD, GmGoldProc, 0, L"Gold");
        CtlBtnSetCodedText(FrameCreate(m_frameId, BUTTON_STYLES, CHILD_DEPOSIT, UiCtlBtnProc, 0, L"Deposit"),
                           TextEncodeId(TEXT_DEPOSIT));
        CtlBtnSetCodedText(FrameCreate(m_frameId, BUTTON_STYLES, CHILD_WITHDRAW, UiCtlBtnProc, 0, L"Withdraw"),
                           TextEncodeId(TEXT_WITHDRAW));
        FrameSetMouseFlags(m_frameId, 8, 0);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_GOLD);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_GOLD_STORED);
        // Sets the buttons' first state; after this they change only on the two gold broadcasts.
        ApplyButtonRule();
        LogPrintf(LOG_INFO, "Storage: opened, %u bags, %u pages available", count, available);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        const float width = c.x1 - c.x0;
        // Works down from the upper edge, and the pages get what is left. A client 300 high puts
        // the gold at y 276 and the buttons at 246, leaving 240 for the pages; the 60 taken is
        // what OnMeasure adds. In a window too short, the page height stops at zero.
        float top = c.y1 - GOLD_HEIGHT;
        FrameSetRect(Child(CHILD_GOLD), {c.x0, top}, {width, GOLD_HEIGHT});
        top -= GAP + BUTTON_HEIGHT;
        FrameSetRect(Child(CHILD_DEPOSIT), {c.x0, top}, {BUTTON_WIDTH, BUTTON_HEIGHT});
        FrameSetRect(Child(CHILD_WITHDRAW), {c.x0 + BUTTON_WIDTH + GAP, top}, {BUTTON_WIDTH, BUTTON_HEIGHT});
        top -= GAP;
        FrameSetRect(Child(CHILD_PAGES), {c.x0, c.y0}, {width, std::max(0.0f, top - c.y0)});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameVec2 pages = FrameMeasure(Child(CHILD_PAGES), {m.innerWidth, 0});
        *m.result = {std::max(pages.x, 2 * BUTTON_WIDTH + GAP), pages.y + GOLD_HEIGHT + BUTTON_HEIGHT + 2 * GAP};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case CHILD_PAGES:
            // Stores the page number that OnCreate compares against when the window is next
            // opened.
            if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED)
                PrefSetValue(PREF_PAGE, (uint32_t)n->notifyParam);
            break;
        case CHILD_DEPOSIT:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Transfer(true);
            break;
        case CHILD_WITHDRAW:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Transfer(false);
            break;
        default: break;
        }
    }
    void ApplyButtonRule() const {
        const InvAccountButtons rule = InvAccountButtonRule(ItemCliGetGold(), ItemCliGetGoldStorage());
        FrameEnable(Child(CHILD_DEPOSIT), rule.deposit);
        FrameEnable(Child(CHILD_WITHDRAW), rule.withdraw);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void AddPage(FrameId pages, unsigned page, unsigned tabStyle, unsigned bagSlot, unsigned available) const {
        const InvAccountTab tab = InvAccountGetTab(page, available, m_extra);
        // A page with a bag is an InvBagProc panel with the bag slot as its parameter; one without
        // is a bare frame.
        const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {
            (uintptr_t)TextEncodeId(tabStyle ? tab.tip : TEXT_PAGE_TITLE), 0, page,
            (uintptr_t)(bagSlot < ITEM_BAG_SLOTS ? InvBagProc : FrameDefProc), bagSlot};
        FrameId frame = 0;
        FrameSendMsg(pages, CTL_PAGE_MSG_ADD, (void*)record, &frame);
        // Has to follow the add message, since the tab button is looked up among the page
        // control's children.
        FramePushClass(FrameGetChild(pages, (unsigned)CtlPageBtnCode((int)page)), TabProc, 0);
        // With 2 pages available, page 2 is disabled even if its bag exists. The limit applies to
        // storage pages alone.
        if (bagSlot >= ITEM_BAG_SLOTS || (page < INV_ACCOUNT_STORAGE_PAGES && page >= available))
            FrameSendMsg(pages, CTL_PAGE_MSG_DISABLE, (void*)(uintptr_t)page, nullptr);
    }
    // The amount dialog is not in the program yet: a button moves the most it
    // may at once.
    void Transfer(bool deposit) const {
        // The transfer call takes the two new totals, not an amount: 500 carried, 100 stored and
        // 500 to deposit become 0 and 600. Whatever leaves one side enters the other, so the
        // amount must not exceed the side it comes from, or the unsigned subtraction wraps.
        const uint32_t carried = ItemCliGetGold(), stored = ItemCliGetGoldStorage();
        const uint32_t most = deposit ? GmGoldGetMaxDeposit() : GmGoldGetMaxReceivable();
        ASSERT_TEXT(most, deposit ? "maxDeposit" : "maxWithdraw");
        LogPrintf(LOG_INFO, "Storage: %s %u gold", deposit ? "deposit" : "withdraw", most);
        if (deposit)
            ItemCliTransferGold(carried - most, stored + most);
        else
            ItemCliTransferGold(carried + most, stored - most);
    }

    bool m_extra = false;
};

}  // namespace

// Returns the highest storage bag in use plus one, not how many there are: bags at storage indices
// 0 and 2 give 3. No bag at all gives 0.
unsigned InvAccountStorageBagCount() {
    unsigned count = 0;
    for (unsigned i = 0; i < INV_ACCOUNT_STORAGE_PAGES && INV_ACCOUNT_FIRST_BAG_SLOT + i < ITEM_BAG_SLOTS; ++i)
        if (ItemCliGetBagSize(INV_ACCOUNT_FIRST_BAG_SLOT + i))
            count = i + 1;
    return count;
}

// The first page always counts, so bit 0 of the mask is ignored. Mask 7 has two further chapters
// and gives 3 pages; with 2 features and the extra tab the total is 6. The caps of 4 and 9 limit
// the result to 14.
unsigned InvAccountAvailablePages(uint32_t chapterMask, unsigned feature100, bool extraTab) {
    const unsigned chapters = (unsigned)std::popcount(chapterMask & ~1u);
    return std::min(1 + chapters, 4u) + std::min(feature100, 9u) + (extraTab ? 1 : 0);
}

// A direction is open when its source holds some gold and its destination is below its maximum.
// With nothing carried and 50 stored, only the withdrawal is enabled.
InvAccountButtons InvAccountButtonRule(uint32_t carried, uint32_t stored) {
    return {carried > 0 && stored < ITEM_GOLD_STORED_MAX, stored > 0 && carried < ITEM_GOLD_CARRIED_MAX};
}

InvAccountTab InvAccountGetTab(unsigned page, unsigned available, bool extraTab) {
    ASSERT(page < INV_ACCOUNT_PAGES);
    unsigned column = page;
    // The extra tab is the last available page, and the pages behind it move back one column so
    // that the regular sequence has no hole. With 2 available, pages 0 to 3 take columns 0, extra,
    // 1 and 2. The check for at least 1 keeps available - 1 from wrapping, and the material page
    // keeps its own column.
    if (extraTab && page != INV_ACCOUNT_MATERIAL_PAGE && available >= 1) {
        if (page == available - 1)
            column = INV_ACCOUNT_EXTRA_COLUMN;
        else if (page > available - 1)
            column = page - 1;
    }
    const bool dimmed = page >= available && page != INV_ACCOUNT_MATERIAL_PAGE;
    return {TIPS[column], ICONS[column], dimmed};
}

int GmInvAccountProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_ITEM_GOLD:
    // Either gold message triggers the same update; the amounts are read afresh from the item
    // client, so the message's data is not needed.
    case UI_MSG_ITEM_GOLD_STORED: UiCtlInstance::Ptr<CInvAccount>(*hdr)->ApplyButtonRule(); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInvAccount>(hdr, p1, p2);
}
