// Pixel helpers shared by the blit routines: one pixel of any uncompressed
// format to ARGB 8888 and back, luma, the 16-level blend.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/rtl/rtlmath.h"
#include "engine/gr/img/imgalpha.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgpal.h"
#include "engine/gr/img/imgprec.h"

namespace imgconv {

// Converts single pixels by way of a 32-bit ARGB value: Load<F> unpacks a stored pixel into it and
// Store<F> packs it back, both choosing their branch at compile time, so a pair of formats needs
// no code of its own. Narrow channels are widened by Up on the way in and reduced by Dn on the way
// out. Blend takes two such ARGB values, so it fits between a Load and a Store. The palette and
// inverse tables come from the caller, and nothing here keeps state between calls.
constexpr unsigned PixelBytes(EGrFormat f) {
    switch (f) {
        case GR_FORMAT_ARGB8888:
        case GR_FORMAT_XRGB8888:
        case GR_FORMAT_R32F: return 4;
        case GR_FORMAT_RGB888: return 3;
        case GR_FORMAT_ARGB4444:
        case GR_FORMAT_ARGB1555:
        case GR_FORMAT_RGB565:
        case GR_FORMAT_RGB555:
        case GR_FORMAT_AL88:
        case GR_FORMAT_VU88: return 2;
        // The one-byte formats end up here, but so would a compressed one; callers have to sort
        // those out first.
        default: return 1;
    }
}

// Built byte by byte, so the low byte comes first on every host and p needs no alignment.
inline unsigned Rd16(const uint8_t* p) { return p[0] | (unsigned)p[1] << 8; }
inline unsigned Rd32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline void Wr16(uint8_t* p, unsigned v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
inline void Wr32(uint8_t* p, unsigned v) {
    uint32_t w = v;
    memcpy(p, &w, 4);
}

inline unsigned ChA(unsigned c) { return c >> 24; }
inline unsigned ChR(unsigned c) { return (c >> 16) & 0xFF; }
inline unsigned ChG(unsigned c) { return (c >> 8) & 0xFF; }
inline unsigned ChB(unsigned c) { return c & 0xFF; }
// Nothing is masked: a channel above 255 would spill into the one above it, so callers must pass 0
// to 255.
inline unsigned Pack(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

// The weights add up to 65793, so a grey comes back exactly.
inline unsigned Luma(unsigned c) { return (14443 * ChR(c) + 46649 * ChG(c) + 4701 * ChB(c)) >> 16; }

inline unsigned Up(unsigned v, unsigned bits) { return ImgPrecTo8(v, bits); }
inline unsigned Dn(unsigned v, unsigned bits) { return ImgPrecFrom8(v, bits); }

// Pixels with alpha below 128 share one transparent entry. The others form a 565 key from 0 to
// 65535; red 31 with no green or blue reads entry 63488.
inline unsigned InverseLookup(const uint8_t* inverse, unsigned c) {
    if (ChA(c) < 128)
        return inverse[IMG_INVERSE_TRANSPARENT];
    return inverse[Dn(ChR(c), 5) << 11 | Dn(ChG(c), 6) << 5 | Dn(ChB(c), 5)];
}

// One pixel of format F to ARGB 8888.
template <EGrFormat F>
inline unsigned Load(const uint8_t* p, const unsigned* palette) {
    if constexpr (F == GR_FORMAT_ARGB8888) {
        return Rd32(p);
    } else if constexpr (F == GR_FORMAT_XRGB8888) {
        return Rd32(p) | 0xFF000000u;
    } else if constexpr (F == GR_FORMAT_ARGB4444) {
        unsigned v = Rd16(p);
        return Pack(Up(v >> 12, 4), Up((v >> 8) & 15, 4), Up((v >> 4) & 15, 4), Up(v & 15, 4));
    } else if constexpr (F == GR_FORMAT_ARGB1555) {
        unsigned v = Rd16(p);
        return Pack(v & 0x8000 ? 255 : 0, Up((v >> 10) & 31, 5), Up((v >> 5) & 31, 5), Up(v & 31, 5));
    } else if constexpr (F == GR_FORMAT_RGB888) {
        return Pack(255, p[2], p[1], p[0]);
    } else if constexpr (F == GR_FORMAT_RGB565) {
        unsigned v = Rd16(p);
        return Pack(255, Up(v >> 11, 5), Up((v >> 5) & 63, 6), Up(v & 31, 5));
    } else if constexpr (F == GR_FORMAT_RGB555) {
        unsigned v = Rd16(p);
        return Pack(255, Up((v >> 10) & 31, 5), Up((v >> 5) & 31, 5), Up(v & 31, 5));
    } else if constexpr (F == GR_FORMAT_R32F) {
        float f;
        memcpy(&f, p, 4);
        // Values above 1.0 wrap through the low byte. Texels come from files:
        // keep them inside what the conversion accepts (NaN and negatives read as 0).
        float scaled = 255.0f * f;
        // Written as a negation because a comparison with NaN is false, so NaN takes this branch
        // too.
        if (!(scaled >= 0.0f))
            scaled = 0.0f;
        else if (scaled > 4194303.0f)
            scaled = 4194303.0f;
        // 1.0 gives 255, while 1.5 gives 382, of which the low byte 126 remains.
        unsigned v = MathFloorToUnsigned(scaled) & 0xFF;
        return Pack(255, v, v, v);
    } else if constexpr (F == GR_FORMAT_AL88) {
        return Pack(p[1], p[0], p[0], p[0]);
    } else if constexpr (F == GR_FORMAT_AL44) {
        unsigned l = Up(p[0] & 15, 4);
        return Pack(Up(p[0] >> 4, 4), l, l, l);
    } else if constexpr (F == GR_FORMAT_AL8) {
        return p[0] * 0x01010101u;
    } else if constexpr (F == GR_FORMAT_L8) {
        return 0xFF000000u | p[0] * 0x010101u;
    } else if constexpr (F == GR_FORMAT_A8) {
        return (unsigned)p[0] << 24 | 0xFFFFFFu;
    } else if constexpr (F == GR_FORMAT_P8) {
        return palette[p[0]];
    } else {
        // The condition depends on F, so a format without a branch, such as a compressed one,
        // fails to compile instead of being read as VU88. Flipping the top bit maps -128..127 to
        // 0..255: a stored 0 becomes 128, and 0xFF, which is -1, becomes 127.
        static_assert(F == GR_FORMAT_VU88);
        // Signed U and V centred on 128.
        return Pack(255, p[0] ^ 0x80u, p[1] ^ 0x80u, 255);
    }
}

// One ARGB 8888 pixel into format F.
template <EGrFormat F>
inline void Store(uint8_t* p, unsigned c, const uint8_t* inverse) {
    if constexpr (F == GR_FORMAT_ARGB8888 || F == GR_FORMAT_XRGB8888) {
        Wr32(p, c);
    } else if constexpr (F == GR_FORMAT_ARGB4444) {
        Wr16(p, Dn(ChA(c), 4) << 12 | Dn(ChR(c), 4) << 8 | Dn(ChG(c), 4) << 4 | Dn(ChB(c), 4));
    } else if constexpr (F == GR_FORMAT_ARGB1555) {
        // Alpha keeps its top bit only: 128 is opaque and 127 transparent, the same cut as in
        // InverseLookup.
        Wr16(p, (ChA(c) >> 7) << 15 | Dn(ChR(c), 5) << 10 | Dn(ChG(c), 5) << 5 | Dn(ChB(c), 5));
    } else if constexpr (F == GR_FORMAT_RGB888) {
        p[0] = (uint8_t)ChB(c);
        p[1] = (uint8_t)ChG(c);
        p[2] = (uint8_t)ChR(c);
    } else if constexpr (F == GR_FORMAT_RGB565) {
        Wr16(p, Dn(ChR(c), 5) << 11 | Dn(ChG(c), 6) << 5 | Dn(ChB(c), 5));
    } else if constexpr (F == GR_FORMAT_RGB555) {
        Wr16(p, Dn(ChR(c), 5) << 10 | Dn(ChG(c), 5) << 5 | Dn(ChB(c), 5));
    } else if constexpr (F == GR_FORMAT_AL88) {
        p[0] = (uint8_t)Luma(c);
        p[1] = (uint8_t)ChA(c);
    } else if constexpr (F == GR_FORMAT_AL44) {
        p[0] = (uint8_t)(Dn(ChA(c), 4) << 4 | Dn(Luma(c), 4));
    } else if constexpr (F == GR_FORMAT_AL8 || F == GR_FORMAT_L8) {
        p[0] = (uint8_t)Luma(c);
    } else if constexpr (F == GR_FORMAT_A8) {
        p[0] = (uint8_t)ChA(c);
    } else if constexpr (F == GR_FORMAT_P8) {
        // The one branch that reads inverse, as P8 is the one that reads palette in Load.
        p[0] = InverseLookup(inverse, c);
    } else {
        static_assert(F == GR_FORMAT_VU88);
        p[0] = (uint8_t)(ChR(c) ^ 0x80);
        p[1] = (uint8_t)(ChG(c) ^ 0x80);
    }
}

// Source over destination with the alpha reduced to 16 levels; the rows a
// and 15 - a add up to the value, so no channel passes 255.
inline unsigned Blend(unsigned dest, unsigned source) {
    unsigned sa = ChA(source);
    // Rounds to the nearest level: 128 gives 8 and takes row 7 for the destination, while an alpha
    // of 8 or less gives level 0.
    unsigned a = (sa * 15 + 128) / 255;
    const unsigned* s = g_alphaBlendTable[a];
    const unsigned* d = g_alphaBlendTable[15 - a];
    unsigned da = ChA(dest);
    // The result keeps the larger alpha instead of accumulating both: 128 over 64 stays 128.
    return Pack(sa > da ? sa : da, s[ChR(source)] + d[ChR(dest)], s[ChG(source)] + d[ChG(dest)],
                s[ChB(source)] + d[ChB(dest)]);
}

}  // namespace imgconv
