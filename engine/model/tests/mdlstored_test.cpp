// Stored model files: the key-list codes and the report checksum by known
// answers; the generated stored models bloated byte for byte into the files
// the generator made of them on its own; the small chunks, the two-step bloat
// of a file with UI images, the lineage merge and the sound binding; the
// bloated files loaded and built; damaged stored chunks refused with a log line.
#include <array>
#include <cmath>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/str.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;
using imgtest::CGuarded;
using Bytes = std::vector<uint8_t>;

// The generator's stored models (tools/contentgen/storedmodels.py).
const unsigned RICH_ID = 0x10201;
// The generator has put files under these ids in the test archive, so tests read their stored
// streams by id. A test that bloats one leaves a bloated stream behind in the archive.
const unsigned ANIM_ID = 0x10202;
const unsigned LINEAGE_MODEL_ID = 0x10210;
const unsigned LINEAGE_CHILD_ID = 0x10211;
const unsigned LINEAGE_GRANDCHILD_ID = 0x10212;
const unsigned CYCLE_A_ID = 0x10220;
const unsigned CYCLE_B_ID = 0x10221;
// The log prints this id in decimal, so 0x99 is looked for as "153:0" in the missing-sequence
// lines.
const uint32_t SOUND_MISSING_SEQUENCE = 0x99;
const unsigned CHAIN_FIRST_ID = 0x10300;
const unsigned WIDE_LIST_ID = 0x10600;

// The loader calls take path strings and not ids, so archive files are passed to them in this
// form. The lineage checks compare stored names with the same string, so both sides must come from
// this call.
std::wstring Pseudo(unsigned fileId) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    return path;
}

// The name of one stream of an archive file.
std::wstring PseudoStream(unsigned fileId, unsigned stream) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, stream, path, FILE_PSEUDO_PATH_CHARS);
    return path;
}

// Appends four bytes, lowest first, as the stored forms hold them: 1 becomes 1, 0, 0, 0. Growing
// the vector moves its storage, so pointers into it do not outlive a call.
void Put32(Bytes* out, uint32_t value) {
    uint8_t b[4];
    LePut32(b, value);
    out->insert(out->end(), b, b + 4);
}
// Takes a 32-bit value so that sizes and wide characters pass without a cast, but two bytes are
// stored; callers keep to values that fit.
void Put16(Bytes* out, uint32_t value) {
    uint8_t b[2];
    LePut16(b, value);
    out->insert(out->end(), b, b + 2);
}
// Copies the bits through memcpy, which gives the float's exact pattern without breaking the
// aliasing rules.
void PutF32(Bytes* out, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    Put32(out, bits);
}

