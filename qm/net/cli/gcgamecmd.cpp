// The game server's connection: the transfer that opens it with its
// preamble, the game-command channel, ping, goodbye and the close that
// leaves the last messages time to drain.
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/gr/grperf.h"
#include "net/msg/msgconn.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcauthmsg.h"
#include "qm/net/cli/gctrans.h"

namespace {

const uint32_t GAME_PREAMBLE_WORD = 0xC0500;
const unsigned GAME_PREAMBLE_BYTES = 64;
const unsigned GAME_CONNECT_KIND = 1;
const unsigned LEAVE_CLOSE_MS = 4000;
const unsigned PING_MAX_MS = 5000;  // longer pings are told, not kept
const unsigned FRAME_RATE_DEFAULT = 40;

enum : uint32_t {
    GAME_C_GOODBYE = 0x09,
    // The ids of the two directions are separate sets: 0x0B is the frame rate when sent and the
    // closing reason when received.
    GAME_C_FRAME_RATE = 0x0B,
    GAME_S_RESULT = 0x0A,
    GAME_S_REASON = 0x0B,
    GAME_S_RATE_REQUEST = 0x0C,
    GAME_S_PING = 0x0D,
    GAME_S_NOTICE = 0x0E,
};

// Game thread only.
struct GameState {
    // Set when a socket is accepted, before the handshake is done, and cleared only when that
    // socket is released. Code that needs a finished handshake has to look at ready instead.
    MsgConn* conn = nullptr;
    unsigned key = 0;
    unsigned transId = 0;  // the transfer under way
    unsigned error = 0;    // why the connection ended; the first reason wins
    bool ready = false;
    bool goodbye = false;  // the goodbye may still be sent
    bool closing = false;  // the leave's close is armed
    unsigned closeStartMs = 0;
    // Newest first. A zero entry marks the end of the samples for NetCliGetPing.
    uint32_t ping[NETCLI_PING_HISTORY] = {};
};

GameState& State() {
    static GameState s_state;
    return s_state;
}

void SetError(unsigned error) {
    GameState& st = State();
    if (!st.error)
        st.error = error;
}

// A usable address of a game server, as the authentication server gave it.
bool IsServerAddress(const NetAddress& address) {
    // The address is rebuilt from its three known fields and compared whole, so a stray nonzero
    // byte anywhere else makes it unusable, as does a zero address or another family.
    NetAddress check = {};
    check.family = address.family;
    check.addr = address.addr;
    check.port = address.port;
    return address.family == NET_ADDRESS_FAMILY_INET && address.addr && !memcmp(&check, &address, sizeof(check));
}

class CTransfer : public CNetCliTrans {
public:
    CTransfer(unsigned mapKind, unsigned value1, const NetAddress& server, unsigned value2, unsigned value3,
              unsigned value4)
        : CNetCliTrans(TRANS_TRANSFER, NETCLI_PROTOCOL_GAME, NETCLI_RESULT_TRANSFER, &m_result, sizeof(m_result)) {
        // The base class was given only the address of m_result, as members are constructed after
        // the base. Its contents may be filled only here.
        memset(&m_result, 0, sizeof(m_result));
        m_result.mapKind = mapKind;
        m_result.value1 = value1;
        m_result.serverAddress = server;
        m_result.value2 = value2;
        m_result.value3 = value3;
        m_result.value4 = value4;
    }

