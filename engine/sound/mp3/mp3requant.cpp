// Requantisation: coded lines to frequency lines, |v|^(4/3) times the gain
// of the line's scale-factor band.
#include <cmath>

#include "base/os/win32/core/exeheap.h"
#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"

namespace {

const int POWERS = 8208;  // past the largest magnitude, 15 + 8191

// sign(v) |v|^(4/3) at POWERS + v, for v from -POWERS to POWERS.
float* s_pow43;
float s_pow2Half[256];  // 2^(-i/2)
float s_pow2Neg2[256];  // 2^(-2i)

const unsigned SHORT = 23;

void Scale(const int16_t* coded, float* lines, unsigned from, unsigned to, float factor) {
    const float* pow43 = s_pow43 + POWERS;
    for (unsigned i = from; i < to; ++i)
        lines[i] = pow43[coded[i]] * factor;
}

}  // namespace

void Mp3BuildRequantTables() {
    s_pow43 = (float*)ALLOC((2 * POWERS + 1) * sizeof(float));
    for (int i = 0; i <= POWERS; ++i) {
        const float power = (float)std::pow((double)i, 4.0 / 3.0);
        s_pow43[POWERS + i] = power;
        s_pow43[POWERS - i] = -power;
    }
    for (unsigned i = 0; i < 256; ++i) {
        s_pow2Half[i] = (float)std::exp2(-0.5 * i);
        s_pow2Neg2[i] = (float)std::exp2(-2.0 * i);
    }
}

void Mp3FreeRequantTables() {
    FREE(s_pow43);
    s_pow43 = nullptr;
}

void Mp3Requantize(const Mp3Decoder* mp, int gr, int ch, const int16_t coded[MP3_CODED_LINES],
                   float lines[MP3_LINES]) {
    const Mp3Granule& g = mp->granule[gr][ch];
    const int32_t* sf = mp->scalefac[gr][ch];
    const Mp3Bands& bands = MP3_BANDS[Mp3BandRow(mp)];
    const unsigned decoded = (unsigned)mp->decodedLines[ch];
    const float gain = (float)std::exp2((g.globalGain - 210) / 4.0);
    const unsigned multiplier = (unsigned)g.scalefacScale + 1;

    // The long part: all bands of a long block; of a mixed block the bands
    // below line 36 (long bands 0-7 in MPEG-1, 0-5 at the lower rates).
    const bool isShort = Mp3IsShortBlock(g);
    const unsigned longBands = !isShort ? 22 : g.mixedBlock ? (mp->header.id == 1 ? 8 : 6) : 0;
    unsigned line = 0;
    for (unsigned b = 0; b < longBands && line < decoded; ++b) {
        const unsigned amp = (unsigned)sf[b] + (unsigned)g.preflag * MP3_PRETAB[b];
        const unsigned end = bands.longStart[b + 1] < decoded ? bands.longStart[b + 1] : decoded;
        Scale(coded, lines, line, end, gain * s_pow2Half[multiplier * amp]);
        line = end;
    }
    if (isShort) {
        float factor[3][13];
        for (unsigned w = 0; w < 3; ++w) {
            const float windowGain = gain * s_pow2Neg2[g.subblockGain[w]];
            for (unsigned b = 0; b < 13; ++b)
                factor[w][b] = windowGain * s_pow2Half[multiplier * (unsigned)sf[SHORT + 13 * w + b]];
        }
        for (unsigned b = g.mixedBlock ? 3 : 0; b < 13 && line < decoded; ++b) {
            const unsigned width = (unsigned)(bands.shortStart[b + 1] - bands.shortStart[b]);
            for (unsigned w = 0; w < 3 && line < decoded; ++w) {
                const unsigned end = line + width < decoded ? line + width : decoded;
                Scale(coded, lines, line, end, factor[w][b]);
                line = end;
            }
        }
    }
    for (unsigned i = line; i < MP3_LINES; ++i)
        lines[i] = 0.0f;
}
