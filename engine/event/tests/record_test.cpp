// Record files: the byte layout of records, the record buffer and file, and
// playback of a recorded run; damaged files are refused without reading past
// their end.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/endian.h"
#include "base/rtl/prop.h"
#include "engine/event/evttest.h"
#include "engine/event/tests/evttest.h"

namespace {

// Bytes that end where a no-access page begins.
class GuardedBytes {
public:
    // Places the bytes so that the one after the last lies in the no-access page, and a read past
    // the end faults at once. For 5 bytes there are 2 data pages and the copy starts at offset
    // 8187. For an empty string there is 1, and Ptr() is already the start of the guard page.
    explicit GuardedBytes(const std::string& bytes) {
        const size_t page = 4096, pages = (bytes.size() + page - 1) / page + 1;
        m_base = (uint8_t*)VirtualAlloc(nullptr, (pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(m_base + pages * page, page, PAGE_NOACCESS, &old);
        m_ptr = m_base + pages * page - bytes.size();
        memcpy(m_ptr, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { VirtualFree(m_base, 0, MEM_RELEASE); }
    // The destructor releases the region, so a copy would release it twice.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const uint8_t* Ptr() const { return m_ptr; }

private:
    // Kept beside m_ptr because VirtualFree with MEM_RELEASE needs the address that VirtualAlloc
    // returned.
    uint8_t* m_base;
    uint8_t* m_ptr;
};

std::string Le32(uint32_t v) {
    std::string s(4, 0);
    LePut32((uint8_t*)s.data(), v);
    return s;
}
std::string Le16(uint32_t v) {
    std::string s(2, 0);
    LePut16((uint8_t*)s.data(), v);
    return s;
}

// Joins the used part of the chunks in list order, so a test can compare the stream without caring
// where chunks end. The buffer keeps its records.
std::string Contents(const CEventRecordBuffer& buffer) {
    std::string bytes;
    for (EventRecordChunk* chunk = buffer.m_chunks.Head(); chunk; chunk = buffer.m_chunks.Next(chunk))
        bytes.append((const char*)chunk->Data(), chunk->used);
    return bytes;
}

// GetTempPathW ends the folder with a backslash, so the name can follow directly. The names are
// fixed, so tests delete their files to leave nothing for a later run.
std::wstring TempFile(const wchar_t name[]) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// A file that can't be opened gives the same empty string as an empty one, so callers must check
// the size or the content.
std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return bytes;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), file)) > 0)
        bytes.append(buf, n);
    fclose(file);
    return bytes;
}

// Binary mode matters: in text mode a payload byte 0x0A would be written as two bytes and shift
// the records behind it.
void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// The 8 bytes in front of the records: four characters and the build number, little-endian.
// Another build number makes a file that playback must refuse.
std::string FileHeader(unsigned build = BuildGetNumber()) {
    return "rtve" + Le32(build);
}

}  // namespace

TEST(EventRecord, RecordsTakeTheirIdByteSizeWordAndPayload) {
    CEventRecordBuffer buffer;
    uint32_t elapsed = 0x01020304;
    EXPECT_EQ(EventRecordWrite(&buffer, EVENT_TICK, 4, &elapsed, true), 1u);
    EXPECT_EQ(buffer.m_used, 5u);
    std::string posted = Le32(7) + Le32(0) + Le32(100) + std::string(100, 'x');
    EXPECT_EQ(EventRecordWrite(&buffer, EVENT_POSTED, (unsigned)posted.size(), posted.data(), false), 1u);
    // The tick took 5 bytes. The posted record adds an id byte, a 2-byte size and 12 + 100 bytes
    // of payload.
    EXPECT_EQ(buffer.m_used, 5u + 1 + 2 + 112);
    EXPECT_EQ(EventRecordWrite(&buffer, EVENT_CLOSE, 0, nullptr, false), 1u);
    // The top bit of the id byte is the source flag: 0x81 is id 1 from the source, 0x23 is id 35
    // without it. A size word appears only where the id has no fixed size, so the tick goes
    // straight from id to payload.
    EXPECT_EQ(Contents(buffer), "\x81\x04\x03\x02\x01" + std::string("\x23") + Le16(112) + posted + "\x06");
    EventRecordClear(&buffer);
    EXPECT_EQ(buffer.m_used, 0u);
    EXPECT_EQ(buffer.m_chunks.Head(), nullptr);
}

