// The network client over real loopback sockets, against the stand-in server;
// network events go through a queue that the test thread runs, as the event
// system's context would.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "net/msg/msgchannel.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/tests/loopback.h"
#include "qm/net/cli/tests/netevents.h"
#include "tools/standin/siserver.h"

namespace {

const unsigned TEST_PROTOCOL = 0x51;
const uint32_t MSG_HELLO = 1;     // client to server
const uint32_t MSG_S_HELLO = 0x10;  // server to client

struct Hello {
    uint32_t id;
    uint32_t value;
};

const uint32_t s_hello[] = {MSG_HELLO, MsgField(MSG_FIELD_DWORD, 0, 0)};
const uint32_t s_serverHello[] = {MSG_S_HELLO, MsgField(MSG_FIELD_DWORD, 0, 0)};

// What the test's protocol handler saw (data aside).
struct Seen {
    std::vector<unsigned> codes[NETCLI_PROTOCOL_AUTH + 1];
    std::vector<uint32_t> hellos;
    bool ready = false;
    MsgConn* conn = nullptr;
} s_seen;

int OnHello(const void* msg, uintptr_t) {
    Hello hello;
    memcpy(&hello, msg, sizeof(hello));
    s_seen.hellos.push_back(hello.value);
    return 1;
}

const MsgSendDef s_sendDefs[] = {{s_hello, 2}};
const MsgRecvDef s_recvDefs[] = {{s_serverHello, 2, OnHello}};

int OnHandshake(uintptr_t, unsigned code) {
    s_seen.ready = code == 0;
    return 1;
}

int Protocol(unsigned protocol, unsigned code, IoSocket* socket, unsigned bytes, const void* data,
             uintptr_t* state) {
    if (code != NETCLI_CONN_DATA)
        s_seen.codes[protocol].push_back(code);
    switch (code) {
        case NETCLI_CONN_CONNECTED: {
            const NetCliConnectNotice* notice = (const NetCliConnectNotice*)data;
            EXPECT_EQ(bytes, sizeof(*notice));
            MsgConn* mc = MsgConnOpen(socket, TEST_PROTOCOL, OnHandshake, MSG_GROUP_BYTES, NetCliGetGroup(),
                                      sizeof(notice->seed), notice->seed);
            MsgConnSetQueue(mc, NetCliGetQueue());
            *state = (uintptr_t)mc;
            s_seen.conn = mc;
            return mc != nullptr;
        }
        case NETCLI_CONN_DATA:
            return MsgConnRecv((MsgConn*)*state, data, bytes, 0);
        case NETCLI_CONN_RELEASED:
            if (*state)
                MsgConnClose((MsgConn*)*state, false, 0);
            if (s_seen.conn == (MsgConn*)*state)
                s_seen.conn = nullptr;
            return 1;
        default:
            return 1;
    }
}

int AuthProtocol(unsigned code, IoSocket* socket, unsigned bytes, const void* data, uintptr_t* state) {
    return Protocol(NETCLI_PROTOCOL_AUTH, code, socket, bytes, data, state);
}
int GameProtocol(unsigned code, IoSocket* socket, unsigned bytes, const void* data, uintptr_t* state) {
    return Protocol(NETCLI_PROTOCOL_GAME, code, socket, bytes, data, state);
}

standin::Defs SendDefs() {
    standin::Defs defs;
    defs.Add(s_hello, 2);
    return defs;
}
standin::Defs RecvDefs() {
    standin::Defs defs;
    defs.Add(s_serverHello, 2);
    return defs;
}

class NetCli : public testing::Test {
protected:
    static void SetUpTestSuite() {
        W9xInstall();
        MsgChannelRegister(TEST_PROTOCOL, 0, s_sendDefs, 1, s_recvDefs, 1);
        NetCliSetProtocolHandler(NETCLI_PROTOCOL_AUTH, AuthProtocol);
        NetCliSetProtocolHandler(NETCLI_PROTOCOL_GAME, GameProtocol);
    }
    void SetUp() override {
        s_seen = Seen();
        s_events.clear();
        s_posted.clear();
        m_log = LogQueueCreate(0);
    }
    void TearDown() override {
        if (m_started)
            NetCliShutdown();
        LogQueueDestroy(m_log);
    }
    void Start(unsigned port, const wchar_t* authHost = nullptr, unsigned shutdownWaitMs = GENEROUS_MS,
               HArchive archive = nullptr) {
        NetCliConfig config;
        config.archive = archive;
        config.port = port;
        config.post = Post;
        config.group = standin::GroupBlock();
        config.authHost = authHost;
        config.shutdownWaitMs = shutdownWaitMs;
        ASSERT_TRUE(NetCliInit(config));
        m_started = true;
    }
    void Stop() {
        NetCliShutdown();
        m_started = false;
    }
    unsigned LogCount(const char* text) { return LogLinesWith(m_log, text); }

