/*
 * Runs the oscillator and the SFX reverb as units of a small mixing system, then the ReverbI layer
 * that drives such a unit from a property record. Typically Built creates an active unit, Root and
 * Link place it in the graph, Pull reads blocks from the root, and release ends it. Reverb
 * parameters land in the requested fields at once but are applied by the next read.
 * ReferenceReverb recomputes the effect in plain form for the chain test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "external/src/tonal/src/tests/dsp_fixture.h"
#include "external/src/tonal/src/tonal_dsp_oscillator.h"
#include "external/src/tonal/src/tonal_dsp_sfxreverb.h"
#include "external/src/tonal/src/tonal_reverbi.h"

using namespace dsptest;

namespace {

// The oscillator tests count on this rate: 11025 Hz is then exactly a quarter of a period per
// frame.
class At44100 : public DspSystem {
protected:
    void SetUp() override { ASSERT_EQ(Start(44100), RESULT_OK); }
};

using Oscillator = At44100;
using SfxReverb = DspSystem;
using Reverb = DspSystem;

// EXPECT is used since an ASSERT needs a function returning void; on failure the result is null.
// The caller releases the unit.
DSPI* Built(SystemI* system, int32_t type) {
    DSPI* unit = nullptr;
    EXPECT_EQ(system->createDspByType(type, &unit), RESULT_OK);
    if (unit)
        unit->flags |= DSP_FLAG_ACTIVE;
    return unit;
}

DSPSfxReverb* Sfx(DSPI* unit) {
    return DspEffect<DSPSfxReverb>(&unit->state);
}

}  // namespace

TEST_F(Oscillator, SineStartsAtZeroAndSteps220Hz) {
    DSPI* osc = Built(system_, DSP_TYPE_OSCILLATOR);
    Root(osc);
    std::vector<float> buffer(100);
    int32_t channels;
    const float* out = Pull(osc, buffer.data(), 100, 1, &channels);
    EXPECT_EQ(channels, 1);
    // Frame 0 is checked for an exact 0 below, while these frames get a tolerance for float
    // rounding against the double sine.
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(out[i], std::sin(2.0 * 3.14159265358979323846 * 220.0 / 44100.0 * i), 1e-5) << i;
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(osc->release(true), RESULT_OK);
}

TEST_F(Oscillator, SquareTakesTwoPeriodsForOneCycle) {
    DSPI* osc = Built(system_, DSP_TYPE_OSCILLATOR);
    Root(osc);
    ASSERT_EQ(osc->setParameter(0, 1.0f), RESULT_OK);
    ASSERT_EQ(osc->setParameter(1, 11025.0f), RESULT_OK);  // step 0.25
    std::vector<float> buffer(16);
    const float* out = Pull(osc, buffer.data(), 16, 1);
    // A step of 0.25 ends a phase period every 4 frames, and the sign changes once per period:
    // frames 0 to 3 give 1, frames 4 to 7 give -1, so a cycle takes 8 frames.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], (i / 4) % 2 ? -1.0f : 1.0f) << i;
    EXPECT_EQ(osc->release(true), RESULT_OK);
}

TEST_F(Oscillator, NoiseStaysInRangeAndTypesTruncate) {
    DSPI* osc = Built(system_, DSP_TYPE_OSCILLATOR);
    Root(osc);
    ASSERT_EQ(osc->setParameter(0, 5.0f), RESULT_OK);
    std::vector<float> buffer(1024);
    const float* out = Pull(osc, buffer.data(), 1024, 1);
    // The bounds are those of n / 16384 - 1 for n from 0 to 32767, so 1.0 itself is out of range.
    for (int i = 0; i < 1024; ++i) {
        ASSERT_GE(out[i], -1.0f);
        ASSERT_LE(out[i], 1.0f - 1.0f / 16384.0f);
    }
    ASSERT_EQ(osc->setParameter(0, 2.7f), RESULT_OK);
    float value;
    char text[32];
    ASSERT_EQ(osc->getParameter(0, &value, text, 32), RESULT_OK);
    EXPECT_EQ(value, 2.0f);
    EXPECT_STREQ(text, "saw up");
    ASSERT_EQ(osc->getParameter(1, &value, text, 32), RESULT_OK);
    EXPECT_STREQ(text, "220.00");
    EXPECT_EQ(osc->release(true), RESULT_OK);
}

TEST_F(SfxReverb, DefaultsLeaveTheDryInputAndRoundIntegerFields) {
    DSPI* unit = Built(system_, DSP_TYPE_SFXREVERB);
    DSPSfxReverb* r = Sfx(unit);
    // In the form ReferenceReverb uses, 10^((room + reflections) / 2000), the factor 1e-10 means a
    // sum of -20000 millibels; sqrt(0.125) is its other factor.
    EXPECT_FLOAT_EQ(r->engine.reflectionsGain.target, std::sqrt(0.125f) * 1e-10f);
    EXPECT_LE(r->engine.reverbGain.target, std::sqrt(0.125f) * 1e-5f);
    EXPECT_EQ(r->engine.monoLength, 1024u);
    EXPECT_EQ(r->engine.shelfEnable, 0.0f);

    ASSERT_EQ(unit->setParameter(SFX_ROOM, -2500.4f), RESULT_OK);
    EXPECT_EQ(r->requested.room, -2500);
    // The two values fix the rounding as halves away from zero: truncation, or adding 0.5 and
    // taking the floor, would give -2500 for both.
    ASSERT_EQ(unit->setParameter(SFX_ROOM, -2500.5f), RESULT_OK);
    EXPECT_EQ(r->requested.room, -2501);
    ASSERT_EQ(unit->setParameter(SFX_ROOM, 12.5f), RESULT_OK);  // clamped to 0 before it arrives
    EXPECT_EQ(r->requested.room, 0);
    EXPECT_EQ(unit->setParameter(15, 0.0f), RESULT_INVALID_PARAM);

    // Set values show after the next read has applied them.
    ASSERT_EQ(unit->setParameter(SFX_DECAY_TIME, 2.0f), RESULT_OK);
    float value;
    char text[32];
    ASSERT_EQ(unit->getParameter(SFX_DECAY_TIME, &value, text, 32), RESULT_OK);
    EXPECT_EQ(value, 1.0f);
    Root(unit);
    std::vector<float> buffer(2 * 64, 0.25f);
    Pull(unit, buffer.data(), 64, 2);
    ASSERT_EQ(unit->getParameter(SFX_DECAY_TIME, &value, text, 32), RESULT_OK);
    EXPECT_EQ(value, 2.0f);
    EXPECT_STREQ(text, "2.000000");
    ASSERT_EQ(unit->getParameter(SFX_ROOM, &value, text, 32), RESULT_OK);
    EXPECT_STREQ(text, "0");

    ASSERT_EQ(unit->setParameter(SFX_ROOM_LF, -100.0f), RESULT_OK);
    Pull(unit, buffer.data(), 64, 2);
    EXPECT_EQ(r->engine.shelfEnable, -1.0f);
    EXPECT_EQ(unit->release(true), RESULT_OK);
}

TEST_F(SfxReverb, ChannelsOutsideTheSpeakerMaskPassAndAMaskedBlockDropsTheTail) {
    const float one = 1.0f;
    DSPI* source = Make(Description("Source", 2, ConstantRead));
    source->userData = const_cast<float*>(&one);
    DSPI* unit = Built(system_, DSP_TYPE_SFXREVERB);
    unit->setParameter(SFX_ROOM, 0.0f);
    unit->setParameter(SFX_REFLECTIONS, 0.0f);
    unit->setParameter(SFX_REFLECTIONS_DELAY, 0.0f);
    Root(unit);
    Link(unit, source);
    std::vector<float> buffer(2 * 1024);
    unit->state.speakerMask = 0x2;  // right only
    for (int block = 0; block < 3; ++block) {
        const float* out = Pull(unit, buffer.data(), 1024, 2);
        EXPECT_NEAR(out[2 * 1000], 1.0f, 1e-12) << block;  // left untouched
        EXPECT_GT(std::fabs(out[2 * 1000 + 1] - 1.0f), 1e-3) << block;
    }
    // A block with no channel selected passes the input unchanged and drops the engine's history;
    // otherwise the silent block after it would carry echoes.
    unit->state.speakerMask = 0;
    const float* out = Pull(unit, buffer.data(), 1024, 2);
    EXPECT_EQ(out[2 * 1000 + 1], 1.0f);
    // From silence again: with the input gone, nothing of the old tail is left.
    source->flags &= ~DSP_FLAG_ACTIVE;
    unit->state.speakerMask = 0xFFFF;
    out = Pull(unit, buffer.data(), 1024, 2);
    for (int i = 0; i < 2 * 1024; ++i)
        ASSERT_LT(std::fabs(out[i]), 1e-12f) << i;
    EXPECT_EQ(unit->release(true), RESULT_OK);
    EXPECT_EQ(source->release(true), RESULT_OK);
}

// The engine is sized to the system's block: a reset on a 2048-sample mixer
// must not shrink it to 1024 and have the next block overrun it.
TEST(SfxReverbBlock, ResetKeepsTheMonoBufferAtTheBlockLength) {
    // testing::Test is abstract, so TestBody gets an empty body. gtest does not run this object as
    // a fixture, so the test calls Start and TearDown itself, TearDown after the unit's release.
    struct Big : DspSystem {
        void TestBody() override {}
        using DspSystem::Start;
        using DspSystem::TearDown;
        using DspSystem::system_;
    } fixture;
    ASSERT_EQ(fixture.Start(48000, 2048), RESULT_OK);
    DSPI* unit = Built(fixture.system_, DSP_TYPE_SFXREVERB);
    EXPECT_EQ(Sfx(unit)->engine.monoLength, 2048u);
    ASSERT_EQ(unit->reset(), RESULT_OK);
    EXPECT_EQ(Sfx(unit)->engine.monoLength, 2048u);
    EXPECT_EQ(unit->release(true), RESULT_OK);
    fixture.TearDown();
}

namespace {

// The reverb as its description reads, on whole histories instead of rings:
// every delay of D samples reads the value its line took D - 1 frames before.
// Room HF 0 and a decay HF ratio of 1 leave the input filter and the line
// low-passes open, Room LF 0 the shelf off; one channel sums all eight early
// values and all eight line taps.
std::vector<float> ReferenceReverb(const std::vector<float>& x, int32_t rate, int32_t room, int32_t reflections) {
    const float PI_F = 3.14159265358979323846f;
    const size_t n = x.size();
    // Frames before the first read as silence, like a delay line not yet filled; t is signed so
    // that it can go below zero.
    auto at = [](const std::vector<float>& h, long t) { return t >= 0 ? h[size_t(t)] : 0.0f; };

    const float reflectionsDelay = 0.02f, reverbDelay = 0.04f, decay = 1.0f;
    // The floor of 1 keeps D - 1 from going negative, which would read a frame ahead of now. At
    // 48000 Hz this is 960, read 959 frames back.
    const int32_t d0 = std::max(1, int32_t(reflectionsDelay * float(rate)));
    const float total = reverbDelay + reflectionsDelay;
    int32_t lateTap[8];
    lateTap[0] = std::max(1, int32_t(total * float(rate)));
    // The taps spread geometrically: the last lies at 0.06 + 0.0187 x 1.29^6 = 0.1462 s, 7016
    // frames at 48000 Hz, truncated like the all-pass delays.
    for (int k = 0; k < 7; ++k)
        lateTap[k + 1] = int32_t((total + 0.0187f * std::pow(1.29f, float(k))) * float(rate));
    const int32_t allpassDelay[2] = {int32_t(0.0059f * float(rate)), int32_t(0.0077f * float(rate))};
    int32_t early[7];
    for (int k = 0; k < 7; ++k)
        early[k] = int32_t(0.005f * std::pow(1.59f, float(k)) * float(rate));
    float lineTime[8], gain[8];
    int32_t lineDelay[8], outTap[8];
    float meanSquare = 0.0f;
    for (int i = 0; i < 8; ++i) {
        lineTime[i] = 0.061f * std::pow(1.32f, float(i));
        lineDelay[i] = int32_t(lineTime[i] * float(rate) + 0.5f);
        outTap[i] = int32_t(0.0015f * float(rate) * std::pow(1.47f, float(i)) + 0.5f);
        // Each pass loses the share of 60 dB that its length takes of the decay time: 0.061 s of 1
        // s is -3.66 dB, a gain of about 0.656.
        gain[i] = std::pow(10.0f, (-60.0f * lineTime[i] / decay) * 0.05f);
        meanSquare += gain[i] * gain[i];
    }
    meanSquare /= 8.0f;
    float late = std::pow(10.0f, float(room + 0) * 0.01f * 0.05f);
    // With m the mean square, m / (1 - m) + 1 is the sum 1 + m + m^2 + ..., the energy of repeated
    // passes. It needs m below 1, which a positive decay gives.
    late /= std::sqrt(meanSquare / (1.0f - meanSquare) + 1.0f);
    const float reverbGain = std::sqrt(0.125f) * late;
    const float reflectionsGain = std::sqrt(0.125f) * std::pow(10.0f, float(room + reflections) * 0.01f * 0.05f);
    const float theta = 100.0f * 0.01f * PI_F / 4.0f;
    // At 100, theta is pi / 4, t is 1 and normal about 0.354. A butterfly stretches its pair by 1
    // / cos(theta) and a value goes through three, so the cube of the cosine keeps the sum of
    // squares unchanged.
    const float t = std::tan(theta), normal = std::pow(std::cos(theta), 3.0f);

    std::vector<float> ap[2] = {std::vector<float>(n), std::vector<float>(n)};
    std::vector<float> diffused(n), out(n);
    std::vector<std::vector<float>> line(8, std::vector<float>(n));
    for (size_t now = 0; now < n; ++now) {
        const long tt = long(now);
        float r = reflectionsGain * at(x, tt - (d0 - 1));
        // Two all-pass stages in series: v is the output, and the input plus 0.63 v is stored.
        // Both need the old r, so r changes last.
        for (int k = 0; k < 2; ++k) {
            const float v = at(ap[k], tt - (allpassDelay[k] - 1)) - 0.63f * r;
            ap[k][now] = 0.63f * v + r;
            r = v;
        }
        diffused[now] = r;
        float e[8] = {r};
        for (int k = 0; k < 7; ++k)
            e[k + 1] = at(diffused, tt - (early[k] - 1));
        float s[8];
        for (int i = 0; i < 8; ++i)
            s[i] = normal * (gain[i] * at(line[i], tt - (lineDelay[i] - 1)) + reverbGain * at(x, tt - (lateTap[i] - 1)));
        // Three stages of butterflies (p, q) -> (p + t q, q - t p).
        auto butterfly = [t](float* v, int p, int q) {
            // Copies, because v[p] is overwritten before the second formula needs its old value.
            const float a = v[p], b = v[q];
            v[p] = a + t * b;
            v[q] = b - t * a;
        };
        // Pairs lie 1, 2 and then 4 apart, so after the third stage each output depends on all
        // eight inputs.
        static const int stages[3][4][2] = {{{0, 1}, {2, 3}, {4, 5}, {6, 7}},
                                            {{0, 2}, {1, 3}, {4, 6}, {5, 7}},
                                            {{0, 4}, {1, 5}, {2, 6}, {3, 7}}};
        for (const auto& stage : stages)
            for (const auto& pair : stage)
                butterfly(s, pair[0], pair[1]);
        // After three stages s holds R16..R23; line k takes R17+k, line 7 R16.
        for (int k = 0; k < 7; ++k)
            line[k][now] = s[k + 1];
        line[7][now] = s[0];
        float earlySum = 0.0f, lateSum = 0.0f;
        for (int k = 0; k < 8; ++k) {
            earlySum += e[k];
            lateSum += at(line[k], tt - (outTap[k] - 1));
        }
        out[now] = 1.0f * x[now] + earlySum + lateSum;
    }
    return out;
}

}  // namespace

// The chain: a 220 Hz sine through the SFX reverb into a stereo
// reader; every block against the reference above, the oscillator's own
// phase steps and the reader's pan ramp to sqrt(0.5).
TEST_F(SfxReverb, OscillatorThroughTheReverbIntoAStereoReader) {
    const int32_t rate = 48000;
    DSPI* osc = Built(system_, DSP_TYPE_OSCILLATOR);
    DSPI* reverb = Built(system_, DSP_TYPE_SFXREVERB);
    DSPI* reader = Make(Description("Stereo reader", 2, CopyRead));
    // These settings have to agree with the arguments given to ReferenceReverb below, which holds
    // the delays and the decay time as constants.
    ASSERT_EQ(reverb->setParameter(SFX_ROOM, -1000.0f), RESULT_OK);
    ASSERT_EQ(reverb->setParameter(SFX_DECAY_HF_RATIO, 1.0f), RESULT_OK);
    ASSERT_EQ(reverb->setParameter(SFX_REFLECTIONS, -500.0f), RESULT_OK);
    Root(reader);
    Link(reader, reverb);
    Link(reverb, osc);

    // A first block of one frame lets every ramp of the reverb start (at a
    // silent frame: the sine starts at 0); then whole blocks until well past
    // the longest late line (0.061 x 1.32^7 s, 20445 frames, fed after 7016),
    // so that every line's output has come round into its input.
    std::vector<uint32_t> blocks(33, 1024);
    // That makes 1 + 32 x 1024 = 32769 frames, beyond the 7016 + 20445 = 27461 needed.
    blocks[0] = 1;
    std::vector<float> left, right;
    std::vector<float> buffer(2 * 1024);
    for (uint32_t length : blocks) {
        int32_t channels = 0;
        const float* out = Pull(reader, buffer.data(), length, 2, &channels);
        ASSERT_EQ(channels, 2);
        for (uint32_t f = 0; f < length; ++f) {
            left.push_back(out[2 * f]);
            right.push_back(out[2 * f + 1]);
        }
    }

    std::vector<float> sine(left.size());
    float phase = 0.0f;
    const float step = 220.0f / float(rate), twoPi = 2.0f * 3.14159265358979323846f;
    // Adding in float and wrapping by subtraction repeats the oscillator's rounding; a sine
    // computed from the frame number could drift away from it over 32769 frames.
    for (float& v : sine) {
        v = std::sin(phase);
        phase += twoPi * step;
        if (phase >= twoPi)
            phase -= twoPi;
    }
    const std::vector<float> wet = ReferenceReverb(sine, rate, -1000, -500);
    float level = 0.0f;
    double peak = 0.0;
    for (size_t s = 0; s < left.size(); ++s) {
        // The ramp counts frames across blocks: 0 at frame 0, half of sqrt(0.5) at frame 32. From
        // 64 the exact value is used, as the float additions need not land on it.
        const float pan = s < 64 ? level : std::sqrt(0.5f);
        level += std::sqrt(0.5f) / 64.0f;
        ASSERT_NEAR(left[s], pan * wet[s], 2e-5) << s;
        ASSERT_EQ(left[s], right[s]) << s;
        // Without this measure, a unit and a reference that both left out the wet part would agree
        // and pass.
        peak = std::max(peak, std::fabs(double(left[s]) - double(pan * sine[s])));
    }
    EXPECT_GT(peak, 0.05);  // the reverb is there to hear
    for (DSPI* unit : {reader, reverb, osc})
        EXPECT_EQ(unit->release(true), RESULT_OK);
}

TEST_F(Reverb, PropertiesClampAndOnlyChangesReachTheUnit) {
    ReverbI& global = system_->globalReverb;
    ReverbProperties p = ReverbOffProperties(0);
    p.room = 500;
    p.decayTime = 0.01f;
    p.environment = 30;
    // No unit has been made yet: the ReverbI itself clamps and keeps the record, 500 to 0, 0.01 to
    // 0.1 and 30 to 25.
    ASSERT_EQ(global.setProperties(&p), RESULT_OK);
    ReverbProperties got = {};
    ASSERT_EQ(global.getProperties(&got), RESULT_OK);
    EXPECT_EQ(got.room, 0);
    EXPECT_EQ(got.decayTime, 0.1f);
    EXPECT_EQ(got.environment, 25);

    ASSERT_EQ(global.makeInstance(0), RESULT_OK);
    DSPI* unit = global.instances[0].unit;
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Sfx(unit)->dryLevel, -10000.0f);
    p = ReverbOffProperties(0);
    p.room = -1234;
    p.reverb = 300;
    p.environment = 0;
    ASSERT_EQ(global.setProperties(&p), RESULT_OK);
    EXPECT_EQ(Sfx(unit)->requested.room, -1234);
    EXPECT_EQ(Sfx(unit)->requested.reverb, 300);
    EXPECT_TRUE(unit->flags & DSP_FLAG_ACTIVE);  // an environment other than -1
    // The same record again sends nothing: a value set on the unit stays.
    unit->setParameter(SFX_ROOM, -5000.0f);
    ASSERT_EQ(global.setProperties(&p), RESULT_OK);
    EXPECT_EQ(Sfx(unit)->requested.room, -5000);
    // Automatic off with no environment: inactive while no 3D reverb needs it.
    p.environment = -1;
    ASSERT_EQ(global.setProperties(&p), RESULT_OK);
    EXPECT_FALSE(unit->flags & DSP_FLAG_ACTIVE);

    // Instance 4 is out of range. Instance 1 below is in range but was not made and gives the same
    // code, whereas channel 8 is a parameter error.
    p.instance = 4;
    EXPECT_EQ(global.setProperties(&p), RESULT_REVERB_INSTANCE);
    EXPECT_EQ(global.getProperties(&p), RESULT_REVERB_INSTANCE);
    EXPECT_EQ(global.makeInstance(4), RESULT_REVERB_INSTANCE);
    EXPECT_EQ(global.releaseInstance(-1), RESULT_REVERB_INSTANCE);
    EXPECT_EQ(global.setChannelPresence(4, 0, 1.0f), RESULT_REVERB_INSTANCE);
    EXPECT_EQ(global.setChannelPresence(1, 0, 1.0f), RESULT_REVERB_INSTANCE);  // no array yet
    EXPECT_EQ(global.setChannelPresence(0, 8, 1.0f), RESULT_INVALID_PARAM);
    ReverbChannelProperties channel;
    ASSERT_EQ(global.getChannelProperties(0, 7, &channel, nullptr), RESULT_OK);
    EXPECT_EQ(channel.flags, 15u);
    EXPECT_EQ(channel.occlusionRoomRatio, 1.5f);
    EXPECT_EQ(global.releaseInstance(0), RESULT_OK);
}

TEST_F(Reverb, PositionalPresenceFallsOffWithDistance) {
    ReverbI zone;
    ASSERT_EQ(zone.init(system_, true, 1), RESULT_OK);
    const TonalVector centre = {0, 0, 0};
    zone.set3DAttributes(&centre, 10.0f, 20.0f);
    struct Case {
        float distance, direct, reverb;
    };
    // Up to 10 both parts are full and from 20 on both are zero. At 15 the reverb part is (20 -
    // 15) / (20 - 10) = 0.5, while the direct part is already down to about 0.0316.
    const Case cases[] = {{5, 1, 1}, {10, 1, 1}, {15, std::pow(10.0f, -1.5f), 0.5f}, {20, 0, 0}, {25, 0, 0}};
    for (const Case& c : cases) {
        const TonalVector point = {c.distance, 0, 0};
        float direct, reverb;
        ASSERT_EQ(zone.presenceAt(&point, &direct, &reverb), RESULT_OK);
        EXPECT_FLOAT_EQ(direct, c.direct) << c.distance;
        EXPECT_FLOAT_EQ(reverb, c.reverb) << c.distance;
    }
    EXPECT_EQ(zone.release(false), RESULT_OK);
}

TEST(ReverbBlend, MillibelsBlendAsPowersAndReferencesAsLogs) {
    ReverbProperties a = ReverbOffProperties(0), b = ReverbOffProperties(0);
    a.room = -1000;
    b.room = -3000;
    a.hfReference = 2000.0f;
    b.hfReference = 8000.0f;
    a.decayTime = 1.0f;
    b.decayTime = 3.0f;
    ReverbBlend blend = {};
    // With equal weights the decay time is a plain mean, (1 + 3) / 2 = 2, and the reference a
    // geometric one, sqrt(2000 x 8000) = 4000 rather than 5000.
    ReverbBlendAdd(&blend, a, 0.5f);
    ReverbBlendAdd(&blend, b, 0.5f);
    ReverbProperties out;
    ReverbBlendResult(blend, 1.0f, &out);
    // 500 ln(0.5 e^-2 + 0.5 e^-6) + 0.5, truncated (python3: -1336.9986)
    EXPECT_EQ(out.room, -1336);
    EXPECT_FLOAT_EQ(out.decayTime, 2.0f);
    EXPECT_NEAR(out.hfReference, 4000.0f, 0.01f);
    EXPECT_EQ(out.environment, 0);
    ReverbBlend empty = {};
    // out still holds the previous result, so the -10000 checked below has to be written even
    // though nothing was added.
    ReverbBlendResult(empty, 1.0f, &out);
    EXPECT_EQ(out.reverb, -10000);
}
