// Crash safety: a scripted run of writes, links, deletes and commits is stopped
// after every single write or flush (and, separately, has every single write or
// flush fail); what the disk holds then must open as exactly the state of the
// last commit whose header reached it, every stream intact.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "base/rtl/exe/tests/archive_testdisk.h"

namespace {

using StreamContents = std::map<unsigned, Bytes>;    // stream -> contents
using State = std::map<unsigned, StreamContents>;    // file id -> its file, as seen by that id
const unsigned UNIVERSE_IDS = 9;                     // ids 1-9
const unsigned UNIVERSE_STREAMS = 4;                 // streams 0-3

enum EStep { STEP_WRITE, STEP_LINK, STEP_DELETE, STEP_AUTO_OFF, STEP_AUTO_ON };
struct Step {
    EStep kind;
    unsigned id;
    unsigned other;  // stream for writes, existing id for links
    unsigned size;
    bool pump;  // false: the next step comes while the commit is in flight
};

const Step SCRIPT[] = {
    {STEP_WRITE, 1, 0, 300, true},    {STEP_WRITE, 2, 0, 2000, true},  {STEP_WRITE, 2, 1, 10, true},
    {STEP_WRITE, 3, 0, 0, true},      {STEP_LINK, 4, 2, 0, true},      {STEP_WRITE, 1, 0, 700, true},
    {STEP_DELETE, 2, 0, 0, true},     {STEP_WRITE, 5, 2, 1500, false}, {STEP_WRITE, 5, 0, 100, false},
    {STEP_LINK, 6, 1, 0, false},      {STEP_DELETE, 3, 0, 0, true},    {STEP_AUTO_OFF, 0, 0, 0, true},
    {STEP_WRITE, 7, 0, 4000, true},   {STEP_WRITE, 7, 1, 600, true},   {STEP_DELETE, 1, 0, 0, true},
    {STEP_AUTO_ON, 0, 0, 0, true},    {STEP_WRITE, 4, 1, 50, true},    {STEP_DELETE, 4, 0, 0, true},
    {STEP_WRITE, 8, 0, 5000, true},   {STEP_LINK, 1, 8, 0, true},      {STEP_DELETE, 6, 0, 0, false},
    {STEP_DELETE, 5, 0, 0, true},     {STEP_WRITE, 9, 3, 513, true},
};

// The model: ids naming shared files.
struct Model {
    std::map<unsigned, std::shared_ptr<StreamContents>> ids;

    State Flatten() const {
        State state;
        for (auto& [id, file] : ids)
            state[id] = *file;
        return state;
    }
};

struct ScriptRun {
    CTestDisk disk;
    Archive* archive = nullptr;
    Model model;
    std::map<unsigned, State> snapshots;  // generation -> state it committed
    unsigned generation = 0;

    void Track() {
        if (archive && archive->m_generation != generation) {
            generation = archive->m_generation;
            snapshots[generation] = model.Flatten();
        }
    }

    void Apply(const Step& step, unsigned seed) {
        switch (step.kind) {
        case STEP_WRITE: {
            Bytes data = TestData(seed, step.size);
            ArchiveWriteStream(archive, step.id, step.other, data.data(), step.size, 0);
            auto& file = model.ids[step.id];
            if (!file)
                file = std::make_shared<StreamContents>();
            (*file)[step.other] = data;
            break;
        }
        case STEP_LINK:
            ASSERT_TRUE(ArchiveLinkFile(archive, step.id, step.other));
            model.ids[step.id] = model.ids[step.other];
            break;
        case STEP_DELETE:
            ASSERT_TRUE(ArchiveDeleteFile(archive, step.id));
            model.ids.erase(step.id);
            break;
        case STEP_AUTO_OFF:
        case STEP_AUTO_ON:
            ArchiveSetAutoCommit(archive, step.kind == STEP_AUTO_ON);
            break;
        }
        Track();
        if (step.pump) {
            disk.Pump();
            Track();
        }
    }

    void Play() {
        ASSERT_EQ(disk.Open(true, &archive), ARCHIVE_OPEN_OK);
        Track();
        unsigned seed = 100;
        for (const Step& step : SCRIPT)
            Apply(step, seed++);
        disk.Pump();
        Track();
    }

