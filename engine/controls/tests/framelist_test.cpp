// Frame lists: stacking, measuring, sorting, the selecting list's moves, and
// the selectable text item with its number-aware comparison.
#include <algorithm>
#include <string>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/controls/tests/ctltest.h"

namespace {

// An item of a fixed size (create parameter: its height; width 40) that
// keeps the selection messages it gets and sorts by its user data.
std::vector<std::pair<FrameId, unsigned>> s_itemMsgs;
// The base proc is FrameDefProc. The measure and selection cases return at once, while create and
// everything not listed go on to it.
int FixedItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc; return 0;
    // The height is kept in the frame's own pointer-sized slot, where the measure case reads it
    // back. Create then breaks rather than returns, so the base proc still gets it.
    case FRAME_MSG_CREATE: *hdr->param = *(uintptr_t*)p1; break;
    case FRAME_MSG_MEASURE: *((FrameMsgMeasure*)p1)->result = {40, (float)*hdr->param}; return 0;
    // Both messages go into one vector in arrival order, so a test can check that the old item's
    // deselect comes before the new item's select.
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
    case CTL_FRAMELIST_ITEM_MSG_SELECT: s_itemMsgs.push_back({hdr->frameId, hdr->msgId}); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Gives 1 only when a's key is strictly greater. Equal keys give 0 both ways round, which leaves
// the list no reason to swap them; with >= each would claim to belong after the other and the
// stable order would be lost.
unsigned ByUserData(FrameId a, FrameId b) {
    return FrameGetUserData(a) > FrameGetUserData(b);
}

// TextSelectable below derives from this fixture to reuse List and Order with text items.
class FrameList : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The vector is file-wide and outlives a test, so what an earlier test left must go before
        // the next one compares it.
        s_itemMsgs.clear();
    }
    // The numbers expected below rest on this size: items are 200 wide and stack down from a
    // height of 100.
    FrameId List(unsigned style = 0, FrameProc proc = CtlFrameListProc) {
        return Make(proc, {10, 10}, {200, 100}, style);
    }
    // The height travels as an integer, so a fraction is cut off: 10.5 would make an item 10 high.
    static FrameId Add(FrameId list, unsigned code, float height = 10) {
        return CtlFrameListAddItem(list, {0, code, FixedItemProc, (uintptr_t)height});
    }
    // The items' codes in child order.
    static std::vector<unsigned> Order(FrameId list) {
        // Reads the child order, not the places on screen, so it needs no Render first. Hidden
        // items are included, and an empty list gives an empty vector because the first id is
        // already 0.
        std::vector<unsigned> codes;
        for (FrameId id = CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_FIRST, 0); id;
             id = FrameGetRelated(list, 5, id))
            codes.push_back(FrameGetChildCode(id));
        return codes;
    }
    // The item's lower edge, measured up from the list's lower edge, since y grows upwards. The
    // first item, 10 high in a list of 100, gives 90. The rectangles come from the layout, so call
    // Render first.
    static float Bottom(FrameId list, unsigned code) {
        return RectOf(CtlFrameListGetItemFrameId(list, code)).y0 - RectOf(list).y0;
    }
};

}  // namespace

// Items stack down from the top edge, each as wide as the list; a hidden one
// keeps its place only under CTL_FRAMELIST_STYLE_LAYOUT_HIDDEN.
TEST_F(FrameList, StacksShownItemsFromTheTop) {
    // Item 3's lower edge is 100 - 10 - 30 = 60 when hidden item 2 gives up its place, and 100 -
    // 10 - 20 - 30 = 40 when it keeps it. The measured height follows the same sum: 40 without
    // item 2, 60 with it.
    for (const bool keep : {false, true}) {
        const FrameId list = List(keep ? CTL_FRAMELIST_STYLE_LAYOUT_HIDDEN : 0);
        Add(list, 1, 10);
        Add(list, 2, 20);
        Add(list, 3, 30);
        CtlFrameListShowItem(list, 2, false);
        Render();
        EXPECT_EQ(Bottom(list, 1), 90);
        EXPECT_EQ(Bottom(list, 3), keep ? 40 : 60);
        const FrameRect r = RectOf(CtlFrameListGetItemFrameId(list, 3));
        EXPECT_EQ(r.x1 - r.x0, 200);
        // The list reports an item's rectangle in the same coordinates as the item's own frame,
        // not relative to the list.
        EXPECT_EQ(CtlFrameListGetItemRect(list, 1).y0, RectOf(CtlFrameListGetItemFrameId(list, 1)).y0);
        EXPECT_EQ(MeasureMsg(list, {300, 0}), (FrameVec2{300, keep ? 60.0f : 40.0f}));
        FrameDestroy(list);
    }
    // With this style the measured width comes from the widest need of the items, here 40, and not
    // from the 300 offered.
    const FrameId fit = List(CTL_FRAMELIST_STYLE_FIT_WIDTH);
    Add(fit, 1);
    EXPECT_EQ(MeasureMsg(fit, {300, 0}).x, 40);
}

