#include <gtest/gtest.h>

#include <vector>

#include "external/src/tonal/src/tests/stream_fixture.h"
#include "external/src/tonal/src/tests/wav_bytes.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_soundi.h"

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

}  // namespace
