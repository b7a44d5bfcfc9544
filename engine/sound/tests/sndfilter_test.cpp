#include <gtest/gtest.h>

#include <vector>

#include "engine/sound/sndfilter.h"

namespace {

const SndWaveFormat MONO_44K = {1, 1, 44100, 88200, 2, 16, 0};

struct FilterRef {
    CSndFilter* filter;
    explicit FilterRef(unsigned entries) : filter(CSndFilter::Create(0)) { filter->Init(MONO_44K, entries); }
    ~FilterRef() { filter->Release(); }
    CSndFilter* operator->() const { return filter; }
};

// Feeds whole windows of 44 samples at one value; a window closes with the next sample.
void Feed(CSndFilter* filter, int16_t value, unsigned windows) {
    std::vector<int16_t> samples(44 * windows, value);
    filter->ProcessSamples(samples.data(), (unsigned)(samples.size() * 2));
}

}  // namespace

TEST(SndFilter, ReadsTheCurrentLevelBeforeDataAndWithoutAdvance) {
    FilterRef f(1000);
    EXPECT_EQ(0.0f, f->ReadLevel());
    f->SetAdvance(5);
    EXPECT_EQ(0.0f, f->ReadLevel());
}

// A full-scale square wave accelerates the level by at most 0.00009 per
// window and holds it at 0.4; silence lets it fall back by at most 0.00004
// per window down to 0, where it stays.
TEST(SndFilter, FollowsAFullScaleSquareWaveAndDecaysAfterIt) {
    FilterRef f(100000);
    std::vector<int16_t> square(44 * 3000);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 22) % 2 ? -32768 : 32767;
    f->ProcessSamples(square.data(), (unsigned)(square.size() * 2));
    f->SetAdvance(1);
    EXPECT_EQ(SND_FILTER_MAX_LEVEL, f->ReadLevel());  // entry 200: long since held at 0.4

    // Velocity 0.00009, 0.00018, ...: after four windows 0.00009 x (1 + 2 + 3 + 4).
    FilterRef g(100000);
    g->ProcessSamples(square.data(), (44 * 4 + 1) * 2);
    EXPECT_NEAR(0.0009f, g->ReadLevel(), 1e-7f);

    float previous = 0.4f;
    std::vector<int16_t> silence(44 * 2000, 0);
    f->ProcessSamples(silence.data(), 2);  // closes the last loud window
    for (int step = 0; step < 2000; ++step) {
        f->ProcessSamples(silence.data(), 44 * 2);
        f->SetAdvance(0);
        const float level = f->ReadLevel();
        EXPECT_LE(level, previous);
        EXPECT_GE(level, 0.0f);
        if (step == 2) {
            EXPECT_NEAR(0.4f - 0.00004f * 6, level, 1e-6f);
        }
        previous = level;
    }
    EXPECT_EQ(0.0f, previous);
}

TEST(SndFilter, AReadWithAdvanceSixteenFiveBehindTheWriter) {
    FilterRef f(1000);
    Feed(f.filter, 16384, 206);  // the writer closes 205 windows: write index 205
    f->SetAdvance(16);
    const float first = f->ReadLevel();  // history[200]
    EXPECT_GT(first, 0.0f);
    f->SetAdvance(16);
    EXPECT_EQ(0.0f, f->ReadLevel());  // the reader now stands at the writer
}

// Until the first advance the reader stays where it starts, inside the history.
TEST(SndFilter, TheFirstReadsDoNotSkipAhead) {
    FilterRef f(1000);
    Feed(f.filter, 16384, 201);  // loud up to entry 200, then falling
    Feed(f.filter, 0, 5);
    const float current = f->ReadLevel();
    EXPECT_GT(current, 0.0f);
    f->SetAdvance(1);
    const float first = f->ReadLevel();  // history[200], before the fall
    EXPECT_GT(first, current);
}

TEST(SndFilter, SmallHistoriesStillHoldTheReadersStart) {
    FilterRef f(10);
    EXPECT_GT(f->HistoryEntries(), SND_FILTER_READ_START);
    Feed(f.filter, 1000, 300);
    f->SetAdvance(3);
    EXPECT_GE(f->ReadLevel(), 0.0f);
}
