// The network client's services for the user interface: login through the
// login library, the account and its characters, friends, districts, the
// store, and the way into a game server.
//
// Requests are queued as transactions that run one at a time against the
// authentication server. Each ends in exactly one network event (event 35)
// whose code is listed below and whose payload begins with a 32-bit error
// word (0 = success). Other results arrive unasked: the server's notices.
// Everything here runs on the client's context (the game thread).
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeaddr.h"

struct MsgConn;

// Result codes of the network event.
enum : unsigned {
    NETCLI_RESULT_SERVER_VALUE = 10,        // NetCliResultValue: the hello's value
    NETCLI_RESULT_CREATE_ACCOUNT = 13,      // error
    NETCLI_RESULT_LOGIN = 14,               // NetCliLoginResult
    NETCLI_RESULT_LOGIN_TYPE = 15,          // NetCliResultValue
    NETCLI_RESULT_CHANGE_EMAIL = 16,        // NetCliChangeEmailResult
    NETCLI_RESULT_VALIDATION_MAIL = 17,     // error
    NETCLI_RESULT_CHECK_EMAIL = 18,         // NetCliNameResult: the address sent
    NETCLI_RESULT_CHANGE_PASSWORD = 19,     // NetCliNameResult: the account name
    NETCLI_RESULT_ACCOUNT_DATA = 21,        // error
    NETCLI_RESULT_SET_ADDRESS = 23,         // error
    NETCLI_RESULT_GET_ADDRESS = 24,         // NetCliAddressResult
    NETCLI_RESULT_ACCOUNT_CONTENT = 25,     // NetCliContentResult
    NETCLI_RESULT_ACCOUNT_FLAGS = 26,       // error: the feature words and the account list changed
    NETCLI_RESULT_DISTRICT_COUNTS = 27,     // NetCliDistrictResult
    NETCLI_RESULT_REQUEST_GAME = 29,        // NetCliGameRequestResult
    NETCLI_RESULT_TRANSFER = 30,            // NetCliTransferResult
    NETCLI_RESULT_GAME_CLOSED = 31,         // error: the game error
    NETCLI_RESULT_DELETE_CHARACTER = 33,    // NetCliCharNameResult
    NETCLI_RESULT_SELECT_CHARACTER = 35,    // NetCliSelectResult
    NETCLI_RESULT_CHARACTER_SUMMARY = 36,   // NetCliSummaryResult
    NETCLI_RESULT_RENAME = 37,              // NetCliRenameResult
    NETCLI_RESULT_FRIEND = 38,              // NetCliFriendResult
    NETCLI_RESULT_FRIEND_ALIAS = 39,        // NetCliAliasResult
    NETCLI_RESULT_PLAYER_NOTICE = 40,       // NetCliPlayerNotice
    NETCLI_RESULT_PLAYER_NOTICE2 = 41,      // NetCliPlayerNotice
    NETCLI_RESULT_LOGIN_STATE = 43,         // uint32_t: 1 when logged in with a character
    NETCLI_RESULT_FRIEND_NOTICE = 44,       // NetCliFriendNotice
    NETCLI_RESULT_TEXT = 45,                // NetCliTextNotice, cut after the text's terminator
    NETCLI_RESULT_SERVER_NOTICE = 46,       // NetCliServerNotice
    NETCLI_RESULT_STORED_MESSAGE = 48,      // the entry's GUID (16 bytes)
    NETCLI_RESULT_STORED_COUNT = 50,        // uint32_t: entries in the stored-message list
    NETCLI_RESULT_SERVER_DATA = 51,         // error (0)
    NETCLI_RESULT_STORE = 55,               // error, or NetCliResultValue
    NETCLI_RESULT_STORE_TABLE = 56,         // NetCliStoreTableResult
    NETCLI_RESULT_PURCHASE = 59,            // NetCliPriceResult
    NETCLI_RESULT_STORE_QUOTE = 60,         // NetCliQuoteResult
    NETCLI_RESULT_STORE_2D = 62,            // error
    NETCLI_RESULT_PING = 162,               // NetCliResultValue: the ping
    NETCLI_RESULT_STORE_34 = 190,           // NetCliStoreInfoResult
    NETCLI_RESULT_MATRIX_CARD = 191,        // error: 0 when the matrix card's answer was accepted
    NETCLI_RESULT_REQUEST_35 = 193,         // NetCliResultValue: the purchase offer's flags
    NETCLI_RESULT_STORE_33 = 201,           // NetCliPriceResult
    NETCLI_RESULT_RENAME_PAID = 203,        // NetCliRenameResult
    NETCLI_RESULT_SECONDARY_AUTH = 205,     // NetCliResultValue
};