    LogQueue* m_log = nullptr;
    bool m_started = false;
};

std::wstring Literal(unsigned port) {
    return L"127.0.0.1:" + std::to_wstring(port);
}

}  // namespace

TEST_F(NetCli, LiteralServerHandshakeMessagesAndTicks) {
    standin::Defs sends = SendDefs(), receives = RecvDefs();
    standin::Server server(sends, receives);
    ASSERT_TRUE(NetCliSetAuthServer(Literal(server.Port()).c_str()));
    Start(server.Port(), L"localhost");  // a literal server needs no lookup
    EXPECT_EQ(NetCliGetAuthState(), -1);
    ASSERT_TRUE(RunUntil([] { return s_seen.ready; }));
    standin::Conn* conn = server.WaitConn(GENEROUS_MS);
    ASSERT_TRUE(conn);
    // The authentication preamble: 00 04 0c 00, the build, the product, 4.
    const std::vector<uint8_t> preamble = conn->Preamble();
    ASSERT_EQ(preamble.size(), 16u);
    EXPECT_EQ(LeGet32(preamble.data()), 0xC0400u);
    EXPECT_EQ(LeGet32(preamble.data() + 4), BuildGetNumber());
    EXPECT_EQ(LeGet32(preamble.data() + 8), 1u);
    EXPECT_EQ(LeGet32(preamble.data() + 12), 4u);
    EXPECT_EQ(s_seen.codes[NETCLI_PROTOCOL_AUTH], std::vector<unsigned>{NETCLI_CONN_CONNECTED});
    const std::vector<unsigned> posted = Posted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), NETCLI_EVENT_LOOKUP_DONE), 0);

    // A send waits in the queue for a tick; the tick writes it.
    const Hello hello = {MSG_HELLO, 42};
    MsgConnSend(s_seen.conn, sizeof(hello), &hello);
    EXPECT_LT(MsgQueueGetTimeToFlush(NetCliGetQueue()), 1.0f);
    standin::Message msg;
    bool arrived = false;
    ASSERT_TRUE(RunUntil([&] { return arrived = conn->WaitMessage(&msg, 0); }));
    EXPECT_EQ(msg.id, MSG_HELLO);
    EXPECT_EQ(LeGet32(msg.memory.data() + 4), 42u);

    const Hello back = {MSG_S_HELLO, 7};
    conn->Send(&back, sizeof(back));
    ASSERT_TRUE(RunUntil([] { return !s_seen.hellos.empty(); }));
    EXPECT_EQ(s_seen.hellos, std::vector<uint32_t>{7});

    Stop();
    EXPECT_TRUE(conn->WaitClosed(GENEROUS_MS));
    EXPECT_EQ(LogCount("gave up"), 0u);
}

