// Mutated content through the public load calls: for a fixed seed, variants
// of the generated files (cut short, bytes and words set to boundary values,
// counts made huge, offsets sent past the end) are loaded, built, posed and
// asked about; each either loads or is refused with a log line, and nothing
// reads, writes or loops past what the file gives. Stored files are bloated,
// collision containers and effect files read, and damaged pieces combined
// under their skeleton. The cases found by hand are in mdlrefuse_test.cpp.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/exe/file.h"
#include "engine/model/mdlamet.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;
using Bytes = std::vector<uint8_t>;

const uint32_t SEED = 0x51u;

// Deterministic variants of one file: a cut, or one to three fields set to a
// boundary value. Fields lie at the chunk heads and the first bytes of each
// chunk's data, where the counts, sizes and offsets are; a quarter anywhere.
class CMutator {
public:
    CMutator(const Bytes& base, uint32_t seed, bool container = true) : m_base(base), m_state(seed ? seed : 1) {
        // A file of self-relative offsets: its header and every word are fields.
        for (size_t at = 0; !container && at < base.size(); at += at < 0x4C ? 1 : 4)
            m_fields.push_back(at);
        for (size_t at = 5; container && at + 8 <= base.size();) {
            const uint32_t bytes = LeGet32(&base[at + 4]);
            m_cuts.push_back(at);
            m_cuts.push_back(at + 8);
            m_fields.push_back(at + 4);
            for (size_t k = 0; k < 96 && k < bytes; ++k)
                m_fields.push_back(at + 8 + k);
            if (bytes > base.size() - at - 8)
                break;
            at += 8 + (size_t)bytes;
            m_cuts.push_back(at);
        }
        if (!container)
            m_cuts = {0, 4, 8, 12, 0x4C};
    }