// Error words.
enum : unsigned {
    NETCLI_ERROR_NONE = 0,
    NETCLI_ERROR_CANCELLED = 1,
    NETCLI_ERROR_GAME_CONNECT = 5,       // the game server could not be reached
    NETCLI_ERROR_CONNECTION_LOST = 7,    // before the reply, or the connection changed
    NETCLI_ERROR_STORE_TABLE_FULL = 10,  // more than NETCLI_STORE_ENTRIES entries arrived
    NETCLI_ERROR_NO_AUTH_SERVER = 26,
    NETCLI_ERROR_AUTH_UNREACHABLE = 58,
    NETCLI_ERROR_STORE_KEY = 240,        // no usable store key in the settings: nothing was sent
    // Login failures beside the login library's own codes (its 42 arrives as 242).
    NETCLI_ERROR_PORTAL_42 = 242,
    NETCLI_ERROR_PORTAL_NOTIFY = 243,    // a notification the client does not handle
    NETCLI_ERROR_NO_GAME_ACCOUNT = 244,
    NETCLI_ERROR_TOO_MANY_ACCOUNTS = 245,
    NETCLI_ERROR_MATRIX_CELLS = 246,     // the server asked for matrix-card cells off the card
    NETCLI_ERROR_NO_PORTAL = 248,        // the login library is not loaded
    NETCLI_ERROR_NO_GAME_ACCOUNT_ERR = 249,
};

const unsigned NETCLI_NAME_CHARS = 20;
const unsigned NETCLI_ACCOUNT_CHARS = 64;
const unsigned NETCLI_PASSWORD_CHARS = 101;
const unsigned NETCLI_GUID_BYTES = 16;
const unsigned NETCLI_SUMMARY_BYTES = 64;
const unsigned NETCLI_ACCOUNT_DATA_BYTES = 2048;
const unsigned NETCLI_STORE_ITEMS = 128;
const unsigned NETCLI_STORE_ENTRIES = 128;
const unsigned NETCLI_DISTRICTS = 11;
const unsigned NETCLI_PING_HISTORY = 10;
const unsigned NETCLI_TEXT_CHARS = 256;
const int NETCLI_TERRITORY_CURRENT = -3;
const unsigned NETCLI_ACCOUNT_ITEM_SLOTS = 1;  // account list type: extra character slots
const unsigned NETCLI_CHARACTER_SLOTS_BASE = 2;  // the character slots every account has
// The most slots the client keeps (the stored slot order holds a position
// in a signed byte); a login's character list is held to the account's.
const unsigned NETCLI_CHARACTER_SLOTS_MAX = 127;
// The matrix card the login may ask about: three cells of a 9 x 9 card, by index.
const unsigned NETCLI_MATRIX_CELLS = 3;
const unsigned NETCLI_MATRIX_CARD_CELLS = 81;

// Account data status beside 0 (known) and an upload's error.
const int NET_PENDING = -1;

struct NetCliResultValue {
    uint32_t error;
    uint32_t value;
};

// Code 14. Fields no reply filled are zero. From the login library's
// notifications it carries the error and a copy of the library's record.
struct NetCliLoginResult {
    uint32_t error;
    wchar_t accountName[NETCLI_ACCOUNT_CHARS];
    wchar_t characterName[NETCLI_NAME_CHARS];
    wchar_t secondName[NETCLI_NAME_CHARS];
    NetAddress serverAddress;
    uint32_t territory;
    uint8_t unused1[8];
    uint32_t loginType;
    uint32_t loginValue2;  // the login data's second value
    uint32_t accountKind;
    uint8_t accountGuid[NETCLI_GUID_BYTES];
    uint8_t characterGuid[NETCLI_GUID_BYTES];
    uint8_t unused2[4];
    uint64_t featureWord1;
    uint64_t featureWord2;
    uint32_t loginByte;   // the login data's one-byte value
    uint32_t loginValue;  // the login data's last value
    uint32_t replyValues[2];  // reply 0x1B's two values
    uint32_t extraPresent;
    uint8_t extra[12];  // NETCLI_MATRIX_CELLS little-endian indices, each below NETCLI_MATRIX_CARD_CELLS
};
static_assert(sizeof(NetCliLoginResult) == 344);

