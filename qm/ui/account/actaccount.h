// The account screens and the login steps beside the login dialog: the
// rules they decide by (the message of the day's filters, the address and
// e-mail checks, the content list of an account) and their windows.
// Everything runs on the game thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/services/profile.h"
#include "engine/frame/frame.h"
#include "qm/net/cli/netcliapi.h"

// --- the message of the day

const unsigned ACT_MOTD_FILE_ID = 10;  // the archive file the authentication server keeps
const unsigned ACT_TEXT_NONE = 100298;

// The flag tokens of one "exact" or "partial" value (words apart by spaces
// or tabs, each beginning with a known token, case ignored): true with their
// union, false after a warning naming the first unknown word.
bool ActMotdParseFlags(const wchar_t text[], uint32_t* flags);
// The client's own bits: its region (-1 counts as 0) and its text language.
uint32_t ActMotdClientMask(int region, unsigned textLanguage);
// A section applies when it asks for no bit the client lacks and, when it
// names partial bits, the client has one of them.
bool ActMotdApplies(uint32_t exact, uint32_t partial, uint32_t clientMask);

struct ActMotdAnnouncement {
    uint32_t headerId;
    uint32_t bodyId;
};
const unsigned ACT_MOTD_SEASONS = 14;
const unsigned ACT_MOTD_BUILT_INS = ACT_MOTD_SEASONS + 2;  // the seasons, then one of each rotation
// The built-in announcements in force: the seasonal rows whose span (dates
// of the time's UTC year) holds the time, then those of the weekly
// rotations' values for the minute (since 2001). Returns how many.
unsigned ActMotdBuiltIns(uint64_t utcFileTime, unsigned minutesSince2001, ActMotdAnnouncement out[ACT_MOTD_BUILT_INS]);
// A seasonal row's span in the given year (the last row ends in the next).
void ActMotdSeasonSpan(unsigned row, int year, uint64_t* start, uint64_t* end);

// --- the address and e-mail pages

// The address record of the address page's messages 70 and 71.
struct ActAddressRecord {
    uint32_t lead;
    NetCliAddress address;  // first, last name, line 1, line 2, postal code, city, country
};
const wchar_t* const ACT_COUNTRY_NONE = L"__";
enum : unsigned {
    ACT_ADDRESS_FIELDS_OK = 0x1,   // names, city, postal code and an address line
    ACT_ADDRESS_COUNTRY_OK = 0x2,  // a country chosen
};
unsigned ActAddressCheck(const NetCliAddress& address, const wchar_t countryCode[]);
// The order of the country list: no country, then the first countries of
// the list in their order, then the others by name, case ignored.
bool ActCountryBefore(const wchar_t codeA[], const wchar_t nameA[], const wchar_t codeB[], const wchar_t nameB[]);

const unsigned ACT_EMAIL_CHARS = 64;
const unsigned ACT_EMAIL_PASSWORD_CHARS = 101;
struct ActEmailRecord {
    wchar_t email[ACT_EMAIL_CHARS];
    wchar_t password[ACT_EMAIL_PASSWORD_CHARS];
};
enum : unsigned {
    ACT_EMAIL_OK = 0x1,
    ACT_EMAIL_VERIFY_OK = 0x2,
    ACT_PASSWORD_OK = 0x4,
    ACT_PASSWORD_VERIFY_OK = 0x8,
    ACT_EMAIL_ALL_OK = 0xF,
};
unsigned ActEmailCheck(const wchar_t email[], const wchar_t emailVerify[], const wchar_t password[],
                       const wchar_t passwordVerify[]);
// An address as an e-mail address ("*@*.*", 64 characters at most).
bool ActEmailValid(const wchar_t email[]);

// --- the account content list

