// The re-authentication dialog: a logged-in player gives the password
// again. The login control shows the account fixed (and the security name,
// when the current character is known); Log in runs a login through the
// network client and the dialog says whether it passed.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/uihooks.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Checks a player's password by running a real login with the account already in use. The login
// page reports whether its fields are complete, which drives the Log in button; a click takes the
// credentials out of the page and starts the request. While it runs, the wait child exists, the
// dialog is disabled and the frame is registered for broadcast events. The result leads to a
// notification, to an enabled dialog after a cancel, or to an error box whose child code decides
// where the focus goes once it is confirmed.
const unsigned TEXT_TITLE = 343, TEXT_LOGIN = 344, TEXT_CANCEL = 345;
const unsigned TITLE_TEXT_STYLE = 1, DIALOG_STYLES = 0x30;
const unsigned LOGIN_BTN_STYLE = 0x224002, CANCEL_BTN_STYLE = 0x222000;
const unsigned LOGIN_ERROR_FIELDS = 11;

// The login page gets 300 by 212, the same size as the login control's own default form, so the
// two belong together. It ends at 48 + 212 = 260, which leaves 12 above the buttons.
const FrameFormControl DEFAULT_FORM[] = {
    {ACT_DLG_AUTH_CHILD_TITLE, 20, 16, 300, 24, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_AUTH_CHILD_LOGIN_PAGE, 20, 48, 300, 212, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_AUTH_CHILD_LOGIN, 30, 272, 130, 30, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_AUTH_CHILD_CANCEL, 180, 272, 130, 30, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
};

FrameId Child(FrameId dialog, unsigned code) {
    return FrameGetChild(dialog, code);
}

// Without a login page nothing is sent and 0 is returned. An output parameter then keeps the
// caller's value, so callers must set it beforehand.
int ToLogin(FrameId dialog, unsigned msg, void* p1, void* p2) {
    const FrameId login = Child(dialog, ACT_DLG_AUTH_CHILD_LOGIN_PAGE);
    return login ? FrameSendMsg(login, msg, p1, p2) : 0;
}

FrameId Button(FrameId dialog, unsigned code, unsigned style, unsigned textId, const wchar_t name[]) {
    const FrameId button = FrameCreate(dialog, style, code, UiCtlBtnProc, 0, name);
    CtlBtnSetCodedText(button, TextEncodeId(textId));
    return button;
}

void Create(FrameId dialog) {
    wchar_t account[ACT_ACCOUNT_CHARS] = {};
    NetCliGetAccountName(account, ACT_ACCOUNT_CHARS);
    // The current character's name, as the friend list matches it; the
    // remembered security name when there is none.
    wchar_t security[ACT_SECURITY_CHARS + 1] = {};
    const wchar_t* current = CharCliPlayerGetListName2(MissionCliGetPlayerId());
    // A null name and an empty one both mean that the character is unknown.
    const bool known = current && *current;
    StrCopy(security, known ? current : PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), ACT_SECURITY_CHARS + 1);
    const FrameId title = FrameCreate(dialog, 0, ACT_DLG_AUTH_CHILD_TITLE, CtlTextProc, 0, L"TxtTitle");
    CtlTextSetCodedText(title, TextEncodeId(TEXT_TITLE));
    FrameSetTextStyle(title, TITLE_TEXT_STYLE);
    const ActLoginNames names = {account, security};
    // The account is fixed in every case. The security name is fixed only when it comes from the
    // current character; the remembered one may be wrong and stays open to change.
    const unsigned styles =
        ACT_CTL_LOGIN_STYLE_NO_ACCOUNT | ACT_CTL_LOGIN_STYLE_NO_REMEMBER | (known ? ACT_CTL_LOGIN_STYLE_NO_SECURITY : 0);
    FrameCreate(dialog, styles, ACT_DLG_AUTH_CHILD_LOGIN_PAGE, ActDlgLoginPagesProc, (uintptr_t)&names, L"CtlLogin");
    const FrameId login = Button(dialog, ACT_DLG_AUTH_CHILD_LOGIN, LOGIN_BTN_STYLE, TEXT_LOGIN, L"BtnLogin");
    Button(dialog, ACT_DLG_AUTH_CHILD_CANCEL, CANCEL_BTN_STYLE, TEXT_CANCEL, L"BtnCancel");
    // Asked for directly, so that the button starts out right without waiting for a change. The
    // password is empty at this point, but an account with a backslash counts as complete without
    // one.
    unsigned complete = 0;
    ToLogin(dialog, ACT_CTL_LOGIN_MSG_IS_COMPLETE, nullptr, &complete);
    FrameEnable(login, complete != 0);
    FrameRegisterForm(dialog, L"ActDlgAuth", {340, 320}, sizeof(DEFAULT_FORM) / sizeof(DEFAULT_FORM[0]),
                      DEFAULT_FORM);
    // The focus message goes to the password when an account name is filled in.
    ToLogin(dialog, ACT_CTL_LOGIN_MSG_FOCUS, nullptr, nullptr);
    LogPrintf(LOG_INFO, "Re-authentication: %s security name", known ? "the character's" : "the remembered");
}

