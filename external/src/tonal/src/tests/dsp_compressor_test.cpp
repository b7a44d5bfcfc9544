/*
 * Checks the compressor's output against its envelope worked out by hand. The envelope follows the
 * ratio of signal peak to threshold, and the gain is its inverse while it is above 1. Parameters 0
 * to 3 are the threshold in dB, attack and release in ms, and make-up gain in dB.
 */
#include <cmath>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"

using namespace tonal;

namespace {

class Compressor : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspCompressorGetDescription());
    }
};

}  // namespace

TEST_F(Compressor, DescriptionAndParameters) {
    EXPECT_STREQ(desc_->name, "Tonal Compressor");
    EXPECT_EQ(desc_->typeId, 17);
    EXPECT_EQ(desc_->numParameters, 4);
    EXPECT_STREQ(desc_->parameters[3].name, "Make up gain");
    EXPECT_STREQ(desc_->parameters[1].label, "ms");
    struct Case { int index; float value; float back; const char* text; } cases[] = {
        {0, 0.0f, 0.0f, "0.00"},      {0, -70.0f, -60.0f, "-60.00"}, {0, 3.0f, 0.0f, "0.00"},
        {1, 50.0f, 50.0f, "50.00"},   {1, 5.0f, 10.0f, "10.00"},     {1, NAN, 10.0f, "10.00"},
        {2, 10.0f, 20.0f, "20.00"},   {2, 2000.0f, 1000.0f, "1000.00"},
        {3, 12.5f, 12.5f, "12.50"},   {3, 31.0f, 30.0f, "30.00"},
    };
    for (const Case& c : cases) {
        Set(c.index, c.value);
        std::string text;
        EXPECT_EQ(Get(c.index, &text), c.back) << c.index << " " << c.value;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(Compressor, FormatFailureIsPassedOn) {
    fake_.formatResult = RESULT_UNINITIALIZED;
    // Setting a parameter depends on the format query, whose error reaches the caller unchanged.
    EXPECT_EQ(desc_->setParameter(state(), 0, -10.0f), RESULT_UNINITIALIZED);
}

TEST_F(Compressor, BelowThresholdOnlyMakeUpApplies) {
    Set(3, 6.0f);
    std::vector<float> in(2 * 2000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * float(sin(double(i / 2) * 0.05));
    std::vector<float> out = Run(in, 2);
    // 6 dB is a factor of 10^(6/20), about 1.995; the sine peaks at 0.5, under the 0 dB threshold,
    // so nothing else changes it.
    const double makeUp = pow(10.0, 0.3);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i] * makeUp, 1e-6) << i;
}

// A full-scale step 6 dB over the threshold: the envelope climbs toward the
// level-to-threshold ratio with the attack coefficient e^(-1000 / (50 ms x 48000)).
TEST_F(Compressor, StepRisesWithTheAttack) {
    Set(0, -6.0f);
    std::vector<float> in(4800, 1.0f);
    std::vector<float> out = Run(in, 1);
    // The threshold is about 0.501, so a level of 1.0 lies about 1.995 times above it; that is
    // where the envelope settles.
    const double l = 1.0 / pow(10.0, -0.3);
    const double k = exp(-1000.0 / (50.0 * 48000.0));
    double env = 1.0;
    for (int n = 0; n < 4800; ++n) {
        env = l + k * (env - l);
        if (n == 0 || n == 2399 || n == 4799) {
            EXPECT_NEAR(out[n], 1.0 / env, 1e-4) << n;
        }
    }
    EXPECT_GT(out[0], 0.999f);  // the first samples pass almost unreduced
    // After 2400 samples, which is 50 ms, the exponent is exactly -1: the envelope is about 1.629
    // and the gain about 0.614.
    EXPECT_NEAR(out[2399], 1.0 / (l + (1.0 - l) * exp(-1.0)), 1e-4);
}

// The click's peak falls 10 per second: 1.0 stays above a threshold of 0.1
// for 4320 frames at 48000; once the 20 ms release has brought the envelope
// under 1 (about 2600 frames more) the quiet signal passes untouched.
TEST_F(Compressor, PeakOfAClickFallsTenPerSecond) {
    Set(0, -20.0f);
    Set(2, 20.0f);
    // The steady signal is half the threshold of 0.1, so any reduction comes from the click alone.
    std::vector<float> in(9600, 0.05f);
    in[0] = 1.0f;
    std::vector<float> out = Run(in, 1);
    EXPECT_LT(out[4300], 0.05f * 0.99f);
    EXPECT_LT(out[6000], 0.05f);
    // Equality is exact here because the gain is back at 1, not merely close to it.
    for (int n = 7500; n < 9600; ++n) ASSERT_EQ(out[n], 0.05f) << n;
}

TEST_F(Compressor, ChannelOutsideTheMaskIsNeitherMeasuredNorScaled) {
    Set(0, -20.0f);
    fake_.speakerMask = 0x1;
    std::vector<float> in(2 * 100);
    // The right channel is ten times over the threshold and would pull the left one down if it
    // were measured; the left alone stays below it.
    for (size_t i = 0; i < in.size(); i += 2) in[i] = 0.05f, in[i + 1] = 1.0f;
    EXPECT_EQ(Run(in, 2), in);
}

TEST_F(Compressor, ChannelsPastSixteenPassThrough) {
    Set(0, -20.0f);
    const int channels = 18;
    std::vector<float> in(channels * 64, 1.0f);
    std::vector<float> out = Run(in, channels);
    for (int f = 1; f < 64; ++f) {
        // Channel 15 is the last one reduced; 16 and 17 keep their full level although they are
        // just as loud.
        EXPECT_LT(out[f * channels + 15], 1.0f);
        EXPECT_EQ(out[f * channels + 16], 1.0f);
        EXPECT_EQ(out[f * channels + 17], 1.0f);
    }
    for (int c : {1, 16, 18}) ReadGuarded(desc_, state(), c, 3000);
}
