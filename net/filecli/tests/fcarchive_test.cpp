// The archive writer on a real archive, fed directly (no server): which files
// count as present, the versions kept as delta sources, parked downloads,
// the check after decompression, expansion, and an archive cut off between
// any two of the writer's writes.
#include "net/filecli/tests/fctest.h"

namespace {

const unsigned S = FC_SAVED_BIT;

// What the writer would be handed by the server side for a file.
void Arrive(unsigned fileId, const Bytes& data, unsigned heldId = 0, const Bytes& old = {}) {
    // An empty old version gives a plain compression; otherwise the wire bytes are a delta against
    // it, and heldId must name that same version.
    FcWire wire = FcCompress(fileId, data, old);
    ASSERT_TRUE(FcArcFileArrived(fileId, heldId, wire.crc, wire.outputBytes, (unsigned)wire.bytes.size(),
                                 FcHeapCopy(wire.bytes)));
}

// Asks whether a file is present, with the held version and the parked state as optional results.
// It is more than a lookup: it tidies old versions in the archive, and it registers the file as
// wanted. Call it before Arrive, because an arrival that was not queried is refused.
bool Query(unsigned fileId, unsigned baseId, unsigned priority = 2, unsigned* heldId = nullptr,
           bool* local = nullptr) {
    unsigned held;
    bool isLocal;
    bool present = FcArcQuery(priority, fileId, baseId, &held, &isLocal);
    if (heldId)
        *heldId = held;
    if (local)
        *local = isLocal;
    return present;
}

// A parked download as the writer stores it.
Bytes Parked(const Bytes& stored, unsigned crc, unsigned outputBytes, unsigned compressedBytes) {
    // The stored bytes are padded with zeros to a multiple of four, then a 12-byte trailer holds
    // the CRC-32, the output size and the compressed size. Five stored bytes become 8, and the
    // stream is 20 long. A compressed size of 0 marks data stored plain.
    Bytes parked = stored;
    parked.resize((stored.size() + 3) & ~size_t(3), 0);
    uint8_t trailer[12];
    LePut32(trailer, crc);
    LePut32(trailer + 4, outputBytes);
    LePut32(trailer + 8, compressedBytes);
    parked.insert(parked.end(), trailer, trailer + 12);
    return parked;
}

using FcArchive = FileCliTest;

// Each case sets up one arrangement of versions for a base, queries once, and checks both the
// answer and which ids the query left in the archive.
TEST_F(FcArchive, QueryTidiesTheVersionsOfTheBase) {
    Start();
    struct Case {
        const char* what;
        std::function<void(FileCliTest*, unsigned f, unsigned b)> setup;
        bool present;
        unsigned held;        // as an offset from the case's ids, with S for a saved form
        std::vector<unsigned> exist;  // ids left, as offsets: 0 the base, 0x10 the file
        std::vector<unsigned> gone;
    };
    // Per case: base b, file f = b + 0x10, older version b + 0x05, newer b + 0x20.
    const Case cases[] = {
        {"present", [](FileCliTest* t, unsigned f, unsigned b) { t->WriteStream(f, 0, {1}); t->Link(b, f); },
         true, 0, {0, 0x10}, {}},
        {"the file without its base", [](FileCliTest* t, unsigned f, unsigned) { t->WriteStream(f, 0, {1}); },
         false, 0, {0x10}, {0}},
        {"the base on an older version",
         [](FileCliTest* t, unsigned f, unsigned b) { t->WriteStream(f - 0x0B, 0, {1}); t->Link(b, f - 0x0B); },
         false, 0x05 | S, {0x05 | S, 0 | S}, {0, 0x05}},
        {"the base on a newer version",
         [](FileCliTest* t, unsigned f, unsigned b) { t->WriteStream(f + 0x10, 0, {1}); t->Link(b, f + 0x10); },
         false, 0, {}, {0, 0x20}},
        {"an older saved version",
         [](FileCliTest* t, unsigned f, unsigned b) {
             // f - 0x0B is b + 0x05, the older version. File and base link both carry the saved
             // bit here, so there is no live version at all.
             t->WriteStream((f - 0x0B) | S, 0, {1});
             t->Link(b | S, (f - 0x0B) | S);
         },
         false, 0x05 | S, {0x05 | S, 0 | S}, {}},
        {"a newer saved version",
         [](FileCliTest* t, unsigned f, unsigned b) {
             // A saved version newer than the wanted file is no use as a delta source: the query
             // removes it and reports nothing held.
             t->WriteStream((f + 0x10) | S, 0, {1});
             t->Link(b | S, (f + 0x10) | S);
         },
         false, 0, {}, {0x20 | S, 0 | S}},
        {"an older live version over an older saved one",
         [](FileCliTest* t, unsigned f, unsigned b) {
             // f - 0x0E is b + 0x02, older than the live version at b + 0x05. The query has to
             // save the live one in its place, so that a single saved version remains and it is
             // the newer of the two.
             t->WriteStream((f - 0x0E) | S, 0, {1});
             t->Link(b | S, (f - 0x0E) | S);
             t->WriteStream(f - 0x0B, 0, {2});
             t->Link(b, f - 0x0B);
         },
         false, 0x05 | S, {0x05 | S, 0 | S}, {0x02 | S, 0x05, 0}},
        {"the base linked below itself",
         [](FileCliTest* t, unsigned, unsigned b) { t->WriteStream(b - 1, 0, {1}); t->Link(b, b - 1); },
         false, 0, {}, {0}},
    };
    unsigned base = 0x9000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own block of 0x100 ids, so that what one leaves in the archive cannot
        // touch another.
        base += 0x100;
        unsigned file = base + 0x10;
        // Turns an offset into an id while keeping the saved bit out of the addition: with base
        // 0x9100, 0x05 | S becomes 0x9105 | S.
        auto id = [base](unsigned offset) { return (base + (offset & ~S)) | (offset & S); };
        c.setup(this, file, base);
        unsigned held;
        bool local;
        EXPECT_EQ(Query(file, base, 2, &held, &local), c.present);
        // A held offset of 0 stands for no held version, not for the base, so it is compared with
        // 0 directly.
        EXPECT_EQ(held, c.held ? id(c.held) : 0u);
        EXPECT_FALSE(local);
        for (unsigned offset : c.exist)
            EXPECT_TRUE(Exists(id(offset))) << std::hex << id(offset);
        for (unsigned offset : c.gone)
            EXPECT_FALSE(Exists(id(offset))) << std::hex << id(offset);
        // The plain presence check must agree with the query, after the query has tidied.
        EXPECT_EQ(FcArcIsPresent(file, base), c.present);
    }
}

