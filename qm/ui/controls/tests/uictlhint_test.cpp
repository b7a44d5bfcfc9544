// The hint box, the group header and the shy text on the frame system
// without a device.
#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/frmint.h"
#include "qm/pref/tests/preftest.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/controls/uictlhint.h"
#include "qm/ui/controls/uictlring.h"

namespace {

// Owns the device for the controls that set a cursor; the pure calculations further down use plain
// TEST and need none.
class UiCtlHintTest : public PrefTest {
protected:
    void SetUp() override {
        PrefTest::SetUp();
        m_context->property->notInteractive = 0;
        m_device = new UiCtlTestDevice;
    }
    void TearDown() override {
        // The order matters: the frames go while the cursor and its device still exist, then the
        // device, then the base fixture's state.
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        PrefTest::TearDown();
    }
    UiCtlTestDevice* m_device = nullptr;
};

// --- hint box

FrameId Hint(unsigned flags) {
    // The hint is a class pushed onto a plain frame, with its flags as the class parameter, and
    // not a frame procedure of its own.
    const FrameId id = FrameCreate(0, 0, 0, FrameDefProc, 0);
    FramePushClass(id, UiCtlHintProc, flags);
    return id;
}

TEST_F(UiCtlHintTest, HintMarginsMakeRoomForTheCloseBox) {
    for (unsigned flags : {0u, UI_HINT_CLOSABLE, UI_HINT_CLOSABLE | UI_HINT_WARNING}) {
        const FrameId id = Hint(flags);
        const FrameRect m = FrameGetMargins(id);
        EXPECT_EQ(m.x0, 10) << flags;
        // The close box ends 26 below the top, so a closable hint starts its content there instead
        // of at 12. The warning flag changes no margin.
        EXPECT_EQ(m.y0, (flags & UI_HINT_CLOSABLE) ? 26 : 12) << flags;
        EXPECT_EQ(m.x1, 10) << flags;
        EXPECT_EQ(m.y1, 12) << flags;
        FrameDestroy(id);
    }
}

TEST_F(UiCtlHintTest, ClosableHintAnswersTheCloseBoxOnlyInsideIt) {
    const float W = 200, H = 80;
    // A code the hint does not write. If it is still there after the message, the hint left the
    // hit test to others.
    const unsigned UNTOUCHED = 99;
    // The box is 16 square and ends 2 short of the right edge: 200 - 2 = 198 and 198 - 16 = 182.
    // Its left and top edges belong to it, its right and bottom edges do not, so 182 hits and 198
    // misses.
    const struct {
        unsigned flags;
        float x, y;
        unsigned code;
    } cases[] = {
        {UI_HINT_CLOSABLE, 182, 10, FRAME_ELEMENT_CLOSE},  // box 182..198 x 10..26
        {UI_HINT_CLOSABLE, 197.9f, 25.9f, FRAME_ELEMENT_CLOSE},
        {UI_HINT_CLOSABLE, 181.9f, 15, UNTOUCHED},
        {UI_HINT_CLOSABLE, 198, 15, UNTOUCHED},
        {UI_HINT_CLOSABLE, 190, 9.9f, UNTOUCHED},
        {UI_HINT_CLOSABLE, 190, 26, UNTOUCHED},
        {0, 190, 15, UNTOUCHED},
    };
    for (const auto& c : cases) {
        const FrameId id = Hint(c.flags);
        unsigned code = UNTOUCHED;
        // The message carries the point, the frame's size and a pointer through which the answer
        // comes back.
        FrameMsgHitTest hit = {c.x, c.y, W, H, &code};
        CMsgSend(FrameFromId(id), FRAME_MSG_HIT_TEST, &hit, nullptr);
        EXPECT_EQ(code, c.code) << c.flags << " at " << c.x << ", " << c.y;
        FrameDestroy(id);
    }
}

// --- group header

std::vector<uintptr_t> g_toggled;

// Plays the header's owner: it records the new state from each toggle notification and passes
// every message on to the default procedure.
int OwnerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED)
            g_toggled.push_back(n->notifyParam);
    }
    return FrameDefProc(hdr, p1, p2);
}

unsigned IsOpen(FrameId header) {
    // Starts at 7, neither open nor closed, so a message that nobody answers cannot pass for a
    // state.
    uint32_t open = 7;
    FrameSendMsg(header, UI_GROUP_HEADER_MSG_IS_OPEN, nullptr, &open);
    return open;
}

