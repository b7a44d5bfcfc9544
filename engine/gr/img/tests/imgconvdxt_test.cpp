/*
 * Checks the image conversion routines that read or write block-compressed formats. Small helpers
 * pack a block from 32-bit words, look a routine up by destination format, source format and
 * flags, and run it on one 4x4 area. The set of registered keys is checked first, then decoding,
 * encoding, copies between block formats and blends, against values worked out by hand or against
 * a second path such as the block codec. Several tests read their result back through the ARGB
 * decoder, so a decoder error shows up there too. The tests share no state, and their random data
 * comes from fixed seeds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gr/img/imgbltnode.h"
#include "engine/gr/img/imgdxt.h"

namespace {

const EGrFormat ARGB = GR_FORMAT_ARGB8888;
const EGrFormat DXT1 = GR_FORMAT_DXT1, DXT2 = GR_FORMAT_DXT2, DXT3 = GR_FORMAT_DXT3, DXT4 = GR_FORMAT_DXT4,
                DXT5 = GR_FORMAT_DXT5, DXTA = GR_FORMAT_DXTA, DXTL = GR_FORMAT_DXTL, DXTN = GR_FORMAT_DXTN;
// KA keeps the destination's alpha and KC its colour. In the 16-byte formats alpha fills the first
// 8 bytes and colour the last 8, so each flag protects one half of the block.
const unsigned B = GR_BLT_BLEND, KA = GR_BLT_PRESERVE_DEST_ALPHA, KC = GR_BLT_PRESERVE_DEST_RGB;

// Meaningful for compressed formats alone: any other format also gets 16, so callers test
// IMG_FMT_COMPRESSED first.
unsigned BlockBytes(EGrFormat f) { return f == DXT1 || f == DXTA ? 8 : 16; }

using Bytes = std::vector<uint8_t>;

// The words are copied as they lie in memory, so on a little-endian machine the low byte comes
// first. A colour half is one word with colour0 in its low 16 bits and colour1 in its high 16,
// then one word of 2-bit indices with pixel 0 in the lowest bits.
Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b(words.size() * 4);
    memcpy(b.data(), words.begin(), b.size());
    return b;
}

// Runs a routine on one block (or one 4x4 pixel area); size defaults to 4x4.
void Blt(EGrFormat df, EGrFormat sf, unsigned flags, void* dest, const void* source, Coord2u size = {4, 4}) {
    const CImgBltNode* node = ImgBltFindNode(df, sf, flags);
    // A fatal assertion returns from this helper but not from the test that called it, so after a
    // missing routine the caller goes on with its buffer unchanged.
    ASSERT_TRUE(node) << df << " <- " << sf << " flags " << flags;
    bool dBlock = ImgFmtClassify(df) & IMG_FMT_COMPRESSED, sBlock = ImgFmtClassify(sf) & IMG_FMT_COMPRESSED;
    // For a block format the pitch is the bytes of one row of blocks, here a single block. For a
    // pixel format it is four pixels, for example 4 * 16 / 8 = 8 bytes for RGB565, even when size
    // is narrower than 4.
    unsigned dPitch = dBlock ? BlockBytes(df) : 4 * ImgFmtGetBitCount(df) / 8;
    unsigned sPitch = sBlock ? BlockBytes(sf) : 4 * ImgFmtGetBitCount(sf) / 8;
    node->Blt(dest, nullptr, nullptr, dPitch, source, nullptr, sPitch, &size);
}

std::vector<uint32_t> ToArgb(EGrFormat sf, const Bytes& block) {
    // The fill value makes a pixel that the decoder never wrote stand out in the comparisons.
    std::vector<uint32_t> px(16, 0xDEADBEEF);
    Blt(ARGB, sf, 0, px.data(), block.data());
    return px;
}

// A linear congruential generator that relies on unsigned wraparound modulo 2^32. The caller owns
// the state, so a given seed repeats the same data on every run.
uint32_t Random(uint32_t* state) {
    *state = *state * 1664525 + 1013904223;
    return *state;
}

Bytes RandomBlock(EGrFormat f, uint32_t* state) {
    Bytes b(BlockBytes(f));
    // Takes the top byte of each step, because the low bits of such a generator repeat after very
    // few steps; the lowest one merely alternates.
    for (auto& byte : b)
        byte = (uint8_t)(Random(state) >> 24);
    return b;
}

}  // namespace

// Every key with a block-compressed side, and no other; 154 routines in all.
TEST(ImgConvDxt, RegisteredKeys) {
    // Adding or removing a routine with a compressed side means changing this table and both
    // totals at the end of the test.
    const struct {
        EGrFormat dest, source;
        unsigned flags;
    } keys[] = {
        {ARGB, DXT1, 0}, {ARGB, DXT2, 0}, {ARGB, DXT3, 0}, {ARGB, DXT4, 0}, {ARGB, DXT5, 0}, {ARGB, DXTA, 0},
        {ARGB, DXTL, 0}, {ARGB, DXTN, 0},
        {GR_FORMAT_ARGB4444, DXT2, 0}, {GR_FORMAT_ARGB4444, DXT3, 0}, {GR_FORMAT_ARGB4444, DXT4, 0},
        {GR_FORMAT_ARGB4444, DXT5, 0}, {GR_FORMAT_ARGB4444, DXTA, 0}, {GR_FORMAT_ARGB1555, DXT1, 0},
        {GR_FORMAT_RGB565, DXT1, 0}, {GR_FORMAT_RGB565, DXTL, 0}, {GR_FORMAT_L8, DXT1, 0}, {GR_FORMAT_A8, DXT1, 0},
        {DXT1, ARGB, 0}, {DXT1, ARGB, B}, {DXT1, ARGB, KA}, {DXT1, ARGB, B | KA}, {DXT1, ARGB, KC}, {DXT1, DXT1, 0},
        {DXT1, DXT1, B}, {DXT1, DXT1, B | KA}, {DXT1, DXT1, KC}, {DXT1, DXT2, B}, {DXT1, DXT3, 0}, {DXT1, DXT3, B},
        {DXT1, DXT5, B | KA}, {DXT1, DXTL, 0},
        {DXT2, ARGB, 0}, {DXT2, ARGB, B}, {DXT2, ARGB, B | KA}, {DXT2, DXT2, 0}, {DXT2, DXT2, B},
        {DXT2, DXT2, B | KA},
        {DXT3, ARGB, 0}, {DXT3, ARGB, B}, {DXT3, ARGB, B | KA}, {DXT3, ARGB, KC}, {DXT3, DXT1, 0},
        {DXT3, DXT2, B}, {DXT3, DXT2, B | KA}, {DXT3, DXT3, 0}, {DXT3, DXT3, B}, {DXT3, DXT3, B | KA},
        {DXT3, DXT3, KC}, {DXT3, DXT5, 0}, {DXT3, DXTA, KC},
        {DXT4, ARGB, 0}, {DXT4, ARGB, B}, {DXT4, ARGB, B | KA}, {DXT4, DXT4, 0}, {DXT4, DXT4, B},
        {DXT4, DXT4, B | KA},
        {DXT5, ARGB, 0}, {DXT5, ARGB, B}, {DXT5, ARGB, B | KA}, {DXT5, ARGB, KC}, {DXT5, GR_FORMAT_ARGB4444, 0},
        {DXT5, GR_FORMAT_ARGB4444, B}, {DXT5, DXT1, 0}, {DXT5, DXT5, 0}, {DXT5, DXT5, B}, {DXT5, DXT5, B | KA},
        {DXT5, DXT5, KC}, {DXT5, DXT5, B | KC}, {DXT5, DXTA, 0}, {DXT5, DXTA, KC},
        {DXTA, ARGB, 0}, {DXTA, ARGB, B}, {DXTA, ARGB, B | KA}, {DXTA, DXTA, 0}, {DXTA, DXTA, B},
        {DXTL, ARGB, 0}, {DXTL, ARGB, B}, {DXTL, ARGB, B | KA}, {DXTL, DXTL, 0}, {DXTL, DXTL, B},
        {DXTN, ARGB, 0}, {DXTN, DXTN, 0},
    };
    unsigned listed = 0, all = 0;
    for (unsigned d = 0; d < GR_FORMATS; ++d) {
        for (unsigned s = 0; s < GR_FORMATS; ++s) {
            // The class bits of both formats are ORed, so one compressed side is enough.
            bool block = (ImgFmtClassify((EGrFormat)d) | ImgFmtClassify((EGrFormat)s)) & IMG_FMT_COMPRESSED;
            for (unsigned flags = 0; flags < 8; ++flags) {
                bool found = ImgBltFindNode((EGrFormat)d, (EGrFormat)s, flags) != nullptr;
                // Counted before the skip below, so the total also covers pairs with no compressed
                // side: 154 - 83 = 71 of them.
                all += found;
                if (!block)
                    continue;
                bool want = false;
                for (const auto& k : keys)
                    want |= k.dest == d && k.source == s && k.flags == flags;
                // Counts keys, not table rows: a row entered twice still adds one.
                listed += want;
                EXPECT_EQ(found, want) << d << " <- " << s << " flags " << flags;
            }
        }
    }
    // The comparison in the loop would still pass if a routine and its row vanished together; the
    // fixed totals catch that.
    EXPECT_EQ(listed, 83u);
    EXPECT_EQ(all, 154u);
}

// Equal endpoints make these answers exact. In 0xF800F800 both colours are red, and colour0 not
// being above colour1 selects the three-colour mode, where index 3 is transparent. In 0x7777 both
// alpha endpoints are 0x77 and the codes are zero.
TEST(ImgConvDxt, DecodeKnownAnswers) {
    // Three-colour transparent entry keeps the midpoint colour.
    for (uint32_t p : ToArgb(DXT1, Words({0xF800F800, 0xFFFFFFFF})))
        EXPECT_EQ(p, 0x00FF0000u);
    // DXTA is white with the decoded alpha.
    for (uint32_t p : ToArgb(DXTA, Words({0x7777, 0})))
        EXPECT_EQ(p, 0x77FFFFFFu);
    // DXTL scales the colour by the value and is opaque.
    for (uint32_t p : ToArgb(DXTL, Words({0x8080, 0, 0x0000FFFF, 0})))
        EXPECT_EQ(p, 0xFF808080u);
    // DXTN takes red from the interpolated block, whatever the colour block's red.
    for (uint32_t p : ToArgb(DXTN, Words({0xC8C8, 0, 0x0000FFFF, 0})))
        EXPECT_EQ(p, 0xFFC8FFFFu);
    // Colour 0x07FF has full green and blue but no red, and still gives the same pixel as the
    // white block above.
    for (uint32_t p : ToArgb(DXTN, Words({0xC8C8, 0, 0x000007FF, 0})))
        EXPECT_EQ(p, 0xFFC8FFFFu);
}

// Decoding to another format narrows exactly as the ARGB 8888 routines do.
TEST(ImgConvDxt, DecodeToOtherFormatsMatchesTwoPasses) {
    const struct {
        EGrFormat dest, source;
    } pairs[] = {{GR_FORMAT_ARGB4444, DXT2}, {GR_FORMAT_ARGB4444, DXT3}, {GR_FORMAT_ARGB4444, DXT4},
                 {GR_FORMAT_ARGB4444, DXT5}, {GR_FORMAT_ARGB4444, DXTA}, {GR_FORMAT_ARGB1555, DXT1},
                 {GR_FORMAT_RGB565, DXT1},   {GR_FORMAT_RGB565, DXTL},   {GR_FORMAT_L8, DXT1},
                 {GR_FORMAT_A8, DXT1}};
    uint32_t state = 7;
    for (const auto& p : pairs) {
        // Holds bytes per pixel, not bits: 2 for RGB565, 1 for L8.
        unsigned bpp = ImgFmtGetBitCount(p.dest) / 8;
        for (unsigned n = 0; n < 200; ++n) {
            Bytes block = RandomBlock(p.source, &state);
            std::vector<uint32_t> argb = ToArgb(p.source, block);
            // Room for 16 pixels of up to 4 bytes. Narrower formats fill just the start, and the
            // rest stays uninitialised, which is why the comparison stops at 16 * bpp.
            uint8_t direct[64], twoPass[64];
            Blt(p.dest, p.source, 0, direct, block.data());
            const CImgBltNode* narrow = ImgBltFindNode(p.dest, ARGB, 0);
            ASSERT_TRUE(narrow);
            Coord2u size(4, 4);
            // The intermediate ARGB pixels have a pitch of 16 bytes, four pixels of four bytes.
            narrow->Blt(twoPass, nullptr, nullptr, 4 * bpp, argb.data(), nullptr, 16, &size);
            ASSERT_EQ(memcmp(direct, twoPass, 16 * bpp), 0) << p.dest << " <- " << p.source;
        }
    }
}

TEST(ImgConvDxt, PartialBlockDecodeWritesOnlyTheRectangle) {
    uint32_t px[16];
    for (auto& p : px)
        p = 0x12345678;
    // The block is solid red, so any pixel written by mistake differs from the fill. With a size
    // of 2 by 3, pixel 5 (column 1, row 1) turns red, while pixel 6 (column 2) and pixel 12 (row
    // 3) must keep the fill.
    Blt(ARGB, DXT1, 0, px, Words({0xF800F800, 0}).data(), {2, 3});
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(px[i], (i & 3) < 2 && i / 4 < 3 ? 0xFFFF0000u : 0x12345678u) << i;
}

// Whole blocks encode with the codec and the format's pair.
TEST(ImgConvDxt, EncodeMatchesTheCodec) {
    // DXT2 and DXT3 share an alpha coding and differ in colour mode, as do DXT4 and DXT5. DXTN
    // uses the same pair as DXT5; what sets it apart is the rearranged pixel built below.
    const struct {
        EGrFormat format;
        unsigned alphaEnc, colorMode;
    } formats[] = {{DXT1, 1, 0}, {DXT2, 2, 1}, {DXT3, 2, 0}, {DXT4, 3, 1}, {DXT5, 3, 0}, {DXTA, 3, 3},
                   {DXTL, 3, 2}, {DXTN, 3, 0}};
    uint32_t state = 3;
    for (const auto& f : formats) {
        uint32_t px[16], scratch[16];
        for (unsigned i = 0; i < 16; ++i)
            px[i] = Random(&state);
        // For DXTN red moves into alpha, the red channel becomes the constant 0x80, and the
        // source's alpha is dropped: 0x12345678 becomes 0x34805678. The codec must be given the
        // same arrangement for the bytes to match.
        for (unsigned i = 0; i < 16; ++i)
            scratch[i] = f.format == DXTN ? (px[i] >> 16 & 0xFF) << 24 | 0x800000 | (px[i] & 0xFFFF) : px[i];
        uint32_t want[4];
        unsigned words;
        ImgDxtEncodeBlock(want, &words, scratch, f.alphaEnc, f.colorMode);
        uint8_t out[16];
        Blt(f.format, ARGB, 0, out, px);
        // The codec reports two words for 8-byte formats and four for the others. The comparison
        // that follows covers the whole block only if this count is right.
        EXPECT_EQ(words * 4, BlockBytes(f.format));
        EXPECT_EQ(memcmp(out, want, words * 4), 0) << f.format;
    }
}

TEST(ImgConvDxt, PartialBlockEncodeRepeatsTheLastPixel) {
    const uint32_t source[] = {0xFF0000FF, 0xFF00FF00, 0, 0, 0xFFFF0000, 0xFFFFFFFF};  // 2x2, pitch 3 pixels
    const CImgBltNode* node = ImgBltFindNode(DXT1, ARGB, 0);
    ASSERT_TRUE(node);
    uint8_t out[8];
    Coord2u size(2, 2);
    // The source pitch of 16 bytes puts the second row at source[4]. The zeros at source[2] and
    // source[3] lie outside the 2x2 rectangle and must not influence the block.
    node->Blt(out, nullptr, nullptr, 8, source, nullptr, 16, &size);
    // To the right of the rectangle each row repeats its own last pixel. The two rows below are
    // filled with source[5] throughout, not with a copy of the second row.
    uint32_t padded[16] = {source[0], source[1], source[1], source[1], source[4], source[5], source[5], source[5]};
    for (unsigned i = 8; i < 16; ++i)
        padded[i] = source[5];
    uint32_t want[4];
    unsigned words;
    ImgDxtEncodeBlock(want, &words, padded, 1, 0);
    EXPECT_EQ(memcmp(out, want, 8), 0);
}

TEST(ImgConvDxt, KeepColourWritesOnlyTheAlphaBlock) {
    uint32_t px[16];
    uint32_t state = 11;
    for (auto& p : px)
        p = Random(&state);
    for (EGrFormat f : {DXT3, DXT5}) {
        uint8_t whole[16], kept[16];
        // Encoding without flags first gives the reference for the alpha half.
        Blt(f, ARGB, 0, whole, px);
        // The fill stands for an existing colour half, so a single byte written there is noticed.
        memset(kept, 0xA5, sizeof(kept));
        Blt(f, ARGB, KC, kept, px);
        EXPECT_EQ(memcmp(kept, whole, 8), 0) << f;
        for (unsigned i = 8; i < 16; ++i)
            EXPECT_EQ(kept[i], 0xA5) << f;
    }
}

TEST(ImgConvDxt, Dxt1KeepsOneSideOfTheBlock) {
    // Destination: blue, pixels 0..3 transparent (three-colour, index 3).
    Bytes dest = Words({0x001F001F, 0x000000FF});
    uint32_t red[16];
    for (auto& p : red)
        p = 0xFFFF0000;
    Bytes keptAlpha = dest;
    Blt(DXT1, ARGB, KA, keptAlpha.data(), red);
    // Decoded pixels are compared instead of bytes, since different endpoints and indices can
    // describe the same picture.
    std::vector<uint32_t> got = ToArgb(DXT1, keptAlpha);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(got[i] >> 24, i < 4 ? 0u : 255u) << i;
    EXPECT_EQ(got[8], 0xFFFF0000u);

    // Keep colour: the blue stays, the source's alpha decides transparency.
    uint32_t holes[16];
    // Pixels 0, 5, 10 and 15, the diagonal, are transparent; the rest are opaque green.
    for (unsigned i = 0; i < 16; ++i)
        holes[i] = i % 5 ? 0xFF00FF00 : 0x0000FF00;
    // Solid blue with no transparent pixel at first. Its endpoints are equal, so the block is
    // already in the three-colour mode and can take index 3.
    Bytes keptColour = Words({0x001F001F, 0});
    Blt(DXT1, ARGB, KC, keptColour.data(), holes);
    got = ToArgb(DXT1, keptColour);
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(got[i] >> 24, i % 5 ? 255u : 0u) << i;
        // Colour is compared for opaque pixels alone, as a transparent pixel cannot show the
        // destination's blue.
        if (i % 5) {
            EXPECT_EQ(got[i] & 0xFFFFFF, 0x0000FFu) << i;
        }
    }
}

TEST(ImgConvDxt, KeepColourFromBlocks) {
    const Bytes colour = Words({0x1234ABCD, 0x55AA55AA});
    // DXT5 <- DXTA and DXT3/DXT5 onto themselves: the alpha block only.
    Bytes dest = Words({0, 0, 0x1234ABCD, 0x55AA55AA});
    // DXTA is laid out like the alpha half of DXT5, so its 8 bytes arrive unchanged.
    Blt(DXT5, DXTA, KC, dest.data(), Words({0x12345678, 0x9ABCDEF0}).data());
    EXPECT_EQ(dest, Words({0x12345678, 0x9ABCDEF0, 0x1234ABCD, 0x55AA55AA}));
    Blt(DXT3, DXT3, KC, dest.data(), Words({1, 2, 3, 4}).data());
    EXPECT_EQ(dest, Words({1, 2, 0x1234ABCD, 0x55AA55AA}));
    Blt(DXT5, DXT5, KC, dest.data(), Words({5, 6, 7, 8}).data());
    EXPECT_EQ(dest, Words({5, 6, 0x1234ABCD, 0x55AA55AA}));
    // DXT3 <- DXTA: each alpha reduced to a nibble; 0x80 gives 8, 0xFF gives 15.
    Blt(DXT3, DXTA, KC, dest.data(), Words({0xFF80, 0x24924900}).data());
    // The alpha endpoints are 0x80 and 0xFF, and the 3-bit codes start at bit 16 of the first
    // word. Pixels 0 to 7 have code 0 and pixels 8 to 15 code 1, which gives eight nibbles of 8
    // and then eight of 15.
    EXPECT_EQ(dest, Words({0x88888888, 0xFFFFFFFF, 0x1234ABCD, 0x55AA55AA}));
}

TEST(ImgConvDxt, Dxt1KeepColourFromDxt1) {
    Bytes four = Words({0x001FF800, 0x12345678});
    Bytes dest = four;
    // The destination has colour0 0xF800 above colour1 0x001F, so it is in the four-colour mode.
    // An opaque source has no holes to bring in, so the block must stay as it is, bit for bit.
    Blt(DXT1, DXT1, KC, dest.data(), Words({0x0000FFFF, 0}).data());
    EXPECT_EQ(dest, four);
    // A source with transparent pixels 0 and 5 turns the destination into a
    // three-colour block of its own endpoints.
    Blt(DXT1, DXT1, KC, dest.data(), Words({0x00010000, 0x00000C03}).data());
    // Swapping the endpoints puts the smaller one first, which selects the three-colour mode. The
    // index word is now the source's: 0xC03 has index 3 at bits 0 and 10, pixels 0 and 5, and the
    // old 0x12345678 is gone.
    EXPECT_EQ(dest, Words({0xF800001F, 0x00000C03}));
}

TEST(ImgConvDxt, BetweenBlockFormats) {
    Bytes out(16);
    // DXT1 four-colour to DXT3 and DXT5: fully opaque alpha, colour copied.
    Blt(DXT3, DXT1, 0, out.data(), Words({0x001FF800, 0x12345678}).data());
    EXPECT_EQ(out, Words({0xFFFFFFFF, 0xFFFFFFFF, 0x001FF800, 0x12345678}));
    Blt(DXT5, DXT1, 0, out.data(), Words({0x001FF800, 0x12345678}).data());
    EXPECT_EQ(out, Words({0xFFFFFFFF, 0xFFFFFFFF, 0x001FF800, 0x12345678}));
    // Three-colour with pixel 0 transparent.
    Blt(DXT3, DXT1, 0, out.data(), Words({0xF800001F, 0x00000003}).data());
    // Pixel 0 owns the lowest nibble of the first word, hence the 0 at the end of 0xFFFFFFF0.
    EXPECT_EQ(out, Words({0xFFFFFFF0, 0xFFFFFFFF, 0xF800001F, 0x00000003}));
    Blt(DXT5, DXT1, 0, out.data(), Words({0xF800001F, 0x00000003}).data());
    // The DXT5 alpha half is checked by decoding, because several pairs of endpoints and codes
    // give the same alphas.
    std::vector<uint32_t> px = ToArgb(DXT5, out);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(px[i] >> 24, i ? 255u : 0u) << i;
    // DXTA becomes the alpha block of a white DXT5 block.
    Blt(DXT5, DXTA, 0, out.data(), Words({0x12345678, 0x9ABCDEF0}).data());
    // White is written with endpoints 0xFFFF and 0xFFFE: colour0 is the larger, so the block is
    // four-colour, and the zero indices pick colour0.
    EXPECT_EQ(out, Words({0x12345678, 0x9ABCDEF0, 0xFFFEFFFF, 0}));
    // DXT5 alphas reduced to nibbles.
    Blt(DXT3, DXT5, 0, out.data(), Words({0xFF80, 0x24924900, 7, 8}).data());
    EXPECT_EQ(out, Words({0x88888888, 0xFFFFFFFF, 7, 8}));
    // DXT3 to DXT1: opaque copies the colour, clear gives all indices 3.
    Bytes dxt1(8);
    Blt(DXT1, DXT3, 0, dxt1.data(), Words({0xFFFFFFFF, 0xFFFFFFFF, 0xF800001F, 0x12345678}).data());
    EXPECT_EQ(dxt1, Words({0xF800001F, 0x12345678}));
    Blt(DXT1, DXT3, 0, dxt1.data(), Words({0, 0, 0xF800001F, 0x12345678}).data());
    // Both endpoints become the source's colour0, 0x001F. Being equal they select the three-colour
    // mode, without which index 3 would be an opaque colour.
    EXPECT_EQ(dxt1, Words({0x001F001F, 0xFFFFFFFF}));
    // DXTL to DXT1: full value copies the colour, zero gives black.
    Blt(DXT1, DXTL, 0, dxt1.data(), Words({0xFF, 0, 0xF800001F, 0x12345678}).data());
    EXPECT_EQ(dxt1, Words({0xF800001F, 0x12345678}));
    Blt(DXT1, DXTL, 0, dxt1.data(), Words({0x0000, 0, 0xF800001F, 0x12345678}).data());
    // Endpoints 1 and 0 keep the block four-colour and therefore opaque, and index 1 in every
    // pixel picks the black colour1.
    EXPECT_EQ(dxt1, Words({1, 0x55555555}));
}

TEST(ImgConvDxt, BlendFastPaths) {
    const Bytes dest = Words({0x12345678, 0x9ABCDEF0, 0xF800001F, 0x12345678});
    // A clear source leaves the destination bit for bit.
    for (const Bytes& clear : {Words({0, 0, 0xFFFF0000, 0}), Words({0x92490040, 0x24924924, 0xFFFF0000, 0})}) {
        // The second clear source hides its zero: endpoint 0 is 0x40 and endpoint 1 is 0, and all
        // sixteen codes are 1. Testing the alpha words for zero would not recognise it.
        Bytes out = dest;
        Blt(DXT5, DXT5, B, out.data(), clear.data());
        EXPECT_EQ(out, dest);
    }
    // An opaque source replaces what the key lets it.
    const Bytes opaque = Words({0xFFFFFFFF, 0xFFFFFFFF, 0x07E00000, 0});
    Bytes out = dest;
    Blt(DXT3, DXT3, B, out.data(), opaque.data());
    EXPECT_EQ(out, opaque);
    out = dest;
    // With the alpha kept, the first 8 bytes stay the destination's and only the colour half is
    // replaced.
    Blt(DXT3, DXT3, B | KA, out.data(), opaque.data());
    EXPECT_EQ(out, Words({0x12345678, 0x9ABCDEF0, 0x07E00000, 0}));
    out = dest;
    // The opposite case: value 0xFF with zero codes is opaque throughout, so the alpha half is
    // copied and the destination's colour stays.
    Blt(DXT5, DXT5, B | KC, out.data(), Words({0xFF, 0, 0x07E00000, 0}).data());
    EXPECT_EQ(out, Words({0xFF, 0, 0xF800001F, 0x12345678}));
    Bytes dxt1 = Words({0xF800001F, 0x12345678});
    Blt(DXT1, DXT3, B, dxt1.data(), opaque.data());
    EXPECT_EQ(dxt1, Words({0x07E00000, 0}));
}

TEST(ImgConvDxt, BlendPixelsIntoBlocks) {
    // Red opaque destination; green source at alpha 128 (16-level alpha 8).
    uint32_t green[16];
    for (auto& p : green)
        p = 0x8000FF00;
    Bytes out = Words({0xFFFF, 0, 0x0000F800, 0});
    // With alpha 8 of 15, red falls to 255 * 7 / 15 = 119 and green rises to 255 * 8 / 15 = 136.
    // The tolerances are about one step of 5-bit red and of 6-bit green.
    Blt(DXT5, ARGB, B, out.data(), green);
    for (uint32_t p : ToArgb(DXT5, out)) {
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_NEAR((int)(p >> 16 & 255), 119, 8);
        EXPECT_NEAR((int)(p >> 8 & 255), 136, 4);
    }
    // Keeping the alpha: the destination's alpha 0x80 stays.
    out = Words({0x8080, 0, 0x0000F800, 0});
    Blt(DXT5, ARGB, B | KA, out.data(), green);
    for (uint32_t p : ToArgb(DXT5, out))
        EXPECT_EQ(p >> 24, 0x80u);
    // A partial block keeps its destination pixels outside the rectangle.
    uint32_t white[16];
    for (auto& p : white)
        p = 0xFFFFFFFF;
    out = Words({0xFFFF, 0, 0, 0});
    // The block has to be decoded, blended and encoded again as a whole. Black and white are exact
    // in 16-bit colour, so the result can be compared without a tolerance.
    Blt(DXT5, ARGB, B, out.data(), white, {2, 2});
    std::vector<uint32_t> px = ToArgb(DXT5, out);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(px[i], (i & 3) < 2 && i < 8 ? 0xFFFFFFFFu : 0xFF000000u) << i;
}

TEST(ImgConvDxt, BlendPremultipliedSource) {
    // DXT2 source: stored colour 0x808080 at alpha nibble 8, onto opaque black DXT3.
    Bytes source = Words({0x88888888, 0x88888888, 0x00008410, 0});
    Bytes out = Words({0xFFFFFFFF, 0xFFFFFFFF, 0, 0});
    Blt(DXT3, DXT2, B, out.data(), source.data());
    for (uint32_t p : ToArgb(DXT3, out)) {
        EXPECT_EQ(p >> 24, 255u);
        // Blue 16 of 31 expands to 0x84, or 132. Multiplying by the alpha a second time would give
        // about 70, far outside the tolerance.
        EXPECT_NEAR((int)(p & 255), 0x84, 8);  // the stored colour plus nothing from black
    }
}

TEST(ImgConvDxt, BlendOneBitDxt1) {
    // Red with pixel 0 transparent, onto solid blue.
    Bytes out = Words({0x0000001F, 0});
    // The hole lets the blue through, so the result is opaque everywhere and needs both red and
    // blue as exact endpoints.
    Blt(DXT1, DXT1, B, out.data(), Words({0xF800F800, 0x00000003}).data());
    std::vector<uint32_t> px = ToArgb(DXT1, out);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(px[i], i ? 0xFFFF0000u : 0xFF0000FFu) << i;
}

// Every routine with a block side runs over random data, whole and partial
// blocks, without tripping its own checks or writing outside its rows.
TEST(ImgConvDxt, EveryRoutineRunsOnRandomData) {
    uint32_t state = 5;
    for (unsigned d = 0; d < GR_FORMATS; ++d) {
        for (unsigned s = 0; s < GR_FORMATS; ++s) {
            EGrFormat df = (EGrFormat)d, sf = (EGrFormat)s;
            if (!((ImgFmtClassify(df) | ImgFmtClassify(sf)) & IMG_FMT_COMPRESSED))
                continue;
            for (unsigned flags = 0; flags < 8; ++flags) {
                const CImgBltNode* node = ImgBltFindNode(df, sf, flags);
                if (!node)
                    continue;
                // Buffers hold 8x8 pixels: two blocks across and two block rows, or eight pixels
                // across and eight rows. The 6x5 size touches the same four blocks but fills the
                // right and bottom ones partly.
                auto pitch = [](EGrFormat f) {
                    return ImgFmtClassify(f) & IMG_FMT_COMPRESSED ? 2 * BlockBytes(f) : 8 * ImgFmtGetBitCount(f) / 8;
                };
                auto rows = [](EGrFormat f) { return ImgFmtClassify(f) & IMG_FMT_COMPRESSED ? 2u : 8u; };
                for (Coord2u size : {Coord2u(8, 8), Coord2u(6, 5)}) {
                    Bytes dest(pitch(df) * rows(df) + 16, 0xEE), source(pitch(sf) * rows(sf));
                    for (auto& b : dest)
                        b = (uint8_t)(Random(&state) >> 24);
                    for (auto& b : source)
                        b = (uint8_t)(Random(&state) >> 24);
                    // Copied after the random fill, which also covers these last 16 bytes. The
                    // check below compares them to detect a write past the final row.
                    Bytes guard(dest.end() - 16, dest.end());
                    node->Blt(dest.data(), nullptr, nullptr, pitch(df), source.data(), nullptr, pitch(sf), &size);
                    EXPECT_TRUE(std::equal(guard.begin(), guard.end(), dest.end() - 16)) << d << " <- " << s;
                }
            }
        }
    }
}