// Puts downloads into stream 255 as an earlier run would have left them. Good ones must end up as
// files; damaged ones must be removed, logged and left open for another download.
TEST_F(FcArchive, ParkedDownloadsAreCheckedBeforeUse) {
    Start();
    CLogCapture log;
    struct Case {
        const char* what;
        std::function<Bytes(unsigned fileId, const Bytes& data)> parked;
        bool written;
    };
    const Case cases[] = {
        {"compressed", [](unsigned f, const Bytes& d) {
             FcWire w = FcCompress(f, d);
             return Parked(w.bytes, w.crc, w.outputBytes, (unsigned)w.bytes.size());
         }, true},
        {"plain", [](unsigned f, const Bytes& d) { return Parked(d, standin::FileSrvFileCrc(f, d), (unsigned)d.size(), 0); },
         true},
        {"12 bytes", [](unsigned, const Bytes&) { return Bytes(12, 0); }, false},
        {"a trailer naming more bytes than stored", [](unsigned f, const Bytes& d) {
             // Padding adds at most three bytes, so a size 8 above the stored one lies outside the
             // data however it was rounded.
             FcWire w = FcCompress(f, d);
             return Parked(w.bytes, w.crc, w.outputBytes, (unsigned)w.bytes.size() + 8);
         }, false},
        {"a wrong CRC-32", [](unsigned f, const Bytes& d) {
             FcWire w = FcCompress(f, d);
             return Parked(w.bytes, w.crc ^ 1, w.outputBytes, (unsigned)w.bytes.size());
         }, false},
        {"a size past the limit", [](unsigned f, const Bytes& d) {
             // The CRC-32 is right for the data, so the announced size alone has to cause the
             // refusal.
             return Parked(d, standin::FileSrvFileCrc(f, d), FILECLI_MAX_FILE_BYTES + 1, 0);
         }, false},
        {"a compressed size above the file's", [](unsigned f, const Bytes& d) {
             // Compressed data may not be larger than the file it yields; here it is larger by 4.
             return Parked(d, standin::FileSrvFileCrc(f, d), (unsigned)d.size() - 4, (unsigned)d.size());
         }, false},
    };
    unsigned base = 0xA000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base += 0x100;
        unsigned file = base + 1;
        Bytes data = FcContent(3000, base);
        WriteStream(file, 255, c.parked(file, data));
        bool local;
        // A parked copy does not make the file present, but it does make it local: no download is
        // needed while the copy waits for its check.
        EXPECT_FALSE(Query(file, base, 2, nullptr, &local));
        EXPECT_TRUE(local);
        // The parked stream goes in both outcomes, so its absence is the common signal that the
        // writer has dealt with it.
        ASSERT_TRUE(FcWaitUntil([&] { return !Exists(file, 255); }));
        if (c.written) {
            ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(file, base); }));
            EXPECT_EQ(FcReadStream(m_archive, base), data);
        } else {
            EXPECT_FALSE(Exists(file));
            // The check's report reaches the request layer after the parked
            // copy goes: until then the file still reads as checked here.
            EXPECT_TRUE(FcWaitUntil([&] { return !Query(file, base, 2, nullptr, &local) && !local; }));  // requested again
        }
    }
    // Five of the seven cases are bad, and each must log exactly one line. The two messages are
    // summed because either may report a damaged copy.
    EXPECT_EQ(log.Count(L"is not valid") + log.Count(L"failed its check"), 5u);
}

