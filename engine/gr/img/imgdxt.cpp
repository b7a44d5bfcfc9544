// DXT block codec.
//
// The encoder measures colour error in a luma/chroma space (Rec. 709
// weights), fits the endpoints by least squares along the channel of largest
// spread, then moves them one 565 step at a time while the error drops.
#include "engine/gr/img/imgdxt.h"

#include "base/os/win32/core/ederror.h"
#include "engine/gr/img/imgalpha.h"
#include "engine/gr/img/imgprec.h"

// Encodes and decodes 4x4 DXT blocks held as 32-bit words. ImgDxtEncodeBlock writes the alpha
// words first, adapts the colours to the alpha that decodes from them where the mode asks for it,
// then fits the colour words; ImgDxtDecodeBlock expands the colours, lays the alpha over them and
// undoes the adaptation. The order of the two 565 endpoints selects the colour mode, so the
// encoder orders them for the mode it wants. Flat opaque blocks skip the search and take the
// solid-colour path.
#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

namespace {

inline unsigned ChanB(uint32_t p) { return p & 0xff; }
inline unsigned ChanG(uint32_t p) { return (p >> 8) & 0xff; }
inline unsigned ChanR(uint32_t p) { return (p >> 16) & 0xff; }
inline unsigned ChanA(uint32_t p) { return p >> 24; }
inline uint32_t MakePixel(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }
inline unsigned Min255(unsigned v) { return v < 255 ? v : 255; }

// The colour as R, G, B in 10-bit lanes, so palette sums need one add.
inline uint32_t Lanes(unsigned c565) {
    return g_imgPrecTable[IMG_PREC_UP_8_5 + (c565 >> 11)] << 20 |
           g_imgPrecTable[IMG_PREC_UP_8_6 + ((c565 >> 5) & 0x3f)] << 10 | g_imgPrecTable[IMG_PREC_UP_8_5 + (c565 & 0x1f)];
}
inline uint32_t LanesToPixel(uint32_t lanes) {
    return ((lanes >> 20) & 0xff) << 16 | ((lanes >> 10) & 0xff) << 8 | (lanes & 0xff);
}
inline uint32_t LanesDiv3(uint32_t lanes) {
    return ((lanes >> 20) & 0x3ff) / 3 << 20 | ((lanes >> 10) & 0x3ff) / 3 << 10 | (lanes & 0x3ff) / 3;
}
const uint32_t LANE_ONES = 0x100401;  // one rounding unit in every lane

// The four colours of a colour block, alpha 0. Entry 3 of the three-colour
// mode is the midpoint again: a transparent pixel keeps a colour.
void BuildPalette(uint32_t palette[4], unsigned c0, unsigned c1, bool fourColor) {
    uint32_t l0 = Lanes(c0), l1 = Lanes(c1);
    palette[0] = LanesToPixel(l0);
    palette[1] = LanesToPixel(l1);
    if (fourColor) {
        // One unit added before the division by three rounds to nearest: 255 and 0 give 170, and 0
        // and 255 give 85.
        palette[2] = LanesToPixel(LanesDiv3(2 * l0 + l1 + LANE_ONES));
        palette[3] = LanesToPixel(LanesDiv3(l0 + 2 * l1 + LANE_ONES));
    } else {
        // The shift pushes the lowest bit of a lane into the top of the lane below it, and the
        // mask clears that bit. 255 and 0 give 128.
        palette[2] = palette[3] = LanesToPixel(((l0 + l1 + LANE_ONES) >> 1) & 0xff3fcff);
    }
}

// Luma and colour difference, 24-bit fixed point; U and V centred on 0x7fff80.
struct Yuv {
    uint32_t c[3];
};
// White gives a luma of 65793 * 255 = 0xFFFFFF. The negative weights of U and of V add up to
// 32896, which times 255 is just the offset, so all three stay within 0 to 0xFFFFFF.
inline Yuv ToYuv(uint32_t p) {
    int r = (int)ChanR(p), g = (int)ChanG(p), b = (int)ChanB(p);
    return {{(uint32_t)(13992 * r + 47053 * g + 4748 * b), (uint32_t)(32897 * b - 7540 * r - 25356 * g + 0x7fff80),
             (uint32_t)(32897 * r - 29881 * g - 3015 * b + 0x7fff80)}};
}

inline unsigned Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : (unsigned)v; }

