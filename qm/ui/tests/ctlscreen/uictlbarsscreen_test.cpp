// More shared game controls on the Direct3D 9 device under Wine with real
// mouse input: the game drop list opens its pop-up in the game's look by a
// click and a click on a row chooses it; the small button's check box ticks
// by a click; the mission bar fades its fill to a new colour. The pictures
// are kept beside this test as PNGs (by ImageMagick, when it is here).
// The test archive of the preference tests: art files are looked up in the
// program's default archive.
#include "qm/pref/tests/preftest.h"

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "qm/ui/controls/uictleditbox.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/controls/uictlskin.h"
#include "testpaths.h"

namespace {

const uint32_t BACKGROUND = 0x283848;

struct Bars {
    FrameId dialog, drop, small, mission;
    unsigned chosen = ~0u;
};
Bars s_bars;

int DialogProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, BACKGROUND); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        if (notify->frameId == s_bars.drop && notify->notifyId == CTL_DROPLIST_NOTIFY_SELECTION)
            s_bars.chosen = (unsigned)notify->notifyParam;
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void DecodeAsWord(const wchar_t[], FrameTextResultFunc result, void* param) {
    result(L"Quillmoor", param);
}
void CancelNothing(FrameTextResultFunc, void*) {}

FrameId Control(FrameProc proc, unsigned style, FrameVec2 at, FrameVec2 size) {
    return ScreenControl(s_bars.dialog, proc, style, at, size, 0);
}

void Build() {
    static const FrameTextDecoder decoder = {DecodeAsWord, CancelNothing};
    FrameTextSetDecoder(&decoder);
    s_bars = {};
    s_bars.dialog = FrameCreate(0, 0, 0, DialogProc, 0);
    FrameSetRect(s_bars.dialog, {20, 20}, {600, 440});
    s_bars.drop = Control(UiCtlDropListProc, 0x300, {40, 360}, {200, 32});
    for (const wchar_t* item : {L"one", L"two", L"three"})
        CtlDropListAddItem(s_bars.drop, item, 0);
    CtlDropListSetSelection(s_bars.drop, 0);
    s_bars.small = Control(UiCtlSmallBtnProc, CTL_BTN_STYLE_CHECK, {300, 360}, {160, 40});
    s_bars.mission = Control(UiCtlProgressMissionProc, 0, {40, 80}, {300, 24});
    FrameSendMsg(s_bars.mission, CTL_PROGRESS_MSG_SET_CURRENT, (void*)60, nullptr);
    FrameSendMsg(s_bars.mission, UI_CTL_PROGRESS_MISSION_MSG_ARROWS, (void*)2, nullptr);
}

void Close() {
    FrameDestroy(s_bars.dialog);
    FrameTextSetDecoder(nullptr);
}

class UiBarsScreen : public ScreenFixture {
protected:
    UiBarsScreen() : ScreenFixture(Build, Close) {}
};

TEST_F(UiBarsScreen, DropListPopupSmallCheckAndMissionBarTakeRealInput) {
    Steps(4);
    m_window.Click(Centre(s_bars.small));
    {
        TestInContext in(m_live);
        const uint32_t green = 0xFF40C040;
        FrameSendMsg(s_bars.mission, UI_CTL_PROGRESS_MISSION_MSG_FILL_COLOR, (void*)&green, nullptr);
    }
    Steps(40);  // past the fill's half-second fade
    m_window.Click(Centre(s_bars.drop));
    Steps(2);
    FrameId popup;
    {
        TestInContext in(m_live);
        EXPECT_TRUE(CtlSendMsg72Out(s_bars.small));  // ticked by the click
        popup = FrameGetChild(s_bars.drop, CTL_DROPLIST_POPUP);
        ASSERT_TRUE(popup);
        EXPECT_TRUE(FrameHasClass(popup, UiCtlDropListPopupProc));
    }
    const ScreenShot opened = Capture();
    ASSERT_TRUE(opened.IsComplete());
    ExpectAt(opened, {600, 40}, BACKGROUND, "the dialog");
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(
            ImageJudgeConvert(opened.file, "bmp", (std::string(CTL_SCREEN_DIR) + "/uicontrols-bars.png").c_str()));
    }
    // The middle row of the pop-up ("two"), chosen by a click.
    m_window.Click(Centre(popup));
    Steps(2);
    {
        TestInContext in(m_live);
        EXPECT_FALSE(FrameGetChild(s_bars.drop, CTL_DROPLIST_POPUP));
        EXPECT_EQ(CtlDropListGetSelection(s_bars.drop), 1u);
        EXPECT_EQ(s_bars.chosen, 1u);
    }
}

}  // namespace
