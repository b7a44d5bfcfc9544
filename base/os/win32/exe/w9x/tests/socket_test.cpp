// Sockets and host lookups through the real system on loopback only: a refused
// connect goes to a loopback port that is bound but not listening.
#include "base/os/win32/exe/w9x/w9xsocket.h"
#include "base/os/win32/exe/w9x/w9xsockettest.h"

#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/os/win32/exe/exeaddr.h"
#include "base/rtl/str.h"
#include "base/os/win32/exe/w9x/tests/w9xtest.h"

namespace {

const DWORD QUIET_MS = 50;  // how long "nothing more arrives" is watched

// Port and address stay in network byte order, just as the sockaddr holds them, so a test can copy
// them back into a sockaddr_in without converting.
NetAddress FromSockaddr(const sockaddr_in& sin) {
    NetAddress addr = {};
    addr.family = sin.sin_family;
    addr.port = sin.sin_port;
    addr.addr = sin.sin_addr.s_addr;
    return addr;
}

// A plain blocking loopback socket of the test's own, bound to a free port.
class CPeer {
public:
    // With a backlog of 0 the socket is bound but listen() is skipped: the port is taken, yet
    // connects to it are refused. Any other value goes to listen() as the queue length.
    explicit CPeer(int backlog) {
        m_sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_sock, (sockaddr*)&sin, sizeof(sin)), 0);
        int bytes = sizeof(sin);
        // bind() was given port 0, so the port the system picked is known only from this call.
        getsockname(m_sock, (sockaddr*)&sin, &bytes);
        m_addr = FromSockaddr(sin);
        if (backlog) {
            EXPECT_EQ(listen(m_sock, backlog), 0);
        }
    }
    ~CPeer() { closesocket(m_sock); }
    const NetAddress& Addr() const { return m_addr; }
    // Waits in select() first, so a connection that does not come within GENEROUS_MS (whole
    // seconds, the rest cut off) yields INVALID_SOCKET instead of blocking the test in accept().
    // The caller owns the returned socket and has to close it.
    SOCKET Accept() {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_sock, &set);
        timeval limit = {GENEROUS_MS / 1000, 0};
        if (select(0, &set, nullptr, nullptr, &limit) != 1)
            return INVALID_SOCKET;
        return accept(m_sock, nullptr, nullptr);
    }

private:
    SOCKET m_sock;
    NetAddress m_addr;
};

