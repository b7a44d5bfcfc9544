/*
 * Checks two echo effects on plain buffers: parameter limits and text, echo positions and levels,
 * channel handling, and recovery from a failed allocation. Each fixture class creates its effect
 * after the base SetUp has installed the host; tests then write parameters with Set and push
 * samples with Run. The delay line lives on between Run calls, so the order of writes and runs
 * inside a test matters. The last test needs no effect state and walks the table of descriptions.
 */
#include <cmath>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"
#include "external/src/tonal/src/tonal_memory.h"

using namespace tonal;

namespace {

class Echo : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspEchoGetDescription());
    }
};

class ItEcho : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        Create(DspItEchoGetDescription());
    }
};

}  // namespace

TEST_F(Echo, DescriptionAndParameters) {
    EXPECT_STREQ(desc_->name, "Tonal Echo");
    EXPECT_EQ(desc_->typeId, 6);
    EXPECT_EQ(desc_->numParameters, 5);
    // Out-of-range writes are clamped, not refused: 6000 reads back as 5000, NAN falls to the low
    // end, and parameter 2 drops its fraction, so 2.7 becomes 2.
    struct Case { int index; float value; float back; const char* text; } cases[] = {
        {0, 500.0f, 500.0f, "500.00"}, {0, 0.0f, 1.0f, "1.00"}, {0, 6000.0f, 5000.0f, "5000.00"},
        {1, 0.5f, 0.5f, "50.0"},       {1, NAN, 0.0f, "0.0"},   {2, 2.7f, 2.0f, "2"},
        {2, 17.0f, 16.0f, "16"},       {2, 0.0f, 0.0f, "0"},    {3, 0.25f, 0.25f, "25.0"},
        {4, 3.0f, 1.0f, "100.0"},
    };
    for (const Case& c : cases) {
        Set(c.index, c.value);
        std::string text;
        EXPECT_FLOAT_EQ(Get(c.index, &text), c.back) << c.index << " " << c.value;
        EXPECT_EQ(text, c.text);
    }
    // Parameter 1 holds 0 since the NAN case, so a failing write that still stored 0.2 would show
    // in the read below.
    fake_.formatResult = RESULT_OUTPUT_INIT;
    EXPECT_EQ(desc_->setParameter(state(), 1, 0.2f), RESULT_OUTPUT_INIT);
    fake_.formatResult = RESULT_OK;
    EXPECT_FLOAT_EQ(Get(1), 0.0f);  // nothing changed
}

// 500 ms is 24000 frames at 48000 Hz and 22050 at 44100; decay 1 repeats at full level.
TEST_F(Echo, ImpulseRepeatsEveryDelay) {
    for (int32_t rate : {48000, 44100}) {
        fake_.rate = rate;
        Set(0, 500.0f);
        Set(1, 1.0f);
        // On the second pass the delay is already 500, so it has to move away and back to count as
        // a change.
        Set(0, 500.0f + 1.0f);
        Set(0, 500.0f);  // a delay change rebuilds the line for the new rate
        const int L = rate / 2;
        std::vector<float> out = Run(Impulse(size_t(3 * L + 10), 2, 0.5f), 2);
        // The line holds 16-bit steps cut toward zero: 0.5 becomes 16383 and reads back as
        // 0.499985, so comparing with 0.5 itself would miss the 1e-6 tolerance.
        const float echo = float(int(0.5f * 32767.0f)) / 32767.0f;
        EXPECT_EQ(out[0], 0.5f);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NEAR(out[2 * k * L], echo, 1e-6) << rate << " " << k;
            EXPECT_NEAR(out[2 * k * L + 1], echo, 1e-6);
            // Left samples of the frames just before and after the echo, so a delay one frame off
            // fails.
            EXPECT_EQ(out[2 * k * L - 2], 0.0f);
            EXPECT_EQ(out[2 * k * L + 2], 0.0f);
        }
    }
}

TEST_F(Echo, LoudSignalIsClippedInTheLine) {
    Set(0, 1.0f);  // 48 frames
    std::vector<float> out = Run(Impulse(60, 1, 3.0f), 1);
    EXPECT_FLOAT_EQ(out[48], 1.0f);
    // Echoes of the first run recur every 48 frames and reach index 36 of this run, clear of the
    // index checked.
    std::vector<float> low = Run(Impulse(60, 1, -3.0f), 1);
    EXPECT_FLOAT_EQ(low[48], -32768.0f / 32767.0f);
}

