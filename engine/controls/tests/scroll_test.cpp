// The scroll bar's numbers: thickness, the thumb rule, the repeat timing and
// the smooth scroll's easing, as known answers; and the view's bars.
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlview.h"
#include "engine/controls/tests/ctltest.h"

namespace {

// A class over the bar that keeps the rectangles of the fills it is asked for.
std::map<unsigned, FrameRect> s_fills;
int FillSpyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_FILL) {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        s_fills[fill->fill] = fill->rect;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

class ScrollBar : public ControlTest {
protected:
    // A bar whose owner sets every position it is told (as the view does).
    FrameId Bar(unsigned style, FrameVec2 size, CtlScrollRange range, unsigned page, int position = 0) {
        const FrameId id = Make(CtlScrollProc, {100, 100}, size, style);
        FramePushClass(id, FillSpyProc, 0);
        FrameSendMsg(id, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
        FrameSendMsg(id, CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)page, nullptr);
        FrameSendMsg(id, CTL_SCROLL_MSG_SET_POSITION, (void*)(intptr_t)position, nullptr);
        g_onNotify = [](const FrameMsgNotify& n) {
            if (n.notifyId == CTL_SCROLL_NOTIFY_POSITION)
                FrameSendMsg(n.frameId, CTL_SCROLL_MSG_SET_POSITION, (void*)n.notifyParam, nullptr);
        };
        s_fills.clear();
        Render();
        return id;
    }
    static int Position(FrameId id) {
        int position = -1;
        FrameSendMsg(id, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
        return position;
    }
    // A point of the bar at s from its near end (the top of a vertical bar).
    FrameVec2 At(FrameId id, float s) {
        const FrameRect r = RectOf(id);
        return FrameTestStyles(id, CTL_SCROLL_STYLE_HORZ) ? FrameVec2{r.x0 + s, (r.y0 + r.y1) / 2}
                                                          : FrameVec2{(r.x0 + r.x1) / 2, r.y1 - s};
    }
};

}  // namespace

TEST_F(ScrollBar, MeasuresTwelveThickAndTwentyFourLongByDefault) {
    const FrameId vert = Bar(0, {12, 200}, {0, 99}, 10);
    const FrameId horz = Bar(CTL_SCROLL_STYLE_HORZ, {200, 12}, {0, 99}, 10);
    const FrameId arrows = Bar(CTL_SCROLL_STYLE_ARROWS_ONLY, {12, 200}, {0, 99}, 10);
    EXPECT_EQ(MeasureMsg(vert, {300, 10}), (FrameVec2{12, 24}));
    EXPECT_EQ(MeasureMsg(vert, {300, 150}), (FrameVec2{12, 150}));
    EXPECT_EQ(MeasureMsg(horz, {150, 300}), (FrameVec2{150, 12}));
    EXPECT_EQ(MeasureMsg(arrows, {300, 150}), (FrameVec2{12, 24}));
}

// The thumb's extent from the near end, from the bar's length, the page and
// the range: proportional, but at least 32 (or half a short track).
TEST_F(ScrollBar, TheThumbFollowsTheRule) {
    const struct {
        float length;
        CtlScrollRange range;
        unsigned page;
        int position;
        float start, extent;
    } cases[] = {
        {200, {0, 199}, 100, 0, 12, 88},      // 176 x 100 / 200
        {200, {0, 199}, 100, 50, 56, 88},     // 12 + 0.88 x 50
        {200, {0, 99}, 10, 0, 12, 32},        // 17.6 is raised to 32
        {200, {0, 99}, 10, 90, 156, 32},      // the last position ends at the far arrow
        {40, {0, 99}, 10, 0, 12, 8},          // half of a 16 track
        {200, {0, 9}, 10, 0, 12, 176},        // the page shows everything
        {200, {0, 9}, 20, 5, 12, 176},        // ... and the position is the minimum
        {200, {100, 299}, 100, 150, 56, 88},  // a range from 100 places the thumb from its minimum
        {200, {100, 299}, 100, 0, 12, 88},    // ... and clamps to it
    };
    for (const auto& c : cases) {
        for (const bool horz : {false, true}) {
            const FrameVec2 size = horz ? FrameVec2{c.length, 12} : FrameVec2{12, c.length};
            const FrameId id = Bar(horz ? CTL_SCROLL_STYLE_HORZ : 0, size, c.range, c.page, c.position);
            const FrameRect thumb = s_fills[CTL_SCROLL_FILL_THUMB];
            const FrameRect want = horz ? FrameRect{c.start, 0, c.start + c.extent, 12}
                                        : FrameRect{0, c.length - c.start - c.extent, 12, c.length - c.start};
            EXPECT_EQ(thumb, want) << c.length << " page " << c.page << " at " << c.position << (horz ? " horz" : "");
            EXPECT_EQ(s_fills[CTL_SCROLL_FILL_NEAR_ARROW], horz ? (FrameRect{0, 0, 12, 12})
                                                                 : (FrameRect{0, c.length - 12, 12, c.length}));
            FrameDestroy(id);
        }
    }
}

TEST_F(ScrollBar, APageBelowTwoBecomesOne) {
    for (unsigned page : {0u, 1u}) {
        const FrameId id = Bar(0, {12, 200}, {0, 99}, page);
        EXPECT_EQ(CtlSendMsg72Out(id), 1u);
        EXPECT_TRUE(CtlScrollIsNeeded(id));
    }
}

// Held on the track, the bar pages at once, again after half a second and
// then every tenth, until the thumb reaches the pointer.
TEST_F(ScrollBar, HoldingTheTrackRepeatsUntilTheThumbArrives) {
    const FrameId id = Bar(0, {12, 400}, {0, 999}, 100);  // a 376 track, a 37.6 thumb, 0.37 per unit
    g_onNotify = [](const FrameMsgNotify& n) {
        if (n.notifyId == CTL_SCROLL_NOTIFY_PAGE_FORWARD) {
            int position = 0;
            FrameSendMsg(n.frameId, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
            FrameSendMsg(n.frameId, CTL_SCROLL_MSG_SET_POSITION, (void*)(intptr_t)(position + 100), nullptr);
        }
    };
    Press(At(id, 200));
    EXPECT_EQ(Count(id, CTL_SCROLL_NOTIFY_PAGE_FORWARD), 1u);
    const struct {
        float advance;
        size_t pages;
    } steps[] = {{0.49f, 1}, {0.02f, 2}, {0.09f, 2}, {0.02f, 3}, {0.1f, 4}, {0.1f, 4}, {0.1f, 4}};
    for (const auto& step : steps) {
        FrameTimersAdvance(step.advance);
        EXPECT_EQ(Count(id, CTL_SCROLL_NOTIFY_PAGE_FORWARD), step.pages);
    }
    // At 400 the thumb spans 162.4 to 200 below the top: it has reached the pointer.
    EXPECT_EQ(Position(id), 400);
    Release(At(id, 200));
    EXPECT_EQ(CtlSendMsg72Out(id), 100u);
}

// The smooth scroll eases out over a quarter second: 1 - (1 - 4e)^2 of the
// delta after e seconds, the shares adding up to the delta.
TEST_F(ScrollBar, TheSmoothScrollEasesOutOverAQuarterSecond) {
    const FrameId id = Bar(0, {12, 400}, {0, 999}, 100, 200);
    FrameSendMsg(id, CTL_SCROLL_MSG_SMOOTH, (void*)(intptr_t)100, nullptr);
    std::vector<int> positions;
    for (unsigned i = 0; i < 6; ++i) {
        float elapsed[2] = {0.05f, 0.05f};
        FrameBroadcastInternal(FRAME_MSG_TICK, elapsed, nullptr);
        positions.push_back(Position(id));
    }
    EXPECT_EQ(positions, (std::vector<int>{236, 264, 284, 296, 300, 300}));
    // Ticks of a sixtieth: the rounded shares still make the whole delta;
    // clamped at the end of the range.
    for (const int delta : {32, -32, 97}) {
        const int start = Position(id);
        FrameSendMsg(id, CTL_SCROLL_MSG_SMOOTH, (void*)(intptr_t)delta, nullptr);
        for (unsigned i = 0; i < 20; ++i) {
            float elapsed[2] = {1 / 60.0f, 1 / 60.0f};
            FrameBroadcastInternal(FRAME_MSG_TICK, elapsed, nullptr);
        }
        EXPECT_EQ(Position(id), start + delta) << delta;
    }
    FrameSendMsg(id, CTL_SCROLL_MSG_SMOOTH, (void*)(intptr_t)5000, nullptr);
    for (unsigned i = 0; i < 20; ++i) {
        float elapsed[2] = {1 / 60.0f, 1 / 60.0f};
        FrameBroadcastInternal(FRAME_MSG_TICK, elapsed, nullptr);
    }
    EXPECT_EQ(Position(id), 900);
}

TEST_F(ScrollBar, AReversedBarSwapsItsActionsAndStartsAtTheFarEnd) {
    const FrameId id = Bar(CTL_SCROLL_STYLE_REVERSE, {12, 200}, {0, 199}, 100);
    EXPECT_EQ(s_fills[CTL_SCROLL_FILL_THUMB], (FrameRect{0, 12, 12, 100}));
    Click(At(id, 195));
    Key(28);
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{CTL_SCROLL_NOTIFY_LINE_BACK}));
    FrameSetFocus(id);
    Key(28);
    Key(27);
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{7, 7, 8}));
}