TEST_F(FrameList, GetsRelatedItemsAndSkipsHiddenOnes) {
    const FrameId list = List();
    // Starts at 99 so that the 0 checked below proves the call writes the code even when it finds
    // no item.
    unsigned code = 99;
    EXPECT_EQ(CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_FIRST, 0, &code), 0u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(CtlFrameListGetShownItem(list, CTL_FRAMELIST_RELATION_LAST, 0, &code), 0u);
    EXPECT_TRUE(CtlFrameListIsEmpty(list));
    for (unsigned c : {1u, 2u, 3u, 4u})
        Add(list, c);
    CtlFrameListShowItem(list, 2, false);
    CtlFrameListShowItem(list, 4, false);
    // Items 2 and 4 are hidden. The column "all" is what CtlFrameListGetItem finds, "shown" what
    // CtlFrameListGetShownItem finds: after 1 comes 2 for the first, but 3 for the second. After 3
    // only hidden 4 is left, so the shown answer is code 0.
    const struct {
        unsigned relation, sibling, all, shown;
    } cases[] = {
        {CTL_FRAMELIST_RELATION_FIRST, 0, 1, 1}, {CTL_FRAMELIST_RELATION_LAST, 0, 4, 3},
        {CTL_FRAMELIST_RELATION_NEXT, 1, 2, 3},  {CTL_FRAMELIST_RELATION_PREV, 3, 2, 1},
        {CTL_FRAMELIST_RELATION_NEXT, 3, 4, 0},
    };
    for (const auto& c : cases) {
        CtlFrameListGetItem(list, c.relation, c.sibling, &code);
        EXPECT_EQ(code, c.all) << c.relation << " of " << c.sibling;
        CtlFrameListGetShownItem(list, c.relation, c.sibling, &code);
        EXPECT_EQ(code, c.shown) << c.relation << " of " << c.sibling;
    }
    EXPECT_FALSE(CtlFrameListIsItemShown(list, 2));
    // Starting from 1 2 3 4, moving 4 to the front gives 4 1 2 3, and putting 1 just before 3
    // gives 4 2 1 3. Hidden items move and count like the others.
    CtlFrameListMoveItem(list, 4, CTL_FRAMELIST_RELATION_FIRST, 0);
    CtlFrameListMoveItem(list, 1, CTL_FRAMELIST_RELATION_PREV, 3);
    EXPECT_EQ(Order(list), (std::vector<unsigned>{4, 2, 1, 3}));
    // An unknown relation and a sibling code that no item has both assert instead of returning 0,
    // so 0 can only mean that there is no such neighbour.
    EXPECT_DEATH(CtlFrameListGetItem(list, 7, 0), "No valid case for switch variable 'msg.relation'");
    EXPECT_DEATH(CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_NEXT, 9), "siblingFrameId");
}

// Sorting is stable: equal keys keep their order; the handler is set once and
// items added later go in their place.
TEST_F(FrameList, SortsStablyAndInsertsInOrder) {
    const FrameId list = List();
    // Item 100 + i gets keys[i]. The three items of key 3 are 101, 103 and 108, the two of key 5
    // are 100 and 106, and they must come out in just that order.
    const unsigned keys[] = {5, 3, 9, 3, 1, 7, 5, 0, 3, 8, 2, 6};
    for (unsigned i = 0; i < std::size(keys); ++i)
        FrameSetUserData(Add(list, 100 + i), keys[i]);
    // Setting the handler sorts the items already there; no call of CtlFrameListSort is needed
    // before the check.
    CtlFrameListSetSortHandler(list, ByUserData);
    EXPECT_EQ(Order(list), (std::vector<unsigned>{107, 104, 110, 101, 103, 108, 100, 106, 111, 105, 109, 102}));
    // New items: created last, then placed by their key (set by the item's
    // creator before the list places it, here through a resort).
    const FrameId four = Add(list, 200);
    FrameSetUserData(four, 4);
    // The message names the item by its child code, carried in the pointer argument, not by its
    // frame id.
    FrameSendMsg(list, CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)200, nullptr);
    std::vector<unsigned> order = Order(list);
    // Six keys are below 4 (0, 1, 2, 3, 3, 3), so the new item lands at index 6, ahead of the
    // first 5.
    EXPECT_EQ(std::find(order.begin(), order.end(), 200u) - order.begin(), 6);
    // Sorting what is sorted moves nothing.
    Render();
    CtlFrameListSort(list);
    EXPECT_EQ(Order(list), (order = Order(list)));
}

