/*
 * Checks the cosine table, the in-place transform, the window shapes and the spectrum built from
 * them, first on plain arrays and then through a playing DSP head. The array tests reach the
 * shared transform through FftHold, and some write their input straight into its values. The query
 * tests play a generated signal block by block into the head's capture ring and read it back with
 * DspGetSpectrum or DspGetWaveData. Order matters there: the first query switches capturing on, so
 * it has to come before the playing whose samples are to be seen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

#include "external/src/tonal/src/tests/dsp_fixture.h"
#include "external/src/tonal/src/tonal_fft.h"

using namespace tonal;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Holds the shared transform for one test.
struct FftHold {
    // Release is static and takes no pointer, so one hold stands for one Acquire and one Release;
    // a copied hold would release twice. The destructor also runs when an ASSERT leaves the test
    // early.
    FftHold() : fft(Fft::Acquire()) {}
    ~FftHold() { Fft::Release(); }
    Fft* fft;
};

// The frequency is given in turns per sample: 10.0 / n makes exactly ten periods in n samples, so
// the sine falls on bin 10 and does not leak into the others. from shifts the phase by whole
// samples.
std::vector<float> Sine(int32_t n, double cyclesPerSample, float amplitude, int32_t from = 0) {
    std::vector<float> out(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        out[size_t(i)] = amplitude * float(std::sin(kTwoPi * cyclesPerSample * (i + from)));
    return out;
}

}  // namespace

TEST(Fft, TableCosineFollowsTheFunctionBothWays) {
    FftHold hold;
    // The argument counts turns, not radians, and the sweep covers negative values and several
    // periods.
    for (float x = -2.0f; x <= 2.0f; x += 0.0137f) {
        EXPECT_NEAR(hold.fft->periodicCosine(x), std::cos(kTwoPi * x), 1e-3) << x;
        // A quarter turn back makes a sine of the cosine, since cos(2 pi x - pi / 2) = sin(2 pi
        // x).
        EXPECT_NEAR(hold.fft->periodicCosine(x - 0.25f), std::sin(kTwoPi * x), 1e-3) << x;
    }
    EXPECT_EQ(hold.fft->cosine[0], 1.0f);
}

TEST(Fft, TransformMatchesADirectFourierSumInBitReversedOrder) {
    FftHold hold;
    // m is the base-two logarithm of the size, so these are 2, 8, 64 and 1024 points.
    for (int32_t m : {1, 3, 6, 10}) {
        const int32_t n = 1 << m;
        std::vector<std::complex<double>> input(static_cast<size_t>(n));
        uint32_t seed = 12345;
        for (int32_t i = 0; i < n; ++i) {
            // The fixed seed gives the same input on every run. Bits 16 to 30 divided by 32768,
            // less 0.5, lie from -0.5 up to but not including 0.5.
            seed = seed * 1103515245 + 12345;
            float re = float(seed >> 16 & 0x7fff) / 32768.0f - 0.5f;
            seed = seed * 1103515245 + 12345;
            float im = float(seed >> 16 & 0x7fff) / 32768.0f - 0.5f;
            input[size_t(i)] = {re, im};
            // The transform overwrites its input, so the direct sum works from the copy in input.
            hold.fft->values[i] = {re, im};
        }
        hold.fft->transform(m);
        for (int32_t k = 0; k < n; ++k) {
            std::complex<double> sum = 0;
            for (int32_t i = 0; i < n; ++i)
                sum += input[size_t(i)] * std::polar(1.0, -kTwoPi * k * i / n);
            // Bin k sits at the index with its m bits reversed: for m = 3, bin 1 (001) is read
            // from values[4] (100). The sums are not divided by n, so the tolerance grows with n.
            const FftComplex& got = hold.fft->values[FftReverseBits(uint32_t(k), m)];
            ASSERT_NEAR(got.re, sum.real(), 2e-3 * n) << "n " << n << " bin " << k;
            ASSERT_NEAR(got.im, sum.imag(), 2e-3 * n) << "n " << n << " bin " << k;
        }
    }
    hold.fft->values[0] = {3.0f, 4.0f};
    hold.fft->transform(0);  // nothing to do
    EXPECT_EQ(hold.fft->values[0].re, 3.0f);
}

TEST(Fft, SineSpectrumPeaksAtItsBin) {
    FftHold hold;
    const int32_t n = 1024;
    std::vector<float> ring = Sine(n, 10.0 / n, 0.25f);
    std::vector<float> out(n / 2);
    hold.fft->spectrum(ring.data(), 0, n, out.data(), n, 0, 1, FFT_WINDOW_RECT);
    // Magnitudes are scaled by 2.5: amplitude 0.25 gives 0.125 in the bin and 0.3125 in the
    // output, the figure the later rectangular-window tests expect too.
    EXPECT_NEAR(out[10], 2.5 * 0.125, 1e-3);  // half the amplitude lands in the positive bin
    for (int32_t i = 0; i < n / 2; ++i)
        if (i != 10) {
            EXPECT_LT(out[size_t(i)], 1e-3) << i;
        }

    ring = Sine(n, 10.0 / n, 1.0f);  // 2.5 x 0.5 is clamped
    hold.fft->spectrum(ring.data(), 0, n, out.data(), n, 0, 1, FFT_WINDOW_RECT);
    EXPECT_EQ(out[10], 1.0f);
}

TEST(Fft, HanningSpreadsAnOnBinSineOverItsNeighbours) {
    FftHold hold;
    const int32_t n = 512;
    std::vector<float> ring = Sine(n, 32.0 / n, 0.25f);
    std::vector<float> out(n / 2);
    hold.fft->spectrum(ring.data(), 0, n, out.data(), n, 0, 1, FFT_WINDOW_HANNING);
    // The window halves the peak and puts a quarter in each neighbour.
    EXPECT_NEAR(out[32], 2.5 * 0.0625, 1e-3);
    EXPECT_NEAR(out[31], 2.5 * 0.03125, 1e-3);
    EXPECT_NEAR(out[33], 2.5 * 0.03125, 1e-3);
    // A Hanning window is a constant plus one cosine period, so it reaches one bin to each side
    // and leaves nothing two bins away.
    EXPECT_LT(out[30] + out[34], 1e-3);
}

TEST(Fft, ReadsOneChannelOfAnInterleavedRingFromItsStart) {
    FftHold hold;
    const int32_t n = 256;
    // Channel 1 carries the sine, channel 0 noise; the window starts mid-ring and wraps.
    std::vector<float> ring(2 * n);
    std::vector<float> sine = Sine(n, 5.0 / n, 0.25f);
    for (int32_t i = 0; i < n; ++i) {
        // Sample 0 goes to frame 100, index 201; sample 156 wraps round to frame 0, index 1.
        ring[size_t(2 * ((i + 100) % n) + 1)] = sine[size_t(i)];
        ring[size_t(2 * i)] = (i % 3) * 0.3f;
    }
    std::vector<float> out(n / 2);
    hold.fft->spectrum(ring.data(), 100, n, out.data(), n, 1, 2, FFT_WINDOW_RECT);
    EXPECT_NEAR(out[5], 0.3125, 1e-3);
}

TEST(Fft, Windows) {
    FftHold hold;
    const Fft& f = *hold.fft;
    // The values are for a window of 64 points, so index 32 is the middle and index 0 the edge.
    // Kind 9 is not one of the named windows and must act like the rectangular one. Hamming's edge
    // is 0.54 - 0.46 = 0.08.
    struct Case {
        int32_t kind, i;
        float expected;
    } cases[] = {
        {FFT_WINDOW_RECT, 7, 1.0f},      {9, 7, 1.0f},                    {FFT_WINDOW_TRIANGLE, 0, 0.0f},
        {FFT_WINDOW_TRIANGLE, 32, 1.0f}, {FFT_WINDOW_TRIANGLE, 16, 0.5f}, {FFT_WINDOW_HAMMING, 0, 0.08f},
        {FFT_WINDOW_HAMMING, 32, 1.0f},  {FFT_WINDOW_HANNING, 0, 0.0f},   {FFT_WINDOW_HANNING, 32, 1.0f},
        {FFT_WINDOW_BLACKMAN, 0, 0.0f},  {FFT_WINDOW_BLACKMAN, 32, 1.0f}, {FFT_WINDOW_BLACKMAN_HARRIS, 0, 0.00006f},
        {FFT_WINDOW_BLACKMAN_HARRIS, 32, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(f.window(c.kind, c.i, 64), c.expected, 1e-4) << c.kind << " " << c.i;
}

namespace {

// A mono unit that plays a sine of `cycles` per sample, and a capture head reading it.
class SpectrumQuery : public dsptest::DspSystem {
protected:
    static TonalResult SineRead(DspState* state, float*, float* out, uint32_t length, int32_t, int32_t) {
        // The callback is static, so it finds its fixture through userData. played_ runs on from
        // block to block, which gives value_ one unbroken time line; the silence sent while value_
        // is null advances it as well.
        auto* self = static_cast<SpectrumQuery*>(DSPI::FromState(state)->userData);
        for (uint32_t i = 0; i < length; ++i, ++self->played_)
            out[i] = self->value_ ? self->value_(self->played_) : 0.0f;
        return RESULT_OK;
    }

    void SetUp() override {
        DspSystem::SetUp();
        head_ = static_cast<DSPFilter*>(Make(dsptest::Description("sine", 1, SineRead)));
        // SineRead follows this pointer, so it has to be set before the first pull.
        head_->userData = this;
        Root(head_);
    }
    void TearDown() override {
        head_->release(true);
        DspSystem::TearDown();
    }
    void Play(int32_t blocks) {
        float buffer[2048];
        for (int32_t b = 0; b < blocks; ++b)
            Pull(head_, buffer, 1024, 1);
    }
    DspCaptureSource Source(int32_t channels = 1) { return {head_, channels}; }

    DSPFilter* head_ = nullptr;
    int64_t played_ = 0;
    float (*value_)(int64_t) = nullptr;
};

float SineAtBin20Of1024(int64_t i) {
    // The remainder keeps the argument small, so precision does not fade as i grows. 1024 samples
    // hold 20 whole periods, so any 1024 in a row peak at bin 20.
    return 0.25f * float(std::sin(kTwoPi * 20.0 * double(i % 1024) / 1024.0));
}

}  // namespace

TEST_F(SpectrumQuery, SpectrumOfTheNewestSamples) {
    std::vector<float> out(8192);
    ASSERT_EQ(DspGetSpectrum(Source(), out.data(), 512, 0, FFT_WINDOW_RECT), RESULT_OK);  // enables the capture
    EXPECT_EQ(head_->captureLength, DSP_CAPTURE_SAMPLES);
    value_ = SineAtBin20Of1024;
    Play(3);
    ASSERT_EQ(DspGetSpectrum(Source(), out.data(), 512, 0, FFT_WINDOW_RECT), RESULT_OK);
    EXPECT_NEAR(out[20], 0.3125, 1e-3);
    EXPECT_LT(out[19] + out[21], 1e-3);
    // 8192 bins take 16384 points, more than the 3072 samples played; this asks only that the
    // largest size is accepted.
    ASSERT_EQ(DspGetSpectrum(Source(), out.data(), 8192, 0, FFT_WINDOW_HANNING), RESULT_OK);
}

TEST_F(SpectrumQuery, ArgumentsAndSources) {
    std::vector<float> out(DSP_CAPTURE_SAMPLES);
    // count is the number of bins, half the points, so 16384 bins would need 32768 points. offset
    // picks the channel and must lie below the source's channel count, which is itself checked:
    // Source(64) fails although channel 1 is below 64.
    struct Case {
        DspCaptureSource source;
        int32_t count, offset;
        TonalResult result;
    } cases[] = {
        {Source(), 32, 0, RESULT_INVALID_PARAM},   // 64 points
        {Source(), 300, 0, RESULT_INVALID_PARAM},  // not a power of two
        {Source(), 16384, 0, RESULT_INVALID_PARAM},
        {Source(), 64, 0, RESULT_OK},
        {Source(), 64, 1, RESULT_INVALID_PARAM},   // mono
        {Source(2), 64, 1, RESULT_OK},
        {Source(64), 64, 1, RESULT_INVALID_PARAM},  // more channels than any ring holds
        {{nullptr, 1}, 64, 0, RESULT_INITIALIZATION},
        {Source(0), 64, 0, RESULT_INVALID_HANDLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DspGetSpectrum(c.source, out.data(), c.count, c.offset, 0), c.result)
            << c.count << " " << c.offset << " " << c.source.channels;
    EXPECT_EQ(DspGetSpectrum(Source(), nullptr, 64, 0, 0), RESULT_INVALID_PARAM);
    // Wave data has no power-of-two rule; its limit is 16384 samples.
    EXPECT_EQ(DspGetWaveData(Source(), out.data(), 16385, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(DspGetWaveData(Source(), out.data(), 100, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(DspGetWaveData(Source(), out.data(), 16384, 0), RESULT_OK);
}

TEST_F(SpectrumQuery, WaveDataIsTheNewestSamplesInTimeOrder) {
    // Filling with 7 shows that the zeros below were written by the query.
    std::vector<float> out(100, 7.0f);
    ASSERT_EQ(DspGetWaveData(Source(), out.data(), 100, 0), RESULT_OK);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);  // the fresh ring
    value_ = [](int64_t i) { return float(i); };
    Play(17);  // wraps the ring once
    ASSERT_EQ(DspGetWaveData(Source(), out.data(), 100, 0), RESULT_OK);
    // 17 blocks are 17408 samples, so out runs from 17308 to 17407, whole numbers that a float
    // holds exactly.
    for (int32_t i = 0; i < 100; ++i)
        EXPECT_EQ(out[size_t(i)], float(played_ - 100 + i));
}

TEST_F(SpectrumQuery, QueriesNeverSeeABlockHalfWritten) {
    // Every block holds one value; a mix runs under the DSP lock as the output's
    // does. A query of the whole ring reads the oldest block while the next mix
    // overwrites it.
    value_ = [](int64_t i) { return float(i / 1024); };
    std::vector<float> out(DSP_CAPTURE_SAMPLES);
    // One sample is enough to switch the capture on, and it happens before the mixer thread
    // starts.
    ASSERT_EQ(DspGetWaveData(Source(), out.data(), 1, 0), RESULT_OK);
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        float buffer[2048];
        while (!stop) {
            TonalCritSectionEnter(system_->dspLock);
            Pull(head_, buffer, 1024, 1);
            TonalCritSectionLeave(system_->dspLock);
        }
    });
    int torn = 0;
    for (int q = 0; q < 1000; ++q) {
        ASSERT_EQ(DspGetWaveData(Source(), out.data(), int32_t(DSP_CAPTURE_SAMPLES), 0), RESULT_OK);
        // played_ moves in steps of 1024, so a block's first and last samples are equal unless the
        // copy caught it partly overwritten.
        for (size_t block = 0; block < out.size(); block += 1024)
            torn += out[block] != out[block + 1023];
    }
    stop = true;
    mixer.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(SpectrumQuery, SharedTransformServesSeveralThreads) {
    value_ = SineAtBin20Of1024;
    std::vector<float> first(512);
    ASSERT_EQ(DspGetSpectrum(Source(), first.data(), 512, 0, 0), RESULT_OK);
    Play(2);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Nothing plays while these threads run, so each query sees the same ring and must find the
    // same peak. Work data shared by two transforms at once would spoil it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            std::vector<float> out(512);
            for (int q = 0; q < 50; ++q) {
                if (DspGetSpectrum(Source(), out.data(), 512, 0, 0) != RESULT_OK ||
                    std::fabs(out[20] - 0.3125f) > 1e-3f)
                    ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}
