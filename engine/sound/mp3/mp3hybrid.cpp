// The hybrid filter bank of a channel: alias reduction, the inverse MDCT of
// each subband with the overlap of the last granule, and the synthesis of the
// granule's 18 time slots.
#include <cmath>

#include "engine/sound/mp3/mp3imdct.h"
#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"

namespace {

float s_aliasCs[8];
float s_aliasCa[8];

}  // namespace

float s_mp3ImdctWindows[3][36];

void Mp3BuildImdctWindows() {
    Mp3BuildImdctConstants();
    for (int i = 0; i < 8; ++i) {
        const double c = MP3_ALIAS_C[i];
        s_aliasCs[i] = (float)(1 / std::sqrt(1 + c * c));
        s_aliasCa[i] = (float)(c / std::sqrt(1 + c * c));
    }
    const float step36 = 0.08726646f;  // pi / 36
    const float step12 = 0.2617994f;   // pi / 12
    float window[3][36];
    for (int i = 0; i < 36; ++i) {
        const float long36 = std::sin(((float)i + 0.5f) * step36);
        window[0][i] = long36;
        window[1][i] = i < 18 ? long36 : i < 24 ? 1.0f : i < 30 ? std::sin(((float)i - 18 + 0.5f) * step12) : 0.0f;
        window[2][i] = i < 6 ? 0.0f : i < 12 ? std::sin(((float)i - 6 + 0.5f) * step12) : i < 18 ? 1.0f : long36;
    }
    for (int type = 0; type < 3; ++type)
        Mp3PrepareImdctWindow(window[type], s_mp3ImdctWindows[type]);
}

int Mp3SubbandLimit(const Mp3Decoder* mp, int gr) {
    // Alias reduction carries the last decoded subband into the next one,
    // which is therefore transformed too (left as a copy of the overlap,
    // encoder streams came out up to 189 steps from the references).
    int limit = 1;
    for (int ch = 0; ch < mp->channels; ++ch) {
        if (Mp3IsShortBlock(mp->granule[gr][ch]))
            return 32;
        const int lines = mp->decodedLines[ch];
        const int used = lines ? (lines - 1) / 18 + 2 : 1;
        limit = used > limit ? used : limit;
    }
    return limit < 32 ? limit : 32;
}

void Mp3AliasReduce(float lines[MP3_LINES], int boundaries) {
    // The butterflies between value 17 - i of subband sb and value i of sb + 1.
    for (int i = 0; i < 8; ++i) {
        float* below = lines + (17 - i) * 32;
        float* above = lines + i * 32 + 1;
        for (int sb = 0; sb < boundaries; ++sb) {
            const float a = below[sb];
            const float b = above[sb];
            below[sb] = a * s_aliasCs[i] - b * s_aliasCa[i];
            above[sb] = b * s_aliasCs[i] + a * s_aliasCa[i];
        }
    }
}

void Mp3Hybrid(Mp3Decoder* mp, int gr, int ch, int limit, float lines[MP3_LINES], int16_t* pcm, int step) {
    const Mp3Granule& g = mp->granule[gr][ch];
    const bool isShort = Mp3IsShortBlock(g);
    // Short blocks get no alias reduction; mixed ones between their two long subbands.
    if (!isShort || g.mixedBlock)
        Mp3AliasReduce(lines, isShort ? 1 : 31);
    float* overlap = &mp->overlap[ch][0][0];
    alignas(16) float out[18 * 32];
    // Transforming a subband without lines gives the same as copying its
    // overlap: the limit may grow to a whole group of the kernels' lanes.
    limit = (limit + 3) & ~3;
    if (isShort) {
        const int longBands = g.mixedBlock ? 2 : 0;
        s_mp3Kernels.imdct36(lines, out, overlap, 0, longBands, s_mp3ImdctWindows[0]);
        s_mp3Kernels.imdct12(lines, out, overlap, longBands, 32);
    } else {
        const int blockType = g.windowSwitching ? g.blockType : 0;
        const float* window = s_mp3ImdctWindows[blockType == 1 ? 1 : blockType == 3 ? 2 : 0];
        s_mp3Kernels.imdct36(lines, out, overlap, 0, limit, window);
        // Subbands without lines are not transformed: their output is the overlap.
        for (int i = 0; i < 18; ++i) {
            for (int sb = limit; sb < 32; ++sb) {
                out[i * 32 + sb] = (sb & i & 1) ? -overlap[i * 32 + sb] : overlap[i * 32 + sb];
                overlap[i * 32 + sb] = 0.0f;
            }
        }
    }

    alignas(16) float x[18 * 32];
    s_mp3Kernels.dct32(out, x);
    float* ring = mp->synth + ch * MP3_SYNTH_FLOATS;
    int slot = mp->synthSlot[ch];
    for (int t = 0; t < 18; ++t) {
        slot = (slot - 1) & 15;
        Mp3FillSlot(x + t * 32, ring + slot * 64);
        s_mp3Kernels.window(ring, slot, pcm + t * 32 * step, step);
    }
    mp->synthSlot[ch] = slot;
}
