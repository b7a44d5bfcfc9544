// Placement through margins, measuring and the geometry queries.
#include "engine/frame/tests/frmtest.h"

// Gives the tests a 100 x 50 parent and one child in it. The child's wanted size comes from
// m_sizes, and m_limits shows the limit it was last measured with, or has no entry if it was not
// measured.
class FrameMarginsTest : public FrameLayoutTest {
protected:
    void SetUp() override {
        FrameLayoutTest::SetUp();
        m_parent = CreateBox({100, 50});
        m_id = Create(m_parent);
    }
    FrameId m_parent = 0;
    FrameId m_id = 0;
};

TEST_F(FrameMarginsTest, PlacementTable) {
    struct Case {
        const char* name;
        unsigned flags;
        unsigned inputMask;
        FrameVec2 input;
        FrameVec2 measured;
        // Holds a position and a size in a FrameRect, so x1 and y1 are the width and height here.
        // The margins field below holds real edges: left, bottom, right, top.
        FrameRect placed;   // x, y, width, height
        FrameRect margins;  // afterwards, from {0, 0, 100, 50}
    };
    const unsigned B = FRAME_PLACE_BOTTOM, C = FRAME_PLACE_CENTRE, L = FRAME_PLACE_LEFT, R = FRAME_PLACE_RIGHT,
                   T = FRAME_PLACE_TOP, FW = FRAME_PLACE_FILL_WIDTH, FH = FRAME_PLACE_FILL_HEIGHT,
                   CW = FRAME_PLACE_CONSUME_WIDTH, CH = FRAME_PLACE_CONSUME_HEIGHT;
    // Consuming moves the edge the frame was placed against: a 30 wide frame on the left leaves
    // 30..100, and a 10 x 20 one at the right top leaves 0..90 and 0..30. Filling and consuming
    // the same axis leaves nothing, and both edges meet in the middle, at 50 or at 25. Mask 0x2
    // takes the smaller width, min(40, 55) = 40, 0x4 the larger, 55, and 0x10 the smaller height,
    // min(3, 9) = 3. Centring gives (100 - 10) / 2 = 45 and (50 - 20) / 2 = 15.
    const Case cases[] = {
        {"left, bottom, consume width", L | B | CW, 0x9, {30, 20}, {7, 7}, {0, 0, 30, 20}, {30, 0, 100, 50}},
        {"fill width, consume height", FW | B | CH, 0, {}, {8, 12}, {0, 0, 100, 12}, {0, 12, 100, 50}},
        {"fill width, consume width", FW | B | CW, 0, {}, {8, 12}, {0, 0, 100, 12}, {50, 0, 50, 50}},
        {"fill height, consume height", L | FH | CH, 0, {}, {8, 12}, {0, 0, 8, 50}, {0, 25, 100, 25}},
        {"smaller of input and measured", L | B, 0x2, {40, 0}, {55, 5}, {0, 0, 40, 5}, {0, 0, 100, 50}},
        {"larger of input and measured", L | B, 0x4, {40, 0}, {55, 5}, {0, 0, 55, 5}, {0, 0, 100, 50}},
        {"height input bounds", L | B, 0x30 & 0x10, {0, 3}, {5, 9}, {0, 0, 5, 3}, {0, 0, 100, 50}},
        {"right, top, consume both", R | T | CW | CH, 0, {}, {10, 20}, {90, 30, 10, 20}, {0, 0, 90, 30}},
        {"centred", C, 0, {}, {10, 20}, {45, 15, 10, 20}, {0, 0, 100, 50}},
        {"centred vertically only", C | L, 0, {}, {10, 20}, {0, 15, 10, 20}, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same frame serves every case, so its answer must be set before the call that
        // measures it.
        m_sizes[m_id] = c.measured;
        FrameRect margins = {0, 0, 100, 50};
        // The mask and the input size go in; the four zeros are filled by the call with the
        // position and the resulting size.
        FrameMarginsParams params = {c.inputMask, c.input.x, c.input.y, 0, 0, 0, 0};
        FrameMarginsPlace(m_id, c.flags, &margins, &params);
        EXPECT_EQ((FrameRect{params.x, params.y, params.resultWidth, params.resultHeight}), c.placed);
        EXPECT_EQ(margins, c.margins);
        // The values returned in params are one half of the check. The pass shows that the frame
        // itself was given the same rectangle.
        FrameLayoutPass();
        EXPECT_EQ(Position(m_id), (FrameVec2{c.placed.x0, c.placed.y0}));
        EXPECT_EQ(Size(m_id), (FrameVec2{c.placed.x1, c.placed.y1}));
    }
}

TEST_F(FrameMarginsTest, AFixedSizeIsNotMeasured) {
    m_sizes[m_id] = {1, 1};
    FrameRect margins = {0, 0, 100, 50};
    FrameMarginsParams params = {FRAME_INPUT_WIDTH | FRAME_INPUT_HEIGHT, 30, 20, 0, 0, 0, 0};
    FrameMarginsPlace(m_id, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM, &margins, &params);
    // No entry means the frame was never asked for its size, as both dimensions were given.
    EXPECT_EQ(m_limits.count(m_id), 0u);
    // Measured within the input width and the margins' height.
    params.inputMask = FRAME_INPUT_WIDTH;
    // No consume flag was passed to the first call, so the margins are still whole and the height
    // limit is 50 - 0.
    FrameMarginsPlace(m_id, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM, &margins, &params);
    EXPECT_EQ(m_limits[m_id], (FrameVec2{30, 50}));
}

TEST_F(FrameMarginsTest, AddGrowsTheOccupiedSizeWithoutPlacing) {
    m_sizes[m_id] = {30, 10};
    FrameRect margins = {0, 0, 100, 50};
    FrameVec2 occupied = {5, 40};
    // Consuming the width lays frames side by side, so widths add up, 5 + 30 = 35, while the
    // height is the larger of 40 and 10. The margins shrink as they would in a placement, but the
    // frame's own position is left alone.
    FrameMarginsAdd(m_id, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_CONSUME_WIDTH, &margins, &occupied,
                    nullptr);
    EXPECT_EQ(occupied, (FrameVec2{35, 40}));  // width added, height the larger
    EXPECT_EQ(margins, (FrameRect{30, 0, 100, 50}));
    FrameLayoutPass();
    EXPECT_EQ(Size(m_id), (FrameVec2{30, 10}));  // measured: it was never placed
    EXPECT_EQ(Position(m_id), (FrameVec2{0, 0}));
}

TEST_F(FrameTest, ShrinkAndApplyNeverCrossEdges) {
    FrameRect margins = {0, 0, 50, 50};
    // The left edge moves first and stops at the right one, 0 + 80 cut to 50. The right edge then
    // cannot go below the left and stays at 50. Moving them in the other order would give 0..0.
    FrameMarginsShrink(80, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &margins);
    EXPECT_EQ(margins, (FrameRect{50, 0, 50, 50}));
    margins = {0, 0, 50, 50};
    // The bottom goes to 30; the top would go to 50 - 30 = 20 and stops at 30.
    FrameMarginsShrink(30, FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP, &margins);
    EXPECT_EQ(margins, (FrameRect{0, 30, 50, 30}));
    margins = {0, 0, 50, 50};
    FrameVec2 occupied = {1, 2};
    // The left edge goes to 40 and the right one stops there, so the width used up is 50 and not 2
    // x 40. The occupied size grows by what was really taken: 50 across and 40 down from the top.
    FrameMarginsApply(40, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT | FRAME_PLACE_TOP, &margins, &occupied);
    EXPECT_EQ(margins, (FrameRect{40, 0, 40, 10}));
    EXPECT_EQ(occupied, (FrameVec2{1 + 50, 2 + 40}));
}

TEST_F(FrameLayoutTest, MeasuringAddsTheMarginsToWhatTheFrameWants) {
    FrameId id = Create();
    m_margins[id] = {1, 2, 3, 4};
    m_sizes[id] = {0, 0};
    // The side margins add 1 + 3 = 4 and the upper and lower ones 2 + 4 = 6. The limit passed to
    // the frame is reduced by the same amounts.
    EXPECT_EQ(FrameMeasureUnbounded(id), (FrameVec2{4, 6}));  // margins alone
    EXPECT_EQ(m_limits[id], (FrameVec2{100000 - 4, 100000 - 6}));
    m_sizes[id] = {20, 10};
    // The frame is offered 50 - 4 by 8 - 6 and answers 20 x 10. The answer counts even though 10
    // is over the height limit of 2, so the total height is 16.
    EXPECT_EQ(FrameMeasure(id, {50, 8}), (FrameVec2{24, 16}));
    EXPECT_EQ(m_limits[id], (FrameVec2{46, 2}));
    // A limit below the default size is raised to it; the form fills a zero answer.
    FrameSetDefSize(id, {80, 0});
    m_sizes[id] = {0, 7};
    FrameHooks hooks = {};
    hooks.formSize = [](const Frame*) { return FrameVec2{300, 0}; };
    FrameSetHooks(&hooks);
    // The default width raises the limit from 50 to 80, which leaves 76 inside the margins. The
    // frame answers 0 for its width, so the form's 300 is taken and cut to 76. Its height of 7 is
    // not zero and stands, giving 7 + 6 = 13.
    EXPECT_EQ(FrameMeasure(id, {50, 8}), (FrameVec2{76 + 4, 13}));
    EXPECT_EQ(m_limits[id], (FrameVec2{76, 2}));
}

TEST_F(FrameLayoutTest, GeometryAndPointMapping) {
    FrameId parent = CreateBox({200, 100});
    m_margins[parent] = {10, 20, 0, 0};
    // The box was laid out before its margins were set, so it has to be marked for the next pass
    // to read them.
    FrameInvalidateLayout(parent);
    FrameLayoutPass();  // anchors count against the parent's size at the time they are set
    FrameId id = Create(parent);
    FrameSetAnchoredRect(id, {5, 6}, {30, 40}, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP);
    FrameLayoutPass();
    FrameVec2 position, size, parentSize;
    unsigned anchors;
    FrameGetGeometry(id, &position, &size, &parentSize, &anchors);
    EXPECT_EQ(position, (FrameVec2{5, 6}));
    EXPECT_EQ(size, (FrameVec2{30, 40}));
    // The parent's size here is its client size: 200 - 10 by 100 - 20.
    EXPECT_EQ(parentSize, (FrameVec2{190, 80}));
    EXPECT_EQ(anchors, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP);
    // Frame 0 stands for the root, which reports its own size as its parent's size too. A null
    // pointer skips an output.
    FrameGetGeometry(0, &position, &size, &parentSize, nullptr);
    EXPECT_EQ(size, FrameGetRootSize());
    EXPECT_EQ(parentSize, FrameGetRootSize());
    FramePosition record;
    FrameGetPosition(id, &record);
    // With a right anchor the stored value is the distance from the parent's right edge, so the
    // frame's right edge at 35 is kept as 155.
    EXPECT_EQ(record.x1, 190 - 5 - 30);
    // The target point is relative to the parent's client corner, so the margins of 10 and 20 do
    // not appear in it.
    EXPECT_EQ(FrameMapPoint(id, {0, 0}, parent), (FrameVec2{5, 6}));
    // The result fits a range of -1 to 1 across the frame's own size: 0 is the middle, (0 + 1) / 2
    // * 30 = 15, and 1 is the far edge, (1 + 1) / 2 * 40 = 40.
    EXPECT_EQ(FrameMapNormalized(id, {0, 1}), (FrameVec2{15, 40}));
}

TEST_F(FrameTest, MappingAPointOntoItsOwnFrameIsRefused) {
    // GoogleTest runs the statement in a child process and matches its error output against the
    // text, so the exit does not end the test run.
    EXPECT_EXIT(FrameMapPoint(0, {1, 1}, 0), testing::ExitedWithCode(1), "srcFrameId != dstFrameId");
}

TEST_F(FrameTest, MisuseNamesTheBrokenRule) {
    EXPECT_EXIT(FrameCreate(0, FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY, 0, PlainProc, 0), testing::ExitedWithCode(1),
                "A frame cannot be both a popup and an overlay.");
    FrameId id = Create();
    // Ids below FRAME_NOTIFY_EX, like messages below FRAME_MSG_EX, cannot be sent through these
    // public calls.
    EXPECT_EXIT(FrameNotify(id, FRAME_NOTIFY_CLICK, 0, nullptr), testing::ExitedWithCode(1),
                "notifyId >= FRAME_NOTIFY_EX");
    EXPECT_EXIT(FrameBroadcast(FRAME_MSG_TICK, nullptr, 0), testing::ExitedWithCode(1), "msgId >= FRAME_MSG_EX");
    FrameRect margins = {0, 0, 10, 10};
    // A vertical flag alone is not enough: a placement must say where the frame goes on both axes.
    EXPECT_EXIT(FrameMarginsPlace(id, FRAME_PLACE_BOTTOM, &margins, nullptr), testing::ExitedWithCode(1),
                "No horizontal placement flags were specified.");
}
