// The averaging rules of the mip builders, on packed texel words whose
// channels are described by shift and width.
#pragma once

#include <cstdint>

enum {
    IMG_MIP_PLAIN,     // every channel rounded to nearest
    IMG_MIP_WEIGHTED,  // colour weighted by alpha when the alphas differ
    IMG_MIP_ONE_BIT,   // only opaque texels count when the alphas differ
};

// With a rule other than plain the last channel is the alpha.
struct ImgMipChannels {
    unsigned rule;
    unsigned count;
    unsigned shift[4];
    unsigned bits[4];
};

// The average of N (2 or 4) texels.
template <unsigned N>
inline uint32_t ImgMipAverage(const ImgMipChannels& f, const uint32_t v[N]) {
    static_assert(N == 2 || N == 4);
    const unsigned SHIFT = N == 4 ? 2 : 1;
    unsigned colors = f.count;
    uint32_t out = 0;
    if (f.rule != IMG_MIP_PLAIN) {
        colors = f.count - 1;
        const unsigned aShift = f.shift[colors], aMask = (1u << f.bits[colors]) - 1;
        unsigned a[N], sumA = 0;
        bool same = true;
        for (unsigned i = 0; i < N; ++i) {
            a[i] = (v[i] >> aShift) & aMask;
            sumA += a[i];
            same = same && a[i] == a[0];
        }
        if (!same) {
            if (f.rule == IMG_MIP_WEIGHTED) {
                for (unsigned k = 0; k < colors; ++k) {
                    const unsigned mask = (1u << f.bits[k]) - 1;
                    unsigned sum = 0;
                    for (unsigned i = 0; i < N; ++i)
                        sum += ((v[i] >> f.shift[k]) & mask) * a[i];
                    out |= (sum / sumA) << f.shift[k];
                }
                return out | (sumA >> SHIFT) << aShift;
            }
            // One-bit alpha: the top bit of the field tells opaque texels.
            const unsigned top = f.bits[colors] - 1;
            if (N == 2)
                return (a[0] >> top) ? v[0] : v[1];
            unsigned opaque = 0;
            for (unsigned i = 0; i < N; ++i)
                opaque += a[i] >> top;
            for (unsigned k = 0; k < colors; ++k) {
                const unsigned mask = (1u << f.bits[k]) - 1;
                unsigned sum = 0;
                for (unsigned i = 0; i < N; ++i) {
                    if (a[i] >> top)
                        sum += (v[i] >> f.shift[k]) & mask;
                }
                out |= (sum / opaque) << f.shift[k];
            }
            return out | (opaque >= 2 ? aMask << aShift : 0);
        }
        out = a[0] << aShift;
    }
    for (unsigned k = 0; k < colors; ++k) {
        const unsigned mask = (1u << f.bits[k]) - 1;
        unsigned sum = N / 2;
        for (unsigned i = 0; i < N; ++i)
            sum += (v[i] >> f.shift[k]) & mask;
        out |= (sum >> SHIFT) << f.shift[k];
    }
    return out;
}

// Destination texel (x, y) of a level halved by SX x SY (each 1 or 2) from
// source texels (SX x + i, SY y + j); at(x, y) reads a source texel.
template <unsigned SX, unsigned SY, class AT>
inline uint32_t ImgMipFilterTexel(const ImgMipChannels& f, unsigned x, unsigned y, AT at) {
    if constexpr (SX == 2 && SY == 2) {
        const uint32_t v[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1)};
        return ImgMipAverage<4>(f, v);
    } else {
        const uint32_t v[2] = {at(SX * x, SY * y), at(SX * x + SX - 1, SY * y + SY - 1)};
        return ImgMipAverage<2>(f, v);
    }
}