// Follows arrivals from the query to the linked file, then the ways one can fail: a wrong CRC-32,
// a wrong file id, a file that was not asked for and a second arrival of the same file.
TEST_F(FcArchive, ArrivalsAreCheckedDecompressedAndLinked) {
    Start();
    CLogCapture log;
    Bytes data = FcContent(20000, 1);
    EXPECT_FALSE(Query(0x10101, 0x9101));
    Arrive(0x10101, data);
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x10101, 0x9101); }));
    EXPECT_EQ(FcReadStream(m_archive, 0x9101), data);
    // The link range runs from the base id to the file id, which shows that the base was linked to
    // the file and not written as a copy.
    EXPECT_EQ(Range(0x9101), std::make_pair(0x9101u, 0x10101u));

    // A wrong check leaves nothing behind and the file is asked for again.
    EXPECT_FALSE(Query(0x10102, 0x9102));
    // One flipped bit in the CRC-32 while the data stays intact, so decompression succeeds and the
    // check itself must catch it.
    FcWire wire = FcCompress(0x10102, data);
    ASSERT_TRUE(FcArcFileArrived(0x10102, 0, wire.crc ^ 0x80, wire.outputBytes, (unsigned)wire.bytes.size(),
                                 FcHeapCopy(wire.bytes)));
    ASSERT_TRUE(FcWaitUntil([&] { return log.Count(L"file 0x10102 failed its check") == 1; }));
    EXPECT_FALSE(Exists(0x10102, 0));
    EXPECT_FALSE(Exists(0x10102, 255));

    // The check covers the file id: the right bytes under another id fail.
    EXPECT_FALSE(Query(0x10103, 0x9103));
    // This wire was made for 0x10102 with its correct CRC-32; the id is the one thing that
    // differs.
    ASSERT_TRUE(FcArcFileArrived(0x10103, 0, wire.crc, wire.outputBytes, (unsigned)wire.bytes.size(),
                                 FcHeapCopy(wire.bytes)));
    ASSERT_TRUE(FcWaitUntil([&] { return log.Count(L"file 0x10103 failed its check") == 1; }));

    // Arrivals nothing waits for are refused, not trusted.
    EXPECT_FALSE(FcArcFileArrived(0x10199, 0, 0, 4, 4, FcHeapCopy({1, 2, 3, 4})));
    EXPECT_FALSE(Query(0x10104, 0x9104));
    FileCliSetMode(2);  // keeps the first arrival's data parked
    // Priority 1 is below the threshold of 2 just set, so the arrival is parked instead of
    // written.
    EXPECT_FALSE(Query(0x10104, 0x9104, 1));
    Arrive(0x10104, data);
    // The file is still wanted but its data is already here, so a second copy must be refused.
    EXPECT_FALSE(FcArcFileArrived(0x10104, 0, wire.crc, wire.outputBytes, (unsigned)wire.bytes.size(),
                                  FcHeapCopy(wire.bytes)));
    FileCliSetMode(0);
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x10104, 0x9104); }));
}

