/*
 * Tests the log from LogPrintf to its readers and handlers. A message is kept only while some
 * reader still needs it, and each LogQueue reader moves through the messages at its own pace. A
 * reader starts behind the messages already logged, or at the oldest one kept if opened with
 * LOG_QUEUE_RETAINED. The throttled forms are tested on a clock that the test moves by hand, and a
 * handler is shown to receive messages whether or not a reader exists.
 */
#include "base/rtl/log.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/exeheaptest.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"

namespace {
// Owns a copy of the text, because the pointer from LogQueueGet is only good until the same reader
// reads again.
struct Message {
    int severity;
    std::wstring text;
    bool operator==(const Message&) const = default;
};

// Reads until the queue returns null. The severity is then LOG_NUM_LOGTYPES, one past the last
// real value, which marks that there was no message.
std::vector<Message> ReadAll(LogQueue* reader) {
    std::vector<Message> messages;
    int severity;
    while (const wchar_t* text = LogQueueGet(reader, &severity))
        messages.push_back({severity, text});
    EXPECT_EQ(severity, LOG_NUM_LOGTYPES);
    return messages;
}
}  // namespace

TEST(LogQueue, ReaderReadsLaterMessagesInOrder) {
    LogQueue* reader = LogQueueCreate(0);
    // Starts at a value the queue does not use, so the check shows that an empty read writes the
    // severity too.
    int severity = -1;
    EXPECT_EQ(LogQueueGet(reader, &severity), nullptr);
    EXPECT_EQ(severity, LOG_NUM_LOGTYPES);

    LogPrintf(LOG_WARNING, L"one %d %s", 1, L"w");
    // In a narrow format %s takes narrow text and %S wide text, while %s in the wide format above
    // takes wide text. Both forms reach the reader as wide text.
    LogPrintf(LOG_FATAL, "two %s %S", "n", L"w");
    const std::vector<Message> expected = {{1, L"one 1 w"}, {3, L"two n w"}};
    EXPECT_EQ(ReadAll(reader), expected);
    EXPECT_EQ(ReadAll(reader), std::vector<Message>());

    LogPrintf(LOG_INFO, L"three");
    EXPECT_EQ(ReadAll(reader), std::vector<Message>({{0, L"three"}}));
    LogQueueDestroy(reader);
}

TEST(LogQueue, WithoutReadersMessagesGoNowhere) {
    LogPrintf(LOG_INFO, L"unheard");
    LogQueue* reader = LogQueueCreate(LOG_QUEUE_RETAINED);
    EXPECT_EQ(ReadAll(reader), std::vector<Message>());
    LogQueueDestroy(reader);

    // The last reader took every retained message with it.
    LogQueue* first = LogQueueCreate(0);
    LogPrintf(LOG_INFO, L"kept");
    LogQueueDestroy(first);
    reader = LogQueueCreate(LOG_QUEUE_RETAINED);
    EXPECT_EQ(ReadAll(reader), std::vector<Message>());
    LogQueueDestroy(reader);
}

TEST(LogQueue, RetainedReaderReadsWhatAnotherReaderKeeps) {
    LogQueue* early = LogQueueCreate(0);
    LogPrintf(LOG_INFO, L"a");
    LogPrintf(LOG_WARNING, L"b");
    LogPrintf(LOG_ERROR, L"c");
    const std::vector<Message> all = {{0, L"a"}, {1, L"b"}, {2, L"c"}};

    // One reader starts at the oldest message kept and the other after the newest, though they are
    // opened side by side.
    LogQueue* late = LogQueueCreate(LOG_QUEUE_RETAINED);
    LogQueue* now = LogQueueCreate(0);
    EXPECT_EQ(ReadAll(late), all);
    EXPECT_EQ(ReadAll(now), std::vector<Message>());
    // Reading takes nothing away from others: the first reader still gets all three after the late
    // one has read them.
    EXPECT_EQ(ReadAll(early), all);
    LogQueueDestroy(now);
    LogQueueDestroy(late);
    LogQueueDestroy(early);
}