// The game server's pacing of the send queue at its bounds: a second is kept;
// longer intervals, and negative ones (arriving as intervals of 2^31 ms and
// more, which would never come due), are bounded to a second with one log
// line per value.
TEST_F(NetCli, SendQueueIntervalsPastASecondAreBounded) {
    standin::Defs sends = SendDefs(), receives = RecvDefs();
    standin::Server server(sends, receives);
    ASSERT_TRUE(NetCliSetAuthServer(Literal(server.Port()).c_str()));
    Start(server.Port());
    ASSERT_TRUE(RunUntil([] { return s_seen.ready; }));
    const struct {
        unsigned intervalMs;
        const char* line;  // null: kept as it is
    } cases[] = {
        {1000, nullptr},
        {1001, "send queue interval of 1001 ms bounded to 1000 ms"},
        {0x7FFFFFFF, "send queue interval of 2147483647 ms bounded to 1000 ms"},
        {0x80000000, "send queue interval of -2147483648 ms bounded to 1000 ms"},
        {0xFFFFFFFF, "send queue interval of -1 ms bounded to 1000 ms"},
    };
    const Hello hello = {MSG_HELLO, 42};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intervalMs);
        // A flush now, then a send that waits for the next one.
        MsgConnSend(s_seen.conn, sizeof(hello), &hello);
        NetCliTick(0);
        NetCliTick(c.intervalMs);
        NetCliTick(c.intervalMs);
        MsgConnSend(s_seen.conn, sizeof(hello), &hello);
        EXPECT_LE(MsgQueueGetTimeToFlush(NetCliGetQueue()), 1.0f);
        EXPECT_EQ(LogCount(c.line ? c.line : "send queue interval of"), c.line ? 1u : 0u);
    }
}

// Without a literal server the name is looked up first.
TEST_F(NetCli, NameLookupThenConnect) {
    standin::Defs sends = SendDefs(), receives = RecvDefs();
    standin::Server server(sends, receives);
    Start(server.Port(), L"localhost");
    ASSERT_TRUE(RunUntil([] { return s_seen.ready; }));
    const std::vector<unsigned> posted = Posted();
    EXPECT_NE(std::find(posted.begin(), posted.end(), NETCLI_EVENT_LOOKUP_DONE), posted.end());
    ASSERT_TRUE(server.WaitConn(GENEROUS_MS));
}

// The server ends the connection: closed, then released, in that order.
TEST_F(NetCli, ServerCloseReleasesTheConnection) {
    standin::Defs sends = SendDefs(), receives = RecvDefs();
    standin::Server server(sends, receives);
    ASSERT_TRUE(NetCliSetAuthServer(Literal(server.Port()).c_str()));
    Start(server.Port());
    ASSERT_TRUE(RunUntil([] { return s_seen.ready; }));
    standin::Conn* conn = server.WaitConn(GENEROUS_MS);
    ASSERT_TRUE(conn);
    conn->Close();
    ASSERT_TRUE(RunUntil([] { return s_seen.codes[NETCLI_PROTOCOL_AUTH].size() == 3; }));
    EXPECT_EQ(s_seen.codes[NETCLI_PROTOCOL_AUTH],
              (std::vector<unsigned>{NETCLI_CONN_CONNECTED, NETCLI_CONN_CLOSED, NETCLI_CONN_RELEASED}));
    EXPECT_EQ(NetCliGetAuthState(), 58);  // no attempt under way, a server known
}

// Hostile bytes from the server: the connection is dropped, the client lives on.
TEST_F(NetCli, HostileServerIsDisconnected) {
    standin::Defs sends = SendDefs(), receives = RecvDefs();
    standin::Server server(sends, receives);
    ASSERT_TRUE(NetCliSetAuthServer(Literal(server.Port()).c_str()));
    Start(server.Port());
    ASSERT_TRUE(RunUntil([] { return s_seen.ready; }));
    standin::Conn* conn = server.WaitConn(GENEROUS_MS);
    ASSERT_TRUE(conn);
    const uint8_t unknown[] = {0x99, 0x01};
    conn->SendCipher(unknown, sizeof(unknown));
    ASSERT_TRUE(RunUntil([] { return s_seen.codes[NETCLI_PROTOCOL_AUTH].size() == 3; }));
    EXPECT_TRUE(conn->WaitClosed(GENEROUS_MS));
    EXPECT_EQ(LogCount("unknown message id"), 1u);
}

