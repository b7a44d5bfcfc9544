// What the parts of the network client share about the authentication and
// game connections, the account and the login library.
#pragma once

#include <cstdint>

#include "qm/net/cli/netcli.h"
#include "qm/net/cli/netcliapi.h"

struct MsgAuthLoginData;
struct MsgAuthCharacter;

// --- the authentication connection

void NetCliAuthStart(HArchive archive);
void NetCliAuthStop();
// Sends the keep-alive when due.
void NetCliAuthTick();
int NetCliAuthProtocol(unsigned code, IoSocket* socket, unsigned bytes, const void* data, uintptr_t* state);
// 0 with the active connection's key; -1 while one waits for its hello;
// otherwise the connection state's error (26 or 58).
int NetCliGetAuthConn(unsigned* key);
MsgConn* NetCliGetAuthMsgConn();  // the active connection's, or null
uint32_t NetCliGetAuthChallenge();
bool NetCliAuthIsLoggedIn();  // the active connection's logged-in flag
// The login's new server choice: the active connection goes, with its keep-alive.
void NetCliAuthDropActive();
void NetCliSendLogout(unsigned value);
void NetCliFreeStoredMessages();
// Posts a server notice: two values and two texts of 512-character fields.
void NetCliPostNotice(uint32_t value1, uint32_t value2, const wchar_t text1[], const wchar_t text2[]);

// --- the store

void NetCliSetStoreKey(const uint8_t modulus[], unsigned modulusBytes, uint32_t exponent);

// --- the game connection

void NetCliGameStart();
void NetCliGameStop();
// Ends a leave whose 4 seconds are up.
void NetCliGameTick();
int NetCliGameProtocol(unsigned code, IoSocket* socket, unsigned bytes, const void* data, uintptr_t* state);

// --- the account (filled by the login's replies)

void NetCliAccountClear();
void NetCliAccountPutCharacter(const MsgAuthCharacter& msg);
void NetCliAccountSetData(unsigned bytes, const void* data);
void NetCliAccountSetLoginType(unsigned type);
void NetCliAccountSetFlags(const uint8_t featureWord1[8], const uint8_t featureWord2[8], unsigned listBytes,
                           const uint8_t list[]);
void NetCliAccountFree();
NetCliCharacter* NetCliAccountFindOrAddCharacter(const wchar_t name[]);
bool NetCliAccountDataEquals(unsigned bytes, const void* data);
void NetCliAccountSetDataStatus(int status);
void NetCliAccountSetName(const wchar_t name[]);  // lower-cased
// Null name: none; null GUID: zero.
void NetCliAccountSetCurrent(const wchar_t name[], const uint8_t guid[NETCLI_GUID_BYTES]);
bool NetCliAccountIsCurrent(const wchar_t name[]);
// The current character's new name; its GUID stays.
void NetCliAccountRenameCurrent(const wchar_t name[]);
void NetCliAccountGetGuid(uint8_t guid[NETCLI_GUID_BYTES]);
// Makes the login transaction from the login library's user id and token.
void NetCliLoginStart(const uint8_t userId[16], const uint8_t token[16]);
// The account name typed at login, lower-cased.
const wchar_t* NetCliAccountGetName();

// --- the login library

struct NetCliPortalConfig {
    const wchar_t* option;  // the "portal" option: the login server's address; null or empty: none
    HArchive archive;       // holds the library's file; null: the default archive
    const wchar_t* folder;  // where the library is written; null: the program's folder
};
// True when the library is loaded and started; *cannotInstall when it could
// not be written for lack of rights.
bool NetCliPortalInit(const NetCliPortalConfig& config, bool* cannotInstall);
void NetCliPortalCleanup();
void NetCliPortalUnload();
bool NetCliPortalIsLoaded();
// Starts the library's login; the password is wiped once the library has it.
void NetCliPortalLogin(const wchar_t accountName[], wchar_t password[], unsigned language);
// Null: the library's own choice of game account.
void NetCliPortalRequestToken(const wchar_t gameAccount[]);
void NetCliPortalListAccounts();
void NetCliPortalGetUserId(uint8_t userId[16]);
void NetCliPortalCancelLogin();
// The library's notification, on its own thread: posted to the client's context.
void NetCliPortalNotify(unsigned code, uintptr_t param, const struct PortalNotifyRecord* record);
// ... and handled there.
void NetCliPortalOnNotify(const void* data, unsigned bytes);
// Wipes the tokens of notifications that will not be handled (at shutdown).
void NetCliPortalWipeTokens();
