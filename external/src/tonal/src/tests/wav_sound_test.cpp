#include <gtest/gtest.h>

#include <vector>

#include "external/src/tonal/src/tests/stream_fixture.h"
#include "external/src/tonal/src/tests/unmeasured_file.h"
#include "external/src/tonal/src/tests/watchdog.h"
#include "external/src/tonal/src/tests/wav_bytes.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_stream.h"

// Sounds made from WAV files through the system, samples and streams alike:
// what the file's own chunks and its damaged headers make of them.
namespace {

using namespace tonal;
using namespace streamtest;
using namespace wavbytes;

constexpr uint32_t SAMPLE_2D = MODE_SOFTWARE | MODE_2D;

class WavSounds : public Streaming {
protected:
    WavSounds() : Streaming("tonal-wav-sounds") {}

    // The file in memory, as a sample or a stream.
    TonalResult FromMemory(const Bytes& file, uint32_t mode, TonalSound* sound) {
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.length = uint32_t(file.size());
        return TonalSystemCreateSound(system_, reinterpret_cast<const char*>(file.data()), mode | MODE_MEMORY, &info,
                                      sound);
    }
};

// A 1 KB file whose data chunk claims 0x7FFFFF00 bytes: the sound holds the
// samples the file has, and no more is asked of the pool.
TEST_F(WavSounds, ADataSizePastTheFileMakesASoundOfWhatIsThere) {
    Start(0);
    const Bytes file = Riff({Fmt(1, 1, 48000, 16), Chunk("data", Ramp16(490), 0x7FFFFF00u)});
    ASSERT_EQ(file.size(), 1024u);
    for (uint32_t mode : {SAMPLE_2D, STREAM_2D}) {
        SCOPED_TRACE(mode);
        const int32_t before = TonalMemGetPool()->bytesInUse;
        TonalSound sound = nullptr;
        ASSERT_EQ(FromMemory(file, mode, &sound), RESULT_OK);
        EXPECT_EQ(static_cast<SoundI*>(sound)->length, 490u);
        EXPECT_LT(TonalMemGetPool()->bytesInUse - before, 1 << 20);
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    }
}

// The file's cue points become the sound's sync points, named by their
// labels, in offset order, for a sample and a stream alike.
TEST_F(WavSounds, CuePointsBecomeNamedSyncPoints) {
    Start(0);
    const Bytes file = Riff({Fmt(1, 1, 48000, 16), Cue({{7, 9600}, {3, 480}, {9, 24000}}),
                             Labels({{3, "intro"}, {7, "verse"}, {8, "no such cue"}}), Chunk("data", Ramp16(48000))});
    struct Point {
        const char* name;
        uint32_t samples, ms;
    };
    const Point expected[] = {{"intro", 480, 10}, {"verse", 9600, 200}, {"", 24000, 500}};
    for (uint32_t mode : {SAMPLE_2D, STREAM_2D}) {
        SCOPED_TRACE(mode);
        TonalSound sound = nullptr;
        ASSERT_EQ(FromMemory(file, mode, &sound), RESULT_OK);
        auto* object = static_cast<SoundI*>(sound);
        int32_t count = 0;
        ASSERT_EQ(object->getNumSyncPoints(&count), RESULT_OK);
        ASSERT_EQ(count, 3);
        for (int32_t i = 0; i < count; ++i) {
            SyncPoint* point = nullptr;
            ASSERT_EQ(object->getSyncPoint(i, &point), RESULT_OK);
            char name[32] = {};
            uint32_t samples = 0, ms = 0;
            ASSERT_EQ(object->getSyncPointInfo(point, name, sizeof(name), &samples, TIMEUNIT_PCM), RESULT_OK);
            ASSERT_EQ(object->getSyncPointInfo(point, nullptr, 0, &ms, TIMEUNIT_MS), RESULT_OK);
            EXPECT_STREQ(name, expected[i].name) << i;
            EXPECT_EQ(samples, expected[i].samples) << i;
            EXPECT_EQ(ms, expected[i].ms) << i;
            EXPECT_EQ(point->index, i);
        }
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    }
}

// A file's own loop, 1000 to 4999 in 8000 frames, played with one loop:
// frames 0..4999, then 1000..4999 again, then 5000..7999.
TEST_F(WavSounds, TheFilesLoopIsPlayedBySamplesAndStreams) {
    const std::vector<int16_t> pcm = Signal(8000);
    const Bytes file = Riff({Fmt(1, 2, 48000, 16), Smpl(1, 1000, 4999), Chunk("data", Pcm16(pcm))});
    ASSERT_TRUE(folder_.Write("looped.wav", file.data(), file.size()));
    for (uint32_t mode : {SAMPLE_2D, STREAM_2D}) {
        SCOPED_TRACE(mode);
        Start(0);
        ASSERT_EQ(TonalSystemCreateSound(system_, folder_.Win("looped.wav").c_str(), mode, nullptr, &sound_),
                  RESULT_OK);
        uint32_t start = 0, end = 0;
        ASSERT_EQ(static_cast<SoundI*>(sound_)->getLoopPoints(&start, TIMEUNIT_PCM, &end, TIMEUNIT_PCM), RESULT_OK);
        EXPECT_EQ(start, 1000u);
        EXPECT_EQ(end, 4999u);
        TonalChannel channel = Play();
        ASSERT_EQ(TonalChannelSetLoopCount(channel, 1), RESULT_OK);
        ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
        Mix(int(12000 / BLOCK) + 3);
        const std::vector<Frame> out = Written();
        const size_t first = FirstSound(out);
        ExpectSource(out, first + RAMP, pcm, RAMP, 5000 - RAMP);
        ExpectSource(out, first + 5000, pcm, 1000, 4000);
        ExpectSource(out, first + 9000, pcm, 5000, 3000);
        ExpectSilence(out, first + 12000);
    }
}

// A loop that starts past the data: samples and streams both loop the whole
// sound, and a stream's first buffer is made (it went round the empty loop
// for ever). A file of unknown length whose data ends before the loop its
// header describes ends the stream instead.
TEST_F(WavSounds, ALoopPastTheDataNeverHoldsCreationUp) {
    Start(0);
    const std::vector<int16_t> pcm = Signal(8000);
    const Bytes pastEnd = Riff({Fmt(1, 2, 48000, 16), Smpl(1, 9000, 9500), Chunk("data", Pcm16(pcm))});
    for (uint32_t mode : {SAMPLE_2D, STREAM_2D}) {
        SCOPED_TRACE(mode);
        TonalSound sound = nullptr;
        watchdog::Within(20000, "creating a sound whose loop starts past its data",
                         [&] { ASSERT_EQ(FromMemory(pastEnd, mode, &sound), RESULT_OK); });
        ASSERT_NE(sound, nullptr);
        uint32_t start = 1, end = 0;
        ASSERT_EQ(static_cast<SoundI*>(sound)->getLoopPoints(&start, TIMEUNIT_PCM, &end, TIMEUNIT_PCM), RESULT_OK);
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 7999u);
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    }

    // The header says 8000 frames and a loop from 5000; the file ends at 4000.
    Bytes cut = Riff({Fmt(1, 2, 48000, 16), Smpl(1, 5000, 7999), Chunk("data", Pcm16(pcm))});
    cut.resize(cut.size() - 4 * 4000);
    unmeasured::File::Serve(cut, false);
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    unmeasured::File::Into(&info);
    watchdog::Within(20000, "creating a stream whose loop lies past the end of its file", [&] {
        ASSERT_EQ(TonalSystemCreateSound(system_, "unmeasured.wav", STREAM_2D, &info, &sound_), RESULT_OK);
    });
    EXPECT_TRUE(static_cast<Stream*>(static_cast<SoundI*>(sound_))->streamFlags & STREAM_FINISHED);
}

}  // namespace
