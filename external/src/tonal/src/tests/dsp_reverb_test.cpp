/*
 * Checks the reverb by sending impulses through it and comparing the frame and the size of the
 * first echoes with values worked out by hand. SetUp creates the effect from its description, the
 * tests set parameters by index, and Run returns the processed samples. The fake host supplies the
 * speaker mask and counts the locks taken. Frame 0 of an output carries the dry signal alone,
 * because the shortest comb answers 1116 frames later.
 */
#include <cmath>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"

using namespace tonal;

namespace {

class CombReverb : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspReverbGetDescription());
    }
    // Stereo impulse of L and R at frame 0.
    std::vector<float> StereoImpulse(size_t frames, float l, float r) {
        std::vector<float> v(frames * 2, 0.0f);
        v[0] = l;
        v[1] = r;
        return v;
    }
};

}  // namespace

TEST_F(CombReverb, DescriptionAndDefaults) {
    EXPECT_STREQ(desc_->name, "Tonal Reverb");
    EXPECT_EQ(desc_->typeId, 13);
    EXPECT_EQ(desc_->version, 0x10100u);
    EXPECT_EQ(desc_->numParameters, 6);
    EXPECT_STREQ(desc_->parameters[5].name, "Mode");
    EXPECT_STREQ(desc_->parameters[2].description, "Wet mix.  0.0 to 1.0.  Default = 0.33");
    const float defaults[] = {0.5f, 0.5f, 0.33f, 0.66f, 1.0f, 0.0f};
    const char* texts[] = {"0.50", "0.50", "0.33", "0.66", "1.00", "NORMAL"};
    for (int i = 0; i < 6; ++i) {
        std::string text;
        EXPECT_NEAR(Get(i, &text), defaults[i], 1e-6) << i;
        EXPECT_EQ(text, texts[i]) << i;
    }
    EXPECT_GT(fake_.locks, 0);  // every set holds the DSP lock
}

TEST_F(CombReverb, ParametersClampAndFreezeAtHalf) {
    // Values outside the range are held to its ends and NAN reads back as 0. The last parameter is
    // a switch: 0.5 and above give 1, anything lower gives 0.
    struct Case { int index; float value; float back; const char* text; } cases[] = {
        {0, 2.0f, 1.0f, "1.00"}, {1, -1.0f, 0.0f, "0.00"}, {2, NAN, 0.0f, "0.00"},
        {3, 0.25f, 0.25f, "0.25"}, {4, 7.0f, 1.0f, "1.00"},
        {5, 0.5f, 1.0f, "FREEZE"}, {5, 0.49f, 0.0f, "NORMAL"}, {5, 9.0f, 1.0f, "FREEZE"},
    };
    for (const Case& c : cases) {
        Set(c.index, c.value);
        std::string text;
        EXPECT_NEAR(Get(c.index, &text), c.back, 1e-6) << c.index << " " << c.value;
        EXPECT_EQ(text, c.text);
    }
    // Start values that the call must leave as they are.
    float v = 5.0f;
    char t[32] = "x";
    EXPECT_EQ(desc_->getParameter(state(), 6, &v, t), RESULT_OK);  // unknown index writes nothing
    EXPECT_EQ(v, 5.0f);
    EXPECT_STREQ(t, "x");
}

// Defaults: gain 0.015, wet1 0.99, wet2 0, dry 1.32. The first echo of each side
// comes from its shortest comb and passes the four all-passes unchanged in sign.
TEST_F(CombReverb, ImpulseReachesEachSideAtItsShortestComb) {
    std::vector<float> out = Run(StereoImpulse(1300, 1.0f, 1.0f), 2);
    // Both inputs are summed before the gain, so two impulses of 1 feed 0.03 into the combs.
    const float x = 2.0f * 0.015f;
    EXPECT_FLOAT_EQ(out[0], 1.32f);
    EXPECT_FLOAT_EQ(out[1], 1.32f);
    for (int f = 1; f < 1116; ++f) ASSERT_EQ(out[2 * f], 0.0f) << f;
    // The right side's shortest comb is 23 frames longer than the left's, 1139 against 1116.
    for (int f = 1; f < 1139; ++f) ASSERT_EQ(out[2 * f + 1], 0.0f) << f;
    EXPECT_NEAR(out[2 * 1116], x * 0.99f, 1e-7);
    EXPECT_NEAR(out[2 * 1139 + 1], x * 0.99f, 1e-7);
    for (int f = 1117; f < 1188; ++f) ASSERT_EQ(out[2 * f], 0.0f) << f;
    EXPECT_NEAR(out[2 * 1188], x * 0.99f, 1e-7);  // the second comb
}

