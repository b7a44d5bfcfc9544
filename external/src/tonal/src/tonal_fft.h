#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

class DSPFilter;

constexpr int32_t FFT_MAX_LOG2 = 14;
constexpr int32_t FFT_MAX_POINTS = 1 << FFT_MAX_LOG2;
constexpr int32_t FFT_COSINE_ENTRIES = 8192;      // a quarter period of 32768 steps
constexpr uint32_t DSP_CAPTURE_SAMPLES = 16384;   // what the spectrum and wave-data queries keep

enum FftWindow : int32_t {
    FFT_WINDOW_RECT = 0,
    FFT_WINDOW_TRIANGLE = 1,
    FFT_WINDOW_HAMMING = 2,
    FFT_WINDOW_HANNING = 3,
    FFT_WINDOW_BLACKMAN = 4,
    FFT_WINDOW_BLACKMAN_HARRIS = 5,
};

struct FftComplex {
    float re, im;
};

// The one radix-2 transform of the process: up to 16384 points, twiddles and
// windows from a quarter-period cosine table, so no trigonometric call runs
// per transform. Built on first use; use it only while holding its lock.
struct Fft {
    FftComplex values[FFT_MAX_POINTS];
    float cosine[FFT_COSINE_ENTRIES];

    // The shared instance, locked for the caller until Release.
    static Fft* Acquire();
    static void Release();

    // cos(2 pi x) of x cycles, from the table.
    float periodicCosine(float cycles) const;
    float window(int32_t kind, int32_t i, int32_t n) const;
    // In place over the first 2^m values; the result is in bit-reversed order.
    void transform(int32_t m);
    // N / 2 magnitudes of the N samples of one channel of an interleaved ring
    // starting at `start`, wrapping at `ringLength`.
    void spectrum(const float* ring, uint32_t start, uint32_t ringLength, float* out, int32_t n, int32_t channel,
                  int32_t channelCount, int32_t window);
};

uint32_t FftReverseBits(uint32_t value, int32_t bits);

// What a channel's spectrum and wave-data queries read: the capture of its
// head unit and the channel count of its source (0 without a sound or DSP
// source). Samples are copied out under the system's DSP lock, which a mix
// holds throughout, so a query never sees a block half written.
struct DspCaptureSource {
    DSPFilter* head;
    int32_t channels;
};
TonalResult DspGetSpectrum(const DspCaptureSource& source, float* out, int32_t count, int32_t channelOffset,
                           int32_t window);
TonalResult DspGetWaveData(const DspCaptureSource& source, float* out, int32_t count, int32_t channelOffset);

}  // namespace tonal