TEST(EventRecord, SizeTableOfTheFileFormat) {
    // Every fixed size, and the ids of variable size.
    const unsigned VAR = EVENT_RECORD_VAR;
    // The position is the id. A 0 stands for a record that is its id byte alone, like the close at
    // 6; EVENT_RECORD_VAR stands for one with a size word. Changing an entry makes recorded files
    // unreadable from that record on, since a reader finds the next record by this size.
    const unsigned expected[EVENT_RECORD_IDS] = {4,  4, 4,  12, VAR, 4,   0,  16, 0, 0, 4, 4,  28, 8,  8,
                                                 VAR, 0, VAR, 12, 12, VAR, 0, 12, VAR, 4, 12, 12, 0, 24, 24,
                                                 0,  24, 24, 24, 8, VAR, 0, 8, 0, 8, 4, 8};
    for (unsigned id = 0; id < EVENT_RECORD_IDS; ++id)
        EXPECT_EQ(EventRecordSizeOf(id), expected[id]) << id;
}

TEST(EventRecord, LimitRefusesTheRecordThatWouldPassIt) {
    CEventRecordBuffer buffer;
    // Two ticks of 5 bytes reach the limit exactly, which is allowed. The close would be byte 11;
    // it is refused and m_used stays as it was.
    buffer.m_limit = 10;
    uint32_t word = 0;
    EXPECT_EQ(EventRecordWrite(&buffer, EVENT_TICK, 4, &word, true), 1u);
    EXPECT_EQ(EventRecordWrite(&buffer, EVENT_TICK, 4, &word, true), 1u);
    EXPECT_EQ(EventRecordWrite(&buffer, EVENT_CLOSE, 0, nullptr, true), 0u);
    EXPECT_EQ(buffer.m_used, 10u);
}

TEST(EventRecord, LargeRecordGetsAChunkOfWholeKilobytes) {
    CEventRecordBuffer buffer;
    std::string posted = Le32(1) + Le32(0) + Le32(9000) + std::string(9000, 'y');
    EventRecordWrite(&buffer, EVENT_POSTED, (unsigned)posted.size(), posted.data(), true);
    ASSERT_NE(buffer.m_chunks.Head(), nullptr);
    // 1 id byte, 2 size bytes, 12 bytes of posted header and 9000 of data, rounded up to 9 * 1024.
    EXPECT_EQ(buffer.m_chunks.Head()->capacity, 9216u);  // 9015 bytes
}

TEST(EventRecord, FileHasTheHeaderThenTheRecords) {
    CEventRecordBuffer buffer;
    EventRecordWrite(&buffer, EVENT_CLOSE, 0, nullptr, true);
    std::wstring path = TempFile(L"qm_record_test.rec");
    ASSERT_EQ(EventRecordOpen(&buffer, path.c_str()), 1u);
    std::string bytes = ReadFileBytes(path);
    DeleteFileW(path.c_str());
    // 0x86 is the close, id 6, with the source bit.
    EXPECT_EQ(bytes, "rtve" + Le32(36975) + "\x86");
    // The four characters read as one little-endian number, 0x65767472.
    EXPECT_EQ(LeGet32((const uint8_t*)bytes.data()), 1702261874u);
    EXPECT_EQ(EventRecordOpen(&buffer, L"Z:\\no\\such\\folder\\x.rec"), 0u);
}

