#include <gtest/gtest.h>

#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgprec.h"

namespace {

struct FmtRow {
    EGrFormat format;
    const wchar_t* name;
    unsigned flags;
    unsigned bits;
    unsigned alphaBits;
    unsigned masks[IMG_CHANNELS];
};

const FmtRow kRows[] = {
    {GR_FORMAT_ARGB8888, L"ARGB 8888", 0xb2, 32, 8, {0xff, 0xff00, 0xff0000, 0xff000000}},
    {GR_FORMAT_XRGB8888, L"XRGB 8888", 0x12, 32, 8, {0xff, 0xff00, 0xff0000, 0}},
    {GR_FORMAT_ARGB4444, L"ARGB 4444", 0xb2, 16, 4, {0xf, 0xf0, 0xf00, 0xf000}},
    {GR_FORMAT_ARGB1555, L"ARGB 1555", 0x72, 16, 1, {0x1f, 0x3e0, 0x7c00, 0x8000}},
    {GR_FORMAT_RGB888, L"RGB 888", 0x12, 24, 0, {0xff, 0xff00, 0xff0000, 0}},
    {GR_FORMAT_RGB565, L"RGB 565", 0x12, 16, 0, {0x1f, 0x7e0, 0xf800, 0}},
    {GR_FORMAT_RGB555, L"RGB 555", 0x12, 16, 0, {0x1f, 0x3e0, 0x7c00, 0}},
    {GR_FORMAT_R32F, L"R 32F", 0x100, 32, 0, {0, 0, 0, 0}},
    {GR_FORMAT_AL88, L"AL 88", 0x1a4, 16, 8, {0, 0, 0xff, 0xff00}},
    {GR_FORMAT_AL44, L"AL 44", 0x1a4, 8, 4, {0, 0, 0xf, 0xf0}},
    {GR_FORMAT_AL8, L"AL 8", 0x1a4, 8, 8, {0, 0, 0xff, 0xff}},
    {GR_FORMAT_L8, L"L 8", 0x104, 8, 0, {0, 0, 0xff, 0}},
    {GR_FORMAT_A8, L"A 8", 0xa2, 8, 8, {0, 0, 0, 0xff}},
    {GR_FORMAT_P8, L"P 8", 0x78, 8, 1, {0, 0, 0, 0}},
    {GR_FORMAT_VU88, L"VU 88", 0x400, 16, 0, {0, 0xff00, 0xff, 0}},
    {GR_FORMAT_DXT1, L"DXT1", 0x71, 4, 1, {0, 0, 0, 0}},
    {GR_FORMAT_DXT2, L"DXT2", 0xb1, 8, 4, {0, 0, 0, 0}},
    {GR_FORMAT_DXT3, L"DXT3", 0xb1, 8, 4, {0, 0, 0, 0}},
    {GR_FORMAT_DXT4, L"DXT4", 0xb1, 8, 4, {0, 0, 0, 0}},
    {GR_FORMAT_DXT5, L"DXT5", 0xb1, 8, 4, {0, 0, 0, 0}},
    {GR_FORMAT_DXTA, L"DXTA", 0xa1, 4, 4, {0, 0, 0, 0}},
    {GR_FORMAT_DXTL, L"DXTL", 0x11, 8, 0, {0, 0, 0, 0}},
    {GR_FORMAT_DXTN, L"DXTN", 0x201, 8, 0, {0, 0, 0, 0}},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == GR_FORMATS);

TEST(ImgFmt, DescriptionTable) {
    for (unsigned i = 0; i < GR_FORMATS; ++i) {
        const FmtRow& row = kRows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(row.format, (EGrFormat)i);
        EXPECT_STREQ(ImgFmtGetName(row.format), row.name);
        EXPECT_EQ(ImgFmtClassify(row.format), row.flags);
        EXPECT_EQ(ImgFmtGetBitCount(row.format), row.bits);
        EXPECT_EQ(ImgFmtGetAlphaBits(row.format), row.alphaBits);
        unsigned masks[IMG_CHANNELS];
        EXPECT_EQ(ImgFmtGetMasks(masks, row.format), masks);
        for (unsigned c = 0; c < IMG_CHANNELS; ++c)
            EXPECT_EQ(masks[c], row.masks[c]) << "channel " << c;
        ImgBlockDims dims;
        EXPECT_EQ(ImgFmtGetBlockDims(&dims, row.format), &dims);
        unsigned block = (row.flags & IMG_FMT_COMPRESSED) ? 4 : 1;
        EXPECT_EQ(dims.x, block);
        EXPECT_EQ(dims.y, block);
    }
}

TEST(ImgFmt, FlagInvariants) {
    for (unsigned i = 0; i < GR_FORMATS; ++i) {
        unsigned flags = ImgFmtClassify((EGrFormat)i);
        SCOPED_TRACE(i);
        if (flags & IMG_FMT_ALPHA) {
            EXPECT_EQ(!(flags & IMG_FMT_ONE_BIT_ALPHA), !!(flags & IMG_FMT_MULTI_BIT_ALPHA));
        } else {
            EXPECT_FALSE(flags & (IMG_FMT_ONE_BIT_ALPHA | IMG_FMT_MULTI_BIT_ALPHA));
        }
        // A DXT1 level of 1x1 pixels still occupies a whole block.
        if (flags & IMG_FMT_COMPRESSED) {
            EXPECT_EQ(ImgFmtGetBitCount((EGrFormat)i) * 16 / 8, i == GR_FORMAT_DXT1 || i == GR_FORMAT_DXTA ? 8u : 16u);
        }
    }
    EXPECT_FALSE(ImgFmtClassify(GR_FORMAT_R32F) & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE | IMG_FMT_COMPRESSED));
}

