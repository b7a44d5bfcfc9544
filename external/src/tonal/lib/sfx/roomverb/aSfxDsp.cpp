/*
 * Adds reverb to interleaved audio one block at a time, using ring buffers written from high index
 * to low, so that older samples lie at higher indexes. build must succeed first, and setMonoLength
 * must have made room for the block's frames before process runs. Setters change delays, and a new
 * gain goes into a ramp's target; process picks both up once, through beginBlock, and moves to
 * them over that block. Each mono sample passes the input filters into the pre-delay, whose first
 * tap feeds the early part and whose other eight feed the feedback lines.
 */
#include "external/src/tonal/lib/sfx/roomverb/aSfxDsp.h"

#include <cmath>
#include <cstring>

#include "external/src/tonal/win32/src/tonal_os.h"

#define ASFX_SOURCE "external\\src\\tonal\\lib\\sfx\\roomverb\\aSfxDsp"

namespace {

constexpr float ALLPASS_COEFFICIENT = 0.63f;
constexpr float DENORMAL_OFFSET = 1e-15f;
constexpr float LATE_OFFSET = 0.0187f;
constexpr float LATE_GROWTH = 1.29f;
constexpr float MAX_PRE_DELAY = 0.4f;  // reflections 0.3 s plus reverb 0.1 s

// 2^(floor(log2 n) + 1), as the sizes are computed.
uint32_t NextPowerOfTwo(uint32_t n) {
    // n must be at least 1. An exact power of two moves up to the next: 1000 gives 1024, and 1024
    // gives 2048.
    return 1u << (int(std::floor(std::log(double(n)) / std::log(2.0))) + 1);
}

float* Allocate(uint32_t samples) {
    auto* block = static_cast<float*>(TonalOsPoolAlloc(samples * 4u, ASFX_SOURCE, __LINE__));
    if (block)
        memset(block, 0, samples * 4u);
    return block;
}

}  // namespace

// Called once a block. The value the last block was heading for becomes the start of the ramp; if
// the target has not moved since, ramping goes off and at returns current throughout.
void ASfxRamp::begin() {
    current = target;
    ramping = current != last;
    if (ramping) {
        previous = last;
        last = current;
    }
}

float ASfxRamp::at(int32_t j, int32_t n, float inverse) const {
    // From 0 to 1 over four samples this gives 0, 0.25, 0.5, 0.75; the new value itself is first
    // used by the next block.
    return ramping ? (float(n - j) * previous + float(j) * current) * inverse : current;
}

int ASfxRing::allocate(uint32_t samples, int error) {
    length = NextPowerOfTwo(samples);
    // Works as a modulo only because length is a power of two; it also brings a position that
    // steps below 0 back to the top of the ring.
    mask = length - 1;
    buffer = Allocate(length);
    return buffer ? 0 : error;
}

void ASfxRing::release() {
    if (buffer)
        TonalOsPoolFree(buffer, ASFX_SOURCE, __LINE__);
    buffer = nullptr;
}

void ASfxRing::clear() {
    if (buffer)
        memset(buffer, 0, length * 4u);
}