// A live older version must be saved by the query, offered as the held version, and then used as
// the source to rebuild the new file from a small delta.
TEST_F(FcArchive, DeltaAgainstTheSavedVersion) {
    Start();
    Bytes oldData = FcContent(30000, 7);
    Bytes newData = oldData;
    // 300 of 30000 bytes change, which keeps the delta far smaller than the file.
    for (unsigned i = 100; i < 400; ++i)
        newData[i] ^= 0x55;
    WriteStream(0x10205, 0, oldData);
    Link(0x9200, 0x10205);
    unsigned held;
    EXPECT_FALSE(Query(0x10210, 0x9200, 2, &held));
    // The query moved the live version under the saved bit, and the returned id already includes
    // that bit.
    EXPECT_EQ(held, 0x10205u | S);
    FcWire wire = FcCompress(0x10210, newData, oldData);
    ASSERT_LT(wire.bytes.size(), 2000u);  // a delta, not the whole file
    Arrive(0x10210, newData, held, oldData);
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x10210, 0x9200); }));
    EXPECT_EQ(FcReadStream(m_archive, 0x9200), newData);
    EXPECT_TRUE(Exists(0x10205 | S));  // older saved versions stay
    // A delta cannot be read without its source: the archive compresses the file itself.
    WriteStream(0x10299, 0, newData);
    // The same content written directly serves as the yardstick: equal stored sizes mean the
    // archive holds the full file and not the delta that came over the wire.
    EXPECT_EQ(StoredSize(0x10210), StoredSize(0x10299));
    EXPECT_GT(StoredSize(0x10210), wire.bytes.size() + 16);
}

// The threshold parks files with a priority strictly below it. Priority 1 is parked under mode 2
// and released by mode 1.
TEST_F(FcArchive, ThresholdParksUntilTheModeChanges) {
    Start();
    Bytes data = FcContent(5000, 3);
    FileCliSetMode(2);
    EXPECT_FALSE(Query(0x10301, 0x9301, 1));
    Arrive(0x10301, data);
    // Checked without waiting, because parking happens inside the arrival call and not later on
    // the writer.
    EXPECT_TRUE(Exists(0x10301, 255));  // at once, in the arrival
    EXPECT_FALSE(Exists(0x10301, 0));
    bool local;
    EXPECT_FALSE(Query(0x10301, 0x9301, 1, nullptr, &local));
    EXPECT_TRUE(local);
    FileCliSetMode(1);
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x10301, 0x9301); }));
    // Also checked without waiting: the parked copy must be gone by the time the file counts as
    // present.
    EXPECT_FALSE(Exists(0x10301, 255));
    EXPECT_EQ(FcReadStream(m_archive, 0x9301), data);
}