// The inverse of ToYuv; every 8-bit colour survives the round trip.
void LumaChromaToRgb(unsigned* r, unsigned* g, unsigned* b, const uint32_t yuv[3]) {
    // The shift by 32 brings the sums back to whole levels, and the constants take out the
    // centring of U and V. Fitted endpoints can lie outside the RGB range, hence the clamp.
    int64_t y = (int64_t)yuv[0] * 65536, u = yuv[1], v = yuv[2];
    *r = Clamp255(((y + v * 103197 + 0x71A00000) >> 32) - 202);
    *g = Clamp255(((y - u * 12272 - v * 30688 + 0xE8400000) >> 32) + 83);
    *b = Clamp255(((y + u * 121613 + 0x79B00000) >> 32) - 238);
}

// Least-squares endpoints along the channel of largest spread, as 565 pair.
void FitEndpoints(uint32_t endpoint[2], const Yuv opaque[], unsigned n, const uint32_t lo[3], const uint32_t hi[3]) {
    // Luma counts double, as in the distance of FitIndices. On a tie the earlier channel stays.
    uint32_t range[3] = {2 * (hi[0] - lo[0]), hi[1] - lo[1], hi[2] - lo[2]};
    unsigned p = 0;
    if (range[1] > range[p])
        p = 1;
    if (range[2] > range[p])
        p = 2;

    uint32_t ends[2][3];
    ends[0][p] = lo[p];
    ends[1][p] = hi[p];
    double sumP = 0;
    for (unsigned i = 0; i < n; ++i)
        sumP += opaque[i].c[p];
    double mean = sumP / n, spp = 0;
    for (unsigned i = 0; i < n; ++i) {
        double d = opaque[i].c[p] - mean;
        spp += d * d;
    }
    for (unsigned k = 0; k < 3; ++k) {
        if (k == p)
            continue;
        double spk = 0, sumK = 0;
        for (unsigned i = 0; i < n; ++i) {
            // c[k] need not be centred: the deviations of c[p] add up to zero, so a mean of c[k]
            // would cancel.
            spk += (opaque[i].c[p] - mean) * opaque[i].c[k];
            sumK += opaque[i].c[k];
        }
        double slope = 0;
        // With hardly any spread, or a very steep line, the slope stays 0 and both ends get the
        // average of this channel.
        if (spp >= 1 && spk / spp <= 100 && spk / spp >= -100)
            slope = spk / spp;
        double offset = (sumK - sumP * slope) / n;
        for (unsigned e = 0; e < 2; ++e) {
            double v = (e ? hi[p] : lo[p]) * slope + offset;
            ends[e][k] = v <= 0 ? 0 : v >= 4294967295.0 ? 0xffffffff : (uint32_t)v;
        }
    }

    unsigned r, g, b;
    LumaChromaToRgb(&r, &g, &b, ends[0]);
    // The first end rounds down and the second up, so a channel that rises along the line is
    // widened, not cut short: a red of 100 gives 12 here and 13 there.
    uint32_t c0 = (r * 31) / 255 << 11 | (g * 63) / 255 << 5 | (b * 31) / 255;
    LumaChromaToRgb(&r, &g, &b, ends[1]);
    uint32_t c1 = (r * 31 + 254) / 255 << 11 | (g * 63 + 254) / 255 << 5 | (b * 31 + 254) / 255;
    // Equal endpoints would select the three-colour mode. Blue moves by one step, down if it is
    // 31, so that it does not carry into green.
    if (c0 == c1) {
        if ((c1 & 0x1f) == 0x1f)
            --c0;
        else
            ++c1;
    }
    // A fully opaque block needs the first endpoint larger, for four colours; one with transparent
    // pixels needs it smaller, so that index 3 is free for them.
    if ((c0 < c1) != (n < DXT_BLOCK_PIXELS)) {
        uint32_t t = c0;
        c0 = c1;
        c1 = t;
    }
    endpoint[0] = c0;
    endpoint[1] = c1;
}

struct IndexFit {
    uint32_t indices;
    uint32_t error;
    int residual[3];  // B, G, R: sum of pixel - palette entry
};

