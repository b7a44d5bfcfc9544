// Tip panels on the recording device: fill and border by the colour, the
// close box's margin and hit, text and factory tips, and the framed button.
#include <gtest/gtest.h>

#include <string>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictltip.h"

namespace {

// Runs the tip panel, the text and factory tips and the framed button on the recording device and
// reads back models, margins, hit results and coded text. The fixture pushes the tip class onto a
// plain default frame, so what the tip adds can be measured against a frame without it. The
// factory test steers its content object through file-level variables, which it must reset before
// creating the tip, because creation already asks for the first text.
class UiTipTest : public ControlTest {
protected:
    FrameId Panel(unsigned flags) {
        const FrameId id = Make(FrameDefProc, {100, 100}, {200, 100});
        FramePushClass(id, UiCtlTipProc, flags);
        return id;
    }
    // Empty coded text becomes an empty string here, so the array's pointer is used only when
    // there is something behind it.
    static std::wstring Coded(FrameId text) {
        TArray<wchar_t> coded;
        CtlTextMlGetCodedText(text, &coded);
        return coded.Count() ? coded.Ptr() : L"";
    }
};

TEST_F(UiTipTest, ColourAddsTheFillAndTheTintedBorder) {
    // This frame shows how many models a default frame has on layer 0, so the counts below isolate
    // the tip's own fill.
    const FrameId plain = Make(FrameDefProc, {100, 300}, {200, 100});
    const FrameId panel = Panel(0);
    Render();
    const size_t background = Layer(plain, 0).size();
    EXPECT_EQ(Layer(panel, 0).size(), background);  // alpha 0: no fill
    EXPECT_EQ(Layer(panel, 1).size(), 1u);
    // The colour is passed by address. Its alpha is not 0, which is what makes the fill appear.
    const uint32_t tint = 0x80102030;
    FrameSendMsg(panel, UI_TIP_MSG_SET_COLOR, (void*)&tint, nullptr);
    Render();
    ASSERT_EQ(Layer(panel, 0).size(), background + 1);
    // Inset by 2 on every side.
    const std::vector<FrameModelVertex> fill = Vertices(Layer(panel, 0).back());
    // The seeds lie outside the panel's coordinates, so the first vertex replaces both. With a
    // width of 200, an inset of 2 leaves 2 to 198.
    float x0 = 1e9f, x1 = -1e9f;
    for (const FrameModelVertex& v : fill) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
    }
    EXPECT_EQ(x0, 2);
    EXPECT_EQ(x1, 198);
    // The same colour again builds nothing.
    const HGrModel before = Layer(panel, 0).back();
    FrameSendMsg(panel, UI_TIP_MSG_SET_COLOR, (void*)&tint, nullptr);
    Render();
    EXPECT_EQ(Layer(panel, 0).back(), before);
}

TEST_F(UiTipTest, CloseBoxMarginAndHit) {
    const FrameId open = Panel(0);
    const FrameId closable = Panel(UI_TIP_CLOSABLE);
    EXPECT_EQ(FrameGetMargins(open).y0, 9);
    EXPECT_EQ(FrameGetMargins(closable).y0, 20);
    EXPECT_EQ(FrameGetMargins(closable).x0, 7);
    // For a 200 x 100 panel the first point is inside, the second lies too far right at x 196, and
    // the third is too far from the y0 edge at y 20.
    EXPECT_TRUE(UiTipInCloseBox(180, 4, 200, 100));
    EXPECT_FALSE(UiTipInCloseBox(196, 10, 200, 100));
    EXPECT_FALSE(UiTipInCloseBox(185, 20, 200, 100));
    Render();
    const FrameRect r = RectOf(closable);
    // Ten in from the x1 and y0 edges is (190, 10) in the panel's own coordinates, between the
    // accepted x 180 and the refused 196.
    EXPECT_EQ(FrameHitTest(closable, {r.x1 - 10, r.y0 + 10}), FRAME_ELEMENT_CLOSE);
    const FrameRect o = RectOf(open);
    EXPECT_NE(FrameHitTest(open, {o.x1 - 10, o.y0 + 10}), FRAME_ELEMENT_CLOSE);
}

TEST_F(UiTipTest, TextTipKeepsItsWidthLimit) {
    const wchar_t* coded = TextEncodeId(1234);
    const FrameId tip = FrameCreate(m_dialog, UI_TIP_STYLE_NARROW, 0, UiTipTextProc, (uintptr_t)coded);
    EXPECT_EQ(Coded(FrameGetChild(tip, 0)), std::wstring(TextEncodeId(1234)));
    // The decoded text must arrive before measuring, so that the width limit is tried on real
    // text.
    DeliverDecodes();
    const FrameVec2 size = FrameMeasure(tip, {500, 0});
    // The tip is offered a width of 500, so a result of at most 200 comes from the narrow style or
    // from short text, not from the offer.
    EXPECT_LE(size.x, 200);
}

unsigned g_messagesSeen;
bool g_rebuild;
unsigned g_texts;

// Content whose text tells how often it was asked for: each GetText encodes the next id from 100,
// so one rebuild after creation gives 101. The value OnMessage returns decides whether the tip
// asks again.
class CCounting : public CUiTipContent {
public:
    const wchar_t* GetText() override { return TextEncodeId(100 + g_texts++); }
    bool OnMessage(const FrameMsgHdr* hdr, void*, void*) override {
        if (hdr->msgId != 0x10000999)
            return false;
        ++g_messagesSeen;
        return g_rebuild;
    }
    // This must be the id that OnMessage accepts and the test broadcasts, or the counter stays at
    // 0.
    void GetBroadcasts(TArray<uint32_t>* ids) override { ids->Add(0x10000999); }
};

TEST_F(UiTipTest, FactoryTipRebuildsItsTextWhenAsked) {
    g_messagesSeen = 0;
    g_texts = 0;
    g_rebuild = false;
    const UiTipFactoryParam param = {[](const UiTipFactoryParam*) -> CUiTipContent* { return new CCounting; }, 7};
    const FrameId tip = FrameCreate(m_dialog, 0, 0, UiTipFactoryProc, (uintptr_t)&param);
    const FrameId text = FrameGetChild(tip, 0);
    EXPECT_EQ(Coded(text), std::wstring(TextEncodeId(100)));
    FrameBroadcast(0x10000999, nullptr, 0);
    EXPECT_EQ(g_messagesSeen, 1u);
    EXPECT_EQ(Coded(text), std::wstring(TextEncodeId(100)));  // kept
    // Id 101 below also proves that the first broadcast did not ask for text unseen; otherwise
    // this one would give 102.
    g_rebuild = true;
    FrameBroadcast(0x10000999, nullptr, 0);
    EXPECT_EQ(Coded(text), std::wstring(TextEncodeId(101)));
    FrameDestroy(tip);  // the content object goes with it
}

TEST_F(UiTipTest, FramedButtonPassesItsClickOn) {
    const FrameId framed = Make(UiCtlTipBtnProc, {10, 10}, {120, 40});
    const FrameId button = FrameGetChild(framed, 0);
    ASSERT_TRUE(button);
    g_notified.clear();
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 5, nullptr);
    ASSERT_FALSE(g_notified.empty());
    // The child's notification goes on under the framed control's id with its code and the value 5
    // unchanged, so the owner sees the outer frame as the sender.
    EXPECT_EQ(g_notified.back(), (Notified{framed, CTL_BTN_NOTIFY_CLICKED, 5}));
    FrameEnable(framed, false);
    EXPECT_FALSE(FrameIsEnabled(button));
}

}  // namespace
