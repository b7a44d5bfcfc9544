// The non-client area: title moves, border resizes, the close box, and the
// elements pressed and under the mouse.
#include "engine/event/event.h"
#include "engine/frame/tests/frmtest.h"

namespace {

// Hit areas of the test window (x 100..300, y 100..300 on the 1024 x 768 root).
unsigned WindowElement(float x, float y) {
    // The tests overlap, so their order decides. The point (295, 295) meets all three conditions
    // and must give the close box, and (295, 285) lies in both the title and the right edge and
    // gives the title. (297, 150) reaches the last check and gives 9.
    if (x >= 290 && y >= 290)
        return FRAME_ELEMENT_CLOSE;
    if (y >= 280)
        return FRAME_ELEMENT_TITLE;
    if (x >= 295)
        return 9;  // right edge
    return FRAME_ELEMENT_CLIENT;
}

// One record shape serves two kinds of message. FRAME_MSG_NONCLIENT fills every field, while the
// move, size and close messages leave the last three at 0, so a whole run can be compared as one
// vector.
struct NcMsg {
    unsigned msgId;
    unsigned changed;
    unsigned click;
    unsigned track;
    bool operator==(const NcMsg&) const = default;
};

// Lets a failed comparison print its messages readably. It has to stay in the namespace of NcMsg,
// because GoogleTest finds it by argument-dependent lookup. The changed bits are printed in hex to
// match the expectations below.
std::ostream& operator<<(std::ostream& out, const NcMsg& m) {
    return out << "{msg " << m.msgId << ", " << std::hex << m.changed << std::dec << ", " << m.click << ", "
               << m.track << "}";
}

// Drives one window with pointer events given in root units and records the non-client messages it
// receives. The script set in SetUp answers the hit tests, so the elements come from WindowElement
// and not from a real window procedure.
class FrameNonclientTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        m_window = Create();
        FrameSetRect(m_window, {100, 100}, {200, 200});
        FrameLayoutPass();
        g_script = [this](const FrameMsgHdr* hdr, void* p1, void* p2, int*) {
            if (hdr->frameId != m_window)
                return false;
            // The result already says whether the point lies in the frame. A zero is left alone,
            // so a point such as (600, 600) stays a miss and the pointer can leave the window.
            if (hdr->msgId == FRAME_MSG_HIT_TEST && *((FrameMsgHitTest*)p1)->result) {
                // The message's point is relative to the frame. Adding the window's starting
                // corner gives the coordinates WindowElement expects, and because the 100 is
                // fixed, the areas travel with the window when a test drags it.
                auto* test = (FrameMsgHitTest*)p1;
                *test->result = WindowElement(test->x + 100, test->y + 100);
                return true;
            }
            switch (hdr->msgId) {
                case FRAME_MSG_NONCLIENT: {
                    auto* m = (FrameMsgNonclient*)p1;
                    m_msgs.push_back({hdr->msgId, m->changed, m->clickElement, m->trackElement});
                    break;
                }
                case FRAME_MSG_MOVE_BEGIN:
                case FRAME_MSG_MOVE_END:
                case FRAME_MSG_SIZE_BEGIN:
                case FRAME_MSG_SIZE_END:
                // The query is recorded but falls through to the false at the end, so nothing here
                // refuses the close and the window can go.
                case FRAME_MSG_CLOSE_QUERY: m_msgs.push_back({hdr->msgId, 0, 0, 0}); break;
                default: break;
            }
            (void)p2;
            return false;
        };
    }
    void TearDown() override {
        // The pointer is taken off before the base fixture shuts down, so that no pressed or
        // tracked element is left from this test.
        FrameMouseOnLeave();
        FrameTest::TearDown();
    }

    // Mouse events carry fractions of the screen, so root units are divided by the root size:
    // (297, 150) becomes about (0.290, 0.195). The sizes are fixed here and hold for the 1024 x
    // 768 root alone.
    EventMouseData Ev(unsigned button, float x, float y, unsigned buttons) {
        return {button, 0, x / 1024, y / 768, buttons, 0};
    }
    // Without a button mask this is a plain hover; a drag passes 1 so that the button still counts
    // as held.
    void Move(float x, float y, unsigned buttons = 0) { FrameMouseOnMove(Ev(EVENT_MOUSE_MOTION, x, y, buttons)); }
    // The mask gives the buttons held after the event, hence 1 for a press and 0 for a release of
    // button 0.
    void Press(float x, float y) { FrameMouseOnDown(Ev(0, x, y, 1)); }
    void Release(float x, float y) { FrameMouseOnUp(Ev(0, x, y, 0)); }
    // Returns the recorded messages, or just those with one id, and empties the whole record
    // either way. Messages that a filter leaves out are lost, so a test that needs several kinds
    // must call it once without a filter and sort them itself.
    std::vector<NcMsg> Take(unsigned only = 0) {
        std::vector<NcMsg> msgs;
        for (const NcMsg& m : m_msgs) {
            if (!only || m.msgId == only)
                msgs.push_back(m);
        }
        m_msgs.clear();
        return msgs;
    }
    FrameVec2 Offset() {
        FrameVec2 position;
        FrameGetGeometry(m_window, &position, nullptr, nullptr, nullptr);
        return position;
    }
    FrameVec2 Size() {
        FrameVec2 size;
        FrameGetGeometry(m_window, nullptr, &size, nullptr, nullptr);
        return size;
    }

    FrameId m_window = 0;
    std::vector<NcMsg> m_msgs;
};

}  // namespace