// The opaque pixels of a block, channel by channel so that the distance loop
// runs over 16 lanes at once.
struct BlockPixels {
    int32_t yuv[3][DXT_BLOCK_PIXELS];
    uint32_t opaqueMask;
    int sum[3];  // B, G, R over the opaque pixels
};

void FitIndices(IndexFit* fit, const BlockPixels& block, const uint32_t endpoint[2], bool transparent) {
    // Equal endpoints can turn up in the search. The palette entries are then one colour, the
    // strict comparison below keeps index 0 for every opaque pixel, and index 0 decodes alike in
    // both modes.
    if (endpoint[0] != endpoint[1])
        ASSERT((endpoint[0] > endpoint[1]) == (!transparent));
    uint32_t palette[4];
    BuildPalette(palette, endpoint[0], endpoint[1], !transparent);
    unsigned entries = transparent ? 3 : 4;

    // The first entry of smallest distance wins.
    int32_t best[DXT_BLOCK_PIXELS];
    uint32_t chosen[DXT_BLOCK_PIXELS];
    for (unsigned e = 0; e < entries; ++e) {
        Yuv p = ToYuv(palette[e]);
        int32_t py = (int32_t)p.c[0], pu = (int32_t)p.c[1], pv = (int32_t)p.c[2];
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
            int32_t dy = block.yuv[0][i] - py, du = block.yuv[1][i] - pu, dv = block.yuv[2][i] - pv;
            // At most 4 * 0xFFFFFF = 67108860 per pixel, so it fits an int32_t, and 16 of them fit
            // the 32-bit error.
            int32_t d = 2 * (dy < 0 ? -dy : dy) + (du < 0 ? -du : du) + (dv < 0 ? -dv : dv);
            bool better = e == 0 || d < best[i];
            best[i] = better ? d : best[i];
            chosen[i] = better ? e : chosen[i];
        }
    }

    uint32_t indices = 0, error = 0;
    unsigned count[4] = {0, 0, 0, 0};
    // Runs backwards so that pixel 0 ends up in the lowest two bits. Transparent pixels get index
    // 3 and add neither error nor count.
    for (unsigned i = DXT_BLOCK_PIXELS; i-- > 0;) {
        unsigned index = 3;
        if (block.opaqueMask & (1u << i)) {
            index = chosen[i];
            error += (uint32_t)best[i];
            ++count[index];
        }
        indices = indices << 2 | index;
    }
    fit->indices = indices;
    fit->error = error;
    for (unsigned k = 0; k < 3; ++k) {
        int used = 0;
        for (unsigned e = 0; e < entries; ++e)
            used += (int)count[e] * (int)((palette[e] >> (8 * k)) & 0xff);
        fit->residual[k] = block.sum[k] - used;
    }
}

inline uint32_t To565(uint32_t p) {
    return g_imgPrecTable[IMG_PREC_DN_5_8 + ChanR(p)] << 11 | g_imgPrecTable[IMG_PREC_DN_6_8 + ChanG(p)] << 5 |
           g_imgPrecTable[IMG_PREC_DN_5_8 + ChanB(p)];
}

void SetAlphas(uint32_t pixels[], const unsigned table[], uint64_t codes, unsigned bitsPerCode) {
    unsigned mask = (1u << bitsPerCode) - 1;
    for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
        pixels[i] = (pixels[i] & 0xffffff) | table[(codes >> (bitsPerCode * i)) & mask] << 24;
}

}  // namespace