// What the list knows of the account (from the login).
struct ActContentAccount {
    int territory;
    uint64_t flags1;
    uint64_t flags2;
    unsigned kind;
    unsigned (*itemCount)(unsigned itemType, void* user);
    void* user;
};
// One line: its text with a parameter of its kind.
enum : uint8_t {
    ACT_CONTENT_CHAPTER,   // param: the chapter whose title is nested
    ACT_CONTENT_TEXT,      // no parameter
    ACT_CONTENT_COUNT,     // count, then param: the item text nested
    ACT_CONTENT_TIME,      // param: seconds, as hours and minutes
    ACT_CONTENT_COUNT_SPAN,  // count, then param: seconds, in their largest unit
};
struct ActContentLine {
    uint32_t text;
    uint8_t kind;
    uint32_t param;
    uint32_t count;
};
struct ActContentLists {
    std::vector<ActContentLine> major;
    std::vector<ActContentLine> minor;
};
const uint64_t ACT_CONTENT_PLAY_TIME_FLAG = 0x4000000000000000ull;  // flag word 1: the account has play time
bool ActContentChinaBilling(unsigned kind);
// The lists as the page fills them on creation.
void ActContentBuild(const ActContentAccount& account, ActContentLists* lists);
// The play-time answer's lines (a record of any size; at most eight pairs).
// False when the record is refused or reports a failure.
bool ActContentAddPlayTime(const ActContentAccount& account, const void* record, unsigned bytes,
                           ActContentLists* lists);

// --- the choose-account dialog ("ChooseAccount"): the portal account's
// game accounts, sorted by name.
int ActDlgChooseAcctProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A list item; create parameter: a pointer to the account name.
int ActDlgChooseAcctItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_CHOOSE_CHILD_TEXT = 0,
    ACT_CHOOSE_CHILD_LIST = 1,  // a view whose page is the list
    ACT_CHOOSE_CHILD_CANCEL = 2,
    ACT_CHOOSE_CHILD_CHOOSE = 3,
};
const unsigned ACT_CHOOSE_NOTIFY_CHOSEN = 6;  // param: the name (const wchar_t*, the dialog's)
const unsigned ACT_CHOOSE_NOTIFY_CANCELLED = 7;
const unsigned ACT_CHOOSE_ITEM_NOTIFY_CHOOSE = 8;  // an item asks to be chosen (a double press)
const unsigned ACT_CHOOSE_ITEM_MSG_GET_NAME = 72;  // p1: capacity in characters, p2: wchar_t*

// --- the secondary-authentication dialog: the one-time code of a second
// factor. Create parameter: a pointer to the factor's kind (event 205).
int ActDlgSecondaryAuthProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_SECOND_CHILD_EXPLAIN = 0,
    ACT_SECOND_CHILD_LINK = 1,
    ACT_SECOND_CHILD_LABEL = 2,
    ACT_SECOND_CHILD_CODE = 3,
    ACT_SECOND_CHILD_REMEMBER = 4,
    ACT_SECOND_CHILD_SUBMIT = 5,
    ACT_SECOND_CHILD_CANCEL = 6,
};
const unsigned ACT_SECOND_CODE_CHARS = 8;
const unsigned ACT_SECOND_NOTIFY_DONE = 6;
// The code as the login library takes it: its digits as a number (false
// for an empty code or one with anything but digits).
bool ActSecondaryCodeValue(const wchar_t code[], uint32_t* value);

// --- the e-mail validation error dialog ("ValidationError"). Create
// parameter: a pointer to the login dialog's ActLoginDone (status 2 or 3).
int ActDlgValidationErrorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_VALIDATION_CHILD_TITLE = 0,
    ACT_VALIDATION_CHILD_CHANGE = 1,
    ACT_VALIDATION_CHILD_SEND = 2,
    ACT_VALIDATION_CHILD_CONTINUE = 3,
    ACT_VALIDATION_CHILD_CANCEL = 4,
    ACT_VALIDATION_CHILD_ERRORBOX = 5,
    ACT_VALIDATION_CHILD_WAIT = 6,
};
const unsigned ACT_VALIDATION_NOTIFY_CHANGE = 6;
const unsigned ACT_VALIDATION_NOTIFY_CANCEL = 7;
const unsigned ACT_VALIDATION_NOTIFY_CONTINUE = 8;
const unsigned ACT_VALIDATION_NOTIFY_SENT = 9;

