// The login frame: the login dialog and, one at a time, the dialogs of the
// further login steps, with the options and hide-interface buttons, the
// bottom bar, the logo and, in Korea, the rating notice. It owns the order
// of the steps: login, e-mail validation, agreement, matrix card. When every
// step has passed it disables itself and hands its parent the login record.
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grmaterial.h"
#include "engine/text/text.h"
#include "qm/const/consteula.h"
#include "qm/pref/pref.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/account/actos.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/ui.h"
#include "qm/ui/uihooks.h"
#include "qm/ui/uilang.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Runs the login as a chain of child dialogs driven by their notifications and by posted network
// events. A finished login is copied into the frame's LoginFrame, then OnLoggedIn, AgreementStep
// and MatrixCardStep each either open a dialog and wait for its answer or go straight on to the
// next, ending in Finish. The login dialog stays alive throughout and is hidden while a step
// covers it, so turning back means showing it again. Step dialogs receive pointers into
// LoginFrame, which therefore has to outlive them.
const unsigned TEXT_OPTIONS = 1345, TEXT_RATING = 73187;
const unsigned TEXT_RENAMED = 315, TEXT_MAIL_SENT = 338;
const unsigned OPTIONS_STYLE = 0x20000;
const unsigned RATING_TEXT_STYLE = 0x4000, RATING_FONT_STYLE = 7;
const unsigned ERROR_KIND_MATRIX = NETCLI_RESULT_MATRIX_CARD;
// Not the caret layer: that one shows only on the frame with the keyboard
// focus, and the login dialog's fields hold it.
const unsigned LOGO_LAYER = 5, LOGO_LAYER_FLAGS = 18;
const unsigned BAR_LAYER = 1;
const unsigned LANGUAGE_TRADITIONAL_CHINESE = 6, LANGUAGE_SIMPLIFIED_CHINESE = 7;
const unsigned MATRIX_CELLS = 3;

// The rating notice's art: three 85 x 128 cells, the reason in the left 167 pixels.
const unsigned RATING_ART = 106033;
const Coord2u RATING_ART_SIZE = {256, 128};
// Cell 2 starts at 2 x 85 = 170 and ends at 255, inside the 256 wide art; the reason's 167 pixels
// end before it begins.
const unsigned RATING_CELL_WIDTH = 85, RATING_CELL = 2, RATING_REASON_WIDTH = 167;

// What ActFrLoginCreateDialog needs besides the procedure: the frame's name, the parameter for the
// pushed UiCtlDlgProc and the text id of the title.
struct DialogRow {
    const wchar_t* name;
    unsigned param;
    unsigned titleId;
};
// Indexed by dialog number, as are OWN_PROCS and s_dialogProcs, so a new dialog needs its entry at
// the same place in each of the three, and a row in DEFAULT_FORM for its position.
const DialogRow DIALOG_ROWS[ACT_LOGIN_DIALOGS] = {
    {L"Eula", 0, 292},
    {L"Login", 0, 173},
    {L"MatrixCard", 0, 58760},
    {L"Rename", 0, 311},
    {L"ValidationError", 0, 333},
    {L"ChooseAccount", 0, 1},
    {L"SecondaryAuth", 0, 1},
};
// The defaults that ActFrLoginSetDialogProc goes back to when it is given a null procedure.
const FrameProc OWN_PROCS[ACT_LOGIN_DIALOGS] = {ActDlgEulaProc,        ActDlgLoginProc,           ActMatrixCardProc,
                                                ActCtlChangeEmailProc, ActDlgValidationErrorProc, ActDlgChooseAcctProc,
                                                ActDlgSecondaryAuthProc};
// The procedures in use. They are shared by the whole program, not kept per login frame, and are
// read when a dialog is created.
FrameProc s_dialogProcs[ACT_LOGIN_DIALOGS] = {ActDlgEulaProc,        ActDlgLoginProc,           ActMatrixCardProc,
                                              ActCtlChangeEmailProc, ActDlgValidationErrorProc, ActDlgChooseAcctProc,
                                              ActDlgSecondaryAuthProc};

