// The hide-interface button on the frame system without a device: ticked,
// a second of rest starts ten seconds of countdown, after which input and
// cursor are hidden; destroying the button brings them back, and a second
// button replaces the first.
#include <gtest/gtest.h>

#include "engine/controls/ctlbtn.h"
#include "engine/frame/frmint.h"
#include "qm/pref/tests/preftest.h"
#include "qm/ui/controls/uictlsmall.h"

namespace {

class UiHideUiTest : public PrefTest {
protected:
    void SetUp() override {
        PrefTest::SetUp();
        m_context->property->notInteractive = 0;
    }
    static void Tick(FrameId id, float seconds) {
        float payload[2] = {seconds, seconds};
        CMsgSend(FrameFromId(id), FRAME_MSG_TICK, payload, nullptr);
    }
};

TEST_F(UiHideUiTest, ElevenIdleSecondsHideTheInterface) {
    const FrameId button = FrameCreate(0, 0, 0, UiCtlHideUiProc, 0);
    EXPECT_TRUE(FrameTestStyles(button, CTL_BTN_STYLE_CHECK));
    FrameSendMsg(button, UI_HIDEUI_MSG_SET, (void*)1, nullptr);
    FrameTimersAdvance(1.0f);  // the delay: the countdown starts
    Tick(button, 9.5f);
    EXPECT_TRUE(FrameIsInputEnabled());
    Tick(button, 0.5f);
    EXPECT_FALSE(FrameIsInputEnabled());
    FrameDestroy(button);  // shows it again
    EXPECT_TRUE(FrameIsInputEnabled());
}

TEST_F(UiHideUiTest, UntickedNothingHides) {
    const FrameId button = FrameCreate(0, 0, 0, UiCtlHideUiProc, 0);
    FrameSendMsg(button, UI_HIDEUI_MSG_SET, (void*)1, nullptr);
    FrameSendMsg(button, UI_HIDEUI_MSG_SET, (void*)0, nullptr);
    FrameTimersAdvance(1.0f);
    Tick(button, 20);
    EXPECT_TRUE(FrameIsInputEnabled());
    FrameDestroy(button);
}

TEST_F(UiHideUiTest, ASecondButtonReplacesTheFirst) {
    const FrameId first = FrameCreate(0, 0, 0, UiCtlHideUiProc, 0);
    const FrameId second = FrameCreate(0, 0, 0, UiCtlHideUiProc, 0);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_TRUE(FrameIsValid(second));
    FrameDestroy(second);
}

}  // namespace
