/*
 * Checks the pitch shifter through tones: a unity shift must return the input late, and octave
 * shifts must move the energy to the new frequency, which Power measures. Samples wait in FIFOs
 * between Run calls, so tests skip the start of a run before measuring and compare separate units
 * when history matters. The remaining tests cover reads wider than the allocated channel states
 * and what the unit does after an allocation fails.
 */
#include <cmath>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"
#include "external/src/tonal/src/tonal_memory.h"

using namespace tonal;

namespace {

constexpr double PI = 3.14159265358979;

class PitchShift : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspPitchShiftGetDescription());
    }

    // A nonzero first continues the wave where an earlier block ended, so two blocks can be fed as
    // one unbroken tone.
    static std::vector<float> Sine(double hz, int frames, int first = 0) {
        std::vector<float> v(size_t(frames), 0.0f);
        for (int n = 0; n < frames; ++n) v[size_t(n)] = float(0.5 * sin(2 * PI * hz * (n + first) / 48000));
        return v;
    }

    // Power of `hz` in samples [from, to) (Goertzel).
    static double Power(const std::vector<float>& x, double hz, int from, int to) {
        // The result is a squared magnitude that is not scaled by length, so compare only values
        // taken over equally long ranges.
        double coefficient = 2 * cos(2 * PI * hz / 48000), s1 = 0, s2 = 0;
        for (int n = from; n < to; ++n) {
            double s = x[size_t(n)] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }
};

}  // namespace

TEST_F(PitchShift, DescriptionAndParameters) {
    EXPECT_STREQ(desc_->name, "Tonal Pitch Shifter");
    EXPECT_EQ(desc_->typeId, 11);
    EXPECT_EQ(desc_->numParameters, 4);
    // Writes are adjusted, not refused. Window sizes go up to a power of two, 300 to 512 and 200
    // to 256, with 4096 as the cap. A pitch of 0 reads back as 1, and parameter 2 reads back as 4
    // for both values tried.
    struct Case { int index; float value; float back; const char* text; } cases[] = {
        {0, 1.0f, 1.0f, "1.00"},    {0, 0.0f, 1.0f, "1.00"},    {0, 3.0f, 2.0f, "2.00"},
        {0, 0.75f, 0.75f, "0.75"},  {1, 300.0f, 512.0f, "512"}, {1, 4096.5f, 4096.0f, "4096"},
        {1, 200.0f, 256.0f, "256"}, {1, 1024.0f, 1024.0f, "1024"}, {2, 17.0f, 4.0f, "4"},
        {2, 1.0f, 4.0f, "4"},       {3, 2.9f, 2.0f, "2"},       {3, 0.0f, 0.0f, "0"},
    };
    for (const Case& c : cases) {
        Set(c.index, c.value);
        std::string text;
        EXPECT_FLOAT_EQ(Get(c.index, &text), c.back) << c.index << " " << c.value;
        EXPECT_EQ(text, c.text);
    }
    float v = 7.0f;
    // Both output pointers may be null. An index past the last parameter also returns OK but
    // leaves the value alone, which the marker 7 shows.
    EXPECT_EQ(desc_->getParameter(state(), 0, nullptr, nullptr), RESULT_OK);
    EXPECT_EQ(desc_->getParameter(state(), 4, &v, nullptr), RESULT_OK);
    EXPECT_EQ(v, 7.0f);
}

// At pitch 1 the full analysis and resynthesis returns the tone 768 frames late.
TEST_F(PitchShift, UnityPitchDelaysByTheLatency) {
    const double hz = 16 * 48000.0 / 1024;  // on a bin
    std::vector<float> in = Sine(hz, 8192);
    std::vector<float> out = Run(in, 1);
    for (int n = 0; n < 256; ++n) ASSERT_EQ(out[n], 0.0f) << n;  // before the first pass
    for (int n = 256; n < 768; ++n) ASSERT_NEAR(out[n], 0.0f, 0.05) << n;  // partial windows fade in
    // Analysis and synthesis windows are both Hann scaled by 1 / sqrt(N): four
    // overlapping squares sum to 3/2, the steady gain of a tone on a bin.
    for (int n = 3000; n < 8192; ++n) ASSERT_NEAR(out[n], 1.5 * in[n - 768], 0.01) << n;
}

TEST_F(PitchShift, OctaveUpMovesTheTone) {
    Set(0, 2.0f);
    const double hz = 16 * 48000.0 / 1024;
    std::vector<float> out = Run(Sine(hz, 16384), 1);
    // Measuring from 4096 leaves out the start, where windows are still filling. A factor of 100
    // in power is 10 in amplitude.
    double up = Power(out, 2 * hz, 4096, 16384), same = Power(out, hz, 4096, 16384);
    EXPECT_GT(up, 100 * same);
    Set(0, 0.5f);
    // The same unit goes on, so the tail of the octave-up run comes out first and the later range
    // skips it.
    std::vector<float> down = Run(Sine(hz, 16384, 16384), 1);
    EXPECT_GT(Power(down, hz / 2, 4096, 16384), 100 * Power(down, hz, 4096, 16384));
}

TEST_F(PitchShift, SilentBlockIsZeroAndKeepsTheFifos) {
    std::vector<float> first = Sine(750, 1500), second = Sine(750, 1500, 1500);
    Run(first, 1);
    // Small but not zero, so exact zeros in the output show that the block was treated as silence
    // and not merely processed.
    std::vector<float> quiet(512, 0.0000001f);
    for (float v : Run(quiet, 1)) ASSERT_EQ(v, 0.0f);
    std::vector<float> after = Run(second, 1);
    // A fresh unit fed the same two blocks without the quiet one between.
    desc_->release(state());
    Create(DspPitchShiftGetDescription());
    Run(first, 1);
    // Equality bit for bit means the quiet block neither entered the FIFOs nor moved them on.
    EXPECT_EQ(Run(second, 1), after);
}

TEST_F(PitchShift, TooFewStatesCopy) {
    // With states for two channels, a six-channel read has to copy every channel, the first two
    // included.
    Set(3, 2.0f);
    std::vector<float> in(6 * 600);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(sin(double(i) * 0.01));
    EXPECT_EQ(Run(in, 6), in);
    Set(3, 16.0f);
    Set(1, 4096.0f);
    // 9000 frames span more than two of the largest windows.
    for (int c : {1, 16}) ReadGuarded(desc_, state(), c, 9000);
}

TEST_F(PitchShift, NoMemoryLeavesAPassThroughUnit) {
    TonalMemSetRoutines([](uint32_t, uint32_t) -> void* { return nullptr; }, nullptr, nullptr);
    TonalResult result = desc_->setParameter(state(), 3, 3.0f);
    TonalMemSetRoutines(nullptr, nullptr, nullptr);
    EXPECT_EQ(result, RESULT_MEMORY);
    std::vector<float> in(2 * 100, 0.3f);
    EXPECT_EQ(Run(in, 2), in);
    // Allocation works again by now, so this error comes from the states lost in the failed write.
    // Writing the channel count is what makes them anew.
    EXPECT_EQ(desc_->setParameter(state(), 1, 2048.0f), RESULT_INVALID_HANDLE);
    EXPECT_EQ(fake_.lockDepth, 0);
    Set(3, 2.0f);  // states again
    EXPECT_EQ(desc_->setParameter(state(), 1, 512.0f), RESULT_OK);
}