TEST_F(ScrollBar, DraggingTheThumbNotifiesPositions) {
    const FrameId id = Bar(0, {12, 200}, {0, 199}, 100);  // 0.88 per unit
    Press(At(id, 20));
    MoveTo(At(id, 20 + 44), 1);
    EXPECT_EQ(Position(id), 50);
    MoveTo(At(id, 400), 1);
    EXPECT_EQ(Position(id), 100);
    Release(At(id, 400));
    EXPECT_EQ(Params(id, CTL_SCROLL_NOTIFY_POSITION), (std::vector<uintptr_t>{50, 100}));
}

// Bringing a range into view: nothing when it lies in the page or over both
// ends, else aligned to the end it sticks out at (or the other for a range
// longer than the page).
TEST_F(ScrollBar, BringingARangeIntoView) {
    const struct {
        CtlScrollRange range;
        int position;  // from 300, page 100
    } cases[] = {
        {{320, 380}, 300}, {{250, 450}, 300}, {{350, 420}, 320}, {{280, 330}, 280}, {{350, 600}, 350},
        {{100, 320}, 220},
    };
    for (const auto& c : cases) {
        const FrameId id = Bar(0, {12, 200}, {0, 999}, 100, 300);
        FrameSendMsg(id, CTL_SCROLL_MSG_SHOW_RANGE, (void*)&c.range, nullptr);
        EXPECT_EQ(Position(id), c.position) << c.range.min << ".." << c.range.max;
        FrameDestroy(id);
    }
}

