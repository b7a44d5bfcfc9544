// The login dialog: the login control in its page holder, the Login and
// account-creation buttons, the territory list and the help links. It starts
// the login through the network client, waits for its result and reports a
// success to the login frame; a failure shows its error box and leaves the
// dialog usable with the password cleared.
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "net/gamelib/gmname.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/account/actos.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/ui.h"
#include "qm/ui/uihooks.h"
#include "qm/ui/uimsgbox.h"
#include "qm/ui/uictlurl.h"
#include "qm/ui/uios.h"

namespace {

const unsigned TEXT_LOGIN = 173, TEXT_CREATE = 174, TEXT_FORGOT = 177, TEXT_NETDIAG = 82770;
const unsigned TEXT_TERRITORY = 47364, TEXT_BAD_NAME = 1276, TEXT_PAGE = 89218;
const unsigned LOGIN_BTN_STYLE = 0x224002, LOGIN_BTN_TEXT_STYLE = 1;
const unsigned PAGES_STYLE = 0x22300;
const unsigned URL_SUPPORT_ROW = 13;
// Child code for the one error box whose branch restores the dialog at once instead of waiting for
// the confirmation.
const unsigned CHILD_OTHER_BOX = 10;
const unsigned LANGUAGE_SIMPLIFIED_CHINESE = 7;
const int TERRITORY_OTHER = 7, TERRITORY_CHINA = 5, TERRITORY_CHINA_2 = 6;
const float TERRITORY_LIST_HEIGHT = 100;
const unsigned BAD_NAME_BOX_SIZE = 500;

// One row of the territory list. The row's index is also its position in the drop list, because
// Create adds the rows in this order and ChooseTerritory selects by index.
struct Territory {
    unsigned textId;
    // Sent to the login control when the row is chosen. It must stay below LOGIN_TERRITORIES, or
    // the selection handler ignores the row.
    uint32_t data;
    // The value ActLoginTerritoryFor answers with; ChooseTerritory finds the row by it, so it must
    // differ from row to row.
    int territory;
};
const Territory TERRITORIES[LOGIN_TERRITORIES] = {
    {47369, 0, TERRITORY_OTHER},
    {47368, 1, TERRITORY_CHINA},
    {47759, 2, TERRITORY_CHINA_2},
};

// Default places within the 340 by 400 form registered in Create: left, top, width, height. The
// page holder spans 20 to 320, which leaves 20 on either side, and the last link ends at 388.
const FrameFormControl DEFAULT_FORM[] = {
    {ACT_DLG_LOGIN_CHILD_PAGES, 20, 20, 300, 212, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_LOGIN_CHILD_TERRITORY_TEXT, 20, 240, 140, 20, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_LOGIN_CHILD_TERRITORY, 160, 236, 160, 26, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_LOGIN_CHILD_LOGIN, 100, 270, 140, 30, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_LOGIN_CHILD_CREATE, 20, 310, 300, 18, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_LOGIN_CHILD_FORGOT, 20, 330, 300, 18, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_LOGIN_CHILD_SUPPORT, 20, 350, 300, 18, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {ACT_DLG_LOGIN_CHILD_NETDIAG, 20, 370, 300, 18, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
};

// State of one dialog, kept in the frame's param slot from FRAME_MSG_CREATE to FRAME_MSG_DESTROY.
// It is freed as plain memory with no destructor call, so a field must not need one.
struct LoginDialog {
    // Set by the login type event and handed over with a successful login; stays 0 when no such
    // event came.
    uint32_t emailStatus = 0;
};

FrameId Child(FrameId dialog, unsigned code) {
    return FrameGetChild(dialog, code);
}

FrameId Pages(FrameId dialog) {
    return Child(dialog, ACT_DLG_LOGIN_CHILD_PAGES);
}

// Sends a message to the page holder, which passes the login control's messages on to its page.
// Without a holder the answer is 0 and the output behind p2 is left untouched, so callers set it
// beforehand.
int ToPages(FrameId dialog, unsigned msg, void* p1, void* p2) {
    const FrameId pages = Pages(dialog);
    return pages ? FrameSendMsg(pages, msg, p1, p2) : 0;
}

bool CredentialsComplete(FrameId dialog) {
    // Starts at 0 so that a missing page counts as incomplete and keeps the Login button disabled.
    unsigned complete = 0;
    ToPages(dialog, ACT_CTL_LOGIN_MSG_IS_COMPLETE, nullptr, &complete);
    return complete != 0;
}

// Ends the locked state that StartLogin sets up. The dialog and the page holder are enabled before
// the focus is handed to a field inside them.
void Restore(FrameId dialog) {
    FrameEnable(dialog, true);
    FrameEnable(Pages(dialog), true);
    FrameEnable(Child(dialog, ACT_DLG_LOGIN_CHILD_LOGIN), CredentialsComplete(dialog));
    ToPages(dialog, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
    ToPages(dialog, ACT_CTL_LOGIN_MSG_FOCUS, nullptr, nullptr);
}

// Selects the row for the language and the server region and tells the login control of it. The
// selection is made even when the list is then hidden, so the control has its territory either
// way.
void ChooseTerritory(FrameId dialog, unsigned language) {
    const FrameId list = Child(dialog, ACT_DLG_LOGIN_CHILD_TERRITORY);
    const int territory = ActLoginTerritoryFor(language, ActServerRegion());
    for (unsigned i = 0; i < LOGIN_TERRITORIES; ++i) {
        if (TERRITORIES[i].territory != territory)
            continue;
        CtlDropListSetSelection(list, i);
        // The value itself travels in the pointer argument; it is not an address.
        ToPages(dialog, ACT_CTL_LOGIN_MSG_SET_TERRITORY, (void*)(uintptr_t)TERRITORIES[i].data, nullptr);
    }
    const bool shown = ActLoginTerritoryListShown(UiInstallGetTerritory(), language);
    FrameShow(list, shown);
    FrameShow(Child(dialog, ACT_DLG_LOGIN_CHILD_TERRITORY_TEXT), shown);
}

void Create(FrameId dialog) {
    // The remembered names, replaced by the command line's.
    const bool remembered = PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS) != 0;
    const wchar_t* account = remembered ? PrefGetString(PREF_STRING_EMAIL) : L"";
    const wchar_t* security = remembered ? PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME) : L"";
    // An option that is absent or empty leaves the remembered name in place.
    if (const wchar_t* option = ParamGetString(PARAM_STRING_EMAIL); option && *option)
        account = option;
    if (const wchar_t* option = ParamGetString(PARAM_STRING_CHARACTER); option && *option)
        security = option;
    // A local record whose address passes through the holder to the login control as a creation
    // parameter; it is valid only until Create returns.
    const ActLoginNames names = {account, security};
    const FrameId pages =
        FrameCreate(dialog, 0, ACT_DLG_LOGIN_CHILD_PAGES, ActDlgLoginPagesProc, (uintptr_t)&names, L"Login");
    FrameSetDepthLayer(pages, -1);

    const FrameId login = FrameCreate(dialog, LOGIN_BTN_STYLE, ACT_DLG_LOGIN_CHILD_LOGIN, UiCtlBtnProc, 0, L"BtnLogin");
    CtlBtnSetCodedText(login, TextEncodeId(TEXT_LOGIN));
    FrameSetTextStyle(login, LOGIN_BTN_TEXT_STYLE);
    const FrameId text = FrameCreate(dialog, 0, ACT_DLG_LOGIN_CHILD_TERRITORY_TEXT, CtlTextProc,
                                     (uintptr_t)TextEncodeId(TEXT_TERRITORY), L"TxtTerritory");
    FrameSetDepthLayer(text, 1);
    const FrameId list = FrameCreate(dialog, 0, ACT_DLG_LOGIN_CHILD_TERRITORY, UiCtlDropListProc, 0, L"DrpTerritory");
    FrameSetDepthLayer(list, 1);
    for (const Territory& t : TERRITORIES)
        CtlDropListAddItem(list, TextEncodeId(t.textId), t.data);
    CtlDropListSetListHeight(list, TERRITORY_LIST_HEIGHT);
    // Needs both the filled list, since it selects by index, and the page holder, which receives
    // the territory.
    ChooseTerritory(dialog, ActTextLanguage());

    ActCreateTextBtn(dialog, ACT_DLG_LOGIN_CHILD_CREATE, TEXT_CREATE, L"BtnCreate");
    ActCreateTextBtn(dialog, ACT_DLG_LOGIN_CHILD_FORGOT, TEXT_FORGOT, L"BtnForgot");
    ActCreateTextBtn(dialog, ACT_DLG_LOGIN_CHILD_NETDIAG, TEXT_NETDIAG, L"BtnNetDiag");
    FrameCreate(dialog, 0, ACT_DLG_LOGIN_CHILD_SUPPORT, UiCtlUrlProc, URL_SUPPORT_ROW, L"UrlSupport");
    // The holder was created before this button, so a completeness notify sent at that time could
    // not reach it; the state is asked for here.
    FrameEnable(login, CredentialsComplete(dialog));
    FrameRegisterForm(dialog, L"ActDlgLogin", {340, 400}, sizeof(DEFAULT_FORM) / sizeof(DEFAULT_FORM[0]),
                      DEFAULT_FORM);
}

// Gathers the credentials, locks the dialog, checks the account name and starts the login. A null
// givenPassword, as from the Login button, keeps the typed one; a given one replaces it. The block
// holds a password, so both ways out wipe it before freeing it.
void StartLogin(FrameId dialog, const wchar_t* givenPassword) {
    ActCredentials* block = (ActCredentials*)ExeHeapAlloc(sizeof(ActCredentials), 0, __FILE__, __LINE__);
    ToPages(dialog, ACT_CTL_LOGIN_MSG_GET, block, nullptr);
    if (givenPassword)
        StrCopy(block->password, givenPassword, ACT_PASSWORD_KEPT_CHARS);
    FrameEnable(dialog, false);
    FrameEnable(Pages(dialog), false);

    wchar_t checked[ACT_ACCOUNT_CHARS];
    // A name that fails the check never reaches the network. The dialog stays disabled under the
    // message box until the player confirms it, which leads to Restore in OnChildNotify.
    if (GmNameValidateEmail(checked, block->account, ACT_ACCOUNT_CHARS, NAME_EMAIL_NO_DOMAIN_DOT | NAME_EMAIL_LIST) !=
        NAME_RESULT_OK) {
        // The wipe must come before the free, as the block no longer belongs to this code
        // afterwards.
        MemWipe(block, sizeof(*block));
        ExeHeapFree(block);
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, checked}, {}};
        const FrameId box = UiMsgBoxCreate(dialog, ACT_DLG_LOGIN_CHILD_BOX, TextEncodeParams(TEXT_BAD_NAME, params),
                                           true, false);
        FrameSetSize(box, {(float)BAD_NAME_BOX_SIZE, (float)BAD_NAME_BOX_SIZE});
        return;
    }
    // This frame is also the mark of a login under way: while it exists, OnShowOrFocus leaves the
    // password and the focus alone.
    FrameCreate(dialog, 0, ACT_DLG_LOGIN_CHILD_WAIT, DlgNetCancelProc, 0);
    // Registered before the login starts, so its result cannot be posted while the dialog is not
    // listening.
    FrameRegisterBroadcast(dialog, FRAME_MSG_EVENT);
    const wchar_t* character = ParamGetString(PARAM_STRING_CHARACTER);
    // An absent or empty character option is passed as null, not as an empty string.
    NetCliLogin(block->account, block->password, character && *character ? character : nullptr, block->security);
    MemWipe(block, sizeof(*block));
    ExeHeapFree(block);
}

