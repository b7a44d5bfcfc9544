#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_systemi.h"

using namespace tonal;

namespace {

// A device that records into a ring the test writes and positions itself.
struct Device {
    std::vector<uint8_t> ring;
    uint32_t position = 0;  // samples
    int32_t format = SOUND_FORMAT_PCM16;
    int32_t rate = 48000;
    uint32_t frames = 0;
    uint32_t frameBytes = 2;
    int starts = 0;
    int stops = 0;
};
Device s_device;

TonalResult Init(OutputState*, int32_t, uint32_t, int32_t*, int32_t, int32_t*, int32_t, int32_t, void*) {
    return RESULT_OK;
}

TonalResult RecordStart(OutputState* state, int32_t, void*, int32_t) {
    Output* output = Output::FromState(state);
    output->recordFormat = s_device.format;
    output->recordRate = s_device.rate;
    output->recordRingLength = s_device.frames;
    ++s_device.starts;
    return RESULT_OK;
}

TonalResult RecordStop(OutputState*) {
    ++s_device.stops;
    return RESULT_OK;
}

TonalResult RecordPosition(OutputState*, uint32_t* position) {
    *position = s_device.position;
    return RESULT_OK;
}

TonalResult RecordLock(OutputState*, uint32_t offset, uint32_t length, void** first, void** second,
                       uint32_t* firstLength, uint32_t* secondLength) {
    const uint32_t size = uint32_t(s_device.ring.size());
    *first = s_device.ring.data() + offset;
    *firstLength = length < size - offset ? length : size - offset;
    *second = length > *firstLength ? s_device.ring.data() : nullptr;
    *secondLength = length - *firstLength;
    return RESULT_OK;
}

OutputDescription* RecordingDescription() {
    static OutputDescription d = [] {
        OutputDescription r = {};
        r.name = "Tonal Recording Test Output";
        r.type = 1;  // no built-in output has it
        r.init = Init;
        r.recordStart = RecordStart;
        r.recordStop = RecordStop;
        r.recordGetPosition = RecordPosition;
        r.recordLock = RecordLock;
        return r;
    }();
    return &d;
}

class Recording : public testing::Test {
protected:
    void SetUp() override {
        s_device = Device{};
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        PluginFactory* factory = nullptr;
        ASSERT_EQ(system_->getPluginFactory(&factory), RESULT_OK);
        ASSERT_EQ(PluginFactoryRegisterOutput(factory, RecordingDescription(), nullptr, nullptr), RESULT_OK);
        ASSERT_EQ(system_->setOutput(1), RESULT_OK);
        ASSERT_EQ(system_->init(8, INIT_STREAM_FROM_UPDATE, nullptr), RESULT_OK);
        output_ = system_->output;
    }
    void TearDown() override {
        if (sound_) {
            EXPECT_EQ(sound_->release(true), RESULT_OK);
        }
        EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
    }

    // The device's ring: `frames` mono samples of `format` at `rate`.
    void Ring(int32_t format, int32_t rate, uint32_t frames) {
        s_device.format = format;
        s_device.rate = rate;
        s_device.frames = frames;
        TonalSamplesToBytes(1, &s_device.frameBytes, 1, format);
        s_device.ring.assign(size_t(frames) * s_device.frameBytes, 0);
    }
    int16_t* Ring16() { return reinterpret_cast<int16_t*>(s_device.ring.data()); }

    // A mono 16-bit sound of `frames` at `rate`, every sample -1.
    int16_t* Sound(int32_t rate, uint32_t frames) {
        CodecWaveFormat wave = {};
        wave.format = SOUND_FORMAT_PCM16;
        wave.channels = 1;
        wave.frequency = rate;
        wave.lengthPcm = frames;
        Sample* sample = nullptr;
        EXPECT_EQ(SampleSoftware::Create(system_, MODE_LOOP_OFF | MODE_2D | MODE_SOFTWARE, &wave, &sample),
                  RESULT_OK);
        sample->defaultFrequency = float(rate);
        sample->attach();
        sound_ = static_cast<SampleSoftware*>(sample);
        auto* data = reinterpret_cast<int16_t*>(sound_->data);
        for (uint32_t i = 0; i < frames; ++i)
            data[i] = -1;
        return data;
    }

    // One read from the mixer, which runs the pump while recording.
    void Mix() {
        std::vector<int16_t> block(2 * 1024);
        ASSERT_EQ(OutputReadFromMixer(&output_->state, block.data(), 1024), RESULT_OK);
    }

    TonalSystem system_ = nullptr;
    Output* output_ = nullptr;
    SampleSoftware* sound_ = nullptr;
};

}  // namespace

// The ring holds unsigned 8-bit samples although the mixer's own format is
// 16-bit: the pump makes them signed because the device records PCM8.
TEST_F(Recording, EightBitRingsBecomeSignedSamplesOfTheSound) {
    Ring(SOUND_FORMAT_PCM8, 48000, 1000);
    for (uint32_t i = 0; i < 1000; ++i)
        s_device.ring[i] = uint8_t(128 + int(i % 200) - 100);
    int16_t* sound = Sound(48000, 4000);
    ASSERT_EQ(system_->startRecording(0, sound_, false), RESULT_OK);
    EXPECT_EQ(s_device.starts, 1);
    EXPECT_FALSE(output_->recordResample);
    s_device.position = 300;
    Mix();
    EXPECT_EQ(output_->recordRead, 300u);
    EXPECT_EQ(output_->recordWrite, 300u);
    for (uint32_t i = 0; i < 300; ++i)
        ASSERT_EQ(sound[i], (int(i % 200) - 100) * 256) << i;
    EXPECT_EQ(sound[300], -1);
}

