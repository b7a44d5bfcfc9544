/*
 * Runs the registered pixel routines on small buffers and compares their output with a slow
 * reference. The reference widens a raw pixel to ARGB 8888, blends there if asked, and narrows the
 * result to the destination format. Sample rows go through the routine found for a destination,
 * source and flags key, with one shared palette and inverse table on both sides of the comparison.
 * Literal answers back up the reference, and further tests cover pitches, the exact set of
 * registered keys and the exit on a missing one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gr/img/imgbltnode.h"
#include "engine/gr/img/imgpal.h"

namespace {

const EGrFormat ARGB = GR_FORMAT_ARGB8888;

// Whole bytes only, so it suits formats of 8 bits a pixel and up.
unsigned Bytes(EGrFormat f) { return ImgFmtGetBitCount(f) / 8; }

// The rules written out, independent of the tables the routines use.
unsigned Up(unsigned v, unsigned n) { return n == 4 ? v * 17 : (v << (8 - n)) | (v >> (2 * n - 8)); }
// Reduces 8 bits to n with rounding. Subtracting v >> n keeps the top value in range: for 255 and
// n = 4, 255 - 15 + 8 = 248 and 248 >> 4 = 15, while without it 263 >> 4 would give 16 and spill
// into the next field.
unsigned Dn(unsigned v, unsigned n) { return (v - (v >> n) + (1u << (7 - n))) >> (8 - n); }
unsigned Pack(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }
// The weights add up to 65793, not 65536, so that white survives the truncating shift: 255 * 65793
// = 0xFFFFFF, which shifts down to 255. Pure green gives 181 and pure blue 18.
unsigned Luma(unsigned c) { return (14443 * ((c >> 16) & 255) + 46649 * ((c >> 8) & 255) + 4701 * (c & 255)) >> 16; }

// The palette and inverse table hold scattered values rather than a real palette, so that reading
// a wrong entry is likely to show up as a wrong pixel. The two are not inverses of each other, and
// the tests do not need them to be.
struct Palettes {
    unsigned palette[256];
    std::vector<uint8_t> inverse = std::vector<uint8_t>(IMG_INVERSE_BYTES);
    Palettes() {
        for (unsigned i = 0; i < 256; ++i)
            palette[i] = i * 0x9E3779B9u;
        // These entries are indexed by the colour packed as RGB 565. The entry after them stands
        // for pixels with alpha below 128.
        for (unsigned i = 0; i < IMG_INVERSE_TRANSPARENT; ++i)
            inverse[i] = (uint8_t)(i * 7 + (i >> 8) * 3);
        inverse[IMG_INVERSE_TRANSPARENT] = 0x5A;
    }
};
// RunRow hands these tables to the routines and the reference reads the same ones, so both sides
// must keep using this object.
const Palettes s_pal;

// Widens one raw pixel value to ARGB 8888. Formats without alpha come out opaque, and v must have
// no bits above the format's width, since several cases do not mask the top field.
unsigned RefLoad(EGrFormat f, unsigned v) {
    switch (f) {
        case GR_FORMAT_ARGB8888: return v;
        case GR_FORMAT_XRGB8888: return v | 0xFF000000;
        case GR_FORMAT_ARGB4444: return Pack(Up(v >> 12, 4), Up(v >> 8 & 15, 4), Up(v >> 4 & 15, 4), Up(v & 15, 4));
        case GR_FORMAT_ARGB1555:
            return Pack(v >> 15 ? 255 : 0, Up(v >> 10 & 31, 5), Up(v >> 5 & 31, 5), Up(v & 31, 5));
        case GR_FORMAT_RGB888: return v | 0xFF000000;
        case GR_FORMAT_RGB565: return Pack(255, Up(v >> 11, 5), Up(v >> 5 & 63, 6), Up(v & 31, 5));
        case GR_FORMAT_RGB555: return Pack(255, Up(v >> 10 & 31, 5), Up(v >> 5 & 31, 5), Up(v & 31, 5));
        case GR_FORMAT_R32F: {
            float x;
            memcpy(&x, &v, 4);
            // Valid only for inputs that are not negative, as converting a negative float to
            // unsigned is undefined; Samples stays within 0 to 2. 0.5 gives 127.5 and so 127, and
            // 2.0 gives 510, whose low byte is 254.
            unsigned l = (unsigned)std::floor(255.0f * x) & 255;
            return Pack(255, l, l, l);
        }
        case GR_FORMAT_AL88: return Pack(v >> 8, v & 255, v & 255, v & 255);
        case GR_FORMAT_AL44: return Pack((v >> 4) * 17, (v & 15) * 17, (v & 15) * 17, (v & 15) * 17);
        case GR_FORMAT_AL8: return Pack(v, v, v, v);
        case GR_FORMAT_L8: return Pack(255, v, v, v);
        case GR_FORMAT_A8: return Pack(v, 255, 255, 255);
        case GR_FORMAT_P8: return s_pal.palette[v];
        // The low byte goes to red and the high byte to green. Flipping the top bit moves signed
        // values to an unsigned range, so 0 becomes 128; blue is fixed at 255.
        case GR_FORMAT_VU88: return Pack(255, (v & 255) ^ 128, (v >> 8) ^ 128, 255);
        default: ADD_FAILURE(); return 0;
    }
}

// Narrows an ARGB 8888 colour to a raw pixel value, the counterpart of RefLoad. It is not an exact
// inverse: grey formats keep only the luma, and VU88 drops blue and alpha.
unsigned RefStore(EGrFormat f, unsigned c) {
    unsigned a = c >> 24, r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    switch (f) {
        case GR_FORMAT_ARGB8888:
        // The top byte is stored as it is, even for XRGB. Only loading forces it to 255.
        case GR_FORMAT_XRGB8888: return c;
        case GR_FORMAT_ARGB4444: return Dn(a, 4) << 12 | Dn(r, 4) << 8 | Dn(g, 4) << 4 | Dn(b, 4);
        // One-bit alpha is a threshold: 128 and above sets the bit.
        case GR_FORMAT_ARGB1555: return (a >> 7) << 15 | Dn(r, 5) << 10 | Dn(g, 5) << 5 | Dn(b, 5);
        case GR_FORMAT_RGB888: return c & 0xFFFFFF;
        case GR_FORMAT_RGB565: return Dn(r, 5) << 11 | Dn(g, 6) << 5 | Dn(b, 5);
        case GR_FORMAT_RGB555: return Dn(r, 5) << 10 | Dn(g, 5) << 5 | Dn(b, 5);
        case GR_FORMAT_AL88: return a << 8 | Luma(c);
        case GR_FORMAT_AL44: return Dn(a, 4) << 4 | Dn(Luma(c), 4);
        // The single byte takes the colour's luma and ignores its alpha, although loading AL8 uses
        // that byte for both.
        case GR_FORMAT_AL8:
        case GR_FORMAT_L8: return Luma(c);
        case GR_FORMAT_A8: return a;
        case GR_FORMAT_P8:
            return s_pal.inverse[a < 128 ? IMG_INVERSE_TRANSPARENT : Dn(r, 5) << 11 | Dn(g, 6) << 5 | Dn(b, 5)];
        case GR_FORMAT_VU88: return (g ^ 128) << 8 | (r ^ 128);
        default: ADD_FAILURE(); return 0;
    }
}

// Scales v by a / 15. The upper half is computed as v minus the lower half's share, so Row(a, v) +
// Row(15 - a, v) is exactly v: for 255, a = 5 gives 85 and a = 10 gives 170. Blending a colour
// onto itself therefore leaves it unchanged.
unsigned Row(unsigned a, unsigned v) { return a < 8 ? (v * a + 8) / 15 : v - (v * (15 - a) + 8) / 15; }
// Reduces the source alpha to 0..15 and mixes each colour channel by it. Alpha 8 gives 248 / 255 =
// 0 and alpha 247 gives 3833 / 255 = 15, so nearly clear and nearly opaque sources count as fully
// so. The result's alpha is not mixed: it is the larger of the two.
unsigned RefBlend(unsigned d, unsigned s) {
    unsigned a = ((s >> 24) * 15 + 128) / 255;
    unsigned out = (s >> 24 > d >> 24 ? s : d) & 0xFF000000;
    for (unsigned shift = 0; shift < 24; shift += 8)
        out |= (Row(a, s >> shift & 255) + Row(15 - a, d >> shift & 255)) << shift;
    // A channel's two shares never add up to more than 255, so no carry reaches the channel above.
    return out;
}

// Converts a row of raw pixel values with the key's routine.
std::vector<unsigned> RunRow(EGrFormat df, EGrFormat sf, unsigned flags, const std::vector<unsigned>& source,
                          const std::vector<unsigned>& dest = {}) {
    // A missing routine is reported here and yields an empty row. Callers must allow for that,
    // either by looping up to the output's size or by testing for empty.
    const CImgBltNode* node = ImgBltFindNode(df, sf, flags);
    if (!node) {
        ADD_FAILURE() << "no routine " << df << " <- " << sf << " flags " << flags;
        return {};
    }
    unsigned n = (unsigned)source.size(), db = Bytes(df), sb = Bytes(sf);
    std::vector<uint8_t> s(n * sb), d(n * db);
    for (unsigned i = 0; i < n; ++i) {
        // Copies the low bytes of each value, which relies on a little-endian machine, as does
        // reading the results back below.
        memcpy(&s[i * sb], &source[i], sb);
        if (!dest.empty())
            memcpy(&d[i * db], &dest[i], db);
    }
    Coord2u size(n, 1);
    // The pitches equal the row's width in bytes, so the buffers hold exactly one row with no
    // padding.
    node->Blt(d.data(), s_pal.palette, s_pal.inverse.data(), n * db, s.data(), s_pal.palette, n * sb, &size);
    std::vector<unsigned> out(n);
    for (unsigned i = 0; i < n; ++i)
        memcpy(&out[i], &d[i * db], db);
    return out;
}

// Converts a single pixel. The destination value matters only to blends; with no routine the
// marker 0xDEADBEEF comes back after the failure has been reported.
unsigned One(EGrFormat df, EGrFormat sf, unsigned source, unsigned flags = 0, unsigned dest = 0) {
    std::vector<unsigned> out = RunRow(df, sf, flags, {source}, {dest});
    return out.empty() ? 0xDEADBEEF : out[0];
}

// Every value of a narrow format; a spread sample of a wide one.
std::vector<unsigned> Samples(EGrFormat f, unsigned salt) {
    // The salt changes only the wide integer formats. Narrow and float formats return the same
    // list in the same order whatever the salt.
    std::vector<unsigned> v;
    unsigned bits = ImgFmtGetBitCount(f);
    if (f == GR_FORMAT_R32F) {
        // Steps of 1/2048 from 0.0 to 2.0, which takes in the values above 1.0 that wrap.
        for (unsigned i = 0; i <= 4096; ++i) {
            float x = i / 2048.0f;
            unsigned u;
            memcpy(&u, &x, 4);
            v.push_back(u);
        }
    } else if (bits <= 16) {
        for (unsigned i = 0; i < 1u << bits; ++i)
            v.push_back(i);
    } else {
        unsigned x = 0x12345678 ^ salt;
        for (unsigned i = 0; i < 65536; ++i) {
            x = x * 1664525 + 1013904223;
            // For 24-bit formats the upper bits are kept, as the low bits of such a generator
            // repeat with short periods.
            v.push_back(bits == 24 ? x >> 8 : x);
        }
        // Adds all 256 values with equal bytes, so each channel is sure to meet every level, 0 and
        // 255 included.
        for (unsigned i = 0; i < 256; ++i)
            v.push_back(i * 0x01010101u & (bits == 24 ? 0xFFFFFF : ~0u));
    }
    return v;
}

// The source formats that have a routine to ARGB 8888, apart from ARGB 8888 itself.
const EGrFormat WIDENED[] = {GR_FORMAT_XRGB8888, GR_FORMAT_ARGB4444, GR_FORMAT_ARGB1555, GR_FORMAT_RGB888,
                             GR_FORMAT_RGB565,   GR_FORMAT_RGB555,   GR_FORMAT_R32F,     GR_FORMAT_AL88,
                             GR_FORMAT_AL44,     GR_FORMAT_AL8,      GR_FORMAT_L8,       GR_FORMAT_A8,
                             GR_FORMAT_P8,       GR_FORMAT_VU88};
// As above but without R32F, which has no routine from ARGB 8888.
const EGrFormat NARROWED[] = {GR_FORMAT_XRGB8888, GR_FORMAT_ARGB4444, GR_FORMAT_ARGB1555, GR_FORMAT_RGB888,
                              GR_FORMAT_RGB565,   GR_FORMAT_RGB555,   GR_FORMAT_AL88,     GR_FORMAT_AL44,
                              GR_FORMAT_AL8,      GR_FORMAT_L8,       GR_FORMAT_A8,       GR_FORMAT_P8,
                              GR_FORMAT_VU88};
struct Pair {
    EGrFormat dest, source;
};
// Pairs with a routine of their own that does not need an ARGB 8888 buffer in between. The result
// must still equal widening and then narrowing.
const Pair DIRECT[] = {{GR_FORMAT_RGB888, GR_FORMAT_P8},
                       {GR_FORMAT_ARGB4444, GR_FORMAT_A8},
                       {GR_FORMAT_RGB565, GR_FORMAT_L8}};

// One formula serves widening, narrowing and direct routines, because loading or storing ARGB 8888
// leaves the value as it is. It stops after five mismatches to keep a broken routine from flooding
// the log.
void ExpectConverts(EGrFormat df, EGrFormat sf) {
    std::vector<unsigned> in = Samples(sf, df);
    std::vector<unsigned> out = RunRow(df, sf, 0, in);
    unsigned failures = 0;
    for (size_t i = 0; i < out.size() && failures < 5; ++i) {
        unsigned want = RefStore(df, RefLoad(sf, in[i]));
        if (out[i] != want) {
            ++failures;
            ADD_FAILURE() << df << " <- " << sf << " of " << std::hex << in[i] << ": " << out[i] << " want " << want;
        }
    }
}

}  // namespace

TEST(ImgConv, WidenEveryFormat) {
    for (EGrFormat f : WIDENED)
        ExpectConverts(ARGB, f);
}

TEST(ImgConv, NarrowEveryFormat) {
    for (EGrFormat f : NARROWED)
        ExpectConverts(f, ARGB);
}

TEST(ImgConv, DirectRoutines) {
    for (const Pair& p : DIRECT)
        ExpectConverts(p.dest, p.source);
}

// Literal results that do not pass through the reference, so a mistake shared by reference and
// routine would still show.
TEST(ImgConv, KnownAnswers) {
    EXPECT_EQ(One(ARGB, GR_FORMAT_RGB565, 0xF800), 0xFFFF0000u);
    EXPECT_EQ(One(ARGB, GR_FORMAT_RGB565, 0x07E0), 0xFF00FF00u);
    // 8 rounds to 1 in five bits, (8 + 4) >> 3, and to 2 in six bits, (8 + 2) >> 2.
    EXPECT_EQ(One(GR_FORMAT_RGB565, ARGB, 0xFF080808), (1u << 11) | (2u << 5) | 1u);
    EXPECT_EQ(One(ARGB, GR_FORMAT_ARGB1555, 0x7FFF), 0x00FFFFFFu);
    EXPECT_EQ(One(GR_FORMAT_L8, ARGB, 0xFFFFFFFF), 255u);
    EXPECT_EQ(One(GR_FORMAT_L8, ARGB, 0xFF00FF00), 181u);
    EXPECT_EQ(One(GR_FORMAT_L8, ARGB, 0xFF0000FF), 18u);
    EXPECT_EQ(One(GR_FORMAT_AL8, ARGB, 0x00FFFFFF), 255u);
    EXPECT_EQ(One(ARGB, GR_FORMAT_VU88, 0x0000), 0xFF8080FFu);
    EXPECT_EQ(One(ARGB, GR_FORMAT_VU88, 0x7F80), 0xFF00FFFFu);
    EXPECT_EQ(One(GR_FORMAT_XRGB8888, ARGB, 0x12345678), 0x12345678u);
    EXPECT_EQ(One(ARGB, GR_FORMAT_XRGB8888, 0x12345678), 0xFF345678u);
    // Alpha 0x80 becomes (128 - 8 + 8) >> 4 = 8, and the colour of an A8 pixel is white.
    EXPECT_EQ(One(GR_FORMAT_ARGB4444, GR_FORMAT_A8, 0x80), 0x8FFFu);
    EXPECT_EQ(One(GR_FORMAT_RGB888, GR_FORMAT_P8, 3), s_pal.palette[3] & 0xFFFFFF);
    float half = 0.5f, two = 2.0f;
    unsigned raw;
    memcpy(&raw, &half, 4);
    EXPECT_EQ(One(ARGB, GR_FORMAT_R32F, raw), 0xFF7F7F7Fu);
    // Float to float is a plain copy, so the bits come back without any scaling.
    EXPECT_EQ(One(GR_FORMAT_R32F, GR_FORMAT_R32F, raw), raw);
    // Above 1.0 wraps through the low byte: 510 & 255.
    memcpy(&raw, &two, 4);
    EXPECT_EQ(One(ARGB, GR_FORMAT_R32F, raw), 0xFFFEFEFEu);
}

// Float texels come from files: none of them may stop the program.
TEST(ImgConv, FloatTexelsOutsideTheRange) {
    // The answers are written out because RefLoad cannot supply them: its float conversion is
    // undefined for these inputs. Negative values and NaN must give black, and anything too large
    // must give the same as infinity.
    struct Case {
        unsigned raw;
        unsigned argb;
    } cases[] = {
        {0xBF800000, 0xFF000000},  // -1
        {0x7FC00000, 0xFF000000},  // NaN
        {0xFF800000, 0xFF000000},  // -infinity
        {0x7F800000, 0xFFFFFFFF},  // +infinity: the largest convertible value, 0x3FFFFF & 0xFF
        {0x5A0E1BCA, 0xFFFFFFFF},  // 1e16
    };
    for (const Case& c : cases)
        EXPECT_EQ(One(ARGB, GR_FORMAT_R32F, c.raw), c.argb) << std::hex << c.raw;
}

// The threshold lies between 0x7F and 0x80. Below it the colour is ignored; from it on, white
// packs to index 0xFFFF.
TEST(ImgConv, InversePaletteTransparentEntry) {
    EXPECT_EQ(One(GR_FORMAT_P8, ARGB, 0x7FFFFFFF), 0x5Au);
    EXPECT_EQ(One(GR_FORMAT_P8, ARGB, 0x7F123456), 0x5Au);
    EXPECT_EQ(One(GR_FORMAT_P8, ARGB, 0x80FFFFFF), s_pal.inverse[0xFFFF]);
}

TEST(ImgConv, BlendEdgeAlphas) {
    // Alpha 8 reduces to 0: colour kept, alpha raised to 8.
    EXPECT_EQ(One(ARGB, ARGB, 0x08FFFFFF, GR_BLT_BLEND, 0x02123456), 0x08123456u);
    // Alpha 247 reduces to 15: colour replaced.
    EXPECT_EQ(One(ARGB, ARGB, 0xF7ABCDEF, GR_BLT_BLEND, 0xFF123456), 0xFFABCDEFu);
    // XRGB under ARGB keeps its top byte; XRGB onto XRGB takes the larger.
    EXPECT_EQ(One(GR_FORMAT_XRGB8888, ARGB, 0xFFABCDEF, GR_BLT_BLEND, 0x11123456), 0x11ABCDEFu);
    EXPECT_EQ(One(GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, 0xFFABCDEF, GR_BLT_BLEND, 0x11123456), 0xFFABCDEFu);
    // ARGB 1555 onto itself is a one-bit choice.
    EXPECT_EQ(One(GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0x7C00, GR_BLT_BLEND, 0x03E0), 0x03E0u);
    // With the source's alpha bit set the whole source pixel wins; with it clear the destination
    // stays, as in the line before.
    EXPECT_EQ(One(GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0xFC00, GR_BLT_BLEND, 0x03E0), 0xFC00u);
}

// Every blend key against widen, blend, narrow; a few keys have rules of their own.
TEST(ImgConv, BlendEveryKey) {
    // Blends that mix or choose between pixels. Blends of RGB888, RGB565, RGB555, L8 and VU88 onto
    // themselves are missing here because they are copies, tested further down.
    const Pair generic[] = {
        {ARGB, ARGB},
        {GR_FORMAT_ARGB4444, ARGB},
        {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444},
        {GR_FORMAT_ARGB1555, ARGB},
        {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555},
        {GR_FORMAT_RGB888, ARGB},
        {GR_FORMAT_RGB565, ARGB},
        {GR_FORMAT_RGB555, ARGB},
        {GR_FORMAT_AL88, ARGB},
        {GR_FORMAT_AL88, GR_FORMAT_AL88},
        {GR_FORMAT_AL44, ARGB},
        {GR_FORMAT_AL44, GR_FORMAT_AL44},
        {GR_FORMAT_AL8, ARGB},
        {GR_FORMAT_AL8, GR_FORMAT_AL8},
        {GR_FORMAT_L8, ARGB},
        {GR_FORMAT_A8, ARGB},
        {GR_FORMAT_A8, GR_FORMAT_A8},
        {GR_FORMAT_P8, ARGB},
        {GR_FORMAT_XRGB8888, ARGB},
        {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888},
        {GR_FORMAT_P8, GR_FORMAT_P8},
    };
    for (const Pair& p : generic) {
        std::vector<unsigned> s = Samples(p.source, 1), d = Samples(p.dest, 2);
        // Cut both lists to the shorter one: an 8-bit destination under an ARGB source leaves 256
        // pairs.
        size_t n = std::min(s.size(), d.size());
        s.resize(n);
        // The scatter that follows is needed because a narrow format yields identical lists for
        // source and destination. Without it each value would be blended onto itself, which hides
        // most mistakes.
        d.resize(n);
        // Pair every source with a scattered destination.
        for (size_t i = 0; i < n; ++i)
            std::swap(d[i], d[(i * 40503) % n]);
        std::vector<unsigned> out = RunRow(p.dest, p.source, GR_BLT_BLEND, s, d);
        unsigned failures = 0;
        for (size_t i = 0; i < out.size() && failures < 5; ++i) {
            // ARGB onto XRGB blends as if the destination were opaque and then puts its old top
            // byte back. XRGB onto XRGB uses the raw top bytes as alpha. P8 onto P8 mixes nothing:
            // the source's palette colour wins from alpha 128 up, otherwise the destination's
            // does, and the winner goes through the inverse table. All other pairs widen, blend
            // and narrow.
            unsigned want;
            if (p.dest == GR_FORMAT_XRGB8888 && p.source == ARGB)
                want = (RefBlend(d[i] | 0xFF000000, s[i]) & 0xFFFFFF) | (d[i] & 0xFF000000);
            else if (p.dest == GR_FORMAT_XRGB8888)
                want = RefBlend(d[i], s[i]);
            else if (p.source == GR_FORMAT_P8)
                want = RefStore(p.dest, s_pal.palette[s[i]] >> 24 >= 128 ? s_pal.palette[s[i]] : s_pal.palette[d[i]]);
            else
                want = RefStore(p.dest, RefBlend(RefLoad(p.dest, d[i]), RefLoad(p.source, s[i])));
            if (out[i] != want) {
                ++failures;
                ADD_FAILURE() << p.dest << " <- " << p.source << " blend of " << std::hex << s[i] << " onto " << d[i]
                              << ": " << out[i] << " want " << want;
            }
        }
    }
}

// Copies, including blends of formats without alpha, where blending copies.
TEST(ImgConv, CopiesAndPitches) {
    const struct {
        EGrFormat format;
        unsigned flags;
    } copies[] = {{ARGB, 0},
                  {GR_FORMAT_XRGB8888, 0},
                  {GR_FORMAT_R32F, 0},
                  {GR_FORMAT_ARGB4444, 0},
                  {GR_FORMAT_ARGB1555, 0},
                  {GR_FORMAT_RGB888, 0},
                  {GR_FORMAT_RGB888, GR_BLT_BLEND},
                  {GR_FORMAT_RGB565, 0},
                  {GR_FORMAT_RGB565, GR_BLT_BLEND},
                  {GR_FORMAT_RGB555, 0},
                  {GR_FORMAT_RGB555, GR_BLT_BLEND},
                  {GR_FORMAT_AL88, 0},
                  {GR_FORMAT_AL44, 0},
                  {GR_FORMAT_AL8, 0},
                  {GR_FORMAT_L8, 0},
                  {GR_FORMAT_L8, GR_BLT_BLEND},
                  {GR_FORMAT_A8, 0},
                  {GR_FORMAT_P8, 0},
                  {GR_FORMAT_VU88, 0},
                  {GR_FORMAT_VU88, GR_BLT_BLEND}};
    for (const auto& c : copies) {
        const CImgBltNode* node = ImgBltFindNode(c.format, c.format, c.flags);
        // Must stop the test on null, as the node is used right below.
        ASSERT_TRUE(node) << c.format;
        unsigned bpp = Bytes(c.format);
        // Room for 16 pixels of the widest format, 4 bytes. Both layouts below use at most 12
        // pixels of it, which leaves a byte after the image to check.
        uint8_t source[4 * 16], dest[4 * 16];
        for (unsigned i = 0; i < sizeof(source); ++i)
            source[i] = (uint8_t)(i * 37 + 1);
        // Contiguous rows: one move.
        memset(dest, 0xCC, sizeof(dest));
        // The width equals both pitches here, so the image is a single run of 12 pixels.
        Coord2u size(3, 4);
        node->Blt(dest, s_pal.palette, s_pal.inverse.data(), 3 * bpp, source, s_pal.palette, 3 * bpp, &size);
        EXPECT_EQ(memcmp(dest, source, 12 * bpp), 0) << c.format;
        EXPECT_EQ(dest[12 * bpp], 0xCC) << c.format;
        // Row by row: the bytes between rows stay.
        memset(dest, 0xCC, sizeof(dest));
        // Two pixels a row, with a destination pitch of four and a source pitch of three. Unequal
        // pitches catch a routine that advances both sides by the same amount.
        Coord2u narrow(2, 3);
        node->Blt(dest, s_pal.palette, s_pal.inverse.data(), 4 * bpp, source, s_pal.palette, 3 * bpp, &narrow);
        for (unsigned y = 0; y < 3; ++y) {
            EXPECT_EQ(memcmp(dest + y * 4 * bpp, source + y * 3 * bpp, 2 * bpp), 0) << c.format;
            // The first byte after each row's two pixels must still hold the fill value.
            EXPECT_EQ(dest[y * 4 * bpp + 2 * bpp], 0xCC) << c.format;
        }
    }
}

// The source pitch is 12 bytes, three pixels for a width of two, and the destination pitch is 4.
// The third pixel of each source row must be skipped and two filler bytes left in each output row.
// The null palettes are fine as neither format is indexed.
TEST(ImgConv, ConvertHonoursPitches) {
    const CImgBltNode* node = ImgBltFindNode(GR_FORMAT_L8, ARGB, 0);
    ASSERT_TRUE(node);
    const unsigned source[] = {0xFFFFFFFF, 0xFF000000, 0, 0xFF0000FF, 0xFF00FF00, 0};
    uint8_t dest[8];
    memset(dest, 0xCC, sizeof(dest));
    Coord2u size(2, 2);
    node->Blt(dest, nullptr, nullptr, 4, source, nullptr, 12, &size);
    const uint8_t want[] = {255, 0, 0xCC, 0xCC, 18, 181, 0xCC, 0xCC};
    EXPECT_EQ(memcmp(dest, want, sizeof(want)), 0);
}

// The registered keys with both sides uncompressed, and nothing else.
TEST(ImgConv, RegisteredKeys) {
    const unsigned B = GR_BLT_BLEND;
    const struct {
        EGrFormat dest, source;
        unsigned flags;
    } keys[] = {
        {ARGB, ARGB, 0}, {ARGB, ARGB, B}, {ARGB, GR_FORMAT_XRGB8888, 0}, {ARGB, GR_FORMAT_ARGB4444, 0},
        {ARGB, GR_FORMAT_ARGB1555, 0}, {ARGB, GR_FORMAT_RGB888, 0}, {ARGB, GR_FORMAT_RGB565, 0},
        {ARGB, GR_FORMAT_RGB555, 0}, {ARGB, GR_FORMAT_R32F, 0}, {ARGB, GR_FORMAT_AL88, 0}, {ARGB, GR_FORMAT_AL44, 0},
        {ARGB, GR_FORMAT_AL8, 0}, {ARGB, GR_FORMAT_L8, 0}, {ARGB, GR_FORMAT_A8, 0}, {ARGB, GR_FORMAT_P8, 0},
        {ARGB, GR_FORMAT_VU88, 0},
        {GR_FORMAT_XRGB8888, ARGB, 0}, {GR_FORMAT_XRGB8888, ARGB, B}, {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, 0},
        {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, B},
        {GR_FORMAT_ARGB4444, ARGB, 0}, {GR_FORMAT_ARGB4444, ARGB, B}, {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444, 0},
        {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444, B}, {GR_FORMAT_ARGB4444, GR_FORMAT_A8, 0},
        {GR_FORMAT_ARGB1555, ARGB, 0}, {GR_FORMAT_ARGB1555, ARGB, B}, {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0},
        {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, B},
        {GR_FORMAT_RGB888, ARGB, 0}, {GR_FORMAT_RGB888, ARGB, B}, {GR_FORMAT_RGB888, GR_FORMAT_RGB888, 0},
        {GR_FORMAT_RGB888, GR_FORMAT_RGB888, B}, {GR_FORMAT_RGB888, GR_FORMAT_P8, 0},
        {GR_FORMAT_RGB565, ARGB, 0}, {GR_FORMAT_RGB565, ARGB, B}, {GR_FORMAT_RGB565, GR_FORMAT_RGB565, 0},
        {GR_FORMAT_RGB565, GR_FORMAT_RGB565, B}, {GR_FORMAT_RGB565, GR_FORMAT_L8, 0},
        {GR_FORMAT_RGB555, ARGB, 0}, {GR_FORMAT_RGB555, ARGB, B}, {GR_FORMAT_RGB555, GR_FORMAT_RGB555, 0},
        {GR_FORMAT_RGB555, GR_FORMAT_RGB555, B},
        {GR_FORMAT_R32F, GR_FORMAT_R32F, 0},
        {GR_FORMAT_AL88, ARGB, 0}, {GR_FORMAT_AL88, ARGB, B}, {GR_FORMAT_AL88, GR_FORMAT_AL88, 0},
        {GR_FORMAT_AL88, GR_FORMAT_AL88, B},
        {GR_FORMAT_AL44, ARGB, 0}, {GR_FORMAT_AL44, ARGB, B}, {GR_FORMAT_AL44, GR_FORMAT_AL44, 0},
        {GR_FORMAT_AL44, GR_FORMAT_AL44, B},
        {GR_FORMAT_AL8, ARGB, 0}, {GR_FORMAT_AL8, ARGB, B}, {GR_FORMAT_AL8, GR_FORMAT_AL8, 0},
        {GR_FORMAT_AL8, GR_FORMAT_AL8, B},
        {GR_FORMAT_A8, ARGB, 0}, {GR_FORMAT_A8, ARGB, B}, {GR_FORMAT_A8, GR_FORMAT_A8, 0},
        {GR_FORMAT_A8, GR_FORMAT_A8, B},
        {GR_FORMAT_P8, ARGB, 0}, {GR_FORMAT_P8, ARGB, B}, {GR_FORMAT_P8, GR_FORMAT_P8, 0},
        {GR_FORMAT_P8, GR_FORMAT_P8, B},
        {GR_FORMAT_L8, ARGB, 0}, {GR_FORMAT_L8, ARGB, B}, {GR_FORMAT_L8, GR_FORMAT_L8, 0},
        {GR_FORMAT_L8, GR_FORMAT_L8, B},
        {GR_FORMAT_VU88, ARGB, 0}, {GR_FORMAT_VU88, GR_FORMAT_VU88, 0}, {GR_FORMAT_VU88, GR_FORMAT_VU88, B},
    };
    unsigned expected = 0;
    // Relies on the uncompressed formats being numbered below GR_FORMAT_DXT1. Each pair is tried
    // with flag values 0 to 7, so a routine registered by accident fails as surely as a missing
    // one.
    for (unsigned d = 0; d < GR_FORMAT_DXT1; ++d) {
        for (unsigned s = 0; s < GR_FORMAT_DXT1; ++s) {
            for (unsigned flags = 0; flags < 8; ++flags) {
                bool listed = false;
                for (const auto& k : keys)
                    listed |= k.dest == d && k.source == s && k.flags == flags;
                // Counts a listed key once, however often it appears in the table.
                expected += listed;
                EXPECT_EQ(ImgBltFindNode((EGrFormat)d, (EGrFormat)s, flags) != nullptr, listed)
                    << d << " <- " << s << " flags " << flags;
            }
        }
    }
    // Fails if the table has a duplicate or a key outside the ranges searched.
    EXPECT_EQ(expected, sizeof(keys) / sizeof(keys[0]));
    // The literal total also catches a key removed from the table and the registry together.
    // Adding a routine means updating both the table and this number.
    EXPECT_EQ(expected, 71u);
}

TEST(ImgConvDeath, MissingRoutineNamesTheOperation) {
    // Unlike ImgBltFindNode, which returns null, this lookup exits and prints the given expression
    // text. The parentheses around the key are needed because the preprocessor would otherwise
    // split it at the commas inside the braces.
    EXPECT_EXIT(IMG_REG_GET(ImgBltRegistry(), (CImgBltRegistry::Key{{ARGB, ARGB, GR_BLT_PRESERVE_DEST_ALPHA}}),
                            "*passOne"),
                testing::ExitedWithCode(1), "\\*passOne");
}

