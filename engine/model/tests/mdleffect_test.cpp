// Effect files: the generated file loads into table B (models from disk paths
// use it) with its ops converted, its layers laid over a model's layered
// material up to sixteen, its flags handed to the material set; effect ids
// kept four at most, largest first; files too short or not effect files are
// refused with a log line.
#include <windows.h>

#include "engine/gr/grmodeli.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/model/mdlamet.h"
#include "engine/model/tests/mdltest.h"

namespace {

using namespace mdltest;

// Every read of an effect file goes through the view, which keeps to the
// buffer: here one that ends at a no-access page.
TEST(AmetView, ReadsStayInsideTheBuffer) {
    imgtest::CGuarded guard(16);
    uint8_t* p = guard.Ptr();
    LePut32(p, 12);          // to the last word
    LePut32(p + 4, 13);      // one byte too far for a word
    LePut32(p + 8, 4);       // to a text at 12
    LePut16(p + 12, 'a');
    LePut16(p + 14, 'b');    // no terminator
    const CAmetView v(p, 16);
    const struct {
        const char* what;
        bool ok;
    } cases[] = {
        {"word at 12", [&] { uint32_t w; return v.U32(12, &w); }()},
        {"word at 13", [&] { uint32_t w; return v.U32(13, &w); }()},
        {"ref to 12", [&] { size_t t; return v.Ref(0, 4, &t) && t == 12; }()},
        {"ref past the end", [&] { size_t t; return v.Ref(4, 4, &t); }()},
        {"array of one", [&] { size_t t; return v.Array(0, 1, 4, &t); }()},
        {"array of two", [&] { size_t t; return v.Array(0, 2, 4, &t); }()},
        {"array of 2^30", [&] { size_t t; return v.Array(0, 0x40000000, 4, &t); }()},
        {"unterminated text", [&] { const wchar_t* s; return v.String(8, &s); }()},
    };
    const bool expected[] = {true, false, true, false, true, false, false, false};
    for (size_t i = 0; i < sizeof(expected); ++i)
        EXPECT_EQ(cases[i].ok, expected[i]) << cases[i].what;
    LePut16(p + 14, 0);
    const wchar_t* text = nullptr;
    ASSERT_TRUE(v.String(8, &text));
    EXPECT_EQ(std::wstring(text), L"a");
}

class ModelEffects : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Models().ok);
        m_dev = CreateQuietDevice();
        SetEnvironmentVariableW(L"ArtRoot", (Models().Path("") + L"\\").c_str());
        ModelSystemInit(0, Models().Path("effects.amet").c_str());
        CLogLines::Get().Take();
    }
    void TearDown() override {
        for (HModel m : m_models)
            HandleClose(HandleToRec(m));
        ModelEffectsShutdown();
        SetEnvironmentVariableW(L"ArtRoot", nullptr);
        GrDeviceClose(m_dev);
        Recorder::Reset();
        ForgetRecords();
    }
    HModel Create(const char name[]) {
        m_models.push_back(ModelCreate(Models().Path(name).c_str(), {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr));
        return m_models.back();
    }

    HGrDevice m_dev = nullptr;
    std::vector<HModel> m_models;
};

TEST_F(ModelEffects, TheFileLoadsIntoTableBWithItsOpsConverted) {
    const MdlEffectTable* table = ModelEffectTable(true);
    ASSERT_TRUE(table->header);
    EXPECT_FALSE(ModelEffectTable(false)->header);
    EXPECT_EQ(std::wstring(ModelArtRoot()), Models().Path("") + L"\\");
    ASSERT_EQ(table->textures.Count(), 1u);
    ASSERT_EQ(table->colors.Count(), 1u);

    MdlLayerList layers;
    uint32_t result = 0;
    ASSERT_TRUE(MdlEffectAppendLayers(table, 7, 3, MDL_MAX_LAYERS, &layers, &result));
    ASSERT_EQ(layers.n, 2u);
    EXPECT_EQ(layers.ops[0], 6);  // stored 12
    EXPECT_EQ(layers.ops[1], 0);  // stored 13
    EXPECT_EQ(layers.textures[0], table->textures[0]);
    EXPECT_EQ(layers.textures[1], nullptr);
    EXPECT_EQ(layers.flags[0], ModelConvertTexFlags(0x2));
    EXPECT_EQ(layers.coords[1], -1);
    EXPECT_EQ(layers.transforms[0], 0);
    EXPECT_EQ(result, 0x1000u);  // tint

    // Flag bit 1: the effect transform, at the texture-animation count.
    MdlLayerList one;
    result = 0;
    ASSERT_TRUE(MdlEffectAppendLayers(table, 0x0507, 3, MDL_MAX_LAYERS, &one, &result));
    EXPECT_EQ(one.textures[0], table->colors[0]);
    EXPECT_EQ(one.transforms[0], 3);
    EXPECT_EQ(result, 0x800u);

    // Sixteen layers at most: a material of fifteen takes one.
    MdlLayerList full;
    full.n = 15;
    ASSERT_TRUE(MdlEffectAppendLayers(table, 7, 0, MDL_MAX_LAYERS, &full, &result));
    EXPECT_EQ(full.n, 16u);
    EXPECT_FALSE(MdlEffectAppendLayers(table, 9, 0, MDL_MAX_LAYERS, &full, &result));
}

