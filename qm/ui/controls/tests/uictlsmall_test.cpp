// Small game controls on the recording device: the bullet's and the expand
// arrow's images, the dimmed container, the answers the engine's page and
// list controls get, and the styled text's spacing.
#include <gtest/gtest.h>

#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/frame/frmtext.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"

namespace {

using UiSmallTest = ControlTest;

// Makes small controls on the test device and compares their answers with fixed values: image
// indexes, sizes, styles, opacity, art and metric records, and margins. Most answers come back
// through frame messages or frame queries, so a control's procedure and the engine code below it
// are checked together; the arrow's image choice is also called as a plain function. Each test
// makes its own frames and needs nothing from the others.
TEST_F(UiSmallTest, BulletShowsItsTwoStates) {
    const FrameId bullet = Make(UiCtlBulletProc, {10, 10}, {20, 20});
    EXPECT_EQ(FrameAsk<unsigned>(bullet, CTL_IMAGELIST_MSG_GET_INDEX), 0u);
    // The parameter runs opposite to the image index: 0 selects image 1, and 1 goes back to image
    // 0, the one shown before any message.
    FrameSendMsg(bullet, UI_BULLET_MSG_SET, (void*)0, nullptr);
    EXPECT_EQ(FrameAsk<unsigned>(bullet, CTL_IMAGELIST_MSG_GET_INDEX), 1u);
    FrameSendMsg(bullet, UI_BULLET_MSG_SET, (void*)1, nullptr);
    EXPECT_EQ(FrameAsk<unsigned>(bullet, CTL_IMAGELIST_MSG_GET_INDEX), 0u);
    const FrameVec2 size = FrameMeasureUnbounded(bullet);
    EXPECT_EQ(size.x, 12);  // 10 and its right margin of 2
    EXPECT_EQ(size.y, 10);
}

TEST_F(UiSmallTest, ExpandArrowImages) {
    // The index is built like two bits: the first argument adds 2 and the second adds 1, so (true,
    // false) gives 2.
    EXPECT_EQ(UiCtlBtnExpandImage(false, false), 0u);
    EXPECT_EQ(UiCtlBtnExpandImage(false, true), 1u);
    EXPECT_EQ(UiCtlBtnExpandImage(true, false), 2u);
    EXPECT_EQ(UiCtlBtnExpandImage(true, true), 3u);
    const FrameId button = Make(UiCtlBtnExpandProc, {10, 10}, {16, 16});
    // Comparing with the whole mask demands both style bits; a nonzero test would accept either
    // one.
    EXPECT_TRUE(FrameTestStyles(button, 0x18000) == 0x18000);
    Render();
    // Summing the layers leaves open which of the four holds the arrow, while still failing on a
    // second model.
    EXPECT_EQ(Layer(button, 0).size() + Layer(button, 1).size() + Layer(button, 2).size() + Layer(button, 3).size(),
              1u);  // the arrow, and no face
}

TEST_F(UiSmallTest, ContainerStartsDimmed) {
    // The opacity is read with no render or timer step in between, so it is the value set during
    // creation.
    const FrameId container = FrameCreate(m_dialog, 0, 0, UiCtlFadeContainerProc, 0);
    EXPECT_FLOAT_EQ(FrameGetOpacity(container), UI_FADE_DIM);
}

TEST_F(UiSmallTest, PageAndListRecords) {
    const FrameId pages = Make(UiCtlPageProc, {10, 10}, {300, 200});
    const CtlPageArt art = FrameAsk<CtlPageArt>(pages, CTL_PAGE_MSG_GET_ART, CTL_PAGE_ART);
    EXPECT_EQ(art.pageClass, UiCtlPagePanelProc);
    EXPECT_EQ(art.buttonClass, UiCtlPageTabProc);
    EXPECT_EQ(art.rowStartX, 8);
    EXPECT_EQ(art.gap, -2);
    EXPECT_EQ(art.buttonHeight, 26);
    const FrameId list = Make(UiCtlListProc, {10, 220}, {300, 200});
    const CtlListMetrics metrics = FrameAsk<CtlListMetrics>(list, CTL_LIST_MSG_GET_METRICS);
    EXPECT_EQ(metrics.scrollClass, UiCtlScrollProc);
    EXPECT_EQ(metrics.leftBorder, 4);
    EXPECT_EQ(metrics.columnSpacing, 2);
}

TEST_F(UiSmallTest, StyledTextSpacing) {
    const FrameId plain = Make(UiCtlStyledTextProc, {10, 10}, {100, 20});
    const FrameId spaced = Make(UiCtlStyledTextProc, {10, 40}, {100, 20}, UI_STYLED_TEXT_SPACED);
    EXPECT_EQ(FrameGetTextStyle(plain), 8u);
    EXPECT_EQ(FrameGetMargins(plain).y1, 0);
    // The expected margin comes from the frame's own font height, so the check holds whatever size
    // the font has.
    EXPECT_FLOAT_EQ(FrameGetMargins(spaced).y1, FrameGetFontHeight(spaced) / 2);
}

}  // namespace