// Test expansions, chosen by the first byte: 'I' in three steps (appends "+"),
// 'E' fails, 'W' writes streams 2 and 11 of its own and then fails (as a
// model's may), 'D' may be deferred, 'C' only on the client context.
std::atomic<unsigned> g_expandCalls{0};
// TestExpand is given a file id but no archive, so kind 'W' writes through this handle. It has to
// be set before such a file arrives.
HArchive g_expandArchive;
// An empty file has no first byte to read and counts as an ordinary kind, free to be expanded at
// once.
unsigned TestClassify(unsigned bytes, const void* data) {
    char kind = bytes ? *(const char*)data : 0;
    return kind == 'D' ? FILECLI_BLOAT_DEFERRABLE : kind == 'C' ? FILECLI_BLOAT_CLIENT : 0;
}
void TestExpand(unsigned fileId, unsigned bytes, const void* data, bool* error, TArray<uint8_t>* newData,
                void** state) {
    ++g_expandCalls;
    char kind = *(const char*)data;
    if (kind == 'W') {
        ArchiveMgr* mgr = (ArchiveMgr*)FileGetImpl(HandleToRec(g_expandArchive));
        // These streams are written while the file's expansion is still running, and the error
        // reported afterwards must make the writer remove them.
        for (unsigned stream : {2u, 11u}) {
            bool opened = false;
            EXPECT_TRUE(ArchiveMgrWrite(mgr, fileId, stream, data, bytes, 0, &opened));
            ArchiveMgrCloseFile(mgr, fileId, stream, &opened);
        }
    }
    if (kind == 'E' || kind == 'W') {
        *error = true;
        return;
    }
    // Other kinds succeed without new data, so the arrived bytes are written as they are.
    if (kind != 'I')
        return;
    // The state pointer itself is the step counter. Calls find 0, 1 and 2 and compute steps 1, 2
    // and 3; the first two store their step, the third stores null to say the work is done.
    // Without a state pointer everything happens in one call.
    uintptr_t step = state ? (uintptr_t)*state + 1 : 3;
    if (state)
        *state = step < 3 ? (void*)step : nullptr;
    // Output appears at the last step alone, so a writer that stopped early would store a file
    // without the "+".
    if (step == 3) {
        newData->Append((const uint8_t*)data, bytes);
        newData->Add('+');
    }
}
const FileCliBloatProcs s_testBloat = {TestClassify, TestExpand};

// One file per kind: expanded in steps, failing, failing after writing streams, bound to the
// client context, and deferrable. The procs are installed before the start so that the first
// arrival is already classified.
TEST_F(FcArchive, ExpansionByKind) {
    FileCliSetBloatProcs(&s_testBloat);
    Start();
    CLogCapture log;
    // The kind doubles as the seed, so the files differ in more than the first byte.
    auto content = [](char kind) {
        Bytes data = FcContent(4000, (unsigned)kind);
        data[0] = (uint8_t)kind;
        return data;
    };
    Bytes plain = content('P'), steps = content('I');
    g_expandCalls = 0;
    EXPECT_FALSE(Query(0x10401, 0x9401));
    Arrive(0x10401, steps);
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x10401, 0x9401); }));
    Bytes expanded = steps;
    expanded.push_back('+');
    EXPECT_EQ(FcReadStream(m_archive, 0x9401), expanded);
    // Three calls for three steps: the writer neither repeats a step nor calls again once the
    // state is null.
    EXPECT_EQ(g_expandCalls, 3u);

    EXPECT_FALSE(Query(0x10402, 0x9402));
    Arrive(0x10402, content('E'));
    ASSERT_TRUE(FcWaitUntil([&] { return log.Count(L"file 0x10402 failed to expand") == 1; }));
    EXPECT_FALSE(Exists(0x10402, 0));
    // What a failed expansion wrote goes with the file.
    g_expandArchive = m_archive;
    EXPECT_FALSE(Query(0x10406, 0x9406));
    Arrive(0x10406, content('W'));
    // (the line comes before the file goes)
    EXPECT_TRUE(FcWaitUntil([&] {
        // Both conditions belong in the wait, since the streams are removed after the log line
        // appears.
        return log.Count(L"file 0x10406 failed to expand") == 1 && !Exists(0x10406, 2) && !Exists(0x10406, 11);
    }));
    EXPECT_FALSE(Exists(0x10406, 0));

    // Without a client context a file for it is parked.
    EXPECT_FALSE(Query(0x10403, 0x9403));
    Arrive(0x10403, content('C'));
    ASSERT_TRUE(FcWaitUntil([&] { return Exists(0x10403, 255); }));
    EXPECT_FALSE(Exists(0x10403, 0));

    // Deferred files wait behind their marker while deferral is on.
    FileCliSetMode(FILECLI_MODE_DEFER);
    EXPECT_FALSE(Query(0x10404, 0x9404));
    Arrive(0x10404, content('D'));
    // A plain file at priority 1, lower than the deferred one at 2. It needs no expansion, yet it
    // is held back because it is queued behind the deferred file.
    EXPECT_FALSE(Query(0x10405, 0x9405, 1));
    Arrive(0x10405, plain);
    // There is no event for something not happening, so the writer gets a fixed time in which it
    // could wrongly write either file.
    Sleep(100);
    EXPECT_FALSE(FcArcIsPresent(0x10404, 0x9404));
    EXPECT_FALSE(FcArcIsPresent(0x10405, 0x9405));
    FileCliSetMode(0);
    // Turning deferral off releases the deferred file and with it the one waiting behind it.
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x10404, 0x9404) && FcArcIsPresent(0x10405, 0x9405); }));
}

