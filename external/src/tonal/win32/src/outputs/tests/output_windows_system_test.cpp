#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_dsp_desc.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_install.h"

using namespace tonal;

namespace {

// What the mixer wrote into the device's memory, read back right after each
// read from the mixer (the polled pass and the feeder mix straight into it).
struct Heard {
    std::mutex mutex;
    std::condition_variable grew;
    std::vector<int16_t> left, right;
    uint32_t reads = 0;
};
Heard s_heard;

TonalResult HearingRead(OutputState* state, void* buffer, uint32_t length) {
    TonalResult result = OutputReadFromMixer(state, buffer, length);
    if (result == RESULT_OK) {
        std::lock_guard<std::mutex> hold(s_heard.mutex);
        const int16_t* frames = static_cast<const int16_t*>(buffer);
        for (uint32_t i = 0; i < length; ++i) {
            s_heard.left.push_back(frames[2 * i]);
            s_heard.right.push_back(frames[2 * i + 1]);
        }
        ++s_heard.reads;
        s_heard.grew.notify_all();
    }
    return result;
}

class WindowsSystem : public testing::Test {
protected:
    static void SetUpTestSuite() { OutputWin32Install(); }

    void SetUp() override {
        std::lock_guard<std::mutex> hold(s_heard.mutex);
        s_heard.left.clear();
        s_heard.right.clear();
        s_heard.reads = 0;
    }

    void TearDown() override {
        if (system_) {
            EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        }
    }

    TonalResult Start(int32_t type) {
        TonalResult result = TonalSystemCreate(&system_);
        if (result == RESULT_OK)
            result = TonalSystemSetOutput(system_, type);
        if (result == RESULT_OK)
            result = TonalSystemSetDspBufferSize(system_, 1024, 4);
        return result == RESULT_OK ? TonalSystemInit(system_, 8, INIT_STREAM_FROM_UPDATE, nullptr) : result;
    }

    // Waits, with a generous limit, until `frames` frames after the first
    // audible one reached the device.
    bool WaitAudible(size_t frames) {
        std::unique_lock<std::mutex> hold(s_heard.mutex);
        return s_heard.grew.wait_for(hold, std::chrono::seconds(30), [&] {
            for (size_t i = 0; i < s_heard.left.size(); ++i)
                if (s_heard.left[i] != 0)
                    return s_heard.left.size() - i >= frames;
            return false;
        });
    }

    // A software sample of 16-bit frames, every sample holding `fill`.
    SampleSoftware* Target(int32_t channels, int32_t rate, uint32_t frames, int16_t fill) {
        CodecWaveFormat wave = {};
        wave.format = SOUND_FORMAT_PCM16;
        wave.channels = channels;
        wave.frequency = rate;
        wave.lengthPcm = frames;
        Sample* sample = nullptr;
        EXPECT_EQ(SampleSoftware::Create(system_, MODE_LOOP_OFF | MODE_2D | MODE_SOFTWARE, &wave, &sample),
                  RESULT_OK);
        if (!sample)
            return nullptr;
        sample->defaultFrequency = float(rate);
        sample->attach();
        auto* software = static_cast<SampleSoftware*>(sample);
        int16_t* data = reinterpret_cast<int16_t*>(software->data);
        for (uint32_t i = 0; i < frames * uint32_t(channels); ++i)
            data[i] = fill;
        return software;
    }

    TonalSystem system_ = nullptr;
};

struct OutputCase {
    int32_t asked;
    int32_t type;
    const char* name;
};

const OutputCase kOutputs[] = {
    {OUTPUT_DSOUND, OUTPUT_DSOUND, "Tonal DirectSound Output"},
    {OUTPUT_WINMM, OUTPUT_WINMM, "Tonal WinMM Output"},
    {OUTPUT_WASAPI, OUTPUT_WASAPI, "Tonal WASAPI Output"},
    {OUTPUT_AUTODETECT, OUTPUT_WASAPI, "Tonal WASAPI Output"},  // Wine reports Windows 6.1
};

}  // namespace

TEST_F(WindowsSystem, PlatformOutputsAreRegisteredFirstInTheirOrder) {
    ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
    PluginFactory* plugins = nullptr;
    ASSERT_EQ(system_->getPluginFactory(&plugins), RESULT_OK);
    const int32_t order[] = {OUTPUT_DSOUND, OUTPUT_WINMM, OUTPUT_WASAPI, OUTPUT_ASIO, OUTPUT_OPENAL};
    for (int32_t i = 0; i < 5; ++i) {
        OutputDescription* description = nullptr;
        ASSERT_EQ(PluginFactoryGetOutput(plugins, i, &description), RESULT_OK);
        EXPECT_EQ(description->type, order[i]);
    }
}

