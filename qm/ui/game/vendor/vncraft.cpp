// The crafter's page: the items the crafter makes, one row each at its
// formula's gold; the chosen one's materials needed and held under the
// rows; Craft gives the smallest stacks that pay for one and the gold.
// While the page lives the element cache follows the player's basic bags.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/ui.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Lets the player choose an item to craft, shows what one costs against what is held, and sends
// the exchange. Costs come from each item's formula, fetched once by Add; holdings come from the
// gold, the skill points and an element cache that takes no handle, so the helpers here and the
// sums in the crafter's rules share it. OnCreate sets the cache up, Note feeds it and OnDestroy
// ends it. Each change that matters ends in Show, which rebuilds the cost text and the Craft
// button. Craft gathers stacks from the cache and issues the request.
enum : unsigned {
    CHILD_CRAFT = 0,
    CHILD_EXIT = 1,
    CHILD_GOLD = 3,
    CHILD_NAME = 4,
    CHILD_HELP = 5,
    CHILD_COST = 6,
    CHILD_BOX = 7,
    CHILD_ROW_FIRST = 0x100,
};
const unsigned TEXT_HELP = 975, TEXT_CRAFT = 972, TEXT_EXIT = 967, TEXT_TOO_MANY = 976, TEXT_COST = 1047,
               TEXT_GOLD = 1048, TEXT_AMOUNT = 2506, TEXT_ENOUGH = 973, TEXT_MISSING = 974, TEXT_POINTS = 69952,
               TEXT_SEPARATOR = 9;
const unsigned SOUND_CRAFTED = 144760;
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 20, GAP = 6, WIDTH = 360;

// An offered item with what makes it.
struct Offered {
    // The multiplier scales the formula's element counts only; gold and skill points are used as
    // they stand.
    uint32_t item, multiplier;
    ConstItemFormula formula;
};

// The amount needed, wrapped in the missing part (in the warning colour)
// when the player holds less.
void AppendNeed(TArray<wchar_t>* line, const wchar_t* amountCoded, uint32_t needed, uint32_t have) {
    TArray<wchar_t> wrapped;
    // Holding exactly the amount counts as enough. With 50 needed and 20 held the missing part
    // says 30, and the subtraction cannot wrap inside this branch.
    if (needed > have) {
        const TextParam outer[] = {{TEXT_PARAM_SEGMENT1, 0, amountCoded}, {TEXT_PARAM_NUM1, needed - have}, {}};
        // The opening and closing tags must stay paired around the text, or the colour would run
        // on into the next cost.
        TextBufferAppendCoded(line, TextEncodeLiteral(L"<c=@Warning>"));
        TextBufferAppendCoded(line, TextBufferEncodeParams(&wrapped, TEXT_MISSING, outer));
        TextBufferAppendCoded(line, TextEncodeLiteral(L"</c>"));
    } else {
        const TextParam outer[] = {{TEXT_PARAM_SEGMENT1, 0, amountCoded}, {}};
        TextBufferAppendCoded(line, TextBufferEncodeParams(&wrapped, TEXT_ENOUGH, outer));
    }
}

// "needed name" of skill points or a material.
const wchar_t* Amount(TArray<wchar_t>* buffer, uint32_t needed, const wchar_t* nameCoded) {
    // The text is built in the caller's buffer, so it has to be used before that buffer is encoded
    // into again.
    const TextParam params[] = {{TEXT_PARAM_NUM1, needed}, {TEXT_PARAM_SEGMENT1, 0, nameCoded}, {}};
    return TextBufferEncodeParams(buffer, TEXT_AMOUNT, params);
}

// The name of an element's material: its smallest stack's, or none held.
const wchar_t* ElementName(uint32_t element) {
    // A zero iterator starts the walk at the first stack, the only one looked at here.
    uint32_t iterator = 0;
    const uint32_t stack = VnElementCacheNextItem(element, &iterator);
    const wchar_t* name = stack ? ItemCliGetName(stack) : nullptr;
    return name ? name : TextEncodeLiteral(L"");
}