// The offset shifts the whole picture up (positive) or down (negative) from the frame's top edge;
// see AddLogo.
struct Logo {
    unsigned fileId;
    Coord2u size;
    float offset;
};
const Logo LOGOS[3] = {
    {134737, {512, 128}, -18},
    {164309, {512, 256}, 0},
    {199311, {512, 256}, 26},
};

// Positions on an 800 x 600 design, counted from the top: the bar at 536 with height 64 ends at
// 600. The dialogs are centred across, for example the login's 230 + 340 + 230 = 800.
const FrameFormControl DEFAULT_FORM[] = {
    {ACT_FR_LOGIN_CHILD_BOTTOM_BAR, 0, 536, 800, 64, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_BOTTOM, 0, 0},
    {ACT_FR_LOGIN_CHILD_HIDE_UI, 16, 560, 160, 24, FRAME_FORM_LEFT | FRAME_FORM_BOTTOM, 0, 0},
    {ACT_FR_LOGIN_CHILD_OPTIONS, 664, 556, 120, 30, FRAME_FORM_RIGHT | FRAME_FORM_BOTTOM, 0, 0},
    {ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_LOGIN, 230, 130, 340, 400, 0, 0, 0},
    {ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_EULA, 150, 60, 500, 460, 0, 0, 0},
    {ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_MATRIX_CARD, 250, 20, 300, 510, 0, 0, 0},
    {ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_RENAME, 200, 150, 400, 280, 0, 0, 0},
    {ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_VALIDATION_ERROR, 200, 170, 400, 240, 0, 0, 0},
    {ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_CHOOSE_ACCOUNT, 230, 130, 340, 320, 0, 0, 0},
    {ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_SECONDARY_AUTH, 200, 180, 400, 240, 0, 0, 0},
    {ACT_FR_LOGIN_CHILD_MOTD, 16, 130, 330, 400, FRAME_FORM_LEFT, 0, 0},
    {ACT_FR_LOGIN_CHILD_RATING, 690, 20, 85, 128, FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
    {ACT_FR_LOGIN_CHILD_RATING_REASON, 500, 20, 167, 128, FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
    {ACT_FR_LOGIN_CHILD_RATING_TEXT, 500, 160, 275, 40, FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
};

// Create clears this with MemZero, so its members must stay plain data. The record and
// agreementTerritory are handed to dialogs by address and must not move while one is open.
struct LoginFrame {
    int serverRegion;
    int localRegion;
    unsigned agreementTerritory;  // the agreement dialog's create parameter points here
    NetCliLoginResult record;
    ActLoginDone done;  // what the dialog reported, its record the copy above
    uintptr_t createParam;
};

LoginFrame* State(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (LoginFrame*)*hdr->param;
}

// The region announced by the server wins; the local one stands in while serverRegion is -1.
int Region(const LoginFrame& state) {
    return state.serverRegion != -1 ? state.serverRegion : state.localRegion;
}

void ShowChild(FrameId frame, unsigned code, bool show) {
    if (const FrameId child = FrameGetChild(frame, code))
        FrameShow(child, show);
}

// Also called for children that may not exist, as in BuildRating's first run, and then ActDestroy
// is given a null id.
void DestroyChild(FrameId frame, unsigned code) {
    ActDestroy(FrameGetChild(frame, code));
}

void DestroyDialog(FrameId frame, unsigned dialog) {
    DestroyChild(frame, ACT_FR_LOGIN_CHILD_DIALOG + dialog);
}

// The common way back from a step. It enables the dialog as well as showing it, gives it the
// focus, and brings back the Motd child that HideForStep hid.
void ShowLoginDialog(FrameId frame) {
    const FrameId login = ActFrLoginGetDialog(frame, ACT_LOGIN_DLG_LOGIN);
    if (login) {
        FrameShow(login, true);
        FrameEnable(login, true);
        FrameSetFocus(login);
    }
    ShowChild(frame, ACT_FR_LOGIN_CHILD_MOTD, true);
}

// Hides without destroying, because the turning back paths show this same dialog again. It has to
// exist when a step begins.
void HideLoginDialog(FrameId frame) {
    const FrameId login = ActFrLoginGetDialog(frame, ACT_LOGIN_DLG_LOGIN);
    ASSERT_TEXT(login, "GetDialog(frame, DLG_LOGIN)");
    FrameShow(login, false);
}

void HideForStep(FrameId frame) {
    HideLoginDialog(frame);
    ShowChild(frame, ACT_FR_LOGIN_CHILD_MOTD, false);
}

// For the ways back that give up a login already made: the session is ended before the player can
// start another.
void LogOutToLogin(FrameId frame) {
    NetCliLogout();
    ShowLoginDialog(frame);
}

// Ends the chain. Disabling comes first, so the frame takes no more input once its parent has been
// told. The record passed on lies inside the frame's state and is gone when the frame is
// destroyed, so a parent that needs it longer has to copy it.
void Finish(FrameId frame, LoginFrame* state) {
    FrameEnable(frame, false);
    FrameNotify(frame, ACT_FR_LOGIN_NOTIFY_LOGGED_IN, (uintptr_t)&state->record, nullptr);
}

// The last step. Without requested cells the login is complete at once; otherwise the dialog opens
// and the chain continues in OnPostedEvent when the result arrives.
void MatrixCardStep(FrameId frame, LoginFrame* state) {
    if (!state->record.extraPresent) {
        Finish(frame, state);
        return;
    }
    HideForStep(frame);
    // The three requested cells (32-bit indices) stay in the frame's copy of the record.
    // The network client refused a login whose cells lie off the card.
    static_assert(sizeof(state->record.extra) == MATRIX_CELLS * sizeof(uint32_t));
    static_assert(MATRIX_CELLS == NETCLI_MATRIX_CELLS && ACT_MATRIX_ROWS * ACT_MATRIX_COLUMNS == NETCLI_MATRIX_CARD_CELLS);
    ActFrLoginCreateDialog(frame, ACT_LOGIN_DLG_MATRIX_CARD, 0, (uintptr_t)state->record.extra);
}

void AgreementStep(FrameId frame, LoginFrame* state) {
    const int territory = NetCliGetAccountTerritory();
    // An account with no territory (negative) or one outside the table skips the agreement and
    // goes on to the matrix card.
    if (territory >= 0 && (unsigned)territory < CONST_EULA_TERRITORIES) {
        const ConstEula& row = ConstEulaGet((unsigned)territory);
        // Only the low byte of loginByte holds the accepted version: 0x0103 against version 3
        // counts as accepted, 0x0102 opens the agreement. A row with version 0 asks for none.
        if (row.version && row.version != (state->record.loginByte & 0xFF)) {
            HideForStep(frame);
            // Kept in the frame's state because the dialog is given its address, and a local would
            // be gone once this function returns.
            state->agreementTerritory = row.territory;
            ActFrLoginCreateDialog(frame, ACT_LOGIN_DLG_EULA, 0, (uintptr_t)&state->agreementTerritory);
            return;
        }
    }
    MatrixCardStep(frame, state);
}

void OnLoggedIn(FrameId frame, LoginFrame* state, const ActLoginDone* done) {
    ASSERT_TEXT(done && done->record, "done");
    // The dialog's record lives only while it notifies: the step dialogs get the frame's copy.
    MemCopy(&state->record, done->record, sizeof(state->record));
    // Points at the frame's copy, not at the dialog's record, because the validation dialog reads
    // it after this notification is over.
    state->done = {&state->record, done->emailStatus};
    // A login that needed a second factor still has that dialog open at this point; without one
    // there is nothing to destroy.
    DestroyDialog(frame, ACT_LOGIN_DLG_SECONDARY_AUTH);
    // Either status stops the chain here. The validation dialog's answer decides whether
    // AgreementStep follows, through OnStepDialog.
    if (done->emailStatus == NET_MAIL_VALIDATION_REJECTED || done->emailStatus == NET_MAIL_VALIDATION_RETURNED) {
        HideLoginDialog(frame);
        ActFrLoginCreateDialog(frame, ACT_LOGIN_DLG_VALIDATION_ERROR, 0, (uintptr_t)&state->done);
        return;
    }
    AgreementStep(frame, state);
}

// params is a list closed by an empty entry, as the {} at the end of each caller's array.
FrameId Box(FrameId frame, unsigned code, unsigned textId, const TextParam params[]) {
    return UiMsgBoxCreate(frame, code, TextEncodeParams(textId, params), true, false);
}

void OnLoginDialog(FrameId frame, LoginFrame* state, const FrameMsgNotify& n) {
    switch (n.notifyId) {
    case ACT_DLG_LOGIN_NOTIFY_LOGGED_IN: OnLoggedIn(frame, state, (const ActLoginDone*)n.notifyData); break;
    case ACT_DLG_LOGIN_NOTIFY_CREATE_ACCOUNT: {
        const int region = Region(*state);
        // The parent gets the address of a local, so it has to read the region during the
        // notification.
        FrameNotify(frame, ACT_FR_LOGIN_NOTIFY_CREATE_ACCOUNT, (uintptr_t)&region, nullptr);
        break;
    }
    case ACT_DLG_LOGIN_NOTIFY_PASSED_ON: FrameNotify(frame, ACT_FR_LOGIN_NOTIFY_PASSED_ON, 0, nullptr); break;
    case ACT_DLG_LOGIN_NOTIFY_CHOOSE_ACCOUNT:
        // The login is still under way here, not finished: OnStepDialog passes the chosen name to
        // the network client or cancels.
        HideForStep(frame);
        DestroyDialog(frame, ACT_LOGIN_DLG_SECONDARY_AUTH);
        ActFrLoginCreateDialog(frame, ACT_LOGIN_DLG_CHOOSE_ACCOUNT, 0, 0);
        break;
    case ACT_DLG_LOGIN_NOTIFY_SECOND_FACTOR:
        HideForStep(frame);
        // This notice can come again while the dialog is open, and ActFrLoginCreateDialog asserts
        // that there is none of the same kind yet.
        if (!ActFrLoginGetDialog(frame, ACT_LOGIN_DLG_SECONDARY_AUTH))
            ActFrLoginCreateDialog(frame, ACT_LOGIN_DLG_SECONDARY_AUTH, 0, n.notifyParam);
        break;
    default: break;
    }
}

// The answers of the step dialogs (notification 6 goes on, 7 turns back,
// unless the row says otherwise).
void OnStepDialog(FrameId frame, LoginFrame* state, unsigned dialog, const FrameMsgNotify& n) {
    // The numbers mean different things from one dialog to the next, so each case checks its own
    // and ignores the others; the dialog then stays open.
    const unsigned code = n.notifyId;
    switch (dialog) {
    case ACT_LOGIN_DLG_EULA:
        if (code != 6 && code != 7)
            break;
        // The services keep the version the player accepted.
        if (code == 6)
            NetCliSendAccountByte((unsigned)(n.notifyParam & 0xFF));
        // The agreement goes before the next step starts, so the matrix card dialog or the login
        // dialog does not appear beneath it.
        DestroyDialog(frame, dialog);
        if (code == 6)
            MatrixCardStep(frame, state);
        else
            LogOutToLogin(frame);
        break;
    case ACT_LOGIN_DLG_MATRIX_CARD:
        // The meanings are swapped for this dialog: 7 carries the answer and 6 turns back. After
        // an answer the dialog stays, disabled, until OnPostedEvent receives the result and
        // enables it again.
        if (code == 7) {
            if (n.notifyParam)
                NetCliSendMatrixCardAnswer((const wchar_t*)n.notifyParam);
            FrameEnable(ActFrLoginGetDialog(frame, dialog), false);
        } else if (code == 6) {
            DestroyDialog(frame, dialog);
            LogOutToLogin(frame);
        }
        break;
    case ACT_LOGIN_DLG_RENAME:
        if (code != 6 && code != 7)
            break;
        DestroyDialog(frame, dialog);
        // Both answers end the session: after a rename the player has to log in anew, and after
        // turning back the login is given up.
        NetCliLogout();
        if (code == 6) {
            // Sent before the login dialog is shown again, so it comes back with the message
            // already handled.
            FrameSendMsg(ActFrLoginGetDialog(frame, ACT_LOGIN_DLG_LOGIN), ACT_DLG_LOGIN_MSG_FORGET, nullptr, nullptr);
            ShowLoginDialog(frame);
            const NetCliChangeEmailResult* changed = (const NetCliChangeEmailResult*)n.notifyParam;
            if (changed) {
                const TextParam params[] = {
                    {TEXT_PARAM_STR1, 0, changed->accountName}, {TEXT_PARAM_STR1 + 1, 0, changed->newName}, {}};
                // Box code 0 rather than ACT_FR_LOGIN_CHILD_MSGBOX: confirming a box under that
                // code runs AgreementStep, which has no place here after the logout.
                Box(frame, 0, TEXT_RENAMED, params);
            }
        } else {
            ShowLoginDialog(frame);
        }
        break;
    case ACT_LOGIN_DLG_VALIDATION_ERROR:
        // Four answers: 6 opens the rename dialog, 7 logs out, 8 goes on with the agreement and 9
        // reports that mail was sent.
        if (code < 6 || code > 9)
            break;
        DestroyDialog(frame, dialog);
        if (code == 6) {
            HideLoginDialog(frame);
            ActFrLoginCreateDialog(frame, ACT_LOGIN_DLG_RENAME, 0, 0);
        } else if (code == 7) {
            LogOutToLogin(frame);
        } else if (code == 8) {
            AgreementStep(frame, state);
        } else {
            // There is no logout on this path. The login still stands, and confirming the box
            // continues with AgreementStep through OnChildNotify.
            ShowLoginDialog(frame);
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, state->record.accountName}, {}};
            Box(frame, ACT_FR_LOGIN_CHILD_MSGBOX, TEXT_MAIL_SENT, params);
        }
        break;
    case ACT_LOGIN_DLG_CHOOSE_ACCOUNT:
        // The name is passed on before the dialog is destroyed, as it may lie in the dialog's
        // memory. A 6 without a name falls through to the last branch and leaves the dialog open.
        if (code == 6 && n.notifyParam) {
            NetCliSetGameAccount((const wchar_t*)n.notifyParam);
        } else if (code == 7) {
            NetCliCancel(NETCLI_CANCEL_LOGIN);
        } else {
            break;
        }
        DestroyDialog(frame, dialog);
        // Shown after a choice as well as after a cancel: the login dialog is the one that reports
        // the outcome through OnLoginDialog.
        ShowLoginDialog(frame);
        break;
    case ACT_LOGIN_DLG_SECONDARY_AUTH:
        // Here 6 is the way back: it drops the pending login. NetCliCancel is used instead of
        // NetCliLogout because no login has completed yet.
        if (code == 6) {
            DestroyDialog(frame, dialog);
            NetCliCancel(NETCLI_CANCEL_LOGIN);
            ShowLoginDialog(frame);
        }
        break;
    default: break;
    }
}

void OnChildNotify(FrameId frame, LoginFrame* state, const FrameMsgNotify& n) {
    // The frame system's own notifications (a child created, destroying) are no answers.
    if (n.notifyId < FRAME_NOTIFY_EX)
        return;
    switch (n.childId) {
    case ACT_FR_LOGIN_CHILD_HIDE_UI:
        if (n.notifyId == CTL_BTN_NOTIFY_CHECKED || n.notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            PrefSetFlag(PREF_FLAG_AUTO_HIDE_UI, n.notifyId == CTL_BTN_NOTIFY_CHECKED);
        return;
    case ACT_FR_LOGIN_CHILD_OPTIONS:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameBroadcast(UI_MSG_OPEN_OPTIONS, nullptr, 0);
        return;
    case ACT_FR_LOGIN_CHILD_MSGBOX:
        // This box is made after validation answer 9, so confirming it resumes the chain where
        // that step left it.
        if (n.notifyId == UI_MSGBOX_NOTIFY_CONFIRMED)
            AgreementStep(frame, state);
        return;
    case ACT_FR_LOGIN_CHILD_ERRORBOX:
        // A refused matrix card ends the attempt: box and dialog go, and the player starts again
        // from the login.
        if (n.notifyId == UI_MSGBOX_NOTIFY_CONFIRMED) {
            DestroyChild(frame, ACT_FR_LOGIN_CHILD_ERRORBOX);
            DestroyDialog(frame, ACT_LOGIN_DLG_MATRIX_CARD);
            LogOutToLogin(frame);
        }
        return;
    default: break;
    }
    // The login dialog's code lies inside the dialog range too, so it has to be tested before the
    // range.
    if (n.childId == ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DLG_LOGIN)
        OnLoginDialog(frame, state, n);
    else if (n.childId >= ACT_FR_LOGIN_CHILD_DIALOG && n.childId < ACT_FR_LOGIN_CHILD_DIALOG + ACT_LOGIN_DIALOGS)
        OnStepDialog(frame, state, n.childId - ACT_FR_LOGIN_CHILD_DIALOG, n);
}

// --- the rating notice

int RatingArtProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // One procedure draws both pictures of the notice and tells them apart by child code: the
        // reason takes x 0 to 167 of the art, the rating x 170 to 255.
        const bool reason = FrameGetChildCode(id) == ACT_FR_LOGIN_CHILD_RATING_REASON;
        const FrameArtRegion region = {{reason ? 0 : RATING_CELL * RATING_CELL_WIDTH, 0},
                                       {reason ? RATING_REASON_WIDTH : RATING_CELL_WIDTH, RATING_ART_SIZE.y},
                                       GR_TEXOP_BLEND_ALPHA,
                                       LOGO_LAYER_FLAGS};
        FrameAddArtFile(id, build.frame, UiArtPath(RATING_ART).path, RATING_ART_SIZE, region, 0);
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Runs at creation and again when the server announces its region, so a notice put up for the
// local region goes away if the server's is another.
void BuildRating(FrameId frame, const LoginFrame& state) {
    const int region = Region(state);
    const FrameId rating = FrameGetChild(frame, ACT_FR_LOGIN_CHILD_RATING);
    // The rating frame carries its region as user data, so a repeated announcement does not
    // rebuild the notice. For other regions there is no such frame, and the calls below find
    // nothing to destroy.
    if (rating && (int)FrameGetUserData(rating) == region)
        return;
    DestroyChild(frame, ACT_FR_LOGIN_CHILD_RATING);
    DestroyChild(frame, ACT_FR_LOGIN_CHILD_RATING_REASON);
    DestroyChild(frame, ACT_FR_LOGIN_CHILD_RATING_TEXT);
    if (region == ACT_REGION_KOREA) {
        FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_RATING_REASON, RatingArtProc, 0, L"RatingKoreaReason");
        const FrameId notice = FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_RATING, RatingArtProc, 0, L"RatingKorea");
        FrameSetUserData(notice, (uintptr_t)region);
        const FrameId text = FrameCreate(frame, RATING_TEXT_STYLE, ACT_FR_LOGIN_CHILD_RATING_TEXT, CtlTextProc,
                                         (uintptr_t)TextEncodeId(TEXT_RATING), L"RatingKoreaTxt");
        FrameSetTextStyle(text, RATING_FONT_STYLE);
    }
    // New children have no position until the form is applied after they exist.
    FrameApplyForm(frame, L"ActFrLogin");
}

