/*
 * Exercises the WinMM output through its description's callbacks on the machine's wave devices.
 * Playback uses one looping ring: the core's mixer thread refills it behind the play position, and
 * the tests lock the ring to see what was written. Recording fills a second ring in 5 ms blocks.
 * Ring positions and lengths are counted in samples there, while the locks take and return bytes.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include "external/src/tonal/win32/src/outputs/tests/output_fixture.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_winmm.h"

using namespace tonal;
using namespace tonal_test;

namespace {

// Opens device 0 at 48000 Hz in 16-bit stereo. With the default blocks the ring is 1024 * 4 frames
// of 4 bytes, or 16384 bytes, and the tests below have that size written in.
class WinMMTest : public OutputFixture {
protected:
    Output* Open(uint32_t blockLength = 1024, int32_t blockCount = 4) {
        Output* out = Make(OutputWinMMGetDescription(), blockLength, blockCount);
        int32_t rate = 48000, format = SOUND_FORMAT_PCM16;
        EXPECT_EQ(out->description.init(&out->state, 0, 0, &rate, 2, &format, int32_t(blockLength), blockCount,
                                        nullptr),
                  RESULT_OK);
        return out;
    }
};

}  // namespace

TEST_F(WinMMTest, DescribesItselfAndItsDevices) {
    OutputDescription* d = OutputWinMMGetDescription();
    EXPECT_STREQ(d->name, "Tonal WinMM Output");
    EXPECT_EQ(d->version, 0x10100u);
    EXPECT_EQ(d->type, 7);
    // A non-zero value leaves the mixing to the core's polling thread, which the playback test
    // sees start and stop.
    EXPECT_NE(d->polling, 0);
    EXPECT_EQ(d->unlock, nullptr);  // the ring is written in place
    int32_t count = 0;
    // The device queries are given no state at all, so they must work without an open output.
    ASSERT_EQ(d->getNumDrivers(nullptr, &count), RESULT_OK);
    ASSERT_GE(count, 1);
    EXPECT_EQ(d->getNumDrivers(nullptr, nullptr), RESULT_INVALID_PARAM);
    char name[64] = {}, cut[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(d->getDriverName(nullptr, 0, name, sizeof(name)), RESULT_OK);
    EXPECT_GT(strlen(name), 0u);
    EXPECT_EQ(d->getDriverName(nullptr, 0, cut, 3), RESULT_OK);
    // A size of 3 leaves room for two characters of the name and the terminator: a long name is
    // cut, but still ends in a zero.
    EXPECT_EQ(std::string(cut, 3), std::string(name, 2) + '\0');
    EXPECT_EQ(d->getDriverName(nullptr, 0, nullptr, 10), RESULT_OK);
    uint32_t caps = 0x100;
    EXPECT_EQ(d->getDriverCaps(nullptr, 0, &caps), RESULT_OK);
    EXPECT_EQ(caps & 0x110, 0x110u);  // added to what was there; 16-bit stereo opens
}

TEST_F(WinMMTest, RingHoldsEveryBlockAndLocksWrapIntoItsStart) {
    Output* out = Open();
    void* handle = nullptr;
    ASSERT_EQ(out->description.getHandle(&out->state, &handle), RESULT_OK);
    EXPECT_NE(handle, nullptr);
    const uint32_t ring = 1024 * 4 * 4;  // 16384 bytes, played as one endless loop
    void *start = nullptr, *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    ASSERT_EQ(out->description.lock(&out->state, 0, ring, &start, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(firstLength, ring);
    EXPECT_EQ(second, nullptr);
    // The offset is taken modulo the ring: 32768 - 200 = 32568 becomes 16184. That leaves 200
    // bytes before the end, and the other 800 come from the start as the second part.
    ASSERT_EQ(out->description.lock(&out->state, 2 * ring - 200, 1000, &first, &second, &firstLength, &secondLength),
              RESULT_OK);
    EXPECT_EQ(first, static_cast<uint8_t*>(start) + ring - 200);
    EXPECT_EQ(firstLength, 200u);
    EXPECT_EQ(second, start);
    EXPECT_EQ(secondLength, 800u);
    // A playback lock longer than the ring is refused, whereas recordLock further down shortens
    // such a request.
    EXPECT_EQ(out->description.lock(&out->state, 0, ring + 1, &first, &second, &firstLength, &secondLength),
              RESULT_INVALID_PARAM);
}

TEST_F(WinMMTest, PlaysWhatTheMixerThreadWritesBehindThePlayPosition) {
    Output* out = Open();
    ASSERT_EQ(out->description.start(&out->state), RESULT_OK);
    EXPECT_TRUE(out->mixerThread.started);  // the core's mixer thread
    ASSERT_TRUE(mixer_.WaitReads(8));  // the device plays on, so blocks keep being refilled
    uint32_t position = 0;
    EXPECT_EQ(out->description.getPosition(&out->state, &position), RESULT_OK);
    EXPECT_GT(position, 0u);
    // Stopping first ends the mixer thread, so the ring no longer changes while its samples are
    // compared.
    ASSERT_EQ(out->description.stop(&out->state), RESULT_OK);
    EXPECT_FALSE(out->mixerThread.started);
    EXPECT_EQ(mixer_.lengths, 1024u);
    // Each block of the ring holds 1024 consecutive frames of the mix.
    void *ring = nullptr, *second = nullptr;
    uint32_t length = 0, secondLength = 0;
    ASSERT_EQ(out->description.lock(&out->state, 0, 16384, &ring, &second, &length, &secondLength), RESULT_OK);
    const int16_t* frames = static_cast<const int16_t*>(ring);
    for (int block = 0; block < 4; block++) {
        SCOPED_TRACE(block);
        const int16_t* b = frames + block * 2048;
        // Index 2046 is the left sample of frame 1023. The mix counts up by one per frame, and the
        // cast keeps the difference right across a 16-bit wrap: from 32000 to -32513 is -64513,
        // which becomes 1023.
        EXPECT_EQ(int16_t(b[2046] - b[0]), 1023);
        EXPECT_EQ(b[1], b[0]);
    }
}

TEST_F(WinMMTest, RefusedFormatsAndDevicesGiveTheirResults) {
    Output* out = Make(OutputWinMMGetDescription());
    int32_t rate = 48000, format = SOUND_FORMAT_PCM16;
    // A device that does not exist is a failed init, while the zero channel count below is a bad
    // parameter.
    EXPECT_EQ(out->description.init(&out->state, 999, 0, &rate, 2, &format, 1024, 4, nullptr), RESULT_OUTPUT_INIT);
    EXPECT_EQ(out->description.init(&out->state, 0, 0, &rate, 0, &format, 1024, 4, nullptr), RESULT_INVALID_PARAM);
}

TEST_F(WinMMTest, RecordsFiveMillisecondBlocksIntoAHundredBlockRing) {
    Output* out = Make(OutputWinMMGetDescription());
    const OutputDescription& d = out->description;
    int32_t count = 0;
    ASSERT_EQ(d.recordGetNumDrivers(&out->state, &count), RESULT_OK);
    EXPECT_EQ(d.recordGetNumDrivers(&out->state, nullptr), RESULT_INVALID_PARAM);
    if (count == 0)
        GTEST_SKIP() << "no wave-in device";
    char name[64] = {};
    EXPECT_EQ(d.recordGetDriverInfo(&out->state, 0, name, sizeof(name), nullptr), RESULT_OK);
    EXPECT_EQ(d.recordStart(&out->state, 0, nullptr, 0), RESULT_INVALID_PARAM);
    SoundI empty(system_);
    // A target with no length is refused just like a null one.
    DescribeTarget(&empty, SOUND_FORMAT_PCM16, 1, 44100.0f, 0);
    EXPECT_EQ(d.recordStart(&out->state, 0, &empty, 0), RESULT_INVALID_PARAM);

    SoundI target(system_);
    // The fraction shows that the rate is cut to a whole number, not rounded: 44100.9 must give
    // 44100.
    DescribeTarget(&target, SOUND_FORMAT_PCM16, 1, 44100.9f, 44100);
    ASSERT_EQ(d.recordStart(&out->state, 0, &target, 1), RESULT_OK);
    // 5 ms at 44100 Hz is 220.5 samples, cut to 220, so 100 blocks make 22000 samples or 44000
    // bytes.
    EXPECT_EQ(out->recordRingLength, 22000u);  // 100 blocks of 5 ms
    EXPECT_EQ(out->recordRate, 44100);
    // Blocks of 220 samples (440 bytes) come in as the device fills them.
    uint32_t position = 0;
    for (DWORD start = GetTickCount(); position == 0 && GetTickCount() - start < 20000;) {
        ASSERT_EQ(d.recordGetPosition(&out->state, &position), RESULT_OK);
        Sleep(1);
    }
    EXPECT_GT(position, 0u);
    // The position moves by whole blocks and wraps before it reaches 22000.
    EXPECT_EQ(position % 220, 0u);
    EXPECT_LT(position, 22000u);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // Only 100 bytes lie between offset 43900 and the end at 44000, so the remaining 900 wrap to
    // the start.
    ASSERT_EQ(d.recordLock(&out->state, 43900, 1000, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(firstLength, 100u);
    EXPECT_EQ(secondLength, 900u);
    ASSERT_EQ(d.recordLock(&out->state, 0, 50000, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(firstLength, 44000u);  // clamped to the ring
    EXPECT_EQ(second, nullptr);
    // The lock before this one left a valid pointer and length, so the null and zero below show
    // that a refused lock clears its results.
    EXPECT_EQ(d.recordLock(&out->state, 44000, 10, &first, &second, &firstLength, &secondLength),
              RESULT_INVALID_PARAM);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(firstLength, 0u);
    EXPECT_EQ(d.recordStop(&out->state), RESULT_OK);
    EXPECT_EQ(d.recordGetPosition(&out->state, nullptr), RESULT_INVALID_PARAM);
}
