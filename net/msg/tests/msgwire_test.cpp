// Connections over real loopback sockets through the executive, judged by the
// stand-in server on the other end.
#include <windows.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "net/msg/msgconn.h"
#include "net/msg/tests/msgtest.h"
#include "tools/standin/siserver.h"

namespace {

// The limit applies to each single wait, not to a whole test; it only runs out when something
// expected never comes.
const unsigned GENEROUS_MS = 10000;

// Socket notifications go to the test thread as the network client's events
// would: the connection is used on one thread only.
class CWireClient {
public:
    // A notification copied for the test thread; bytes is filled for SOCKET_NOTIFY_READ and empty
    // for other codes.
    struct Event {
        unsigned code;
        std::vector<uint8_t> bytes;
    };

    explicit CWireClient(uint16_t port) {
        uint8_t preamble[standin::PREAMBLE_AUTH_BYTES];
        LePut32(preamble, standin::PREAMBLE_AUTH);
        LePut32(preamble + 4, 1);
        LePut32(preamble + 8, 1);
        LePut32(preamble + 12, 4);
        NetAddress addr;
        AddrFromString(&addr, L"127.0.0.1", port);
        unsigned socketId = 0;
        // A constructor cannot use the ASSERT_ macros, because they return from the function; a
        // failed connect is recorded here and shows again when a later wait fails.
        EXPECT_EQ(SocketConnect(&socketId, addr, Notify, (uintptr_t)this, preamble, sizeof(preamble)), 0u);
    }
    ~CWireClient() {
        if (m_conn)
            MsgConnClose(m_conn, false, 0);
        // Once Handle has seen the disconnect no second one is awaited, as that would only run
        // into the time-out.
        if (m_socket && !m_closed) {
            SocketDisconnect(m_socket, true);
            // The disconnect arrives through Notify, which uses this object's lock and queue, so
            // it is awaited while they still exist.
            WaitFor(SOCKET_NOTIFY_DISCONNECTED);
        }
        SocketDelete(m_socket);
    }

    // Runs events until one of the code arrives; false on time-out.
    bool WaitFor(unsigned code) {
        // Every event taken out passes through Handle, so waiting for a late code also processes
        // the earlier ones. Events behind the awaited one stay queued for the next call. The
        // time-out starts afresh for each event.
        for (;;) {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_changed.wait_for(lock, std::chrono::milliseconds(GENEROUS_MS), [this] { return !m_events.empty(); }))
                return false;
            Event event = std::move(m_events.front());
            m_events.pop_front();
            // The lock is released before Handle runs, so Notify can queue further events while a
            // message is being processed.
            lock.unlock();
            Handle(event);
            if (event.code == code)
                return true;
        }
    }
    // Runs events until the handlers saw count messages.
    bool WaitMessages(size_t count) {
        // Counts messages rather than reads, since one read may carry part of a message or
        // several. Messages that are already there return at once.
        while (peer.messages.size() < count)
            if (!WaitFor(SOCKET_NOTIFY_READ))
                return false;
        return true;
    }

    // Null until the connected event has been taken from the queue by one of the waits.
    MsgConn* Conn() { return m_conn; }
    TestPeer peer;
    // Set when MsgConnRecv refuses data and the client itself disconnects; a disconnect from the
    // other side does not set it.
    bool dropped = false;

private:
    static bool Notify(IoSocket* socket, unsigned code, void* info, uintptr_t* user) {
        // The two connect codes carry the object in their connect info. Later codes find it in
        // *user, which the connected branch below fills in.
        CWireClient* self = code == SOCKET_NOTIFY_CONNECTED || code == SOCKET_NOTIFY_CONNECT_FAILED
                                ? (CWireClient*)((SocketConnectInfo*)info)->user
                                : (CWireClient*)*user;
        Event event = {code, {}};
        if (code == SOCKET_NOTIFY_CONNECTED) {
            *user = (uintptr_t)self;
            // Stored before the event is queued under the lock, so the test thread sees the socket
            // when it handles that event.
            self->m_socket = socket;
        }
        if (code == SOCKET_NOTIFY_READ) {
            // The bytes are copied because MsgConnRecv sees them only later, on the test thread.
            // All of them are reported as processed; joining split records and messages is left to
            // the connection.
            auto* read = (SocketReadInfo*)info;
            event.bytes.assign(read->data, read->data + read->bytes);
            read->bytesProcessed = read->bytes;
        }
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_events.push_back(std::move(event));
        self->m_changed.notify_all();
        return true;
    }

    void Handle(const Event& event) {
        switch (event.code) {
            case SOCKET_NOTIFY_CONNECTED:
                // Opened here and not in Notify, which keeps the connection on the test thread.
                // Reads are queued behind the connected event, so m_conn is set before the first
                // data is handled.
                m_conn = MsgConnOpen(m_socket, TEST_PROTOCOL, TestOnHandshake, MSG_GROUP_BYTES, standin::GroupBlock(),
                                     0, nullptr);
                break;
            case SOCKET_NOTIFY_READ:
                // The peer's address travels as the user value, and the handlers in msgtest.cpp
                // cast it back to record what they got.
                if (m_conn && !MsgConnRecv(m_conn, event.bytes.data(), (unsigned)event.bytes.size(), peer.User())) {
                    dropped = true;
                    SocketDisconnect(m_socket, true);
                }
                break;
            case SOCKET_NOTIFY_DISCONNECTED:
                m_closed = true;
                break;
            default:
                break;
        }
    }
    // Guards m_events, the queue between Notify and the test thread.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Event> m_events;
    IoSocket* m_socket = nullptr;
    MsgConn* m_conn = nullptr;
    bool m_closed = false;
};