struct NetCliChangeEmailResult {
    uint32_t error;
    wchar_t accountName[NETCLI_ACCOUNT_CHARS];
    wchar_t newName[NETCLI_ACCOUNT_CHARS];
};
static_assert(sizeof(NetCliChangeEmailResult) == 260);

struct NetCliNameResult {
    uint32_t error;
    wchar_t name[NETCLI_ACCOUNT_CHARS];
};
static_assert(sizeof(NetCliNameResult) == 132);

// The seven address strings of an account, in their order.
const unsigned NETCLI_ADDRESS_FIELDS = 7;
extern const unsigned NETCLI_ADDRESS_FIELD_CHARS[NETCLI_ADDRESS_FIELDS];  // 28, 28, 32, 32, 12, 28, 28
struct NetCliAddress {
    wchar_t field1[28];
    wchar_t field2[28];
    wchar_t field3[32];
    wchar_t field4[32];
    wchar_t field5[12];
    wchar_t field6[28];
    wchar_t field7[28];
};
static_assert(sizeof(NetCliAddress) == 376);

struct NetCliAddressResult {
    uint32_t error;
    NetCliAddress address;
};
static_assert(sizeof(NetCliAddressResult) == 380);

struct NetCliContentResult {
    uint32_t error;
    uint32_t value;
    uint32_t pairCount;
    uint32_t pairs[8][2];
};
static_assert(sizeof(NetCliContentResult) == 76);

struct NetCliDistrictResult {
    uint32_t error;
    uint32_t mapKind;
    uint32_t map;
    uint32_t language;
    uint32_t total;
    uint32_t counts[NETCLI_DISTRICTS];
};
static_assert(sizeof(NetCliDistrictResult) == 64);

struct NetCliGameRequestResult {
    uint32_t error;
    uint32_t mapKind;  // this and value1 become the reply's first two values
    uint32_t value1;
    uint32_t value2;
    int32_t territory;
    uint32_t value3;
    uint8_t characterGuid[NETCLI_GUID_BYTES];
    uint8_t districtData[16];
    NetAddress serverAddress;
    uint32_t replyValue;
};
static_assert(sizeof(NetCliGameRequestResult) == 84);

struct NetCliTransferResult {
    uint32_t error;
    uint32_t mapKind;
    uint32_t value1;
    NetAddress serverAddress;
    uint32_t value2;
    uint32_t value3;
    uint32_t value4;
};
static_assert(sizeof(NetCliTransferResult) == 48);

struct NetCliCharNameResult {
    uint32_t error;
    wchar_t name[NETCLI_NAME_CHARS];
};
static_assert(sizeof(NetCliCharNameResult) == 44);

struct NetCliSelectResult {
    uint32_t error;
    wchar_t name[NETCLI_NAME_CHARS];
    uint8_t guid[NETCLI_GUID_BYTES];
    NetAddress serverAddress;
    uint32_t value;
};
static_assert(sizeof(NetCliSelectResult) == 88);

struct NetCliSummaryResult {
    uint32_t error;
    uint32_t summaryBytes;
    wchar_t name[NETCLI_NAME_CHARS];
    uint8_t summary[NETCLI_SUMMARY_BYTES];
};
static_assert(sizeof(NetCliSummaryResult) == 112);

struct NetCliRenameResult {
    uint32_t error;
    wchar_t newName[NETCLI_NAME_CHARS];
    wchar_t oldName[NETCLI_NAME_CHARS];
};
static_assert(sizeof(NetCliRenameResult) == 84);

