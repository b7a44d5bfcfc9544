/*
 * Checks the event queue by pushing records with Push and taking them back through a
 * CEventQueueReader. Building a reader takes the waiting records out of the queue, and its end
 * settles their chunks: read ones are wiped and kept as spares, unread ones go back in front of
 * what was pushed meanwhile. ReadAll and PushText wrap the two directions. Where the reader's end
 * matters, a test holds it in a block of its own.
 */
#include "engine/event/evtqueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/event.h"

namespace {

struct Record {
    unsigned id;
    bool source;
    // A copy, because the bytes a reader hands out are wiped once that reader is gone.
    std::string payload;
};

// Drains the queue until Next returns null. A record without payload must therefore still come
// back as a non-null pointer, or the loop would stop at it. The reader ends with this function, so
// callers see the chunk counts after the read chunks were given back.
std::vector<Record> ReadAll(CEventQueue* queue) {
    std::vector<Record> out;
    CEventQueueReader reader(queue);
    unsigned id;
    unsigned bytes;
    bool source;
    while (const void* data = reader.Next(&id, &bytes, &source))
        out.push_back({id, source, std::string((const char*)data, bytes)});
    return out;
}

// The ASSERT only leaves this helper: after a refused push the calling test is marked failed but
// runs on.
void PushText(CEventQueue* queue, unsigned id, const std::string& text, bool source) {
    ASSERT_EQ(queue->Push(id, (unsigned)text.size(), text.data(), 0, nullptr, source), 1u);
}

TEST(EventQueue, RecordsKeepOrderSizesAndSourceFlags) {
    CEventQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    // Payloads of 4, 1, 0, 7 and 6 bytes cover an exact fit, padding and an empty record.
    const Record records[] = {
        {EVENT_TICK, true, "abcd"}, {EVENT_CHAR, false, "x"}, {EVENT_FOCUS_LOST, true, ""},
        {EVENT_POSTED, false, "seven.."}, {0x7FFF, true, "top id"},
    };
    for (const Record& r : records)
        PushText(&queue, r.id, r.payload, r.source);
    // Each record is a 4-byte header and its payload, padded to 4 bytes.
    EXPECT_EQ(queue.Bytes(), 8u + 8u + 4u + 12u + 12u);
    std::vector<Record> read = ReadAll(&queue);
    ASSERT_EQ(read.size(), std::size(records));
    for (unsigned i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].id, records[i].id);
        EXPECT_EQ(read[i].source, records[i].source);
        EXPECT_EQ(read[i].payload, records[i].payload);
    }
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Bytes(), 0u);
}

TEST(EventQueue, TwoRangesMakeOnePayload) {
    CEventQueue queue;
    // A Push without the source argument takes the flag from this mode, so the first record reads
    // back as source and the second does not.
    queue.SetSourceMode(true);
    ASSERT_EQ(queue.Push(EVENT_START, 3, "abc", 2, "de"), 1u);
    queue.SetSourceMode(false);
    ASSERT_EQ(queue.Push(EVENT_START, 3, "fgh"), 1u);
    std::vector<Record> read = ReadAll(&queue);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].payload, "abcde");
    EXPECT_TRUE(read[0].source);
    EXPECT_EQ(read[1].payload, "fgh");
    EXPECT_FALSE(read[1].source);
}

TEST(EventQueue, CloseRecordClosesTheQueueBehindIt) {
    CEventQueue queue;
    PushText(&queue, EVENT_TICK, "1234", true);
    // The close record itself is accepted and shuts the queue; after it even a second close
    // returns 0. What was queued before stays readable.
    EXPECT_EQ(queue.Push(EVENT_CLOSE, 0, nullptr, 0, nullptr, true), 1u);
    EXPECT_TRUE(queue.IsClosed());
    EXPECT_EQ(queue.Push(EVENT_TICK, 4, "5678", 0, nullptr, true), 0u);
    EXPECT_EQ(queue.Push(EVENT_CLOSE, 0, nullptr, 0, nullptr, true), 0u);
    std::vector<Record> read = ReadAll(&queue);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].id, (unsigned)EVENT_CLOSE);
}

TEST(EventQueue, ChunksOfEightKilobytesOrWholeKilobytes) {
    struct Case {
        unsigned payload;
        unsigned capacity;
    };
    // The 4-byte header counts too: 8188 + 4 fills 8192 exactly, while 8189 + 4 is 8193 and moves
    // up to 9 * 1024 = 9216. Likewise 65535 + 4 passes 64 KB and takes 65 * 1024 = 66560.
    const Case cases[] = {{0, 8192}, {8188, 8192}, {8189, 9216}, {20012, 20480}, {65535, 66560}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        CEventQueue queue;
        std::string payload(c.payload, 'p');
        PushText(&queue, EVENT_POSTED, payload, false);
        EXPECT_EQ(queue.TestUsedChunks(), 1u);
        EXPECT_EQ(queue.TestFirstChunkCapacity(), c.capacity);
        std::vector<Record> read = ReadAll(&queue);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].payload, payload);
    }
}

TEST(EventQueue, RecordsNeverSpanChunks) {
    CEventQueue queue;
    // 100 records of 100 bytes: 81 fit in 8192 bytes (104 each), the rest start a second chunk.
    for (unsigned i = 0; i < 100; ++i)
        PushText(&queue, EVENT_POSTED, std::string(100, (char)('a' + i % 26)), false);
    EXPECT_EQ(queue.TestUsedChunks(), 2u);
    std::vector<Record> read = ReadAll(&queue);
    ASSERT_EQ(read.size(), 100u);
    for (unsigned i = 0; i < 100; ++i)
        EXPECT_EQ(read[i].payload, std::string(100, (char)('a' + i % 26)));
}