// TCP keeps no message borders, so one recv() may deliver fewer bytes than asked for. The loop
// goes on until the full count is there; a close by the other side (0) or an error (negative)
// before that gives false.
bool RecvAll(SOCKET sock, void* data, int bytes) {
    for (int got = 0; got < bytes;) {
        int n = recv(sock, (char*)data + got, bytes - got, 0);
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

// Takes over the socket and closes it on the way out. It ends when the other side closes, or on a
// failed receive or an incomplete send, so a thread running it can be joined once the client has
// disconnected.
void EchoUntilClosed(SOCKET sock) {
    std::vector<char> buffer(0x10000);
    for (;;) {
        int n = recv(sock, buffer.data(), (int)buffer.size(), 0);
        if (n <= 0 || send(sock, buffer.data(), n, 0) != n)
            break;
    }
    closesocket(sock);
}

// The byte expected at stream position i. The factor is odd, so the low byte goes through 256
// different values before it repeats, and the shifted term adds one for each 2048 bytes:
// Pattern(1) is 131, Pattern(2) is 262 - 256 = 6, and Pattern(2048) is 1 where Pattern(0) is 0.
// Lost, doubled or swapped bytes therefore show as a mismatch.
uint8_t Pattern(size_t i) {
    return (uint8_t)(i * 131 + (i >> 11));
}

// What one connection saw. The connect's value is the client; from the
// connected notification on, the socket's own value is.
struct Client {
    // The three events are manual-reset: a wait that starts after the notification still succeeds,
    // and one event can be waited for twice, as the cancel test does with `closed`.
    HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);    // or failed
    HANDLE received = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // `expect` bytes consumed
    // Guards `codes` and the writing of `threadId`. The other results are written without it on
    // the notifying thread and are read after waiting for the event that is set behind them.
    std::mutex mutex;
    std::vector<unsigned> codes;
    std::vector<unsigned> readSizes;
    std::vector<uint8_t> data;
    // Null until the connected notification stores it; a failed connect leaves it null.
    IoSocket* socket = nullptr;
    // Filled in by SocketConnect through its address, before any notification is needed; it is
    // what a single pending connect is cancelled by.
    unsigned socketId = 0;
    SocketConnectInfo connectInfo = {};
    DWORD threadId = 0;
    // Behaviour.
    bool acceptConnect = true;
    bool consume = true;
    bool checkPattern = false;  // compares with Pattern() instead of keeping the data
    // With 0, `received` is not signalled at all. It has to be set before the peer sends, because
    // the notification procedure reads it on another thread.
    size_t expect = 0;
    std::vector<uint8_t> sendOnConnect;
    // Pattern checking.
    size_t consumed = 0;
    bool patternOk = true;

    // Notifications reach the client through a raw pointer, so it must outlive the last of them.
    // That is why the tests wait for `closed` before the client goes out of scope.
    ~Client() {
        CloseHandle(connected);
        CloseHandle(closed);
        CloseHandle(received);
    }
    std::vector<unsigned> Codes() {
        std::lock_guard<std::mutex> lock(mutex);
        return codes;
    }
};

// False on a timeout, so that a missing notification fails a test instead of hanging it.
bool Wait(HANDLE event) {
    return WaitForSingleObject(event, GENEROUS_MS) == WAIT_OBJECT_0;
}

// The notification procedure of most sockets here. It finds its Client, notes the code, then acts
// on the client's behaviour fields, and signals an event last, so that a woken test finds the
// results already stored.
bool ClientProc(IoSocket* socket, unsigned code, void* info, uintptr_t* user) {
    Client* c;
    // Until the connected case below has stored the client in *user, the socket has no value of
    // its own to look at, and a failed connect has no socket at all. For these two codes the
    // client comes from the value given to the connect.
    if (code == SOCKET_NOTIFY_CONNECTED || code == SOCKET_NOTIFY_CONNECT_FAILED)
        c = (Client*)((SocketConnectInfo*)info)->user;
    else
        c = (Client*)*user;
    {
        // Held just for the bookkeeping and released before the switch, so sending and signalling
        // below do not run under it.
        std::lock_guard<std::mutex> lock(c->mutex);
        c->codes.push_back(code);
        c->threadId = GetCurrentThreadId();
    }
    switch (code) {
        case SOCKET_NOTIFY_CONNECT_FAILED:
            c->connectInfo = *(SocketConnectInfo*)info;
            EXPECT_FALSE(socket);
            SetEvent(c->closed);
            return true;
        case SOCKET_NOTIFY_CONNECTED:
            c->connectInfo = *(SocketConnectInfo*)info;
            c->socket = socket;
            *user = (uintptr_t)c;
            if (!c->sendOnConnect.empty()) {
                // Sent from inside the notification. These bytes have to follow the initial ones
                // given to the connect, even if those are still queued.
                EXPECT_TRUE(SocketSend(socket, c->sendOnConnect.data(), (unsigned)c->sendOnConnect.size()));
            }
            // Comes after `socket` is stored, since tests use c->socket as soon as this wait
            // succeeds.
            SetEvent(c->connected);
            return c->acceptConnect;
        case SOCKET_NOTIFY_READ: {
            auto* read = (SocketReadInfo*)info;
            EXPECT_LE(read->bytes, SOCKET_RECV_BUFFER_BYTES);
            c->readSizes.push_back(read->bytes);
            // bytesProcessed is left untouched, which counts as nothing consumed: the same bytes
            // are offered again together with newer ones until the buffer is full.
            if (!c->consume)
                return true;
            // Holds back a few bytes now and then, as a partial message would be,
            // while more is to come.
            bool holdBack = c->consumed % 7 == 3 && c->consumed + read->bytes < c->expect;
            // With consumed = 3, expect = 100 and a read of 10 bytes, 3 % 7 is 3 and 13 < 100, so
            // 10 % 4 = 2 bytes are held back and 8 are taken. A read of up to 3 bytes may be held
            // back whole. The read that reaches `expect` is taken in full, as no later arrival
            // would bring held bytes back.
            unsigned take = read->bytes - (holdBack ? read->bytes % 4 : 0);
            if (c->checkPattern) {
                // `consumed` still counts the bytes before this read, so it is the stream position
                // of data[0]; it must not be advanced until after the comparison.
                for (unsigned i = 0; i < take; ++i)
                    c->patternOk = c->patternOk && read->data[i] == Pattern(c->consumed + i);
            } else {
                c->data.insert(c->data.end(), read->data, read->data + take);
            }
            c->consumed += take;
            // Tells the socket how much to drop from its buffer; the rest is expected at the front
            // of the next read.
            read->bytesProcessed = take;
            if (c->expect && c->consumed >= c->expect)
                SetEvent(c->received);
            return true;
        }
        case SOCKET_NOTIFY_DISCONNECTED:
            // The end must name the socket that the connected notification handed out, and it
            // carries no info.
            EXPECT_EQ(socket, c->socket);
            EXPECT_FALSE(info);
            SetEvent(c->closed);
            return true;
        default:
            ADD_FAILURE() << code;
            return true;
    }
}

// The same, told apart by address.
bool OtherProc(IoSocket* socket, unsigned code, void* info, uintptr_t* user) {
    return ClientProc(socket, code, info, user);
}

// Passes the client as the connect's user value and lets the id go straight into it. The connect
// runs in the background: its outcome arrives through `proc`, not through the return value.
unsigned Connect(Client* c, const NetAddress& addr, const void* initial = nullptr, unsigned bytes = 0,
                 FSocketNotify proc = ClientProc) {
    return SocketConnect(&c->socketId, addr, proc, (uintptr_t)c, initial, bytes);
}

// A client connected to the listener: the peer's side of it, or
// INVALID_SOCKET when the connection did not stand.
SOCKET Connected(CPeer& listener, Client* c) {
    Connect(c, listener.Addr());
    SOCKET peer = listener.Accept();
    if (peer != INVALID_SOCKET && !Wait(c->connected)) {
        closesocket(peer);
        return INVALID_SOCKET;
    }
    return peer;
}

// Leaves no socket or lookup thread behind; the next test starts them again.
class SocketTest : public W9xTest {
protected:
    // Runs once after the last test of a suite, not after each test, so tests of one suite share
    // the threads and the counters that go with them.
    static void TearDownTestSuite() {
        W9xSocketStop();
        ExeLookupStop(GENEROUS_MS);
    }
};
using Socket = SocketTest;
using SocketDeath = SocketTest;
using Lookup = SocketTest;

// HELLO is handed to the connect and WORLD is sent from the connected notification; the peer must
// read them as one stream in that order.
TEST_F(Socket, InitialBytesGoFirstAndPeerCloseEndsIt) {
    CPeer listener(SOMAXCONN);
    Client c;
    c.sendOnConnect = {'W', 'O', 'R', 'L', 'D'};
    EXPECT_EQ(Connect(&c, listener.Addr(), "HELLO", 5), 0u);
    EXPECT_NE(c.socketId, 0u);
    SOCKET peer = listener.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_TRUE(Wait(c.connected));
    EXPECT_EQ(c.connectInfo.user, (uintptr_t)&c);
    EXPECT_EQ(c.connectInfo.firstByte, (unsigned)'H');
    EXPECT_EQ(AddrCompare(c.connectInfo.remoteAddr, listener.Addr()), 0);
    // Notifications come on a thread of the socket layer, not on the one that called the connect.
    EXPECT_NE(c.threadId, GetCurrentThreadId());

    // One byte more than is received, zeroed, so the ten bytes end as a string.
    char got[11] = {};
    ASSERT_TRUE(RecvAll(peer, got, 10));
    EXPECT_STREQ(got, "HELLOWORLD");
    // Changed while the connection is quiet: the peer has sent nothing yet, so no read
    // notification can be running beside this write.
    c.expect = 3;
    send(peer, "BYE", 3, 0);
    ASSERT_TRUE(Wait(c.received));
    closesocket(peer);
    ASSERT_TRUE(Wait(c.closed));
    EXPECT_EQ(std::string(c.data.begin(), c.data.end()), "BYE");
    std::vector<unsigned> codes = c.Codes();
    EXPECT_EQ(codes.front(), SOCKET_NOTIFY_CONNECTED);
    EXPECT_EQ(codes.back(), SOCKET_NOTIFY_DISCONNECTED);
    // The object outlives its connection until it is deleted; a send in between is refused rather
    // than queued.
    EXPECT_FALSE(SocketSend(c.socket, "x", 1));
    SocketDelete(c.socket);
    SocketDelete(nullptr);
}

TEST_F(Socket, RefusedConnectReportsFailureOnly) {
    CPeer bound(0);  // bound, not listening: the system refuses
    Client c;
    // The failure report has to carry the user value and the first of the initial bytes, just as a
    // success would.
    Connect(&c, bound.Addr(), "Q", 1);
    ASSERT_TRUE(Wait(c.closed));
    // A second notification can be ruled out only by giving it time to show up.
    Sleep(QUIET_MS);
    EXPECT_EQ(c.Codes(), std::vector<unsigned>{SOCKET_NOTIFY_CONNECT_FAILED});
    EXPECT_EQ(c.connectInfo.user, (uintptr_t)&c);
    EXPECT_EQ(c.connectInfo.firstByte, (unsigned)'Q');
}

TEST_F(Socket, MegabytesEachWayArriveIntact) {
    const size_t TOTAL = 4 << 20;
    CPeer listener(SOMAXCONN);
    // The echo needs its own thread: bytes flow both ways at once, while this one is busy queueing
    // chunks and waiting.
    std::thread echo([&] {
        SOCKET peer = listener.Accept();
        if (peer != INVALID_SOCKET)
            EchoUntilClosed(peer);
    });
    Client c;
    // Set before the connect, since the socket thread reads these fields from the first
    // notification on.
    c.checkPattern = true;
    c.expect = TOTAL;
    std::vector<uint8_t> data(TOTAL);
    for (size_t i = 0; i < TOTAL; ++i)
        data[i] = Pattern(i);
    // The first chunk goes as initial bytes, queued before the connection
    // exists; small system buffers keep the send queue busy.
    const unsigned CHUNK = 65521;
    const unsigned SYSTEM_BUFFER_BYTES = 8192;
    EXPECT_EQ(SocketConnect(&c.socketId, listener.Addr(), ClientProc, (uintptr_t)&c, data.data(), CHUNK,
                            SYSTEM_BUFFER_BYTES, SYSTEM_BUFFER_BYTES),
              0u);
    ASSERT_TRUE(Wait(c.connected));
    SocketSetOption(c.socket, false);
    // 4 MiB is 64 chunks of 65521 bytes and 960 left over. One went with the connect, so this loop
    // sends 63 full chunks and a last one of 960 bytes.
    for (size_t sent = CHUNK; sent < TOTAL; sent += CHUNK)
        ASSERT_TRUE(SocketSend(c.socket, data.data() + sent, (unsigned)std::min<size_t>(CHUNK, TOTAL - sent)));
    ASSERT_TRUE(Wait(c.received)) << c.consumed;
    EXPECT_EQ(c.consumed, TOTAL);
    EXPECT_TRUE(c.patternOk);
    // A disconnect of one's own is reported too, and the wait for it has to come before the
    // delete, because deleting a connected socket ends the process.
    SocketDisconnect(c.socket, true);
    ASSERT_TRUE(Wait(c.closed));
    SocketDelete(c.socket);
    // The echo thread leaves its loop when it sees the connection end, so the join has to follow
    // the disconnect.
    echo.join();
}

TEST_F(Socket, PeerAbortEndsTheConnection) {
    CPeer listener(SOMAXCONN);
    Client c;
    SOCKET peer = Connected(listener, &c);
    ASSERT_NE(peer, INVALID_SOCKET);
    // Lingering switched on with a time of zero makes closesocket() reset the connection instead
    // of closing it in an orderly way.
    linger hard = {1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, (const char*)&hard, sizeof(hard));
    closesocket(peer);
    ASSERT_TRUE(Wait(c.closed));
    EXPECT_EQ(c.Codes().back(), SOCKET_NOTIFY_DISCONNECTED);
    SocketDelete(c.socket);
}

// Another thread keeps sending while the socket thread reads and then ends
// the connection: every send is ordered with the write and close events, and
// once the end was reported, sends are refused.
TEST_F(Socket, SendFromAnotherThreadWhileTheConnectionEnds) {
    // The end comes once from the peer as a reset and once from this side; the same rules must
    // hold for both.
    for (bool peerAborts : {true, false}) {
        SCOPED_TRACE(peerAborts ? "peer aborts" : "own disconnect");
        CPeer listener(SOMAXCONN);
        Client c;
        SOCKET peer = Connected(listener, &c);
        ASSERT_NE(peer, INVALID_SOCKET);

        // Set once the first chunk was accepted, so the rest of the test starts with the sender
        // already at work.
        HANDLE sending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<size_t> sent{0};
        std::atomic<bool> refused{false};
        std::thread sender([&] {
            std::vector<uint8_t> chunk(1024);
            // The unsigned difference stays right when the tick count wraps to 0. The limit ends
            // the thread even if no send is refused.
            for (DWORD start = GetTickCount(); GetTickCount() - start < GENEROUS_MS;) {
                // The stream position of this chunk. Only this thread advances `sent`, and only
                // after the send was accepted, so the accepted bytes follow Pattern() from 0
                // without gaps.
                size_t at = sent;
                for (size_t i = 0; i < chunk.size(); ++i)
                    chunk[i] = Pattern(at + i);
                if (!SocketSend(c.socket, chunk.data(), (unsigned)chunk.size())) {
                    refused = true;
                    break;
                }
                sent = at + chunk.size();
                SetEvent(sending);
                if (at > 1 << 20)
                    Sleep(1);  // keeps the send queue small once the peer stops reading
            }
        });
        // The socket thread is busy with the peer's bytes meanwhile.
        ASSERT_TRUE(Wait(sending));
        std::vector<char> burst(64 * 1024, 'p');
        send(peer, burst.data(), (int)burst.size(), 0);
        // What arrives is the sender's bytes in order, whatever the system took at once.
        std::vector<uint8_t> got(64 * 1024);
        // Just the first 64 KiB are read. The sender goes on past them, so the connection ends
        // while sends are still being made.
        ASSERT_TRUE(RecvAll(peer, got.data(), (int)got.size()));
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], Pattern(i)) << i;
        if (peerAborts) {
            linger hard = {1, 0};
            setsockopt(peer, SOL_SOCKET, SO_LINGER, (const char*)&hard, sizeof(hard));
            closesocket(peer);
        } else {
            SocketDisconnect(c.socket, true);
        }
        ASSERT_TRUE(Wait(c.closed));
        // The sender uses c.socket, so it must be finished before the socket is deleted below;
        // after the join `refused` is final as well.
        sender.join();
        EXPECT_TRUE(refused);
        EXPECT_FALSE(SocketSend(c.socket, "x", 1));
        std::vector<unsigned> codes = c.Codes();
        EXPECT_EQ(codes.front(), SOCKET_NOTIFY_CONNECTED);
        // The sending thread and the socket thread may both notice the end, yet it may be reported
        // once only, and nothing may follow it.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), SOCKET_NOTIFY_DISCONNECTED), 1);
        EXPECT_EQ(codes.back(), SOCKET_NOTIFY_DISCONNECTED);
        SocketDelete(c.socket);
        // The aborting round has closed the peer already, and a socket handle must not be closed
        // twice.
        if (!peerAborts)
            closesocket(peer);
        CloseHandle(sending);
    }
}