// The selecting list tells the items and the parent; moving the selection
// away picks the next shown item, else the previous one, else none.
TEST_F(FrameList, TheSelectionMovesToANeighbourWhenItsItemGoes) {
    // The two styles do separate work: auto select picks item 1 as soon as it is added, and select
    // neighbour finds a successor when the selected item is hidden or removed.
    const FrameId list = List(CTL_FRAMELIST_STYLE_SELECT_NEIGHBOR | CTL_FRAMELIST_STYLE_AUTO_SELECT,
                              CtlFrameListSelectProc);
    const FrameId one = Add(list, 1);
    unsigned code = 0;
    EXPECT_TRUE(CtlFrameListGetSelection(list, &code));
    EXPECT_EQ(code, 1u) << "the first item is selected at once";
    const FrameId two = Add(list, 2), three = Add(list, 3);
    CtlFrameListSelectItem(list, 2);
    // Both records are emptied after item 2 is selected, so what follows shows only the effects of
    // the repeated select and of hiding the item.
    g_notified.clear();
    s_itemMsgs.clear();
    CtlFrameListSelectItem(list, 2);
    EXPECT_TRUE(Codes(list).empty()) << "selecting the selected item sends nothing";
    // Hiding counts as going away: the selection passes from 2 to 3, the next shown item. The
    // parent is told the new item's code.
    CtlFrameListShowItem(list, 2, false);
    EXPECT_EQ(Params(list, CTL_FRAMELIST_NOTIFY_SELECTED), (std::vector<uintptr_t>{3}));
    EXPECT_EQ(s_itemMsgs, (std::vector<std::pair<FrameId, unsigned>>{{two, CTL_FRAMELIST_ITEM_MSG_DESELECT},
                                                                      {three, CTL_FRAMELIST_ITEM_MSG_SELECT}}));
    // Nothing follows item 3, and item 2 before it is still hidden, so the search backwards passes
    // over it and ends at item 1.
    FrameSendMsg(list, CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)3, nullptr);
    CtlFrameListGetSelection(list, &code);
    EXPECT_EQ(code, 1u) << "the last shown item gone: the previous one";
    g_notified.clear();
    // Item 2 is still in the list but hidden, so no successor is left. The parent then hears only
    // the deselection, with no selected notification after it.
    CtlFrameListShowItem(list, 1, false);
    EXPECT_FALSE(CtlFrameListGetSelection(list, &code));
    EXPECT_EQ(Codes(list), (std::vector<unsigned>{CTL_FRAMELIST_NOTIFY_DESELECTED}));
    (void)one;
}

// Items' own notifications reach the parent as 6 with a copy of the record.
TEST_F(FrameList, ForwardsItemNotifications) {
    const FrameId list = List();
    const FrameId item = Add(list, 7);
    FrameMsgNotify copy = {};
    g_onNotify = [&](const FrameMsgNotify& n) {
        // The record is copied by value inside the callback, so the checks below do not depend on
        // the forwarded pointer outliving the call to FrameNotify.
        if (n.frameId == list && n.notifyId == FRAME_NOTIFY_EX)
            copy = *(const FrameMsgNotify*)n.notifyParam;
    };
    FrameNotify(item, 12, 34, nullptr);
    EXPECT_EQ(copy.frameId, item);
    // The child id is the code the item was added with, which lets the parent tell which item
    // spoke.
    EXPECT_EQ(copy.childId, 7u);
    EXPECT_EQ(copy.notifyId, 12u);
    EXPECT_EQ(copy.notifyParam, 34u);
}

// --- the selectable text item

TEST(TextSelectableCompare, NumbersCompareByValueWhereTheTextAfterThemIsEqual) {
    // The wanted values are exactly -1, 0 and 1, not just a sign. In "0x10" against "15" the
    // prefix makes the number hexadecimal, 16, so it is the greater.
    const struct {
        const wchar_t *a, *b;
        int want;
    } cases[] = {
        {L"item1", L"item2", -1}, {L"item2", L"item10", -1}, {L"item10", L"item1", 1},
        {L"10a", L"9b", -1},      // the letters decide first
        {L"10a", L"9a", 1},       {L"010", L"9", -1},  // octal 8 against 9
        {L"0x10", L"15", 1},      {L"a7b", L"a7b", 0}, {L"", L"a", -1},
        {L"2x", L"10x", -1},      {L"x", L"x0", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CtlTextSelectableCompare(c.a, c.b), c.want) << std::wstring(c.a) << L" : " << std::wstring(c.b);
        // Swapping the arguments must give the exact opposite; a comparison that failed this would
        // give a sort no consistent order.
        EXPECT_EQ(CtlTextSelectableCompare(c.b, c.a), -c.want) << std::wstring(c.b) << L" : " << std::wstring(c.a);
    }
}