// --- the bottom bar and the logo

int BottomBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameSetMouseFlags(id, 0, 0xFFFFFFFF);
    else if (hdr->msgId == FRAME_MSG_BUILD_CONTENT)
        UiArtAddBanner(id, &((const FrameMsgBuildContent*)p1)->clientWidth, BAR_LAYER);
    return FrameCallBaseProc(hdr, p1, p2);
}

// Either language is enough to pick a logo, and the traditional one is tested first: simplified
// text on a traditional system gets LOGOS[1].
const Logo& LogoFor(unsigned textLanguage, unsigned systemLanguage) {
    if (textLanguage == LANGUAGE_TRADITIONAL_CHINESE || systemLanguage == LANGUAGE_TRADITIONAL_CHINESE)
        return LOGOS[1];
    if (textLanguage == LANGUAGE_SIMPLIFIED_CHINESE || systemLanguage == LANGUAGE_SIMPLIFIED_CHINESE)
        return LOGOS[2];
    return LOGOS[0];
}

void AddLogo(FrameId frame, const FrameMsgBuildContent& build) {
    const Logo& logo = LogoFor(ActTextLanguage(), UiLanguageGetSystemDefault());
    const float w = build.clientWidth, h = build.clientHeight;
    const float artW = (float)logo.size.x, artH = (float)logo.size.y;
    // With y running upward, an 800 x 600 frame puts the first logo at x 144 to 656 and y 600 -
    // 128 - 18 = 454 to 582, 18 below the top edge. The third, offset 26, ends at 626, so its top
    // 26 rows pass the edge.
    const FrameRect rect = {w / 2 - artW / 2, h - artH + logo.offset, w / 2 + artW / 2, h + logo.offset};
    const FrameArtRegion region = {{0, 0}, logo.size, GR_TEXOP_BLEND_ALPHA, LOGO_LAYER_FLAGS};
    FrameAddArtFile(frame, rect, UiArtPath(logo.fileId).path, logo.size, region, LOGO_LAYER);
}

