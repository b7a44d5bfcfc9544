/*
 * Applies an affine colour matrix to images in their stored format. The builders each combine
 * their effect with the caller's matrix, so effects add up in call order and the matrix has to
 * start from a valid one such as the identity. ImgAdjApply converts the result to fixed point
 * once, looks up the adjuster for the format and runs it on each level. The adjusters are static
 * objects that register themselves when constructed, so lookups depend on that having happened.
 * Whatever the format, the arithmetic ends in AdjustPixel, on pixels, block endpoints or decoded
 * blocks.
 */
#include "engine/gr/img/imgadj.h"

#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgprec.h"

unsigned ImgAdjHash(const unsigned key[1]) { return key[0]; }

IMG_REG_DEFINE(CImgAdjRegistry, ImgAdjRegistry)

void ImgAdjNodeInit(CImgAdjNode* node, EGrFormat format) { ImgAdjRegistry().Register(node, {{(unsigned)format}}); }

// Construction is what makes a format available: the static adjusters further down all register
// through here.
CImgAdjNode::CImgAdjNode(EGrFormat format) { ImgAdjNodeInit(this, format); }

// ---------------------------------------------------------------------------
// Matrix builders.

void ImgAdjIdentity(ImgAdjMatrix* matrix) {
    ASSERT(matrix);
    memset(matrix, 0, sizeof(*matrix));
    for (unsigned r = 0; r < 3; ++r)
        matrix->m[r][r] = 1.0f;
}

// The matrices act as 4 x 4 with an unwritten last row 0 0 0 1, so the source's own offset enters
// only in column 3. With source 2x + 10 and dest 3x + 5 on one channel, the result is 6x + 20.
void ImgAdjConcat(const ImgAdjMatrix* source, ImgAdjMatrix* dest) {
    ASSERT(source && dest);
    // Built aside because every output row still reads all the rows of dest.
    ImgAdjMatrix out;
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            float sum = c == 3 ? source->m[r][3] : 0.0f;
            for (unsigned k = 0; k < 3; ++k)
                sum += source->m[r][k] * dest->m[k][c];
            out.m[r][c] = sum;
        }
    }
    *dest = out;
}

void ImgAdjBrightnessContrastRgb(float brightnessBlue, float brightnessGreen, float brightnessRed, float contrast,
                                 ImgAdjMatrix* matrix) {
    const float brightness[3] = {brightnessBlue, brightnessGreen, brightnessRed};
    ImgAdjMatrix m = {};
    for (unsigned r = 0; r < 3; ++r) {
        m.m[r][r] = contrast;
        // Contrast 2 with brightness 0 gives an offset of -128: 128 stays 128, while 192 becomes
        // 256 and is later clamped to 255. Brightness 0.25 adds 64 whatever the contrast.
        m.m[r][3] = (2.0f * brightness[r] + 1.0f - contrast) * 128.0f;
    }
    ImgAdjConcat(&m, matrix);
}

void ImgAdjBrightnessContrast(float brightness, float contrast, ImgAdjMatrix* matrix) {
    ImgAdjBrightnessContrastRgb(brightness, brightness, brightness, contrast, matrix);
}

// The offsets stay 0, so these factors leave black black.
void ImgAdjScaleRgb(float scaleBlue, float scaleGreen, float scaleRed, ImgAdjMatrix* matrix) {
    ImgAdjMatrix m = {};
    m.m[0][0] = scaleBlue;
    m.m[1][1] = scaleGreen;
    m.m[2][2] = scaleRed;
    ImgAdjConcat(&m, matrix);
}

// Blue, green, red to two colour-difference axes and grey; its inverse is its
// transpose.
static const ImgAdjMatrix s_toAxes = {{
    {0.707107f, 0.0f, -0.707107f, 0.0f},
    {-0.408248f, 0.816497f, -0.408248f, 0.0f},
    {0.57735f, 0.57735f, 0.57735f, 0.0f},
}};
// Must stay the transpose of s_toAxes: if one table changes, so must the other, or a neutral turn
// would no longer give back the input colours.
static const ImgAdjMatrix s_fromAxes = {{
    {0.707107f, -0.408248f, 0.57735f, 0.0f},
    {0.0f, 0.816497f, 0.57735f, 0.0f},
    {-0.707107f, -0.408248f, 0.57735f, 0.0f},
}};