// Returning false from the connected notification does not undo it: the socket stays valid, gets
// its disconnected notification and still has to be deleted.
TEST_F(Socket, ProcedureRefusingTheConnectionEndsIt) {
    CPeer listener(SOMAXCONN);
    Client c;
    c.acceptConnect = false;
    Connect(&c, listener.Addr());
    SOCKET peer = listener.Accept();
    ASSERT_TRUE(Wait(c.closed));
    EXPECT_EQ(c.Codes(), (std::vector<unsigned>{SOCKET_NOTIFY_CONNECTED, SOCKET_NOTIFY_DISCONNECTED}));
    char byte;
    // A result of 0 is an orderly close; a reset would give a negative one.
    EXPECT_EQ(recv(peer, &byte, 1, 0), 0);  // the peer sees the end
    closesocket(peer);
    SocketDelete(c.socket);
}

TEST_F(Socket, FullBufferNotConsumedEndsTheConnection) {
    CPeer listener(SOMAXCONN);
    Client c;
    c.consume = false;
    SOCKET peer = Connected(listener, &c);
    ASSERT_NE(peer, INVALID_SOCKET);
    // More than the receive buffer holds, so it fills up completely whatever portions the bytes
    // arrive in.
    std::vector<char> data(SOCKET_RECV_BUFFER_BYTES + 500, 'z');
    send(peer, data.data(), (int)data.size(), 0);
    ASSERT_TRUE(Wait(c.closed));
    ASSERT_FALSE(c.readSizes.empty());
    EXPECT_EQ(c.readSizes.back(), SOCKET_RECV_BUFFER_BYTES);
    // As nothing is consumed, a read reports the old bytes and the new ones together, so the sizes
    // must grow strictly up to the full buffer.
    for (size_t i = 1; i < c.readSizes.size(); ++i)
        EXPECT_GT(c.readSizes[i], c.readSizes[i - 1]);
    closesocket(peer);
    SocketDelete(c.socket);
}

