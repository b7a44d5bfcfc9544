// Damaged model files: every truncation of the geometry and skeleton chunks
// and hostile words at every offset, read from buffers that end at a
// no-access page, and built into models when they still parse; every error
// code a damaged file produces is logged with the file's key, and a failed
// skeleton is read once more and then left cleared.
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/model/tests/mdltest.h"

namespace {

using namespace mdltest;
using imgtest::CGuarded;

enum class EChunk { GEOMETRY, SKELETON };

// Records of the rich model with the name lists its chunks index, not cached.
ModelGeometry* NewGeometry() {
    ModelGeometry* g = new ModelGeometry(L"damaged");
    const std::vector<uint8_t> paths = ChunkOf(Models().rich, MODEL_CHUNK_TEXTURE_FILES);
    g->m_texturePaths.Read(paths.data(), (unsigned)paths.size());
    const std::vector<uint8_t> materials = ChunkOf(Models().rich, MODEL_CHUNK_MATERIAL_NAMES);
    g->m_materialNames.Read(materials.data(), (unsigned)materials.size());
    return g;
}
ModelSkeleton* NewSkeleton() {
    ModelSkeleton* s = new ModelSkeleton(L"damaged");
    const std::vector<uint8_t> sounds = ChunkOf(Models().rich, MODEL_CHUNK_SOUND_FILES);
    s->m_soundPaths.Read(sounds.data(), (unsigned)sounds.size());
    const std::vector<uint8_t> names = ChunkOf(Models().rich, MODEL_CHUNK_SKELETON_NAMES);
    s->m_skeletonNames.Read(names.data(), (unsigned)names.size());
    return s;
}

// Parses the first bytes of a chunk from a buffer that ends where they end,
// into the given record (or a scratch one).
unsigned ParseGuarded(EChunk kind, const std::vector<uint8_t>& chunk, size_t bytes, ModelFileRecord* into = nullptr) {
    CGuarded guard(bytes);
    memcpy(guard.Ptr(), chunk.data(), bytes);
    const uint8_t* end = guard.Ptr() + bytes;
    std::unique_ptr<ModelFileRecord> scratch(into ? nullptr
                                                  : kind == EChunk::GEOMETRY ? (ModelFileRecord*)NewGeometry()
                                                                             : (ModelFileRecord*)NewSkeleton());
    ModelFileRecord* record = into ? into : scratch.get();
    if (kind == EChunk::GEOMETRY)
        return ModelParseGeometry(static_cast<ModelGeometry*>(record), guard.Ptr(), end);
    return ModelParseSkeleton(static_cast<ModelSkeleton*>(record), guard.Ptr(), end);
}

// A model of records that parsed, posed for a frame, then gone with its records.
void BuildAndPose(ModelGeometry* g, ModelSkeleton* s) {
    HModel model = ModelCreateFromRecords(g, s, {0, 0, 0}, 0, nullptr);
    TArray<HGrModel> list;
    ModelAnimate(model, 0.3f, &list, 0);
    HandleClose(HandleToRec(model));
    ForgetRecords();
}

class ModelDamage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Models().ok);
        m_geometry = ChunkOf(Models().rich, MODEL_CHUNK_GEOMETRY);
        m_skeleton = ChunkOf(Models().rich, MODEL_CHUNK_SKELETON);
        CLogLines::Get().Take();
    }
    void TearDown() override { ForgetRecords(); }

    // The longest truncation of the chunk that gives each result (the shortest
    // are no chunk at all, or too short for the version, in a file).
    static std::map<unsigned, size_t> Truncations(EChunk kind, const std::vector<uint8_t>& chunk) {
        std::map<unsigned, size_t> last;
        for (size_t bytes = 0; bytes < chunk.size(); ++bytes)
            last[ParseGuarded(kind, chunk, bytes)] = bytes;
        return last;
    }
    // Loads the rich model with one chunk replaced from a file of its own;
    // the log lines it wrote.
    std::vector<std::wstring> LoadDamaged(uint32_t id, const std::vector<uint8_t>& chunk, const char name[]) {
        const std::vector<uint8_t> file = WithChunk(Models().rich, id, chunk);
        EXPECT_TRUE(Models().folder.Write(name, file.data(), file.size()));
        ModelGeometry* g;
        ModelSkeleton* s;
        ModelLoadFile(Models().Path(name).c_str(), &g, &s, nullptr);
        m_lastSkeleton = s;
        m_lastGeometry = g;
        ModelFileRecordAcquire(g);
        ModelFileRecordAcquire(s);
        ModelFileRecordRelease(g, false);
        ModelFileRecordRelease(s, false);
        return CLogLines::Get().Take();
    }

    std::vector<uint8_t> m_geometry, m_skeleton;
    ModelSkeleton* m_lastSkeleton = nullptr;
    ModelGeometry* m_lastGeometry = nullptr;
};

