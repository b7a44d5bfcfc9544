#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal_test {

using namespace tonal;

// The mixer as the outputs see it: every sample frame it writes carries the running
// frame number in each channel (16-bit PCM), so a ring shows what reached it.
struct CountingMixer {
    static TonalResult Read(OutputState* state, void* buffer, uint32_t length) {
        CountingMixer* self = static_cast<CountingMixer*>(state->pluginData);
        std::lock_guard<std::mutex> hold(self->mutex);
        int16_t* out = static_cast<int16_t*>(buffer);
        for (uint32_t i = 0; i < length; i++)
            for (int c = 0; c < self->channels; c++)
                *out++ = int16_t(self->frames + i);
        self->frames += length;
        self->reads++;
        self->lengths = self->lengths ? self->lengths : length;
        self->changed.notify_all();
        return RESULT_OK;
    }
    int Reads() {
        std::lock_guard<std::mutex> hold(mutex);
        return reads;
    }
    // Waits, with a generous limit, until `count` reads happened.
    bool WaitReads(int count) {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, std::chrono::seconds(20), [&] { return reads >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int channels = 2;
    uint32_t frames = 0;
    int reads = 0;
    uint32_t lengths = 0;
};

// The core's side of an output: a system with its software format and ring
// geometry, the registry's object for a description, and the counting mixer.
class OutputFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        ASSERT_EQ(PluginFactoryCreate(&factory_), RESULT_OK);
    }
    void TearDown() override {
        if (output_) {
            output_->description.close(&output_->state);
            output_->release();
        }
        PluginFactoryRelease(factory_);
        TonalSystemRelease(system_);
    }
    Output* Make(OutputDescription* description, uint32_t blockLength = 1024, int32_t blockCount = 4,
                 int32_t rate = 48000) {
        EXPECT_EQ(system_->setDspBufferSize(blockLength, blockCount), RESULT_OK);
        system_->outputRate = rate;
        EXPECT_EQ(PluginFactoryCreateOutput(factory_, description, &output_), RESULT_OK);
        output_->system = system_;
        output_->state.pluginData = &mixer_;
        output_->state.readFromMixer = CountingMixer::Read;
        return output_;
    }

    TonalSystem system_ = nullptr;
    PluginFactory* factory_ = nullptr;
    Output* output_ = nullptr;
    CountingMixer mixer_;
};

// A sound as a recording's target: only its description, no sample memory.
inline void DescribeTarget(SoundI* sound, int32_t format, int32_t channels, float frequency, uint32_t length) {
    sound->format = format;
    sound->channels = channels;
    sound->defaultFrequency = frequency;
    sound->length = length;
}

}  // namespace tonal_test
