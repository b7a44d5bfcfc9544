// The change-of-e-mail dialog: a new address, typed twice, and the password;
// the address is checked here before the change is asked of the services.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "net/gamelib/gmname.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Runs one change-of-e-mail request at a time, from typing to answer. Edits switch the submit
// button on and off; a click reads the fields, and ActChangeEmailRefusal either names a text for a
// message box or lets the request go out. From then on the dialog is disabled, a wait box is up
// and the frame listens for broadcast events. The matching event removes the box and ends in a
// notification to the holder, an enabled dialog or an error box from which the player can retry.
const unsigned TEXT_TITLE = 310, TEXT_SUBMIT = 33, TEXT_CANCEL = 24;
const unsigned TEXT_NOT_AN_ADDRESS = 1276, TEXT_SAME_ADDRESS = 317, TEXT_CONFIRMATION_DIFFERS = 316;
const unsigned TITLE_STYLE = 0x40000, SUBMIT_STYLE = 0x224002, CANCEL_STYLE = 0x222000;
const unsigned ERROR_KIND_CHANGE = NETCLI_RESULT_CHANGE_EMAIL;
const uint32_t LABEL_COLOR = 0xFFFFEAB8;
const float BUTTON_MIN_WIDTH = 100;

// This table drives creation, layout and the all-filled test, so a row added here is built, placed
// and required by itself. It still needs its own case in OnChildNotify, or typing in it will not
// refresh the submit button.
const ActFieldRow FIELDS[] = {
    {ACT_CHANGE_CHILD_EMAIL1_TEXT, L"TxtEmail1", 312, ACT_CHANGE_CHILD_EMAIL1, L"EditEmail1", ACT_FIELD_EDIT,
     ACT_EMAIL_CHARS, 0},
    {ACT_CHANGE_CHILD_EMAIL2_TEXT, L"TxtEmail2", 313, ACT_CHANGE_CHILD_EMAIL2, L"EditEmail2", ACT_FIELD_EDIT,
     ACT_EMAIL_CHARS, 0},
    {ACT_CHANGE_CHILD_PASSWORD_TEXT, L"TxtPass", 172, ACT_CHANGE_CHILD_PASSWORD, L"EditPass", ACT_FIELD_EDIT,
     ACT_EMAIL_PASSWORD_CHARS, CTL_EDIT_STYLE_PASSWORD},
};
const unsigned FIELD_COUNT = sizeof(FIELDS) / sizeof(FIELDS[0]);
// These three names are bound to rows by position, and Submit reads the fields through them.
// Reordering FIELDS without changing the indices would send the wrong text as the password.
const ActFieldRow& NEW_ADDRESS = FIELDS[0];
const ActFieldRow& CONFIRMATION = FIELDS[1];
const ActFieldRow& PASSWORD = FIELDS[2];

