// Known bad model content found by hand, each case with what it gets. Values
// the loader hands on as they are (to the world stack, the particle draws
// and the debug overlays) are refused where they are read, or left out of
// what is drawn, rather than reaching an assertion or a loop that never ends.
#include <algorithm>

#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/model/mdlamet.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;
using Bytes = std::vector<uint8_t>;

const uint32_t NAN_BITS = 0x7FC00000, INFINITY_BITS = 0x7F800000;

class ModelRefuse : public CModelFixture {
protected:
    // The generated file with words written into one of its chunks: after the
    // run of words when given (else from the chunk's start) and the offset;
    // made into a model of its own, posed for a second and a half.
    HModel CreateDamaged(const char file[], uint32_t chunk, std::initializer_list<uint32_t> words, size_t offset,
                         const std::vector<uint32_t>& values) {
        Bytes bytes = Models().folder.Read(file);
        size_t start = 0, size = 0;
        EXPECT_TRUE(FindChunk(bytes, chunk, &start, &size)) << file;
        const Bytes data(bytes.begin() + (ptrdiff_t)start, bytes.begin() + (ptrdiff_t)(start + size));
        const size_t at = start + (words.size() ? FindWords(data, words) : 0) + offset;
        EXPECT_LE(at + 4 * values.size(), start + size) << file;
        for (size_t i = 0; i < values.size() && at + 4 * i + 4 <= bytes.size(); ++i)
            LePut32(&bytes[at + 4 * i], values[i]);
        EXPECT_TRUE(Models().folder.Write("damaged.mdl", bytes.data(), bytes.size()));
        CLogLines::Get().Take();
        HModel model = Create("damaged.mdl");
        TArray<HGrModel> list;
        for (float t : {0.2f, 0.3f, 0.4f, 0.5f})
            ModelAnimate(model, t, &list, 0);
        return model;
    }
    void Close(HModel model) {
        m_models.erase(std::find(m_models.begin(), m_models.end(), model));
        HandleClose(HandleToRec(model));
        ForgetRecords();
    }
    // The debug overlay of the kind over the damaged model, which must load:
    // its submodels and the vertices of its first.
    struct Shown {
        unsigned submodels = 0, vertices = 0;
    };
    Shown OverlayOf(const char file[], uint32_t chunk, std::initializer_list<uint32_t> words, size_t offset,
                    const std::vector<uint32_t>& values, unsigned kind) {
        HModel model = CreateDamaged(file, chunk, words, offset, values);
        EXPECT_TRUE(ModelIsLoaded(model));
        ModelSetDebugModel(model, kind);
        Shown shown;
        if (const HGrModel debug = ModelFromHandle(model)->m_debugModel) {
            CGrModel* overlay = IGrModelFromHandle(debug);
            shown.submodels = overlay->m_submodel.Count();
            shown.vertices = overlay->Submodel(0).geoset->m_data->m_vertexCount;
        }
        Close(model);
        return shown;
    }
};

