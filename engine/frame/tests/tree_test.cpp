// The frame tree: codes, names, child and depth order, popups and overlays.
#include "engine/frame/tests/frmtest.h"

// The helpers turn traversals and message logs into plain vectors, so that a test can compare a
// whole order at once. Walk asks FrameGetRelated for a starting frame with one selector, then
// steps from each frame to the next with another until it gets 0. The pairs used are 0 and 2 for
// depth order, 7 and 4 for its reverse, 1 and 5 for child order, 3 and 6 for its reverse. Popups
// lists the popup windows with the front-most last, and Activations picks the activation messages
// out of g_seen.
static std::vector<FrameId> Walk(FrameId parent, unsigned first, unsigned next) {
    std::vector<FrameId> ids;
    for (FrameId id = FrameGetRelated(parent, first, 0); id; id = FrameGetRelated(parent, next, id))
        ids.push_back(id);
    return ids;
}

TEST_F(FrameTest, ChildCodesAndNamesFindFrames) {
    FrameId parent = Create();
    FrameId a = Create(parent, 0, 7, L"twin");
    FrameId b = Create(parent, 0, 8, L"twin");
    EXPECT_EQ(FrameGetChild(parent, 7), a);
    EXPECT_EQ(FrameGetChild(parent, 9), 0u);
    EXPECT_EQ(FrameGetChild(0, 0), parent);  // 0 = the root
    EXPECT_EQ(FrameGetParent(a), parent);
    EXPECT_EQ(FrameGetParent(parent), m_root);
    EXPECT_EQ(FrameGetParent(m_root), 0u);
    // The second of a name was never filed.
    EXPECT_EQ(FrameFindByName(parent, L"twin"), a);
    FrameDestroy(a);
    // Destroying the frame that held the name does not pass it on to its twin, which can still be
    // found by its code 8.
    EXPECT_EQ(FrameFindByName(parent, L"twin"), 0u);
    EXPECT_EQ(FrameGetChild(parent, 8), b);
    EXPECT_TRUE(FrameIsAncestor(parent, b));
    // The possible ancestor is the first argument, and a frame counts as its own ancestor.
    EXPECT_TRUE(FrameIsAncestor(b, b));
    EXPECT_FALSE(FrameIsAncestor(b, parent));
    EXPECT_FALSE(FrameIsAncestor(b, 0));
}

TEST_F(FrameTest, DepthOrderFilesByLayerAndChildOrderByCreation) {
    FrameId parent = Create();
    FrameId first = Create(parent, 0, 1);
    FrameSetDepthLayer(first, 1);
    FrameId second = Create(parent, 0, 2);
    FrameId third = Create(parent, 0, 3);
    FrameSetDepthLayer(third, 1);
    // A layer change files the frame behind those already in that layer, so third follows first
    // although both are at layer 1, and second stays ahead at layer 0.
    EXPECT_EQ(Walk(parent, 0, 2), (std::vector<FrameId>{second, first, third}));
    EXPECT_EQ(Walk(parent, 7, 4), (std::vector<FrameId>{third, first, second}));
    // Child order ignores the layers and keeps the order of creation.
    EXPECT_EQ(Walk(parent, 1, 5), (std::vector<FrameId>{first, second, third}));
    EXPECT_EQ(Walk(parent, 3, 6), (std::vector<FrameId>{third, second, first}));
    bool layerChanged = false;
    EXPECT_EQ(FrameGetRelatedLayer(parent, 2, second, &layerChanged), first);
    EXPECT_TRUE(layerChanged);
    // The flag was left true by the step from layer 0 to layer 1, so this also checks that a step
    // within one layer writes false.
    EXPECT_EQ(FrameGetRelatedLayer(parent, 2, first, &layerChanged), third);
    EXPECT_FALSE(layerChanged);
    // A new frame at layer 0 goes after every sibling not above 0.
    FrameId fourth = Create(parent, 0, 4);
    EXPECT_EQ(Walk(parent, 0, 2), (std::vector<FrameId>{second, fourth, first, third}));
}

TEST_F(FrameTest, ReorderMovesWithinTheChildOrder) {
    FrameId parent = Create();
    FrameId a = Create(parent, 0, 1), b = Create(parent, 0, 2), c = Create(parent, 0, 3);
    struct Case {
        FrameId frame;
        unsigned where;
        FrameId sibling;
        std::vector<FrameId> order;
    };
    // The cases share three frames and build on each other: each starts from the order the one
    // before left. For example, the third moves a after b, turning a, b, c into b, a, c.
    const Case cases[] = {
        {c, 0, 0, {c, a, b}},  // after nothing: to the start
        {c, 1, 0, {a, b, c}},  // before nothing: to the end
        {a, 0, b, {b, a, c}},
        {c, 1, b, {c, b, a}},
        {a, 2, 0, {c, b, a}},  // other values do nothing
    };
    for (const Case& test : cases) {
        FrameReorder(test.frame, test.where, test.sibling);
        EXPECT_EQ(Walk(parent, 1, 5), test.order);
    }
}

static std::vector<FrameId> Popups() {
    TArray<Frame*> frames;
    FrameCollectPopups(&frames);
    std::vector<FrameId> ids;
    for (Frame* frame : frames)
        ids.push_back(frame->Id());
    return ids;
}