// Expects mono to be null or valid, since clear uses it, and the rings to be released, since their
// pointers are overwritten. After an error, release frees what was allocated so far.
int ASfxDsp::build(int32_t outputRate) {
    rate = outputRate;
    preDelay.write = early.write = allpass[0].write = allpass[1].write = 0;
    for (ASfxLine& line : lines)
        line.ring.write = 0;
    // Nulled before any allocation can fail, so that release skips the rings not reached, and
    // before setLineTimes, which tests the lines' buffers.
    preDelay.buffer = early.buffer = allpass[0].buffer = allpass[1].buffer = nullptr;
    for (ASfxLine& line : lines)
        line.ring.buffer = nullptr;

    setReflectionsDelay(0.04f);
    setLateTaps(0.06f, LATE_OFFSET, LATE_GROWTH);
    // Equal delays keep the first block from crossfading.
    for (ASfxTap& tap : taps)
        tap.previousDelay = tap.delay;
    for (int k = 0; k < ASFX_EARLY_TAPS; ++k) {
        earlyTime[k] = 0.005f * std::pow(1.59f, float(k));
        earlyDelay[k] = int32_t(earlyTime[k] * float(rate));
    }
    allpassTime[0] = 0.0059f;
    allpassTime[1] = 0.0077f;
    for (int k = 0; k < 2; ++k)
        allpassDelay[k] = int32_t(allpassTime[k] * float(rate));
    setLineTimes(0.061f, 1.32f, 0.0015f, 1.47f);
    for (ASfxLine& line : lines) {
        line.previousDelay = line.delay;
        line.crossfade = 0;
    }

    for (int i = 0; i < ASFX_LINES; ++i) {
        // Same times as given to setLineTimes above. They fix the ring's size: a later delay
        // longer than the ring would be wrapped by the mask into a shorter one.
        int error = lines[i].ring.allocate(uint32_t(float(rate) * 0.061f * std::pow(1.32f, float(i))) + 1,
                                           ASFX_ERROR_LINE);
        if (error)
            return error;
    }
    // Room for the longest late tap: 0.0187 x 1.29^6 is about 0.086 s, plus 0.4 s. At 48000 Hz
    // that is 23337 samples, in a ring of 32768.
    if (int error = preDelay.allocate(
            uint32_t((LATE_OFFSET * std::pow(LATE_GROWTH, 6.0f) + MAX_PRE_DELAY) * float(rate)) + 1,
            ASFX_ERROR_PREDELAY))
        return error;
    for (int k = 0; k < 2; ++k)
        if (int error = allpass[k].allocate(uint32_t(float(rate) * allpassTime[k]) + 1, ASFX_ERROR_ALLPASS))
            return error;
    // 0.080789 s is the time of the last early tap, 0.005 x 1.59^6.
    if (int error = early.allocate(uint32_t(float(rate) * 0.080789f) + 1, ASFX_ERROR_SEVENTAP))
        return error;

    for (ASfxLine& line : lines) {
        line.gain = {0.32f, 0.32f, 0.32f, 0.32f, 0};
        line.lowpass = {0.4f, 0.4f, 0.4f, 0.4f, 0};
        line.lowpassState = 0.0f;
    }
    inputCoefficient = {0.98f, 0.98f, 0.98f, 0.98f, 0};
    tanTheta = {1.0f, 1.0f, 1.0f, 1.0f, 0};
    // last differs from target here, so the first block ramps from 1 to 0.25.
    cosTheta3 = {0.25f, 1.0f, 1.0f, 1.0f, 0};
    reverbGain = {};
    reflectionsGain = {};
    shelfB0 = 1.0f;
    shelfB1 = shelfB2 = shelfC1 = shelfC2 = shelfEnable = 0.0f;
    clear();
    return 0;
}

void ASfxDsp::release() {
    if (mono)
        TonalOsPoolFree(mono, ASFX_SOURCE, __LINE__);
    mono = nullptr;
    monoLength = 0;
    for (ASfxLine& line : lines)
        line.ring.release();
    preDelay.release();
    allpass[0].release();
    allpass[1].release();
    early.release();
}

// A change of length drops the old contents. On failure mono is null and monoLength 0, so the next
// call tries again.
int ASfxDsp::setMonoLength(uint32_t length) {
    if (length == monoLength && mono)
        return 0;
    if (mono)
        TonalOsPoolFree(mono, ASFX_SOURCE, __LINE__);
    mono = Allocate(length);
    monoLength = mono ? length : 0;
    return mono ? 0 : ASFX_ERROR_PREDELAY;
}

// Silences the network but leaves write positions, delays and ramps as they are.
void ASfxDsp::clear() {
    if (mono)
        memset(mono, 0, monoLength * 4u);
    for (ASfxLine& line : lines) {
        line.ring.clear();
        line.lowpassState = 0.0f;
    }
    preDelay.clear();
    allpass[0].clear();
    allpass[1].clear();
    early.clear();
    filter1 = filter2 = shelfZ1 = shelfZ2 = 0.0f;
    memset(lowpassOut, 0, sizeof(lowpassOut));
    memset(rotation, 0, sizeof(rotation));
}

void ASfxDsp::setReflectionsDelay(float seconds) {
    reflectionsTime = seconds;
    const int32_t samples = int32_t(seconds * float(rate));
    // A tap reads delay - 1 positions behind the newest sample, so 1 gives the newest itself,
    // while 0 would wrap to the oldest in the ring.
    taps[0].delay = samples < 1 ? 1 : samples;
}

void ASfxDsp::setLateTaps(float total, float offset, float growth) {
    totalTime = total;
    const int32_t samples = int32_t(total * float(rate));
    taps[1].delay = samples < 1 ? 1 : samples;
    // Fills taps 2 to 8. At 48000 Hz with a total of 0.06 s, tap 2 lies at 0.0787 s, or 3777
    // samples.
    for (int k = 0; k < ASFX_EARLY_TAPS; ++k)
        taps[k + 2].delay = int32_t((total + offset * std::pow(growth, float(k))) * float(rate));
}