// --- creation and posted events

void Create(FrameId frame, LoginFrame* state) {
    // Registered first: every dialog created applies it again.
    FrameRegisterForm(frame, L"ActFrLogin", {800, 600}, sizeof(DEFAULT_FORM) / sizeof(DEFAULT_FORM[0]), DEFAULT_FORM);
    const FrameId hideUi = FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_HIDE_UI, UiCtlHideUiProc, 0, L"HideUi");
    // Brings the new button in line with the saved setting; later clicks write it back in
    // OnChildNotify.
    if (PrefGetFlag(PREF_FLAG_AUTO_HIDE_UI))
        FrameSendMsg(hideUi, UI_HIDEUI_MSG_SET, (void*)1, nullptr);
    ActFrLoginCreateDialog(frame, ACT_LOGIN_DLG_LOGIN, 0, state->createParam);
    FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_MOTD, ActMotdProc, 0, L"Motd");
    const FrameId options = FrameCreate(frame, OPTIONS_STYLE, ACT_FR_LOGIN_CHILD_OPTIONS, UiCtlBtnProc, 0, L"OptionsBtn");
    CtlBtnSetCodedText(options, TextEncodeId(TEXT_OPTIONS));
    const FrameId bar = FrameCreate(frame, 0, ACT_FR_LOGIN_CHILD_BOTTOM_BAR, BottomBarProc, 0, L"BottomBar");
    FrameSetDepthLayer(bar, -1);
    // The cleared state holds 0 here, which Region would take for an announced region, so -1 has
    // to be set before BuildRating asks.
    state->serverRegion = -1;
    state->localRegion = ActLocalRegion();
    // Registered before the known region is read below, so that one announced afterwards still
    // reaches OnPostedEvent.
    FrameRegisterBroadcast(frame, FRAME_MSG_EVENT);
    const int announced = ActServerRegion();
    if (announced != -1)
        state->serverRegion = announced;
    BuildRating(frame, *state);
    ShowLoginDialog(frame);
    FrameApplyForm(frame, L"ActFrLogin");
}