TEST(EventQueue, ReadChunksAreReusedAndSparesFreedWhenRecordsWait) {
    CEventQueue queue;
    PushText(&queue, EVENT_TICK, "1234", true);
    // Called for its effect on the chunks; the records are not needed.
    ReadAll(&queue);
    EXPECT_EQ(queue.TestUsedChunks(), 0u);
    EXPECT_EQ(queue.TestFreeChunks(), 1u);
    // The next push takes the spare chunk rather than allocating.
    PushText(&queue, EVENT_TICK, "5678", true);
    EXPECT_EQ(queue.TestUsedChunks(), 1u);
    EXPECT_EQ(queue.TestFreeChunks(), 0u);
    ReadAll(&queue);

    // A large record needs its own chunk; the small spare stays behind, and
    // the next take, with records waiting, frees it.
    PushText(&queue, EVENT_POSTED, std::string(10000, 'z'), false);
    EXPECT_EQ(queue.TestFreeChunks(), 1u);
    // Building the reader is the take that frees the spare, so the count falls before any Next.
    CEventQueueReader reader(&queue);
    EXPECT_EQ(queue.TestFreeChunks(), 0u);
}

// A spare chunk (still the queue's, so still readable here) holds nothing of
// the records that were read from it: the start block's password, the
// characters of a typed one.
TEST(EventQueue, ReadRecordsAreWipedBeforeTheirChunkIsSpare) {
    CEventQueue queue;
    const std::string secret = "password=hunter2";
    PushText(&queue, EVENT_START, secret, true);
    PushText(&queue, EVENT_CHAR, "h", true);
    // Outlives the reader on purpose, to look at the same memory after the wipe.
    const uint8_t* payload = nullptr;
    {
        CEventQueueReader reader(&queue);
        unsigned id, bytes;
        bool source;
        payload = (const uint8_t*)reader.Next(&id, &bytes, &source);
        ASSERT_TRUE(payload);
        ASSERT_EQ(std::string((const char*)payload, bytes), secret);
        ASSERT_TRUE(reader.Next(&id, &bytes, &source));
        // Running into the end shows that both records were read, so their chunk can become spare.
        EXPECT_FALSE(reader.Next(&id, &bytes, &source));
    }
    ASSERT_EQ(queue.TestFreeChunks(), 1u);
    EXPECT_EQ(std::string((const char*)payload, secret.size()), std::string(secret.size(), '\0'));
    // Sixteen characters and a header make 20 bytes; one character and a header, padded, make 8.
    EXPECT_EQ(std::string((const char*)payload - EVENT_RECORD_HEADER_BYTES, 20 + 8),
              std::string(20 + 8, '\0')) << "both records, headers too";

    // Records still unread when a read pass ends stay as they were.
    PushText(&queue, EVENT_START, secret, true);
    PushText(&queue, EVENT_CHAR, "h", true);
    {
        CEventQueueReader reader(&queue);
        unsigned id, bytes;
        bool source;
        // Only the first record is read; the second must survive the end of the reader.
        ASSERT_TRUE(reader.Next(&id, &bytes, &source));
    }
    std::vector<Record> read = ReadAll(&queue);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].payload, "h");
}

TEST(EventQueue, PutBackRecordIsReadFirstBeforeLaterPosts) {
    CEventQueue queue;
    PushText(&queue, EVENT_TICK, "one", true);
    PushText(&queue, EVENT_RENDER, "two", true);
    PushText(&queue, EVENT_CHAR, "three", false);
    {
        CEventQueueReader reader(&queue);
        unsigned id;
        unsigned bytes;
        bool source;
        ASSERT_NE(reader.Next(&id, &bytes, &source), nullptr);
        ASSERT_NE(reader.Next(&id, &bytes, &source), nullptr);
        EXPECT_EQ(id, (unsigned)EVENT_RENDER);
        // Puts back the record that Next returned last, with the values it gave. Without this call
        // the next pass would begin at the third record.
        reader.Unread(id, bytes, source);
        // Posted while the records are out.
        PushText(&queue, EVENT_FOCUS_GAINED, "later", true);
    }
    std::vector<Record> read = ReadAll(&queue);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].payload, "two");
    EXPECT_EQ(read[1].payload, "three");
    EXPECT_EQ(read[2].payload, "later");
}

// A record takes 104 bytes, so 78 fit in a chunk of 8192. The 90 reads finish the first chunk and
// stop inside the second, which leaves a partly read chunk and a whole one to put back.
TEST(EventQueue, UnreadRecordsOfSeveralChunksGoBackInOrder) {
    CEventQueue queue;
    for (unsigned i = 0; i < 200; ++i)
        PushText(&queue, EVENT_POSTED, std::string(100, (char)i), false);
    {
        CEventQueueReader reader(&queue);
        unsigned id;
        unsigned bytes;
        bool source;
        for (unsigned i = 0; i < 90; ++i)
            ASSERT_NE(reader.Next(&id, &bytes, &source), nullptr);
        PushText(&queue, EVENT_POSTED, "new", false);
    }
    std::vector<Record> read = ReadAll(&queue);
    // 200 - 90 = 110 records went back, and the one pushed while they were out follows them.
    ASSERT_EQ(read.size(), 111u);
    for (unsigned i = 0; i < 110; ++i)
        EXPECT_EQ(read[i].payload, std::string(100, (char)(i + 90)));
    EXPECT_EQ(read[110].payload, "new");
}

}  // namespace
