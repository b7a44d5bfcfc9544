// The list controls drawn by the Direct3D 9 back-end under Wine and driven by
// real input through the game window: a list of 10,000 rows under a header
// (a click selects, the arrow keys walk, the wheel and the scroll bar's thumb
// scroll, a click on the header sorts), a drop-down list opened by a click,
// typed ahead and closed by Enter, a slider and a progress bar. The picture
// is kept beside this test as a PNG (by ImageMagick, when it is here).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/controls/ctldef.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/controls/tests/decodeasis.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "testpaths.h"

namespace {

const uint32_t BACKGROUND = 0x203040;
const uint32_t SELECTION = 0x2080E0;
const uint32_t PAGE_COLOURS[] = {0x805020, 0x208050};
const unsigned ROWS = 10000;

struct Ui {
    FrameId dialog, list, drop, slider, progress, upright, items, pages;
    bool descending;
};
Ui s_ui;
std::vector<std::pair<FrameId, unsigned>> s_notified;  // frame and code

void FillRows(FrameId list, bool descending) {
    wchar_t name[16], level[8];
    CtlListItemMsg row[2] = {};
    for (CtlListItemMsg& item : row)
        item.fieldMask = CTL_LIST_FIELD_TEXT;
    row[0].text = name;
    row[1].text = level;
    for (unsigned i = 0; i < ROWS; ++i) {
        const unsigned n = descending ? ROWS - i : i + 1;
        swprintf(name, 16, L"Row %05u", n);
        swprintf(level, 8, L"%u", n * 7919 % 100);
        CtlListAddRow(list, row);
    }
}

int DialogProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, BACKGROUND); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->notifyId < FRAME_NOTIFY_EX || n->notifyId == CTL_LIST_NOTIFY_HOVER_ENTER ||
            n->notifyId == CTL_LIST_NOTIFY_HOVER_LEAVE)
            break;
        s_notified.push_back({n->frameId, n->notifyId});
        // A press on the header sorts the rows the other way.
        if (n->frameId == s_ui.list && n->notifyId == CTL_LIST_NOTIFY_PRESS &&
            ((const CtlListNotifyPress*)n->notifyParam)->row == (int)CTL_LIST_INDEX_HEADER) {
            s_ui.descending = !s_ui.descending;
            FrameSendMsg(s_ui.list, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
            FillRows(s_ui.list, s_ui.descending);
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The list's selection bar in a colour of our own.
int SelectionBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameMsgFill* fill = (const FrameMsgFill*)p1;
    if (hdr->msgId == FRAME_MSG_FILL && fill->fill == CTL_LIST_FILL_SELECTION) {
        ScreenFill(hdr->frameId, fill->rect, SELECTION, fill->layer);
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// A page in a colour of its own (by its code).
int PageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc; return 0;
    case FRAME_MSG_BUILD_CONTENT:
        ScreenFace(hdr->frameId, p1, PAGE_COLOURS[FrameGetChildCode(hdr->frameId) & 1]);
        break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

FrameId Control(FrameProc proc, unsigned style, FrameVec2 at, FrameVec2 size, uintptr_t param = 0) {
    return ScreenControl(s_ui.dialog, proc, style, at, size, param);
}

void BuildLists() {
    FrameTextSetDecoder(&TEST_DECODE_AS_IS);
    s_ui = {};
    s_ui.dialog = FrameCreate(0, 0, 0, DialogProc, 0);
    FrameSetRect(s_ui.dialog, {20, 20}, {600, 440});
    static const float widths[] = {0.7f};
    CtlListItemMsg header[2] = {};
    header[0].fieldMask = header[1].fieldMask = CTL_LIST_FIELD_TEXT;
    header[0].text = const_cast<wchar_t*>(L"Name");
    header[1].text = const_cast<wchar_t*>(L"Level");
    const CtlListCreate create = {2, widths, header};
    s_ui.list = Control(CtlListProc, CTL_STYLE_TABSTOP | CTL_LIST_STYLE_HEADER, {20, 40}, {300, 360},
                        (uintptr_t)&create);
    FramePushClass(s_ui.list, SelectionBarProc, 0);
    FillRows(s_ui.list, false);

    s_ui.drop = Control(CtlDropListProc, CTL_STYLE_TABSTOP, {360, 380}, {200, 22});
    for (const wchar_t* fruit : {L"Apple", L"Banana", L"Blueberry", L"Cherry", L"Date"})
        CtlDropListAddItem(s_ui.drop, fruit, 0);
    static const CtlSliderRange range = {0, 10};
    s_ui.slider = Control(CtlSliderProc, 0, {360, 300}, {208, 16}, (uintptr_t)&range);
    CtlSliderSetValue(s_ui.slider, 7);
    s_ui.progress = Control(CtlProgressProc, CTL_PROGRESS_STYLE_AUTO_PERCENT, {360, 250}, {200, 24});
    FrameSendMsg(s_ui.progress, CTL_PROGRESS_MSG_SET_PERCENT, (void*)(uintptr_t)60, nullptr);
    s_ui.upright = Control(CtlProgressProc, CTL_PROGRESS_STYLE_AUTO_PERCENT, {570, 60}, {16, 160});
    FrameSendMsg(s_ui.upright, CTL_PROGRESS_MSG_SET_PERCENT, (void*)(uintptr_t)25, nullptr);

    // Three selectable texts in their natural order.
    s_ui.items = Control(CtlFrameListSelectProc, 0, {360, 150}, {190, 80});
    unsigned code = 0;
    for (const wchar_t* text : {L"item10", L"item2", L"item1"}) {
        const FrameId item = CtlFrameListAddItem(s_ui.items, {0, ++code, CtlTextSelectableProc, 0});
        FrameSendMsg(item, CTL_TEXTSEL_MSG_SET_TEXT, (void*)text, nullptr);
    }
    CtlFrameListSetSortHandler(s_ui.items, CtlTextSelectableFrameCompare);
    // Two pages under their tabs.
    s_ui.pages = Control(CtlPageProc, 0, {360, 40}, {190, 90});
    for (const uintptr_t page : {0u, 1u}) {
        const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)(page ? L"Two" : L"One"), 0, page,
                                                         (uintptr_t)PageProc, 0};
        CtlPageAddPage(s_ui.pages, record);
    }
}

void CloseLists() {
    FrameTextSetDecoder(nullptr);
    s_ui = {};
}

class ListScreen : public ScreenFixture {
protected:
    ListScreen() : ScreenFixture(BuildLists, CloseLists) {}
    void SetUp() override {
        s_notified.clear();
        ScreenFixture::SetUp();
    }

    // An arrow key, as the keyboard sends it (the extended key, not the keypad's).
    float Line() {
        TestInContext in(m_live);
        return FrameGetFontHeight(s_ui.list);
    }
    // The middle of a row of the list (the header is row 0) at x from its left edge.
    FrameVec2 RowPoint(unsigned shownRow, float x) {
        const FrameRect r = RectOf(s_ui.list);
        return {r.x0 + x, r.y1 - Line() * ((float)shownRow + 0.5f)};
    }
    unsigned Top() {
        TestInContext in(m_live);
        return CtlListGetTop(s_ui.list);
    }
    int Selection() {
        TestInContext in(m_live);
        return CtlListGetSelection(s_ui.list);
    }
    std::wstring RowText(unsigned row) {
        TestInContext in(m_live);
        wchar_t text[16] = L"?";
        CtlListItemMsg get = {};
        get.fieldMask = CTL_LIST_FIELD_TEXT;
        get.index = row;
        get.textCapacity = 16;
        get.text = text;
        FrameSendMsg(s_ui.list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
        return text;
    }
    unsigned Count(FrameId id, unsigned code) {
        unsigned n = 0;
        for (const auto& x : s_notified)
            n += x.first == id && x.second == code;
        return n;
    }
};

}  // namespace

TEST_F(ListScreen, TenThousandRowsAndADropDownAnswerRealInput) {
    Steps(3);
    const float line = Line();
    const ScreenShot first = Capture();
    ASSERT_TRUE(first.IsComplete());
    const FrameRect drop = RectOf(s_ui.drop);
    ExpectAt(first, {drop.x0 + 10, drop.y0 + 4}, CTL_DROPLIST_FIELD & 0xFFFFFF, "the closed field");
    ExpectAt(first, {drop.x1 - 18, drop.y0 + 4}, CTL_DROPLIST_ARROW & 0xFFFFFF, "the arrow square");
    // The slider of 0..10 at 7: the knob (8 wide) 140 units along the travel of 200.
    const FrameRect slider = RectOf(s_ui.slider);
    ExpectAt(first, {slider.x0 + 144, slider.y0 + 8}, CTL_SLIDER_KNOB_COLOR & 0xFFFFFF, "the knob");
    ExpectAt(first, {slider.x0 + 60, slider.y0 + 8}, CTL_SLIDER_TRACK_COLOR & 0xFFFFFF, "the track");
    ExpectAt(first, {slider.x0 + 60, slider.y0 + 2}, BACKGROUND, "beside the track");
    // The progress bars in the default colour of their layer: 60% from the
    // left, and upright 25% from the bottom.
    const uint32_t BAR = 0x808080;
    const FrameRect progress = RectOf(s_ui.progress), upright = RectOf(s_ui.upright);
    ExpectAt(first, {progress.x0 + 20, progress.y0 + 12}, BAR, "the bar");
    ExpectAt(first, {progress.x0 + 180, progress.y0 + 12}, BACKGROUND, "past the bar");
    ExpectAt(first, {upright.x0 + 8, upright.y0 + 20}, BAR, "the upright bar");
    ExpectAt(first, {upright.x0 + 8, upright.y0 + 100}, BACKGROUND, "above the upright bar");

    // The second text item, clicked, is selected: it shows the selected hover face.
    FrameId second, pageTwo, tabTwo;
    {
        TestInContext in(m_live);
        unsigned code = 0;
        CtlFrameListGetItem(s_ui.items, CTL_FRAMELIST_RELATION_FIRST, 0, &code);
        EXPECT_EQ(code, 3u) << "item1 first";
        second = CtlFrameListGetItem(s_ui.items, CTL_FRAMELIST_RELATION_NEXT, code);
        pageTwo = CtlPageGetPageFrame(s_ui.pages, 1);
        tabTwo = FrameGetChild(s_ui.pages, (unsigned)CtlPageBtnCode(1));
    }
    const FrameRect secondRect = RectOf(second);
    m_window.Click({secondRect.x1 - 20, (secondRect.y0 + secondRect.y1) / 2});
    m_window.Click(Centre(tabTwo));
    Steps(2);
    {
        TestInContext in(m_live);
        unsigned code = 0;
        EXPECT_TRUE(CtlFrameListGetSelection(s_ui.items, &code));
        EXPECT_EQ(code, 2u) << "item2";
        int current = -1;
        FrameSendMsg(s_ui.pages, CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
        EXPECT_EQ(current, 1);
    }
    const ScreenShot picked = Capture();
    ExpectAt(picked, {secondRect.x1 - 20, secondRect.y0 + 3}, CTL_TEXTSEL_SELECTED & 0xFFFFFF, "the selected item");
    const FrameRect page = RectOf(pageTwo), tab = RectOf(tabTwo);
    ExpectAt(picked, {page.x0 + 10, page.y0 + 10}, PAGE_COLOURS[1], "the second page");
    ExpectAt(picked, {tab.x1 - 6, tab.y0 + 6}, CTL_BTN_FACE_DOWN & 0xFFFFFF, "its tab, checked");

    // A click on the third data row selects it: the bar shows behind it.
    const float levelX = 0.7f * 270 + 60;  // in the second column, right of its short text
    m_window.Click(RowPoint(3, 40));
    Steps(2);
    EXPECT_EQ(Selection(), 3);
    ExpectAt(Capture(), RowPoint(3, levelX), SELECTION, "the selection bar");
    ExpectAt(Capture(), RowPoint(4, levelX), BACKGROUND, "the row below");
    // Three steps down by the keyboard.
    for (int i = 0; i < 3; ++i)
        m_window.Key(VK_DOWN);
    Steps(2);
    EXPECT_EQ(Selection(), 6);
    ExpectAt(Capture(), RowPoint(6, levelX), SELECTION, "the bar, moved by the keys");

    // Five wheel notches down scroll five rows.
    for (int i = 0; i < 5; ++i)
        m_window.Wheel(RowPoint(8, 40), -WHEEL_DELTA);
    Steps(2);
    EXPECT_EQ(Top(), 5u);
    ExpectAt(Capture(), RowPoint(1, levelX), SELECTION, "the selected row, scrolled to the top");

    // The thumb dragged half the track down: the middle of the 10,000 rows.
    const FrameId bar = [&] {
        TestInContext in(m_live);
        return FrameGetChild(s_ui.list, CTL_LIST_SCROLL_BAR);
    }();
    const FrameRect barRect = RectOf(bar);
    const float track = barRect.y1 - barRect.y0 - 24;
    const float barX = (barRect.x0 + barRect.x1) / 2;
    const POINT grab = m_window.ClientPixel({barX, barRect.y1 - 12 - 8});
    m_window.MoveToPixel(grab);
    m_window.Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
    Steps(1);
    const POINT to = m_window.ClientPixel({barX, barRect.y1 - 12 - 8 - (track - 32) / 2});
    m_window.MoveToPixel(to, MK_LBUTTON);
    m_window.Post(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    Steps(2);
    EXPECT_GT(Top(), 4800u);
    EXPECT_LT(Top(), 5200u);
    const unsigned middle = Top();
    EXPECT_EQ(RowText(middle + 1), [&] {
        wchar_t want[16];
        swprintf(want, 16, L"Row %05u", middle + 1);
        return std::wstring(want);
    }());

    // A click on the header sorts the other way: the first row is the last one.
    m_window.Click(RowPoint(0, 40));
    Steps(2);
    EXPECT_EQ(RowText(1), L"Row 10000");
    EXPECT_EQ(RowText(ROWS), L"Row 00001");
    EXPECT_EQ(Selection(), -1) << "the rows were made again";

    // The drop-down: a click opens it, "B", "L" pick Blueberry, Enter closes it.
    m_window.Click(Centre(s_ui.drop));
    Steps(3);
    m_window.Key('B');
    m_window.Key('L');
    Steps(2);
    const ScreenShot open = Capture();
    ASSERT_TRUE(open.IsComplete());
    ExpectAt(open, {drop.x1 - 18, drop.y0 + 4}, CTL_DROPLIST_ARROW_OPEN & 0xFFFFFF, "the arrow square, open");
    {
        TestInContext in(m_live);
        EXPECT_TRUE(CtlDropListIsOpen(s_ui.drop));
        EXPECT_EQ(CtlDropListGetSelection(s_ui.drop), 2u);
        const FrameId popup = FrameGetChild(s_ui.drop, CTL_DROPLIST_POPUP);
        EXPECT_EQ(CtlListGetSelection(popup), 2) << "the pop-up highlights the pick";
    }
    const FrameRect popup = [&] {
        TestInContext in(m_live);
        return FrameFromId(FrameGetChild(s_ui.drop, CTL_DROPLIST_POPUP))->m_rect.m_frame;
    }();
    EXPECT_EQ(popup.y1, drop.y0) << "it opens below the field";
    ExpectAt(open, {popup.x1 - 4, popup.y1 - 5 * line + 2}, CTL_DROPLIST_POPUP_FACE & 0xFFFFFF, "the pop-up's face");
    m_window.Key(VK_RETURN);
    Steps(2);
    {
        TestInContext in(m_live);
        EXPECT_FALSE(CtlDropListIsOpen(s_ui.drop));
        EXPECT_EQ(CtlDropListGetSelection(s_ui.drop), 2u);
    }
    EXPECT_EQ(Count(s_ui.drop, CTL_DROPLIST_NOTIFY_OPENED), 1u);
    EXPECT_EQ(Count(s_ui.drop, CTL_DROPLIST_NOTIFY_SELECTION), 2u) << "Banana, then Blueberry";
    EXPECT_EQ(Count(s_ui.drop, CTL_DROPLIST_NOTIFY_CLOSED), 1u);
    EXPECT_GE(Count(s_ui.list, CTL_LIST_NOTIFY_SELECTION), 4u);
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(
            ImageJudgeConvert(open.file, "bmp", (std::string(CONTROLS_SCREEN_DIR) + "/lists-screen.png").c_str()));
    }
}
