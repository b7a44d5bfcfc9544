// The animation monitor on frames of the tests' own: made by the view at the
// first report, one row per agent, shown while it has rows and after a close
// only for a new agent, rows that never shrink, the columns at their
// fractions of the width, and the name kept as its characters.
#include "qm/ui/tests/uitest.h"

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmanim.h"
#include "qm/ui/game/gmview.h"

namespace {

// Coded text shows its literal runs (line breaks kept).
void DecodeLiterals(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    std::wstring text;
    for (const wchar_t* c = coded; *c; ++c)
        if (*c == L'\n' || (*c >= 32 && *c < 256))
            text += *c;
    result(text.c_str(), param);
}
void CancelNothing(FrameTextResultFunc, void*) {}
const FrameTextDecoder DECODE_LITERALS = {DecodeLiterals, CancelNothing};

class GmAnimMonitor : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        FrameTextSetDecoder(&DECODE_LITERALS);
        m_view = FrameCreate(0, 0, 6, FrameDefProc, 0, L"GmView");
        FrameSetRect(m_view, {0, 0}, {1024, 768});
    }
    void TearDown() override {
        FrameDestroy(m_view);
        FrameTextSetDecoder(nullptr);
        UiTest::TearDown();
    }
    // A report as its sender makes it; the first reaches the view, later ones the monitor.
    void Report(uint32_t agent, const wchar_t name[], const wchar_t sequence[] = L"Walk",
                const wchar_t animation[] = L"walk_loop") {
        std::wstring coded[3] = {TextEncodeLiteral(name), TextEncodeLiteral(sequence), TextEncodeLiteral(animation)};
        const GmAnimReport report = {agent, coded[0].c_str(), coded[1].c_str(), coded[2].c_str()};
        if (Monitor())
            FrameBroadcast(UI_MSG_ANIM_REPORT, (void*)&report, 0);
        else
            GmAnimMonitorReport(m_view, &report);
        TextFreeScratch();
    }
    void Remove(uint32_t agent) { FrameBroadcast(UI_MSG_ANIM_REMOVED, &agent, 0); }
    FrameId Monitor() const { return FrameGetChild(m_view, GMVIEW_CHILD_ANIM_MONITOR); }
    FrameId List() const { return GmAnimMonitorGetList(Monitor()); }
    FrameId Row(uint32_t agent) const { return CtlFrameListGetItemFrameId(List(), agent); }
    unsigned Rows() const {
        unsigned count = 0;
        for (FrameId row = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0); row;
             row = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(row)))
            ++count;
        return count;
    }
    std::wstring Shown(uint32_t agent, unsigned column) const {
        TArray<wchar_t> text;
        CtlTextGetText(FrameGetChild(Row(agent), column), &text);
        return text.Count() ? text.Ptr() : L"";
    }

    FrameId m_view = 0;
};

// The frame's rectangle in root units, unclipped.
FrameRect Placed(FrameId frame) {
    FrameVec2 size;
    FrameGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    const FrameVec2 at = FrameMapPoint(frame, {0, 0}, 0);
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

}  // namespace

// The first report makes the view's child 0, a game dialog that shows with
// its first row; the row shows the report's texts.
TEST_F(GmAnimMonitor, TheFirstReportMakesTheMonitor) {
    EXPECT_FALSE(Monitor());
    Report(42, L"Ada", L"Run", L"run_fast");
    const FrameId monitor = Monitor();
    ASSERT_TRUE(monitor);
    EXPECT_EQ(FrameFindByName(m_view, L"AnimMonitor"), monitor);
    EXPECT_TRUE(FrameHasClass(monitor, UiCtlDlgProc));
    EXPECT_TRUE(FrameIsShown(monitor));
    EXPECT_EQ(Rows(), 1u);
    EXPECT_EQ(Shown(42, GM_ANIM_COLUMN_NAME), L"Ada");
    EXPECT_EQ(Shown(42, GM_ANIM_COLUMN_SEQUENCE), L"Run");
    EXPECT_EQ(Shown(42, GM_ANIM_COLUMN_ANIMATION), L"run_fast");
    TArray<wchar_t> coded;
    CtlTextGetCodedText(FrameGetChild(Row(42), GM_ANIM_COLUMN_AGENT), &coded);
    const TextParam id[] = {{1, 42, nullptr}, {}};
    EXPECT_EQ(std::wstring(coded.Ptr()), TextEncodeParams(4, id)) << "text 4 with the id as its number";
    TextFreeScratch();
    // A later report of the same agent changes its row.
    Report(42, L"Ada", L"Idle", L"idle_breathe");
    EXPECT_EQ(Rows(), 1u);
    EXPECT_EQ(Shown(42, GM_ANIM_COLUMN_SEQUENCE), L"Idle");
    EXPECT_EQ(Shown(42, GM_ANIM_COLUMN_ANIMATION), L"idle_breathe");
    EXPECT_EQ(Monitor(), monitor) << "one monitor";
}

