// The e-mail validation error dialog: the account's address was refused or
// returned its mail; the player changes it, has the validation mail sent
// again, or goes on without.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Shows three links and a cancel button, and reports the player's choice to the parent as a
// notification. Sending the mail again is the one choice carried out here: RequestMail disables
// the dialog, puts up a wait child and listens for the result, and OnPostedEvent takes the
// listener and the wait child down again. A failure opens an error box, from which the player can
// retry or return to the links.
const unsigned TEXT_TITLE = 334, TEXT_CHANGE = 335, TEXT_SEND = 336, TEXT_CONTINUE = 337, TEXT_CANCEL = 24;
const unsigned TITLE_STYLE = 0x20300, LINK_STYLE = 0x300, CANCEL_STYLE = 0x222300;
const unsigned ERROR_KIND_MAIL = NETCLI_RESULT_VALIDATION_MAIL;
const uint32_t TEXT_COLOR = 0xFFF0F0F0, LINK_COLOR = 0xFFFFEAB8, HOVER_COLOR = 0xFFFFF5DF;
const float BUTTON_MIN_WIDTH = 100;

class CValidationError final : public CActColumnCtl {
public:
    // The login passed in must carry a record and one of the two mail statuses asserted below; the
    // dialog has no text for other cases.
    void OnCreate(void* createParam) override {
        // createParam is the address of a pointer to the login, hence the double indirection.
        const ActLoginDone* login = *(const ActLoginDone* const*)createParam;
        ASSERT_TEXT(login && login->record, "login");
        ASSERT_TEXT(login->emailStatus == NET_MAIL_VALIDATION_REJECTED ||
                        login->emailStatus == NET_MAIL_VALIDATION_RETURNED,
                    "login.emailStatus == NET_MAIL_VALIDATION_REJECTED || login.emailStatus == "
                    "NET_MAIL_VALIDATION_RETURNED");
        // The name is the server's: shown as literal text.
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, login->record->accountName}, {}};
        const FrameId title = FrameCreate(m_frameId, TITLE_STYLE, ACT_VALIDATION_CHILD_TITLE, CtlTextProc, 0);
        CtlTextSetCodedText(title, TextEncodeParams(TEXT_TITLE, params));
        // The order must match the child codes, since the loop adds i to
        // ACT_VALIDATION_CHILD_CHANGE: 0 is change, 1 is send, 2 is continue. OnChildNotify tells
        // the links apart by these codes.
        const unsigned texts[] = {TEXT_CHANGE, TEXT_SEND, TEXT_CONTINUE};
        for (unsigned i = 0; i < 3; ++i) {
            const FrameId link = FrameCreate(m_frameId, LINK_STYLE, ACT_VALIDATION_CHILD_CHANGE + i, CtlTextMlProc,
                                             (uintptr_t)TextEncodeId(texts[i]));
            CtlTextMlSetTextColor(link, &TEXT_COLOR);
            // The colours go by address; the cast only drops const to fit the message's parameter.
            FrameSendMsg(link, CTL_TEXTML_MSG_ANCHOR_COLOR, (void*)&LINK_COLOR, nullptr);
            FrameSendMsg(link, CTL_TEXTML_MSG_ANCHOR_HOVER, (void*)&HOVER_COLOR, nullptr);
        }
        CtlBtnSetCodedText(FrameCreate(m_frameId, CANCEL_STYLE, ACT_VALIDATION_CHILD_CANCEL, UiCtlBtnProc, 0),
                           TextEncodeId(TEXT_CANCEL));
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Each of the three texts is one link as a whole: its anchor or a
        // click anywhere on it.
        const bool anchor = n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR || n->notifyId == FRAME_NOTIFY_CLICK;
        switch (n->childId) {
        case ACT_VALIDATION_CHILD_CHANGE:
            if (anchor)
                FrameNotify(m_frameId, ACT_VALIDATION_NOTIFY_CHANGE, 0, nullptr);
            break;
        case ACT_VALIDATION_CHILD_SEND:
            if (anchor)
                RequestMail();
            break;
        case ACT_VALIDATION_CHILD_CONTINUE:
            if (anchor)
                FrameNotify(m_frameId, ACT_VALIDATION_NOTIFY_CONTINUE, 0, nullptr);
            break;
        case ACT_VALIDATION_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameNotify(m_frameId, ACT_VALIDATION_NOTIFY_CANCEL, 0, nullptr);
            break;
        case ACT_VALIDATION_CHILD_ERRORBOX:
            // Accept means try again. The dialog is still disabled from the failed request, and
            // RequestMail expects to leave it so.
            if (n->notifyId == UI_ERRORBOX_NOTIFY_ACCEPT) {
                // The old box goes before the new request, so its child code is free if that
                // request fails as well.
                ActDestroy(Child(ACT_VALIDATION_CHILD_ERRORBOX));
                RequestMail();
            } else if (n->notifyId == UI_MSGBOX_NOTIFY_CONFIRMED) {
                ActDestroy(Child(ACT_VALIDATION_CHILD_ERRORBOX));
                // The player gave up on sending: this undoes the disabling done in RequestMail and
                // makes the links usable again.
                FrameEnable(m_frameId, true);
            }
            break;
        case ACT_VALIDATION_CHILD_WAIT:
            if (n->notifyId == DLG_MSG_NOTIFY_CANCEL) {
                // The wait child stays up, disabled, until the result arrives; OnPostedEvent
                // removes it. Disabling it keeps the cancel from being sent twice.
                FrameEnable(Child(ACT_VALIDATION_CHILD_WAIT), false);
                NetCliCancel(NETCLI_CANCEL_VALIDATION_MAIL);
            }
            break;
        default: break;
        }
    }
    // Ends what RequestMail began. Success leaves the dialog disabled and hands over to the
    // parent, a cancelled request just enables it again, and other errors go to the error box.
    void OnPostedEvent(void* p1) override {
        const FrameMsgEvent& event = *(const FrameMsgEvent*)p1;
        if (event.code != NETCLI_RESULT_VALIDATION_MAIL)
            return;
        // Pairs with the registration in RequestMail, so each retry starts with no listener left
        // over.
        FrameUnregisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        ActDestroy(Child(ACT_VALIDATION_CHILD_WAIT));
        // Zeroed, so fields other than the code are empty when the box receives the record.
        UiErrorRecord record = {};
        if (event.data && event.bytes >= sizeof(uint32_t))
            MemCopy(&record.code, event.data, sizeof(record.code));
        else
            record.code = NETCLI_ERROR_CONNECTION_LOST;  // a result without its word is no success
        if (record.code == NETCLI_ERROR_NONE)
            FrameNotify(m_frameId, ACT_VALIDATION_NOTIFY_SENT, 0, nullptr);
        else if (record.code == NETCLI_ERROR_CANCELLED)
            FrameEnable(m_frameId, true);
        else
            UiErrorBoxCreate(m_frameId, ACT_VALIDATION_CHILD_ERRORBOX, ERROR_KIND_MAIL, &record);
    }

