// Text models: quads of shared glyph sheets with their materials.
#include <gtest/gtest.h>

#include <cwchar>
#include <utility>
#include <vector>

#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fntgeo.h"
#include "engine/gr/fnt/fntstats.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmodeli.h"

namespace {

const float MODEL_NO_CLIP[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
const float HALF_TEXEL = 1.0f / 512;

struct Page {
    std::vector<FontVertex> vertices;
    std::vector<uint16_t> indices;
    uint32_t fvf;
    GrMaterialRenderInfo info;
    int textureId;
    GrStageDef stage;
    GrStageDef terminator;
};

class FontModel : public ::testing::Test {
protected:
    void SetUp() override { m_font = GrFontCreateBuiltin(); }
    void TearDown() override {
        for (HGrModel model : m_models)
            GrModelClose(model);
        HandleClose(HandleToRec(m_font));
        FontRampPurge(true);
    }
    HGrModel Build(const wchar_t* text, const float origin[3], float height = 21, unsigned flags = 0) {
        const HGrModel model = GrFontBuildModel(m_font, text, (unsigned)wcslen(text), height, origin, MODEL_NO_CLIP,
                                                0xFFFFFFFF, flags);
        m_models.push_back(model);
        return model;
    }
    unsigned Width(const wchar_t* text) {
        float width = 0;
        GrFontMeasureText(m_font, text, (unsigned)wcslen(text), 1e12f, 21, 0, nullptr, &width);
        return (unsigned)width;
    }
    static std::vector<Page> Pages(HGrModel model) {
        std::vector<Page> pages;
        for (GrSubmodel& submodel : IGrModelFromHandle(model)->m_submodel) {
            Page page;
            const GrGeosetData* data = submodel.geoset->m_data;
            page.fvf = data->m_fvf;
            const FontVertex* v = (const FontVertex*)data->m_vertices.Ptr();
            page.vertices.assign(v, v + data->m_vertexCount);
            page.indices.assign(data->m_indices.Ptr(), data->m_indices.Ptr() + data->m_indices.Count());
            IGrMaterialGetRenderInfo(submodel.material, &page.info);
            unsigned count = 0;
            const int* ids = nullptr;
            DdiMaterialGetInfo(page.info.textureSetId, &count, &ids);
            page.textureId = count == 1 ? ids[0] : -1;
            unsigned stages[1] = {2};
            GrStageDef defs[2] = {};
            uint32_t shaderFlags = 0;
            bool last = false;
            DdiProgramGetPass(page.info.shaderId, 0, &shaderFlags, stages, defs, &last);
            page.stage = defs[0];
            page.terminator = defs[1];
            pages.push_back(page);
        }
        return pages;
    }

    HGrFont m_font = nullptr;
    std::vector<HGrModel> m_models;
};

}  // namespace

// One short band: a page as wide as the band, a rectangle of 24 rows (21 + 4
// rounded down to a multiple of 4) at the corner of a new glyph sheet.
TEST_F(FontModel, OneBandQuadFromTheSheet) {
    const float origin[3] = {10, 20, 0.5f};
    const unsigned W = Width(L"Hi");
    ASSERT_EQ(W, 12u);
    const HGrModel model = Build(L"Hi", origin);
    EXPECT_EQ(IGrModelFromHandle(model)->m_renderPass, 6u);
    EXPECT_EQ(IFontPagePoolSheets(), 1u);
    const std::vector<Page> pages = Pages(model);
    ASSERT_EQ(pages.size(), 1u);
    const Page& page = pages[0];
    EXPECT_EQ(page.fvf, 257u);
    ASSERT_EQ(page.vertices.size(), 4u);
    EXPECT_EQ(page.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // The band covers columns -1 .. 12, 14 columns and 21 rows of a 32 x 32
    // page (never more than 8 times wider than high).
    const float right = 10 + 13, top = 20 + 21;
    const float u1 = 14.0f / 256 - HALF_TEXEL, v1 = 21.0f / 256 + HALF_TEXEL;
    const FontVertex expected[4] = {
        {10, top, 0.5f, HALF_TEXEL, HALF_TEXEL},
        {right, top, 0.5f, u1, HALF_TEXEL},
        {10, 20, 0.5f, HALF_TEXEL, v1},
        {right, 20, 0.5f, u1, v1},
    };
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(page.vertices[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(page.vertices[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(page.vertices[i].z, expected[i].z) << i;
        EXPECT_FLOAT_EQ(page.vertices[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(page.vertices[i].v, expected[i].v) << i;
    }
    EXPECT_EQ(page.info.materialFlags & 0x3E0, 0x3E0u);
    // The glyph texture modulated by the model's colour, blended by its alpha.
    EXPECT_EQ(page.stage.colorOp, GR_TEXOP_MODULATE);
    EXPECT_EQ(page.stage.texLayer, 0);
    EXPECT_EQ(page.terminator.colorOp, GR_TEXOP_BLEND_ALPHA);
    EXPECT_GT(page.textureId, 0);
}

// Text models take their rectangles from the same sheet, below one another,
// and give them back when they go.
TEST_F(FontModel, ModelsShareGlyphSheets) {
    const float origin[3] = {0, 0, 0};
    const std::vector<Page> first = Pages(Build(L"Hi", origin));
    const std::vector<Page> second = Pages(Build(L"Hi", origin));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(IFontPagePoolSheets(), 1u);
    EXPECT_EQ(first[0].textureId, second[0].textureId);
    // Same page, another rectangle of the sheet.
    const float du = second[0].vertices[0].u - first[0].vertices[0].u;
    const float dv = second[0].vertices[0].v - first[0].vertices[0].v;
    EXPECT_TRUE(du != 0 || dv != 0);
    EXPECT_FLOAT_EQ(second[0].vertices[3].u - second[0].vertices[0].u,
                    first[0].vertices[3].u - first[0].vertices[0].u);
}

// A line of 300 pixel columns: two bands of one 256 x 64 page (bands 32 rows
// high), the second quad starting where the first ends.
TEST_F(FontModel, TwoBandsOnOnePage) {
    std::wstring text;
    while (Width(text.c_str()) < 300)
        text += L'W';
    const unsigned W = Width(text.c_str());
    ASSERT_GT(W, 255u);
    ASSERT_LT(W, 510u);
    const float origin[3] = {0, 0, 0};
    const std::vector<Page> pages = Pages(Build(text.c_str(), origin));
    ASSERT_EQ(pages.size(), 1u);
    const Page& page = pages[0];
    ASSERT_EQ(page.vertices.size(), 8u);
    EXPECT_EQ(page.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    // Band 0: columns -1 .. 254, 256 wide; band 1 from 254 on.
    EXPECT_FLOAT_EQ(page.vertices[1].x, 255);
    EXPECT_FLOAT_EQ(page.vertices[4].x, 255);
    EXPECT_FLOAT_EQ(page.vertices[0].u, HALF_TEXEL);
    EXPECT_FLOAT_EQ(page.vertices[1].u, 1 - HALF_TEXEL);
    EXPECT_FLOAT_EQ(page.vertices[2].v, 21.0f / 256 + HALF_TEXEL);
    // The second band sits 32 rows down the page.
    EXPECT_FLOAT_EQ(page.vertices[4].v, 32.0f / 256 + HALF_TEXEL);
    EXPECT_FLOAT_EQ(page.vertices[5].u, (float)(W + 1 - 254) / 256 - HALF_TEXEL);
    EXPECT_FLOAT_EQ(page.vertices[7].x, (float)(W + 1));
}

// Nothing visible still gives one band of 4 x 4: a quad without height.
TEST_F(FontModel, EmptyTextKeepsOneFlatQuad) {
    const float origin[3] = {0, 0, 0};
    const std::vector<Page> pages = Pages(Build(L"", origin));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].vertices.size(), 4u);
    EXPECT_EQ(pages[0].vertices[0].y, pages[0].vertices[2].y);
}

// The rectangles go back to the sheet with the last model that holds them;
// a clone holds them too.
TEST_F(FontModel, RectanglesLiveWithTheirModels) {
    const float origin[3] = {0, 0, 0};
    const HGrModel first = Build(L"Hi", origin);
    auto corner = [](const Page& page) { return std::make_pair(page.vertices[0].u, page.vertices[0].v); };
    const auto firstCorner = corner(Pages(first)[0]);
    const HGrModel clone = GrModelClone(first);
    GrModelClose(first);
    m_models.erase(m_models.begin());
    EXPECT_NE(corner(Pages(Build(L"Hi", origin))[0]), firstCorner);  // the clone holds the first rectangle
    GrModelClose(clone);
    EXPECT_EQ(corner(Pages(Build(L"Hi", origin))[0]), firstCorner);
}

// The glyph sheets go with the last font; a text model still drawing keeps
// its own sheet alive until it goes too.
TEST(FontPagePool, SheetsGoWithTheLastFont) {
    const HGrFont font = GrFontCreateBuiltin();
    const float origin[3] = {0, 0, 0};
    const HGrModel model = GrFontBuildModel(font, L"Hi", 2, 21, origin, MODEL_NO_CLIP, 0xFFFFFFFF, 0);
    EXPECT_EQ(IFontPagePoolSheets(), 1u);
    HandleClose(HandleToRec(font));
    EXPECT_EQ(IFontPagePoolSheets(), 0u);
    EXPECT_EQ(IGrModelFromHandle(model)->m_submodel.Count(), 1u);
    GrModelClose(model);
    FontRampPurge(true);
}