struct NetCliFriendResult {
    uint32_t error;
    uint32_t operation;
    uint8_t guid[NETCLI_GUID_BYTES];
    wchar_t characterName[NETCLI_NAME_CHARS];
    wchar_t friendName[NETCLI_NAME_CHARS];
};
static_assert(sizeof(NetCliFriendResult) == 104);

struct NetCliAliasResult {
    uint32_t error;
    uint8_t guid[NETCLI_GUID_BYTES];
    wchar_t name[NETCLI_NAME_CHARS];
};
static_assert(sizeof(NetCliAliasResult) == 60);

struct NetCliPlayerNotice {
    uint32_t value;
    uint32_t value16;
    uint32_t byte1;
    uint32_t byte2;
    wchar_t name[NETCLI_NAME_CHARS];
};
static_assert(sizeof(NetCliPlayerNotice) == 56);

struct NetCliFriendNotice {
    uint32_t value;
    uint8_t guid[NETCLI_GUID_BYTES];
    wchar_t name1[NETCLI_NAME_CHARS];
    wchar_t name2[NETCLI_NAME_CHARS];
};
static_assert(sizeof(NetCliFriendNotice) == 100);

struct NetCliTextNotice {
    uint32_t value;
    wchar_t name[NETCLI_NAME_CHARS];
    wchar_t text[NETCLI_TEXT_CHARS];
};

struct NetCliServerNotice {
    uint32_t value1;
    uint32_t value2;
    wchar_t text1[512];
    wchar_t text2[512];
};
static_assert(sizeof(NetCliServerNotice) == 2056);

struct NetCliStoreEntry {
    uint32_t value;
    uint8_t data1[16];
    uint8_t data2[16];
    uint8_t data3[16];
    wchar_t name[16];
};
static_assert(sizeof(NetCliStoreEntry) == 84);

struct NetCliStoreTableResult {
    uint32_t error;
    uint32_t value1;
    uint32_t value2;
    uint32_t count;
    NetCliStoreEntry entries[NETCLI_STORE_ENTRIES];
};
static_assert(sizeof(NetCliStoreTableResult) == 10768);

// Prices of a purchase or a quote: the server's last five values read as
// floats, the third negated.
struct NetCliPriceResult {
    uint32_t error;
    uint32_t value;  // reply 0x1C
    uint32_t value1;
    uint32_t value2;  // not for quotes
    float amounts[5];
};
static_assert(sizeof(NetCliPriceResult) == 36);

struct NetCliQuoteResult {
    NetCliPriceResult price;
    uint32_t count;
    uint32_t productIds[16];
    uint32_t counts[16];
};
static_assert(sizeof(NetCliQuoteResult) == 168);

struct NetCliStoreInfoResult {
    uint32_t error;
    uint32_t value;
    float amount;
    wchar_t text1[4];
    wchar_t text2[20];
    wchar_t text3[16];
};
static_assert(sizeof(NetCliStoreInfoResult) == 92);

// An entry of the account's character list.
struct NetCliCharacter {
    uint32_t deleted;  // 0 for a usable character, else the deletion mark
    uint32_t summaryBytes;
    uint8_t guid[NETCLI_GUID_BYTES];
    wchar_t name[NETCLI_NAME_CHARS];
    uint8_t summary[NETCLI_SUMMARY_BYTES];
    uint32_t value;
};
static_assert(sizeof(NetCliCharacter) == 132);

const uint32_t NETCLI_DELETION_MARK = 3600;

// A message the server stored for the player.
struct NetCliStoredMessage {
    uint8_t guid[NETCLI_GUID_BYTES];
    uint32_t value;
    wchar_t name1[NETCLI_NAME_CHARS];
    wchar_t name2[NETCLI_NAME_CHARS];
    uint64_t time;  // file time
    wchar_t text[NETCLI_TEXT_CHARS];
};
static_assert(sizeof(NetCliStoredMessage) == 624);

// --- the authentication server's side of the connection