TEST(EventRecord, WriterGetsTheHeaderOnceAndTheBufferEmpties) {
    struct Writer : EventRecordWriter {
        std::string bytes;
    } writer;
    // The callback is handed the base object, so the cast leads back to the Writer that collects
    // the bytes.
    writer.write = [](EventRecordWriter* self, const void* data, unsigned bytes) {
        static_cast<Writer*>(self)->bytes.append((const char*)data, bytes);
    };
    CEventRecordBuffer buffer;
    uint32_t word = 5;
    EventRecordWrite(&buffer, EVENT_TICK, 4, &word, true);
    EventRecordFlush(&buffer, &writer);
    EventRecordWrite(&buffer, EVENT_CLOSE, 0, nullptr, false);
    // The first flush emptied the buffer and wrote the header, so this one adds just the close
    // byte.
    EventRecordFlush(&buffer, &writer);
    EXPECT_EQ(writer.bytes, FileHeader() + "\x81" + Le32(5) + "\x06");
    EXPECT_EQ(buffer.m_used, 0u);
}

TEST(EventRecord, HeaderChecks) {
    struct Case {
        const char* name;
        std::string bytes;
        unsigned result;
        // What the check reports as the found build: 0 when it gives up before reading one, and
        // the number in the file when only the build is wrong.
        unsigned buildId;
        const char* text;  // the fatal text of a playback, or null
    } cases[] = {
        {"good", FileHeader(), 1, 36975, nullptr},
        {"short", FileHeader().substr(0, 7), 0, 0, "Invalid playback file 'x.rec'"},
        {"empty", "", 0, 0, "Invalid playback file 'x.rec'"},
        {"magic", "rtvf" + Le32(36975), 0, 0, "Invalid playback file 'x.rec'"},
        {"build", FileHeader(36974), 0, 36974,
         "Incorrect build id for playback file 'x.rec': found 36974, expected 36975"},
    };
    for (const Case& c : cases) {
        GuardedBytes guarded(c.bytes);
        const uint8_t* ptr = guarded.Ptr();
        const uint8_t* term = ptr + c.bytes.size();
        // A value no case expects, so a check that returns without setting it shows up.
        unsigned buildId = 99;
        EXPECT_EQ(EventRecordCheckHeader(&ptr, term, &buildId), c.result) << c.name;
        EXPECT_EQ(buildId, c.buildId) << c.name;
        // The header check may have moved the pointer past the header, so the second check starts
        // over.
        ptr = guarded.Ptr();
        char text[EVENT_PLAYBACK_TEXT_CHARS] = {};
        bool fatal = EventPlaybackCheckFile(L"x.rec", &ptr, term, text);
        EXPECT_EQ(fatal, c.text != nullptr) << c.name;
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.name;
        else
            EXPECT_EQ(ptr, term) << c.name;
    }
}

// Fixture for tests that feed record bytes to a context, directly or through a playback file.
class EventStream : public EventManual {
protected:
    // Plays a file of the given records to its end; the ids its handlers saw.
    std::vector<unsigned> PlayRecords(const std::string& records) {
        std::wstring path = TempFile(L"qm_playback_records.rec");
        WriteFileBytes(path, FileHeader() + records);
        g_seen.clear();
        EventContext* playback = Adopt(EventContextCreatePlayback(TestStart, path.c_str()));
        EXPECT_NE(playback, nullptr);
        // Handlers are registered per context, hence from inside the playback. Ticks get none
        // here, so they are missing from the returned ids even when they were played.
        In(playback, [] {
            for (unsigned id : {EVENT_RENDER, EVENT_POSTED, EVENT_CLOSE})
                EventRegisterHandler(id, Keep, 0);
        });
        // The bound turns a playback that doesn't close into a failed expectation rather than a
        // hang.
        for (unsigned step = 0; step < 20 && Alive(playback); ++step)
            Step(playback, 16);
        EXPECT_FALSE(Alive(playback));
        EventTestReset();  // its end quit the system
        DeleteFileW(path.c_str());
        return SeenIds();
    }
};