    // Waits for a transfer before it to let go of the connection.
    bool Connect() override {
        GameState& st = State();
        // The id is freed when a connect fails or the old socket is released, so a transfer
        // started during a leave waits until the old connection is gone.
        if (st.transId)
            return false;
        memset(st.ping, 0, sizeof(st.ping));
        // The layout is fixed: six 32-bit words fill bytes 0 to 23, the account's GUID starts at
        // 24, the character's at 40, and two more words at 56 and 60 end it at 64. All words are
        // little-endian.
        uint8_t preamble[GAME_PREAMBLE_BYTES] = {};
        LePut32(preamble, GAME_PREAMBLE_WORD);
        LePut32(preamble + 4, BuildGetNumber());
        LePut32(preamble + 8, ProductGetId());
        LePut32(preamble + 12, m_result.mapKind);
        LePut32(preamble + 16, m_result.value1);
        LePut32(preamble + 20, m_result.value2);
        uint8_t guid[NETCLI_GUID_BYTES];
        NetCliAccountGetGuid(guid);
        memcpy(preamble + 24, guid, NETCLI_GUID_BYTES);
        NetCliGetCurrentCharacter(nullptr, guid);
        memcpy(preamble + 40, guid, NETCLI_GUID_BYTES);
        LePut32(preamble + 56, m_result.value3);
        LePut32(preamble + 60, m_result.value4);
        ASSERT(!st.transId);
        st.transId = m_id;
        // The old reason must go, because NetCliGameProtocol refuses a new socket while an error
        // is set and SetError would not replace it.
        st.error = 0;
        if (!IsServerAddress(m_result.serverAddress)) {
            LogPrintf(LOG_WARNING, "NetCli: the game server's address is not one (family %u)",
                      m_result.serverAddress.family);
            st.error = NETCLI_ERROR_GAME_CONNECT;
            // No connection will be opened, so no event would free the id. It is freed here to let
            // the next transfer run.
            st.transId = 0;
            return true;
        }
        NetCliConnectGame(GAME_CONNECT_KIND, m_result.serverAddress, preamble, sizeof(preamble));
        return true;
    }
    // The key exchange is the request: its result completes the transfer.
    void Send(MsgConn*) override {}

private:
    NetCliTransferResult m_result;
};

int OnGameHandshake(uintptr_t, unsigned code) {
    GameState& st = State();
    // The waiting transfer gets the handshake's code, good or bad. On a nonzero code ready stays
    // false, so the later close posts no NETCLI_RESULT_GAME_CLOSED.
    if (CNetCliTrans* trans = NetCliTransFindWaiting(NETCLI_PROTOCOL_GAME, 0, st.transId))
        trans->Finish(code);
    if (code)
        return 0;
    MsgConnSetOption(st.conn, false);
    MsgConnSetQueue(st.conn, NetCliGetQueue());
    st.ready = true;
    st.goodbye = true;
    AgentSetConnection(st.conn);
    return 1;
}

int OnResult(const void* msg, uintptr_t) {
    NetCliTransOnResult(NETCLI_PROTOCOL_GAME, 0, msg);
    return 1;
}

int OnReason(const void* data, uintptr_t) {
    const MsgAuthValueNotice* msg = (const MsgAuthValueNotice*)data;
    LogPrintf(LOG_WARNING, "NetCli: the game server ends the connection (reason %u)", msg->value);
    // Stored before the close event arrives, so the server's reason wins over
    // NETCLI_ERROR_CONNECTION_LOST.
    SetError(msg->value);
    return 0;
}

int OnRateRequest(const void*, uintptr_t) {
    const uint32_t frames = GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_HISTORY);
    // Integer division: a counter of 16 gives 62. A counter of zero sends the default and avoids
    // dividing by zero.
    const MsgAuthValue msg = {GAME_C_FRAME_RATE, frames ? 1000 / frames : FRAME_RATE_DEFAULT};
    MsgConnSend(State().conn, sizeof(msg), &msg);
    return 1;
}

int OnPing(const void* data, uintptr_t) {
    const MsgAuthValueNotice* msg = (const MsgAuthValueNotice*)data;
    GameState& st = State();
    // A ping of 5000 still enters the history, while 5001 is only posted to the client.
    if (msg->value <= PING_MAX_MS) {
        // The samples move up one place and the oldest falls out. The ranges overlap, which is why
        // this is memmove.
        memmove(st.ping + 1, st.ping, sizeof(st.ping) - sizeof(st.ping[0]));
        st.ping[0] = msg->value;
    }
    const NetCliResultValue result = {0, msg->value};
    NetCliPostResult(NETCLI_RESULT_PING, &result, sizeof(result));
    return 1;
}

int OnNotice(const void* data, uintptr_t) {
    const MsgAuthNotice* msg = (const MsgAuthNotice*)data;
    NetCliPostNotice(msg->value1, msg->value2, msg->text1, msg->text2);
    return 1;
}

// Each array lists a message's id and then its fields in order. The handlers cast the received
// data to a struct, so a change here needs the same change in that struct.
const uint32_t V = FIELD_VALUE;
const uint32_t c09[] = {GAME_C_GOODBYE};
const uint32_t c0B[] = {GAME_C_FRAME_RATE, V};
const uint32_t s0A[] = {GAME_S_RESULT, V, V};
const uint32_t s0B[] = {GAME_S_REASON, V};
const uint32_t s0C[] = {GAME_S_RATE_REQUEST};
const uint32_t s0D[] = {GAME_S_PING, V};
const uint32_t s0E[] = {GAME_S_NOTICE, V, V, FieldString(256), FieldString(256)};

const MsgSendDef s_sends[] = {{c09, std::size(c09)}, {c0B, std::size(c0B)}};
const MsgRecvDef s_recvs[] = {
    {s0A, std::size(s0A), OnResult}, {s0B, std::size(s0B), OnReason}, {s0C, std::size(s0C), OnRateRequest},
    {s0D, std::size(s0D), OnPing},   {s0E, std::size(s0E), OnNotice},
};

}  // namespace

void NetCliGameStart() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_sends, std::size(s_sends), s_recvs, std::size(s_recvs));
}

void NetCliGameStop() {
    // The connection must have been released before the channel is unregistered and the state is
    // reset.
    ASSERT(!State().conn);
    MsgChannelUnregister(NETCLI_PROTOCOL_GAME, 0);
    State() = GameState();
}