// The overlay of the sight planes (with the collision layers and paths, kind
// 3) shows a plane only when its normal has unit length. A plane through the
// origin passed the test of its distance whatever its normal, and one of no
// (or a tiny) normal made every corner of its square no number, which the
// graphics layer's bound asserts on. Offsets in paths.mdl's sight-plane
// chunk: its one plane after the version, the group count, kind and count.
TEST_F(ModelRefuse, SightPlanesWithoutAUnitNormalShowNothing) {
    const uint32_t TINY_BITS = 0x0DA24260;  // 1e-30
    const struct {
        const char* what;
        std::vector<uint32_t> plane;
        unsigned submodels;  // the layer, two kinds of wall and the plane's square
    } cases[] = {
        {"as made", {}, 4},
        {"no normal", {0, 0, 0, 0}, 3},
        {"a tiny normal", {TINY_BITS, 0, 0, 0}, 3},
        {"a normal not a number", {NAN_BITS, 0, 0, 0}, 3},
        {"a normal of length 2", {0x40000000, 0, 0, 0}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverlayOf("paths.mdl", MODEL_CHUNK_SIGHT_PLANES, {}, 16, c.plane, 3).submodels, c.submodels)
            << c.what;
}

// The normal lines (kind 5) run 4 along each vertex's normal from the file;
// a normal out of reach makes no line. The last vertex of the animated
// model's body, (30, 30, -60) of normal (1, 0, 0), ends the overlay's first
// geoset: a line end of no number there left the geoset without a bound.
TEST_F(ModelRefuse, NormalsOutOfReachDrawNoLine) {
    const std::initializer_list<uint32_t> BODY_LAST = {0x41F00000, 0x41F00000, 0xC2700000, 0x3F800000, 0, 0};
    const struct {
        const char* what;
        std::vector<uint32_t> x;
        unsigned vertices;  // two a line
    } cases[] = {
        {"as made", {}, 2 * 24},
        {"not a number", {NAN_BITS}, 2 * 23},
        {"the largest float", {0x7F7FFFFF}, 2 * 23},
        {"infinite", {INFINITY_BITS}, 2 * 23},
        {"10^6", {0x49742400}, 2 * 24},
    };
    for (const auto& c : cases) {
        const Shown shown = OverlayOf("animated.mdl", MODEL_CHUNK_GEOMETRY, BODY_LAST, 12, c.x, 5);
        EXPECT_EQ(shown.submodels, 2u) << c.what;
        EXPECT_EQ(shown.vertices, c.vertices) << c.what;
    }
}

// Bone keys go to the world stack as they are: moves, turns and scales out
// of its reach are refused with the bones (error 12). Offsets in the skeleton
// chunk of stored-rich.mdl, whose bone 0 moves to (0, 0, -10) and bone 1
// scales from (1, 1, 1) to (2, 2, 2); the animated model's arm turns.
TEST_F(ModelRefuse, BoneKeysOutOfTheStacksReachAreRefused) {
    const size_t BONE0_MOVE1_Z = 282, BONE1_SCALE0 = 300;
    const std::initializer_list<uint32_t> ARM_TURN = {0, 0x3F3504F3, 0, 0x3F3504F3};
    const struct {
        const char* what;
        const char* file;
        std::initializer_list<uint32_t> words;
        size_t offset;
        std::vector<uint32_t> values;
        bool loads;
    } cases[] = {
        {"scales as made", "stored-rich.mdl", {}, BONE1_SCALE0, {}, true},
        {"a scale of 0", "stored-rich.mdl", {}, BONE1_SCALE0, {0}, false},
        {"a scale below 0", "stored-rich.mdl", {}, BONE1_SCALE0 + 8, {0xBF800000}, false},
        {"a scale not a number", "stored-rich.mdl", {}, BONE1_SCALE0, {NAN_BITS}, false},
        {"a scale of 10^5", "stored-rich.mdl", {}, BONE1_SCALE0 + 12, {0x47C35000}, false},
        {"a scale of 10^-5", "stored-rich.mdl", {}, BONE1_SCALE0 + 4, {0x3727C5AC}, false},
        {"a move of 10^7", "stored-rich.mdl", {}, BONE0_MOVE1_Z, {0x4B189680}, false},
        {"a turn as made", "animated.mdl", ARM_TURN, 0, {}, true},
        {"a turn of no length", "animated.mdl", ARM_TURN, 0, {0, 0, 0, 0}, false},
        {"a turn not a number", "animated.mdl", ARM_TURN, 0, {NAN_BITS}, false},
    };
    for (const auto& c : cases) {
        HModel model = CreateDamaged(c.file, MODEL_CHUNK_SKELETON, c.words, c.offset, c.values);
        EXPECT_EQ(ModelIsLoaded(model), c.loads) << c.what;
        EXPECT_EQ(CLogLines::Get().Count(L"damaged.mdl' (12)") > 0, !c.loads) << c.what;
        Close(model);
    }
}

// A bone may scale one axis more than another: the streak on it takes its
// edges into the bone's space through the whole inverse, where the stack's
// own (a rotation and one scale) asserted. Bone 1 of stored-rich.mdl, which
// carries its streak, scaled (1, 0.5, 1) at first.
TEST_F(ModelRefuse, StreaksOnUnevenlyScaledBonesPose) {
    const size_t BONE1_SCALE0_Y = 304;
    for (uint32_t y : {0x3F800000u, 0x3F000000u}) {
        HModel model = CreateDamaged("stored-rich.mdl", MODEL_CHUNK_SKELETON, {}, BONE1_SCALE0_Y, {y});
        ASSERT_TRUE(ModelIsLoaded(model)) << y;
        const ModelInstance* inst = ModelFromHandle(model);
        ASSERT_EQ(inst->m_streakEmitters.Count(), 1u);
        EXPECT_GE(inst->m_streakEmitters[0].emitter, 0);
        Close(model);
    }
}

// An emitter's ranges are drawn from as they are: a speed up to infinity
// drew its particles' directions for ever, and ranges out of reach are
// refused with the particle section (error 15). Offsets in the geometry chunk
// of rich.mdl, whose first emitter's speeds run from 0 to 1.
TEST_F(ModelRefuse, EmitterRangesOutOfReachAreRefused) {
    const size_t EMITTER0 = 2138, PERIOD = 24, RADIUS = 28, SPEED = 64;
    ASSERT_EQ(MdlF32(&ChunkOf(Models().rich, MODEL_CHUNK_GEOMETRY)[EMITTER0 + PERIOD]), 0.1f);
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        bool loads;
    } cases[] = {
        {"speeds as made", SPEED + 4, 0x3F800000, true},
        {"speeds up to 10^6", SPEED + 4, 0x49742400, true},
        {"speeds up to infinity", SPEED + 4, INFINITY_BITS, false},
        {"speeds up to 10^7", SPEED + 4, 0x4B189680, false},
        {"speeds from minus infinity", SPEED, 0xFF800000, false},
        {"a radius up to infinity", RADIUS + 4, INFINITY_BITS, false},
    };
    for (const auto& c : cases) {
        HModel model = CreateDamaged("rich.mdl", MODEL_CHUNK_GEOMETRY, {}, EMITTER0 + c.offset, {c.value});
        EXPECT_EQ(ModelIsLoaded(model), c.loads) << c.what;
        EXPECT_EQ(CLogLines::Get().Count(L"damaged.mdl' (15)") > 0, !c.loads) << c.what;
        Close(model);
    }
}

