// The login screen: the login frame, which runs the login steps in order and
// reports a completed login to its parent; the login dialog, which starts the
// login through the network client; and the login control with the account,
// password and security-name fields. Everything runs on the game thread.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/uihooks.h"

// --- the login frame ("ActFrLogin")

// The login steps' dialogs: child ACT_FR_LOGIN_CHILD_DIALOG + index.
const unsigned ACT_LOGIN_DLG_EULA = 0;
const unsigned ACT_LOGIN_DLG_LOGIN = 1;
const unsigned ACT_LOGIN_DLG_MATRIX_CARD = 2;
const unsigned ACT_LOGIN_DLG_RENAME = 3;
const unsigned ACT_LOGIN_DLG_VALIDATION_ERROR = 4;
const unsigned ACT_LOGIN_DLG_CHOOSE_ACCOUNT = 5;
const unsigned ACT_LOGIN_DLG_SECONDARY_AUTH = 6;
const unsigned ACT_LOGIN_DIALOGS = 7;

enum : unsigned {
    ACT_FR_LOGIN_CHILD_BOTTOM_BAR = 0,
    ACT_FR_LOGIN_CHILD_HIDE_UI = 1,
    ACT_FR_LOGIN_CHILD_RATING = 2,
    ACT_FR_LOGIN_CHILD_RATING_REASON = 3,
    ACT_FR_LOGIN_CHILD_MOTD = 4,
    ACT_FR_LOGIN_CHILD_OPTIONS = 5,
    ACT_FR_LOGIN_CHILD_MSGBOX = 6,
    ACT_FR_LOGIN_CHILD_ERRORBOX = 7,
    ACT_FR_LOGIN_CHILD_RATING_TEXT = 9,
    ACT_FR_LOGIN_CHILD_DIALOG = 10,
};

// Notifications to the parent.
const unsigned ACT_FR_LOGIN_NOTIFY_LOGGED_IN = 6;       // param: const NetCliLoginResult*, the frame's copy
const unsigned ACT_FR_LOGIN_NOTIFY_CREATE_ACCOUNT = 7;  // param: const int*, the region
const unsigned ACT_FR_LOGIN_NOTIFY_PASSED_ON = 8;

// The matrix-card answer's result (one 32-bit word, 0 accepted), posted by
// the network client.
const unsigned ACT_EVENT_MATRIX_CARD_RESULT = NETCLI_RESULT_MATRIX_CARD;

// Regions of the rating notice.
const int ACT_REGION_NORTH_AMERICA = 0;
const int ACT_REGION_KOREA = 1;

// The pre-game scene's automatic login: p1 points at three strings (account,
// password, character); the login dialog logs in with the password.
const unsigned ACT_FR_LOGIN_MSG_AUTO_LOGIN = UI_PREGAME_MSG_AUTO_LOGIN;

// The frame's create parameter goes on to the login dialog.
int ActFrLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2);
FrameId ActFrLoginGetDialog(FrameId frame, unsigned dialog);
FrameId ActFrLoginCreateDialog(FrameId frame, unsigned dialog, unsigned style, uintptr_t createParam);
// Tests put procedures of their own in place of the step dialogs' (null:
// the step's own).
void ActFrLoginSetDialogProc(unsigned dialog, FrameProc proc);

// --- the end-user agreement dialog ("Eula"): the territory's agreement in
// the text language. Create parameter: a pointer to the territory (below 7).
int ActDlgEulaProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_EULA_CHILD_TITLE = 0,
    ACT_EULA_CHILD_TEXT = 1,  // a view of a list of the text's lines
    ACT_EULA_CHILD_ACCEPT = 2,
    ACT_EULA_CHILD_DECLINE = 3,
};
const unsigned ACT_EULA_NOTIFY_ACCEPTED = 6;  // param: the version accepted
const unsigned ACT_EULA_NOTIFY_DECLINED = 7;

