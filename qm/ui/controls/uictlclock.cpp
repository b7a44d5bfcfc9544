// The clock.
#include "qm/ui/controls/uictlclock.h"

#include "base/os/win32/ostime.h"
#include "base/rtl/time.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "qm/const/consttime.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"

namespace {

// A timer drives the text: creation starts it, and each timer message rereads the clock
// preference, formats the chosen time and arms the timer again. A change of the preference does
// not refresh directly but replaces the pending timer with one of no delay, so updates take one
// path through Refresh.
const unsigned TEXT_STYLES = 0xA4000;
const unsigned TEXT_STYLE = 11;
const uintptr_t TEXT_EFFECT = 24;
const float REFRESH_SECONDS = 1.0f;

void Create(FrameId id) {
    const FrameId text = FrameCreate(id, TEXT_STYLES, UI_CLOCK_CHILD_TEXT, CtlTextProc, 0);
    FrameSetTextStyle(text, TEXT_STYLE);
    FrameSendMsg(text, CTLTEXT_MSG_SET_EFFECT, (void*)TEXT_EFFECT, nullptr);
    FrameSetMouseFlags(id, 0, 0xFFFFFFFF);
    FrameRegisterBroadcast(id, PREF_MSG_VALUE_SET);
    // No text is set here; the first comes when this timer runs out.
    FrameSetTimer(id, UI_CLOCK_TIMER, REFRESH_SECONDS);
}

void Refresh(FrameId id) {
    // Armed before the mode is looked at, because the hidden mode returns early and must still
    // have a timer pending.
    FrameSetTimer(id, UI_CLOCK_TIMER, REFRESH_SECONDS);
    const FrameId text = FrameGetChild(id, UI_CLOCK_CHILD_TEXT);
    unsigned flags = OsGetTimeFormatFlags();
    uint64_t time;
    switch (PrefGetValue(PREF_VALUE_CLOCK_MODE)) {
    case UI_CLOCK_LOCAL: time = TimeGetFileTime(); break;
    case UI_CLOCK_SERVER:
        time = MissionCliGetServerTime();
        flags |= CONST_TIME_NO_LOCAL;
        break;
    // Any value but 1 or 2 hides the text, and time, still unset, is not read.
    default:
        FrameShow(text, false);
        return;
    }
    CtlTextSetCodedText(text, ConstTimeFormatClock(time, flags));
    FrameShow(text, true);
}

}  // namespace

int UiClockProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Create(id);
        return result;
    }
    case PREF_MSG_VALUE_SET:
        // A new mode shows at once.
        if (((const PrefMsg*)p1)->pref == PREF_VALUE_CLOCK_MODE) {
            // The pending one-second wait is dropped first; Refresh then goes back to the normal
            // interval.
            FrameKillTimer(id, UI_CLOCK_TIMER);
            FrameSetTimer(id, UI_CLOCK_TIMER, 0);
        }
        return 0;
    case FRAME_MSG_TIMER: Refresh(id); return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        // Position and size, not two corners: a client area from x 2 to 102 gives x 2 and width
        // 100.
        FrameSetRect(FrameGetChild(id, UI_CLOCK_CHILD_TEXT), {layout->client.x0, layout->client.y0},
                     {layout->client.x1 - layout->client.x0, layout->client.y1 - layout->client.y0});
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        *measure->result = {measure->innerWidth, measure->innerHeight};
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
