// The spinner: two small game buttons, "-" and "+", whose clicks the
// spinner passes on to its owner as down and up.
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmspin.h"

namespace {

enum : unsigned { CHILD_DOWN = 0, CHILD_UP = 1 };

class CGmSpin : public CUiCtl {
public:
    void OnCreate(void*) override {
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, CHILD_DOWN, UiCtlBtnProc, 0, L"Down"), TextEncodeLiteral(L"-"));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, CHILD_UP, UiCtlBtnProc, 0, L"Up"), TextEncodeLiteral(L"+"));
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const float half = m.clientWidth / 2;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_DOWN), {0, 0}, {half, m.clientHeight});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_UP), {half, 0}, {half, m.clientHeight});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {GM_SPIN_WIDTH, FrameMeasure(FrameGetChild(m_frameId, CHILD_UP), {GM_SPIN_WIDTH / 2, 0}).y};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, n->childId == CHILD_UP ? GM_SPIN_NOTIFY_UP : GM_SPIN_NOTIFY_DOWN, 0, nullptr);
    }
    void OnEnable(void* p1) override {
        for (unsigned code : {CHILD_DOWN, CHILD_UP})
            FrameEnable(FrameGetChild(m_frameId, code), p1 != nullptr);
    }
};

}  // namespace

int GmSpinProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGmSpin>(hdr, p1, p2);
}