TEST_F(ModelDamage, EveryTruncationFailsWithItsSectionsCode) {
    const std::map<unsigned, size_t> geometry = Truncations(EChunk::GEOMETRY, m_geometry);
    std::set<unsigned> codes;
    for (const auto& [code, bytes] : geometry)
        codes.insert(code);
    EXPECT_EQ(codes, (std::set<unsigned>{3, 11, 14, 15, 16, 20, 27, 28, 29}));
    EXPECT_EQ(ParseGuarded(EChunk::GEOMETRY, m_geometry, m_geometry.size()), 0u);

    const std::map<unsigned, size_t> skeleton = Truncations(EChunk::SKELETON, m_skeleton);
    codes.clear();
    for (const auto& [code, bytes] : skeleton)
        codes.insert(code);
    EXPECT_EQ(codes, (std::set<unsigned>{3, 8, 9, 12, 13, 15, 17, 18, 19, 23, 25, 30, 31, 32, 33, 34}));
    EXPECT_EQ(ParseGuarded(EChunk::SKELETON, m_skeleton, m_skeleton.size()), 0u);
}

// Every parse reads from a guarded buffer; what still parses is built.
TEST_F(ModelDamage, HostileWordsAtEveryOffsetAreRefusedOrBuilt) {
    HGrDevice dev = CreateQuietDevice();
    const uint32_t values[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x10000, 0xFF};
    unsigned built = 0;
    ModelSetViewPoint({0, -500, 0}, {0, 1, 0});
    for (EChunk kind : {EChunk::GEOMETRY, EChunk::SKELETON}) {
        const std::vector<uint8_t>& original = kind == EChunk::GEOMETRY ? m_geometry : m_skeleton;
        for (size_t at = 0; at + 4 <= original.size(); ++at) {
            for (uint32_t value : values) {
                std::vector<uint8_t> chunk = original;
                LePut32(&chunk[at], value);
                ModelGeometry* g = NewGeometry();
                ModelSkeleton* s = NewSkeleton();
                const std::vector<uint8_t>& geometry = kind == EChunk::GEOMETRY ? chunk : m_geometry;
                const std::vector<uint8_t>& skeleton = kind == EChunk::SKELETON ? chunk : m_skeleton;
                const unsigned result = ParseGuarded(EChunk::GEOMETRY, geometry, geometry.size(), g) |
                                        ParseGuarded(EChunk::SKELETON, skeleton, skeleton.size(), s);
                if (result) {
                    delete g;
                    delete s;
                    continue;
                }
                BuildAndPose(g, s);
                ++built;
            }
        }
    }
    EXPECT_GT(built, 100u);
    CLogLines::Get().Take();
    GrDeviceClose(dev);
    Recorder::Reset();
}

// The bones' walk and key tracks of the rich skeleton (offsets in its chunk):
// pop counts that do not match the levels the bones push, attach points past
// the list, tracks of one key or out of time order are refused as bones.
TEST_F(ModelDamage, BoneWalksAndKeyTracksMustHoldTogether) {
    const size_t POP_COUNT = 48, BONE1_FLAGS = 244, BONE0_KEYS = 248, BONE0_TIME1 = 258;
    auto put = [](uint32_t value, size_t at) {
        return [value, at](std::vector<uint8_t>* c) { LePut32(&(*c)[at], value); };
    };
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>*)> damage;
        unsigned result;
    } cases[] = {
        {"as made", [](std::vector<uint8_t>*) {}, 0},
        {"pop 0", put(0, POP_COUNT), MODEL_ERR_BONES},
        {"pop 1", put(1, POP_COUNT), MODEL_ERR_BONES},
        {"pop 3", put(3, POP_COUNT), MODEL_ERR_BONES},
        {"pop -1", put(0xFFFFFFFF, POP_COUNT), MODEL_ERR_BONES},
        {"pop huge", put(0x7FFFFFFF, POP_COUNT), MODEL_ERR_BONES},
        {"sibling leaves one level", put(1, BONE1_FLAGS), MODEL_ERR_BONES},
        {"pops past the walk", put(5, BONE1_FLAGS), MODEL_ERR_BONES},
        {"four attach points", put(4 << 8, BONE1_FLAGS), 0},
        {"five attach points", put(5 << 8, BONE1_FLAGS), MODEL_ERR_BONES},
        {"an attach count reaching past bit 12", put(1 << 13, BONE1_FLAGS), MODEL_ERR_BONES},
        {"equal key times", put(0, BONE0_TIME1), MODEL_ERR_BONES},
        {"falling key times", put(0xFFFFFFFF, BONE0_TIME1), MODEL_ERR_BONES},
        {"one key",
         [=](std::vector<uint8_t>* c) {
             // The second key's value (bytes 274-285) and time (258-261) go; the count becomes 1.
             c->erase(c->begin() + 274, c->begin() + 286);
             c->erase(c->begin() + (ptrdiff_t)BONE0_TIME1, c->begin() + (ptrdiff_t)BONE0_TIME1 + 4);
             LePut16(&(*c)[BONE0_KEYS], 1);
         },
         MODEL_ERR_BONES},
    };
    HGrDevice dev = CreateQuietDevice();
    for (const auto& c : cases) {
        std::vector<uint8_t> chunk = m_skeleton;
        c.damage(&chunk);
        ModelSkeleton* s = NewSkeleton();
        ModelGeometry* g = NewGeometry();
        EXPECT_EQ(ParseGuarded(EChunk::SKELETON, chunk, chunk.size(), s), c.result) << c.what;
        ASSERT_EQ(ParseGuarded(EChunk::GEOMETRY, m_geometry, m_geometry.size(), g), 0u);
        if (c.result) {
            delete s;
            delete g;
            continue;
        }
        BuildAndPose(g, s);
    }
    CLogLines::Get().Take();
    GrDeviceClose(dev);
    Recorder::Reset();
}