void StartLogin(FrameId dialog) {
    ActCredentials* block = (ActCredentials*)ExeHeapAlloc(sizeof(ActCredentials), 0, __FILE__, __LINE__);
    // Cleared before the page is asked, so that a missing page yields empty strings and not
    // leftover heap contents.
    MemZero(block, sizeof(*block));
    ToLogin(dialog, ACT_CTL_LOGIN_MSG_GET, block, nullptr);
    FrameCreate(dialog, 0, ACT_DLG_AUTH_CHILD_WAIT, DlgNetCancelProc, 0);
    // The wait child and the registration must both be in place before the login starts:
    // OnPostedEvent ignores a result without the child, and an unregistered frame would not hear
    // it.
    FrameRegisterBroadcast(dialog, FRAME_MSG_EVENT);
    FrameEnable(dialog, false);
    NetCliLogin(block->account, block->password, nullptr, block->security);
    // The block holds the password, so it is wiped before the memory goes back to the heap.
    MemWipe(block, sizeof(*block));
    ExeHeapFree(block);
}

// The error code is separate from the result because one error is shown as another. The child code
// is kept by the box and comes back in its notification, where BoxConfirmed reads it.
void Box(FrameId dialog, unsigned code, unsigned errorCode, const NetCliLoginResult& result) {
    const UiErrorRecord record = ActLoginErrorRecord(result, errorCode);
    UiErrorBoxCreate(dialog, code, ACT_LOGIN_ERROR_KIND, &record);
}

void OnLoginResult(FrameId dialog, const NetCliLoginResult& result) {
    // Waiting ends first, whatever the outcome, so each branch below starts with no wait child and
    // no registration.
    ActDestroy(Child(dialog, ACT_DLG_AUTH_CHILD_WAIT));
    FrameUnregisterBroadcast(dialog, FRAME_MSG_EVENT);
    LogPrintf(LOG_INFO, "Re-authentication: result %u", result.error);
    switch (result.error) {
    case NETCLI_ERROR_NONE:
        // The hook is optional and is tested before the call. It runs before the holder hears of
        // the success, and the dialog is left disabled.
        if (UiGetHooks().missionResetChapterMasks)
            UiGetHooks().missionResetChapterMasks();
        FrameNotify(dialog, ACT_DLG_AUTH_NOTIFY_DONE, 0, nullptr);
        break;
    // A cancel is no error: no box comes up, and the typed password stays.
    case NETCLI_ERROR_CANCELLED: FrameEnable(dialog, true); break;
    case ACT_LOGIN_ERROR_LOGGED_OUT:
        // The client is logged out before the box appears, not when the player confirms it.
        NetCliLogout();
        Box(dialog, ACT_DLG_AUTH_CHILD_BOX_ACCOUNT, result.error, result);
        break;
    case LOGIN_ERROR_FIELDS: Box(dialog, ACT_DLG_AUTH_CHILD_BOX_FOCUS, result.error, result); break;
    case ACT_LOGIN_ERROR_SHOWN_AS_247: Box(dialog, ACT_DLG_AUTH_CHILD_BOX_OTHER, ACT_LOGIN_ERROR_247, result); break;
    default: Box(dialog, ACT_DLG_AUTH_CHILD_BOX_ACCOUNT, result.error, result); break;
    }
}

