/*
 * Tests the unit network on three suites that share one fixture: building units and their
 * parameters, the connections that scale and mix samples, and the tree that is pulled from its
 * root. Small callbacks act as sources, effects and recorders, so output samples and call counts
 * can be worked out by hand. A typical network test makes units, places one as root, links inputs
 * below it and pulls blocks. Structural changes are either made at once or queued and run later,
 * and several tests check the state between those two points. Units are released at the end of a
 * test, and global hooks are put back after use.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "external/src/tonal/src/tests/dsp_fixture.h"
#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_pcm_test.h"

using namespace dsptest;

namespace {

// User data of CountedConstant. The call count shows how often the network really ran the unit.
struct Counted {
    float value;
    int calls;
};

TonalResult CountedConstant(DspState* state, float*, float* out, uint32_t length, int32_t, int32_t channels) {
    auto* c = static_cast<Counted*>(DSPI::FromState(state)->userData);
    ++c->calls;
    for (uint32_t i = 0; i < length * uint32_t(channels); ++i)
        out[i] = c->value;
    return RESULT_OK;
}

// Sizes both buffers by the input's channel count and ignores the output's, so it fits only a unit
// whose two counts agree.
TonalResult Negate(DspState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t) {
    for (uint32_t i = 0; i < length * uint32_t(inChannels); ++i)
        out[i] = -in[i];
    return RESULT_OK;
}

// The value that reached the callback, after the unit has bounded it.
float s_lastValue;
TonalResult RecordParameter(DspState*, int32_t, float value) {
    s_lastValue = value;
    return RESULT_OK;
}
// Writes 32 bytes with the terminator, so the buffer handed to this callback must hold at least
// that many.
TonalResult LongText(DspState*, int32_t, float* value, char* text) {
    *value = 1.0f;
    strcpy(text, "0123456789abcdefghijklmnopqrstu");  // 31 characters
    return RESULT_OK;
}

// The range is -1 to 2, and the null help text has to come back as an empty string.
DspParameterDesc s_oneParameter[1] = {{-1.0f, 2.0f, 0.0f, "Gain", "x", nullptr}};

// Each report as its kind, its data pointer and its value. The list is global, so a test clears it
// before it listens.
std::vector<std::pair<int, std::pair<void*, uintptr_t>>> s_debug;
void RecordDebug(SystemI*, int kind, void* data, uintptr_t value) {
    s_debug.push_back({kind, {data, value}});
}

using Units = DspSystem;
using Network = DspSystem;
using Connections = DspSystem;

}  // namespace

TEST_F(Units, BuildFromDescriptionsByCategoryAndType) {
    DSPI* unit = nullptr;
    ASSERT_EQ(system_->createDspByType(DSP_TYPE_OSCILLATOR, &unit), RESULT_OK);
    char name[32];
    int32_t channels = -1;
    // Pointers for values that are not wanted may be null.
    unit->getInfo(name, nullptr, &channels, nullptr, nullptr);
    EXPECT_STREQ(name, "Tonal Oscillator");
    EXPECT_EQ(channels, 1);
    // Level -1 marks a unit that is not in the tree.
    EXPECT_EQ(unit->treeLevel, -1);
    EXPECT_EQ(unit->flags & DSP_FLAG_ACTIVE, 0u);
    EXPECT_EQ(unit->state.speakerMask, 0xFFFF);
    EXPECT_EQ(unit->release(true), RESULT_OK);

    ASSERT_EQ(system_->createDspByType(DSP_TYPE_SFXREVERB, &unit), RESULT_OK);
    unit->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "SFX Reverb");
    EXPECT_EQ(unit->release(true), RESULT_OK);

    EXPECT_EQ(system_->createDspByType(99, &unit), RESULT_PLUGIN_MISSING);
    ASSERT_EQ(system_->createDspByType(DSP_TYPE_MIXER, &unit), RESULT_OK);
    EXPECT_EQ(unit->release(true), RESULT_OK);

    struct Case {
        int32_t category, channels;
        TonalResult result;
    };
    const Case cases[] = {
        {0, 3, RESULT_TOO_MANY_CHANNELS},  // the output has two
        {0, -1, RESULT_INVALID_PARAM},
        {2, 2, RESULT_FORMAT},
        {9, 0, RESULT_INVALID_PARAM},
    };
    for (const Case& c : cases) {
        DspDescription d = Description("Case", c.channels, nullptr);
        d.category = c.category;
        unit = nullptr;
        EXPECT_EQ(system_->createDsp(&d, &unit), c.result) << c.category << " " << c.channels;
    }
    // The resampler's own check, on a plain unit's setup.
    DSPFilter filter;
    // Setup is called directly on a unit on the stack, with the system as the only field filled in
    // beforehand.
    filter.system = system_;
    DspDescription resampler = Description("Resampler", 1, nullptr);
    resampler.category = DSP_CATEGORY_RESAMPLER;
    EXPECT_EQ(filter.setup(&resampler), RESULT_INVALID_PARAM);
    // This category takes a channel count of 0 and refuses 1.
    resampler.channels = 0;
    EXPECT_EQ(filter.setup(&resampler), RESULT_OK);
}

TEST_F(Units, ParametersAreCheckedClampedAndBounded) {
    DspDescription d = Description("Params", 0, nullptr);
    DSPI* unit = Make(d);
    // Without parameters and without a reset callback both calls answer unsupported, which differs
    // from the error for a bad index below.
    EXPECT_EQ(unit->setParameter(0, 1.0f), RESULT_UNSUPPORTED);
    EXPECT_EQ(unit->reset(), RESULT_UNSUPPORTED);
    EXPECT_EQ(unit->release(true), RESULT_OK);  // no release callback

    d.numParameters = 1;
    d.parameters = s_oneParameter;
    d.setParameter = RecordParameter;
    d.getParameter = LongText;
    unit = Make(d);
    EXPECT_EQ(unit->setParameter(1, 0.0f), RESULT_INVALID_PARAM);
    EXPECT_EQ(unit->setParameter(-1, 0.0f), RESULT_INVALID_PARAM);
    // A value out of range is no error: 5 is held to 2 before the callback sees it, and NAN
    // becomes the lowest value, -1.
    ASSERT_EQ(unit->setParameter(0, 5.0f), RESULT_OK);
    EXPECT_EQ(s_lastValue, 2.0f);
    ASSERT_EQ(unit->setParameter(0, NAN), RESULT_OK);
    EXPECT_EQ(s_lastValue, -1.0f);

    char text[40];
    // The fill leaves no zero byte, so the comparison passes only if the unit writes the
    // terminator itself.
    memset(text, 'x', sizeof(text));
    float value;
    ASSERT_EQ(unit->getParameter(0, &value, text, 40), RESULT_OK);
    EXPECT_STREQ(text, "0123456789abcde");  // 16 bytes with the terminator
    EXPECT_EQ(unit->getParameter(1, &value, text, 40), RESULT_INVALID_PARAM);

    char name[16], label[16], help[8];
    float low, high;
    ASSERT_EQ(unit->getParameterInfo(0, name, label, help, 8, &low, &high), RESULT_OK);
    EXPECT_STREQ(name, "Gain");
    EXPECT_STREQ(label, "x");
    EXPECT_STREQ(help, "");
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 2.0f);

    // Out-of-range defaults are accepted and bounded: volume -1 becomes 0, pan -2 becomes -1 and
    // priority 300 becomes 256.
    ASSERT_EQ(unit->setDefaults(22050.0f, -1.0f, -2.0f, 300), RESULT_OK);
    float frequency, volume, pan;
    int32_t priority;
    unit->getDefaults(&frequency, &volume, &pan, &priority);
    EXPECT_EQ(frequency, 22050.0f);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(pan, -1.0f);
    EXPECT_EQ(priority, 256);
    EXPECT_EQ(unit->release(true), RESULT_OK);
}

TEST_F(Units, CaptureKeepsItsDataAtTheSameLength) {
    DspDescription d = Description("Capture", 0, nullptr);
    auto* unit = static_cast<DSPFilter*>(Make(d));
    ASSERT_EQ(unit->setCaptureLength(16), RESULT_OK);
    unit->captureBuffer[0] = 3.0f;
    ASSERT_EQ(unit->setCaptureLength(16), RESULT_OK);
    EXPECT_EQ(unit->captureBuffer[0], 3.0f);
    // A new length starts from zeros, even where the old samples would have fitted.
    ASSERT_EQ(unit->setCaptureLength(8), RESULT_OK);
    EXPECT_EQ(unit->captureBuffer[0], 0.0f);
    EXPECT_EQ(unit->release(true), RESULT_OK);
}

TEST_F(Connections, PoolBlocksAndTheirBounds) {
    DSPConnectionPool pool = {};
    // The block size is the next multiple of 128 above the count asked for: 0 and 127 give 128,
    // while 128 itself already gives 256.
    ASSERT_EQ(pool.create(system_, 0, 2, 2), RESULT_OK);
    EXPECT_EQ(pool.perBlock, 128);
    pool.destroy();
    ASSERT_EQ(pool.create(system_, 127, 2, 2), RESULT_OK);
    EXPECT_EQ(pool.perBlock, 128);
    pool.destroy();
    ASSERT_EQ(pool.create(system_, 128, 2, 2), RESULT_OK);
    EXPECT_EQ(pool.perBlock, 256);
    pool.destroy();
    EXPECT_EQ(pool.create(system_, -1, 2, 2), RESULT_INVALID_PARAM);
    // A connection holds 16 rows of 16 levels at most.
    EXPECT_EQ(pool.create(system_, 0, 17, 2), RESULT_INVALID_PARAM);
    EXPECT_EQ(pool.create(system_, 0, 2, 17), RESULT_INVALID_PARAM);

    ASSERT_EQ(pool.create(system_, 0, 6, 2), RESULT_OK);
    // One more than a block of 128 holds, so the last take has to add a second block.
    std::vector<DSPConnection*> taken(129);
    for (DSPConnection*& c : taken)
        ASSERT_EQ(pool.take(&c, true), RESULT_OK);
    EXPECT_NE(pool.blocks[1].raw, nullptr);
    EXPECT_EQ(taken[0]->rows, 6);
    EXPECT_EQ(taken[0]->columns, 6);
    // A row's current levels lie directly behind its target levels, six floats further on.
    EXPECT_EQ(taken[0]->target[5] + 6, taken[0]->current[5]);
    // Rows past the count have no storage, so code must check rows before it uses a row pointer.
    EXPECT_EQ(taken[0]->target[6], nullptr);
    for (DSPConnection* c : taken)
        EXPECT_EQ(pool.giveBack(c, true), RESULT_OK);
    pool.destroy();
}

TEST_F(Connections, VolumeAndLevelChangesRampOver64Samples) {
    DSPConnection* c;
    ASSERT_EQ(system_->connectionPool.take(&c, true), RESULT_OK);
    c->reset();
    c->setMix(1.5f);
    // A volume above 1 is held to 1, and here that starts no ramp.
    EXPECT_EQ(c->volume, 1.0f);
    EXPECT_EQ(c->rampCount, 0);

    const float diagonal[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    ASSERT_EQ(c->setLevels(diagonal, 2), RESULT_OK);
    EXPECT_EQ(c->rampCount, 64);
    EXPECT_EQ(c->target[1][1], 0.5f);
    // Columns beyond the two that were given are set to 0.
    EXPECT_EQ(c->target[0][2], 0.0f);

    // 40 samples, then 30: the ramp ends after 24 samples of the second mix.
    std::vector<float> in(2 * 70, 1.0f), out(2 * 70, 0.0f);
    c->mix(out.data(), in.data(), 2, 2, 40);
    EXPECT_EQ(c->rampCount, 24);
    // The offset of 80 is 40 frames of two channels, so the second mix goes on where the first
    // stopped.
    c->mix(out.data() + 80, in.data() + 80, 2, 2, 30);
    EXPECT_EQ(c->rampCount, 0);
    // The ramp ends on the target exactly, with no rounding left over from the steps.
    EXPECT_EQ(c->current[0][0], 1.0f);
    EXPECT_EQ(c->current[1][1], 0.5f);
    // Reference: the level before each sample, grown by repeated steps of 1/64.
    float left = 0.0f, right = 0.0f;
    for (int s = 0; s < 70; ++s) {
        // Sample 0 is mixed at level 0 and sample 63 at 63/64. Both steps are powers of two, so
        // the repeated sums are exact and can be compared for equality.
        EXPECT_EQ(out[2 * s], s < 64 ? left : 1.0f) << s;
        EXPECT_EQ(out[2 * s + 1], s < 64 ? right : 0.5f) << s;
        left += 1.0f / 64.0f;
        right += 0.5f / 64.0f;
    }

    c->setMix(1.0f);
    EXPECT_EQ(c->rampCount, 0);  // the same volume starts nothing
    ASSERT_EQ(c->setLevels(diagonal, 2), RESULT_OK);
    EXPECT_EQ(c->rampCount, 0);  // the same levels neither
    // A change of volume alone also starts a full ramp, though the levels stay the same.
    c->setMix(0.5f);
    EXPECT_EQ(c->rampCount, 64);

    c->volume = 0.999f;
    EXPECT_EQ(c->isIdentity(2, 2), RESULT_LEVELS_NOT_IDENTITY);
    c->setIdentity();
    EXPECT_EQ(c->isIdentity(2, 2), RESULT_OK);
    EXPECT_EQ(c->isIdentity(2, 1), RESULT_LEVELS_NOT_IDENTITY);
    system_->connectionPool.giveBack(c, true);
}

TEST_F(Connections, PanLevelsBySpeakerMode) {
    // The connection needs a unit at its input before pan levels can be set, so one is made for
    // that purpose.
    DspDescription d = Description("Input", 0, nullptr);
    DSPI* input = Make(d);
    DSPConnection* c;
    ASSERT_EQ(system_->connectionPool.take(&c, true), RESULT_OK);
    c->reset();
    // No input unit: our own misuse.
#ifdef QM_CHECKS
    EXPECT_DEATH(c->setPanLevels(0.0f, 2, 1, 2), "internal error");
#else
    EXPECT_EQ(c->setPanLevels(0.0f, 2, 1, 2), RESULT_INTERNAL);
#endif
    c->inputUnit = input;

    // The arguments are pan, outputs, inputs and speaker mode, and a level is found as
    // target[output][input]. Pan -1 puts everything on the left.
    ASSERT_EQ(c->setPanLevels(-1.0f, 2, 1, 2), RESULT_OK);
    EXPECT_EQ(c->target[0][0], 1.0f);
    EXPECT_EQ(c->target[1][0], 0.0f);
    ASSERT_EQ(c->setPanLevels(0.0f, 2, 1, 2), RESULT_OK);
    // In the centre each side gets sqrt(0.5), so the squares add up to 1 and the power stays the
    // same.
    EXPECT_EQ(c->target[0][0], std::sqrt(0.5f));
    EXPECT_EQ(c->target[1][0], std::sqrt(0.5f));
    ASSERT_EQ(c->setPanLevels(0.0f, 2, 1, 1000), RESULT_OK);
    // This mode splits the centre evenly by amplitude instead, 0.5 and 0.5.
    EXPECT_EQ(c->target[0][0], 0.5f);
    ASSERT_EQ(c->setPanLevels(0.5f, 2, 2, 2), RESULT_OK);  // p = 0.75: L = 0.5, R = 1
    // A stereo input is balanced and not moved: only the left side is lowered, and no left or
    // right signal crosses over.
    EXPECT_EQ(c->target[0][0], 0.5f);
    EXPECT_EQ(c->target[1][1], 1.0f);
    EXPECT_EQ(c->target[0][1], 0.0f);
    ASSERT_EQ(c->setPanLevels(0.0f, 2, 6, 2), RESULT_OK);
    EXPECT_EQ(c->target[0][4], -0.872f);
    EXPECT_EQ(c->target[1][5], 0.872f);
    // This mode gives no levels at all for a mono input.
    ASSERT_EQ(c->setPanLevels(0.0f, 2, 1, 8), RESULT_OK);
    EXPECT_EQ(c->target[0][0], 0.0f);
    EXPECT_EQ(c->target[1][0], 0.0f);
    system_->connectionPool.giveBack(c, true);
    EXPECT_EQ(input->release(true), RESULT_OK);
}

// The connection mix on both paths, into an output that is not 16-byte
// aligned, against a plain loop: mono into stereo, and stereo into stereo
// with cross levels too small to keep.
TEST_F(Connections, MixOnBothPathsMatchesAPlainLoop) {
    DSPConnection* c;
    ASSERT_EQ(system_->connectionPool.take(&c, true), RESULT_OK);
    for (bool scalar : {false, true}) {
        // The switch is global and not tied to the connection, so it is put back after the loop.
        PcmForceScalar(scalar);
        for (int ins = 1; ins <= 2; ++ins) {
            c->reset();
            // The cross levels of 0.00005 are expected to be dropped, so the reference uses just
            // entries 0 and 3.
            const float levels[4] = {0.75f, 0.00005f, -0.00005f, -0.5f};
            const float mono[2] = {0.75f, -0.5f};
            c->setLevels(ins == 1 ? mono : levels, ins);
            // Ends the ramp by hand and copies the targets over, so that the mix runs at steady
            // levels.
            c->rampCount = 0;
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < ins; ++k)
                    c->current[r][k] = c->target[r][k];
            alignas(16) float out[2 * 11 + 4];
            float expected[2 * 11 + 4], in[2 * 11];
            // Eleven frames leave a remainder after groups of four, so the end of the loop is
            // tested as well.
            for (int i = 0; i < 2 * 11; ++i)
                in[i] = float(i) * 0.25f - 2.0f;
            // The mix adds to what is there, so the output starts from known values that are not
            // all zero.
            for (int i = 0; i < 2 * 11 + 4; ++i)
                out[i] = expected[i] = float(i % 3);
            for (int s = 0; s < 11; ++s)
                for (int o = 0; o < 2; ++o)
                    expected[1 + 2 * s + o] += in[s * ins + (ins == 1 ? 0 : o)] * (ins == 1 ? mono[o] : levels[3 * o]);
            // Writing from element 1 puts the output four bytes past a 16-byte boundary. Elements
            // 0 and 23 to 25 lie outside the mix and must keep their values.
            c->mix(out + 1, in, 2, ins, 11);
            for (int i = 0; i < 2 * 11 + 4; ++i)
                EXPECT_EQ(out[i], expected[i]) << (scalar ? "scalar " : "vector ") << ins << " " << i;
        }
    }
    PcmForceScalar(false);
    system_->connectionPool.giveBack(c, true);
}

TEST_F(Network, UnitWithoutInputsOrCallbackGivesZeros) {
    DSPI* root = Make(Description("Root", 0, nullptr));
    Root(root);
    // Filled with 7, so zeros in the output must have been written by the pull.
    std::vector<float> buffer(2 * 256, 7.0f);
    int32_t channels = 0;
    const float* out = Pull(root, buffer.data(), 256, 2, &channels);
    EXPECT_EQ(channels, 2);
    for (int i = 0; i < 2 * 256; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(root->release(true), RESULT_OK);
}

TEST_F(Network, MonoBelowAStereoReaderRampsToPanLevelsOfSqrtHalf) {
    const float one = 1.0f;
    // A mono unit under a stereo reader needs levels from one channel to two. They are checked
    // after the first pull, which ramps them up from 0.
    DSPI* source = Make(Description("Mono", 1, ConstantRead));
    source->userData = const_cast<float*>(&one);
    DSPI* reader = Make(Description("Stereo reader", 2, CopyRead));
    Root(reader);
    DSPConnection* c = nullptr;
    Link(reader, source, &c);
    EXPECT_EQ(source->treeLevel, 1);

    std::vector<float> buffer(2 * 128);
    int32_t channels;
    const float* out = Pull(reader, buffer.data(), 128, 2, &channels);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(c->target[0][0], std::sqrt(0.5f));
    EXPECT_EQ(c->target[1][0], std::sqrt(0.5f));
    float level = 0.0f;
    for (int s = 0; s < 128; ++s) {
        const float expected = s < 64 ? level : std::sqrt(0.5f);
        EXPECT_EQ(out[2 * s], expected) << s;
        EXPECT_EQ(out[2 * s + 1], expected) << s;
        // Adds the step in the same way as the ramp does, because sqrt(0.5) / 64 is not exact and
        // a product could round differently.
        level += std::sqrt(0.5f) / 64.0f;
    }
    EXPECT_EQ(reader->release(true), RESULT_OK);
    EXPECT_EQ(source->release(true), RESULT_OK);
}

TEST_F(Network, ASharedInputRunsOncePerBlockAndFeedsEveryReader) {
    Counted shared = {0.25f, 0};
    DSPI* input = Make(Description("Shared", 2, CountedConstant));
    input->userData = &shared;
    DSPI* left = Make(Description("Left", 0, nullptr));
    DSPI* right = Make(Description("Right", 0, nullptr));
    DSPI* root = Make(Description("Root", 0, nullptr));
    Root(root);
    Link(root, left);
    Link(root, right);
    Link(left, input);
    Link(right, input);
    // With two readers the input gets a buffer of its own, where its block stays available for the
    // second one.
    EXPECT_NE(input->ownBuffer, nullptr);
    std::vector<float> buffer(2 * 64);
    for (int block = 1; block <= 2; ++block) {
        const float* out = Pull(root, buffer.data(), 64, 2);
        // Both branches read the input, yet the count rises by one a block. The output is 0.25 +
        // 0.25 = 0.5 from the first sample.
        EXPECT_EQ(shared.calls, block);
        for (int i = 0; i < 2 * 64; ++i)
            ASSERT_EQ(out[i], 0.5f) << i;
    }
    for (DSPI* unit : {root, left, right, input})
        EXPECT_EQ(unit->release(true), RESULT_OK);
}

TEST_F(Network, LoopsAreRefusedAndReported) {
    DSPI* a = Make(Description("A", 0, nullptr));
    DSPI* b = Make(Description("B", 0, nullptr));
    Link(a, b);
    // Cleared before the callback is installed, so the count below covers this test alone.
    s_debug.clear();
    TonalGetGlobals()->debugCallback = RecordDebug;
    // a already reads b, so b reading a would close a circle. A unit that reads itself is refused
    // in the same way.
    EXPECT_EQ(b->connect(a, true, nullptr, true), RESULT_DSP_CONNECTION);
    EXPECT_EQ(a->connect(a, true, nullptr, true), RESULT_DSP_CONNECTION);
    // Through the queue the refused connection goes back to the pool.
    ASSERT_EQ(b->addInput(a, nullptr), RESULT_OK);
    // Adding the input succeeded because it was only queued. The loop is found when the queue
    // runs, and that gives the third report.
    ASSERT_EQ(DspExecutePending(system_, true), RESULT_OK);
    TonalGetGlobals()->debugCallback = nullptr;
    ASSERT_EQ(s_debug.size(), 3u);
    EXPECT_EQ(s_debug[0].first, 3);
    EXPECT_EQ(s_debug[0].second.first, b);
    EXPECT_EQ(s_debug[0].second.second, reinterpret_cast<uintptr_t>(a));
    EXPECT_EQ(b->inputCount, 0);
    EXPECT_EQ(a->release(true), RESULT_OK);
    EXPECT_EQ(b->release(true), RESULT_OK);
}

TEST_F(Network, RemovingTheMiddleOfAChainJoinsItsEnds) {
    DSPI* a = Make(Description("A", 0, nullptr));
    DSPI* x = Make(Description("X", 0, nullptr));
    DSPI* b = Make(Description("B", 0, nullptr));
    Root(a);
    Link(a, x);
    Link(x, b);
    // Removing x links a straight to b, which moves b up from level 2 to level 1.
    ASSERT_EQ(x->remove(true), RESULT_OK);
    DSPI* input = nullptr;
    ASSERT_EQ(a->getInput(0, &input, nullptr, true), RESULT_OK);
    EXPECT_EQ(input, b);
    EXPECT_EQ(x->inputCount + x->outputCount, 0);
    EXPECT_EQ(x->flags & DSP_FLAG_ACTIVE, 0u);
    EXPECT_EQ(b->treeLevel, 1);
    EXPECT_EQ(a->disconnect(x, nullptr, true), RESULT_DSP_NOT_FOUND);
    // A unit with no inputs left gives an internal error, while an index past the end of an
    // existing list is an invalid parameter.
    EXPECT_EQ(x->getInput(0, &input, nullptr, true), RESULT_INTERNAL);
    EXPECT_EQ(a->getInput(1, &input, nullptr, true), RESULT_INVALID_PARAM);
    for (DSPI* unit : {a, x, b})
        EXPECT_EQ(unit->release(true), RESULT_OK);
}

namespace {
// Stands in for an allocator that has run out of memory.
void* RefusingAlloc(uint32_t, uint32_t) {
    return nullptr;
}
}  // namespace

// The chain's ends cannot be joined when the lower one needs a buffer of its
// own for its second reader and memory runs out: the removal is queued, and
// must have run before the unit it names is freed.
TEST_F(Network, AFailedRemovalRunsItsQueuedDisconnectBeforeTheUnitIsFreed) {
    DSPI* a = Make(Description("A", 0, nullptr));
    DSPI* x = Make(Description("X", 0, nullptr));
    DSPI* b = Make(Description("B", 0, nullptr));
    DSPI* c = Make(Description("C", 0, nullptr));
    Root(a);
    Link(a, x);
    Link(x, b);
    Link(c, b);
    // Memory is refused only during the release, since making and linking the units needs it. The
    // normal routines are back before the first check.
    TonalMemSetRoutines(RefusingAlloc, nullptr, nullptr);
    const TonalResult released = x->release(true);
    TonalMemSetRoutines(nullptr, nullptr, nullptr);
    EXPECT_EQ(released, RESULT_OK);
    // An entry left in the queue would still name the freed unit.
    EXPECT_TRUE(system_->pendingCommands.empty());
    for (DSPI* unit : {a, b, c})
        EXPECT_EQ(unit->release(true), RESULT_OK);
}

TEST_F(Network, BypassAndFinishedRequests) {
    const float half = 0.5f;
    DSPI* source = Make(Description("Source", 2, ConstantRead));
    source->userData = const_cast<float*>(&half);
    DSPI* effect = Make(Description("Negate", 0, Negate));
    DSPI* root = Make(Description("Root", 0, nullptr));
    Root(root);
    Link(root, effect);
    Link(effect, source);
    std::vector<float> buffer(2 * 32);
    // The source gives 0.5 and the effect negates it. Index 5 is the right channel of frame 2,
    // taken as one sample of a constant block.
    EXPECT_EQ(Pull(root, buffer.data(), 32, 2)[5], -0.5f);
    // A bypassed unit hands its input on, so the sign comes back.
    effect->flags |= DSP_FLAG_BYPASS;
    EXPECT_EQ(Pull(root, buffer.data(), 32, 2)[5], 0.5f);
    effect->flags &= ~DSP_FLAG_BYPASS;

    // Deferred: audible for the rest of this block, silent from the next.
    ASSERT_EQ(source->setFinished(true, false), RESULT_OK);
    EXPECT_EQ(Pull(root, buffer.data(), 32, 2)[5], -0.5f);
    EXPECT_EQ(Pull(root, buffer.data(), 32, 2)[5], 0.0f);
    ASSERT_EQ(source->setFinished(false, false), RESULT_OK);
    // Taking the mark away is heard in the very next block, although this call is not immediate
    // either.
    EXPECT_EQ(Pull(root, buffer.data(), 32, 2)[5], -0.5f);
    // The immediate form silences the very next pull, one block earlier than the deferred form.
    ASSERT_EQ(source->setFinished(true, true), RESULT_OK);
    EXPECT_EQ(Pull(root, buffer.data(), 32, 2)[5], 0.0f);
    for (DSPI* unit : {root, effect, source})
        EXPECT_EQ(unit->release(true), RESULT_OK);
}

TEST_F(Network, TheCommandQueueDefersConnects) {
    DSPI* a = Make(Description("A", 0, nullptr));
    DSPI* b = Make(Description("B", 0, nullptr));
    DSPConnection* c = nullptr;
    // The connection is handed out at once, but neither unit is linked until the queue runs.
    ASSERT_EQ(a->addInput(b, &c), RESULT_OK);
    EXPECT_NE(c, nullptr);
    int32_t count = -1;
    // With false the queue is left alone, so the count still shows the old state.
    ASSERT_EQ(a->getNumInputs(&count, false), RESULT_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(a->getNumInputs(&count, true), RESULT_OK);  // runs the queue
    EXPECT_EQ(count, 1);
    EXPECT_EQ(c->outputUnit, a);

    ASSERT_EQ(a->queueDisconnect(b), RESULT_OK);
    // The flag sits on the input unit and stays until the queued disconnect has run.
    EXPECT_TRUE(b->flags & DSP_FLAG_DISCONNECT_PENDING);
    ASSERT_EQ(a->getNumInputs(&count, true), RESULT_OK);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(b->flags & DSP_FLAG_DISCONNECT_PENDING);
    EXPECT_EQ(a->addInput(nullptr, nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(a->release(true), RESULT_OK);
    EXPECT_EQ(b->release(true), RESULT_OK);
}

// Every tree level has one of 128 buffers: a connect that would put a unit at
// level 128 is refused, also when a whole branch arrives at once.
TEST_F(Network, NoUnitGoesBelowLevel127) {
    // Units 0 to 127 fill the levels of the same numbers, and the last unit is the one to be
    // refused.
    std::vector<DSPI*> chain(129);
    for (DSPI*& unit : chain)
        unit = Make(Description("Link", 0, nullptr));
    Root(chain[0]);
    for (int k = 1; k < 128; ++k)
        ASSERT_EQ(chain[k - 1]->connect(chain[k], false, nullptr, true), RESULT_OK) << k;
    EXPECT_EQ(chain[127]->treeLevel, 127);
    EXPECT_EQ(chain[127]->connect(chain[128], false, nullptr, true), RESULT_DSP_CONNECTION);

    DSPI* top = Make(Description("Top", 0, nullptr));
    DSPI* bottom = Make(Description("Bottom", 0, nullptr));
    ASSERT_EQ(top->connect(bottom, false, nullptr, true), RESULT_OK);  // outside the tree: no level yet
    // top would land on level 127 and push bottom to 128. One step higher, under unit 125, they
    // get 126 and 127.
    EXPECT_EQ(chain[126]->connect(top, false, nullptr, true), RESULT_DSP_CONNECTION);
    EXPECT_EQ(chain[125]->connect(top, false, nullptr, true), RESULT_OK);
    EXPECT_EQ(bottom->treeLevel, 127);

    std::vector<float> buffer(2 * 16);
    // Pulls once through the full depth, so the deepest level is used and not only assigned.
    Pull(chain[0], buffer.data(), 16, 2);
    // The refused unit is part of this list too, since it still has to be released.
    for (DSPI* unit : chain)
        EXPECT_EQ(unit->release(true), RESULT_OK);
    EXPECT_EQ(top->release(true), RESULT_OK);
    EXPECT_EQ(bottom->release(true), RESULT_OK);
}

namespace {

// Carries one structural change to another thread and its result back. The test reads the result
// after it has waited for the thread.
struct LockJob {
    DSPI* reader;
    DSPI* input;
    bool runQueue;  // else a protected disconnect
    TonalResult result;
};

DWORD WINAPI RunLockJob(void* data) {
    auto* job = static_cast<LockJob*>(data);
    job->result = job->runQueue ? DspExecutePending(job->reader->system, true)
                                : job->reader->disconnect(job->input, nullptr, true);
    return 0;
}

}  // namespace

// A protected disconnect and a run of the queue wait for the network lock
// without holding the queue lock, as a protected connect does: one order for
// all three, so none of them can deadlock another.
TEST_F(Network, StructuralChangesTakeTheNetworkLockFirst) {
    // The two lock pointers are viewed as critical sections, so the test can hold one and look at
    // the state of both.
    auto* network = reinterpret_cast<CRITICAL_SECTION*>(system_->dspNetworkLock);
    auto* queue = reinterpret_cast<CRITICAL_SECTION*>(system_->commandQueueLock);
    for (bool runQueue : {false, true}) {
        DSPI* a = Make(Description("A", 0, nullptr));
        DSPI* b = Make(Description("B", 0, nullptr));
        Link(a, b);
        if (runQueue) {
            // Gives the queue run something to do, so both rounds end with the input disconnected.
            ASSERT_EQ(a->queueDisconnect(b), RESULT_OK);
        }
        LockJob job = {a, b, runQueue, RESULT_INTERNAL};
        // Held by this thread, so the job has to stop at the network lock.
        EnterCriticalSection(network);
        HANDLE thread = CreateThread(nullptr, 0, RunLockJob, &job, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // Until the job waits on the network lock (a second count on it).
        const DWORD deadline = GetTickCount() + 10000;
        // The signed difference keeps the deadline working when the tick count wraps around to 0.
        while (network->LockCount < 1 && int32_t(GetTickCount() - deadline) < 0)
            Sleep(1);
        EXPECT_GE(network->LockCount, 1) << "the job never waited";
        // The job is blocked at this point, so an owner here would mean that it took the queue
        // lock first. The check has to come before the network lock is released.
        EXPECT_EQ(queue->OwningThread, nullptr) << (runQueue ? "queue run" : "disconnect") << " holds the queue lock";
        LeaveCriticalSection(network);
        // The job structure lives on this thread's stack and the thread writes to it, so its end
        // is awaited before the result is read.
        ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        CloseHandle(thread);
        EXPECT_EQ(job.result, RESULT_OK);
        EXPECT_EQ(a->inputCount, 0);
        EXPECT_EQ(a->release(true), RESULT_OK);
        EXPECT_EQ(b->release(true), RESULT_OK);
    }
}

namespace {

// A create callback that does nothing and succeeds.
TonalResult Created(DspState*) {
    return RESULT_OK;
}

}  // namespace

TEST_F(Units, WrappedPluginsAreRecordedAndVstUnitsListed) {
    const uint32_t vst = 0x56737450;
    DspDescription d = Description("VST wrapper", 0, nullptr);
    d.create = Created;
    d.typeId = DSP_TYPE_VST;
    // The unit records this address itself, as the check below compares pointers, so the variable
    // has to outlive the unit.
    d.pluginData = const_cast<uint32_t*>(&vst);
    DSPI* unit = Make(d);
    EXPECT_EQ(unit->vstPlugin, &vst);
    EXPECT_EQ(unit->winampPlugin, nullptr);
    ASSERT_FALSE(system_->vstUnits.empty());
    // The list links the units directly, and each entry leads back to its unit through owner.
    EXPECT_EQ(system_->vstUnits.next->owner, unit);
    EXPECT_EQ(unit->release(true), RESULT_OK);
    EXPECT_TRUE(system_->vstUnits.empty());

    const uint32_t other = 1;
    DspDescription winamp = Description("WINAMP DSP", 0, nullptr);
    winamp.create = Created;
    // Here the plug-in data starts with another value and the type is not set, so the pointer goes
    // to the other field and the unit stays off the list.
    winamp.pluginData = const_cast<uint32_t*>(&other);
    unit = Make(winamp);
    EXPECT_EQ(unit->winampPlugin, &other);
    EXPECT_EQ(unit->vstPlugin, nullptr);
    EXPECT_TRUE(system_->vstUnits.empty());
    EXPECT_EQ(unit->release(true), RESULT_OK);
}

// A frame wider than the matrix keeps its layout: the channels without a row
// take nothing.
TEST_F(Connections, ChannelsBeyondTheRowsKeepTheirPlace) {
    DSPConnection* c;
    ASSERT_EQ(system_->connectionPool.take(&c, true), RESULT_OK);
    c->reset();
    // The rest of the test depends on this: two rows must serve a frame of three channels.
    ASSERT_EQ(c->rows, 2);
    const float levels[2] = {0.5f, 0.25f};
    c->setLevels(levels, 1);
    // Ends the ramp, and the two lines below put the levels in force directly.
    c->rampCount = 0;
    c->current[0][0] = 0.5f;
    c->current[1][0] = 0.25f;
    const float in[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float out[12] = {};
    c->mix(out, in, 3, 1, 4);
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(out[3 * f], 0.5f * in[f]) << f;
        EXPECT_EQ(out[3 * f + 1], 0.25f * in[f]) << f;
        // The output still advances by three floats a frame, so frame 3 with input 4 becomes 2, 1
        // and an untouched 0.
        EXPECT_EQ(out[3 * f + 2], 0.0f) << f;
    }
    system_->connectionPool.giveBack(c, true);
}
