// Text bands, glyph pages, text geometry and text rendered into pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/fnt/fntband.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntfonti.h"
#include "engine/gr/fnt/fntgeo.h"
#include "engine/gr/fnt/fntrle.h"
#include "engine/gr/fnt/fnttext.h"

namespace {

const float NO_CLIP[4] = {-1e6f, -1e6f, 1e6f, 1e6f};

// A line of W x H pixels at one world unit a pixel.
CFontBandSet Line(uint32_t W, uint32_t H, const float clip[4] = NO_CLIP, float x = 0, float y = 0) {
    CFontBandSet bands;
    bands.Setup((float)H, x, y, clip, W, H);
    return bands;
}

std::vector<FontBand> AllBands(const CFontBandSet& bands) {
    std::vector<FontBand> out;
    FontBand band;
    for (unsigned i = 0; bands.Band(i, &band); ++i)
        out.push_back(band);
    return out;
}

class FontTextRender : public ::testing::Test {
protected:
    void SetUp() override { m_font = GrFontCreateBuiltin(); }
    void TearDown() override {
        HandleClose(HandleToRec(m_font));
    }
    FontText Render(const wchar_t* text, unsigned flags = 0, const float clip[4] = NO_CLIP) {
        FontText out;
        const float origin[3] = {0, 0, 0};
        FontRenderText(m_font, text, (unsigned)wcslen(text), 21, origin, clip, 0xFFFFFFFF, flags, &out);
        return out;
    }
    float Measure(const std::wstring& text) {
        float width = 0;
        GrFontMeasureText(m_font, text.c_str(), (unsigned)text.size(), 1e12f, 21, 0, nullptr, &width);
        return width;
    }
    HGrFont m_font = nullptr;
};

}  // namespace

TEST(FontBands, WidthsAndCounts) {
    std::vector<FontBand> b = AllBands(Line(255, 21));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].width, 256u);
    EXPECT_EQ(b[0].clip.x0, -1);
    EXPECT_EQ(b[0].clip.x1, 255);
    EXPECT_EQ(b[1].width, 4u);
    EXPECT_EQ(b[1].clip.x0, 254);  // the border column shared with band 0
    EXPECT_EQ(Line(255, 21).Pages().bands, 2u);

    b = AllBands(Line(253, 21));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].width, 256u);
    EXPECT_EQ(Line(253, 21).Dims().y, 32u);

    b = AllBands(Line(600, 21));
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1].clip.x0, 254);
    EXPECT_EQ(b[2].clip.x0, 509);
    EXPECT_EQ(b[2].width, 128u);  // 600 - 510 + 2 = 92
    EXPECT_EQ(Line(600, 21).Pages().bands, 3u);
}

TEST(FontBands, ClippedAway) {
    const float clip[4] = {1000, 1000, 2000, 2000};
    const CFontBandSet bands = Line(100, 21, clip);
    EXPECT_EQ(bands.Dims().x, 4u);
    EXPECT_EQ(bands.Dims().y, 4u);
    const std::vector<FontBand> b = AllBands(bands);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].clip.y0, b[0].clip.y1);  // no visible rows
}

TEST(FontBands, ClipInPixels) {
    // 100 x 20 pixels drawn 200 x 40 units at (10, 10); the clip cuts 20 units at each side.
    const float clip[4] = {30, 20, 190, 40};
    CFontBandSet bands;
    bands.Setup(40, 10, 10, clip, 100, 20);
    EXPECT_EQ(bands.Visible().x0, 10);
    EXPECT_EQ(bands.Visible().x1, 90);
    EXPECT_EQ(bands.Visible().y0, 5);
    EXPECT_EQ(bands.Visible().y1, 15);
    EXPECT_EQ(bands.Dims().x, 128u);  // 82
    EXPECT_EQ(bands.Dims().y, 16u);   // 11
}

TEST(FontBands, PagesAndSlots) {
    // 32-row bands: 8 a page, the ninth starts the second page.
    const CFontBandSet tall = Line(255 * 9, 30);
    ASSERT_EQ(tall.Dims().y, 32u);
    Coord2u pos;
    EXPECT_EQ(tall.Slot(7, &pos), 0u);
    EXPECT_EQ(pos.y, 224u);
    EXPECT_EQ(tall.Slot(8, &pos), 1u);
    EXPECT_EQ(pos.y, 0u);
    FontPageLayout layout = tall.Pages();
    EXPECT_EQ(layout.bands, 10u);
    EXPECT_EQ(layout.pages, 2u);
    EXPECT_EQ(layout.full.x, 256u);
    EXPECT_EQ(layout.full.y, 256u);
    EXPECT_EQ(layout.last.x, 256u);
    EXPECT_EQ(layout.last.y, 64u);

    // One short band: as wide as the band, never more than 8 times wider than high.
    layout = Line(100, 4).Pages();
    EXPECT_EQ(layout.pages, 1u);
    EXPECT_EQ(layout.last.x, 128u);
    EXPECT_EQ(layout.last.y, 16u);
    layout = Line(10, 21).Pages();
    EXPECT_EQ(layout.last.x, 32u);
    EXPECT_EQ(layout.last.y, 32u);
}

