/*
 * Plays a known 16-bit sample through a wavetable unit and compares what comes out with the frames
 * that went in. SetUp fills the sample, creates the unit inside the fixture and arms it with
 * voice_ and the sample; tests then change the loop, position or frequency and take blocks with
 * Read. The later tests check when mixInto resamples straight into a reader's mix and when it
 * declines. TearDown releases the unit before the sample it plays.
 */
#include <gtest/gtest.h>

#include <vector>

#include "external/src/tonal/src/tests/sound_fixture.h"
#include "external/src/tonal/src/tonal_channel_software.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_dsp_wavetable.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_sample_software.h"

namespace soundtest {
namespace {

// A wavetable unit over a 16-bit mono sample whose frame i holds i + 1,
// read straight, a block at a time.
class WaveTable : public SoundSystem {
protected:
    void SetUp() override {
        SoundSystem::SetUp();
        CodecWaveFormat wave = {};
        wave.format = SOUND_FORMAT_PCM16;
        wave.channels = 1;
        wave.frequency = 48000;
        wave.lengthPcm = kFrames;
        Sample* made = nullptr;
        ASSERT_EQ(SampleSoftware::Create(system_, MODE_LOOP_OFF | MODE_2D | MODE_SOFTWARE, &wave, &made), RESULT_OK);
        sample_ = static_cast<SampleSoftware*>(made);
        sample_->loopLength = kFrames;
        sample_->attach();
        auto* pcm = reinterpret_cast<int16_t*>(sample_->data);
        // Values start at 1, so a 0 in the output is silence and not a frame of the sample.
        for (uint32_t i = 0; i < kFrames; ++i)
            pcm[i] = int16_t(i + 1);
        DspDescription d = DspWaveTableDescription(1, 5);
        // The unit is a member, so its address goes in for DspCreate to use. TearDown releases it
        // with false, unlike the units that come from Make.
        DSPI* unit = &unit_;
        ASSERT_EQ(DspCreate(system_, &d, &unit), RESULT_OK);
        voice_.mode = MODE_LOOP_OFF;
        voice_.loopCount = -1;
        // arm gets a pointer to voice_, so loop fields that a test sets later still take effect.
        unit_.arm(&voice_, sample_);
        unit_.setFrequency(48000.0f);
    }
    void TearDown() override {
        unit_.release(false);
        EXPECT_EQ(TonalSoundRelease(sample_), RESULT_OK);
        SoundSystem::TearDown();
    }

    // The next `frames` values as the sample's integers.
    std::vector<int32_t> Read(uint32_t frames) {
        // `frames` is handed over by address, so the loop below runs to whatever read leaves in
        // it. The values are taken through `out`, which need not point at `buffer`.
        std::vector<float> buffer(frames);
        float* out = nullptr;
        int32_t channels = 0;
        EXPECT_EQ(unit_.read(buffer.data(), &out, &frames, 1, &channels, 2), RESULT_OK);
        EXPECT_EQ(channels, 1);
        std::vector<int32_t> values;
        // The cast cuts off, so half a step away from zero is added first to round to the nearest
        // integer: 49.9 becomes 50.4 and then 50.
        for (uint32_t i = 0; i < frames; ++i)
            values.push_back(int32_t(out[i] * 32768.0f + (out[i] < 0 ? -0.5f : 0.5f)));
        return values;
    }

