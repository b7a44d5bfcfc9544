// The slider, the progress bar and the paged control: their numbers as known
// answers, driven by input through the frame system.
#include <map>
#include <string>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/gr/grmodeli.h"

namespace {

// Builds a slider whose numbers divide evenly, so that expected values and knob positions can be
// worked out by hand. The value is read from the control and the offset from the knob's drawn
// model, which shows whether the two agree after input.
class Slider : public ControlTest {
protected:
    // A horizontal slider of 0..10 whose knob (8 wide) travels 100 units.
    FrameId Make10(unsigned style = 0) {
        // Its address goes along as the create parameter, so it is static and outlives the call.
        static const CtlSliderRange range = {0, 10};
        const bool vert = style & CTL_SLIDER_STYLE_VERT;
        // Lying, 108 is 100 of travel plus a knob of 8; upright, 116 leaves the same 100. One
        // value is therefore 10 units of travel either way.
        const FrameId id = Make(CtlSliderProc, {100, 100}, vert ? FrameVec2{16, 116} : FrameVec2{108, 16},
                                style | CTL_STYLE_TABSTOP, (uintptr_t)&range);
        Render();
        return id;
    }
    // The knob's offset along the axis: the translation of its model.
    static float KnobOffset(FrameId id, bool vert = false) {
        const std::vector<HGrModel> knob = Layer(id, 5);
        EXPECT_EQ(knob.size(), 1u);
        // EXPECT_EQ does not leave the function, so an empty layer needs its own exit before
        // knob[0]. No test expects -1, so the caller's check fails too.
        if (knob.empty())
            return -1;
        const GrMatrix* m = IGrModelGetWorldTransform(IGrModelFromHandle(knob[0]), 0);
        return vert ? m->m[1][3] : m->m[0][3];
    }
    static FrameVec2 At(FrameId id, float x, float y) {
        const FrameRect r = RectOf(id);
        return {r.x0 + x, r.y0 + y};
    }
};

// A drag to 0.26 of the range: the value is 3 and the knob snaps to 3/10 of
// the travel; the release snaps the fraction too, without another 7.
TEST_F(Slider, ADragReportsWholeValuesAndTheReleaseSnaps) {
    const FrameId id = Make10();
    // At value 0 the knob covers 0 to 8, so a press at 4 takes its middle and not the track.
    Press(At(id, 4, 8));
    // 26 units past the grab point over 100 of travel is 0.26; on 0..10 that is 2.6, which rounds
    // to 3.
    MoveTo(At(id, 30, 8), 1);
    EXPECT_EQ(CtlSliderGetValue(id), 3);
    EXPECT_EQ(KnobOffset(id), 30);
    Release(At(id, 30, 8));
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{CTL_SLIDER_NOTIFY_PRESSED, CTL_SLIDER_NOTIFY_CHANGED,
                                                CTL_SLIDER_NOTIFY_RELEASED}));
    EXPECT_EQ(Params(id, CTL_SLIDER_NOTIFY_CHANGED), (std::vector<uintptr_t>{3}));
    EXPECT_EQ(Params(id, CTL_SLIDER_NOTIFY_RELEASED), (std::vector<uintptr_t>{3}));
    // Snapped to 0.3: a step of one key goes to 4 exactly.
    Key(30);
    EXPECT_EQ(CtlSliderGetValue(id), 4);
    EXPECT_EQ(KnobOffset(id), 40);
    Key(31);
    Key(31);
    EXPECT_EQ(CtlSliderGetValue(id), 2);
}