// A chunk container of the given type.
Bytes Container(const std::vector<std::pair<uint32_t, Bytes>>& chunks, uint8_t type = 2) {
    // The layout is a five-byte head, four letters and the type, then for each chunk its id, its
    // size and its data with no padding between. An empty list gives the bare five bytes, which
    // some tests compare against.
    Bytes out = {'f', 'f', 'w', 'k', type};
    for (const auto& [id, data] : chunks) {
        Put32(&out, id);
        Put32(&out, (uint32_t)data.size());
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// A stream that cannot be opened comes back empty, just like one of no length, and tests use that
// to check that a stream was not written. The bytes are copied out before the file's buffer is
// given back, and the buffer goes before the handle is closed.
Bytes ReadStream(unsigned fileId, unsigned stream) {
    unsigned error = 0;
    HFile file = FileOpen(nullptr, fileId, stream, FILE_OPEN_READ, &error);
    if (!file)
        return {};
    unsigned bytes = 0;
    const uint8_t* data = (const uint8_t*)FileRead(file, &bytes);
    Bytes out(data, data + bytes);
    FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    return out;
}

// A failed assert here leaves this helper alone, not the test that called it; the failure is still
// recorded, but the test's next steps run.
void WriteStream(unsigned fileId, unsigned stream, const Bytes& data) {
    unsigned error = 0;
    HFile file = FileOpen(nullptr, fileId, stream, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    FileWrite(file, data.data(), (unsigned)data.size());
    HandleClose(HandleToRec(file));
}

// Tells an absent chunk from one that is present without data, which comparing contents with an
// empty vector could not do.
bool HasChunk(const Bytes& file, uint32_t id) {
    size_t offset, size;
    return FindChunk(file, id, &offset, &size);
}

// Lines of the log that hold the text.
size_t Lines(const std::vector<std::wstring>& lines, const std::wstring& text) {
    // Works on lines already taken from the log, so one take can be searched for several texts. A
    // line counts once however often it holds the text.
    size_t n = 0;
    for (const std::wstring& line : lines)
        n += line.find(text) != std::wstring::npos;
    return n;
}

// Codes.

struct SignedCase {
    // One code to decode, with the value it is a difference from. When ok is false, value holds
    // the level number expected in the log line.
    Bytes in;
    uint16_t previous;
    bool ok;
    uint16_t value;  // or the error level
};

TEST(ModelStoredCodes, SignedDeltas) {
    // The first byte holds six bits of magnitude, 0x40 for minus and 0x80 for more to come; later
    // bytes add seven bits each. So 0x81 0x02 is 1 + (2 << 6) = 129, and 100 becomes 229; 0x45 is
    // minus 5 and gives 95. The third byte has room for three bits, 63 + 8128 + 57344 = 65535, so
    // 0x08 there is refused. Here the error level equals the number of bytes given.
    const SignedCase cases[] = {
        {{0x05}, 100, true, 105},
        {{0x45}, 100, true, 95},
        {{0x81, 0x02}, 100, true, 229},
        {{0x01}, 65535, true, 0},  // wraps
        {{0x41}, 0, true, 65535},
        {{0xBF, 0xFF, 0x07}, 0, true, 65535},  // the widest value
        {{}, 0, false, 0},
        {{0x80}, 0, false, 1},
        {{0x80, 0x80}, 0, false, 2},
        {{0x80, 0x80, 0x08}, 0, false, 3},
    };
    for (const SignedCase& c : cases) {
        CLogLines::Get().Take();
        // The buffer ends exactly where the code ends, so a decoder that reads one byte too many
        // faults at once instead of passing by luck.
        CGuarded guard(c.in.size());
        memcpy(guard.Ptr(), c.in.data(), c.in.size());
        const uint8_t* at = guard.Ptr();
        uint16_t value = 0;
        ASSERT_EQ(ExpandSignedDeltaVLEToWord(&at, guard.Ptr() + c.in.size(), &value, c.previous), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            // The decoder must leave the pointer just past the code it used, since the next code
            // in a stream starts there.
            EXPECT_EQ(at, guard.Ptr() + c.in.size());
        } else {
            EXPECT_EQ(CLogLines::Get().Count(L"ExpandSignedDeltaVLEToWord() parse error lvl(" +
                                             std::to_wstring(c.value) + L")"),
                      1u);
        }
    }
}

// One run of codes and the times it gives, or the log text expected when it fails.
struct DeltaCase {
    Bytes in;
    std::vector<uint32_t> values;  // empty: fails
    const wchar_t* line;
};

TEST(ModelStoredCodes, KeyTimes) {
    // Each code changes the step between times, not the time itself, and here 0x40 means plus and
    // its absence minus. So 0x40 0x4a 0x40 0x45 gives steps 0, 10, 10, 15 and times 0, 10, 20, 35.
    // In 0x45 0x05 the step falls from 5 back to 0 and the time repeats; 0x45 0x06 would make it
    // negative, which is refused. The levels count from 0: a code cut after one byte reports 0,
    // where the signed code reports 1.
    const DeltaCase cases[] = {
        {{0x40, 0x4a, 0x40, 0x45}, {0, 10, 20, 35}, nullptr},
        {{0x45, 0x05}, {5, 5}, nullptr},  // equal to the one before
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, {0xFFFFFFFF}, nullptr},
        {{0x45, 0x06}, {}, L"decomp error 4 5 0 6"},
        {{0x80}, {}, L"parse error lvl(0)"},
        {{0x80, 0x80, 0x80}, {}, L"parse error lvl(2)"},
        {{0x80, 0x80, 0x80, 0x80}, {}, L"parse error lvl(3)"},
        {{0x80, 0x80, 0x80, 0x80, 0x20}, {}, L"parse error lvl(4)"},
    };
    for (const DeltaCase& c : cases) {
        CLogLines::Get().Take();
        CGuarded guard(c.in.size());
        memcpy(guard.Ptr(), c.in.data(), c.in.size());
        const uint8_t* at = guard.Ptr();
        // A failing case asks for two keys, because the one whose step turns negative decodes its
        // first key well and fails on the second.
        const unsigned count = c.values.empty() ? 2 : (unsigned)c.values.size();
        TArray<uint8_t> out;
        const bool ok = ExpandUnsignedDeltaDeltaVLEToDword(&out, &at, guard.Ptr() + c.in.size(), count);
        ASSERT_EQ(ok, !c.values.empty());
        if (ok) {
            // The output is raw bytes, four for each time, hence the factor of 4 and the reads by
            // offset.
            ASSERT_EQ(out.Count(), 4 * c.values.size());
            for (size_t i = 0; i < c.values.size(); ++i)
                EXPECT_EQ(LeGet32(out.Ptr() + 4 * i), c.values[i]);
        } else {
            EXPECT_EQ(CLogLines::Get().Count(c.line), 1u) << c.line;
        }
    }
    // A missing first byte fails without a word.
    const uint8_t* at = nullptr;
    TArray<uint8_t> out;
    EXPECT_FALSE(ExpandUnsignedDeltaDeltaVLEToDword(&out, &at, nullptr, 1));
    EXPECT_TRUE(CLogLines::Get().Take().empty());
}

// Rotation keys against quaternions worked out in double precision by the generator's own code.
TEST(ModelStoredCodes, RotationKeys) {
    struct Case {
        uint16_t angles[3];
        float q[4];
    };
    // The expected numbers fit angle words from 0 to 65535 spread over one full turn starting at
    // minus pi. 49151 is then 1.570772, and the sine of its half is 0.7070983. 32768 is not quite
    // zero but about 0.000048, which is where the small 0.000024 and 0.0000339 parts come from.
    // The components are in the order x, y, z, w.
    const Case cases[] = {
        {{49151, 32768, 32768}, {0.7070983f, 0.0000339f, 0, 0.7071153f}},
        {{32768, 49151, 32768}, {0, 0.7070983f, 0, 0.7071153f}},
        {{32768, 32768, 49151}, {0, 0.0000339f, 0.7070983f, 0.7071153f}},
        {{32768, 32768, 16384}, {0.0000339f, 0, -0.7070983f, 0.7071153f}},
        {{32768, 32768, 32768}, {0.000024f, 0.000024f, 0.000024f, 1}},
    };
    for (const Case& c : cases) {
        Bytes in = {0x40};  // one key at time 0
        // Stays zero for all three angles: in the first key each angle is coded as a difference
        // from 0, and not from the angle before it.
        uint16_t previous[3] = {};
        for (unsigned a = 0; a < 3; ++a) {
            // The difference is taken modulo 65536 and sent the shorter way round. 49151 is not
            // below 0x8000, so it goes as minus 16385, in bytes 0xC1 0x80 0x02: low bits 1, middle
            // bits 0, and 2 << 13 = 16384. The three-byte form is used even where fewer would do.
            const uint16_t diff = (uint16_t)(c.angles[a] - previous[a]);
            const uint32_t mag = diff < 0x8000 ? diff : 0x10000 - diff;
            const uint8_t sign = diff < 0x8000 ? 0 : 0x40;
            in.insert(in.end(), {(uint8_t)(0x80 | sign | (mag & 0x3F)), (uint8_t)(0x80 | ((mag >> 6) & 0x7F)),
                                 (uint8_t)(mag >> 13)});
        }
        const uint8_t* at = in.data();
        TArray<uint8_t> out;
        ASSERT_TRUE(ExpandEulerVLEToQuaternion(&out, &at, in.data() + in.size(), 1));
        // One key is a four-byte time and a quaternion of four floats, 20 bytes in all.
        ASSERT_EQ(out.Count(), 20u);
        EXPECT_EQ(at, in.data() + in.size());
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_NEAR(MdlF32(out.Ptr() + 4 + 4 * i), c.q[i], 2e-5f) << c.angles[0] << " " << i;
    }
}

// The second key, a half turn away from the first by the numbers, stays on its hemisphere.
TEST(ModelStoredCodes, RotationKeysKeepOneHemisphere) {
    // Times 0 and 100; angles (49151, 32768, 32768) then back to (32768, 32768, 32768).
    const Bytes in = {0x40, 0xe4, 0x01, 0xc1, 0x80, 0x02, 0xc0, 0x80, 0x04, 0xc0, 0x80, 0x04, 0xff, 0xff, 0x01, 0x00, 0x00};
    // The times come first, for both keys: 0x40 is 0, and 0xe4 0x01 adds 36 + 64 = 100. Nine bytes
    // then set the first key's angles from 0. In the second key each angle is a difference from
    // the same angle of the first: 0xff 0xff 0x01 is minus 16383, taking 49151 to 32768, and the
    // two zeros leave the others alone.
    const uint8_t* at = in.data();
    TArray<uint8_t> out;
    ASSERT_TRUE(ExpandEulerVLEToQuaternion(&out, &at, in.data() + in.size(), 2));
    ASSERT_EQ(out.Count(), 40u);
    // The output holds the times together before the quaternions, so the second time is at byte 4
    // and the quaternions start at 8 and 24. With a single key this looks the same as time and
    // rotation side by side.
    EXPECT_EQ(LeGet32(out.Ptr() + 4), 100u);
    float dot = 0;
    for (unsigned i = 0; i < 4; ++i)
        dot += MdlF32(out.Ptr() + 8 + 4 * i) * MdlF32(out.Ptr() + 24 + 4 * i);
    // A quaternion and its negative are the same rotation, but blending between keys of opposite
    // sign would go the long way round. A positive dot product shows the two lie on one side.
    EXPECT_GT(dot, 0);
    EXPECT_GE(MdlF32(out.Ptr() + 8 + 12), 0);
    // Cut anywhere, it fails and reads nothing past the end.
    for (size_t cut = 0; cut < in.size(); ++cut) {
        // The guard is made anew for each length, so the end of the buffer moves with the cut.
        CGuarded guard(cut);
        memcpy(guard.Ptr(), in.data(), cut);
        const uint8_t* p = guard.Ptr();
        TArray<uint8_t> partial;
        EXPECT_FALSE(ExpandEulerVLEToQuaternion(&partial, &p, guard.Ptr() + cut, 2)) << cut;
    }
}

TEST(ModelStoredCodes, ReportChecksum) {
    EXPECT_EQ(MdlDecompChecksum("abc", 3), 0x105abcf6u);
    // An empty block has a checksum too, and it is not zero, so zero cannot stand for no data.
    EXPECT_EQ(MdlDecompChecksum(nullptr, 0), 0xa20b56f5u);
}

// Bloating into the archive.

class ModelStored : public testing::Test {
protected:
    // The asserts stop a test that has no generated files or archive to work on. The log is
    // emptied last, so lines written while these were set up do not enter a test's counts.
    void SetUp() override {
        ASSERT_TRUE(Models().ok);
        ASSERT_TRUE(DefaultArchive());
        CLogLines::Get().Take();
    }
    void TearDown() override { ForgetRecords(); }

    // A file id of its own for each bloat of a test.
    static unsigned FreshId() {
        // The count lives as long as the process and goes up before use, so the first id is
        // 0x31001 and none comes twice in a run. Streams left in the archive by one bloat
        // therefore cannot be read as the result of another.
        static unsigned s_next = 0x31000;  // apart from the preload tests' files
        return ++s_next;
    }
    // Bloats the stored bytes into a fresh file id; its streams 2 and 11 come back.
    static bool Bloat(const Bytes& stored, Bytes* main, Bytes* collision, unsigned* fileId = nullptr) {
        // The stored bytes go to the bloat from memory and are never written to the archive. Both
        // outputs are read back even when the bloat fails, so callers can check what a refused
        // file left behind; a stream that was not written comes back empty.
        const unsigned id = FreshId();
        if (fileId)
            *fileId = id;
        const bool ok = MdlDecompBloat(id, (unsigned)stored.size(), stored.data());
        *main = ReadStream(id, MODEL_STREAM_BLOATED);
        *collision = ReadStream(id, MODEL_STREAM_COLLISION);
        return ok;
    }
};

TEST_F(ModelStored, GeneratedModelsBloatByteForByte) {
    for (const char* name : {"stored-minimal", "stored-rich", "stored-wide"}) {
        Bytes main, collision;
        EXPECT_TRUE(Bloat(Models().folder.Read(std::string(name) + ".stored"), &main, &collision)) << name;
        EXPECT_EQ(main, Models().folder.Read(std::string(name) + ".mdl")) << name;
        EXPECT_EQ(collision, Models().folder.Read(std::string(name) + ".col")) << name;
    }
    // Sound records of no sequence, in both rich models: one of an id the model lacks, one past the only
    // sequence of its id; and in the second, one past the two sequences of its id.
    const std::vector<std::wstring> lines = CLogLines::Get().Take();
    // Two, because both rich models carry this record.
    EXPECT_EQ(Lines(lines, L"Sound effect missing sequence " + std::to_wstring(SOUND_MISSING_SEQUENCE) + L":0"), 2u);
    EXPECT_EQ(Lines(lines, L"Sound effect missing sequence 81:1"), 2u);
    EXPECT_EQ(Lines(lines, L"Sound effect missing sequence 82:2"), 1u);
    // The three counts above add up to five, so this shows that nothing else was logged.
    EXPECT_EQ(lines.size(), 5u);
}

// The loader reads what the bloat writes, the section after the collision layers included.
TEST_F(ModelStored, BloatedRichModelLoadsFromDisk) {
    ModelGeometry* g;
    ModelSkeleton* s;
    ModelLoadFile(Models().Path("stored-rich.mdl").c_str(), &g, &s, nullptr);
    // This load reads the finished file from disk and no bloat runs, so the missing-sequence lines
    // of the test above must not appear.
    EXPECT_TRUE(CLogLines::Get().Take().empty());
    EXPECT_EQ(g->m_geosets.Count(), 3u);
    EXPECT_EQ(s->m_seqCount, 2u);
    EXPECT_EQ(s->m_soundDefCount, 3u);
}

// Opening a model file: a stored file is bloated first, unless the caller
// asks for a quiet try, which neither bloats nor logs.
TEST_F(ModelStored, OpeningAModelFileBloatsItUnlessTheTryIsQuiet) {
    const unsigned id = FreshId();
    WriteStream(id, MODEL_STREAM_STORED, Models().folder.Read("stored-minimal.stored"));
    const std::wstring path = Pseudo(id);
    // The quiet try has to come first: at this point there is just a stored stream, and both the
    // null handle and the empty bloated stream show that it was left alone. After the plain open
    // below, the same quiet call succeeds, because the bloated stream now exists.
    EXPECT_FALSE(ModelOpenFile(path.c_str(), MODEL_OPEN_QUIET));
    EXPECT_TRUE(ReadStream(id, MODEL_STREAM_BLOATED).empty());
    HFile file = ModelOpenFile(path.c_str(), 0);
    ASSERT_TRUE(file);
    unsigned bytes = 0;
    const void* data = FileRead(file, &bytes);
    EXPECT_EQ(Bytes((const uint8_t*)data, (const uint8_t*)data + bytes), Models().folder.Read("stored-minimal.mdl"));
    FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    file = ModelOpenFile(path.c_str(), MODEL_OPEN_QUIET);  // bloated now
    EXPECT_TRUE(file);
    HandleCloseSafe(HandleToRec(file));
    EXPECT_TRUE(CLogLines::Get().Take().empty());

    // A disk path is the file itself; what is not there is null, logged unless quiet.
    file = ModelOpenFile(Models().Path("stored-minimal.mdl").c_str(), MODEL_OPEN_QUIET);
    EXPECT_TRUE(file);
    HandleCloseSafe(HandleToRec(file));
    // A fresh id has neither stream, so a quiet open has nothing to return and must not log.
    EXPECT_FALSE(ModelOpenFile(Pseudo(FreshId()).c_str(), MODEL_OPEN_QUIET));
    EXPECT_FALSE(ModelOpenFile(Models().Path("absent.mdl").c_str(), MODEL_OPEN_QUIET));
    EXPECT_TRUE(CLogLines::Get().Take().empty());
    // The same absent file as above, now without the quiet flag, which is what brings the log
    // line.
    EXPECT_FALSE(ModelOpenFile(Models().Path("absent.mdl").c_str(), 0));
    EXPECT_EQ(CLogLines::Get().Count(L"could not be opened"), 1u);
}

// Needs the model fixture, and not the one above, because its models are created and animated and
// not just converted.
class ModelStoredBuild : public CModelFixture {};

TEST_F(ModelStoredBuild, ModelsLoadFromTheirStoredStreamAndBuild) {
    ASSERT_TRUE(DefaultArchive());
    for (unsigned id : {RICH_ID, ANIM_ID}) {
        // The archive starts with the stored streams alone, so the loader has to do the bloat
        // itself. This holds as long as no other test bloats these two ids in the same run; a new
        // test that needs their data should use a fresh id.
        EXPECT_TRUE(ReadStream(id, MODEL_STREAM_BLOATED).empty());
        HModel model = ModelCreate(Pseudo(id).c_str(), {0, 0, 0},
                                   MODEL_CREATE_NO_AMBIENT_SOUNDS | MODEL_CREATE_NO_IMPOSTOR, nullptr);
        // Handed to the fixture's list before the assert, so that a return from the assert leaves
        // the handle on record.
        m_models.push_back(model);
        ASSERT_TRUE(model);
        EXPECT_TRUE(ModelIsLoaded(model)) << id;
        EXPECT_FALSE(ReadStream(id, MODEL_STREAM_BLOATED).empty());
        TArray<HGrModel> list;
        // The built flag and the graphics geosets are looked at after a first animate, not
        // straight after the load.
        ModelAnimate(model, 0.5f, &list, 0);
        const ModelInstance* instance = ModelFromHandle(model);
        EXPECT_TRUE(instance->m_flags & MODEL_FLAG_BUILT);
        // Three graphics geosets for each model geoset, one for each level of detail.
        EXPECT_EQ(instance->m_geom->m_grGeosets.Count(), 3 * instance->m_geom->m_geosets.Count());
        ASSERT_GE(instance->m_geom->m_geosets.Count(), 3u);
        for (const MdlGeoset& geoset : instance->m_geom->m_geosets) {
            // Words 1, 2 and 3 of the head are the index counts of the full list and of levels 1
            // and 2. A reduced level may equal the full list but never exceed it.
            EXPECT_LE(geoset.head[3], geoset.head[1]);
            EXPECT_LE(geoset.head[2], geoset.head[1]);
        }
        if (id == ANIM_ID) {
            // The grid keeps fewer triangles at each lower level; the pyramid turns its first level off.
            ASSERT_EQ(instance->m_geom->m_geosets.Count(), 4u);
            const MdlGeoset& grid = instance->m_geom->m_geosets[3];
            EXPECT_LT(grid.head[2], grid.head[1]);
            EXPECT_LT(grid.head[3], grid.head[2]);
            EXPECT_EQ(instance->m_geom->m_geosets[1].head[2], instance->m_geom->m_geosets[1].head[1]);
            // Bone 1's second rotation key: a quarter turn about y.
            const uint8_t* keys = instance->m_skel->m_boneKeys.Rec(1);
            // The record has its key count at byte 2 and its keys from byte 6.
            ASSERT_EQ(LeGet16(keys + 2), 2u);
            // Past the six-byte head lie two times of four bytes and the first quaternion of
            // sixteen, so the second quaternion starts at byte 30. Its y is at 4 and its w at 12.
            const uint8_t* q = keys + 6 + 4 * 2 + 16;
            EXPECT_NEAR(MdlF32(q + 4), 0.7070983f, 1e-5f);
            EXPECT_NEAR(MdlF32(q + 12), 0.7071153f, 1e-5f);
            EXPECT_EQ(instance->m_geom->m_cloths.Count(), 1u);
            EXPECT_EQ(instance->m_cloths.Count(), 1u);
        }
    }
    // Counted over both models together, after the loop.
    EXPECT_EQ(CLogLines::Get().Count(L"Sound effect missing sequence"), 4u);
}

TEST_F(ModelStored, LineageMergesSequencesAndBindsSounds) {
    const Bytes stored = ReadStream(LINEAGE_MODEL_ID, MODEL_STREAM_STORED);
    ASSERT_FALSE(stored.empty());
    // The bloat gets the model's own id because the lineage check compares against it and the
    // outputs go to its streams.
    EXPECT_TRUE(MdlDecompBloat(LINEAGE_MODEL_ID, (unsigned)stored.size(), stored.data()));
    EXPECT_EQ(ReadStream(LINEAGE_MODEL_ID, MODEL_STREAM_BLOATED), Models().folder.Read("stored-lineage.mdl"));
    const std::vector<std::wstring> lines = CLogLines::Get().Take();
    EXPECT_EQ(Lines(lines, L"is already in the lineage"), 1u);  // the grandchild, named again by the model
    EXPECT_EQ(Lines(lines, L"MdlBloat: Animation counts differ"), 1u);
    EXPECT_EQ(Lines(lines, L"MdlBloat: unable to find anim file 0x10214"), 1u);
    // As many as the three refusals counted above: the repeat, the differing animation count and
    // the file that is not there. None of them fails the bloat, which still returned true.
    EXPECT_EQ(Lines(lines, L"failed to combine skeleton"), 3u);

    // The loader takes the merged skeleton with its lineage.
    ModelSkeleton* s = nullptr;
    ModelLoadFile(Pseudo(LINEAGE_MODEL_ID).c_str(), nullptr, &s, nullptr);
    // Holds a reference while the lineage names and sequences are read, given back at the end of
    // the test.
    ModelFileRecordAcquire(s);
    EXPECT_EQ(s->m_seqCount, 4u);
    ASSERT_EQ(s->m_lineage.Count(), 2u);
    // The names are in the order they were joined: the child, then the grandchild that came in
    // through the child's own list.
    EXPECT_STREQ(s->m_lineageNames.Get(0), Pseudo(LINEAGE_CHILD_ID).c_str());
    EXPECT_STREQ(s->m_lineageNames.Get(1), Pseudo(LINEAGE_GRANDCHILD_ID).c_str());
    EXPECT_EQ(s->m_sequences.Rec(3)[0], 2);  // the grandchild's sequence
    ModelFileRecordRelease(s, false);
}

TEST_F(ModelStored, LineageFilesThatNameEachOtherEnd) {
    const Bytes stored = ReadStream(CYCLE_A_ID, MODEL_STREAM_STORED);
    EXPECT_TRUE(MdlDecompBloat(CYCLE_A_ID, (unsigned)stored.size(), stored.data()));
    // The model counts as a member of its own lineage from the start, so its name in the other
    // file's list is the repeat. That ends the walk after one step and leaves a single name in the
    // output.
    EXPECT_EQ(CLogLines::Get().Count(L"is already in the lineage"), 1u);
    const Bytes main = ReadStream(CYCLE_A_ID, MODEL_STREAM_BLOATED);
    const Bytes names = ChunkOf(main, MODEL_CHUNK_LINEAGE);
    CMdlStringList list;
    list.Read(names.data(), (unsigned)names.size());
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_STREQ(list.Get(0), Pseudo(CYCLE_B_ID).c_str());
}

// Lists of another version, or of no names, join nothing; a disk name has no
// folder to be taken from, and a missing file is logged.
TEST_F(ModelStored, LineageListsThatJoinNothing) {
    const Bytes skeleton = ChunkOf(Models().folder.Read("stored-minimal.stored"), MDL_STORED_SKELETON);
    // Builds a stored list: a version word, a count, then each name as 16-bit characters with a
    // zero after it.
    auto list = [](uint32_t version, const std::vector<std::wstring>& names) {
        Bytes out;
        Put32(&out, version);
        Put32(&out, (uint32_t)names.size());
        for (const std::wstring& name : names) {
            for (wchar_t c : name)
                Put16(&out, c);
            Put16(&out, 0);
        }
        return out;
    };
    struct Case {
        Bytes list;
        const wchar_t* line;
    };
    // The first two cases are passed over without a word: a version of 2, and a valid list of
    // length 0. The last two are read and their one name is refused with a log line. In all four
    // the bloat itself succeeds.
    const Case cases[] = {{list(2, {Pseudo(LINEAGE_CHILD_ID)}), nullptr},
                          {list(1, {}), nullptr},
                          {list(1, {L"anim\\walk.mdl"}), L"failed to combine skeleton anim\\walk.mdl"},
                          {list(1, {Pseudo(0x7FFF0)}), L"MdlBloat: unable to find anim file 0x7fff0"}};
    for (const Case& c : cases) {
        Bytes main, collision;
        EXPECT_TRUE(Bloat(Container({{MDL_STORED_SKELETON, skeleton}, {MDL_STORED_LINEAGE, c.list}}), &main,
                          &collision));
        // When nothing joins, no lineage chunk is written, and the skeleton must equal the one
        // made with no list at all.
        EXPECT_FALSE(HasChunk(main, MODEL_CHUNK_LINEAGE));
        EXPECT_EQ(ChunkOf(main, MODEL_CHUNK_SKELETON), ChunkOf(Models().folder.Read("stored-minimal.mdl"),
                                                               MODEL_CHUNK_SKELETON));
        const std::vector<std::wstring> lines = CLogLines::Get().Take();
        if (c.line)
            EXPECT_EQ(Lines(lines, c.line), 1u) << c.line;
        else
            EXPECT_TRUE(lines.empty());
    }
}

// A name of one stream of a file is the file's: the model itself, or a file
// already in the lineage, named so joins nothing.
TEST_F(ModelStored, LineageNamesOfAStreamJoinNothing) {
    // The skeleton is borrowed from the lineage model so that the child can be joined to it.
    const Bytes skeleton = ChunkOf(ReadStream(LINEAGE_MODEL_ID, MODEL_STREAM_STORED), MDL_STORED_SKELETON);
    ASSERT_FALSE(skeleton.empty());
    for (bool self : {false, true}) {
        const unsigned id = FreshId();
        // The second name is the child's path once more, or the new model's own path, each written
        // with a stream. Comparing the strings alone would take it for a new file, so the match
        // has to be made on the file id.
        const std::wstring again = PseudoStream(self ? id : LINEAGE_CHILD_ID, MODEL_STREAM_BLOATED);
        Bytes list;
        Put32(&list, 1);
        Put32(&list, 2);
        for (const std::wstring& name : {Pseudo(LINEAGE_CHILD_ID), again}) {
            for (wchar_t c : name)
                Put16(&list, c);
            Put16(&list, 0);
        }
        const Bytes stored = Container({{MDL_STORED_SKELETON, skeleton}, {MDL_STORED_LINEAGE, list}});
        EXPECT_TRUE(MdlDecompBloat(id, (unsigned)stored.size(), stored.data())) << self;
        CMdlStringList names;
        const Bytes chunk = ChunkOf(ReadStream(id, MODEL_STREAM_BLOATED), MODEL_CHUNK_LINEAGE);
        names.Read(chunk.data(), (unsigned)chunk.size());
        // Two names though the list gives two and one is refused: the second place is the
        // grandchild's, joined through the child.
        ASSERT_EQ(names.Count(), 2u) << self;
        EXPECT_STREQ(names.Get(0), Pseudo(LINEAGE_CHILD_ID).c_str());
        EXPECT_STREQ(names.Get(1), Pseudo(LINEAGE_GRANDCHILD_ID).c_str());
        const std::vector<std::wstring> lines = CLogLines::Get().Take();
        EXPECT_EQ(Lines(lines, L"failed to combine skeleton"), 1u) << self;
        // Shows that the second name was refused as a repeat, and not because its file could not
        // be found.
        EXPECT_EQ(Lines(lines, L"MdlBloat: unable to"), 0u) << self;
    }
}

// A lineage goes 32 lists deep and holds 256 files, the model's own among them.
TEST_F(ModelStored, LineageDepthAndLength) {
    struct Case {
        unsigned fileId;
        unsigned joined;
        const wchar_t* line;
        unsigned lines;
    };
    // The wide list joins 255 files, which with the model itself make the 256 allowed. The chain
    // stops at 32 joined files with one line.
    const Case cases[] = {{CHAIN_FIRST_ID, 32, L"MdlBloat: lineage nested deeper than 32 files", 1},
                          {WIDE_LIST_ID, 255, L"MdlBloat: lineage holds more than 256 files", 5}};
    for (const Case& c : cases) {
        const Bytes stored = ReadStream(c.fileId, MODEL_STREAM_STORED);
        EXPECT_TRUE(MdlDecompBloat(c.fileId, (unsigned)stored.size(), stored.data()));
        EXPECT_EQ(CLogLines::Get().Count(c.line), c.lines);
        const Bytes names = ChunkOf(ReadStream(c.fileId, MODEL_STREAM_BLOATED), MODEL_CHUNK_LINEAGE);
        CMdlStringList list;
        list.Read(names.data(), (unsigned)names.size());
        EXPECT_EQ(list.Count(), c.joined);
    }
}

// The small chunks: what each stored form gives, or that it fails with the report.
struct SmallCase {
    // One stored chunk on its own in a container, and what must come of it. An empty expected
    // value means the chunk must be absent, which holds for failures and for some inputs that
    // succeed.
    const char* what;
    uint32_t stored;
    Bytes data;
    bool ok;
    uint32_t bloated;  // in the main container, or the collision one from 4000 up
    Bytes expected;    // empty: the chunk is absent
};

TEST_F(ModelStored, SmallChunks) {
    // The plain copies need a version word of 1, drop it and write the rest; the word alone
    // succeeds but gives no chunk, and three bytes are too few to hold it. Counted chunks differ:
    // no shapes is valid, while no sight planes is a failure. A chunk of four bytes has no count
    // to read and passes as nothing. The last case is one plane of a word and a zero count, 16
    // bytes with the head, and the byte after it is left out.
    const SmallCase cases[] = {
        {"copy of the word 1 alone", 3003, {1, 0, 0, 0}, true, MODEL_CHUNK_TEXTURE_FILES, {}},
        {"copy drops the word", 3004, {1, 0, 0, 0, 7}, true, MODEL_CHUNK_SOUND_FILES, {7}},
        {"copy of version 2", 3008, {2, 0, 0, 0, 7}, false, MODEL_CHUNK_MATERIAL_NAMES, {}},
        {"copy of three bytes", 3009, {1, 0, 0}, false, MODEL_CHUNK_SKELETON_NAMES, {}},
        {"3006 keeps the word", 3006, {1, 0, 0, 0, 9}, true, MDL_CHUNK_4009, {1, 0, 0, 0, 9}},
        {"shapes, none", 3002, {2, 0, 0, 0, 0, 0, 0, 0}, true, MODEL_CHUNK_COLLISION_SHAPES, {2, 0, 0, 0, 0, 0, 0, 0}},
        {"shapes of version 3", 3002, {3, 0, 0, 0, 0, 0, 0, 0}, false, MODEL_CHUNK_COLLISION_SHAPES, {}},
        {"shapes past the end", 3002, {2, 0, 0, 0, 1, 0, 0, 0, 1}, false, MODEL_CHUNK_COLLISION_SHAPES, {}},
        {"shapes too short to count", 3002, {2, 0, 0, 0}, true, MODEL_CHUNK_COLLISION_SHAPES, {}},
        {"sight planes, none", 3007, {1, 0, 0, 0, 0, 0, 0, 0}, false, MODEL_CHUNK_SIGHT_PLANES, {}},
        {"sight plane past the end", 3007, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, false,
         MODEL_CHUNK_SIGHT_PLANES, {}},
        {"sight planes of four bytes", 3007, {1, 0, 0, 0}, true, MODEL_CHUNK_SIGHT_PLANES, {}},
        {"sight planes drop what follows", 3007, {1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0xEE}, true,
         MODEL_CHUNK_SIGHT_PLANES, {1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const SmallCase& c : cases) {
        Bytes main, collision;
        unsigned id;
        EXPECT_EQ(Bloat(Container({{c.stored, c.data}}), &main, &collision, &id), c.ok) << c.what;
        // Shapes and sight planes go to the collision stream and the others to the main one, so
        // the search has to pick the right container.
        const bool inCollision = c.bloated == MODEL_CHUNK_COLLISION_SHAPES || c.bloated == MODEL_CHUNK_SIGHT_PLANES;
        const Bytes& file = inCollision ? collision : main;
        if (c.expected.empty())
            EXPECT_FALSE(HasChunk(file, c.bloated)) << c.what;
        else
            EXPECT_EQ(ChunkOf(file, c.bloated), c.expected) << c.what;
        const std::vector<std::wstring> lines = CLogLines::Get().Take();
        if (!c.ok) {
            // A refused chunk logs exactly two lines, in this order: what failed, then the
            // checksum of its data.
            ASSERT_EQ(lines.size(), 2u) << c.what;
            wchar_t key[16];
            // The width of 8 includes the 0x, so the first fresh id, 0x31001, is printed as
            // 0x031001. The report names the file by this text and not by a path.
            StrPrintf(key, 16, L"%#08x", id);
            EXPECT_EQ(lines[0], std::wstring(L"Model Decomp failed on '") + key + L"' chunk " +
                                    std::to_wstring(c.stored) + L" size " + std::to_wstring(c.data.size()) +
                                    L" flags 0")
                << c.what;
            wchar_t checksum[32];
            StrPrintf(checksum, 32, L"checksum %x", MdlDecompChecksum(c.data.data(), (unsigned)c.data.size()));
            EXPECT_EQ(lines[1], checksum);
        } else {
            EXPECT_TRUE(lines.empty()) << c.what;
        }
    }
}

TEST_F(ModelStored, FileWithoutChunks) {
    Bytes main, collision;
    EXPECT_TRUE(Bloat(Container({}), &main, &collision));
    // The main stream is written even when it has no chunks, as a bare five-byte container. The
    // collision stream still gets its class flags, twelve bytes with 1 in the first.
    EXPECT_EQ(main, Container({}));
    EXPECT_EQ(collision, Container({{MODEL_CHUNK_CLASS_FLAGS, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}));
}

TEST_F(ModelStored, NotAModelFileIsLeftAlone) {
    Bytes main, collision;
    // A container type that is not a model's is no failure: the call returns true and writes
    // neither stream.
    EXPECT_TRUE(Bloat(Container({}, 3), &main, &collision));
    EXPECT_TRUE(main.empty());
    EXPECT_TRUE(collision.empty());
    EXPECT_TRUE(CLogLines::Get().Take().empty());
}

TEST_F(ModelStored, UiImagesInASecondCall) {
    const Bytes image = {1, 2, 3}, second = {4, 5};
    for (uint8_t type : {5, 2}) {
        const Bytes stored = Container({{MDL_CHUNK_UI_IMAGE, image}, {MDL_CHUNK_UI_IMAGE2, second}}, type);
        const unsigned id = FreshId();
        // Must start as null: the first call fills it for a type 5 file, and a later call that
        // finds it filled does the second half of the work and sets it back to null.
        MdlBloatState* state = nullptr;
        EXPECT_TRUE(MdlDecompBloat(id, (unsigned)stored.size(), stored.data(), &state));
        // With type 2 the same chunks leave no state behind, and the image streams stay empty as
        // well.
        EXPECT_EQ(state != nullptr, type == 5);
        EXPECT_FALSE(ReadStream(id, MODEL_STREAM_BLOATED).empty());
        EXPECT_TRUE(ReadStream(id, MDL_STREAM_UI_IMAGE).empty());
        if (type == 5) {
            // The second call writes nothing to the bloated streams.
            WriteStream(id, MODEL_STREAM_BLOATED, {9});
            EXPECT_TRUE(MdlDecompBloat(id, (unsigned)stored.size(), stored.data(), &state));
            EXPECT_EQ(state, nullptr);
            EXPECT_EQ(ReadStream(id, MODEL_STREAM_BLOATED), Bytes{9});
            EXPECT_EQ(ReadStream(id, MDL_STREAM_UI_IMAGE), image);
            EXPECT_EQ(ReadStream(id, MDL_STREAM_UI_IMAGE2), second);
        }
    }
    // Without a state one call does it all; the UI texture loader's unpacking reads stream 0.
    const Bytes stored = Container({{MDL_CHUNK_UI_IMAGE, image}}, 5);
    const unsigned id = FreshId();
    EXPECT_TRUE(MdlDecompBloat(id, (unsigned)stored.size(), stored.data()));
    EXPECT_EQ(ReadStream(id, MDL_STREAM_UI_IMAGE), image);
    const unsigned other = FreshId();
    // With no stored stream there is nothing to unpack. The call returns false and, as the last
    // check shows, logs nothing.
    EXPECT_FALSE(IMdlDecompUnpackUiImpostor(other));
    WriteStream(other, MODEL_STREAM_STORED, stored);
    EXPECT_TRUE(IMdlDecompUnpackUiImpostor(other));
    EXPECT_EQ(ReadStream(other, MDL_STREAM_UI_IMAGE), image);
    // The file has just the first image, and no empty stream is made for the second.
    EXPECT_TRUE(ReadStream(other, MDL_STREAM_UI_IMAGE2).empty());
    EXPECT_TRUE(CLogLines::Get().Take().empty());
}

// A stored geometry chunk of one geoset (a triangle with one texture set unless changed).
struct GeosetSpec {
    uint32_t flags = 0;
    std::vector<uint16_t> indices = {0, 1, 2};
    unsigned vertices = 3, texSets = 1;
    // Each entry is the number of coordinate pairs that share one whole part, so the entries of
    // each list must add up to texSets times vertices, and each run needs one whole part below.
    std::vector<uint16_t> runsU = {3}, runsV = {3};
    std::vector<int16_t> wholeU = {0}, wholeV = {0};
    std::vector<uint16_t> fractions;  // u, v per pair; zero when empty
    // This list and groupValues must have the same length, because the head stores a single group
    // count, taken from groupValues.
    std::vector<uint16_t> groupVertices = {3};
    std::vector<uint8_t> groupValues = {1}, bones = {0};
    std::vector<uint32_t> items;  // vertex indices of 12-byte items
    uint8_t layeredCount = 0;
    // Any value but 0 also sets the flag bit for the section and adds 28 zero bytes for each
    // light.
    uint32_t lights = 0;
    bool trailing = false;
    float errors[2] = {0, 0};  // the reductions' to levels 1 and 2
};

const uint32_t SPEC_CLASS_FLAGS = 0x77;

Bytes StoredGeometry(const GeosetSpec& g) {
    // The head is 48 bytes: version, a zero, the flag word at byte 8, three zeros, eight bytes
    // that begin with layeredCount, a zero, the class flags and the two errors. The geoset count
    // follows, then eight words for the one geoset and its arrays. Other tests patch the result at
    // fixed offsets, so a change of order here has to be carried over to them.
    Bytes out;
    Put32(&out, MODEL_FILE_VERSION);
    Put32(&out, 0);
    Put32(&out, 0x8 | (g.lights ? 0x2 : 0));
    for (int i = 0; i < 3; ++i)
        Put32(&out, 0);
    out.insert(out.end(), {g.layeredCount, 0, 0, 0, 0, 0, 0, 0});
    Put32(&out, 0);
    Put32(&out, SPEC_CLASS_FLAGS);
    PutF32(&out, g.errors[0]);
    PutF32(&out, g.errors[1]);
    if (g.lights) {
        Put32(&out, g.lights);
        out.resize(out.size() + 28 * g.lights);
    }
    Put32(&out, 1);
    for (uint32_t word : {g.flags, 0u, (uint32_t)g.indices.size(), g.vertices, g.texSets,
                          (uint32_t)g.groupValues.size(), (uint32_t)g.bones.size(), (uint32_t)g.items.size()})
        Put32(&out, word);
    for (uint16_t i : g.indices)
        Put16(&out, i);
    // Vertex v sits at (v, 0, 0), so the positions tell the vertices apart, though they all lie on
    // one line.
    for (unsigned v = 0; v < g.vertices; ++v) {
        PutF32(&out, (float)v);
        PutF32(&out, 0);
        PutF32(&out, 0);
    }
    for (unsigned v = 0; v < g.vertices; ++v) {
        Put16(&out, 32768);
        Put16(&out, 0x8000 | 16384);
    }
    // The two run counts come first, then both run lists, then the whole parts and last the
    // fractions, which are stored u, v for each pair while runs and whole parts are kept apart.
    Put16(&out, (uint32_t)g.runsU.size());
    Put16(&out, (uint32_t)g.runsV.size());
    for (uint16_t n : g.runsU)
        Put16(&out, n);
    for (uint16_t n : g.runsV)
        Put16(&out, n);
    for (int16_t n : g.wholeU)
        Put16(&out, (uint16_t)n);
    for (int16_t n : g.wholeV)
        Put16(&out, (uint16_t)n);
    // A short list of fractions is filled up with zeros, so a test names just the leading ones it
    // needs.
    for (unsigned i = 0; i < 2 * g.texSets * g.vertices; ++i)
        Put16(&out, i < g.fractions.size() ? g.fractions[i] : 0);
    for (uint16_t n : g.groupVertices)
        Put16(&out, n);
    out.insert(out.end(), g.groupValues.begin(), g.groupValues.end());
    out.insert(out.end(), g.bones.begin(), g.bones.end());
    for (uint32_t item : g.items) {
        Put32(&out, item);
        Put32(&out, 0);
        Put32(&out, 0);
    }
    if (g.trailing)
        out.push_back(0);
    return out;
}

// Converts from a buffer that ends at a no-access page.
bool DecompGuarded(const Bytes& chunk, TArray<uint8_t>* out, uint32_t* classFlags) {
    // Returns after the guard is gone, so the output must not point into the input; it is a
    // separate array for that reason.
    CGuarded guard(chunk.size());
    memcpy(guard.Ptr(), chunk.data(), chunk.size());
    return MdlDecompGeometry(guard.Ptr(), guard.Ptr() + chunk.size(), out, classFlags);
}

TEST(ModelStoredGeometry, GeosetsTheLoaderWouldRefuseAreRefused) {
    struct Case {
        const char* what;
        GeosetSpec spec;
    };
    std::vector<Case> cases;
    // Each case starts from the triangle that converts and changes one thing, so a refusal can
    // have just one cause.
    auto add = [&](const char* what, auto change) {
        GeosetSpec spec;
        change(spec);
        cases.push_back({what, spec});
    };
    add("no bone references", [](GeosetSpec& g) { g.bones.clear(); });
    // The runs and whole parts go too: with no vertices there are no pairs, and leftover runs
    // would be a second reason to refuse.
    add("no vertices", [](GeosetSpec& g) {
        g.vertices = 0;
        g.runsU = g.runsV = {};
        g.wholeU = g.wholeV = {};
    });
    add("no groups", [](GeosetSpec& g) {
        g.groupValues.clear();
        g.groupVertices.clear();
    });
    add("a run of length 0", [](GeosetSpec& g) { g.runsU = {0}; });
    // Two of the three pairs are covered, so the last vertex would have no v.
    add("runs short of the pairs", [](GeosetSpec& g) { g.runsV = {2}; });
    // Three vertices have indices 0 to 2, so 3 is the first that is out of range.
    add("an index past the vertices", [](GeosetSpec& g) { g.indices = {0, 1, 3}; });
    add("a kept vertex past the vertices", [](GeosetSpec& g) { g.items = {3}; });
    add("nine texture sets", [](GeosetSpec& g) { g.texSets = 9; });
    add("a material count of 255", [](GeosetSpec& g) { g.layeredCount = 255; });
    add("five lights", [](GeosetSpec& g) { g.lights = 5; });
    add("a byte after the last section", [](GeosetSpec& g) { g.trailing = true; });
    for (const Case& c : cases) {
        TArray<uint8_t> out;
        uint32_t classFlags = 0;
        EXPECT_FALSE(DecompGuarded(StoredGeometry(c.spec), &out, &classFlags)) << c.what;
        // The class flags must come out even when the chunk is refused.
        EXPECT_EQ(classFlags, SPEC_CLASS_FLAGS) << c.what;
    }
    TArray<uint8_t> out;
    uint32_t classFlags = 0;
    GeosetSpec four;
    // Four lights pass where five above are refused, which pins the limit from both sides.
    four.lights = 4;
    EXPECT_TRUE(DecompGuarded(StoredGeometry(four), &out, &classFlags));
}

TEST(ModelStoredGeometry, TextureCoordinatesFromRuns) {
    GeosetSpec g;
    // The first two vertices take the whole part 3 and the last takes -2. Its u fraction is 65535,
    // so its u is -2 + 1 = -1; its v is 0 plus half, near 32768 / 65535.
    g.runsU = {2, 1};
    g.wholeU = {3, -2};
    g.fractions = {0, 0, 0, 65535, 65535, 32768};
    TArray<uint8_t> out;
    uint32_t classFlags;
    ASSERT_TRUE(DecompGuarded(StoredGeometry(g), &out, &classFlags));
    // The bloated geometry has 84 bytes before the first geoset when there are no materials or
    // lights, then a geoset head of 36 bytes and the indices.
    const uint8_t* head = out.Ptr() + 84;
    ASSERT_EQ(LeGet32(head + 20), 0x15u);  // position, normal, one texture set
    // The vertices follow the three full indices directly, since with errors of 0 no reduced list
    // lies between. Each takes 32 bytes: position at 0, normal at 12, texture pair at 24.
    const uint8_t* vertices = head + 36 + 2 * 3;
    // A fraction of 65535 adds 1 (as near as single precision tells).
    const float expected[3][2] = {{3, 0}, {3, 1}, {-1, (float)(32768 * (double)(1.0f / 65535))}};
    for (unsigned v = 0; v < 3; ++v) {
        EXPECT_EQ(MdlF32(vertices + 32 * v + 24), expected[v][0]) << v;
        EXPECT_EQ(MdlF32(vertices + 32 * v + 28), expected[v][1]) << v;
        // The packed normal (32768, 16384 with bit 15) is close to (0, 0, -1).
        EXPECT_NEAR(MdlF32(vertices + 32 * v + 20), -1, 1e-4f) << v;
    }
}

// Triangles that name a vertex twice draw nothing: the reduced levels are
// made of the others.
TEST(ModelStoredGeometry, TrianglesThatRepeatAVertexStayOutOfTheReducedLevels) {
    // Three triangles, (0, 2, 2), (2, 0, 2) and (1, 1, 1), each naming some vertex twice. The
    // second list puts one proper triangle before them, 12 indices in all.
    const std::vector<uint16_t> repeats = {0, 2, 2, 2, 0, 2, 1, 1, 1};
    std::vector<uint16_t> withOne = repeats;
    withOne.insert(withOne.begin(), {0, 1, 2});
    for (const std::vector<uint16_t>& indices : {repeats, withOne}) {
        GeosetSpec g;
        g.indices = indices;
        g.errors[0] = 0.5f;
        g.errors[1] = 5;
        TArray<uint8_t> out;
        uint32_t classFlags;
        ASSERT_TRUE(DecompGuarded(StoredGeometry(g), &out, &classFlags)) << indices.size();
        // The bloated geoset's head, its full list, then the reduced lists that differ.
        const uint8_t* head = out.Ptr() + 84;
        const unsigned counts[3] = {LeGet32(head + 4), LeGet32(head + 8), LeGet32(head + 12)};
        EXPECT_EQ(counts[0], indices.size());
        // Nothing left to reduce: both levels repeat the full list.
        if (indices == repeats) {
            EXPECT_EQ(counts[1], counts[0]);
            EXPECT_EQ(counts[2], counts[0]);
        } else {
            // At least the three repeating triangles have to go, so level 1 cannot keep all 12
            // indices.
            EXPECT_LT(counts[1], counts[0]);
        }
        // The reduced lists follow the full one, and a level that repeats the one before has no
        // list of its own, so the walk has to know which are there.
        const uint8_t* list = head + 36 + 2 * counts[0];
        for (unsigned level = 1; level < 3; ++level) {
            // A different count proves a list. With equal counts level 2 repeats level 1 unless
            // the head's flag says otherwise: counts of 12, 3, 3 without the flag mean one reduced
            // list, with it two.
            const bool own = counts[level] != counts[level - 1] ||
                             (level == 2 && LeGet32(head) & MdlGeoset::MDL_GEOSET_OWN_LEVEL2);
            if (!own)
                continue;
            for (unsigned i = 0; i < counts[level]; i += 3) {
                const unsigned a = LeGet16(list + 2 * i), b = LeGet16(list + 2 * i + 2), c = LeGet16(list + 2 * i + 4);
                EXPECT_TRUE(a != b && b != c && c != a) << level;
            }
            list += 2 * counts[level];
        }
    }
}

// A level 2 of as many indices as level 1 but other triangles keeps its own
// list, and the loader takes it.
TEST(ModelStoredGeometry, LevelTwoOfLevelOnesCountKeepsItsTriangles) {
    ASSERT_TRUE(Models().ok);
    const Bytes chunk = ChunkOf(Models().folder.Read("stored-minimal.mdl"), MODEL_CHUNK_GEOMETRY);
    const size_t headAt = 84 + 17;  // the header and the one layered material of one layer
    // Confirms that the offset lands on the geoset head: the quad's six indices must be there. If
    // the generated model changes, this fails before anything is cut at the wrong place.
    ASSERT_EQ(LeGet32(&chunk[headAt + 4]), 6u);
    TArray<uint16_t> full, level1, level2;
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        full.Add(i);
    for (uint16_t i : {0, 1, 2})
        level1.Add(i);
    for (uint16_t i : {0, 2, 3})
        level2.Add(i);
    struct Case {
        const TArray<uint16_t>* level2;
        unsigned count2;
        uint16_t expected2[3];
    };
    // Both cases have three indices at level 2, so the count cannot tell them apart: the first has
    // another triangle, the second the very list of level 1.
    const Case cases[] = {{&level2, 3, {0, 2, 3}}, {&level1, 3, {0, 1, 2}}};
    for (const Case& c : cases) {
        TArray<uint8_t> out;
        // Rebuilds the chunk in three parts: everything up to the end of the geoset head, the
        // lists under test, and what followed the old six indices of 12 bytes. The head must
        // already be in the output, because the levels are written for the head at that offset.
        out.Append(chunk.data(), (unsigned)headAt + 36);
        MdlDecompAppendLevels(&out, (unsigned)headAt, full, level1, 3, *c.level2, c.count2);
        out.Append(chunk.data() + headAt + 36 + 12, (unsigned)(chunk.size() - headAt - 36 - 12));
        ModelGeometry* g = new ModelGeometry(L"levels");
        ASSERT_EQ(ModelParseGeometry(g, out.Ptr(), out.Ptr() + out.Count()), 0u);
        const MdlGeoset& s = g->m_geosets[0];
        EXPECT_EQ(s.head[2], 3u);
        EXPECT_EQ(s.head[3], 3u);
        // When level 2 repeats, the triangles it draws are those held for level 1.
        const TArray<uint16_t>& used = s.Repeats(2) ? s.indices[1] : s.indices[2];
        ASSERT_EQ(used.Count(), 3u);
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(used[i], c.expected2[i]);
        EXPECT_EQ(s.Repeats(2), c.level2 == &level1);
        delete g;
    }
}

TEST(ModelStoredGeometry, PackedUnitVectors) {
    struct Case {
        uint16_t a, b;
        float x, y, z;
    };
    // The first word runs from -1 at 0 to 1 at 65535 and gives x; the low 15 bits of the second
    // give y in the same way, and its top bit makes z negative. The size of z is what is left of a
    // unit length, so for x and y both 1, where nothing is left, it must be 0 and not the root of
    // a negative number.
    const Case cases[] = {{65535, 0x7FFF, 1, 1, 0}, {0, 0, -1, -1, 0}, {32767, 0x8000 | 16383, 0, 0, -1},
                          {32768, 16384, 0, 0, 1}, {65535, 16383, 1, 0, 0}};
    for (const Case& c : cases) {
        GeosetSpec g;
        // Without texture sets there are no pairs, so the runs and whole parts must be empty as
        // well or the chunk would be refused.
        g.texSets = 0;
        g.runsU = g.runsV = {};
        g.wholeU = g.wholeV = {};
        Bytes chunk = StoredGeometry(g);
        // Skips the head of 48 bytes, the geoset count, the eight words, three 16-bit indices and
        // three positions, which makes 126.
        const size_t normals = 48 + 4 + 32 + 6 + 36;
        for (unsigned v = 0; v < 3; ++v) {
            LePut16(&chunk[normals + 4 * v], c.a);
            LePut16(&chunk[normals + 4 * v + 2], c.b);
        }
        TArray<uint8_t> out;
        uint32_t classFlags;
        ASSERT_TRUE(DecompGuarded(chunk, &out, &classFlags));
        // In the output the first normal lies past the 84-byte head, the geoset head, the three
        // indices and one position.
        const uint8_t* normal = out.Ptr() + 84 + 36 + 6 + 12;
        EXPECT_NEAR(MdlF32(normal), c.x, 1e-4f) << c.a << " " << c.b;
        EXPECT_NEAR(MdlF32(normal + 4), c.y, 1e-4f) << c.a << " " << c.b;
        EXPECT_NEAR(MdlF32(normal + 8), c.z, 1e-4f) << c.a << " " << c.b;
    }
}

// Converts the first bytes of one stored chunk from a file that ends at a no-access page.
bool ConvertChunk(uint32_t id, const Bytes& chunk, size_t bytes) {
    // The container is built around the shortened chunk and states its true size, so what is
    // tested is the chunk's reader and not the container's.
    const Bytes file = Container({{id, Bytes(chunk.begin(), chunk.begin() + (ptrdiff_t)bytes)}});
    CGuarded guard(file.size());
    memcpy(guard.Ptr(), file.data(), file.size());
    // Opened without a copy so that the conversion reads the guarded buffer itself; a copy would
    // hide a read past the end. The guard must therefore outlive the input, which is closed before
    // the return.
    HRiff input = RiffOpen(RIFF_OPEN_NOCOPY, (unsigned)file.size(), guard.Ptr());
    HRiff main = RiffCreate(2), collision = RiffCreate(2);
    // The name given here is what the report lines quote, and the tests below search for it.
    const bool ok = MdlDecompChunks(L"damaged", input, main, collision);
    RiffClose(main);
    RiffClose(collision);
    RiffClose(input);
    return ok;
}

// Every cut of the stored rich model's geometry and skeleton fails with the
// report, and hostile words anywhere are refused or converted, reading nothing
// past the chunk, which ends at a no-access page.
TEST(ModelStoredDamage, EveryCutAndHostileWord) {
    ASSERT_TRUE(Models().ok);
    const Bytes stored = Models().folder.Read("stored-rich.stored");
    const Bytes geometry = ChunkOf(stored, MDL_STORED_GEOMETRY);
    const Bytes skeleton = ChunkOf(stored, MDL_STORED_SKELETON);
    CLogLines::Get().Take();
    for (uint32_t id : {MDL_STORED_GEOMETRY, MDL_STORED_SKELETON}) {
        const Bytes& chunk = id == MDL_STORED_GEOMETRY ? geometry : skeleton;
        CLogLines::Get().Take();
        EXPECT_TRUE(ConvertChunk(id, chunk, chunk.size()));
        EXPECT_TRUE(ConvertChunk(id, chunk, 4));  // too short to be a chunk: nothing
        EXPECT_EQ(CLogLines::Get().Count(L"Model Decomp failed"), 0u);
        // The skeleton need not end after its last section, but a cut inside one fails.
        for (size_t bytes = 5; bytes < chunk.size(); ++bytes) {
            EXPECT_FALSE(ConvertChunk(id, chunk, bytes)) << id << " " << bytes;
            // One line for each cut. Nothing empties the log between the rounds, so this relies on
            // the count taking the lines it has read.
            ASSERT_EQ(CLogLines::Get().Count(L"Model Decomp failed on 'damaged' chunk " + std::to_wstring(id)), 1u)
                << bytes;
        }
        // Goes byte by byte and not word by word, so the values also land across field borders and
        // on 16-bit and 8-bit fields.
        for (size_t at = 0; at + 4 <= chunk.size(); ++at) {
            for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u, 0xFFu}) {
                Bytes changed = chunk;
                LePut32(&changed[at], value);
                // The result is ignored on purpose: some of these changes leave a valid chunk. The
                // test is that the call returns without touching the page after the buffer.
                ConvertChunk(id, changed, changed.size());
            }
        }
    }
    CLogLines::Get().Take();
}

// A count the bloated header holds in fewer bits than the stored one fails the
// chunk once past the field's width, rather than wrap and misplace what follows.
TEST(ModelStoredDamage, CountsPastTheirBloatedFieldFail) {
    struct Case {
        const char* what;
        uint32_t chunk, build;
        unsigned head;        // bytes of each record, or of each action
        size_t countAt;       // where in the record a count of 1 goes, or none
        uint32_t limit;
    };
    const size_t NONE = SIZE_MAX;
    const Case cases[] = {
        {"skeleton actions", MDL_STORED_SKELETON, 0x100, 5, NONE, 0xFFFF},
        {"skeleton deformers", MDL_STORED_SKELETON, 0x4000, 16, NONE, 0xFFFF},
        {"skeleton colour tracks", MDL_STORED_SKELETON, 0x40, 8, NONE, 0xFFFF},
        {"skeleton float tracks", MDL_STORED_SKELETON, 0x800, 8, NONE, 0xFF},
        {"skeleton scale tracks", MDL_STORED_SKELETON, 0x400, 8, NONE, 0xFF},
        {"geometry light animations", MDL_STORED_GEOMETRY, 0x40, 24, NONE, 0xFFFF},
        {"geometry collision layers", MDL_STORED_GEOMETRY, 0x10, 8 + 14, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        // The largest count that fits must convert and the next must fail, which catches a limit
        // that is off by one in either direction.
        for (uint32_t count : {c.limit, c.limit + 1}) {
            Bytes chunk;
            Put32(&chunk, MODEL_FILE_VERSION);
            Put32(&chunk, 0);
            // The flag word at byte 8 turns on the one section under test, so its count follows
            // the head directly.
            Put32(&chunk, c.build);
            chunk.resize(c.chunk == MDL_STORED_SKELETON ? 44 : 48);
            Put32(&chunk, count);
            Bytes record(c.head);
            if (c.countAt != NONE) {
                // Gives the layer one index and one vertex, which are the 14 bytes after its two
                // counts: 2 for the index and 12 for the position.
                LePut32(&record[c.countAt], 1);  // one index and one vertex
                LePut32(&record[c.countAt + 4], 1);
            }
            // Every record is really there, even for the count past the limit, so the refusal
            // comes from the count and not from missing data.
            for (uint32_t i = 0; i < count; ++i)
                chunk.insert(chunk.end(), record.begin(), record.end());
            CLogLines::Get().Take();
            EXPECT_EQ(ConvertChunk(c.chunk, chunk, chunk.size()), count == c.limit) << c.what << " " << count;
            EXPECT_EQ(CLogLines::Get().Count(L"Model Decomp failed on 'damaged' chunk " + std::to_wstring(c.chunk)),
                      count == c.limit ? 0u : 1u)
                << c.what << " " << count;
        }
    }
    CLogLines::Get().Take();
}

// A model without a lineage keeps its sequences in its own order, and sound
// events are bound by halves in it: ids that fall fail the chunk.
TEST(ModelStoredDamage, SequencesOutOfOrderFail) {
    // Equal ids are allowed, since one id may have several sequences; just a falling id is
    // refused.
    const struct {
        uint32_t first, second;
        bool ok;
    } cases[] = {{1, 2, true}, {2, 2, true}, {2, 1, false}};
    for (const auto& c : cases) {
        Bytes chunk(44);
        // The word at byte 24 of the head is the number of sequences. Each record is its id and 18
        // more bytes, left zero.
        LePut32(&chunk[24], 2);
        for (uint32_t id : {c.first, c.second}) {
            Put32(&chunk, id);
            chunk.resize(chunk.size() + 18);
        }
        CLogLines::Get().Take();
        EXPECT_EQ(ConvertChunk(MDL_STORED_SKELETON, chunk, chunk.size()), c.ok) << c.first << " " << c.second;
        EXPECT_EQ(CLogLines::Get().Count(L"Model Decomp failed on 'damaged' chunk " +
                                         std::to_wstring(MDL_STORED_SKELETON)),
                  c.ok ? 0u : 1u);
    }
    CLogLines::Get().Take();
}

// Stored cloths: a record of one group and bone, no texture sets and no attachments.
struct ClothSpec {
    uint8_t flags = 0, bend = 0;
    std::vector<std::array<float, 3>> vertices;
    std::vector<uint16_t> indices;
    // A count, not an index: the locked vertices are the first ones of the list, so 1 locks vertex
    // 0.
    uint16_t locked = 1;
    std::vector<std::pair<uint16_t, uint8_t>> softLocks;
};

Bytes StoredCloth(const ClothSpec& c) {
    // The head is 31 bytes: group count, bone count and a zero, the flags at byte 12, then the
    // vertex, index, locked and soft lock counts. Group and bone follow, one word for each locked
    // vertex, the positions, the indices and three bytes for each soft lock. The writes are packed
    // with no padding, so their order is the format.
    Bytes out;
    Put32(&out, 1);
    Put32(&out, 1);
    Put32(&out, 0);
    out.push_back(c.flags);
    Put32(&out, 0);
    out.insert(out.end(), {0, c.bend, 0});
    Put16(&out, (uint32_t)c.vertices.size());
    Put32(&out, (uint32_t)c.indices.size());
    Put16(&out, c.locked);
    out.push_back(0);
    Put16(&out, (uint32_t)c.softLocks.size());
    Put32(&out, 1);
    Put32(&out, 0);
    for (unsigned i = 0; i < c.locked; ++i)
        Put32(&out, 0);
    for (const auto& v : c.vertices) {
        for (float f : v)
            PutF32(&out, f);
    }
    for (uint16_t i : c.indices)
        Put16(&out, i);
    for (const auto& [vertex, weight] : c.softLocks) {
        Put16(&out, vertex);
        out.push_back(weight);
    }
    return out;
}

// The full block's arrays, found from its head.
struct FullCloth {
    // The pointers lead into the converted array and hold only while it lives and does not grow.
    const uint8_t* head;
    const uint8_t *vertices, *softWeights, *renderEdges;
    unsigned renderEdgeCount, simEdgeCount, simVertices, simIndices;
};

FullCloth ReadFull(const TArray<uint8_t>& out) {
    FullCloth f;
    const uint8_t* h = f.head = out.Ptr();
    const unsigned v = LeGet16(h + 20), n = LeGet32(h + 22), locked = LeGet32(h + 26);
    // With flag 0x40 there is a word for every vertex, otherwise just for the locked ones. The
    // choice moves everything that follows.
    const unsigned values = h[12] & 0x40 ? v : locked;
    // The head is 46 bytes, then come groups, bones and these values at four bytes each. With one
    // group, one bone and one value the positions start at 46 + 12 = 58.
    f.vertices = h + 46 + 4 * (LeGet32(h) + LeGet32(h + 4) + values);
    // Past the positions at 12 bytes each, the indices at 2, and the 36-byte records counted at
    // byte 30. The weights are floats, and the edges after them are pairs of 16-bit vertex
    // numbers.
    f.softWeights = f.vertices + 12 * v + 2 * n + 36 * LeGet32(h + 30);
    f.renderEdges = f.softWeights + 4 * LeGet16(h + 34);
    f.renderEdgeCount = LeGet16(h + 36);
    f.simEdgeCount = LeGet16(h + 38);
    f.simVertices = LeGet16(h + 40);
    f.simIndices = LeGet32(h + 42);
    return f;
}

// A square of side 10, cut along the diagonal from vertex 0 to vertex 2. The sides are 10 long and
// the diagonals 14.142.
const std::vector<std::array<float, 3>> QUAD = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
const std::vector<uint16_t> QUAD_INDICES = {0, 1, 2, 0, 2, 3};

TEST(ModelStoredCloth, AllLockedIsStaticWithoutEdges) {
    ClothSpec c;
    c.vertices = QUAD;
    c.indices = QUAD_INDICES;
    c.locked = 4;
    const Bytes stored = StoredCloth(c);
    TArray<uint8_t> out;
    ASSERT_TRUE(MdlDecompCloth(1, stored.data(), stored.data() + stored.size(), &out));
    const FullCloth f = ReadFull(out);
    // The stored flags were 0, so this bit is set by the conversion itself when no vertex is free
    // to move.
    EXPECT_EQ(f.head[12] & 0x02, 0x02);
    EXPECT_EQ(f.renderEdgeCount, 0u);
    EXPECT_EQ(f.simEdgeCount, 0u);
    EXPECT_EQ(f.simVertices, 0u);
    EXPECT_EQ(f.simIndices, 0u);
    // Head, one group, one bone and four locked words, four positions of 12 bytes and six indices:
    // 46 + 24 + 48 + 12 = 130, with nothing after.
    EXPECT_EQ(out.Count(), 46 + 4 * (1 + 1 + 4) + 48 + 12u);
}

// Two triangles sharing a side, one locked vertex, with bend edges: the quad's
// five sides and the bend edge between the far corners.
TEST(ModelStoredCloth, BendEdgeJoinsTheFarCorners) {
    ClothSpec c;
    c.vertices = QUAD;
    c.indices = QUAD_INDICES;
    c.bend = 1;
    const Bytes stored = StoredCloth(c);
    TArray<uint8_t> out;
    ASSERT_TRUE(MdlDecompCloth(1, stored.data(), stored.data() + stored.size(), &out));
    const FullCloth f = ReadFull(out);
    ASSERT_EQ(f.renderEdgeCount, 6u);
    unsigned diagonals = 0;
    for (unsigned e = 0; e < 6; ++e) {
        const unsigned a = LeGet16(f.renderEdges + 4 * e), b = LeGet16(f.renderEdges + 4 * e + 2);
        EXPECT_LT(a, b);
        // The rest lengths follow the whole list of edges, not each its own edge, so they start 24
        // bytes on for six edges.
        const float rest = MdlF32(f.renderEdges + 4 * 6 + 4 * e);
        const float* pa = (const float*)(f.vertices + 12 * a);
        const float* pb = (const float*)(f.vertices + 12 * b);
        EXPECT_NEAR(rest, std::hypot(pa[0] - pb[0], pa[1] - pb[1]), 1e-4f);
        diagonals += std::fabs(rest - 14.142136f) < 1e-3f;
    }
    EXPECT_EQ(diagonals, 2u);  // the shared side (0, 2) and the bend edge (1, 3)
    // The locked vertex keeps its place.
    EXPECT_EQ(MdlF32(f.vertices), 0.0f);
    EXPECT_EQ(MdlF32(f.vertices + 4), 0.0f);
}

// One triangle cannot be halved: it is the simulation mesh too.
TEST(ModelStoredCloth, OneTriangleSimulatesItself) {
    ClothSpec c;
    c.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    c.indices = {0, 1, 2};
    const Bytes stored = StoredCloth(c);
    TArray<uint8_t> out;
    ASSERT_TRUE(MdlDecompCloth(1, stored.data(), stored.data() + stored.size(), &out));
    const FullCloth f = ReadFull(out);
    EXPECT_EQ(f.head[12] & 0x02, 0);
    EXPECT_EQ(f.renderEdgeCount, 3u);
    EXPECT_EQ(f.simEdgeCount, 3u);
    EXPECT_EQ(f.simIndices, 3u);
    EXPECT_EQ(f.simVertices, 3u);
}

// A triangle that names a vertex twice stays in the drawn mesh but not in
// the one that is simulated.
TEST(ModelStoredCloth, TriangleThatRepeatsAVertexIsNotSimulated) {
    ClothSpec c;
    c.vertices = QUAD;
    c.indices = QUAD_INDICES;
    c.indices.insert(c.indices.end(), {3, 0, 0});
    const Bytes stored = StoredCloth(c);
    TArray<uint8_t> out;
    ASSERT_TRUE(MdlDecompCloth(1, stored.data(), stored.data() + stored.size(), &out));
    const FullCloth f = ReadFull(out);
    // The drawn mesh keeps all nine indices, the repeated triangle included, while the simulated
    // one keeps the six of the square.
    EXPECT_EQ(LeGet32(f.head + 22), 9u);
    EXPECT_EQ(f.simIndices, 6u);
}

TEST(ModelStoredCloth, SoftLockWeights) {
    ClothSpec c;
    c.flags = 0x02;
    c.vertices = QUAD;
    c.indices = QUAD_INDICES;
    c.locked = 2;
    // These are the first two free vertices, since 0 and 1 are locked. The weight byte is spread
    // over 0 to 1, so 255 gives 1.0 and 0 gives 0.0.
    c.softLocks = {{2, 255}, {3, 0}};
    const Bytes stored = StoredCloth(c);
    TArray<uint8_t> out;
    ASSERT_TRUE(MdlDecompCloth(1, stored.data(), stored.data() + stored.size(), &out));
    const FullCloth f = ReadFull(out);
    ASSERT_EQ(LeGet16(f.head + 34), 2u);
    EXPECT_EQ(MdlF32(f.softWeights), 1.0f);
    EXPECT_EQ(MdlF32(f.softWeights + 4), 0.0f);
}

TEST(ModelStoredCloth, ValidationNeedsEveryEdgeReachedFromALockedVertex) {
    // Two triangles with no vertex in common. With vertex 0 locked the first is held and the
    // second is not, so its first edge is named in the log.
    const uint16_t apart[] = {0, 1, 2, 3, 4, 5};
    CLogLines::Get().Take();
    EXPECT_EQ(ClothValidate(6, 6, apart, 1), 0);
    EXPECT_EQ(CLogLines::Get().Count(L"Cloth edge (3, 4) is not connected to a locked vertex."), 1u);
    // These two share the side from 1 to 2, so a lock at vertex 0 reaches vertex 3 through it.
    const uint16_t joined[] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(ClothValidate(4, 6, joined, 1), 1);
    EXPECT_EQ(ClothValidate(5, 6, joined, 5), 0);  // locked vertex 4 lies in no triangle
    // Five indices are not whole triangles, and below, with no locked vertex, no edge can be
    // reached.
    EXPECT_EQ(ClothValidate(4, 5, joined, 1), 0);
    EXPECT_EQ(ClothValidate(4, 6, joined, 0), 0);
}

// A static fan of triangles (0, i, j) that joins every pair of n vertices:
// 363 make 65,703 edges, 362 make 65,341.
void FanCloth(ClothSpec* c, unsigned n) {
    c->flags = 0x02;
    c->vertices.clear();
    c->indices.clear();
    // Each vertex has its own x, so no two coincide and no edge has length zero; that would be
    // refused for another reason than the count.
    for (unsigned v = 0; v < n; ++v)
        c->vertices.push_back({(float)v, (float)(v * v % 101), 0});
    // A fan of n vertices joins n(n - 1) / 2 pairs: 363 * 362 / 2 = 65703 is past the 65535 a
    // 16-bit count holds, and 362 * 361 / 2 = 65341 is within it.
    for (unsigned i = 1; i < n; ++i) {
        for (unsigned j = i + 1; j < n; ++j)
            c->indices.insert(c->indices.end(), {0, (uint16_t)i, (uint16_t)j});
    }
}

// Stored cloths are outside data: what breaks their limits is refused, from buffers that end at a no-access page.
TEST(ModelStoredCloth, DamagedCloths) {
    struct Case {
        const char* what;
        ClothSpec spec;
    };
    std::vector<Case> cases;
    // As with the geosets, each case is the square with one change, so one cause explains its
    // refusal.
    auto add = [&](const char* what, auto change) {
        ClothSpec c;
        c.vertices = QUAD;
        c.indices = QUAD_INDICES;
        change(c);
        cases.push_back({what, c});
    };
    add("an edge of no length", [](ClothSpec& c) { c.vertices[1] = c.vertices[0]; });
    // Four vertices have indices 0 to 3, so 4 is the first that is out of range.
    add("an index past the vertices", [](ClothSpec& c) { c.indices[5] = 4; });
    add("a soft lock of a locked vertex", [](ClothSpec& c) { c.softLocks = {{0, 9}}; });
    add("a soft lock past the vertices", [](ClothSpec& c) { c.softLocks = {{4, 9}}; });
    add("more locked vertices than vertices", [](ClothSpec& c) { c.locked = 5; });
    add("no whole triangles", [](ClothSpec& c) { c.indices.pop_back(); });
    add("more edges than a 16-bit count", [](ClothSpec& c) { FanCloth(&c, 363); });
    for (const Case& c : cases) {
        const Bytes stored = StoredCloth(c.spec);
        CGuarded guard(stored.size());
        memcpy(guard.Ptr(), stored.data(), stored.size());
        TArray<uint8_t> out;
        EXPECT_FALSE(MdlDecompCloth(1, guard.Ptr(), guard.Ptr() + stored.size(), &out)) << c.what;
    }
    ClothSpec good;
    good.vertices = QUAD;
    good.indices = QUAD_INDICES;
    const Bytes stored = StoredCloth(good);
    // Every length short of the whole must fail, the empty one included.
    for (size_t cut = 0; cut < stored.size(); ++cut) {
        CGuarded guard(cut);
        memcpy(guard.Ptr(), stored.data(), cut);
        TArray<uint8_t> out;
        EXPECT_FALSE(MdlDecompCloth(1, guard.Ptr(), guard.Ptr() + cut, &out)) << cut;
    }
    ClothSpec fan;
    FanCloth(&fan, 362);
    const Bytes fanStored = StoredCloth(fan);
    TArray<uint8_t> fanOut;
    EXPECT_TRUE(MdlDecompCloth(1, fanStored.data(), fanStored.data() + fanStored.size(), &fanOut));
    EXPECT_EQ(ReadFull(fanOut).renderEdgeCount, 65341u);
    TArray<uint8_t> out;
    // The data holds one cloth. A huge count and a count of 2 are both refused, and the same bytes
    // with a count of 1 convert, which shows that the count alone made the difference.
    EXPECT_FALSE(MdlDecompCloth(0x7FFFFFFF, stored.data(), stored.data() + stored.size(), &out));
    EXPECT_FALSE(MdlDecompCloth(2, stored.data(), stored.data() + stored.size(), &out));
    EXPECT_TRUE(MdlDecompCloth(1, stored.data(), stored.data() + stored.size(), &out));
}

}  // namespace
