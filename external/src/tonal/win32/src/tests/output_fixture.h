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
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_output_win32.h"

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
        OutputSetMixerThread(nullptr);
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

// The polled mixing pass of the core, as the mixer thread runs it: every block from
// the next one to fill up to the played one, `extra` blocks behind the fill index.
inline TonalResult PolledPass(Output* out, uint32_t* next) {
    uint32_t blockLength = 0;
    int32_t count = 0, format = 0, channels = 0;
    out->system->getDspBufferSize(&blockLength, &count);
    out->system->getSoftwareFormat(nullptr, &format, &channels, nullptr, nullptr, nullptr);
    count += out->extraBlocks;
    uint32_t position = 0;
    TonalResult result = out->description.getPosition(&out->state, &position);
    if (result != RESULT_OK)
        return result;
    uint32_t play = position / blockLength % uint32_t(count);
    while (*next != play) {
        int32_t block = int32_t(*next) - out->extraBlocks;
        if (block < 0)
            block += count;
        uint32_t offset = 0, bytes = 0, samples = 0;
        TonalSamplesToBytes(uint32_t(block) * blockLength, &offset, uint32_t(channels), format);
        TonalSamplesToBytes(blockLength, &bytes, uint32_t(channels), format);
        void *first = nullptr, *second = nullptr;
        uint32_t firstLength = 0, secondLength = 0;
        result = out->description.lock(&out->state, offset, bytes, &first, &second, &firstLength, &secondLength);
        if (result != RESULT_OK)
            return result;
        TonalBytesToSamples(firstLength, &samples, uint32_t(channels), format);
        out->state.readFromMixer(&out->state, first, samples);
        if (out->description.unlock)
            result = out->description.unlock(&out->state, first, second, firstLength, secondLength);
        if (result != RESULT_OK)
            return result;
        *next = (*next + 1) % uint32_t(count);
    }
    return RESULT_OK;
}

// A stand-in for the core's mixer thread: runs the polled pass every millisecond
// from the output's start to its stop.
class PollingThread {
public:
    static void Install() {
        static const OutputMixerThread kThread = {Start, Stop};
        OutputSetMixerThread(&kThread);
    }
    static int starts;
    static int stops;

private:
    static TonalResult Start(Output* out) {
        starts++;
        s_running = true;
        s_thread = std::thread([out] {
            uint32_t next = 0;
            while (s_running) {
                PolledPass(out, &next);
                Sleep(1);
            }
        });
        return RESULT_OK;
    }
    static TonalResult Stop(Output*) {
        stops++;
        s_running = false;
        if (s_thread.joinable())
            s_thread.join();
        return RESULT_OK;
    }
    static inline std::atomic<bool> s_running{false};
    static inline std::thread s_thread;
};
inline int PollingThread::starts = 0;
inline int PollingThread::stops = 0;

}  // namespace tonal_test