void OnPostedEvent(FrameId frame, LoginFrame* state, const FrameMsgEvent& event) {
    NetCliResultValue result = {};
    // Events vary in size. Data too short for the structure leaves result zeroed and unused,
    // instead of being read past its end.
    const bool hasValue = event.data && event.bytes >= sizeof(result);
    if (hasValue)
        MemCopy(&result, event.data, sizeof(result));
    switch (event.code) {
    case NETCLI_RESULT_SERVER_VALUE:
        if (!hasValue)
            break;
        state->serverRegion = (int)result.value;
        BuildRating(frame, *state);
        break;
    case ACT_EVENT_MATRIX_CARD_RESULT: {
        // This result needs just four bytes, so it has its own check rather than hasValue, which
        // may ask for more.
        if (!event.data || event.bytes < sizeof(uint32_t))
            break;
        uint32_t error = 0;
        MemCopy(&error, event.data, sizeof(error));
        const FrameId matrix = ActFrLoginGetDialog(frame, ACT_LOGIN_DLG_MATRIX_CARD);
        // The player may have turned back while the answer was on its way; with the dialog gone
        // the result has no effect.
        if (!matrix)
            break;
        FrameEnable(matrix, true);
        // Zero is success and finishes the login. With any other value the dialog stays under the
        // error box until that is confirmed.
        if (error) {
            UiErrorRecord record = {};
            record.code = error;
            UiErrorBoxCreate(frame, ACT_FR_LOGIN_CHILD_ERRORBOX, ERROR_KIND_MATRIX, &record);
        } else {
            DestroyDialog(frame, ACT_LOGIN_DLG_MATRIX_CARD);
            Finish(frame, state);
        }
        break;
    }
    default: break;
    }
}

}  // namespace