// Each output starts through the system, the oscillator under the soundcard
// unit reaches the device's memory as the centred sine, and release closes it.
TEST_F(WindowsSystem, TheOscillatorReachesTheDeviceThroughEveryOutput) {
    for (const OutputCase& c : kOutputs) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(Start(c.asked), RESULT_OK);
        ASSERT_NE(system_->output, nullptr);
        EXPECT_EQ(system_->outputType, c.type);
        EXPECT_STREQ(system_->output->description.name, c.name);
        int32_t rate = 0, format = 0, channels = 0;
        system_->getSoftwareFormat(&rate, &format, &channels, nullptr, nullptr, nullptr);
        ASSERT_EQ(format, SOUND_FORMAT_PCM16);
        ASSERT_EQ(channels, 2);

        system_->output->state.readFromMixer = HearingRead;
        DSPI* oscillator = nullptr;
        ASSERT_EQ(system_->createDspByType(DSP_TYPE_OSCILLATOR, &oscillator), RESULT_OK);
        ASSERT_EQ(oscillator->setParameter(1, 440.0f), RESULT_OK);
        oscillator->flags |= DSP_FLAG_ACTIVE;
        ASSERT_EQ(system_->targetUnit->addInput(oscillator, nullptr), RESULT_OK);
        ASSERT_TRUE(WaitAudible(4096));
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);

        {
            // Past the level ramp, both sides carry sqrt(0.5) of a 440 Hz sine at
            // the output's rate: x[n-1] + x[n+1] = 2 cos(w) x[n] up to the rounding.
            std::lock_guard<std::mutex> hold(s_heard.mutex);
            size_t first = 0;
            while (s_heard.left[first] == 0)
                ++first;
            const double twoCos = 2.0 * std::cos(2.0 * 3.14159265358979 * 440.0 / rate);
            int peak = 0, wrong = 0;
            for (size_t n = first + 128; n + 1 < first + 4096 && wrong < 5; ++n) {
                const int x = s_heard.left[n];
                peak = std::max(peak, std::abs(x));
                const double miss = s_heard.left[n - 1] + s_heard.left[n + 1] - twoCos * x;
                if (std::fabs(miss) > 3.0 || s_heard.right[n] != x) {
                    ADD_FAILURE() << "frame " << n - first << ": " << x << "/" << s_heard.right[n] << ", off by "
                                  << miss;
                    ++wrong;
                }
            }
            EXPECT_NEAR(peak, 23170, 4);
        }
        system_->lockDsp();
        EXPECT_EQ(oscillator->release(true), RESULT_OK);
        system_->unlockDsp();
        EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        system_ = nullptr;
    }
}

// Recording through the system: the pump moves what the device captured into
// the sound. A sound without the loop flag is filled once, then the update
// stops the device. Wine's DirectSound capture on the null device delivers
// one burst and then stands still, and the null endpoint's bursts are whole
// rings, so there the test takes what came and stops the recording itself.
TEST_F(WindowsSystem, RecordingMovesWhatTheDeviceCapturedIntoTheSound) {
    struct RecordCase {
        int32_t type;
        int32_t rate;
        uint32_t frames;
        bool fills;
        DWORD waitMs;  // for a device that does not fill the sound
    };
    const RecordCase cases[] = {
        // Wine's capture stands still at buffers of a multiple of 2400 frames.
        {OUTPUT_DSOUND, 48000, 44100, false, 30000},
        {OUTPUT_DSOUND, 22050, 44100, false, 30000},
        {OUTPUT_WINMM, 48000, 12000, true, 0},
        {OUTPUT_WINMM, 22050, 12000, true, 0},
        // The null endpoint hands over its whole 500 ms buffer per burst, so its
        // ring position mostly comes round to where it was: data may not show.
        {OUTPUT_WASAPI, 48000, 12000, false, 500},
        {OUTPUT_WASAPI, 22050, 12000, false, 500},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.rate);
        ASSERT_EQ(Start(c.type), RESULT_OK);
        Output* output = system_->output;
        int32_t drivers = 0;
        ASSERT_EQ(output->description.recordGetNumDrivers(&output->state, &drivers), RESULT_OK);
        ASSERT_GT(drivers, 0) << "no capture device";
        SampleSoftware* sound = Target(1, c.rate, c.frames, 0x5555);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(system_->startRecording(0, nullptr, false), RESULT_INVALID_PARAM);
        ASSERT_EQ(system_->startRecording(0, sound, false), RESULT_OK);
        EXPECT_EQ(output->recordSound, sound);
        EXPECT_TRUE(output->recordActive);
        EXPECT_FALSE(output->recordResample);  // the devices record at the sound's rate
        EXPECT_EQ(output->recordFormat, SOUND_FORMAT_PCM16);
        uint32_t written = 0;
        for (DWORD start = GetTickCount(), begun = start; GetTickCount() - start < 30000; Sleep(1)) {
            ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
            system_->lockDsp();
            const bool stopped = !output->recordSound;
            written = stopped ? c.frames : output->recordWrite;
            system_->unlockDsp();
            // A filled sound is stopped by the next update, not by the pump that filled it.
            if (c.fills ? stopped : written > 0 || GetTickCount() - start > c.waitMs)
                break;
            // Wine's DirectSound capture thread, starved under load, may miss the null
            // device's one burst and stand still: a still capture is started again.
            if (c.type == OUTPUT_DSOUND && written == 0 && GetTickCount() - begun > 4000) {
                ASSERT_EQ(system_->stopRecording(), RESULT_OK);
                ASSERT_EQ(system_->startRecording(0, sound, false), RESULT_OK);
                begun = GetTickCount();
            }
        }
        if (c.fills) {
            EXPECT_EQ(output->recordSound, nullptr);  // stopped by the update once full
            EXPECT_FALSE(output->recordActive);
        } else {
            if (c.type == OUTPUT_DSOUND) {
                ASSERT_GT(written, 0u);
            }
            EXPECT_EQ(system_->stopRecording(), RESULT_OK);
            EXPECT_EQ(output->recordSound, nullptr);
        }
        EXPECT_EQ(output->recordBuffer, nullptr);
        const int16_t* data = reinterpret_cast<const int16_t*>(sound->data);
        uint32_t untouched = 0;
        for (uint32_t i = 0; i < written; ++i)
            untouched += data[i] == 0x5555;
        EXPECT_EQ(untouched, 0u);
        EXPECT_EQ(sound->release(true), RESULT_OK);
        EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        system_ = nullptr;
    }
}
