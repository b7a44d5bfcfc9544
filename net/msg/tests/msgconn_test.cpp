// Connections without a socket: the written bytes are captured, the server's
// side is played by the stand-in's own cipher and codec.
#include <cmath>
#include <cstring>
#include <map>

#include "base/os/win32/osrandom.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgconnint.h"
#include "net/msg/msgperf.h"
#include "net/msg/msgprop.h"
#include "net/msg/msgutil.h"
#include "net/msg/tests/msgtest.h"
#include "tools/standin/sicrypt.h"

namespace {

std::map<MsgConn*, std::vector<uint8_t>> s_written;

void CaptureWrite(MsgConn* mc, const void* data, unsigned bytes) {
    s_written[mc].insert(s_written[mc].end(), (const uint8_t*)data, (const uint8_t*)data + bytes);
}

bool s_countingPrivate;

const uint8_t SERVER_KEY[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

class MsgConnTest : public testing::Test {
protected:
    void SetUp() override {
        TestRegisterChannel();
        MsgConnSetWriteProc(CaptureWrite);
        s_countingPrivate = true;
        m_log = LogQueueCreate(0);
    }
    void TearDown() override {
        for (MsgConn* mc : m_open)
            MsgConnClose(mc, false, 0);
        s_written.clear();
        MsgConnSetWriteProc(nullptr);
        s_countingPrivate = false;
        LogQueueDestroy(m_log);
    }

    MsgConn* Open() {
        uint8_t seed[20] = {};
        MsgConn* mc = MsgConnOpen(nullptr, TEST_PROTOCOL, TestOnHandshake, MSG_GROUP_BYTES, standin::GroupBlock(),
                                  sizeof(seed), seed);
        if (mc)
            m_open.push_back(mc);
        return mc;
    }
    void Close(MsgConn* mc) {
        std::erase(m_open, mc);
        MsgConnClose(mc, false, 0);
        s_written.erase(mc);  // the next connection may get the same address
    }

    // The key record the stand-in would answer with.
    std::vector<uint8_t> KeyRecord(MsgConn* mc) {
        const std::vector<uint8_t>& record = s_written[mc];
        uint8_t secret[20];
        standin::SharedSecret(record.data() + 2, record.size() - 2, secret);
        std::vector<uint8_t> out = {1, 22};
        for (unsigned i = 0; i < 20; ++i)
            out.push_back(secret[i] ^ SERVER_KEY[i]);
        return out;
    }

    // Opens and finishes the exchange; the stand-in's ciphers start in step.
    MsgConn* OpenEncrypted() {
        MsgConn* mc = Open();
        const std::vector<uint8_t> record = KeyRecord(mc);
        EXPECT_EQ(MsgConnRecv(mc, record.data(), (unsigned)record.size(), m_peer.User()), 1);
        s_written[mc].clear();
        uint8_t mixed[20];
        standin::KeyMix(SERVER_KEY, mixed);
        m_serverSend = standin::Rc4(mixed);
        m_serverRecv = standin::Rc4(mixed);
        return mc;
    }

    // What the client wrote since the last call, deciphered.
    std::vector<uint8_t> Sent(MsgConn* mc) {
        std::vector<uint8_t> bytes;
        bytes.swap(s_written[mc]);
        m_serverRecv.Process(bytes.data(), bytes.size());
        return bytes;
    }

    std::vector<uint8_t> Encipher(std::vector<uint8_t> plain) {
        m_serverSend.Process(plain.data(), plain.size());
        return plain;
    }
    std::vector<uint8_t> Encode(const void* msg, size_t bytes) {
        uint32_t id;
        memcpy(&id, msg, 4);
        return standin::Encode(*TestClientReceives().Find(id), id, msg, bytes);
    }
    int Feed(MsgConn* mc, const std::vector<uint8_t>& bytes) {
        return MsgConnRecv(mc, bytes.data(), (unsigned)bytes.size(), m_peer.User());
    }

    bool LogHas(const wchar_t* text) {
        int severity;
        while (const wchar_t* line = LogQueueGet(m_log, &severity))
            if (wcsstr(line, text))
                return true;
        return false;
    }

    TestPeer m_peer;
    std::vector<MsgConn*> m_open;
    standin::Rc4 m_serverSend;
    standin::Rc4 m_serverRecv;
    LogQueue* m_log = nullptr;
};

const char CLIENT_PUBLIC[] =
    "3d4a00633ac23cf076724d4f1474cef335a2dd13e6143a9c3267cacff084928db8afee360a1ab77c6544747fc2387139"
    "a5a66d186bdcdd02c1147e33782e7c4f";

const char ALL_WIRE[] =
    "0180"
    "44332211"
    "0100000002000000"
    "030000000400000005000000"
    "efbe"
    "4142434445"
    "0300aabbcc"
    "020048006900"
    "02"
    "07000000020061006200"
    "080000000000";

}  // namespace

// This program's private values, in place of the product's source: while a
// test asks for them, 01 02 .. 40, so that the public value is a known answer.
void MsgConnDrawPrivate(unsigned bytes, void* buffer) {
    if (!s_countingPrivate) {
        OsRandomFill(buffer, bytes);
        return;
    }
    for (unsigned i = 0; i < bytes; ++i)
        ((uint8_t*)buffer)[i] = (uint8_t)(i + 1);
}

// Known answers from a third implementation of the rules
// (tools/standin/known_answers.py): the public value of the private value
// 01..40 in the test group, the cipher key mix and its key stream.
TEST_F(MsgConnTest, KeyExchangeKnownAnswers) {
    MsgConn* mc = Open();
    ASSERT_TRUE(mc);
    EXPECT_EQ(Hex(s_written[mc]), std::string("0042") + CLIENT_PUBLIC);
    EXPECT_EQ(MsgConnGetMode(mc), MSGCONN_MODE_HANDSHAKE);

    uint8_t secret[20];
    standin::SharedSecret(s_written[mc].data() + 2, 64, secret);
    EXPECT_EQ(Hex(secret, 20), "0a60427d5ee97ae59c62eba244be331164ce46ab");

    uint8_t mixed[20];
    MsgCipherKeyMix(20, SERVER_KEY, mixed);
    EXPECT_EQ(Hex(mixed, 20), "30537619bcdf02a638b512a31d3c1ba2bead2e34");
    const uint8_t shortKey[5] = {1, 2, 3, 4, 5};
    MsgCipherKeyMix(5, shortKey, mixed);
    EXPECT_EQ(Hex(mixed, 20), "3154771abddafc9e4b0542b01f0211bcab4d7263");

    const std::vector<uint8_t> record = KeyRecord(mc);
    EXPECT_EQ(Feed(mc, record), 1);
    EXPECT_EQ(MsgConnGetMode(mc), MSGCONN_MODE_ENCRYPTED);
    EXPECT_EQ(m_peer.handshakeCodes, std::vector<unsigned>{0});

    // The first key-stream bytes on the wire: an empty message is 02 80.
    s_written[mc].clear();
    const uint8_t empty[4] = {MSG_EMPTY};
    MsgConnSend(mc, sizeof(empty), empty);
    MsgConnFlush(mc);
    const uint8_t keyStream[2] = {0x2f, 0x4d};
    EXPECT_EQ(Hex(s_written[mc]), Hex(std::vector<uint8_t>{(uint8_t)(0x02 ^ keyStream[0]), (uint8_t)(0x80 ^ keyStream[1])}));
}

TEST_F(MsgConnTest, EveryFieldKindPacksByTheDefinition) {
    MsgConn* mc = OpenEncrypted();
    const AllMsg msg = SampleAll(MSG_ALL);
    MsgConnSend(mc, sizeof(msg), &msg);
    EXPECT_TRUE(s_written[mc].empty());  // waits for the flush
    MsgConnFlush(mc);
    EXPECT_EQ(Hex(Sent(mc)), ALL_WIRE);

    const wchar_t* empty = L"";
    const uintptr_t values[] = {MSG_ALL, 0x11223344, 1, 2, 3, 4, 5, 0xBEEF, (uintptr_t) "ABCDE", 3,
                                (uintptr_t)msg.var, (uintptr_t)L"Hi", 2, 7, (uintptr_t)L"ab", 8, (uintptr_t)empty};
    MsgConnSendValues(mc, values, (unsigned)std::size(values));
    MsgConnFlush(mc);
    EXPECT_EQ(Hex(Sent(mc)), ALL_WIRE);

    // The stand-in's codec reads back the very structure.
    std::vector<uint8_t> decoded;
    const std::vector<uint8_t> wire = Bytes(ALL_WIRE);
    ASSERT_EQ(standin::Decode(TestClientSends(), wire.data(), wire.size(), &decoded), (int)wire.size());
    EXPECT_EQ(Hex(decoded), Hex(&msg, sizeof(msg)));
}

// The message's 61 wire bytes share no factor with the buffer's size, so a
// run of as many messages as the buffer has bytes puts every field at every
// distance from the buffer's end, both packing paths alike.
TEST_F(MsgConnTest, FieldsStraddleTheBufferEndAnywhere) {
    const std::vector<uint8_t> one = Bytes(ALL_WIRE);
    ASSERT_EQ(one.size(), 61u);
    const AllMsg msg = SampleAll(MSG_ALL);
    const wchar_t* empty = L"";
    const uintptr_t values[] = {MSG_ALL, 0x11223344, 1, 2, 3, 4, 5, 0xBEEF, (uintptr_t) "ABCDE", 3,
                                (uintptr_t)msg.var, (uintptr_t)L"Hi", 2, 7, (uintptr_t)L"ab", 8, (uintptr_t)empty};
    for (bool fromValues : {false, true}) {
        MsgConn* mc = OpenEncrypted();
        std::vector<uint8_t> expected;
        for (unsigned i = 0; i < MSG_SEND_BUFFER_BYTES; ++i) {
            if (fromValues)
                MsgConnSendValues(mc, values, (unsigned)std::size(values));
            else
                MsgConnSend(mc, sizeof(msg), &msg);
            expected.insert(expected.end(), one.begin(), one.end());
            // Only whole buffers have left.
            ASSERT_EQ(s_written[mc].size(), expected.size() / MSG_SEND_BUFFER_BYTES * MSG_SEND_BUFFER_BYTES) << i;
        }
        MsgConnFlush(mc);
        EXPECT_EQ(Hex(Sent(mc)), Hex(expected)) << fromValues;
        Close(mc);
    }
}

TEST_F(MsgConnTest, EdgesOfPacking) {
    MsgConn* mc = OpenEncrypted();
    // No items: only the count byte, whatever the rooms hold.
    AllMsg msg = SampleAll(MSG_ALL);
    msg.items = 0;
    msg.varCount = 0;
    msg.str[0] = 0;
    MsgConnSend(mc, sizeof(msg), &msg);
    // A full buffer leaves at once.
    static FullMsg full = {};
    full.id = MSG_FULL;
    full.value = 9;
    MsgConnFlush(mc);
    EXPECT_EQ(Hex(Sent(mc)), "0180443322110100000002000000030000000400000005000000efbe41424344450000000000");
    MsgConnSend(mc, sizeof(full), &full);
    EXPECT_EQ(s_written[mc].size(), MSG_SEND_BUFFER_BYTES);
    const std::vector<uint8_t> sent = Sent(mc);
    EXPECT_EQ(Hex(sent.data(), 6), "038009000000");
    MsgConnFlush(mc);
    EXPECT_TRUE(s_written[mc].empty());
    // A message spanning two buffers: the tail waits for the flush.
    MsgConnSend(mc, sizeof(full), &full);
    MsgConnSend(mc, sizeof(full), &full);
    EXPECT_EQ(s_written[mc].size(), MSG_SEND_BUFFER_BYTES * 2);
}

TEST_F(MsgConnTest, SendsBeforeTheKeyAreDropped) {
    MsgConn* mc = Open();
    s_written[mc].clear();
    const uint8_t empty[4] = {MSG_EMPTY};
    MsgConnSend(mc, sizeof(empty), empty);
    MsgConnFlush(mc);
    EXPECT_TRUE(s_written[mc].empty());
}

TEST_F(MsgConnTest, UnpacksEveryFieldKindSplitAnywhere) {
    const AllMsg msg = SampleAll(MSG_S_ALL);
    const ItemsMsg items = {MSG_S_ITEMS, 2, {0x55, 0x66}};
    const ItemsMsg none = {MSG_S_ITEMS, 0, {}};
    std::vector<uint8_t> plain = Encode(&msg, sizeof(msg));
    const std::vector<uint8_t> second = Encode(&items, sizeof(items));
    const std::vector<uint8_t> third = Encode(&none, sizeof(none));
    EXPECT_EQ(Hex(third), "120000");
    plain.insert(plain.end(), second.begin(), second.end());
    plain.insert(plain.end(), third.begin(), third.end());

    for (size_t piece : {plain.size(), (size_t)1, (size_t)3, (size_t)7}) {
        MsgConn* mc = OpenEncrypted();
        m_peer.messages.clear();
        const std::vector<uint8_t> wire = Encipher(plain);
        for (size_t at = 0; at < wire.size(); at += piece) {
            std::vector<uint8_t> part(wire.begin() + (ptrdiff_t)at,
                                      wire.begin() + (ptrdiff_t)std::min(wire.size(), at + piece));
            ASSERT_EQ(Feed(mc, part), 1);
        }
        ASSERT_EQ(m_peer.messages.size(), 3u) << piece;
        // The handler sees the sender's structure; rooms past what arrived are not compared.
        EXPECT_EQ(Hex(m_peer.messages[0]), Hex(&msg, sizeof(msg)));
        EXPECT_EQ(Hex(m_peer.messages[1]), Hex(&items, sizeof(items)));
        EXPECT_EQ(Hex(m_peer.messages[2].data(), 8), Hex(&none, 8));
        Close(mc);
    }
}

// The largest message the client takes: a 4096-byte field and 128 items,
// in packets of the socket layer's largest size; one element more drops it.
TEST_F(MsgConnTest, FieldsAtTheirLimits) {
    static LimitsMsg msg = {};
    msg.id = MSG_S_LIMITS;
    msg.varCount = 2048;
    for (unsigned i = 0; i < 2048; ++i)
        msg.var[i] = (uint16_t)(i * 7);
    msg.items = MSG_FIELD_MAX_STRUCT_COUNT;
    for (unsigned i = 0; i < MSG_FIELD_MAX_STRUCT_COUNT; ++i)
        msg.item[i] = (uint8_t)(i + 1);
    MsgConn* mc = OpenEncrypted();
    const std::vector<uint8_t> wire = Encipher(Encode(&msg, sizeof(msg)));
    ASSERT_EQ(wire.size(), 2u + 2 + 4096 + 1 + 128);
    for (size_t at = 0; at < wire.size(); at += 2920) {
        std::vector<uint8_t> part(wire.begin() + (ptrdiff_t)at, wire.begin() + (ptrdiff_t)std::min(wire.size(), at + 2920));
        ASSERT_EQ(Feed(mc, part), 1);
    }
    ASSERT_EQ(m_peer.messages.size(), 1u);
    EXPECT_EQ(Hex(m_peer.messages[0]), Hex(&msg, sizeof(msg)));

    EXPECT_EQ(Feed(mc, Encipher(Bytes("13000108"))), 0);  // 2049 elements
    EXPECT_TRUE(LogHas(L"element count above its maximum"));
    MsgConn* other = OpenEncrypted();
    std::vector<uint8_t> plain = Bytes("13000000");
    plain.push_back(MSG_FIELD_MAX_STRUCT_COUNT + 1);
    EXPECT_EQ(Feed(other, Encipher(plain)), 0);
    EXPECT_TRUE(LogHas(L"item count above its maximum"));
}

TEST_F(MsgConnTest, HandlerRefusalStopsTheRest) {
    MsgConn* mc = OpenEncrypted();
    const VerdictMsg no = {MSG_S_VERDICT, 0}, yes = {MSG_S_VERDICT, 1};
    std::vector<uint8_t> plain = Encode(&yes, sizeof(yes));
    for (const VerdictMsg* m : {&no, &yes}) {
        const std::vector<uint8_t> more = Encode(m, sizeof(*m));
        plain.insert(plain.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Feed(mc, Encipher(plain)), 0);
    EXPECT_EQ(m_peer.messages.size(), 2u);
    EXPECT_TRUE(LogHas(L"handler refused"));
    // Dead from now on, whatever arrives.
    EXPECT_EQ(Feed(mc, Encipher(Encode(&yes, sizeof(yes)))), 0);
    EXPECT_EQ(m_peer.messages.size(), 2u);
}

// Hostile streams: each is dropped with a log line and nothing is dispatched.
TEST_F(MsgConnTest, BadStreamsDropTheConnection) {
    struct Case {
        const char* plain;
        const wchar_t* log;
    } cases[] = {
        {"0500", L"unknown message id"},
        {"ffff", L"unknown message id"},
        {"0180", L"unknown message id"},  // a client id is no server id
        {"120003", L"item count above its maximum"},
        // Every field kind up to the element count, then 9 elements of at most 8.
        {"1000" "44332211" "0100000002000000" "030000000400000005000000" "efbe" "4142434445" "0900",
         L"element count above its maximum"},
        // ... and a string of 8 characters in a field of 8.
        {"1000" "44332211" "0100000002000000" "030000000400000005000000" "efbe" "4142434445" "0000" "0800",
         L"string longer than its field"},
    };
    for (const Case& c : cases) {
        MsgConn* mc = OpenEncrypted();
        m_peer.messages.clear();
        EXPECT_EQ(Feed(mc, Encipher(Bytes(c.plain))), 0) << c.plain;
        EXPECT_TRUE(LogHas(c.log)) << c.plain;
        EXPECT_TRUE(m_peer.messages.empty()) << c.plain;
        Close(mc);
    }
}

TEST_F(MsgConnTest, HandshakeRecords) {
    // Split anywhere, even a byte at a time, the key record still lands.
    {
        MsgConn* mc = Open();
        for (uint8_t byte : KeyRecord(mc))
            ASSERT_EQ(MsgConnRecv(mc, &byte, 1, m_peer.User()), 1);
        EXPECT_EQ(MsgConnGetMode(mc), MSGCONN_MODE_ENCRYPTED);
        Close(mc);
    }
    // The key record and the first message in one packet.
    {
        MsgConn* mc = Open();
        std::vector<uint8_t> packet = KeyRecord(mc);
        uint8_t mixed[20];
        standin::KeyMix(SERVER_KEY, mixed);
        m_serverSend = standin::Rc4(mixed);
        const VerdictMsg yes = {MSG_S_VERDICT, 1};
        const std::vector<uint8_t> first = Encipher(Encode(&yes, sizeof(yes)));
        packet.insert(packet.end(), first.begin(), first.end());
        m_peer.messages.clear();
        EXPECT_EQ(Feed(mc, packet), 1);
        EXPECT_EQ(m_peer.messages.size(), 1u);
        Close(mc);
    }
    // Refused records.
    struct Case {
        std::vector<uint8_t> record;
        const wchar_t* log;
    } cases[] = {
        {{1, 23, 0}, L"type 1, 23 bytes refused"},
        {{0, 2}, L"type 0, 2 bytes refused"},
        {{3, 2}, L"bad handshake record header"},
        {{1, 0}, L"bad handshake record header"},
        {{2, 5, 0, 0, 0}, L"type 2, 5 bytes refused"},
        {{2, 6, 0x39, 0x30, 0, 0}, L"server error 12345"},
    };
    for (Case& c : cases) {
        MsgConn* mc = Open();
        c.record.resize(c.record[1] ? c.record[1] : 2);
        m_peer.handshakeCodes.clear();
        EXPECT_EQ(Feed(mc, c.record), 0);
        EXPECT_TRUE(LogHas(c.log)) << c.record.size();
        EXPECT_EQ(Feed(mc, KeyRecord(mc)), 0);
        Close(mc);
    }
    EXPECT_EQ(m_peer.handshakeCodes, std::vector<unsigned>{12345});
    // A callback that refuses the key.
    {
        MsgConn* mc = Open();
        m_peer.handshakeResult = 0;
        EXPECT_EQ(Feed(mc, KeyRecord(mc)), 0);
        EXPECT_TRUE(LogHas(L"refused after the key exchange"));
        m_peer.handshakeResult = 1;
        Close(mc);
    }
    // A second key record after the first.
    {
        MsgConn* mc = Open();
        std::vector<uint8_t> twice = KeyRecord(mc);
        const std::vector<uint8_t> again = twice;
        EXPECT_EQ(Feed(mc, twice), 1);
        EXPECT_EQ(Feed(mc, again), 0);  // enciphered garbage now: an unknown id
        Close(mc);
    }
}

// Without a usable group the cipher key would travel in clear: no connection.
TEST_F(MsgConnTest, UnusableGroupsAreRefused) {
    std::vector<uint8_t> group(standin::GroupBlock(), standin::GroupBlock() + MSG_GROUP_BYTES);
    EXPECT_EQ(MsgConnOpen(nullptr, TEST_PROTOCOL, TestOnHandshake, 100, group.data(), 0, nullptr), nullptr);
    std::vector<uint8_t> bad = group;
    bad[0] = 2;
    EXPECT_EQ(MsgConnOpen(nullptr, TEST_PROTOCOL, TestOnHandshake, MSG_GROUP_BYTES, bad.data(), 0, nullptr), nullptr);
    bad = group;
    std::fill(bad.begin() + 8, bad.begin() + 72, 0);
    EXPECT_EQ(MsgConnOpen(nullptr, TEST_PROTOCOL, TestOnHandshake, MSG_GROUP_BYTES, bad.data(), 0, nullptr), nullptr);
    EXPECT_EQ(MsgConnOpen(nullptr, TEST_PROTOCOL, TestOnHandshake, MSG_GROUP_BYTES, nullptr, 0, nullptr), nullptr);
    EXPECT_TRUE(LogHas(L"unusable key-exchange group"));
    // No channel for the protocol.
    EXPECT_EQ(MsgConnOpen(nullptr, 0x7e, TestOnHandshake, MSG_GROUP_BYTES, group.data(), 0, nullptr), nullptr);
    EXPECT_TRUE(s_written.empty());
}

TEST_F(MsgConnTest, QueueBatchesUntilItsFlush) {
    MsgQueue* queue = MsgQueueCreate(16);
    EXPECT_TRUE(std::isinf(MsgQueueGetTimeToFlush(queue)));
    MsgQueueFlush(queue);  // nothing listed: nothing happens

    MsgConn* a = OpenEncrypted();
    MsgConnSetQueue(a, queue);
    const uint8_t empty[4] = {MSG_EMPTY};
    MsgConnSend(a, sizeof(empty), empty);
    MsgConnSend(a, sizeof(empty), empty);
    EXPECT_LT(MsgQueueGetTimeToFlush(queue), 0.0f);  // due at once after creation
    EXPECT_TRUE(s_written[a].empty());
    MsgQueueFlush(queue);
    EXPECT_EQ(Hex(Sent(a)), "02800280");
    EXPECT_TRUE(std::isinf(MsgQueueGetTimeToFlush(queue)));

    MsgConnSend(a, sizeof(empty), empty);
    const float wait = MsgQueueGetTimeToFlush(queue);
    EXPECT_GT(wait, 0.0f);
    EXPECT_LE(wait, 0.016f);
    MsgQueueSetInterval(queue, 0);
    EXPECT_LE(MsgQueueGetTimeToFlush(queue), 0.0f);
    // A closed connection leaves the list.
    Close(a);
    EXPECT_TRUE(std::isinf(MsgQueueGetTimeToFlush(queue)));
    MsgQueueDestroy(queue);
    MsgQueueDestroy(nullptr);
}

// On a context clock: buckets of 512 ms, rates over the last 4096 ms.
TEST(MsgPerf, RatesAndCounters) {
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    TimeUseContextClock();
    TimeContextSet(TIME_FILETIME_2001, 0x10000);
    MsgPerfAdd(MSG_PERF_SEND, 1000);
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 0u);  // one bucket: no span to measure
    TimeContextAdvance(1024);
    MsgPerfAdd(MSG_PERF_SEND, 2000);
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 2000u * 1000 / 1024);
    TimeContextAdvance(5000);
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 0u);  // quiet for more than 4096 ms
    TimeUseSystemClock();
    PropContextSet(nullptr);
    PropContextDestroy(context);
    EXPECT_EXIT(MsgPerfGetRate(2), testing::ExitedWithCode(1), "counter < arrsize\\(s_tables\\)");
}

