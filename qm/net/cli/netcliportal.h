// The login library's interface: a DLL of the publisher's account portal
// that logs the player in, lists the game accounts tied to the portal
// account and hands out a one-time game token. The client looks its entry
// points up by name; they use the C calling convention. Notifications may
// come on the library's own thread.
#pragma once

#include <cstdint>

const unsigned PORTAL_NAME_CHARS = 64;
const unsigned PORTAL_TOKEN_BYTES = 16;
const unsigned PORTAL_USER_ID_BYTES = 16;
const unsigned PORTAL_DEFAULT_PORT = 6112;
const unsigned PORTAL_SERVER_PORT = 6600;  // default port of a named login server
const unsigned PORTAL_PRODUCT_ID = 1;

// The file the library is written to beside the program.
#define PORTAL_DLL_NAME L"VaVavedIvuvod.dll"
// Its archive file.
const unsigned PORTAL_DLL_FILE_ID = 376457;

enum : unsigned {
    PORTAL_NOTIFY_LOGIN = 0,        // the portal login finished
    PORTAL_NOTIFY_SECONDARY = 1,    // the second authentication step finished; value
    PORTAL_NOTIFY_TOKEN = 2,        // the game token; token
    PORTAL_NOTIFY_ACCOUNTS = 4,     // the game accounts; count and names
    PORTAL_NOTIFY_MIGRATE = 5,
    PORTAL_NOTIFY_IGNORED = 6,
    PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK = 16,
};

struct PortalNotifyRecord {
    uint16_t error;  // 0 = success
    uint16_t reserved;
    uint32_t value;
    uint32_t count;
    const wchar_t (*names)[PORTAL_NAME_CHARS];  // count names, valid during the call
    uint8_t token[PORTAL_TOKEN_BYTES];
};

// The account chooser's record.
struct PortalAccountList {
    uint32_t count;
    const wchar_t (*names)[PORTAL_NAME_CHARS];
};

using FPortalNotify = void (*)(unsigned code, uintptr_t param, const PortalNotifyRecord* record);

extern "C" {
using FPortalInitialize = int (*)(unsigned port);
using FPortalInitializeWithParams = int (*)(unsigned productId, unsigned zero, const wchar_t server[], unsigned port,
                                            const wchar_t productCode[]);
using FPortalStartCleanup = void (*)();
using FPortalDestroy = void (*)();
using FPortalRegisterNotify = void (*)(FPortalNotify notify, uintptr_t param);
using FPortalLogin = int (*)(const wchar_t accountName[], const wchar_t password[], const char language[]);
using FPortalLoginSecondaryAuth = int (*)(unsigned value1, unsigned value2);
using FPortalGetUserId = void (*)(uint8_t userId[PORTAL_USER_ID_BYTES]);
using FPortalListGameAccounts = int (*)(const wchar_t productCode[]);
// The game account chosen by the player, or null for the library's own choice.
using FPortalRequestGameToken = int (*)(const wchar_t productCode[], const wchar_t gameAccount[]);
using FPortalCancelLogin = void (*)();
using FPortalGetGameAccountList = int (*)(PortalAccountList* out);
}