TEST_F(UiCtlHintTest, GroupHeaderReportsItsButtonAndTheNameToggles) {
    // The list is global and may still hold entries from an earlier run.
    g_toggled.clear();
    const FrameId owner = FrameCreate(0, 0, 0, OwnerProc, 0);
    const FrameId header = FrameCreate(owner, 0, 0, UiCtlGroupHeaderProc, 0);
    const FrameId check = FrameGetChild(header, UI_GROUP_HEADER_CHILD_CHECK);
    const FrameId name = FrameGetChild(header, UI_GROUP_HEADER_CHILD_NAME);
    ASSERT_TRUE(check && name);
    EXPECT_EQ(IsOpen(header), 0u);
    // The click on the button opens the header and notifies the owner with 1.
    FrameSendMsg(check, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(IsOpen(header), 1u);
    FrameMsgMouse press = {};  // the left button
    // A left click on the name works like the button: the header goes from open to closed and
    // notifies with 0.
    FrameNotifyInternal(FrameFromId(name), FRAME_NOTIFY_CLICK, (uintptr_t)&press, nullptr);
    EXPECT_EQ(IsOpen(header), 0u);
    EXPECT_EQ(g_toggled, (std::vector<uintptr_t>{1, 0}));
    // Button 1 is not the left one, so the name ignores it and the state stays closed.
    press.button = 1;
    FrameNotifyInternal(FrameFromId(name), FRAME_NOTIFY_CLICK, (uintptr_t)&press, nullptr);
    EXPECT_EQ(IsOpen(header), 0u);
    // Setting the state from code notifies nobody.
    FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)1, nullptr);
    EXPECT_EQ(IsOpen(header), 1u);
    // Still the two entries from the clicks.
    EXPECT_EQ(g_toggled.size(), 2u);
    FrameDestroy(owner);
}

TEST_F(UiCtlHintTest, FixedGroupHeaderHasNoButtonAndADisabledName) {
    const FrameId header = FrameCreate(0, UI_GROUP_HEADER_STYLE_FIXED, 0, UiCtlGroupHeaderProc, 0);
    // The button exists in a fixed header too but is hidden, so the child can be looked up in
    // either style.
    EXPECT_FALSE(FrameIsShown(FrameGetChild(header, UI_GROUP_HEADER_CHILD_CHECK)));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(header, UI_GROUP_HEADER_CHILD_NAME)));
    FrameDestroy(header);
    const FrameId plain = FrameCreate(0, 0, 0, UiCtlGroupHeaderProc, 0);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(plain, UI_GROUP_HEADER_CHILD_CHECK)));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(plain, UI_GROUP_HEADER_CHILD_NAME)));
    FrameDestroy(plain);
}

// --- shy text

struct ShyScene {
    // The shy text, the watched frame and the other one are siblings with the codes 1, 2 and 3.
    // The two inner frames are children of the watched one.
    FrameId parent, shy, watched, inner1, inner2, other;
};

ShyScene MakeShyScene() {
    ShyScene s;
    s.parent = FrameCreate(0, 0, 0, FrameDefProc, 0);
    s.shy = FrameCreate(s.parent, 0, 1, UiCtlTextShyProc, 0);
    s.watched = FrameCreate(s.parent, 0, 2, FrameDefProc, 0);
    s.inner1 = FrameCreate(s.watched, 0, 0, FrameDefProc, 0);
    s.inner2 = FrameCreate(s.watched, 0, 1, FrameDefProc, 0);
    s.other = FrameCreate(s.parent, 0, 3, FrameDefProc, 0);
    return s;
}

// Broadcasts the move as the frame system reports it, with the frame entered and the frame left,
// so no mouse input is needed.
void Hover(FrameId newId, FrameId oldId) {
    FrameMsgHover hover = {newId, oldId};
    FrameBroadcastInternal(FRAME_MSG_HOVER, &hover, nullptr);
}

// The fade last asked of a frame: its target and duration.
struct Fade {
    float target, seconds;
};
// Reads the frame's own fade fields, as the test looks at what was asked for and not at how far
// the fade has come.
Fade FadeOf(FrameId id) {
    const auto& c = FrameFromId(id)->m_content;
    return {c.m_fadeTarget, c.m_fadeDuration};
}
void MarkFade(FrameId id) {
    // No fade here aims at -1, so finding it later proves that no new fade was asked for.
    FrameFromId(id)->m_content.m_fadeTarget = -1;
}

TEST_F(UiCtlHintTest, ShyTextFadesOnlyWhenTheMouseEntersOrLeavesItsSibling) {
    const ShyScene s = MakeShyScene();
    MarkFade(s.shy);
    Hover(s.inner1, s.other);  // no watched code yet: nothing
    // Watching a code without a frame must be harmless: the hover that follows finds no sibling
    // and starts no fade.
    FrameSendMsg(s.shy, UI_TEXT_SHY_MSG_WATCH, (void*)9, nullptr);  // names no sibling
    Hover(s.other, s.inner1);
    EXPECT_EQ(FadeOf(s.shy).target, -1);

    FrameSendMsg(s.shy, UI_TEXT_SHY_MSG_WATCH, (void*)2, nullptr);
    // Entering a child of the watched frame counts as entering the frame itself. The text fades to
    // 0.2 in 0.2 s.
    Hover(s.inner1, s.other);  // entering
    EXPECT_EQ(FadeOf(s.shy).target, 0.2f);
    EXPECT_EQ(FadeOf(s.shy).seconds, 0.2f);
    MarkFade(s.shy);
    // Both moves start and end within the watched frame, the second on the frame itself, so the
    // mark stays.
    Hover(s.inner2, s.inner1);  // within the sibling
    Hover(s.watched, s.inner2);
    EXPECT_EQ(FadeOf(s.shy).target, -1);
    // Leaving brings the text back to full, more slowly: 0.6 s against 0.2 s.
    Hover(s.other, s.watched);  // leaving
    EXPECT_EQ(FadeOf(s.shy).target, 1.0f);
    EXPECT_EQ(FadeOf(s.shy).seconds, 0.6f);
    FrameDestroy(s.parent);
}

}  // namespace