void ImgDxtEncodeColorBlock(uint32_t endpoints[2], uint32_t* indices, const uint32_t pixels[DXT_BLOCK_PIXELS],
                            unsigned alphaThreshold) {
    // Alpha is the top byte, so comparing whole pixels with this limit tests alpha alone. A
    // threshold of 0 makes every pixel opaque.
    uint32_t limit = alphaThreshold << 24;
    BlockPixels block = {};
    unsigned n = 0;
    Yuv opaque[DXT_BLOCK_PIXELS];
    for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
        if (pixels[i] >= limit) {
            block.opaqueMask |= 1u << i;
            Yuv yuv = ToYuv(pixels[i]);
            for (unsigned k = 0; k < 3; ++k)
                block.yuv[k][i] = (int32_t)yuv.c[k];
            block.sum[0] += (int)ChanB(pixels[i]);
            block.sum[1] += (int)ChanG(pixels[i]);
            block.sum[2] += (int)ChanR(pixels[i]);
            opaque[n++] = yuv;
        }
    }

    if (!n) {
        // Everything transparent: three-colour mode, every index 3.
        uint32_t c = To565(pixels[0]);
        // The first endpoint below the second selects three colours. The pair sits next to the
        // first pixel's colour, so entry 3 still resembles it; a code of 0 gives 0 and 1.
        endpoints[0] = c ? c - 1 : 0;
        endpoints[1] = c ? c : 1;
        *indices = 0xffffffff;
        return;
    }

    // A flat opaque block: the solid-colour fit is exact for every 565 colour,
    // where the refinement below may stop a few levels short.
    bool flat = n == DXT_BLOCK_PIXELS;
    for (unsigned i = 1; flat && i < DXT_BLOCK_PIXELS; ++i)
        flat = !((pixels[i] ^ pixels[0]) & 0xffffff);
    if (flat) {
        uint32_t block[2];
        ImgDxtEncodeSolidColor(block, pixels[0], 0);
        endpoints[0] = block[0] & 0xffff;
        endpoints[1] = block[0] >> 16;
        *indices = block[1];
        return;
    }

    uint32_t lo[3], hi[3];
    for (unsigned k = 0; k < 3; ++k)
        lo[k] = hi[k] = opaque[0].c[k];
    for (unsigned i = 1; i < n; ++i) {
        for (unsigned k = 0; k < 3; ++k) {
            if (opaque[i].c[k] < lo[k])
                lo[k] = opaque[i].c[k];
            if (opaque[i].c[k] > hi[k])
                hi[k] = opaque[i].c[k];
        }
    }

    bool transparent = n < DXT_BLOCK_PIXELS;
    uint32_t trial[2], best[2];
    FitEndpoints(trial, opaque, n, lo, hi);
    IndexFit bestFit;
    bestFit.error = 0xffffffff;
    static const uint32_t unit[3] = {0x1, 0x20, 0x800};
    static const uint32_t field[3] = {0x1f, 0x7e0, 0xf800};
    // s numbers six moves: blue, green, red, each for endpoint 0 and then 1. A trial is scored at
    // the top of the next round; if it did not help, the following move starts from best again. A
    // trial counts only if the error drops strictly, so the search ends.
    for (unsigned s = 0;;) {
        IndexFit fit;
        FitIndices(&fit, block, trial, transparent);
        if (fit.error < bestFit.error) {
            bestFit = fit;
            best[0] = endpoints[0] = trial[0];
            best[1] = endpoints[1] = trial[1];
            *indices = fit.indices;
            // Good enough below an average of 524288 per opaque pixel. One level of grey costs 2 *
            // 65793 + 2 = 131588, so this is just under four levels.
            if (fit.error < n << 19)
                break;
            // Repeat the move that helped.
            if (s > 0)
                --s;
        }
        unsigned k = s >> 1, j = s & 1;
        if (k == 3)
            break;
        // A positive residual means the pixels are on the whole brighter in this channel than
        // their palette entries, so the endpoint goes up; zero counts as down.
        uint32_t moved = bestFit.residual[k] > 0 ? best[j] + unit[k] : best[j] - unit[k];
        // The field mask stops a carry into the next channel. A blue of 31 wraps to 0 instead, and
        // the trial is scored like the others.
        trial[j] = (best[j] & ~field[k]) | (moved & field[k]);
        trial[j ^ 1] = best[j ^ 1];
        // A move can reverse the order of the endpoints and thereby the mode, so they are swapped
        // back.
        if ((trial[0] < trial[1]) != transparent) {
            uint32_t t = trial[0];
            trial[0] = trial[1];
            trial[1] = t;
        }
        ++s;
    }
}

// Four bits per pixel, eight pixels per word, rounded to the nearest of 16 levels: 128 becomes 8.
void ImgDxtEncodeExplicitAlpha(uint32_t block[2], const uint32_t pixels[DXT_BLOCK_PIXELS]) {
    block[0] = block[1] = 0;
    for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
        block[i >> 3] |= ((ChanA(pixels[i]) * 15 + 128) / 255) << (4 * (i & 7));
}