// --- the view

namespace {

FrameVec2 s_contentSize;
int ContentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *((FrameMsgMeasure*)p1)->result = s_contentSize;
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int HeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *((FrameMsgMeasure*)p1)->result = {50, 20};
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void Ticks(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        float elapsed[2] = {1 / 60.0f, 1 / 60.0f};
        FrameBroadcastInternal(FRAME_MSG_TICK, elapsed, nullptr);
    }
}

// A view of 300 x 200 at (10, 10) in root units over content of the given size.
class View : public ControlTest {
protected:
    FrameId Open(FrameVec2 contentSize, unsigned styles = CTL_VIEW_STYLE_SCROLL_ON_RIGHT) {
        s_contentSize = contentSize;
        const CtlViewChild content = {0, ContentProc, 0};
        const FrameId view = Make(CtlViewProc, {10, 10}, {300, 200}, styles, (uintptr_t)&content);
        Render();
        Render();
        return view;
    }
    static int VertPosition(FrameId view) { return CtlViewGetVertScroll(view).position; }
};

}  // namespace

TEST_F(ControlTest, TheViewAddsABarOnlyForContentTallerByMoreThanATenth) {
    const struct {
        float height;
        unsigned style;
        bool bar;
    } cases[] = {{200.1f, 0, false}, {200.2f, 0, true}, {100, CTL_VIEW_STYLE_SCROLL_ALWAYS, true}, {100, 0, false}};
    for (const auto& c : cases) {
        s_contentSize = {150, c.height};
        const CtlViewChild content = {0, ContentProc, 0};
        const FrameId view = Make(CtlViewProc, {10, 10}, {300, 200}, CTL_VIEW_STYLE_SCROLL_ON_RIGHT | c.style,
                                  (uintptr_t)&content);
        Render();
        Render();
        EXPECT_EQ(FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL) != 0, c.bar) << c.height;
        EXPECT_EQ(FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL), 0u);
        FrameDestroy(view);
    }
}