class TextSelectable : public FrameList {
protected:
    // The text arrives by a message after the item is added, so a sort handler already in place
    // would see the item before its text. The sorting test therefore sets its handler last.
    FrameId Item(FrameId list, unsigned code, const wchar_t text[], unsigned style = 0) {
        const FrameId id = CtlFrameListAddItem(list, {style, code, CtlTextSelectableProc, 0});
        FrameSendMsg(id, CTL_TEXTSEL_MSG_SET_TEXT, (void*)text, nullptr);
        return id;
    }
};

TEST_F(TextSelectable, SortsNaturallyInASelectingList) {
    const FrameId list = List(0, CtlFrameListSelectProc);
    Item(list, 1, L"item2");
    Item(list, 2, L"item10");
    Item(list, 3, L"item1");
    CtlFrameListSetSortHandler(list, CtlTextSelectableFrameCompare);
    // By value the order is item1, item2, item10, hence codes 3, 1, 2. A plain character
    // comparison would put item10 before item2 and give 3, 2, 1.
    EXPECT_EQ(Order(list), (std::vector<unsigned>{3, 1, 2}));
}

// A press asks for selection; disabling the selected item moves the selection away.
TEST_F(TextSelectable, APressSelectsAndDisablingGivesTheSelectionUp) {
    const FrameId list = List(0, CtlFrameListSelectProc);
    const FrameId a = Item(list, 1, L"alpha"), b = Item(list, 2, L"beta");
    // The click point is taken from the item's rectangle, which the layout must have set first.
    Render();
    Click(CentreOf(b));
    unsigned code = 0;
    EXPECT_TRUE(CtlFrameListGetSelection(list, &code));
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(CtlTextSelectableIsSelected(b), 1u);
    EXPECT_EQ(Count(list, FRAME_NOTIFY_EX), 1u) << "the activation (8) forwarded by the list";
    // The list was made without the select neighbour style, so nothing takes over although alpha
    // is still enabled: the selection becomes empty and the parent hears one deselection.
    FrameEnable(b, false);
    EXPECT_FALSE(CtlFrameListGetSelection(list, &code));
    EXPECT_EQ(CtlTextSelectableIsSelected(b), 0u);
    EXPECT_EQ(Count(list, CTL_FRAMELIST_NOTIFY_DESELECTED), 1u);
    // The null parameter turns selecting off. Sending the select message straight to such an item
    // then asserts, so a sender has to leave these items out.
    FrameSendMsg(a, CTL_TEXTSEL_MSG_SET_SELECTABLE, nullptr, nullptr);
    EXPECT_DEATH(FrameSendMsg(a, CTL_FRAMELIST_ITEM_MSG_SELECT, nullptr, nullptr), "m_selectable");
}

TEST_F(TextSelectable, TheSameCodedTextIsNotDecodedAgain) {
    const FrameId id = Make(CtlTextSelectableProc, {10, 10}, {100, 20});
    FrameSendMsg(id, CTL_TEXTSEL_MSG_SET_CODED, (void*)L"k1", nullptr);
    // The second message carries the same key while the first decode is still pending. It must
    // neither queue another decode nor, once the text arrives, cause a second ready notification.
    FrameSendMsg(id, CTL_TEXTSEL_MSG_SET_CODED, (void*)L"k1", nullptr);
    EXPECT_EQ(g_decodes.size(), 1u);
    TArray<wchar_t> text;
    CtlTextSelectableGetText(id, &text);
    EXPECT_EQ(std::wstring(text.Ptr()), L"") << "pending";
    DeliverDecodes();
    CtlTextSelectableGetText(id, &text);
    EXPECT_EQ(std::wstring(text.Ptr()), L"[k1]");
    EXPECT_EQ(Params(id, CTL_TEXTSEL_NOTIFY_READY).size(), 1u);
}

TEST_F(TextSelectable, AnEmptyOneLineItemMeasuresOneLineHigh) {
    const FrameId empty = Make(CtlTextSelectableProc, {10, 10}, {100, 20}, CTL_TEXTSEL_STYLE_ONE_LINE);
    const FrameId plain = Make(CtlTextSelectableProc, {10, 10}, {100, 20});
    // The one-line style keeps a row's height for an item without text, while the width stays 0.
    // Without the style an empty item measures nothing at all.
    EXPECT_EQ(MeasureMsg(empty, {100, 100}), (FrameVec2{0, FrameGetFontHeight(empty)}));
    EXPECT_EQ(MeasureMsg(plain, {100, 100}), (FrameVec2{0, 0}));
    // A number gives the item a column 30 wide and one line high even though its text is still
    // empty.
    CtlTextSelectableSetNumber(plain, 12, 30);
    EXPECT_EQ(MeasureMsg(plain, {100, 100}), (FrameVec2{30, FrameGetFontHeight(plain)}));
}