// Held on the track, the knob steps at once, again after a quarter second and
// then every tenth (one range in a second) until it reaches the pointer.
TEST_F(Slider, HoldingTheTrackStepsTowardsThePointer) {
    const FrameId id = Make10();
    Press(At(id, 80, 8));  // fraction 0.76
    EXPECT_EQ(CtlSliderGetValue(id), 1);
    // The times add up: 0.24 falls short of the quarter second and 0.26 is past it; 0.35 is still
    // 2 and 0.37 is 3. From there each tenth adds one. The pointer stands at 7.6, which rounds to
    // 8, so the last two rows no longer move.
    const struct {
        float advance;
        int value;
    } steps[] = {{0.24f, 1}, {0.02f, 2}, {0.09f, 2}, {0.02f, 3}, {0.1f, 4}, {0.1f, 5},
                 {0.1f, 6},  {0.1f, 7},  {0.1f, 8},  {0.1f, 8},  {0.5f, 8}};
    for (const auto& s : steps) {
        FrameTimersAdvance(s.advance);
        EXPECT_EQ(CtlSliderGetValue(id), s.value) << "after " << s.advance;
    }
    Release(At(id, 80, 8));
    // Each step notifies once, starting with the one made by the press itself; the waits at 8 add
    // nothing.
    EXPECT_EQ(Params(id, CTL_SLIDER_NOTIFY_CHANGED), (std::vector<uintptr_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Params(id, CTL_SLIDER_NOTIFY_RELEASED), (std::vector<uintptr_t>{8}));
}

TEST_F(Slider, MeasuresHalfAKnobPerValue) {
    const FrameId horz = Make10(), vert = Make10(CTL_SLIDER_STYLE_VERT);
    EXPECT_EQ(MeasureMsg(horz, {500, 500}), (FrameVec2{80, 16}));
    EXPECT_EQ(MeasureMsg(vert, {500, 500}), (FrameVec2{8, 40}));
    CtlSliderSetValue(vert, 5);
    Render();
    EXPECT_EQ(KnobOffset(vert, true), 50);
    // A value past the maximum is an assertion, not a clamp. The death test runs the call in a
    // child process, so the test itself goes on.
    EXPECT_DEATH(CtlSliderSetValue(horz, 11), "value <= m_range.max");
}

// --- the progress bar

std::vector<std::wstring> s_texts;
std::vector<FrameRect> s_bars;
// Sits on top of the progress bar's class, notes the texts and bar fills that pass through and
// hands them on. The two lists are shared by the tests and grow until Bar clears them.
int ProgressSpyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == CTL_PROGRESS_MSG_ADD_TEXT)
        s_texts.push_back(((const FrameMsgText*)p1)->text);
    if (hdr->msgId == FRAME_MSG_FILL && ((const FrameMsgFill*)p1)->fill == CTL_PROGRESS_FILL_BAR)
        s_bars.push_back(((const FrameMsgFill*)p1)->rect);
    return FrameCallBaseProc(hdr, p1, p2);
}

class Progress : public ControlTest {
protected:
    FrameId Bar(unsigned style, unsigned curr, unsigned max, FrameVec2 size = {200, 30}) {
        const FrameId id = Make(CtlProgressProc, {100, 100}, size, style);
        FramePushClass(id, ProgressSpyProc, 0);
        FrameSendMsg(id, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)max, nullptr);
        FrameSendMsg(id, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)curr, nullptr);
        // Cleared after the setters and before the one Render, so the lists hold what that Render
        // asked for and nothing recorded earlier.
        s_texts.clear();
        s_bars.clear();
        Render();
        return id;
    }
    static unsigned Get(FrameId id, unsigned msg) {
        unsigned value = 0;
        FrameSendMsg(id, msg, nullptr, &value);
        return value;
    }
};

// The automatic texts; a maximum of 0 shows 0% instead of dividing by zero.
TEST_F(Progress, FormatsItsTexts) {
    // The fourth row sets the whole mask as its style: the percentage then wins over the count.
    // The last two show that a maximum of 0 gives 0% for a current value of 0 and of 5 alike.
    const struct {
        unsigned style, curr, max;
        const wchar_t* text;
    } cases[] = {
        {CTL_PROGRESS_STYLE_AUTO_PERCENT, 1, 3, L"33%"},
        {CTL_PROGRESS_STYLE_AUTO_PERCENT, 3, 3, L"100%"},
        {CTL_PROGRESS_STYLE_AUTO_COUNT, 1, 3, L"1 / 3"},
        {CTL_PROGRESS_AUTO_TEXT_STYLE_MASK, 1, 4, L"25%"},
        {CTL_PROGRESS_STYLE_AUTO_PERCENT, 0, 0, L"0%"},
        {CTL_PROGRESS_STYLE_AUTO_PERCENT, 5, 0, L"0%"},
    };
    for (const auto& c : cases) {
        Bar(c.style, c.curr, c.max);
        EXPECT_EQ(s_texts, (std::vector<std::wstring>{c.text})) << std::hex << c.style << " " << c.curr << "/" << c.max;
    }
    // Upright, the bar shows no text.
    Bar(CTL_PROGRESS_STYLE_AUTO_PERCENT, 1, 2, {30, 200});
    // No style bit asks for this: the size of 30 by 200 alone makes the bar upright.
    EXPECT_TRUE(s_texts.empty());
}

