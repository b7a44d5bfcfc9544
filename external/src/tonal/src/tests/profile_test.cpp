/*
 * Runs the profiling server in-process and talks to it over real loopback sockets. Tests and
 * server share one thread: a Tool connects and sends, a pass of ProfileUpdate lets the server
 * accept, read and answer, and then the Tool reads what that pass sent. Under Profiler the
 * server's time is s_now, which stands still until a test moves it, and the network it reports can
 * be replaced through s_head. Under ProfiledSystem the system's own init, update and release carry
 * the server instead. Because loopback delivery takes real time, loops repeat passes until the
 * awaited state shows or a Deadline ends them.
 */
#include <gtest/gtest.h>

#include <winsock2.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "external/src/tonal/src/tests/dsp_fixture.h"
#include "external/src/tonal/src/tonal_dsp_soundcard.h"
#include "external/src/tonal/src/tonal_profile.h"
#include "external/src/tonal/src/tonal_profile_test.h"

using namespace tonal;

namespace {

// Ten seconds of real time, a millisecond a round, for what comes over the
// loopback: a loaded machine may take that long, where passes take none.
struct Deadline {
    // Fixed when the object is built. The loops declare it in the for statement's first part, so
    // one limit covers the whole loop and not a single round.
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool Wait() const {
        // The loops test their state before calling Wait, so a state already reached costs no
        // sleep. Once time is up the loop just ends, and the expectation after it reports the
        // failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::chrono::steady_clock::now() < end;
    }
};

// Milliseconds as the server sees them, read through TestClock.
uint32_t s_now;
uint32_t TestClock() {
    return s_now;
}

// Builds the 12-byte header, then the payload: size little-endian in bytes 0 to 3, type in 8,
// subtype in 9, zeros elsewhere. The size is written as given and not taken from the payload, so a
// test can declare a length that doesn't match what it sends. A size of 18 gives 18, 0, 0, 0.
std::string Command(uint32_t size, uint8_t type, uint8_t subtype, const std::string& payload) {
    std::string c(12, '\0');
    for (int b = 0; b < 4; ++b)
        c[size_t(b)] = char(size >> (8 * b));
    c[8] = char(type);
    c[9] = char(subtype);
    return c + payload;
}

std::string Subscribe(uint8_t type, uint32_t interval) {
    // The braces pick the constructor from a list of characters, so the zero byte stays in the
    // string. With the four interval bytes the payload is 6 bytes long, 18 with the header; an
    // interval of 300 goes out as 44, 1, 0, 0.
    std::string payload = {char(type), 0};
    for (int b = 0; b < 4; ++b)
        payload += char(interval >> (8 * b));
    return Command(PROFILE_SUBSCRIBE_BYTES, 0, 0, payload);
}

// A port nobody listens on right now.
uint16_t FreePort() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still zero, which asks the system to choose an unused one;
    // getsockname then tells which it took. Winsock must be started before this runs.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    return ntohs(address.sin_port);
}