TEST_F(CombReverb, WidthZeroGivesTheSameWetToBothSides) {
    Set(4, 0.0f);
    std::vector<float> out = Run(StereoImpulse(1200, 1.0f, 0.0f), 2);
    // At width 0 the wet level is split evenly, 0.495 for a side's own echo and 0.495 for the
    // other's. At frame 1116 only the left combs have answered, so both outputs hold 0.015 x
    // 0.495.
    const float half = 0.99f / 2.0f;
    EXPECT_NEAR(out[2 * 1116], 0.015f * half, 1e-7);
    EXPECT_NEAR(out[2 * 1116 + 1], 0.015f * half, 1e-7);
}

TEST_F(CombReverb, FreezeTakesNoInputAndKeepsTheTail) {
    Set(5, 1.0f);
    std::vector<float> out = Run(StereoImpulse(1200, 1.0f, 1.0f), 2);
    EXPECT_FLOAT_EQ(out[0], 1.32f);  // dry only
    // Starts at frame 1. The echo of 0.0297 that normal mode gives at frame 1116 must be missing.
    for (size_t i = 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(CombReverb, OnlyTheFirstTwoOfSixChannelsAreProcessed) {
    std::vector<float> in(6 * 1200, 0.0f);
    for (int c = 0; c < 6; ++c) in[c] = 1.0f + c;
    // A stride of 7 over frames of 6 moves on by one channel each time, so every channel gets
    // impulses.
    for (size_t i = 6; i < in.size(); i += 7) in[i] = 0.5f;
    std::vector<float> out = Run(in, 6);
    for (size_t i = 0; i < in.size(); ++i) {
        if (i % 6 >= 2) {
            ASSERT_EQ(out[i], in[i]) << i;
        }
    }
    // Channels 0 and 1 start with 1 and 2. The later impulses cannot add to this frame, since even
    // the shortest comb holds them back for 1116 frames.
    EXPECT_NEAR(out[6 * 1116], (1.0f + 2.0f) * 0.015f * 0.99f + in[6 * 1116] * 1.32f, 1e-6);
}

TEST_F(CombReverb, OneSideOfTheMaskLeavesTheOtherCopied) {
    fake_.speakerMask = 0x1;
    std::vector<float> in = StereoImpulse(1200, 1.0f, 1.0f);
    // A right sample late in the block shows a plain copy: with the dry level it would come out as
    // 0.99.
    in[2 * 1150 + 1] = 0.75f;
    std::vector<float> out = Run(in, 2);
    for (int f = 0; f < 1200; ++f) ASSERT_EQ(out[2 * f + 1], in[2 * f + 1]) << f;
    // The right input still feeds the reverb although its output is masked: the echo is 0.03 x
    // 0.99, not half of that.
    EXPECT_NEAR(out[2 * 1116], 0.03f * 0.99f, 1e-7);
    fake_.speakerMask = 0;
    std::vector<float> copied = Run(in, 2);
    // The first run left a tail in the combs, yet with an empty mask none of it reaches the
    // output.
    EXPECT_EQ(copied, in);
}

TEST_F(CombReverb, MonoFeedsBothSidesAndStaysInItsBuffer) {
    std::vector<float> out = Run(Impulse(1200), 1);
    EXPECT_FLOAT_EQ(out[0], 1.32f);
    // The average of the two sides: each gets 0.03 of input, left echoes first.
    EXPECT_NEAR(out[1116], 0.03f * 0.99f * 0.5f, 1e-7);
    // The right side's echo comes at its own delay, so the mono output carries both, 23 frames
    // apart.
    EXPECT_NEAR(out[1139], 0.03f * 0.99f * 0.5f, 1e-7);
    for (int channels : {1, 2, 16}) ReadGuarded(desc_, state(), channels, 3000);
}