unsigned NetCliGetServerValue(int* status);
// 0 once the server's data block (local file 10) ended this run; NET_PENDING before.
int NetCliGetServerDataStatus();
void NetCliSetLanguage(unsigned language);  // 0 to 10; others are ignored
unsigned NetCliGetLanguage();
void NetCliSetOnlineStatus(unsigned status);
void NetCliForwardText(const wchar_t text[]);
// The version of the end-user agreement the player accepted (its low 8 bits).
void NetCliSendAccountByte(unsigned value);
void NetCliGetMachineId(uint8_t guid[NETCLI_GUID_BYTES]);
bool NetCliGetStoredMessage(const uint8_t guid[NETCLI_GUID_BYTES], NetCliStoredMessage* out);

// --- transactions

// Marks every pending transaction whose type shares a bit of mask's high
// half, or whose kind is mask's low half, cancelled (error 1); bit 29 also
// leaves the game server. A login in the login library is cancelled with it
// when mask takes kind 1.
void NetCliCancel(unsigned mask);
const unsigned NETCLI_CANCEL_ALL = 0xFFFFFFFF;
const unsigned NETCLI_CANCEL_KEEP_GAME = 0xDFFFFFFF;
const unsigned NETCLI_CANCEL_GAME_ENTRY = 0x40000000;
const unsigned NETCLI_CANCEL_LEAVE_GAME = 0x60000000;
// The kinds of the requests a screen cancels alone.
const unsigned NETCLI_CANCEL_LOGIN = 0x01;
const unsigned NETCLI_CANCEL_DELETE_CHARACTER = 0x0C;
const unsigned NETCLI_CANCEL_SELECT_CHARACTER = 0x11;
const unsigned NETCLI_CANCEL_RENAME = 0x13;
const unsigned NETCLI_CANCEL_RENAME_PAID = 0x26;
const unsigned NETCLI_CANCEL_CHANGE_EMAIL = 0x02;
const unsigned NETCLI_CANCEL_VALIDATION_MAIL = 0x03;
const unsigned NETCLI_CANCEL_CHECK_EMAIL = 0x04;  // the password reset
const unsigned NETCLI_CANCEL_ACCOUNT_CONTENT = 0x0B;
const unsigned NETCLI_CANCEL_CREATE_ACCOUNT = 0x28;

// --- login and logout

// Null account name or password: a new game token for the library's stored
// login. Null character name: the current one, and the online status 1 after
// the login when the server names none either. The password is cleared once
// the library has it.
void NetCliLogin(const wchar_t accountName[], const wchar_t password[], const wchar_t characterName[],
                 const wchar_t secondName[]);
void NetCliLogout();
bool NetCliIsLoggedIn();
// The account chooser: the library's list, and the chosen game account.
struct NetCliGameAccountList {
    uint32_t count;
    const wchar_t (*names)[NETCLI_ACCOUNT_CHARS];
};
bool NetCliPortalGetAccountList(NetCliGameAccountList* out);
void NetCliSetGameAccount(const wchar_t name[]);
void NetCliPortalSecondaryAuth(unsigned value1, unsigned value2);
// The codes of the matrix card's cells the login asked for, in their order;
// a longer answer is cut. The server's verdict comes as result 191.
const unsigned NETCLI_MATRIX_ANSWER_CHARS = 10;
void NetCliSendMatrixCardAnswer(const wchar_t answer[]);

// --- account

// A new account of that e-mail address (lower-cased); the password goes
// only as the credential hash of the two.
void NetCliCreateAccount(const wchar_t email[], const wchar_t password[]);
void NetCliChangeEmail(const wchar_t newName[], const wchar_t password[]);
void NetCliChangePassword(const wchar_t oldPassword[], const wchar_t newPassword[]);
void NetCliResendValidationMail();
void NetCliCheckEmail(const wchar_t address[]);
void NetCliGetAccountAddress();
void NetCliSetAccountAddress(const NetCliAddress& address);
void NetCliGetAccountContent();
// 1 when sent or unchanged; 0 while the login has not delivered the stored blob.
int NetCliSetAccountData(unsigned bytes, const void* data);
// The stored blob (status must not be NET_PENDING); returns its size.
unsigned NetCliGetAccountData(void* out, unsigned outBytes);
int NetCliGetAccountDataStatus();

