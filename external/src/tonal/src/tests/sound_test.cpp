/*
 * Checks the behaviour shared by sounds of the base kind: defaults, 3D settings, loop points,
 * modes, lengths, sync points, sub-sounds and sound groups. The Sound fixture makes one attached
 * SoundI without sample data or a codec, and the tests often set its fields directly to reach a
 * state before calling a method. SoundData adds a raw codec over a memory file, so that reading
 * and seeking have something to work on. Sounds live in pool memory and are released through the
 * API, with ownership of sub-sounds passing to their parent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

#include "external/src/tonal/src/tests/sound_fixture.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_codec_raw.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_soundgroupi.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_tag.h"

namespace soundtest {
namespace {

// A sound of the base kind with a data description, in the system's lists.
SoundI* MakeSound(SystemI* system, uint32_t length = 1000, int32_t channels = 2) {
    // The memory comes from the pool because release(true) gives it back there, so a plain new or
    // a local object wouldn't do.
    void* memory = TonalMemAlloc(sizeof(SoundI), "test", 1, 0, true);
    auto* sound = new (memory) SoundI(system);
    sound->format = SOUND_FORMAT_PCM16;
    sound->channels = channels;
    sound->length = length;
    // The loop starts out covering the whole sound, 0 to length - 1.
    sound->loopLength = length;
    sound->defaultFrequency = 48000.0f;
    sound->mode = MODE_LOOP_OFF | MODE_2D | MODE_SOFTWARE;
    sound->attach();
    return sound;
}

class Sound : public SoundSystem {
protected:
    void SetUp() override {
        SoundSystem::SetUp();
        sound_ = MakeSound(system_);
    }
    // A test that has already destroyed the sound sets sound_ to null, and the release is skipped.
    void TearDown() override {
        if (sound_) {
            EXPECT_EQ(sound_->release(true), RESULT_OK);
        }
        SoundSystem::TearDown();
    }
    SoundI* sound_ = nullptr;
};

// Volume is held to 0..1, pan to -1..1 and priority to 0..256; out-of-range values are corrected
// and not refused. NaN ends at the lower bound, so a NaN volume is silent and a NaN pan is -1.
TEST_F(Sound, DefaultsAreClamped) {
    struct Case {
        float volume, pan;
        int32_t priority;
        float wantVolume, wantPan;
        int32_t wantPriority;
    };
    const Case cases[] = {
        {0.5f, 0.25f, 300, 0.5f, 0.25f, 256},
        {-0.5f, 2.0f, -4, 0.0f, 1.0f, 0},
        {NAN, NAN, 128, 0.0f, -1.0f, 128},
        {7.0f, -3.0f, 256, 1.0f, -1.0f, 256},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(sound_->setDefaults(22050.0f, c.volume, c.pan, c.priority), RESULT_OK);
        float frequency, volume, pan;
        int32_t priority;
        ASSERT_EQ(sound_->getDefaults(&frequency, &volume, &pan, &priority), RESULT_OK);
        EXPECT_EQ(frequency, 22050.0f);
        EXPECT_EQ(volume, c.wantVolume);
        EXPECT_EQ(pan, c.wantPan);
        EXPECT_EQ(priority, c.wantPriority);
    }
    // Callers may pass null for results they don't need, even for all of them.
    EXPECT_EQ(sound_->getDefaults(nullptr, nullptr, nullptr, nullptr), RESULT_OK);
}

// The values are judged one at a time, and the call succeeds either way. In the second call -1 and
// NaN leave the earlier 10 and 0.5 in place, while 0 is a valid value and replaces 0.25.
TEST_F(Sound, VariationsAreKeptOnlyWhenNotNegative) {
    ASSERT_EQ(sound_->setVariations(10.0f, 0.5f, 0.25f), RESULT_OK);
    ASSERT_EQ(sound_->setVariations(-1.0f, NAN, 0.0f), RESULT_OK);
    float frequency, volume, pan;
    sound_->getVariations(&frequency, &volume, &pan);
    EXPECT_EQ(frequency, 10.0f);
    EXPECT_EQ(volume, 0.5f);
    EXPECT_EQ(pan, 0.0f);
}

// Distances are refused when wrong, but cone settings are clamped. Equal distances are allowed;
// negative ones, a maximum below the minimum, and NaN are not.
TEST_F(Sound, ThreeDDistancesAndCone) {
    struct Case {
        float minimum, maximum;
        TonalResult result;
    };
    const Case cases[] = {
        {2.0f, 20.0f, RESULT_OK},   {5.0f, 5.0f, RESULT_OK},         {-1.0f, 20.0f, RESULT_INVALID_PARAM},
        {1.0f, -2.0f, RESULT_INVALID_PARAM}, {3.0f, 2.0f, RESULT_INVALID_PARAM}, {1.0f, NAN, RESULT_INVALID_PARAM},
        {NAN, 2.0f, RESULT_INVALID_PARAM},
    };
    for (const Case& c : cases) {
        // Puts both distances back before a case, so a refusal that changed one of them would show
        // against 1 and 10000.
        sound_->minDistance = 1.0f;
        sound_->maxDistance = 10000.0f;
        EXPECT_EQ(sound_->set3DMinMaxDistance(c.minimum, c.maximum), c.result) << c.minimum << " " << c.maximum;
        float minimum, maximum;
        sound_->get3DMinMaxDistance(&minimum, &maximum);
        EXPECT_EQ(minimum, c.result == RESULT_OK ? c.minimum : 1.0f);
        EXPECT_EQ(maximum, c.result == RESULT_OK ? c.maximum : 10000.0f);
    }
    // Angles are held to 0..360 and the volume to 0..1, with NaN becoming 0. The two angles are
    // clamped separately: an outside angle of 0 stays below the inside angle of 360.
    ASSERT_EQ(sound_->set3DConeSettings(400.0f, -5.0f, 2.0f), RESULT_OK);
    float inside, outside, volume;
    sound_->get3DConeSettings(&inside, &outside, &volume);
    EXPECT_EQ(inside, 360.0f);
    EXPECT_EQ(outside, 0.0f);
    EXPECT_EQ(volume, 1.0f);
    ASSERT_EQ(sound_->set3DConeSettings(NAN, 90.0f, NAN), RESULT_OK);
    sound_->get3DConeSettings(&inside, &outside, &volume);
    EXPECT_EQ(inside, 0.0f);
    EXPECT_EQ(outside, 90.0f);
    EXPECT_EQ(volume, 0.0f);
}

// Distances must rise strictly, so two points at 5 are refused, and volumes must lie in 0..1,
// which NaN doesn't. The third component isn't checked: the 9 in the good curve passes.
TEST_F(Sound, CustomRolloffIsCheckedAndKeptByPointer) {
    TonalVector good[3] = {{0.0f, 1.0f, 0.0f}, {10.0f, 0.5f, 9.0f}, {20.0f, 0.0f, 0.0f}};
    TonalVector unsorted[2] = {{5.0f, 1.0f, 0.0f}, {5.0f, 0.5f, 0.0f}};
    TonalVector loud[2] = {{0.0f, 1.0f, 0.0f}, {10.0f, 1.5f, 0.0f}};
    TonalVector quiet[1] = {{0.0f, NAN, 0.0f}};
    EXPECT_EQ(sound_->set3DCustomRolloff(good, -1), RESULT_INVALID_PARAM);
    EXPECT_EQ(sound_->set3DCustomRolloff(unsorted, 2), RESULT_INVALID_PARAM);
    EXPECT_EQ(sound_->set3DCustomRolloff(loud, 2), RESULT_INVALID_PARAM);
    EXPECT_EQ(sound_->set3DCustomRolloff(quiet, 1), RESULT_INVALID_PARAM);
    ASSERT_EQ(sound_->set3DCustomRolloff(good, 3), RESULT_OK);
    TonalVector* points;
    int32_t count;
    sound_->get3DCustomRolloff(&points, &count);
    // The sound holds the caller's own array and makes no copy, so the array must outlive its use
    // by the sound.
    EXPECT_EQ(points, good);
    EXPECT_EQ(count, 3);
}

// Both ends are inclusive and are converted to samples before they are checked. An end past the
// sound becomes its last sample, so 10 to 5000 gives 999 - 10 + 1 = 990. In milliseconds, 1 to 10
// is 48 to 480, which makes 433 samples.
TEST_F(Sound, LoopPoints) {
    struct Case {
        uint32_t start, startUnit, end, endUnit;
        TonalResult result;
        uint32_t loopStart, loopLength;
    };
    const Case cases[] = {
        {10, TIMEUNIT_PCM, 0, TIMEUNIT_PCM, RESULT_OK, 10, 990},           // end 0: the last sample
        {100, TIMEUNIT_PCM, 199, TIMEUNIT_PCM, RESULT_OK, 100, 100},
        {2000, TIMEUNIT_PCM, 500, TIMEUNIT_PCM, RESULT_OK, 0, 501},        // start past the end: 0
        {40, TIMEUNIT_PCMBYTES, 5000, TIMEUNIT_PCM, RESULT_OK, 10, 990},  // 4 bytes a stereo frame
        {1, TIMEUNIT_MS, 10, TIMEUNIT_MS, RESULT_OK, 48, 433},            // 48 kHz
        {500, TIMEUNIT_PCM, 500, TIMEUNIT_PCM, RESULT_INVALID_PARAM, 0, 1000},
        {600, TIMEUNIT_PCM, 500, TIMEUNIT_PCM, RESULT_INVALID_PARAM, 0, 1000},
        {0, TIMEUNIT_RAWBYTES, 10, TIMEUNIT_PCM, RESULT_FORMAT, 0, 1000},
        {0, TIMEUNIT_PCM, 10, 3, RESULT_FORMAT, 0, 1000},
    };
    for (const Case& c : cases) {
        // Restores the full loop, so the refused cases prove that a failed call changes neither
        // field.
        sound_->loopStart = 0;
        sound_->loopLength = 1000;
        EXPECT_EQ(sound_->setLoopPoints(c.start, c.startUnit, c.end, c.endUnit), c.result) << c.start;
        EXPECT_EQ(sound_->loopStart, c.loopStart) << c.start;
        EXPECT_EQ(sound_->loopLength, c.loopLength) << c.start;
    }
    ASSERT_EQ(sound_->setLoopPoints(100, TIMEUNIT_PCM, 199, TIMEUNIT_PCM), RESULT_OK);
    uint32_t start, end;
    // Start and end may use different units. Sample 100 is byte 400, and the end comes back as the
    // last sample played, 100 + 100 - 1 = 199, which is 4.1 ms and is cut to 4.
    ASSERT_EQ(sound_->getLoopPoints(&start, TIMEUNIT_PCMBYTES, &end, TIMEUNIT_MS), RESULT_OK);
    EXPECT_EQ(start, 400u);
    EXPECT_EQ(end, 4u);  // sample 199 at 48 kHz
    EXPECT_EQ(sound_->getLoopPoints(&start, TIMEUNIT_RAWBYTES, &end, TIMEUNIT_PCM), RESULT_FORMAT);
}

// A group of exclusive bits changes only if the given mode names one of them; otherwise the old
// bit stays. When two of a group are given, one wins: bidirectional over off, and 3D over 2D. The
// hardware 3D sound stays 3D even when asked for 2D. MODE_VIRTUAL_HOLDS differs, as leaving it out
// clears it.
TEST_F(Sound, ModeKeepsOneBitOfEachGroup) {
    struct Case {
        uint32_t before, given, after;
    };
    const Case cases[] = {
        {MODE_LOOP_OFF | MODE_2D, MODE_LOOP_NORMAL, MODE_LOOP_NORMAL | MODE_2D},
        {MODE_LOOP_NORMAL | MODE_2D, MODE_LOOP_BIDI | MODE_LOOP_OFF, MODE_LOOP_BIDI | MODE_2D},
        {MODE_LOOP_OFF | MODE_2D, MODE_3D | MODE_2D, MODE_LOOP_OFF | MODE_3D},
        {MODE_LOOP_OFF | MODE_3D | MODE_HARDWARE, MODE_2D, MODE_LOOP_OFF | MODE_3D | MODE_HARDWARE},
        {MODE_3D | MODE_HEAD_RELATIVE, MODE_WORLD_RELATIVE, MODE_3D | MODE_WORLD_RELATIVE},
        {MODE_3D | MODE_ROLLOFF_LOG, MODE_ROLLOFF_CUSTOM, MODE_3D | MODE_ROLLOFF_CUSTOM},
        {MODE_2D, MODE_NO_3D_PASSES, MODE_2D | MODE_NO_3D_PASSES},
        {MODE_2D | MODE_VIRTUAL_HOLDS, MODE_LOOP_OFF, MODE_2D | MODE_LOOP_OFF},
    };
    for (const Case& c : cases) {
        sound_->mode = c.before;
        ASSERT_EQ(sound_->setMode(c.given), RESULT_OK);
        uint32_t mode;
        ASSERT_EQ(sound_->getMode(&mode), RESULT_OK);
        EXPECT_EQ(mode, c.after) << std::hex << c.before << " " << c.given;
    }
    // The loop count also drives the mode: 3 turns normal looping on and 0 turns looping off.
    sound_->mode = MODE_LOOP_OFF;
    ASSERT_EQ(sound_->setLoopCount(3), RESULT_OK);
    EXPECT_EQ(sound_->mode, uint32_t(MODE_LOOP_NORMAL));
    ASSERT_EQ(sound_->setLoopCount(0), RESULT_OK);
    EXPECT_EQ(sound_->mode, uint32_t(MODE_LOOP_OFF));
    int32_t count;
    ASSERT_EQ(sound_->getLoopCount(&count), RESULT_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(Sound, NameLengthAndFormat) {
    char name[16];
    memset(name, 'x', sizeof(name));
    ASSERT_EQ(sound_->getName(name, sizeof(name)), RESULT_OK);
    // A sound without a name reports this text, not an empty string.
    EXPECT_STREQ(name, "(null)");
    EXPECT_EQ(sound_->getName(nullptr, 4), RESULT_INVALID_PARAM);
    sound_->name = TonalStrDup("footsteps");
    memset(name, 'x', sizeof(name));
    ASSERT_EQ(sound_->getName(name, 4), RESULT_OK);
    // Exactly four bytes are written and the fifth keeps its 'x'. A caller whose buffer is too
    // short must add the terminator itself.
    EXPECT_EQ(memcmp(name, "footx", 5), 0);  // cut, not terminated

    struct Case {
        uint32_t unit;
        TonalResult result;
        uint32_t value;
    };
    // With 1000 stereo 16-bit samples at 48 kHz, the bytes are 1000 * 4 and the time is 20.8 ms,
    // truncated to 20. A sound without a sentence has 0 entries, which is an answer and not an
    // error.
    const Case cases[] = {
        {TIMEUNIT_PCM, RESULT_OK, 1000},
        {TIMEUNIT_PCMBYTES, RESULT_OK, 4000},
        {TIMEUNIT_MS, RESULT_OK, 20},
        {TIMEUNIT_SENTENCE_ENTRIES, RESULT_OK, 0},
        {TIMEUNIT_RAWBYTES, RESULT_INVALID_PARAM, 0},  // asks the codec, and there is none
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(sound_->getLength(&value, c.unit), c.result) << c.unit;
        EXPECT_EQ(value, c.value) << c.unit;
    }
    sound_->mode |= MODE_COMPRESSED;
    uint32_t bytes;
    ASSERT_EQ(sound_->getLength(&bytes, TIMEUNIT_PCMBYTES), RESULT_OK);
    EXPECT_EQ(bytes, 4000u);  // counted as 16-bit PCM
    // The largest length is passed through as it is in other units. Multiplied by 4 it would wrap
    // in 32 bits and come out as 0xFFFFFFFC.
    sound_->length = 0xFFFFFFFFu;
    ASSERT_EQ(sound_->getLength(&bytes, TIMEUNIT_PCMBYTES), RESULT_OK);
    EXPECT_EQ(bytes, 0xFFFFFFFFu);
    ASSERT_EQ(sound_->getLength(&bytes, TIMEUNIT_MS), RESULT_OK);
    EXPECT_EQ(bytes, 0xFFFFFFFFu);
    EXPECT_EQ(sound_->getLength(nullptr, TIMEUNIT_PCM), RESULT_INVALID_PARAM);

    int32_t kind, format, channels;
    uint32_t bits;
    ASSERT_EQ(sound_->getFormat(&kind, &format, &channels, &bits), RESULT_OK);
    EXPECT_EQ(format, SOUND_FORMAT_PCM16);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16u);
    int32_t tags, updated;
    // Unlike getDefaults(), this call refuses to run with nowhere to put its results.
    EXPECT_EQ(sound_->getNumTags(nullptr, nullptr), RESULT_INVALID_PARAM);
    ASSERT_EQ(sound_->getNumTags(&tags, &updated), RESULT_OK);
    EXPECT_EQ(tags, 0);
    TagRecord tag;
    EXPECT_EQ(sound_->getTag("TITLE", 0, &tag), RESULT_TAG_NOT_FOUND);
    // With no codec attached, reading and seeking fail with different codes, so callers can't test
    // for one shared error.
    EXPECT_EQ(sound_->readData(name, 4, nullptr), RESULT_PLUGIN_MISSING);
    EXPECT_EQ(sound_->seekData(0), RESULT_FILE_COULD_NOT_SEEK);
}

// Points are added out of order and in three units, which must be converted to samples before they
// are sorted: 400 bytes is sample 100 and 5 ms is sample 240. A point with the same offset as an
// earlier one goes behind it.
TEST_F(Sound, SyncPointsStayInOffsetOrder) {
    SyncPoint* b = nullptr;
    ASSERT_EQ(sound_->addSyncPoint(200, TIMEUNIT_PCM, "b", &b, 0, false), RESULT_OK);
    ASSERT_EQ(sound_->addSyncPoint(400, TIMEUNIT_PCMBYTES, "a", nullptr, 0, false), RESULT_OK);  // sample 100
    ASSERT_EQ(sound_->addSyncPoint(200, TIMEUNIT_PCM, nullptr, nullptr, 0, false), RESULT_OK);  // after "b"
    // The last argument asks for renumbering. The three adds before it pass false, so the indices
    // checked below rest on this call.
    ASSERT_EQ(sound_->addSyncPoint(5, TIMEUNIT_MS, "c", nullptr, 0, true), RESULT_OK);           // sample 240
    // Starts as a real pointer, so the null afterwards proves that the failed add cleared it.
    SyncPoint* none = b;
    EXPECT_EQ(sound_->addSyncPoint(1, TIMEUNIT_RAWBYTES, "x", &none, 0, true), RESULT_INVALID_PARAM);
    EXPECT_EQ(none, nullptr);

    int32_t count;
    ASSERT_EQ(sound_->getNumSyncPoints(&count), RESULT_OK);
    ASSERT_EQ(count, 4);
    const char* names[] = {"a", "b", "", "c"};
    const uint32_t offsets[] = {100, 200, 200, 240};
    for (int32_t i = 0; i < count; ++i) {
        SyncPoint* point;
        ASSERT_EQ(sound_->getSyncPoint(i, &point), RESULT_OK);
        char name[8];
        uint32_t offset;
        ASSERT_EQ(sound_->getSyncPointInfo(point, name, sizeof(name), &offset, TIMEUNIT_PCM), RESULT_OK);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(offset, offsets[i]);
        EXPECT_EQ(point->index, i);  // renumbered by the last add
    }
    // The refused lookup must leave b alone, because the following calls still use it as the point
    // at sample 200.
    EXPECT_EQ(sound_->getSyncPoint(4, &b), RESULT_INVALID_PARAM);
    uint32_t ms;
    ASSERT_EQ(sound_->getSyncPointInfo(b, nullptr, 0, &ms, TIMEUNIT_MS), RESULT_OK);
    EXPECT_EQ(ms, 4u);  // 200 samples at 48 kHz, truncated
    ASSERT_EQ(sound_->deleteSyncPoint(b), RESULT_OK);
    sound_->getNumSyncPoints(&count);
    EXPECT_EQ(count, 3);
}

// release(false) takes the sound out of the system's list but keeps its memory, so the later calls
// still have an object to look at and can answer that the handle is no longer valid.
TEST_F(Sound, ReleasingTwiceAnswersInvalidHandle) {
    ASSERT_EQ(sound_->release(false), RESULT_OK);
    EXPECT_EQ(sound_->release(false), RESULT_INVALID_HANDLE);
    EXPECT_EQ(TonalSoundRelease(sound_), RESULT_INVALID_HANDLE);
    EXPECT_TRUE(system_->sounds.empty());
    // With the memory kept, the test must undo the placement new itself: first the destructor,
    // then the pool free. Clearing the pointer stops TearDown from touching it again.
    sound_->~SoundI();
    TonalMemFree(sound_, "test", 1, 0);
    sound_ = nullptr;
}

TEST_F(Sound, SubsoundsAndSentences) {
    // The slot array is allocated from the pool by hand, as the base sound starts without one, and
    // the parent's release disposes of it.
    sound_->subsounds = static_cast<SoundI**>(TonalMemAlloc(3 * sizeof(SoundI*), "test", 1, 0, true));
    sound_->numSubsounds = 3;
    SoundI* first = MakeSound(system_, 100);
    SoundI* second = MakeSound(system_, 250);
    // Three slots make 2 the last valid index. A sound can also sit in just one slot at a time, so
    // offering the first one again for slot 1 fails.
    EXPECT_EQ(sound_->setSubsound(3, first), RESULT_INVALID_PARAM);
    ASSERT_EQ(sound_->setSubsound(0, first), RESULT_OK);
    EXPECT_EQ(sound_->setSubsound(1, first), RESULT_SUBSOUND_ALLOCATED);
    ASSERT_EQ(sound_->setSubsound(1, second), RESULT_OK);
    EXPECT_EQ(first->parent, sound_);
    EXPECT_EQ(second->subsoundIndex, 1);
    EXPECT_EQ(sound_->occupiedSubsounds, 2);

    // A sentence lists slot numbers in playing order and may repeat them. Its length is the sum of
    // its entries, 250 + 100 + 250 = 600, and the loop is reset to cover all of it.
    const int32_t order[] = {1, 0, 1};
    EXPECT_EQ(sound_->setSubsoundSentence(order, 0), RESULT_INVALID_PARAM);
    // One entry outside 0..2 is enough to refuse the whole sentence.
    const int32_t outside[] = {0, 3};
    EXPECT_EQ(sound_->setSubsoundSentence(outside, 2), RESULT_INVALID_PARAM);
    ASSERT_EQ(sound_->setSubsoundSentence(order, 3), RESULT_OK);
    EXPECT_EQ(sound_->length, 600u);
    EXPECT_EQ(sound_->loopStart, 0u);
    EXPECT_EQ(sound_->loopLength, 600u);
    uint32_t entries;
    ASSERT_EQ(sound_->getLength(&entries, TIMEUNIT_SENTENCE_ENTRIES), RESULT_OK);
    EXPECT_EQ(entries, 3u);

    // A sentence takes only sounds of the parent's kind and format.
    SoundI* other = MakeSound(system_, 50, 1);
    EXPECT_EQ(sound_->setSubsound(2, other), RESULT_FORMAT);
    // The sound is still mono here, yet the answer is about the mode, so the mode is checked
    // before the format.
    other->mode = MODE_3D | MODE_SOFTWARE;
    EXPECT_EQ(sound_->setSubsound(2, other), RESULT_SUBSOUND_MODE);
    // Now the mode and the channels match, which leaves hardware as the reason for the refusal.
    other->mode = MODE_2D | MODE_HARDWARE;
    other->channels = 2;
    EXPECT_EQ(sound_->setSubsound(2, other), RESULT_NEEDS_SOFTWARE);
    // It was never placed in a slot, so the parent won't release it.
    EXPECT_EQ(other->release(true), RESULT_OK);

    // Replacing a sub-sound in the sentence changes every entry naming it.
    SoundI* longer = MakeSound(system_, 400);
    // Slot 1 is named twice, so the new length is 400 + 100 + 400 = 900. The sound it replaces
    // loses its parent and belongs to the caller again, who must release it.
    ASSERT_EQ(sound_->setSubsound(1, longer), RESULT_OK);
    EXPECT_EQ(sound_->length, 900u);
    EXPECT_EQ(second->parent, nullptr);
    EXPECT_EQ(second->release(true), RESULT_OK);
    SoundI* slot;
    ASSERT_EQ(sound_->getSubsound(1, &slot), RESULT_OK);
    EXPECT_EQ(slot, longer);
    EXPECT_EQ(sound_->getSubsound(-1, &slot), RESULT_INVALID_PARAM);

    // A sub-sound released on its own leaves its slot empty.
    ASSERT_EQ(first->release(true), RESULT_OK);
    ASSERT_EQ(sound_->getSubsound(0, &slot), RESULT_OK);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(sound_->occupiedSubsounds, 1);
    // The parent's release takes the rest with it (the pool check finds leaks).
}

// Creates the parent and its sub-sounds through createSound() instead of filling the slots by
// hand. The length in the description applies to each sub-sound, and 400 / (2 channels * 2 bytes)
// gives 100 samples.
TEST_F(Sound, UserCreatedSoundsHaveTheirSubsounds) {
    // 400 bytes of 16-bit stereo: 100 samples in each sub-sound.
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.length = 400;
    info.numChannels = 2;
    info.defaultFrequency = 22050;
    info.format = SOUND_FORMAT_PCM16;
    info.numSubsounds = 3;
    SoundI* parent = nullptr;
    ASSERT_EQ(system_->createSound(nullptr, MODE_USER | MODE_SOFTWARE, &info, &parent), RESULT_OK);
    int32_t count = 0;
    ASSERT_EQ(parent->getNumSubsounds(&count), RESULT_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(parent->occupiedSubsounds, 3);
    for (int32_t i = 0; i < 3; ++i) {
        SoundI* sub = nullptr;
        ASSERT_EQ(parent->getSubsound(i, &sub), RESULT_OK);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->parent, parent);
        EXPECT_EQ(sub->subsoundIndex, i);
        EXPECT_EQ(sub->length, 100u);
        EXPECT_EQ(sub->channels, 2);
        EXPECT_EQ(sub->defaultFrequency, 22050.0f);
        EXPECT_NE(sub->mode & MODE_SOFTWARE, 0u);
    }
    SoundI* sub = nullptr;
    EXPECT_EQ(parent->getSubsound(3, &sub), RESULT_INVALID_PARAM);
    // The sub-sounds are software samples of one format, so they make a sentence.
    const int32_t order[] = {2, 0, 2};
    // Three entries of 100 samples make 300, even though slot 2 is used twice and slot 1 not at
    // all.
    ASSERT_EQ(parent->setSubsoundSentence(order, 3), RESULT_OK);
    EXPECT_EQ(parent->length, 300u);
    uint32_t entries = 0;
    ASSERT_EQ(parent->getLength(&entries, TIMEUNIT_SENTENCE_ENTRIES), RESULT_OK);
    EXPECT_EQ(entries, 3u);
    EXPECT_EQ(parent->release(true), RESULT_OK);  // the pool check finds leaked sub-sounds

    // An inclusion list leaves the other slots empty.
    const int32_t only[] = {0, 2};
    // The list names slots 0 and 2, so slot 1 exists but holds null, and two slots count as
    // occupied. The cast is needed because the field takes a non-const pointer.
    info.inclusionList = const_cast<int32_t*>(only);
    info.inclusionListCount = 2;
    ASSERT_EQ(system_->createSound(nullptr, MODE_USER | MODE_SOFTWARE, &info, &parent), RESULT_OK);
    ASSERT_EQ(parent->getSubsound(1, &sub), RESULT_OK);
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(parent->occupiedSubsounds, 2);
    EXPECT_EQ(parent->release(true), RESULT_OK);

    info.inclusionList = nullptr;
    // The parent variable still holds the released sound from above, so the null after the failure
    // shows that createSound() overwrote it.
    info.numSubsounds = -1;
    EXPECT_EQ(system_->createSound(nullptr, MODE_USER | MODE_SOFTWARE, &info, &parent), RESULT_INVALID_PARAM);
    EXPECT_EQ(parent, nullptr);
    // So many that their slots' size would wrap around.
    info.numSubsounds = 0x40000001;
    for (uint32_t mode : {uint32_t(MODE_USER | MODE_SOFTWARE), uint32_t(MODE_USER | MODE_SOFTWARE | MODE_STREAM)}) {
        EXPECT_EQ(system_->createSound(nullptr, mode, &info, &parent), RESULT_MEMORY) << mode;
        EXPECT_EQ(parent, nullptr);
    }
}

// The sound reads 1000 bytes counting 0..255 through the raw codec.
class SoundData : public Sound {
protected:
    // Adds a codec to the sound made by the base fixture. The file is set in both the codec and
    // its state before open() is called, since opening works through that state. Nothing here
    // frees the codec or the file; TearDown releases just the sound that holds them.
    void SetUp() override {
        Sound::SetUp();
        for (size_t i = 0; i < sizeof(bytes_); ++i)
            bytes_[i] = uint8_t(i);
        PluginFactory* factory;
        ASSERT_EQ(system_->getPluginFactory(&factory), RESULT_OK);
        Codec* codec = nullptr;
        ASSERT_EQ(PluginFactoryCreateCodec(factory, CodecRawGetDescription(), &codec), RESULT_OK);
        auto* file = new (TonalMemAlloc(sizeof(MemoryFile), "test", 1, 0, true)) MemoryFile;
        codec->file = codec->state.fileHandle = file;
        sound_->codec = codec;
        ASSERT_EQ(TonalFileOpen(file, bytes_, sizeof(bytes_), false, nullptr), RESULT_OK);
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.numChannels = 2;
        info.defaultFrequency = 48000;
        info.format = SOUND_FORMAT_PCM16;
        ASSERT_EQ(codec->description.open(&codec->state, 0, &info), RESULT_OK);
        // 1000 bytes of stereo 16-bit data are 250 frames, and the position must agree with this
        // length.
        sound_->length = 250;
    }
    // Adds up the bytes reported to the read callback, so a test can compare the total with what
    // was read.
    static void Count(void* data, void*, uint32_t bytes) { *static_cast<uint32_t*>(data) += bytes; }

    uint8_t bytes_[1000];
};

// Reads are counted in bytes but the position in frames: 600 bytes move it to 150. The second read
// asks for 1200 with 400 left, so it reports the end of the file and still delivers those 400.
TEST_F(SoundData, ReadsAdvanceThePositionUntilTheEnd) {
    uint32_t told = 0;
    sound_->readCallback = Count;
    sound_->readCallbackData = &told;
    uint8_t buffer[1200] = {};
    uint32_t read = 0;
    ASSERT_EQ(sound_->readData(buffer, 600, &read), RESULT_OK);
    EXPECT_EQ(read, 600u);
    EXPECT_EQ(told, 600u);
    EXPECT_EQ(buffer[599], uint8_t(599));
    uint32_t position;
    ASSERT_EQ(sound_->getPosition(&position), RESULT_OK);
    EXPECT_EQ(position, 150u);
    EXPECT_EQ(sound_->readData(buffer, 1200, &read), RESULT_FILE_EOF);
    EXPECT_EQ(read, 400u);
    // The second read continues at byte 600, whose value is 600 - 512 = 88.
    EXPECT_EQ(buffer[0], uint8_t(600 & 0xFF));
    sound_->getPosition(&position);
    EXPECT_EQ(position, 250u);  // never past the length
    // The reading flag must be cleared on the end-of-file path too, or the sound would keep
    // reporting that it is buffering.
    EXPECT_EQ(sound_->flags & SOUND_FLAG_READING, 0u);
    int32_t state;
    uint32_t percent = 7;
    bool starving = true;
    ASSERT_EQ(sound_->getOpenState(&state, &percent, &starving), RESULT_OK);
    EXPECT_EQ(state, OPENSTATE_READY);
    EXPECT_EQ(percent, 0u);  // not a network file
    EXPECT_FALSE(starving);
    sound_->flags |= SOUND_FLAG_READING;  // a reader on another thread
    ASSERT_EQ(sound_->getOpenState(&state, nullptr, nullptr), RESULT_OK);
    EXPECT_EQ(state, OPENSTATE_BUFFERING);
    sound_->flags &= ~uint32_t(SOUND_FLAG_READING);

    // Seeking is in frames, so 100 leads to byte 400, whose value is 400 - 256 = 144.
    ASSERT_EQ(sound_->seekData(100), RESULT_OK);
    sound_->getPosition(&position);
    EXPECT_EQ(position, 100u);
    ASSERT_EQ(sound_->readData(buffer, 4, &read), RESULT_OK);
    EXPECT_EQ(buffer[0], uint8_t(400 & 0xFF));
    EXPECT_EQ(sound_->readData(nullptr, 4, &read), RESULT_INVALID_PARAM);
    // A format outside the known range stops the read before any data is delivered, even though
    // the codec is still working.
    sound_->format = SOUND_FORMAT_MAX + 1;
    EXPECT_EQ(sound_->readData(buffer, 4, &read), RESULT_FORMAT);
}

// A sound always has a group: it starts in the master group, goes back there when given null, and
// falls back there when its own group is released. Releasing a group therefore doesn't release its
// sounds.
TEST_F(Sound, SoundGroupsHoldTheirSounds) {
    SoundGroupI* master = nullptr;
    ASSERT_EQ(system_->getMasterSoundGroup(&master), RESULT_OK);
    EXPECT_STREQ(master->name, "Tonal master group");
    EXPECT_EQ(sound_->soundGroup, master);

    SoundGroupI* group = nullptr;
    ASSERT_EQ(system_->createSoundGroup("footsteps", &group), RESULT_OK);
    ASSERT_EQ(sound_->setSoundGroup(group), RESULT_OK);
    SoundGroupI* now = nullptr;
    ASSERT_EQ(sound_->getSoundGroup(&now), RESULT_OK);
    EXPECT_EQ(now, group);
    // Compares list links, not groups: the group that just received a sound must be the first in
    // the system's idle list.
    EXPECT_EQ(system_->soundGroupsIdle.next, &group->link);  // moved to the front
    SoundI* other = MakeSound(system_);
    ASSERT_EQ(other->setSoundGroup(group), RESULT_OK);

    // A sound played on three channels counts three.
    sound_->playCount = 3;
    other->playCount = 1;
    int32_t playing = 0;
    ASSERT_EQ(group->getNumPlaying(&playing), RESULT_OK);
    EXPECT_EQ(playing, 4);
    EXPECT_EQ(group->getNumPlaying(nullptr), RESULT_INVALID_PARAM);
    sound_->playCount = other->playCount = 0;

    ASSERT_EQ(sound_->setSoundGroup(nullptr), RESULT_OK);
    EXPECT_EQ(sound_->soundGroup, master);
    // The group's remaining sounds fall back to the master group.
    ASSERT_EQ(group->release(), RESULT_OK);
    EXPECT_EQ(other->soundGroup, master);
    EXPECT_EQ(other->release(true), RESULT_OK);
}

// A new group has no limit, shown as -1, which is also the lowest value accepted. It was created
// without a name and reports an empty one, unlike an unnamed sound.
TEST_F(Sound, SoundGroupLimits) {
    SoundGroupI* group = nullptr;
    ASSERT_EQ(system_->createSoundGroup(nullptr, &group), RESULT_OK);
    ASSERT_EQ(sound_->setSoundGroup(group), RESULT_OK);
    EXPECT_EQ(group->maxAudible, -1);
    EXPECT_EQ(group->fadeTime, 0.0f);
    EXPECT_EQ(group->further, 1.0f);
    EXPECT_EQ(group->setMaxAudible(-2), RESULT_INVALID_PARAM);
    EXPECT_EQ(group->setBehaviour(3), RESULT_INVALID_PARAM);

    struct Case {
        int32_t maximum, behaviour, playing;
        TonalResult result;
        int32_t outcome;
    };
    // A sound is admitted normally while fewer are playing than the maximum, so a limit of 2 lets
    // the second one in and acts on the third. The behaviour then decides between refusing,
    // playing silenced and taking over another sound. A limit of 0 refuses even the first.
    const Case cases[] = {
        {-1, SOUNDGROUP_FAIL, 50, RESULT_OK, SOUNDGROUP_PLAY},  // no limit
        {2, SOUNDGROUP_FAIL, 1, RESULT_OK, SOUNDGROUP_PLAY},
        {2, SOUNDGROUP_FAIL, 2, RESULT_MAX_AUDIBLE, SOUNDGROUP_PLAY},
        {2, SOUNDGROUP_MUTE, 2, RESULT_OK, SOUNDGROUP_PLAY_SILENCED},
        {2, SOUNDGROUP_STEAL_LOWEST, 3, RESULT_OK, SOUNDGROUP_TAKE_OVER},
        {0, SOUNDGROUP_FAIL, 0, RESULT_MAX_AUDIBLE, SOUNDGROUP_PLAY},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(group->setMaxAudible(c.maximum), RESULT_OK);
        ASSERT_EQ(group->setBehaviour(c.behaviour), RESULT_OK);
        sound_->playCount = c.playing;
        // Starts at a value outside the expected outcomes, because admit() must set it even when
        // it returns RESULT_MAX_AUDIBLE.
        int32_t outcome = -1;
        EXPECT_EQ(group->admit(&outcome), c.result) << c.maximum << " " << c.behaviour << " " << c.playing;
        EXPECT_EQ(outcome, c.outcome);
    }
    sound_->playCount = 0;
    char name[8];
    ASSERT_EQ(group->getName(name, sizeof(name)), RESULT_OK);
    EXPECT_STREQ(name, "");
}

}  // namespace
}  // namespace soundtest