class CVnCraft : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_CRAFT, "service.service == CHAR_TRANSACTION_CRAFT");
        CVnTransact::Register(m_frameId);
        for (unsigned msg : {UI_MSG_ITEM_GOLD, UI_MSG_STAT_CHANGED, UI_MSG_ITEM_PLACED, UI_MSG_ITEM_LEFT, UI_MSG_ITEM_CHANGED})
            FrameRegisterBroadcast(m_frameId, msg);
        // The cache must exist before a row is chosen or a broadcast arrives, since Show and Note
        // both use it. OnDestroy is its counterpart.
        VnElementCacheCreate();
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x40000, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(TEXT_HELP));
        FrameCreate(m_frameId, 0xc000, CHILD_GOLD, GmGoldProc, 0, L"GoldInv");
        FrameCreate(m_frameId, 0x300, CHILD_NAME, CtlTextProc, 0, L"TxtDetailName");
        FrameCreate(m_frameId, 0, CHILD_COST, CtlTextProc, 0, L"TxtDetailCost");
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20002, CHILD_CRAFT, UiCtlBtnProc, 0, L"BtnCraft"),
                           TextEncodeId(TEXT_CRAFT));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, CHILD_EXIT, UiCtlBtnProc, 0, L"BtnExit"), TextEncodeId(TEXT_EXIT));
        for (unsigned i = 0; i < service->count; ++i)
            Add(service->ids[i]);
        // Puts the page in its unselected state once the children exist: name and cost hidden,
        // Craft disabled.
        Select(~0u);
        LogPrintf(LOG_INFO, "Vendor: crafter page with %u items", (unsigned)m_items.size());
    }
    void OnDestroy() override { VnElementCacheDestroy(); }
    void OnMeasure(void* p1) override {
        // Comes to 134 plus the rows. OnLayout fills 66 from the top and 50 from the bottom, so 18
        // remains between them.
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {WIDTH, LINE + m_items.size() * VN_ITEM_ROW_STEP + 2 * LINE + 4 * GAP + LINE + BUTTON_H + GAP};
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = c.x1 - c.x0, inner = std::max(0.0f, w - 2 * GAP);
        float top = c.y1 - LINE;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0 + GAP, top}, {inner, LINE});
        VnItemRowsLayout(m_frameId, CHILD_ROW_FIRST, (unsigned)m_items.size(), c.x0 + GAP, inner, top);
        // Moves past the rows and a gap, then one more line, because a rectangle is placed by its
        // lower edge. The cost line goes directly beneath the name.
        top -= m_items.size() * VN_ITEM_ROW_STEP + GAP + LINE;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_NAME), {c.x0 + GAP, top}, {inner, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_COST), {c.x0 + GAP, top - LINE}, {inner, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_GOLD), {c.x0 + GAP, c.y0 + BUTTON_H + GAP}, {inner, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_CRAFT), {c.x0 + GAP, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_ITEM_ROW_NOTIFY_CLICKED)
            Select(n->childId - CHILD_ROW_FIRST);
        else if (n->childId == CHILD_CRAFT && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Craft();
        else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
    }
    void StatChanged(uintptr_t stat) {
        // Other stats do not enter a formula's cost, so they cause no redraw.
        if (stat == CHAR_STAT_SKILL_POINTS)
            Show();
    }
    void Note(unsigned msg, const uint32_t* record, unsigned bytes) {
        if (msg == UI_MSG_ITEM_PLACED || msg == UI_MSG_ITEM_LEFT) {
            // {owner, item, bag slot, slot}: only the basic bags pay.
            if (bytes < 16 || !ItemCliIsBasicBagSlot(record[2]))
                return;
            // The cache is updated first and the page redrawn only if it reports a change, so
            // items that are no material cost nothing more.
            if (msg == UI_MSG_ITEM_PLACED ? VnElementCacheAddItem(record[1]) : VnElementCacheRemoveItem(record[1]))
                Show();
        } else if (msg == UI_MSG_ITEM_CHANGED) {
            if (bytes >= 4 && VnElementCacheUpdateItem(record[0]))
                Show();
        } else if (msg == UI_MSG_ITEM_GOLD) {
            // Gold is read afresh in Show, so the record itself is not needed.
            Show();
        } else {
            m_transact.Note(m_frameId, msg, record, bytes);
        }
    }