// Places the animation pass would carry into the graphics layer's bounds, and
// counts it would size rings or transforms by, are refused where they are read.
TEST_F(ModelDamage, PlacesAndLimitsOfThePartsAreRefused) {
    const uint32_t NAN_BITS = 0x7FC00000, INFINITY_BITS = 0x7F800000;
    const size_t IMPOSTOR_DISTANCE = 32, BOUND0 = 88 + 4;  // a bound record: its index, then the vector
    const size_t BONE0_REST = 88 + 2 * 16 + 4 * 24;  // after the header, two bounds and four attach points
    const struct {
        const char* what;
        bool geometry;
        std::initializer_list<uint32_t> words;  // where the damage is found (none: at the offset alone)
        size_t offset;
        uint32_t value;
        unsigned result;
    } cases[] = {
        {"an attach point not a number", false, {0x1001, 0, 0, 0, 0xC2200000}, 8, NAN_BITS, MODEL_ERR_ATTACH_POINTS},
        {"a bound's radius not a number", false, {}, BOUND0, NAN_BITS, MODEL_ERR_BOUNDS},
        {"a bound's bottom infinite", false, {}, BOUND0 + 16 + 8, INFINITY_BITS, MODEL_ERR_BOUNDS},
        {"a bound's top 10^7", false, {}, BOUND0 + 4, 0x4B189680, MODEL_ERR_BOUNDS},
        {"an impostor distance infinite", false, {}, IMPOSTOR_DISTANCE, INFINITY_BITS, MODEL_ERR_HEADER},
        {"an impostor distance of 10^7", false, {}, IMPOSTOR_DISTANCE, 0x4B189680, MODEL_ERR_HEADER},
        {"an impostor distance of 10^6", false, {}, IMPOSTOR_DISTANCE, 0x49742400, 0},
        {"an impostor distance not a number (computed)", false, {}, IMPOSTOR_DISTANCE, NAN_BITS, 0},
        {"a bone's rest not a number", false, {}, BONE0_REST, NAN_BITS, MODEL_ERR_BONES},
        {"a streak living no time", true, {0x3F000000, 0x3D4CCCCD, 0x3F800000, 0xC010}, 0, 0, MODEL_ERR_STREAKS},
        {"a streak of 10^5 segments", true, {0x3F000000, 0x3D4CCCCD, 0x3F800000, 0xC010}, 0, 0x47C35000,
         MODEL_ERR_STREAKS},
        {"a cloth attached past the bones", true, {0, 2, 0, 0, 0xC1F00000}, 0, 5000, MODEL_ERR_CLOTHS},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> chunk = c.geometry ? m_geometry : m_skeleton;
        const size_t at = c.words.size() ? FindWords(chunk, c.words) : 0;
        ASSERT_LT(at + c.offset, chunk.size()) << c.what;
        LePut32(&chunk[at + c.offset], c.value);
        ModelSkeleton* s = NewSkeleton();
        ModelGeometry* g = NewGeometry();
        EXPECT_EQ(c.geometry ? ParseGuarded(EChunk::GEOMETRY, chunk, chunk.size(), g)
                             : ParseGuarded(EChunk::SKELETON, chunk, chunk.size(), s),
                  c.result)
            << c.what;
        delete s;
        delete g;
    }
}

