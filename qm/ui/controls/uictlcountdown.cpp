// Countdowns and the reconnect dialog.
#include "qm/ui/controls/uictlcountdown.h"

#include <cstdlib>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/rtlmath.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

// A countdown is kept as a negative number of seconds that rises to zero, so adding elapsed time
// is enough to run it. The dialog stores one in a heap record reached through its frame's
// parameter word, from create until destroy. If the caller asks for the wait, tick broadcasts
// advance it, rewrite the timer text when the whole second changes, and at zero enable yes and
// stop the ticks. A click on either button is only passed to the parent as a notification; the
// dialog does not close itself.
const unsigned TEXT_COUNTDOWN = 1130;
const unsigned TEXT_YES = 25, TEXT_NO = 26;
const int WAIT_SECONDS = 3;
const unsigned ART_ICONS = 144535;

// One list shared by the dialogs of this class, made at class init and closed at class exit. It
// stays null when the frame system was not initialized, and CreateChildren allows for that.
HFrameImageList s_imageList;

struct Reconnect {
    Countdown countdown;
};

FrameId Child(FrameId frame, unsigned code) {
    return FrameGetChild(frame, code);
}

void CreateChildren(FrameId frame, const UiReconnectCreate& param, Reconnect* dialog) {
    const FrameId yes = FrameCreate(frame, 0x224000, UI_RECONNECT_CHILD_YES, UiCtlBtnProc, 0, L"BtnYes");
    CtlBtnSetCodedText(yes, TextEncodeId(TEXT_YES));
    const FrameId no = FrameCreate(frame, 0x222000, UI_RECONNECT_CHILD_NO, UiCtlBtnProc, 0, L"BtnNo");
    CtlBtnSetCodedText(no, TextEncodeId(TEXT_NO));
    const FrameId message = FrameCreate(frame, 0x20000, UI_RECONNECT_CHILD_MESSAGE, CtlTextMlProc, 0, L"TxtMessage");
    if (param.coded)
        CtlTextMlSetCodedText(message, param.coded);
    // Without an image list the index is ~0u instead of 1. The record is a local, so its address
    // is good only while this function runs.
    const CtlImageListImage icon = {s_imageList, s_imageList ? 1u : ~0u};
    FrameCreate(frame, 0, UI_RECONNECT_CHILD_ICON, CtlImageListProc, (uintptr_t)&icon, L"ImgIcon");
    if (param.countdown) {
        // Starts at -3. At -2.5 the floor is still -3 and the text stays 00:03; at -2 it becomes
        // 00:02, and at 0 the wait is over.
        CountdownSetSeconds(&dialog->countdown, -WAIT_SECONDS);
        FrameEnable(yes, false);
        const FrameId timer = FrameCreate(frame, 0x28000, UI_RECONNECT_CHILD_TIMER, CtlTextProc, 0, L"TxtTimer");
        CtlTextSetCodedText(timer, CountdownFormat(dialog->countdown));
        // Ticks are asked for only when there is a wait, so a dialog without one never reaches
        // Tick with its countdown at zero.
        FrameRegisterBroadcast(frame, FRAME_MSG_TICK);
    }
    FrameApplyForm(frame, L"DlgReconnect");
}

// The timer shows 00:03, 00:02 and 00:01; then yes is enabled.
void Tick(FrameId frame, Reconnect* dialog, float seconds) {
    bool changed = false;
    CountdownAdd(&dialog->countdown, seconds, &changed);
    // Tested before changed, since the step that reaches zero also changes the whole second and
    // would otherwise draw 00:00.
    if (CountdownGetSeconds(dialog->countdown) >= 0) {
        if (const FrameId timer = Child(frame, UI_RECONNECT_CHILD_TIMER))
            FrameDestroy(timer);
        FrameEnable(Child(frame, UI_RECONNECT_CHILD_YES), true);
        // Ends the ticks, so the timer is destroyed and yes enabled once.
        FrameUnregisterBroadcast(frame, FRAME_MSG_TICK);
    } else if (changed) {
        CtlTextSetCodedText(Child(frame, UI_RECONNECT_CHILD_TIMER), CountdownFormat(dialog->countdown));
    }
}

}  // namespace

void CountdownSetSeconds(Countdown* countdown, int seconds) {
    ASSERT(countdown);
    countdown->seconds = (float)seconds;
}

void CountdownAdd(Countdown* countdown, float seconds, bool* changed) {
    ASSERT(countdown);
    // Whole seconds are compared, not the float: -2.9 plus 0.5 is -2.4, both floor to -3 and
    // nothing changed; another 0.5 gives -1.9, which floors to -2.
    const int before = CountdownGetSeconds(*countdown);
    countdown->seconds += seconds;
    if (changed)
        *changed = CountdownGetSeconds(*countdown) != before;
}

int CountdownGetSeconds(const Countdown& countdown) {
    // Floor rather than a cast, which would turn -0.2 into 0 and end the wait early; the floor is
    // -1 until zero is really reached.
    return MathFloorToInt(countdown.seconds);
}

const wchar_t* CountdownFormat(const Countdown& countdown) {
    // The sign is dropped, so -75 and 75 both give 01 and 15.
    const unsigned whole = (unsigned)std::abs(CountdownGetSeconds(countdown));
    wchar_t minutes[16], seconds[16];
    StrPrintf(minutes, 16, L"%02i", (int)(whole / 60));
    StrPrintf(seconds, 16, L"%02i", (int)(whole % 60));
    const TextParam params[3] = {{7, 0, minutes}, {8, 0, seconds}, {}};
    return TextEncodeParams(TEXT_COUNTDOWN, params);
}

int UiReconnectDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_imageList, "!s_imageList");
        if (FrameIsInitialized())  // art needs the device
            s_imageList = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0}, {64, 64}, {256, 64},
                                               UiArtPath(ART_ICONS).path, 3);
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_imageList));
        // Cleared so that the assertion in a later class init holds.
        s_imageList = nullptr;
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // The record is value-initialized, so its countdown is 0 until CreateChildren sets it.
        Reconnect* dialog = new (ExeHeapAlloc(sizeof(Reconnect), 0, __FILE__, __LINE__)) Reconnect();
        *hdr->param = (uintptr_t)dialog;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // Class flags 0: no caption, grip or close box, and Escape is not registered, so the
        // dialog frame adds no other way out of the question.
        FramePushClass(frame, UiCtlDlgProc, 0);
        // p1 points to a word that holds the pointer to the caller's record.
        const UiReconnectCreate* param = (const UiReconnectCreate*)*(const uintptr_t*)p1;
        ASSERT_TEXT(param, "param");
        CreateChildren(frame, *param, dialog);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The base handles the message first, while the record still exists; it is freed
        // afterwards and the word cleared.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree((Reconnect*)*hdr->param);
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_TICK:
        Tick(frame, (Reconnect*)*hdr->param, ((const float*)p1)[0]);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        if (notify->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            const unsigned child = FrameGetChildCode(notify->frameId);
            // Clicks from other children fall through to the base class.
            if (child == UI_RECONNECT_CHILD_YES || child == UI_RECONNECT_CHILD_NO) {
                FrameNotify(frame, child == UI_RECONNECT_CHILD_YES ? UI_RECONNECT_NOTIFY_YES : UI_RECONNECT_NOTIFY_NO,
                            0, nullptr);
                return 0;
            }
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
