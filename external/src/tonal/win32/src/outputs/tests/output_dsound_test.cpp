/*
 * Drives the DirectSound output through the function table in its description, from listing
 * devices and reading capabilities to playback, sample buffers and capture. Open initialises an
 * output, after which a test either starts it and lets the mixer thread fill the looping mix
 * buffer, or creates samples on it directly. The mix buffer exists only between start and stop.
 * Results are checked in the output's own fields and in the bytes and capabilities DirectSound
 * itself reports. The last test replaces the system's device enumeration with its own function.
 */
#include <gtest/gtest.h>

#include "external/src/tonal/win32/src/outputs/tests/output_fixture.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_sample.h"

using namespace tonal;
using namespace tonal_test;

namespace {

class DSoundTest : public OutputFixture {
protected:
    // Makes an output and initialises it for 16-bit stereo. A failed init is recorded, but the
    // output is returned all the same, since a gtest ASSERT cannot be used in a function that
    // returns a value. rate is a local copy, so anything init writes back is not seen by the
    // caller.
    DSoundOutput* Open(uint32_t blockLength = 1024, int32_t blockCount = 4, int32_t rate = 48000) {
        auto* out = static_cast<DSoundOutput*>(Make(OutputDSoundGetDescription(), blockLength, blockCount, rate));
        int32_t format = SOUND_FORMAT_PCM16, speakerMode = SPEAKERMODE_STEREO;
        EXPECT_EQ(out->description.initEx(&out->state, 0, 0, &rate, 2, &format, &speakerMode, int32_t(blockLength),
                                          blockCount, nullptr, nullptr, nullptr),
                  RESULT_OK);
        return out;
    }
    // The bytes DirectSound holds, as they are.
    static std::vector<uint8_t> Raw(SampleDSound* sample) {
        void *first = nullptr, *second = nullptr;
        DWORD firstLength = 0, secondLength = 0;
        // Locks the DirectSound buffer directly and so bypasses the sample's own lock, which would
        // convert 8-bit data. A lock from offset 0 over the full length does not wrap, so the
        // first part holds everything.
        EXPECT_EQ(sample->buffer->Lock(0, sample->bytes, &first, &firstLength, &second, &secondLength, 0), DS_OK);
        // Copied before Unlock, after which the pointer may no longer be used.
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + firstLength);
        sample->buffer->Unlock(first, firstLength, second, secondLength);
        return bytes;
    }
};

}  // namespace