TEST(FontGeometry, QuadsAndPages) {
    const CFontBandSet bands = Line(300, 16);  // two bands of 256 and 64, 32 rows: both on one page
    const float origin[3] = {5, 7, 0.5f};
    TArray<FontVertex> v;
    TArray<uint16_t> idx;
    TArray<uint32_t> offsets;
    FontGeoBuild(32, origin, NO_CLIP, 16, bands, 2, &v, &idx, &offsets);
    ASSERT_EQ(v.Count(), 8u);
    ASSERT_EQ(offsets.Count(), 2u);
    EXPECT_EQ(offsets[0], 0u);
    EXPECT_EQ(offsets[1], 8u);
    const Coord2u page = bands.Pages().last;
    EXPECT_EQ(page.x, 256u);
    EXPECT_EQ(page.y, 64u);
    // Band 0: columns -1..254 (256 wide), rows 0..16, twice the pixel size.
    EXPECT_FLOAT_EQ(v[0].x, 5);
    EXPECT_FLOAT_EQ(v[0].y, 7 + 32);
    EXPECT_FLOAT_EQ(v[1].x, 5 + 2 * 255);
    EXPECT_FLOAT_EQ(v[1].u, 256.0f / 256);
    EXPECT_FLOAT_EQ(v[2].v, 16.0f / 64);
    EXPECT_FLOAT_EQ(v[3].z, 0.5f);
    // Band 1 starts where band 0 ends, in the second slot of the page.
    EXPECT_FLOAT_EQ(v[4].x, v[1].x);
    EXPECT_FLOAT_EQ(v[4].v, 32.0f / 64);
    EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
}

TEST_F(FontTextRender, GlyphPixelsThroughTheRamp) {
    const FontText text = Render(L"l");
    ASSERT_EQ(text.pages.Count(), 1u);
    CGrFont* font = IGrFontFromHandle(m_font);
    FontGlyph glyph;
    ASSERT_TRUE(font->Lookup('l', &glyph));
    const uint32_t* ramp = FontRampLookup(GR_FORMAT_ARGB4444, 0xFFFFFFFF, font->m_levels);
    CFontRleDecoder decoder;
    ASSERT_TRUE(decoder.Begin(glyph.record, glyph.term));
    const FontTextPage& page = text.pages[0];
    unsigned ink = 0;
    // The band is as wide as the line and its border, the page may be wider.
    const unsigned bandWidth = FontBandSize((unsigned)Measure(L"l") + 2);
    std::vector<uint16_t> expected(page.pixels.Count(), 0);
    for (unsigned y = 0; y < 32; ++y) {
        for (unsigned x = 0; x < bandWidth; ++x)
            expected[y * page.size.x + x] = (uint16_t)ramp[0];
    }
    for (unsigned r = 0; r < decoder.Height(); ++r) {
        for (unsigned k = 0; k < decoder.Width(); ++k) {
            uint8_t c;
            ASSERT_TRUE(decoder.ReadPixel(&c));
            expected[(decoder.YOffset() + r) * page.size.x + k + 1] = (uint16_t)ramp[c];
            ink += c != 0;
        }
    }
    EXPECT_GT(ink, 5u);
    EXPECT_EQ(std::vector<uint16_t>(page.pixels.begin(), page.pixels.end()), expected);
    EXPECT_EQ(text.vertices.Count(), 4u);
    FontRampPurge(true);
}

