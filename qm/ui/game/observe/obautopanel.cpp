// The observer's small panel ("ObserveAuto"): the observer camera's toggle,
// which tells the server, sets the camera's mode and keeps the choice, over
// the hide-interface toggle.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliobserve.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/observe/observe.h"

namespace {

// Shows two stacked toggles and acts on their checked and unchecked notifications. OnCreate sets
// both from the stored preferences, and OnChildNotify writes each change back, so the panel opens
// next time as it was left. OnMeasure and OnLayout apply the same minimum row height, which keeps
// the rows within the measured size.
const unsigned TEXT_CAMERA = 828;
enum : unsigned { P_CAMERA = 0, P_HIDE = 1 };
const float WIDTH = 130, LINE = 24;

class CObserveAuto : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId camera = FrameCreate(m_frameId, 0x8300, P_CAMERA, UiCtlBtnProc, 0, L"Camera");
        CtlBtnSetCodedText(camera, TextEncodeId(TEXT_CAMERA));
        // The stored choice alone does not check the box: the overview camera mode must be on as
        // well.
        CtlBtnSetChecked(camera, GmCamGetModeParam(CAM_MODE_OVERVIEW) != 0 && PrefGetFlag(OB_PREF_CAMERA) != 0);
        const FrameId hide = FrameCreate(m_frameId, 0x300, P_HIDE, UiCtlHideUiProc, 0, L"HideUi");
        FrameSendMsg(hide, UI_HIDEUI_MSG_SET, (void*)(uintptr_t)(PrefGetFlag(OB_PREF_HIDE_UI) != 0), nullptr);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Other button notifications, clicks included, are ignored; only a change of state counts.
        if (FrameIsDestroying(m_frameId) ||
            (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED))
            return;
        const bool on = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
        if (n->childId == P_CAMERA) {
            CharCliRequestObserve(on);
            GmCamSetMode(CAM_MODE_OVERVIEW, on);
            PrefSetFlag(OB_PREF_CAMERA, on);
        } else if (n->childId == P_HIDE) {
            // Only the choice is stored here; this panel does nothing further for the toggle.
            PrefSetFlag(OB_PREF_HIDE_UI, on);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // y grows upward, so rows are placed from the top down. Rows measuring 30 and 20 in a
        // client 60 high take 30 and 24 and start at y 30 and 6.
        float top = l.clientHeight;
        for (unsigned code : {(unsigned)P_CAMERA, (unsigned)P_HIDE}) {
            const FrameId child = FrameGetChild(m_frameId, code);
            const float h = std::max(LINE, FrameMeasure(child, {l.clientWidth, 0}).y);
            FrameSetRect(child, {0, top - h}, {l.clientWidth, h});
            top -= h;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = 0;
        for (unsigned code : {(unsigned)P_CAMERA, (unsigned)P_HIDE})
            height += std::max(LINE, FrameMeasure(FrameGetChild(m_frameId, code), {WIDTH, 0}).y);
        *m.result = {WIDTH, height};
    }
};

}  // namespace

// The class question is answered here, without going to an instance.
int GmObserveAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CObserveAuto>(hdr, p1, p2);
}
