// The layout tree: where columns and rows put their frames, as known answers.
#include "engine/controls/ctllayout.h"
#include "engine/frame/tests/frmtest.h"

using Ui::CLayout;

namespace {

// Three child frames that each answer 100 by 50 when measured, in a parent of 400 by 300. The
// expected places and sizes below follow from these numbers.
class LayoutTree : public FrameLayoutTest {
protected:
    void SetUp() override {
        FrameLayoutTest::SetUp();
        m_parent = Create();
        FrameSetRect(m_parent, {0, 0}, {400, 300});
        for (unsigned code = 1; code <= 3; ++code) {
            // The array is indexed by child code, so entry 0 stays unused.
            m_child[code] = Create(m_parent, 0, code);
            m_sizes[m_child[code]] = {100, 50};
        }
        m_layout.SetFrame(m_parent);
    }
    // The pass after Layout comes before any position or size is read back.
    void Place() {
        m_layout.Layout({0, 0, 400, 300});
        FrameLayoutPass();
    }
    CLayout m_layout;
    FrameId m_parent = 0, m_child[4] = {};
};

}  // namespace

TEST_F(LayoutTree, ColumnsStackTheirFramesByEdgeAndOccupy) {
    // With y growing upwards, a frame at the top of 300 starts at 300 - 50 = 250, and the next
    // ones follow at 200 and 150. Without occupy a frame uses up no space, so all three land on
    // the same spot.
    const struct {
        unsigned vPlace, occupy;
        FrameVec2 at[3];
    } cases[] = {
        {2, 1, {{0, 0}, {0, 50}, {0, 100}}},     // bottom-up
        {0, 1, {{0, 250}, {0, 200}, {0, 150}}},  // top-down
        {2, 0, {{0, 0}, {0, 0}, {0, 0}}},        // no occupy: overlapping
    };
    for (const auto& c : cases) {
        // Each case builds a new tree in the same object, so the previous one has to be cleared
        // first.
        m_layout.Clear();
        m_layout.BeginColumn(3, 3, 0);
        for (unsigned code = 1; code <= 3; ++code)
            m_layout.AddFrame(code, 0, c.vPlace, c.occupy);
        m_layout.End();
        Place();
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(Position(m_child[i + 1]), c.at[i]) << "vPlace " << c.vPlace << " occupy " << c.occupy << " #" << i;
    }
}

TEST_F(LayoutTree, HiddenFramesTakeNoSpaceUnlessKept) {
    for (const bool keep : {false, true}) {
        m_layout.Clear();
        m_layout.BeginColumn(3, 3, 0);
        m_layout.AddFrame(1, 0, 2, 1);
        m_layout.AddFrame(2, 0, 2, 1)->SetKeepWhenHidden(keep);
        // A code without a child frame is passed over: it takes no space and does not assert, so
        // frame 3 sits where it would without this entry.
        m_layout.AddFrame(7, 0, 2, 1);  // no such child
        m_layout.AddFrame(3, 0, 2, 1);
        m_layout.End();
        FrameShow(m_child[2], false);
        Place();
        // Frame 1 takes 50. Hidden frame 2 adds another 50 only when it is kept, which puts frame
        // 3 at 100 instead of 50.
        EXPECT_EQ(Position(m_child[3]), (FrameVec2{0, keep ? 100.0f : 50.0f}));
    }
}

TEST_F(LayoutTree, ASpacerInARowMovesTheNextFrameRight) {
    m_layout.BeginRow(3, 3, 0);
    // The spacer uses up 10 of the row's width, so frame 1 starts at 10 and frame 2 at 10 + 100 =
    // 110. Both are centred in the height: (300 - 50) / 2 = 125.
    m_layout.AddSpace(10, 0, 1);
    m_layout.AddFrame(1, 0, 1, 1);
    m_layout.AddFrame(2, 0, 1, 1);
    m_layout.End();
    Place();
    EXPECT_EQ(Position(m_child[1]), (FrameVec2{10, 125}));
    EXPECT_EQ(Position(m_child[2]), (FrameVec2{110, 125}));
}

TEST_F(LayoutTree, DimsBoundExactOrRaiseTheSize) {
    // A 0 in dims leaves that axis alone: {200, 0} fixes the width and keeps the frame's own
    // height of 50. A minimum only raises, so 80 lifts the height while 30 changes nothing.
    const struct {
        FrameVec2 dims;
        unsigned kind;
        FrameVec2 measured, placed;
    } cases[] = {
        {{200, 0}, CLayout::DIMS_EXACT, {200, 50}, {200, 50}},
        {{0, 80}, CLayout::DIMS_MIN, {100, 80}, {100, 80}},
        {{0, 30}, CLayout::DIMS_MIN, {100, 50}, {100, 50}},
        // The frame is asked within 60 but answers its own width; the placement holds it to 60.
        {{60, 0}, CLayout::DIMS_MAX, {100, 50}, {60, 50}},
    };
    for (const auto& c : cases) {
        m_layout.Clear();
        m_layout.BeginColumn(0, 2, 0);
        m_layout.AddFrameEx(1, CLayout::LEFT | CLayout::BOTTOM | CLayout::OCCUPY_V, c.dims, c.kind);
        m_layout.End();
        EXPECT_EQ(m_layout.Measure({400, 300}), c.measured) << c.kind;
        Place();
        EXPECT_EQ(Size(m_child[1]), c.placed) << c.kind;
    }
}

TEST_F(LayoutTree, MeasuresAgainstAHundredThousandWithoutBounds) {
    EXPECT_EQ(m_layout.Measure({0, 0}), (FrameVec2{0, 0})) << "empty";
    m_layout.BeginColumn(0, 2, 0);
    m_layout.AddFrame(1, 0, 2, 1);
    m_layout.AddFrame(2, 0, 2, 1);
    m_layout.End();
    // A limit of 0 means no bound. The column is as wide as its widest frame, 100, and as high as
    // both together, 50 + 50.
    EXPECT_EQ(m_layout.Measure({0, 0}), (FrameVec2{100, 100}));
    EXPECT_EQ(m_limits[m_child[1]], (FrameVec2{100000, 100000}));
}

TEST_F(LayoutTree, MalformedTreesAndFlagsAssert) {
    m_layout.BeginColumn(3, 3, 0);
    m_layout.AddFrame(1, 0, 2, 1);
    // The column is still open here, since End has not been called, and measuring an unfinished
    // tree asserts.
    EXPECT_DEATH(m_layout.Measure({0, 0}), "node == NULL");
    // Left and right together are refused as margin flags. The expected text is a regular
    // expression, so the parentheses of the assertion are escaped.
    EXPECT_DEATH(m_layout.AddFrameEx(1, CLayout::LEFT | CLayout::RIGHT | CLayout::TOP, {0, 0}, 0),
                 "\\(LEFT\\)\\) && \\(\\(marginFlags\\) & \\(RIGHT\\)");
    EXPECT_DEATH(CLayout::MakeFlags(4, 0, 0), "No valid case for switch variable 'hPlace'");
    // A tree that is one spacer ends on no End.
    CLayout lone;
    lone.SetFrame(m_parent);
    lone.AddSpace(10, 0, 1);
    EXPECT_DEATH(lone.Measure({0, 0}), "m_nodes.Top\\(\\) == NULL");
}
