#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/pcm_sound.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_fft.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"

// A sine played through a system that mixes one block per update, looked at
// through the spectrum and wave data of its channel and of the whole mix.
namespace {

using namespace tonal;

constexpr uint32_t RAW_MEMORY_SOFTWARE_2D_LOOP = 0x1848 | MODE_LOOP_NORMAL;
constexpr int32_t POINTS = 1024;  // the block length: every block plays the loop from its start
constexpr int32_t BIN = 32;       // 1500 Hz at 48000 Hz
constexpr float AMPLITUDE = 0.5f;
constexpr double kTwoPi = 6.28318530717958647692;

class SystemSpectrum : public soundtest::MixedSystem {
protected:
    SystemSpectrum() : MixedSystem("tonal-spectrum") {}
    void SetUp() override {
        MixedSystem::SetUp();
        // Exactly BIN periods in one loop of the block's length.
        pcm_.resize(POINTS);
        for (int32_t i = 0; i < POINTS; ++i)
            pcm_[size_t(i)] = int16_t(std::lround(AMPLITUDE * 32768.0 * std::sin(kTwoPi * BIN * i / POINTS)));
        sound_ = soundtest::CreatePcmSound(system_, pcm_, 1, RAW_MEMORY_SOFTWARE_2D_LOOP);
        ASSERT_NE(sound_, nullptr);
        ASSERT_EQ(TonalSystemPlaySound(system_, -1, sound_, false, &channel_), RESULT_OK);
    }
    void Mix(int blocks) {
        for (int i = 0; i < blocks; ++i)
            ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    }
    // The bin of the largest magnitude.
    static int32_t Peak(const std::vector<float>& spectrum) {
        int32_t peak = 0;
        for (int32_t i = 1; i < int32_t(spectrum.size()); ++i)
            if (spectrum[size_t(i)] > spectrum[size_t(peak)])
                peak = i;
        return peak;
    }

    TonalChannel channel_ = 0;
    std::vector<int16_t> pcm_;
};

TEST_F(SystemSpectrum, ASinePeaksAtItsBinInTheChannelAndInTheMix) {
    // The first queries start the captures; what they see comes with the next blocks.
    std::vector<float> channel(POINTS / 2), mix(POINTS / 2);
    ASSERT_EQ(TonalChannelGetSpectrum(channel_, channel.data(), POINTS / 2, 0, FFT_WINDOW_RECT), RESULT_OK);
    ASSERT_EQ(TonalSystemGetSpectrum(system_, mix.data(), POINTS / 2, 0, FFT_WINDOW_RECT), RESULT_OK);
    Mix(3);
    ASSERT_EQ(TonalChannelGetSpectrum(channel_, channel.data(), POINTS / 2, 0, FFT_WINDOW_RECT), RESULT_OK);
    EXPECT_EQ(Peak(channel), BIN);
    EXPECT_NEAR(channel[BIN], 2.5f * 0.5f * AMPLITUDE, 0.002f);
    // A mono channel panned to the middle: each side at the square root of a half.
    for (int32_t side = 0; side < 2; ++side) {
        ASSERT_EQ(TonalSystemGetSpectrum(system_, mix.data(), POINTS / 2, side, FFT_WINDOW_HANNING), RESULT_OK);
        EXPECT_EQ(Peak(mix), BIN) << side;
        // The Hanning window halves a bin's magnitude.
        EXPECT_NEAR(mix[BIN], 2.5f * 0.5f * AMPLITUDE * std::sqrt(0.5f) * 0.5f, 0.002f) << side;
        EXPECT_LT(mix[BIN + 4], 0.002f) << side;
    }
}

TEST_F(SystemSpectrum, WaveDataIsTheNewestSamplesInTimeOrder) {
    std::vector<float> wave(POINTS);
    ASSERT_EQ(TonalChannelGetWaveData(channel_, wave.data(), POINTS, 0), RESULT_OK);
    for (float v : wave)
        ASSERT_EQ(v, 0.0f);  // a fresh capture holds zeros
    ASSERT_EQ(TonalSystemGetWaveData(system_, wave.data(), POINTS, 1), RESULT_OK);
    Mix(2);
    ASSERT_EQ(TonalChannelGetWaveData(channel_, wave.data(), POINTS, 0), RESULT_OK);
    for (int32_t i = 0; i < POINTS; ++i)
        ASSERT_NEAR(wave[size_t(i)], float(pcm_[size_t(i)]) / 32768.0f, 1e-4f) << i;
    ASSERT_EQ(TonalSystemGetWaveData(system_, wave.data(), POINTS, 1), RESULT_OK);
    for (int32_t i = 0; i < POINTS; ++i)
        ASSERT_NEAR(wave[size_t(i)], float(pcm_[size_t(i)]) / 32768.0f * std::sqrt(0.5f), 1e-3f) << i;
}

TEST_F(SystemSpectrum, QueriesCheckTheirCountsAndChannels) {
    std::vector<float> out(16384);
    struct Case {
        const char* what;
        int32_t count, offset;
        TonalResult channel, system;
    } cases[] = {
        {"64 points", 32, 0, RESULT_INVALID_PARAM, RESULT_INVALID_PARAM},
        {"not a power of two", 300, 0, RESULT_INVALID_PARAM, RESULT_INVALID_PARAM},
        {"16384 points", 8192, 0, RESULT_OK, RESULT_OK},
        {"32768 points", 16384, 0, RESULT_INVALID_PARAM, RESULT_INVALID_PARAM},
        {"a mono sound's second channel", 512, 1, RESULT_INVALID_PARAM, RESULT_OK},
        {"past the mix's channels", 512, 2, RESULT_INVALID_PARAM, RESULT_INVALID_PARAM},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TonalChannelGetSpectrum(channel_, out.data(), c.count, c.offset, FFT_WINDOW_RECT), c.channel)
            << c.what;
        EXPECT_EQ(TonalSystemGetSpectrum(system_, out.data(), c.count, c.offset, FFT_WINDOW_RECT), c.system)
            << c.what;
    }
    EXPECT_EQ(TonalSystemGetWaveData(system_, out.data(), 16385, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemGetWaveData(system_, nullptr, 16, 0), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalChannelStop(channel_), RESULT_OK);
    EXPECT_EQ(TonalChannelGetWaveData(channel_, out.data(), 16, 0), RESULT_INVALID_HANDLE);
}

}  // namespace
