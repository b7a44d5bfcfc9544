/*
 * Feeds resampler units with sources whose sample values count up, so an output sample shows which
 * source position it came from. The fixture builds an engine around a read and a seek callback
 * that share one ramp, and tests pull blocks from it, then look at the samples, the position, the
 * flags and the number of source reads. Rates, loops, clocks and positions are set on the engine
 * between reads. The last test instead has the system create the unit and attaches a counting unit
 * below it.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "external/src/tonal/src/tests/dsp_fixture.h"
#include "external/src/tonal/src/tonal_dsp_resampler.h"
#include "external/src/tonal/src/tonal_memory.h"

using namespace dsptest;

namespace {

// A source of counting samples (0, 1, 2 ... on every channel, the second
// channel negated) that may end at a given sample and may be repositioned.
struct Ramp {
    // The value of the next sample, which is also its source position, since a seek sets it to the
    // position asked for.
    float next = 0.0f;
    // A negative value means the source never ends.
    float endAt = -1.0f;
    // Counts callback calls, so a test can tell whether the engine went back to its source.
    int reads = 0;
};

// The end is tested before a sample is made: with endAt 1536 the last real sample is 1535 and
// zeros fill the rest. A block that stops exactly at the end still returns OK, and the following
// one reports the end.
TonalResult RampRead(DspState* state, float*, float* out, uint32_t length, int32_t, int32_t channels) {
    auto* ramp = static_cast<Ramp*>(DSPI::FromState(state)->userData);
    ++ramp->reads;
    bool ended = false;
    for (uint32_t f = 0; f < length; ++f) {
        ended = ended || (ramp->endAt >= 0.0f && ramp->next >= ramp->endAt);
        const float v = ended ? 0.0f : ramp->next++;
        for (int32_t c = 0; c < channels; ++c)
            out[f * uint32_t(channels) + uint32_t(c)] = c == 1 ? -v : v;
    }
    return ended ? RESULT_FILE_EOF : RESULT_OK;
}

// Moving next back below endAt also revives a source that had ended, because the end is worked out
// afresh in each read.
TonalResult RampSeek(DspState* state, uint32_t position) {
    static_cast<Ramp*>(DSPI::FromState(state)->userData)->next = float(position);
    return RESULT_OK;
}

class Resampler : public DspSystem {
protected:
    void TearDown() override {
        // The units were created on the base fixture's system, so they are released before it is
        // torn down.
        for (DSPI* unit : units_)
            EXPECT_EQ(unit->release(true), RESULT_OK);
        DspSystem::TearDown();
    }

    // The engine fed by its read callback, channels wide, refilled in blocks
    // of `block` samples (0: the system's block).
    DSPResampler* Engine(int32_t channels = 1, int32_t block = 0) {
        DspDescription d = Description("Ramp resampler", channels, RampRead);
        d.setPosition = RampSeek;
        d.blockLength = block;
        // The object is constructed here in cleared library memory, and the cast below relies on
        // unit still pointing to it after DspCreate.
        DSPI* unit = new (TonalMemAllocClear(sizeof(DSPResampler), "test", __LINE__, 0)) DSPResampler;
        EXPECT_EQ(DspCreate(system_, &d, &unit), RESULT_OK);
        // Both callbacks dereference this pointer, so it must be set before the first read or
        // seek. Engines of one test share the ramp, so a test that makes a second engine resets it
        // first.
        unit->userData = &ramp_;
        units_.push_back(unit);
        auto* engine = static_cast<DSPResampler*>(unit);
        engine->setFrequency(48000.0f);
        return engine;
    }

    // One read of `length` samples.
    std::vector<float> Read(DSPResampler* unit, uint32_t length, int32_t channels = 1) {
        // The fill value differs from silence and from the first channel's ramp, so samples left
        // unwritten show up.
        std::vector<float> buffer(size_t(length) * size_t(channels), -99.0f);
        float* out = nullptr;
        int32_t outChannels = 0;
        EXPECT_EQ(unit->read(buffer.data(), &out, &length, channels, &outChannels, 2), RESULT_OK);
        EXPECT_EQ(outChannels, channels);
        // The unit chooses where out points, so the samples are taken from there and not from
        // buffer.
        return std::vector<float>(out, out + size_t(length) * size_t(channels));
    }

    Ramp ramp_;
    std::vector<DSPI*> units_;
};

}  // namespace

TEST_F(Resampler, FrequencySetsTheFixedPointStep) {
    DSPResampler* unit = Engine();
    unit->setFrequency(24000.0f);
    // The step is the ratio to 48000 with 32 fraction bits: 24000 / 48000 = 0.5, and 0.5 x 2^32 =
    // 0x80000000.
    EXPECT_EQ(unit->step, 0x80000000ull);
    unit->setFrequency(48000.0f);
    EXPECT_EQ(unit->step, 0x100000000ull);
    unit->setFrequency(44100.0f);
    EXPECT_EQ(unit->step, 3946001203ull);  // 0.91875 x 2^32, truncated
    EXPECT_EQ(unit->frequency, 44100.0f);
}

// A step of exactly one copies the source whatever kernel the system asks for.
TEST_F(Resampler, StepOfOneCopiesTheSourceEvenWithTheCubicKernel) {
    system_->resampler = 2;
    DSPResampler* unit = Engine();
    for (uint32_t block = 0; block < 3; ++block) {
        const std::vector<float> out = Read(unit, 1024);
        for (uint32_t k = 0; k < 1024; ++k)
            ASSERT_EQ(out[k], float(block * 1024 + k)) << block << " " << k;
    }
    // The upper 32 bits of the position are whole source samples.
    EXPECT_EQ(unit->position >> 32, 3u * 1024u);
}

// Half and one-and-a-half steps through 64-sample refills: the linear kernel
// lands on the source's samples and midpoints across every boundary and wrap.
TEST_F(Resampler, LinearStepsInterpolateAcrossRefillsAndTheRingWrap) {
    system_->resampler = 1;
    for (float hz : {24000.0f, 72000.0f}) {
        // The engine of the previous round has advanced the ramp, and the expected values start
        // from 0.
        ramp_ = Ramp{};
        // At a step of 1.5 the 1000 output samples span about 1500 source samples, which is more
        // than 23 blocks of 64.
        DSPResampler* unit = Engine(2, 64);
        unit->setFrequency(hz);
        const float step = hz / 48000.0f;
        const std::vector<float> out = Read(unit, 1000, 2);
        for (uint32_t k = 0; k < 1000; ++k) {
            // Exact equality works because multiples of 0.5 and 1.5 this small are exact in a
            // float: k = 3 at 72000 gives 4.5, midway between samples 4 and 5.
            ASSERT_EQ(out[2 * k], step * float(k)) << hz << " " << k;
            ASSERT_EQ(out[2 * k + 1], -step * float(k)) << hz << " " << k;
        }
    }
}

// The source ends in the middle of the second block: its last samples, then
// silence to the end of the output block, and finished from then on.
TEST_F(Resampler, ASourceEndingInsideABlockFinishesAfterIt) {
    ramp_.endAt = 1536.0f;
    DSPResampler* unit = Engine();
    std::vector<float> out = Read(unit, 1024);
    EXPECT_EQ(out[1023], 1023.0f);
    EXPECT_FALSE(unit->flags & DSP_FLAG_FINISHED);
    out = Read(unit, 1024);
    for (uint32_t k = 0; k < 1024; ++k)
        ASSERT_EQ(out[k], k < 512 ? float(1024 + k) : 0.0f) << k;
    EXPECT_TRUE(unit->flags & DSP_FLAG_FINISHED);
    // Counted after the source has ended, to show that a finished unit gives silence without
    // calling its source.
    const int reads = ramp_.reads;
    out = Read(unit, 1024);
    EXPECT_EQ(out, std::vector<float>(1024, 0.0f));
    EXPECT_EQ(ramp_.reads, reads);
}

// With the clock at 5000, a limit of 5100 falls 100 samples into the block. The end clock silences
// the output from there on. The start clock delays it, and the silence uses up no source samples:
// output 100 is still source sample 0.
TEST_F(Resampler, EndAndStartClocksOnTheMixedSampleClock) {
    system_->mixedSamples = 5000;
    DSPResampler* ending = Engine();
    ending->endClock = 5100;
    std::vector<float> out = Read(ending, 256);
    for (uint32_t k = 0; k < 256; ++k)
        ASSERT_EQ(out[k], k < 100 ? float(k) : 0.0f) << k;
    EXPECT_TRUE(ending->flags & DSP_FLAG_FINISHED);

    ramp_ = Ramp{};
    DSPResampler* starting = Engine();
    starting->startClock = 5100;
    out = Read(starting, 256);
    for (uint32_t k = 0; k < 256; ++k)
        ASSERT_EQ(out[k], k < 100 ? 0.0f : float(k - 100)) << k;
    EXPECT_FALSE(starting->flags & DSP_FLAG_FINISHED);
}

TEST_F(Resampler, PositionLoopsOrStopsAtTheLength) {
    DSPResampler* unit = Engine();
    unit->length = 10000;
    unit->loopStart = 1000;
    unit->loopLength = 500;
    unit->loopCount = 2;
    unit->mode = 0x2;
    ASSERT_EQ(unit->setPosition(1400, false), RESULT_OK);
    Read(unit, 200);
    // The loop covers samples 1000 to 1499: 1400 + 200 = 1600, and 1600 - 500 = 1100.
    EXPECT_EQ(unit->position >> 32, 1100u);  // passed 1499, back by the loop's length

    unit->loopCount = 0;
    ASSERT_EQ(unit->setPosition(9900, false), RESULT_OK);
    Read(unit, 200);
    // With no repeats left, 9900 + 200 would pass the length, so the position stops at exactly
    // 10000 with no fraction.
    EXPECT_EQ(unit->position, 10000ull << 32);

    // A loop reaching past the length is cut to it.
    unit->loopCount = -1;
    unit->loopStart = 9800;
    unit->loopLength = 1000;
    ASSERT_EQ(unit->setPosition(9900, false), RESULT_OK);
    Read(unit, 150);
    EXPECT_EQ(unit->loopLength, 200);
    // The cut loop runs from 9800 to 9999: 9900 + 150 = 10050, less 200 is 9850.
    EXPECT_EQ(unit->position >> 32, 9850u);
}

// Set position seeks the source, primes two refills and restarts the count.
TEST_F(Resampler, SetPositionRefillsTwoBlocksFromThere) {
    DSPResampler* unit = Engine();
    Read(unit, 1024);
    EXPECT_EQ(ramp_.reads, 2);
    ASSERT_EQ(unit->setPosition(44100, false), RESULT_OK);
    EXPECT_EQ(unit->blocksToFill, 2);
    const std::vector<float> out = Read(unit, 1024);
    // The seek and the read after it cost two source reads together, as many as the first read of
    // a new engine.
    EXPECT_EQ(ramp_.reads, 4);
    EXPECT_EQ(out[0], 44100.0f);
    EXPECT_EQ(out[1023], 45123.0f);
    EXPECT_EQ(unit->position >> 32, 44100u + 1024u);
    EXPECT_EQ(unit->attachSource(unit), RESULT_DSP_CONNECTION);
}

namespace {

// Writes one value a frame and ignores the channel count, so its unit must be described as mono.
TonalResult CountingRead(DspState* state, float*, float* out, uint32_t length, int32_t, int32_t) {
    auto* next = static_cast<float*>(DSPI::FromState(state)->userData);
    for (uint32_t f = 0; f < length; ++f)
        out[f] = (*next)++;
    return RESULT_OK;
}

}  // namespace

// The resampler unit plays the unit below it through the network.
TEST_F(Resampler, UnitPlaysItsSourceThroughTheNetwork) {
    DspDescription d = {};
    strcpy(d.name, "Tonal Resampler Unit");
    d.version = DSP_VERSION;
    d.category = DSP_CATEGORY_RESAMPLER;
    for (float hz : {48000.0f, 24000.0f}) {
        DSPI* made = nullptr;
        ASSERT_EQ(system_->createDsp(&d, &made), RESULT_OK);
        auto* unit = static_cast<DSPResampler*>(made);
        units_.push_back(unit);
        unit->flags |= DSP_FLAG_ACTIVE;
        std::vector<float> scratch(2 * 1024);
        float* out = nullptr;
        uint32_t length = 256;
        int32_t channels = 0;
        // Not placed yet: our own misuse.
#ifdef QM_CHECKS
        EXPECT_DEATH(unit->read(scratch.data(), &out, &length, 2, &channels, 2), "internal error");
#else
        // A read before the unit has a place in the tree fails with an error, or ends the process
        // when QM_CHECKS is defined.
        EXPECT_EQ(unit->read(scratch.data(), &out, &length, 2, &channels, 2), RESULT_INTERNAL);
#endif

        float next = 0.0f;
        DSPI* source = Make(Description("Counting", 1, CountingRead));
        source->userData = &next;
        units_.push_back(source);
        Root(unit);
        ASSERT_EQ(unit->attachSource(source), RESULT_OK);
        // Runs whatever is still queued, so that the source is connected before the first read.
        ASSERT_EQ(DspExecutePending(system_, true), RESULT_OK);
        unit->setFrequency(hz);
        const float step = hz / 48000.0f;
        for (uint32_t block = 0; block < 3; ++block) {
            // The length is passed by pointer, so it is set again for each read.
            length = 1024;
            ASSERT_EQ(unit->read(scratch.data(), &out, &length, 2, &channels, 2), RESULT_OK);
            unit->endOfBlock();
            // Two channels are asked for, but the unit reports the single channel of its source.
            ASSERT_EQ(channels, 1);
            for (uint32_t k = 0; k < 1024; ++k)
                ASSERT_EQ(out[k], step * float(block * 1024 + k)) << hz << " " << block << " " << k;
        }
    }
}
