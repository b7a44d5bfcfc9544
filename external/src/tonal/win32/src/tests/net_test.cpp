/*
 * Exercises the socket layer over real loopback connections. The NetPair fixture builds a
 * listener, a blocking client socket and a non-blocking accepted peer, and the tests send from the
 * peer and check what the client's receive and line reads answer on data, close, abort and
 * timeout. The plain Net tests cover name lookup, refused connections and the startup state,
 * putting their own resolver and timeout in place. Those settings belong to the whole layer, so a
 * test that changes them puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "external/src/tonal/win32/src/tonal_net.h"
#include "external/src/tonal/win32/src/tonal_net_test.h"

namespace {

// Listeners here ask for port 0, which lets the system choose a free one; this reads back the
// choice and turns it from network to host byte order.
uint16_t PortOf(TonalSocket s) {
    sockaddr_in address = {};
    int length = sizeof(address);
    getsockname(SOCKET(s), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A connected pair: `ours` made by the layer's connect, `peer` accepted by a
// listener of the layer (non-blocking, as the profiling server's clients are).
class NetPair : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TonalSocketStartup(), RESULT_OK);
        ASSERT_EQ(TonalNetListen(0, &listener_), RESULT_OK);
        ASSERT_EQ(TonalNetConnect("127.0.0.1", PortOf(listener_), &ours_), RESULT_OK);
        // The listener does not block, so a connection not yet ready answers would-block. The loop
        // retries about 5000 times at 1 ms and stops on success or on another error, which the
        // check below catches.
        for (int i = 0; i < 5000 && TonalNetAccept(listener_, &peer_) == RESULT_NET_WOULD_BLOCK; ++i)
            Sleep(1);
        ASSERT_NE(peer_, TONAL_INVALID_SOCKET);
    }
    // Closing the invalid socket answers OK, so this also works after a setup that stopped
    // halfway. A test that closes a socket itself must set the member to invalid, or the handle
    // would be closed twice here.
    void TearDown() override {
        TonalNetClose(ours_);
        TonalNetClose(peer_);
        TonalNetClose(listener_);
        TonalSocketCleanup();
    }
    void PeerSends(const std::string& bytes) {
        uint32_t sent = 0;
        ASSERT_EQ(TonalNetSend(peer_, bytes.data(), uint32_t(bytes.size()), &sent), RESULT_OK);
        ASSERT_EQ(sent, bytes.size());
    }

    TonalSocket listener_ = TONAL_INVALID_SOCKET;
    TonalSocket ours_ = TONAL_INVALID_SOCKET;
    TonalSocket peer_ = TONAL_INVALID_SOCKET;
};

std::atomic<int> s_lookups;
// Holds the stalled lookup until the test sets it.
HANDLE s_release;

// Answers loopback for whatever name it is given, so that a connect by name reaches the local
// listener, and counts the calls to show whether a lookup took place.
bool CountingResolver(const char*, uint32_t* address) {
    ++s_lookups;
    *address = htonl(INADDR_LOOPBACK);
    return true;
}

// Stands for a name server that does not answer: it blocks its thread until the event is set and
// then reports failure.
bool StalledResolver(const char*, uint32_t*) {
    WaitForSingleObject(s_release, INFINITE);
    return false;
}

}  // namespace

TEST_F(NetPair, ReceiveTakesExactCountsAndAnswersEndWhenThePeerCloses) {
    PeerSends("0123456789");
    char buffer[16] = {};
    uint32_t got = 0;
    EXPECT_EQ(TonalNetReceive(ours_, buffer, 4, &got), RESULT_OK);
    EXPECT_EQ(std::string(buffer, got), "0123");
    TonalNetClose(peer_);
    peer_ = TONAL_INVALID_SOCKET;
    // Six bytes are left of the ten asked for. Those sent before the close are still delivered,
    // and the end is reported in the same call with got at 6.
    EXPECT_EQ(TonalNetReceive(ours_, buffer, 10, &got), RESULT_FILE_EOF);
    EXPECT_EQ(std::string(buffer, got), "456789");
}

TEST_F(NetPair, ReadLineCutsLongLinesAndDropsCarriageReturns) {
    PeerSends("abcdef\nx\r\ny");
    char line[8];
    // A size of 4 leaves room for three characters and the terminator. The fourth character is
    // read before the line is cut, and so it is lost.
    EXPECT_EQ(TonalNetReadLine(ours_, line, 4), RESULT_OK);
    EXPECT_STREQ(line, "abc");  // d consumed, e f and the line feed left
    EXPECT_EQ(TonalNetReadLine(ours_, line, 8), RESULT_OK);
    EXPECT_STREQ(line, "ef");
    EXPECT_EQ(TonalNetReadLine(ours_, line, 8), RESULT_OK);
    EXPECT_STREQ(line, "x");
    TonalNetClose(peer_);
    peer_ = TONAL_INVALID_SOCKET;
    EXPECT_EQ(TonalNetReadLine(ours_, line, 8), RESULT_OK);  // the end of the connection ends the line
    EXPECT_STREQ(line, "y");
}

TEST_F(NetPair, AbortWakesAThreadBlockedInAReceive) {
    std::atomic<int> result{-1};
    std::thread reader([&] {
        char buffer[10];
        uint32_t got;
        // The abort may come before this call or during it, so two answers are accepted; what
        // counts is that the thread returns.
        result = TonalNetReceive(ours_, buffer, sizeof(buffer), &got);
    });
    EXPECT_EQ(TonalNetAbort(ours_), RESULT_OK);
    reader.join();
    EXPECT_TRUE(result == RESULT_FILE_EOF || result == RESULT_NET_SOCKET_ERROR) << result;
}

// The reader has taken a first message and goes on to wait for the next
// when the abort comes: a receive already waiting must end too. A promise
// hands the first over: the toolchain's atomic wait was seen to miss its
// notify under load and leave the test waiting before it ever aborted.
TEST_F(NetPair, AbortWakesAReceiveThatWasAlreadyWaiting) {
    std::promise<int> first, second;
    std::future<int> firstResult = first.get_future(), result = second.get_future();
    std::thread reader([&] {
        char buffer[10];
        uint32_t got;
        first.set_value(TonalNetReceive(ours_, buffer, 5, &got));
        second.set_value(TonalNetReceive(ours_, buffer, sizeof(buffer), &got));
    });
    PeerSends("01234");
    // Once the first result is in, the reader is on its way into its second receive, with nothing
    // more to be sent.
    EXPECT_EQ(firstResult.get(), RESULT_OK);
    EXPECT_EQ(TonalNetAbort(ours_), RESULT_OK);
    // The bounded wait turns a missed wake-up into a failure instead of a hang in join.
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the waiting receive was not woken";
        TonalNetClose(ours_);  // frees the reader
        ours_ = TONAL_INVALID_SOCKET;
    }
    reader.join();
    const int answer = result.get();
    EXPECT_TRUE(answer == RESULT_FILE_EOF || answer == RESULT_NET_SOCKET_ERROR) << answer;
}

TEST_F(NetPair, AbortEndsALineReadThatIsWaiting) {
    // Starts non-empty so that the empty string below proves the read wrote its terminator.
    char line[8] = "x";
    std::thread reader([&] { EXPECT_EQ(TonalNetReadLine(ours_, line, sizeof(line)), RESULT_OK); });
    EXPECT_EQ(TonalNetAbort(ours_), RESULT_OK);
    reader.join();
    EXPECT_STREQ(line, "");  // ended like a line the connection's end cuts
}

TEST_F(NetPair, ReceiveTimeOutAnswersSocketErrorWithWhatCameBefore) {
    PeerSends("0123");  // one send on the loopback: the bytes arrive together
    char buffer[10] = {};
    uint32_t got = 0;
    // Taking one byte without a timeout makes sure the data has arrived, so the 50 ms below run
    // out waiting for more than the remaining three bytes.
    ASSERT_EQ(TonalNetReceive(ours_, buffer, 1, &got), RESULT_OK);
    ASSERT_EQ(TonalNetSetReceiveTimeout(ours_, 50), RESULT_OK);
    EXPECT_EQ(TonalNetReceive(ours_, buffer, sizeof(buffer), &got), RESULT_NET_SOCKET_ERROR);
    EXPECT_EQ(std::string(buffer, got), "123");
    EXPECT_EQ(TonalNetSetReceiveTimeout(TONAL_INVALID_SOCKET, 50), RESULT_NET_SOCKET_ERROR);
}

TEST_F(NetPair, NonBlockingSocketsAnswerWouldBlock) {
    char buffer[4];
    // A non-zero start shows that the count is cleared even when nothing was received.
    uint32_t got = 7;
    EXPECT_EQ(TonalNetReceive(peer_, buffer, 4, &got), RESULT_NET_WOULD_BLOCK);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(TonalNetReadLine(peer_, buffer, 4), RESULT_NET_WOULD_BLOCK);
    TonalSocket none;
    EXPECT_EQ(TonalNetAccept(listener_, &none), RESULT_NET_WOULD_BLOCK);
    EXPECT_EQ(none, TONAL_INVALID_SOCKET);
}

TEST_F(NetPair, BadArgumentsAndInvalidSockets) {
    char buffer[4];
    uint32_t n;
    EXPECT_EQ(TonalNetReceive(TONAL_INVALID_SOCKET, buffer, 4, &n), RESULT_NET_SOCKET_ERROR);
    EXPECT_EQ(TonalNetReceive(ours_, nullptr, 4, &n), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalNetReceive(ours_, buffer, 0, &n), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalNetReadLine(ours_, buffer, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalNetSend(TONAL_INVALID_SOCKET, "x", 1, &n), RESULT_NET_SOCKET_ERROR);
    TonalSocket s;
    EXPECT_EQ(TonalNetAccept(TONAL_INVALID_SOCKET, &s), RESULT_NET_SOCKET_ERROR);
    EXPECT_EQ(TonalNetClose(TONAL_INVALID_SOCKET), RESULT_OK);
}

TEST_F(NetPair, ListenerIsOnLoopbackOnlyAndAPortInUseFails) {
    sockaddr_in address = {};
    int length = sizeof(address);
    getsockname(SOCKET(listener_), reinterpret_cast<sockaddr*>(&address), &length);
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), uint32_t(INADDR_LOOPBACK));
    // An arbitrary value that the failed listen must replace with the invalid socket, so that a
    // caller cannot go on to use a stale one.
    TonalSocket second = 1234;
    EXPECT_EQ(TonalNetListen(PortOf(listener_), &second), RESULT_NET_SOCKET_ERROR);
    EXPECT_EQ(second, TONAL_INVALID_SOCKET);
}

TEST(Net, DottedAddressesNeedNoLookupAndNamesDo) {
    ASSERT_EQ(TonalSocketStartup(), RESULT_OK);
    TonalSocket listener, s;
    ASSERT_EQ(TonalNetListen(0, &listener), RESULT_OK);
    TonalNetSetResolver(CountingResolver);
    s_lookups = 0;
    ASSERT_EQ(TonalNetConnect("127.0.0.1", PortOf(listener), &s), RESULT_OK);
    TonalNetClose(s);
    // A dotted address is parsed directly; the name further down raises the count to exactly 1.
    EXPECT_EQ(s_lookups, 0);
    ASSERT_EQ(TonalNetConnect("audio.example", PortOf(listener), &s), RESULT_OK);
    TonalNetClose(s);
    EXPECT_EQ(s_lookups, 1);
    TonalNetSetResolver(nullptr);
    TonalNetClose(listener);
    TonalSocketCleanup();
}

TEST(Net, LookupThatNeverAnswersTimesOutAndClosesTheSocket) {
    ASSERT_EQ(TonalSocketStartup(), RESULT_OK);
    // Manual-reset and initially unset: it stays set once signalled, however late the lookup
    // thread gets to its wait.
    s_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    TonalNetSetResolver(StalledResolver);
    TonalNetSetTimeout(50);
    TonalSocket s = 1234;
    // The resolver is stuck, so the 50 ms limit ends the call. The answer is the URL error, not
    // the connect error, because no address was ever found.
    EXPECT_EQ(TonalNetConnect("stalled.example", 80, &s), RESULT_NET_URL);
    EXPECT_EQ(s, TONAL_INVALID_SOCKET);
    SetEvent(s_release);  // the lookup thread ends late and frees its own record
    TonalNetSetTimeout(TONAL_NET_TIMEOUT_MS);
    TonalNetSetResolver(nullptr);
    TonalSocketCleanup();
}

TEST(Net, RefusedConnectAnswersConnectFailure) {
    ASSERT_EQ(TonalSocketStartup(), RESULT_OK);
    TonalSocket listener;
    ASSERT_EQ(TonalNetListen(0, &listener), RESULT_OK);
    // The port must be read while the listener is open; a closed socket has no name to ask for.
    uint16_t port = PortOf(listener);
    TonalNetClose(listener);  // nobody listens there now
    TonalSocket s = 1234;
    EXPECT_EQ(TonalNetConnect("127.0.0.1", port, &s), RESULT_NET_CONNECT);
    EXPECT_EQ(s, TONAL_INVALID_SOCKET);
    // Port 0 is valid for listening, where the system picks one, but not as a destination.
    EXPECT_EQ(TonalNetConnect("127.0.0.1", 0, &s), RESULT_INVALID_PARAM);
    TonalSocketCleanup();
}

TEST(Net, StartupIsOnceAndCleanupOnlyWhenReady) {
    EXPECT_EQ(TonalSocketCleanup(), RESULT_OK);
    EXPECT_FALSE(TonalSocketReady());
    EXPECT_EQ(TonalSocketStartup(), RESULT_OK);
    // Startups are not counted: the second changes nothing, and a single cleanup below leaves the
    // layer not ready.
    EXPECT_EQ(TonalSocketStartup(), RESULT_OK);
    EXPECT_TRUE(TonalSocketReady());
    EXPECT_EQ(TonalSocketCleanup(), RESULT_OK);
    EXPECT_FALSE(TonalSocketReady());
}
