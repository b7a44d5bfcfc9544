// The login control: the account, password and security-name fields and the
// remember box. It fills a credentials block on request and tells its holder
// whether the credentials are complete. The password leaves the edit only
// into the caller's block; every copy made on the way is wiped.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/ui.h"

namespace {

// Keeps the login fields and answers its holder's messages about them. There is no instance
// object: each function finds its children from the control's frame by code, so the state lives in
// the edits, the frame styles and the remember preference. A change in any edit sends the holder a
// fresh completeness value, which it can also ask for. The credentials are read from the edits
// only when ACT_CTL_LOGIN_MSG_GET comes in.
const unsigned TEXT_ACCOUNT = 171, TEXT_PASSWORD = 172, TEXT_REMEMBER = 89051;
const unsigned TEXT_SECURITY_TITLE = 89049, TEXT_SECURITY_DESC = 89050;
const unsigned LABEL_STYLE = 0x20000, LABEL_TEXT_STYLE = 8;
const unsigned SECURITY_EDIT_STYLE = 0x92E000;
const unsigned URL_SECURITY_HELP = 15;
const unsigned SECURITY_HELP_ANCHOR = 1;

// Where the form file gives no placement: labels over their fields.
const FrameFormControl DEFAULT_FORM[] = {
    {ACT_CTL_LOGIN_CHILD_ACCOUNT_TEXT, 0, 0, 300, 18, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
    {ACT_CTL_LOGIN_CHILD_ACCOUNT, 0, 20, 300, 26, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
    {ACT_CTL_LOGIN_CHILD_REMEMBER, 0, 50, 300, 20, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_CTL_LOGIN_CHILD_PASSWORD_TEXT, 0, 76, 300, 18, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
    {ACT_CTL_LOGIN_CHILD_PASSWORD, 0, 96, 300, 26, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
    {ACT_CTL_LOGIN_CHILD_SECURITY_TITLE, 0, 130, 300, 18, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
    {ACT_CTL_LOGIN_CHILD_SECURITY_DESC, 0, 150, 300, 32, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
    {ACT_CTL_LOGIN_CHILD_SECURITY, 0, 186, 300, 26, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
};

FrameId Child(FrameId ctl, unsigned code) {
    return FrameGetChild(ctl, code);
}

// The account edit runs its own procedure and is asked by message, with the capacity as first and
// the buffer as second parameter. The buffer is emptied first, so a missing edit reads as an empty
// account.
void ReadAccount(FrameId ctl, wchar_t out[ACT_ACCOUNT_CHARS]) {
    out[0] = 0;
    if (const FrameId edit = Child(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT))
        FrameSendMsg(edit, ACT_ACCOUNT_MSG_GET_NAME, (void*)(uintptr_t)ACT_ACCOUNT_CHARS, out);
}

// A missing edit counts as empty. Only the length is asked for, so no copy of the password is
// made.
bool PasswordEmpty(FrameId ctl) {
    const FrameId edit = Child(ctl, ACT_CTL_LOGIN_CHILD_PASSWORD);
    return !edit || !CtlEditGetTextLength(edit);
}

bool IsComplete(FrameId ctl) {
    wchar_t account[ACT_ACCOUNT_CHARS];
    ReadAccount(ctl, account);
    // Only whether the password is empty matters here: it is not copied out.
    return ActLoginIsComplete(account, PasswordEmpty(ctl) ? L"" : L"*");
}

// Sends 1 or 0 each time it is called, without comparing with the last value sent.
void NotifyComplete(FrameId ctl) {
    FrameNotify(ctl, ACT_CTL_LOGIN_NOTIFY_COMPLETE, IsComplete(ctl) ? 1 : 0, nullptr);
}

// Both halves matter to Tab and focus: a field switched off by a style still exists but must be
// passed over.
bool Usable(FrameId edit) {
    return edit && FrameIsEnabled(edit);
}

// A filled account sends the focus to the password. An empty one takes the focus itself, but with
// accountWhenEmptyOnly set it does so only if it is usable; otherwise the password gets it.
void FocusFields(FrameId ctl, bool accountWhenEmptyOnly) {
    const FrameId account = Child(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT);
    const bool accountEmpty = !account || !CtlEditGetTextLength(account);
    if (accountEmpty && (!accountWhenEmptyOnly || Usable(account)))
        FrameSetFocus(account);
    else
        FrameSetFocus(Child(ctl, ACT_CTL_LOGIN_CHILD_PASSWORD));
}

void ClearPassword(FrameId ctl) {
    if (const FrameId edit = Child(ctl, ACT_CTL_LOGIN_CHILD_PASSWORD))
        CtlEditSetText(edit, L"");
    // The holder may still be told 1 here, since an account with a backslash is complete without a
    // password.
    NotifyComplete(ctl);
}

void FillCredentials(FrameId ctl, ActCredentials* block) {
    ASSERT_TEXT(block, "credentials");
    // The whole block is wiped first, so nothing from an earlier use is left and a field whose
    // edit is missing stays empty.
    MemWipe(block, sizeof(*block));
    ReadAccount(ctl, block->account);
    if (const FrameId edit = Child(ctl, ACT_CTL_LOGIN_CHILD_PASSWORD)) {
        wchar_t typed[ACT_PASSWORD_EDIT_CHARS];
        CtlEditGetText(edit, ACT_PASSWORD_EDIT_CHARS, typed);
        // At most ACT_PASSWORD_KEPT_CHARS, terminator included, get into the block, whatever the
        // edit holds. The larger local copy is wiped right after.
        StrCopy(block->password, typed, ACT_PASSWORD_KEPT_CHARS);
        MemWipe(typed, sizeof(typed));
    }
    if (const FrameId edit = Child(ctl, ACT_CTL_LOGIN_CHILD_SECURITY))
        CtlEditGetText(edit, ACT_SECURITY_CHARS, block->security);
}

FrameId CreateLabel(FrameId ctl, unsigned code, unsigned textId, const wchar_t name[]) {
    // The coded text goes in as the creation parameter, so labels need no separate call to set it.
    const FrameId label = FrameCreate(ctl, LABEL_STYLE, code, CtlTextProc, (uintptr_t)TextEncodeId(textId), name);
    FrameSetTextStyle(label, LABEL_TEXT_STYLE);
    return label;
}

FrameId CreateEdit(FrameId ctl, unsigned styles, unsigned code, FrameProc proc, unsigned maxChars,
                   const wchar_t name[]) {
    const FrameId edit = FrameCreate(ctl, styles, code, proc, 0, name);
    CtlEditSetMaxChars(edit, maxChars);
    return edit;
}

void Create(FrameId ctl, unsigned styles, const ActLoginNames* names) {
    FrameSetMouseFlags(ctl, 0, 0xFFFFFFFF);
    // The names block may be null, and so may either name in it; all these cases become empty
    // strings, which the tests below rely on.
    const wchar_t* account = names && names->account ? names->account : L"";
    const wchar_t* security = names && names->security ? names->security : L"";
    CreateLabel(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT_TEXT, TEXT_ACCOUNT, L"TxtAccount");
    const FrameId accountEdit = FrameCreate(ctl, CTL_EDIT_STYLE_NO_WHITESPACE, ACT_CTL_LOGIN_CHILD_ACCOUNT,
                                            ActCtlAccountEditProc, 0, L"EditAccount");
    // A disabled account edit still shows its text and is still read for the credentials; the
    // style only stops the player from changing it.
    FrameEnable(accountEdit, !(styles & ACT_CTL_LOGIN_STYLE_NO_ACCOUNT));
    if (*account)
        CtlEditSetText(accountEdit, account);
    // With this style the box does not exist at all, and the remembered preference is neither
    // shown nor changed from here.
    if (!(styles & ACT_CTL_LOGIN_STYLE_NO_REMEMBER)) {
        // The game's check box: a box with its tick beside the caption, where
        // the plain button would colour its whole row while checked.
        const FrameId remember = FrameCreate(ctl, CTL_BTN_STYLE_CHECK, ACT_CTL_LOGIN_CHILD_REMEMBER, CtlBtnProc,
                                             (uintptr_t)TextEncodeId(TEXT_REMEMBER), L"BtnRemember");
        FramePushClass(remember, UiCtlBtnProc, UI_BTN_CHECK);
        CtlBtnSetChecked(remember, PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS) != 0);
    }
    CreateLabel(ctl, ACT_CTL_LOGIN_CHILD_PASSWORD_TEXT, TEXT_PASSWORD, L"TxtPassword");
    CreateEdit(ctl, CTL_EDIT_STYLE_PASSWORD, ACT_CTL_LOGIN_CHILD_PASSWORD, UiCtlEditProc, ACT_PASSWORD_EDIT_CHARS,
               L"EditPassword");
    CreateLabel(ctl, ACT_CTL_LOGIN_CHILD_SECURITY_TITLE, TEXT_SECURITY_TITLE, L"TxtSecurityTitle");
    const FrameId desc = FrameCreate(ctl, 0, ACT_CTL_LOGIN_CHILD_SECURITY_DESC, CtlTextMlProc, 0, L"TxtSecurityDesc");
    CtlTextMlSetCodedText(desc, TextEncodeId(TEXT_SECURITY_DESC));
    const FrameId securityEdit = CreateEdit(ctl, SECURITY_EDIT_STYLE, ACT_CTL_LOGIN_CHILD_SECURITY, UiCtlEditProc,
                                            ACT_SECURITY_CHARS, L"EditSecurity");
    // As with the account, a disabled security name still goes into the credentials.
    FrameEnable(securityEdit, !(styles & ACT_CTL_LOGIN_STYLE_NO_SECURITY));
    if (*security)
        CtlEditSetText(securityEdit, security);
    // A given account name puts the player straight at the password.
    FrameSetFocus(*account ? Child(ctl, ACT_CTL_LOGIN_CHILD_PASSWORD) : accountEdit);
    // The size matches the default placement: the last field starts at 186 and is 26 high, which
    // ends at 212. Moving or adding rows there means changing this height as well.
    FrameRegisterForm(ctl, L"ActCtlLogin", {300, 212}, sizeof(DEFAULT_FORM) / sizeof(DEFAULT_FORM[0]), DEFAULT_FORM);
}

// Passes the control's own state on to the three edits. The style bits are applied again each
// time, or enabling the control would unlock an account or security name that was created fixed.
void OnEnable(FrameId ctl, unsigned styles) {
    const bool enabled = FrameIsEnabled(ctl);
    FrameEnable(Child(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT), enabled && !(styles & ACT_CTL_LOGIN_STYLE_NO_ACCOUNT));
    FrameEnable(Child(ctl, ACT_CTL_LOGIN_CHILD_PASSWORD), enabled);
    FrameEnable(Child(ctl, ACT_CTL_LOGIN_CHILD_SECURITY), enabled && !(styles & ACT_CTL_LOGIN_STYLE_NO_SECURITY));
    if (!enabled) {
        const FrameId focus = FrameGetFocus();
        // Focus is dropped only if it is on this control or inside it; a frame elsewhere that has
        // the focus keeps it.
        if (focus && (focus == ctl || FrameIsAncestor(ctl, focus)))
            FrameSetFocus(0);
        return;
    }
    FocusFields(ctl, false);
}

// Tab: account to password; password to security, else account; security
// to account, else password.
void OnTab(FrameId ctl, unsigned from) {
    const FrameId account = Child(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT);
    const FrameId password = Child(ctl, ACT_CTL_LOGIN_CHILD_PASSWORD);
    const FrameId security = Child(ctl, ACT_CTL_LOGIN_CHILD_SECURITY);
    FrameId to = 0;
    if (from == ACT_CTL_LOGIN_CHILD_ACCOUNT)
        to = password;
    else if (from == ACT_CTL_LOGIN_CHILD_PASSWORD)
        to = Usable(security) ? security : Usable(account) ? account : 0;
    else
        to = Usable(account) ? account : password;
    if (to)
        FrameSetFocus(to);
}

void OnChildNotify(FrameId ctl, const FrameMsgNotify& n) {
    switch (n.childId) {
    case ACT_CTL_LOGIN_CHILD_ACCOUNT:
    case ACT_CTL_LOGIN_CHILD_PASSWORD:
    case ACT_CTL_LOGIN_CHILD_SECURITY:
        // The security name is handled like the others, so typing in it also sends a notification,
        // although completeness does not depend on it.
        if (n.notifyId == CTL_EDIT_NOTIFY_CHANGED)
            NotifyComplete(ctl);
        else if (n.notifyId == CTL_EDIT_NOTIFY_TAB)
            OnTab(ctl, n.childId);
        break;
    case ACT_CTL_LOGIN_CHILD_REMEMBER:
        // The preference is written at the moment of the click, not when a login is made.
        if (n.notifyId == CTL_BTN_NOTIFY_CHECKED || n.notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, n.notifyId == CTL_BTN_NOTIFY_CHECKED);
        break;
    case ACT_CTL_LOGIN_CHILD_SECURITY_DESC:
        if (n.notifyId == CTL_TEXTML_NOTIFY_ANCHOR && n.notifyParam == SECURITY_HELP_ANCHOR)
            UiOpenUrlId(URL_SECURITY_HELP);
        break;
    default: break;
    }
}

}  // namespace

// Both strings must be non-null. An account is always needed; the password may be empty only if
// the account holds a backslash. So "ann" with "" is false, "ann" with "x" is true, "pc\ann" with
// "" is true, and "" with "x" is false.
bool ActLoginIsComplete(const wchar_t account[], const wchar_t password[]) {
    ASSERT(account && password);
    if (!account[0])
        return false;
    if (password[0])
        return true;
    for (const wchar_t* c = account; *c; ++c)
        if (*c == L'\\')
            return true;
    return false;
}

// Creation and enabling go to the base procedure first and return its result after the control's
// own work. The control's own messages end here with 0, while child notifications are handled and
// then passed on to the base as well.
int ActCtlLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId ctl = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // The first parameter points at the creation parameter, which is itself a pointer to the
        // names; hence the double step.
        Create(ctl, hdr->styles, *(const ActLoginNames* const*)p1);
        return result;
    }
    case FRAME_MSG_ENABLE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        OnEnable(ctl, hdr->styles);
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(ctl, *(const FrameMsgNotify*)p1); break;
    case ACT_CTL_LOGIN_MSG_GET: FillCredentials(ctl, (ActCredentials*)p1); return 0;
    case ACT_CTL_LOGIN_MSG_FORGET:
        // This already notifies the holder, but with the account still in place: "pc\ann" would be
        // reported as complete. The second notification, after the account is emptied, gives the
        // final 0.
        ClearPassword(ctl);
        CtlEditSetText(Child(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT), L"");
        FrameSetFocus(Child(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT));
        NotifyComplete(ctl);
        return 0;
    case ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD: ClearPassword(ctl); return 0;
    case ACT_CTL_LOGIN_MSG_IS_COMPLETE:
        // The answer goes through the second parameter as an unsigned 1 or 0; the return value
        // carries nothing.
        ASSERT_TEXT(p2, "complete");
        *(unsigned*)p2 = IsComplete(ctl) ? 1 : 0;
        return 0;
    case ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT: FrameSetFocus(Child(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT)); return 0;
    case ACT_CTL_LOGIN_MSG_FOCUS: FocusFields(ctl, true); return 0;
    case ACT_CTL_LOGIN_MSG_SET_TERRITORY:
        // Handed on unchanged; the account edit alone knows what to do with it.
        FrameSendMsg(Child(ctl, ACT_CTL_LOGIN_CHILD_ACCOUNT), ACT_ACCOUNT_MSG_SET_TERRITORY, p1, nullptr);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