TEST(ImgFmt, FromMasks) {
    struct Case {
        unsigned masks[IMG_CHANNELS];
        unsigned luminance;
        EGrFormat expect;
    };
    const Case cases[] = {
        {{0xff, 0xff00, 0xff0000, 0}, 0, GR_FORMAT_XRGB8888},  // the lower of XRGB 8888 and RGB 888
        {{0xff, 0xff00, 0xff0000, 0xff000000}, 0, GR_FORMAT_ARGB8888},
        {{0x1f, 0x7e0, 0xf800, 0}, 0, GR_FORMAT_RGB565},
        {{0x1f, 0x3e0, 0x7c00, 0x8000}, 0, GR_FORMAT_ARGB1555},
        {{0, 0, 0xff, 0xff}, 1, GR_FORMAT_AL8},
        {{0, 0, 0xff, 0xff00}, 1, GR_FORMAT_AL88},
        {{0, 0, 0xff, 0}, 1, GR_FORMAT_L8},
        {{0, 0, 0, 0xff}, 0, GR_FORMAT_A8},
        {{0, 0, 0, 0xff}, 1, GR_FORMATS},      // A 8 is not a luminance format
        {{0, 0, 0xff, 0xff00}, 0, GR_FORMATS}, // AL 88 is not a colour format
        {{0, 0, 0, 0}, 0, GR_FORMATS},         // VU 88 and R 32F are never candidates
        {{0, 0, 0, 0}, 1, GR_FORMATS},
        {{0, 0xff00, 0xff, 0}, 0, GR_FORMATS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImgFmtFromMasks(c.masks, c.luminance), c.expect) << c.masks[0] << " " << c.masks[3];
}

TEST(ImgFmt, ConvertColorKnownAnswers) {
    struct Case {
        EGrFormat dest, source;
        unsigned value, expect;
    };
    const Case cases[] = {
        {GR_FORMAT_ARGB8888, GR_FORMAT_A8, 0x80, 0x80ffffff},
        {GR_FORMAT_ARGB8888, GR_FORMAT_L8, 0x40, 0xff404040},
        {GR_FORMAT_L8, GR_FORMAT_ARGB8888, 0xff0000ff, 85},
        {GR_FORMAT_ARGB8888, GR_FORMAT_AL8, 0x40, 0x40404040},
        {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0x7fffffff, 0x7fff},
        {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0x80ffffff, 0xffff},
        {GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0xf800, 0xffff0000},
        {GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0x0410, 0xff008284},  // g 32 -> 130, b 16 -> 132
        {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB4444, 0x1234, 0x11223344},
        {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888, 0x11223344, 0x1234},
        {GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0x00808080, 0x8410},
        {GR_FORMAT_ARGB8888, GR_FORMAT_RGB555, 0xffff, 0xffffffff},  // bit 15 ignored
        {GR_FORMAT_AL44, GR_FORMAT_AL88, 0x8040, 0x84},
        {GR_FORMAT_AL88, GR_FORMAT_XRGB8888, 0x12ffffff, 0xffff},  // missing alpha is opaque
        {GR_FORMAT_RGB888, GR_FORMAT_A8, 0x00, 0xffffff},
        {GR_FORMAT_A8, GR_FORMAT_RGB565, 0x1234, 0xff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImgFmtConvertColor(c.dest, c.source, c.value), c.expect)
            << c.dest << " <- " << c.source << " " << std::hex << c.value;
}

// Widening then narrowing again gives back every value of the narrow formats.
TEST(ImgFmt, ConvertColorRoundTrip) {
    struct Case {
        EGrFormat format;
        unsigned values;
        unsigned keep;
    };
    const Case cases[] = {
        {GR_FORMAT_ARGB4444, 0x10000, 0xffff}, {GR_FORMAT_ARGB1555, 0x10000, 0xffff},
        {GR_FORMAT_RGB565, 0x10000, 0xffff},   {GR_FORMAT_RGB555, 0x10000, 0x7fff},
        {GR_FORMAT_AL88, 0x10000, 0xffff},     {GR_FORMAT_AL44, 0x100, 0xff},
        {GR_FORMAT_AL8, 0x100, 0xff},          {GR_FORMAT_L8, 0x100, 0xff},
        {GR_FORMAT_A8, 0x100, 0xff},
    };
    for (const Case& c : cases) {
        for (unsigned v = 0; v < c.values; ++v) {
            unsigned wide = ImgFmtConvertColor(GR_FORMAT_ARGB8888, c.format, v);
            unsigned back = ImgFmtConvertColor(c.format, GR_FORMAT_ARGB8888, wide);
            if (back != (v & c.keep)) {
                ADD_FAILURE() << "format " << c.format << " value " << v << " gives " << back;
                break;
            }
        }
    }
}

TEST(ImgPrec, Formulas) {
    ImgPrecInit();  // already ran at start-up; harmless again
    for (unsigned a = 0; a < 256; ++a) {
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_5_8 + a], (a - a / 32 + 4) >> 3);
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_6_8 + a], (a - a / 64 + 2) >> 2);
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_4_8 + a], (a - a / 16 + 8) >> 4);
    }
    for (unsigned a = 0; a < 32; ++a)
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_5 + a], (a << 3) | (a >> 2));
    for (unsigned a = 0; a < 16; ++a)
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_4 + a], 17 * a);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_6 + 63], 255u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_6_5 + 31], 63u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_4_6 + 63], 15u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_5_6 + 1], 1u);
}

TEST(ImgFmtDeath, Preconditions) {
    EXPECT_EXIT(ImgFmtClassify(GR_FORMATS), testing::ExitedWithCode(1), "format < GR_FORMATS");
    EXPECT_EXIT(ImgFmtConvertColor(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0), testing::ExitedWithCode(1),
                "s_flags.destFormat. & \\(IMG_FMT_PACKED_COLOR");
    EXPECT_EXIT(ImgFmtConvertColor(GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0), testing::ExitedWithCode(1),
                "s_flags.sourceFormat. & \\(IMG_FMT_PACKED_COLOR");
}

}  // namespace