// The dialog keeps no state of its own: what was typed stays in the edits, and a request under way
// shows as the wait child plus the broadcast registration.
class CChangeEmail final : public CActColumnCtl {
public:
    void OnCreate(void*) override {
        wchar_t current[NETCLI_ACCOUNT_CHARS] = {};
        NetCliGetAccountName(current, NETCLI_ACCOUNT_CHARS);
        // The array is passed without a count; the empty last entry ends it.
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, current}, {}};
        const FrameId title = FrameCreate(m_frameId, TITLE_STYLE, ACT_CHANGE_CHILD_TITLE, CtlTextProc, 0, L"TxtTitle");
        CtlTextSetCodedText(title, TextEncodeParams(TEXT_TITLE, params));
        ActFieldsCreate(m_frameId, FIELDS, FIELD_COUNT, &LABEL_COLOR);
        const FrameId submit = FrameCreate(m_frameId, SUBMIT_STYLE, ACT_CHANGE_CHILD_SUBMIT, UiCtlBtnProc, 0, L"BtnSubmit");
        CtlBtnSetCodedText(submit, TextEncodeId(TEXT_SUBMIT));
        // The fields start empty, so submit starts disabled and the first change that leaves all
        // three filled turns it on.
        FrameEnable(submit, false);
        CtlBtnSetCodedText(FrameCreate(m_frameId, CANCEL_STYLE, ACT_CHANGE_CHILD_CANCEL, UiCtlBtnProc, 0, L"BtnCancel"),
                           TextEncodeId(TEXT_CANCEL));
        FrameApplyForm(m_frameId, L"ActCtlChangeEmail");
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case ACT_CHANGE_CHILD_EMAIL1:
        case ACT_CHANGE_CHILD_EMAIL2:
        case ACT_CHANGE_CHILD_PASSWORD:
            // The test runs after every change, so clearing one field disables submit again:
            // lengths 12, 12 and 0 give false.
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
                FrameEnable(Child(ACT_CHANGE_CHILD_SUBMIT), AllFilled());
            break;
        case ACT_CHANGE_CHILD_SUBMIT:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Submit();
            break;
        case ACT_CHANGE_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameNotify(m_frameId, ACT_CHANGE_NOTIFY_CANCELLED, 0, nullptr);
            break;
        case ACT_CHANGE_CHILD_WAIT:
            if (n->notifyId == DLG_MSG_NOTIFY_CANCEL) {
                // Cancelling only asks. The wait box stays, disabled so that it cannot be pressed
                // twice, until the result event arrives and removes it.
                FrameEnable(Child(ACT_CHANGE_CHILD_WAIT), false);
                NetCliCancel(NETCLI_CANCEL_CHANGE_EMAIL);
            }
            break;
        case ACT_CHANGE_CHILD_BOX:
            if (n->notifyId == UI_ERRORBOX_NOTIFY_ACCEPT) {
                // Accepting the error box retries at once with the fields as they stand; the
                // dialog is not enabled in between.
                ActDestroy(Child(ACT_CHANGE_CHILD_BOX));
                Submit();
            } else if (n->notifyId == UI_MSGBOX_NOTIFY_CONFIRMED) {
                // Going back to the fields costs the password, also when the box was about the
                // address; both addresses stay as typed.
                CtlEditSetText(Child(ACT_CHANGE_CHILD_PASSWORD), L"");
                ActDestroy(Child(ACT_CHANGE_CHILD_BOX));
                FrameEnable(m_frameId, true);
                FrameSetFocus(Child(ACT_CHANGE_CHILD_PASSWORD));
            }
            break;
        default: break;
        }
    }
    void OnPostedEvent(void* p1) override {
        const FrameMsgEvent& event = *(const FrameMsgEvent*)p1;
        // The broadcast carries other results too; reacting to them would take down the wait box
        // while the change is still pending.
        if (event.code != NETCLI_RESULT_CHANGE_EMAIL)
            return;
        ActDestroy(Child(ACT_CHANGE_CHILD_WAIT));
        // Undoes the registration made in Submit, so a retry registers afresh.
        FrameUnregisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        NetCliChangeEmailResult result = {};
        // A longer record is accepted and its leading part used.
        if (event.data && event.bytes >= sizeof(result))
            MemCopy(&result, event.data, sizeof(result));
        else
            result.error = NETCLI_ERROR_CONNECTION_LOST;  // a record cut short is no success
        // The record was copied as raw bytes, so the ends of both names are forced before newName
        // is used as a string.
        result.accountName[NETCLI_ACCOUNT_CHARS - 1] = 0;
        result.newName[NETCLI_ACCOUNT_CHARS - 1] = 0;
        if (result.error == NETCLI_ERROR_NONE) {
            // The holder gets the address of a local, which is gone when this handler returns; it
            // has to copy what it wants to keep. The dialog stays disabled on success.
            FrameNotify(m_frameId, ACT_CHANGE_NOTIFY_CHANGED, (uintptr_t)&result, nullptr);
        } else if (result.error == NETCLI_ERROR_CANCELLED) {
            // A cancelled request brings no box: the player is simply back at the fields, the
            // password still in place.
            FrameEnable(m_frameId, true);
        } else {
            UiErrorRecord record = {};
            record.code = result.error;
            record.name = result.newName;
            UiErrorBoxCreate(m_frameId, ACT_CHANGE_CHILD_BOX, ERROR_KIND_CHANGE, &record);
        }
    }