TEST_F(EventStream, DamagedStreamsStopAtTheFirstBadRecordWithoutReadingPastTheEnd) {
    const std::string tick = "\x81" + Le32(16);
    const std::string close = "\x06";
    struct Case {
        const char* name;
        std::string bytes;
        // Bytes up to the record where the stream stopped. Behind one good tick that is 5, its id
        // byte and its 4 payload bytes, however much of the next record is there.
        unsigned consumed;
        std::vector<unsigned> pushed;
        // 0 only when the queue refuses a record; damaged bytes just end the stream and still give
        // 1. The refused tick behind a close counts as consumed: 1 + 5 = 6.
        unsigned result;
    } cases[] = {
        {"whole", tick + close, 6, {EVENT_TICK, EVENT_CLOSE}, 1},
        {"after a close", close + tick, 6, {EVENT_CLOSE}, 0},  // the close shut the queue
        {"payload cut", tick + tick.substr(0, 3), 5, {EVENT_TICK}, 1},
        {"size word cut", tick + "\x23" + "\x0c", 5, {EVENT_TICK}, 1},
        {"id byte only of a sized record", tick + "\x23", 5, {EVENT_TICK}, 1},
        {"id out of range", tick + "\x2a" + tick, 5, {EVENT_TICK}, 1},
        {"id out of range with source bit", "\xff" + tick, 0, {}, 1},
        {"size beyond the end", "\x23" + Le16(0xFFFF) + Le32(0), 0, {}, 1},
        {"posted count larger than the record", "\x23" + Le16(12) + Le32(1) + Le32(0) + Le32(0xFFFFFFF0), 0, {}, 1},
        {"posted count smaller than the record", "\x23" + Le16(13) + Le32(1) + Le32(0) + Le32(0) + "z", 0, {}, 1},
        {"posted without its header", "\x23" + Le16(4) + Le32(1), 0, {}, 1},
        {"start shorter than its header", "\x04" + Le16(8) + Le32(0) + Le32(0), 0, {}, 1},
        {"composition counts that wrap",
         "\x17" + Le16(32) + std::string(24, '\0') + Le32(0xFFFFFFFF) + Le32(1),
         0,
         {},
         1},
        {"candidates count beyond the record", "\x0f" + Le16(33) + std::string(28, '\0') + Le32(2) + "a", 0, {}, 1},
        {"reading header cut", "\x14" + Le16(12) + std::string(12, '\0'), 0, {}, 1},
        {"posted with its bytes", "\x23" + Le16(14) + Le32(1) + Le32(0) + Le32(2) + "ok", 17, {EVENT_POSTED}, 1},
    };
    // Variable records carry counts of their own that must agree with the size word. A posted
    // record of size 13 with count 0 has a byte left over and is refused. Counts 0xFFFFFFFF and 1
    // add up to 0 in 32 bits, so a plain sum would let them through.
    for (const Case& c : cases) {
        EventContext* context = Create("", 0);  // ending it does not quit
        ASSERT_NE(context, nullptr);
        GuardedBytes guarded(c.bytes);
        unsigned bytes = (unsigned)c.bytes.size();
        // The last argument goes both ways: the bytes available on entry, the bytes consumed on
        // return.
        EXPECT_EQ(EventPostStream(context, guarded.Ptr(), &bytes), c.result) << c.name;
        EXPECT_EQ(bytes, c.consumed) << c.name;
        std::vector<unsigned> pushed;
        {
            CEventQueueReader reader(&context->stream);
            unsigned id, size;
            bool source;
            while (reader.Next(&id, &size, &source))
                pushed.push_back(id);
        }
        EXPECT_EQ(pushed, c.pushed) << c.name;
        EventContextDestroy(context);
        // The destroyed context must not stay in the fixture's list.
        std::erase(m_live, context);
    }
}

