// The thin effect bar: its colours by opacity and flash, the spring that
// fades a flash, and a fill of whole pixels that is never quite empty.
#include <gtest/gtest.h>

#include "engine/controls/ctlprogress.h"
#include "qm/pref/tests/preftest.h"
#include "qm/ui/controls/uictlprogressthin.h"

namespace {

// The alpha goes with the square of the opacity, rounded to the nearest: 0.5 gives 63.75, which
// becomes 64 or 0x40.
TEST(UiCtlProgressThin, ColoursByOpacityAndFlash) {
    EXPECT_EQ(UiCtlProgressThinBackColor(1.0f), 0xFF000000u);
    EXPECT_EQ(UiCtlProgressThinBackColor(0.5f), 0x40000000u);  // 0.25 x 255 = 63.75
    // The fill shares that alpha curve, while its red, green and blue bytes keep their values. A
    // flash of 1 below turns them white.
    EXPECT_EQ(UiCtlProgressThinFillColor(0xFF204080, 0, 0.5f), 0x40204080u);
    EXPECT_EQ(UiCtlProgressThinFillColor(0xFF204080, 1, 1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(UiCtlProgressThinFillColor(0xFF000000, 0.5f, 1.0f), 0xFF808080u);  // 127.5 to the nearest
}

TEST(UiCtlProgressThin, AFlashFadesBackInAboutHalfASecond) {
    float flash = 1, velocity = 0, previous = 1;
    for (unsigned frame = 0; frame < 30; ++frame) {  // half a second at 60 frames
        // The velocity is carried from call to call along with the flash, so both must outlive the
        // loop. No step may rise above the last or pass below 0: the spring settles without
        // overshoot.
        UiCtlProgressThinSpring(&flash, &velocity, 0.5f, 1.0f / 60);
        EXPECT_LE(flash, previous);
        EXPECT_GE(flash, 0);
        previous = flash;
    }
    EXPECT_LT(flash, 0.5f);
    for (unsigned frame = 0; frame < 60; ++frame)
        UiCtlProgressThinSpring(&flash, &velocity, 0.5f, 1.0f / 60);
    EXPECT_LT(flash, 0.05f);
}

// The width in pixels less 2 is scaled by the fraction and brought to a whole number: (102 / 1 -
// 2) x 0.504 = 50.4 gives 50, and (204 / 2 - 2) x 1 = 100. An empty bar still gets 0.001.
TEST(UiCtlProgressThin, FillOfWholePixelsNeverQuiteEmpty) {
    EXPECT_FLOAT_EQ(UiCtlProgressThinFillPixels(3, 1, 0), 0.001f);
    EXPECT_FLOAT_EQ(UiCtlProgressThinFillPixels(102, 1, 0.5f), 50);
    EXPECT_FLOAT_EQ(UiCtlProgressThinFillPixels(102, 1, 0.504f), 50);
    EXPECT_FLOAT_EQ(UiCtlProgressThinFillPixels(204, 2, 1), 100);
}

class UiCtlProgressThinFrame : public PrefTest {
protected:
    void SetUp() override {
        // The base's set-up runs first, so the flag written after it is the one that stands.
        PrefTest::SetUp();
        m_context->property->notInteractive = 0;
    }
};

TEST_F(UiCtlProgressThinFrame, MeasuresThreePixelsHighAndLivesWithItsFrame) {
    const FrameId bar = FrameCreate(0, 0, 0, UiCtlProgressThinProc, 0);
    const FrameVec2 size = FrameMeasure(bar, {200, 50});
    EXPECT_FLOAT_EQ(size.x, 200);
    EXPECT_FLOAT_EQ(size.y, 3 * FrameGetPixelSize());
    // The maximum and the current value travel in the pointer itself, but the colour below goes by
    // address. From here nothing is compared: the test passes if messages, layout and destruction
    // run through.
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)10, nullptr);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)5, nullptr);
    FrameSendMsg(bar, UI_PROGRESS_THIN_MSG_FLASH, nullptr, nullptr);
    const uint32_t red = 0xFFFF0000;
    FrameSendMsg(bar, UI_PROGRESS_THIN_MSG_SET_COLOR, (void*)&red, nullptr);
    FrameSetRect(bar, {0, 0}, {200, 3});
    FrameLayoutPass();
    FrameDestroy(bar);
}

}  // namespace
