// Part 2: the scale factors of a granule and channel, for MPEG-1 and for the
// lower rates (with the right channel's intensity limits).
#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"

namespace {

// Scale factor storage: long bands from 0, short band b of window w at SHORT + 13 w + b.
const unsigned SHORT = 23;

// A zero width is a legal field: it yields 0 and takes nothing from the bit stream.
int32_t ReadField(Mp3Bits* bits, unsigned n) {
    return n ? (int32_t)Mp3GetBits(bits, n) : 0;
}

// The stream holds the three windows of a band side by side, while storage keeps each window's 13
// bands together, so the band loop must stay outermost.
void ReadShortBands(Mp3Bits* bits, int32_t* sf, unsigned from, unsigned to, unsigned slen) {
    for (unsigned b = from; b < to; ++b)
        for (unsigned w = 0; w < 3; ++w)
            sf[SHORT + 13 * w + b] = ReadField(bits, slen);
}

// The lower rates' slen case and the four field widths, from scalefac_compress.
struct LsfLayout {
    unsigned kase;
    unsigned slen[4];
    int32_t preflag;
};

// Unpacks the widths as mixed-radix digits, with the range of the value choosing the case. For s =
// 237 without intensity, s >> 4 is 14 and s & 15 is 13, giving case 0 with widths 2, 4, 3 and 1.
LsfLayout LsfLayoutOf(unsigned s, bool intensityRight) {
    if (intensityRight) {
        // The low bit is no part of the widths; the caller keeps it as intensityScale.
        const unsigned x = s >> 1;
        if (x < 180)
            return {3, {x / 36, x % 36 / 6, x % 6, 0}, 0};
        if (x < 244) {
            const unsigned y = x - 180;
            return {4, {(y & 63) >> 4, (y & 15) >> 2, y & 3, 0}, 0};
        }
        const unsigned y = x - 244;
        return {5, {y / 3, y % 3, 0, 0}, 0};
    }
    if (s < 400)
        return {0, {(s >> 4) / 5, (s >> 4) % 5, (s & 15) >> 2, s & 3}, 0};
    if (s < 500) {
        const unsigned x = s - 400;
        return {1, {(x >> 2) / 5, (x >> 2) % 5, x & 3, 0}, 0};
    }
    const unsigned x = s - 500;
    return {2, {x / 3, x % 3, 0, 0}, 1};
}

}  // namespace

void Mp3ReadScaleFactors(Mp3Decoder* mp, Mp3Bits* bits, int gr, int ch) {
    const Mp3Granule& g = mp->granule[gr][ch];
    int32_t* sf = mp->scalefac[gr][ch];
    const unsigned slen1 = MP3_SLEN[0][g.scalefacCompress];
    const unsigned slen2 = MP3_SLEN[1][g.scalefacCompress];
    if (Mp3IsShortBlock(g)) {
        if (g.mixedBlock) {
            // Eight long bands stand in for short bands 0-2, so the short fields resume at band 3.
            for (unsigned b = 0; b < 8; ++b)
                sf[b] = ReadField(bits, slen1);
            ReadShortBands(bits, sf, 3, 6, slen1);
        } else {
            ReadShortBands(bits, sf, 0, 6, slen1);
        }
        ReadShortBands(bits, sf, 6, 12, slen2);
        // Band 12 has no field in the stream, but requantisation reads its entry, so a stale value
        // would change the gain.
        for (unsigned w = 0; w < 3; ++w)
            sf[SHORT + 13 * w + 12] = 0;
        return;
    }
    static const unsigned GROUP_START[5] = {0, 6, 11, 16, 21};
    for (unsigned group = 0; group < 4; ++group) {
        // A reused group consumes no bits and copies granule 0 of the same channel, which must
        // therefore have been read first.
        const bool reuse = gr == 1 && mp->scfsi[ch][group];
        for (unsigned b = GROUP_START[group]; b < GROUP_START[group + 1]; ++b)
            sf[b] = reuse ? mp->scalefac[0][ch][b] : ReadField(bits, group < 2 ? slen1 : slen2);
    }
    sf[21] = 0;
    sf[22] = 0;
}

void Mp3ReadScaleFactorsLsf(Mp3Decoder* mp, Mp3Bits* bits, int gr, int ch) {
    Mp3Granule& g = mp->granule[gr][ch];
    int32_t* sf = mp->scalefac[gr][ch];
    const bool intensityRight = ch == 1 && mp->header.mode == 1 && (mp->header.modeExtension & 1);
    const LsfLayout layout = LsfLayoutOf((unsigned)g.scalefacCompress, intensityRight);
    if (intensityRight)
        mp->intensityScale = g.scalefacCompress & 1;
    // Requantisation adds MP3_PRETAB according to this flag, so it has to be set before that stage
    // runs.
    g.preflag = layout.preflag;
    const bool isShort = Mp3IsShortBlock(g);
    const unsigned kind = isShort ? (g.mixedBlock ? 2 : 1) : 0;
    const uint8_t* counts = MP3_SFB_PARTITIONS[layout.kase][kind];

    // Fields in order: long bands from 0; short bands from 0 (from 3 after
    // the first 6 long bands of a mixed block), three windows each.
    unsigned longBand = 0;
    // Starting at 9 makes the division below begin at band 3, window 0; value 10 is then band 3,
    // window 1.
    unsigned shortValue = isShort && g.mixedBlock ? 9 : 0;
    for (unsigned p = 0; p < 4; ++p) {
        const unsigned slen = layout.slen[p];
        // The largest value the width can hold, 7 for three bits, marks a band without intensity
        // in the stereo stage. Width 0 gives limit 0, which its implied value 0 always matches.
        const int32_t limit = (1 << slen) - 1;
        for (unsigned i = 0; i < counts[p]; ++i) {
            const int32_t value = ReadField(bits, slen);
            if (!isShort || (g.mixedBlock && longBand < 6)) {
                sf[longBand] = value;
                if (ch == 1)
                    mp->intensityLimit[longBand] = limit;
                ++longBand;
            } else {
                const unsigned b = shortValue / 3;
                const unsigned w = shortValue % 3;
                sf[SHORT + 13 * w + b] = value;
                // Short limits start at index 6, clear of the six long bands of a mixed block, and
                // the windows of a band share one entry.
                if (ch == 1)
                    mp->intensityLimit[6 + b] = limit;
                ++shortValue;
            }
        }
    }
    if (isShort) {
        for (unsigned w = 0; w < 3; ++w)
            sf[SHORT + 13 * w + 12] = 0;
    } else {
        sf[21] = 0;
        sf[22] = 0;
    }
}