    ~ScriptRun() {
        if (archive)
            ArchiveClose(archive);
    }
};

// The generation whose header the image holds, or 0 when none was committed.
unsigned HeaderGeneration(const Bytes& image) {
    ArchiveHeader header;
    if (image.size() < ARCHIVE_HEADER_BYTES || !ArchiveHeaderRead(image.data(), &header) || !header.mftSize)
        return 0;
    if (header.mftOffset + 8 > image.size())
        return 0;
    return LeGet32(image.data() + header.mftOffset + 4);
}

void ExpectState(const Archive* archive, const CTestDisk& disk, const State& expected) {
    for (unsigned id = 1; id <= UNIVERSE_IDS; ++id) {
        auto it = expected.find(id);
        for (unsigned stream = 0; stream < UNIVERSE_STREAMS; ++stream) {
            SCOPED_TRACE(testing::Message() << "id " << id << " stream " << stream);
            Bytes stored;
            bool present = TestReadStream(archive, disk, id, stream, &stored);
            bool expectedPresent = it != expected.end() && it->second.count(stream);
            ASSERT_EQ(present, expectedPresent);
            if (!present)
                continue;
            ASSERT_EQ(stored, it->second.at(stream));
            unsigned index = ArchiveFindStream(archive, id, stream);
            ASSERT_EQ(archive->m_entryArray[index].crc, Crc32(0, stored.data(), (unsigned)stored.size()));
        }
    }
}

// Opens what the disk holds, read-only and then writable, and compares with the
// commit its header names.
void CheckImage(const Bytes& image, const std::map<unsigned, State>& snapshots) {
    unsigned generation = HeaderGeneration(image);
    const State empty;
    const State& expected = generation ? snapshots.at(generation) : empty;
    {
        CTestDisk disk(image);
        Archive* archive;
        ArchiveOpenResult result = disk.Open(false, &archive);
        if (generation) {
            ASSERT_EQ(result, ARCHIVE_OPEN_OK);
            EXPECT_EQ(archive->m_generation, generation);
            EXPECT_TRUE(disk.m_progress.empty());  // a clean open, no repair
        }
        if (result == ARCHIVE_OPEN_OK) {
            ExpectState(archive, disk, expected);
            ArchiveClose(archive);
        }
    }
    CTestDisk disk(image);
    Archive* archive;
    ArchiveOpenResult result = disk.Open(true, &archive);
    if (!generation && image.size() > ARCHIVE_FIRST_COMMIT_END && result == ARCHIVE_OPEN_UNREADABLE) {
        // Nothing committed, but longer than a new archive: kept to be set aside, untouched.
        EXPECT_EQ(disk.m_image, image);
        return;
    }
    ASSERT_EQ(result, ARCHIVE_OPEN_OK);  // never refused: nothing was lost
    ExpectState(archive, disk, expected);
    ArchiveClose(archive);
    CTestDisk again(disk.m_image);
    ASSERT_EQ(again.Open(false, &archive), ARCHIVE_OPEN_OK);
    ExpectState(archive, again, expected);
    ArchiveClose(archive);
}

unsigned CountOps(bool reverse = false) {
    ScriptRun run;
    run.disk.m_reverseReports = reverse;
    run.Play();
    return run.disk.m_ops;
}

TEST(ArchiveCrash, ScriptEndsAtItsLastCommit) {
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reports reversed" : "reports in order");
        ScriptRun run;
        run.disk.m_reverseReports = reverse;
        run.Play();
        EXPECT_GT(run.snapshots.size(), 15u);
        EXPECT_EQ(HeaderGeneration(run.disk.m_image), run.generation);
        CheckImage(run.disk.m_image, run.snapshots);
    }
}