// A ring that came round yields position - read + ring length samples, read
// across its end.
TEST_F(Recording, AWrappedRingIsReadAcrossItsEnd) {
    Ring(SOUND_FORMAT_PCM16, 48000, 1000);
    for (uint32_t i = 0; i < 1000; ++i)
        Ring16()[i] = int16_t(i * 7);
    int16_t* sound = Sound(48000, 4000);
    ASSERT_EQ(system_->startRecording(0, sound_, false), RESULT_OK);
    s_device.position = 900;
    Mix();
    s_device.position = 200;
    Mix();
    EXPECT_EQ(output_->recordRead, 200u);
    ASSERT_EQ(output_->recordWrite, 1200u);
    for (uint32_t i = 0; i < 1200; ++i)
        ASSERT_EQ(sound[i], int16_t(i % 1000 * 7)) << i;
    s_device.position = 200;  // nothing new
    Mix();
    EXPECT_EQ(output_->recordWrite, 1200u);
}

// Without the loop flag the sound is filled once: the samples past its end are
// not written over its start, and the next update stops the device.
TEST_F(Recording, AFullSoundEndsTheRecordingWithoutOverwritingItsStart) {
    Ring(SOUND_FORMAT_PCM16, 48000, 1000);
    for (uint32_t i = 0; i < 1000; ++i)
        Ring16()[i] = int16_t(i + 1);
    int16_t* sound = Sound(48000, 500);
    ASSERT_EQ(system_->startRecording(0, sound_, false), RESULT_OK);
    s_device.position = 600;
    Mix();
    EXPECT_FALSE(output_->recordActive);
    for (uint32_t i = 0; i < 500; ++i)
        ASSERT_EQ(sound[i], int16_t(i + 1)) << i;
    EXPECT_EQ(s_device.stops, 1);  // the stop before the start
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(s_device.stops, 2);
    EXPECT_EQ(output_->recordSound, nullptr);
    EXPECT_EQ(output_->recordBuffer, nullptr);
}

// With the loop flag the write position goes round the sound.
TEST_F(Recording, ALoopingRecordingGoesRoundTheSound) {
    Ring(SOUND_FORMAT_PCM16, 48000, 1000);
    for (uint32_t i = 0; i < 1000; ++i)
        Ring16()[i] = int16_t(i + 1);
    int16_t* sound = Sound(48000, 500);
    ASSERT_EQ(system_->startRecording(0, sound_, true), RESULT_OK);
    s_device.position = 600;
    Mix();
    EXPECT_TRUE(output_->recordActive);
    EXPECT_EQ(output_->recordWrite, 100u);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(sound[i], int16_t(501 + i)) << i;
    for (uint32_t i = 100; i < 500; ++i)
        ASSERT_EQ(sound[i], int16_t(i + 1)) << i;
    ASSERT_EQ(system_->stopRecording(), RESULT_OK);
    EXPECT_FALSE(output_->recordActive);
    EXPECT_EQ(output_->recordSound, nullptr);
}

// A device recording at twice the sound's rate goes through the resampler,
// which waits for three of its blocks and then takes all but one of the
// blocks there: 4096 ring samples give 3072, which are 1536 of the sound.
TEST_F(Recording, ADeviceAtAnotherRateIsResampledToTheSounds) {
    Ring(SOUND_FORMAT_PCM16, 48000, 8192);
    for (uint32_t i = 0; i < 8192; ++i)
        Ring16()[i] = int16_t(i * 4);
    int16_t* sound = Sound(24000, 4000);
    ASSERT_EQ(system_->startRecording(0, sound_, false), RESULT_OK);
    EXPECT_TRUE(output_->recordResample);
    ASSERT_NE(output_->recordResampler, nullptr);
    s_device.position = 3 * 1024 - 1;  // below three blocks: nothing
    Mix();
    EXPECT_EQ(output_->recordWrite, 0u);
    s_device.position = 4096;
    Mix();
    ASSERT_EQ(output_->recordWrite, 1536u);
    int wrong = 0;
    for (uint32_t i = 0; i < 1536 && wrong < 5; ++i)
        if (std::abs(sound[i] - int16_t(i * 8)) > 1) {
            ADD_FAILURE() << "sample " << i << ": " << sound[i] << ", expected " << i * 8;
            ++wrong;
        }
    EXPECT_EQ(sound[1536], -1);
    ASSERT_EQ(system_->stopRecording(), RESULT_OK);
    EXPECT_EQ(output_->recordResampler, nullptr);
}

TEST_F(Recording, StartChecksItsSoundAndTheOutput) {
    Ring(SOUND_FORMAT_PCM16, 48000, 1000);
    EXPECT_EQ(system_->startRecording(0, nullptr, false), RESULT_INVALID_PARAM);
    Sound(48000, 100);
    sound_->length = 0;
    EXPECT_EQ(system_->startRecording(0, sound_, false), RESULT_INVALID_PARAM);
    sound_->length = 100;
    EXPECT_EQ(s_device.starts, 0);
    EXPECT_EQ(output_->recordSound, nullptr);
}

// A sound released while it is recorded into stops the recording first.
TEST_F(Recording, ReleasingTheTargetStopsTheRecording) {
    Ring(SOUND_FORMAT_PCM16, 48000, 1000);
    Sound(48000, 4000);
    ASSERT_EQ(system_->startRecording(0, sound_, true), RESULT_OK);
    EXPECT_EQ(sound_->release(true), RESULT_OK);
    sound_ = nullptr;
    EXPECT_EQ(s_device.stops, 2);
    EXPECT_FALSE(output_->recordActive);
    EXPECT_EQ(output_->recordSound, nullptr);
    s_device.position = 500;
    Mix();  // nothing left to write into
}