TEST_F(ModelEffects, MaterialPathsAreKeyedRelativeToTheArtRoot) {
    const std::wstring root = Models().Path("");  // the art root, ending with its separator
    const std::wstring bare = root.substr(0, root.size() - 1);
    const std::wstring folder = bare.substr(bare.rfind(L'\\') + 1);
    const struct {
        std::wstring path;
        bool ok;
        std::wstring key;
    } cases[] = {
        {root + L"Rich.AMAT", true, L"rich.amat"},
        {root + L"fx\\Glow.amat", true, L"fx\\glow.amat"},
        // A sibling folder sharing the root's letters lies outside it.
        {bare + L"2\\rich.amat", true, L"..\\" + folder + L"2\\rich.amat"},
        {L"Q:\\rich.amat", false, L""},
    };
    for (const auto& c : cases) {
        wchar_t key[PATH_MAX_CHARS];
        EXPECT_EQ(MdlEffectPathKey(c.path.c_str(), key, PATH_MAX_CHARS), c.ok) << c.path;
        EXPECT_EQ(std::wstring(key), c.key) << c.path;
    }
}

TEST_F(ModelEffects, EffectIdsMakeTheKeyThatLooksEffectsUp) {
    HModel model = Create("animated.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_TRUE(inst->m_geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE);
    const struct {
        bool add;
        unsigned id;
        uint32_t key;
        size_t missing;  // "no effect found" lines for the new key
    } steps[] = {
        {true, 5, 0x5, 0},        {true, 5, 0x5, 0},         {true, 7, 0x0507, 0},
        {false, 7, 0x5, 0},       {false, 3, 0x5, 0},        {true, 9, 0x0509, 1},
        {true, 7, 0x050709, 1},   {true, 3, 0x03050709, 1},  {true, 2, 0x03050709, 0},
        {true, 8, 0x05070809, 1}, {false, 9, 0x050708, 1},
    };
    for (const auto& s : steps) {
        CLogLines::Get().Take();
        if (s.add)
            ModelAddEffect(model, s.id);
        else
            ModelRemoveEffect(model, s.id);
        EXPECT_EQ(ModelEffectKey(inst), s.key) << s.id;
        EXPECT_EQ(CLogLines::Get().Count(L"no effect found for"), s.missing) << s.id;
    }
    // Effect 7 alone tints: the set hands the instance flag 0x1000.
    ModelRemoveEffect(model, 5);
    ModelRemoveEffect(model, 8);
    ModelRemoveEffect(model, 3);
    EXPECT_EQ(ModelEffectKey(inst), 7u);
    EXPECT_TRUE(inst->m_flags & 0x1000);
    const float tint[4] = {1, 0.5f, 0.25f, 1};
    ModelSetParam(model, 0, tint);
    const CGrModel* gr = IGrModelFromHandle(inst->m_grModel);
    for (unsigned i = 0; i < 2; ++i)
        EXPECT_EQ(gr->m_submodel[i].colour, 0xFFFF7F3Fu) << i;
    ModelRemoveEffect(model, 7);
    EXPECT_FALSE(inst->m_flags & 0x1000);
}

TEST_F(ModelEffects, FilesThatAreNotEffectFilesAreRefused) {
    const std::vector<uint8_t> good = Models().folder.Read("effects.amet");
    std::vector<uint8_t> twelve(good.begin(), good.begin() + 12);
    std::vector<uint8_t> magic = good, version = good, offset = good, header(good.begin(), good.begin() + 40);
    magic[0] = 'X';
    version[4] = 2;
    LePut32(&offset[8], (uint32_t)offset.size());
    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
    } cases[] = {{"twelve.amet", twelve}, {"magic.amet", magic}, {"version.amet", version},
                 {"offset.amet", offset}, {"header.amet", header}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Models().folder.Write(c.name, c.bytes.data(), c.bytes.size()));
        ModelSystemInit(0, Models().Path(c.name).c_str());
        EXPECT_FALSE(ModelEffectTable(true)->header) << c.name;
        EXPECT_EQ(CLogLines::Get().Count(L"ModelEffectsInitialize() failed on file"), 1u) << c.name;
    }
}

// Every truncation and hostile words at every offset: the reader keeps to the
// file, and what still loads answers lookups without reading past it.
TEST_F(ModelEffects, DamagedFilesNeverReadPastTheirEnd) {
    const std::vector<uint8_t> good = Models().folder.Read("effects.amet");
    std::vector<std::vector<uint8_t>> files;
    for (size_t bytes = 13; bytes < good.size(); bytes += 7)
        files.emplace_back(good.begin(), good.begin() + (ptrdiff_t)bytes);
    for (size_t at = 12; at + 4 <= good.size(); at += 4) {
        for (uint32_t value : {0x7FFFFFFFu, 0xFFFFFFF0u}) {
            files.push_back(good);
            LePut32(&files.back()[at], value);
        }
    }
    for (const std::vector<uint8_t>& file : files) {
        ASSERT_TRUE(Models().folder.Write("damaged.amet", file.data(), file.size()));
        ModelSystemInit(0, Models().Path("damaged.amet").c_str());
        const MdlEffectTable* table = ModelEffectTable(true);
        for (uint32_t key : {5u, 7u, 0x0507u}) {
            MdlLayerList layers;
            uint32_t result = 0;
            MdlEffectAppendLayers(table, key, 0, MDL_MAX_LAYERS, &layers, &result);
            MdlEffectEntry entry;
            MdlEffectMaterialEntry(table, key, 0, L"rich.amat", &entry);
        }
    }
    CLogLines::Get().Take();
}

}  // namespace