// Shown while it has rows: the last removal hides it, a report shows it
// again; a close hides it and keeps it, and only a new agent's row shows it.
TEST_F(GmAnimMonitor, ShownWhileItHasRows) {
    enum Step { REPORT, REMOVE, CLOSE };
    struct Case {
        Step step;
        uint32_t agent;
        bool shown;
        unsigned rows;
    };
    const Case CASES[] = {
        {REPORT, 1, true, 1},  {REPORT, 2, true, 2},  {REMOVE, 1, true, 1},  {REMOVE, 9, true, 1},
        {REMOVE, 2, false, 0}, {REMOVE, 2, false, 0}, {REPORT, 3, true, 1},  {CLOSE, 0, false, 1},
        {REPORT, 3, false, 1}, {REPORT, 4, true, 2},  {CLOSE, 0, false, 2},  {REMOVE, 3, true, 1},
    };
    for (const Case& c : CASES) {
        switch (c.step) {
        case REPORT: Report(c.agent, L"Figure"); break;
        case REMOVE: Remove(c.agent); break;
        case CLOSE: FrameClose(Monitor()); break;
        }
        ASSERT_TRUE(Monitor()) << "a close keeps it";
        EXPECT_EQ(FrameIsShown(Monitor()), c.shown) << c.step << " " << c.agent;
        EXPECT_EQ(Rows(), c.rows) << c.step << " " << c.agent;
    }
}

// A row that once held a two-line name keeps that height when the name gets
// shorter; a row that never did is a line high.
TEST_F(GmAnimMonitor, ARowKeepsItsLargestHeight) {
    Report(7, L"Short");
    Report(8, L"Two\nlines");
    const float width = 600;
    const float oneLine = FrameMeasure(Row(7), {width, 0}).y;
    const float twoLines = FrameMeasure(Row(8), {width, 0}).y;
    ASSERT_GT(oneLine, 0);
    EXPECT_GT(twoLines, oneLine * 1.5f);
    EXPECT_EQ(FrameMeasure(Row(8), {width, 0}).x, width) << "as wide as it is given";
    Report(8, L"Short");
    EXPECT_EQ(Shown(8, GM_ANIM_COLUMN_NAME), L"Short");
    EXPECT_EQ(FrameMeasure(Row(8), {width, 0}).y, twoLines);
    EXPECT_EQ(FrameMeasure(Row(7), {width, 0}).y, oneLine);
}

// The headers and a row's texts at 0, 0.1, 0.45 and 0.625 of the width; the
// columns 0.085, 0.335, 0.16 wide, the last reaching the right edge.
TEST_F(GmAnimMonitor, ColumnsAtTheirFractions) {
    Report(5, L"Ada");
    FrameSetRect(Monitor(), {100, 100}, {640, 300});
    FrameLayoutPass();
    const FrameRect row = Placed(Row(5));
    const float w = row.x1 - row.x0;
    ASSERT_GT(w, 100);
    const float X[GM_ANIM_COLUMNS] = {0, 0.1f, 0.45f, 0.625f}, WIDTH[GM_ANIM_COLUMNS] = {0.085f, 0.335f, 0.16f, 0.375f};
    const wchar_t* const HEADERS[GM_ANIM_COLUMNS] = {L"Agent", L"Name", L"Sequence", L"Animation"};
    const FrameRect separator = Placed(FrameGetChild(Monitor(), GM_ANIM_CHILD_SEPARATOR));
    for (unsigned c = 0; c < GM_ANIM_COLUMNS; ++c) {
        const FrameRect text = Placed(FrameGetChild(Row(5), c));
        EXPECT_NEAR(text.x0 - row.x0, X[c] * w, 0.5f) << c;
        EXPECT_NEAR(text.x1 - text.x0, WIDTH[c] * w, 0.5f) << c;
        const FrameId header = FrameGetChild(Monitor(), GM_ANIM_CHILD_HEADER_AGENT + c);
        const FrameRect at = Placed(header);
        EXPECT_NEAR(at.x0 - row.x0, X[c] * w, 0.5f) << c;
        EXPECT_GE(at.y0, separator.y0) << "over the separator";
        EXPECT_GE(at.y0, row.y1) << "above the rows";
        TArray<wchar_t> text2;
        CtlTextGetText(header, &text2);
        EXPECT_EQ(std::wstring(text2.Ptr()), HEADERS[c]);
    }
    EXPECT_LE(row.y1, separator.y0 + 0.5f) << "the rows below the separator";
}

// An agent's name is its characters: tags in it are not read.
TEST_F(GmAnimMonitor, TheNameIsNeverMarkup) {
    Report(3, L"<c=@Warning>Evil</c><br>");
    EXPECT_EQ(Shown(3, GM_ANIM_COLUMN_NAME), L"<c=@Warning>Evil</c><br>");
    EXPECT_FALSE(FrameHasClass(FrameGetChild(Row(3), GM_ANIM_COLUMN_NAME), CtlTextMlProc));
}

// The payload is our own code's: a missing one is a fault.
TEST_F(GmAnimMonitor, AMissingPayloadIsAnAssertion) {
    Report(3, L"Ada");
    EXPECT_DEATH(FrameBroadcast(UI_MSG_ANIM_REMOVED, nullptr, 0), "agent");
    const GmAnimReport noName = {4, nullptr, L"", L""};
    EXPECT_DEATH(FrameBroadcast(UI_MSG_ANIM_REPORT, (void*)&noName, 0), "report");
}