// A profiling tool: a plain blocking socket on the server's port.
class Tool {
public:
    explicit Tool(uint16_t port) {
        s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Five seconds, after which a blocked recv fails. Message then returns empty and the test
        // goes on instead of hanging.
        DWORD patience = 5000;
        setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience), sizeof(patience));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The system completes the connection from the listener's backlog, so this succeeds before
        // the server has run a pass. A connected tool is therefore not yet a client in the
        // server's list.
        connected_ = connect(s_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Tool() { Close(); }
    bool connected() const { return connected_; }
    void Send(const std::string& bytes) { send(s_, bytes.data(), int(bytes.size()), 0); }
    void Close() {
        if (s_ != INVALID_SOCKET)
            closesocket(s_);
        // Marks the socket as gone, so the destructor doesn't close the same handle again after a
        // test has called Close itself.
        s_ = INVALID_SOCKET;
    }
    // One whole message, or an empty one when none comes.
    std::vector<uint8_t> Message() {
        std::vector<uint8_t> m(12);
        if (!ReadExact(m.data(), 12))
            return {};
        // The declared size counts the header too, so size - 12 bytes are still to come. The
        // resize keeps the 12 already read.
        uint32_t size = ProfileGet32(m.data());
        m.resize(size);
        if (size > 12 && !ReadExact(m.data() + 12, size - 12))
            return {};
        return m;
    }
    // Bytes that can be read without blocking. Tests ask this before Message, because on this
    // single thread no pass could run while a read waits.
    size_t Pending() {
        u_long n = 0;
        ioctlsocket(s_, FIONREAD, &n);
        return n;
    }

private:
    bool ReadExact(uint8_t* to, size_t n) {
        for (size_t at = 0; at < n;) {
            // A stream may hand over a message in pieces, so this goes on until n bytes are in.
            // Zero means the other end closed, a negative result an error or the timeout; both
            // give up.
            int got = recv(s_, reinterpret_cast<char*>(to + at), int(n - at), 0);
            if (got <= 0)
                return false;
            at += size_t(got);
        }
        return true;
    }

    SOCKET s_;
    bool connected_ = false;
};

// Starts the server directly on a free port, without the system's own init, so that tests decide
// when a pass runs and what time it is.
class Profiler : public dsptest::DspSystem {
protected:
    void SetUp() override {
        DspSystem::SetUp();
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        // The clock has to be in place before the server starts: packet stamps count from the
        // server's start, which is why tests subtract 1000 from s_now.
        s_now = 1000;
        ProfileSetClock(TestClock);
        port_ = FreePort();
        ASSERT_EQ(ProfileSystemInit(port_), RESULT_OK);
    }
    void TearDown() override {
        // The server goes only when no other system is listed, so a test that creates a second
        // system must release it before this point.
        EXPECT_EQ(ProfileSystemClose(), RESULT_OK);
        EXPECT_EQ(ProfileGetServer(), nullptr);
        ProfileSetClock(nullptr);
        ProfileSetDspHeadSource(nullptr);
        WSACleanup();
        DspSystem::TearDown();
    }
    // One serving pass, 50 ms of server time later.
    TonalResult Pass() {
        // Two separate times move here. s_now decides which subscriptions are due and what stamp a
        // packet gets; the argument of ProfileUpdate fills the accumulator that decides whether a
        // pass runs at all.
        s_now += 50;
        return ProfileUpdate(system_, 50);
    }
    int32_t Clients() {
        int32_t n = 0;
        // The list is a ring whose head is not a client, so the walk ends when it comes back to
        // the head.
        for (TonalLink* l = ProfileGetServer()->clients.next; l != &ProfileGetServer()->clients; l = l->next)
            ++n;
        return n;
    }
    // Needs at least one client: in an empty ring next is the head itself, which belongs to no
    // client.
    ProfileClient* FirstClient() { return static_cast<ProfileClient*>(ProfileGetServer()->clients.next->owner); }
    // Connects a tool and lets the server take it and the start of its commands.
    void Join(Tool& tool, const std::string& commands) {
        ASSERT_TRUE(tool.connected());
        int32_t before = Clients();
        for (const Deadline d; Clients() == before && d.Wait();)
            ASSERT_EQ(Pass(), RESULT_OK);
        tool.Send(commands);
        // New clients go to the end of the list, so the one just accepted is the last.
        ProfileClient* client = static_cast<ProfileClient*>(ProfileGetServer()->clients.prev->owner);
        // A complete subscription shows in the first slot, an unfinished one as buffered bytes.
        // Either ends the wait, so this works for half a command too.
        for (const Deadline d; client->commandBytes == 0 && client->subscriptions[0].type == PROFILE_TYPE_FREE && d.Wait();)
            ASSERT_EQ(Pass(), RESULT_OK);
    }

