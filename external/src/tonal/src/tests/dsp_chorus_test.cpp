/*
 * Checks the chorus mostly by its impulse response: with the dry signal, modulation and two of the
 * three taps off, an impulse must come back at one known frame. The delay line holds 16-bit
 * samples, so expected wet values are rounded the same way. Parameter 0 is the dry level, 1 to 3
 * the taps, 4 the delay, 6 the modulation depth and 7 the feedback.
 */
#include <cmath>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"

using namespace tonal;

namespace {

class Chorus : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspChorusGetDescription());
    }
    // One unmodulated tap, no dry signal.
    void OneTap(float delay) {
        Set(0, 0.0f);
        Set(1, 1.0f);
        Set(2, 0.0f);
        Set(3, 0.0f);
        Set(6, 0.0f);
        Set(4, delay);
    }
};

}  // namespace

TEST_F(Chorus, DescriptionAndParameters) {
    EXPECT_STREQ(desc_->name, "Tonal Chorus");
    EXPECT_EQ(desc_->typeId, 12);
    EXPECT_EQ(desc_->numParameters, 8);
    EXPECT_STREQ(desc_->parameters[3].name, "Wet mix tap 3");
    const float defaults[] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f, 0.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(Get(i), defaults[i]) << i;
    struct Case { int index; float value; float back; const char* text; } cases[] = {
        {0, 1.5f, 1.0f, "1.00"},    {4, 150.0f, 100.0f, "100.00"}, {4, -1.0f, 0.0f, "0.00"},
        {5, 21.0f, 20.0f, "20.00"}, {6, NAN, 0.0f, "0.00"},        {7, 0.25f, 0.25f, "0.25"},
    };
    // Values outside the range clamp to the nearer end and NAN reads back as the minimum; the text
    // shows the clamped value.
    for (const Case& c : cases) {
        Set(c.index, c.value);
        std::string text;
        EXPECT_FLOAT_EQ(Get(c.index, &text), c.back) << c.index << " " << c.value;
        EXPECT_EQ(text, c.text);
    }
}

// The nominal delay is half the line: 40 ms at 48000 Hz is a line of 3840 frames.
TEST_F(Chorus, DelayIsHalfTheLine) {
    OneTap(40.0f);
    std::vector<float> out = Run(Impulse(4000, 1, 0.5f), 1);
    // 0.5 becomes 16383.5, which is cut to 16383 in the line, so the echo returns slightly below
    // 0.5.
    const float stored = float(int(0.5f * 32767.0f)) / 32767.0f;
    for (int n = 0; n < 4000; ++n) {
        if (n == 1920) {
            EXPECT_FLOAT_EQ(out[n], stored);
        } else {
            ASSERT_EQ(out[n], 0.0f) << n;
        }
    }
}

TEST_F(Chorus, DelayZeroIsALineOfFour) {
    OneTap(0.0f);
    std::vector<float> out = Run(Impulse(8, 1, 0.5f), 1);
    // Half of a four-frame line is two frames, so the impulse of frame 0 returns at frame 2.
    EXPECT_FLOAT_EQ(out[2], float(int(0.5f * 32767.0f)) / 32767.0f);
    for (int n : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(out[n], 0.0f) << n;
}

TEST_F(Chorus, DryOnlyScalesByTheLineRatio) {
    for (int i = 1; i <= 3; ++i) Set(i, 0.0f);
    Set(0, 1.0f);
    std::vector<float> in(2 * 300);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(sin(double(i) * 0.2)) * 0.9f;
    std::vector<float> out = Run(in, 2);
    // The dry path comes out about 0.003 percent louder than the input, so a comparison with the
    // plain input would fail.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_FLOAT_EQ(out[i], in[i] * 32768.0f / 32767.0f) << i;
}

TEST_F(Chorus, FeedbackSaturatesTheLine) {
    OneTap(0.0f);
    Set(0, 1.0f);
    Set(7, 1.0f);
    std::vector<float> out = Run(std::vector<float>(16, 1.0f), 1);
    // The tap stays pinned at 32767 although input and feedback together exceed 16 bits, and the
    // dry signal adds 32768, about 2.00003 in all.
    for (int n = 4; n < 16; ++n) EXPECT_NEAR(out[n], (32767.0 + 32768.0) / 32767.0, 1e-6) << n;
}

TEST_F(Chorus, ChannelSwitchedOffAndOnFindsItsRingZeroed) {
    OneTap(0.0f);
    std::vector<float> block = {0, 0, 0, 0, 0, 0, 0.5f, 0.5f};  // the impulse in the last frame
    Run(block, 2);
    fake_.speakerMask = 0x1;
    // The impulse went in at frame 3 and is due at frame 5. This is frame 4, run with the right
    // channel off, so in the next block only the left channel still has its echo.
    Run({0, 0}, 2);
    fake_.speakerMask = 0x3;
    std::vector<float> out = Run(std::vector<float>(8, 0.0f), 2);
    EXPECT_FLOAT_EQ(out[0], float(int(0.5f * 32767.0f)) / 32767.0f);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f) << i;
}

TEST_F(Chorus, ChannelsPastTheLinePassThrough) {
    OneTap(0.0f);
    const int channels = 18;  // the line was built for six
    std::vector<float> in = Impulse(8, channels, 0.5f);
    std::vector<float> out = Run(in, channels);
    for (int f = 0; f < 8; ++f) {
        for (int c = 6; c < channels; ++c) EXPECT_EQ(out[f * channels + c], in[f * channels + c]);
    }
    // Channel 5 is the last one with a delay line, so its output is the delayed impulse rather
    // than a copy of the input.
    EXPECT_FLOAT_EQ(out[2 * channels + 5], float(int(0.5f * 32767.0f)) / 32767.0f);
    // A long delay with strong modulation sweeps the tap over a wide stretch of the line, with
    // channel counts on both sides of six.
    Set(4, 100.0f);
    Set(6, 1.0f);
    for (int c : {1, 6, 16, 18}) ReadGuarded(desc_, state(), c, 20000);
}