// A game connection: its own preamble, its own handler, the same exchange.
TEST_F(NetCli, GameServerConnection) {
    standin::Defs sends = SendDefs(), receives = RecvDefs();
    standin::Server server(sends, receives);
    CRefusingPort noAuth;
    ASSERT_TRUE(NetCliSetAuthServer(Literal(noAuth.Port()).c_str()));
    Start(server.Port());
    NetAddress addr;
    ASSERT_TRUE(AddrFromString(&addr, L"127.0.0.1", 1));
    uint8_t preamble[standin::PREAMBLE_GAME_BYTES] = {};
    LePut32(preamble, standin::PREAMBLE_GAME);
    NetCliConnectGame(1, addr, preamble, sizeof(preamble));
    ASSERT_TRUE(RunUntil([] { return s_seen.ready; }));
    EXPECT_EQ(s_seen.codes[NETCLI_PROTOCOL_GAME], std::vector<unsigned>{NETCLI_CONN_CONNECTED});
    standin::Conn* conn = server.WaitConn(GENEROUS_MS);
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->Protocol(), NETCLI_PROTOCOL_GAME);
    EXPECT_EQ(conn->Preamble().size(), sizeof(preamble));
}

TEST_F(NetCli, RefusedGameServerIsTriedThreeTimes) {
    CRefusingPort refusing;
    Start(refusing.Port());
    NetAddress addr;
    ASSERT_TRUE(AddrFromString(&addr, L"127.0.0.1", 1));
    uint8_t preamble[64] = {0x00, 0x05, 0x0c, 0x00};
    NetCliConnectGame(1, addr, preamble, sizeof(preamble));
    ASSERT_TRUE(RunUntil([] { return !s_seen.codes[NETCLI_PROTOCOL_GAME].empty(); }));
    EXPECT_EQ(s_seen.codes[NETCLI_PROTOCOL_GAME], std::vector<unsigned>{NETCLI_CONN_FAILED});
    EXPECT_EQ(LogCount("Retrying game server connection"), 2u);
}

TEST_F(NetCli, RefusedAuthServerFailsAtOnce) {
    CRefusingPort refusing;
    ASSERT_TRUE(NetCliSetAuthServer(Literal(refusing.Port()).c_str()));
    Start(refusing.Port());
    ASSERT_TRUE(RunUntil([] { return !s_seen.codes[NETCLI_PROTOCOL_AUTH].empty(); }));
    EXPECT_EQ(s_seen.codes[NETCLI_PROTOCOL_AUTH], std::vector<unsigned>{NETCLI_CONN_FAILED});
    EXPECT_EQ(LogCount("Retrying"), 0u);
    EXPECT_FALSE(NetCliSetAuthServer(L"not an address"));
}

// A socket thread that is stuck keeps its operation outstanding: shutdown
// waits only so long, says so, and the late notification posts nothing.
TEST_F(NetCli, ShutdownGivesUpOnAStuckSocketThread) {
    standin::Defs sends = SendDefs(), receives = RecvDefs();
    standin::Server server(sends, receives);
    ASSERT_TRUE(NetCliSetAuthServer(Literal(server.Port()).c_str()));
    Start(server.Port(), nullptr, 200);
    ASSERT_TRUE(RunUntil([] { return s_seen.ready; }));

    // Another connection whose notification holds the socket thread.
    static HANDLE s_entered, s_release;
    s_entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto blocker = [](IoSocket*, unsigned code, void*, uintptr_t*) -> bool {
        if (code == SOCKET_NOTIFY_CONNECTED) {
            SetEvent(s_entered);
            WaitForSingleObject(s_release, GENEROUS_MS);
            return false;
        }
        return true;
    };
    NetAddress addr;
    ASSERT_TRUE(AddrFromString(&addr, Literal(server.Port()).c_str(), 0));
    unsigned socketId = 0;
    ASSERT_EQ(SocketConnect(&socketId, addr, blocker, 0), 0u);
    ASSERT_EQ(WaitForSingleObject(s_entered, GENEROUS_MS), WAIT_OBJECT_0);

    const size_t postedBefore = Posted().size();
    Stop();
    EXPECT_EQ(LogCount("shutdown gave up on 1 socket and 0 lookup operations"), 1u);
    SetEvent(s_release);
    // The stuck thread goes on to the client's disconnect, which posts nothing now.
    ASSERT_TRUE(RunUntil([] { return NetCliGetAuthState() != -1; }));
    EXPECT_EQ(Posted().size(), postedBefore);
    CloseHandle(s_entered);
    CloseHandle(s_release);
}