TEST_F(Progress, FillsToTheFractionAndNothingOfAnEmptyRange) {
    Bar(0, 1, 4);
    ASSERT_EQ(s_bars.size(), 1u);
    EXPECT_EQ(s_bars[0].x1 - s_bars[0].x0, 50);
    Bar(0, 0, 0);
    ASSERT_EQ(s_bars.size(), 1u);
    // The bar is still filled once, with a width of zero, rather than left out.
    EXPECT_EQ(s_bars[0].x1, s_bars[0].x0);
    const FrameId id = Bar(0, 0, 3);
    FrameSendMsg(id, CTL_PROGRESS_MSG_SET_PERCENT, (void*)(uintptr_t)50, nullptr);
    // Half of 3 is 1.5, and the fraction is dropped.
    EXPECT_EQ(Get(id, CTL_PROGRESS_MSG_GET_CURRENT), 1u);
    EXPECT_EQ(CtlProgressGetMax(id), 3u);
}

// At 10 a second from 0 to 5: 2 after a quarter second, done at 5 with one 6;
// from there a falling rate still runs down.
TEST_F(Progress, AnimatesAtItsRateAndStopsAtTheEnd) {
    const FrameId id = Bar(0, 0, 5);
    auto tick = [id](float seconds) {
        float payload[2] = {seconds, seconds};
        CMsgSend(FrameFromId(id), FRAME_MSG_TICK, payload, nullptr);
    };
    CtlProgressSetRate(id, 10);
    tick(0.25f);
    EXPECT_EQ(Get(id, CTL_PROGRESS_MSG_GET_CURRENT), 2u);
    // 10 a second adds 2.5 per tick, so the first of these already reaches 5 and the other four
    // push against the end. They must neither pass it nor notify again.
    for (int i = 0; i < 5; ++i)
        tick(0.25f);
    EXPECT_EQ(Get(id, CTL_PROGRESS_MSG_GET_CURRENT), 5u);
    EXPECT_EQ(Count(id, CTL_PROGRESS_NOTIFY_DONE), 1u);
    CtlProgressSetRate(id, -20);
    tick(0.01f);
    tick(0.1f);
    EXPECT_EQ(Get(id, CTL_PROGRESS_MSG_GET_CURRENT), 3u);
    // Running down does not count as done; the single notification is the one from reaching 5.
    EXPECT_EQ(Count(id, CTL_PROGRESS_NOTIFY_DONE), 1u);
}

// --- the paged control

