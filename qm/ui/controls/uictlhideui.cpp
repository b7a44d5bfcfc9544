// The hide-interface button.
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/event/event.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictlcountdown.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"

namespace {

// Hides the interface after a spell without input while its check button is ticked. Ticking arms
// input handlers and a one-second timer; when the timer fires, a ten-second countdown starts and
// is shown in the caption, and at its end the cursor and frame input are switched off. Mouse or
// key input cancels the count, brings the interface back and restarts the timer. The input handler
// finds its control through one static pointer, so one instance exists at a time.
const unsigned TEXT_HIDE_UI = 50513;
const float DELAY_SECONDS = 1.0f;
const int IDLE_SECONDS = 10;
const unsigned INPUT_EVENTS[3] = {EVENT_MOUSE_MOVE, EVENT_MOUSE_DOWN, EVENT_KEY_DOWN};

struct HideUi {
    FrameId frameId = 0;
    Countdown countdown = {};
    bool counting = false;
    bool shown = true;
};
HideUi* s_instance;

void SetCaption(const HideUi& control, bool counting) {
    const wchar_t* coded = TextEncodeId(TEXT_HIDE_UI);
    // The pieces are joined in coded form: the caption, a space, then the time left.
    if (counting) {
        const TextParam space[2] = {{7, 0, L" "}, {}};
        coded = TextConcatCoded(TextConcatCoded(coded, TextEncodeParams(0, space)), CountdownFormat(control.countdown));
    }
    CtlBtnSetCodedText(control.frameId, coded);
}

void Show(HideUi* control, bool shown) {
    // Input handling calls this for each mouse move, so the frame system is touched just when the
    // state changes.
    if (control->shown == shown)
        return;
    control->shown = shown;
    FrameEnableInput(shown);
    FrameShowCursor(shown);
}

// Ticks are wanted only during a count, so the broadcast registration ends with it.
void StopCounting(HideUi* control) {
    control->counting = false;
    FrameUnregisterBroadcast(control->frameId, FRAME_MSG_TICK);
    SetCaption(*control, false);
}

void OnInput(const EventHdr*, const void*) {
    // The handler is given no control, hence the static pointer. It must be set for as long as the
    // handlers are registered.
    HideUi* control = s_instance;
    ASSERT_TEXT(control, "ptr");
    // Every mouse move comes here: the caption is only rewritten when it counts.
    if (control->counting)
        StopCounting(control);
    Show(control, true);
    // The old timer is dropped first, so the one-second delay starts again from the latest input.
    FrameKillTimer(control->frameId, UI_HIDEUI_TIMER_COUNTDOWN_DELAY);
    FrameSetTimer(control->frameId, UI_HIDEUI_TIMER_COUNTDOWN_DELAY, DELAY_SECONDS);
}

void Arm(HideUi* control) {
    for (unsigned event : INPUT_EVENTS)
        EventRegisterHandler(event, OnInput, 1);
    FrameSetTimer(control->frameId, UI_HIDEUI_TIMER_COUNTDOWN_DELAY, DELAY_SECONDS);
}

void Disarm(HideUi* control) {
    // Also puts the plain caption back when the button is unticked in the middle of a count.
    StopCounting(control);
    for (unsigned event : INPUT_EVENTS)
        EventUnregisterHandler(event, OnInput);
}

void Tick(HideUi* control, float seconds) {
    if (!control->counting)
        return;
    bool changed = false;
    CountdownAdd(&control->countdown, seconds, &changed);
    // The count runs upward from -10 to 0: with ticks of half a second, the twentieth reaches 0
    // and hides the interface.
    if (CountdownGetSeconds(control->countdown) >= 0) {
        StopCounting(control);
        Show(control, false);
    } else if (changed) {
        SetCaption(*control, true);
    }
}

}  // namespace

int UiCtlHideUiProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlBtnProc, CTL_BTN_STYLE_CHECK);
    // Class messages are answered ahead of the instance lookup below, as they belong to no single
    // control.
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_EXIT: return FrameCallBaseProc(hdr, p1, p2);
    case FRAME_MSG_CREATE: {
        // The previous button must go before s_instance is replaced, because its destroy handler
        // asserts that the pointer is still its own and then clears it.
        if (s_instance)
            FrameDestroy(s_instance->frameId);
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        HideUi* control = new (ExeHeapAlloc(sizeof(HideUi), 0, __FILE__, __LINE__)) HideUi();
        // The instance is stored before the base create runs, so messages that come back here
        // during it find a control.
        control->frameId = id;
        *hdr->param = (uintptr_t)control;
        s_instance = control;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        SetCaption(*control, false);
        return result;
    }
    default: break;
    }
    HideUi* control = (HideUi*)*hdr->param;
    ASSERT_TEXT(control, "ptr");
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY: {
        // If the button goes while the interface is hidden, this gives input and the cursor back.
        Show(control, true);
        // The handlers go before the static pointer is cleared, since OnInput asserts on a null
        // one.
        for (unsigned event : INPUT_EVENTS)
            EventUnregisterHandler(event, OnInput);
        ASSERT_TEXT(s_instance == control, "s_instance == this");
        s_instance = nullptr;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree(control);
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        // The button listens to its own notifications here; those from other frames pass through
        // to the base.
        if (notify->frameId == id && notify->notifyId == CTL_BTN_NOTIFY_CHECKED)
            Arm(control);
        else if (notify->frameId == id && notify->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            Disarm(control);
        break;
    }
    case UI_HIDEUI_MSG_SET: {
        const bool ticked = p1 != nullptr;
        // The base handles the message before the handlers are armed or disarmed to match the
        // flag.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        if (ticked)
            Arm(control);
        else
            Disarm(control);
        return result;
    }
    case FRAME_MSG_TIMER: {
        const FrameMsgTimer* timer = (const FrameMsgTimer*)p1;
        ASSERT_TEXT(timer->code == UI_HIDEUI_TIMER_COUNTDOWN_DELAY, "msg.code == TIMER_COUNTDOWN_DELAY");
        // The count starts only if this call answers nonzero; otherwise the timer has no effect
        // here.
        if (CtlSendMsg72Out(id)) {
            // A negative start makes this a countdown, so hiding comes about 11 seconds after the
            // last input: 1 of delay and 10 of counting.
            CountdownSetSeconds(&control->countdown, -IDLE_SECONDS);
            control->counting = true;
            SetCaption(*control, true);
            FrameRegisterBroadcast(id, FRAME_MSG_TICK);
        }
        break;
    }
    case FRAME_MSG_TICK: Tick(control, ((const float*)p1)[0]); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