namespace {

// --- animated selection

TEST(UiAnimSelection, RingByStyle) {
    // The thin style has 0.4 times the plain values: 0.2 of 0.5 in speed, and the same ratio in
    // thickness.
    EXPECT_FLOAT_EQ(UiAnimSelectionSpeed(0), 0.5f);
    EXPECT_FLOAT_EQ(UiAnimSelectionSpeed(UI_ANIM_SELECTION_STYLE_THIN), 0.2f);
    EXPECT_FLOAT_EQ(UiAnimSelectionThickness(0), 0.12987013f);
    EXPECT_FLOAT_EQ(UiAnimSelectionThickness(UI_ANIM_SELECTION_STYLE_THIN), 0.051948052f);
    UiRingVertex ring[UI_RING_VERTICES];
    UiAnimSelectionRing({0, 0, 1, 1}, 0.25f, 0, 0.5f, 1, ring);
    // Vertices come in pairs, an outer corner and the inner one 0.25 further in on both axes. u
    // grows by 0.25 per corner, and v is 0.5 outside and 1 inside. The fifth pair repeats the
    // first corner with u at 1, which closes the ring without a jump back to 0.
    const UiRingVertex expected[UI_RING_VERTICES] = {
        {0, 0, 0, 0, 0.5f},     {0.25f, 0.25f, 0, 0, 1},     {1, 0, 0, 0.25f, 0.5f}, {0.75f, 0.25f, 0, 0.25f, 1},
        {1, 1, 0, 0.5f, 0.5f},  {0.75f, 0.75f, 0, 0.5f, 1},  {0, 1, 0, 0.75f, 0.5f}, {0.25f, 0.75f, 0, 0.75f, 1},
        {0, 0, 0, 1, 0.5f},     {0.25f, 0.25f, 0, 1, 1},
    };
    for (unsigned i = 0; i < UI_RING_VERTICES; ++i) {
        EXPECT_FLOAT_EQ(ring[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(ring[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(ring[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(ring[i].v, expected[i].v) << i;
    }
    // Round another rectangle at a height: the card carousel's edge light.
    UiAnimSelectionRing({-0.175f, -0.125f, 0.175f, 0.125f}, 0.0234375f, -0.015f, 0, 0.5f, ring);
    const float x0 = -0.175f, y0 = -0.125f, x1 = 0.175f, y1 = 0.125f, t = 0.0234375f;
    // The inner corner moves inwards by t on each axis, so the sign follows the side: on the right
    // x is 0.175 - 0.0234375 = 0.1515625.
    const float corners[5][4] = {{x0, y0, x0 + t, y0 + t}, {x1, y0, x1 - t, y0 + t}, {x1, y1, x1 - t, y1 - t},
                                 {x0, y1, x0 + t, y1 - t}, {x0, y0, x0 + t, y0 + t}};
    // Pair s has its outer vertex at 2 * s and its inner one at 2 * s + 1. The height and both v
    // values are checked here as well.
    for (unsigned s = 0; s < 5; ++s) {
        EXPECT_FLOAT_EQ(ring[2 * s].x, corners[s][0]) << s;
        EXPECT_FLOAT_EQ(ring[2 * s].y, corners[s][1]) << s;
        EXPECT_FLOAT_EQ(ring[2 * s + 1].x, corners[s][2]) << s;
        EXPECT_FLOAT_EQ(ring[2 * s + 1].y, corners[s][3]) << s;
        EXPECT_FLOAT_EQ(ring[2 * s].z, -0.015f) << s;
        EXPECT_FLOAT_EQ(ring[2 * s].v, 0) << s;
        EXPECT_FLOAT_EQ(ring[2 * s + 1].v, 0.5f) << s;
    }
}

TEST_F(UiCtlHintTest, AnimatedSelectionLivesWithItsFrameAndTicks) {
    const FrameId id = FrameCreate(0, UI_ANIM_SELECTION_STYLE_THIN, 0, UiCtlAnimSelectionProc, 0);
    FrameSetRect(id, {10, 10}, {77, 77});
    // Two short steps let the selection's timer run more than once. Only the frame's survival is
    // checked, not what it draws.
    FrameTimersAdvance(0.05f);
    FrameTimersAdvance(0.05f);
    EXPECT_TRUE(FrameIsValid(id));
    FrameDestroy(id);
}

}  // namespace