// A deferred file lives in memory until the client stops. The stop must put it into stream 255,
// and the next start must finish it without another download.
TEST_F(FcArchive, StopParksWhatIsNotWrittenAndRestartWritesIt) {
    FileCliSetBloatProcs(&s_testBloat);
    Start();
    Bytes data = FcContent(6000, 9);
    data[0] = 'D';
    FileCliSetMode(FILECLI_MODE_DEFER);
    EXPECT_FALSE(Query(0x10501, 0x9501));
    Arrive(0x10501, data);
    Sleep(50);
    // Deferral, unlike the priority threshold, does not park the data in the archive at arrival.
    EXPECT_FALSE(Exists(0x10501, 255));  // still in memory
    Stop();
    EXPECT_TRUE(Exists(0x10501, 255));
    EXPECT_FALSE(Exists(0x10501, 0));
    Start();
    bool local;
    EXPECT_FALSE(Query(0x10501, 0x9501, 2, nullptr, &local));
    EXPECT_TRUE(local);  // no download needed
    // The test sets no mode after the restart, so the file must be written without an explicit end
    // to the deferral.
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x10501, 0x9501); }));
    EXPECT_EQ(FcReadStream(m_archive, 0x9501), data);
}

// Once a new dependency table is written, bases that the old one listed and the new one does not
// are removed with their files and saved versions.
TEST_F(FcArchive, NewDependencyTablePurgesDroppedBases) {
    Start();
    Bytes oldTable = FcTableBytes({{0x10601, 0x9601, {}, {}}, {0x10602, 0x9602, {}, {}}, {0x10603, 0x9603, {}, {}}});
    Bytes newTable = FcTableBytes({{0x10601, 0x9601, {}, {}}, {0x10603, 0x9603, {}, {}}});
    WriteStream(0x20001, 0, oldTable);
    Link(FILECLI_BASE_DEPENDENCY_TABLE, 0x20001);
    for (unsigned id : {0x10601u, 0x10602u, 0x10603u}) {
        WriteStream(id, 0, {1, 2, 3});
        // The base id is the file id less 0x7000: 0x10602 is linked from 0x9602.
        Link(id - 0x7000, id);
    }
    // A saved version under the base about to be dropped, to show that the purge reaches the saved
    // ids too.
    WriteStream(0x10600 | S, 0, {4});
    Link(0x9602 | S, 0x10600 | S);
    unsigned held;
    EXPECT_FALSE(Query(0x20002, FILECLI_BASE_DEPENDENCY_TABLE, 2, &held));
    EXPECT_EQ(held, 0x20001u | S);
    Arrive(0x20002, newTable, held, oldTable);
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x20002, FILECLI_BASE_DEPENDENCY_TABLE); }));
    // No wait comes between the table being present and these checks, so the purge must be
    // complete by the time the table counts as present.
    EXPECT_FALSE(Exists(0x9602));
    EXPECT_FALSE(Exists(0x10602));
    EXPECT_FALSE(Exists(0x9602 | S));
    for (unsigned id : {0x9601u, 0x10601u, 0x9603u, 0x10603u})
        EXPECT_TRUE(Exists(id)) << std::hex << id;
}

