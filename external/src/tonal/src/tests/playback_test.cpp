/*
 * Plays generated 16-bit samples through the library, mixes them with explicit updates into a WAV
 * file, and compares that file with the source samples. The Playback fixture holds the system and
 * the sounds: a test creates a sound, starts it paused, sets pan, rate or loops, unpauses it,
 * calls Mix and then Written, which closes the system and returns the frames. After Written the
 * handles are dead, so a test that needs another run must clear the sound list and call SetUp
 * again. FewVoices repeats the set-up with a single software voice to force virtual channels. The
 * test without a fixture checks return codes while a real-time output runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/hostrun/hostfolder.h"
#include "external/src/tonal/src/tests/guard_page.h"
#include "external/src/tonal/src/tests/mix_frames.h"
#include "external/src/tonal/src/tests/pcm_sound.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channelgroupi.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_reverbi.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/src/tonal_pcm_test.h"

// Sounds played the way the game's sound device plays them, into the WAV
// writer, and the file read back frame by frame.
namespace {

using namespace tonal;

// Tests OR a loop mode onto this, and two of them mask a bit out again to switch to 3D or to
// memory used in place.
constexpr uint32_t RAW_MEMORY_SOFTWARE_2D = 0x1848;  // raw, memory, software, 2D
using mixtest::BLOCK;
using mixtest::FirstSound;
using mixtest::Frame;
using mixtest::RAMP;

class Playback : public testing::Test {
protected:
    // Output type and voice count are set before the init call, which opens the system on them.
    // Two tests also call this by hand for a second run, so it must work again once Written has
    // closed the previous system.
    void SetUp() override {
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_WAVWRITER_NRT), RESULT_OK);
        ASSERT_EQ(TonalSystemSetSoftwareChannels(system_, 128), RESULT_OK);
        ASSERT_EQ(TonalSystemInit(system_, 32, INIT_STREAM_FROM_UPDATE, const_cast<char*>(file_.c_str())),
                  RESULT_OK);
    }
    // Written sets system_ to null, so this releases the system only when a test stopped before
    // reaching Written.
    void TearDown() override {
        if (system_) {
            EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        }
    }

    // Records the sound so that Written can release it before the system goes. A failed creation
    // gives null, which is returned but not recorded.
    TonalSound Create(const std::vector<int16_t>& pcm, int32_t channels, uint32_t mode) {
        TonalSound sound = soundtest::CreatePcmSound(system_, pcm, channels, mode);
        if (sound)
            sounds_.push_back(sound);
        return sound;
    }

    // Starting paused lets the caller set pan, frequency, loop count or position before a single
    // frame is mixed; otherwise the first frames could carry the defaults.
    TonalChannel PlayPaused(TonalSound sound) {
        TonalChannel channel = 0;
        EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound, true, &channel), RESULT_OK);
        return channel;
    }

    // Each update is expected to write one block to the file. The ASSERT leaves only this helper
    // when an update fails, so the calling test still runs on to its own checks.
    void Mix(int blocks) {
        for (int i = 0; i < blocks; ++i)
            ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    }

    // Closes the system and reads its output back.
    std::vector<Frame> Written() {
        // The sounds belong to the system, so they are released first. The list itself is not
        // emptied here: a test that sets up again must clear it, or the next call would release
        // the old handles a second time.
        for (TonalSound sound : sounds_)
            EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
        EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        // Null tells TearDown that nothing is left to release, and tells the loop over the
        // resampling kernels that it needs a new SetUp.
        system_ = nullptr;
        return mixtest::ReadMix(folder_);
    }

    // Plays `sound` fully left with `loops` loops for `blocks` blocks, and gives
    // back the left side of the output from the sound's first frame on.
    std::vector<int16_t> PlayedLeft(TonalSound sound, int32_t loops, int blocks) {
        // The settings are made while the channel is paused, so they hold from the first frame.
        // Because this ends in Written, a test can call it once per set-up, and the sound handle
        // is dead afterwards.
        TonalChannel channel = PlayPaused(sound);
        EXPECT_EQ(TonalChannelSetLoopCount(channel, loops), RESULT_OK);
        EXPECT_EQ(TonalChannelSetPan(channel, -1.0f), RESULT_OK);
        EXPECT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
        Mix(blocks);
        const std::vector<Frame> out = Written();
        std::vector<int16_t> left;
        for (size_t f = FirstSound(out); f < out.size(); ++f)
            left.push_back(out[f].left);
        return left;
    }

    // Declared before file_, whose initialiser asks it for the path. Members are built in this
    // order and destroyed in reverse.
    HostFolder folder_{"tonal-playback"};
    std::string file_ = folder_.Win("mix.wav");
    TonalSystem system_ = nullptr;
    std::vector<TonalSound> sounds_;
};

// A signal that never repeats within the test and is never 0.
std::vector<int16_t> Signal(uint32_t frames, int32_t channels) {
    // Channels are interleaved. The remainder lies in 0 to 59999, so the sample lies in -30000 to
    // 29999 and fits 16 bits; setting the lowest bit makes it odd and hence not 0. For i = 1, 7919
    // + 13 = 7932, less 30000 is -22068, stored as -22067. As 7919 shares no factor with 60000,
    // the remainders repeat only after 60000 samples.
    std::vector<int16_t> pcm(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(int32_t((i * 7919 + 13) % 60000) - 30000) | 1;
    return pcm;
}

// Three blocks of stereo sound are mixed for five, which leaves time for the channel to end and
// for silence to be written after it. At 48000 Hz and centre pan the test expects one source frame
// per output frame, unscaled on both sides.
TEST_F(Playback, TheDeviceSequenceWritesTheSourceAfterTheFirstRamp) {
    const uint32_t frames = 3 * BLOCK;
    const std::vector<int16_t> pcm = Signal(frames, 2);
    TonalSound sound = Create(pcm, 2, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF);
    TonalChannel channel = PlayPaused(sound);
    ASSERT_EQ(TonalChannelSetLoopCount(channel, 0), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPan(channel, 0.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetFrequency(channel, 48000.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(5);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);  // ended and retired
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    // Asks for a whole block past the end of the sound, so that the silence check at the bottom
    // has frames to look at.
    ASSERT_GE(out.size(), start + frames + BLOCK);
    int wrong = 0;
    // The first RAMP frames are skipped because the volume is still rising there and they differ
    // from the source. The count stops the loop after five mismatches, so a shifted mix doesn't
    // flood the log.
    for (uint32_t f = RAMP; f < frames && wrong < 5; ++f) {
        const Frame& got = out[start + f];
        if (got.left != pcm[2 * f] || got.right != pcm[2 * f + 1]) {
            ADD_FAILURE() << "frame " << f << ": " << got.left << "/" << got.right << ", source " << pcm[2 * f]
                          << "/" << pcm[2 * f + 1];
            ++wrong;
        }
    }
    for (size_t f = start + frames; f < out.size(); ++f)
        ASSERT_TRUE(out[f].left == 0 && out[f].right == 0) << f;
}

// With the pan at -1 the left side must carry the source at full gain, sample for sample, and the
// right side exact zeros. The sound is mono, so pcm.size() is also its number of frames.
TEST_F(Playback, AMonoSoundPannedFullyLeftIsHeardOnTheLeftOnly) {
    const std::vector<int16_t> pcm = Signal(2 * BLOCK, 1);
    TonalChannel channel = PlayPaused(Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF));
    ASSERT_EQ(TonalChannelSetPan(channel, -1.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(3);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ASSERT_GE(out.size(), start + pcm.size());
    for (size_t f = RAMP; f < pcm.size(); ++f) {
        ASSERT_EQ(out[start + f].left, pcm[f]) << f;
        ASSERT_EQ(out[start + f].right, 0) << f;
    }
}

// A mono voice resampled and panned part-way sounds the same whether the
// mixer resamples it straight into the mix or, with the vector members off,
// into a block of its own that is mixed after.
TEST_F(Playback, AResampledPannedVoiceSoundsTheSameOnBothMixPaths) {
    const std::vector<int16_t> pcm = Signal(6 * BLOCK, 1);
    std::vector<Frame> out[2];
    for (int scalar = 0; scalar < 2; ++scalar) {
        // The first pass uses the fixture's own set-up. Written closed that system and released
        // its sound, so the second pass empties the list and opens a new one.
        if (scalar) {
            sounds_.clear();
            SetUp();
        }
        PcmForceScalar(scalar == 1);
        TonalChannel channel = PlayPaused(Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF));
        ASSERT_EQ(TonalChannelSetPan(channel, 0.3f), RESULT_OK);
        ASSERT_EQ(TonalChannelSetFrequency(channel, 44100.0f), RESULT_OK);
        ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
        Mix(6);
        // The frames must be read before the next pass, which writes to the same file name.
        out[scalar] = Written();
        // The switch is not part of the system, so it is put back here rather than left on for the
        // tests that follow.
        PcmForceScalar(false);
    }
    // Makes sure real sound is compared, not two silent files. At 44100 Hz the six source blocks
    // last about 6.5 output blocks (6 * 48000 / 44100), so the voice is still sounding when the
    // mix ends.
    ASSERT_GE(out[0].size(), FirstSound(out[0]) + 5 * BLOCK);
    ASSERT_EQ(out[0].size(), out[1].size());
    for (size_t f = 0; f < out[0].size(); ++f) {
        ASSERT_EQ(out[0][f].left, out[1][f].left) << f;
        ASSERT_EQ(out[0][f].right, out[1][f].right) << f;
    }
}

// The loop count is the number of repeats after the first pass, so 2 gives 3 * 1000 frames.
TEST_F(Playback, ALoopCountOfTwoPlaysThreeTimes) {
    const uint32_t frames = 1000;
    const std::vector<int16_t> pcm = Signal(frames, 1);
    const std::vector<int16_t> left = PlayedLeft(Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_NORMAL), 2, 5);
    ASSERT_GE(left.size(), 4 * frames);
    // Output frame 2500 must be pcm[500]. The ramp is skipped only at the very start: the wraps at
    // 1000 and 2000 must be exact, without a new ramp or a gap.
    for (uint32_t f = RAMP; f < 3 * frames; ++f)
        ASSERT_EQ(left[f], pcm[f % frames]) << f;
    for (uint32_t f = 3 * frames; f < 4 * frames; ++f)
        ASSERT_EQ(left[f], 0) << f;
}

// The frames after the loop hold a copy of its start while the sample loops:
// once the loop count is spent the sound goes on with its own frames.
TEST_F(Playback, AFinishedLoopGoesOnWithTheFramesAfterIt) {
    const uint32_t frames = 3000;
    const std::vector<int16_t> pcm = Signal(frames, 1);
    TonalSound sound = Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_NORMAL);
    // Both loop points are inclusive: frames 1000 to 1999 form a loop of 1000 frames.
    ASSERT_EQ(static_cast<SoundI*>(sound)->setLoopPoints(1000, TIMEUNIT_PCM, 1999, TIMEUNIT_PCM), RESULT_OK);
    const std::vector<int16_t> left = PlayedLeft(sound, 1, 5);
    ASSERT_GE(left.size(), 5000u);
    // One repeat gives source frames 0 to 1999, then 1000 to 1999 again, then 2000 to 2999, which
    // is 4000 in all. So output 2000 is pcm[1000], output 3000 is pcm[2000], and the last, output
    // 3999, is pcm[2999].
    for (uint32_t f = RAMP; f < 4000; ++f)
        ASSERT_EQ(left[f], pcm[f < 2000 ? f : f - 1000]) << f;
    for (uint32_t f = 4000; f < 5000; ++f)
        ASSERT_EQ(left[f], 0) << f;
}

// A sample played in place from the caller's memory reads nothing outside it,
// whatever the kernel and the direction: here that memory touches an
// inaccessible page on the side the sample is played towards, and the sample
// sounds the same as a copy of it in the library's own memory (which has
// silence around it) played beside it.
TEST_F(Playback, ASampleInTheCallersMemoryIsReadOnlyWithinIt) {
    const uint32_t frames = 1500;
    const std::vector<int16_t> pcm = Signal(frames, 1);
    // Pairs each of the three kernel numbers with both directions; a negative frequency plays the
    // sample backwards.
    struct Case {
        int32_t kernel;
        float frequency;
    } cases[] = {{1, 44100.0f}, {2, 44100.0f}, {3, 44100.0f}, {1, -44100.0f}, {2, -44100.0f}, {3, -44100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kernel " << c.kernel << " at " << c.frequency << " Hz");
        // The first case uses the system the fixture opened. Later ones find it closed by Written.
        if (!system_)
            SetUp();
        static_cast<SystemI*>(system_)->resampler = c.kernel;
        const bool backwards = c.frequency < 0.0f;
        // This must outlive the system that plays from it. Written closes the system inside the
        // same pass, before the buffer goes out of scope.
        guardpage::Bytes memory(pcm.size() * 2, backwards ? guardpage::Edge::START : guardpage::Edge::END);
        std::memcpy(memory.data(), pcm.data(), memory.size());
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.length = uint32_t(memory.size());
        info.numChannels = 1;
        info.defaultFrequency = 48000;
        info.format = SOUND_FORMAT_PCM16;
        TonalSound inPlace = nullptr;
        // The name argument carries the sample's address. MODE_MEMORY is taken out and
        // MODE_MEMORY_POINT put in, which makes the sound use these bytes where they lie.
        ASSERT_EQ(TonalSystemCreateSound(system_, reinterpret_cast<const char*>(memory.data()),
                                         (RAW_MEMORY_SOFTWARE_2D & ~uint32_t(MODE_MEMORY)) | MODE_MEMORY_POINT |
                                             MODE_LOOP_OFF,
                                         &info, &inPlace),
                  RESULT_OK);
        // This sound doesn't come from Create, so it is recorded by hand for Written to release.
        sounds_.push_back(inPlace);
        TonalSound copy = Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF);
        for (TonalSound sound : {inPlace, copy}) {
            TonalChannel channel = PlayPaused(sound);
            // Hard left for the sample in place and hard right for the copy: the two never mix,
            // and comparing them comes down to left against right within each frame.
            ASSERT_EQ(TonalChannelSetPan(channel, sound == inPlace ? -1.0f : 1.0f), RESULT_OK);
            ASSERT_EQ(TonalChannelSetFrequency(channel, c.frequency), RESULT_OK);
            if (backwards) {
                ChannelI* object = nullptr;
                ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
                // A backward voice has to start at the last frame, 1499. From frame 0 it would
                // have nothing ahead of it to play.
                ASSERT_EQ(object->setPosition(frames - 1, TIMEUNIT_PCM), RESULT_OK);
            }
            ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
        }
        Mix(3);
        const std::vector<Frame> out = Written();
        // The handles were released by Written; the next case starts with an empty list.
        sounds_.clear();
        const size_t start = FirstSound(out);
        ASSERT_GE(out.size(), start + 2 * BLOCK);
        for (size_t f = start; f < out.size(); ++f)
            ASSERT_EQ(out[f].left, out[f].right) << f - start;
    }
}

// The source is 4 units ahead with a minimum distance of 1, so the distance gain is 1 / 4 = 0.25.
// Being centred, it reaches both sides equally.
TEST_F(Playback, AThreeDSoundStraightAheadIsCentredAndAttenuatedByDistance) {
    const std::vector<int16_t> pcm = Signal(2 * BLOCK, 1);
    TonalChannel channel = PlayPaused(Create(pcm, 1, (RAW_MEMORY_SOFTWARE_2D & ~MODE_2D) | MODE_3D | MODE_LOOP_OFF));
    const TonalVector ahead = {0, 0, 4}, still = {0, 0, 0};
    ASSERT_EQ(TonalChannelSet3DMinMaxDistance(channel, 1.0f, 100.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSet3DAttributes(channel, &ahead, &still), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    // Read before any update, so the distance gain must already be in place once the attributes
    // are set and the channel is unpaused.
    EXPECT_FLOAT_EQ(object->distanceVolume, 0.25f);
    Mix(3);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ASSERT_GE(out.size(), start + pcm.size());
    // The centre pan gives each side the square root of a half, about 0.707. With the distance
    // gain that makes about 0.177, so a sample of 10001 comes out near 1768. The tolerance of 1
    // covers the rounding to whole samples.
    const float gain = std::sqrt(0.5f) * 0.25f;
    for (size_t f = RAMP; f < pcm.size(); ++f) {
        const float expected = float(pcm[f]) * gain;
        ASSERT_NEAR(out[start + f].left, expected, 1.0f) << f;
        ASSERT_NEAR(out[start + f].right, expected, 1.0f) << f;
    }
}

}  // namespace

namespace {

// With one software voice for four channels, the second channel played has no voice and starts out
// virtual. TearDown and the helpers are inherited and work as before.
class FewVoices : public Playback {
protected:
    void SetUp() override {
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_WAVWRITER_NRT), RESULT_OK);
        ASSERT_EQ(TonalSystemSetSoftwareChannels(system_, 1), RESULT_OK);
        ASSERT_EQ(TonalSystemInit(system_, 4, INIT_STREAM_FROM_UPDATE, const_cast<char*>(file_.c_str())),
                  RESULT_OK);
    }
};

TEST_F(FewVoices, AVirtualChannelTakesTheVoiceThatFreesUpAndGoesOnWhereItIs) {
    const std::vector<int16_t> first = Signal(BLOCK, 1);
    const std::vector<int16_t> second = Signal(8 * BLOCK, 1);
    TonalChannel heard = PlayPaused(Create(first, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF));
    TonalChannel waiting = PlayPaused(Create(second, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF));
    ChannelI* virtualChannel = nullptr;
    ASSERT_EQ(TonalValidateChannel(waiting, &virtualChannel), RESULT_OK);
    // The first channel holds the only voice even while it is still paused.
    EXPECT_TRUE(virtualChannel->real[0]->isVirtual());
    // Opposite sides keep the two sounds apart in the file, so anything on the right comes from
    // the channel that had to wait.
    ASSERT_EQ(TonalChannelSetPan(heard, -1.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPan(waiting, 1.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(heard, false), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(waiting, false), RESULT_OK);
    // The first update lets the virtual channel's clock run; then the voice
    // frees up and the waiting channel takes it.
    Mix(4);
    EXPECT_FALSE(virtualChannel->real[0]->isVirtual());
    uint32_t position = 0;
    ASSERT_EQ(TonalChannelGetPosition(waiting, &position, 2), RESULT_OK);
    EXPECT_GT(position, 0u);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ASSERT_LT(start, out.size());
    // The right side starts somewhere inside the second sound, never at its start.
    size_t right = start;
    while (right < out.size() && out[right].right == 0)
        ++right;
    ASSERT_LT(right, out.size());
    // The first sound fills a whole block, so its voice can't be handed over sooner than that.
    EXPECT_GE(right, start + BLOCK);
    // Goes back to the start of the block in which the right side was first heard, then past the
    // ramp, to where samples are unscaled. If right is 2 * BLOCK + 3, this gives 2 * BLOCK + RAMP.
    const size_t at = (right - right % BLOCK) + RAMP;
    bool found = false;
    // The position at which the second sound becomes audible is not fixed here, so its whole
    // length is searched. Sixteen samples in a row must match, which rules out a chance hit on a
    // single value.
    for (size_t offset = 0; offset + 16 < second.size() && !found; ++offset) {
        found = true;
        for (size_t k = 0; k < 16 && found; ++k)
            found = out[at + k].right == second[offset + k];
    }
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

// A lower number means more important: the channel with priority 0 takes the voice from the one
// with 200. The sounds are 16 blocks long, so neither can end and free the voice by itself.
TEST_F(FewVoices, AnImportantVirtualChannelTakesTheVoiceOfALessImportantOne) {
    const std::vector<int16_t> pcm = Signal(16 * BLOCK, 1);
    TonalChannel minor = PlayPaused(Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF));
    TonalChannel major = PlayPaused(Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF));
    ChannelI* a = nullptr;
    ChannelI* b = nullptr;
    ASSERT_EQ(TonalValidateChannel(minor, &a), RESULT_OK);
    ASSERT_EQ(TonalValidateChannel(major, &b), RESULT_OK);
    a->priority = 200;
    b->priority = 0;
    ASSERT_EQ(TonalChannelSetPaused(minor, false), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(major, false), RESULT_OK);
    // Unpausing alone moves no voice; the exchange happens in the update that follows.
    ASSERT_FALSE(a->real[0]->isVirtual());
    ASSERT_TRUE(b->real[0]->isVirtual());
    Mix(1);
    EXPECT_TRUE(a->real[0]->isVirtual());
    EXPECT_FALSE(b->real[0]->isVirtual());
    uint8_t playing = 0;
    // Losing its voice doesn't end the channel: its handle stays valid and it still counts as
    // playing.
    EXPECT_EQ(TonalChannelIsPlaying(minor, &playing), RESULT_OK);
    EXPECT_EQ(playing, 1);
    // Called for its checked releases; the frames are not looked at.
    Written();
}

}  // namespace

namespace {

// The game's own set-up: a real-time output, its mixer thread and the stream
// thread running while the entries play, move and stop channels.
TEST(PlaybackWhileMixing, ChannelsComeAndGoUnderTheMixerThread) {
    TonalSystem system = nullptr;
    ASSERT_EQ(TonalSystemCreate(&system), RESULT_OK);
    ASSERT_EQ(TonalSystemSetOutput(system, OUTPUT_NOSOUND), RESULT_OK);
    ASSERT_EQ(TonalSystemSetSoftwareChannels(system, 8), RESULT_OK);
    ASSERT_EQ(TonalSystemInit(system, 16, 0, nullptr), RESULT_OK);
    const std::vector<int16_t> pcm = Signal(4 * BLOCK, 1);
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    // The length is in bytes, two for each sample.
    info.length = uint32_t(pcm.size() * 2);
    info.numChannels = 1;
    info.defaultFrequency = 44100;
    info.format = 2;
    TonalChannel channels[24] = {};
    TonalSound sounds[4] = {};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(TonalSystemCreateSound(system, reinterpret_cast<const char*>(pcm.data()),
                                         i % 2 ? 0x81851u : 0x184au, &info, &sounds[i]),
                  RESULT_OK);
    // The 24 slots are reused in turn, more than the 16 channels of the system, so handles in the
    // table may be out of date when they are used again.
    for (int round = 0; round < 200; ++round) {
        TonalChannel& channel = channels[round % 24];
        // The result is ignored because the slot holds 0 in the first 24 rounds and may later hold
        // a channel that has already ended.
        TonalChannelStop(channel);
        ASSERT_EQ(TonalSystemPlaySound(system, -1, sounds[round % 4], true, &channel), RESULT_OK);
        // Follows the i % 2 that chose the mode of sounds[round % 4]: odd sounds get a 3D
        // position, even ones a pan. Round 7 plays sounds[3] and places it at x = -3.
        if (round % 4 % 2) {
            const TonalVector at = {float(round % 7) - 3.0f, 0, 2}, still = {0, 0, 0};
            ASSERT_EQ(TonalChannelSet3DMinMaxDistance(channel, 1.0f, 50.0f), RESULT_OK);
            ASSERT_EQ(TonalChannelSet3DAttributes(channel, &at, &still), RESULT_OK);
        } else {
            ASSERT_EQ(TonalChannelSetPan(channel, float(round % 5) * 0.5f - 1.0f), RESULT_OK);
        }
        // The rate rises by 97 Hz a round, from 22050 to 41353 in round 199.
        ASSERT_EQ(TonalChannelSetFrequency(channel, 22050.0f + float(round * 97 % 40000)), RESULT_OK);
        ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
        TonalChannelSetVolume(channel, float(round % 3) * 0.5f);
        const TonalVector listener = {float(round % 5), 0, 0};
        ASSERT_EQ(TonalSystemSet3DListener(system, 0, &listener, nullptr, nullptr, nullptr), RESULT_OK);
        ASSERT_EQ(TonalSystemUpdate(system), RESULT_OK);
        uint32_t position = 0;
        // Asks about a channel from 17 rounds earlier, which may have ended, so the result is
        // ignored. In the first 17 rounds the slot is still 0.
        TonalChannelGetPosition(channels[(round + 7) % 24], &position, 2);
    }
    for (TonalSound sound : sounds)
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    EXPECT_EQ(TonalSystemRelease(system), RESULT_OK);
}

}  // namespace

namespace {

TEST_F(Playback, TheMainReverbHearsEveryChannel) {
    // Starts from a complete set of properties for instance 0 and changes the few that make the
    // reverb audible.
    ReverbProperties hall = ReverbOffProperties(0);
    hall.environment = 0;
    hall.room = 0;
    hall.reverb = 0;
    hall.decayTime = 2.0f;
    ASSERT_EQ(system_->setReverbProperties(&hall), RESULT_OK);
    ASSERT_NE(system_->globalReverb.instances[0].unit, nullptr);
    std::vector<int16_t> pcm(8 * BLOCK);
    // A steady 220 Hz tone of amplitude 16000, whose dry level can be worked out for each frame
    // below.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(16000.0 * std::sin(double(i) * 2.0 * 3.14159265358979 * 220.0 / 48000.0));
    TonalChannel channel = PlayPaused(Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF));
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    ReverbChannelProperties send = {};
    ASSERT_EQ(object->getReverbProperties(&send), RESULT_OK);
    // The channel never asked for a reverb send, so this is the level that a new channel gets by
    // default.
    EXPECT_EQ(send.room, 0);
    ReverbProperties off = ReverbOffProperties(1);
    EXPECT_EQ(system_->setReverbProperties(&off), RESULT_OK);  // an instance that stays off makes no unit
    EXPECT_EQ(system_->globalReverb.instances[1].unit, nullptr);
    off.instance = 4;
    EXPECT_EQ(system_->setReverbProperties(&off), RESULT_REVERB_INSTANCE);
    Mix(9);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ASSERT_GE(out.size(), start + 8 * BLOCK);
    // Centred dry sound plus the reverb's share, once the reverb has built up.
    int wet = 0;
    // Looks at the fifth and sixth blocks: late enough for the reverb to have built up, and well
    // before the sound ends after eight.
    for (size_t f = 4 * BLOCK; f < 6 * BLOCK; ++f) {
        const float dry = float(pcm[f]) * std::sqrt(0.5f);
        // Adds 1 for each frame more than 8 away from the dry level, a margin well above rounding.
        wet += std::fabs(float(out[start + f].left) - dry) > 8.0f;
    }
    // More than half of the 2 * BLOCK frames must differ. Asking for all would fail where the
    // reverb's own wave passes through zero.
    EXPECT_GT(wet, int(BLOCK));
}

}  // namespace

namespace {

TEST_F(Playback, AChannelOfAReleasedGroupPlaysOnInTheMasterGroup) {
    const std::vector<int16_t> pcm = Signal(4 * BLOCK, 1);
    TonalChannel channel = PlayPaused(Create(pcm, 1, RAW_MEMORY_SOFTWARE_2D | MODE_LOOP_OFF));
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    ChannelGroupI* group = nullptr;
    ASSERT_EQ(system_->createChannelGroup("effects", &group), RESULT_OK);
    ASSERT_EQ(object->setChannelGroup(group, true), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPan(channel, -1.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(1);
    ASSERT_EQ(group->release(), RESULT_OK);
    // Releasing the group must move the channel to the master group at once, without waiting for
    // an update.
    EXPECT_EQ(object->group, system_->masterChannelGroup);
    // Changes the channel after its group is gone, so a leftover pointer to the old group would
    // show here.
    ASSERT_EQ(TonalChannelSetVolume(channel, 1.0f), RESULT_OK);
    Mix(4);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ASSERT_GE(out.size(), start + pcm.size());
    // The comparison spans the block mixed in the old group and those after it, so the move may
    // cause neither a gap nor a change of level.
    for (size_t f = RAMP; f < pcm.size(); ++f)
        ASSERT_EQ(out[start + f].left, pcm[f]) << f;
}

}  // namespace

namespace {

// A unit has no length, so its channel plays until told to stop: three blocks sound, then two are
// mixed after the stop.
TEST_F(Playback, ADspUnitPlaysOnAChannelUntilItIsStopped) {
    DSPI* oscillator = nullptr;
    ASSERT_EQ(system_->createDspByType(DSP_TYPE_OSCILLATOR, &oscillator), RESULT_OK);
    ASSERT_EQ(oscillator->setParameter(1, 440.0f), RESULT_OK);
    TonalChannel channel = 0;
    ASSERT_EQ(system_->playDsp(-1, oscillator, true, &channel), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPan(channel, -1.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetFrequency(channel, 48000.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(3);
    uint8_t playing = 0;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_OK);
    EXPECT_EQ(playing, 1);
    ASSERT_EQ(TonalChannelStop(channel), RESULT_OK);
    Mix(2);
    // The test made the unit and releases it itself, while the system still exists; Written knows
    // only about sounds.
    ASSERT_EQ(oscillator->release(true), RESULT_OK);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ASSERT_GE(out.size(), start + 5 * BLOCK);
    int left = 0;
    for (size_t f = start; f < start + 2 * BLOCK; ++f) {
        // The wave may pass through 0, so non-zero samples are counted and more than half of two
        // blocks is enough.
        left += out[f].left != 0;
        ASSERT_EQ(out[f].right, 0) << f;
    }
    EXPECT_GT(left, int(BLOCK));
    // The block straight after the three sounding ones is left unchecked, and silence is required
    // from the next one on.
    for (size_t f = start + 4 * BLOCK; f < out.size(); ++f)
        ASSERT_TRUE(out[f].left == 0 && out[f].right == 0) << f;
}

}  // namespace

namespace {

// Here the unit is released while its channel still plays. The handle must be invalid at once,
// without an update in between.
TEST_F(Playback, ReleasingAPlayedUnitStopsItsChannel) {
    DSPI* oscillator = nullptr;
    ASSERT_EQ(system_->createDspByType(DSP_TYPE_OSCILLATOR, &oscillator), RESULT_OK);
    TonalChannel channel = 0;
    ASSERT_EQ(system_->playDsp(-1, oscillator, false, &channel), RESULT_OK);
    Mix(1);
    ASSERT_EQ(oscillator->release(true), RESULT_OK);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
    // The flag is cleared even though the call returns an error; it starts at 1 so that the write
    // can be seen.
    EXPECT_EQ(playing, 0);
    Mix(2);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    for (size_t f = start + 2 * BLOCK; f < out.size(); ++f)
        ASSERT_TRUE(out[f].left == 0 && out[f].right == 0) << f;
}

}  // namespace