TEST_F(FrameNonclientTest, TitleMovesOnlyAfterTheDeadZone) {
    Move(150, 285);
    Press(150, 285);
    Move(153, 285, 1);  // 3 units: nothing moves
    FrameLayoutPass();
    EXPECT_EQ(Offset(), (FrameVec2{100, 100}));
    EXPECT_TRUE(Take(FRAME_MSG_MOVE_BEGIN).empty());
    // The distance counts from the press at (150, 285), and the dead zone is not subtracted once
    // it is passed. The window rises the full 5 units, from 100 to 105, and the 3 units tried
    // earlier leave no trace in x.
    Move(150, 290, 1);  // 5 units up
    FrameLayoutPass();
    EXPECT_EQ(Offset(), (FrameVec2{100, 105}));
    EXPECT_TRUE(FrameTestState(m_window, FRAME_STATE_MOVING));
    // Still measured from the press: 160 - 150 puts x at 110, and y keeps its 5 units.
    Move(160, 290, 1);
    Release(160, 290);
    FrameLayoutPass();
    EXPECT_EQ(Offset(), (FrameVec2{110, 105}));
    EXPECT_FALSE(FrameTestState(m_window, FRAME_STATE_MOVING));
    std::vector<NcMsg> moves;
    for (const NcMsg& m : Take()) {
        if (m.msgId != FRAME_MSG_NONCLIENT)
            moves.push_back(m);
    }
    // One begin and one end, in that order, although two moves went past the dead zone.
    EXPECT_EQ(moves, (std::vector<NcMsg>{{56, 0, 0, 0}, {57, 0, 0, 0}}));
}

TEST_F(FrameNonclientTest, BorderShrinksToTheLargerOfTenUnitsAndTheDefaultSize) {
    struct Case {
        FrameVec2 defSize;
        float width;
    } cases[] = {{{0, 0}, 10}, {{50, 0}, 50}};
    for (const Case& c : cases) {
        // The previous case left the window shrunk, so each one starts again from 200 x 200.
        FrameSetRect(m_window, {100, 100}, {200, 200});
        FrameSetDefSize(m_window, c.defSize);
        FrameLayoutPass();
        Move(297, 150);
        Press(297, 150);
        // The edge is dragged 277 units to the left, which would make the width 200 - 277 = -77.
        // It stops at 10, or at the default width of 50 in the second case, and the left edge
        // stays at 100.
        Move(20, 150, 1);
        Release(20, 150);
        FrameLayoutPass();
        EXPECT_EQ(Size(), (FrameVec2{c.width, 200})) << c.defSize.x;
        EXPECT_EQ(Offset(), (FrameVec2{100, 100}));
        // Takes the pointer off the window, so the next case enters the border afresh.
        Move(500, 500);
    }
    std::vector<NcMsg> sizes;
    for (const NcMsg& m : Take()) {
        if (m.msgId == FRAME_MSG_SIZE_BEGIN || m.msgId == FRAME_MSG_SIZE_END)
            sizes.push_back(m);
    }
    // A begin and an end for each of the two cases; the record is not emptied inside the loop.
    EXPECT_EQ(sizes.size(), 4u);
}

TEST_F(FrameNonclientTest, CloseBoxClosesOnlyWhenReleasedOverIt) {
    Move(295, 295);
    Press(295, 295);
    // The button stays down while the pointer goes to the client area, so the release finds
    // another element than the press did.
    Move(200, 200, 1);
    Release(200, 200);
    EXPECT_TRUE(FrameIsValid(m_window));
    EXPECT_TRUE(Take(FRAME_MSG_CLOSE_QUERY).empty());
    Move(295, 295);
    Press(295, 295);
    Release(295, 295);
    EXPECT_EQ(Take(FRAME_MSG_CLOSE_QUERY).size(), 1u);
    // The window is destroyed by now, and m_window must not be used after this point.
    EXPECT_FALSE(FrameIsValid(m_window));
}