TEST_F(FontTextRender, UnderlineAndStrike) {
    const FontText text = Render(L"ab", GR_FONT_UNDERLINE | GR_FONT_STRIKE);
    const FontTextPage& page = text.pages[0];
    auto alpha = [&](unsigned x, unsigned y) { return page.pixels[y * page.size.x + x] >> 12; };
    const unsigned width = (unsigned)Measure(L"ab");
    EXPECT_EQ(alpha(0, 20), 15u);
    EXPECT_EQ(alpha(width, 20), 15u);
    EXPECT_EQ(alpha(0, 10), 15u);
    EXPECT_EQ(alpha(0, 19), 0u);

    const FontText marked = Render(L"_l", GR_FONT_MNEMONIC);
    const FontTextPage& mp = marked.pages[0];
    CGrFont* font = IGrFontFromHandle(m_font);
    FontGlyph glyph;
    ASSERT_TRUE(font->Lookup('l', &glyph));
    CFontRleDecoder decoder;
    decoder.Begin(glyph.record, glyph.term);
    for (unsigned x = 0; x < mp.size.x; ++x) {
        const bool under = x >= 1 && x < 1 + decoder.Width();
        EXPECT_EQ(mp.pixels[20 * mp.size.x + x] >> 12, under ? 15u : 0u) << x;
    }
    // Two underscores: one drawn, nothing underlined.
    const FontText literal = Render(L"__", GR_FONT_MNEMONIC);
    const FontTextPage& lp = literal.pages[0];
    unsigned ink = 0, line = 0;
    for (unsigned y = 0; y < 21; ++y) {
        for (unsigned x = 0; x < lp.size.x; ++x)
            (y == 20 ? line : ink) += (lp.pixels[y * lp.size.x + x] >> 12) != 0;
    }
    EXPECT_GT(ink, 3u);
    EXPECT_EQ(line, 0u);
    FontRampPurge(true);
}

// A glyph across the end of a band is drawn in both, at the same line column:
// the border column of band 1 repeats the last column of band 0.
TEST_F(FontTextRender, GlyphsAcrossBands) {
    std::wstring line;
    while (Measure(line) < 300)
        line += L"WMW";
    const FontText text = Render(line.c_str());
    ASSERT_EQ(text.pages.Count(), 1u);
    const FontTextPage& page = text.pages[0];
    ASSERT_EQ(page.size.x, 256u);
    unsigned ink = 0;
    for (unsigned y = 0; y < 21; ++y) {
        const uint16_t last = page.pixels[y * 256 + 255];
        const uint16_t border = page.pixels[(32 + y) * 256 + 0];
        EXPECT_EQ(last, border) << y;
        ink += (last >> 12) != 0;
    }
    EXPECT_GT(ink, 0u);
    // The second band carries on with the glyphs after the border.
    unsigned later = 0;
    for (unsigned y = 0; y < 21; ++y) {
        for (unsigned x = 8; x < 32; ++x)
            later += (page.pixels[(32 + y) * 256 + x] >> 12) != 0;
    }
    EXPECT_GT(later, 20u);
    FontRampPurge(true);
}

TEST_F(FontTextRender, ClippedAwayDrawsNothing) {
    const float clip[4] = {1000, 1000, 2000, 2000};
    const FontText text = Render(L"Hello", 0, clip);
    ASSERT_EQ(text.pages.Count(), 1u);
    EXPECT_EQ(text.pages[0].size.x, 4u);
    EXPECT_EQ(text.pages[0].size.y, 4u);
    for (uint16_t pixel : text.pages[0].pixels)
        EXPECT_EQ(pixel >> 12, 0u);
    EXPECT_EQ(text.vertices.Count(), 4u);
    FontRampPurge(true);
}

TEST_F(FontTextRender, TextureCoordinatesInTheSheet) {
    FontText text = Render(L"Hi");
    ASSERT_EQ(text.pages.Count(), 1u);
    const Coord2u size = text.pages[0].size;
    const Coord2u origin(64, 128);
    FontTextMapToSheets(&text, &origin);
    const float half = 1.0f / 512;
    EXPECT_FLOAT_EQ(text.vertices[0].u, 64.0f / 256 + half);
    EXPECT_FLOAT_EQ(text.vertices[0].v, 128.0f / 256 + half);
    const FontVertex& right = text.vertices[3];
    EXPECT_FLOAT_EQ(right.u, (float)(64 + (unsigned)Measure(L"Hi") + 2) / 256 - half);
    EXPECT_FLOAT_EQ(right.v, (128.0f + 21) / 256 + half);
    EXPECT_LE(right.u, (64.0f + size.x) / 256);
    FontRampPurge(true);
}

// Text clipped from above: the underline lies on the last visible row of the
// band, counted from the band's own top row, not from the cell's.
TEST_F(FontTextRender, UnderlineBelowATopClip) {
    const float clip[4] = {-1e6f, -1e6f, 1e6f, 11};
    const FontText text = Render(L"ab", GR_FONT_UNDERLINE, clip);
    ASSERT_EQ(text.pages.Count(), 1u);
    const FontTextPage& page = text.pages[0];
    EXPECT_EQ(page.size.y, 16u);  // rows 10..20 of the cell
    const unsigned width = (unsigned)Measure(L"ab");
    for (unsigned x = 0; x <= width; ++x)
        EXPECT_EQ(page.pixels[10 * page.size.x + x] >> 12, 15u) << x;
    FontRampPurge(true);
}