// --- the matrix card dialog ("MatrixCard"): the card's grid with the three
// cells asked for, a masked field and a keypad. Create parameter: a pointer
// to the three requested cells (indices row * 9 + column, below 81).
int ActMatrixCardProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned ACT_MATRIX_CELLS = 3;
const unsigned ACT_MATRIX_ROWS = 9;
const unsigned ACT_MATRIX_COLUMNS = 9;
enum : unsigned {
    ACT_MATRIX_CHILD_HEADING = 0,
    ACT_MATRIX_CHILD_CANCEL = 1,
    ACT_MATRIX_CHILD_SUBMIT = 2,
    ACT_MATRIX_CHILD_EDIT = 3,
    ACT_MATRIX_CHILD_INSTRUCTIONS = 4,
    ACT_MATRIX_CHILD_GRID = 5,    // 100 cells, the header row and column first
    ACT_MATRIX_CHILD_KEYPAD = 6,  // digits 0-9 as its children 0-9, the clear key 10
};
const unsigned ACT_MATRIX_NOTIFY_CANCEL = 6;
const unsigned ACT_MATRIX_NOTIFY_ANSWER = 7;  // param: the typed answer (const wchar_t*)
// The grid's item of a card cell, and the keypad's new order of the digits.
unsigned ActMatrixCardGridItem(uint32_t cell);
void ActMatrixCardShuffle(unsigned order[10]);

// --- the login dialog ("Login" in the frame, form "ActDlgLogin")

enum : unsigned {
    ACT_DLG_LOGIN_CHILD_PAGES = 1,
    ACT_DLG_LOGIN_CHILD_LOGIN = 2,
    ACT_DLG_LOGIN_CHILD_CREATE = 3,
    ACT_DLG_LOGIN_CHILD_TERRITORY = 4,
    ACT_DLG_LOGIN_CHILD_TERRITORY_TEXT = 5,
    ACT_DLG_LOGIN_CHILD_FORGOT = 6,
    ACT_DLG_LOGIN_CHILD_SUPPORT = 8,
    ACT_DLG_LOGIN_CHILD_NETDIAG = 9,
    ACT_DLG_LOGIN_CHILD_WAIT = 11,
    ACT_DLG_LOGIN_CHILD_BOX = 12,
};

// The login dialog's notifications to the frame.
struct ActLoginDone {
    const NetCliLoginResult* record;
    uint32_t emailStatus;
};
const unsigned ACT_DLG_LOGIN_NOTIFY_LOGGED_IN = 6;      // data: const ActLoginDone*
const unsigned ACT_DLG_LOGIN_NOTIFY_CREATE_ACCOUNT = 7;
const unsigned ACT_DLG_LOGIN_NOTIFY_PASSED_ON = 8;
const unsigned ACT_DLG_LOGIN_NOTIFY_CHOOSE_ACCOUNT = 9;
const unsigned ACT_DLG_LOGIN_NOTIFY_SECOND_FACTOR = 10;  // param: the kind

// The dialog's messages.
const unsigned ACT_DLG_LOGIN_MSG_LOGIN = 70;           // p1: a password; logs in with the typed names
const unsigned ACT_DLG_LOGIN_MSG_FORGET = 71;
const unsigned ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD = 72;
const unsigned ACT_DLG_LOGIN_MSG_GET_CREDENTIALS = 73;  // p1: ActCredentials*

// E-mail validation states that hold the login at the validation step.
const unsigned NET_MAIL_VALIDATION_REJECTED = 2;
const unsigned NET_MAIL_VALIDATION_RETURNED = 3;

// The login territories of the drop list.
const unsigned LOGIN_TERRITORIES = 3;

int ActDlgLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The page holder of the login control (also embedded by re-authentication).
int ActDlgLoginPagesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The territory whose item the drop list selects for a text language.
int ActLoginTerritoryFor(unsigned textLanguage, int serverRegion);
bool ActLoginTerritoryListShown(int installTerritory, unsigned textLanguage);

// --- the login control ("ActCtlLogin")

const unsigned ACT_ACCOUNT_CHARS = 64;
const unsigned ACT_PASSWORD_CHARS = 202;
const unsigned ACT_PASSWORD_KEPT_CHARS = 101;  // 100 and the terminator
const unsigned ACT_PASSWORD_EDIT_CHARS = 404;
const unsigned ACT_SECURITY_CHARS = 20;

struct ActCredentials {
    wchar_t account[ACT_ACCOUNT_CHARS];
    wchar_t password[ACT_PASSWORD_CHARS];
    wchar_t security[ACT_SECURITY_CHARS];
};