void NetCliGameTick() {
    GameState& st = State();
    // The difference is unsigned, so it survives a wrap of the millisecond count: from 0xFFFFFF00
    // to 0xF00 is 4096, which is past the limit.
    if (st.closing && TimeGetMs() - st.closeStartMs >= LEAVE_CLOSE_MS) {
        // Cleared so that the close is requested once. The connection itself goes away later,
        // through the close and release events.
        st.closing = false;
        NetCliCancelConnects(NETCLI_PROTOCOL_GAME);
    }
}

// The state word marks the socket that carries the game connection: only
// one does, and a refused socket's events leave it alone.
int NetCliGameProtocol(unsigned code, IoSocket* socket, unsigned bytes, const void* data, uintptr_t* state) {
    GameState& st = State();
    switch (code) {
        case NETCLI_CONN_FAILED:
            SetError(NETCLI_ERROR_GAME_CONNECT);
            st.transId = 0;
            return 0;
        case NETCLI_CONN_CONNECTED: {
            // Left or failed meanwhile: this connection is not wanted any more.
            if (st.error || st.conn)
                return 0;
            const NetCliConnectNotice* notice = (const NetCliConnectNotice*)data;
            ASSERT(bytes == sizeof(*notice));
            st.conn = MsgConnOpen(socket, NETCLI_PROTOCOL_GAME, OnGameHandshake, MSG_GROUP_BYTES, NetCliGetGroup(),
                                  sizeof(notice->seed), notice->seed);
            if (!st.conn)
                return 0;
            st.key = notice->key;
            *state = 1;
            return 1;
        }
        case NETCLI_CONN_CLOSED:
            // Counts for the socket that carries the game, or when there is no game connection at
            // all. The end of a refused socket beside a living connection is ignored.
            if (*state || !st.conn) {
                SetError(NETCLI_ERROR_CONNECTION_LOST);
                // Before the handshake is done the transfer reports the outcome, so only an
                // established game posts this result.
                if (st.ready) {
                    const uint32_t error = st.error;
                    NetCliPostResult(NETCLI_RESULT_GAME_CLOSED, &error, sizeof(error));
                }
            }
            return 0;
        case NETCLI_CONN_RELEASED:
            if (*state) {
                // The connection object lives until the release, not just the close. The agent
                // code is then told to stop using it.
                MsgConnClose(st.conn, false, 0);
                st.conn = nullptr;
                st.ready = st.goodbye = st.closing = false;
                AgentSetConnection(nullptr);
                *state = 0;
            }
            // Also reached for a refused socket, so the key and the transfer id are kept if
            // another socket still carries the game.
            if (!st.conn) {
                st.key = 0;
                st.transId = 0;
            }
            return 0;
        case NETCLI_CONN_DATA: {
            static const uint32_t s_user[2] = {};
            return *state ? MsgConnRecv(st.conn, data, bytes, (uintptr_t)s_user) : 0;
        }
        default:
            ASSERT_SWITCH_UNREACHED(code);
    }
}

void NetCliTransferToGame(unsigned mapKind, unsigned value1, const NetAddress& server, unsigned value2,
                          unsigned value3, unsigned value4) {
    // Cancelling comes first, so that the new transfer is not caught by it.
    NetCliTransCancel(NETCLI_CANCEL_LEAVE_GAME);
    NetCliTransAdd(new CTransfer(mapKind, value1, server, value2, value3, value4));
}

MsgConn* NetCliGetGameConn() {
    return State().conn;
}

// The reason outlives the connection and can be read until the next transfer connects or the
// client stops.
unsigned NetCliGetGameError() {
    return State().error;
}

void NetCliDisconnectGame() {
    GameState& st = State();
    // Set before anything else, so the close that follows is recorded as cancelled and not as a
    // lost connection.
    SetError(NETCLI_ERROR_CANCELLED);
    // The flag is set by a successful handshake and cleared here, so the goodbye goes out once per
    // connection, and only when messages can be sent. The flush pushes it out before the close.
    if (st.goodbye) {
        st.goodbye = false;
        const uint32_t goodbye = GAME_C_GOODBYE;
        MsgConnSend(st.conn, sizeof(goodbye), &goodbye);
        MsgConnFlush(st.conn);
    }
    // Without a connection there is nothing to drain and pending attempts are cancelled at once.
    // Otherwise NetCliGameTick closes it later: a leave at 10000 ms closes on the first tick from
    // 14000 ms on.
    if (!st.conn) {
        NetCliCancelConnects(NETCLI_PROTOCOL_GAME);
    } else if (!st.closing) {
        // Armed once, so calling this again during the wait does not extend the delay.
        st.closing = true;
        st.closeStartMs = TimeGetMs();
    }
}

void NetCliGetPing(unsigned* last, unsigned* average) {
    const GameState& st = State();
    unsigned count = 0, sum = 0;
    // Stops at the first zero, so unused entries do not lower the average. A history of 120, 80,
    // 100, 0 gives 120 as the last ping and 300 / 3 = 100 as the average; an empty one gives 0 for
    // both.
    while (count < NETCLI_PING_HISTORY && st.ping[count])
        sum += st.ping[count++];
    if (last)
        *last = st.ping[0];
    if (average)
        *average = count ? sum / count : 0;
}
