// The multi-column list: columns, rows and the selection, scrolling by keys,
// wheel and bar, the header, and its notifications.
#include <string>

#include "engine/controls/ctllist.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/tests/ctltest.h"

namespace {

const float LIST_HEIGHT = 100;

class List : public ControlTest {
protected:
    FrameId MakeList(unsigned style, unsigned columns = 1, const float widths[] = nullptr,
                     const CtlListItemMsg* header = nullptr) {
        const CtlListCreate create = {columns, widths, header};
        return Make(CtlListProc, {10, 10}, {200, LIST_HEIGHT}, style | CTL_STYLE_TABSTOP, (uintptr_t)&create);
    }
    // A row of one text item, "r<n>" decoded as "[r<n>]".
    void AddRows(FrameId list, unsigned count, unsigned first = 0) {
        for (unsigned i = 0; i < count; ++i)
            AddRow(list, std::wstring(L"r") + std::to_wstring(first + i));
        DeliverDecodes();
    }
    static void AddRow(FrameId list, const std::wstring& text, unsigned flags = 0, unsigned index = (unsigned)-1) {
        CtlListItemMsg item = {};
        item.fieldMask = CTL_LIST_FIELD_TEXT | CTL_LIST_FIELD_FLAGS;
        item.text = const_cast<wchar_t*>(text.c_str());
        item.flags = flags;
        if (index != (unsigned)-1) {
            item.fieldMask |= CTL_LIST_FIELD_INDEX;
            item.index = index;
        }
        CtlListAddRow(list, &item);
    }
    // The row under a point of the list's coordinates (y from its upper edge).
    static int RowAt(FrameId list, float fromTop, float x = 5) {
        return CtlListHitTestPoint(list, {x, LIST_HEIGHT - fromTop}).row;
    }
    static FrameVec2 RootAt(FrameId list, float fromTop) {
        const FrameRect r = RectOf(list);
        return {r.x0 + 5, r.y1 - fromTop};
    }
    static std::wstring Text(FrameId list, int row) {
        wchar_t buffer[32] = L"?";
        CtlListItemMsg get = {};
        get.fieldMask = CTL_LIST_FIELD_TEXT;
        get.index = (unsigned)row;
        get.textCapacity = 32;
        get.text = buffer;
        FrameSendMsg(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
        return buffer;
    }
    float Line(FrameId list) const { return FrameGetFontHeight(list); }
    unsigned Fits(FrameId list) const { return (unsigned)((LIST_HEIGHT + 0.25f) / Line(list)); }
};

}  // namespace

// Three columns given {0.5, 0.3} take 0.5, 0.3 and the rest, 0.2, of the width.
TEST_F(List, TheLastColumnTakesTheRestOfTheWidth) {
    const float widths[] = {0.5f, 0.3f};
    const FrameId list = MakeList(0, 3, widths);
    CtlListItemMsg items[3] = {};
    CtlListAddRow(list, items);
    Render();
    const struct {
        float x;
        int column;
    } cases[] = {{5, 0}, {99, 0}, {101, 1}, {159, 1}, {161, 2}, {199, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CtlListHitTestPoint(list, {c.x, LIST_HEIGHT - 1}).column, c.column) << c.x;
    const float tooWide[] = {0.7f, 0.5f};
    EXPECT_DEATH(MakeList(0, 3, tooWide), "colWidth <= remainingWidth");
}

// An item without text is a separator: 3 high, a black line one unit high.
TEST_F(List, AnItemWithoutTextIsAOnePixelLine) {
    const FrameId list = MakeList(0);
    CtlListItemMsg item = {};
    CtlListAddRow(list, &item);
    AddRows(list, 1);
    Render();
    EXPECT_EQ(RowAt(list, 1), 0);
    EXPECT_EQ(RowAt(list, 4), 1) << "the separator row is 3 high";
    const std::vector<HGrModel> models = Layer(list, FRAME_LAYER_TEXT);
    ASSERT_FALSE(models.empty());
    float low = 1e9f, high = -1e9f;
    for (const FrameModelVertex& v : Vertices(models[0])) {
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 2);
}

TEST_F(List, TheSelectionFollowsInsertsAndRemovals) {
    const FrameId list = MakeList(0);
    AddRows(list, 4);
    CtlListSelect(list, 3);
    AddRow(list, L"above", 0, 1);
    DeliverDecodes();
    EXPECT_EQ(CtlListGetSelection(list), 4);
    EXPECT_EQ(Count(list, CTL_LIST_NOTIFY_SELECTION), 0u) << "an insert above moves it silently";
    FrameSendMsg(list, CTL_LIST_MSG_REMOVE_ROW, (void*)(intptr_t)-1, nullptr);
    EXPECT_EQ(CtlListGetSelection(list), 3) << "the removed last row: the new last row";
    EXPECT_EQ(Params(list, CTL_LIST_NOTIFY_SELECTION), (std::vector<uintptr_t>{3}));
    EXPECT_EQ(Params(list, CTL_LIST_NOTIFY_ROW_FREED), (std::vector<uintptr_t>{4}));
    // A disabled row is passed over.
    AddRow(list, L"disabled", CTL_LIST_ITEM_DISABLED, 2);
    CtlListSelect(list, 4);
    FrameSendMsg(list, CTL_LIST_MSG_REMOVE_ROW, (void*)(intptr_t)4, nullptr);
    EXPECT_EQ(CtlListGetSelection(list), 3);
    FrameSendMsg(list, CTL_LIST_MSG_REMOVE_ROW, (void*)(intptr_t)3, nullptr);
    EXPECT_EQ(CtlListGetSelection(list), 1) << "back past the disabled row";
}

TEST_F(List, TextIsEmptyUntilDecoded) {
    const FrameId list = MakeList(0);
    AddRow(list, L"k");
    EXPECT_EQ(Text(list, 0), L"");
    DeliverDecodes();
    EXPECT_EQ(Text(list, 0), L"[k]");
    CtlListItemMsg find = {};
    find.fieldMask = CTL_LIST_FIELD_TEXT;
    find.text = const_cast<wchar_t*>(L"k");
    FrameSendMsg(list, CTL_LIST_MSG_FIND, &find, nullptr);
    EXPECT_EQ(find.index, 0u);
}

// The header stays: clear keeps it, and with three rows that fit the bar's
// page is 3 and its range {0, 2}.
TEST_F(List, TheHeaderStaysAndCountsNoDataRow) {
    CtlListItemMsg header = {};
    header.fieldMask = CTL_LIST_FIELD_TEXT;
    header.text = const_cast<wchar_t*>(L"name");
    const FrameId list = MakeList(CTL_LIST_STYLE_HEADER, 1, nullptr, &header);
    AddRows(list, 3);
    Render();
    const FrameId bar = FrameGetChild(list, CTL_LIST_SCROLL_BAR);
    EXPECT_EQ(CtlSendMsg72Out(bar), 3u);
    const CtlScrollRange range = CtlScrollGetRange(bar);
    EXPECT_EQ(range.min, 0);
    EXPECT_EQ(range.max, 2);
    EXPECT_FALSE(FrameIsShown(bar));
    FrameSendMsg(list, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
    EXPECT_EQ(CtlListGetCount(list), 1u);
    EXPECT_EQ(Text(list, 0), L"[name]");
}

// Selecting below the view scrolls it to be the last row shown; keys walk and
// stop at the ends, notifying each time.
TEST_F(List, SelectionScrollsIntoViewAndKeysStopAtTheEnds) {
    const FrameId list = MakeList(0);
    AddRows(list, 40);
    Render();
    const unsigned fits = Fits(list);
    CtlListSelect(list, 20);
    Render();
    EXPECT_EQ(CtlListGetTop(list), 20 - fits + 1);
    FrameSetFocus(list);
    Key(31);
    EXPECT_EQ(CtlListGetSelection(list), 19);
    CtlListSelect(list, 39);
    Render();
    g_notified.clear();
    Key(28);
    EXPECT_EQ(CtlListGetSelection(list), 39);
    EXPECT_EQ(Params(list, CTL_LIST_NOTIFY_SELECTION), (std::vector<uintptr_t>{39}));
}

// With a header, top counts data rows and the selection is a row index: a
// selection just above the view scrolls it into view, and one just below
// becomes the last row shown.
TEST_F(List, UnderAHeaderTheSelectionAboveTheViewComesIntoView) {
    CtlListItemMsg header = {};
    const FrameId list = MakeList(CTL_LIST_STYLE_HEADER, 1, nullptr, &header);
    AddRows(list, 40);
    Render();
    const float line = Line(list);
    const unsigned fits = (unsigned)((LIST_HEIGHT + 0.25f - 3) / line);  // data rows under a 3-high header
    CtlListSetTop(list, 10);  // data rows from 10: row indices from 11
    Render();
    EXPECT_EQ(RowAt(list, 3 + 0.5f * line), 11);
    CtlListSelect(list, 10);
    Render();
    EXPECT_EQ(CtlListGetTop(list), 9u);
    EXPECT_EQ(RowAt(list, 3 + 0.5f * line), 10) << "the selected row shows under the header";
    const int below = (int)(10 + fits);  // the first row under the view
    CtlListSelect(list, below);
    Render();
    EXPECT_EQ(RowAt(list, 3 + (float)(fits - 1) * line + 0.5f * line), below) << "the last row in view";
}

// From the bottom: top sits on the lower edge; a wheel notch towards the user
// (an amount below 1) moves top down by one, which here is upwards.
TEST_F(List, FromTheBottomRowsStackUpwards) {
    const FrameId list = MakeList(CTL_LIST_STYLE_ORIGIN_BOTTOM);
    AddRows(list, 40);
    Render();
    CtlListSetTop(list, 5);
    Render();
    EXPECT_EQ(CtlListHitTestPoint(list, {5, 1}).row, 5);
    MoveTo(CentreOf(list));
    FrameMouseOnWheel(Mouse(CentreOf(list), (unsigned)-120));
    EXPECT_EQ(CtlListGetTop(list), 4u);
    FrameMouseOnWheel(Mouse(CentreOf(list), 120));
    EXPECT_EQ(CtlListGetTop(list), 5u);
}

// A press selects and notifies the press; a double click notifies 6; the
// release activates the selection.
TEST_F(List, PressesSelectAndReleasesActivate) {
    const FrameId list = MakeList(0);
    AddRows(list, 5);
    Render();
    const float line = Line(list);
    Click(RootAt(list, 1.5f * line));
    EXPECT_EQ(CtlListGetSelection(list), 1);
    EXPECT_EQ(Codes(list), (std::vector<unsigned>{CTL_LIST_NOTIFY_HOVER_ENTER, CTL_LIST_NOTIFY_SELECTION,
                                                  CTL_LIST_NOTIFY_PRESS, CTL_LIST_NOTIFY_ACTIVATE}));
    g_notified.clear();
    MoveTo(RootAt(list, 2.5f * line));
    FrameMouseOnMove(Mouse(RootAt(list, 3.5f * line)));
    EXPECT_EQ(Codes(list), (std::vector<unsigned>{CTL_LIST_NOTIFY_HOVER_LEAVE, CTL_LIST_NOTIFY_HOVER_ENTER,
                                                  CTL_LIST_NOTIFY_HOVER_LEAVE, CTL_LIST_NOTIFY_HOVER_ENTER}));
}

// Owner drawn: the parent measures (11) and draws (9) each item, once while
// it stays in view.
TEST_F(List, TheParentDrawsAndMeasuresOwnerDrawnItems) {
    const FrameId list = MakeList(CTL_LIST_STYLE_OWNER_DRAW);
    unsigned measured = 0, drawn = 0;
    g_onNotify = [&](const FrameMsgNotify& n) {
        if (n.notifyId == CTL_LIST_NOTIFY_MEASURE_ITEM) {
            ++measured;
            *((const CtlListNotifyMeasure*)n.notifyParam)->size = {50, 20};
        } else if (n.notifyId == CTL_LIST_NOTIFY_DRAW_ITEM) {
            ++drawn;
            const CtlListNotifyDraw* draw = (const CtlListNotifyDraw*)n.notifyParam;
            EXPECT_EQ(draw->cell.y1, 20);
            draw->models->Add(DrawTestWhiteQuad(draw->cell));
        }
    };
    AddRows(list, 10);
    Render();
    EXPECT_EQ(drawn, 5u) << "five rows of 20 in 100";
    EXPECT_EQ(Layer(list, FRAME_LAYER_TEXT).size(), 5u);
    EXPECT_EQ(RowAt(list, 30), 1);
    const unsigned before = measured;
    FrameInvalidateContent(list);
    Render();
    EXPECT_EQ(drawn, 5u) << "the kept models are shown again";
    EXPECT_EQ(measured, before);
    EXPECT_EQ(Layer(list, FRAME_LAYER_TEXT).size(), 5u);
    CtlListSetTop(list, 1);
    Render();
    EXPECT_EQ(drawn, 6u) << "only the row that came into view";
}

TEST_F(List, MovedRowsTakeTheSelectionAlongAndItemsKeepTheirFields) {
    const FrameId list = MakeList(0);
    AddRows(list, 5);
    CtlListSelect(list, 1);
    const CtlListMove down = {1, 3};
    FrameSendMsg(list, CTL_LIST_MSG_MOVE_ROW, (void*)&down, nullptr);
    EXPECT_EQ(CtlListGetSelection(list), 3);
    EXPECT_EQ(Text(list, 3), L"[r1]");
    const CtlListMove up = {4, 0};
    FrameSendMsg(list, CTL_LIST_MSG_MOVE_ROW, (void*)&up, nullptr);
    EXPECT_EQ(CtlListGetSelection(list), 4) << "a row moved from below to above shifts it down";

    unsigned images[2] = {7, 9};
    uint32_t data = 0xC0FFEE;
    CtlListItemMsg set = {};
    set.fieldMask = CTL_LIST_FIELD_USER | CTL_LIST_FIELD_FLAGS;
    set.index = 2;
    set.user = 42;
    set.flags = CTL_LIST_ITEM_DISABLED;
    FrameSendMsg(list, CTL_LIST_MSG_SET_ITEM, &set, nullptr);
    CtlListItemMsg get = {};
    get.fieldMask = CTL_LIST_FIELD_USER | CTL_LIST_FIELD_FLAGS | CTL_LIST_FIELD_IMAGES | CTL_LIST_FIELD_DATA;
    get.index = 2;
    get.imageCount = 2;
    get.images = images;
    get.dataBytes = 4;
    get.data = &data;
    FrameSendMsg(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
    EXPECT_EQ(get.user, 42u);
    EXPECT_EQ(get.flags, CTL_LIST_ITEM_DISABLED);
    EXPECT_EQ(get.imageCount, 0u) << "the item has no images";
    EXPECT_EQ(data, 0xC0FFEEu) << "nor data";
    CtlListItemMsg find = {};
    find.fieldMask = CTL_LIST_FIELD_USER;
    find.user = 42;
    FrameSendMsg(list, CTL_LIST_MSG_FIND, &find, nullptr);
    EXPECT_EQ(find.index, 2u);
    CtlListSelect(list, 2);
    EXPECT_EQ(CtlListGetSelection(list), -1) << "a disabled row cannot be selected";
    get.index = 99;
    FrameSendMsg(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
    EXPECT_EQ(get.index, (unsigned)-1) << "a missing row";
}

// The scroll bar's requests move top: a line, a page, a position.
TEST_F(List, TheScrollBarMovesTop) {
    const FrameId list = MakeList(0);
    AddRows(list, 100);
    Render();
    const FrameId bar = FrameGetChild(list, CTL_LIST_SCROLL_BAR);
    EXPECT_TRUE(FrameIsShown(bar));
    const unsigned fits = Fits(list);
    FrameNotify(bar, CTL_SCROLL_NOTIFY_LINE_FORWARD, 0, nullptr);
    EXPECT_EQ(CtlListGetTop(list), 1u);
    Render();
    FrameNotify(bar, CTL_SCROLL_NOTIFY_PAGE_FORWARD, 0, nullptr);
    EXPECT_EQ(CtlListGetTop(list), fits);
    FrameNotify(bar, CTL_SCROLL_NOTIFY_POSITION, 1000, nullptr);
    EXPECT_EQ(CtlListGetTop(list), 100 - fits) << "clamped to the last page";
    int position = -1;
    FrameSendMsg(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
    EXPECT_EQ(position, (int)(100 - fits));
}

// Images stand in font-height squares along the cell's top line, the text
// after them; those that would pass the cell's right edge are left out.
TEST_F(List, ImagesPrecedeTheTextInSquaresOfOneLine) {
    const FrameImageLayer argb = {GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0};
    HFrameImageList images = FrameImageListCreateEmpty(argb, {16, 16});
    HGrTexture source = GrTextureCreateSolid(0xFFFF0000);
    const unsigned index = FrameImageListAddImage(images, source, {0, 0}, 0);
    HandleClose(HandleToRec(source));
    const FrameId list = MakeList(0);
    FrameSendMsg(list, CTL_LIST_MSG_SET_IMAGES, images, nullptr);
    HandleClose(HandleToRec(images));  // the list keeps its own
    FrameTextSetModelBuilder(ColourKeepingTextBuilder);
    g_textColours.clear();
    const float line = Line(list);
    const unsigned fit = (unsigned)(200 / line);
    for (const unsigned count : {2u, fit + 3}) {
        std::vector<unsigned> indices(count, index);
        CtlListItemMsg item = {};
        item.fieldMask = CTL_LIST_FIELD_TEXT | CTL_LIST_FIELD_IMAGES;
        item.text = const_cast<wchar_t*>(L"x");
        item.imageCount = count;
        item.images = indices.data();
        CtlListAddRow(list, &item);
    }
    DeliverDecodes();
    Render();
    const std::vector<HGrModel> models = Layer(list, FRAME_LAYER_TEXT);
    // Row 0: 2 images; row 1: the squares that fit.
    EXPECT_EQ(models.size() - g_textColours.size(), 2 + fit);
    EXPECT_GE(g_textColours.size(), 1u);
    FrameTextSetModelBuilder(nullptr);
}