std::map<int, float> s_buttonWidths;  // by button code
// Serves as the tabs' button class and fixes their size. operator[] gives a code without an entry
// the width 0, so a test fills in its widths before it renders.
int WidthProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *((FrameMsgMeasure*)p1)->result = {s_buttonWidths[(int)FrameGetChildCode(hdr->frameId)], 20};
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_GET_MARGINS) {
        *(FrameRect*)p2 = {0, 0, 0, 0};
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
// Answers the page control's query for its look: WidthProc for the buttons and no space between
// them, so that the tabs' widths alone fill the row.
int ArtProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == CTL_PAGE_MSG_GET_ART) {
        CtlPageArt* art = (CtlPageArt*)p2;
        art->buttonClass = WidthProc;
        art->buttonSpacing = 0;
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

class Paged : public ControlTest {
protected:
    FrameId Pages(unsigned style, unsigned count, FrameVec2 size = {300, 200}) {
        const FrameId id = Make(CtlPageProc, {50, 50}, size, style);
        FramePushClass(id, ArtProc, 0);
        for (unsigned code = 0; code < count; ++code) {
            // Word 2 is the page's code and word 3 the frame procedure of its content; the rest
            // stay 0.
            const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {0, 0, code, (uintptr_t)PlainProc, 0};
            CtlPageAddPage(id, record);
        }
        return id;
    }
    static float Width(FrameId id, int buttonCode) {
        const FrameRect r = RectOf(FrameGetChild(id, (unsigned)buttonCode));
        return r.x1 - r.x0;
    }
};

TEST_F(Paged, ButtonCodesAreComplements) {
    // A page and its tab are children of one control and need different codes, so the tab takes
    // the bitwise complement: ~0 is -1 and ~5 is -6. Complementing again gives the page back.
    EXPECT_EQ(CtlPageBtnCode(0), -1);
    EXPECT_EQ(CtlPageBtnCode(5), -6);
    const FrameId id = Pages(0, 6);
    EXPECT_EQ(CtlPageGetPageCode(id, (unsigned)-6), 5u);
    EXPECT_EQ(FrameGetChildCode(CtlPageGetPageFrame(id, 5)), 5u);
    EXPECT_EQ(CtlPageIsPageEnabled(id, 2), 1u);
    FrameSendMsg(id, CTL_PAGE_MSG_DISABLE, (void*)(uintptr_t)2, nullptr);
    EXPECT_EQ(CtlPageIsPageEnabled(id, 2), 0u);
    // A tab's code is refused where a page's is wanted. The backslashes keep the parentheses
    // literal in the pattern.
    EXPECT_DEATH(CtlPageGetPageFrame(id, (unsigned)-1), "!IsBtnCode\\(pageCode\\)");
}

// Buttons wider than the row are narrowed: the widest first, down to a fair share.
TEST_F(Paged, NarrowsTheButtonsToFitOneRow) {
    // Three buttons in 300 have a fair share of 100. In the first row 200 + 100 + 50 is 350, and
    // the 200 is cut to 100, although 150 would already fit; the others are within their share and
    // keep their width. The last row needs 180 and is left alone.
    const struct {
        float widths[3];
        float want[3];
    } cases[] = {
        {{200, 100, 50}, {100, 100, 50}},
        {{400, 20, 10}, {100, 20, 10}},
        {{50, 60, 70}, {50, 60, 70}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i)
            s_buttonWidths[~i] = c.widths[i];
        const FrameId id = Pages(0, 3);
        Render();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Width(id, ~i), c.want[i]) << c.widths[0] << " " << c.widths[1] << " " << c.widths[2];
        FrameDestroy(id);
    }
}

TEST_F(Paged, OnePageHidesItsTabUnderTheStyle) {
    s_buttonWidths = {{-1, 50}, {-2, 50}};
    const FrameId id = Pages(CTL_PAGE_STYLE_HIDE_SINGLE_TAB, 1);
    Render();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(id, (unsigned)-1)));
    const FrameRect page = RectOf(CtlPageGetPageFrame(id, 0));
    EXPECT_EQ(page.y1 - page.y0, 200) << "the page takes the whole height";
    const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {0, 0, 1, (uintptr_t)PlainProc, 0};
    CtlPageAddPage(id, record);
    Render();
    EXPECT_TRUE(FrameIsShown(FrameGetChild(id, (unsigned)-1)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(id, (unsigned)-2)));
    const FrameRect below = RectOf(CtlPageGetPageFrame(id, 0));
    // 200 less the tab row, which is 20 high as WidthProc measures it.
    EXPECT_EQ(below.y1 - below.y0, 180);
}

// A click on a tab selects its page and notifies; the current one again sends nothing.
TEST_F(Paged, AClickOnATabSelectsItsPage) {
    s_buttonWidths = {{-1, 50}, {-2, 50}};
    const FrameId id = Pages(0, 2);
    Render();
    Click(CentreOf(FrameGetChild(id, (unsigned)-2)));
    EXPECT_EQ(Params(id, CTL_PAGE_NOTIFY_SELECTED), (std::vector<uintptr_t>{1}));
    EXPECT_TRUE(FrameIsShown(CtlPageGetPageFrame(id, 1)));
    EXPECT_FALSE(FrameIsShown(CtlPageGetPageFrame(id, 0)));
    EXPECT_EQ(CtlSendMsg72Out(FrameGetChild(id, (unsigned)-2)), 1u) << "its button checked";
    Render();
    Click(CentreOf(FrameGetChild(id, (unsigned)-2)));
    // The count is still 1 after the second click, since that page was already current.
    EXPECT_EQ(Count(id, CTL_PAGE_NOTIFY_SELECTED), 1u);
    int current = -1;
    FrameSendMsg(id, CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
    EXPECT_EQ(current, 1);
}

}  // namespace