// A recorded run replays the same events, marked as replayed.
TEST_F(EventStream, RecordedRunPlaysBackTheSameEvents) {
    std::wstring path = TempFile(L"qm_playback_test.rec");
    DeleteFileW(path.c_str());
    static std::vector<SeenEvent> s_recorded;
    g_onStart = [] {
        for (unsigned id : {EVENT_TICK, EVENT_RENDER, EVENT_POSTED, EVENT_CLOSE})
            EventRegisterHandler(id, Keep, 0);
    };
    EventContextParams params = {};
    params.flags = EVENT_CONTEXT_INTERACTIVE;
    params.startHandler = TestStart;
    params.startBytes = 3;
    params.startData = "abc";
    params.recordFile = path.c_str();
    EventContext* live = Adopt(EventContextInit(params));
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(Step(live, 0));
    EXPECT_EQ(EventPost(live, 0, 42, "one", 3), 1u);
    ASSERT_TRUE(Step(live, 20));
    EXPECT_EQ(EventPost(live, 5, 43, "two", 3), 1u);
    ASSERT_TRUE(Step(live, 17));
    In(live, [] { EventPostClose(); });
    EXPECT_FALSE(Step(live, 16));
    // Set aside before clearing, because the playback's handlers add to the same list.
    s_recorded = g_seen;
    g_seen.clear();
    EventTestReset();  // the interactive context's end quit the system

    std::string file = ReadFileBytes(path);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(file.substr(0, 8), FileHeader());

    EventContext* playback = Adopt(EventContextCreatePlayback(TestStart, path.c_str()));
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(playback->flags & EVENT_CONTEXT_UNPACED);
    unsigned steps = 0;
    while (Alive(playback) && steps < 100) {
        // The live steps were 0, 20, 17 and 16, so the comparison of the data below would fail if
        // this 1000 reached the events.
        Step(playback, 1000);  // elapsed time comes from the record
        ++steps;
    }
    EXPECT_FALSE(Alive(playback));
    DeleteFileW(path.c_str());

    // The loop indexes both lists, so different sizes must end the test here.
    ASSERT_EQ(g_seen.size(), s_recorded.size());
    for (size_t i = 0; i < g_seen.size(); ++i) {
        EXPECT_EQ(g_seen[i].id, s_recorded[i].id) << i;
        EXPECT_EQ(g_seen[i].data, s_recorded[i].data) << i;
        EXPECT_EQ(g_seen[i].flags, s_recorded[i].flags | EVENT_HDR_REPLAYED) << i;
    }
    // One step per recorded render, then the close.
    EXPECT_LE(steps, 6u);
}

TEST_F(EventStream, FileOfOnlyTheHeaderReplaysNothingAndCloses) {
    std::wstring path = TempFile(L"qm_playback_empty.rec");
    WriteFileBytes(path, FileHeader());
    // The playback shares the start handler with other tests, so the hook it runs must be cleared.
    g_onStart = nullptr;
    EventContext* playback = Adopt(EventContextCreatePlayback(TestStart, path.c_str()));
    ASSERT_NE(playback, nullptr);
    In(playback, [] { EventRegisterHandler(EVENT_CLOSE, Keep, 0); });
    EXPECT_TRUE(Step(playback));  // the reader feeds nothing and goes
    EXPECT_FALSE(Step(playback));
    DeleteFileW(path.c_str());
    EXPECT_EQ(SeenIds(), std::vector<unsigned>{EVENT_CLOSE});
    // This close doesn't come from the file, so it carries neither the replayed nor the source
    // flag.
    EXPECT_EQ(g_seen[0].flags, 0u);
}

TEST_F(EventStream, PlaybackWaitsForAMarkerTheLiveSideHasNotReached) {
    std::wstring path = TempFile(L"qm_playback_marker.rec");
    uint32_t elapsed = 10;
    // A marker record, id 40 with value 3, and behind it a render from the source. The render may
    // not play until the live side posts marker 3.
    std::string bytes = FileHeader() + "\x28" + Le32(3) + "\x82" + Le32(elapsed);
    WriteFileBytes(path, bytes);
    EventContext* playback = Adopt(EventContextCreatePlayback(TestStart, path.c_str()));
    ASSERT_NE(playback, nullptr);
    In(playback, [] { EventRegisterHandler(EVENT_RENDER, Keep, 0); });
    // Two steps, to show that playback keeps waiting and doesn't merely start one step late.
    EXPECT_TRUE(Step(playback));
    EXPECT_TRUE(Step(playback));
    EXPECT_TRUE(g_seen.empty());
    EventPostMarker(playback, 3);
    EXPECT_TRUE(Step(playback));
    EXPECT_EQ(SeenIds(), std::vector<unsigned>{EVENT_RENDER});
    EXPECT_EQ(g_seen[0].flags, EVENT_HDR_REPLAYED | EVENT_HDR_SOURCE);
    DeleteFileW(path.c_str());
}

