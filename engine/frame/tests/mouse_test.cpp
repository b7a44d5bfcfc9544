// Mouse routing: the frame under the mouse, captured presses, hover,
// ephemeral pop-ups, and drag and drop.
#include "engine/event/event.h"
#include "engine/frame/tests/frmtest.h"

namespace {

// One logged message in a form that a test can write as a literal. The default equality compares
// all three fields, and since value changes its meaning with msgId, an expected list pins frame,
// message, value and order together.
struct MouseMsg {
    FrameId frameId;
    unsigned msgId;
    unsigned value;  // button, inside flag or accepted word, by message
    bool operator==(const MouseMsg&) const = default;
};

// googletest uses this operator to print a failed comparison in readable form instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const MouseMsg& m) {
    return out << "{" << m.frameId << ", msg " << m.msgId << ", " << m.value << "}";
}

// Logs chosen messages through g_script while a test plays the mouse with Move, Press and Release;
// Take then hands over the log. A test that has to act inside a message sets m_react, which runs
// after the entry is logged, so a frame destroyed there still shows up.
class FrameMouseTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_script = [this](const FrameMsgHdr* hdr, void* p1, void* p2, int* result) {
            unsigned id = hdr->frameId, msg = hdr->msgId;
            switch (msg) {
                case FRAME_MSG_MOUSE_DOWN:
                case FRAME_MSG_MOUSE_UP: m_msgs.push_back({id, msg, ((FrameMsgMouse*)p1)->inside}); break;
                // The wheel's turn travels in the button field, so that field is logged here.
                case FRAME_MSG_MOUSE_WHEEL: m_msgs.push_back({id, msg, ((FrameMsgMouse*)p1)->button}); break;
                case FRAME_MSG_MOUSE_OVER:
                case FRAME_MSG_DRAG_HOVER: m_msgs.push_back({id, msg, (unsigned)(uintptr_t)p1}); break;
                case FRAME_MSG_DRAG_END: m_msgs.push_back({id, msg, (unsigned)((FrameMsgDrag*)p1)->accepted.value}); break;
                // accepted is read in two ways: through a pointer for a drop, as a plain number
                // once the drag has ended.
                case FRAME_MSG_DROP: m_msgs.push_back({id, msg, (unsigned)*((FrameMsgDrag*)p1)->accepted.word}); break;
                case FRAME_MSG_KEY_DOWN:
                case FRAME_MSG_KEY_UP: m_msgs.push_back({id, msg, ((FrameMsgKey*)p1)->key}); break;
                case FRAME_MSG_DRAG_OVER:
                    // Frames absent from the map leave the word untouched. Testing with count
                    // first also keeps operator[] from adding an entry of 0.
                    if (m_accepts.count(id))
                        *((FrameMsgDrag*)p1)->accepted.word = m_accepts[id];
                    break;
                default: break;
            }
            // Calling an empty std::function throws, hence the check before the call. True means
            // that the reaction has answered the message itself.
            return m_react && m_react(hdr, p1, p2, result);
        };
    }
    void TearDown() override {
        // Reactions refer to locals of the test body, which are gone by now, so the reaction is
        // emptied before the leave call can send any message.
        m_react = nullptr;
        FrameMouseOnLeave();
        FrameTest::TearDown();
    }

    // Positions in pixels from the lower-left corner of the 1024 x 768 root.
    EventMouseData Ev(unsigned button, float x, float y, unsigned buttons) {
        // Events carry fractions of the root's size, so pixel (512, 384) is sent as (0.5, 0.5).
        return {button, 0, x / 1024, y / 768, buttons, 0};
    }
    void Move(float x, float y, unsigned buttons = 0) { FrameMouseOnMove(Ev(EVENT_MOUSE_MOTION, x, y, buttons)); }
    // buttons is the whole mask held after the press, the new button included. It is kept in
    // m_held so that Release can work out what remains.
    void Press(unsigned button, float x, float y, unsigned buttons) {
        m_held = buttons;
        FrameMouseOnDown(Ev(button, x, y, buttons));
    }
    void Release(unsigned button, float x, float y) {
        // The event reports the buttons still down after the release: with B0 | B1 held, releasing
        // button 0 sends 3 & ~1 = 2.
        m_held &= ~(1u << button);
        FrameMouseOnUp(Ev(button, x, y, m_held));
    }
    // The layout pass makes the rectangle take effect before a test aims the mouse at it. Of two
    // boxes in the same place, the later one is in front.
    FrameId Box(float x, float y, float w, float h, FrameId parent = 0, unsigned style = 0) {
        FrameId id = Create(parent, style);
        FrameSetRect(id, {x, y}, {w, h});
        FrameLayoutPass();
        return id;
    }
    // Returns the logged messages with the given ids in order, or all of them for an empty list.
    // The whole log is cleared, including what was filtered out, so related ids must be asked for
    // in one call.
    std::vector<MouseMsg> Take(std::initializer_list<unsigned> ids = {}) {
        std::vector<MouseMsg> msgs;
        for (const MouseMsg& m : m_msgs) {
            bool keep = !ids.size();
            for (unsigned id : ids)
                keep = keep || id == m.msgId;
            if (keep)
                msgs.push_back(m);
        }
        m_msgs.clear();
        return msgs;
    }

    unsigned m_held = 0;
    std::vector<MouseMsg> m_msgs;
    // The word each frame writes as its answer when something is dragged over it.
    std::map<FrameId, int> m_accepts;
    std::function<bool(const FrameMsgHdr*, void*, void*, int*)> m_react;
};

