/*
 * Converts bands of 8-bit coverage into destination pixels by way of a colour ramp, with optional
 * text effects. The static converters below register themselves by bytes per pixel and effect bits
 * as they are constructed. FontConvert looks one up and runs it on each mip level; its effect
 * picks a ramp row and a coverage for every pixel, and the ramp entry found there is copied out.
 * Nothing is blended with what the destination held before.
 */
#include "engine/gr/fnt/fntconv.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/fnt/fntcolor.h"

namespace {

// A function-local static, so it exists by the time the first converter registers during static
// initialisation, whichever object is constructed first.
THashTable<FontConverterNode, FontConverterKey>& Registry() {
    static THashTable<FontConverterNode, FontConverterKey> registry(&FontConverterNode::m_link);
    return registry;
}

// Each effect picks the ramp row and the coverage of a band pixel.
struct Plain {
    static void Pick(const uint8_t* band, Coord2u, unsigned x, unsigned y, unsigned* row, unsigned* c) {
        (void)x, (void)y;
        *row = FONT_RAMP_NORMAL;
        *c = *band;
    }
};

// Takes the stronger of a pixel and its left neighbour, which widens strokes by one pixel to the
// right. Column 0 has no left neighbour in the row, and reading one would leave the row.
struct Bold {
    static void Pick(const uint8_t* band, Coord2u, unsigned x, unsigned, unsigned* row, unsigned* c) {
        *row = FONT_RAMP_NORMAL;
        *c = x ? std::max(band[0], band[-1]) : band[0];
    }
};

struct Inverse {
    static void Pick(const uint8_t* band, Coord2u, unsigned, unsigned, unsigned* row, unsigned* c) {
        *row = FONT_RAMP_NORMAL;
        *c = 255 - *band;
    }
};

// The sum of the pixels within radius of (x, y) that lie inside the band.
unsigned Neighbourhood(const uint8_t* band, Coord2u dims, unsigned x, unsigned y, unsigned radius) {
    // The window is cut at the band's edges: at x = 0 with radius 1 it covers columns 0 and 1. The
    // x >= radius test keeps the unsigned subtraction from wrapping.
    const unsigned x0 = x >= radius ? x - radius : 0, x1 = std::min(x + radius + 1, dims.x);
    const unsigned y0 = y >= radius ? y - radius : 0, y1 = std::min(y + radius + 1, dims.y);
    // Steps back from pixel (x, y) to the band's first pixel; dims.x doubles as the row pitch.
    const uint8_t* origin = band - (size_t)y * dims.x - x;
    unsigned sum = 0;
    for (unsigned yy = y0; yy < y1; ++yy) {
        for (unsigned xx = x0; xx < x1; ++xx)
            sum += origin[(size_t)yy * dims.x + xx];
    }
    return sum;
}

// The shadow row grows with the 3 x 3 sum: 64 gives row 3, and 511 gives 16, where it stays for
// larger sums. A sum of 0 or 1 leaves the pixel without a shadow.
struct Halo3 {
    static void Pick(const uint8_t* band, Coord2u dims, unsigned x, unsigned y, unsigned* row, unsigned* c) {
        const unsigned s = Neighbourhood(band, dims, x, y, 1);
        *row = s >= 512 ? 16 : s > 1 ? s / 32 + 1 : FONT_RAMP_NORMAL;
        *c = *band;
    }
};

// Like Halo3 over 5 x 5 pixels, with the sum scaled down further: 960 gives row 6, and sums below
// 12 give no shadow.
struct Halo5 {
    static void Pick(const uint8_t* band, Coord2u dims, unsigned x, unsigned y, unsigned* row, unsigned* c) {
        const unsigned s = Neighbourhood(band, dims, x, y, 2);
        *row = s / 12 >= 256 ? 16 : s / 12 ? s / 192 + 1 : FONT_RAMP_NORMAL;
        *c = *band;
    }
};

// Maps coverage 1 to 255 onto rows 1 to 16, so 255 / 16 + 1 = 16 is the last row of the ramp.
unsigned ShadowRow(unsigned b) {
    return b ? b / 16 + 1 : FONT_RAMP_NORMAL;
}

// Reads the pixel one up and one left, so the shadow falls down and to the right. The first row
// and column have no such pixel and get no shadow.
struct ShadowDown {
    static void Pick(const uint8_t* band, Coord2u dims, unsigned x, unsigned y, unsigned* row, unsigned* c) {
        *row = ShadowRow(x && y ? band[-(ptrdiff_t)dims.x - 1] : 0);
        *c = *band;
    }
};

// The mirror of ShadowDown: it reads one down and one right, and leaves the last row and column
// unshadowed.
struct ShadowUp {
    static void Pick(const uint8_t* band, Coord2u dims, unsigned x, unsigned y, unsigned* row, unsigned* c) {
        *row = ShadowRow(x + 1 < dims.x && y + 1 < dims.y ? band[dims.x + 1] : 0);
        *c = *band;
    }
};

// Each effect and pixel size gets its own loop, so Pick can be inlined and the copy size is a
// constant.
template <unsigned BPP, class EFFECT>
class CConverter final : public IFontConverter {
public:
    explicit CConverter(unsigned effects) : IFontConverter(BPP, effects) {}

