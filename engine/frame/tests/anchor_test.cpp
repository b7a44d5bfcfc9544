// The anchor layout solver, placing and measuring.
#include "engine/frame/tests/frmtest.h"

// Lays out and measures boxes inside a frame of 200 by 100 and compares the results with positions
// worked out by hand. A test makes children with Child, which gives them a size to report, adds
// layout nodes that refer to them by child code, and then runs a layout pass or measures the
// frame. Positions are lower left corners with y growing upwards. Nodes are solved in the order
// they are added, and some refer back to an earlier one, so that order matters.
class FrameAnchorTest : public FrameLayoutTest {
protected:
    void SetUp() override {
        FrameLayoutTest::SetUp();
        FrameHooks hooks = {};
        // Style 0 has a height of 8, which is the gap in the sums below: 80 - 8 - 30 = 42, for
        // instance.
        hooks.styleFontHeight = [](unsigned style) { return style ? 0.0f : 8.0f; };
        FrameSetHooks(&hooks);
        m_frame = CreateBox({200, 100});
    }
    FrameId Child(unsigned code, FrameVec2 size, unsigned style = 0) {
        FrameId id = Create(m_frame, style, code);
        // Recorded after Create, which supplies the id, and before the layout pass that needs the
        // size.
        m_sizes[id] = size;
        return id;
    }
    FrameId m_frame = 0;
};

