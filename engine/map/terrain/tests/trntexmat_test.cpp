// The chunk materials' chains on the recording back-end, by what the device
// says it runs: the compiled material images, the material programs
// validated once per terrain and kind, the staged and layer forms after a
// refusal, and the reflection over them.
#include <gtest/gtest.h>

#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grtexcube.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnprefs.h"
#include "engine/map/terrain/trntexture.h"

namespace {

using namespace ITerrain;

const uint32_t PROGRAMS = 0x200, PIXEL = 0x8000, VS_IN_USE = 0x400000, VERTEX = 0x800000;
const uint32_t NO_PROGRAMS = PIXEL | VS_IN_USE | VERTEX;
const uint32_t ALL = PROGRAMS | PIXEL | VS_IN_USE | VERTEX;

class TrnTexMaterial : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override {
        savedQuality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, 0);
        dev = CreateQuietDevice();
        GrDeviceSetMode(dev, GR_MODE_HIDDEN);
        colour = GrTextureCreateSolid(0xFF336699);
        light = GrTextureCreateSolid(0x80FFFFFF);
        Make(0);
    }
    void TearDown() override {
        TrnSetCubeMapSource(nullptr);
        TrnDestroy(terrain);
        HandleClose(HandleToRec(colour));
        HandleClose(HandleToRec(light));
        GrDeviceClose(dev);
        Recorder::Reset();
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, savedQuality);
    }
    void Make(unsigned createFlags) {
        if (terrain)
            TrnDestroy(terrain);
        terrain = TrnCreateDefault({0, 0, 3072, 3072}, createFlags);
        ChunkMgr::Cursor cursor(&terrain->chunkMgr, {0, 0, 1, 1});
        chunk = terrain->chunkMgr.GetOrCreate(cursor);
        chunk->SetCoord({0, 0}, terrain->mapRect);
        chunk->heightMax = chunk->heightMin = -100;
    }
    void Caps(uint32_t caps) { GrDeviceSetModeMetric(dev, GR_MODE_HIDDEN, GR_METRIC_CAPS, (int)caps); }
    // A material of the chain, kept for the fixture to close.
    CGrMaterial* Material(bool atlas) {
        const HGrMaterial material = TexChunkMaterial(terrain, chunk, atlas, colour, light);
        EXPECT_TRUE(material);
        kept.push_back(material);
        return IGrMaterialFromHandle(material);
    }
    // Whether the material is the compiled image's, with these textures.
    bool IsImage(const CGrMaterial* material, ETrnImage image, std::vector<HGrTexture> textures, uint32_t flags) {
        const TArray<uint8_t>& bytes = TrnMaterialImage(image);
        const HGrMaterial reference = GrMaterialCreateFromData(bytes.Count(), bytes.Ptr(), (unsigned)textures.size(),
                                                               textures.data(), 0, nullptr, flags);
        const bool same = IGrMaterialFromHandle(reference)->m_shader == material->m_shader &&
                          IGrMaterialFromHandle(reference)->m_textureSet == material->m_textureSet;
        GrMaterialClose(reference);
        return same;
    }
    static EGrShaderKind Kind(const CGrMaterial* material) { return material->m_shader->m_kind; }
    // The back-end refuses the next validations, as many as answers holds
    // false, taking the others.
    static void Answers(std::vector<bool> answers) {
        Recorder::s_onRecord = [answers, next = size_t(0)](int, unsigned type) mutable {
            if (type == DDI_CMD_VALIDATE_PROGRAM && next < answers.size() && !answers[next++])
                Recorder::s_results.push_front(DDI_FAILED);
        };
    }
    // The validations asked of the back-end since the last reset.
    static unsigned Validations() {
        unsigned count = 0;
        for (const RecordedCall& call : Recorder::s_calls)
            count += call.bytes.size() >= 8 && call.bytes[4] == DDI_CMD_VALIDATE_PROGRAM;
        return count;
    }
    void Shiny(float strength, float height = 0) {
        TrnSetShiny(terrain, nullptr, strength, 512, 1, height);
        TrnSetCubeMapSource([](const float*) {
            return GrTextureCubeAsTexture(GrTextureCubeCreateSolid(0xFF0000FF, 0));
        });
    }
    ~TrnTexMaterial() override {
        for (HGrMaterial material : kept)
            GrMaterialClose(material);
    }

    HGrDevice dev = nullptr;
    Terrain* terrain = nullptr;
    Chunk* chunk = nullptr;
    HGrTexture colour = nullptr, light = nullptr;
    std::vector<HGrMaterial> kept;
    unsigned savedQuality = 0;
};

