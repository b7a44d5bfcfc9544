// The network client: its connections to the authentication and game
// servers, the socket and lookup notifications turned into network events on
// the client's event context, and the per-frame flush of the send queue.
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeaddr.h"
#include "base/rtl/exe/file.h"
#include "net/msg/msgconn.h"

class IoSocket;

const unsigned NETCLI_PROTOCOL_GAME = 0;
const unsigned NETCLI_PROTOCOL_AUTH = 3;

// Codes of the network event (event 35); results for the UI start at 10.
enum : unsigned {
    NETCLI_EVENT_PORTAL = 3,          // the login library's notification, from its thread
    NETCLI_EVENT_CONNECT_FAILED = 4,  // data: the protocol (32-bit)
    NETCLI_EVENT_CONNECTED = 5,       // data: NetCliConnectNotice
    NETCLI_EVENT_CLOSED = 6,          // source: the connection key
    NETCLI_EVENT_RELEASE = 7,         // source: the connection key
    NETCLI_EVENT_DATA = 8,            // source: the connection key; data: the bytes
    NETCLI_EVENT_LOOKUP_DONE = 9,
    NETCLI_EVENT_FIRST_RESULT = 10,
};

// Codes a protocol handler receives.
enum : unsigned {
    NETCLI_CONN_FAILED = 0,
    NETCLI_CONN_CONNECTED = 1,  // data: NetCliConnectNotice
    NETCLI_CONN_CLOSED = 2,
    NETCLI_CONN_RELEASED = 3,
    NETCLI_CONN_DATA = 4,
};

// What the socket thread knew when the connection stood.
struct NetCliConnectNotice {
    IoSocket* socket;
    NetAddress address;
    uint32_t protocol;
    uint32_t key;
    uint32_t kind;
    uint8_t seed[MSG_KEY_BYTES];  // the message connection's seed
};
#if !defined(_WIN64)
static_assert(sizeof(NetCliConnectNotice) == 60);
#endif

// A protocol's handler, on the client's context; returning 0 to codes 1 and 4
// disconnects the socket. state is the connection's word for the protocol
// (null for code 0).
using FNetCliProtocol = int (*)(unsigned code, IoSocket* socket, unsigned bytes, const void* data,
                                uintptr_t* state);

// Posts a network event to the client's context from any thread; false when refused.
using FNetCliPost = bool (*)(uintptr_t context, unsigned source, unsigned code, const void* data, unsigned bytes);

struct NetCliConfig {
    unsigned port = 0;           // the servers' port
    // The key-exchange group the servers answer to (MSG_GROUP_BYTES): a
    // deployment setting, handed to every message connection.
    const uint8_t* group = nullptr;
    // Null: the event system. The active event context becomes the client's,
    // and the client handles its network events there (the posted events of
    // its codes), from start until shutdown, which runs on that context.
    // Tests give a post of their own and hand the events to NetCliOnNetEvent.
    FNetCliPost post = nullptr;
    uintptr_t context = 0;  // with a post of the test's: handed to it
    const wchar_t* authHost = nullptr;  // null: "Auth", the product id and the base domain
    HArchive archive = nullptr;         // keeps the last authentication server (the default archive); null: none
    bool fqdn = true;                   // built names end in a dot
    unsigned shutdownWaitMs = 10000;    // how long shutdown waits for socket and lookup operations
    // The store's public key, a deployment setting: n little-endian and e.
    // Without a usable one a purchase fails and sends nothing.
    const uint8_t* storeKey = nullptr;
    unsigned storeKeyBytes = 0;
    uint32_t storeKeyExponent = 0;
    // The login library comes from the archive above (none without one). The
    // option "portal" names its login server; it is written to portalFolder
    // (null: the program's folder). A library that cannot be written there
    // for lack of rights fails the start.
    const wchar_t* portal = nullptr;
    const wchar_t* portalFolder = nullptr;
};

// False when the login library could not be installed for lack of rights.
bool NetCliInit(const NetCliConfig& config);
void NetCliShutdown();
// Flushes the send queue when due, with the game server's interval; one past
// a second is bounded to a second with a log line.
void NetCliTick(unsigned intervalMs);
MsgQueue* NetCliGetQueue();
// The group block for MsgConnOpen.
const uint8_t* NetCliGetGroup();

// The authentication and game protocols register their handlers here.
void NetCliSetProtocolHandler(unsigned protocol, FNetCliProtocol handler);
// The handler of the network event on the client's context: true when the
// code is the client's. Payloads that do not fit their code are refused with
// a log line. In a playback the connections have no socket.
bool NetCliOnNetEvent(unsigned code, unsigned source, const void* data, unsigned bytes);

// A literal authentication server (option "authsrv"); false when it does not parse.
bool NetCliSetAuthServer(const wchar_t address[]);
// Returns whether the server choice was reset.
bool NetCliConnectAuth(unsigned nameIndex, const NetAddress* preferred);
// Nothing in a playback: its connections come from the record.
void NetCliConnectGame(unsigned kind, const NetAddress& address, const void* initialBytes, unsigned byteCount);
// The authentication server that answered last, kept in the archive; a
// record older than 12 hours is not returned.
void NetCliCacheAuthServer(const NetAddress& addr);
bool NetCliGetCachedAuthServer(NetAddress* addr);
// -1 while a lookup or an attempt is under way, 58 with addresses known, else 26.
int NetCliGetAuthState();
void NetCliCancelConnects(unsigned protocol);