void ASfxDsp::setLineTimes(float a, float b, float c, float d) {
    for (int i = 0; i < ASFX_LINES; ++i) {
        ASfxLine& line = lines[i];
        line.time = a * std::pow(b, float(i));
        line.delay = int32_t(line.time * float(rate) + 0.5f);
        line.outputTap = int32_t(c * float(rate) * std::pow(d, float(i)) + 0.5f);
        // build calls this before the rings exist; beginBlock places both positions again in any
        // case.
        if (line.ring.buffer) {
            line.read = line.ring.place(line.delay);
            line.tapRead = line.ring.place(line.outputTap);
        }
    }
}

void ASfxDsp::beginBlock() {
    for (ASfxTap& tap : taps) {
        tap.read = preDelay.place(tap.delay);
        tap.crossfade = tap.delay != tap.previousDelay;
        if (tap.crossfade) {
            // Needs the old delay, so it comes before the update below, which also limits the fade
            // to this one block.
            tap.oldRead = preDelay.place(tap.previousDelay);
            tap.previousDelay = tap.delay;
        }
    }
    for (int k = 0; k < 2; ++k)
        allpassRead[k] = allpass[k].place(allpassDelay[k]);
    for (int k = 0; k < ASFX_EARLY_TAPS; ++k)
        earlyRead[k] = early.place(earlyDelay[k]);
    for (ASfxLine& line : lines) {
        line.gain.begin();
        line.lowpass.begin();
        line.read = line.ring.place(line.delay);
        line.tapRead = line.ring.place(line.outputTap);
        line.crossfade = line.delay != line.previousDelay || line.gain.ramping;
        line.oldRead = line.ring.place(line.previousDelay);
        line.previousDelay = line.delay;
    }
    inputCoefficient.begin();
    tanTheta.begin();
    cosTheta3.begin();
    reverbGain.begin();
    reflectionsGain.begin();
}

