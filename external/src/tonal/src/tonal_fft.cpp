/*
 * Answers spectrum and waveform queries from the capture ring of a source's head unit. Both
 * queries go through OpenCapture, which checks the source and has the ring allocated if needed,
 * and then read the newest samples under the DSP lock. The spectrum query copies them out first,
 * then windows and transforms the copy after that lock is released. One shared Fft object holds
 * the cosine table and the work values, so a caller keeps it between Acquire and Release.
 */
#include "external/src/tonal/src/tonal_fft.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_section_lock.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

Fft s_fft;
std::once_flag s_built;
std::mutex s_lock;

// The source checks both queries share, and the capture they read.
TonalResult OpenCapture(const DspCaptureSource& source, float* out, int32_t channelOffset, float** ring,
                        uint32_t* write, uint32_t* length) {
    if (!out)
        return RESULT_INVALID_PARAM;
    if (!source.head)
        return RESULT_INITIALIZATION;
    if (source.channels <= 0)
        return RESULT_INVALID_HANDLE;
    int32_t outputChannels = 0, maxInput = 0;
    source.head->system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInput, nullptr, nullptr);
    // The ring holds no more channels than the widest format.
    if (channelOffset < 0 || channelOffset >= source.channels ||
        source.channels > (outputChannels > maxInput ? outputChannels : maxInput))
        return RESULT_INVALID_PARAM;
    TonalResult result = source.head->setCaptureLength(DSP_CAPTURE_SAMPLES);
    if (result != RESULT_OK)
        return result;
    return source.head->getCapture(ring, write, length);
}

}  // namespace

// Only the lowest `bits` bits count: with 3 bits, 1 (001) becomes 4 (100) and 3 (011) becomes 6
// (110).
uint32_t FftReverseBits(uint32_t value, int32_t bits) {
    uint32_t reversed = 0;
    for (int32_t i = 0; i < bits; ++i, value >>= 1)
        reversed = reversed << 1 | (value & 1);
    return reversed;
}

// Returns with s_lock held, so each call needs a Release on every path after it. The table is
// filled once, by the first caller.
Fft* Fft::Acquire() {
    s_lock.lock();
    std::call_once(s_built, [] {
        for (int32_t k = 0; k < FFT_COSINE_ENTRIES; ++k)
            s_fft.cosine[k] = float(cos(k * 6.283185307179586 / 32768.0));
    });
    return &s_fft;
}

void Fft::Release() {
    s_lock.unlock();
}

// One turn is 32768 steps. Cosine is even, so the sign can go, and the mask drops whole turns.
// Only the first quarter is looked up and the others mirror it: 0.5 turns gives b = 16384 and
// -cosine[0], which is -1.
float Fft::periodicCosine(float cycles) const {
    uint32_t b = uint32_t(std::abs(int32_t(cycles * 32768.0f))) & 0x7FFF;
    if (b < 8192)
        return cosine[b];
    if (b < 16384)
        return -cosine[16383 - b];
    if (b < 24576)
        return -cosine[b - 16384];
    return cosine[32767 - b];
}

float Fft::window(int32_t kind, int32_t i, int32_t n) const {
    const float x = float(i) / float(n);
    switch (kind) {
    case FFT_WINDOW_TRIANGLE:
        return 1.0f - std::fabs(2.0f * float(i) / float(n) - 1.0f);
    case FFT_WINDOW_HAMMING:
        return 0.54f - 0.46f * periodicCosine(x);
    case FFT_WINDOW_HANNING:
        return 0.5f * (1.0f - periodicCosine(x));
    case FFT_WINDOW_BLACKMAN:
        return 0.42f - 0.5f * periodicCosine(x) + 0.08f * periodicCosine(2.0f * x);
    case FFT_WINDOW_BLACKMAN_HARRIS:
        return 0.35875f - 0.48829f * periodicCosine(x) + 0.14128f * periodicCosine(2.0f * x) -
               0.01168f * periodicCosine(3.0f * x);
    default:
        return 1.0f;
    }
}

