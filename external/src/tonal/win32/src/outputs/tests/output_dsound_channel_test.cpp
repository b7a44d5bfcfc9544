/*
 * Checks how channel volumes, pans and positions become DirectSound units, then plays hardware
 * sounds on a real system and reads the results back from the DirectSound buffers themselves. The
 * conversion tests at the top need no device. The fixture tests share one path: create a system,
 * choose the DirectSound output, initialise it, create a silent raw sound, play it and find the
 * voice behind the returned handle. Settings mostly enter through the public channel calls, while
 * the checks look at the voice and its buffer. A stop, or the release of a unique sample, must
 * leave the voice without a buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_channel.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_sample.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_install.h"

using namespace tonal;

// The scale is 2000 * log10(volume), held at -10000 from below: 0.5 gives -602, 0.1 gives -2000,
// and 1e-7 would give -14000 but is held at -10000.
TEST(DSoundLevels, VolumeInHundredthsOfADecibel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float volume;
        bool floatSample;
        int32_t sent;
    };
    // Zero has no logarithm, so it takes a fixed floor: -10000 for integer samples but -8000 for
    // float ones. Negative and NaN volumes count as silence, which matters because NaN fails every
    // ordered comparison and could slip past a plain range check.
    for (Case c : {Case{1.0f, false, 0}, Case{0.0f, false, -10000}, Case{0.0f, true, -8000}, Case{0.5f, false, -602},
                   Case{0.1f, true, -2000}, Case{1e-7f, false, -10000}, Case{-1.0f, false, -10000},
                   Case{nan, false, -10000}}) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(DSoundVolume(c.volume, c.floatSample), c.sent);
    }
}

// The sign picks the side and the size says how far the other side is turned down, on the same
// logarithmic scale: at 0.5 the far side keeps half its level, so 2000 * log10(0.5) = -602 is sent
// as +602.
TEST(DSoundLevels, PanFromLeftToRight) {
    struct Case {
        float pan;
        int32_t sent;
    };
    for (Case c : {Case{-1.0f, -10000}, Case{0.0f, 0}, Case{1.0f, 10000}, Case{-0.5f, -602}, Case{0.5f, 602}}) {
        SCOPED_TRACE(c.pan);
        EXPECT_EQ(DSoundPan(c.pan), c.sent);
    }
}

TEST(DSoundLevels, ConeOutsideVolume) {
    EXPECT_EQ(DSoundConeOutsideVolume(0.0f), -10000);
    EXPECT_EQ(DSoundConeOutsideVolume(std::numeric_limits<float>::quiet_NaN()), -10000);
    // 2000 * log10(0.99995) is about -0.04. It must come out as 0, so the fraction is not rounded
    // down to -1.
    EXPECT_EQ(DSoundConeOutsideVolume(0.99995f), 0);
    EXPECT_EQ(DSoundConeOutsideVolume(0.01f), -4000);
}

// With 4 bytes per sample at 44100 Hz, 250 ms is 11025 samples or 44100 bytes. PCM counts are
// multiplied by 4 and PCM byte counts pass unchanged. A raw byte position is refused in both
// directions with RESULT_FORMAT.
TEST(DSoundPositions, TimeUnitsToBytesAndBack) {
    uint32_t bytes = 0, position = 0;
    ASSERT_EQ(DSoundPositionToBytes(250, TIMEUNIT_MS, 44100.0f, 4, &bytes), RESULT_OK);
    EXPECT_EQ(bytes, 11025u * 4);
    ASSERT_EQ(DSoundPositionToBytes(1000, TIMEUNIT_PCM, 44100.0f, 4, &bytes), RESULT_OK);
    EXPECT_EQ(bytes, 4000u);
    ASSERT_EQ(DSoundPositionToBytes(123, TIMEUNIT_PCMBYTES, 44100.0f, 4, &bytes), RESULT_OK);
    EXPECT_EQ(bytes, 123u);
    EXPECT_EQ(DSoundPositionToBytes(1, TIMEUNIT_RAWBYTES, 44100.0f, 4, &bytes), RESULT_FORMAT);
    ASSERT_EQ(DSoundBytesToPosition(44100 * 4, TIMEUNIT_MS, 44100.0f, 4, &position), RESULT_OK);
    EXPECT_EQ(position, 1000u);
    ASSERT_EQ(DSoundBytesToPosition(4000, TIMEUNIT_PCM, 44100.0f, 4, &position), RESULT_OK);
    EXPECT_EQ(position, 1000u);
    EXPECT_EQ(DSoundBytesToPosition(4000, TIMEUNIT_RAWBYTES, 44100.0f, 4, &position), RESULT_FORMAT);
}

namespace {

// A system on the DirectSound output: hardware sounds live in buffers of their
// own and play on the output's voices.
class DSoundHardware : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the outputs are installed by the time SetUp
    // asks for OUTPUT_DSOUND.
    static void SetUpTestSuite() { OutputWin32Install(); }

    void SetUp() override {
        // The output type is chosen between creation and init, since init is what brings the
        // output up.
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_DSOUND), RESULT_OK);
        ASSERT_EQ(TonalSystemInit(system_, 8, 0, nullptr), RESULT_OK);
        // An unchecked downcast. It holds only because OUTPUT_DSOUND was selected above, so a
        // change of output type there must change this line too.
        output_ = static_cast<DSoundOutput*>(system_->output);
    }
    void TearDown() override {
        // Sounds go before the system they were created on.
        for (TonalSound sound : sounds_)
            EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
        EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
    }

    // Makes a hardware sound from 8192 zero bytes, which is 4096 samples in the default mono
    // 16-bit format. MODE_RAW means the data has no header, so the format, channel count and rate
    // come from info. Returns null, with a failure recorded, if the creation fails, and null
    // without one if the sound is of another class. The fixture keeps the release duty.
    SampleDSound* Create(uint32_t mode, int32_t channels = 1, int32_t format = SOUND_FORMAT_PCM16) {
        std::vector<uint8_t> data(8192, 0);
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.length = uint32_t(data.size());
        info.numChannels = channels;
        info.defaultFrequency = 22050;
        info.format = format;
        TonalSound sound = nullptr;
        EXPECT_EQ(TonalSystemCreateSound(system_, reinterpret_cast<const char*>(data.data()),
                                         MODE_MEMORY | MODE_RAW | MODE_HARDWARE | mode, &info, &sound),
                  RESULT_OK);
        // Stored before the cast below, so a sound that turns out to be of another class is still
        // released in TearDown.
        if (sound)
            sounds_.push_back(sound);
        return dynamic_cast<SampleDSound*>(sound);
    }
    // Resolves a handle to its single DirectSound voice. The result is null for a stale handle,
    // for a channel with more or fewer than one real voice, and for a voice of another class. The
    // caller borrows the pointer and must not delete it.
    ChannelDSound* Voice(TonalChannel handle) {
        ChannelI* channel = nullptr;
        EXPECT_EQ(TonalValidateChannel(handle, &channel), RESULT_OK);
        return channel && channel->realCount == 1 ? dynamic_cast<ChannelDSound*>(channel->real[0]) : nullptr;
    }
    // Compares by identity, not by content. A null pool gives false, as the loop condition tests p
    // before reading its count.
    static bool InPool(const void* pool, const ChannelReal* voice) {
        const auto* p = static_cast<const ChannelPool*>(pool);
        for (int32_t i = 0; p && i < p->count; ++i)
            if (p->channels[i] == voice)
                return true;
        return false;
    }

    TonalSystem system_ = nullptr;
    // Borrowed from system_ and invalid once that is released.
    DSoundOutput* output_ = nullptr;
    // Sounds that TearDown still has to release. A test that releases one itself must take it out
    // first.
    std::vector<TonalSound> sounds_;
};

}  // namespace

TEST_F(DSoundHardware, InitMakesA2DAndA3DPoolOfHardwareVoices) {
    ASSERT_NE(output_, nullptr);
    const auto* pool2D = static_cast<const ChannelPool*>(output_->pool2D);
    const auto* pool3D = static_cast<const ChannelPool*>(output_->pool3D);
    ASSERT_NE(pool2D, nullptr);
    ASSERT_NE(pool3D, nullptr);
    // Separate pools let a test tell from InPool whether a sound was given a 2D or a 3D voice.
    EXPECT_NE(output_->pool2D, output_->pool3D);
    EXPECT_EQ(pool2D->count, output_->channels2D);
    EXPECT_EQ(pool3D->count, output_->channels3D);
    EXPECT_EQ(output_->hardware2D, output_->channels2D);
    EXPECT_GT(pool2D->count, 0);
    // Before anything plays, a voice knows its output and its own index but holds no buffer. A
    // buffer arrives with a play and leaves with the stop.
    for (int32_t i = 0; i < pool2D->count; ++i) {
        auto* voice = dynamic_cast<ChannelDSound*>(pool2D->channels[i]);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->owner, output_);
        EXPECT_EQ(voice->buffer, nullptr);
        EXPECT_EQ(voice->poolIndex, i);
    }
}

TEST_F(DSoundHardware, AVoicePlaysADuplicateOfTheSamplesBufferAndTakesItsLevels) {
    // The loop keeps the sound alive during the checks: 4096 samples at 22050 Hz last only about
    // 186 ms.
    SampleDSound* sample = Create(MODE_2D | MODE_LOOP_NORMAL);
    ASSERT_NE(sample, nullptr);
    TonalChannel handle = 0;
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sample, false, &handle), RESULT_OK);
    ChannelDSound* voice = Voice(handle);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(InPool(output_->pool2D, voice));
    ASSERT_NE(voice->buffer, nullptr);
    EXPECT_NE(voice->buffer, sample->buffer);  // not unique: a duplicate
    DWORD status = 0, frequency = 0;
    // 1 lies above DirectSound's highest volume of 0, so a GetVolume that wrote nothing would be
    // noticed.
    LONG volume = 1, pan = 1;
    ASSERT_EQ(voice->buffer->GetStatus(&status), DS_OK);
    // Only these two bits are compared, because the status word can also carry others, such as
    // where the buffer is located.
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    ASSERT_EQ(voice->buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);  // the sound's default
    uint8_t playing = 0;
    ASSERT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_OK);
    EXPECT_EQ(playing, 1);

    // No system update runs between a setter and its check, so each of these values must reach the
    // buffer within the call.
    ASSERT_EQ(TonalChannelSetVolume(handle, 0.5f), RESULT_OK);
    ASSERT_EQ(voice->buffer->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -602);
    ASSERT_EQ(TonalChannelSetVolume(handle, 0.0f), RESULT_OK);
    ASSERT_EQ(voice->buffer->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -10000);
    ASSERT_EQ(TonalChannelSetPan(handle, 1.0f), RESULT_OK);
    ASSERT_EQ(voice->buffer->GetPan(&pan), DS_OK);
    EXPECT_EQ(pan, 10000);
    ASSERT_EQ(TonalChannelSetPan(handle, -0.5f), RESULT_OK);
    ASSERT_EQ(voice->buffer->GetPan(&pan), DS_OK);
    EXPECT_EQ(pan, -602);
    ASSERT_EQ(TonalChannelSetFrequency(handle, 30000.0f), RESULT_OK);
    ASSERT_EQ(voice->buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 30000u);

    // DirectSound buffers have no paused state, so a pause shows as a buffer that is not playing.
    // The voice keeps the buffer meanwhile, and resuming sets the same one going again.
    ASSERT_EQ(TonalChannelSetPaused(handle, true), RESULT_OK);
    ASSERT_EQ(voice->buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
    ASSERT_EQ(TonalChannelSetPaused(handle, false), RESULT_OK);
    ASSERT_EQ(voice->buffer->GetStatus(&status), DS_OK);
    EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);

    ASSERT_EQ(TonalChannelStop(handle), RESULT_OK);
    // The voice belongs to the pool, not to the play, so it can still be read after the stop.
    EXPECT_EQ(voice->buffer, nullptr);
    EXPECT_NE(voice->flags & REAL_STOPPED, 0u);
}

TEST_F(DSoundHardware, AUniqueSamplePlaysOnItsOwnBufferFromItsStart) {
    SampleDSound* sample = Create(MODE_2D | MODE_LOOP_OFF | MODE_UNIQUE);
    ASSERT_NE(sample, nullptr);
    TonalChannel handle = 0;
    // Starting paused separates the choice of buffer from its playback and leaves time to compare
    // the pointers.
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sample, true, &handle), RESULT_OK);
    ChannelDSound* voice = Voice(handle);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->buffer, sample->buffer);
    DWORD status = 0;
    ASSERT_EQ(voice->buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);  // started paused
    ASSERT_EQ(TonalChannelSetPaused(handle, false), RESULT_OK);
    ASSERT_EQ(voice->buffer->GetStatus(&status), DS_OK);
    // The looping bit is part of the mask to prove that MODE_LOOP_OFF reached the buffer's Play
    // call.
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DWORD(DSBSTATUS_PLAYING));
    ASSERT_EQ(TonalChannelStop(handle), RESULT_OK);
    EXPECT_EQ(voice->buffer, nullptr);
    EXPECT_NE(sample->buffer, nullptr);  // the sample keeps what it owns
}

TEST_F(DSoundHardware, A3DVoiceSendsItsPlaceToThe3DBufferAndRefusesPan) {
    if (output_->channels3D == 0)
        GTEST_SKIP() << "no 3D voices";
    SampleDSound* sample = Create(MODE_3D | MODE_LOOP_NORMAL);
    ASSERT_NE(sample, nullptr);
    TonalChannel handle = 0;
    // Playing: the settings go deferred and the output's update commits them.
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sample, false, &handle), RESULT_OK);
    ChannelDSound* voice = Voice(handle);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(InPool(output_->pool3D, voice));
    ASSERT_NE(voice->buffer3D, nullptr);
    const TonalVector at = {3.0f, 1.0f, 2.0f}, still = {0, 0, 0};
    ASSERT_EQ(TonalChannelSet3DAttributes(handle, &at, &still), RESULT_OK);
    ASSERT_EQ(TonalChannelSet3DMinMaxDistance(handle, 2.0f, 50.0f), RESULT_OK);
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(output_->commitPending, 0);
    // Zeros differ from each expected coordinate, so a read that left the struct untouched would
    // fail.
    D3DVECTOR position = {};
    ASSERT_EQ(voice->buffer3D->GetPosition(&position), DS_OK);
    EXPECT_FLOAT_EQ(position.x, 3.0f);
    EXPECT_FLOAT_EQ(position.y, 1.0f);
    EXPECT_FLOAT_EQ(position.z, 2.0f);
    D3DVALUE minimum = 0, maximum = 0;
    ASSERT_EQ(voice->buffer3D->GetMinDistance(&minimum), DS_OK);
    ASSERT_EQ(voice->buffer3D->GetMaxDistance(&maximum), DS_OK);
    EXPECT_FLOAT_EQ(minimum, 2.0f);
    EXPECT_FLOAT_EQ(maximum, 50.0f);
    // Asked of the voice directly, since the refusal is the voice's own. A 3D voice gets its left
    // and right balance from its position.
    EXPECT_EQ(voice->setPan(1.0f, 0.0f), RESULT_FORMAT);
    ASSERT_EQ(TonalChannelStop(handle), RESULT_OK);
    EXPECT_EQ(voice->buffer3D, nullptr);
}

TEST_F(DSoundHardware, PositionsGoToTheBuffersCursorInTheirTimeUnit) {
    SampleDSound* sample = Create(MODE_2D | MODE_LOOP_NORMAL);  // 4096 mono 16-bit samples
    ASSERT_NE(sample, nullptr);
    TonalChannel handle = 0;
    // Paused, so the play cursor stays where setPosition puts it and exact values can be compared.
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sample, true, &handle), RESULT_OK);
    ChannelI* channel = nullptr;
    ASSERT_EQ(TonalValidateChannel(handle, &channel), RESULT_OK);
    ChannelDSound* voice = Voice(handle);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(channel->setPosition(1000, TIMEUNIT_PCM), RESULT_OK);
    DWORD play = 0, write = 0;
    ASSERT_EQ(voice->buffer->GetCurrentPosition(&play, &write), DS_OK);
    // 1000 mono 16-bit samples are 2000 bytes, the unit DirectSound's cursors use. The reads below
    // turn 2000 back into 1000 samples, or return it as it is for PCM bytes.
    EXPECT_EQ(play, 2000u);
    uint32_t position = 0;
    ASSERT_EQ(TonalChannelGetPosition(handle, &position, TIMEUNIT_PCM), RESULT_OK);
    EXPECT_EQ(position, 1000u);
    ASSERT_EQ(TonalChannelGetPosition(handle, &position, TIMEUNIT_PCMBYTES), RESULT_OK);
    EXPECT_EQ(position, 2000u);
    EXPECT_EQ(voice->getPosition(&position, TIMEUNIT_RAWBYTES), RESULT_FORMAT);
    EXPECT_EQ(voice->getPosition(nullptr, TIMEUNIT_PCM), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalChannelStop(handle), RESULT_OK);
}

TEST_F(DSoundHardware, ReleasingAUniqueSampleStopsItsChannelBeforeTheBufferGoes) {
    SampleDSound* sample = Create(MODE_2D | MODE_LOOP_NORMAL | MODE_UNIQUE);
    ASSERT_NE(sample, nullptr);
    TonalChannel handle = 0;
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sample, false, &handle), RESULT_OK);
    ChannelDSound* voice = Voice(handle);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->buffer, sample->buffer);
    // The sample is released by hand on the next line, so TearDown must not find it and release it
    // again.
    sounds_.clear();
    ASSERT_EQ(TonalSoundRelease(sample), RESULT_OK);
    // The voice shared the sample's own buffer, so it has to let go of it before the sample
    // releases it, or it would keep a dangling pointer.
    EXPECT_EQ(voice->buffer, nullptr);
    EXPECT_NE(voice->flags & REAL_STOPPED, 0u);
    uint8_t playing = 1;
    EXPECT_NE(TonalChannelIsPlaying(handle, &playing), RESULT_OK);  // the handle is gone with the play
}
