// The re-authentication panel's button, disabled while the login box is
// open; the mission image's children by style, its square size and its
// picture files.
#include "qm/ui/tests/uitest.h"
// After uitest.h, which brings the Windows headers in without their FrameRect.
#include "engine/controls/ctlbtn.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/uireauth.h"

namespace {

class UiReauthTest : public UiTest {
protected:
    // Held by value, the device is built before SetUp runs and destroyed after TearDown, so it
    // outlives the frames that each test creates and destroys.
    UiCtlTestDevice m_device;
};

TEST_F(UiReauthTest, ButtonWaitsForTheLoginBox) {
    const FrameId panel = FrameCreate(0, 128, 1, UiReauthProc, 0);
    const FrameId button = FrameGetChild(panel, UI_REAUTH_CHILD_BUTTON);
    // The click creates the login box, so the box can be looked up only after it.
    FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsEnabled(button));
    const FrameId box = FrameGetChild(panel, UI_REAUTH_CHILD_LOGIN);
    ASSERT_TRUE(box) << "the login box";
    // The notification that must change nothing is sent while the button is still disabled. After
    // the one that enables it, this check could no longer tell the two apart.
    FrameNotify(box, FRAME_NOTIFY_EX + 1, 0, nullptr);
    EXPECT_FALSE(FrameIsEnabled(button)) << "code 7 changes nothing";
    FrameNotify(box, FRAME_NOTIFY_EX, 0, nullptr);
    EXPECT_TRUE(FrameIsEnabled(button));
    FrameDestroy(panel);
}

TEST_F(UiReauthTest, MissionImageChildrenFollowItsStyles) {
    struct Case {
        unsigned styles;
        bool caption;
        bool border;
    };
    const Case cases[] = {{0, true, true},
                          {UI_MISSION_IMAGE_NO_CAPTION, false, true},
                          {UI_MISSION_IMAGE_NO_BORDER, true, false}};
    for (const Case& c : cases) {
        // UI_MISSIONS is used as the mission here; the last check of this test shows that it has
        // no picture file.
        const FrameId image = FrameCreate(0, c.styles, 1, UiMissionImageProc, UI_MISSIONS);
        EXPECT_EQ(FrameGetChild(image, UI_MISSION_IMAGE_CHILD_CAPTION) != 0, c.caption) << c.styles;
        // The image child is there with or without a border, so its class is tested and not its
        // presence.
        EXPECT_EQ(FrameHasClass(FrameGetChild(image, UI_MISSION_IMAGE_CHILD_IMAGE), UiCtlBorderProc), c.border);
        // The shorter side of the space offered sets the square: 120 by 80 gives 80 by 80.
        const FrameVec2 size = FrameMeasure(image, {120, 80});
        EXPECT_EQ(size.x, 80);
        EXPECT_EQ(size.y, 80);
        FrameDestroy(image);
    }
    EXPECT_EQ(UiMissionImageFile(0), UI_MISSION_IMAGE_DEFAULT_FILE);
    EXPECT_EQ(UiMissionImageFile(UI_MISSIONS), 0u);
}

}  // namespace