void ImgDxtDecodeExplicitAlpha(uint32_t pixels[DXT_BLOCK_PIXELS], const uint32_t block[2]) {
    for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
        pixels[i] = (pixels[i] & 0xffffff) | g_alphaExpandTable[(block[i >> 3] >> (4 * (i & 7))) & 0xf];
}

void ImgDxtEncodeInterpAlpha(uint32_t block[2], const uint32_t pixels[DXT_BLOCK_PIXELS]) {
    unsigned lo = 255, hi = 0, loInner = 255, hiInner = 0;
    for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
        unsigned a = ChanA(pixels[i]);
        if (a < lo)
            lo = a;
        if (a > hi)
            hi = a;
        if (a && a < loInner)
            loInner = a;
        if (a != 255 && a > hiInner)
            hiInner = a;
    }

    unsigned alpha0, alpha1;
    uint64_t codes = 0;
    // Compares a seventh of the full range with a fifth of the range without 0 and 255, and takes
    // eight values when their step is no coarser. Alphas from 10 to 200 give 950 <= 1330; 0, 100
    // to 120 and 255 give 1275 > 140. The first test also keeps r above 0.
    if (hiInner > loInner && 5 * (hi - lo) <= 7 * (hiInner - loInner)) {
        // Eight values from lo to hi.
        static const unsigned remapTable[8] = {1, 7, 6, 5, 4, 3, 2, 0};
        alpha0 = hi;
        alpha1 = lo;
        unsigned r = hi - lo;
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
            // r / 14 is half a step, for rounding. With lo 10 and hi 80, alpha 38 gives (28 + 5) *
            // 7 / 70 = 3, remapped to code 5, which decodes to 40.
            unsigned index = ((ChanA(pixels[i]) - lo + r / 14) * 7) / r;
            ASSERT(index < arrsize(remapTable));
            codes |= (uint64_t)remapTable[index] << (3 * i);
        }
    } else {
        // Six values between the inner alphas, with exact 0 and 255.
        static const unsigned remapTable[8] = {0, 2, 3, 4, 5, 1, 6, 7};
        // Keeps alpha0 below alpha1, which selects the six-value mode and keeps r above 0. If only
        // 0 and 255 occur, the pair is 254 and 255; a uniform 128 gives 128 and 129.
        alpha0 = loInner < 254 ? loInner : 254;
        alpha1 = hiInner > alpha0 + 1 ? hiInner : alpha0 + 1;
        unsigned r = alpha1 - alpha0;
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
            unsigned a = ChanA(pixels[i]), index;
            if (a == 0) {
                index = 6;
            } else if (a == 255) {
                index = 7;
            } else {
                index = ((a - alpha0 + r / 10) * 5) / r;
                ASSERT(index <= 5);
            }
            codes |= (uint64_t)remapTable[index] << (3 * i);
        }
    }
    block[0] = alpha0 | alpha1 << 8 | (uint32_t)(codes & 0xffff) << 16;
    block[1] = (uint32_t)(codes >> 16);
}

