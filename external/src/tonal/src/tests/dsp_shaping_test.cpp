/*
 * Checks two effects that change the level of a signal, normalize and distortion, against their
 * formulas. Normalize multiplies by 1 / peak, where the peak falls over a fade time, stops at a
 * floor and gives a gain no higher than a maximum. Distortion bends the samples by a curve set by
 * one level, and is run on its default path and on its scalar path. Both suites also use the fake
 * host's speaker mask to check that inactive channels are copied.
 */
#include <cmath>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"

using namespace tonal;

namespace {

class Normalize : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspNormalizeGetDescription());
    }
};

class Distortion : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspDistortionGetDescription());
    }
};

}  // namespace

TEST_F(Normalize, DescriptionAndParameters) {
    EXPECT_STREQ(desc_->name, "Tonal Normalize");
    EXPECT_EQ(desc_->typeId, 9);
    EXPECT_STREQ(desc_->parameters[0].label, "seconds");
    // Values past the range are held to its ends, as 30000 to 20000 and -0.5 to 0, and NAN reads
    // back as 0.
    struct Case { int index; float value; float back; const char* text; } cases[] = {
        {0, 5000.0f, 5000.0f, "5000.00"}, {0, 30000.0f, 20000.0f, "20000.00"}, {1, -0.5f, 0.0f, "0.00"},
        {1, 0.1f, 0.1f, "0.10"},          {2, 2e5f, 1e5f, "100000.00"},        {2, NAN, 0.0f, "0.00"},
    };
    for (const Case& c : cases) {
        Set(c.index, c.value);
        std::string text;
        EXPECT_FLOAT_EQ(Get(c.index, &text), c.back) << c.index << " " << c.value;
        EXPECT_EQ(text, c.text);
    }
}

// Defaults on a quiet signal: the peak falls 1 / (5 s x 48000) a frame from 1
// to the floor 0.1 (4.5 s), so the gain climbs from 1 to 10 along 1 / peak.
TEST_F(Normalize, GainRisesOverTheFadeInTime) {
    // Five seconds, so that the last half second lies on the floor, which is reached after 0.9 x
    // 240000 = 216000 frames.
    const int frames = 48000 * 5;
    std::vector<float> out = Run(std::vector<float>(frames, 0.01f), 1);
    const double fall = 1.0 / (5000.0 * 48000 * 0.001);
    // The running float peak drifts from the exact line by well under a percent.
    for (int n : {0, 48000, 96000, 200000}) EXPECT_NEAR(out[n] * (1 - (n + 1) * fall) / 0.01, 1.0, 0.01) << n;
    // Ten frames before the floor is reached, where the gain is already almost 10.
    EXPECT_NEAR(out[215990], 0.1, 1e-3);
    EXPECT_FLOAT_EQ(out[frames - 1], 0.1f);
}

TEST_F(Normalize, FullScaleSineKeepsUnityAndZeroFadeFollowsEachFrame) {
    std::vector<float> in(2 * 4800);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(sin(double(i / 2) * 0.05));
    // The sine starts at 0, so the first frame is raised to full scale by hand.
    in[0] = in[1] = 1.0f;
    std::vector<float> out = Run(in, 2);
    // Over these 100 frames the peak can fall by no more than 100 / 240000, about 0.0004, which
    // keeps the gain within the tolerance.
    for (size_t i = 0; i < 200; ++i) EXPECT_NEAR(out[i], in[i], 1e-3) << i;
    Set(0, 0.0f);
    // Three stereo frames, each with one gain for both channels. The first has peak 0.5 and gain
    // 2; the second, at 0.05, is held to the floor; the last has peak 0.2 and gain 5.
    std::vector<float> stepped = Run({0.5f, 0.25f, 0.05f, 0.0f, 0.2f, 0.0f}, 2);
    EXPECT_FLOAT_EQ(stepped[0], 1.0f);   // peak 0.5 at once
    EXPECT_FLOAT_EQ(stepped[1], 0.5f);
    EXPECT_FLOAT_EQ(stepped[2], 0.5f);   // floor 0.1: gain 10
    EXPECT_FLOAT_EQ(stepped[4], 1.0f);
}