// --- the change-of-e-mail dialog ("Rename", form "ActCtlChangeEmail")
int ActCtlChangeEmailProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_CHANGE_CHILD_TITLE = 0,
    ACT_CHANGE_CHILD_EMAIL1 = 1,
    ACT_CHANGE_CHILD_EMAIL2 = 2,
    ACT_CHANGE_CHILD_PASSWORD = 3,
    ACT_CHANGE_CHILD_EMAIL1_TEXT = 4,
    ACT_CHANGE_CHILD_EMAIL2_TEXT = 5,
    ACT_CHANGE_CHILD_PASSWORD_TEXT = 6,
    ACT_CHANGE_CHILD_SUBMIT = 7,
    ACT_CHANGE_CHILD_CANCEL = 8,
    ACT_CHANGE_CHILD_WAIT = 9,
    ACT_CHANGE_CHILD_BOX = 10,
};
const unsigned ACT_CHANGE_NOTIFY_CHANGED = 6;  // param: const NetCliChangeEmailResult*
const unsigned ACT_CHANGE_NOTIFY_CANCELLED = 7;
// Why a new address is refused before anything is sent: 0 none, else the
// box's text (1276 not an address, 317 the current one, 316 the
// confirmation differs).
unsigned ActChangeEmailRefusal(const wchar_t newAddress[], const wchar_t confirmation[], const wchar_t current[]);

// --- the address page ("Address", form "ActCrAddress") and the e-mail and
// password page ("Email", form "ActCrEmail") of the account screens
int ActCrAddressProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int ActCrEmailProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_ADDRESS_CHILD_FIRST = 1,
    ACT_ADDRESS_CHILD_LAST = 3,
    ACT_ADDRESS_CHILD_LINE1 = 6,
    ACT_ADDRESS_CHILD_LINE2 = 8,
    ACT_ADDRESS_CHILD_CITY = 10,
    ACT_ADDRESS_CHILD_POSTAL = 12,
    ACT_ADDRESS_CHILD_COUNTRY = 14,  // a drop list; item data: the country's index, or ACT_COUNTRY_NO_INDEX
    ACT_ADDRESS_CHILD_ERROR_IMG = 16,
    ACT_ADDRESS_CHILD_ERROR = 18,
};
const uint32_t ACT_COUNTRY_NO_INDEX = 0xFFFFFFFF;
enum : unsigned {
    ACT_EMAIL_CHILD_EMAIL = 3,
    ACT_EMAIL_CHILD_EMAIL_VERIFY = 5,
    ACT_EMAIL_CHILD_PASSWORD = 7,
    ACT_EMAIL_CHILD_PASSWORD_VERIFY = 9,
    ACT_EMAIL_CHILD_EMAIL_IMG = 11,  // 11-14: the checks' indicators, in check order
    ACT_EMAIL_CHILD_ERROR_EMAIL = 16,  // 16-19: their texts
};
const unsigned ACT_PAGE_MSG_GET = 70;      // p1: ActAddressRecord* or ActEmailRecord*
const unsigned ACT_PAGE_MSG_SET = 71;      // the address page: p1: const ActAddressRecord*
const unsigned ACT_PAGE_NOTIFY_COMPLETE = 6;
const unsigned ACT_PAGE_NOTIFY_INCOMPLETE = 7;

// --- the account content page ("ActEdContent"): what the account owns
int ActEdContentProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_CONTENT_CHILD_MAJOR_TEXT = 0,
    ACT_CONTENT_CHILD_MAJOR = 1,  // a view whose page is the list
    ACT_CONTENT_CHILD_MINOR_TEXT = 2,
    ACT_CONTENT_CHILD_MINOR = 3,
    ACT_CONTENT_CHILD_STORE = 5,
    ACT_CONTENT_CHILD_CHINA_BILLING = 6,
};
const unsigned ACT_CONTENT_NOTIFY_STORE = 6;
// A line's coded text (scratch text).
const wchar_t* ActContentLineText(const ActContentLine& line);