void ImgDxtDecodeInterpAlpha(uint32_t pixels[DXT_BLOCK_PIXELS], const uint32_t block[2]) {
    unsigned a0 = block[0] & 0xff, a1 = (block[0] >> 8) & 0xff;
    unsigned table[8] = {a0, a1};
    if (a0 > a1) {
        // The weights add up to 7 and the 3 rounds: 80 and 10 give 70 for code 2.
        for (unsigned n = 2; n < 8; ++n)
            table[n] = ((8 - n) * a0 + (n - 1) * a1 + 3) / 7;
    } else {
        for (unsigned n = 2; n < 6; ++n)
            table[n] = ((6 - n) * a0 + (n - 1) * a1 + 2) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    SetAlphas(pixels, table, (uint64_t)(block[0] >> 16) | (uint64_t)block[1] << 16, 3);
}

void ImgDxtEncodeSolidAlpha(uint32_t block[2], unsigned alpha) {
    ASSERT(alpha <= 0xff);
    // Equal alphas with all codes 0 make every pixel take the first one.
    block[0] = alpha | alpha << 8;
    block[1] = 0;
}

void ImgDxtEncodeSolidColor(uint32_t block[2], uint32_t color, unsigned allowThreeColor) {
    static const unsigned bits[3] = {5, 6, 5};  // B, G, R
    unsigned value[3] = {ChanB(color), ChanG(color), ChanR(color)};
    unsigned first[3], second[3], distSum = 0, n = 0;
    for (unsigned k = 0; k < 3; ++k) {
        unsigned v = value[k], b = bits[k];
        // The highest code whose widened value does not pass v. For 255 this is the last code and
        // t becomes 0, so lo + 1 is not used beyond the field.
        unsigned lo = (v - (v >> b)) >> (8 - b);
        unsigned wlo = (lo << (8 - b)) | (lo >> (2 * b - 8));
        unsigned whi = ((lo + 1) << (8 - b)) | ((lo + 1) >> (2 * b - 8));
        unsigned t = ((v - wlo) * 12) / (whi - wlo);  // position between the codes, in twelfths
        // Entry 2 lies a third of the way from first to second, so first is the nearer code. In
        // five bits, 102 lies between 99 and 107 at t = 4; codes 12 and 13 then give about 102.
        if (t < 2) {
            first[k] = second[k] = lo;
        } else if (t < 6) {
            first[k] = lo;
            second[k] = lo + 1;
        } else if (t <= 9) {
            first[k] = lo + 1;
            second[k] = lo;
        } else {
            first[k] = second[k] = lo + 1;
        }
        if (first[k] != second[k]) {
            distSum += first[k] == lo ? t : 12 - t;
            ++n;
        }
    }
    unsigned v = n ? (distSum + n / 2) / n : 0;
    uint32_t c0 = first[2] << 11 | first[1] << 5 | first[0];
    uint32_t c1 = second[2] << 11 | second[1] << 5 | second[0];

    bool threeColor = allowThreeColor && (v == 5 || v == 6 || n == 0);
    // Equal endpoints would mean three colours, so one is moved by a step and v points at the
    // exact one. For 0xFFFF, c0 drops to 0xFFFE; the swap below makes c0 0xFFFF again and v 0,
    // which is index 0.
    if (!n && !threeColor) {
        if (c1 == 0xffff) {
            v = 12;
            --c0;
        } else {
            v = 0;
            ++c1;
        }
    }
    // Swapping turns the line round, so v is mirrored: 4 becomes 8 and index 2 becomes 3, the same
    // colour.
    if (threeColor != (c0 <= c1)) {
        v = 12 - v;
        uint32_t t = c0;
        c0 = c1;
        c1 = t;
    }
    unsigned index = threeColor ? 2 : v < 2 ? 0 : v <= 5 ? 2 : v <= 9 ? 3 : 1;
    block[0] = c0 | c1 << 16;
    block[1] = index * 0x55555555u;
}

// pixels is scratch space as well as input: the scaled and premultiplied modes overwrite it.
// wordCount ends as 0, 2 or 4.
void ImgDxtEncodeBlock(uint32_t out[DXT_BLOCK_MAX_WORDS], unsigned* wordCount, uint32_t pixels[DXT_BLOCK_PIXELS],
                       unsigned alphaEnc, unsigned colorMode) {
    *wordCount = 0;
    if (colorMode == IMG_DXT_COLOR_SCALED) {
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
            uint32_t p = pixels[i];
            unsigned m = ChanR(p) > ChanG(p) ? ChanR(p) : ChanG(p);
            m = m > ChanB(p) ? m : ChanB(p);
            pixels[i] = (p & 0xffffff) | m << 24;
        }
    }
    bool alphaBlock = alphaEnc == IMG_DXT_ALPHA_EXPLICIT || alphaEnc == IMG_DXT_ALPHA_INTERP;
    if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT)
        ImgDxtEncodeExplicitAlpha(out, pixels);
    else if (alphaEnc == IMG_DXT_ALPHA_INTERP)
        ImgDxtEncodeInterpAlpha(out, pixels);
    if (alphaBlock)
        *wordCount = 2;
    if (colorMode == IMG_DXT_COLOR_NONE)
        return;

    if (colorMode == IMG_DXT_COLOR_PREMULTIPLIED || colorMode == IMG_DXT_COLOR_SCALED) {
        // Derive the colour from the alpha the decoder will see.
        if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT)
            ImgDxtDecodeExplicitAlpha(pixels, out);
        else if (alphaEnc == IMG_DXT_ALPHA_INTERP)
            ImgDxtDecodeInterpAlpha(pixels, out);
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
            uint32_t p = pixels[i];
            unsigned a = ChanA(p), c[3] = {ChanR(p), ChanG(p), ChanB(p)};
            // In the scaled mode, a channel of 32 with a decoded alpha of 64 is stored as 128, and
            // decoding gives (128 * 64 + 128) / 255 = 32. An alpha that decodes below the largest
            // channel would push the quotient past 255, hence the clamp.
            for (unsigned k = 0; k < 3; ++k) {
                if (colorMode == IMG_DXT_COLOR_PREMULTIPLIED)
                    c[k] = (c[k] * a + 128) / 255;
                else
                    c[k] = a ? Min255((255 * c[k] + a / 2) / a) : 0;
            }
            pixels[i] = MakePixel(a, c[0], c[1], c[2]);
        }
    }

    uint32_t endpoints[2], indices;
    // Only one-bit alpha lets the colour block carry transparency; the other encodings pass 0, so
    // every pixel counts as opaque.
    ImgDxtEncodeColorBlock(endpoints, &indices, pixels, alphaEnc == IMG_DXT_ALPHA_ONE_BIT ? 128 : 0);
    out[*wordCount] = endpoints[0] | endpoints[1] << 16;
    out[*wordCount + 1] = indices;
    *wordCount += 2;
}

