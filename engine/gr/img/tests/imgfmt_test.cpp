/*
 * Checks the pixel-format table, the lookup from channel masks back to a format, the conversion of
 * single colour values, and the rounding tables of imgprec. The table tests walk the values from 0
 * to GR_FORMATS - 1 and compare what separate queries say about the same format, so a disagreement
 * between them shows without a second copy of the table. GR_FORMATS itself serves twice: as the
 * mask lookups' answer for no match, and as an out-of-range argument in the death test.
 * Conversions are held to fixed answers first, then nine narrow formats are run through ARGB 8888
 * and back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgprec.h"

namespace {

// The table is checked by what must hold of it, not by a copy of it.

TEST(ImgFmt, NamesAreDistinct) {
    for (unsigned i = 0; i < GR_FORMATS; ++i) {
        ASSERT_TRUE(ImgFmtGetName((EGrFormat)i) && *ImgFmtGetName((EGrFormat)i)) << i;
        // Comparing with the lower formats only visits each pair once and never compares a name
        // with itself.
        for (unsigned j = 0; j < i; ++j)
            EXPECT_STRNE(ImgFmtGetName((EGrFormat)i), ImgFmtGetName((EGrFormat)j)) << i << " " << j;
    }
    EXPECT_STREQ(ImgFmtGetName(GR_FORMAT_ARGB8888), L"ARGB 8888");
    EXPECT_STREQ(ImgFmtGetName(GR_FORMAT_DXTN), L"DXTN");
}

// Compressed formats, and only they, have 4x4 blocks of 8 or 16 bytes; a
// pixel of every other format is a whole number of bytes.
TEST(ImgFmt, BlocksAndBitCounts) {
    unsigned compressed = 0;
    for (unsigned i = 0; i < GR_FORMATS; ++i) {
        SCOPED_TRACE(i);
        const EGrFormat format = (EGrFormat)i;
        const bool blocks = ImgFmtClassify(format) & IMG_FMT_COMPRESSED;
        ImgBlockDims dims;
        EXPECT_EQ(ImgFmtGetBlockDims(&dims, format), &dims);
        EXPECT_EQ(dims.x, blocks ? 4u : 1u);
        EXPECT_EQ(dims.y, blocks ? 4u : 1u);
        // Bits per pixel times pixels per block gives the block's bytes: 4 * 4 * 4 / 8 = 8 for
        // DXT1. An uncompressed block is one pixel, so the division would turn a 12-bit format
        // into 1 byte unnoticed; the remainder check below catches that.
        const unsigned blockBytes = ImgFmtGetBitCount(format) * dims.x * dims.y / 8;
        if (blocks) {
            ++compressed;
            EXPECT_TRUE(blockBytes == 8 || blockBytes == 16);
        } else {
            EXPECT_EQ(ImgFmtGetBitCount(format) % 8, 0u);
            EXPECT_GE(blockBytes, 1u);
        }
    }
    // The total catches a format whose compressed flag and block size change together, which the
    // checks inside the loop could accept.
    EXPECT_EQ(compressed, 8u);  // DXT1 ... DXTN
    // A DXT1 level of 1x1 pixels still occupies a whole 8-byte block.
    EXPECT_EQ(ImgFmtGetBitCount(GR_FORMAT_DXT1) * 16 / 8, 8u);
    EXPECT_EQ(ImgFmtGetBitCount(GR_FORMAT_DXTA) * 16 / 8, 8u);
}

// Every packed format's masks find it again: among formats of its width
// exactly, among all the lowest format with the same masks (XRGB 8888 for
// RGB 888). Masks lie inside the pixel and do not overlap (but for AL 8,
// whose one byte is both), and they agree with the flags.
TEST(ImgFmt, MasksRoundTripAndAgreeWithFlags) {
    unsigned packed = 0;
    for (unsigned i = 0; i < GR_FORMATS; ++i) {
        SCOPED_TRACE(i);
        const EGrFormat format = (EGrFormat)i;
        const unsigned flags = ImgFmtClassify(format);
        unsigned masks[IMG_CHANNELS];
        EXPECT_EQ(ImgFmtGetMasks(masks, format), masks);
        const unsigned luminance = flags & IMG_FMT_PACKED_LUMINANCE ? 1 : 0;
        if (!(flags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE))) {
            // These formats must be found under neither luminance setting, or their masks could be
            // mistaken for those of a packed format.
            EXPECT_EQ(ImgFmtFromMasksAndBits(masks, 0, ImgFmtGetBitCount(format)), GR_FORMATS);
            EXPECT_EQ(ImgFmtFromMasksAndBits(masks, 1, ImgFmtGetBitCount(format)), GR_FORMATS);
            continue;
        }
        ++packed;
        // The width is what separates RGB 888 from XRGB 8888, whose masks are equal; with it the
        // lookup must return the very format it started from.
        EXPECT_EQ(ImgFmtFromMasksAndBits(masks, luminance, ImgFmtGetBitCount(format)), format);
        const EGrFormat lowest = ImgFmtFromMasks(masks, luminance);
        EXPECT_LE(lowest, format);
        unsigned lowestMasks[IMG_CHANNELS];
        ImgFmtGetMasks(lowestMasks, lowest);
        EXPECT_EQ(memcmp(lowestMasks, masks, sizeof(masks)), 0);

        const unsigned bits = ImgFmtGetBitCount(format);
        unsigned all = 0;
        for (unsigned c = 0; c < IMG_CHANNELS; ++c) {
            // Two shifts stand for one shift by the whole width, which is undefined in C++ for a
            // 32-bit value when bits is 32. Anything left over lies above the pixel: for a 16-bit
            // format, mask 0x10000 >> 15 >> 1 leaves 1.
            EXPECT_EQ(masks[c] >> (bits - 1) >> 1, 0u) << "channel " << c;
            if (format != GR_FORMAT_AL8) {
                EXPECT_EQ(all & masks[c], 0u) << "channel " << c;
            }
            all |= masks[c];
        }
        EXPECT_EQ(!!(flags & IMG_FMT_ALPHA), masks[IMG_CHANNEL_A] != 0);
        // Colour needs all three masks. Luminance formats keep their single mask in the red slot,
        // so testing red alone would count L 8 as a colour format.
        EXPECT_EQ(!!(flags & IMG_FMT_COLOR),
                  masks[IMG_CHANNEL_R] && masks[IMG_CHANNEL_G] && masks[IMG_CHANNEL_B]);
        EXPECT_EQ(!!(flags & IMG_FMT_LUMINANCE), !!luminance);
        if (flags & IMG_FMT_ONE_BIT_ALPHA) {
            EXPECT_EQ(__builtin_popcount(masks[IMG_CHANNEL_A]), 1);
        }
        if (flags & IMG_FMT_MULTI_BIT_ALPHA) {
            EXPECT_GE(__builtin_popcount(masks[IMG_CHANNEL_A]), 4);
        }
    }
    // The same twelve formats all appear in ConvertColorKnownAnswers; a new packed format changes
    // this count and needs cases there too.
    EXPECT_EQ(packed, 12u);
    // A width that no format with these masks has.
    const unsigned rgb[IMG_CHANNELS] = {0xff, 0xff00, 0xff0000, 0};
    EXPECT_EQ(ImgFmtFromMasksAndBits(rgb, 0, 24), GR_FORMAT_RGB888);
    EXPECT_EQ(ImgFmtFromMasksAndBits(rgb, 0, 32), GR_FORMAT_XRGB8888);
    // Widths have to match exactly, and 0 is not a wildcard: a caller that does not know the width
    // has to use ImgFmtFromMasks.
    EXPECT_EQ(ImgFmtFromMasksAndBits(rgb, 0, 16), GR_FORMATS);
    EXPECT_EQ(ImgFmtFromMasksAndBits(rgb, 0, 0), GR_FORMATS);
}

TEST(ImgFmt, FlagInvariants) {
    for (unsigned i = 0; i < GR_FORMATS; ++i) {
        const EGrFormat format = (EGrFormat)i;
        const unsigned flags = ImgFmtClassify(format);
        SCOPED_TRACE(i);
        if (flags & IMG_FMT_ALPHA) {
            // With alpha present, exactly one of the two alpha flags is set: the negation on the
            // left makes both set, or neither set, a failure. This also covers formats that have
            // no masks to count bits in.
            EXPECT_EQ(!(flags & IMG_FMT_ONE_BIT_ALPHA), !!(flags & IMG_FMT_MULTI_BIT_ALPHA));
            EXPECT_EQ(ImgFmtGetAlphaBits(format) == 1, !!(flags & IMG_FMT_ONE_BIT_ALPHA));
        } else {
            EXPECT_FALSE(flags & (IMG_FMT_ONE_BIT_ALPHA | IMG_FMT_MULTI_BIT_ALPHA));
        }
        // At most one way of storing pixels.
        const unsigned storage = flags & (IMG_FMT_COMPRESSED | IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE |
                                          IMG_FMT_PALETTED);
        EXPECT_LE(__builtin_popcount(storage), 1);
    }
    EXPECT_FALSE(ImgFmtClassify(GR_FORMAT_R32F) &
                 (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE | IMG_FMT_COMPRESSED));
    EXPECT_EQ(ImgFmtClassify(GR_FORMAT_DXTN) & IMG_FMT_RED_IN_ALPHA, IMG_FMT_RED_IN_ALPHA);
    EXPECT_EQ(ImgFmtClassify(GR_FORMAT_VU88) & IMG_FMT_SIGNED, IMG_FMT_SIGNED);
}

// Masks are listed blue, green, red, alpha, with luminance in the red slot. The luminance argument
// has to agree with the kind of format as well as the masks, so equal masks can match under one
// setting and give GR_FORMATS under the other.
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
    // Colour to luminance averages the channels: 0xff0000ff has only blue, and 255 / 3 = 85.
    // Colour that the source lacks becomes white, as for A 8. One-bit alpha switches on between
    // 0x7f and 0x80. AL 8 spreads its single byte over alpha and all three colours.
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
        // Number of raw pixel values to try, starting at 0: 0x10000 for 16-bit formats, 0x100 for
        // 8-bit ones.
        unsigned values;
        // Bits expected to survive the trip. RGB 555 loses its unused bit 15, so 0xffff comes back
        // as 0x7fff.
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
                // One failure per format is enough; a broken conversion could otherwise report
                // 65536 of them.
                break;
            }
        }
    }
}

TEST(ImgPrec, Formulas) {
    ImgPrecInit();  // already ran at start-up; harmless again
    for (unsigned a = 0; a < 256; ++a) {
        // Narrowing rounds to nearest, and the subtracted term keeps the top in range: for 255,
        // (255 - 7 + 4) >> 3 = 31, while 259 >> 3 would be 32 and spill out of 5 bits. The 6-bit
        // and 4-bit rows work alike, giving 63 and 15.
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_5_8 + a], (a - a / 32 + 4) >> 3);
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_6_8 + a], (a - a / 64 + 2) >> 2);
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_4_8 + a], (a - a / 16 + 8) >> 4);
    }
    // Widening repeats the top bits at the bottom so that full scale stays full scale: 31 gives
    // 248 | 7 = 255. For 4 bits, 17 * a is the same as (a << 4) | a.
    for (unsigned a = 0; a < 32; ++a)
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_5 + a], (a << 3) | (a >> 2));
    for (unsigned a = 0; a < 16; ++a)
        EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_4 + a], 17 * a);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_6 + 63], 255u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_6_5 + 31], 63u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_4_6 + 63], 15u);
    // Shows rounding rather than truncation, since 1 >> 1 would be 0.
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_5_6 + 1], 1u);
}

// Each call runs in a child process that must exit with code 1 and print text matching the
// pattern. The dots after s_flags and the format names stand for the square brackets of the failed
// condition. Conversion takes packed formats only, at either end: DXT1 is refused as destination,
// P 8 as source.
TEST(ImgFmtDeath, Preconditions) {
    EXPECT_EXIT(ImgFmtClassify(GR_FORMATS), testing::ExitedWithCode(1), "format < GR_FORMATS");
    EXPECT_EXIT(ImgFmtConvertColor(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0), testing::ExitedWithCode(1),
                "s_flags.destFormat. & \\(IMG_FMT_PACKED_COLOR");
    EXPECT_EXIT(ImgFmtConvertColor(GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0), testing::ExitedWithCode(1),
                "s_flags.sourceFormat. & \\(IMG_FMT_PACKED_COLOR");
}

}  // namespace