TEST_F(FrameNonclientTest, ElementsChangeWithChangedBits) {
    Move(297, 150);
    // Each mask in this test has one bit for the element left and one for the element entered.
    // From 0 to 9 gives 1 << 0 | 1 << 9 = 0x201, from 9 to 1 gives 0x202, and from 1 back to 0
    // gives 0x3.
    EXPECT_EQ(Take(FRAME_MSG_NONCLIENT), (std::vector<NcMsg>{{41, 0x201, 0, 9}}));
    Move(200, 150);
    EXPECT_EQ(Take(FRAME_MSG_NONCLIENT), (std::vector<NcMsg>{{41, 0x202, 0, 1}}));
    // Both start at a value that is not expected, so the query has to write them for the checks to
    // pass.
    unsigned click = 9, track = 9;
    FrameGetNonclientElements(m_window, &click, &track);
    EXPECT_EQ(click, 0u);
    EXPECT_EQ(track, 1u);
    Move(600, 600);  // off the frame: released
    EXPECT_EQ(Take(FRAME_MSG_NONCLIENT), (std::vector<NcMsg>{{41, 0x3, 0, 0}}));
}

namespace {

// A copy of one call to the decode hook. The text is held as a string of its own, so the checks do
// not depend on how long the hook's pointer stays valid.
struct DecodeRequest {
    FrameId frameId;
    unsigned which;
    std::wstring encoded;
};
// These are globals because the hook lambdas capture nothing. They outlive a test, so the test
// clears them before it starts.
std::vector<DecodeRequest> g_decodes;
std::vector<FrameId> g_cancels;

}  // namespace

TEST_F(FrameNonclientTest, TitlesAndHotkeysReadEmptyUntilDecodedAndTitlesDecodeAgain) {
    g_decodes.clear();
    g_cancels.clear();
    FrameHooks hooks = {};
    hooks.textDecode = [](FrameId frameId, unsigned which, const wchar_t encoded[]) {
        g_decodes.push_back({frameId, which, encoded});
    };
    hooks.textDecodeCancel = [](FrameId frameId) { g_cancels.push_back(frameId); };
    FrameSetHooks(&hooks);
    FrameId other = Create();
    FrameSetTitle(m_window, L"\x0108\x0101");
    FrameSetHotkey(m_window, L"\x0109");
    FrameSetHotkey(other, L"\x010A");
    EXPECT_STREQ(FrameGetTitle(m_window), L"");
    EXPECT_STREQ(FrameGetTitle(other), L"");  // a hotkey alone
    // One request for each text set, in the order of the calls: the window's title, its hotkey,
    // then the other frame's hotkey.
    ASSERT_EQ(g_decodes.size(), 3u);
    EXPECT_EQ(g_decodes[0].encoded, L"\x0108\x0101");
    FrameNonclientTextDecoded(m_window, FRAME_NONCLIENT_TITLE, L"Inventory");
    FrameNonclientTextDecoded(m_window, FRAME_NONCLIENT_HOTKEY, L"I");
    EXPECT_STREQ(FrameGetTitle(m_window), L"Inventory");
    EXPECT_STREQ(FrameGetHotkey(m_window), L"I");

    g_decodes.clear();
    // Puts the title back to waiting: it reads empty again and its original encoded text goes to
    // the hook a second time. The decoded hotkey is untouched.
    FrameNonclientRedecodeTitles();
    ASSERT_EQ(g_decodes.size(), 1u);  // titles only
    EXPECT_EQ(g_decodes[0].which, FRAME_NONCLIENT_TITLE);
    EXPECT_EQ(g_decodes[0].encoded, L"\x0108\x0101");
    EXPECT_STREQ(FrameGetTitle(m_window), L"");
    EXPECT_STREQ(FrameGetHotkey(m_window), L"I");

    // The hotkey of this frame was never answered, so destroying the frame cancels the request.
    // The answer that arrives afterwards names a frame that no longer exists and must have no
    // effect.
    FrameDestroy(other);
    EXPECT_EQ(g_cancels, std::vector<FrameId>{other});
    FrameNonclientTextDecoded(other, FRAME_NONCLIENT_HOTKEY, L"late");  // its frame went
}