// Masks for the held buttons: bit n stands for button n.
const unsigned B0 = 0x1, B1 = 0x2;

}  // namespace

TEST_F(FrameMouseTest, HoverGivesTheMouseFocusAndBroadcastsIt) {
    FrameId a = Box(0, 0, 100, 100);
    FrameId b = Box(200, 0, 100, 100);
    // Only a registers, yet it also hears of the change that gives the hover to b.
    FrameRegisterBroadcast(a, FRAME_MSG_HOVER);
    FrameMsgHover hover = {};
    m_react = [&](const FrameMsgHdr* hdr, void* p1, void*, int*) {
        if (hdr->msgId == FRAME_MSG_HOVER)
            hover = *(FrameMsgHover*)p1;
        return false;
    };
    Move(50, 50);
    EXPECT_EQ(FrameGetMouseOver(), a);
    EXPECT_TRUE(FrameIsMouseOver(a));
    Move(250, 50);
    EXPECT_EQ(FrameGetMouseOver(), b);
    EXPECT_FALSE(FrameIsMouseOver(a));
    EXPECT_EQ(hover.newId, b);
    EXPECT_EQ(hover.oldId, a);
    Move(500, 500);
    EXPECT_EQ(FrameGetMouseOver(), 0u);
    // 35 is the mouse-over message. The frame being left hears 0 before the next one hears 1, and
    // moving to empty space sends just the 0.
    EXPECT_EQ(Take({FRAME_MSG_MOUSE_OVER}), (std::vector<MouseMsg>{{a, 35, 1}, {a, 35, 0}, {b, 35, 1}, {b, 35, 0}}));
}

TEST_F(FrameMouseTest, PressSkipsFramesWithoutTheButtonAndStopsAtAModalFrame) {
    FrameId below = Box(0, 0, 100, 100);
    FrameId above = Box(0, 0, 100, 100);
    // The last argument takes flags away. The frame in front no longer accepts button 0, so the
    // press falls through to the one below.
    FrameSetMouseFlags(above, 0, FRAME_MOUSE_BUTTON0);
    Press(0, 50, 50, B0);
    Release(0, 50, 50);
    EXPECT_EQ(Take({FRAME_MSG_MOUSE_DOWN}), (std::vector<MouseMsg>{{below, 34, 1}}));

    FrameId modal = Box(300, 300, 10, 10, 0, FRAME_STYLE_MODAL);
    Press(0, 50, 50, B0);  // outside the modal frame, which stops the search
    Release(0, 50, 50);
    EXPECT_TRUE(Take({FRAME_MSG_MOUSE_DOWN}).empty());
    FrameDestroy(modal);
}

