// Screen sizes, anchored positions and the layout pass.
#include "engine/frame/tests/frmtest.h"

TEST_F(FrameTest, ScreenSizesGiveRootSizesAndPixelSizes) {
    struct Case {
        unsigned width, height;
        FrameVec2 root;
        float pixel;
    };
    // The root size is the screen size times the pixel size where that is not 1: 800 x 1.1111112
    // is 888.8889 and 600 x 1.1111112 is 666.6667. At 640 x 480 the pixel size stays 1, but the
    // root is 792 x 594, larger than the screen.
    const Case cases[] = {
        {1024, 768, {1024, 768}, 1},
        {800, 600, {888.8889f, 666.6667f}, 1.1111112f},
        {640, 480, {792, 594}, 1},
        {1920, 1080, {1920, 1080}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FrameSetScreenSize(c.width, c.height);
        EXPECT_FLOAT_EQ(FrameGetRootSize().x, c.root.x);
        EXPECT_FLOAT_EQ(FrameGetRootSize().y, c.root.y);
        EXPECT_FLOAT_EQ(FrameGetPixelSize(), c.pixel);
    }
    // The font scale divides the pixel size into the root.
    FrameHooks hooks = {};
    // With a scale of 2 the pixel size is 1 / 2, and the root width is 1024 x 0.5 = 512.
    hooks.fontScale = [] { return 2.0f; };
    FrameSetHooks(&hooks);
    FrameSetScreenSize(1024, 768);
    EXPECT_FLOAT_EQ(FrameGetPixelSize(), 0.5f);
    EXPECT_FLOAT_EQ(FrameGetRootSize().x, 512);
}

TEST_F(FrameTest, AScreenSizeChangeIsBroadcastOnce) {
    FrameId id = Create();
    FrameRegisterBroadcast(id, FRAME_MSG_SCREEN_SIZE);
    FrameSetScreenSize(1024, 768);  // the size it started with
    EXPECT_EQ(CountSeen(id, FRAME_MSG_SCREEN_SIZE), 0u);
    FrameSetScreenSize(800, 600);
    // Repeats the size just set, so it must add nothing to the count.
    FrameSetScreenSize(800, 600);
    EXPECT_EQ(CountSeen(id, FRAME_MSG_SCREEN_SIZE), 1u);
}

TEST_F(FrameLayoutTest, AnchorsPlaceTheFrameInItsParent) {
    struct Case {
        const char* name;
        float parentWidth;
        FramePosition position;
        FrameRect expected;  // relative to the parent's lower-left corner
    };
    const unsigned L = FRAME_ANCHOR_LEFT, R = FRAME_ANCHOR_RIGHT, B = FRAME_ANCHOR_BOTTOM, T = FRAME_ANCHOR_TOP;
    // A position is its anchors, then x0, y0, x1, y1. With one anchor both values count from that
    // edge: from the right, 30 and 10 give 100 - 30 = 70 and 100 - 10 = 90. With both anchors they
    // are the gaps at each side, 10 and 90. With none they run outwards from the centre, 50 - 20 =
    // 30 and 50 + 30 = 80. Edges that cross are joined: in the 15 wide parent the right edge, at
    // 5, is moved to the left one at 10, while with a left anchor alone the left edge goes to the
    // right one.
    const Case cases[] = {
        {"both horizontal", 100, {L | R | B, 10, 0, 10, 5}, {10, 0, 90, 5}},
        {"both horizontal, narrow parent", 15, {L | R | B, 10, 0, 10, 5}, {10, 0, 10, 5}},
        {"left edge", 100, {L | B, 10, 0, 30, 5}, {10, 0, 30, 5}},
        {"right edge", 100, {R | B, 30, 0, 10, 5}, {70, 0, 90, 5}},
        {"centred", 100, {B, 20, 0, 30, 5}, {30, 0, 80, 5}},
        {"lower edge", 100, {L | B, 0, 0, 10, 8}, {0, 0, 10, 8}},
        {"upper edge", 100, {L | T, 0, 10, 10, 0}, {0, 40, 10, 50}},
        {"both vertical", 100, {L | B | T, 0, 5, 10, 5}, {0, 5, 10, 45}},
        {"vertically centred", 100, {L, 0, 5, 10, 5}, {0, 20, 10, 30}},
        {"crossed edges meet", 100, {L | B, 50, 0, 20, 5}, {20, 0, 20, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameId parent = CreateBox({c.parentWidth, 50});
        FrameId id = Create(parent);
        // A zero size makes the layout measure the frame, and the crossed case ends with a width
        // of 0. The frame must then answer zero, or the measured width would replace the expected
        // one.
        m_sizes[id] = {0, 0};
        FrameSetPosition(id, c.position);
        FrameLayoutPass();
        FrameVec2 at = Position(id), size = Size(id);
        EXPECT_EQ((FrameRect{at.x, at.y, at.x + size.x, at.y + size.y}), c.expected);
        FrameDestroy(parent);
    }
}

TEST_F(FrameLayoutTest, SettersInvertTheAnchorsAndSizeChangesKeepTheAnchoredEdge) {
    FrameId parent = CreateBox({100, 50});
    FrameId id = Create(parent);
    // The third set, 0, anchors nothing and so centres the frame on both axes.
    const unsigned anchorSets[] = {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP,
                                   0, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_TOP};
    for (unsigned anchors : anchorSets) {
        SCOPED_TRACE(anchors);
        // The same rectangle has to come back whatever the anchors are. In the 100 wide parent, x
        // 12..42 is kept as 12 and 42 from the left but as 88 and 58 from the right.
        FrameSetAnchoredRect(id, {12, 7}, {30, 20}, anchors);
        FrameLayoutPass();
        EXPECT_EQ(Position(id), (FrameVec2{12, 7}));
        EXPECT_EQ(Size(id), (FrameVec2{30, 20}));
    }
    // A centred frame keeps its centre.
    FrameSetPosition(id, {FRAME_ANCHOR_BOTTOM, 10, 0, 30, 10});  // 40..80
    // The centre of 40..80 is 60, so a width of 10 gives 55..65.
    FrameSetWidth(id, 10);
    FrameLayoutPass();
    EXPECT_EQ(Position(id), (FrameVec2{55, 0}));
    EXPECT_EQ(Size(id), (FrameVec2{10, 10}));
    // Anchored on both sides the width stays.
    FrameSetPosition(id, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_BOTTOM, 10, 0, 10, 10});
    // The width follows from the two gaps, 100 - 10 - 10 = 80, so there is no width to set.
    FrameSetWidth(id, 5);
    FrameLayoutPass();
    EXPECT_EQ(Size(id).x, 80);
    // Anchored right, a new width moves the left edge; a negative one counts as 1.
    FrameSetPosition(id, {FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_BOTTOM, 30, 0, 10, 10});
    // The right edge stays at 100 - 10 = 90, and with the width raised from -4 to 1 the left edge
    // lands on 89.
    FrameSetWidth(id, -4);
    FrameLayoutPass();
    EXPECT_EQ(Position(id), (FrameVec2{89, 0}));
    // Moving keeps the size.
    FrameMoveTo(id, {3, 4});
    FrameLayoutPass();
    EXPECT_EQ(Position(id), (FrameVec2{3, 4}));
    EXPECT_EQ(Size(id), (FrameVec2{1, 10}));
    // From the top left: x right of the parent's left edge, y below its upper edge.
    FrameRectMoveFromTopLeft(FrameGetRecord(id), {6, 15});
    FrameLayoutPass();
    EXPECT_EQ(Position(id), (FrameVec2{6, 25}));
    EXPECT_EQ(Size(id), (FrameVec2{1, 10}));
    EXPECT_EQ(FrameRectGetParentRelativeFromTop(FrameGetRecord(id)), (FrameVec2{6, 15}));
}

TEST_F(FrameLayoutTest, TopLevelFramesStayOnTheScreen) {
    FrameId id = Create(0, FRAME_STYLE_POPUP);
    FrameSetRect(id, {-20, 700}, {200, 100});
    FrameLayoutPass();
    // The frame is moved and not cut. Its left edge goes from -20 to 0, and its top, at 700 + 100
    // = 800, is brought down to 768, which puts the bottom at 668.
    EXPECT_EQ(FrameGetRecord(id)->m_rect.m_frame, (FrameRect{0, 668, 200, 768}));
    // Centred on the root whatever its parent.
    FrameId parent = CreateBox({100, 100});
    FrameId centred = Create(parent, FRAME_STYLE_CENTRED);
    // The position given here has no effect; the size counts: (1024 - 24) / 2 = 500 and (768 - 8)
    // / 2 = 380.
    FrameSetRect(centred, {5, 5}, {24, 8});
    FrameLayoutPass();
    EXPECT_EQ(FrameGetRecord(centred)->m_rect.m_frame, (FrameRect{500, 380, 524, 388}));
    // Filling the parent's client rectangle.
    m_margins[parent] = {1, 2, 3, 4};
    // The parent has been laid out without margins, so it must be laid out again before the child
    // can fill its client rectangle, 0 + 1, 0 + 2, 100 - 3, 100 - 4.
    FrameInvalidateLayout(parent);
    FrameId fill = Create(parent, FRAME_STYLE_FILL);
    FrameLayoutPass();
    EXPECT_EQ(FrameGetRecord(fill)->m_rect.m_frame, (FrameRect{1, 2, 97, 96}));
}

TEST_F(FrameLayoutTest, AChildWaitsForItsParentsFirstLayout) {
    FrameId parent = Create();
    FrameId child = Create(parent);
    FrameSetRect(child, {1, 2}, {3, 4});
    FrameSetRect(parent, {10, 20}, {30, 40});  // now behind its child in the queue
    g_seen.clear();
    FrameLayoutPass();
    // The parent must come first although the child was queued earlier, because the child's
    // rectangle is worked out from the parent's corner: 10 + 1 = 11 and 20 + 2 = 22. Laid out
    // first, the child would have used a corner that was not yet known.
    EXPECT_EQ(SeenIds(FRAME_MSG_MOVED), (std::vector<unsigned>{parent, child}));
    EXPECT_EQ(FrameGetRecord(child)->m_rect.m_frame, (FrameRect{11, 22, 14, 26}));
    EXPECT_TRUE(FrameTestState(child, FRAME_STATE_LAYOUT_VALID));
}

TEST_F(FrameLayoutTest, OnlyChangesAreReported) {
    FrameId id = CreateBox({40, 30});
    // Cleared once, so the counts below add up over all the passes of the test.
    g_seen.clear();
    FrameInvalidateLayout(id);
    FrameLayoutPass();
    // Dirty: laid out again (51) but not moved (48).
    EXPECT_EQ(CountSeen(id, FRAME_MSG_LAYOUT), 1u);
    EXPECT_EQ(CountSeen(id, FRAME_MSG_MOVED), 0u);
    FrameSetRect(id, {0, 0}, {40, 30});  // unchanged
    FrameLayoutPass();
    EXPECT_EQ(CountSeen(id, FRAME_MSG_LAYOUT), 1u);
    FrameMoveTo(id, {5, 0});
    FrameLayoutPass();
    EXPECT_EQ(CountSeen(id, FRAME_MSG_MOVED), 1u);
    EXPECT_EQ(CountSeen(id, FRAME_MSG_LAYOUT), 2u);  // the client rectangle moved with it
}

TEST_F(FrameLayoutTest, MarginsMakeTheClientRectangle) {
    FrameId id = Create();
    m_margins[id] = {2, 3, 4, 5};
    FrameVec2 layoutSize = {}, moved = {};
    FrameRect layoutClient = {};
    // The fixture's own script answers the margin and size questions. The new one looks at two
    // messages and passes everything on to it; without that the margins set above would not reach
    // the layout.
    auto measure = g_script;
    g_script = [&](const FrameMsgHdr* hdr, void* p1, void* p2, int* result) {
        if (hdr->msgId == FRAME_MSG_LAYOUT && hdr->frameId == id) {
            auto* layout = (FrameMsgLayout*)p1;
            layoutSize = {layout->clientWidth, layout->clientHeight};
            layoutClient = layout->client;
        } else if (hdr->msgId == FRAME_MSG_MOVED && hdr->frameId == id) {
            moved = ((FrameMsgMoved*)p1)->position;
        }
        return measure(hdr, p1, p2, result);
    };
    FrameSetRect(id, {100, 200}, {50, 40});
    FrameLayoutPass();
    const CFrameRect& rect = FrameGetRecord(id)->m_rect;
    // Each edge moves in by its margin: 100 + 2, 200 + 3, 150 - 4 and 240 - 5.
    EXPECT_EQ(rect.m_client, (FrameRect{102, 203, 146, 235}));
    EXPECT_EQ(layoutSize, (FrameVec2{44, 32}));
    // The message gives the client rectangle relative to the frame's corner, while m_client holds
    // it in root coordinates.
    EXPECT_EQ(layoutClient, (FrameRect{2, 3, 46, 35}));
    EXPECT_EQ(moved, (FrameVec2{100, 200}));
    EXPECT_EQ(FrameGetMargins(id), (FrameRect{2, 3, 4, 5}));
    // Children sit in the client rectangle.
    FrameId child = Create(id);
    // The child's corner counts from the client corner at (102, 203), so it lands on (103, 204).
    FrameSetRect(child, {1, 1}, {5, 5});
    FrameLayoutPass();
    EXPECT_EQ(FrameGetRecord(child)->m_rect.m_frame, (FrameRect{103, 204, 108, 209}));
    // Frame 0 as the target gives root coordinates, and the next line maps the same point back.
    EXPECT_EQ(FrameMapPoint(child, {1, 1}, 0), (FrameVec2{104, 205}));
    EXPECT_EQ(FrameMapPoint(0, {104, 205}, child), (FrameVec2{1, 1}));
}

TEST_F(FrameLayoutTest, ClippingFollowsTheParentsClipArea) {
    FrameId parent = CreateBox({100, 100});
    FrameId inside = Create(parent);
    FrameId outside = Create(parent);
    FrameId popup = Create(parent, FRAME_STYLE_POPUP);
    FrameSetRect(inside, {10, 10}, {10, 10});
    // The parent does not clip its children, so what counts is the root's 1024 x 768. An x of 2000
    // is outside that.
    FrameSetRect(outside, {2000, 10}, {10, 10});
    // Far outside the 100 wide parent but on the screen, so the popup is not clipped.
    FrameSetRect(popup, {500, 10}, {10, 10});
    FrameLayoutPass();
    EXPECT_FALSE(FrameTestState(inside, FRAME_STATE_CLIPPED));
    EXPECT_TRUE(FrameTestState(outside, FRAME_STATE_CLIPPED));
    EXPECT_FALSE(FrameTestState(popup, FRAME_STATE_CLIPPED));
    EXPECT_FALSE(FrameIsVisible(outside));
    // A frame that clips its children gives them its client rectangle.
    FrameId clipper = Create(parent, FRAME_STYLE_NORMALISED);
    // Runs past the parent's right and upper edges at 100, and still keeps its full 50..150, since
    // the parent does not clip.
    FrameSetRect(clipper, {50, 50}, {100, 100});
    FrameId within = Create(clipper), beyond = Create(clipper);
    FrameSetRect(within, {10, 10}, {10, 10});
    FrameSetRect(beyond, {200, 0}, {10, 10});
    FrameLayoutPass();
    EXPECT_EQ(FrameGetRect(clipper), (FrameRect{50, 50, 150, 150}));
    // FrameGetRect gives the clip rectangle and not the frame's own. This frame sits at 60..70 but
    // reports its clipper's client area, and the frame in the box below reports the whole root.
    EXPECT_EQ(FrameGetRect(within), (FrameRect{50, 50, 150, 150}));
    EXPECT_TRUE(FrameTestState(beyond, FRAME_STATE_CLIPPED));
    EXPECT_EQ(FrameGetRect(inside), (FrameRect{0, 0, 1024, 768}));
    EXPECT_EQ(FrameRectSnapClip(FrameGetRecord(clipper)), (FrameRect{50, 50, 150, 150}));
}

TEST_F(FrameLayoutTest, HitTestAsksTheFrameAndThenItsContent) {
    FrameId id = Create();
    FrameSetRect(id, {10, 10}, {20, 20});
    FrameLayoutPass();
    std::vector<unsigned> asked;
    auto base = g_script;
    // The script returns true without writing a result unless it refuses the content. The answers
    // below therefore show what FrameHitTest had put there: a hit inside the frame and a miss
    // outside it.
    g_script = [&](const FrameMsgHdr* hdr, void* p1, void* p2, int* result) {
        if (hdr->msgId == FRAME_MSG_HIT_TEST || hdr->msgId == FRAME_MSG_HIT_TEST_CONTENT) {
            auto* test = (FrameMsgHitTest*)p1;
            asked.push_back(hdr->msgId);
            EXPECT_EQ(test->width, 20);
            // The point is relative to the frame at x = 10, so 28 becomes 18 and is refused, while
            // 15 becomes 5 and passes.
            if (hdr->msgId == FRAME_MSG_HIT_TEST_CONTENT && test->x > 15)
                *test->result = 0;
            return true;
        }
        return base(hdr, p1, p2, result);
    };
    EXPECT_EQ(FrameHitTest(id, {15, 15}), 1u);
    EXPECT_EQ(FrameHitTest(id, {28, 15}), 0u);
    EXPECT_EQ(asked, (std::vector<unsigned>{21, 20, 21, 20}));
    asked.clear();
    EXPECT_EQ(FrameHitTest(id, {5, 15}), 0u);  // inside the clip rectangle (the root's) but not the frame
    // The first question already ends in a miss, so the content is not asked.
    EXPECT_EQ(asked, (std::vector<unsigned>{21}));
    asked.clear();
    EXPECT_EQ(FrameHitTest(id, {2000, 15}), 0u);
    // A point outside the clip rectangle is turned down before any message is sent.
    EXPECT_TRUE(asked.empty());
}

TEST_F(FrameLayoutTest, ScrollOffsetsMoveEveryChild) {
    FrameId parent = CreateBox({100, 100});
    FrameId child = Create(parent);
    FrameSetRect(child, {10, 10}, {5, 5});
    FrameLayoutPass();
    // The offset is rounded to whole pixels, -4 and 4, and then added to the child's place: 10 - 4
    // = 6 and 10 + 4 = 14.
    FrameSetScrollOffset(parent, {-4.4f, 3.6f});
    FrameLayoutPass();
    EXPECT_EQ(FrameGetRecord(child)->m_rect.m_frame, (FrameRect{6, 14, 11, 19}));
    EXPECT_TRUE(FrameTestState(parent, FRAME_STATE_SCROLLED));
    // Offsets past the 16-bit pixels stop at their ends, where they wrapped
    // round (or reached the rounding's range assertion).
    const struct {
        FrameVec2 offset;
        int16_t x, y;
    } cases[] = {
        {{32767, -32768}, 32767, -32768},
        {{40000, -40000}, 32767, -32768},
        {{-3e6f, 3e9f}, -32768, 32767},
    };
    for (const auto& c : cases) {
        // The stored value is read without a layout pass, so the setter itself has to do the
        // limiting.
        FrameSetScrollOffset(parent, c.offset);
        EXPECT_EQ(FrameGetRecord(parent)->m_rect.m_scroll.width, c.x) << c.offset.x;
        EXPECT_EQ(FrameGetRecord(parent)->m_rect.m_scroll.height, c.y) << c.offset.y;
    }
}

TEST_F(FrameLayoutTest, ALayoutResetStartsTheSubtreeAgain) {
    FrameId parent = CreateBox({100, 100});
    FrameId child = Create(parent);
    FrameSetRect(child, {10, 10}, {5, 5});
    FrameLayoutPass();
    // Resetting the parent reaches the child too, which loses its computed rectangle. The position
    // that was set for it stays, so the next pass arrives at 10..15 again.
    FrameLayoutReset(parent);
    EXPECT_FALSE(FrameTestState(child, FRAME_STATE_LAYOUT_VALID));
    EXPECT_EQ(FrameGetRect(child), (FrameRect{0, 0, 0, 0}));
    FrameLayoutPass();
    EXPECT_EQ(FrameGetRecord(child)->m_rect.m_frame, (FrameRect{10, 10, 15, 15}));
}

TEST_F(FrameLayoutTest, AZeroSizeIsMeasuredAndRaisedToTheDefaultSize) {
    FrameId parent = CreateBox({300, 300});
    FrameId id = Create(parent);
    m_sizes[id] = {40, 12};
    FrameSetPosition(id, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP, 0, 0, 0, 0});  // no size, at the top
    FrameLayoutPass();
    EXPECT_EQ(Size(id), (FrameVec2{40, 12}));
    // The measured height is taken down from the parent's upper edge: 300 - 12 = 288.
    EXPECT_EQ(Position(id), (FrameVec2{0, 288}));  // hangs down from the upper edge
    // Setting the default size is enough to have the frame laid out again. The width becomes the
    // larger of 40 and 50, and a default height of 0 leaves the measured 12.
    FrameSetDefSize(id, {50, 0});
    FrameLayoutPass();
    EXPECT_EQ(Size(id), (FrameVec2{50, 12}));
    EXPECT_EQ(FrameGetDefSize(id), (FrameVec2{50, 0}));
}

TEST_F(FrameLayoutTest, SizeStylesTellTheParent) {
    FrameId parent = CreateBox({300, 300});
    FrameId child = CreateBox({10, 10}, parent, FRAME_STYLE_SIZE_NOTIFY | FRAME_STYLE_SIZE_PARENT);
    std::vector<unsigned> notified;
    auto base = g_script;
    // Notes which frames receive the size notification, in order, and leaves the answer to the
    // fixture's script.
    g_script = [&](const FrameMsgHdr* hdr, void* p1, void* p2, int* result) {
        if (hdr->msgId == FRAME_MSG_NOTIFY && ((FrameMsgNotify*)p1)->notifyId == FRAME_NOTIFY_SIZE_CHANGED)
            notified.push_back(hdr->frameId);
        return base(hdr, p1, p2, result);
    };
    g_seen.clear();
    FrameContentSizeChanged(child);
    // The parent's own content size changed first, and it is laid out again.
    EXPECT_EQ(notified, (std::vector<unsigned>{parent, child}));
    // The change only marks the parent; its new layout waits for the pass, which runs it once.
    EXPECT_TRUE(FrameTestState(parent, FRAME_STATE_LAYOUT_DIRTY));
    FrameLayoutPass();
    EXPECT_EQ(CountSeen(parent, FRAME_MSG_LAYOUT), 1u);
}

TEST_F(FrameTest, PixelSnapping) {
    // Sizes round up to a whole pixel, but a small excess is forgiven: 10.005 stays 10, while
    // 10.02 takes a whole pixel more.
    EXPECT_EQ(FrameSnapToPixel(10.005f), 10);
    EXPECT_EQ(FrameSnapToPixel(10.02f), 11);
    // Each edge is rounded up with the same allowance, so 1.004 gives 1 and 2.2 gives 3.
    EXPECT_EQ(FrameSnapRect({0.5f, 1.004f, 2.2f, 3}), (FrameRect{1, 1, 3, 3}));
    // Points go to the nearest pixel, unlike sizes and rectangles.
    EXPECT_EQ(FrameSnapPoint({1.4f, 1.6f}), (FrameVec2{1, 2}));
    EXPECT_EQ(FrameSnapPoint({2.5f, -3.5f}), (FrameVec2{2, -4})) << "ties to even";
    // A corner placed far off the screen by a frame's content (an image a
    // sender made two thousand million units wide) snaps too, where it
    // reached the assertion of the fast rounding's range.
    EXPECT_EQ(FrameSnapPoint({-1073741824.0f, 4194304.5f}), (FrameVec2{-1073741824.0f, 4194304}));
    // 3e9 does not fit a signed 32-bit integer and must come back unchanged. The other value is an
    // ordinary rounding to the nearest, -2097152.75 to -2097153.
    EXPECT_EQ(FrameSnapPoint({3e9f, -2097152.75f}), (FrameVec2{3e9f, -2097153}));
    FrameSetScreenSize(800, 600);  // 1.1111112 units a pixel
    // Two units are 1.8 pixels here, which becomes 2 pixels, or about 2.22 units.
    EXPECT_FLOAT_EQ(FrameSnapToPixel(2), 2 * 1.1111112f);
    EXPECT_FLOAT_EQ(FrameSnapPoint({2, 0}).x, 2 * 1.1111112f);
    FrameSetScreenSize(1024, 768);
}
