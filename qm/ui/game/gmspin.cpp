// The spinner: two small game buttons, "-" and "+", whose clicks the owner
// takes as a step down or up.
#include "engine/controls/ctlbtn.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmspin.h"

// Keeps no state of its own: downCode alone is how placing, enabling and click decoding find the
// two buttons again among the owner's children. The owner must therefore pass the same downCode
// throughout and leave downCode + 1 free for the up button.
void GmSpinCreate(FrameId owner, unsigned downCode) {
    CtlBtnSetCodedText(FrameCreate(owner, UI_BTN_STYLE_ART, downCode, UiCtlBtnProc, 0, L"SpinDown"), TextEncodeLiteral(L"-"));
    CtlBtnSetCodedText(FrameCreate(owner, UI_BTN_STYLE_ART, downCode + 1, UiCtlBtnProc, 0, L"SpinUp"), TextEncodeLiteral(L"+"));
}

void GmSpinPlace(FrameId owner, unsigned downCode, FrameVec2 at, float height) {
    // A width of 56 gives each button 28, so a spinner at x 100 has its up button at 128.
    const float half = GM_SPIN_WIDTH / 2;
    FrameSetRect(FrameGetChild(owner, downCode), at, {half, height});
    FrameSetRect(FrameGetChild(owner, downCode + 1), {at.x + half, at.y}, {half, height});
}

void GmSpinEnable(FrameId owner, unsigned downCode, bool enable) {
    for (unsigned code : {downCode, downCode + 1})
        FrameEnable(FrameGetChild(owner, code), enable);
}

int GmSpinClicked(const FrameMsgNotify& notify, unsigned downCode) {
    if (notify.notifyId != CTL_BTN_NOTIFY_CLICKED || (notify.childId != downCode && notify.childId != downCode + 1))
        return 0;
    return notify.childId == downCode ? -1 : 1;
}