    void Convert(void* dest, unsigned destPitch, const uint8_t* band, Coord2u dims,
                 const uint32_t* ramp) const override {
        uint8_t* out = (uint8_t*)dest;
        // Most of a line's pixels are empty: eight empty ones in a row take
        // the empty pixel at once.
        [[maybe_unused]] uint8_t empty[8 * BPP];
        if constexpr (std::is_same_v<EFFECT, Plain>) {
            for (unsigned k = 0; k < 8; ++k)
                memcpy(empty + k * BPP, &ramp[FONT_RAMP_NORMAL * 256], BPP);
        }
        for (unsigned y = 0; y < dims.y; ++y) {
            const uint8_t* row = band + (size_t)y * dims.x;
            unsigned x = 0;
            if constexpr (std::is_same_v<EFFECT, Plain>) {
                for (; x + 8 <= dims.x; x += 8) {
                    uint64_t eight;
                    // Copied rather than read through a cast pointer, as row + x need not be
                    // aligned for 64 bits.
                    memcpy(&eight, row + x, 8);
                    if (!eight) {
                        memcpy(out + (size_t)x * BPP, empty, sizeof(empty));
                        continue;
                    }
                    for (unsigned k = x; k < x + 8; ++k) {
                        const uint32_t pixel = ramp[FONT_RAMP_NORMAL * 256 + row[k]];
                        memcpy(out + (size_t)k * BPP, &pixel, BPP);
                    }
                }
            }
            // Handles whole rows for the other effects. For Plain it takes what the blocks of
            // eight left over, such as the small mip levels 4, 2 or 1 pixels wide.
            for (; x < dims.x; ++x) {
                unsigned pick, c;
                EFFECT::Pick(row + x, dims, x, y, &pick, &c);
                const uint32_t pixel = ramp[pick * 256 + c];
                memcpy(out + (size_t)x * BPP, &pixel, BPP);  // the low bytes, little-endian
            }
            // The pitch counts pixels, not bytes. Pixels to the right of the band keep their
            // contents.
            out += (size_t)destPitch * BPP;
        }
    }
};

// Plain, inverse and shadow-down exist for 1, 2 and 4 bytes per pixel; bold, both halos and
// shadow-up for 2 bytes only. FontConvert draws the other pairings plain.
const CConverter<1, Plain> s_plain1(0);
const CConverter<2, Plain> s_plain2(0);
const CConverter<4, Plain> s_plain4(0);
const CConverter<2, Bold> s_bold2(FONT_EFFECT_BOLD);
const CConverter<1, Inverse> s_inverse1(FONT_EFFECT_INVERSE);
const CConverter<2, Inverse> s_inverse2(FONT_EFFECT_INVERSE);
const CConverter<4, Inverse> s_inverse4(FONT_EFFECT_INVERSE);
const CConverter<2, Halo3> s_halo3(FONT_EFFECT_HALO3);
const CConverter<1, ShadowDown> s_shadowDown1(FONT_EFFECT_SHADOW_DOWN);
const CConverter<2, ShadowDown> s_shadowDown2(FONT_EFFECT_SHADOW_DOWN);
const CConverter<4, ShadowDown> s_shadowDown4(FONT_EFFECT_SHADOW_DOWN);
const CConverter<2, ShadowUp> s_shadowUp2(FONT_EFFECT_SHADOW_UP);
const CConverter<2, Halo5> s_halo5(FONT_EFFECT_HALO5);

}  // namespace

// The key fields are set before Insert because the registry files the node by them. Only the
// pointer is stored here; Convert is called later, on the finished object.
IFontConverter::IFontConverter(unsigned bytesPerPixel, unsigned effects) {
    m_node.m_bytesPerPixel = bytesPerPixel;
    m_node.m_effects = effects;
    m_node.m_converter = this;
    Registry().Insert(&m_node);
}

const IFontConverter* FontConverterFind(unsigned bytesPerPixel, unsigned effects) {
    const FontConverterNode* node = Registry().Find(FontConverterKey{bytesPerPixel, effects});
    return node ? node->m_converter : nullptr;
}

void FontConvert(void* const destLevels[], Coord2u pos, unsigned destWidth, const uint8_t* const bandLevels[],
                 Coord2u bandDims, unsigned levelCount, unsigned textFlags, const uint32_t* ramp,
                 unsigned bytesPerPixel) {
    ASSERT(destWidth >= bandDims.x);
    // Flags outside the effect mask don't affect the choice of converter.
    const unsigned effects = textFlags & FONT_EFFECT_MASK;
    const IFontConverter* conv = FontConverterFind(bytesPerPixel, effects);
    if (!conv) {
        LogPrintf(LOG_ERROR, "FontConvert(): No converter available for effects 0x%x", effects);
        // A missing effect costs the text its look, not its output, but a plain converter for this
        // pixel size has to exist.
        conv = FontConverterFind(bytesPerPixel, 0);
        ASSERT(conv);
    }
    for (unsigned i = 0; i < levelCount; ++i) {
        // Each level halves the pitch, the size and the position, with pitch and size kept at 1 or
        // more. At level 2, a 256-wide page has pitch 64 and a band at row 32 starts at row 8,
        // which is 512 pixels in, or 1024 bytes at 2 bytes per pixel.
        const unsigned pitch = std::max(1u, destWidth >> i);
        const Coord2u size(std::max(1u, bandDims.x >> i), std::max(1u, bandDims.y >> i));
        uint8_t* dest = (uint8_t*)destLevels[i] + (size_t)bytesPerPixel * ((size_t)(pos.y >> i) * pitch + (pos.x >> i));
        conv->Convert(dest, pitch, bandLevels[i], size, ramp);
    }
}