// Affects dialogs created from now on; one already open keeps its procedure. The login dialog
// cannot be replaced.
void ActFrLoginSetDialogProc(unsigned dialog, FrameProc proc) {
    ASSERT_TEXT(dialog < ACT_LOGIN_DIALOGS && dialog != ACT_LOGIN_DLG_LOGIN, "dialog < DIALOGS");
    s_dialogProcs[dialog] = proc ? proc : OWN_PROCS[dialog];
}

// Gives 0 both for a number out of range and for a dialog that is not open, so callers also use it
// to ask whether a step is showing.
FrameId ActFrLoginGetDialog(FrameId frame, unsigned dialog) {
    return dialog < ACT_LOGIN_DIALOGS ? FrameGetChild(frame, ACT_FR_LOGIN_CHILD_DIALOG + dialog) : 0;
}

// One dialog of a kind may exist at a time, so an old one has to be destroyed first. When
// createParam is an address, as in the steps here, it must point to something that lives as long
// as the dialog, such as the frame's state.
FrameId ActFrLoginCreateDialog(FrameId frame, unsigned dialog, unsigned style, uintptr_t createParam) {
    ASSERT_TEXT(dialog < ACT_LOGIN_DIALOGS, "dialog < DIALOGS");
    const unsigned code = ACT_FR_LOGIN_CHILD_DIALOG + dialog;
    ASSERT_TEXT(!FrameGetChild(frame, code), "!FrameGetChild(frame, code)");
    const DialogRow& row = DIALOG_ROWS[dialog];
    const FrameProc proc = s_dialogProcs[dialog] ? s_dialogProcs[dialog] : UiScreenStandInProc;
    LogPrintf(LOG_INFO, L"Login: step %s", row.name);
    const FrameId id = FrameCreate(frame, style, code, proc, createParam, row.name);
    FramePushClass(id, UiCtlDlgProc, row.param);
    if (row.titleId < UI_TEXT_NONE)
        FrameSetTitle(id, TextEncodeId(row.titleId));
    FrameApplyForm(frame, L"ActFrLogin");
    return id;
}

int ActFrLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        LoginFrame* state = new (ExeHeapAlloc(sizeof(LoginFrame), 0, __FILE__, __LINE__)) LoginFrame();
        MemZero(state, sizeof(*state));
        // A frame created without a parameter passes 0 on to the login dialog. The state is stored
        // before the base and Create run, since children made there notify this frame, and State
        // asserts that it is set.
        state->createParam = p1 ? *(const uintptr_t*)p1 : 0;
        *hdr->param = (uintptr_t)state;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Create(frame, state);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        LoginFrame* state = State(hdr);
        // The base goes first with the state still in place, because children being destroyed send
        // notifications that look it up. The memory is then wiped before it is freed, as it holds
        // the login record.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        MemWipe(state, sizeof(*state));
        ExeHeapFree(state);
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_BUILD_CONTENT:
        if (p1)
            AddLogo(frame, *(const FrameMsgBuildContent*)p1);
        break;
    case FRAME_MSG_EVENT:
        if (p1)
            OnPostedEvent(frame, State(hdr), *(const FrameMsgEvent*)p1);
        break;
    case ACT_FR_LOGIN_MSG_AUTO_LOGIN:
        // p1 is an array of string pointers, of which the second goes to the login dialog. With a
        // null p1 or no dialog the message is dropped.
        if (const FrameId dialog = p1 ? ActFrLoginGetDialog(frame, ACT_LOGIN_DLG_LOGIN) : 0)
            FrameSendMsg(dialog, ACT_DLG_LOGIN_MSG_LOGIN, (void*)((const wchar_t* const*)p1)[1], nullptr);
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(frame, State(hdr), *(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_SHOW: {
        // The base handles the message first, so the focus is set in a frame that has already been
        // shown; hiding leaves the dialogs alone.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        if (p1)
            ShowLoginDialog(frame);
        return result;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
