// What the texturing's setters make the resident chunks do again, and the
// texturing outside the interactive context.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/rtl/prop.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"
#include "engine/map/terrain/trntexture.h"

namespace {

using namespace ITerrain;

const float CHUNK = 3072.0f;

class TrnRefresh : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override {
        savedQuality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, 0);
        TrnSetDetail(1);
        // Two by two flat chunks, all resident, built and textured.
        terrain = TrnCreateDefault({0, 0, 2 * CHUNK, 2 * CHUNK}, 0);
        ASSERT_NE(terrain, nullptr);
        Drain();
    }
    void TearDown() override {
        TrnDestroy(terrain);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, savedQuality);
    }
    void Drain() {
        const float camera[3] = {CHUNK, CHUNK, -2000};
        UpdateFrame(terrain, camera, camera, 1);
        while (terrain->taskQueue.Count())
            ITerrain::Run(terrain, BUDGET_FLUSH);
    }
    // New handles to the chunks' light textures, to tell new textures from old.
    std::vector<HandleRec*> LightTextures() {
        std::vector<HandleRec*> textures;
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x)
                textures.push_back(HandleDuplicate(terrain->chunkMgr.Lookup({x, y})->handles[HANDLE_LIGHT_TEXTURE]));
        return textures;
    }
    // Each texture's object is another's.
    static void ExpectAllNew(const std::vector<HandleRec*>& before, const std::vector<HandleRec*>& after,
                             const char* what) {
        for (unsigned i = 0; i < before.size(); ++i) {
            EXPECT_NE(after[i]->object, before[i]->object) << what << " " << i;
            HandleClose(before[i]);
            HandleClose(after[i]);
        }
    }
    Terrain* terrain = nullptr;
    unsigned savedQuality = 0;
};

// Each light setter stores its value and queues, for every built chunk, its
// light and its texturing: the flat ground's intensity follows the sun's
// new elevation, 255 (1 - (1 - sin e)^4), and every light texture is made anew.
TEST_F(TrnRefresh, LightSettersRelightTheResidentChunks) {
    const struct {
        const char* what;
        void (*set)(Terrain*);
    } setters[] = {
        {"ambient", [](Terrain* t) { TrnSetAmbient(t, 0.3f); }},
        {"diffuse", [](Terrain* t) { TrnSetDiffuse(t, 0.9f); }},
        {"elevation", [](Terrain* t) { TrnSetLightElevation(t, 0.5235988f); }},
        {"shade colour", [](Terrain* t) { TrnSetShadeColor(t, 0x1234); }},
    };
    for (const auto& s : setters) {
        const std::vector<HandleRec*> before = LightTextures();
        s.set(terrain);
        EXPECT_EQ(terrain->taskQueue.Count(), 8u) << s.what;  // a light and a texture task a chunk
        Drain();
        ExpectAllNew(before, LightTextures(), s.what);
    }
    EXPECT_EQ(terrain->textures.ambient, 0.3f);
    EXPECT_EQ(terrain->textures.diffuse, 0.9f);
    EXPECT_EQ(terrain->textures.shadeColor, 0x12341234u);
    EXPECT_EQ(TrnGetIntensity(terrain, 40, 40), 239);  // sin 30 degrees = 0.5
}

// A new variant textures the resident chunks again, once; the same one does nothing.
TEST_F(TrnRefresh, TheVariantRetexturesOnChange) {
    const std::vector<HandleRec*> before = LightTextures();
    TrnSetTextureVariant(terrain, 0);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
    const std::vector<HandleRec*> same = LightTextures();
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(same[i]->object, before[i]->object) << i;
        HandleClose(same[i]);
    }
    TrnSetTextureVariant(terrain, 1);
    EXPECT_EQ(terrain->textures.variant, 1);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);  // finished at once
    ExpectAllNew(before, LightTextures(), "variant");
}

// Outside the interactive context a terrain keeps its texture names and
// shine but makes no graphics resource (which would stop the program there).
TEST(TrnTexContext, NoGraphicsOutsideTheInteractiveContext) {
    TrnBuildTables();
    PropContext* context = PropContextCreate(0);
    PropContextSet(context);
    ASSERT_FALSE(PropIsInteractive());
    Terrain* terrain = TrnCreateDefault({0, 0, CHUNK, CHUNK}, TRN_CREATE_ALT_MATERIALS);
    ASSERT_TRUE(terrain);
    const std::wstring names = std::wstring(L"a.dds") + L'\0' + L"b.dds" + L'\0';
    TrnSetTextureFiles(terrain, 2, names.c_str());
    TrnSetShiny(terrain, L"shine.dds", 1, 1, 1, 1);
    const TexMgr& tex = terrain->textures;
    EXPECT_FALSE(tex.interactive);
    EXPECT_EQ(tex.textureFileCount, 2u);
    EXPECT_STREQ(tex.shinyName.Ptr(), L"shine.dds");
    EXPECT_FALSE(tex.shinyTexture);
    EXPECT_EQ(tex.work.entries.Count(), 0u);
    EXPECT_FALSE(tex.work.atlas.texture);
    EXPECT_EQ(tex.work.lightBuffer.Count(), 0u);
    unsigned count = 9;
    TrnGetTextureColors(terrain, &count);
    EXPECT_EQ(count, 0u);
    TrnDestroy(terrain);
    PropContextSet(nullptr);
    PropContextDestroy(context);
}

}  // namespace