TEST_F(ControlTest, TheViewScrollsItsContentByTheWheelAndTheBar) {
    s_contentSize = {150, 1000};
    const CtlViewChild content = {0, ContentProc, 0};
    const FrameId view = Make(CtlViewProc, {10, 10}, {300, 200}, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, (uintptr_t)&content);
    Render();
    Render();
    const FrameId bar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);
    ASSERT_NE(bar, 0u);
    const CtlViewScrollData data = CtlViewGetVertScroll(view);
    EXPECT_EQ(data.page, 200u);
    EXPECT_EQ(data.rangeMax, 1000);
    // The content's top at the page's top, the bar 12 wide at the right with 4 to spare.
    const FrameId page = FrameGetChild(view, CTL_VIEW_CHILD_PAGE);
    EXPECT_EQ(RectOf(bar), (FrameRect{298, 10, 310, 210}));
    EXPECT_EQ(RectOf(page), (FrameRect{10, 10, 294, 210}));
    EXPECT_EQ(RectOf(CtlViewGetPage(view)).y1, 210);
    FrameMouseOnWheel(Mouse(CentreOf(view), (unsigned)-120));
    Ticks(20);
    EXPECT_EQ(CtlViewGetVertScroll(view).position, CTL_VIEW_SCROLL_STEP);
    Render();
    EXPECT_EQ(RectOf(CtlViewGetPage(view)).y1, 210 + CTL_VIEW_SCROLL_STEP) << "the content moves up";
    CtlViewSetVertScroll(view, 100);
    Render();
    EXPECT_EQ(RectOf(CtlViewGetPage(view)).y1, 310);
}

// The width a vertical bar takes never brings a horizontal bar in the same
// layout: both are decided from the sizes before either is placed.
TEST_F(View, DecidesBothBarsFromTheSizesBeforeEitherIsPlaced) {
    const unsigned styles = CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM;
    const struct {
        FrameVec2 content;
        bool vert, horz;
    } cases[] = {{{290, 1000}, true, false}, {{310, 1000}, true, true}, {{310, 100}, false, true}, {{290, 100}, false, false}};
    for (const auto& c : cases) {
        const FrameId view = Open(c.content, styles);
        EXPECT_EQ(FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL) != 0, c.vert) << c.content.x << " x " << c.content.y;
        EXPECT_EQ(FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL) != 0, c.horz) << c.content.x << " x " << c.content.y;
        FrameDestroy(view);
    }
    // Both: the vertical bar takes the whole height, the horizontal one the
    // width left of it; each keeps 4 from the page.
    const FrameId view = Open({310, 1000}, styles);
    EXPECT_EQ(RectOf(FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL)), (FrameRect{298, 10, 310, 210}));
    EXPECT_EQ(RectOf(FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL)), (FrameRect{10, 10, 294, 22}));
    EXPECT_EQ(RectOf(FrameGetChild(view, CTL_VIEW_CHILD_PAGE)), (FrameRect{10, 26, 294, 210}));
    EXPECT_EQ(CtlViewGetHorzScroll(view).page, 284u);
    EXPECT_EQ(CtlViewGetVertScroll(view).page, 184u);
}

// A short content sits at the bottom of the page; grown past the page, its
// top is at the page's top, and the parent hears of the change with the
// sizes and the bars before and after.
TEST_F(View, AlignsAShortContentToTheBottomUntilItOutgrowsThePage) {
    const FrameId view = Open({150, 100}, CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_ALIGN_BOTTOM);
    const FrameId content = CtlViewGetPage(view);
    EXPECT_EQ(RectOf(content), (FrameRect{10, 10, 160, 110}));
    std::vector<CtlViewContentChanged> changes;
    g_onNotify = [&](const FrameMsgNotify& n) {
        if (n.notifyId == CTL_VIEW_NOTIFY_CONTENT_CHANGED)
            changes.push_back(*(const CtlViewContentChanged*)n.notifyParam);
    };
    s_contentSize = {150, 1000};
    FrameInvalidateLayout(view);
    Render();
    Render();
    EXPECT_EQ(RectOf(content).y1, 210);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].oldSize, (FrameVec2{150, 100}));
    EXPECT_EQ(changes[0].newSize, (FrameVec2{150, 1000}));
    EXPECT_EQ(changes[0].oldVert.page, 0u) << "no bar before";
    EXPECT_EQ(changes[0].newVert.page, 200u);
    EXPECT_EQ(changes[0].newVert.rangeMax, 1000);
    EXPECT_EQ(changes[0].newHorz.page, 0u) << "no horizontal scrolling";
}

// Hidden bars still clamp the positions, and the view takes no wheel.
TEST_F(View, HiddenBarsStillClampAndTheViewTakesNoWheel) {
    const FrameId view = Open({150, 1000});
    EXPECT_TRUE(FrameSetMouseFlags(view, 0, 0) & FRAME_MOUSE_WHEEL);
    CtlViewShowScrollBars(view, false);
    Render();
    const FrameId bar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);
    ASSERT_NE(bar, 0u);
    EXPECT_FALSE(FrameIsShown(bar));
    EXPECT_FALSE(FrameSetMouseFlags(view, 0, 0) & FRAME_MOUSE_WHEEL);
    CtlViewSetVertScroll(view, 5000);
    EXPECT_EQ(VertPosition(view), 801) << "a page of 200 in 0..1000";
    FrameMouseOnWheel(Mouse(CentreOf(view), 120));
    Ticks(20);
    EXPECT_EQ(VertPosition(view), 801);
}