    uint16_t port_ = 0;
};

DSPI* s_head;
// Stands in for the source of the network's head, so a test can show the server units it built
// itself.
TonalResult TestHead(SystemI*, DSPI** head) {
    *head = s_head;
    return RESULT_OK;
}

}  // namespace

TEST_F(Profiler, CpuPacketsAtMostOncePerInterval) {
    Tool tool(port_);
    Join(tool, Subscribe(PROFILE_TYPE_CPU, 100));
    const uint32_t start = s_now;
    std::vector<uint32_t> stamps;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Pass(), RESULT_OK);
        // Empties the socket after the pass, so no packet is left to be counted late.
        while (tool.Pending()) {
            std::vector<uint8_t> m = tool.Message();
            ASSERT_EQ(m.size(), PROFILE_CPU_BYTES);
            EXPECT_EQ(m[8], PROFILE_TYPE_CPU);
            EXPECT_EQ(m[9], 0);
            EXPECT_EQ(m[10] | m[11], 0);
            stamps.push_back(ProfileGet32(&m[4]));
        }
    }
    // Passes every 50 ms; a packet only when more than 100 ms have gone by.
    ASSERT_GE(stamps.size(), 6u);
    // After a packet, 50 and 100 ms are not more than 100, so the next leaves at 150. The 20
    // passes cover 1000 ms: stamps from 150 to 900 after the start make six, and one at the start
    // itself makes seven.
    EXPECT_LE(stamps.size(), 7u);
    for (size_t i = 1; i < stamps.size(); ++i)
        EXPECT_EQ(stamps[i] - stamps[i - 1], 150u);
    EXPECT_LE(stamps.back(), s_now - 1000);
    // The last pass inside Join may already have sent a packet, stamped exactly start - 1000; an
    // older one is not expected.
    EXPECT_GT(stamps.front(), start - 1000 - 50);
}

// The clock s_now stands still in this test. Only the milliseconds handed to ProfileUpdate add up
// to a pass.
TEST_F(Profiler, PassesComeEvery50Milliseconds) {
    Tool tool(port_);
    ASSERT_TRUE(tool.connected());
    // The first call serves at once (the accumulator starts full), later ones once 50 ms add up.
    ASSERT_EQ(ProfileUpdate(system_, 0), RESULT_OK);
    EXPECT_EQ(Clients(), 1);
    Tool second(port_);
    // Four times 12 is 48 ms, short of a pass, so the second tool must still be waiting. The next
    // 2 ms complete the 50.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(ProfileUpdate(system_, 12), RESULT_OK);
    EXPECT_EQ(Clients(), 1);
    for (const Deadline d; Clients() == 1 && d.Wait();)
        ASSERT_EQ(ProfileUpdate(system_, 2), RESULT_OK);
    EXPECT_EQ(Clients(), 2);
}

// A template because Step is local to the test below and can't be named here. The interval of a
// freed first slot is not compared.
template <class Step>
bool Matches(const ProfileClient* client, const Step& s) {
    return client->subscriptions[0].type == s.type0 && client->subscriptions[1].type == s.type1 &&
           (s.type0 == PROFILE_TYPE_FREE || client->subscriptions[0].intervalMs == s.interval0) &&
           client->subscriptions[1].intervalMs == s.interval1;
}