private:
    // Called from the send link and from the error box's retry.
    void RequestMail() {
        FrameEnable(m_frameId, false);
        FrameCreate(m_frameId, 0, ACT_VALIDATION_CHILD_WAIT, DlgNetCancelProc, 0);
        // Listening starts before the request goes out, so a quick result is not missed.
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        NetCliResendValidationMail();
    }
    // The texts stacked from the top, a font height apart; cancel at the lower right.
    FrameVec2 Arrange(float width, float height, bool place) override {
        CActColumn column(m_frameId, width, height, place);
        // Walks the codes from title to continue, so those must stay consecutive and in the order
        // they are shown.
        for (unsigned code = ACT_VALIDATION_CHILD_TITLE; code <= ACT_VALIDATION_CHILD_CONTINUE; ++code) {
            column.Row(Child(code));
            column.Gap(1);
        }
        // The first argument is 0 because there is no button to pair with Cancel.
        column.Buttons(0, Child(ACT_VALIDATION_CHILD_CANCEL), BUTTON_MIN_WIDTH);
        // The full width offered is reported, not the column's own; only the height follows from
        // the texts.
        return {width, column.Size().y};
    }
};

}  // namespace

int ActDlgValidationErrorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Handled without an instance; other messages go to the CValidationError behind the frame.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc;
        return 0;
    }
    return UiCtlInstanceProc<CValidationError>(hdr, p1, p2);
}