TEST_F(Socket, ManySocketsAtOnce) {
    const unsigned COUNT = 40;
    CPeer listener(SOMAXCONN);
    std::vector<std::thread> echoes;
    // Accepts while the main thread is still connecting. `echoes` belongs to this thread until it
    // has been joined.
    std::thread acceptor([&] {
        for (unsigned i = 0; i < COUNT; ++i) {
            SOCKET peer = listener.Accept();
            if (peer == INVALID_SOCKET)
                break;
            echoes.emplace_back(EchoUntilClosed, peer);
        }
    });
    // A Client holds a mutex and its address is the connect's user value, so it must not move when
    // the vector grows; hence the pointers.
    std::vector<std::unique_ptr<Client>> clients;
    for (unsigned i = 0; i < COUNT; ++i) {
        clients.push_back(std::make_unique<Client>());
        Client* c = clients.back().get();
        c->expect = 4;
        char message[5];
        // For i = 7 this gives "#007": four characters and the ending zero, of which the four are
        // sent. A mix-up between sockets shows as a wrong number.
        snprintf(message, sizeof(message), "#%03u", i);
        EXPECT_EQ(Connect(c, listener.Addr(), message, 4), 0u);
    }
    for (unsigned i = 0; i < COUNT; ++i) {
        Client* c = clients[i].get();
        ASSERT_TRUE(Wait(c->received)) << i;
        char message[5];
        snprintf(message, sizeof(message), "#%03u", i);
        EXPECT_EQ(std::string(c->data.begin(), c->data.end()), message);
    }
    // Disconnects the whole lot before waiting for any, so that many connections end at the same
    // time.
    for (auto& c : clients)
        SocketDisconnect(c->socket, true);
    for (auto& c : clients) {
        ASSERT_TRUE(Wait(c->closed));
        SocketDelete(c->socket);
    }
    // Must come before the loop over `echoes`, which the acceptor may still be adding to. The echo
    // threads end because their clients have disconnected.
    acceptor.join();
    for (auto& t : echoes)
        t.join();
}