    static constexpr uint32_t kFrames = 100;
    SampleSoftware* sample_ = nullptr;
    DSPWaveTable unit_;
    ChannelReal voice_;
};

TEST_F(WaveTable, AOneShotEndsWithItsLastFrameThenSilence) {
    std::vector<int32_t> got = Read(128);
    for (uint32_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(got[i], int32_t(i + 1)) << i;
    for (uint32_t i = kFrames; i < 128; ++i)
        ASSERT_EQ(got[i], 0) << i;
    EXPECT_TRUE(unit_.flags & DSP_FLAG_FINISHED);
}

TEST_F(WaveTable, ALoopCountOfTwoPlaysTheRegionThreeTimes) {
    voice_.mode = MODE_LOOP_NORMAL;
    voice_.loopStart = 10;
    voice_.loopLength = 20;  // frames 10..29
    voice_.loopCount = 2;
    // Frames 0 to 29 give 30 values, two more passes 40 and the rest of the sample 70. That makes
    // 140, and the last 20 of the 160 are silence.
    std::vector<int32_t> got = Read(160);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 30; ++i)
        expected.push_back(i + 1);
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 10; i < 30; ++i)
            expected.push_back(i + 1);
    for (int32_t i = 30; i < int32_t(kFrames); ++i)
        expected.push_back(i + 1);
    expected.resize(160, 0);
    EXPECT_EQ(got, expected);
    // The unit counts the loops down in the voice itself.
    EXPECT_EQ(voice_.loopCount, 0);
}

TEST_F(WaveTable, APingPongLoopTurnsAtBothEndsForEver) {
    voice_.mode = MODE_LOOP_BIDI;
    voice_.loopStart = 10;
    voice_.loopLength = 10;  // frames 10..19
    voice_.loopCount = -1;
    std::vector<int32_t> got = Read(60);
    EXPECT_EQ(got[19], 20);
    EXPECT_EQ(got[20], 21);  // the step that lands on the loop end
    EXPECT_LT(got[25], got[22]);
    EXPECT_FALSE(unit_.flags & DSP_FLAG_FINISHED);
    // Frame 9 holds 10 and frame 20 holds 21, so the bounds allow one frame beyond each end of the
    // region.
    for (int32_t value : Read(1024))
        ASSERT_TRUE(value >= 10 && value <= 21) << value;
}

TEST_F(WaveTable, ANegativeFrequencyPlaysBackwardsToTheStart) {
    ASSERT_EQ(unit_.seek(50), RESULT_OK);
    unit_.setFrequency(-48000.0f);
    std::vector<int32_t> got = Read(64);
    // Frame 50 holds 51, so the values run from 51 down to 2. The voice ends on reaching frame 0,
    // whose 1 is not heard.
    for (int32_t i = 0; i < 50; ++i)
        ASSERT_EQ(got[size_t(i)], 51 - i) << i;
    for (size_t i = 50; i < 64; ++i)
        ASSERT_EQ(got[i], 0) << i;
    EXPECT_TRUE(unit_.flags & DSP_FLAG_FINISHED);
}

TEST_F(WaveTable, ASeekPastTheEndStopsAtTheLength) {
    ASSERT_EQ(unit_.seek(5000), RESULT_OK);
    // The position is 32.32 fixed point with the frame in the upper half; 5000 is cut to 100.
    EXPECT_EQ(unit_.position, uint64_t(kFrames) << 32);
    unit_.sample = nullptr;
    EXPECT_EQ(unit_.seek(5), RESULT_INVALID_PARAM);
    // Put back before TearDown releases the unit.
    unit_.sample = sample_;
}

// A voice under a unit that passes it on, read by a stereo mix through steady
// levels, resamples straight into the mix: the mix comes out as the
// resampler's block mixed through the levels, block after block.
TEST_F(WaveTable, AVoiceWithSteadyLevelsResamplesStraightIntoItsReadersMix) {
    if (!PcmHasSse())
        GTEST_SKIP() << "no SSE";
    DSPI* mix = Make(dsptest::Description("Mix", 2, nullptr));
    DSPI* head = Make(dsptest::Description("Head", 0, nullptr));
    DSPConnection* levels = nullptr;
    Link(mix, head, &levels);
    Link(head, &unit_);
    Root(mix);
    unit_.flags |= DSP_FLAG_ACTIVE;
    unit_.setFrequency(44100.0f);
    const float pan[2] = {0.75f, -0.5f};
    ASSERT_EQ(levels->setLevels(pan, 1), RESULT_OK);
    float ramp[2 * DSP_RAMP_SAMPLES] = {}, silence[DSP_RAMP_SAMPLES] = {};
    // Silence goes in and the output is thrown away: only the connection's state matters, and the
    // voice does not move.
    levels->mix(ramp, silence, 2, 1, DSP_RAMP_SAMPLES);  // the ramp runs out first

    constexpr uint32_t FRAMES = 24;
    // The unit's 32.32 step is split into its fraction and its whole frames for the resampler.
    const ResampleStep step = {uint32_t(unit_.step), uint32_t(unit_.step >> 32)};
    ResamplePosition at = {0, 0};
    // At 44100 against 48000 each output frame takes 0.91875 sample frames, so three blocks of 24
    // use about 66 of the 100 and stay clear of the end. `at` carries over from block to block, as
    // the unit's own position does.
    for (int b = 0; b < 3; ++b) {
        std::vector<float> block(FRAMES), expected(2 * FRAMES, 0.0f), buffer(2 * FRAMES);
        ResampleLinear(block.data(), FRAMES, sample_->data, SOUND_FORMAT_PCM16, &at, &step, 1);
        MixMonoToStereoSse(block.data(), expected.data(), FRAMES, pan[0], pan[1]);
        int32_t channels = 0;
        const float* out = Pull(mix, buffer.data(), FRAMES, 2, &channels);
        ASSERT_EQ(channels, 2);
        // Compared exactly, so the direct path has to give the same floats as the two passes,
        // without a tolerance.
        EXPECT_EQ(std::vector<float>(out, out + 2 * FRAMES), expected) << "block " << b;
        EXPECT_EQ(unit_.position, uint64_t(at.hi) << 32 | at.lo) << "block " << b;
    }
    EXPECT_EQ(head->release(true), RESULT_OK);
    EXPECT_EQ(mix->release(true), RESULT_OK);
}

// Where the mix would not hold what a read and the connection's mix make, the
// voice leaves it to them and touches nothing: a block that reaches the
// sample's end, levels that ramp, a wider mix, a backwards voice, a block
// already read.
TEST_F(WaveTable, AVoiceLeavesTheMixToTheTwoPassesWhereItWouldDiffer) {
    if (!PcmHasSse())
        GTEST_SKIP() << "no SSE";
    DSPConnection* levels = nullptr;
    ASSERT_EQ(system_->connectionPool.take(&levels, true), RESULT_OK);
    levels->reset();
    const float pan[2] = {0.75f, -0.5f};
    levels->setLevels(pan, 1);
    float ramp[2 * DSP_RAMP_SAMPLES] = {}, silence[DSP_RAMP_SAMPLES] = {};
    levels->mix(ramp, silence, 2, 1, DSP_RAMP_SAMPLES);
    unit_.setFrequency(44100.0f);
    // Large enough for 128 stereo frames; the six-channel case needs only 6 * 16 floats.
    alignas(16) float target[2 * 128];
    // The voice takes the mix here, so each refusal below comes from what its case changes. This
    // also moves the position on by about 29 frames, and the 128 frames of the first case would
    // need about 118 more.
    ASSERT_TRUE(unit_.mixInto(target, levels, 2, 32, true)) << "the steady case itself";

    struct Case {
        const char* what;
        uint32_t frames;
        int32_t channels;
        void (*arrange)(DSPWaveTable&, DSPConnection&);
    };
    const Case cases[] = {
        {"reaches the end", 128, 2, [](DSPWaveTable&, DSPConnection&) {}},
        {"ramps", 16, 2, [](DSPWaveTable&, DSPConnection& c) { c.setMix(0.5f); }},
        {"six outputs", 16, 6, [](DSPWaveTable&, DSPConnection&) {}},
        {"backwards", 16, 2, [](DSPWaveTable& u, DSPConnection&) { u.direction = 1; }},
        {"already read", 16, 2, [](DSPWaveTable& u, DSPConnection&) { u.flags |= DSP_FLAG_READ; }},
    };
    for (const Case& c : cases) {
        DSPConnection* copy = nullptr;
        ASSERT_EQ(system_->connectionPool.take(&copy, true), RESULT_OK);
        // A case may set a ramp going, so it works on a copy and `levels` stays steady for the
        // next.
        copy->copyFrom(*levels);
        const uint64_t position = unit_.position;
        const uint32_t flags = unit_.flags;
        c.arrange(unit_, *copy);
        // Fills the target with a known value, so that anything written before a refusal shows.
        for (float& v : target)
            v = 0.25f;
        EXPECT_FALSE(unit_.mixInto(target, copy, c.channels, c.frames, true)) << c.what;
        for (float v : target)
            ASSERT_EQ(v, 0.25f) << c.what;
        EXPECT_EQ(unit_.position, position) << c.what;
        // The cases share the unit, so what a case may have changed in it is undone.
        unit_.direction = 0;
        unit_.flags = flags;
        EXPECT_EQ(system_->connectionPool.giveBack(copy, true), RESULT_OK);
    }
    EXPECT_EQ(system_->connectionPool.giveBack(levels, true), RESULT_OK);
}

// A resampler unit over a steady voice resamples its ring: the unit that
// passes it on never hands the mix to the voice below it.
TEST_F(WaveTable, AResamplerUnitOverAVoiceMixesNothingStraight) {
    DspDescription d = dsptest::Description("Resampler", 0, nullptr);
    d.category = DSP_CATEGORY_RESAMPLER;
    DSPI* resampler = Make(d);
    ASSERT_NE(resampler, nullptr);
    DSPI* head = Make(dsptest::Description("Head", 0, nullptr));
    DSPI* mix = Make(dsptest::Description("Mix", 2, nullptr));
    Link(mix, head);
    Link(head, resampler);
    Link(resampler, &unit_);
    unit_.flags |= DSP_FLAG_ACTIVE;
    unit_.setFrequency(44100.0f);
    DSPConnection* levels = nullptr;
    ASSERT_EQ(system_->connectionPool.take(&levels, true), RESULT_OK);
    levels->reset();
    const float pan[2] = {0.75f, -0.5f};
    levels->setLevels(pan, 1);
    float ramp[2 * DSP_RAMP_SAMPLES] = {}, silence[DSP_RAMP_SAMPLES] = {};
    levels->mix(ramp, silence, 2, 1, DSP_RAMP_SAMPLES);
    alignas(16) float target[2 * 32] = {};
    // Shows that the voice and levels are steady, so the refusal through `head` is down to the
    // resampler between them.
    EXPECT_TRUE(unit_.mixInto(target, levels, 2, 32, true)) << "the voice alone would";
    EXPECT_FALSE(head->mixInto(target, levels, 2, 32, true));
    EXPECT_EQ(system_->connectionPool.giveBack(levels, true), RESULT_OK);
    // Released from the reader down to its input; unit_ is left to TearDown.
    EXPECT_EQ(mix->release(true), RESULT_OK);
    EXPECT_EQ(head->release(true), RESULT_OK);
    EXPECT_EQ(resampler->release(true), RESULT_OK);
}

}  // namespace
}  // namespace soundtest