void OnPostedEvent(FrameId dialog, const FrameMsgEvent& event) {
    // The wait child marks a login of this dialog as running; a login result that turns up without
    // it is not ours to handle.
    if (event.code != NETCLI_RESULT_LOGIN || !Child(dialog, ACT_DLG_AUTH_CHILD_WAIT))
        return;
    // The copy below reads a full record, so a shorter one is refused before it is touched.
    if (event.bytes < sizeof(NetCliLoginResult) || !event.data) {
        LogPrintf(LOG_ERROR, "Re-authentication: result of %u bytes refused", event.bytes);
        return;
    }
    NetCliLoginResult* result = (NetCliLoginResult*)ExeHeapAlloc(sizeof(NetCliLoginResult), 0, __FILE__, __LINE__);
    MemCopy(result, event.data, sizeof(*result));
    OnLoginResult(dialog, *result);
    ExeHeapFree(result);
}

// A confirmed box goes and the dialog may be tried again, the focus where
// the box's kind sends it. (The box of error 247 is not given a focus of
// its own; it goes on as the fields' box does.)
void BoxConfirmed(FrameId dialog, unsigned code) {
    ActDestroy(Child(dialog, code));
    FrameEnable(dialog, true);
    // Clearing the password makes the login control notify its holder, which in turn brings the
    // Log in button up to date.
    ToLogin(dialog, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
    ToLogin(dialog, code == ACT_DLG_AUTH_CHILD_BOX_ACCOUNT ? ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT : ACT_CTL_LOGIN_MSG_FOCUS,
            nullptr, nullptr);
}

void OnChildNotify(FrameId dialog, const FrameMsgNotify& n) {
    switch (n.childId) {
    case ACT_DLG_AUTH_CHILD_LOGIN_PAGE:
        // The login control sends exactly 1 for complete and 0 for incomplete.
        if (n.notifyId == ACT_CTL_LOGIN_NOTIFY_COMPLETE)
            FrameEnable(Child(dialog, ACT_DLG_AUTH_CHILD_LOGIN), n.notifyParam == 1);
        break;
    case ACT_DLG_AUTH_CHILD_LOGIN:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            StartLogin(dialog);
        break;
    case ACT_DLG_AUTH_CHILD_CANCEL:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(dialog, ACT_DLG_AUTH_NOTIFY_CANCELLED, 0, nullptr);
        break;
    case ACT_DLG_AUTH_CHILD_WAIT:
        if (n.notifyId == DLG_MSG_NOTIFY_CANCEL) {
            // This only requests the cancel. The wait child is disabled against a second press and
            // goes when the result arrives.
            NetCliCancel(NETCLI_CANCEL_LOGIN);
            FrameEnable(Child(dialog, ACT_DLG_AUTH_CHILD_WAIT), false);
        }
        break;
    case ACT_DLG_AUTH_CHILD_BOX_FOCUS:
    case ACT_DLG_AUTH_CHILD_BOX_OTHER:
    case ACT_DLG_AUTH_CHILD_BOX_ACCOUNT:
        if (n.notifyId == UI_MSGBOX_NOTIFY_CONFIRMED)
            BoxConfirmed(dialog, n.childId);
        break;
    default: break;
    }
}

}  // namespace

int ActDlgAuthProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        *info->styles |= DIALOG_STYLES;
        info->baseProc = CtlDefDlgProc;
        return 0;
    }
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Create(dialog);
        return result;
    }
    case FRAME_MSG_DESTROY:
        // Covers a dialog that is destroyed while its login is still running.
        FrameUnregisterBroadcast(dialog, FRAME_MSG_EVENT);
        break;
    case FRAME_MSG_EVENT:
        if (p1)
            OnPostedEvent(dialog, *(const FrameMsgEvent*)p1);
        break;
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(dialog, *(const FrameMsgNotify*)p1); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
