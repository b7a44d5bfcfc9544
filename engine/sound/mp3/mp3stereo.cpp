// Stereo processing (mid/side, and intensity stereo of MPEG-1 and of the
// lower rates) in one pass with the reordering of the lines into the order
// of the inverse transform. The per-line intensity factors are local: the
// stage keeps no state between calls.
#include <cmath>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"

namespace {

const float INV_SQRT2 = 0.70710677f;
const float PI_12 = 0.2617994f;  // pi / 12
const unsigned SHORT = 23;

struct Intensity {
    bool on[MP3_LINES];
    float left[MP3_LINES];
    float right[MP3_LINES];
};

// What a band's position makes of its lines.
struct BandPosition {
    bool intensity;
    float left;
    float right;
};

BandPosition PositionOf(const Mp3Decoder* mp, int position, int limit, float lsfBase) {
    if (mp->header.id == 1) {
        // Positions 7 and up carry no intensity (7 is the standard's illegal position).
        if (position >= 7)
            return {false, 0, 0};
        const float k = std::tan((float)position * PI_12);
        return {true, k / (1 + k), 1 / (1 + k)};
    }
    if (position == limit)
        return {false, 0, 0};
    BandPosition band = {true, 1, 1};
    Mp3LsfIntensityFactors(position, lsfBase, &band.left, &band.right);
    return band;
}

void Mark(Intensity* is, unsigned from, unsigned to, const BandPosition& band) {
    for (unsigned i = from; i < to && i < MP3_LINES; ++i) {
        is->on[i] = band.intensity;
        is->left[i] = band.left;
        is->right[i] = band.right;
    }
}

// The highest short band (from `lowest` up) whose right-channel lines in the
// window are not all zero, or lowest - 1.
int HighestNonzeroShort(const float* right, const Mp3Bands& bands, int window, int lowest) {
    for (int b = 12; b >= lowest; --b) {
        const unsigned width = (unsigned)(bands.shortStart[b + 1] - bands.shortStart[b]);
        const unsigned start = 3u * bands.shortStart[b] + (unsigned)window * width;
        for (unsigned i = start; i < start + width; ++i)
            if (right[i] != 0.0f)
                return b;
    }
    return lowest - 1;
}

// The first long band that begins after the last nonzero right-channel line below `end`.
unsigned FirstLongAfterNonzero(const float* right, const Mp3Bands& bands, unsigned end) {
    int last = (int)end - 1;
    while (last >= 0 && right[last] == 0.0f)
        --last;
    unsigned b = 0;
    while (b < 22 && (int)bands.longStart[b] <= last)
        ++b;
    return b;
}

void MarkIntensity(const Mp3Decoder* mp, int gr, const float* right, Intensity* is) {
    const Mp3Granule& g = mp->granule[gr][0];
    const int32_t* sf = mp->scalefac[gr][1];
    const int32_t* limit = mp->intensityLimit;
    const Mp3Bands& bands = MP3_BANDS[Mp3BandRow(mp)];
    const float base = mp->intensityScale ? INV_SQRT2 : 0.8408964f;
    if (Mp3IsShortBlock(g)) {
        const int lowest = g.mixedBlock ? 3 : 0;
        bool allFromLowest = true;
        for (int w = 0; w < 3; ++w) {
            const int first = HighestNonzeroShort(right, bands, w, lowest) + 1;
            allFromLowest = allFromLowest && first == lowest;
            BandPosition last = {false, 0, 0};
            for (int b = first; b <= 12; ++b) {
                const unsigned width = (unsigned)(bands.shortStart[b + 1] - bands.shortStart[b]);
                const unsigned start = 3u * bands.shortStart[b] + (unsigned)w * width;
                // Band 12 carries no scale factor: it repeats what band 11 became.
                if (b < 12)
                    last = PositionOf(mp, sf[SHORT + 13 * w + b], limit[6 + b], base);
                else if (first == 12)
                    last = {false, 0, 0};
                Mark(is, start, start + width, last);
            }
        }
        if (g.mixedBlock && allFromLowest) {
            const unsigned longEnd = mp->header.id == 1 ? 8 : 6;
            for (unsigned b = FirstLongAfterNonzero(right, bands, 36); b < longEnd; ++b)
                Mark(is, bands.longStart[b], bands.longStart[b + 1], PositionOf(mp, sf[b], limit[b], base));
        }
        return;
    }
    BandPosition last = {false, 0, 0};
    for (unsigned b = FirstLongAfterNonzero(right, bands, MP3_LINES); b < 22; ++b) {
        // Band 21 carries no scale factor: it repeats what band 20 became.
        if (b < 21)
            last = PositionOf(mp, sf[b], limit[b], base);
        Mark(is, bands.longStart[b], bands.longStart[b + 1], last);
    }
}

// Where each line of a channel goes: lines below `split` (all of a long
// block, the long part of a mixed block) by the long order, the others by
// the short one.
struct Order {
    const uint16_t* shortLine;
    unsigned split;
    unsigned operator[](unsigned i) const { return i < split ? MP3_HYBRID_ORDER.longLine[i] : shortLine[i]; }
};

Order OrderOf(const Mp3Decoder* mp, const Mp3Granule& g) {
    const uint16_t* shortLine = MP3_HYBRID_ORDER.shortLine[Mp3BandRow(mp)];
    if (!Mp3IsShortBlock(g))
        return {shortLine, MP3_LINES};
    return {shortLine, g.mixedBlock ? 36u : 0u};
}

void Place(const float* in, float* out, const Order& order) {
    for (unsigned i = 0; i < MP3_LINES; ++i)
        out[order[i]] = in[i];
}

}  // namespace

void Mp3LsfIntensityFactors(int position, float base, float* left, float* right) {
    *left = 1;
    *right = 1;
    if (!position)
        return;
    const int k = (position + 1) / 2;
    float power;
    if (k <= 8) {
        power = base;
        for (int i = 1; i < k; ++i)
            power *= base;
    } else {
        power = std::pow(base, (float)k);
    }
    if (position & 1)
        *left = power;
    else
        *right = power;
}

void Mp3Stereo(const Mp3Decoder* mp, int gr, float in[2][MP3_LINES], float out[2][MP3_LINES]) {
    const Order order0 = OrderOf(mp, mp->granule[gr][0]);
    if (mp->channels == 1) {
        Place(in[0], out[0], order0);
        return;
    }
    const Order order1 = OrderOf(mp, mp->granule[gr][1]);
    const bool joint = mp->header.mode == 1;
    const bool midSide = joint && (mp->header.modeExtension & 2);
    if (!midSide && !(joint && (mp->header.modeExtension & 1))) {
        Place(in[0], out[0], order0);
        Place(in[1], out[1], order1);
        return;
    }
    Intensity is;
    for (bool& on : is.on)
        on = false;
    if (joint && (mp->header.modeExtension & 1))
        MarkIntensity(mp, gr, in[1], &is);
    for (unsigned i = 0; i < MP3_LINES; ++i) {
        const float x0 = in[0][i];
        const float x1 = in[1][i];
        float left = x0;
        float right = x1;
        if (is.on[i]) {
            left = x0 * is.left[i];
            right = x0 * is.right[i];
        } else if (midSide) {
            left = (x0 + x1) * INV_SQRT2;
            right = (x0 - x1) * INV_SQRT2;
        }
        out[0][order0[i]] = left;
        out[1][order1[i]] = right;
    }
}
