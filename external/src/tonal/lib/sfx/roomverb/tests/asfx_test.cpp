#include <gtest/gtest.h>

#include <vector>

#include "external/src/tonal/lib/sfx/roomverb/aSfxDsp.h"

namespace {

// An engine with every ramp settled on fixed values: no input filter, no
// early part, lines that pass their content on at full gain.
class Engine : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine_.build(48000), 0);
        ASSERT_EQ(engine_.setMonoLength(64), 0);
        Hold(engine_.inputCoefficient, 1.0f);
        Hold(engine_.tanTheta, 0.0f);
        Hold(engine_.cosTheta3, 1.0f);
        Hold(engine_.reverbGain, 0.0f);
        Hold(engine_.reflectionsGain, 0.0f);
        for (ASfxLine& line : engine_.lines) {
            Hold(line.gain, 1.0f);
            Hold(line.lowpass, 1.0f);
        }
    }
    void TearDown() override { engine_.release(); }

    static void Hold(ASfxRamp& ramp, float value) { ramp.target = ramp.current = ramp.previous = ramp.last = value; }

    // What a line's read or output tap takes in the first frame of a block.
    static float& FirstRead(ASfxLine& line, int32_t delay) {
        return line.ring.buffer[(line.ring.write - 2u + uint32_t(delay)) & line.ring.mask];
    }

    ASfxDsp engine_ = {};
};

}  // namespace

TEST_F(Engine, BuildSizesEveryRingToAPowerOfTwo) {
    // trunc(48000 x 0.061) + 1 = 2929 -> 4096; all-pass 1: 284 -> 512; seven-tap: 3878 -> 4096.
    EXPECT_EQ(engine_.lines[0].ring.length, 4096u);
    EXPECT_EQ(engine_.lines[7].ring.length, 32768u);
    EXPECT_EQ(engine_.allpass[0].length, 512u);
    EXPECT_EQ(engine_.early.length, 4096u);
    EXPECT_EQ(engine_.lines[0].delay, 2928);
    EXPECT_EQ(engine_.lines[0].outputTap, 72);
}

TEST_F(Engine, WithoutDiffusionEachLineTakesTheNextOnesValue) {
    for (int i = 0; i < ASFX_LINES; ++i)
        FirstRead(engine_.lines[i], engine_.lines[i].delay) = float(i + 1);
    float in = 0.0f, out = 0.0f;
    engine_.process(&in, &out, 1, 1, 0.0f, 0xFFFF);
    for (int k = 0; k < ASFX_LINES; ++k) {
        const ASfxLine& line = engine_.lines[k];
        EXPECT_EQ(line.ring.buffer[line.ring.write], float((k + 1) % ASFX_LINES + 1)) << k;
    }
}

// Channel c of n takes the early values and line taps c, c + n, ...; with
// more than eight channels there is no wet signal at all.
TEST_F(Engine, ChannelsShareTheEightLinesInTurn) {
    struct Case {
        int channels;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {1, {360.0f}},
        {2, {160.0f, 200.0f}},
        {8, {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f}},
        {9, std::vector<float>(9, 0.0f)},
    };
    for (const Case& c : cases) {
        for (ASfxLine& line : engine_.lines)
            line.ring.clear();
        for (int i = 0; i < ASFX_LINES; ++i)
            FirstRead(engine_.lines[i], engine_.lines[i].outputTap) = 10.0f * float(i + 1);
        std::vector<float> in(size_t(c.channels), 0.0f), out(size_t(c.channels));
        engine_.process(in.data(), out.data(), c.channels, 1, 0.0f, 0xFFFF);
        for (int k = 0; k < c.channels; ++k)
            EXPECT_NEAR(out[size_t(k)], c.expected[size_t(k)], 1e-6) << c.channels << " " << k;
        // Every ring moved on by one frame.
        for (ASfxLine& line : engine_.lines)
            line.ring.write = (line.ring.write + 1u) & line.ring.mask;
    }
}

TEST_F(Engine, ChannelsOutsideTheMaskKeepTheirInput) {
    for (int i = 0; i < ASFX_LINES; ++i)
        FirstRead(engine_.lines[i], engine_.lines[i].outputTap) = 1.0f;
    const float in[2] = {0.5f, 0.25f};
    float out[2];
    engine_.process(in, out, 2, 1, 1.0f, 0x1);
    EXPECT_NEAR(out[0], 0.5f + 4.0f, 1e-6);
    EXPECT_NEAR(out[1], 0.25f, 1e-12);
}

// A moved reflections delay reads the old position at the first frame and
// the new one at the last: the taps fade across the block.
TEST_F(Engine, AMovedDelayCrossfadesAcrossTheBlock) {
    Hold(engine_.reflectionsGain, 1.0f);
    engine_.preDelay.clear();
    const uint32_t n = 8;
    std::vector<float> in(n, 0.0f), out(n);
    engine_.process(in.data(), out.data(), 1, n, 0.0f, 0xFFFF);  // settles the taps
    // Old delay: a pre-delay full of 1; new delay: a region full of 3.
    engine_.setReflectionsDelay(0.01f);  // 480 samples
    const ASfxTap& tap = engine_.taps[0];
    ASSERT_NE(tap.delay, tap.previousDelay);
    for (uint32_t i = 0; i < engine_.preDelay.length; ++i)
        engine_.preDelay.buffer[i] = 1.0f;
    for (int32_t d = tap.delay - 20; d < tap.delay + 20; ++d)
        engine_.preDelay.buffer[(engine_.preDelay.write + uint32_t(d)) & engine_.preDelay.mask] = 3.0f;
    engine_.process(in.data(), out.data(), 1, n, 0.0f, 0xFFFF);
    EXPECT_EQ(engine_.taps[0].crossfade, 1);
    // While their delayed halves are still silent the two all-passes scale
    // the reflections by 0.63 x 0.63; the seven-tap line keeps the result,
    // frame j of the block n - 1 - j places above its write index.
    const uint32_t w = engine_.early.write, mask = engine_.early.mask;
    for (uint32_t j = 0; j < n; ++j) {
        const float tapValue = (float(j) * 3.0f + float(n - j) * 1.0f) / float(n);
        EXPECT_NEAR(engine_.early.buffer[(w + (n - 1 - j)) & mask], 0.63f * 0.63f * tapValue, 1e-5) << j;
    }
}