static std::vector<std::pair<FrameId, uintptr_t>> Activations() {
    std::vector<std::pair<FrameId, uintptr_t>> seen;
    for (const SeenMsg& msg : g_seen) {
        // Keeping just the entries logged by PlainProc avoids counting a message again for another
        // procedure. The p1 kept with each is 1 for the window gaining activation and 0 for the
        // one losing it.
        if (msg.msgId == FRAME_MSG_ACTIVATE && msg.proc == PlainProc)
            seen.push_back({msg.frameId, msg.p1});
    }
    return seen;
}

TEST_F(FrameTest, PopupsActivateToTheFrontAndTheTipStaysInFront) {
    FrameId a = Create(0, FRAME_STYLE_POPUP, 1);
    // The code (unsigned)-1 is what makes this popup the tip: b is created after it and still ends
    // up behind it.
    FrameId tip = Create(0, FRAME_STYLE_POPUP, (unsigned)-1);
    FrameId b = Create(0, FRAME_STYLE_POPUP, 2);
    EXPECT_EQ(Popups(), (std::vector<FrameId>{a, b, tip}));
    EXPECT_EQ(FrameGetActivePopup(), tip);

    // The front-most ordinary window activated again still hears 0, then 1.
    g_seen.clear();
    FrameActivate(b);
    EXPECT_EQ(Activations(), (std::vector<std::pair<FrameId, uintptr_t>>{{tip, 0}, {b, 1}}));
    EXPECT_EQ(Popups(), (std::vector<FrameId>{a, b, tip}));

    // A child activates its popup.
    FrameId inner = Create(a);
    FrameActivate(inner);
    // Activating the child brings its popup a in front of b, but not in front of the tip.
    EXPECT_EQ(Popups(), (std::vector<FrameId>{b, a, tip}));

    // Destroying the active window activates the one behind it.
    FrameDestroy(tip);
    EXPECT_EQ(FrameGetActivePopup(), a);
    g_seen.clear();
    FrameDestroy(a);
    // The window being destroyed still hears its 0 before the one behind it hears 1.
    EXPECT_EQ(Activations(), (std::vector<std::pair<FrameId, uintptr_t>>{{a, 0}, {b, 1}}));
    EXPECT_EQ(Popups(), (std::vector<FrameId>{b}));
}

TEST_F(FrameTest, TheDragFrameStandsBetweenOrdinaryWindowsAndTheTip) {
    FrameId tip = Create(0, FRAME_STYLE_POPUP, (unsigned)-1);
    FrameId drag = Create(0, FRAME_STYLE_POPUP, 2);
    FrameRelationSetDragFrame(FrameGetRecord(drag));
    FrameActivate(drag);
    EXPECT_EQ(Popups(), (std::vector<FrameId>{drag, tip}));
    FrameId window = Create(0, FRAME_STYLE_POPUP, 3);
    // A window created after the drag frame was activated is still filed behind it.
    EXPECT_EQ(Popups(), (std::vector<FrameId>{window, drag, tip}));
    FrameActivate(drag);
    EXPECT_EQ(Popups(), (std::vector<FrameId>{window, drag, tip}));
    FrameDestroy(drag);
    FrameId other = Create(0, FRAME_STYLE_POPUP, 4);
    // Once the drag frame is destroyed, a new window again goes directly behind the tip.
    EXPECT_EQ(Popups(), (std::vector<FrameId>{window, other, tip}));
}

TEST_F(FrameTest, OverlaysStandInTheirOwnTable) {
    FrameId overlay = Create(0, FRAME_STYLE_OVERLAY);
    TArray<Frame*> frames;
    FrameCollectOverlays(&frames);
    ASSERT_EQ(frames.Count(), 1u);
    EXPECT_EQ(frames[0]->Id(), overlay);
    EXPECT_TRUE(Popups().empty());
    FrameDestroy(overlay);
    // Emptied so that the next count comes from the second collection alone.
    frames.Clear();
    FrameCollectOverlays(&frames);
    EXPECT_EQ(frames.Count(), 0u);
}

TEST_F(FrameTest, EnabledInTreeStopsAtPopupsAndVisibilityLooksAtAncestors) {
    FrameId outer = Create();
    FrameId popup = Create(outer, FRAME_STYLE_POPUP);
    FrameId inner = Create(popup);
    FrameId plain = Create(outer);
    FrameEnable(outer, false);
    // The search upwards from inner ends at its popup and never meets the disabled outer; plain
    // has no popup in between.
    EXPECT_TRUE(FrameIsEnabledInTree(inner));
    EXPECT_FALSE(FrameIsEnabledInTree(plain));
    FrameShow(outer, false);
    // FrameIsShown looks at the frame's own state, which hiding the parent leaves alone.
    EXPECT_TRUE(FrameIsShown(plain));
    EXPECT_FALSE(FrameIsVisible(plain));
    // Unlike the enabled check, visibility does not stop at a popup, so hiding outer hides inner
    // too.
    EXPECT_FALSE(FrameIsVisible(inner));
    FrameShow(outer, true);
    EXPECT_TRUE(FrameIsVisible(plain));
}