    Bytes Next() {
        Bytes out = m_base;
        switch (Below(4)) {
        case 0: {
            // Just after a chunk boundary, or anywhere.
            size_t at = Below(2) && !m_cuts.empty() ? m_cuts[Below((uint32_t)m_cuts.size())] + Below(5)
                                                    : Below((uint32_t)out.size());
            out.resize(std::min(at, out.size() - 1));
            break;
        }
        default:
            for (unsigned n = Below(3) + 1; n; --n)
                Overwrite(&out);
        }
        return out;
    }

private:
    uint32_t Below(uint32_t n) {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state % n;
    }
    void Overwrite(Bytes* out) {
        static const uint32_t WORDS[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        static const uint8_t BYTES[] = {0, 1, 0x7F, 0x80, 0xFF};
        const size_t at = Below(4) && !m_fields.empty() ? m_fields[Below((uint32_t)m_fields.size())]
                                                         : Below((uint32_t)out->size());
        const uint32_t width = Below(3);
        if (width == 0 || at + 4 > out->size()) {
            (*out)[at] = BYTES[Below(sizeof(BYTES))];
        } else if (width == 1) {
            LePut16(&(*out)[at], WORDS[Below(sizeof(WORDS) / 4)]);
        } else {
            // A word, or the word there grown huge (a count) or sent past the end (a size or an offset).
            const uint32_t was = LeGet32(&(*out)[at]);
            const uint32_t choice = Below(sizeof(WORDS) / 4 + 2);
            LePut32(&(*out)[at], choice < sizeof(WORDS) / 4 ? WORDS[choice]
                                 : choice == sizeof(WORDS) / 4 ? was * 0x10001u + 0x4000
                                                               : was + (uint32_t)out->size());
        }
    }

    Bytes m_base;
    uint32_t m_state;
    std::vector<size_t> m_cuts, m_fields;
};

// Whether the container holds the whole chunk, as the container reader walks it.
bool HasWholeChunk(const Bytes& file, uint32_t id) {
    for (size_t at = 5; at + 8 <= file.size();) {
        const uint32_t bytes = LeGet32(&file[at + 4]);
        if (bytes > file.size() - at - 8)
            return false;
        if (LeGet32(&file[at]) == id)
            return true;
        at += 8 + (size_t)bytes;
    }
    return false;
}

// What an instance offers its callers, asked of a model made from a variant.
void Exercise(HModel model, TArray<HGrModel>* list) {
    ModelSetViewPoint({0, -500, -40}, {0, 1, 0});
    ModelAnimate(model, 0.1f, list, 0);
    TArray<uint32_t> sequences;
    ModelGetSequences(model, &sequences);
    for (unsigned i = 0; i < sequences.Count() && i < 4; ++i) {
        ModelSeqPlayIndex(model, i, 0);
        ModelSeqBlend(model, i, 0, 0.5f, 0.1f, 0.1f, 1);
        ModelAnimate(model, 0.35f, list, 0);
    }
    ModelSeqPlay(model, sequences.Count() ? sequences[0] : 0, 1, 0);
    ModelSeqSetPhase(model, sequences.Count() ? sequences[0] : 0, 0.5f);
    ModelAnimate(model, 1.7f, list, 0);
    TArray<uint32_t> keys;
    ModelGetAttachKeys(model, &keys);
    TArray<Coord3f> points, directions;
    for (uint32_t key : keys)
        ModelGetAttachPoints(model, key, &points, &directions);
    TArray<const wchar_t*> paths;
    ModelGetSoundPaths(model, 1, &paths);
    float distance = 1e6f, height = 0;
    unsigned layer = 0;
    ModelIntersectRay(model, {0, -500, -10}, {0, 1, 0}, 5, &distance, &layer);
    ModelQueryHeight(model, {0, 0, -500}, 1, 5, &height);
    HGrGeoset geoset = nullptr;
    uint32_t checksum = 0;
    unsigned changed = 0;
    ModelGetLayerGeometry(model, {0, 0, 0}, 1, 100, &geoset, &checksum, &changed);
    HandleCloseSafe(HandleToRec(geoset));
    for (unsigned mode : {1u, 2u, 0u})
        ModelSetMaterialMode(model, mode);
    ModelStopEmitters(model, false);
    ModelAnimate(model, 0.2f, list, 0);
    for (unsigned kind = 2; kind <= 10; ++kind) {
        ModelSetDebugModel(model, kind);
        ModelAnimate(model, 0.1f, list, 0);
    }
    ModelSetDebugModel(model, 0);
}

class ModelMutate : public CModelFixture {
protected:
    // The variant under a name of its own, made into a model and asked about;
    // true when it loaded. A refusal must have been logged.
    bool LoadVariant(const Bytes& file, const char name[], const std::string& what) {
        EXPECT_TRUE(Models().folder.Write(name, file.data(), file.size()));
        CLogLines::Get().Take();
        HModel model = ModelCreate(Models().Path(name).c_str(), {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
        const bool loaded = ModelIsLoaded(model);
        Exercise(model, &m_list);
        m_list.Clear();  // the list borrows the models' handles
        HandleClose(HandleToRec(model));
        ForgetRecords();
        const std::vector<std::wstring> lines = CLogLines::Get().Take();
        // A file without its geometry or skeleton chunk is no error, only a model with nothing to draw.
        const bool whole = HasWholeChunk(file, MODEL_CHUNK_GEOMETRY) && HasWholeChunk(file, MODEL_CHUNK_SKELETON);
        EXPECT_TRUE(loaded || !lines.empty() || !whole) << what << ": refused without a line";
        return loaded;
    }
    // Each variant of the file through the load call.
    template <class LOAD>
    void Variants(const char name[], unsigned count, bool container, LOAD load) {
        const Bytes base = Models().folder.Read(name);
        ASSERT_FALSE(base.empty()) << name;
        load(base, std::string(name));
        CMutator mutator(base, SEED, container);
        for (unsigned v = 0; v < count; ++v)
            load(mutator.Next(), std::string(name) + " #" + std::to_string(v));
    }

    TArray<HGrModel> m_list;
};

// Every generated model file family: geometry and skeleton sections, name
// lists, lineage, cloths, clouds, lightning, streaks, lights, cube slots.
TEST_F(ModelMutate, BloatedFilesLoadOrAreRefused) {
    const std::pair<const char*, unsigned> files[] = {
        {"rich.mdl", 100}, {"walker.mdl", 60}, {"blinker.mdl", 40}, {"cube-slotted.mdl", 30}, {"paths.mdl", 50},
        {"shimmer.mdl", 30}, {"spark.mdl", 30}, {"impostor-figure.mdl", 30}, {"animated.mdl", 50},
    };
    for (const auto& [name, count] : files) {
        unsigned loaded = 0;
        Variants(name, count, true, [&](const Bytes& file, const std::string& what) {
            loaded += LoadVariant(file, "mutated.mdl", what);
        });
        EXPECT_GT(loaded, 0u) << name;
        EXPECT_LT(loaded, count) << name;
    }
}

// The walker's lineage file damaged under the walker that names it.
TEST_F(ModelMutate, LineageFilesLoadOrAreRefused) {
    std::vector<uint8_t> lineage = {1, 0, 0, 0};
    for (char c : std::string("mutated-lineage.mdl"))
        lineage.insert(lineage.end(), {(uint8_t)c, 0});
    lineage.insert(lineage.end(), {0, 0});
    const Bytes walker = WithChunk(Models().folder.Read("walker.mdl"), MODEL_CHUNK_LINEAGE, lineage);
    Variants("walker-lineage.mdl", 60, true, [&](const Bytes& file, const std::string& what) {
        ASSERT_TRUE(Models().folder.Write("mutated-lineage.mdl", file.data(), file.size()));
        LoadVariant(walker, "mutated-walker.mdl", what);
    });
}

// Stored files bloated when first asked for, under file ids of their own.
TEST_F(ModelMutate, StoredFilesBloatAndLoadOrAreRefused) {
    ASSERT_TRUE(DefaultArchive());
    unsigned fileId = 0x58000;
    for (const auto& [name, count] : {std::pair{"stored-rich.stored", 120u}, {"stored-ui.stored", 40u},
                                      {"stored-wide.stored", 60u}}) {
        Variants(name, count, true, [&](const Bytes& file, const std::string& what) {
            ++fileId;
            unsigned error = 0;
            HFile stored = FileOpen(nullptr, fileId, MODEL_STREAM_STORED, FILE_OPEN_WRITE, &error);
            ASSERT_TRUE(stored);
            FileWrite(stored, file.data(), (unsigned)file.size());
            HandleClose(HandleToRec(stored));
            wchar_t path[FILE_PSEUDO_PATH_CHARS];
            ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
            CLogLines::Get().Take();
            HModel model = ModelCreate(path, {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
            const bool loaded = ModelIsLoaded(model);
            Exercise(model, &m_list);
            m_list.Clear();
            HandleClose(HandleToRec(model));
            HFile collision = ModelLoadCollisionFile(path, &error);
            TArray<ModelCollisionShape> shapes;
            TArray<ModelCylinder> cylinders;
            uint32_t skeletonFlags, geometryFlags;
            ModelLoadCollision(collision, &skeletonFlags, &geometryFlags, &shapes, &cylinders);
            HandleCloseSafe(HandleToRec(collision));
            IMdlDecompUnpackUiImpostor(fileId);
            ForgetRecords();
            const std::vector<std::wstring> lines = CLogLines::Get().Take();
            const bool whole = HasWholeChunk(file, MDL_STORED_GEOMETRY) && HasWholeChunk(file, MDL_STORED_SKELETON);
            EXPECT_TRUE(loaded || !lines.empty() || !whole) << what << ": refused without a line";
        });
    }
}

// Collision containers: shapes, cylinders, class flags and sight planes.
TEST_F(ModelMutate, CollisionContainersReadWhatFits) {
    Variants("rich.col", 300, true, [&](const Bytes& file, const std::string&) {
        ASSERT_TRUE(Models().folder.Write("mutated.col", file.data(), file.size()));
        unsigned error = 0;
        HFile collision = ModelLoadCollisionFile(Models().Path("mutated.col").c_str(), &error);
        ASSERT_TRUE(collision);
        TArray<ModelCollisionShape> shapes;
        TArray<ModelCylinder> cylinders;
        uint32_t skeletonFlags, geometryFlags;
        ModelLoadCollision(collision, &skeletonFlags, &geometryFlags, &shapes, &cylinders);
        TArray<uint8_t> flags;
        TArray<uint32_t> planeCounts;
        TArray<float> planes;
        ModelLoadSightPlanes(collision, &flags, &planeCounts, &planes);
        EXPECT_LE(16 * (shapes.Count() + cylinders.Count()) + 4 * planes.Count(), file.size());
        uint64_t total = 0;
        for (uint32_t n : planeCounts)
            total += n;
        EXPECT_EQ(4 * total, planes.Count());
        HandleClose(HandleToRec(collision));
    });
    CLogLines::Get().Take();
}

// Effect files, laid over the layered materials of one model and the binary
// material of another.
TEST_F(ModelMutate, EffectFilesLoadOrAreRefused) {
    SetEnvironmentVariableW(L"ArtRoot", (Models().Path("") + L"\\").c_str());
    HModel layered = Create("animated.mdl"), binary = Create("rich.mdl");
    ASSERT_TRUE(ModelIsLoaded(layered) && ModelIsLoaded(binary));
    Variants("effects.amet", 300, false, [&](const Bytes& file, const std::string&) {
        ASSERT_TRUE(Models().folder.Write("mutated.amet", file.data(), file.size()));
        ModelSystemInit(0, Models().Path("mutated.amet").c_str());
        for (HModel model : {layered, binary}) {
            for (unsigned id : {5u, 7u, 1u})
                ModelAddEffect(model, id);
            ModelAnimate(model, 0.1f, &m_list, 0);
            for (unsigned id : {7u, 5u, 1u})
                ModelRemoveEffect(model, id);
            ModelAnimate(model, 0.1f, &m_list, 0);
            m_list.Clear();
        }
    });
    ModelEffectsShutdown();
    SetEnvironmentVariableW(L"ArtRoot", nullptr);
    CLogLines::Get().Take();
}

// Skinned models made of pieces: each piece, and the skeleton, damaged in turn.
TEST_F(ModelMutate, CombinedPiecesBuildOrAreLeftOut) {
    const char* pieces[] = {"combine-body.mdl", "combine-arm.mdl", "combine-cape.mdl", "combine-fog.mdl",
                            "combine-lamp.mdl", "combine-glint.mdl", "combine-skel.mdl"};
    for (const char* damaged : pieces) {
        Variants(damaged, 25, true, [&](const Bytes& file, const std::string&) {
            ASSERT_TRUE(Models().folder.Write("mutated.mdl", file.data(), file.size()));
            const bool skeleton = !strcmp(damaged, "combine-skel.mdl");
            HModel model = ModelCreateSkinned(Models().Path(skeleton ? "mutated.mdl" : "combine-skel.mdl").c_str(),
                                              {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
            std::vector<std::wstring> paths;
            for (const char* p : pieces) {
                if (strcmp(p, "combine-skel.mdl"))
                    paths.push_back(Models().Path(!strcmp(p, damaged) ? "mutated.mdl" : p));
            }
            std::vector<const wchar_t*> names;
            for (const std::wstring& p : paths)
                names.push_back(p.c_str());
            uint32_t results[8] = {};
            ModelSetGeometry(model, (unsigned)names.size(), names.data(), results);
            Exercise(model, &m_list);
            m_list.Clear();
            HandleClose(HandleToRec(model));
            ForgetRecords();
        });
    }
    CLogLines::Get().Take();
}

}  // namespace