TEST_F(Socket, IdsAndMessagesWrap) {
    CPeer listener(SOMAXCONN);
    // Puts both counters just before their wrap. The socket ids go on with 0xFFFFFFFF and then 1:
    // 0 is left out, since SocketConnectCancel takes 0 for all connects of a procedure. The
    // message ids go from 0xBFFF, the last one Windows leaves to applications from WM_APP on, back
    // to 0x8000.
    W9xSocketTestSetLastIds(0xFFFFFFFE, 0x3FFF);
    Client c[3];
    for (Client& client : c) {
        client.expect = 2;
        Connect(&client, listener.Addr());
    }
    EXPECT_EQ(c[0].socketId, 0xFFFFFFFFu);
    EXPECT_EQ(c[1].socketId, 1u);
    EXPECT_EQ(c[2].socketId, 2u);
    std::vector<SOCKET> peers;
    for (Client& client : c) {
        peers.push_back(listener.Accept());
        ASSERT_TRUE(Wait(client.connected));
    }
    EXPECT_EQ(W9xSocketGetMessageId(c[0].socket), 0xBFFFu);
    EXPECT_EQ(W9xSocketGetMessageId(c[1].socket), 0x8000u);
    EXPECT_EQ(W9xSocketGetMessageId(c[2].socket), 0x8001u);
    // Every socket's events reach it across the wrap.
    for (SOCKET peer : peers)
        send(peer, "ok", 2, 0);
    for (Client& client : c) {
        ASSERT_TRUE(Wait(client.received));
        SocketDisconnect(client.socket, true);
        ASSERT_TRUE(Wait(client.closed));
        SocketDelete(client.socket);
    }
    for (SOCKET peer : peers)
        closesocket(peer);
}