// Sender mistakes are the program's own: fatal, with their fixed texts.
TEST_F(MsgConnTest, SenderMistakesAreFatal) {
    MsgConn* mc = OpenEncrypted();
    AllMsg msg = SampleAll(MSG_ALL);
    for (unsigned i = 0; i < 8; ++i)
        msg.str[i] = 'x';
    EXPECT_EXIT(MsgConnSend(mc, sizeof(msg), &msg), testing::ExitedWithCode(1),
                "strLen < MSG_FIELD_COUNT_GET\\(\\*cmd\\)");
    msg = SampleAll(MSG_ALL);
    msg.items = 4;
    EXPECT_EXIT(MsgConnSend(mc, sizeof(msg), &msg), testing::ExitedWithCode(1),
                "structCount <= MSG_FIELD_COUNT_GET\\(\\*cmd\\)");
    msg = SampleAll(MSG_ALL);
    msg.varCount = 9;
    EXPECT_EXIT(MsgConnSend(mc, sizeof(msg), &msg), testing::ExitedWithCode(1), "varBytes <= maxVarBytes");
    msg = SampleAll(MSG_ALL);
    EXPECT_EXIT(MsgConnSend(mc, sizeof(msg) - 1, &msg), testing::ExitedWithCode(1), "MsgDefErr: 1");
    EXPECT_EXIT(MsgConnSend(mc, sizeof(msg) + 4, &msg), testing::ExitedWithCode(1), "MsgDefErr: 1");
    const uintptr_t tooMany[] = {MSG_EMPTY, 1};
    EXPECT_EXIT(MsgConnSendValues(mc, tooMany, 2), testing::ExitedWithCode(1), "MsgDefErr: 2");
    const uintptr_t undefined[] = {0x40};
    EXPECT_EXIT(MsgConnSendValues(mc, undefined, 1), testing::ExitedWithCode(1), "messageId < ");
}

// A connection closed with its player slot leaves the per-player table.
TEST_F(MsgConnTest, PlayerTableEntryIsCleared) {
    MsgConn* mc = Open();
    TArray<MsgConn*>* conns = MsgPropGetConns();
    conns->EnsureIndex(5, true);
    (*conns)[5] = mc;
    std::erase(m_open, mc);
    MsgConnClose(mc, false, 5);
    s_written.erase(mc);
    EXPECT_EQ((*conns)[5], nullptr);
    MsgConn* other = Open();
    (*conns)[5] = nullptr;
    EXPECT_EXIT(MsgConnClose(other, false, 5), testing::ExitedWithCode(1), "prop->msgConns\\[playerId\\] == msgConn");
}