// A lightning source fires a bolt each period: the graphics layer raised a
// period of 0 or below to its least and fired on that, and one of no number
// or infinite never fired. Such periods are refused with the lightning
// (error 27). Offsets after rich.mdl's lightning system, whose parameters end
// 4.0, its one source and one target, then the source of kind 0, period 0.5.
TEST_F(ModelRefuse, LightningPeriodsThatCannotFireAreRefused) {
    const std::initializer_list<uint32_t> SOURCE = {0x40800000, 1, 1, 0, 0, 0x3F000000};
    const size_t PERIOD = 20;
    const struct {
        const char* what;
        std::vector<uint32_t> period;
        bool loads;
    } cases[] = {
        {"as made", {}, true},
        {"a thousandth", {0x3A83126F}, true},
        {"0", {0}, false},
        {"-0.5", {0xBF000000}, false},
        {"not a number", {NAN_BITS}, false},
        {"infinite", {INFINITY_BITS}, false},
    };
    for (const auto& c : cases) {
        HModel model = CreateDamaged("rich.mdl", MODEL_CHUNK_GEOMETRY, SOURCE, PERIOD, c.period);
        EXPECT_EQ(ModelIsLoaded(model), c.loads) << c.what;
        EXPECT_EQ(CLogLines::Get().Count(L"damaged.mdl' (27)") > 0, !c.loads) << c.what;
        Close(model);
    }
}

// The sound overlay (kind 10) gives each sound event a box and a cylinder of
// its range; a range beyond the model's reach shows none, where its cylinder
// of no number left the overlay without a bound. The first of stored-rich.mdl's
// three events: at 500, path 1, range 0.5, at (10, 20, -30).
TEST_F(ModelRefuse, SoundRangesOutOfReachShowNone) {
    const std::initializer_list<uint32_t> EVENT = {500, 1, 0x3F000000, 0x0014000A};
    const struct {
        const char* what;
        std::vector<uint32_t> range;
        unsigned submodels;
    } cases[] = {
        {"as made", {}, 6},
        {"infinite", {INFINITY_BITS}, 5},
        {"not a number", {NAN_BITS}, 5},
        {"10^6", {0x49742400}, 6},
        {"0: the default", {0}, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverlayOf("stored-rich.mdl", MODEL_CHUNK_SKELETON, EVENT, 8, c.range, 10).submodels, c.submodels)
            << c.what;
}

// Effect files whose flag says their references are archive file ids: an id
// no pseudo path can name (0, or past the last) gives no texture, where it
// reached the pseudo path's assertion. The generated file's one shared
// texture, its reference word replaced by the id.
TEST_F(ModelRefuse, EffectFileIdsNoPathCanNameGiveNoTexture) {
    const size_t FLAGS = 0x0C, TEXTURES = 0x38;
    ASSERT_TRUE(DefaultArchive());  // where the ids are looked for
    const struct {
        const char* what;
        uint32_t id;
        bool texture;
    } cases[] = {
        {"the first id", 1, true},
        {"the last id", FILE_PSEUDO_PATH_IDS, true},
        {"id 0", 0, false},
        {"one past the last", FILE_PSEUDO_PATH_IDS + 1, false},
        {"the largest word", 0xFFFFFFFF, false},
    };
    for (const auto& c : cases) {
        Bytes file = Models().folder.Read("effects.amet");
        ASSERT_GT(file.size(), TEXTURES + 4);
        LePut32(&file[FLAGS], LeGet32(&file[FLAGS]) | 1);
        const size_t array = TEXTURES + (int32_t)LeGet32(&file[TEXTURES]);
        ASSERT_LE(array + 4, file.size());
        LePut32(&file[array], c.id);
        ASSERT_TRUE(Models().folder.Write("damaged.amet", file.data(), file.size()));
        ModelSystemInit(0, Models().Path("damaged.amet").c_str());
        const MdlEffectTable* table = ModelEffectTable(true);
        ASSERT_TRUE(table->header) << c.what;
        ASSERT_EQ(table->textures.Count(), 1u) << c.what;
        // A texture of an id the archive lacks is still made: it stands in until it loads.
        EXPECT_EQ(table->textures[0] != nullptr, c.texture) << c.what;
    }
    ModelEffectsShutdown();
    CLogLines::Get().Take();
}

// The file's bytes with a lineage list naming one file.
Bytes Naming(const char file[], const std::string& lineage) {
    Bytes list = {1, 0, 0, 0};
    for (char c : lineage + '\0')
        list.insert(list.end(), {(uint8_t)c, 0});
    const Bytes bytes = Models().folder.Read(file);
    size_t offset = 0, size = 0;
    if (FindChunk(bytes, MODEL_CHUNK_LINEAGE, &offset, &size))
        return WithChunk(bytes, MODEL_CHUNK_LINEAGE, list);
    Bytes out = bytes;
    uint8_t head[8];
    LePut32(head, MODEL_CHUNK_LINEAGE);
    LePut32(head + 4, (uint32_t)list.size());
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), list.begin(), list.end());
    return out;
}

