// Material views: the mip view's textures show their levels in colour (the
// generator's DXT images, models.py), the complexity view colours a model by
// its part count, and either gives way to the model's own materials again.
#include "engine/gr/grmodeli.h"
#include "engine/gr/grtexturei.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

const unsigned MIP_WIDTH = 64, MIP_HEIGHT = 16;  // models.MIP_SIZE
const uint16_t FIRST_ABOVE[2] = {0x1234, 0x0567}, FIRST_BELOW[2] = {0x0567, 0x1234};  // models.MIP_ENDPOINTS

class ModelMtlView : public CModelFixture {};

// Every whole block of every level from 1 on takes its level's colour, in the
// order the block had (DXT1) or larger first (DXT5); level 0 and the levels
// of fewer than 16 texels keep theirs.
TEST_F(ModelMtlView, TheMipViewColoursTheLevelsOfDxtTextures) {
    const struct {
        const char* file;
        EGrFormat format;
        unsigned blockBytes, colourAt;
    } images[] = {{"mip-dxt1.dds", GR_FORMAT_DXT1, 8, 0}, {"mip-dxt5.dds", GR_FORMAT_DXT5, 16, 8}};
    const uint16_t level1[2] = {0xF800, 0xF000}, level2[2] = {0x07E0, 0x07D0}, deeper[2] = {0x001F, 0x001E};
    for (const auto& image : images) {
        const std::wstring name = Models().Path("animated.mdl");
        HGrTexture texture = MdlTex(name.c_str(), std::wstring(image.file, image.file + strlen(image.file)).c_str());
        CIGrTexture2dData* data = IGrTexture2dFromHandle(texture);
        // 64 x 16 down to 4 x 1: five levels.
        ASSERT_EQ(data->m_levels, 5u) << image.file;
        for (unsigned level = 0; level < 5; ++level) {
            void* bits;
            EGrFormat format;
            Coord2u dims;
            data->GetLevel(level, &bits, &format, &dims);
            ASSERT_EQ(format, image.format);
            ASSERT_EQ(dims.x, MIP_WIDTH >> level);
            const unsigned whole = dims.x * dims.y / 16;
            const uint16_t* colour = level == 1 ? level1 : level == 2 ? level2 : deeper;
            for (unsigned b = 0; b < (dims.x + 3) / 4 * ((dims.y + 3) / 4); ++b) {
                const uint8_t* c = (const uint8_t*)bits + image.blockBytes * b + image.colourAt;
                const uint16_t* was = b % 2 ? FIRST_BELOW : FIRST_ABOVE;
                const bool swapped = image.blockBytes == 8 && was[0] < was[1];
                const uint16_t e0 = level && b < whole ? colour[swapped ? 1 : 0] : was[0];
                const uint16_t e1 = level && b < whole ? colour[swapped ? 0 : 1] : was[1];
                EXPECT_EQ(LeGet16(c), e0) << image.file << " level " << level << " block " << b;
                EXPECT_EQ(LeGet16(c + 2), e1) << image.file << " level " << level << " block " << b;
            }
        }
        HandleClose(HandleToRec(texture));
    }
    // An image of another format, or none, shows white.
    CLogLines::Get().Take();
    HGrTexture checker = MdlTex(Models().Path("animated.mdl").c_str(), L"checker.tga");
    HGrTexture missing = MdlTex(Models().Path("animated.mdl").c_str(), L"missing.dds");
    EXPECT_EQ(CLogLines::Get().Count(L"MdlTex: can't load texture"), 1u);
    HGrTexture white = ModelTexWhite();
    for (HGrTexture t : {checker, missing}) {
        EXPECT_EQ(IGrTexture2dFromHandle(t), IGrTexture2dFromHandle(white));
        HandleClose(HandleToRec(t));
    }
    HandleClose(HandleToRec(white));
}

TEST_F(ModelMtlView, TheMipViewBuildsItsSetFromTheViewsTextures) {
    HModel model = Create("animated.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    EXPECT_EQ(ModelSetMaterialMode(model, 1), 1u);
    EXPECT_EQ(inst->m_mainMtls->key, MODEL_MTL_KEY_MIP_VIEW);
    EXPECT_EQ(inst->m_geom->m_mipViewTexs.Count(), 1u);  // the checker: shown white
    EXPECT_EQ(ModelSetMaterialMode(model, 0), 1u);
    EXPECT_EQ(inst->m_mainMtls->key, 0u);
}

TEST_F(ModelMtlView, TheComplexityViewColoursByThePartCount) {
    const struct {
        unsigned parts;
        uint32_t colour;
    } ramp[] = {{0, 0xFFFFFFFF}, {1, 0xFFCCFFCC}, {5, 0xFF00FF00}, {6, 0xFF33FF00}, {10, 0xFFFFFF00},
                {11, 0xFFFFCC00}, {15, 0xFFFF0000}, {40, 0xFFFF0000}};
    for (const auto& r : ramp)
        EXPECT_EQ(ModelComplexityColour(r.parts), r.colour) << r.parts;

    // The rich model's seven parts (three geosets, a cloud, a cloth, lightning,
    // a streak): green to yellow, two steps along.
    HModel model = Create("rich.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    CGrModel* gr = IGrModelFromHandle(inst->m_grModel);
    const uint32_t cloudColour = gr->Submodel(3).colour;
    // Its own colour: parameter 3 (0.4, 0.4, 0.5) at full opacity, truncated.
    const uint32_t own = 0xFF000000 | 102 << 16 | 102 << 8 | 127;
    const unsigned coloured[] = {0, 1, 2, 4};  // the geosets and the cloth
    for (unsigned i : coloured)
        ASSERT_EQ(gr->Submodel(i).colour, own) << i;
    EXPECT_EQ(ModelSetMaterialMode(model, 2), 1u);
    EXPECT_EQ(inst->m_mainMtls->key, MODEL_MTL_KEY_COMPLEXITY);
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_TINT);
    for (unsigned i : coloured)
        EXPECT_EQ(gr->Submodel(i).colour, 0xFF66FF00u) << i;
    EXPECT_EQ(gr->Submodel(3).colour, cloudColour);
    EXPECT_EQ(gr->Submodel(0).material, gr->Submodel(2).material);  // all flat
    // A tint colour given during the view leaves the view's colours.
    const float red[4] = {1, 0, 0, 1};
    ModelSetParam(model, 0, red);
    EXPECT_EQ(gr->Submodel(0).colour, 0xFF66FF00u);
    // Other modes are refused and change nothing; back to its own materials
    // and colours, from the mip view as from the complexity view.
    EXPECT_EQ(ModelSetMaterialMode(model, 3), 0u);
    EXPECT_EQ(inst->m_materialMode, 2u);
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_TINT);
    for (unsigned leaveTo : {1u, 0u}) {
        EXPECT_EQ(ModelSetMaterialMode(model, 2), 1u);
        EXPECT_EQ(ModelSetMaterialMode(model, leaveTo), 1u);
        EXPECT_EQ(inst->m_mainMtls->key, leaveTo ? MODEL_MTL_KEY_MIP_VIEW : 0u);
        EXPECT_FALSE(inst->m_flags & MODEL_FLAG_TINT);
        for (unsigned i : coloured)
            EXPECT_EQ(gr->Submodel(i).colour, own) << leaveTo << " " << i;
        EXPECT_EQ(gr->Submodel(3).colour, cloudColour);
    }
    // A placeholder has no materials to view.
    HModel none = Create("no-such-file.mdl");
    EXPECT_EQ(ModelSetMaterialMode(none, 2), 0u);
}

}  // namespace