// The create parameter of the page holder and the control (either may be null).
struct ActLoginNames {
    const wchar_t* account;
    const wchar_t* security;
};

const unsigned ACT_CTL_LOGIN_STYLE_NO_ACCOUNT = 0x1000;   // the account edit is disabled
const unsigned ACT_CTL_LOGIN_STYLE_NO_SECURITY = 0x2000;  // the security edit is disabled
const unsigned ACT_CTL_LOGIN_STYLE_NO_REMEMBER = 0x4000;  // no remember box
const unsigned ACT_CTL_LOGIN_STYLES = 0x17000;             // passed from the holder to the control

enum : unsigned {
    ACT_CTL_LOGIN_CHILD_ACCOUNT_TEXT = 0,
    ACT_CTL_LOGIN_CHILD_ACCOUNT = 1,
    ACT_CTL_LOGIN_CHILD_REMEMBER = 2,
    ACT_CTL_LOGIN_CHILD_PASSWORD_TEXT = 3,
    ACT_CTL_LOGIN_CHILD_PASSWORD = 4,
    ACT_CTL_LOGIN_CHILD_SECURITY_TITLE = 5,
    ACT_CTL_LOGIN_CHILD_SECURITY_DESC = 6,
    ACT_CTL_LOGIN_CHILD_SECURITY = 7,
};

// Messages of the holder, passed on to the control.
const unsigned ACT_CTL_LOGIN_MSG_GET = 1070;           // p1: ActCredentials*
const unsigned ACT_CTL_LOGIN_MSG_FORGET = 1071;
const unsigned ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD = 1072;
const unsigned ACT_CTL_LOGIN_MSG_IS_COMPLETE = 1073;   // p2: unsigned*
const unsigned ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT = 1074;
const unsigned ACT_CTL_LOGIN_MSG_FOCUS = 1075;
const unsigned ACT_CTL_LOGIN_MSG_SET_TERRITORY = 1076;  // p1: 0..LOGIN_TERRITORIES-1
const unsigned ACT_CTL_LOGIN_NOTIFY_COMPLETE = 6;      // param: 1 when complete

int ActCtlLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Complete: a name, and a password unless the name holds a backslash.
bool ActLoginIsComplete(const wchar_t account[], const wchar_t password[]);

// The account edit: a game edit whose label shows the territory's domain
// after a name typed without "@".
const unsigned ACT_ACCOUNT_MSG_GET_NAME = 82;      // p1: capacity in characters, p2: wchar_t*
const unsigned ACT_ACCOUNT_MSG_SET_TERRITORY = 83;  // p1: 0..LOGIN_TERRITORIES-1
const unsigned ACT_ACCOUNT_CHILD_SUFFIX = 0;
const unsigned ACT_ACCOUNT_NO_TERRITORY = 3;
int ActCtlAccountEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The territory whose domain the label shows (7: none).
unsigned ActAccountSuffixTerritory(unsigned loginTerritory, unsigned textLanguage, int serverRegion);
// The domain of a suffix territory (1, 3, 4, 5, 6), else null.
const wchar_t* ActAccountSuffix(unsigned territory);

// --- the re-authentication dialog ("ActDlgAuth")

// Asks a logged-in player for the password again: the login control with
// the account (and, when the current character is known, the security
// name) fixed. Notifications: 6 re-authenticated; 7 cancelled.
enum : unsigned {
    ACT_DLG_AUTH_CHILD_TITLE = 0,
    ACT_DLG_AUTH_CHILD_LOGIN_PAGE = 1,
    ACT_DLG_AUTH_CHILD_LOGIN = 2,
    ACT_DLG_AUTH_CHILD_CANCEL = 3,
    ACT_DLG_AUTH_CHILD_WAIT = 4,
    ACT_DLG_AUTH_CHILD_BOX_FOCUS = 5,  // confirmed: the first empty field takes the focus
    ACT_DLG_AUTH_CHILD_BOX_OTHER = 6,
    ACT_DLG_AUTH_CHILD_BOX_ACCOUNT = 7,  // confirmed: the account field takes the focus
};
const unsigned ACT_DLG_AUTH_NOTIFY_DONE = 6;
const unsigned ACT_DLG_AUTH_NOTIFY_CANCELLED = 7;
int ActDlgAuthProc(const FrameMsgHdr* hdr, void* p1, void* p2);