TEST_F(Profiler, SubscriptionsChangeAndEnd) {
    Tool tool(port_);
    Join(tool, Subscribe(PROFILE_TYPE_CPU, 100));
    ProfileClient* client = FirstClient();
    EXPECT_EQ(client->subscriptions[0].type, PROFILE_TYPE_CPU);
    EXPECT_EQ(client->subscriptions[0].intervalMs, 100u);
    struct Step {
        std::string command;
        uint8_t type0, type1;
        uint32_t interval0, interval1;
    } steps[] = {
        {Subscribe(PROFILE_TYPE_CPU, 300), PROFILE_TYPE_CPU, PROFILE_TYPE_FREE, 300, 0},
        {Subscribe(PROFILE_TYPE_DSP, 0), PROFILE_TYPE_CPU, PROFILE_TYPE_DSP, 300, 0},  // a new kind: every packet
        {Subscribe(PROFILE_TYPE_CPU, 0), PROFILE_TYPE_FREE, PROFILE_TYPE_DSP, 300, 0},  // a known kind: ends it
        {Command(18, 5, 0, "abcdef"), PROFILE_TYPE_FREE, PROFILE_TYPE_DSP, 300, 0},    // other commands are ignored
        {Subscribe(PROFILE_TYPE_CPU, 40), PROFILE_TYPE_CPU, PROFILE_TYPE_DSP, 40, 0},  // the first free slot
    };
    for (const Step& s : steps) {
        tool.Send(s.command);
        for (const Deadline d; !Matches(client, s) && d.Wait();)
            ASSERT_EQ(Pass(), RESULT_OK);
        // The ignored command leaves the expected state as it was, so the wait above ends without
        // a pass. This one gives the server a turn in which to read the command.
        ASSERT_EQ(Pass(), RESULT_OK);
        EXPECT_EQ(client->subscriptions[0].type, s.type0);
        EXPECT_EQ(client->subscriptions[1].type, s.type1);
        if (s.type0 != PROFILE_TYPE_FREE) {
            EXPECT_EQ(client->subscriptions[0].intervalMs, s.interval0);
        }
        EXPECT_EQ(client->subscriptions[1].intervalMs, s.interval1);
    }
}