TEST_F(Socket, CancelEndsPendingConnectsOfOneProcedureOnly) {
    // Connects stay pending once the listener's queue is full.
    CPeer listener(1);
    std::vector<SOCKET> fillers;
    // Opens connections that are not accepted until one stays pending. Sixteen tries are the
    // limit, so a system that keeps taking them fails the check below instead of looping on.
    for (bool queueFull = false; !queueFull && fillers.size() < 16;) {
        SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Non-blocking, so that connect() returns at once and select() can tell whether the
        // connection was made.
        u_long nonBlocking = 1;
        ioctlsocket(sock, FIONBIO, &nonBlocking);
        sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_port = listener.Addr().port;
        sin.sin_addr.s_addr = listener.Addr().addr;
        connect(sock, (sockaddr*)&sin, sizeof(sin));
        // A connect the system takes completes at once; a slow machine only
        // delays the report, so a connect still pending is watched once more.
        for (long waitUs : {100000L, 500000L}) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(sock, &set);
            timeval limit = {0, waitUs};
            // The socket turns writable once connected, so a timeout (0) means it is still
            // pending. A taken connect leaves the loop at once; a pending one is watched for 100
            // ms and then 500 ms more.
            queueFull = select(0, nullptr, &set, nullptr, &limit) == 0;
            if (!queueFull)
                break;
        }
        fillers.push_back(sock);
    }
    ASSERT_LT(fillers.size(), 16u) << "the system never held a connect back";

    Client a[3], b;
    for (Client& c : a)
        EXPECT_EQ(Connect(&c, listener.Addr()), 0u);
    EXPECT_EQ(Connect(&b, listener.Addr(), nullptr, 0, OtherProc), 0u);
    // Shows that the connects really are pending, without which the cancels below would prove
    // nothing.
    Sleep(QUIET_MS);
    EXPECT_TRUE(a[0].Codes().empty());

    // With an id the cancel ends that one connect; with 0, as below, it ends what the procedure
    // still has pending. a[2] is covered by both and must still fail just once.
    SocketConnectCancel(ClientProc, a[2].socketId);
    ASSERT_TRUE(Wait(a[2].closed));
    SocketConnectCancel(ClientProc, 0);
    for (Client& c : a)
        ASSERT_TRUE(Wait(c.closed));
    Sleep(QUIET_MS);
    // The connect made with the other procedure has to survive both cancels.
    EXPECT_TRUE(b.Codes().empty());
    SocketConnectCancel(OtherProc, b.socketId);
    ASSERT_TRUE(Wait(b.closed));
    Sleep(QUIET_MS);
    for (Client* c : {&a[0], &a[1], &a[2], &b})
        EXPECT_EQ(c->Codes(), std::vector<unsigned>{SOCKET_NOTIFY_CONNECT_FAILED});
    for (SOCKET sock : fillers)
        closesocket(sock);
}

TEST_F(SocketDeath, DeletingAConnectedSocket) {
    // The statement runs in a child process, so its threads and its exit leave this one alone. The
    // child must end with code 1 and print the failed condition; the two dots in the pattern match
    // any two characters.
    EXPECT_EXIT(
        {
            CPeer listener(SOMAXCONN);
            Client c;
            Connect(&c, listener.Addr());
            Wait(c.connected);
            SocketDelete(c.socket);
        },
        testing::ExitedWithCode(1), "IsDisconnected\\(\\) .. !IsConnected\\(\\)");
}

// What a lookup reported. With a gate the procedure holds the lookup thread
// until the gate opens.
struct LookupResult {
    // Signalled when the procedure is through; `entered` comes earlier, before the wait at the
    // gate.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Belongs to the test, which opens and closes it; the destructor leaves it alone. Null means
    // the procedure does not wait.
    HANDLE gate = nullptr;
    // Counted rather than flagged, so that a lookup answered twice is noticed.
    std::atomic<int> calls{0};
    std::vector<NetAddress> addrs;
    std::wstring name;
    DWORD threadId = 0;
    ~LookupResult() {
        CloseHandle(done);
        CloseHandle(entered);
    }
};