TEST_F(FrameMouseTest, PressesAreCapturedByTheFrameThatGotTheFirst) {
    FrameId a = Box(0, 0, 100, 100);
    FrameId b = Box(200, 0, 100, 100);
    unsigned clicks = 0;
    // Set after both boxes exist, because creating a frame raises notifications too and they would
    // be counted as clicks.
    m_react = [&](const FrameMsgHdr* hdr, void*, void*, int*) {
        clicks += hdr->msgId == FRAME_MSG_NOTIFY;
        return false;
    };
    Press(0, 50, 50, B0);
    Move(250, 50, B0);  // held: the focus stays
    EXPECT_EQ(FrameGetMouseOver(), a);
    // The pointer is over b, but a holds the capture from button 0 and gets this press as well. It
    // is logged as inside (1), while both releases out here are logged as outside (0).
    Press(1, 250, 50, B0 | B1);
    Release(0, 250, 50);
    Release(1, 250, 50);
    EXPECT_EQ(Take({FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_UP}),
              (std::vector<MouseMsg>{{a, 34, 1}, {a, 34, 1}, {a, 44, 0}, {a, 44, 0}}));
    EXPECT_EQ(CountSeen(b, FRAME_MSG_MOUSE_DOWN), 0u);
    EXPECT_EQ(clicks, 2u);  // each press is a click
}

TEST_F(FrameMouseTest, ReleaseOverTheSameFrameIsInside) {
    FrameId a = Box(0, 0, 100, 100);
    Press(0, 50, 50, B0);
    Release(0, 60, 60);
    EXPECT_EQ(Take({FRAME_MSG_MOUSE_UP}), (std::vector<MouseMsg>{{a, 44, 1}}));
}

TEST_F(FrameMouseTest, ClickOnTheOpenerKeepsThePopupAndAnywhereElseClosesIt) {
    FrameId opener = Box(0, 0, 100, 100);
    FrameId other = Box(200, 0, 100, 100);
    FrameId popup = Box(0, 0, 50, 50, opener, FRAME_STYLE_EPHEMERAL);
    // Inside the opener but beyond the 50 x 50 pop-up, so this is a click on the opener alone.
    Press(0, 80, 80, B0);
    Release(0, 80, 80);
    EXPECT_TRUE(FrameIsValid(popup));
    Press(0, 10, 10, B0);  // on the popup itself
    Release(0, 10, 10);
    EXPECT_TRUE(FrameIsValid(popup));
    Press(0, 250, 50, B0);
    Release(0, 250, 50);
    EXPECT_FALSE(FrameIsValid(popup));
    // The click that closes the pop-up is not swallowed; the frame under it still gets the press.
    EXPECT_EQ(CountSeen(other, FRAME_MSG_MOUSE_DOWN), 1u);
}

TEST_F(FrameMouseTest, NewEphemeralFrameReplacesAnotherUnlessItIsInside) {
    FrameId first = Create(0, FRAME_STYLE_EPHEMERAL);
    // Its parent is the current ephemeral frame, so creating it closes nothing.
    FrameId nested = Create(first, FRAME_STYLE_EPHEMERAL);
    EXPECT_TRUE(FrameIsValid(first));
    FrameDestroy(nested);  // the outer one is the ephemeral frame again
    FrameId second = Create(0, FRAME_STYLE_EPHEMERAL);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_TRUE(FrameIsValid(second));
}

TEST_F(FrameMouseTest, DropOnReleaseOrOnTheNextPress) {
    FrameId source = Box(0, 0, 100, 100);
    FrameId target = Box(200, 0, 100, 100);
    FrameSetMouseFlags(target, FRAME_MOUSE_DROP, 0);
    // accepts is the word the target answers with; expected lists the messages from the end of the
    // drag in the order they arrive.
    struct Case {
        unsigned flags;
        int accepts;
        std::vector<MouseMsg> expected;
    } cases[] = {
        {0, 1, {{target, 38, 1}, {source, 36, 1}, {target, 39, 0}}},
        {0, 0, {{source, 36, 0}, {target, 39, 0}}},
        {FRAME_DRAG_DROP_ON_PRESS, 1, {{target, 38, 1}, {source, 36, 1}, {target, 39, 0}}},
    };
    for (const Case& c : cases) {
        m_accepts = {{target, c.accepts}};
        Press(0, 50, 50, B0);
        int payload = 7;
        FrameDragStart(source, 0, c.flags, 9, &payload, sizeof(payload));
        Move(250, 50, B0);
        EXPECT_EQ(Take({FRAME_MSG_DRAG_HOVER}), (std::vector<MouseMsg>{{target, 39, 1}}));
        EXPECT_TRUE(FrameTestState(target, FRAME_STATE_DRAG_HOVER));
        Release(0, 250, 50);
        // With this flag the release leaves the drag running. The Take below empties the log, so
        // every expected message, the final hover 0 included, has to come from the second press.
        if (c.flags & FRAME_DRAG_DROP_ON_PRESS) {
            EXPECT_TRUE(Take({FRAME_MSG_DROP, FRAME_MSG_DRAG_END}).empty());
            Press(0, 250, 50, B0);
            Release(0, 250, 50);
        }
        // 38 is the drop, 36 the drag end, 39 the drag hover. An answer of 0 gives no drop at all,
        // and the source learns the answer from its drag end.
        EXPECT_EQ(Take({FRAME_MSG_DRAG_HOVER, FRAME_MSG_DROP, FRAME_MSG_DRAG_END}), c.expected) << c.flags;
        EXPECT_FALSE(FrameTestState(target, FRAME_STATE_DRAG_HOVER));
        // Goes back over the source with no button held and empties the log, so the next case
        // starts afresh.
        Move(50, 50);
        Take();
    }
}

