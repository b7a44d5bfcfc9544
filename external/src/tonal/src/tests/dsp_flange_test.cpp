/*
 * Checks the flange effect on plain buffers: parameter limits, the delay and level of its tap,
 * saturation in its line, and its channel limits. Most tests freeze the sweep with StillLine so
 * that the tap stands at a known place and output can be compared with worked numbers. The width
 * of the line is settled when the effect is created, so the last test changes the fake format
 * before creating again.
 */
#include <cmath>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"

using namespace tonal;

namespace {

class Flange : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspFlangeGetDescription());
    }
    // A still sweep at its start: the tap sits (cos(-pi/2) + 1) x (L - 1) x depth / 2 frames ahead.
    void StillLine() {
        Set(0, 0.0f);
        Set(1, 1.0f);
        Set(2, 0.01f);  // 48000 x 0.01 x 10 ms: 4 frames, the least
        // A rate of 0 keeps the sweep from moving, so the same tap position holds for the whole
        // run.
        Set(3, 0.0f);
    }
};

}  // namespace

TEST_F(Flange, DescriptionAndParameters) {
    EXPECT_STREQ(desc_->name, "Tonal Flange");
    EXPECT_EQ(desc_->typeId, 7);
    EXPECT_EQ(desc_->numParameters, 4);
    struct Case { int index; float value; float back; const char* text; } cases[] = {
        {0, 0.45f, 0.45f, "45.0"}, {1, 2.0f, 1.0f, "100.0"}, {1, NAN, 0.0f, "0.0"},
        {2, 0.0f, 0.01f, "0.01"},  {2, 1.0f, 1.0f, "1.00"},  {3, 25.0f, 20.0f, "20.00"},
        {3, 0.1f, 0.1f, "0.10"},
    };
    for (const Case& c : cases) {
        Set(c.index, c.value);
        std::string text;
        EXPECT_FLOAT_EQ(Get(c.index, &text), c.back) << c.index << " " << c.value;
        EXPECT_EQ(text, c.text);
    }
    // Parameter writes have to take the DSP lock; TearDown checks that it was given back.
    EXPECT_GT(fake_.locks, 0);
}

TEST_F(Flange, ShortestLineDelaysFourFrames) {
    StillLine();
    std::vector<float> out = Run(Impulse(8, 1, 0.5f), 1);
    // L - 1 is 3 and half the depth is 0.005, so the tap sits 0.015 of a frame early. It splits
    // the 0.5 impulse into 0.0075 at frame 3 and 0.4925 at frame 4.
    const double fraction = (cos(-3.14159265358979 / 2) + 1) * 3 * 0.005;
    for (int n : {0, 1, 2, 5, 6, 7}) EXPECT_EQ(out[n], 0.0f) << n;
    EXPECT_NEAR(out[3], 0.5 * fraction, 1e-4);  // the guard frame, a frame early
    EXPECT_NEAR(out[4], 0.5 * (1 - fraction), 1e-4);
}

TEST_F(Flange, FullScaleSaturatesInsteadOfWrapping) {
    StillLine();
    const double kept = 1 - (cos(-3.14159265358979 / 2) + 1) * 3 * 0.005;
    std::vector<float> out = Run(Impulse(8, 1, 1.0f), 1);
    // Full scale would be 32768, one past the 16-bit top; wrapped, it would come back near -0.985
    // instead of 0.985.
    EXPECT_NEAR(out[4], 32767.0 / 32768.0 * kept, 1e-4);
    // The first run ended with four silent frames, one whole turn of the line, so nothing of it is
    // left here.
    std::vector<float> low = Run(Impulse(8, 1, -1.5f), 1);
    EXPECT_NEAR(low[4], -1.0 * kept, 1e-4);
}

TEST_F(Flange, DryOnlyPassesTheInput) {
    Set(0, 1.0f);
    Set(1, 0.0f);
    std::vector<float> in(2 * 500);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(sin(double(i) * 0.1));
    EXPECT_EQ(Run(in, 2), in);
}

// The line was built for two channels: a wider read leaves the rest as they came.
TEST_F(Flange, ChannelsPastTheLinePassThrough) {
    StillLine();
    const int channels = 6;
    std::vector<float> in = Impulse(8, channels, 0.5f);
    std::vector<float> out = Run(in, channels);
    for (int f = 0; f < 8; ++f) {
        for (int c = 2; c < channels; ++c) EXPECT_EQ(out[f * channels + c], in[f * channels + c]);
    }
    // Channel 1 is still delayed: 0.4925 lies within the tolerance.
    EXPECT_NEAR(out[4 * channels + 1], 0.5, 1e-2);
    for (int c : {1, 2, 6, 16}) ReadGuarded(desc_, state(), c, 5000);
}

TEST_F(Flange, WidestCreateStaysInItsBuffers) {
    desc_->release(state());
    fake_.outputChannels = 16;
    Create(DspFlangeGetDescription());
    for (int c : {1, 16}) ReadGuarded(desc_, state(), c, 5000);
    fake_.formatResult = RESULT_OUTPUT_INIT;
    desc_->release(state());
    // The create that follows is meant to fail, so TearDown must have nothing to release.
    created_ = false;
    EXPECT_EQ(desc_->create(state()), RESULT_OUTPUT_INIT);
}