// Works in place, from natural order to bit-reversed order, so bin i has to be read at
// FftReverseBits(i, m). Each pass halves the distance h between the two values it combines. 1 << m
// values have to fit in the array.
void Fft::transform(int32_t m) {
    if (m <= 0)
        return;
    const int32_t n = 1 << m;
    for (int32_t h = n / 2; h >= 1; h /= 2) {
        const int32_t groups = n / (2 * h);
        for (int32_t j = 0; j < groups; ++j) {
            // The group's angle in turns: with m = 3, group 1 reverses 2 (010) to 2, and 2 / 8 is
            // a quarter turn. The sine s is the cosine taken a quarter turn earlier.
            const float e = float(FftReverseBits(uint32_t(2 * j), m)) / float(n);
            const float f = periodicCosine(e), s = periodicCosine(e - 0.25f);
            for (int32_t k = 2 * h * j; k < 2 * h * j + h; ++k) {
                FftComplex& p = values[k];
                FftComplex& q = values[k + h];
                const float r = f * q.re + s * q.im;
                const float t = f * q.im - s * q.re;
                const FftComplex old = p;
                p = {old.re + r, old.im + t};
                q = {old.re - r, old.im - t};
            }
        }
    }
}

void Fft::spectrum(const float* ring, uint32_t start, uint32_t ringLength, float* out, int32_t n, int32_t channel,
                   int32_t channelCount, int32_t kind) {
    int32_t m = 0;
    while ((1 << m) < n)
        ++m;
    uint32_t position = start;
    for (int32_t i = 0; i < n; ++i) {
        const float x = ring[uint32_t(channel) + uint32_t(channelCount) * position];
        values[i] = {x * window(kind, i, n) / float(n), 0.00000001f};
        if (++position >= ringLength)
            position = 0;
    }
    transform(m);
    // The samples are real, so the upper half of the bins mirrors the lower, and out needs room
    // for only n / 2 values.
    for (int32_t i = 0; i < n / 2; ++i) {
        const FftComplex& v = values[FftReverseBits(uint32_t(i), m)];
        const float magnitude = 2.5f * std::sqrt(v.re * v.re + v.im * v.im);
        out[i] = magnitude < 1.0f ? magnitude : 1.0f;
    }
}

TonalResult DspGetSpectrum(const DspCaptureSource& source, float* out, int32_t count, int32_t channelOffset,
                           int32_t window) {
    const int32_t n = 2 * count;
    // count is the number of bins, half the points, so the smallest accepted is 64 and it has to
    // be a power of two.
    if (count <= 0 || n < 128 || n > FFT_MAX_POINTS || (n & (n - 1)) != 0)
        return RESULT_INVALID_PARAM;
    float* ring = nullptr;
    uint32_t write = 0, length = 0;
    TonalResult result = OpenCapture(source, out, channelOffset, &ring, &write, &length);
    if (result != RESULT_OK)
        return result;
    if (length < uint32_t(n) || !ring)
        return RESULT_INVALID_PARAM;

    // A private copy of the newest samples, taken while no mix writes the ring.
    Fft* fft = Fft::Acquire();
    static float s_samples[FFT_MAX_POINTS];  // guarded by the transform's lock
    {
        SectionLock lock(source.head->system->dspLock);
        // The mixer may have moved the write position since OpenCapture, so it is read again under
        // the lock.
        source.head->getCapture(&ring, &write, &length);
        // Steps back n frames from the write position, wrapping without going below zero: write
        // 100, n 512 and a ring of 2048 start at 1636.
        uint32_t position = write >= uint32_t(n) ? write - uint32_t(n) : write + length - uint32_t(n);
        for (int32_t i = 0; i < n; ++i) {
            s_samples[i] = ring[uint32_t(channelOffset) + uint32_t(source.channels) * position];
            if (++position >= length)
                position = 0;
        }
    }
    fft->spectrum(s_samples, 0, uint32_t(n), out, n, 0, 1, window);
    Fft::Release();
    return RESULT_OK;
}

// Gives the newest count samples of one channel, oldest first. A count of 0 passes the checks and
// writes nothing.
TonalResult DspGetWaveData(const DspCaptureSource& source, float* out, int32_t count, int32_t channelOffset) {
    float* ring = nullptr;
    uint32_t write = 0, length = 0;
    TonalResult result = OpenCapture(source, out, channelOffset, &ring, &write, &length);
    if (result != RESULT_OK)
        return result;
    if (count < 0 || uint32_t(count) > length || !ring)
        return RESULT_INVALID_PARAM;
    SectionLock lock(source.head->system->dspLock);
    source.head->getCapture(&ring, &write, &length);
    uint32_t position = write >= uint32_t(count) ? write - uint32_t(count) : write + length - uint32_t(count);
    for (int32_t i = 0; i < count; ++i) {
        out[i] = ring[uint32_t(channelOffset) + uint32_t(source.channels) * position];
        if (++position >= length)
            position = 0;
    }
    return RESULT_OK;
}

}  // namespace tonal