TEST_F(Echo, WetChangeKeepsTheRingAndWiderReadsPassThrough) {
    Set(0, 1.0f);
    Run(Impulse(40, 2, 0.5f), 2);
    Set(4, 0.5f);
    std::vector<float> out = Run(std::vector<float>(2 * 20, 0.0f), 2);
    // The impulse went in 40 frames before this run, so its 48-frame echo falls at frame 8, at
    // level 0.5 times wet 0.5.
    EXPECT_NEAR(out[2 * 8], 0.25f, 1e-4);
    std::vector<float> wide = Impulse(48, 6, 0.5f);
    EXPECT_EQ(Run(wide, 6), wide);  // the line was built for two channels
    for (int c : {1, 2}) ReadGuarded(desc_, state(), c, 3000);
    Set(2, 16.0f);
    for (int c : {1, 16}) ReadGuarded(desc_, state(), c, 3000);
}

TEST_F(ItEcho, DescriptionAndParameters) {
    EXPECT_STREQ(desc_->name, "Tonal IT Echo");
    EXPECT_EQ(desc_->typeId, 16);
    struct Case { int index; float value; float back; const char* text; } cases[] = {
        {0, 50.0f, 50.0f, "50.0"},      {0, 150.0f, 100.0f, "100.0"}, {1, -3.0f, 0.0f, "0.0"},
        {2, 0.5f, 1.0f, "1.00"},        {3, 2500.0f, 2000.0f, "2000.00"},
        {4, 1.0f, 1.0f, "on"},          {4, 0.4f, 0.0f, "off"},
    };
    for (const Case& c : cases) {
        Set(c.index, c.value);
        std::string text;
        EXPECT_FLOAT_EQ(Get(c.index, &text), c.back) << c.index << " " << c.value;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(ItEcho, SidesEchoAtTheirOwnDelays) {
    fake_.rate = 44100;
    // The rate changed after Create, so the delay is moved away and back to have its length worked
    // out at 44100.
    Set(2, 500.0f + 1.0f);
    Set(2, 500.0f);  // 22050 frames
    Set(3, 10.0f);   // 441 frames
    Set(0, 100.0f);
    Set(1, 50.0f);
    std::vector<float> out = Run(Impulse(44200, 2, 1.0f), 2);
    EXPECT_EQ(out[0], 0.0f);  // all wet
    EXPECT_EQ(out[2 * 22050], 1.0f);
    EXPECT_EQ(out[2 * 44100], 0.5f);
    // Odd indexes are the right side. Feedback of 50 halves its echo every 441 frames, and 1, 0.5
    // and 0.25 are exact in a float, so equality holds.
    EXPECT_EQ(out[2 * 441 + 1], 1.0f);
    EXPECT_EQ(out[2 * 882 + 1], 0.5f);
    EXPECT_EQ(out[2 * 1323 + 1], 0.25f);
    EXPECT_EQ(out[2 * 22049], 0.0f);
}

TEST_F(ItEcho, MixEndsAndPanDelayChangeNothingElse) {
    Set(0, 0.0f);
    std::vector<float> in(2 * 100);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(i % 7) * 0.1f;
    EXPECT_EQ(Run(in, 2), in);
    Set(4, 1.0f);
    Set(0, 50.0f);
    // The exact values below also need this write to leave no samples of the first run in the
    // line.
    Set(2, 1.0f);  // 48 frames
    std::vector<float> out = Run(Impulse(100, 1, 1.0f), 1);  // mono: the left delay
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[48], 0.5f);
    // Wet share 0.5 times the default feedback, which halves each repeat.
    EXPECT_EQ(out[96], 0.25f);
}

TEST_F(ItEcho, SixChannelsEchoOnTheFirstTwo) {
    Set(2, 1.0f);
    Set(3, 1.0f);
    std::vector<float> in = Impulse(60, 6, 1.0f);
    std::vector<float> out = Run(in, 6);
    for (int c = 2; c < 6; ++c) EXPECT_EQ(out[c], 1.0f);
    // The mix is left at its default here, which gives half of the impulse as echo; the other
    // channels keep their full dry level.
    for (int c = 0; c < 2; ++c) EXPECT_EQ(out[48 * 6 + c], 0.5f);
    for (int c = 2; c < 6; ++c) EXPECT_EQ(out[48 * 6 + c], 0.0f);
    for (int c : {1, 2, 16}) ReadGuarded(desc_, state(), c, 30000);
}

namespace {

// Fails every request. Passing three nulls to TonalMemSetRoutines afterwards brings working
// allocation back.
void* NoMemory(uint32_t, uint32_t) { return nullptr; }

}  // namespace

TEST_F(Echo, NoMemoryCopiesUntilALaterWriteSucceeds) {
    TonalMemSetRoutines(NoMemory, nullptr, nullptr);
    TonalResult result = desc_->setParameter(state(), 0, 2.0f);
    TonalMemSetRoutines(nullptr, nullptr, nullptr);
    EXPECT_EQ(result, RESULT_MEMORY);
    EXPECT_EQ(fake_.lockDepth, 0);
    std::vector<float> in = Impulse(200, 2, 0.5f);
    EXPECT_EQ(Run(in, 2), in);
    Set(1, 0.5f);  // any write rebuilds the missing line
    // The failed write still stored its 2 ms, so the rebuilt line echoes at 96 frames although
    // only parameter 1 was written since.
    EXPECT_NEAR(Run(in, 2)[2 * 96], 0.5f, 1e-4);
}

TEST_F(ItEcho, NoMemoryLeavesTheSideDryUntilRetried) {
    TonalMemSetRoutines(NoMemory, nullptr, nullptr);
    TonalResult result = desc_->setParameter(state(), 3, 2.0f);
    TonalMemSetRoutines(nullptr, nullptr, nullptr);
    EXPECT_EQ(result, RESULT_MEMORY);
    EXPECT_EQ(fake_.lockDepth, 0);
    Set(2, 2.0f);  // 96 frames on the left; the right line is made again too
    Set(0, 100.0f);
    std::vector<float> out = Run(Impulse(200, 2, 1.0f), 2);
    EXPECT_EQ(out[2 * 96], 1.0f);
    EXPECT_EQ(out[2 * 96 + 1], 1.0f);
}

TEST(Effects, EachHasItsNameAndTypeId) {
    struct Expected { const char* name; int32_t typeId; } expected[] = {
        {"Tonal Lowpass", 3},     {"Tonal IT Lowpass", 4},  {"Tonal Lowpass Simple", 19}, {"Tonal Highpass", 5},
        {"Tonal Echo", 6},        {"Tonal Flange", 7},      {"Tonal Distortion", 8},      {"Tonal Normalize", 9},
        {"Tonal ParamEQ", 10},    {"Tonal Pitch Shifter", 11}, {"Tonal Chorus", 12},      {"Tonal Reverb", 13},
        {"Tonal IT Echo", 16},    {"Tonal Compressor", 17},
    };
    const DspGetDescription* list = DspEffectDescriptions();
    size_t i = 0;
    for (; list[i]; ++i) {
        // Keeps expected from being indexed past its end if the table is longer; the count after
        // the loop catches a shorter one.
        ASSERT_LT(i, std::size(expected));
        const DspDescription* d = list[i]();
        EXPECT_STREQ(d->name, expected[i].name);
        EXPECT_EQ(d->typeId, expected[i].typeId);
        EXPECT_EQ(d->version, 0x10100u);
        EXPECT_EQ(d->channels, 0);
        EXPECT_EQ(d->category, 0);
        EXPECT_TRUE(d->create && d->read && d->setParameter && d->getParameter) << d->name;
        for (int p = 0; p < d->numParameters; ++p) {
            const DspParameterDesc& q = d->parameters[p];
            EXPECT_LE(q.minimum, q.defaultValue) << d->name << " " << q.name;
            EXPECT_GE(q.maximum, q.defaultValue) << d->name << " " << q.name;
            EXPECT_NE(q.description, nullptr);
        }
    }
    EXPECT_EQ(i, std::size(expected));
}