// Setting the position it has neither moves the bar nor applies the offsets again.
TEST_F(View, SettingThePositionItHasAppliesNothing) {
    const FrameId view = Open({150, 1000});
    const FrameId page = FrameGetChild(view, CTL_VIEW_CHILD_PAGE), content = CtlViewGetPage(view);
    CtlViewSetVertScroll(view, 100);
    Render();
    EXPECT_EQ(RectOf(content).y1, 310);
    FrameSetScrollOffset(page, {0, 0});
    CtlViewSetVertScroll(view, 100);
    Render();
    EXPECT_EQ(RectOf(content).y1, 210);
    CtlViewSetVertScroll(view, 101);
    Render();
    EXPECT_EQ(RectOf(content).y1, 311);
    CtlViewSetHorzScroll(view, 10);  // no horizontal bar: nothing
    Render();
    EXPECT_EQ(RectOf(content).x0, 10);
}

// The header takes a band across the top; the bar and the page share what is left.
TEST_F(View, TheHeaderTakesItsBandAcrossTheTop) {
    const FrameId view = Open({150, 1000});
    CtlViewCreateHeader(view, {0, HeaderProc, 0});
    Render();
    Render();
    const FrameId header = CtlViewGetHeader(view);
    ASSERT_NE(header, 0u);
    EXPECT_EQ(RectOf(header), (FrameRect{10, 190, 294, 210}));
    EXPECT_EQ(RectOf(FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL)), (FrameRect{298, 10, 310, 190}));
    EXPECT_EQ(RectOf(FrameGetChild(view, CTL_VIEW_CHILD_PAGE)), (FrameRect{10, 10, 294, 190}));
    EXPECT_EQ(CtlViewGetVertScroll(view).page, 180u);
    CtlViewShowHeader(view, false);
    Render();
    EXPECT_EQ(RectOf(FrameGetChild(view, CTL_VIEW_CHILD_PAGE)), (FrameRect{10, 10, 294, 210}));
    EXPECT_EQ(CtlViewGetVertScroll(view).page, 200u);
    // A new header replaces the old one.
    CtlViewCreateHeader(view, {0, HeaderProc, 0});
    EXPECT_FALSE(FrameIsValid(header));
}

// Content rectangles (y up) are brought into view in units from the top;
// the bar's arrows and track scroll by the step and by the page less a step.
TEST_F(View, BringsRectanglesIntoViewAndScrollsByItsBar) {
    const FrameId view = Open({150, 1000});
    const struct {
        FrameRect rect;
        int position;
    } cases[] = {
        {{0, 100, 10, 150}, 700},  // below the page: aligned to its bottom
        {{0, 850, 10, 860}, 140},  // above: aligned to its top
        {{0, 700, 10, 750}, 140},  // inside: nothing
        {{0, 0, 10, 1000}, 140},   // over both ends: nothing
    };
    for (const auto& c : cases) {
        CtlViewEnsureVisible(view, c.rect);
        EXPECT_EQ(VertPosition(view), c.position) << c.rect.y0 << ".." << c.rect.y1;
    }
    EXPECT_DEATH(CtlViewEnsureVisible(view, {0, 10, 10, 5}), "MathRectIsValid");

    const FrameId bar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);
    Render();
    const FrameRect r = RectOf(bar);
    const float x = (r.x0 + r.x1) / 2;
    Click({x, r.y0 + 4});  // the far arrow
    Ticks(20);
    EXPECT_EQ(VertPosition(view), 140 + 32);
    Render();
    Click({x, r.y0 + 40});  // the track below the thumb
    Ticks(20);
    EXPECT_EQ(VertPosition(view), 140 + 32 + 200 - 32);
    CtlViewSetScrollStep(view, 10);
    Render();
    Click({x, r.y1 - 4});  // the near arrow
    Ticks(20);
    EXPECT_EQ(VertPosition(view), 340 - 10);
}

// The content's own notifications reach the view's parent from the view.
TEST_F(View, PassesTheContentsNotificationsOnFromItself) {
    const FrameId view = Open({150, 100});
    FrameNotify(CtlViewGetPage(view), FRAME_NOTIFY_EX + 3, 42, nullptr);
    EXPECT_EQ(Params(view, FRAME_NOTIFY_EX + 3), (std::vector<uintptr_t>{42}));
}