void ImgDxtDecodeBlock(uint32_t pixels[DXT_BLOCK_PIXELS], const uint32_t block[], unsigned alphaEnc,
                       unsigned colorMode) {
    const uint32_t* color = block;
    switch (alphaEnc) {
        case IMG_DXT_ALPHA_ONE_BIT:
            break;
        case IMG_DXT_ALPHA_EXPLICIT:
        case IMG_DXT_ALPHA_INTERP:
            color = block + 2;
            break;
        default:
            ASSERT_SWITCH_UNREACHED(alphaEnc);
    }

    if (colorMode == IMG_DXT_COLOR_NONE) {
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
            pixels[i] = alphaEnc == IMG_DXT_ALPHA_ONE_BIT ? 0xff000000 : 0;
    } else {
        unsigned c0 = color[0] & 0xffff, c1 = color[0] >> 16;
        bool fourColor = c0 > c1;
        uint32_t palette[4];
        BuildPalette(palette, c0, c1, fourColor);
        // Entry 3 stays transparent in the three-colour mode. With a separate alpha block the
        // palette alpha stays 0 and is filled in below.
        if (alphaEnc == IMG_DXT_ALPHA_ONE_BIT) {
            palette[0] |= 0xff000000;
            palette[1] |= 0xff000000;
            palette[2] |= 0xff000000;
            if (fourColor)
                palette[3] |= 0xff000000;
        }
        uint32_t indices = color[1];
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i, indices >>= 2)
            pixels[i] = palette[indices & 3];
    }

    // Comes after the colours, since the loops above write whole pixels while these calls keep the
    // lower 24 bits, and before the conversion below, which reads the alpha.
    if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT)
        ImgDxtDecodeExplicitAlpha(pixels, block);
    else if (alphaEnc == IMG_DXT_ALPHA_INTERP)
        ImgDxtDecodeInterpAlpha(pixels, block);

    if (colorMode == IMG_DXT_COLOR_PREMULTIPLIED || colorMode == IMG_DXT_COLOR_SCALED) {
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
            uint32_t p = pixels[i];
            unsigned a = ChanA(p), c[3] = {ChanR(p), ChanG(p), ChanB(p)};
            if (colorMode == IMG_DXT_COLOR_PREMULTIPLIED) {
                if (!a)
                    continue;  // nothing to divide by: the colour stays
                for (unsigned k = 0; k < 3; ++k)
                    c[k] = Min255((255 * c[k] + a / 2) / a);
            } else {
                for (unsigned k = 0; k < 3; ++k)
                    c[k] = (c[k] * a + 128) / 255;
                // The alpha was only a scale here, so the pixel comes out opaque.
                a = 255;
            }
            pixels[i] = MakePixel(a, c[0], c[1], c[2]);
        }
    }
}