TEST_F(Profiler, DspNetworkListsSharedUnitsTwiceAndTheirInputsOnce) {
    // root <- a, b; a <- shared, b <- shared; shared <- leaf.
    DspDescription d = dsptest::Description("root", 0, nullptr);
    DSPI* root = Make(d);
    strcpy(d.name, "a");
    DSPI* a = Make(d);
    strcpy(d.name, "b");
    DSPI* b = Make(d);
    strcpy(d.name, "shared");
    DSPI* shared = Make(d);
    strcpy(d.name, "leaf");
    DSPI* leaf = Make(d);
    // Gives the list one inactive unit, so that both values of the active byte are seen.
    leaf->flags &= ~DSP_FLAG_ACTIVE;
    Root(root);
    Link(root, a);
    Link(root, b);
    Link(a, shared);
    Link(b, shared);
    Link(shared, leaf);
    s_head = root;
    ProfileSetDspHeadSource(TestHead);

    Tool tool(port_);
    Join(tool, Subscribe(PROFILE_TYPE_DSP, 0));
    std::vector<uint8_t> m;
    // With interval 0 a packet is due at each pass; more rounds are needed only while it travels.
    for (int i = 0; i < 100 && m.empty(); ++i) {
        ASSERT_EQ(Pass(), RESULT_OK);
        if (tool.Pending())
            m = tool.Message();
    }
    ASSERT_EQ(m.size(), 12u + 6 * PROFILE_DSP_ITEM_BYTES);
    EXPECT_EQ(m[8], PROFILE_TYPE_DSP);
    struct Item {
        uint32_t id;
        std::string name;
        uint32_t inputs;
        uint8_t active;
        int32_t level;
    };
    auto items = [](const std::vector<uint8_t>& packet) {
        std::vector<Item> out;
        // An item holds its id at 0, the zero-ended name at 4, the number of inputs at 36, the
        // active byte at 40 and the tree level at 41.
        for (size_t at = 12; at + PROFILE_DSP_ITEM_BYTES <= packet.size(); at += PROFILE_DSP_ITEM_BYTES)
            out.push_back({ProfileGet32(&packet[at]), std::string(reinterpret_cast<const char*>(&packet[at + 4])),
                           ProfileGet32(&packet[at + 36]), packet[at + 40], int32_t(ProfileGet32(&packet[at + 41]))});
        return out;
    };
    std::vector<Item> list = items(m);
    // Depth first: a and all below it come before b. On the second visit shared is listed again,
    // but leaf is not, so five units make six items.
    const char* order[] = {"root", "a", "shared", "leaf", "b", "shared"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(list[i].name, order[i]) << i;
    EXPECT_EQ(list[2].id, list[5].id);
    std::vector<uint32_t> ids;
    for (const Item& item : list) {
        EXPECT_LT(item.id, 100u);  // small numbers, not addresses
        EXPECT_NE(item.id, 0u);
    }
    EXPECT_EQ(list[0].inputs, 2u);
    EXPECT_EQ(list[2].inputs, 1u);
    EXPECT_EQ(list[3].inputs, 0u);
    EXPECT_EQ(list[0].active, 1);
    EXPECT_EQ(list[3].active, 0);
    EXPECT_EQ(list[0].level, root->treeLevel);
    EXPECT_EQ(list[3].level, leaf->treeLevel);

    // Ids stay while units stay; a unit that joins gets a new one.
    strcpy(d.name, "late");
    DSPI* late = Make(d);
    // Joins after shared as the second input of b, which puts it last in the list.
    Link(b, late);
    std::vector<uint8_t> next;
    for (int i = 0; i < 100 && next.empty(); ++i) {
        ASSERT_EQ(Pass(), RESULT_OK);
        if (tool.Pending())
            next = tool.Message();
    }
    std::vector<Item> again = items(next);
    ASSERT_EQ(again.size(), 7u);
    // These five entries cover all the old units once; the sixth is shared again.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(again[i].id, list[i].id) << i;
    EXPECT_EQ(again[5].name, "shared");
    EXPECT_EQ(again[6].name, "late");
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NE(again[6].id, list[i].id);

    // Inputs go before the units they feed. No pass may run after this, as s_head still points to
    // the released root.
    for (DSPI* unit : {late, leaf, shared, b, a, root})
        unit->release(true);
}

TEST_F(Profiler, ClosedClientsAreRemovedInThePassThatSeesIt) {
    Tool tool(port_);
    Join(tool, Subscribe(PROFILE_TYPE_CPU, 0));
    EXPECT_EQ(Clients(), 1);
    tool.Close();
    for (const Deadline d; Clients() == 1 && d.Wait();)
        Pass();
    EXPECT_EQ(Clients(), 0);
}

TEST_F(Profiler, HostileCommandsBreakOnlyTheirClient) {
    // The second case declares more than PROFILE_BLOCK but sends only 32 bytes, so the server has
    // to refuse it by the declared size and can't wait for the rest.
    const std::string cases[] = {
        Command(4, 0, 0, ""),                                // smaller than its header
        Command(PROFILE_BLOCK + 1, 0, 0, std::string(20, 'x')),  // larger than any command
    };
    for (const std::string& bad : cases) {
        Tool good(port_);
        // Joined first, so it is at the front of the list and FirstClient finds it after the other
        // has been dropped.
        Join(good, Subscribe(PROFILE_TYPE_CPU, 0));
        Tool tool(port_);
        ASSERT_TRUE(tool.connected());
        for (const Deadline d; Clients() == 1 && d.Wait();)
            ASSERT_EQ(Pass(), RESULT_OK);
        tool.Send(bad);
        for (const Deadline d; Clients() == 2 && d.Wait();)
            ASSERT_EQ(Pass(), RESULT_OK);
        EXPECT_EQ(Clients(), 1);
        EXPECT_EQ(FirstClient()->subscriptions[0].type, PROFILE_TYPE_CPU);
        // The list must be empty again before the next case, whose waits count on one and then two
        // clients.
        good.Close();
        for (const Deadline d; Clients() == 1 && d.Wait();)
            Pass();
    }
}

TEST_F(Profiler, HalfACommandWaitsWithoutStallingTheUpdate) {
    Tool tool(port_);
    std::string command = Subscribe(PROFILE_TYPE_CPU, 70);
    // Five bytes are the size field and one more, not even a whole header.
    Join(tool, command.substr(0, 5));
    ProfileClient* client = FirstClient();
    // Join is content with the first byte to arrive, so wait until all five are buffered.
    for (const Deadline d; client->commandBytes < 5 && d.Wait();)
        ASSERT_EQ(Pass(), RESULT_OK);  // every pass returns though the command is unfinished
    EXPECT_EQ(client->subscriptions[0].type, PROFILE_TYPE_FREE);
    tool.Send(command.substr(5));
    for (const Deadline d; client->subscriptions[0].type == PROFILE_TYPE_FREE && d.Wait();)
        ASSERT_EQ(Pass(), RESULT_OK);
    EXPECT_EQ(client->subscriptions[0].intervalMs, 70u);
    EXPECT_EQ(client->commandBytes, 0u);
}

TEST_F(Profiler, ClientThatNeverReadsOnlyLosesWholeMessages) {
    Tool tool(port_);
    // A kind that the test broadcasts itself, so its messages are all this client receives.
    Join(tool, Subscribe(9, 0));
    std::vector<uint8_t> message(300000);
    bool dropped = false;
    uint32_t queued = 0;
    for (int i = 0; i < 200 && !dropped; ++i) {
        ProfileWriteHeader(message.data(), uint32_t(message.size()), 9, 0);
        // Gives each message a stamp above the one before, which the order check below relies on.
        s_now += 1;
        TonalResult result = ProfileBroadcast(message.data());
        // The tool reads nothing during this loop, so the socket and then the client's buffer fill
        // until a message no longer fits and is refused whole.
        dropped = result == RESULT_NET_WOULD_BLOCK;
        queued += result == RESULT_OK;
        ASSERT_TRUE(result == RESULT_OK || dropped) << result;
        ASSERT_EQ(Pass(), RESULT_OK);
    }
    EXPECT_TRUE(dropped);
    EXPECT_EQ(FirstClient()->capacity, 19u * PROFILE_BLOCK);  // the next multiple above the message
    // What did arrive is whole messages, oldest first.
    uint32_t last = 0;
    // No pass runs while the tool reads, so the end of the last accepted message may still sit in
    // the server's buffer. That one is left out.
    for (uint32_t k = 0; k < queued - 1; ++k) {
        std::vector<uint8_t> m = tool.Message();
        ASSERT_EQ(m.size(), message.size());
        EXPECT_GT(ProfileGet32(&m[4]), last);
        last = ProfileGet32(&m[4]);
    }
}

TEST_F(Profiler, ConnectionsBeyondTheLimitAreTurnedAway) {
    std::vector<std::unique_ptr<Tool>> tools;
    for (int32_t i = 0; i < PROFILE_MAX_CLIENTS; ++i) {
        // Held by pointer because a Tool closes its socket when destroyed: a growing vector would
        // copy Tools and close handles still in use.
        tools.push_back(std::make_unique<Tool>(port_));
        Join(*tools.back(), Subscribe(PROFILE_TYPE_CPU, 0));
    }
    Tool extra(port_);
    ASSERT_TRUE(extra.connected());
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Pass(), RESULT_OK);
    EXPECT_EQ(Clients(), PROFILE_MAX_CLIENTS);
    EXPECT_TRUE(extra.Message().empty());  // closed without a word
}