private:
    // Walks the table, so one empty field is enough for false.
    bool AllFilled() const {
        for (const ActFieldRow& row : FIELDS)
            if (!CtlEditGetTextLength(Child(row.fieldCode)))
                return false;
        return true;
    }
    // The checks that need no server come first; their boxes have the one
    // button that takes the player back to the fields.
    void Submit() {
        wchar_t address[ACT_EMAIL_CHARS], confirmation[ACT_EMAIL_PASSWORD_CHARS], current[NETCLI_ACCOUNT_CHARS] = {};
        ActFieldGet(m_frameId, NEW_ADDRESS, address, ACT_EMAIL_CHARS);
        ActFieldGet(m_frameId, CONFIRMATION, confirmation, ACT_EMAIL_PASSWORD_CHARS);
        NetCliGetAccountName(current, NETCLI_ACCOUNT_CHARS);
        const unsigned refusal = ActChangeEmailRefusal(address, confirmation, current);
        // A refusal is itself the id of the text to show; nothing has been disabled or registered
        // yet, so the box is all there is to undo.
        if (refusal) {
            wchar_t checked[ACT_EMAIL_CHARS] = {};
            GmNameValidateEmail(checked, address, ACT_EMAIL_CHARS, 0);
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, checked}, {}};
            UiMsgBoxCreate(m_frameId, ACT_CHANGE_CHILD_BOX, TextEncodeParams(refusal, params), true, false);
            return;
        }
        wchar_t password[ACT_EMAIL_PASSWORD_CHARS];
        ActFieldGet(m_frameId, PASSWORD, password, ACT_EMAIL_PASSWORD_CHARS);
        FrameEnable(m_frameId, false);
        FrameCreate(m_frameId, 0, ACT_CHANGE_CHILD_WAIT, DlgNetCancelProc, 0);
        // Listening starts before the request is made, so that an answer cannot arrive while
        // nobody is registered for it.
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        NetCliChangeEmail(address, password);
        // The local password is cleared as soon as the request call returns and does not linger on
        // the stack during the wait.
        MemWipe(password, sizeof(password));
    }
    // Used for measuring as well as placing, as the flag says; the width is handed back as given
    // and only the height comes from the stacked rows.
    FrameVec2 Arrange(float width, float height, bool place) override {
        CActColumn column(m_frameId, width, height, place);
        column.Row(Child(ACT_CHANGE_CHILD_TITLE));
        column.Gap(1);
        ActFieldsLayout(column, m_frameId, FIELDS, FIELD_COUNT);
        column.Gap(0.5f);
        column.Buttons(Child(ACT_CHANGE_CHILD_SUBMIT), Child(ACT_CHANGE_CHILD_CANCEL), BUTTON_MIN_WIDTH);
        return {width, column.Size().y};
    }
};

}  // namespace

// Returns the text id of the first objection, or 0 when the change may go ahead, so 0 can be no
// text id here. The order decides what the player reads: a valid new address equal to the current
// one gives 317 even if the confirmation differs as well.
unsigned ActChangeEmailRefusal(const wchar_t newAddress[], const wchar_t confirmation[], const wchar_t current[]) {
    if (!ActEmailValid(newAddress))
        return TEXT_NOT_AN_ADDRESS;
    // A null current address skips this test, while a null confirmation below counts as different.
    if (current && !StrCmp(newAddress, current))
        return TEXT_SAME_ADDRESS;
    if (!confirmation || StrCmp(newAddress, confirmation))
        return TEXT_CONFIRMATION_DIFFERS;
    return 0;
}

int ActCtlChangeEmailProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc;
        return 0;
    }
    return UiCtlInstanceProc<CChangeEmail>(hdr, p1, p2);
}