private:
    // An offered item the crafter cannot say how it is made has no row.
    void Add(uint32_t item) {
        Offered offered = {item, 0, {}};
        // Fills in the formula and the multiplier that Show and Craft later rely on; an item
        // without them is never added, so neither has to test for it.
        if (!ItemCliGetFormula(item, &offered.formula, &offered.multiplier)) {
            LogPrintf(LOG_WARNING, "Vendor: crafter's item %u left out: no formula", item);
            return;
        }
        const VnItemRowCreate row = {item, 1, offered.formula.gold};
        const VnItemRowCreate* param = &row;
        // The id follows m_items.size(), so an item left out leaves no hole in the row numbers and
        // a click maps straight to its entry.
        if (FrameCreate(m_frameId, 0, CHILD_ROW_FIRST + (unsigned)m_items.size(), VnItemRowProc, (uintptr_t)param))
            m_items.push_back(offered);
    }
    void Select(unsigned index) {
        VnItemRowsSelect(m_frameId, CHILD_ROW_FIRST, (unsigned)m_items.size(), index);
        // Any index out of range becomes the one value that means no selection, which Show and
        // Craft test for.
        m_selected = index < m_items.size() ? index : ~0u;
        FrameShow(FrameGetChild(m_frameId, CHILD_NAME), m_selected != ~0u);
        FrameShow(FrameGetChild(m_frameId, CHILD_COST), m_selected != ~0u);
        if (m_selected != ~0u)
            if (const wchar_t* name = ItemCliGetName(m_items[m_selected].item))
                CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_NAME), name);
        if (m_selected != ~0u)
            LogPrintf(LOG_INFO, "Vendor: crafter's item %u chosen", m_items[m_selected].item);
        Show();
    }
    // The chosen item's cost for one, and whether the player can pay for it.
    void Show() {
        // With nothing chosen there is no entry to read, and the cost text is already hidden by
        // Select.
        if (m_selected == ~0u) {
            FrameEnable(FrameGetChild(m_frameId, CHILD_CRAFT), false);
            return;
        }
        const Offered& o = m_items[m_selected];
        // part is reused for each cost in turn, which works because AppendNeed has added the text
        // to cost before the next one is encoded.
        TArray<wchar_t> cost, part;
        const TextParam gold[] = {{TEXT_PARAM_NUM1, o.formula.gold}, {}};
        // Gold is listed even when it is zero, so the separators below always have something in
        // front of them.
        AppendNeed(&cost, TextBufferEncodeParams(&part, TEXT_GOLD, gold), o.formula.gold, ItemCliGetGold());
        if (o.formula.skillPoints) {
            TextBufferAppendId(&cost, TEXT_SEPARATOR);
            AppendNeed(&cost, Amount(&part, o.formula.skillPoints, TextEncodeId(TEXT_POINTS)), o.formula.skillPoints,
                       CharCliStatGet(CHAR_STAT_SKILL_POINTS));
        }
        for (unsigned i = 0; i < o.formula.elementCount; ++i) {
            const uint32_t element = o.formula.elements[i].element;
            TextBufferAppendId(&cost, TEXT_SEPARATOR);
            // A count of 10 with a multiplier of 5 needs 50; this must match the cost used by
            // VnCraftGetMax and VnCraftGatherStacks, or the text and the request would disagree.
            const uint32_t needed = o.formula.elements[i].count * o.multiplier;
            AppendNeed(&cost, Amount(&part, needed, ElementName(element)), needed, VnElementCacheGetCount(element));
        }
        TArray<wchar_t> shown;
        // The finished line becomes one segment of the cost sentence, so cost has to live until
        // the encoding is done.
        const TextParam nested[] = {{TEXT_PARAM_SEGMENT1, 0, cost.Ptr()}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_COST), TextBufferEncodeParams(&shown, TEXT_COST, nested));
        const uint32_t max = VnCraftGetMax(o.formula, o.multiplier, ItemCliGetData(o.item).flags);
        // Only zero or not matters here, since Craft makes one at a time.
        FrameEnable(FrameGetChild(m_frameId, CHILD_CRAFT), max != 0);
    }
    void Craft() {
        ASSERT_TEXT(m_selected != ~0u, "itemId");
        const Offered& o = m_items[m_selected];
        const uint32_t quantity = 1;
        std::vector<uint32_t> give;
        // Fails when the materials lie in more stacks than one request may carry. The list is
        // still filled then, which gives the log its count.
        if (!VnCraftGatherStacks(o.formula, o.multiplier, quantity, &give)) {
            // The box shares its child id with the one given to m_transact, so an earlier box is
            // removed before a new one takes the id.
            if (const FrameId old = FrameGetChild(m_frameId, CHILD_BOX))
                FrameDestroy(old);
            UiMsgBoxCreate(m_frameId, CHILD_BOX, TextEncodeId(TEXT_TOO_MANY), false, false);
            LogPrintf(LOG_INFO, "Vendor: craft of item %u needs %u stacks", o.item, (unsigned)give.size());
            return;
        }
        const uint32_t gold = quantity * o.formula.gold;
        LogPrintf(LOG_INFO, "Vendor: craft item %u x%u from %u stacks for %u", o.item, quantity, (unsigned)give.size(),
                  gold);
        // The given stacks go without quantities, unlike the collector's, and skill points are not
        // part of the request.
        CharCliRequestTransact(CHAR_TRANSACTION_CRAFT, gold, (unsigned)give.size(), give.data(), nullptr, 0, 1, &o.item,
                               &quantity);
        m_transact.Issued();
    }

    // Indexed by row, in the order the rows were created.
    std::vector<Offered> m_items;
    unsigned m_selected = ~0u;
    CVnTransact m_transact{CHAR_TRANSACTION_CRAFT, CHILD_BOX, SOUND_CRAFTED};
};

}  // namespace

int VnCraftProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: return 0;
    // Here p1 is the stat number itself, not a pointer to a record, so this message must not go
    // through Note.
    case UI_MSG_STAT_CHANGED: UiCtlInstance::Ptr<CVnCraft>(*hdr)->StatChanged((uintptr_t)p1); return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
    case UI_MSG_ITEM_GOLD:
    case UI_MSG_ITEM_PLACED:
    case UI_MSG_ITEM_LEFT:
    case UI_MSG_ITEM_CHANGED:
        UiCtlInstance::Ptr<CVnCraft>(*hdr)->Note(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnCraft>(hdr, p1, p2);
}