TEST_F(Profiler, StopsOnlyWithTheLastSystem) {
    TonalSystem other = nullptr;
    ASSERT_EQ(TonalSystemCreate(&other), RESULT_OK);
    EXPECT_EQ(ProfileSystemClose(), RESULT_OK);
    EXPECT_NE(ProfileGetServer(), nullptr);
    EXPECT_NE(ProfileGetServer()->cpu, nullptr);
    // Has to happen before TearDown, which closes with system_ as the last one listed and expects
    // the server to be gone.
    EXPECT_EQ(TonalSystemRelease(other), RESULT_OK);
}

TEST(ProfilerServer, DefaultPortIsOnLoopback) {
    // Port 0 selects the default port. The second start succeeds but changes nothing, as the
    // address read back below shows.
    ASSERT_EQ(ProfileStart(0), RESULT_OK);
    EXPECT_EQ(ProfileStart(1234), RESULT_OK);  // already running
    sockaddr_in address = {};
    int length = sizeof(address);
    getsockname(SOCKET(ProfileGetServer()->listener), reinterpret_cast<sockaddr*>(&address), &length);
    EXPECT_EQ(ntohs(address.sin_port), PROFILE_DEFAULT_PORT);
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), uint32_t(INADDR_LOOPBACK));
    // No system is listed, so the server goes only by hand here.
    ProfileServer* server = ProfileGetServer();
    TonalNetClose(server->listener);
    server->listener = TONAL_INVALID_SOCKET;
    // Zero milliseconds are enough for a pass, because a new server's accumulator starts full.
    // Without a listener the pass must still succeed.
    EXPECT_EQ(ProfileUpdate(nullptr, 0), RESULT_OK);
    TonalSystem one = nullptr;
    ASSERT_EQ(TonalSystemCreate(&one), RESULT_OK);
    EXPECT_EQ(ProfileStop(), RESULT_OK);
    EXPECT_EQ(ProfileGetServer(), nullptr);
    EXPECT_EQ(TonalSystemRelease(one), RESULT_OK);
    EXPECT_EQ(ProfileUpdate(nullptr, 50), RESULT_UNINITIALIZED);
}