// Ends the wait and then acts on the error code. The wait frame and the event broadcast go first
// for every outcome; the branch for several accounts registers the broadcast again, because
// another result is still to come.
void OnLoginResult(FrameId dialog, LoginDialog* state, const NetCliLoginResult& result) {
    ActDestroy(Child(dialog, ACT_DLG_LOGIN_CHILD_WAIT));
    FrameUnregisterBroadcast(dialog, FRAME_MSG_EVENT);
    LogPrintf(LOG_INFO, "OnAccountLogin err=%u", result.error);
    switch (result.error) {
    case NETCLI_ERROR_NONE: {
        const bool remember = PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS) != 0;
        // With remembering off, empty strings are written, so names stored by an earlier login are
        // cleared too.
        PrefSetString(PREF_STRING_EMAIL, remember ? result.accountName : L"");
        PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, remember ? result.secondName : L"");
        if (UiGetHooks().missionResetChapterMasks)
            UiGetHooks().missionResetChapterMasks();
        // The typed password has served: it does not wait in the edit.
        ToPages(dialog, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
        // Points at the caller's result and lives on the stack, so the receiver may use it only
        // during the notify.
        const ActLoginDone done = {&result, state->emailStatus};
        FrameNotify(dialog, ACT_DLG_LOGIN_NOTIFY_LOGGED_IN, 0, (void*)&done);
        break;
    }
    // No error box here; the dialog is usable again at once.
    case NETCLI_ERROR_CANCELLED: Restore(dialog); break;
    case NETCLI_ERROR_TOO_MANY_ACCOUNTS:
        // The portal account holds several game accounts: the player picks
        // one, and the login goes on with it, its result still this dialog's.
        FrameRegisterBroadcast(dialog, FRAME_MSG_EVENT);
        // The wait frame is already gone and the dialog is still disabled while the player
        // chooses.
        FrameNotify(dialog, ACT_DLG_LOGIN_NOTIFY_CHOOSE_ACCOUNT, 0, nullptr);
        break;
    // Logs out before showing the box. As in the default case, the dialog stays disabled until the
    // box is confirmed.
    case ACT_LOGIN_ERROR_LOGGED_OUT: {
        NetCliLogout();
        const UiErrorRecord record = ActLoginErrorRecord(result, result.error);
        UiErrorBoxCreate(dialog, ACT_DLG_LOGIN_CHILD_BOX, ACT_LOGIN_ERROR_KIND, &record);
        break;
    }
    // The record carries the code 247 in place of the one received. Restore follows directly, so
    // the dialog is usable while this box is open.
    case ACT_LOGIN_ERROR_SHOWN_AS_247: {
        const UiErrorRecord record = ActLoginErrorRecord(result, ACT_LOGIN_ERROR_247);
        UiErrorBoxCreate(dialog, CHILD_OTHER_BOX, ACT_LOGIN_ERROR_KIND, &record);
        Restore(dialog);
        break;
    }
    // The box has the child code that OnChildNotify watches, so confirming it destroys the box and
    // calls Restore.
    default: {
        const UiErrorRecord record = ActLoginErrorRecord(result, result.error);
        UiErrorBoxCreate(dialog, ACT_DLG_LOGIN_CHILD_BOX, ACT_LOGIN_ERROR_KIND, &record);
        break;
    }
    }
}

