/*
 * Exercises the memory side of software samples: where the data sits, what a lock hands out, and
 * how the frames after a loop's end are swapped for a guard. The plain tests build one
 * SampleSoftware and lock it directly, while LoopGuard changes its mode and loop points and reads
 * the raw frames back. SplitSample puts a parent Sample over mono software parts, so a lock goes
 * through a staging buffer that belongs to the system and is shared between parents. A lock on
 * such a parent holds a critical section until its unlock, so the two calls must be paired.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "external/src/tonal/src/tests/sound_fixture.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_sample_software.h"

namespace soundtest {
namespace {

constexpr uint32_t ONE_SHOT = MODE_LOOP_OFF | MODE_2D | MODE_SOFTWARE;

// Builds a sample whose loop spans all its frames and attaches it to the system. The caller must
// release it, unless it is handed to a parent through split(), whose release then covers it.
SampleSoftware* MakeSoftware(SystemI* system, int32_t format, int32_t channels, uint32_t frames,
                             uint32_t mode = ONE_SHOT) {
    CodecWaveFormat wave = {};
    wave.format = format;
    wave.channels = channels;
    wave.frequency = 48000;
    wave.lengthPcm = frames;
    Sample* sample = nullptr;
    EXPECT_EQ(SampleSoftware::Create(system, mode, &wave, &sample), RESULT_OK);
    sample->loopLength = frames;
    sample->attach();
    return static_cast<SampleSoftware*>(sample);
}

int16_t* Pcm16(SampleSoftware* sample) {
    return reinterpret_cast<int16_t*>(sample->data);
}

using SoftwareSample = SoundSystem;

// The 24-bit frames take 3, 6 and 18 bytes, so the guards come to 12, 24 and 72 bytes. With 1001
// frames none of the data sizes is a multiple of 16, so the alignment can't come from a convenient
// size.
TEST_F(SoftwareSample, DataIsAlignedWithFourFramesOfRoomEitherSide) {
    for (int32_t channels : {1, 2, 6}) {
        SampleSoftware* sample = MakeSoftware(system_, SOUND_FORMAT_PCM24, channels, 1001);
        const uint32_t frame = 3u * uint32_t(channels);
        EXPECT_EQ(sample->size, 1001 * frame);
        EXPECT_EQ(sample->guardBytes, 4 * frame);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(sample->data) % 16, 0u);
        const auto* block = static_cast<uint8_t*>(sample->allocation);
        // The data starts at least one guard into the block. Aligning it may push it further, but
        // by no more than the 16 spare bytes, or the guard behind the data would leave the block.
        EXPECT_GE(sample->data, block + sample->guardBytes);
        // The pool block is size + two guards + 16 bytes long.
        EXPECT_LE(sample->data + sample->size + sample->guardBytes,
                  block + sample->size + 2 * sample->guardBytes + 16);
        // Saved frames fit inside the sample object only up to 8 bytes. The three layouts here
        // need at least 12, so the pointer must lead elsewhere.
        EXPECT_EQ(sample->guardSave == sample->guardInline, 4 * frame <= 8);
        EXPECT_EQ(sample->release(true), RESULT_OK);
    }
    CodecWaveFormat bad = {};
    // One past the last known format: creation fails and hands out no sample.
    bad.format = SOUND_FORMAT_MAX + 1;
    Sample* none = nullptr;
    EXPECT_EQ(SampleSoftware::Create(system_, ONE_SHOT, &bad, &none), RESULT_FORMAT);
    EXPECT_EQ(none, nullptr);
}

// Locking 300 bytes at 3900 leaves 100 up to the end of the 4000, and the other 200 come from the
// start of the data. Both parts point straight into the sample, so writes land without a copy.
TEST_F(SoftwareSample, ALockPastTheEndWrapsIntoTheSecondPart) {
    SampleSoftware* sample = MakeSoftware(system_, SOUND_FORMAT_PCM16, 2, 1000);  // 4000 bytes
    void *first, *second;
    uint32_t firstLength, secondLength;
    ASSERT_EQ(TonalSoundLock(sample, 3900, 300, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(first, sample->data + 3900);
    EXPECT_EQ(firstLength, 100u);
    EXPECT_EQ(second, sample->data);
    EXPECT_EQ(secondLength, 200u);
    memset(first, 0x11, firstLength);
    memset(second, 0x22, secondLength);
    ASSERT_EQ(TonalSoundUnlock(sample, first, second, firstLength, secondLength), RESULT_OK);
    EXPECT_EQ(sample->data[3999], 0x11);
    EXPECT_EQ(sample->data[199], 0x22);
    // The second part covers bytes 0 to 199, so byte 200 still has the zero it was created with.
    EXPECT_EQ(sample->data[200], 0x00);

    // A region that ends exactly at the end of the data doesn't wrap, so the second part is null
    // and empty.
    ASSERT_EQ(TonalSoundLock(sample, 0, 4000, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(firstLength, 4000u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondLength, 0u);
    ASSERT_EQ(TonalSoundUnlock(sample, first, second, firstLength, secondLength), RESULT_OK);

    struct Case {
        uint32_t offset, length;
    };
    // An offset at the end, a length one byte too long, and an offset whose sum with the length
    // wraps: 0xFFFFFFFF + 4 is 3 in 32 bits, so a check of the sum alone would let it through.
    for (const Case& c : {Case{4000, 1}, Case{0, 4001}, Case{0xFFFFFFFFu, 4}}) {
        // Filled with junk so that the nulls and zeros below prove the refused lock cleared its
        // results.
        first = second = sample;
        firstLength = secondLength = 7;
        EXPECT_EQ(TonalSoundLock(sample, c.offset, c.length, &first, &second, &firstLength, &secondLength),
                  RESULT_INVALID_PARAM);
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(firstLength, 0u);
        EXPECT_EQ(secondLength, 0u);
    }
    EXPECT_EQ(TonalSoundRelease(sample), RESULT_OK);
}

// A 16-bit mono sample of 100 frames counting 0..99, looping over 10..49.
class LoopGuard : public SoundSystem {
protected:
    void SetUp() override {
        SoundSystem::SetUp();
        sample_ = MakeSoftware(system_, SOUND_FORMAT_PCM16, 1, 100);
        for (int16_t i = 0; i < 100; ++i)
            Pcm16(sample_)[i] = i;
        // Both ends are inclusive, so the loop is 40 frames long and its guard belongs at frames
        // 50 to 53. The sample starts out as a one-shot, so nothing is overwritten yet.
        ASSERT_EQ(sample_->setLoopPoints(10, TIMEUNIT_PCM, 49, TIMEUNIT_PCM), RESULT_OK);
    }
    // The sample goes first, because the system it is attached to is torn down by the base class.
    void TearDown() override {
        EXPECT_EQ(sample_->release(true), RESULT_OK);
        SoundSystem::TearDown();
    }
    // Copies four frames straight from memory, bypassing lock(), so a guard shows up as it lies
    // there. An index of 100 is allowed too: it reads the four frames of room behind the data.
    std::vector<int16_t> After(uint32_t at) const { return {Pcm16(sample_) + at, Pcm16(sample_) + at + 4}; }

    SampleSoftware* sample_ = nullptr;
};

// The guard replaces real frames, which must be saved first and restored when looping stops. Going
// from normal to bidirectional must not save the first guard as if it were data, or the last check
// would find 10 to 13 instead of 50 to 53.
TEST_F(LoopGuard, ALoopRepeatsItsStartAfterItsEnd) {
    EXPECT_EQ(After(50), (std::vector<int16_t>{50, 51, 52, 53}));  // no guard while not looping
    ASSERT_EQ(sample_->setMode(MODE_LOOP_NORMAL), RESULT_OK);
    EXPECT_EQ(After(50), (std::vector<int16_t>{10, 11, 12, 13}));
    ASSERT_EQ(sample_->setMode(MODE_LOOP_BIDI), RESULT_OK);
    EXPECT_EQ(After(50), (std::vector<int16_t>{49, 48, 47, 46}));  // the loop played backwards
    ASSERT_EQ(sample_->setMode(MODE_LOOP_OFF), RESULT_OK);
    EXPECT_EQ(After(50), (std::vector<int16_t>{50, 51, 52, 53}));
}

TEST_F(LoopGuard, LockingTheGuardSeesTheDataAndUnlockPutsTheGuardBack) {
    ASSERT_EQ(sample_->setLoopCount(-1), RESULT_OK);  // loops normally
    void *first, *second;
    uint32_t firstLength, secondLength;
    // Offset 100 is frame 50 and 4 bytes are two frames, so the region lies inside the guard. The
    // lock must bring the real frames back before handing out the pointer.
    ASSERT_EQ(sample_->lock(100, 4, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(static_cast<int16_t*>(first)[0], 50);
    EXPECT_EQ(static_cast<int16_t*>(first)[1], 51);
    static_cast<int16_t*>(first)[0] = -50;
    ASSERT_EQ(sample_->unlock(first, second, firstLength, secondLength), RESULT_OK);
    // The unlock saves the changed frames again and then rewrites the guard over them, so the new
    // -50 stays hidden until looping is turned off.
    EXPECT_EQ(After(50), (std::vector<int16_t>{10, 11, 12, 13}));
    ASSERT_EQ(sample_->setMode(MODE_LOOP_OFF), RESULT_OK);
    EXPECT_EQ(After(50), (std::vector<int16_t>{-50, 51, 52, 53}));  // the write was kept
}

// Moving the loop end must restore the frames under the old guard before the new ones are saved. A
// loop over 20 to 69 puts its guard at 70 to 73.
TEST_F(LoopGuard, TheGuardMovesWithTheLoopEnd) {
    ASSERT_EQ(sample_->setMode(MODE_LOOP_NORMAL), RESULT_OK);
    ASSERT_EQ(sample_->setLoopPoints(20, TIMEUNIT_PCM, 69, TIMEUNIT_PCM), RESULT_OK);
    EXPECT_EQ(After(50), (std::vector<int16_t>{50, 51, 52, 53}));  // the old guard is gone
    EXPECT_EQ(After(70), (std::vector<int16_t>{20, 21, 22, 23}));
    // A loop to the very end writes its guard into the room after the data.
    ASSERT_EQ(sample_->setLoopPoints(0, TIMEUNIT_PCM, 0, TIMEUNIT_PCM), RESULT_OK);
    // An end of 0 stands for the last sample, so the loop now covers 0 to 99 and frames 70 to 73
    // are data again.
    EXPECT_EQ(After(70), (std::vector<int16_t>{70, 71, 72, 73}));
    EXPECT_EQ(After(100), (std::vector<int16_t>{0, 1, 2, 3}));
}

// A stereo 16-bit sample held as two mono sub-samples.
class SplitSample : public SoundSystem {
protected:
    // Builds the parent by hand in pool memory and gives it one mono sample for each channel. The
    // parts are made before the guarded pool is installed, so only what split() allocates ends at
    // the inaccessible page. The parent owns the parts afterwards.
    void Split(int32_t format, int32_t channels, uint32_t frames) {
        void* memory = TonalMemAlloc(sizeof(Sample), "test", 1, 0, true);
        parent_ = new (memory) Sample(system_);
        parent_->format = format;
        parent_->channels = channels;
        parent_->length = frames;
        Sample* parts[SAMPLE_MAX_SUBSAMPLES] = {};
        for (int32_t i = 0; i < channels; ++i)
            parts[i] = parts_[i] = MakeSoftware(system_, format, 1, frames);
        GuardedPool guard;  // the staging buffer ends at an inaccessible page
        ASSERT_EQ(parent_->split(parts, channels), RESULT_OK);
        EXPECT_EQ(parts_[0]->owner, parent_);
    }
    // Releasing the parent takes its parts along. Restore() has to come last: the staging buffer
    // is a guarded block, and until it is freed the routine that recognises such blocks must stay
    // installed. A test that released the parent itself sets parent_ to null.
    void TearDown() override {
        if (parent_) {
            EXPECT_EQ(TonalSoundRelease(parent_), RESULT_OK);
        }
        SoundSystem::TearDown();
        GuardedPool::Restore();
    }
    int16_t* Left() { return Pcm16(parts_[0]); }
    int16_t* Right() { return Pcm16(parts_[1]); }

    Sample* parent_ = nullptr;
    SampleSoftware* parts_[SAMPLE_MAX_SUBSAMPLES] = {};
};

TEST_F(SplitSample, ALockInterleavesTheChannelsAndUnlockSplitsThemAgain) {
    Split(SOUND_FORMAT_PCM16, 2, 32768);  // 64 KB a channel
    for (int32_t i = 0; i < 32768; ++i) {
        Left()[i] = int16_t(i);
        Right()[i] = int16_t(-i);
    }
    // The preset pointer and the 7 show that the lock itself writes the null second part.
    void *first, *second = parent_;
    uint32_t firstLength, secondLength = 7;
    // More than the staging buffer holds: the lock hands out what it has.
    ASSERT_EQ(TonalSoundLock(parent_, 0, 131072, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(first, parent_->staging);
    // The region asked for is 131072 bytes, so a caller must go by the returned length and not by
    // the one it passed in.
    EXPECT_EQ(firstLength, SAMPLE_STAGING_BYTES);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondLength, 0u);
    auto* frames = static_cast<int16_t*>(first);
    // 4096 stereo frames of 4 bytes fill 16384 bytes. Left samples sit at even indices and right
    // ones at odd, and the new values differ by 1000 so that swapped channels would show.
    for (int32_t i = 0; i < 4096; ++i) {
        ASSERT_EQ(frames[2 * i], int16_t(i));
        ASSERT_EQ(frames[2 * i + 1], int16_t(-i));
        frames[2 * i] = int16_t(1000 + i);
        frames[2 * i + 1] = int16_t(2000 + i);
    }
    ASSERT_EQ(TonalSoundUnlock(parent_, first, second, firstLength, secondLength), RESULT_OK);
    EXPECT_EQ(Left()[0], 1000);
    EXPECT_EQ(Right()[4095], 2000 + 4095);
    EXPECT_EQ(Left()[4096], 4096);  // past what was locked: untouched
    EXPECT_EQ(Right()[4096], -4096);

    // An odd length is cut to whole frames; the offset is shared out too.
    ASSERT_EQ(TonalSoundLock(parent_, 8, 14, &first, &second, &firstLength, &secondLength), RESULT_OK);
    // 14 bytes are cut to three frames, and offset 8 is frame 2 of both channels. The first value
    // is therefore left sample 2, 1002, and the sixth is right sample 4, 2004.
    EXPECT_EQ(firstLength, 12u);
    frames = static_cast<int16_t*>(first);
    EXPECT_EQ(frames[0], 1002);
    EXPECT_EQ(frames[5], 2004);
    // A pointer other than the staging buffer is refused, and so is a zero length. Neither ends
    // the lock, which is why the correct unlock after them still succeeds, and a second one finds
    // nothing locked.
    EXPECT_EQ(TonalSoundUnlock(parent_, parent_, nullptr, firstLength, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSoundUnlock(parent_, first, nullptr, 0, 0), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalSoundUnlock(parent_, first, nullptr, firstLength, 0), RESULT_OK);
    EXPECT_EQ(TonalSoundUnlock(parent_, first, nullptr, firstLength, 0), RESULT_INVALID_PARAM);  // not locked
}

// A lock shorter than one frame of every channel locks nothing: it is
// refused, and the sample-lock section is not left held behind it.
TEST_F(SplitSample, ALockShorterThanAFrameIsRefusedAndHoldsNothing) {
    Split(SOUND_FORMAT_PCM16, 2, 100);
    // Reads the Windows critical section behind the system's staging lock. With no holder its
    // recursion count is 0 and its owning thread is null.
    const auto* section = reinterpret_cast<const CRITICAL_SECTION*>(system_->stagingLock);
    // A stereo 16-bit frame is 4 bytes, so these lengths are all cut to zero frames.
    for (uint32_t length : {0u, 1u, 3u}) {
        SCOPED_TRACE(length);
        void *first, *second;
        uint32_t firstLength, secondLength;
        EXPECT_EQ(TonalSoundLock(parent_, 0, length, &first, &second, &firstLength, &secondLength),
                  RESULT_INVALID_PARAM);
        EXPECT_EQ(section->RecursionCount, 0);
        EXPECT_EQ(section->OwningThread, nullptr);
    }
    void *first, *second;
    uint32_t firstLength, secondLength;
    ASSERT_EQ(TonalSoundLock(parent_, 0, 4, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(firstLength, 4u);
    // Exactly one frame is enough. The section stays held from the lock to the unlock, so both
    // must run on the same thread.
    EXPECT_EQ(section->RecursionCount, 1);
    ASSERT_EQ(TonalSoundUnlock(parent_, first, second, firstLength, secondLength), RESULT_OK);
    EXPECT_EQ(section->RecursionCount, 0);
}

// Offset 360 is frame 90 and 80 bytes are 20 frames, ten on either side of the end. The wrap is
// hidden inside the staging buffer, so the caller gets one part of 80 bytes and not two.
TEST_F(SplitSample, ARegionPastTheEndWrapsInEveryChannel) {
    Split(SOUND_FORMAT_PCM16, 2, 100);
    for (int32_t i = 0; i < 100; ++i) {
        Left()[i] = int16_t(i);
        Right()[i] = int16_t(100 + i);
    }
    void *first, *second;
    uint32_t firstLength, secondLength;
    // Frames 90..99 and then 0..9 of each channel.
    ASSERT_EQ(TonalSoundLock(parent_, 360, 80, &first, &second, &firstLength, &secondLength), RESULT_OK);
    ASSERT_EQ(firstLength, 80u);
    auto* frames = static_cast<int16_t*>(first);
    for (int32_t k = 0; k < 20; ++k) {
        const int16_t at = int16_t(k < 10 ? 90 + k : k - 10);
        EXPECT_EQ(frames[2 * k], at) << k;
        EXPECT_EQ(frames[2 * k + 1], 100 + at) << k;
        frames[2 * k] = -1;
    }
    ASSERT_EQ(TonalSoundUnlock(parent_, first, second, firstLength, secondLength), RESULT_OK);
    // Writes reach the tail and the head of the left channel, frame 50 between them stays as it
    // was, and the right channel gets back what it held.
    EXPECT_EQ(Left()[95], -1);
    EXPECT_EQ(Left()[5], -1);
    EXPECT_EQ(Left()[50], 50);
    EXPECT_EQ(Right()[5], 105);
}

TEST_F(SplitSample, ThreeByteSamplesLockWholeFramesAndUnknownFormatsAreRefused) {
    Split(SOUND_FORMAT_PCM24, 3, 4000);
    void *first, *second;
    uint32_t firstLength, secondLength;
    ASSERT_EQ(TonalSoundLock(parent_, 0, 36000, &first, &second, &firstLength, &secondLength), RESULT_OK);
    // One more frame would end at byte 16389, past the 16384 bytes of the buffer, so the lock
    // stops at a whole frame.
    EXPECT_EQ(firstLength, 16380u);  // 1820 frames of 9 bytes
    ASSERT_EQ(TonalSoundUnlock(parent_, first, second, firstLength, secondLength), RESULT_OK);

    EXPECT_EQ(TonalSoundLock(parent_, 0, 8, nullptr, &second, &firstLength, &secondLength), RESULT_INVALID_PARAM);
    parent_->mode |= MODE_COMPRESSED;
    EXPECT_EQ(TonalSoundLock(parent_, 0, 8, &first, &second, &firstLength, &secondLength), RESULT_FORMAT);
    // The flag is cleared again so that the next refusal can come only from the format.
    parent_->mode &= ~uint32_t(MODE_COMPRESSED);
    parent_->format = SOUND_FORMAT_BYTES2;
    EXPECT_EQ(TonalSoundLock(parent_, 0, 8, &first, &second, &firstLength, &secondLength), RESULT_FORMAT);
}

// The buffer belongs to the system and counts the split samples that use it: two here, one after
// the first release, and none after the second, which frees it. The first release must not take
// the buffer from the other parent.
TEST_F(SplitSample, SplitSamplesShareOneStagingBuffer) {
    Split(SOUND_FORMAT_PCM16, 2, 100);
    Sample* other = new (TonalMemAlloc(sizeof(Sample), "test", 1, 0, true)) Sample(system_);
    Sample* parts[2] = {MakeSoftware(system_, SOUND_FORMAT_PCM16, 1, 10),
                        MakeSoftware(system_, SOUND_FORMAT_PCM16, 1, 10)};
    ASSERT_EQ(other->split(parts, 2), RESULT_OK);
    EXPECT_EQ(other->staging, parent_->staging);
    EXPECT_EQ(system_->stagingBlock.references, 2);
    ASSERT_EQ(TonalSoundRelease(parent_), RESULT_OK);
    // Keeps TearDown from releasing the parent a second time.
    parent_ = nullptr;
    EXPECT_EQ(system_->stagingBlock.references, 1);
    EXPECT_EQ(system_->stagingBlock.block, other->staging);
    ASSERT_EQ(TonalSoundRelease(other), RESULT_OK);
    EXPECT_EQ(system_->stagingBlock.block, nullptr);
}

TEST_F(SplitSample, SettersReachEverySubsample) {
    Split(SOUND_FORMAT_PCM16, 2, 1000);
    ASSERT_EQ(parent_->setDefaults(22050.0f, 0.5f, 0.0f, 10), RESULT_OK);
    ASSERT_EQ(parent_->set3DMinMaxDistance(2.0f, 30.0f), RESULT_OK);
    // 400 bytes are stereo frame 100, and the loop to 199 is 100 frames long. The parent must
    // convert before passing the points on, since 400 bytes of a mono part would be frame 200.
    ASSERT_EQ(parent_->setLoopPoints(400, TIMEUNIT_PCMBYTES, 199, TIMEUNIT_PCM), RESULT_OK);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(parts_[i]->defaultVolume, 0.5f);
        EXPECT_EQ(parts_[i]->maxDistance, 30.0f);
        // Byte offsets of the stereo sample, in samples of each channel.
        EXPECT_EQ(parts_[i]->loopStart, 100u);
        EXPECT_EQ(parts_[i]->loopLength, 100u);
    }
}

}  // namespace
}  // namespace soundtest