// Two files naming each other as their lineage held each other's skeleton,
// so neither went when the instance of one did. The walker and its lineage
// file, each given a lineage list naming the other, load as either: the
// first one asked for is refused with a log line, and both records go.
TEST_F(ModelRefuse, LineagesNamingEachOtherAreRefusedAndGo) {
    const Bytes a = Naming("walker.mdl", "cycle-b.mdl"), b = Naming("walker-lineage.mdl", "cycle-a.mdl");
    ASSERT_TRUE(Models().folder.Write("cycle-a.mdl", a.data(), a.size()));
    ASSERT_TRUE(Models().folder.Write("cycle-b.mdl", b.data(), b.size()));
    const std::wstring paths[] = {Models().Path("cycle-a.mdl"), Models().Path("cycle-b.mdl")};
    for (const char* first : {"cycle-a.mdl", "cycle-b.mdl"}) {
        CLogLines::Get().Take();
        HModel model = Create(first);
        EXPECT_FALSE(ModelIsAnimated(model)) << first;
        const std::wstring wide(first, first + strlen(first));
        EXPECT_GT(CLogLines::Get().Count(wide + L"' leads back to it"), 0u) << first;
        Close(model);
        for (const std::wstring& path : paths)
            EXPECT_EQ(ModelFindSkeleton(path.c_str()), nullptr) << first;
    }
}

// Each lineage level is a nested load: a chain of 32 lineage files below the
// model loads whole, one more is refused whole, and a refused chain is read
// once (each file's second attempt read the refused files below it again,
// doubling the work at every level: 33 files never finished).
TEST_F(ModelRefuse, LineagesDeeperThanTheirLimitAreRefused) {
    for (const unsigned below : {32u, 33u}) {
        const std::string stem = "chain" + std::to_string(below) + "-";
        const auto name = [&](unsigned i) { return stem + std::to_string(i) + ".mdl"; };
        for (unsigned i = 0; i <= below; ++i) {
            const Bytes bytes = i == below ? Models().folder.Read("walker-lineage.mdl")
                                           : Naming(i ? "walker-lineage.mdl" : "walker.mdl", name(i + 1));
            ASSERT_TRUE(Models().folder.Write(name(i).c_str(), bytes.data(), bytes.size()));
        }
        CLogLines::Get().Take();
        HModel model = Create(name(0).c_str());
        const std::vector<std::wstring> lines = CLogLines::Get().Take();
        const size_t deeper = std::count_if(lines.begin(), lines.end(), [](const std::wstring& line) {
            return line.find(L"' lies deeper than 32 files") != std::wstring::npos;
        });
        // Held by the model when the chain loaded, gone with the unused records when refused.
        ForgetRecords();
        const std::wstring second = Models().Path(name(1).c_str());
        if (below == 32) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            EXPECT_NE(ModelFindSkeleton(second.c_str()), nullptr);
        } else {
            EXPECT_GT(deeper, 0u);
            EXPECT_EQ(ModelFindSkeleton(second.c_str()), nullptr);
        }
        Close(model);
    }
}

}  // namespace