// The disk as the writer left it before each of its writes: every write
// issued before the cut has landed, none after it.
class CDiskMirror {
public:
    // Create it before the archive is opened, because Open is where the mirrored file is
    // recognised. s_mirror is set before the hooks go in, since they use it unchecked, and the old
    // table is saved before any entry changes.
    explicit CDiskMirror(const std::wstring& path) : m_path(path) {
        s_mirror = this;
        m_saved = s_api;
        s_api.fileOpen = Open;
        s_api.fileWrite = Write;
        s_api.fileFlush = Flush;
        s_api.fileClose = Close;
    }
    // Puts back the four entries it replaced, and clears s_mirror last, when the table no longer
    // leads to the hooks.
    ~CDiskMirror() {
        s_api.fileOpen = m_saved.fileOpen;
        s_api.fileWrite = m_saved.fileWrite;
        s_api.fileFlush = m_saved.fileFlush;
        s_api.fileClose = m_saved.fileClose;
        s_mirror = nullptr;
    }
    // One image per write, taken just before it, plus the final one: n writes give n + 1 images,
    // and image k holds the effect of the first k writes.
    std::vector<Bytes> Cuts() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<Bytes> cuts = m_before;
        cuts.push_back(m_image);
        return cuts;
    }

private:
    // Flush and close may also set the file's length. That changes the image without adding a cut,
    // so it shows in the snapshot of the next write or in the final image.
    void Resize(IoFile* file, uint64_t size) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (file == m_file && size != IO_FILE_DONT_TRUNCATE)
            m_image.resize((size_t)size);
    }
    static IoFile* Open(const wchar_t path[], FIoFileNotify notify, unsigned* error, unsigned flags, uintptr_t user,
                        uint64_t* size, uint64_t* time) {
        IoFile* file = s_mirror->m_saved.fileOpen(path, notify, error, flags, user, size, time);
        // Compared without regard to case against the full path, so the path given to the
        // constructor must be spelled as the archive code opens it.
        if (file && !_wcsicmp(path, s_mirror->m_path.c_str()))
            s_mirror->m_file = file;
        return file;
    }
    static unsigned Write(IoFile* file, uint64_t offset, const void* buffer, unsigned bytes, unsigned flags,
                          uintptr_t user, unsigned* error) {
        if (file == s_mirror->m_file) {
            std::lock_guard<std::mutex> lock(s_mirror->m_lock);
            Bytes& image = s_mirror->m_image;
            // The snapshot comes before the change, which is what makes it the state in which this
            // write never landed. The lock keeps snapshot and change together when writes come
            // from several threads.
            s_mirror->m_before.push_back(image);
            // A write past the end extends the image; a gap before its offset is filled with
            // zeros.
            if (image.size() < offset + bytes)
                image.resize((size_t)(offset + bytes));
            memcpy(image.data() + offset, buffer, bytes);
        }
        return s_mirror->m_saved.fileWrite(file, offset, buffer, bytes, flags, user, error);
    }
    static unsigned Flush(IoFile* file, unsigned notify, uint64_t size, uintptr_t user) {
        s_mirror->Resize(file, size);
        return s_mirror->m_saved.fileFlush(file, notify, size, user);
    }
    static void Close(IoFile* file, uint64_t size) {
        s_mirror->Resize(file, size);
        s_mirror->m_saved.fileClose(file, size);
    }

    // The hooks are plain function pointers with no room for a context, so they find the mirror
    // here, and one can exist at a time.
    static inline CDiskMirror* s_mirror = nullptr;
    ExeApi m_saved;
    std::wstring m_path;
    std::mutex m_lock;
    IoFile* m_file = nullptr;
    Bytes m_image;
    std::vector<Bytes> m_before;
};

