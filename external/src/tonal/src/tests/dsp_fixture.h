#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace dsptest {

using namespace tonal;

// A type no built-in output carries: the tests' own outputs never mix.
constexpr int32_t OUTPUT_TEST = 1;

// An initialised system on a silent output, without a stream thread, and
// small units to build networks from.
class DspSystem : public testing::Test {
protected:
    static TonalResult OutputInit(OutputState*, int32_t, uint32_t, int32_t*, int32_t, int32_t*, int32_t, int32_t,
                                  void*) {
        return RESULT_OK;
    }

    void SetUp() override { ASSERT_EQ(Start(), RESULT_OK); }
    void TearDown() override {
        if (system_) {
            EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        }
        system_ = nullptr;
    }

    // A speaker mode of -1 leaves the mode alone and sets the output channels.
    TonalResult Start(int32_t rate = 48000, uint32_t blockLength = 1024, int32_t outputChannels = 2,
                      int32_t speakerMode = -1, uint32_t flags = INIT_STREAM_FROM_UPDATE) {
        TonalResult result = TonalSystemCreate(&system_);
        if (result != RESULT_OK)
            return result;
        PluginFactory* factory;
        system_->getPluginFactory(&factory);
        OutputDescription silent = {};
        silent.name = "Tonal Test Output";
        silent.type = OUTPUT_TEST;
        silent.init = OutputInit;
        PluginFactoryRegisterOutput(factory, &silent, nullptr, nullptr);
        system_->setOutput(OUTPUT_TEST);
        system_->outputRate = rate;
        if (speakerMode >= 0)
            system_->setSpeakerMode(speakerMode);
        else
            system_->outputChannels = outputChannels;
        system_->setDspBufferSize(blockLength, 4);
        result = system_->init(8, flags, nullptr);
        // Runs the connects queued at start (the master group's head), so that
        // tests measure from a settled network.
        int32_t inputs = 0;
        if (result == RESULT_OK && system_->targetUnit)
            result = system_->targetUnit->getNumInputs(&inputs, true);
        return result;
    }

    // A unit of a description, active.
    DSPI* Make(const DspDescription& description) {
        DSPI* unit = nullptr;
        EXPECT_EQ(system_->createDsp(&description, &unit), RESULT_OK);
        if (unit)
            unit->flags |= DSP_FLAG_ACTIVE;
        return unit;
    }

    // Connects at once, as the command queue would.
    void Link(DSPI* reader, DSPI* input, DSPConnection** connection = nullptr) {
        ASSERT_EQ(reader->addInput(input, connection), RESULT_OK);
        ASSERT_EQ(DspExecutePending(system_, true), RESULT_OK);
    }

    // One block of the root, with the pass that ends it.
    const float* Pull(DSPI* root, float* buffer, uint32_t length, int32_t channels, int32_t* outChannels = nullptr,
                      int32_t speakerMode = 2) {
        float* out = nullptr;
        int32_t n = 0;
        EXPECT_EQ(root->read(buffer, &out, &length, channels, &n, speakerMode), RESULT_OK);
        root->endOfBlock();
        if (outChannels)
            *outChannels = n;
        return out;
    }

    void Root(DSPI* root) { ASSERT_EQ(root->updateLevel(0), RESULT_OK); }

    TonalSystem system_ = nullptr;
};

// Writes the unit's user data (a float) to every output value.
inline TonalResult ConstantRead(DspState* state, float*, float* out, uint32_t length, int32_t, int32_t channels) {
    DSPI* unit = DSPI::FromState(state);
    const float value = *static_cast<const float*>(unit->userData);
    for (uint32_t i = 0; i < length * uint32_t(channels); ++i)
        out[i] = value;
    return RESULT_OK;
}

// Copies its input and counts its calls in the user-data int.
inline TonalResult CopyRead(DspState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                            int32_t outChannels) {
    DSPI* unit = DSPI::FromState(state);
    if (unit->userData)
        ++*static_cast<int*>(unit->userData);
    for (uint32_t f = 0; f < length; ++f)
        for (int32_t c = 0; c < outChannels; ++c)
            out[f * uint32_t(outChannels) + uint32_t(c)] = c < inChannels ? in[f * uint32_t(inChannels) + uint32_t(c)]
                                                                          : 0.0f;
    return RESULT_OK;
}

inline DspDescription Description(const char* name, int32_t channels, decltype(DspDescription::read) read) {
    DspDescription d = {};
    strcpy(d.name, name);
    d.version = DSP_VERSION;
    d.channels = channels;
    d.read = read;
    return d;
}

}  // namespace dsptest