// --- the account edit screen: a menu of what the account web site changes,
// the content list, or the password reset
int ActEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned ACT_EDIT_STYLE_CONTENT = 0x4000;   // opens on the content list
const unsigned ACT_EDIT_STYLE_PASSWORD = 0x2000;  // opens on the password reset
const unsigned ACT_EDIT_STATES = 24;
enum : unsigned {
    ACT_EDIT_CHILD_BOTTOM_BAR = 3,
    ACT_EDIT_CHILD_NEXT = 10,
    ACT_EDIT_CHILD_RESET = 12,
    ACT_EDIT_CHILD_TITLE = 13,
    ACT_EDIT_CHILD_PASSWORD_RESET = 16,
    ACT_EDIT_CHILD_EXPLAIN = 17,
    ACT_EDIT_CHILD_ACCOUNT_NAME = 18,
    ACT_EDIT_CHILD_PASSWORD = 20,
    ACT_EDIT_CHILD_ADDRESS = 21,
    ACT_EDIT_CHILD_ORMIX = 23,
    ACT_EDIT_CHILD_CONTENT = 24,
    ACT_EDIT_CHILD_ERRORBOX = 28,
    ACT_EDIT_CHILD_MSGBOX = 29,
    ACT_EDIT_CHILD_WAIT = 30,  // + the request's cancel kind
};
const unsigned ACT_EDIT_NOTIFY_CLOSED = 6;
const unsigned ACT_EDIT_NOTIFY_STORE = 7;
const unsigned ACT_EDIT_MSG_GET_STATE = 72;  // p2: unsigned*, the state shown
// The state the screen opens in for its styles and the account's kind.
unsigned ActEditFirstState(unsigned styles, unsigned accountKind);
// The password-reset page: its address field (message 70 reads it, p1:
// wchar_t[ACT_EMAIL_CHARS]); it tells the screen whether the address typed
// is one (param 1) or not, and the reset waits for one.
const unsigned ACT_EDIT_WEB_NOTIFY_ADDRESS = 72;
enum : unsigned {
    ACT_EDIT_WEB_CHILD_TITLE = 0,
    ACT_EDIT_WEB_CHILD_ADDRESS = 1,
};

// --- the message of the day ("Motd"): the file's sections that apply to
// this client, the seasonal and weekly announcements, one collapsible entry
// each, the first open. The login frame's child 4.
int ActMotdProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_MOTD_CHILD_ANNOUNCE = 0,
    ACT_MOTD_CHILD_LIST = 1,  // a view whose page is the list of entries
};
// The entries a build lists, in order: the file's (a profile, or null) for
// the client's region and language, then the built-ins of the time.
struct ActMotdEntryRecord {
    std::wstring header;
    std::wstring body;
    uint32_t headerId;  // ACT_TEXT_NONE: the string
    uint32_t bodyId;
    bool first;  // the build's first entry: it starts open
};
std::vector<ActMotdEntryRecord> ActMotdEntries(HProfile file, int region, unsigned textLanguage, uint64_t utcFileTime,
                                               unsigned minutesSince2001);
// Whether a link of the file may be opened: http and https addresses only.
bool ActMotdLinkAllowed(const wchar_t url[]);
// The entry's frame procedure; create parameter: const ActMotdEntryRecord*.
int ActMotdEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    ACT_MOTD_ENTRY_CHILD_EXPAND = 0,
    ACT_MOTD_ENTRY_CHILD_HEADER = 1,
    ACT_MOTD_ENTRY_CHILD_BODY = 2,
};

// --- the account creation screen: the start page, the address page, the
// e-mail and password page, then the creation request (the address sent
// once the account exists)
int ActCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned ACT_CREATE_STATES = 10;
enum : unsigned {
    ACT_CREATE_CHILD_ADDRESS = 0,
    ACT_CREATE_CHILD_BOTTOM_BAR = 1,
    ACT_CREATE_CHILD_EMAIL = 5,
    ACT_CREATE_CHILD_CANCEL = 7,
    ACT_CREATE_CHILD_CREATE = 8,
    ACT_CREATE_CHILD_LOGIN = 9,
    ACT_CREATE_CHILD_NEXT = 11,
    ACT_CREATE_CHILD_PREV = 13,
    ACT_CREATE_CHILD_TITLE = 14,
    ACT_CREATE_CHILD_WAIT = 16,
    ACT_CREATE_CHILD_ERRORBOX = 18,
    ACT_CREATE_CHILD_MSGBOX = 19,
};
const unsigned ACT_CREATE_NOTIFY_CLOSED = 6;
const unsigned ACT_CREATE_MSG_GET_STATE = 72;  // p2: unsigned*, the state shown
// The start page; it raises 8 with 1 when its button asks for a new account.
int ActCreateLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned ACT_CREATE_LOGIN_NOTIFY_NEW = 8;
enum : unsigned {
    ACT_CREATE_LOGIN_CHILD_BORDER = 1,
    ACT_CREATE_LOGIN_CHILD_CREATE = 3,
    ACT_CREATE_LOGIN_CHILD_HEADER = 6,
};