// The value of a one-value result, or false when the payload does not hold one.
bool ResultValue(const FrameMsgEvent& event, uint32_t* value) {
    // A longer payload is accepted and its tail ignored; on false the caller's value is unchanged.
    if (event.bytes < sizeof(NetCliResultValue) || !event.data)
        return false;
    NetCliResultValue result;
    // Copied instead of read through a cast, so the payload needs no particular alignment.
    MemCopy(&result, event.data, sizeof(result));
    *value = result.value;
    return true;
}

// Handles the posted network results. Events reach the dialog while it is registered for the
// broadcast, which StartLogin begins and OnLoginResult ends.
void OnPostedEvent(FrameId dialog, LoginDialog* state, const FrameMsgEvent& event) {
    uint32_t value = 0;
    switch (event.code) {
    // Kept in the state because the login result that goes with it is a separate event.
    case NETCLI_RESULT_LOGIN_TYPE:
        if (ResultValue(event, &value))
            state->emailStatus = value;
        break;
    // The login is still running: the value goes to the owner, and the wait frame and the
    // broadcast stay.
    case NETCLI_RESULT_SECONDARY_AUTH:
        if (ResultValue(event, &value))
            FrameNotify(dialog, ACT_DLG_LOGIN_NOTIFY_SECOND_FACTOR, value, nullptr);
        break;
    case NETCLI_RESULT_LOGIN: {
        // The size is checked before the copy, which reads a whole NetCliLoginResult.
        if (event.bytes < sizeof(NetCliLoginResult) || !event.data) {
            LogPrintf(LOG_ERROR, "Login: result of %u bytes refused", event.bytes);
            break;
        }
        // A copy of its own keeps the result intact while OnLoginResult notifies the owner and
        // creates boxes. It is freed right after, so nothing may keep a pointer to it.
        NetCliLoginResult* result =
            (NetCliLoginResult*)ExeHeapAlloc(sizeof(NetCliLoginResult), 0, __FILE__, __LINE__);
        MemCopy(result, event.data, sizeof(*result));
        OnLoginResult(dialog, state, *result);
        ExeHeapFree(result);
        break;
    }
    default: break;
    }
}