TEST_F(Profiler, RandomCommandBytesNeverStallOrCrashTheServer) {
    // A fixed seed, so each run sends the same bytes and a failure can be repeated.
    uint32_t seed = 11;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps, so they are dropped.
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 20; ++round) {
        Tool tool(port_);
        ASSERT_TRUE(tool.connected());
        std::string bytes;
        for (uint32_t n = next(200); n > 0; --n) {
            // Mostly plausible commands with random fields, sometimes raw noise.
            if (next(3)) {
                // Three in four get the size of a subscription, the others 0 to 39. Below 12 the
                // full header is sent all the same, so a declared 5 comes with 12 bytes.
                uint32_t size = next(4) ? PROFILE_SUBSCRIBE_BYTES : next(40);
                std::string payload(size > 12 ? size - 12 : 0, char(next(256)));
                bytes += Command(size, uint8_t(next(3)), uint8_t(next(2)), payload);
            } else {
                bytes += char(next(256));
            }
        }
        tool.Send(bytes);
        for (int i = 0; i < 20; ++i)
            ProfileUpdate(system_, 50);
        tool.Close();
        // The server may have dropped the client already over a bad size; then this ends at once.
        for (const Deadline d; Clients() > 0 && d.Wait();)
            ProfileUpdate(system_, 50);
        EXPECT_EQ(Clients(), 0) << round;
    }
}