TEST_F(FrameMouseTest, CancelKeyEndsADragUnaccepted) {
    FrameId source = Box(0, 0, 100, 100);
    FrameDragStart(source, 0, 0, 1, nullptr, 0);
    FrameKeyOnDown({FRAME_KEY_CANCEL, 0, 0});
    FrameKeyOnUp({FRAME_KEY_CANCEL, 0, 0});
    // No key message is logged: the drag uses up the cancel key. The 0 tells the source that
    // nothing accepted the drag.
    EXPECT_EQ(Take({FRAME_MSG_DRAG_END, FRAME_MSG_KEY_DOWN}), (std::vector<MouseMsg>{{source, 36, 0}}));
}

TEST_F(FrameMouseTest, DisablingThePressedFrameReleasesAtOnce) {
    FrameId a = Box(0, 0, 100, 100);
    Press(0, 50, 50, B0);
    Take();
    // The frame gets its release as outside (0) and then loses the hover. The real release further
    // down must not send it a second one.
    FrameEnable(a, false);
    EXPECT_EQ(Take({FRAME_MSG_MOUSE_UP, FRAME_MSG_MOUSE_OVER}), (std::vector<MouseMsg>{{a, 44, 0}, {a, 35, 0}}));
    EXPECT_EQ(FrameGetMouseOver(), 0u);
    Release(0, 50, 50);
    EXPECT_TRUE(Take({FRAME_MSG_MOUSE_UP}).empty());
}

TEST_F(FrameMouseTest, DestroyingThePressedFrameInItsPressIsSafe) {
    FrameId a = Box(0, 0, 100, 100);
    m_react = [&](const FrameMsgHdr* hdr, void*, void*, int*) {
        if (hdr->msgId == FRAME_MSG_MOUSE_DOWN)
            FrameDestroy(hdr->frameId);
        return false;
    };
    Press(0, 50, 50, B0);
    EXPECT_FALSE(FrameIsValid(a));
    // The frame that took the press no longer exists, so the release has no captured frame to go
    // to.
    Release(0, 50, 50);
    EXPECT_EQ(FrameGetMouseOver(), 0u);
}

TEST_F(FrameMouseTest, ExtraButtonsAreKeysAndTheWheelGoesUnderTheMouse) {
    FrameId a = Box(0, 0, 100, 100);
    // Buttons beyond the mouse's own set arrive as key messages, so the frame is given the focus
    // first.
    FrameSetFocus(a);
    Press(3, 50, 50, 0x8);
    Release(3, 50, 50);
    FrameSetMouseFlags(a, FRAME_MOUSE_WHEEL, 0);
    FrameMouseOnWheel(Ev((unsigned)-120, 50, 50, 0));
    // Button 3 comes through as key 110, down and up. The wheel step of -120 is compared as the
    // unsigned number it was sent as.
    EXPECT_EQ(Take({FRAME_MSG_KEY_DOWN, FRAME_MSG_KEY_UP, FRAME_MSG_MOUSE_WHEEL}),
              (std::vector<MouseMsg>{{a, 30, 110}, {a, 32, 110}, {a, 45, (unsigned)-120}}));
    FrameSetFocus(0);
}