void OnChildNotify(FrameId dialog, const FrameMsgNotify& n) {
    switch (n.childId) {
    case ACT_DLG_LOGIN_CHILD_PAGES:
        // The holder passes the completeness on as the notify parameter; exactly 1 enables the
        // button, any other value disables it.
        if (n.notifyId == ACT_CTL_LOGIN_NOTIFY_COMPLETE)
            FrameEnable(Child(dialog, ACT_DLG_LOGIN_CHILD_LOGIN), n.notifyParam == 1);
        break;
    case ACT_DLG_LOGIN_CHILD_LOGIN:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            StartLogin(dialog, nullptr);
        break;
    case ACT_DLG_LOGIN_CHILD_CREATE:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(dialog, ACT_DLG_LOGIN_NOTIFY_CREATE_ACCOUNT, 0, nullptr);
        break;
    case ACT_DLG_LOGIN_CHILD_TERRITORY:
        if (n.notifyId == CTL_DROPLIST_NOTIFY_SELECTION) {
            const FrameId list = Child(dialog, ACT_DLG_LOGIN_CHILD_TERRITORY);
            const uint32_t data = CtlDropListGetItemData(list, CtlDropListGetSelection(list));
            // Keeps item data that is not one of the rows, 0 to 2, from reaching the login
            // control.
            if (data < LOGIN_TERRITORIES)
                ToPages(dialog, ACT_CTL_LOGIN_MSG_SET_TERRITORY, (void*)(uintptr_t)data, nullptr);
        }
        break;
    case ACT_DLG_LOGIN_CHILD_FORGOT:
        // The password is reset in the client: the account screen's reset
        // page asks for the address and the services send the mail. (The
        // web site's page is reached from there when the services say so.)
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(dialog, ACT_DLG_LOGIN_NOTIFY_PASSED_ON, 0, nullptr);
        break;
    case ACT_DLG_LOGIN_CHILD_NETDIAG:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            ActRunNetDiag();
        break;
    case ACT_DLG_LOGIN_CHILD_WAIT:
        // Cancelling only asks the network client to stop. The wait frame stays, disabled so that
        // the cancel is not sent again, until the login result arrives and OnLoginResult destroys
        // it.
        if (n.notifyId == DLG_MSG_NOTIFY_CANCEL) {
            NetCliCancel(NETCLI_CANCEL_LOGIN);
            FrameEnable(Child(dialog, ACT_DLG_LOGIN_CHILD_WAIT), false);
        }
        break;
    case ACT_DLG_LOGIN_CHILD_BOX:
        // The box is destroyed before Restore hands the focus back to the login control.
        if (n.notifyId == UI_MSGBOX_NOTIFY_CONFIRMED) {
            ActDestroy(Child(dialog, ACT_DLG_LOGIN_CHILD_BOX));
            Restore(dialog);
        }
        break;
    default: break;
    }
}

