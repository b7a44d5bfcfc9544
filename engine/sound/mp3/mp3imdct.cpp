// The plain inverse MDCT kernels.
#include "engine/sound/mp3/mp3imdct.h"

#include <cmath>

#include "engine/sound/mp3/mp3int.h"

Mp3ImdctConstants s_mp3Imdct;

namespace {

const double PI = 3.14159265358979323846;

// G[n] = sum over m of v[m] cos(pi m (2n + 1) / 18), n = 0-8: outputs n and
// 8 - n share their products, the even m adding and the odd ones subtracting.
void Dct9(const float v[9], float g[9]) {
    const float(*c)[4] = s_mp3Imdct.dct9;
    for (int n = 0; n < 4; ++n) {
        const float even = v[0] + v[2] * c[2][n] + v[4] * c[4][n] + v[6] * c[6][n] + v[8] * c[8][n];
        const float odd = v[1] * c[1][n] + v[3] * c[3][n] + v[5] * c[5][n] + v[7] * c[7][n];
        g[n] = even + odd;
        g[8 - n] = even - odd;
    }
    g[4] = v[0] - v[2] + v[4] - v[6] + v[8];
}

// The new half plus the overlap, with every odd output of an odd subband
// negated (the frequency inversion), and the second half kept as the overlap.
void Emit(const float* z, int sb, float* out, int stride, float* overlap) {
    const bool invert = sb & 1;
    for (int i = 0; i < 18; ++i) {
        const float v = z[i] + overlap[i];
        out[i * stride] = invert && (i & 1) ? -v : v;
    }
    for (int i = 0; i < 18; ++i)
        overlap[i] = z[18 + i];
}

}  // namespace

void Mp3BuildImdctConstants() {
    for (int m = 0; m < 9; ++m)
        for (int n = 0; n < 4; ++n)
            s_mp3Imdct.dct9[m][n] = (float)std::cos(PI * m * (2 * n + 1) / 18);
    for (int n = 0; n < 9; ++n)
        s_mp3Imdct.oddScale[n] = (float)(0.5 / std::cos(PI * (2 * n + 1) / 36));
    for (int n = 0; n < 6; ++n)
        for (int k = 0; k < 6; ++k)
            s_mp3Imdct.dct6[n][k] = (float)std::cos(PI / 6 * (n + 0.5) * (k + 0.5));
    // The short window's angle step is the single-precision pi / 12.
    for (int i = 0; i < 12; ++i)
        s_mp3Imdct.shortWindow[i] = std::sin(((float)i + 0.5f) * 0.2617994f);
}

void Mp3PrepareImdctWindow(const float window[36], float prepared[36]) {
    for (int i = 0; i < 36; ++i) {
        const int n = Mp3Imdct36Source(i);
        const double scale = 0.5 / std::cos(PI * (2 * n + 1) / 72);
        prepared[i] = (float)(window[i] * (i < 9 ? scale : -scale));
    }
}

void Mp3Imdct36C(float* x, int sb, float* out, int stride, float* overlap, const float* window) {
    // DCT-IV(x)[n] x 2 cos(pi (2n + 1) / 72) is the DCT-III of x[k] + x[k - 1].
    for (int k = 17; k > 0; --k)
        x[k] += x[k - 1];
    // Its even inputs make a 9-point transform; its odd ones, paired the same
    // way, another one scaled by 1 / (2 cos(pi (2n + 1) / 36)).
    float even[9], odd[9];
    for (int m = 0; m < 9; ++m)
        even[m] = x[2 * m];
    odd[0] = x[1];
    for (int m = 1; m < 9; ++m)
        odd[m] = x[2 * m + 1] + x[2 * m - 1];
    float e[9], f[9];
    Dct9(even, e);
    Dct9(odd, f);
    float t[18];
    for (int n = 0; n < 9; ++n) {
        const float o = f[n] * s_mp3Imdct.oddScale[n];
        t[n] = e[n] + o;
        t[17 - n] = e[n] - o;
    }
    float z[36];
    for (int i = 0; i < 36; ++i)
        z[i] = t[Mp3Imdct36Source(i)] * window[i];
    Emit(z, sb, out, stride, overlap);
}

void Mp3Imdct12C(const float* x, int sb, float* out, int stride, float* overlap) {
    // Three 12-point transforms (6-point DCT-IVs read out with signs),
    // windowed and overlapped at 6, 12 and 18.
    float z[36] = {};
    for (int w = 0; w < 3; ++w) {
        float c[6];
        for (int n = 0; n < 6; ++n) {
            float sum = 0;
            for (int k = 0; k < 6; ++k)
                sum += x[6 * w + k] * s_mp3Imdct.dct6[n][k];
            c[n] = sum;
        }
        for (int i = 0; i < 12; ++i) {
            const float y = i < 3 ? c[3 + i] : i < 9 ? -c[8 - i] : -c[i - 9];
            z[6 + 6 * w + i] += y * s_mp3Imdct.shortWindow[i];
        }
    }
    Emit(z, sb, out, stride, overlap);
}