TEST_F(FrameMouseTest, PositionsArriveInContentCoordinatesOrNormalised) {
    FrameId plain = Box(100, 100, 200, 100);
    FrameId normalised = Box(400, 100, 200, 100, 0, FRAME_STYLE_NORMALISED);
    std::vector<FrameVec2> points;
    m_react = [&](const FrameMsgHdr* hdr, void* p1, void*, int*) {
        if (hdr->msgId == FRAME_MSG_MOUSE_DOWN)
            points.push_back({((FrameMsgMouse*)p1)->x, ((FrameMsgMouse*)p1)->y});
        return false;
    };
    Press(0, 150, 125, B0);
    Release(0, 150, 125);
    Press(0, 550, 125, B0);
    Release(0, 550, 125);
    ASSERT_EQ(points.size(), 2u);
    // Pixels from the frame's own corner: 150 - 100 = 50 and 125 - 100 = 25.
    EXPECT_EQ(points[0], (FrameVec2{50, 25}));
    // Measured from the centre (500, 150) in half sizes of 100 and 50: (550 - 500) / 100 = 0.5 and
    // (125 - 150) / 50 = -0.5.
    EXPECT_EQ(points[1], (FrameVec2{0.5f, -0.5f}));
    (void)plain, (void)normalised;
}

TEST_F(FrameMouseTest, HidingTheHoveredFrameFindsTheFrameUnderTheMouseAtTheNextRender) {
    FrameId below = Box(0, 0, 100, 100);
    FrameId above = Box(0, 0, 100, 100);
    Move(50, 50);
    EXPECT_EQ(FrameGetMouseOver(), above);
    FrameShow(above, false);
    // There is no new move; the search is repeated at the last known pointer position.
    FrameMouseUpdateHover();
    EXPECT_EQ(FrameGetMouseOver(), below);
}

TEST_F(FrameMouseTest, DragFrameFollowsTheMouseInFrontOfWindowsAndTakesNoInput) {
    FrameId source = Box(0, 0, 100, 100);
    FrameId window = Create(0, FRAME_STYLE_POPUP);
    Move(50, 50);
    Press(0, 50, 50, B0);
    FrameDragStart(source, 0, 0, 1, nullptr, 0);
    // The last pair is the grip inside the 32 x 32 frame. With the mouse at (50, 50) its corner
    // lies at 50 - 10 = 40.
    FrameId drag = FrameDragBegin(0, PlainProc, 0, {32, 32}, {10, 10});
    ASSERT_NE(drag, 0u);
    FramePosition position;
    FrameGetPosition(drag, &position);
    EXPECT_EQ(position.x0, 40);
    EXPECT_EQ(position.y0, 40);
    FrameActivate(window);  // an ordinary window stays behind the drag frame
    EXPECT_EQ(FrameGetActivePopup(), drag);
    Move(300, 200, B0);
    // The move to (300, 200) puts the corner at (290, 190); the layout pass brings the position up
    // to date before it is read.
    FrameLayoutPass();
    FrameGetPosition(drag, &position);
    EXPECT_EQ(position.x0, 290);
    EXPECT_EQ(position.y0, 190);
    EXPECT_EQ(FrameGetMouseOver(), source);  // a drag leaves the mouse focus on its source
    Release(0, 300, 200);  // the drop ends the drag and closes the drag frame
    EXPECT_FALSE(FrameIsValid(drag));
    // With the first drag frame gone another can be begun, and FrameDragEnd closes it again.
    EXPECT_NE(FrameDragBegin(0, PlainProc, 0, {32, 32}, {0, 0}), 0u);
    FrameDragEnd();
}

TEST_F(FrameMouseTest, ANewFrameSystemHoversNothingUntilItsFirstMove) {
    Box(0, 0, 100, 100);
    Move(50, 50);
    FrameCoreStop();
    FrameCoreStart(1024, 768);
    // Lies where the old system last saw the pointer, so a position left over from it would show
    // up as a hover.
    FrameId box = Box(0, 0, 100, 100);
    Take();
    FrameMouseUpdateHover();
    EXPECT_EQ(FrameGetMouseOver(), 0u) << "the last system's pointer";
    EXPECT_EQ(Take({FRAME_MSG_MOUSE_OVER}), std::vector<MouseMsg>{});
    // The same spot does hover the box once the new system has had a move of its own.
    Move(50, 50);
    EXPECT_EQ(FrameGetMouseOver(), box);
}
