// The transforms of the hybrid filter bank and the matrixing, written once
// over a lane type V: a float (F1), or a vector of floats whose lanes are
// independent subbands (inverse MDCT) or time slots (matrixing). Every lane
// does the same operations in the same order, so kernels of any width give
// the same results as the plain one.
//
// A lane type has: a float constructor (all lanes), + - *, WIDTH,
// Load/Store of WIDTH consecutive floats, and Transpose/TransposeStore
// between WIDTH rows of floats and columns of lanes.
#pragma once

#include "engine/sound/mp3/mp3imdct.h"

namespace mp3lanes {

// Spectra, inverse MDCT outputs and overlaps are kept line-major: value k of
// subband sb at k * SUBBANDS + sb, so that neighbouring subbands are
// neighbouring floats.
const int SUBBANDS = 32;

struct F1 {
    static constexpr int WIDTH = 1;
    float v;
    F1() = default;
    F1(float c) : v(c) {}
    static F1 Load(const float* p) { return *p; }
    void Store(float* p) const { *p = v; }
    static void Transpose(const float* rows, int, F1* columns, int n) {
        for (int k = 0; k < n; ++k)
            columns[k] = rows[k];
    }
    static void TransposeStore(const F1* columns, float* rows, int, int n) {
        for (int k = 0; k < n; ++k)
            rows[k] = columns[k].v;
    }
};
inline F1 operator+(F1 a, F1 b) {
    return a.v + b.v;
}
inline F1 operator-(F1 a, F1 b) {
    return a.v - b.v;
}
inline F1 operator*(F1 a, F1 b) {
    return a.v * b.v;
}

// +1 and -1 alternating, from the sign of subband sb on: the frequency
// inversion of odd subbands.
inline const float* InversionSigns(int sb) {
    static const float SIGNS[9] = {1, -1, 1, -1, 1, -1, 1, -1, 1};
    return SIGNS + (sb & 1);
}

// G[n] = sum over m of v[m] cos(pi m (2n + 1) / 18), n = 0-8: outputs n and
// 8 - n share their products, the even m adding and the odd ones subtracting.
template <class V>
inline void Dct9(const V v[9], V g[9]) {
    const float(*c)[4] = s_mp3Imdct.dct9;
    for (int n = 0; n < 4; ++n) {
        const V even = v[0] + v[2] * c[2][n] + v[4] * c[4][n] + v[6] * c[6][n] + v[8] * c[8][n];
        const V odd = v[1] * c[1][n] + v[3] * c[3][n] + v[5] * c[5][n] + v[7] * c[7][n];
        g[n] = even + odd;
        g[8 - n] = even - odd;
    }
    g[4] = v[0] - v[2] + v[4] - v[6] + v[8];
}

// The 36 windowed outputs of a long block's 18 lines (which it overwrites).
template <class V>
inline void Imdct36(V x[18], V z[36], const float* window) {
    // DCT-IV(x)[n] x 2 cos(pi (2n + 1) / 72) is the DCT-III of x[k] + x[k - 1];
    // its even inputs make a 9-point transform, its odd ones, paired the same
    // way, another scaled by 1 / (2 cos(pi (2n + 1) / 36)). The window holds
    // the remaining scaling and the read-out signs.
    for (int k = 17; k > 0; --k)
        x[k] = x[k] + x[k - 1];
    V even[9], odd[9];
    for (int m = 0; m < 9; ++m)
        even[m] = x[2 * m];
    odd[0] = x[1];
    for (int m = 1; m < 9; ++m)
        odd[m] = x[2 * m + 1] + x[2 * m - 1];
    V e[9], f[9];
    Dct9(even, e);
    Dct9(odd, f);
    V t[18];
    for (int n = 0; n < 9; ++n) {
        const V o = f[n] * s_mp3Imdct.oddScale[n];
        t[n] = e[n] + o;
        t[17 - n] = e[n] - o;
    }
    for (int i = 0; i < 36; ++i)
        z[i] = t[Mp3Imdct36Source(i)] * window[i];
}

// The 36 outputs of a short block: three 12-point transforms (6-point
// DCT-IVs read out with signs), windowed and overlapped at 6, 12 and 18.
template <class V>
inline void Imdct12(const V x[18], V z[36]) {
    for (int i = 0; i < 36; ++i)
        z[i] = 0.0f;
    for (int w = 0; w < 3; ++w) {
        V c[6];
        for (int n = 0; n < 6; ++n) {
            V sum = 0.0f;
            for (int k = 0; k < 6; ++k)
                sum = sum + x[6 * w + k] * s_mp3Imdct.dct6[n][k];
            c[n] = sum;
        }
        for (int i = 0; i < 12; ++i) {
            const V y = i < 3 ? c[3 + i] : i < 9 ? V(0.0f) - c[8 - i] : V(0.0f) - c[i - 9];
            z[6 + 6 * w + i] = z[6 + 6 * w + i] + y * s_mp3Imdct.shortWindow[i];
        }
    }
}

// The new half plus the overlap, every odd output of an odd subband negated
// (the frequency inversion); the second half becomes the overlap.
template <class V>
inline void Emit(const V z[36], int sb, float* out, float* overlap) {
    const V invert = V::Load(InversionSigns(sb));
    for (int i = 0; i < 18; ++i) {
        const V v = z[i] + V::Load(overlap + i * SUBBANDS);
        ((i & 1) ? v * invert : v).Store(out + i * SUBBANDS);
        z[18 + i].Store(overlap + i * SUBBANDS);
    }
}

// Subbands [from, to): in groups of V's width where they are aligned to it,
// the rest one by one.
template <class V, class Group, class One>
inline void BySubbands(int from, int to, Group group, One one) {
    int sb = from;
    for (; sb < to && sb % V::WIDTH; ++sb)
        one(sb);
    for (; sb + V::WIDTH <= to; sb += V::WIDTH)
        group(sb);
    for (; sb < to; ++sb)
        one(sb);
}

template <class V>
inline void Imdct36At(const float* lines, int sb, float* out, float* overlap, const float* window) {
    V x[18], z[36];
    for (int k = 0; k < 18; ++k)
        x[k] = V::Load(lines + k * SUBBANDS + sb);
    Imdct36(x, z, window);
    Emit(z, sb, out + sb, overlap + sb);
}

template <class V>
inline void Imdct12At(const float* lines, int sb, float* out, float* overlap) {
    V x[18], z[36];
    for (int k = 0; k < 18; ++k)
        x[k] = V::Load(lines + k * SUBBANDS + sb);
    Imdct12(x, z);
    Emit(z, sb, out + sb, overlap + sb);
}

template <class V>
void Imdct36Range(const float* lines, float* out, float* overlap, int from, int to, const float* window) {
    BySubbands<V>(
        from, to, [&](int sb) { Imdct36At<V>(lines, sb, out, overlap, window); },
        [&](int sb) { Imdct36At<F1>(lines, sb, out, overlap, window); });
}

template <class V>
void Imdct12Range(const float* lines, float* out, float* overlap, int from, int to) {
    BySubbands<V>(
        from, to, [&](int sb) { Imdct12At<V>(lines, sb, out, overlap); },
        [&](int sb) { Imdct12At<F1>(lines, sb, out, overlap); });
}

// The 32-point DCT-II, X[m] = sum over k of x[k] cos(pi m (2k + 1) / 64): the
// halves' sums make the even outputs, their scaled differences the odd ones.
// `scale` holds 1 / (2 cos(pi (2k + 1) / 2N)) for N = 32, 16, 8, 4, 2 at 32 - N.
template <int N, class V>
inline void Dct(const V* x, V* out, const float* scale) {
    if constexpr (N == 1) {
        out[0] = x[0];
    } else {
        constexpr int H = N / 2;
        V sum[H], diff[H];
        for (int k = 0; k < H; ++k) {
            sum[k] = x[k] + x[N - 1 - k];
            diff[k] = (x[k] - x[N - 1 - k]) * scale[32 - N + k];
        }
        V even[H], odd[H];
        Dct<H>(sum, even, scale);
        Dct<H>(diff, odd, scale);
        for (int m = 0; m < H; ++m) {
            out[2 * m] = even[m];
            out[2 * m + 1] = m + 1 < H ? odd[m] + odd[m + 1] : odd[m];
        }
    }
}

// The matrixing of a granule's 18 time slots: row t of `in` ([18][32], the
// subband samples of slot t) to row t of `out`, in groups of V's width.
template <class V>
void Dct32Slots(const float* in, float* out, const float* scale) {
    int t = 0;
    for (; t + V::WIDTH <= 18; t += V::WIDTH) {
        V x[32], y[32];
        V::Transpose(in + t * SUBBANDS, SUBBANDS, x, 32);
        Dct<32>(x, y, scale);
        V::TransposeStore(y, out + t * SUBBANDS, SUBBANDS, 32);
    }
    for (; t < 18; ++t) {
        F1 x[32], y[32];
        F1::Transpose(in + t * SUBBANDS, SUBBANDS, x, 32);
        Dct<32>(x, y, scale);
        F1::TransposeStore(y, out + t * SUBBANDS, SUBBANDS, 32);
    }
}

}  // namespace mp3lanes