// Shown or focused again with no login under way: the password is empty
// whenever the dialog comes back. Only hiding clears it: the dialog hands its
// own focus on to a field at once, and that loss must not wipe what was typed.
void OnShowOrFocus(FrameId dialog, bool flag, bool byShow) {
    if (Child(dialog, ACT_DLG_LOGIN_CHILD_WAIT))
        return;
    if (!flag) {
        if (!byShow)
            return;
        ToPages(dialog, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
        return;
    }
    // Coming back puts the focus in the login control and sets the button anew from what the
    // fields hold.
    ToPages(dialog, ACT_CTL_LOGIN_MSG_FOCUS, nullptr, nullptr);
    FrameEnable(Child(dialog, ACT_DLG_LOGIN_CHILD_LOGIN), CredentialsComplete(dialog));
}

// Valid between creation and destruction of the frame; outside that time the slot is 0 and the
// assertion fires.
LoginDialog* State(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "state");
    return (LoginDialog*)*hdr->param;
}

// --- the page holder

FrameId PageOf(FrameId holder) {
    const FrameId pages = FrameGetChild(holder, 0);
    return pages ? CtlPageGetPageFrame(pages, 0) : 0;
}

void HolderCreate(FrameId holder, unsigned styles, const ActLoginNames* names) {
    const FrameId pages = FrameCreate(holder, PAGES_STYLE, 0, UiCtlPageProc, 0);
    // The words are the caption, the styles, a zero, the page's procedure and its creation
    // parameter. Of the holder's styles, those in ACT_CTL_LOGIN_STYLES go on to the login control.
    const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)TextEncodeId(TEXT_PAGE),
                                                    styles & ACT_CTL_LOGIN_STYLES, 0, (uintptr_t)ActCtlLoginProc,
                                                    (uintptr_t)names};
    CtlPageAddPage(pages, record);
}

