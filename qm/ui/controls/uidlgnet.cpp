/*
 * Runs two dialogs on top of the game's message dialog, both driven by frame timers. The cancel
 * dialog is created hidden, and its single timer shows and focuses it. The time-out dialog wraps
 * UiMsgDlgProc by direct calls, so its record holds both the message and the slot the wrapped
 * dialog uses as its param. DlgTimeoutStart has to be called after creation; each tick then
 * rewrites the text and sets the next timer until nothing is left.
 */
#include "qm/ui/controls/uidlgnet.h"

#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uimsgdlg.h"

namespace {

const float CANCEL_SHOW_SECONDS = 3.0f;
const unsigned STR_WAITING = 342;
const unsigned STR_CANCEL = 24;
const unsigned STR_COUNTDOWN = 1416;

// The wrapped message dialog keeps its own slot in the second word.
struct Timeout {
    wchar_t* message;
    uintptr_t msgDlgParam;
};

// Passes a copy of the header whose param points into the record, so the wrapped dialog cannot
// overwrite the record's own pointer. Without a record it gets a null param.
int CallWrapped(const FrameMsgHdr* hdr, Timeout* record, void* p1, void* p2) {
    FrameMsgHdr wrapped = *hdr;
    wrapped.param = record ? &record->msgDlgParam : nullptr;
    return UiMsgDlgProc(&wrapped, p1, p2);
}

void Count(FrameId id, const Timeout& record, const FrameMsgTimer& timer) {
    // The timer code carries the seconds still to go. With code 10 and 2.6 seconds passed, 3 are
    // taken off and the next timer carries 7.
    const unsigned remaining = timer.code;
    const float rounded = std::floor(timer.seconds + 0.5f);
    // Capped before the conversion, so a late timer gives 0 left and the subtraction cannot wrap
    // round.
    const unsigned passed = rounded >= (float)remaining ? remaining : (unsigned)rounded;
    const unsigned left = remaining - passed;
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, record.message}, {TEXT_PARAM_NUM1, left, nullptr}, {}};
    FrameSendMsg(id, DLG_MSG_MSG_SET_TEXT, (void*)TextEncodeParams(STR_COUNTDOWN, params), nullptr);
    if (left) {
        FrameSetTimer(id, left, 1.0f);
        return;
    }
    FrameNotify(id, DLG_MSG_NOTIFY_NO, 0, nullptr);
    // Whoever hears the notification may already have destroyed the dialog.
    if (FrameIsValid(id))
        FrameDestroy(id);
}

}  // namespace

int DlgNetCancelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        *info->styles |= FRAME_STYLE_HIDDEN | DLG_MSG_STYLE_BTN_CANCEL | DLG_MSG_STYLE_STAY_OPEN;
        info->baseProc = UiMsgDlgProc;
        return 0;
    }
    case FRAME_MSG_CREATE:
        FrameSendMsg(hdr->frameId, DLG_MSG_MSG_SET_TEXT, (void*)TextEncodeId(STR_WAITING), nullptr);
        FrameSendMsg(hdr->frameId, DLG_MSG_MSG_SET_CANCEL, (void*)TextEncodeId(STR_CANCEL), nullptr);
        FrameSetTimer(hdr->frameId, 0, CANCEL_SHOW_SECONDS);
        FramePushClass(hdr->frameId, UiCtlDlgProc, 0);
        break;
    case FRAME_MSG_TIMER:
        // Matches the code 0 set at create, the one timer this dialog starts.
        ASSERT_TEXT(((const FrameMsgTimer*)p1)->code == 0, "((FrameMsgTimer const *)msg)->code == 0");
        FrameShow(hdr->frameId, true);
        FrameSetFocus(hdr->frameId);
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int DlgTimeoutProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        *((FrameMsgClassInfo*)p1)->styles |= DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_YES;
        return CallWrapped(hdr, nullptr, p1, p2);
    }
    if (!hdr->param)  // class init and exit
        return CallWrapped(hdr, nullptr, p1, p2);
    // Made on the first message that has a param, whichever it is, because the wrapped dialog
    // needs its slot from then on.
    if (!*hdr->param)
        *hdr->param = (uintptr_t) new Timeout{};
    Timeout* record = (Timeout*)*hdr->param;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(record, "prop");
        const wchar_t* message = *(const wchar_t* const*)p1;
        // The dialog keeps its own copy, which Count reads at each tick; a null message becomes an
        // empty one.
        record->message = StrDup(message ? message : L"");
        break;
    }
    case FRAME_MSG_DESTROY: {
        // The wrapped dialog goes first, as its slot lies in the record freed below.
        const int result = CallWrapped(hdr, record, p1, p2);
        ASSERT_TEXT(record, "prop");
        FREE(record->message);
        delete record;
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_TIMER: {
        const FrameId id = hdr->frameId;
        // Runs before Count, which may destroy the dialog and the record with it.
        const int result = CallWrapped(hdr, record, p1, p2);
        Count(id, *record, *(const FrameMsgTimer*)p1);
        return result;
    }
    }
    return CallWrapped(hdr, record, p1, p2);
}

// The first tick comes without delay and shows the full count; 0 seconds closes the dialog on that
// tick.
void DlgTimeoutStart(FrameId dialog, unsigned seconds) {
    FrameSetTimer(dialog, seconds, 0);
}