class MsgWire : public testing::Test {
protected:
    static void SetUpTestSuite() { W9xInstall(); }
    void SetUp() override { TestRegisterChannel(); }
};

}  // namespace

TEST_F(MsgWire, HandshakeAndMessagesBothWays) {
    standin::Server server(TestClientSends(), TestClientReceives());
    CWireClient client(server.Port());
    ASSERT_TRUE(client.WaitFor(SOCKET_NOTIFY_CONNECTED));
    standin::Conn* conn = server.WaitConn(GENEROUS_MS);
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->Protocol(), 3u);
    EXPECT_EQ(conn->ClientPublic().size(), MSG_DH_BYTES);

    // The key record arrives; then each side reads what the other packed.
    while (MsgConnGetMode(client.Conn()) != MSGCONN_MODE_ENCRYPTED)
        ASSERT_TRUE(client.WaitFor(SOCKET_NOTIFY_READ));
    EXPECT_EQ(client.peer.handshakeCodes, std::vector<unsigned>{0});
    const AllMsg all = SampleAll(MSG_ALL);
    MsgConnSend(client.Conn(), sizeof(all), &all);
    // The remaining array elements are zero, so the bytes 02 00 00 00 are the little-endian 32-bit
    // id and the whole message.
    const uint8_t empty[4] = {MSG_EMPTY};
    MsgConnSend(client.Conn(), sizeof(empty), empty);
    MsgConnFlush(client.Conn());
    standin::Message msg;
    ASSERT_TRUE(conn->WaitMessage(&msg, GENEROUS_MS));
    // Compares the unpacked struct, not the wire bytes, so it covers the client's packing and the
    // server's unpacking together, including the zero tails of the arrays.
    EXPECT_EQ(Hex(msg.memory), Hex(&all, sizeof(all)));
    ASSERT_TRUE(conn->WaitMessage(&msg, GENEROUS_MS));
    EXPECT_EQ(msg.id, (unsigned)MSG_EMPTY);

    const AllMsg back = SampleAll(MSG_S_ALL);
    conn->Send(&back, sizeof(back));
    ASSERT_TRUE(client.WaitMessages(1));
    EXPECT_EQ(Hex(client.peer.messages[0]), Hex(&back, sizeof(back)));
    EXPECT_FALSE(conn->SawBadData());
}

// The key record a byte at a time, with a message enciphered behind it.
TEST_F(MsgWire, KeyRecordSplitAcrossSegments) {
    standin::ServerOptions options;
    options.splitKeyRecord = true;
    // Wire form: the id 0x0011 in two bytes, then the dword 1, both little-endian. Verdict
    // therefore returns 1, the same result as Keep, and the connection stays up.
    options.afterKey = {MSG_S_VERDICT, 0, 1, 0, 0, 0};
    standin::Server server(TestClientSends(), TestClientReceives(), options);
    CWireClient client(server.Port());
    // This one wait runs through the connect, the pieces of the key record and the message behind
    // it.
    ASSERT_TRUE(client.WaitMessages(1));
    EXPECT_EQ(MsgConnGetMode(client.Conn()), MSGCONN_MODE_ENCRYPTED);
    EXPECT_FALSE(client.dropped);
}

TEST_F(MsgWire, ServerErrorEndsTheConnection) {
    standin::ServerOptions options;
    options.errorCode = 77;
    standin::Server server(TestClientSends(), TestClientReceives(), options);
    CWireClient client(server.Port());
    // Loops over reads because the error may arrive in more than one piece. The peer's
    // handshakeResult is still 1, so the drop comes from the error and not from the callback's
    // answer.
    while (!client.dropped)
        ASSERT_TRUE(client.WaitFor(SOCKET_NOTIFY_READ));
    EXPECT_EQ(client.peer.handshakeCodes, std::vector<unsigned>{77});
    standin::Conn* conn = server.WaitConn(GENEROUS_MS);
    ASSERT_TRUE(conn);
    // Shows that the client's disconnect also reached the server's end.
    EXPECT_TRUE(conn->WaitClosed(GENEROUS_MS));
}

TEST_F(MsgWire, HostileMessageDropsTheConnection) {
    standin::Server server(TestClientSends(), TestClientReceives());
    CWireClient client(server.Port());
    ASSERT_TRUE(client.WaitFor(SOCKET_NOTIFY_CONNECTED));
    standin::Conn* conn = server.WaitConn(GENEROUS_MS);
    ASSERT_TRUE(conn);
    // The first two bytes give the id 0x0033, which is in none of the receive tables; those hold
    // 0x10 to 0x13. SendCipher takes the wire bytes as they are.
    const uint8_t unknown[] = {0x33, 0x00, 1, 2, 3};
    conn->SendCipher(unknown, sizeof(unknown));
    while (!client.dropped)
        ASSERT_TRUE(client.WaitFor(SOCKET_NOTIFY_READ));
    // The refusal has to come before any handler is called, so nothing may have been recorded.
    EXPECT_TRUE(client.peer.messages.empty());
    EXPECT_TRUE(conn->WaitClosed(GENEROUS_MS));
}