// Results are stored before `entered` is set and the call is counted before `done` is, so whoever
// waits for either event sees what belongs to it. A cancelled lookup comes with a count of 0 and
// leaves `addrs` empty.
void LookupProc(uintptr_t user, const wchar_t name[], unsigned count, const NetAddress addrs[]) {
    auto* r = (LookupResult*)user;
    r->addrs.assign(addrs, addrs + count);
    r->name = name;
    r->threadId = GetCurrentThreadId();
    SetEvent(r->entered);
    // The wait is bounded, so a test that fails before opening its gate does not hold the lookup
    // thread for good.
    if (r->gate)
        WaitForSingleObject(r->gate, GENEROUS_MS);
    ++r->calls;
    SetEvent(r->done);
}

void OtherLookupProc(uintptr_t user, const wchar_t name[], unsigned count, const NetAddress addrs[]) {
    LookupProc(user, name, count, addrs);
}

bool IsLoopback(const NetAddress& addr, unsigned port) {
    NetAddress expected;
    AddrFromString(&expected, L"127.0.0.1", port);
    return AddrCompare(addr, expected) == 0;
}

// Polls, because `done` is set inside the procedure, when the lookup may still be counted as
// pending. A failed ASSERT here leaves just this helper, not the calling test.
void WaitNoLookupPending() {
    for (DWORD start = GetTickCount(); ExeGetIoPerfCounter(IOPERF_LOOKUPS_PENDING);) {
        ASSERT_LT(GetTickCount() - start, GENEROUS_MS);
        Sleep(1);
    }
}

TEST_F(Lookup, LocalhostResolvesOnTheLookupThread) {
    // The counter runs on across tests, so only its growth is compared.
    unsigned started = ExeGetIoPerfCounter(IOPERF_LOOKUPS_STARTED);
    LookupResult plain, withPort;
    unsigned id1 = 0, id2 = 0;
    AddrResolve(&id1, LookupProc, L"localhost", 6112, (uintptr_t)&plain);
    AddrResolve(&id2, LookupProc, L"localhost:443", 6112, (uintptr_t)&withPort);
    // Lookup ids are odd and go up in steps of two.
    EXPECT_EQ(id1 & 1, 1u);
    EXPECT_EQ(id2, id1 + 2);
    ASSERT_TRUE(Wait(plain.done));
    ASSERT_TRUE(Wait(withPort.done));
    EXPECT_NE(plain.threadId, GetCurrentThreadId());
    EXPECT_EQ(plain.name, L"localhost");
    ASSERT_FALSE(plain.addrs.empty());
    EXPECT_TRUE(IsLoopback(plain.addrs[0], 6112));
    // The name comes back as it was given, port included, and a port in the name wins over the one
    // passed in: 443, not 6112.
    EXPECT_EQ(withPort.name, L"localhost:443");
    ASSERT_FALSE(withPort.addrs.empty());
    EXPECT_TRUE(IsLoopback(withPort.addrs[0], 443));
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_LOOKUPS_STARTED) - started, 2u);
    WaitNoLookupPending();
}

TEST_F(Lookup, ResolvedAddressConnects) {
    CPeer listener(SOMAXCONN);
    wchar_t name[32];
    // The port goes into the name; the 1 passed to AddrResolve must lose against it, or the
    // connect below would not reach the listener.
    StrPrintf(name, 32, L"localhost:%u", AddrGetPort(listener.Addr()));
    LookupResult r;
    unsigned id;
    AddrResolve(&id, LookupProc, name, 1, (uintptr_t)&r);
    ASSERT_TRUE(Wait(r.done));
    ASSERT_FALSE(r.addrs.empty());
    Client c;
    Connect(&c, r.addrs[0]);
    SOCKET peer = listener.Accept();
    ASSERT_TRUE(Wait(c.connected));
    SocketDisconnect(c.socket, true);
    ASSERT_TRUE(Wait(c.closed));
    SocketDelete(c.socket);
    closesocket(peer);
}

TEST_F(Lookup, CancelAnswersPendingLookupsOfOneProcedureOnceWithNothing) {
    // The first answer holds the lookup thread, so the others are surely in flight.
    LookupResult holder;
    holder.gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    unsigned id;
    AddrResolve(&id, LookupProc, L"localhost", 1, (uintptr_t)&holder);
    // From here on the lookup thread is known to stand inside the holder's procedure.
    ASSERT_TRUE(Wait(holder.entered));

    LookupResult mine[3], other;
    unsigned ids[3];
    for (unsigned i = 0; i < 3; ++i)
        AddrResolve(&ids[i], LookupProc, L"localhost", 1, (uintptr_t)&mine[i]);
    AddrResolve(&id, OtherLookupProc, L"localhost:7", 1, (uintptr_t)&other);
    // The second lookup is cancelled by its id and then again by the 0 that covers the whole
    // procedure; it still has to be answered once only.
    AddrResolveCancel(LookupProc, ids[1]);
    AddrResolveCancel(LookupProc, 0);
    SetEvent(holder.gate);

    for (LookupResult& r : mine)
        ASSERT_TRUE(Wait(r.done));
    ASSERT_TRUE(Wait(other.done));
    WaitNoLookupPending();
    Sleep(QUIET_MS);  // late system answers of the cancelled queries change nothing
    // A cancelled lookup is not dropped: its procedure is called with the name and no addresses.
    for (LookupResult& r : mine) {
        EXPECT_EQ(r.calls, 1);
        EXPECT_TRUE(r.addrs.empty());
        EXPECT_EQ(r.name, L"localhost");
    }
    // The lookup with the other procedure is untouched by the cancels and resolves as usual.
    EXPECT_EQ(other.calls, 1);
    ASSERT_FALSE(other.addrs.empty());
    EXPECT_TRUE(IsLoopback(other.addrs[0], 7));
    EXPECT_EQ(holder.calls, 1);
    CloseHandle(holder.gate);
}