unsigned NetCliGetAccountKind();
int NetCliGetAccountTerritory();
int NetCliGetCurrentTerritory();
void NetCliSetCurrentTerritory(int territory);  // NETCLI_TERRITORY_CURRENT leaves it
uint64_t NetCliGetAccountFlags(bool saved);
uint64_t NetCliGetAccountFlags2(bool saved);
unsigned NetCliGetAccountItemCount(unsigned type);
unsigned NetCliGetLoginValue();
void NetCliIncLoginValue();
void NetCliGetAccountName(wchar_t out[], unsigned chars);
unsigned NetCliGetLoginType();
float NetCliGetServerCpu();
void NetCliSetServerCpu(float load);
void NetCliGetCurrentCharacter(wchar_t name[NETCLI_NAME_CHARS], uint8_t guid[NETCLI_GUID_BYTES]);

// --- characters

bool NetCliGetCharacterByIndex(unsigned index, NetCliCharacter* out);
// Null name: the current character. False (out zeroed) when there is none.
bool NetCliGetCharacter(const wchar_t name[], NetCliCharacter* out);
void NetCliSelectCharacter(const wchar_t name[]);
void NetCliDeleteCharacter(const wchar_t name[]);
void NetCliRenameCharacter(const wchar_t oldName[], const wchar_t newName[]);
void NetCliRenameCharacterPaid(const wchar_t oldName[], const wchar_t newName[]);
void NetCliUpdateCharacterSummary(const wchar_t name[], const uint8_t guid[NETCLI_GUID_BYTES], unsigned bytes,
                                  const void* summary);

// --- friends

void NetCliFriendAdd(const wchar_t characterName[], const wchar_t friendName[], unsigned operation);
void NetCliFriendAddById(const uint8_t guid[NETCLI_GUID_BYTES], const wchar_t name[], unsigned operation);
void NetCliFriendSetAlias(const uint8_t guid[NETCLI_GUID_BYTES], const wchar_t name[]);

// --- districts and game entry

void NetCliRequestDistrictCounts(unsigned mapKind, unsigned map, unsigned language);
struct NetCliGameRequest {
    int mapKind;
    uint32_t value1;
    uint32_t value2;
    int territory;  // NETCLI_TERRITORY_CURRENT: the current territory
    const wchar_t* characterName;
    const uint8_t* characterGuid;  // 16 bytes
    const uint8_t* districtData;    // 16 bytes
    uint32_t value3;
};
void NetCliRequestGame(const NetCliGameRequest& request);
void NetCliRequestGameDefault();
void NetCliTransferToGame(unsigned mapKind, unsigned value1, const NetAddress& server, unsigned value2,
                          unsigned value3, unsigned value4);
MsgConn* NetCliGetGameConn();
unsigned NetCliGetGameError();
void NetCliDisconnectGame();
void NetCliGetPing(unsigned* last, unsigned* average);

// --- store

void NetCliStoreRequest1D(unsigned value);
void NetCliStoreRequest27();
void NetCliStoreRequest30();
struct NetCliStoreForm {
    uint32_t values[5];
    const wchar_t* strings[16];  // of 64, 16, 256, 32, 28, 28, 32, 32, 28, 4, 32, 4, 28, 12, 20, 64 characters
};
void NetCliStoreRequest1F(const NetCliStoreForm& form);
void NetCliStoreRequest24(const wchar_t text64[], const wchar_t text16[]);
struct NetCliPurchase {
    unsigned count;  // at most NETCLI_STORE_ITEMS
    const uint32_t* productIds;
    const uint32_t* counts;
    uint32_t values[5];
    const wchar_t* cardNumber;    // at most 31 characters; only inside the encrypted block
    const wchar_t* securityCode;  // at most 5 characters; likewise
    // Of 64, 64, 28, 4, 4, 12, 8, 32, 28, 64, 64, 10 characters; the sixth is
    // a date ("m/d/yyyy" becomes "mm/dd/yy").
    const wchar_t* billing[12];
};
void NetCliStorePurchase(const NetCliPurchase& purchase);
void NetCliStoreRequest33(unsigned value1, unsigned value2, unsigned value3, const wchar_t text18[]);
void NetCliStoreRequest34(unsigned value1, unsigned value2);
void NetCliStoreRequest2B(unsigned count, const uint32_t productIds[], const uint32_t counts[]);
void NetCliStoreRequest2D();
void NetCliRequest35();
