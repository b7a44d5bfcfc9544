// Network events on the client's context and the table of server connections.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcint.h"
#include "qm/net/cli/gctrans.h"

namespace {

struct ServerConn : THashKeyVal<uint32_t> {
    THashLink link;
    IoSocket* socket;
    NetCliConnectRec* rec;
    FNetCliProtocol handler;
    uintptr_t state;
};

#if !defined(_WIN64)
static_assert(sizeof(ServerConn) == 40);
#endif

struct ServerTable {
    HASHTABLE_DECLARE(ServerConn, THashKeyVal<uint32_t>, link) conns;
    // The client's own protocols; tests may put theirs in place.
    FNetCliProtocol handlers[NETCLI_PROTOCOL_AUTH + 1] = {NetCliGameProtocol, nullptr, nullptr, NetCliAuthProtocol};
};

// Only the client's context touches it.
ServerTable& Table() {
    static ServerTable s_table;
    return s_table;
}

bool IsProtocol(unsigned protocol) {
    return protocol == NETCLI_PROTOCOL_AUTH || protocol == NETCLI_PROTOCOL_GAME;
}

ServerConn* Find(unsigned key) {
    return Table().conns.Find(THashKeyVal<uint32_t>(key), HashDword(key));
}

void Disconnect(ServerConn* conn) {
    if (conn->socket)
        SocketDisconnect(conn->socket, true);
}

void Release(ServerConn* conn) {
    if (conn->handler)
        conn->handler(NETCLI_CONN_RELEASED, conn->socket, 0, nullptr, &conn->state);
    if (conn->rec)
        NetCliRecRelease(conn->rec);
    Table().conns.Unlink(conn);
    delete conn;
}

// Network events come from the client's own threads, or from a record file
// that a playback replays: every payload is checked, and none is trusted for
// a pointer.
void Refuse(unsigned code, unsigned source, unsigned bytes, const char why[]) {
    LogPrintf(LOG_WARNING, "NetCli: network event %u (source %u, %u bytes) refused: %s", code, source, bytes, why);
}

void OnConnected(unsigned source, const void* data, unsigned bytes) {
    NetCliConnectNotice notice;
    if (bytes != sizeof(notice))
        return Refuse(NETCLI_EVENT_CONNECTED, source, bytes, "size");
    memcpy(&notice, data, sizeof(notice));
    if (!IsProtocol(notice.protocol))
        return Refuse(NETCLI_EVENT_CONNECTED, source, bytes, "protocol");
    if (Find(notice.key))
        return Refuse(NETCLI_EVENT_CONNECTED, source, bytes, "key in use");
    // The socket is the one its connect record holds. A playback has none:
    // its connections only replay what the servers said then.
    notice.socket = nullptr;
    NetCliConnectRec* rec = nullptr;
    if (!EventContextIsPlayback()) {
        // The socket thread took a reference for the event; the server
        // connection takes it over. None: shutdown dropped it.
        if (!(rec = NetCliRecTakeNotice(notice.key))) {
            LogPrintf(LOG_WARNING, "NetCli: connected event for connection %u, which is gone", notice.key);
            return;
        }
        notice.socket = rec->socket;
    }
    ServerConn* conn = new ServerConn;
    conn->SetValue(notice.key);
    conn->socket = notice.socket;
    conn->rec = rec;
    conn->handler = Table().handlers[notice.protocol];
    conn->state = 0;
    Table().conns.Insert(conn, HashDword(notice.key));
    if (!conn->handler || !conn->handler(NETCLI_CONN_CONNECTED, conn->socket, sizeof(notice), &notice, &conn->state))
        Disconnect(conn);
}

}  // namespace

void NetCliSetProtocolHandler(unsigned protocol, FNetCliProtocol handler) {
    if (!IsProtocol(protocol))
        ASSERT_SWITCH_UNREACHED(protocol);
    Table().handlers[protocol] = handler;
}

bool NetCliOnNetEvent(unsigned code, unsigned source, const void* data, unsigned bytes) {
    switch (code) {
        case NETCLI_EVENT_CONNECT_FAILED: {
            uint32_t protocol;
            if (bytes != sizeof(protocol)) {
                Refuse(code, source, bytes, "size");
                break;
            }
            memcpy(&protocol, data, sizeof(protocol));
            if (!IsProtocol(protocol))
                Refuse(code, source, bytes, "protocol");
            else if (FNetCliProtocol handler = Table().handlers[protocol])
                handler(NETCLI_CONN_FAILED, nullptr, 0, nullptr, nullptr);
            break;
        }
        case NETCLI_EVENT_CONNECTED:
            OnConnected(source, data, bytes);
            break;
        case NETCLI_EVENT_CLOSED:
            if (ServerConn* conn = Find(source)) {
                if (conn->handler)
                    conn->handler(NETCLI_CONN_CLOSED, conn->socket, 0, nullptr, &conn->state);
                CCritSectLock lock(&NetCliGetState().lock);
                NetCliPost(source, NETCLI_EVENT_RELEASE, nullptr, 0);
            }
            break;
        case NETCLI_EVENT_RELEASE:
            if (ServerConn* conn = Find(source))
                Release(conn);
            break;
        case NETCLI_EVENT_DATA:
            if (ServerConn* conn = Find(source)) {
                if (!conn->handler || !conn->handler(NETCLI_CONN_DATA, conn->socket, bytes, data, &conn->state))
                    Disconnect(conn);
            }
            break;
        case NETCLI_EVENT_LOOKUP_DONE:
            break;
        case NETCLI_EVENT_PORTAL:
            NetCliPortalOnNotify(data, bytes);
            break;
        default:
            return false;
    }
    // Transactions waiting for a connection, or on one that went, move on.
    NetCliTransRun();
    return true;
}

void NetCliServerReleaseAll() {
    while (ServerConn* conn = Table().conns.Head())
        Release(conn);
}