// A grey has nothing on the two difference axes, so angle and saturation leave it alone apart from
// rounding. Saturation 0 with value 1 turns every channel into the plain average: 30, 60, 90
// becomes about 60, 60, 60.
void ImgAdjHueSaturation(float angle, float saturation, float value, ImgAdjMatrix* matrix) {
    const float c = saturation * cosf(angle), s = saturation * sinf(angle);
    const ImgAdjMatrix turn = {{
        {c, s, 0.0f, 0.0f},
        {-s, c, 0.0f, 0.0f},
        {0.0f, 0.0f, value, 0.0f},
    }};
    // Each call applies its matrix after what is already there, so the order has to be onto the
    // axes, turn, and back.
    ImgAdjConcat(&s_toAxes, matrix);
    ImgAdjConcat(&turn, matrix);
    ImgAdjConcat(&s_fromAxes, matrix);
}

void ImgAdjToFixed(ImgAdjFixed* fixed, const ImgAdjMatrix* matrix) {
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            // 1.5 becomes 98304 and an offset of 255 becomes 16711680. Weights and offsets alike
            // saturate near 32768 in either direction.
            const float v = matrix->m[r][c] * 65536.0f;
            // The cast is undefined outside int32; saturate instead (NaN gives 0).
            int32_t i = 0;
            // The limits are powers of two, which a float holds exactly; INT32_MAX itself would
            // round up. A NaN fails all three comparisons and leaves i at 0.
            if (v >= 2147483648.0f)
                i = INT32_MAX;
            else if (v <= -2147483648.0f)
                i = INT32_MIN;
            else if (v == v)
                i = (int32_t)v;
            fixed->m[r][c] = i;
        }
    }
}

// ---------------------------------------------------------------------------
// Per pixel.

