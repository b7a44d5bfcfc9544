// The secondary-authentication dialog: the one-time code of a second factor,
// passed to the login library, whose answer is the login's result.
#include <algorithm>

#include "base/rtl/mem.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/ui.h"

namespace {

// Builds a column of controls for a one-time code and sends what is typed to the login library.
// Submit turns the text into a number through ActSecondaryCodeValue after disabling its own
// button, which nothing here enables again, so one dialog sends one code. The answer arrives later
// as a broadcast, and OnPostedEvent turns it into ACT_SECOND_NOTIFY_DONE for the parent. Cancel
// ends in the same notification without a call to the library.
const unsigned TEXT_EXPLAIN_KIND_4 = 99707, TEXT_EXPLAIN = 88922, TEXT_LINK = 100278, TEXT_LABEL = 100276;
const unsigned TEXT_REMEMBER = 100277, TEXT_SUBMIT = 173, TEXT_CANCEL = 24;
const unsigned URL_ACCOUNTS = 10, ANCHOR_URL = 1, KIND_4 = 4;
const unsigned CODE_STYLE = CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_NO_WHITESPACE | 0x100;
const unsigned CHECK_STYLE = CTL_BTN_STYLE_CHECK, SUBMIT_STYLE = 0x24100, CANCEL_STYLE = 0x22100;
const unsigned READ_CHARS = 16;
const FrameVec2 SIZE = {400, 200};
const float BUTTON_MIN_WIDTH = 100, EDIT_MIN_WIDTH = 100;
const unsigned URL_TEXT_CHARS = 256;

// Login results after which the login dialog shows the refusal.
bool IsRefusal(uint32_t error) {
    return error == 42 || error == 49 || error == 241 || error == 244;
}

class CSecondaryAuth final : public CActColumnCtl {
public:
    // createParam is null or points to a kind; null and kinds other than KIND_4 get the general
    // explanation.
    void OnCreate(void* createParam) override {
        const uintptr_t* kind = (const uintptr_t*)createParam;
        const unsigned explain = kind && *kind == KIND_4 ? TEXT_EXPLAIN_KIND_4 : TEXT_EXPLAIN;
        FrameCreate(m_frameId, 0, ACT_SECOND_CHILD_EXPLAIN, CtlTextMlProc, (uintptr_t)TextEncodeId(explain));
        char narrow[URL_TEXT_CHARS] = {};
        UrlBuild(URL_ACCOUNTS, URL_TEXT_CHARS, narrow);
        wchar_t url[URL_TEXT_CHARS] = {};
        // Widens the address one byte at a time. The loop ends at index 254 at the latest, so the
        // zeroed last element stays as terminator. The cast through unsigned char keeps a byte
        // such as 0xE9 at 0x00E9 where a signed char would extend its sign.
        for (unsigned i = 0; i + 1 < URL_TEXT_CHARS && narrow[i]; ++i)
            url[i] = (wchar_t)(unsigned char)narrow[i];
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, url}, {}};
        FrameCreate(m_frameId, 0, ACT_SECOND_CHILD_LINK, CtlTextMlProc, (uintptr_t)TextEncodeParams(TEXT_LINK, params));
        CtlTextSetCodedText(FrameCreate(m_frameId, 0, ACT_SECOND_CHILD_LABEL, CtlTextProc, 0), TextEncodeId(TEXT_LABEL));
        // The limit is one above the number of digits that ActSecondaryCodeValue accepts.
        CtlEditSetMaxChars(FrameCreate(m_frameId, CODE_STYLE, ACT_SECOND_CHILD_CODE, UiCtlEditProc, 0),
                           ACT_SECOND_CODE_CHARS + 1);
        const FrameId remember = FrameCreate(m_frameId, CHECK_STYLE, ACT_SECOND_CHILD_REMEMBER, UiCtlBtnProc, 0);
        CtlBtnSetCodedText(remember, TextEncodeId(TEXT_REMEMBER));
        CtlBtnSetChecked(remember, true);
        CtlBtnSetCodedText(FrameCreate(m_frameId, SUBMIT_STYLE, ACT_SECOND_CHILD_SUBMIT, UiCtlBtnProc, 0),
                           TextEncodeId(TEXT_SUBMIT));
        CtlBtnSetCodedText(FrameCreate(m_frameId, CANCEL_STYLE, ACT_SECOND_CHILD_CANCEL, UiCtlBtnProc, 0),
                           TextEncodeId(TEXT_CANCEL));
        // Registered once for the dialog's life, before any code can be submitted, so the login
        // result cannot come ahead of the listener.
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case ACT_SECOND_CHILD_LINK:
            if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR && n->notifyParam == ANCHOR_URL)
                UiOpenUrlId(URL_ACCOUNTS);
            break;
        case ACT_SECOND_CHILD_SUBMIT:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Submit();
            break;
        case ACT_SECOND_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                // Disabled first, so that a second click cannot send the notification twice.
                FrameEnable(Child(ACT_SECOND_CHILD_CANCEL), false);
                FrameNotify(m_frameId, ACT_SECOND_NOTIFY_DONE, 0, nullptr);
            }
            break;
        default: break;
        }
    }
    void OnPostedEvent(void* p1) override {
        const FrameMsgEvent& event = *(const FrameMsgEvent*)p1;
        // The broadcast carries other network results too; only a login result with room for its
        // error word is taken.
        if (event.code != NETCLI_RESULT_LOGIN || !event.data || event.bytes < sizeof(uint32_t))
            return;
        uint32_t error = 0;
        MemCopy(&error, event.data, sizeof(error));
        // After a refusal Cancel stays usable; after other results, success among them, the login
        // is settled and Cancel is shut off.
        if (!IsRefusal(error))
            FrameEnable(Child(ACT_SECOND_CHILD_CANCEL), false);
        // The parameter is 0 here as it is after Cancel, so the notification alone does not tell
        // the parent how the login ended.
        FrameNotify(m_frameId, ACT_SECOND_NOTIFY_DONE, 0, nullptr);
    }
    // The login frame's form centres the dialog; it measures as its fixed size.
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }

private:
    // Reads the controls and starts the request; the outcome is handled in OnPostedEvent.
    void Submit() {
        FrameEnable(Child(ACT_SECOND_CHILD_SUBMIT), false);
        wchar_t code[READ_CHARS + 1] = {};
        CtlEditGetText(Child(ACT_SECOND_CHILD_CODE), READ_CHARS + 1, code);
        unsigned remember = 0;
        FrameSendMsg(Child(ACT_SECOND_CHILD_REMEMBER), CTL_BTN_MSG_GET_CHECKED, nullptr, &remember);
        uint32_t value = 0;
        ActSecondaryCodeValue(code, &value);
        // Wiped once the number has been taken from it, so the typed code does not linger on the
        // stack.
        MemWipe(code, sizeof(code));
        NetCliPortalSecondaryAuth(value, remember ? 1 : 0);
    }
    FrameVec2 Arrange(float width, float height, bool place) override {
        CActColumn column(m_frameId, width, height, place);
        column.Row(Child(ACT_SECOND_CHILD_EXPLAIN));
        column.Gap(1);
        column.Row(Child(ACT_SECOND_CHILD_LINK));
        column.Gap(1);
        column.Row(Child(ACT_SECOND_CHILD_LABEL));
        column.Gap(1);
        column.Row(Child(ACT_SECOND_CHILD_CODE), EDIT_MIN_WIDTH);
        column.Gap(0.5f);
        column.Row(Child(ACT_SECOND_CHILD_REMEMBER), BUTTON_MIN_WIDTH);
        column.Gap(1);
        column.Buttons(Child(ACT_SECOND_CHILD_SUBMIT), Child(ACT_SECOND_CHILD_CANCEL), BUTTON_MIN_WIDTH);
        return column.Size();
    }
};

}  // namespace

// Reads decimal digits from left to right: "0123" goes 0, 1, 12, 123, so leading zeros do not
// count. Null, empty, overlong or non-digit text returns false and leaves *value at 0, because the
// result is stored only after the last character has passed.
bool ActSecondaryCodeValue(const wchar_t code[], uint32_t* value) {
    *value = 0;
    if (!code || !code[0])
        return false;
    // Sixty-four bits hold any number of up to 19 digits, so the sum can pass the 32-bit range
    // without wrapping.
    uint64_t number = 0;
    for (const wchar_t* c = code; *c; ++c) {
        // c - code is the index of the current character, so exactly ACT_SECOND_CODE_CHARS digits
        // pass and one more fails.
        if (*c < L'0' || *c > L'9' || c - code >= (ptrdiff_t)ACT_SECOND_CODE_CHARS)
            return false;
        number = number * 10 + (unsigned)(*c - L'0');
    }
    *value = (uint32_t)number;
    return true;
}

int ActDlgSecondaryAuthProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Answered before any instance is involved: it names the procedure this class builds on.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc;
        return 0;
    }
    return UiCtlInstanceProc<CSecondaryAuth>(hdr, p1, p2);
}