TEST_F(ModelDamage, GeometryFailuresAreLoggedAndLeaveAnEmptyGeometry) {
    std::map<unsigned, size_t> cases = Truncations(EChunk::GEOMETRY, m_geometry);
    std::vector<uint8_t> longer = m_geometry;
    longer.push_back(0);
    cases[4] = longer.size();
    std::vector<uint8_t> version = m_geometry;
    version[0] = 37;
    cases[6] = version.size();
    for (const auto& [code, bytes] : cases) {
        const std::vector<uint8_t>& source = code == 4 ? longer : code == 6 ? version : m_geometry;
        const std::string name = "geometry-" + std::to_string(code) + ".mdl";
        const std::vector<uint8_t> chunk(source.begin(), source.begin() + (ptrdiff_t)bytes);
        const std::vector<std::wstring> lines = LoadDamaged(MODEL_CHUNK_GEOMETRY, chunk, name.c_str());
        const std::wstring expected =
            L"Model: load failed on '" + Models().Path(name.c_str()) + L"' (" + std::to_wstring(code) + L")";
        ASSERT_EQ(lines.size(), 1u) << code;
        EXPECT_NE(lines[0].find(expected), std::wstring::npos) << lines[0];
        EXPECT_EQ(m_lastGeometry->PartCount(), 0u);
        EXPECT_TRUE(m_lastSkeleton->IsValid());  // the skeleton of the file is whole
    }
}

TEST_F(ModelDamage, SkeletonFailuresAreReadOnceMoreThenCleared) {
    std::map<unsigned, size_t> cases = Truncations(EChunk::SKELETON, m_skeleton);
    std::vector<uint8_t> version = m_skeleton;
    version[0] = 39;
    cases[6] = version.size();
    for (const auto& [code, bytes] : cases) {
        const std::vector<uint8_t>& source = code == 6 ? version : m_skeleton;
        const std::string name = "skeleton-" + std::to_string(code) + ".mdl";
        const std::vector<uint8_t> chunk(source.begin(), source.begin() + (ptrdiff_t)bytes);
        const std::vector<std::wstring> lines = LoadDamaged(MODEL_CHUNK_SKELETON, chunk, name.c_str());
        const std::wstring failed =
            L"Model: load failed on '" + Models().Path(name.c_str()) + L"' (" + std::to_wstring(code) + L")";
        ASSERT_EQ(lines.size(), 3u) << code;
        EXPECT_NE(lines[0].find(failed), std::wstring::npos) << lines[0];
        EXPECT_NE(lines[1].find(L"Model: rebloating '" + Models().Path(name.c_str()) + L"'"), std::wstring::npos);
        EXPECT_NE(lines[2].find(failed), std::wstring::npos) << lines[2];
        EXPECT_FALSE(m_lastSkeleton->IsValid());
        for (const Coord3f& b : m_lastSkeleton->m_bounds) {
            EXPECT_EQ(b.x, 36);
            EXPECT_EQ(b.y, 72);
            EXPECT_EQ(b.z, 0);
        }
    }
}

TEST_F(ModelDamage, LineageWithoutSequencesFailsWithFour) {
    // A lineage file must bring sequences: the minimal model's geometry-only twin has none.
    std::vector<uint8_t> noSkeleton = Models().minimal;
    size_t offset = 0, size = 0;
    ASSERT_TRUE(FindChunk(noSkeleton, MODEL_CHUNK_SKELETON, &offset, &size));
    noSkeleton.erase(noSkeleton.begin() + (ptrdiff_t)(offset - 8), noSkeleton.begin() + (ptrdiff_t)(offset + size));
    ASSERT_TRUE(Models().folder.Write("parent.mdl", noSkeleton.data(), noSkeleton.size()));
    std::vector<uint8_t> lineage = {1, 0, 0, 0};
    for (char c : std::string("parent.mdl"))
        lineage.insert(lineage.end(), {(uint8_t)c, 0});
    lineage.insert(lineage.end(), {0, 0});
    std::vector<uint8_t> file = Models().minimal;
    const uint8_t header[8] = {0xA8, 0x0F, 0, 0, (uint8_t)lineage.size(), 0, 0, 0};  // chunk 4008
    file.insert(file.end(), header, header + 8);
    file.insert(file.end(), lineage.begin(), lineage.end());
    ASSERT_TRUE(Models().folder.Write("child.mdl", file.data(), file.size()));
    ModelSkeleton* s;
    ModelLoadFile(Models().Path("child.mdl").c_str(), nullptr, &s, nullptr);
    const std::vector<std::wstring> lines = CLogLines::Get().Take();
    EXPECT_FALSE(s->IsValid());
    ASSERT_GE(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"child.mdl' (2)"), std::wstring::npos) << lines[0];
    ModelFileRecordAcquire(s);
    ModelFileRecordRelease(s, false);
}

}  // namespace