// Writes six files through a mirrored archive, then opens the archive as it stood at every cut.
// Content that is there must be intact, a base may not appear without its file, and a file once
// linked must stay in all later cuts.
TEST_F(FcArchive, ArchiveCutBetweenAnyTwoWritesKeepsEveryCommittedFile) {
    CloseArchive();
    // The mirror starts with an empty image, so the archive has to start as a new file for the two
    // to match.
    OsDeleteFile(m_path.c_str());
    wchar_t full[MAX_PATH];
    GetFullPathNameW(m_path.c_str(), MAX_PATH, full, nullptr);
    std::vector<FcItem> items;
    for (unsigned i = 0; i < 6; ++i)
        items.push_back({0x10700u + i, i == 5 ? 0x10705u : 0x9700u + i, {}, FcContent(2000 + 1500 * i, 40 + i)});
    std::vector<Bytes> cuts;
    {
        CDiskMirror mirror(full);
        OpenArchive();
        Start();
        for (const FcItem& item : items) {
            // Priority 1 under threshold 2 parks this file. The next pass sets the mode back to 0,
            // so its move from parked to written falls among the other files' writes.
            bool parked = item.fileId == 0x10702;  // written after a mode change
            FileCliSetMode(parked ? 2 : 0);
            EXPECT_FALSE(Query(item.fileId, item.baseId, parked ? 1 : 2));
            Arrive(item.fileId, item.data);
        }
        FileCliSetMode(0);
        ASSERT_TRUE(FcWaitUntil([&] {
            for (const FcItem& item : items) {
                if (!FcArcIsPresent(item.fileId, item.baseId))
                    return false;
            }
            return true;
        }));
        Stop();
        CloseArchive();
        // Taken after the archive is closed, so that the last image includes the writes and the
        // final length set by the close.
        cuts = mirror.Cuts();
    }
    // At least a write per file; how the archive groups its commits varies with timing.
    ASSERT_GT(cuts.size(), items.size());
    std::wstring cutPath = FcTempPath(L"cut.dat");
    std::vector<unsigned> previous;
    bool opened = false;
    for (size_t k = 0; k < cuts.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "cut before write " << k << " of " << cuts.size() - 1);
        HANDLE file = CreateFileW(cutPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        if (!cuts[k].empty())
            WriteFile(file, cuts[k].data(), (DWORD)cuts[k].size(), &done, nullptr);
        CloseHandle(file);
        unsigned error;
        HArchive archive = FileArchiveOpen(cutPath.c_str(), FILE_OPEN_READ, &error);
        // Before its first commit reached the disk a new archive is none yet;
        // from then on every cut opens.
        EXPECT_TRUE(archive || !opened) << "error " << error << ", " << cuts[k].size() << " bytes";
        opened = opened || archive;
        std::vector<unsigned> present;
        if (archive) {
            for (const FcItem& item : items) {
                // A base must not reach the disk ahead of its file; otherwise a cut in between
                // would leave a link to nothing.
                if (!FileExists(archive, item.fileId, 0)) {
                    EXPECT_FALSE(FileExists(archive, item.baseId, 0));
                    continue;
                }
                EXPECT_EQ(FcReadStream(archive, item.fileId), item.data) << std::hex << item.fileId;
                if (FileExists(archive, item.baseId, 0)) {
                    EXPECT_EQ(FcReadStream(archive, item.baseId), item.data) << std::hex << item.baseId;
                }
                unsigned lowest, highest;
                // A file counts as committed when the base's link range ends at exactly this file.
                // Content without its link is allowed but not counted. For the sixth item base and
                // file are the same id, so both ends are equal.
                if (FileGetLinkedIdRange(archive, item.baseId, &lowest, &highest) && lowest == item.baseId &&
                    highest == item.fileId)
                    present.push_back(item.fileId);
            }
            HandleClose(HandleToRec(archive));
            // The next pass recreates the same path with no sharing, which would fail while the
            // archive still holds the file open.
            ASSERT_TRUE(FcWaitArchiveClosed());
        }
        // What one cut holds committed, every later cut holds too.
        for (unsigned id : previous) {
            EXPECT_NE(std::find(present.begin(), present.end(), id), present.end()) << std::hex << id;
        }
        // Comparing neighbours is enough: if every cut keeps what the one before it held, nothing
        // committed is lost later.
        previous = present;
        // The last image has every write in it, so all six files must be committed there.
        if (k + 1 == cuts.size()) {
            EXPECT_EQ(present.size(), items.size());
        }
    }
    OsDeleteFile(cutPath.c_str());
}

}  // namespace
