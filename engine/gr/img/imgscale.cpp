/*
 * Resamples a 32-bit image with alpha in the top byte, using a cubic filter over 4 by 4 source
 * pixels. ImgScale first works out the source indices and weights for each destination column and
 * row, and FilterPixel then combines one column entry with one row entry per output pixel. Exact
 * halving to power-of-two sizes has constant weights; other sizes compute them from each sample's
 * position.
 */
#include "engine/gr/img/imgscale.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/rtlmath.h"

const unsigned TAPS = 4;

// The source samples one destination column (or row) reads, with their weights.
struct STaps {
    unsigned index[TAPS];
    float weight[TAPS];
};

// Keys' cubic kernel with parameter -s, for a sample at fraction t past tap 1.
static float B0(float t, float s) {
    return -s * t + 2 * s * t * t - s * t * t * t;
}
static float B1(float t, float s) {
    return 1 + (s - 3) * t * t + (2 - s) * t * t * t;
}
static float B2(float t, float s) {
    return s * t + (3 - 2 * s) * t * t + (s - 2) * t * t * t;
}
static float B3(float t, float s) {
    return -s * t * t + s * t * t * t;
}

// Differently ordered float sums of the same value agree to a few ulps.
static bool NearlyEqual(float a, float b, float s) {
    return MathAbs(a - b) <= 1e-6f * (1 + MathAbs(s));
}

// Halving: every sample lies halfway between two source samples, so the
// weights are constants and wrapping is a mask.
static void HalvingTaps(STaps* taps, unsigned destLen, unsigned sourceLen, float s) {
    const float b03 = -s / 8;
    const float b12 = 0.5f + s / 8;
    ASSERT_TEXT(NearlyEqual(b12, B2(0.5f, s), s), "b12 == B2(0.5f, sharpness)");
    ASSERT_TEXT(NearlyEqual(b03, B3(0.5f, s), s), "b03 == B3(0.5f, sharpness)");
    const unsigned mask = sourceLen - 1;
    for (unsigned i = 0; i < destLen; ++i) {
        // For i = 0 this wraps to the largest unsigned value, and the mask brings it back into
        // range: a source of 8 reads 7, 0, 1, 2. The mask works only for power-of-two lengths.
        const unsigned first = 2 * i - 1;
        for (unsigned tap = 0; tap < TAPS; ++tap)
            taps[i].index[tap] = (first + tap) & mask;
        taps[i].weight[0] = taps[i].weight[3] = b03;
        taps[i].weight[1] = taps[i].weight[2] = b12;
    }
}

// Index n reads source sample (n as unsigned) mod the length: the ordinary
// wrap for powers of two.
static void GeneralTaps(STaps* taps, unsigned destLen, unsigned sourceLen, float s) {
    for (unsigned i = 0; i < destLen; ++i) {
        // Aligns pixel centres. Going from 4 to 8, i = 0 gives x = -0.25, so x0 = -1, t = 0.75 and
        // the taps are 2, 3, 0, 1. Rounding down, not towards zero, keeps t from going negative.
        const float x = ((float)i + 0.5f) * (float)sourceLen / (float)destLen - 0.5f;
        const int x0 = MathFloorToInt(x);
        const float t = x - (float)x0;
        for (unsigned tap = 0; tap < TAPS; ++tap)
            taps[i].index[tap] = ((unsigned)x0 - 1 + tap) % sourceLen;
        taps[i].weight[0] = B0(t, s);
        taps[i].weight[1] = B1(t, s);
        taps[i].weight[2] = B2(t, s);
        taps[i].weight[3] = B3(t, s);
    }
}

// The outer weights are negative for positive sharpness, so sums can overshoot 0..255 and are
// clamped before the unsigned conversion.
static unsigned ToChannel(float value) {
    return MathRoundToUnsigned(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Colour is weighted by alpha so that transparent pixels do not tint their neighbours. Mixing 200
// at alpha 255 equally with 0 at alpha 0 gives 25500 / 127.5 = 200, where a plain average gives
// 100.
static unsigned FilterPixel(const unsigned* source, unsigned sourceWidth, const STaps& col,
                            const STaps& row) {
    float alpha = 0;
    float plain[3] = {};
    float weighted[3] = {};
    for (unsigned y = 0; y < TAPS; ++y) {
        const unsigned* line = source + (size_t)row.index[y] * sourceWidth;
        for (unsigned x = 0; x < TAPS; ++x) {
            const unsigned pixel = line[col.index[x]];
            const float w = row.weight[y] * col.weight[x];
            const float a = (float)(pixel >> 24);
            alpha += w * a;
            for (unsigned c = 0; c < 3; ++c) {
                const float v = (float)((pixel >> (8 * c)) & 0xFF);
                plain[c] += w * v;
                weighted[c] += w * v * a;
            }
        }
    }
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    const unsigned storedAlpha = MathRoundToUnsigned(alpha);
    unsigned result = storedAlpha << 24;
    // At stored alpha 0 the plain sum avoids dividing by a value at or near zero and still keeps a
    // colour. At 255 it avoids dividing by a clamped alpha.
    const bool uniform = storedAlpha == 0 || storedAlpha == 255;
    for (unsigned c = 0; c < 3; ++c)
        result |= ToChannel(uniform ? plain[c] : weighted[c] / alpha) << (8 * c);
    return result;
}

// Source and dest must not overlap, as source pixels are read again after output has been written.
// Source sides must not be zero, since indices are taken modulo them.
void ImgScale(unsigned* dest, Coord2u destDims, const unsigned* source, Coord2u sourceDims, float sharpness) {
    // One block holds the columns and then the rows, so freeing cols releases both.
    STaps* cols = (STaps*)ALLOC(((size_t)destDims.x + destDims.y) * sizeof(STaps));
    STaps* rows = cols + destDims.x;
    const bool halving = MathIsPow2(destDims.x) && MathIsPow2(destDims.y) && sourceDims.x == 2 * destDims.x &&
                         sourceDims.y == 2 * destDims.y;
    if (halving) {
        HalvingTaps(cols, destDims.x, sourceDims.x, sharpness);
        HalvingTaps(rows, destDims.y, sourceDims.y, sharpness);
    } else {
        GeneralTaps(cols, destDims.x, sourceDims.x, sharpness);
        GeneralTaps(rows, destDims.y, sourceDims.y, sharpness);
    }
    for (unsigned i = 0; i < destDims.y; ++i) {
        for (unsigned j = 0; j < destDims.x; ++j)
            *dest++ = FilterPixel(source, sourceDims.x, cols[j], rows[i]);
    }
    FREE(cols);
}