TEST_F(Normalize, SilenceWithNoFloorGetsTheMaximum) {
    Set(1, 0.0f);
    Set(0, 0.0f);
    // A silent run takes the peak to 0, where 1 / peak is not finite. The next run must still give
    // a plain 0 for a 0 input.
    Run(std::vector<float>(4, 0.0f), 1);
    std::vector<float> out = Run({0.0f, 1e-9f}, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 20 * 1e-9f);  // 1 / 1e-9 is held to the maximum 20
}

TEST_F(Normalize, MaskedChannelsPassAndBuffersHold) {
    fake_.speakerMask = 0x2;
    std::vector<float> in(2 * 100, 0.01f);
    std::vector<float> out = Run(in, 2);
    for (int f = 0; f < 100; ++f) {
        EXPECT_EQ(out[2 * f], 0.01f);
        // After 100 frames the gain is only about 1.0004, so the test asks for any rise at all.
        EXPECT_GT(out[2 * f + 1], 0.01f);
    }
    fake_.speakerMask = 0xFFFF;
    // 18 channels are more than the 16 bits set in the mask.
    for (int c : {1, 16, 18}) ReadGuarded(desc_, state(), c, 1000);
}

TEST_F(Distortion, DescriptionAndParameter) {
    EXPECT_STREQ(desc_->name, "Tonal Distortion");
    EXPECT_EQ(desc_->typeId, 8);
    EXPECT_EQ(desc_->numParameters, 1);
    std::string text;
    EXPECT_FLOAT_EQ(Get(0, &text), 0.5f);
    EXPECT_EQ(text, "0.50");
    Set(3, 0.25f);  // any index is the level
    EXPECT_FLOAT_EQ(Get(7, &text), 0.25f);
    EXPECT_EQ(text, "0.25");
    Set(0, 2.0f);
    EXPECT_FLOAT_EQ(Get(0), 1.0f);
}

// y = (1 + k) x / (1 + k |x|) with k = 2 level / (1 - level).
TEST_F(Distortion, ShapesByTheLevel) {
    // The default path goes first, because nothing here switches a state back from scalar.
    for (bool scalar : {false, true}) {
        if (scalar) DspDistortionForceScalar(state());
        const double tolerance = scalar ? 1e-6 : 1e-3;
        Set(0, 0.5f);
        std::vector<float> out = Run({1.0f, 0.5f, -0.5f, 0.0f}, 1);
        EXPECT_NEAR(out[0], 1.0, tolerance);
        // Level 0.5 gives k = 2, so an input of 0.5 becomes 3 x 0.5 / (1 + 1) = 0.75.
        EXPECT_NEAR(out[1], 0.75, tolerance);
        EXPECT_NEAR(out[2], -0.75, tolerance);
        EXPECT_EQ(out[3], 0.0f);
        Set(0, 1.0f);
        // At level 1 the formula would divide by zero. This finite k belongs to a level of about
        // 0.9999.
        const double k = 19994.681640625;
        EXPECT_NEAR(Run({0.001f}, 1)[0], (1 + k) * 0.001 / (1 + k * 0.001), tolerance);
        EXPECT_NEAR(Run({0.001f}, 1)[0], 0.952, 1e-3);
        // Level 0 gives k = 0, which leaves the signal unchanged.
        Set(0, 0.0f);
        std::vector<float> same = Run({0.3f, -0.9f, 0.01f}, 1);
        EXPECT_NEAR(same[1], -0.9, tolerance);
    }
}

TEST_F(Distortion, InactiveChannelIsCopiedOverEveryFrame) {
    for (bool scalar : {false, true}) {
        if (scalar) DspDistortionForceScalar(state());
        fake_.speakerMask = 0x1;
        // 1027 frames are not a multiple of four, so frames remain after the last full group.
        std::vector<float> in(2 * 1027);
        for (size_t i = 0; i < in.size(); ++i) in[i] = float(sin(double(i) * 0.37)) * 0.8f;
        std::vector<float> out = Run(in, 2);
        for (int f = 0; f < 1027; ++f) {
            ASSERT_EQ(out[2 * f + 1], in[2 * f + 1]) << f;
            double x = in[2 * f];
            // The level is still the default 0.5, so k is 2 in the formula.
            ASSERT_NEAR(out[2 * f], 3 * x / (1 + 2 * fabs(x)), 1e-3) << f;
        }
        fake_.speakerMask = 0xFFFF;
        for (int c : {1, 16, 18}) ReadGuarded(desc_, state(), c, 1027);
    }
}