// in and out may be the same buffer, as each sample is read before its own place is written.
// channels must be 1 to 8 for every channel to get a share of the lines.
void ASfxDsp::process(const float* in, float* out, int32_t channels, uint32_t frames, float dryGain,
                      uint32_t speakerMask) {
    for (uint32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c) {
            const uint32_t k = f * uint32_t(channels) + uint32_t(c);
            // A tiny offset of alternating sign keeps the recursive filters from decaying into
            // denormal numbers, which are slow to compute, without building up a constant level.
            out[k] = (f & 1) ? in[k] - DENORMAL_OFFSET : in[k] + DENORMAL_OFFSET;
        }
    for (uint32_t f = 0; f < frames; ++f) {
        float sum = out[f * uint32_t(channels)];
        for (int32_t c = 1; c < channels; ++c)
            sum += out[f * uint32_t(channels) + uint32_t(c)];
        mono[f] = sum;
    }

    beginBlock();
    const int32_t n = int32_t(frames);
    const float inverse = 1.0f / float(frames);
    const int32_t m = ASFX_LINES / channels;
    for (int32_t j = 0; j < n; ++j) {
        const float g = inputCoefficient.at(j, n, inverse);
        filter1 = (1.0f - g) * filter1 + g * mono[j];
        filter2 = (1.0f - g) * filter2 + g * filter1;
        float x = filter2;
        if (shelfEnable != 0.0f) {
            const float y = shelfB0 * x + shelfZ1;
            // Must run before shelfZ2 is updated, as it takes that value from the previous sample.
            // The shelfC terms are added, so they carry the feedback's sign themselves.
            shelfZ1 = shelfC1 * y + shelfB1 * x + shelfZ2;
            shelfZ2 = shelfB2 * x + shelfC2 * y;
            x = y;
        }

        preDelay.write = (preDelay.write - 1u) & preDelay.mask;
        preDelay.buffer[preDelay.write] = x;
        float tapValue[ASFX_TAPS];
        for (int t = 0; t < ASFX_TAPS; ++t) {
            ASfxTap& tap = taps[t];
            tap.read = (tap.read - 1u) & preDelay.mask;
            tapValue[t] = preDelay.buffer[tap.read];
            if (tap.crossfade) {
                tap.oldRead = (tap.oldRead - 1u) & preDelay.mask;
                tapValue[t] = (float(j) * tapValue[t] + float(n - j) * preDelay.buffer[tap.oldRead]) * inverse;
            }
        }

        float r = reflectionsGain.at(j, n, inverse) * tapValue[0];
        for (int k = 0; k < 2; ++k) {
            ASfxRing& ring = allpass[k];
            ring.write = (ring.write - 1u) & ring.mask;
            allpassRead[k] = (allpassRead[k] - 1u) & ring.mask;
            // With the line below, this passes all frequencies at equal level and changes only
            // their phase; the coefficient must stay below 1 in size or the feedback would grow.
            const float v = ring.buffer[allpassRead[k]] - ALLPASS_COEFFICIENT * r;
            ring.buffer[ring.write] = ALLPASS_COEFFICIENT * v + r;
            r = v;
        }
        early.write = (early.write - 1u) & early.mask;
        early.buffer[early.write] = r;
        float e[ASFX_LINES];
        e[0] = r;
        for (int k = 0; k < ASFX_EARLY_TAPS; ++k) {
            earlyRead[k] = (earlyRead[k] - 1u) & early.mask;
            e[k + 1] = early.buffer[earlyRead[k]];
        }

        const float reverb = reverbGain.at(j, n, inverse);
        const float normal = cosTheta3.at(j, n, inverse);
        for (int i = 0; i < ASFX_LINES; ++i) {
            ASfxLine& line = lines[i];
            line.read = (line.read - 1u) & line.ring.mask;
            float f = line.gain.current * line.ring.buffer[line.read];
            if (line.crossfade) {
                line.oldRead = (line.oldRead - 1u) & line.ring.mask;
                f = (float(n - j) * line.gain.previous * line.ring.buffer[line.oldRead] +
                     float(j) * line.gain.current * line.ring.buffer[line.read]) *
                    inverse;
            }
            const float v = normal * (f + reverb * tapValue[i + 1]);
            const float a = line.lowpass.at(j, n, inverse);
            line.lowpassState = a * v + (1.0f - a) * line.lowpassState;
            lowpassOut[i] = line.lowpassState;
            // Only the position moves now. The value is stored after the rotation, because each
            // line's input mixes the outputs of all eight.
            line.ring.write = (line.ring.write - 1u) & line.ring.mask;
        }

        const float t = tanTheta.at(j, n, inverse);
        float* R = rotation;
        const float* s = lowpassOut;
        // Three stages of pairs, (a, b) to (a + t b, b - t a), the partners 1, 2 and then 4 apart.
        // Each stage raises the level by the root of 1 + t^2: with t = 1 that makes 2.83 in all,
        // which the 0.25 from build, applied to the line inputs, brings to 0.71.
        for (int p = 0; p < 8; p += 2) {
            R[p] = s[p] + t * s[p + 1];
            R[p + 1] = s[p + 1] - t * s[p];
        }
        R[8] = R[0] + t * R[2];
        R[9] = R[1] + t * R[3];
        R[10] = R[2] - t * R[0];
        R[11] = R[3] - t * R[1];
        R[12] = R[4] + t * R[6];
        R[13] = R[5] + t * R[7];
        R[14] = R[6] - t * R[4];
        R[15] = R[7] - t * R[5];
        for (int k = 0; k < 4; ++k) {
            R[16 + k] = R[8 + k] + t * R[12 + k];
            R[20 + k] = R[12 + k] - t * R[8 + k];
        }
        for (int k = 0; k < 7; ++k)
            lines[k].ring.buffer[lines[k].ring.write] = R[17 + k];
        lines[7].ring.buffer[lines[7].ring.write] = R[16];

        float tapOut[ASFX_LINES];
        for (int i = 0; i < ASFX_LINES; ++i) {
            ASfxLine& line = lines[i];
            line.tapRead = (line.tapRead - 1u) & line.ring.mask;
            tapOut[i] = line.ring.buffer[line.tapRead];
        }
        float* o = out + uint32_t(j) * uint32_t(channels);
        for (int32_t c = 0; c < channels; ++c) {
            // A channel whose bit is clear keeps its input from the first loop, not scaled by
            // dryGain.
            if (!((speakerMask >> c) & 1))
                continue;
            float earlySum = 0.0f, lateSum = 0.0f;
            for (int32_t k = 0; k < m; ++k) {
                earlySum += e[c + k * channels];
                lateSum += tapOut[c + k * channels];
            }
            o[c] = dryGain == 0.0f ? earlySum + lateSum : dryGain * o[c] + earlySum + lateSum;
        }
    }
}