namespace {

// Fractions are cut off. The sum is formed in 64 bits: the same result as
// 32 bits wherever that does not overflow.
inline unsigned Channel(const int32_t row[4], const unsigned in[3]) {
    // A fixed-point weight times a whole channel value keeps its 16 fraction bits, so the offset
    // can be added as it stands. Weight 98304 (1.5) on 200 gives 19660800, which is 300 and ends
    // up clamped to 255.
    int64_t o = (int64_t)row[0] * in[0] + (int64_t)row[1] * in[1] + (int64_t)row[2] * in[2] + row[3];
    // Clamping comes before the shift: 0xFFFFFF is 255 plus the largest fraction, so it shifts
    // down to 255, and no negative value is ever shifted.
    if (o < 0)
        o = 0;
    else if (o > 0xFFFFFF)
        o = 0xFFFFFF;
    return (unsigned)(o >> 16);
}

// in and out must be different arrays, because out[0] is written before the other two rows read
// in.
inline void AdjustPixel(const ImgAdjFixed& m, const unsigned in[3], unsigned out[3]) {
    out[0] = Channel(m.m[0], in);
    out[1] = Channel(m.m[1], in);
    out[2] = Channel(m.m[2], in);
}

// The weights add up to 65793, so 255 stays 255.
inline unsigned Luminance(const unsigned c[3]) { return (4701 * c[0] + 46649 * c[1] + 14443 * c[2]) >> 16; }

inline unsigned Up(unsigned v, unsigned bits) { return ImgPrecTo8(v, bits); }
inline unsigned Dn(unsigned v, unsigned bits) { return ImgPrecFrom8(v, bits); }

// Assembled from bytes, so p needs no alignment and the low byte comes first on any machine.
inline unsigned Rd16(const uint8_t* p) { return p[0] | (unsigned)p[1] << 8; }
inline void Wr16(uint8_t* p, unsigned v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
// memcpy allows any alignment of p; the word is in the machine's own byte order.
inline uint32_t Rd32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline void Wr32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

// A 16-bit format of three colour fields: their widths and where they lie;
// the bits outside them are kept or, with CLEAR, written as 0.
template <unsigned BB, unsigned GB, unsigned RB, unsigned KEEP>
void Adjust16(uint8_t* p, size_t count, const ImgAdjFixed& m) {
    for (size_t i = 0; i < count; ++i, p += 2) {
        const unsigned v = Rd16(p);
        // Blue lies lowest, then green, then red. With widths 5, 6, 5 green starts at bit 5 and
        // red at bit 11.
        const unsigned in[3] = {Up(v & ((1u << BB) - 1), BB), Up((v >> BB) & ((1u << GB) - 1), GB),
                                Up((v >> (BB + GB)) & ((1u << RB) - 1), RB)};
        unsigned out[3];
        AdjustPixel(m, in, out);
        // KEEP carries the alpha bits across: the top four for ARGB 4444, the top one for ARGB
        // 1555. The narrowed values are not masked, so each has to fit its field.
        Wr16(p, (v & KEEP) | Dn(out[0], BB) | Dn(out[1], GB) << BB | Dn(out[2], RB) << (BB + GB));
    }
}

// RGB 565 endpoints of a colour block.
inline unsigned AdjustEndpoint(unsigned c565, const ImgAdjFixed& m) {
    // Red needs no mask because the endpoint is only 16 bits wide.
    const unsigned in[3] = {Up(c565 & 31, 5), Up((c565 >> 5) & 63, 6), Up(c565 >> 11, 5)};
    unsigned out[3];
    AdjustPixel(m, in, out);
    return Dn(out[2], 5) << 11 | Dn(out[1], 6) << 5 | Dn(out[0], 5);
}

// Rounds up in both directions, as a partial block is stored whole: 5 x 3 pixels take 2 blocks,
// and a 1 x 1 level takes one.
inline size_t BlockCount(unsigned width, unsigned height) {
    return (size_t)((width + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX) * ((height + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY);
}

// A colour block keeps its mode. Every colour block is decoded by its
// endpoints' order, so this holds for the alpha formats too: a three-colour
// block forced into four-colour order would change its pixels even under the
// identity. Four-colour blocks come back with colour0 >= colour1.
void AdjustColourBlock(uint8_t* p, const ImgAdjFixed& m) {
    // The first word holds both endpoints, colour0 in the low half; the second holds sixteen 2-bit
    // indices.
    const uint32_t ends = Rd32(p);
    uint32_t indices = Rd32(p + 4);
    const unsigned c0 = ends & 0xFFFF, c1 = ends >> 16;
    unsigned n0 = AdjustEndpoint(c0, m), n1 = AdjustEndpoint(c1, m);
    const bool fourColor = c0 > c1;
    // The matrix can reverse the endpoints' order, for example with a negative contrast, and that
    // order selects the mode. The original mode is therefore taken from c0 and c1, and the new
    // endpoints are swapped when they no longer express it.
    const bool swapped = fourColor ? n0 < n1 : n0 >= n1;
    // After a swap the indices must follow. In four-colour mode entries 0 and 1 trade places and
    // so do 2 and 3, which is a flip of each low bit. In three-colour mode entry 2 is the midpoint
    // and 3 is transparent, so the low bit flips only where the high bit is 0.
    if (swapped) {
        const unsigned t = n0;
        n0 = n1;
        n1 = t;
    }
    if (n0 == n1 && fourColor)
        indices = 0;  // equal endpoints select three-colour mode: keep off entry 3
    else if (swapped && fourColor)
        indices ^= 0x55555555;
    else if (swapped)
        indices ^= ~(indices >> 1) & 0x55555555;  // 0 and 1 trade places, 2 and 3 stay
    Wr32(p, n0 | n1 << 16);
    Wr32(p + 4, indices);
}

// Holds no state: the format is a template argument and each instance compiles only its own branch
// of Adjust. A format that no branch covers stops at the static_assert.
template <EGrFormat F>
class TAdjNode final : public CImgAdjNode {
public:
    TAdjNode() : CImgAdjNode(F) {}

    void Adjust(void* bits, unsigned width, unsigned height, const ImgAdjFixed& m) const override {
        uint8_t* p = (uint8_t*)bits;
        // Widened before multiplying, so the product is not limited to 32 bits where size_t is
        // larger.
        const size_t count = (size_t)width * height;
        if constexpr (F == GR_FORMAT_ARGB8888 || F == GR_FORMAT_XRGB8888 || F == GR_FORMAT_RGB888) {
            const unsigned step = F == GR_FORMAT_RGB888 ? 3 : 4;  // blue, green, red first either way
            // Only three bytes are written, so the fourth byte of the 32-bit formats keeps its
            // value.
            for (size_t i = 0; i < count; ++i, p += step) {
                const unsigned in[3] = {p[0], p[1], p[2]};
                unsigned out[3];
                AdjustPixel(m, in, out);
                p[0] = (uint8_t)out[0];
                p[1] = (uint8_t)out[1];
                p[2] = (uint8_t)out[2];
            }
        } else if constexpr (F == GR_FORMAT_ARGB4444) {
            Adjust16<4, 4, 4, 0xF000>(p, count, m);
        } else if constexpr (F == GR_FORMAT_ARGB1555) {
            Adjust16<5, 5, 5, 0x8000>(p, count, m);
        } else if constexpr (F == GR_FORMAT_RGB565) {
            Adjust16<5, 6, 5, 0>(p, count, m);
        } else if constexpr (F == GR_FORMAT_RGB555) {
            Adjust16<5, 5, 5, 0>(p, count, m);
        } else if constexpr (F == GR_FORMAT_AL88) {
            for (size_t i = 0; i < count; ++i, p += 2) {
                // The grey value feeds all three channels, and since the matrix may tint it, the
                // result is reduced to one luminance again. The second byte, alpha, is not
                // touched.
                const unsigned in[3] = {p[0], p[0], p[0]};
                unsigned out[3];
                AdjustPixel(m, in, out);
                p[0] = (uint8_t)Luminance(out);
            }
        } else if constexpr (F == GR_FORMAT_AL44) {
            for (size_t i = 0; i < count; ++i, ++p) {
                // Luminance is the low four bits, widened to 8 for the matrix; the high four are
                // put back unchanged.
                const unsigned l = Up(*p & 15, 4);
                const unsigned in[3] = {l, l, l};
                unsigned out[3];
                AdjustPixel(m, in, out);
                *p = (uint8_t)((*p & 0xF0) | Dn(Luminance(out), 4));
            }
        } else if constexpr (F == GR_FORMAT_AL8 || F == GR_FORMAT_L8) {
            for (size_t i = 0; i < count; ++i, ++p) {
                const unsigned in[3] = {*p, *p, *p};
                unsigned out[3];
                AdjustPixel(m, in, out);
                *p = (uint8_t)Luminance(out);
            }
        } else if constexpr (F == GR_FORMAT_DXT1) {
            const size_t blocks = BlockCount(width, height);
            for (size_t i = 0; i < blocks; ++i, p += 8)
                AdjustColourBlock(p, m);
        } else if constexpr (F == GR_FORMAT_DXTL) {
            // Its colours depend on the alpha block: decode, adjust, encode.
            const size_t blocks = BlockCount(width, height);
            // Every block passes through the decoder and encoder, even under an identity matrix.
            // The copy in block gives both the aligned words they take.
            for (size_t i = 0; i < blocks; ++i, p += 16) {
                uint32_t block[DXT_BLOCK_MAX_WORDS], pixels[DXT_BLOCK_PIXELS];
                memcpy(block, p, 16);
                ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_SCALED);
                for (uint32_t& px : pixels) {
                    const unsigned in[3] = {px & 0xFF, (px >> 8) & 0xFF, (px >> 16) & 0xFF};
                    unsigned out[3];
                    AdjustPixel(m, in, out);
                    // Alpha goes back in unchanged, so the encoder sees the decoded alpha beside
                    // the new colours.
                    px = (px & 0xFF000000) | out[2] << 16 | out[1] << 8 | out[0];
                }
                unsigned words;
                ImgDxtEncodeBlock(block, &words, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_SCALED);
                // The copy back writes 16 bytes, so the encoder must have filled all four words.
                ASSERT(words == 4);
                memcpy(p, block, 16);
            }
        } else {
            // The range test relies on DXT2 to DXT5 being consecutive in EGrFormat.
            static_assert(F >= GR_FORMAT_DXT2 && F <= GR_FORMAT_DXT5);
            const size_t blocks = BlockCount(width, height);
            // The first 8 bytes of each block hold alpha and stay as they are; only the colour
            // half at p + 8 is adjusted.
            for (size_t i = 0; i < blocks; ++i, p += 16)
                AdjustColourBlock(p + 8, m);
        }
    }
};

// One object per supported format, there only to be constructed and so registered. Supporting
// another format takes a branch in Adjust and an object here.
TAdjNode<GR_FORMAT_ARGB8888> s_adjArgb8888;
TAdjNode<GR_FORMAT_XRGB8888> s_adjXrgb8888;
TAdjNode<GR_FORMAT_ARGB4444> s_adjArgb4444;
TAdjNode<GR_FORMAT_ARGB1555> s_adjArgb1555;
TAdjNode<GR_FORMAT_RGB888> s_adjRgb888;
TAdjNode<GR_FORMAT_RGB565> s_adjRgb565;
TAdjNode<GR_FORMAT_RGB555> s_adjRgb555;
TAdjNode<GR_FORMAT_AL88> s_adjAl88;
TAdjNode<GR_FORMAT_AL44> s_adjAl44;
TAdjNode<GR_FORMAT_AL8> s_adjAl8;
TAdjNode<GR_FORMAT_L8> s_adjL8;
TAdjNode<GR_FORMAT_DXT1> s_adjDxt1;
TAdjNode<GR_FORMAT_DXT2> s_adjDxt2;
TAdjNode<GR_FORMAT_DXT3> s_adjDxt3;
TAdjNode<GR_FORMAT_DXT4> s_adjDxt4;
TAdjNode<GR_FORMAT_DXT5> s_adjDxt5;
TAdjNode<GR_FORMAT_DXTL> s_adjDxtl;

}  // namespace

// Gives callers outside the same clamping and truncation as the adjusters. The two arrays must not
// overlap.
void ImgAdjPixel(const ImgAdjFixed& matrix, const unsigned in[3], unsigned out[3]) { AdjustPixel(matrix, in, out); }

void ImgAdjApply(void* const levels[], EGrFormat format, Coord2u dims, unsigned levelCount,
                 const ImgAdjMatrix* matrix) {
    // The format must store colour or luminance directly: alpha-only formats have nothing to
    // adjust, and palette indices are not colours.
    ASSERT(ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE));
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT_TEXT(levelCount, "levels");
    ASSERT(matrix);
    const CImgAdjNode* adj = IMG_REG_GET(ImgAdjRegistry(), (CImgAdjRegistry::Key{{(unsigned)format}}), "adj");

    ImgAdjFixed fixed;
    // Converted once, so all levels are adjusted with identical values.
    ImgAdjToFixed(&fixed, matrix);
    for (unsigned level = 0; level < levelCount; ++level) {
        // Each level's size is derived from level 0, and its buffer must hold that many packed
        // pixels or whole blocks, since the adjuster is given no buffer size.
        const Coord2u levelDims = ImgCalcLevelDims(dims, level);
        adj->Adjust(levels[level], levelDims.x, levelDims.y, fixed);
    }
}