TEST_F(DSoundTest, ListsDevicesWithoutThePrimaryDriver) {
    OutputDescription* d = OutputDSoundGetDescription();
    EXPECT_STREQ(d->name, "Tonal DirectSound Output");
    EXPECT_EQ(d->type, 6);
    EXPECT_NE(d->polling, 0);
    auto* out = static_cast<DSoundOutput*>(Make(d));
    int32_t count = 0;
    ASSERT_EQ(d->getNumDrivers(&out->state, &count), RESULT_OK);
    ASSERT_GE(count, 1);
    EXPECT_EQ(d->getNumDrivers(&out->state, nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(out->version, 9u);  // DirectSoundCreate8 and a d3d9.dll beside it
    // cut starts without a terminator, so the check further down proves that one was written.
    char name[128] = {}, cut[3] = {'x', 'x', 'x'};
    GUID guid = {}, none = {};
    ASSERT_EQ(d->getDriverInfo(&out->state, 0, name, sizeof(name), &guid), RESULT_OK);
    EXPECT_STRNE(name, "Primary Sound Driver");
    EXPECT_NE(memcmp(&guid, &none, sizeof(GUID)), 0);
    EXPECT_EQ(d->getDriverInfo(&out->state, 0, cut, 3, nullptr), RESULT_OK);
    // Three bytes of room hold two characters of the name and the terminator. The null GUID
    // pointer in that call is allowed.
    EXPECT_EQ(std::string(cut, 3), std::string(name, 2) + '\0');
    EXPECT_EQ(d->getDriverInfo(&out->state, count, name, sizeof(name), nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(d->getDriverInfo(&out->state, -1, name, sizeof(name), nullptr), RESULT_INVALID_PARAM);
}

TEST_F(DSoundTest, CapabilitiesOpenAndCloseTheDevice) {
    auto* out = static_cast<DSoundOutput*>(Make(OutputDSoundGetDescription()));
    uint32_t caps = 0;
    // speakerMode and channels3D start at negative values so that a call which left them alone
    // would fail the checks below.
    int32_t low = 0, high = 0, speakerMode = -5, channels2D = 0, channels3D = -1, total = 0;
    ASSERT_EQ(out->description.getDriverCapsEx2(&out->state, 0, &caps, &low, &high, &speakerMode, &channels2D,
                                                &channels3D, &total),
              RESULT_OK);
    EXPECT_EQ(caps & 0xFC, 0xFCu);  // version 9
    EXPECT_GT(channels2D, 0);
    EXPECT_EQ(total, channels2D + channels3D);
    // Without 3D hardware voices the reported frequency range is the fixed one from 100 to 200000.
    if (channels3D == 0) {
        EXPECT_EQ(low, 100);
        EXPECT_EQ(high, 200000);
    }
    EXPECT_GE(speakerMode, SPEAKERMODE_MONO);
    // The query loads and opens the device for itself and has to undo both, so that it can be used
    // before init.
    EXPECT_EQ(out->loaded, 0);
    EXPECT_EQ(out->device, nullptr);
}

TEST_F(DSoundTest, InitGrowsTheRingToHalfASecondOfBlocks) {
    struct Case {
        uint32_t blockLength;
        int32_t blocks;
        int32_t rate;
        int32_t extra;
    };
    // Half a second at 48000 Hz is 24000 samples, or 23.4 blocks of 1024; rounded up to 24 that is
    // 20 more than the 4 asked for. 8 blocks of 4096 hold 32768 samples and need none. At 44100
    // Hz, 22050 samples need 22 blocks, again 20 more than 2.
    for (Case c : {Case{1024, 4, 48000, 20}, Case{4096, 8, 48000, 0}, Case{1024, 2, 44100, 20}}) {
        SCOPED_TRACE(c.blockLength * 100 + c.blocks);
        DSoundOutput* out = Open(c.blockLength, c.blocks, c.rate);
        EXPECT_EQ(out->extraBlocks, c.extra);
        // The caller's block count stays as requested; the growth is kept apart in extraBlocks.
        EXPECT_EQ(out->blockCount, c.blocks);
        EXPECT_EQ(out->desktopWindow, 1);  // no window given
        EXPECT_NE(out->listener, nullptr);
        EXPECT_EQ(out->lastDoppler, -1.0f);
        // Each round closes and releases its output before the next one is made. The fixture's
        // pointer is then cleared so that the released output is not touched again.
        out->description.close(&out->state);
        out->release();
        output_ = nullptr;
    }
}

TEST_F(DSoundTest, MixBufferIsFedBlockByBlockBehindTheWriteCursor) {
    DSoundOutput* out = Open();
    ASSERT_EQ(out->description.start(&out->state), RESULT_OK);
    EXPECT_TRUE(out->mixerThread.started);  // the core's mixer thread
    SampleDSound* mix = out->mixBuffer;
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->length, 1024u * 24);  // 4 blocks grown to 24 (512 ms)
    // 24 blocks of 1024 samples at 4 bytes each make 98304 bytes.
    EXPECT_EQ(mix->bytes, 1024u * 24 * 4);
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(mix->buffer->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, mix->bytes);
    // Global focus keeps the buffer audible when the application's window is not in the
    // foreground.
    EXPECT_TRUE(caps.dwFlags & DSBCAPS_GLOBALFOCUS);
    DWORD frequency = 0, status = 0;
    mix->buffer->GetFrequency(&frequency);
    mix->buffer->GetStatus(&status);
    EXPECT_EQ(frequency, 48000u);
    EXPECT_TRUE(status & DSBSTATUS_LOOPING);
    ASSERT_TRUE(mixer_.WaitReads(30));  // more blocks than the ring holds: it wrapped
    // Position follows the write cursor while blocks are written behind the fill index.
    DWORD play = 0, write = 0;
    uint32_t position = 0;
    ASSERT_EQ(out->description.getPosition(&out->state, &position), RESULT_OK);
    mix->buffer->GetCurrentPosition(&play, &write);
    // The write cursor is read after the position and may have moved past it. The min turns that
    // case into 0 instead of letting the unsigned subtraction wrap to a huge number.
    EXPECT_LE(position * 4 - std::min<DWORD>(write, position * 4), 1024u * 24 * 4);
    ASSERT_EQ(out->description.stop(&out->state), RESULT_OK);
    EXPECT_FALSE(out->mixerThread.started);
    EXPECT_EQ(out->mixBuffer, nullptr);
    EXPECT_EQ(out->hardwareMemory, 0u);
    // The peak survives the stop, while the current amount returns to zero with the mix buffer.
    EXPECT_EQ(out->hardwareMemoryPeak, 1024u * 24 * 4);
    EXPECT_EQ(out->description.stop(&out->state), RESULT_UNINITIALIZED);
}

TEST_F(DSoundTest, WrittenBlocksReachTheDeviceBuffer) {
    DSoundOutput* out = Open();
    ASSERT_EQ(out->description.start(&out->state), RESULT_OK);
    // 24 blocks are one full turn of the ring, so each of its blocks should have been written.
    ASSERT_TRUE(mixer_.WaitReads(24));
    // The thread is stopped before the buffer, and the bytes are read only when neither is
    // running.
    ASSERT_EQ(OutputStopMixerThread(out), RESULT_OK);  // no block is half written
    out->mixBuffer->buffer->Stop();
    std::vector<uint8_t> raw = Raw(out->mixBuffer);
    ASSERT_EQ(raw.size(), 1024u * 24 * 4);
    const int16_t* frames = reinterpret_cast<const int16_t*>(raw.data());
    for (int block = 0; block < 24; block++) {
        SCOPED_TRACE(block);
        // A block is 1024 stereo frames, or 2048 values. The test data rises by one per frame with
        // both sides equal, so the last left value, at 2046, lies 1023 above the first. The cast
        // to int16_t keeps this true when the ramp wraps past 32767.
        const int16_t* b = frames + block * 2048;
        EXPECT_EQ(int16_t(b[2046] - b[0]), 1023);
        EXPECT_EQ(b[2047], b[2046]);
    }
}

// DirectSound keeps 8-bit audio unsigned with silence at 0x80, while the lock shows it as signed
// with silence at 0. The conversion therefore has to happen on lock and be undone on unlock, even
// if the caller wrote nothing.
TEST_F(DSoundTest, EightBitSamplesShowSignedDataAndALockWithoutWritesKeepsIt) {
    DSoundOutput* out = Open();
    DSoundSampleDesc desc = {SOUND_FORMAT_PCM8, 1, 64, 0};
    SampleDSound* sample = nullptr;
    ASSERT_EQ(DSoundCreateSample(out, DSMODE_UNIQUE, &desc, &sample), RESULT_OK);
    EXPECT_EQ(Raw(sample), std::vector<uint8_t>(64, 0x80));  // silence, unsigned
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // Repeated because a conversion missing from one side would leave the data shifted for the
    // next lock.
    for (int round = 0; round < 3; round++) {
        ASSERT_EQ(sample->lock(0, 64, &first, &second, &firstLength, &secondLength), RESULT_OK);
        ASSERT_EQ(firstLength, 64u);
        EXPECT_EQ(static_cast<int8_t*>(first)[10], 0);
        ASSERT_EQ(sample->unlock(first, second, firstLength, secondLength), RESULT_OK);
    }
    EXPECT_EQ(Raw(sample), std::vector<uint8_t>(64, 0x80));
    ASSERT_EQ(sample->lock(0, 64, &first, &second, &firstLength, &secondLength), RESULT_OK);
    int8_t* data = static_cast<int8_t*>(first);
    // Switching between the two forms flips the top bit: -128 (0x80) is stored as 0x00, -1 (0xFF)
    // as 0x7F and 127 (0x7F) as 0xFF.
    data[0] = -128;
    data[1] = -1;
    data[2] = 127;
    ASSERT_EQ(sample->unlock(first, second, firstLength, secondLength), RESULT_OK);
    std::vector<uint8_t> raw = Raw(sample);
    EXPECT_EQ(raw[0], 0x00);
    EXPECT_EQ(raw[1], 0x7F);
    EXPECT_EQ(raw[2], 0xFF);
    ASSERT_EQ(sample->lock(0, 64, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(static_cast<int8_t*>(first)[1], -1);
    ASSERT_EQ(sample->unlock(first, second, firstLength, secondLength), RESULT_OK);
    EXPECT_EQ(out->hardwareMemory, 64u);
    // The sample's 64 bytes were counted as hardware memory, and its release has to give them
    // back.
    sample->release(true);
    EXPECT_EQ(out->hardwareMemory, 0u);
}

TEST_F(DSoundTest, SampleFormatsTheDeviceCannotHoldAreRefused) {
    DSoundOutput* out = Open();
    struct Case {
        int32_t format;
        int32_t channels;
        uint32_t mode;
        TonalResult result;
    };
    // There are two kinds of refusal: RESULT_NEEDS_SOFTWARE for the first two formats and
    // RESULT_FORMAT for the rest. The last two rows fail because of DSMODE_3D combined with four
    // channels or float data.
    for (Case c : {Case{SOUND_FORMAT_ADPCM64, 1, 0, RESULT_NEEDS_SOFTWARE},
                   Case{SOUND_FORMAT_BYTES2, 1, 0, RESULT_NEEDS_SOFTWARE},
                   Case{SOUND_FORMAT_ADPCM14, 1, 0, RESULT_FORMAT}, Case{SOUND_FORMAT_BYTES1, 1, 0, RESULT_FORMAT},
                   Case{SOUND_FORMAT_PCM16, 4, DSMODE_3D, RESULT_FORMAT},
                   Case{SOUND_FORMAT_PCMFLOAT, 1, DSMODE_3D, RESULT_FORMAT}}) {
        SCOPED_TRACE(c.format * 10 + c.channels);
        DSoundSampleDesc desc = {c.format, c.channels, 100, 0};
        SampleDSound* sample = nullptr;
        EXPECT_EQ(DSoundCreateSample(out, c.mode, &desc, &sample), c.result);
        // A refused creation leaves the caller's pointer null.
        EXPECT_EQ(sample, nullptr);
    }
    EXPECT_EQ(DSoundCreateSample(out, 0, nullptr, nullptr), RESULT_INVALID_PARAM);
}

TEST_F(DSoundTest, FourChannelSamplesNeedVersionNineAndTakeTheSpeakerMask) {
    DSoundOutput* out = Open();
    DSoundSampleDesc desc = {SOUND_FORMAT_PCM16, 4, 100, 0};
    SampleDSound* sample = nullptr;
    // The version is set by hand to reach both sides of the limit on one machine.
    out->version = 8;
    EXPECT_EQ(DSoundCreateSample(out, 0, &desc, &sample), RESULT_FORMAT);
    out->version = 9;
    out->speakerMode = SPEAKERMODE_QUAD;
    ASSERT_EQ(DSoundCreateSample(out, 0, &desc, &sample), RESULT_OK);
    WAVEFORMATEXTENSIBLE format = {};
    DWORD written = 0;
    ASSERT_EQ(sample->buffer->GetFormat(&format.Format, sizeof(format), &written), DS_OK);
    EXPECT_EQ(format.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(format.Format.nSamplesPerSec, 44100u);
    // Four channels of 2 bytes make 8 bytes per frame.
    EXPECT_EQ(format.Format.nBlockAlign, 8);
    // 0x33 is front left and right (0x1 + 0x2) plus back left and right (0x10 + 0x20), matching
    // the quad speaker mode set above.
    EXPECT_EQ(format.dwChannelMask, 0x33u);
    sample->release(true);
}

TEST_F(DSoundTest, CaptureFillsABufferOfTheTargetsSize) {
    // Made but never initialised: listing and capture have to work without playback being set up.
    auto* out = static_cast<DSoundOutput*>(Make(OutputDSoundGetDescription()));
    const OutputDescription& d = out->description;
    int32_t count = 0;
    ASSERT_EQ(d.recordGetNumDrivers(&out->state, &count), RESULT_OK);
    EXPECT_EQ(d.recordGetNumDrivers(&out->state, nullptr), RESULT_INVALID_PARAM);
    if (count == 0)
        GTEST_SKIP() << "no capture device";
    char name[128] = {};
    GUID guid = {};
    ASSERT_EQ(d.recordGetDriverInfo(&out->state, 0, name, sizeof(name), &guid), RESULT_OK);
    EXPECT_STRNE(name, "Primary Sound Capture Driver");
    EXPECT_EQ(d.recordGetDriverInfo(&out->state, count, name, sizeof(name), &guid), RESULT_INVALID_PARAM);
    EXPECT_EQ(d.recordStart(&out->state, 0, nullptr, 1), RESULT_INVALID_PARAM);

    // Wine's null capture device delivers at its own rate of 48000 Hz only, and not
    // into a buffer of exactly one second.
    SoundI target(system_);
    DescribeTarget(&target, SOUND_FORMAT_PCM16, 2, 48000.0f, 44100);
    ASSERT_EQ(d.recordStart(&out->state, 0, &target, 1), RESULT_OK);
    EXPECT_EQ(out->recordRingLength, 44100u);
    EXPECT_EQ(out->recordRate, 48000);
    EXPECT_EQ(out->recordFormat, SOUND_FORMAT_PCM16);
    // Wine's capture thread, starved under load, may miss the null device's one
    // burst and stand still: a capture still after 4 s is started again.
    uint32_t position = 0;
    // Polls for up to 20 seconds in all and restarts the capture whenever one attempt has stood
    // still for more than 4. The tick differences are unsigned, so they stay right when the
    // counter wraps.
    for (DWORD start = GetTickCount(), begun = start; position == 0 && GetTickCount() - start < 20000; Sleep(1)) {
        ASSERT_EQ(d.recordGetPosition(&out->state, &position), RESULT_OK);
        if (position == 0 && GetTickCount() - begun > 4000) {
            ASSERT_EQ(d.recordStop(&out->state), RESULT_OK);
            ASSERT_EQ(d.recordStart(&out->state, 0, &target, 1), RESULT_OK);
            begun = GetTickCount();
        }
    }
    EXPECT_GT(position, 0u);
    // The position counts samples inside the ring, so it stays below the ring's length.
    EXPECT_LT(position, 44100u);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // Locks just what has been captured so far, at 4 bytes per sample. Starting at offset 0 it
    // cannot wrap, so the first part has the whole length.
    EXPECT_EQ(d.recordLock(&out->state, 0, position * 4, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(firstLength, position * 4);
    EXPECT_EQ(d.recordUnlock(&out->state, first, second, firstLength, secondLength), RESULT_OK);
    EXPECT_EQ(d.recordStop(&out->state), RESULT_OK);

    // One second of 16-bit stereo at 44100 Hz is a 176400-byte capture buffer.
    SoundI second44k(system_);
    DescribeTarget(&second44k, SOUND_FORMAT_PCM16, 2, 44100.0f, 44100);
    ASSERT_EQ(d.recordStart(&out->state, 0, &second44k, 1), RESULT_OK);
    DSCBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(out->captureBuffer->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, 176400u);

    EXPECT_EQ(d.recordStop(&out->state), RESULT_OK);
    EXPECT_EQ(out->captureBuffer, nullptr);
    // With the capture buffer gone, asking for the position is an error rather than a zero.
    EXPECT_EQ(d.recordGetPosition(&out->state, &position), RESULT_OUTPUT_DRIVER_CALL);
}

namespace {

// A machine with the primary driver and 40 devices.
HRESULT WINAPI ManyDevices(LPDSENUMCALLBACKA callback, void* context) {
    // DirectSound's own enumeration reports the primary driver this way, with a null GUID. It must
    // not take up one of the 32 places.
    callback(nullptr, "Primary Sound Driver", "", context);
    for (int i = 0; i < 40; i++) {
        GUID guid = {};
        // Counting from 1 gives each device a distinct GUID that is not all zero.
        guid.Data1 = DWORD(i + 1);
        std::string name = "Device " + std::to_string(i);
        // The callback's return value is ignored, so all 40 devices are offered and the receiver
        // itself has to stop storing at 32. The name and GUID live only for this pass, so the list
        // must keep copies.
        callback(&guid, name.c_str(), "", context);
    }
    return DS_OK;
}

}  // namespace

TEST_F(DSoundTest, ListsTheFirst32DevicesWithAGuid) {
    auto* out = static_cast<DSoundOutput*>(Make(OutputDSoundGetDescription()));
    DSoundDriverList list = {};
    ASSERT_EQ(DSoundEnumerate(out, &list, ManyDevices), RESULT_OK);
    ASSERT_EQ(list.count, 32);
    char name[16] = {};
    GUID guid = {};
    ASSERT_EQ(DSoundDriverInfo(&list, 0, name, sizeof(name), &guid), RESULT_OK);
    EXPECT_STREQ(name, "Device 0");
    EXPECT_EQ(guid.Data1, 1u);
    // Index 31 is the last place in the list; 32 equals the count and is refused.
    ASSERT_EQ(DSoundDriverInfo(&list, 31, name, sizeof(name), &guid), RESULT_OK);
    EXPECT_STREQ(name, "Device 31");
    EXPECT_EQ(DSoundDriverInfo(&list, 32, name, sizeof(name), &guid), RESULT_INVALID_PARAM);
    // Listed once until the list is dropped.
    ASSERT_EQ(DSoundEnumerate(out, &list, ManyDevices), RESULT_OK);
    // A second listing that added to the first or ran past the limit would show here.
    EXPECT_EQ(list.count, 32);
    DSoundFreeDrivers(&list);
    EXPECT_EQ(list.count, 0);
    // With this mark cleared, the next enumeration fills the list anew.
    EXPECT_EQ(list.enumerated, 0);
}