// The crash report reads with the heap exhausted: its reader lives in its own storage.
TEST(LogQueue, ReaderInCallerStorageTakesNothingFromTheHeap) {
    LogQueue* early = LogQueueCreate(0);
    LogPrintf(LOG_ERROR, L"kept");
    LogQueueStorage storage;
    ExeHeapTestExhaustAfter(1);
    // The reader is built inside the caller's storage, so it is ended with LogQueueClose;
    // LogQueueDestroy is for readers made by LogQueueCreate.
    LogQueue* late = LogQueueOpen(&storage, LOG_QUEUE_RETAINED);
    EXPECT_EQ((void*)late, (void*)&storage);
    EXPECT_EQ(ReadAll(late), std::vector<Message>({{2, L"kept"}}));
    LogQueueClose(late);
    ExeHeapTestFailAfter(0);
    EXPECT_EQ(ReadAll(early), std::vector<Message>({{2, L"kept"}}));
    LogQueueDestroy(early);
}

TEST(LogQueue, MessageLivesUntilEveryReaderPassedIt) {
    LogQueue* fast = LogQueueCreate(0);
    LogQueue* slow = LogQueueCreate(0);
    LogPrintf(LOG_INFO, L"m1");
    LogPrintf(LOG_INFO, L"m2");

    EXPECT_EQ(ReadAll(fast).size(), 2u);
    // The slow reader still holds both: a retained reader finds them.
    LogQueue* probe = LogQueueCreate(LOG_QUEUE_RETAINED);
    EXPECT_EQ(ReadAll(probe).size(), 2u);
    LogQueueDestroy(probe);

    int severity;
    // Reading m1 does not release it yet, because the text handed out must stay valid until this
    // reader's next call. The probe therefore still finds two messages.
    const wchar_t* text = LogQueueGet(slow, &severity);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, L"m1");  // still valid: this reader's last read
    probe = LogQueueCreate(LOG_QUEUE_RETAINED);
    EXPECT_EQ(ReadAll(probe).size(), 2u);
    LogQueueDestroy(probe);

    // Moving on to m2 releases m1, which no reader needs any more, and leaves one message for the
    // probe.
    EXPECT_STREQ(LogQueueGet(slow, &severity), L"m2");
    probe = LogQueueCreate(LOG_QUEUE_RETAINED);
    EXPECT_EQ(ReadAll(probe), std::vector<Message>({{0, L"m2"}}));
    LogQueueDestroy(probe);

    // An empty read also counts as moving on: it gives up m2, and nothing is kept.
    EXPECT_EQ(LogQueueGet(slow, &severity), nullptr);
    probe = LogQueueCreate(LOG_QUEUE_RETAINED);
    EXPECT_EQ(ReadAll(probe), std::vector<Message>());
    LogQueueDestroy(probe);
    LogQueueDestroy(slow);
    LogQueueDestroy(fast);
}

TEST(LogQueue, LongTextIsCut) {
    std::wstring wide(1500, L'w');
    std::string narrow(1500, 'n');
    LogQueue* reader = LogQueueCreate(0);
    LogPrintf(LOG_INFO, L"%s", wide.c_str());
    LogPrintf(LOG_INFO, "%s", narrow.c_str());
    std::vector<Message> messages = ReadAll(reader);
    ASSERT_EQ(messages.size(), 2u);
    // The text is cut at 1023 characters in both the wide and the narrow form, and the message is
    // still delivered.
    EXPECT_EQ(messages[0].text, std::wstring(1023, L'w'));
    EXPECT_EQ(messages[1].text, std::wstring(1023, L'n'));
    LogQueueDestroy(reader);
}