TEST(ArchiveCrash, StopAfterEveryWriteOrFlush) {
    unsigned total = CountOps();
    for (unsigned k = 0; k <= total; ++k) {
        SCOPED_TRACE(testing::Message() << "crash after op " << k);
        ScriptRun run;
        run.disk.m_crashAfter = k;
        run.Play();
        unsigned durable = HeaderGeneration(run.disk.m_durable);
        for (int survive = 0; survive < SURVIVE_COUNT; ++survive) {
            SCOPED_TRACE(testing::Message() << "survival " << survive);
            Bytes image = run.disk.CrashImage((ESurvive)survive);
            // Flushed commits are never lost.
            unsigned generation = HeaderGeneration(image);
            if (durable) {
                EXPECT_GE(generation, durable);
            }
            CheckImage(image, run.snapshots);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Completions reported in reverse (as workers may report them) make no
// difference: a flush or barrier never overtakes a failed write before it.
TEST(ArchiveCrash, FailedWriteOrFlushPoisonsTheCommit) {
    for (bool reverse : {false, true}) {
        unsigned total = CountOps(reverse);
        for (unsigned k = 1; k < total; ++k) {  // op 0 is the new header, written synchronously
            SCOPED_TRACE(testing::Message() << "failing op " << k << (reverse ? ", reports reversed" : ""));
            ScriptRun run;
            run.disk.m_reverseReports = reverse;
            run.disk.m_failWrite = k;
            run.Play();
            ASSERT_TRUE(run.disk.m_failedOnce);
            EXPECT_EQ(run.disk.m_headerAfterFailure, 0u);
            EXPECT_TRUE(ArchiveIsPoisoned(run.archive));
            CheckImage(run.disk.m_image, run.snapshots);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// A barrier reported ahead of the failed flush before it frees nothing: the
// data of the last good commit stays out of reach of later writes.
TEST(ArchiveCrash, EarlyBarrierFreesNothing) {
    CTestDisk disk;
    disk.m_reverseReports = true;
    Archive* archive;
    ASSERT_EQ(disk.Open(true, &archive), ARCHIVE_OPEN_OK);
    Bytes first = TestData(1, 3000);
    unsigned index = ArchiveWriteStream(archive, 1, 0, first.data(), 3000, 0);
    disk.Pump();
    MftEntry committed = archive->m_entryArray[index];
    // The rewrite's commit: header flag, data, directory, table, flush; then the
    // header, the flush that fails and the barrier.
    disk.m_failWrite = disk.m_ops + 6;
    Bytes second = TestData(2, 3000);
    ArchiveWriteStream(archive, 1, 0, second.data(), 3000, 0);
    disk.Pump();
    ASSERT_TRUE(disk.m_failedOnce);
    EXPECT_TRUE(ArchiveIsPoisoned(archive));
    EXPECT_FALSE(ArchiveIsCommitInFlight(archive));
    EXPECT_EQ(disk.m_headerAfterFailure, 0u);
    Bytes third = TestData(3, 3000);
    const MftEntry& later = archive->m_entryArray[ArchiveWriteStream(archive, 2, 0, third.data(), 3000, 0)];
    EXPECT_TRUE(later.offset >= committed.offset + committed.size || later.offset + later.size <= committed.offset);
    ArchiveClose(archive);
}

TEST(ArchiveCrash, RefusedWritePoisonsTheCommit) {
    ScriptRun count;
    count.Play();
    for (unsigned k = 0; k < count.disk.m_asyncWrites; ++k) {
        SCOPED_TRACE(testing::Message() << "refused write " << k);
        ScriptRun run;
        run.disk.m_refuseWrite = k;
        run.Play();
        EXPECT_TRUE(ArchiveIsPoisoned(run.archive));
        EXPECT_EQ(run.disk.m_headerAfterFailure, 0u);
        CheckImage(run.disk.m_image, run.snapshots);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// Crash after the new table is flushed but before the header names it: the
// previous table is used and the newer one's blocks belong to no entry.
TEST(ArchiveCrash, NewTableWithoutHeaderIsFreeSpace) {
    CTestDisk disk;
    Archive* archive;
    ASSERT_EQ(disk.Open(true, &archive), ARCHIVE_OPEN_OK);
    Bytes first = TestData(1, 3000);
    ArchiveWriteStream(archive, 1, 0, first.data(), 3000, 0);
    disk.Pump();
    unsigned generation = archive->m_generation;
    Bytes second = TestData(2, 100);
    // Header flag, data, directory, table, flush: then the crash.
    disk.m_crashAfter = disk.m_ops + 5;
    ArchiveWriteStream(archive, 2, 0, second.data(), 100, 0);
    MftEntry table = archive->m_entryArray[INDEX_MFT];
    disk.Pump();
    ArchiveClose(archive);
    Bytes image = disk.CrashImage(SURVIVE_ALL);
    ASSERT_EQ(LeGet32(image.data() + table.offset + 4), generation + 1);  // the new table is there

    CTestDisk reopened(image);
    ASSERT_EQ(reopened.Open(true, &archive), ARCHIVE_OPEN_OK);
    EXPECT_EQ(archive->m_generation, generation);
    EXPECT_EQ(ArchiveFindStream(archive, 2, 0), 0u);
    for (const MftEntry& entry : archive->m_entryArray) {
        if (entry.size) {
            EXPECT_TRUE(entry.offset + entry.size <= table.offset || entry.offset >= table.offset + table.size);
        }
    }
    Bytes stored;
    ASSERT_TRUE(TestReadStream(archive, reopened, 1, 0, &stored));
    EXPECT_EQ(stored, first);
    ArchiveClose(archive);
}

TEST(ArchiveCrash, PoisonedArchiveFailsCreation) {
    CTestDisk disk;
    disk.m_failWrite = 0;
    Archive* archive;
    EXPECT_EQ(disk.Open(true, &archive), ARCHIVE_OPEN_NOT_ARCHIVE);
    EXPECT_EQ(archive, nullptr);
}

}  // namespace
