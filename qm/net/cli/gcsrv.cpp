// Network events on the client's context and the table of server connections.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/net/cli/gcint.h"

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
    FNetCliProtocol handlers[NETCLI_PROTOCOL_AUTH + 1] = {};
};

// Only the client's context touches it.
ServerTable& Table() {
    static ServerTable s_table;
    return s_table;
}

FNetCliProtocol Handler(unsigned protocol) {
    switch (protocol) {
        case NETCLI_PROTOCOL_AUTH:
        case NETCLI_PROTOCOL_GAME:
            return Table().handlers[protocol];
        default:
            ASSERT_SWITCH_UNREACHED(protocol);
    }
}

ServerConn* Find(unsigned key) {
    return Table().conns.Find(THashKeyVal<uint32_t>(key), HashDword(key));
}

void Release(ServerConn* conn) {
    if (conn->handler)
        conn->handler(NETCLI_CONN_RELEASED, conn->socket, 0, nullptr, &conn->state);
    if (conn->rec)
        NetCliRecRelease(conn->rec);
    Table().conns.Unlink(conn);
    delete conn;
}

}  // namespace

void NetCliSetProtocolHandler(unsigned protocol, FNetCliProtocol handler) {
    Handler(protocol);  // checks the protocol
    Table().handlers[protocol] = handler;
}

bool NetCliOnNetEvent(unsigned code, unsigned source, const void* data, unsigned bytes) {
    switch (code) {
        case NETCLI_EVENT_CONNECT_FAILED: {
            ASSERT(bytes == sizeof(uint32_t));
            uint32_t protocol;
            memcpy(&protocol, data, sizeof(protocol));
            if (FNetCliProtocol handler = Handler(protocol))
                handler(NETCLI_CONN_FAILED, nullptr, 0, nullptr, nullptr);
            break;
        }
        case NETCLI_EVENT_CONNECTED: {
            ASSERT(bytes == sizeof(NetCliConnectNotice));
            NetCliConnectNotice notice;
            memcpy(&notice, data, sizeof(notice));
            // The socket thread took a reference for the event; the server
            // connection takes it over. None: shutdown dropped it.
            NetCliConnectRec* rec = NetCliRecTakeNotice(notice.key);
            if (!rec) {
                LogPrintf(LOG_WARNING, "NetCli: connected event for connection %u, which is gone", notice.key);
                break;
            }
            ServerConn* conn = new ServerConn;
            conn->SetValue(notice.key);
            conn->socket = notice.socket;
            conn->rec = rec;
            conn->handler = Handler(notice.protocol);
            conn->state = 0;
            Table().conns.Insert(conn, HashDword(notice.key));
            if (!conn->handler || !conn->handler(NETCLI_CONN_CONNECTED, conn->socket, sizeof(notice), &notice,
                                                 &conn->state))
                SocketDisconnect(conn->socket, true);
            break;
        }
        case NETCLI_EVENT_CLOSED:
            if (ServerConn* conn = Find(source)) {
                if (conn->handler)
                    conn->handler(NETCLI_CONN_CLOSED, conn->socket, 0, nullptr, &conn->state);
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
                    SocketDisconnect(conn->socket, true);
            }
            break;
        case NETCLI_EVENT_LOOKUP_DONE:
            break;
        default:
            return false;
    }
    return true;
}

void NetCliServerReleaseAll() {
    while (ServerConn* conn = Table().conns.Head())
        Release(conn);
}