namespace {

// A system started with the profiling flag: the server comes with its init,
// is served by its updates and goes with its release.
class ProfiledSystem : public dsptest::DspSystem {
protected:
    void SetUp() override {
        DspSystem::SetUp();
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        port_ = FreePort();
        // Must be set before init, which starts the server on this port.
        system_->profilePort = port_;
        ASSERT_EQ(system_->init(8, INIT_STREAM_FROM_UPDATE | INIT_ENABLE_PROFILE, nullptr), RESULT_OK);
        ASSERT_NE(ProfileGetServer(), nullptr);
    }
    void TearDown() override {
        // The other way round from Profiler: releasing the system is what stops the server, so it
        // comes before the check, and Winsock is left last.
        DspSystem::TearDown();
        EXPECT_EQ(ProfileGetServer(), nullptr);
        ProfileSetDspHeadSource(nullptr);
        WSACleanup();
    }
    // An update 50 ms of the system's clock after the last one: one serving pass.
    TonalResult Update() {
        // Moving the last time back lets the update see a pass's worth of time gone by without
        // sleeping. A zero means there was no update yet and is left alone.
        if (system_->lastUpdateTime)
            system_->lastUpdateTime -= PROFILE_PASS_MS;
        return TonalSystemUpdate(system_);
    }
    // The next message of a kind, read while the system updates.
    std::vector<uint8_t> Next(Tool& tool, uint8_t type) {
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(Update(), RESULT_OK);
            while (tool.Pending()) {
                std::vector<uint8_t> m = tool.Message();
                // The size is tested first, since a failed read gives an empty message without a
                // byte 8. Messages of other kinds are read and thrown away.
                if (m.size() >= PROFILE_HEADER_BYTES && m[8] == type)
                    return m;
            }
        }
        return {};
    }

    uint16_t port_ = 0;
};

}  // namespace

TEST_F(ProfiledSystem, UpdatesSendTheCpuUseAndTheNetworkFromTheSoundCardDown) {
    Tool tool(port_);
    ASSERT_TRUE(tool.connected());
    // Both commands travel in one send, so the server has to find where the second begins from the
    // first one's size.
    tool.Send(Subscribe(PROFILE_TYPE_CPU, 0) + Subscribe(PROFILE_TYPE_DSP, 0));

    const std::vector<uint8_t> cpu = Next(tool, PROFILE_TYPE_CPU);
    ASSERT_EQ(cpu.size(), PROFILE_CPU_BYTES);
    EXPECT_EQ(ProfileGet32(cpu.data()), PROFILE_CPU_BYTES);

    const std::vector<uint8_t> dsp = Next(tool, PROFILE_TYPE_DSP);
    ASSERT_GE(dsp.size(), PROFILE_HEADER_BYTES + 2 * PROFILE_DSP_ITEM_BYTES);
    ASSERT_EQ((dsp.size() - PROFILE_HEADER_BYTES) % PROFILE_DSP_ITEM_BYTES, 0u);
    auto name = [&dsp](size_t item) {
        return std::string(reinterpret_cast<const char*>(&dsp[PROFILE_HEADER_BYTES + item * PROFILE_DSP_ITEM_BYTES + 4]));
    };
    EXPECT_EQ(name(0), "Tonal SoundCard Unit");
    EXPECT_EQ(name(1), "Tonal ChannelGroup Target Unit");
    int32_t inputs = 0;
    ASSERT_EQ(system_->soundCard->getNumInputs(&inputs, false), RESULT_OK);
    // Byte 36 of the first item, the sound card's number of inputs.
    EXPECT_EQ(ProfileGet32(&dsp[PROFILE_HEADER_BYTES + 36]), uint32_t(inputs));
}

TEST_F(ProfiledSystem, TheServerStaysWhileAnotherSystemIsListed) {
    TonalSystem other = nullptr;
    ASSERT_EQ(TonalSystemCreate(&other), RESULT_OK);
    ASSERT_EQ(TonalSystemSetOutput(other, OUTPUT_NOSOUND), RESULT_OK);
    // The server already runs from SetUp, so this init has to succeed beside it.
    ASSERT_EQ(TonalSystemInit(other, 4, INIT_STREAM_FROM_UPDATE | INIT_ENABLE_PROFILE, nullptr), RESULT_OK);
    TonalSystem first = system_;
    system_ = other;  // the fixture releases the last one, and the server with it
    ASSERT_EQ(TonalSystemRelease(first), RESULT_OK);
    EXPECT_NE(ProfileGetServer(), nullptr);
    EXPECT_EQ(TonalSystemUpdate(other), RESULT_OK);
}