// Writers log at once; every reader, read on its own thread while the writers
// run, sees every message once, in one order that keeps each writer's order.
TEST(LogQueue, ManyWritersManyReaders) {
    const unsigned WRITERS = 4;
    const unsigned READERS = 3;
    const unsigned EACH = 400;

    // All readers exist before the first writer starts, so none can miss a message.
    LogQueue* readers[READERS];
    for (LogQueue*& reader : readers)
        reader = LogQueueCreate(0);

    // Each reader thread fills only its own vector, and the main thread looks at them after the
    // joins, so no lock is needed.
    std::vector<Message> seen[READERS];
    std::vector<std::thread> threads;
    for (unsigned r = 0; r < READERS; ++r) {
        threads.emplace_back([&, r] {
            // Polls until it has all 1600 messages, yielding when the queue is empty for the
            // moment; a lost message would keep this loop running.
            while (seen[r].size() < WRITERS * EACH) {
                int severity;
                if (const wchar_t* text = LogQueueGet(readers[r], &severity))
                    seen[r].push_back({severity, text});
                else
                    std::this_thread::yield();
            }
        });
    }
    for (unsigned w = 0; w < WRITERS; ++w) {
        threads.emplace_back([w] {
            for (unsigned i = 0; i < EACH; ++i)
                LogPrintf((int)(w % LOG_NUM_LOGTYPES), L"writer %u message %u", w, i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (unsigned r = 0; r < READERS; ++r) {
        ASSERT_EQ(seen[r].size(), WRITERS * EACH);
        // Holds the number expected next from each writer. A lost, repeated or swapped message
        // breaks the count for its writer.
        unsigned next[WRITERS] = {};
        for (const Message& m : seen[r]) {
            unsigned w;
            unsigned i;
            ASSERT_EQ(swscanf(m.text.c_str(), L"writer %u message %u", &w, &i), 2) << m.text;
            ASSERT_LT(w, WRITERS);
            EXPECT_EQ(i, next[w]++) << "reader " << r;
            EXPECT_EQ(m.severity, (int)(w % LOG_NUM_LOGTYPES));
        }
        // Writers may interleave in any way, but all readers must see the same interleaving.
        EXPECT_EQ(seen[r], seen[0]);
        EXPECT_EQ(ReadAll(readers[r]), std::vector<Message>());
    }
    for (LogQueue* reader : readers)
        LogQueueDestroy(reader);
}

// The throttled forms, on a clock the test drives: the thread reads its own
// time context, started just short of the tick's wrap.
class LogThrottle : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(0);
        // The context must be current before its clock is set, since the time calls act on the
        // thread's own context.
        PropContextSet(m_context);
        // The tick starts 0x1000, or 4096 ms, before it wraps to 0, so a throttle window opened
        // now spans the wrap.
        TimeContextSet(TIME_FILETIME_2001, 0xFFFFF000);
        TimeUseContextClock();
        m_reader = LogQueueCreate(0);
    }
    // Undoes the setup in reverse: the clock goes back to the system while the context is still
    // current, and the context is detached before it is destroyed.
    void TearDown() override {
        LogQueueDestroy(m_reader);
        TimeUseSystemClock();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> texts;
        for (const Message& m : ReadAll(m_reader))
            texts.push_back(m.text);
        return texts;
    }

    PropContext* m_context = nullptr;
    LogQueue* m_reader = nullptr;
};

// The throttle compares the file name by pointer. Two named arrays are sure to have different
// addresses, where two equal literals could be merged into one.
static const char s_here[] = "here.cpp";
static const char s_sameName[] = "here.cpp";  // equal text, another pointer

TEST_F(LogThrottle, RepeatWithinTheWindowIsDropped) {
    LogPrintfThrottled(LOG_WARNING, s_here, 10, L"lost %d", 7);
    TimeContextAdvance(1);
    LogPrintfThrottled(LOG_WARNING, s_here, 10, L"lost %d", 7);
    // Now LOG_THROTTLE_MS - 1 after the first message, the last moment at which a repeat is
    // dropped. The elapsed time must come out right although the tick is now smaller than at the
    // start.
    TimeContextAdvance(LOG_THROTTLE_MS - 2);  // the tick wraps here
    LogPrintfThrottled(LOG_WARNING, s_here, 10, L"lost %d", 7);
    EXPECT_EQ(Texts(), std::vector<std::wstring>({L"lost 7"}));

    // The window counts from the message that was logged; the repeats dropped in between did not
    // extend it.
    TimeContextAdvance(1);  // 10 s after the first
    LogPrintfThrottled(LOG_WARNING, s_here, 10, L"lost %d", 7);
    EXPECT_EQ(Texts(), std::vector<std::wstring>({L"lost 7"}));
    // The message just let through opened a new window, so this repeat is dropped again.
    LogPrintfThrottled(LOG_WARNING, s_here, 10, L"lost %d", 7);
    EXPECT_EQ(Texts(), std::vector<std::wstring>());
}

TEST_F(LogThrottle, OtherPlaceOrTextIsNoRepeat) {
    LogPrintfThrottled(LOG_INFO, s_here, 20, L"x");
    LogPrintfThrottled(LOG_INFO, s_here, 21, L"x");
    LogPrintfThrottled(LOG_INFO, s_sameName, 20, L"x");
    LogPrintfThrottled(LOG_INFO, s_here, 20, L"y");
    // Equal to the first call in file, line and text, so it is dropped even though other messages
    // came in between. The four before it each differ in one of the three.
    LogPrintfThrottled(LOG_INFO, s_here, 20, L"x");
    EXPECT_EQ(Texts(), std::vector<std::wstring>({L"x", L"x", L"x", L"y"}));
}

TEST_F(LogThrottle, TextIsFormattedOnce) {
    int severity;
    // The argument holds a percent sign. Formatting the finished text a second time would read an
    // argument for %d that was never passed.
    LogPrintfThrottled(LOG_ERROR, s_here, 30, L"%s", L"100%d");
    EXPECT_STREQ(LogQueueGet(m_reader, &severity), L"100%d");
    EXPECT_EQ(severity, 2);
    LogPrintfThrottled(LOG_FATAL, s_here, 31, "%s %S", "50%s", L"w");
    EXPECT_STREQ(LogQueueGet(m_reader, &severity), L"50%s w");
    EXPECT_EQ(severity, 3);
    // The repeat check works for narrow formats as well.
    LogPrintfThrottled(LOG_FATAL, s_here, 31, "%s %S", "50%s", L"w");
    EXPECT_EQ(LogQueueGet(m_reader, &severity), nullptr);

    std::wstring wide(2000, L'z');
    LogPrintfThrottled(LOG_INFO, s_here, 32, L"%s", wide.c_str());
    EXPECT_EQ(Texts(), std::vector<std::wstring>({std::wstring(1023, L'z')}));
}

TEST(LogDeath, Misuse) {
    // 4 and -1 lie just outside the valid range of 0 to 3, and the two calls cover the wide and
    // the narrow form.
    EXPECT_EXIT(LogPrintf(4, L"x"), testing::ExitedWithCode(1), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    EXPECT_EXIT(LogPrintf(-1, "x"), testing::ExitedWithCode(1), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    // The cast picks the wide overload; a bare null would fit both.
    EXPECT_EXIT(LogPrintf(LOG_INFO, (const wchar_t*)nullptr), testing::ExitedWithCode(1), "format");
    EXPECT_EXIT(LogQueueDestroy(nullptr), testing::ExitedWithCode(1), "logQ");
}

namespace {
std::vector<Message> s_handled;

void RecordMessage(int severity, const wchar_t text[]) {
    s_handled.push_back({severity, text});
}
}  // namespace

// The handler gets the finished text as wide characters, even from a narrow format, and in the
// order of the calls. The three messages fall before, during and after the life of a reader, so
// delivery does not depend on one.
TEST(LogHandler, SeesEveryMessageWithOrWithoutReaders) {
    LogAddHandler(RecordMessage);
    LogPrintf(LOG_WARNING, "no reader %d", 1);
    LogQueue* reader = LogQueueCreate(0);
    LogPrintf(LOG_ERROR, L"with a reader");
    LogQueueDestroy(reader);
    LogPrintf(LOG_INFO, L"after it");
    const std::vector<Message> expected = {{1, L"no reader 1"}, {2, L"with a reader"}, {0, L"after it"}};
    EXPECT_EQ(s_handled, expected);
}