TEST_F(FrameAnchorTest, ParentRelativeNodesSitAtTheFramesEdges) {
    struct Case {
        unsigned flags;
        FrameVec2 at;
    };
    // For a child of 50 by 20, right is 200 - 50 = 150, top is 100 - 20 = 80, and an axis without
    // a flag is centred: (200 - 50) / 2 = 75 and (100 - 20) / 2 = 40.
    const Case cases[] = {
        {FRAME_ANCHOR_NODE_RIGHT, {150, 40}},
        {FRAME_ANCHOR_NODE_LEFT | FRAME_ANCHOR_NODE_TOP, {0, 80}},
        {FRAME_ANCHOR_NODE_BOTTOM, {75, 0}},
        {0, {75, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        FrameId child = Child(1, {50, 20});
        FrameAddLayoutNode(m_frame, 1, c.flags, 0);
        FrameLayoutPass();
        EXPECT_EQ(Position(child), c.at);
        EXPECT_EQ(Size(child), (FrameVec2{50, 20}));
        // Measured children tell the frame of their size changes.
        EXPECT_EQ(FrameTestStyles(child, FRAME_STYLE_SIZE_NOTIFY | FRAME_STYLE_SIZE_PARENT), 0x300u);
        // The next case uses child code 1 again, so both the child and its node have to go first.
        FrameDestroyChildren(m_frame);
        FrameLayoutNodesDestroy(FrameGetRecord(m_frame));
    }
}

// The second box would span 208 to 238, so it moves back to 200 - 30 = 170, even though it then
// lies over the first one at 150 to 200.
TEST_F(FrameAnchorTest, ASiblingNodeWithAGapIsPushedBackInside) {
    FrameId first = Child(1, {50, 20});
    FrameId second = Child(2, {30, 10});
    FrameAddLayoutNode(m_frame, 1, FRAME_ANCHOR_NODE_RIGHT, 0);
    FrameAddLayoutNode(m_frame, 2, FRAME_ANCHOR_NODE_RIGHT_OF | FRAME_ANCHOR_NODE_GAP, FRAME_ANCHOR_NODE_PREVIOUS);
    FrameLayoutPass();
    EXPECT_EQ(Position(first), (FrameVec2{150, 40}));
    EXPECT_EQ(Position(second), (FrameVec2{170, 45}));  // 208 would overflow; middle row of its sibling's group
}

// Left of the base is 80 - 8 - 30 = 42, centred on it at 40 + (20 - 10) / 2 = 45. Below, the left
// edges line up at 80 and y is 40 - 10 = 30. Above, the right edges line up, 120 - 10 = 110, and y
// is 60. Nodes 3 and 4 have no gap flag, so they touch the base.
TEST_F(FrameAnchorTest, SiblingPlacementsLeftOfBelowAndAbove) {
    FrameId base = Child(1, {40, 20});
    FrameId left = Child(2, {30, 10});
    FrameId below = Child(3, {10, 10});
    FrameId above = Child(4, {10, 10});
    FrameAddLayoutNode(m_frame, 1, FRAME_ANCHOR_NODE_PARENT, 0);  // centred: 80..120, 40..60
    FrameAddLayoutNode(m_frame, 2, FRAME_ANCHOR_NODE_LEFT_OF | FRAME_ANCHOR_NODE_GAP, 1);
    FrameAddLayoutNode(m_frame, 3, FRAME_ANCHOR_NODE_BELOW | FRAME_ANCHOR_NODE_LEFT, 1);
    FrameAddLayoutNode(m_frame, 4, FRAME_ANCHOR_NODE_ABOVE | FRAME_ANCHOR_NODE_RIGHT, 1);
    FrameLayoutPass();
    EXPECT_EQ(Position(base), (FrameVec2{80, 40}));
    EXPECT_EQ(Position(left), (FrameVec2{42, 45}));
    EXPECT_EQ(Position(below), (FrameVec2{80, 30}));
    EXPECT_EQ(Position(above), (FrameVec2{110, 60}));
}

TEST_F(FrameAnchorTest, SizesFromFlagsAndPairs) {
    FrameId a = Child(1, {50, 20});
    FrameId b = Child(2, {30, 10});
    FrameAddLayoutNode(m_frame, 1, FRAME_ANCHOR_NODE_LEFT | FRAME_ANCHOR_NODE_FILL_HEIGHT, 0);
    // Fills the width left beside the first child, 200 - 50 = 150, and takes that child's height
    // of 100.
    FrameAddLayoutNode(m_frame, 2, FRAME_ANCHOR_NODE_RIGHT_OF | FRAME_ANCHOR_NODE_FILL_WIDTH |
                                       FRAME_ANCHOR_NODE_SIBLING_SIZE, FRAME_ANCHOR_NODE_PREVIOUS);
    FrameLayoutPass();
    EXPECT_EQ(Size(a), (FrameVec2{50, 100}));
    EXPECT_EQ(Size(b), (FrameVec2{150, 100}));
    EXPECT_EQ(Position(b), (FrameVec2{50, 0}));
    // A fixed size from the first pair; a maximum bounds the measuring limit.
    FrameLayoutNodesDestroy(FrameGetRecord(m_frame));
    FrameAddLayoutNode(m_frame, 1, FRAME_ANCHOR_NODE_LEFT | FRAME_ANCHOR_NODE_BOTTOM, 0);
    FrameSetLayoutNodePairs(m_frame, {12, 14}, {});
    // The 0 in the pair sets no maximum height, so the limit passed on is 60 by the frame's own
    // 100.
    FrameAddLayoutNode(m_frame, 2, FRAME_ANCHOR_NODE_PARENT | FRAME_ANCHOR_NODE_TOP | FRAME_ANCHOR_NODE_MAX_SIZE, 0);
    FrameSetLayoutNodePairs(m_frame, {60, 0}, {});
    // Drops the limits noted in the first pass, so that the check below can only see this one's.
    m_limits.clear();
    FrameLayoutPass();
    EXPECT_EQ(Size(a), (FrameVec2{12, 14}));
    EXPECT_EQ(m_limits[b], (FrameVec2{60, 100}));
    EXPECT_EQ(Position(b), (FrameVec2{85, 90}));
    // A minimum size with an offset.
    FrameLayoutNodesDestroy(FrameGetRecord(m_frame));
    // Both flags read the same pair {40, 3}. As a minimum it widens 30 to 40 and leaves the height
    // at 10; as an offset it moves the box from the corner to (40, 3).
    FrameAddLayoutNode(m_frame, 2, FRAME_ANCHOR_NODE_LEFT | FRAME_ANCHOR_NODE_BOTTOM | FRAME_ANCHOR_NODE_MIN_SIZE |
                                       FRAME_ANCHOR_NODE_OFFSET, 0);
    FrameSetLayoutNodePairs(m_frame, {40, 3}, {});
    FrameLayoutPass();
    EXPECT_EQ(Size(b), (FrameVec2{40, 10}));
    EXPECT_EQ(Position(b), (FrameVec2{40, 3}));
}

// The node without a child takes the top right corner with no width, so the box to its left lands
// at 200 - 30 = 170 and, in the top row, at 100 - 10 = 90.
TEST_F(FrameAnchorTest, AMissingChildStillTakesAPlace) {
    FrameId child = Child(1, {30, 10});
    FrameAddLayoutNode(m_frame, 5, FRAME_ANCHOR_NODE_RIGHT | FRAME_ANCHOR_NODE_TOP, 0);  // no child 5
    FrameAddLayoutNode(m_frame, 1, FRAME_ANCHOR_NODE_LEFT_OF, 5);
    FrameLayoutPass();
    EXPECT_EQ(Position(child), (FrameVec2{170, 90}));
}

// Without the flag a hidden child keeps its width, and the next one starts at 40; with it the next
// one starts at 0.
TEST_F(FrameAnchorTest, AHiddenChildCanTakeNoSpace) {
    for (bool hiddenEmpty : {false, true}) {
        SCOPED_TRACE(hiddenEmpty);
        FrameId hidden = Child(1, {40, 10}, FRAME_STYLE_HIDDEN);
        FrameId next = Child(2, {30, 10});
        FrameAddLayoutNode(m_frame, 1, FRAME_ANCHOR_NODE_LEFT | (hiddenEmpty ? FRAME_ANCHOR_NODE_HIDDEN_EMPTY : 0), 0);
        FrameAddLayoutNode(m_frame, 2, FRAME_ANCHOR_NODE_RIGHT_OF, FRAME_ANCHOR_NODE_PREVIOUS);
        FrameLayoutPass();
        EXPECT_EQ(Position(next).x, hiddenEmpty ? 0 : 40);
        (void)hidden;
        FrameDestroyChildren(m_frame);
        FrameLayoutNodesDestroy(FrameGetRecord(m_frame));
    }
}

TEST_F(FrameAnchorTest, MeasuringAddsRowsAndColumnsOfGroups) {
    struct Node {
        unsigned flags;
        FrameVec2 size;
    };
    struct Case {
        const char* name;
        std::vector<Node> nodes;
        FrameVec2 measured;
    };
    const unsigned P = FRAME_ANCHOR_NODE_PARENT, L = FRAME_ANCHOR_NODE_LEFT, R = FRAME_ANCHOR_NODE_RIGHT,
                   T = FRAME_ANCHOR_NODE_TOP, B = FRAME_ANCHOR_NODE_BOTTOM;
    // Groups side by side add their widths and one gap of 8: 40 + 30 + 8 = 78. A centred group
    // needs equal room on both sides to stay centred, so the left group's 20 counts twice: 50 + 40
    // + 8 = 98. Rows add up in the same way, 10 + 20 + 8 = 38. A node whose width isn't measured
    // drops out of the sum, gap included.
    const Case cases[] = {
        {"left and right", {{P | L, {40, 10}}, {P | R, {30, 10}}}, {40 + 30 + 8, 10}},
        {"centre and left", {{P, {50, 10}}, {P | L, {20, 10}}}, {50 + 2 * 20 + 8, 10}},
        {"top and bottom", {{P | L | T, {5, 10}}, {P | L | B, {5, 20}}}, {5, 10 + 20 + 8}},
        {"width not counted", {{P | L | FRAME_ANCHOR_NODE_NO_MEASURE_WIDTH, {40, 10}}, {P | R, {30, 10}}}, {30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned code = 1;
        for (const Node& node : c.nodes) {
            Child(code, node.size);
            FrameAddLayoutNode(m_frame, code++, node.flags, 0);
        }
        m_sizes[m_frame] = {0, 0};
        EXPECT_EQ(FrameMeasureUnbounded(m_frame), c.measured);
        m_sizes.erase(m_frame);
        FrameDestroyChildren(m_frame);
        FrameLayoutNodesDestroy(FrameGetRecord(m_frame));
    }
}

// The popup's 40 is not counted. The other two add up to 30 + 20 + 8 = 58, with a single gap,
// although the last node is both in the right group and right of its sibling.
TEST_F(FrameAnchorTest, MeasuringSkipsPopupsAndFollowsSiblingAdjustments) {
    Child(1, {40, 10}, FRAME_STYLE_POPUP);
    Child(2, {30, 10});
    Child(3, {20, 10});
    FrameAddLayoutNode(m_frame, 1, FRAME_ANCHOR_NODE_LEFT, 0);
    FrameAddLayoutNode(m_frame, 2, FRAME_ANCHOR_NODE_PARENT | FRAME_ANCHOR_NODE_LEFT, 0);
    // Parent-relative in the right group, but said to stand right of its sibling.
    FrameAddLayoutNode(m_frame, 3, FRAME_ANCHOR_NODE_PARENT | FRAME_ANCHOR_NODE_RIGHT | FRAME_ANCHOR_NODE_RIGHT_OF,
                       FRAME_ANCHOR_NODE_PREVIOUS);
    m_sizes[m_frame] = {0, 0};
    EXPECT_EQ(FrameMeasureUnbounded(m_frame), (FrameVec2{30 + 20 + 8, 10}));
}
