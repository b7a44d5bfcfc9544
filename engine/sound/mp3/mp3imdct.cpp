// The inverse MDCT's constants and its plain kernels.
#include "engine/sound/mp3/mp3imdct.h"

#include <cmath>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3lanes.h"

// Fills the tables that the lane templates read for every lane width, and runs those templates one
// subband at a time. The tables start zeroed, so they must be built before any transform.
Mp3ImdctConstants s_mp3Imdct;

namespace {

const double PI = 3.14159265358979323846;

}  // namespace

void Mp3BuildImdctConstants() {
    // Four columns suffice: Dct9 gets output 8 - n from n's products, and at n = 4 each cosine is
    // 0, 1 or -1.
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
        // n is at most 17, so the angle stays below pi / 2 and the divisor above zero; i = 9 gives
        // n = 17, cos(35 pi / 72).
        const double scale = 0.5 / std::cos(PI * (2 * n + 1) / 72);
        prepared[i] = (float)(window[i] * (i < 9 ? scale : -scale));
    }
}

// Overlap is read, then overwritten, so run each subband once per granule.
void Mp3Imdct36C(const float* lines, float* out, float* overlap, int from, int to, const float* window) {
    mp3lanes::Imdct36Range<mp3lanes::F1>(lines, out, overlap, from, to, window);
}

void Mp3Imdct12C(const float* lines, float* out, float* overlap, int from, int to) {
    mp3lanes::Imdct12Range<mp3lanes::F1>(lines, out, overlap, from, to);
}