TEST_F(Lookup, StopAnswersWhatIsPendingOnce) {
    LookupResult holder;
    holder.gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    unsigned id;
    AddrResolve(&id, LookupProc, L"localhost", 1, (uintptr_t)&holder);
    ASSERT_TRUE(Wait(holder.entered));
    // Usually still pending when the stop arrives; answered or not, exactly once.
    LookupResult pending;
    AddrResolve(&id, LookupProc, L"localhost", 1, (uintptr_t)&pending);
    // Opened before the stop, which would otherwise find the lookup thread still held in the
    // holder's procedure.
    SetEvent(holder.gate);
    ExeLookupStop(GENEROUS_MS);
    // Checked without waiting: when the stop returns, both answers must have been given and the
    // pending count must be 0.
    EXPECT_EQ(holder.calls, 1);
    EXPECT_EQ(pending.calls, 1);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_LOOKUPS_PENDING), 0u);
    // Late system answers of what the stop gave up change nothing.
    Sleep(QUIET_MS);
    EXPECT_EQ(pending.calls, 1);
    CloseHandle(holder.gate);

    // The next lookup starts the thread again.
    LookupResult again;
    AddrResolve(&id, LookupProc, L"localhost", 1, (uintptr_t)&again);
    ASSERT_TRUE(Wait(again.done));
    EXPECT_FALSE(again.addrs.empty());
}

// Called for the top-level windows of the desktop, whatever process owns them, so the process is
// compared before the class name. The message is posted, not sent: the window's own thread takes
// it later. TRUE keeps the enumeration going.
BOOL CALLBACK CloseHiddenWindow(HWND window, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64];
    if (process == GetCurrentProcessId() && GetClassNameW(window, name, 64) &&
        (!wcscmp(name, L"IoSelectWindow") || !wcscmp(name, L"IoLookupWnd"))) {
        ((std::vector<HWND>*)param)->push_back(window);
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

// What a program that closes every top-level window of this process (taskkill
// without /f) posts; the hidden windows it found.
std::vector<HWND> CloseEveryWindowFromOutside() {
    std::vector<HWND> found;
    EnumWindows(CloseHiddenWindow, (LPARAM)&found);
    return found;
}

// The socket and lookup windows ignore it: the connection still reports, new
// lookups and connects are answered, and the stops end both windows as before.
TEST_F(Lookup, AClosingFromOutsideLeavesTheHiddenWindowsWorking) {
    CPeer listener(SOMAXCONN);
    Client c;
    // A connection and a finished lookup come first, so that both hidden windows exist when the
    // closes are posted.
    SOCKET peer = Connected(listener, &c);
    ASSERT_NE(peer, INVALID_SOCKET);
    LookupResult first;
    unsigned id;
    AddrResolve(&id, LookupProc, L"localhost", 1, (uintptr_t)&first);
    ASSERT_TRUE(Wait(first.done));

    const std::vector<HWND> windows = CloseEveryWindowFromOutside();
    ASSERT_EQ(windows.size(), 2u);
    // A message sent now is handled after the posted closes.
    for (HWND window : windows)
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, GENEROUS_MS, nullptr);
    for (HWND window : windows)
        EXPECT_TRUE(IsWindow(window));

    // Set before the peer sends, as the connection has to prove that its notifications still come
    // through.
    c.expect = 2;
    send(peer, "OK", 2, 0);
    ASSERT_TRUE(Wait(c.received));
    EXPECT_EQ(std::string(c.data.begin(), c.data.end()), "OK");
    LookupResult second;
    AddrResolve(&id, LookupProc, L"localhost", 1, (uintptr_t)&second);
    ASSERT_TRUE(Wait(second.done));
    EXPECT_FALSE(second.addrs.empty());
    Client other;
    SOCKET otherPeer = Connected(listener, &other);
    ASSERT_NE(otherPeer, INVALID_SOCKET);

    // Both sockets have to be disconnected and deleted before the socket layer is stopped below.
    for (Client* client : {&c, &other}) {
        SocketDisconnect(client->socket, true);
        ASSERT_TRUE(Wait(client->closed));
        SocketDelete(client->socket);
    }
    closesocket(peer);
    closesocket(otherPeer);
    W9xSocketStop();
    ExeLookupStop(GENEROUS_MS);
    for (HWND window : windows)
        EXPECT_FALSE(IsWindow(window));
}

}  // namespace