// A device without material programs draws every material from the
// compiled images, the alternate ones for a terrain created with them.
TEST_F(TrnTexMaterial, WithoutProgramsTheImagesDraw) {
    Caps(NO_PROGRAMS);
    EXPECT_TRUE(IsImage(Material(true), TRN_IMAGE_ATLAS, {colour, colour, colour, light}, 0));
    EXPECT_TRUE(IsImage(Material(false), TRN_IMAGE_BAKED, {colour, light}, 0));
    EXPECT_EQ(Validations(), 0u);
    Make(TRN_CREATE_ALT_MATERIALS);
    EXPECT_TRUE(IsImage(Material(true), TRN_IMAGE_ATLAS_ALT, {colour, colour, colour, light}, 0));
    EXPECT_TRUE(IsImage(Material(false), TRN_IMAGE_BAKED_ALT, {colour, light}, 0));
}

// The program path is validated once for each kind, then used as it is.
TEST_F(TrnTexMaterial, ProgramsAreValidatedOncePerKind) {
    Caps(ALL);
    EXPECT_EQ(Kind(Material(true)), GR_SHADER_KIND_PROGRAM);
    EXPECT_EQ(Validations(), 1u);
    EXPECT_EQ(Kind(Material(true)), GR_SHADER_KIND_PROGRAM);
    EXPECT_EQ(Validations(), 1u);
    EXPECT_EQ(Kind(Material(false)), GR_SHADER_KIND_PROGRAM);
    EXPECT_EQ(Validations(), 2u);
    EXPECT_EQ(terrain->textures.programState[PROGRAM_ATLAS], PROGRAM_UNTRIED | PROGRAM_VALIDATED);
    // Another terrain asks again.
    Make(0);
    Recorder::Reset();
    Material(true);
    EXPECT_EQ(Validations(), 1u);
}

// A refused program is never tried again by that terrain: the atlas falls to
// the staged form (validated in its turn), then to the layers; the baked
// chunks to their layer.
TEST_F(TrnTexMaterial, ARefusalRulesTheProgramPathOut) {
    Caps(ALL);
    Answers({false, true});
    EXPECT_EQ(Kind(Material(true)), GR_SHADER_KIND_STAGED);
    EXPECT_EQ(Validations(), 2u);
    EXPECT_EQ(terrain->textures.programState[PROGRAM_ATLAS], 0);
    Recorder::Reset();
    EXPECT_EQ(Kind(Material(true)), GR_SHADER_KIND_STAGED);
    EXPECT_EQ(Validations(), 0u);

    Make(0);
    Answers({false, false, false});
    EXPECT_EQ(Kind(Material(true)), GR_SHADER_KIND_LAYERED);
    EXPECT_EQ(Kind(Material(false)), GR_SHADER_KIND_LAYERED);
    Recorder::Reset();
    Material(true);
    Material(false);
    EXPECT_EQ(Validations(), 0u);
}

// Programs without the shaders a single program needs: the staged and layer forms.
TEST_F(TrnTexMaterial, ProgramsWithoutShadersTakeTheStages) {
    Caps(PROGRAMS | PIXEL);
    EXPECT_EQ(Kind(Material(true)), GR_SHADER_KIND_STAGED);
    EXPECT_EQ(Kind(Material(false)), GR_SHADER_KIND_LAYERED);
}

// The reflection: never without a strength, nor where the ground stays above
// the reflection's height, nor on devices without shaders; the images or the
// two-pass programs otherwise, the high-quality form with the shiny texture
// at the high texture qualities, whose default one both chains share.
TEST_F(TrnTexMaterial, ReflectionChains) {
    Caps(ALL);
    const auto reflects = [](const CGrMaterial* material) { return material->m_textureSet->m_cubeMask != 0; };
    Shiny(0);
    EXPECT_FALSE(reflects(Material(true)));
    Shiny(0.5f, 50);  // the ground at 100 stays above it
    EXPECT_FALSE(reflects(Material(false)));
    Shiny(0.5f, 100);
    CGrMaterial* programs = Material(false);
    EXPECT_TRUE(reflects(programs));
    EXPECT_EQ(Kind(programs), GR_SHADER_KIND_PROGRAM);
    EXPECT_TRUE(programs->m_shader->m_flags & GR_SHADER_SECOND_PROGRAMS);
    EXPECT_FALSE(terrain->textures.shinyTexture);

    Caps(NO_PROGRAMS);
    CGrMaterial* image = Material(true);
    EXPECT_EQ(Kind(image), GR_SHADER_KIND_FILE);
    EXPECT_TRUE(reflects(image));
    EXPECT_FALSE(terrain->textures.shinyTexture);

    // The high qualities take the shiny texture: without one of the terrain's,
    // the first chain to need it makes it and the other uses it too.
    TexSetQuality(terrain, 3);
    EXPECT_TRUE(reflects(Material(true)));
    HandleRec* shiny = terrain->textures.shinyTexture;
    ASSERT_TRUE(shiny);
    EXPECT_TRUE(reflects(Material(false)));
    EXPECT_EQ(terrain->textures.shinyTexture, shiny);

    Caps(PROGRAMS | PIXEL | VS_IN_USE);  // no vertex shaders: the plain chain
    EXPECT_FALSE(reflects(Material(false)));
}

}  // namespace