TEST_F(EventStream, FullRecordBufferStopsRecordingAndTheContextRunsOn) {
    std::wstring path = TempFile(L"qm_record_full.rec");
    DeleteFileW(path.c_str());
    EventContextParams params = {};
    params.flags = EVENT_CONTEXT_INTERACTIVE;
    params.startHandler = TestStart;
    params.recordFile = path.c_str();
    EventContext* live = Adopt(EventContextInit(params));
    ASSERT_NE(live, nullptr);
    // Small enough that the records of the ten steps below pass it. The context must drop its
    // recording and keep stepping.
    live->recordBuffer.m_limit = 64;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Step(live, 1));
    // An empty file name marks that recording has stopped, so the end of the context writes
    // nothing.
    EXPECT_EQ(live->recordFile[0], 0);
    EXPECT_EQ(live->recordBuffer.m_used, 0u);
    In(live, [] { EventPostClose(); });
    EXPECT_FALSE(Step(live));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A damaged file plays its records up to the damage, then the context closes.
TEST_F(EventStream, DamagedFilesPlayUpToTheDamageAndClose) {
    const std::string render = "\x82" + Le32(16);
    // 17 bytes in all: id, size word 14, a 12-byte header whose last word counts 2, and the 2
    // bytes. Cutting it at 9 leaves the size word whole but the payload short.
    const std::string posted = "\x23" + Le16(14) + Le32(9) + Le32(0) + Le32(2) + "ok";
    struct Case {
        const char* name;
        std::string records;
        // The last EVENT_CLOSE is in none of the files: the context closes itself when the stream
        // ends. A render behind the damage is missing from the list, since nothing after a bad
        // record is played.
        std::vector<unsigned> played;
    } cases[] = {
        {"whole", render + posted + render, {EVENT_RENDER, EVENT_POSTED, EVENT_RENDER, EVENT_CLOSE}},
        {"truncated", render + posted.substr(0, 9), {EVENT_RENDER, EVENT_CLOSE}},
        {"bad id", render + "\x7f" + render, {EVENT_RENDER, EVENT_CLOSE}},
        {"hostile count", render + "\x23" + Le16(12) + Le32(9) + Le32(0) + Le32(0x7FFFFFFF) + render,
         {EVENT_RENDER, EVENT_CLOSE}},
        {"size word past the end", render + "\x04" + Le16(0xFFFF), {EVENT_RENDER, EVENT_CLOSE}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayRecords(c.records), c.played) << c.name;
}

// The start and tick records drive the playback's clock: one without a time, a
// second start or a tick before the start is skipped, and the rest plays.
TEST_F(EventStream, RecordsThatWouldBreakTheClockAreSkipped) {
    // Builds a start record of four words, of which only the second varies. With 0 there the start
    // has no time and is skipped.
    auto start = [](uint32_t fileTimeHigh) {
        return "\x84" + Le16(16) + Le32(0) + Le32(fileTimeHigh) + Le32(0) + Le32(0);
    };
    const std::string tick = "\x81" + Le32(16);
    const std::string render = "\x82" + Le32(16);
    // Of two starts the first counts, so a file with both plays the same events as one with a
    // single start.
    const std::vector<unsigned> started = {EVENT_START, EVENT_RENDER, EVENT_CLOSE};
    struct Case {
        const char* name;
        std::string records;
        std::vector<unsigned> played;
    } cases[] = {
        {"start without a time", start(0) + tick + render, {EVENT_RENDER, EVENT_CLOSE}},
        {"tick before the start", tick + start(0x01C0A000) + render, started},
        {"second start", start(0x01C0A000) + start(0x01C0B000) + tick + render, started},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayRecords(c.records), c.played) << c.name;
}