// Shutdown while the "connected" event still waits for the client's context:
// the socket is closed through its connect record, and shutdown has nothing
// to wait for.
TEST_F(NetCli, ShutdownClosesAConnectionWhoseEventIsStillQueued) {
    CSilentPort server;
    ASSERT_TRUE(NetCliSetAuthServer(Literal(server.Port()).c_str()));
    Start(server.Port(), nullptr, 2000);
    ASSERT_TRUE(WaitPosted(NETCLI_EVENT_CONNECTED));
    Stop();
    EXPECT_EQ(LogCount("gave up"), 0u);
    EXPECT_TRUE(server.WaitClosed(GENEROUS_MS));
    EXPECT_NE(NetCliGetAuthState(), -1);  // no attempt left under way
    // Handled late, the event finds nothing to take over.
    ASSERT_TRUE(RunUntil([] {
        std::lock_guard<std::mutex> lock(s_lock);
        return s_events.empty();
    }));
    EXPECT_TRUE(s_seen.codes[NETCLI_PROTOCOL_AUTH].empty());
    EXPECT_EQ(LogCount("which is gone"), 1u);
}

// The last authentication server is kept in the archive for 12 hours.
TEST_F(NetCli, CachedAuthServer) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"qm_netcli_" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    DeleteFileW(path.c_str());
    unsigned error = 0;
    HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(archive);
    CRefusingPort refusing;
    ASSERT_TRUE(NetCliSetAuthServer(Literal(refusing.Port()).c_str()));

    Start(refusing.Port(), nullptr, GENEROUS_MS, archive);
    NetAddress cached;
    EXPECT_FALSE(NetCliGetCachedAuthServer(&cached));
    NetAddress addr;
    ASSERT_TRUE(AddrFromString(&addr, L"10.1.2.3:6113", 6112));
    NetCliCacheAuthServer(addr);
    ASSERT_TRUE(NetCliGetCachedAuthServer(&cached));
    EXPECT_EQ(memcmp(&cached, &addr, sizeof(addr)), 0);
    Stop();

    // Stale and short records are not used. The fresh record is a few seconds
    // younger than the limit: the clock may tick between writing and reading.
    struct Case {
        unsigned age;
        unsigned bytes;
        bool used;
    } cases[] = {{43195, 28, true}, {43200, 28, false}, {0, 27, false}};
    for (const Case& c : cases) {
        HFile file = FileOpen(archive, 2, 2, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        uint8_t record[28] = {2, 0, 0x17, 0xe1, 10, 1, 2, 3};
        LePut32(record + 24, TimeGetSeconds() - c.age);
        EXPECT_TRUE(FileWrite(file, record, c.bytes));
        HandleClose(HandleToRec(file));
        ASSERT_TRUE(NetCliSetAuthServer(Literal(refusing.Port()).c_str()));
        Start(refusing.Port(), nullptr, GENEROUS_MS, archive);
        EXPECT_EQ(NetCliGetCachedAuthServer(&cached), c.used) << c.age << " " << c.bytes;
        Stop();
    }
    HandleClose(HandleToRec(archive));
    DeleteFileW(path.c_str());  // may still be closing: a stale file is harmless
}