// Reports the page's state to the dialog in the holder's name, so the dialog sees every such
// notify as coming from ACT_DLG_LOGIN_CHILD_PAGES.
void HolderChildNotify(FrameId holder, const FrameMsgNotify& n) {
    if (n.notifyId == CTL_PAGE_NOTIFY_SELECTED) {
        const FrameId page = PageOf(holder);
        // Cleared before the question below, so the completeness reported is that of the page
        // without a password.
        FrameSendMsg(page, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
        unsigned complete = 0;
        FrameSendMsg(page, ACT_CTL_LOGIN_MSG_IS_COMPLETE, nullptr, &complete);
        FrameNotify(holder, ACT_CTL_LOGIN_NOTIFY_COMPLETE, complete, nullptr);
    } else if (n.notifyId == CTL_PAGE_NOTIFY_PAGE && n.notifyParam) {
        const CtlPageNotify& page = *(const CtlPageNotify*)n.notifyParam;
        // Ids up to FRAME_NOTIFY_CLICK stay inside the holder; those above it, such as a change of
        // completeness, go up to the dialog.
        if (page.notifyId > FRAME_NOTIFY_CLICK)
            FrameNotify(holder, page.notifyId, page.notifyParam, nullptr);
    }
}

}  // namespace

// The language goes before the region. Language 7 with region 6 gives 5, another language with
// region 6 gives 6, and with a region of 2 it gives 7.
int ActLoginTerritoryFor(unsigned textLanguage, int serverRegion) {
    if (textLanguage == LANGUAGE_SIMPLIFIED_CHINESE)
        return TERRITORY_CHINA;
    return serverRegion == TERRITORY_CHINA || serverRegion == TERRITORY_CHINA_2 ? serverRegion : TERRITORY_OTHER;
}

// The server region plays no part here, so a region of 6 can select the third row while the list
// stays hidden.
bool ActLoginTerritoryListShown(int installTerritory, unsigned textLanguage) {
    return installTerritory == TERRITORY_CHINA || installTerritory == TERRITORY_CHINA_2 ||
           textLanguage == LANGUAGE_SIMPLIFIED_CHINESE;
}

int ActDlgLoginPagesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId holder = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The base procedure handles the creation before the page control is added to the holder.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        HolderCreate(holder, hdr->styles, *(const ActLoginNames* const*)p1);
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: HolderChildNotify(holder, *(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(holder, 0), {0, 0}, {layout.clientWidth, layout.clientHeight});
        break;
    }
    case FRAME_MSG_MEASURE: {
        // The holder has no size of its own: it answers with what its page control needs and does
        // not ask the base procedure.
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = FrameMeasure(FrameGetChild(holder, 0), {measure.innerWidth, measure.innerHeight});
        return 0;
    }
    default:
        // Passes on the login control's whole range of messages, which relies on
        // ACT_CTL_LOGIN_MSG_GET being the lowest id and ACT_CTL_LOGIN_MSG_SET_TERRITORY the
        // highest. A message added outside these bounds would go to the base procedure instead.
        if (hdr->msgId >= ACT_CTL_LOGIN_MSG_GET && hdr->msgId <= ACT_CTL_LOGIN_MSG_SET_TERRITORY) {
            const FrameId page = PageOf(holder);
            return page ? FrameSendMsg(page, hdr->msgId, p1, p2) : 0;
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int ActDlgLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CREATE: {
        // The slot must be empty, or an earlier state would be lost. The new one is stored before
        // the base procedure and Create run, so it is there for whatever they set off.
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        *hdr->param = (uintptr_t)new (ExeHeapAlloc(sizeof(LoginDialog), 0, __FILE__, __LINE__)) LoginDialog();
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Create(dialog);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The base procedure goes first, so messages sent during its teardown still find the
        // state; it is freed and the slot zeroed afterwards.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree(State(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_EVENT:
        if (p1)
            OnPostedEvent(dialog, State(hdr), *(const FrameMsgEvent*)p1);
        break;
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(dialog, *(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_SHOW:
    case FRAME_MSG_FOCUS: {
        // The base procedure handles the change first; only then does OnShowOrFocus move the focus
        // on to a field.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        OnShowOrFocus(dialog, p1 != nullptr, hdr->msgId == FRAME_MSG_SHOW);
        return result;
    }
    // p1 is the password to log in with, or null to use the one in the login control.
    case ACT_DLG_LOGIN_MSG_LOGIN: StartLogin(dialog, (const wchar_t*)p1); return 0;
    case ACT_DLG_LOGIN_MSG_FORGET: return ToPages(dialog, ACT_CTL_LOGIN_MSG_FORGET, p1, p2);
    case ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD: return ToPages(dialog, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, p1, p2);
    case ACT_DLG_LOGIN_MSG_GET_CREDENTIALS: return ToPages(dialog, ACT_CTL_LOGIN_MSG_GET, p1, p2);
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
