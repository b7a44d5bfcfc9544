/*
 * Tests channels at each level: the pool that hands out voices, the voice base class, emulated
 * voices that only keep time, and channels driven through the public entries. Most tests build a
 * silent sound in memory, play it, and move time on by hand with channelPass or update, so
 * positions, fades and delays come out as exact numbers. Where just a calculation matters, a probe
 * class replaces the voice and records what it is handed. The tests often write fields directly
 * and then have to refresh what depends on them, such as a channel's key, and a sound is detached
 * from hand-wired voices before it is released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "external/src/tonal/src/tests/sound_fixture.h"
#include "external/src/tonal/src/tonal_channel_software.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_channelreal3d.h"
#include "external/src/tonal/src/tonal_speakermix.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_output_emulated.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_soundgroupi.h"

namespace soundtest {
namespace {

// The 3D tests derive their mode from this one by taking MODE_2D out and putting MODE_3D in.
constexpr uint32_t ONE_SHOT = MODE_LOOP_OFF | MODE_2D | MODE_SOFTWARE;

// Records what the channel hands its voice.
class Probe : public ChannelReal {
public:
    TonalResult setVolume(float v) override {
        volume = v;
        return RESULT_OK;
    }
    TonalResult setPan(float lr, float) override {
        pan = lr;
        return RESULT_OK;
    }
    // Both start values lie outside what a mix can produce, so a setter that was never called
    // shows up in the expectations.
    float volume = -1.0f;
    float pan = -9.0f;
};

// The suites below are aliases of this fixture, so they all share its helpers and differ only in
// the name they are reported under.
class Channels : public SoundSystem {
protected:
    // Builds the sound from a wave description alone, with no file and no samples written. At
    // 48000 Hz a millisecond is 48 frames, on which most positions below rest. The caller releases
    // the sound.
    SampleSoftware* MakeSound(uint32_t frames, uint32_t mode = ONE_SHOT, int32_t channels = 1) {
        CodecWaveFormat wave = {};
        wave.format = SOUND_FORMAT_PCM16;
        wave.channels = channels;
        wave.frequency = 48000;
        wave.lengthPcm = frames;
        Sample* sample = nullptr;
        EXPECT_EQ(SampleSoftware::Create(system_, mode, &wave, &sample), RESULT_OK);
        // The loop covers the whole sound, and the default frequency equals the wave's rate, so a
        // play advances one frame per output sample.
        sample->loopLength = frames;
        sample->defaultFrequency = 48000.0f;
        sample->attach();
        return static_cast<SampleSoftware*>(sample);
    }

    // For handles that are expected to be live: a refused one fails the expectation but the test
    // runs on with whatever pointer came back.
    ChannelI* Of(TonalChannel handle) {
        ChannelI* channel = nullptr;
        EXPECT_EQ(TonalValidateChannel(handle, &channel), RESULT_OK);
        return channel;
    }

    // Index -1 leaves the choice of channel to the system.
    TonalChannel Play(SoundI* sound, bool paused = false) {
        TonalChannel handle = 0;
        EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound, paused, &handle), RESULT_OK);
        return handle;
    }
};

// Pool --------------------------------------------------------------------------------

using Pool = Channels;

// A request for several voices is met in full or not at all.
TEST_F(Pool, AllOrNone) {
    ChannelPool* pool = nullptr;
    ASSERT_EQ(ChannelPoolCreate(system_, nullptr, 4, &pool), RESULT_OK);
    Probe voices[4];
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_EQ(pool->setChannel(i, &voices[i], nullptr), RESULT_OK);
    // Voices 0 to 2 are taken, which leaves voice 3 as the only free one.
    for (int32_t i = 0; i < 3; ++i)
        voices[i].flags = REAL_OWNED;

    ChannelReal* out[2] = {};
    int32_t found = -1;
    // Two are wanted and one is there. The call fails but still reports the one it found, and
    // voice 3 must end up stopped again instead of staying allocated to nobody.
    EXPECT_EQ(pool->allocate(out, -1, 2, &found, false), RESULT_CHANNEL_ALLOC);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(voices[3].flags, REAL_STOPPED);

    // A given index takes one voice only, and leaves the rest alone.
    EXPECT_EQ(pool->allocate(out, 3, 2, &found, false), RESULT_CHANNEL_ALLOC);
    EXPECT_EQ(voices[3].flags, REAL_STOPPED);
    // Index 4 is one past the last voice; the count is reset to 0 from the 1 left by the first
    // call.
    EXPECT_EQ(pool->allocate(out, 4, 1, &found, false), RESULT_CHANNEL_ALLOC);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(pool->allocate(nullptr, -1, 1, &found, false), RESULT_INVALID_PARAM);

    // Reserved voices only for those who may have them.
    voices[3].flags = REAL_RESERVED;
    EXPECT_EQ(pool->allocate(out, -1, 1, &found, false), RESULT_CHANNEL_ALLOC);
    EXPECT_EQ(pool->allocate(out, -1, 1, &found, true), RESULT_OK);
    EXPECT_EQ(out[0], &voices[3]);
    // Allocation replaces the reserved state with allocated and marks the voice as owned.
    EXPECT_EQ(voices[3].flags, REAL_ALLOCATED | REAL_OWNED);
    for (int32_t i = 0; i < 4; ++i)
        pool->channels[i] = nullptr;  // the probes are not the pool's to close
    pool->release();
}

// Real channel base -------------------------------------------------------------------

using RealChannel = Channels;

// A stereo sound takes two voices, one for each of its channels, and the voice's index picks its
// entry of the mix. With {0.5, 1} voice 0 plays at 0.5 hard left and voice 1 at 1.0 hard right.
TEST_F(RealChannel, SpeakerMixBecomesVolumeAndPan) {
    SampleSoftware* stereo = MakeSound(100, ONE_SHOT, 2);
    ChannelI parent = {};
    Probe left, right;
    for (Probe* voice : {&left, &right}) {
        voice->system = system_;
        voice->parent = &parent;
        voice->sound = stereo;
    }
    // Without this the second voice would pass for the left channel too.
    right.index = 1;
    const float mix[8] = {0.5f, 1, 0, 0, 0, 0, 0, 0};
    left.setSpeakerMix(mix);
    right.setSpeakerMix(mix);
    EXPECT_FLOAT_EQ(left.volume, 0.5f);
    EXPECT_FLOAT_EQ(left.pan, -1.0f);
    EXPECT_FLOAT_EQ(right.volume, 1.0f);
    EXPECT_FLOAT_EQ(right.pan, 1.0f);

    SampleSoftware* mono = MakeSound(100);
    left.sound = mono;
    const float both[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    // One voice now carries the whole sound, so equal left and right levels become full volume in
    // the centre.
    left.setSpeakerMix(both);
    EXPECT_FLOAT_EQ(left.volume, 1.0f);
    EXPECT_FLOAT_EQ(left.pan, 0.0f);
    // The probes live on the stack and still point at the sounds, so they let go before the sounds
    // are released.
    left.sound = right.sound = nullptr;
    EXPECT_EQ(TonalSoundRelease(mono), RESULT_OK);
    EXPECT_EQ(TonalSoundRelease(stereo), RESULT_OK);
}

// Loop points are a start and a length inside the sound's 100 frames: 50 + 51 reaches 101 and is
// refused, 50 + 50 ends exactly at the end and is accepted. A start of 100 is already outside.
TEST_F(RealChannel, LoopPointsAndModes) {
    SampleSoftware* sound = MakeSound(100);
    Probe voice;
    voice.init(0, system_, nullptr, nullptr);
    EXPECT_EQ(voice.setLoopPoints(0, 10), RESULT_INVALID_PARAM);  // no sound
    voice.sound = sound;
    EXPECT_EQ(voice.setLoopPoints(50, 51), RESULT_INVALID_PARAM);
    EXPECT_EQ(voice.setLoopPoints(100, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(voice.setLoopPoints(50, 50), RESULT_OK);

    // Of two conflicting loop bits the normal loop is kept; likewise the linear rolloff wins over
    // the custom one below.
    voice.setMode(MODE_LOOP_NORMAL | MODE_LOOP_BIDI);
    EXPECT_EQ(voice.mode & MODE_LOOP_BITS, MODE_LOOP_NORMAL);
    voice.setMode(MODE_ROLLOFF_LINEAR | MODE_ROLLOFF_CUSTOM | MODE_3D);
    EXPECT_EQ(voice.mode & (MODE_ROLLOFF_BITS | MODE_3D | MODE_2D), MODE_ROLLOFF_LINEAR | MODE_3D);

    // Unit 3 is refused even for a position within the sound; unit 2 counts sample frames.
    EXPECT_EQ(voice.setPosition(5, 3), RESULT_FORMAT);
    EXPECT_EQ(voice.setPosition(1000, 2), RESULT_OK);
    uint32_t at = 0;
    EXPECT_EQ(voice.getPosition(&at, 2), RESULT_OK);
    EXPECT_EQ(at, 100u);  // clamped to the length
    voice.sound = nullptr;
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// Emulated channels ---------------------------------------------------------------------

class Emulated : public Channels {
protected:
    // A voice of the emulated output playing for a parent channel.
    ChannelEmulated* Voice(SoundI* sound, uint32_t mode) {
        // Borrows the first voice of the system's own emulated output and wires it up by hand
        // instead of playing. Position, direction and loop count are left alone, so a test that
        // needs other values sets them afterwards. Without a sound the loop length is 0.
        ChannelEmulated* voice = &system_->emulated->channels[0];
        parent_.frequency = 48000.0f;
        voice->parent = &parent_;
        voice->sound = sound;
        voice->mode = mode;
        voice->loopStart = 0;
        voice->loopLength = sound ? sound->length : 0;
        voice->flags = REAL_STARTED;
        return voice;
    }
    // The parent belongs to the fixture, not to the system, so the links are cut before the base
    // class takes the system down.
    void TearDown() override {
        for (int32_t i = 0; i < system_->emulated->count; ++i) {
            system_->emulated->channels[i].sound = nullptr;
            system_->emulated->channels[i].parent = nullptr;
        }
        Channels::TearDown();
    }
    ChannelI parent_ = {};
};

// One millisecond at 48000 Hz moves the voice 48 samples; with a Doppler factor of 0.5 the next
// one adds 24, which gives 72. No sound is attached, so no length limits the position.
TEST_F(Emulated, AdvancesByTheClockAndTheDoppler) {
    ChannelEmulated* voice = Voice(nullptr, ONE_SHOT);
    voice->timedUpdate(1);
    EXPECT_EQ(voice->position, 48);
    parent_.doppler = 0.5f;
    voice->timedUpdate(1);
    EXPECT_EQ(voice->position, 72);
    // Paused, held virtual from the start, or before its start clock: it stands still.
    voice->flags |= REAL_PAUSED;
    voice->timedUpdate(10);
    voice->flags &= ~REAL_PAUSED;
    parent_.flags = CHANNEL_VIRTUAL_FROM_START;
    voice->timedUpdate(10);
    parent_.flags = 0;
    // The start clock is one sample ahead of what has been mixed, the smallest distance that still
    // holds the voice back.
    parent_.dspClockStart = system_->mixedSamples + 1;
    voice->timedUpdate(10);
    EXPECT_EQ(voice->position, 72);
    // Running backwards stops at 0.
    parent_.dspClockStart = 0;
    // 100 ms at half speed would go back 2400 samples from 72, so the position has to stop at 0
    // instead of turning negative.
    voice->direction = 1;
    voice->timedUpdate(100);
    EXPECT_EQ(voice->position, 0);
}

TEST_F(Emulated, AOneShotEndsAtItsLength) {
    SampleSoftware* sound = MakeSound(1000);
    ChannelEmulated* voice = Voice(sound, ONE_SHOT);
    // One millisecond adds 20 samples, to 1010. The position is cut to the length of 1000 and the
    // started bit is cleared in the same update.
    voice->position = 990;
    parent_.frequency = 20000.0f;  // 20 samples a millisecond
    voice->timedUpdate(1);
    EXPECT_EQ(voice->position, 1000);
    EXPECT_FALSE(voice->flags & REAL_STARTED);
    voice->sound = nullptr;
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// The loop count gives the repeats after the first pass, so 2 means three passes. Each pass takes
// 10 updates of 48 samples, 30 in all, well within the limit of 100 that keeps a failing test from
// running forever.
TEST_F(Emulated, ALoopCountOfTwoPlaysThreeTimes) {
    SampleSoftware* sound = MakeSound(480, MODE_LOOP_NORMAL | MODE_2D | MODE_SOFTWARE);
    ChannelEmulated* voice = Voice(sound, MODE_LOOP_NORMAL | MODE_2D | MODE_SOFTWARE);
    voice->loopCount = 2;
    int32_t passes = 1;
    int64_t last = 0;
    for (int32_t ms = 0; ms < 100 && (voice->flags & REAL_STARTED); ++ms) {
        voice->timedUpdate(1);  // 48 samples
        // Counts a new pass whenever the position has dropped below the last one.
        passes += voice->position < last;
        last = voice->position;
    }
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(voice->loopCount, 0);
    // The last pass doesn't wrap: the voice stays at the end of the sound and stops there.
    EXPECT_EQ(voice->position, 480);
    EXPECT_FALSE(voice->flags & REAL_STARTED);
    voice->sound = nullptr;
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// Channels through the entries -------------------------------------------------------------

using Playing = Channels;

TEST_F(Playing, AVirtualPlayKeepsTimeAndEndsWithItsSound) {
    // Without the software mixer there are no voices: the channel keeps time.
    ASSERT_EQ(Start(SPEAKERMODE_STEREO, INIT_STREAM_FROM_UPDATE | INIT_SOFTWARE_DISABLE), RESULT_OK);
    SampleSoftware* sound = MakeSound(4800);
    // Started paused, so the settings below are in place before any time is counted.
    TonalChannel handle = Play(sound, true);
    ChannelI* channel = Of(handle);
    ASSERT_NE(channel, nullptr);
    // The low 16 bits of a handle count the slot's uses. They begin at 1, and this play moves them
    // on to 2.
    EXPECT_EQ(handle & 0xffff, 2u);  // the slot's second handle
    EXPECT_EQ(channel->realCount, 1);
    EXPECT_TRUE(channel->real[0]->isVirtual());
    EXPECT_EQ(sound->playCount, 1);
    EXPECT_EQ(TonalChannelSetLoopCount(handle, 0), RESULT_OK);
    EXPECT_EQ(TonalChannelSetPan(handle, -1.0f), RESULT_OK);
    EXPECT_EQ(TonalChannelSetFrequency(handle, 48000.0f), RESULT_OK);
    EXPECT_EQ(TonalChannelSetPaused(handle, false), RESULT_OK);
    uint8_t playing = 0;
    EXPECT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_OK);
    EXPECT_EQ(playing, 1);

    // The first update only lets the virtual channel run; then 100 ms pass.
    ASSERT_EQ(system_->channelPass(0), RESULT_OK);
    // 50 ms are 2400 of the sound's 4800 frames, and the second pass of 50 ms reaches the end
    // exactly.
    ASSERT_EQ(system_->channelPass(50), RESULT_OK);
    uint32_t position = 0;
    EXPECT_EQ(TonalChannelGetPosition(handle, &position, 2), RESULT_OK);
    EXPECT_EQ(position, 2400u);
    ASSERT_EQ(system_->channelPass(50), RESULT_OK);
    // Ended: the slot went back with a new handle.
    EXPECT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_INVALID_HANDLE);
    // The out value is cleared even though the call returns an error.
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(sound->playCount, 0);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// Fills all eight channels, then plays once more. A larger priority number means less important,
// so the channel at 200 loses its place to the new play.
TEST_F(Playing, TheLeastImportantChannelIsStolen) {
    SampleSoftware* sound = MakeSound(48000);
    TonalChannel handles[8];
    for (int32_t i = 0; i < 8; ++i) {
        handles[i] = Play(sound);
        Of(handles[i])->priority = i == 5 ? 200 : 100;
        // Writing the priority directly doesn't move the channel in the order; the key has to be
        // worked out again or the wrong channel would be stolen.
        Of(handles[i])->updateKey();
    }
    TonalChannel newest = Play(sound);
    EXPECT_EQ(Of(newest)->index, Of(handles[0])->index == 5 ? 0 : 5);
    uint8_t playing = 1;
    // A stolen channel has its own result, distinct from the invalid handle of a sound that ran
    // out, and setters report it too.
    EXPECT_EQ(TonalChannelIsPlaying(handles[5], &playing), RESULT_CHANNEL_STOLEN);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(TonalChannelSetVolume(handles[5], 1.0f), RESULT_CHANNEL_STOLEN);
    EXPECT_EQ(TonalChannelIsPlaying(handles[4], &playing), RESULT_OK);
    // The stolen play was taken off the count and the new one added, so it stays at 8.
    EXPECT_EQ(sound->playCount, 8);

    TonalChannel none = 7;
    // Eight channels have the indices 0 to 7. The refused play also sets the handle to 0, which is
    // why it starts as 7 here.
    EXPECT_EQ(TonalSystemPlaySound(system_, 8, sound, false, &none), RESULT_INVALID_PARAM);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

TEST_F(Playing, ALoadingSoundIsRefused) {
    SampleSoftware* sound = MakeSound(100);
    // The state is set by hand, with no loader behind it.
    sound->openState = OPENSTATE_LOADING;
    TonalChannel handle = 9;
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound, false, &handle), RESULT_NOT_READY);
    EXPECT_EQ(handle, 0u);
    // Nothing would ever finish this load, so the state is put back before the release.
    sound->openState = OPENSTATE_READY;
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

TEST_F(Playing, AUniqueSoundStopsItsEarlierChannel) {
    SampleSoftware* sound = MakeSound(48000, ONE_SHOT | MODE_UNIQUE);
    TonalChannel first = Play(sound);
    Play(sound);
    uint8_t playing = 1;
    // Only requires that the first handle no longer works, whichever error says so.
    EXPECT_NE(TonalChannelIsPlaying(first, &playing), RESULT_OK);
    EXPECT_EQ(sound->playCount, 1);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// The playing channels form a list sorted by key, the smallest and most important first. Turning a
// channel down to silence adds 1000 to its key, from 128128 to 129128, and so moves it behind the
// audible one.
TEST_F(Playing, KeysOrderTheChannels) {
    SampleSoftware* sound = MakeSound(48000);
    ChannelI* loud = Of(Play(sound));
    EXPECT_EQ(loud->key, 128128u);
    ChannelI* quiet = Of(Play(sound));
    EXPECT_EQ(TonalChannelSetVolume(quiet->handle, 0.0f), RESULT_OK);
    EXPECT_EQ(quiet->key, 129128u);
    EXPECT_EQ(system_->playingChannels.next, &loud->sortLink);
    EXPECT_EQ(system_->playingChannels.prev, &quiet->sortLink);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    // Releasing the sound ends its channels; a list head that points at itself is an empty list.
    EXPECT_EQ(system_->playingChannels.next, &system_->playingChannels);
}

// Sound groups --------------------------------------------------------------------------------

using Groups = Channels;

TEST_F(Groups, ALimitRefusesTakesOverOrFades) {
    SoundGroupI* group = nullptr;
    ASSERT_EQ(system_->createSoundGroup("limited", &group), RESULT_OK);
    SampleSoftware* sound = MakeSound(480000);
    ASSERT_EQ(sound->setSoundGroup(group), RESULT_OK);
    // The three behaviours below are all tried against this limit of two.
    group->setMaxAudible(2);

    TonalChannel a = Play(sound), b = Play(sound);
    TonalChannel handle = 3;
    // Under the group's initial behaviour the third play is refused and its handle set to 0.
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound, false, &handle), RESULT_MAX_AUDIBLE);
    EXPECT_EQ(handle, 0u);

    // Taking over: the least important of the group's channels goes.
    group->setBehaviour(SOUNDGROUP_STEAL_LOWEST);
    // With 10 this channel becomes more important than b, which keeps its default, so b is the one
    // that c replaces.
    Of(a)->priority = 10;
    Of(a)->updateKey();
    TonalChannel c = Play(sound);
    uint8_t playing = 0;
    EXPECT_EQ(TonalChannelIsPlaying(b, &playing), RESULT_CHANNEL_STOLEN);
    EXPECT_EQ(TonalChannelIsPlaying(a, &playing), RESULT_OK);
    EXPECT_EQ(sound->playCount, 2);

    // Muting the surplus: the play starts silent and the least important fades out.
    group->setBehaviour(SOUNDGROUP_MUTE);
    // In seconds, so a pass of 50 ms covers half of a fade.
    group->fadeTime = 0.1f;
    ChannelI* silent = Of(Play(sound));
    EXPECT_EQ(silent->fade, 0.0f);
    // The order is now silent (0), c (5) and a (10). With room for two, the new play rises while a
    // becomes the surplus channel and falls.
    Of(c)->priority = 5;
    Of(c)->updateKey();
    silent->priority = 0;
    silent->updateKey();
    ASSERT_EQ(system_->soundGroupFadePass(50), RESULT_OK);
    EXPECT_FLOAT_EQ(silent->fade, 0.5f);
    EXPECT_FLOAT_EQ(Of(a)->fade, 0.5f);
    EXPECT_FLOAT_EQ(Of(c)->fade, 1.0f);
    // 80 ms more would carry both fades to 130 %; they stop at 1 and 0.
    ASSERT_EQ(system_->soundGroupFadePass(80), RESULT_OK);
    EXPECT_FLOAT_EQ(silent->fade, 1.0f);
    EXPECT_FLOAT_EQ(Of(a)->fade, 0.0f);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// 3D ---------------------------------------------------------------------------------------------

using ThreeD = Channels;

// The default rolloff is minimum distance over distance: 1 / 4 = 0.25 at 4 units.
TEST_F(ThreeD, DistanceRolloffs) {
    SampleSoftware* sound = MakeSound(480000, (ONE_SHOT & ~MODE_2D) | MODE_3D);
    TonalChannel handle = Play(sound);
    ChannelI* channel = Of(handle);
    const TonalVector distant = {0, 0, 4};
    ASSERT_EQ(TonalChannelSet3DAttributes(handle, &distant, nullptr), RESULT_OK);
    ASSERT_EQ(channel->update(0), RESULT_OK);
    EXPECT_FLOAT_EQ(channel->distance, 4.0f);
    EXPECT_FLOAT_EQ(channel->distanceVolume, 0.25f);

    // The rolloff scale stretches what lies beyond the minimum.
    ASSERT_EQ(TonalSystemSet3DSettings(system_, 1.0f, 1.0f, 0.5f), RESULT_OK);
    // The position hasn't changed, so the flag is set by hand to have the volume worked out again.
    // With a scale of 0.5 it is 1 / (1 + 0.5 x (4 - 1)) = 0.4.
    channel->flags |= CHANNEL_3D_CHANGED;
    channel->update(0);
    EXPECT_FLOAT_EQ(channel->distanceVolume, 1.0f / 2.5f);

    // Nearly at the listener: inside the minimum distance the volume stays at 1 and doesn't grow
    // as the distance nears 0.
    const TonalVector close = {0, 0, 0.0000001f};
    TonalChannelSet3DAttributes(handle, &close, nullptr);
    channel->update(0);
    EXPECT_FLOAT_EQ(channel->distanceVolume, 1.0f);

    // Equal minimum and maximum leave the linear rolloff an empty range, which has to give full
    // volume, not a division by zero.
    channel->real[0]->mode |= MODE_ROLLOFF_LINEAR;
    EXPECT_EQ(TonalChannelSet3DMinMaxDistance(handle, 2.0f, 2.0f), RESULT_OK);
    TonalChannelSet3DAttributes(handle, &distant, nullptr);
    channel->update(0);
    EXPECT_FLOAT_EQ(channel->distanceVolume, 1.0f);
    // A maximum below the minimum is refused, and so is a value that is not a number.
    EXPECT_EQ(TonalChannelSet3DMinMaxDistance(handle, 3.0f, 2.0f), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalChannelSet3DMinMaxDistance(handle, NAN, 2.0f), RESULT_INVALID_PARAM);

    // A 2D sound has no place in space, so setting its attributes is an error.
    SampleSoftware* flat = MakeSound(100);
    EXPECT_EQ(TonalChannelSet3DAttributes(Play(flat), &distant, nullptr), RESULT_NEEDS_3D);
    EXPECT_EQ(TonalSoundRelease(flat), RESULT_OK);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// Three factors come from one update. The listener is behind the source and outside the outer
// cone, which gives the full outside volume of 0.2. Moving away at 34 of 340 units a second gives
// a Doppler factor of 306 / 340 = 0.9, and a distance of 10 gives a volume of 0.1.
TEST_F(ThreeD, ConesAndDoppler) {
    SampleSoftware* sound = MakeSound(480000, (ONE_SHOT & ~MODE_2D) | MODE_3D);
    TonalChannel handle = Play(sound);
    ChannelI* channel = Of(handle);
    // Facing away from the listener, outside a 90-degree cone.
    channel->coneInside = 90.0f;
    channel->coneOutside = 180.0f;
    channel->coneOutsideVolume = 0.2f;
    const TonalVector at = {0, 0, 10};
    const TonalVector moving = {0, 0, 34};  // 10 % of the speed of sound, away
    TonalChannelSet3DAttributes(handle, &at, &moving);
    channel->update(100);
    EXPECT_FLOAT_EQ(channel->coneVolume, 0.2f);
    EXPECT_FLOAT_EQ(channel->doppler, 0.9f);
    EXPECT_FLOAT_EQ(channel->distanceVolume, 0.1f);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

TEST_F(ThreeD, Listeners) {
    // A distance factor of 0 is refused, and the read below shows that the former value of 1
    // survived.
    ASSERT_EQ(TonalSystemSet3DSettings(system_, 1.0f, 0.0f, 1.0f), RESULT_INVALID_PARAM);
    float distance = 0;
    system_->get3DSettings(nullptr, &distance, nullptr);
    EXPECT_EQ(distance, 1.0f);

    EXPECT_EQ(TonalSystemSet3DListener(system_, 4, nullptr, nullptr, nullptr, nullptr), RESULT_INVALID_PARAM);
    Listener& l = system_->listeners[0];
    EXPECT_EQ(l.right.x, 1.0f);
    const TonalVector forward = {1, 0, 0};
    TonalSystemSet3DListener(system_, 0, nullptr, nullptr, &forward, nullptr);
    // The flag lags by one call: it is set when the vector changes, set again by the first repeat,
    // and stays clear only on the second. The test clears it by hand each time to see this.
    EXPECT_TRUE(l.turned);
    l.turned = 0;
    TonalSystemSet3DListener(system_, 0, nullptr, nullptr, &forward, nullptr);
    EXPECT_TRUE(l.turned);  // compared with the vector before the change
    l.turned = 0;
    TonalSystemSet3DListener(system_, 0, nullptr, nullptr, &forward, nullptr);
    EXPECT_FALSE(l.turned);

    // Forward and up give the right-hand vector, and its sign depends on the handedness: with
    // forward +z and up +y it is +x by default and -x in a right-handed system.
    ASSERT_EQ(Start(SPEAKERMODE_STEREO, INIT_STREAM_FROM_UPDATE | INIT_3D_RIGHTHANDED), RESULT_OK);
    const TonalVector ahead = {0, 0, 1}, up = {0, 1, 0};
    TonalSystemSet3DListener(system_, 0, nullptr, nullptr, &ahead, &up);
    EXPECT_EQ(system_->listeners[0].right.x, -1.0f);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

// Records the speaker mix a 3D voice works out.
class PanProbe : public ChannelReal3D {
public:
    // Takes the place of the real voice's setter, so the panning can be read without any mixing.
    TonalResult setSpeakerMix(const float levels[8]) override {
        std::copy(levels, levels + 8, mix);
        return RESULT_OK;
    }
    float mix[8] = {};
};

class Panning : public Channels {
protected:
    // Sets up the system anew for each speaker mode, so the sound made in the previous setup is
    // released first. The parent's own settings, such as its pan level, survive the call, and a
    // test that needs them in the first calculation sets them beforehand.
    void Place(int32_t speakerMode, float x, float z) {
        if (sound_) {
            EXPECT_EQ(TonalSoundRelease(sound_), RESULT_OK);
        }
        ASSERT_EQ(Start(speakerMode), RESULT_OK);
        sound_ = MakeSound(100, (ONE_SHOT & ~MODE_2D) | MODE_3D);
        voice_.system = system_;
        voice_.parent = &parent_;
        voice_.sound = sound_;
        voice_.mode = MODE_3D;
        parent_.position3D = {x, 0, z};
        ASSERT_EQ(voice_.update3D(), RESULT_OK);
    }
    // The sound has to go while the system it was made in still stands.
    void TearDown() override {
        if (sound_) {
            EXPECT_EQ(TonalSoundRelease(sound_), RESULT_OK);
        }
        Channels::TearDown();
    }
    SampleSoftware* sound_ = nullptr;
    ChannelI parent_ = {};
    PanProbe voice_;
};

// The panning keeps the power constant: both speakers get the root of 0.5, about 0.707, and the
// squares add up to 1.
TEST_F(Panning, StraightAheadInStereoIsCentred) {
    Place(SPEAKERMODE_STEREO, 0, 5);
    EXPECT_FLOAT_EQ(voice_.mix[SPEAKER_FL], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(voice_.mix[SPEAKER_FR], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(voice_.angleFromFront, 0.0f);
}

TEST_F(Panning, FiveSpeakers) {
    // With a centre speaker present, a source straight ahead uses it alone and leaves the front
    // pair silent.
    Place(SPEAKERMODE_SURROUND, 0, 1);
    const float centreOnly[8] = {0, 0, 1, 1, 0, 0, 0, 0};  // the LFE level is the channel's own
    for (int32_t s = 0; s < 8; ++s)
        EXPECT_FLOAT_EQ(voice_.mix[s], centreOnly[s]) << s;

    Place(SPEAKERMODE_SURROUND, 1, 0);  // to the right: between front and back right
    EXPECT_FLOAT_EQ(voice_.mix[SPEAKER_FR], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(voice_.mix[SPEAKER_BR], std::sqrt(0.5f));

    Place(SPEAKERMODE_SURROUND, 0, 0);  // at the listener: every speaker but the LFE
    // With no direction to pan by, the sound is spread evenly: 1.414 / 5, about 0.283, on each of
    // the five.
    for (int32_t s : {SPEAKER_FL, SPEAKER_FR, SPEAKER_C, SPEAKER_BL, SPEAKER_BR})
        EXPECT_FLOAT_EQ(voice_.mix[s], 1.4142135f / 5.0f) << s;
}

// The pan level blends the 2D pan with the 3D position. The pan is hard left and the source hard
// right, so a level of 0 gives {1, 0} and a level of 0.5 gives half of each, {0.5, 0.5}.
TEST_F(Panning, APanLevelOfZeroGivesThe2DSetting) {
    parent_.panLevel3D = 0.0f;
    parent_.pan = -1.0f;
    Place(SPEAKERMODE_STEREO, 3, 0);
    EXPECT_FLOAT_EQ(voice_.mix[SPEAKER_FL], 1.0f);
    EXPECT_FLOAT_EQ(voice_.mix[SPEAKER_FR], 0.0f);
    parent_.panLevel3D = 0.5f;
    ASSERT_EQ(voice_.update3D(), RESULT_OK);
    EXPECT_FLOAT_EQ(voice_.mix[SPEAKER_FL], 0.5f);
    EXPECT_FLOAT_EQ(voice_.mix[SPEAKER_FR], 0.5f);
}

// The angles rely on unit vectors, so a forward vector of length 2 is reported instead of being
// scaled.
TEST_F(Panning, ListenerVectorsThatAreNotUnitLengthAreRefused) {
    Place(SPEAKERMODE_STEREO, 0, 5);
    system_->listeners[0].forward = {0, 0, 2};
    EXPECT_EQ(voice_.update3D(), RESULT_INVALID_VECTOR);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

// The channel's user data must point to this list of pairs; each call adds the event type and its
// argument.
TonalResult RecordVirtual(TonalChannel, int32_t type, void* data, intptr_t argument, void*) {
    auto* calls = static_cast<std::vector<std::pair<int32_t, intptr_t>>*>(data);
    calls->push_back({type, argument});
    return RESULT_OK;
}

using Virtual = Channels;

// With this start flag a channel at volume 0 hands its voice back and carries on as a virtual one.
// The handle, the play count and the input levels must not notice the switch.
TEST_F(Virtual, ASilentChannelGivesUpItsVoiceAndKeepsItsSettings) {
    ASSERT_EQ(Start(SPEAKERMODE_STEREO, INIT_STREAM_FROM_UPDATE | INIT_VOL0_BECOMES_VIRTUAL), RESULT_OK);
    SampleSoftware* sound = MakeSound(48000);
    TonalChannel handle = Play(sound);
    ChannelI* channel = Of(handle);
    ASSERT_FALSE(channel->real[0]->isVirtual());
    std::vector<std::pair<int32_t, intptr_t>> calls;
    channel->virtualCallback = RecordVirtual;
    channel->virtualUserData = &calls;
    const float levels[2] = {0.25f, 0.5f};
    ASSERT_EQ(channel->setInputLevels(1, levels, 2, true), RESULT_OK);
    // Kept to show further down that the very same block is still in use after the voice has gone.
    float* block = channel->levels;
    ASSERT_NE(block, nullptr);

    ASSERT_EQ(TonalChannelSetVolume(handle, 0.0f), RESULT_OK);
    // The switch happens within the volume call, with no update in between.
    EXPECT_TRUE(channel->real[0]->isVirtual());
    EXPECT_TRUE(channel->flags & CHANNEL_VIRTUAL);
    ASSERT_EQ(calls.size(), 1u);
    // The argument is 1 on becoming virtual and 0 on returning to a voice.
    EXPECT_EQ(calls[0], (std::pair<int32_t, intptr_t>{CHANNEL_CALLBACK_VIRTUAL, 1}));
    EXPECT_EQ(channel->levels, block);  // the matrix stays the channel's
    float back[2] = {};
    ASSERT_EQ(channel->getInputLevels(1, back, 2), RESULT_OK);
    EXPECT_FLOAT_EQ(back[0], 0.25f);
    EXPECT_FLOAT_EQ(back[1], 0.5f);
    uint8_t playing = 0;
    EXPECT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_OK);
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(sound->playCount, 1);

    // Heard again: the update moves it back onto a voice.
    ASSERT_EQ(TonalChannelSetVolume(handle, 1.0f), RESULT_OK);
    ASSERT_EQ(system_->channelPass(0), RESULT_OK);
    EXPECT_FALSE(channel->real[0]->isVirtual());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], (std::pair<int32_t, intptr_t>{CHANNEL_CALLBACK_VIRTUAL, 0}));
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

using Edges = Channels;

// The use count in a handle has 16 bits. After 65535 it skips 0 and starts again at 1, so a slot's
// handle never carries a count of 0.
TEST_F(Edges, HandlesWrapPastZero) {
    ChannelI& slot = system_->channels[3];
    EXPECT_EQ(slot.handle, ChannelHandle(system_->id, 3, 1));
    slot.handle = ChannelHandle(system_->id, 3, 65535);
    slot.newHandle();
    EXPECT_EQ(slot.handle, ChannelHandle(system_->id, 3, 1));
    EXPECT_EQ(slot.lastPlayHandle, slot.handle);
}

// Values out of range are cut to the limits and still accepted, while wrong indices, counts and
// units are refused.
TEST_F(Edges, SettingsAreClamped) {
    SampleSoftware* sound = MakeSound(48000);
    TonalChannel handle = Play(sound);
    ChannelI* channel = Of(handle);
    const float loud[8] = {7.5f, NAN, -1.0f, 1, 1, 1, 1, 1};
    ASSERT_EQ(channel->setSpeakerMix(loud, true), RESULT_OK);
    // Speaker levels stay within 0 to 5, and a value that is not a number becomes 0; the same
    // input for the pan becomes its lower limit of -1.
    EXPECT_EQ(channel->speakerMix[0], 5.0f);
    EXPECT_EQ(channel->speakerMix[1], 0.0f);
    EXPECT_EQ(channel->speakerMix[2], 0.0f);
    EXPECT_EQ(TonalChannelSetPan(handle, NAN), RESULT_OK);
    EXPECT_EQ(channel->pan, -1.0f);
    EXPECT_EQ(TonalChannelSetVolume(handle, 2.0f), RESULT_OK);
    EXPECT_EQ(channel->volume, 1.0f);
    EXPECT_EQ(TonalChannelSetFrequency(handle, 5e6f), RESULT_OK);
    EXPECT_EQ(channel->frequency, 1000000.0f);
    EXPECT_EQ(channel->setDelay(3, 0, 0), RESULT_INVALID_PARAM);
    const float levels[1] = {1.0f};
    // The array holds a single level, so the count of 7 has to be refused before any level is
    // read.
    EXPECT_EQ(channel->setInputLevels(0, levels, 7, true), RESULT_TOO_MANY_CHANNELS);
    EXPECT_EQ(channel->setInputLevels(2, levels, 1, true), RESULT_INVALID_PARAM);  // stereo has two speakers
    // The start must lie before the end. The next call has a valid range but an unknown unit,
    // which gives a different error.
    EXPECT_EQ(channel->setLoopPoints(10, 2, 10, 2), RESULT_INVALID_PARAM);
    EXPECT_EQ(channel->setLoopPoints(10, 3, 20, 2), RESULT_FORMAT);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// The cone angles keep their defaults, which cover the full circle. Even an outside volume of 0
// has no effect then, whichever way the source faces.
TEST_F(Edges, FullConesNeverChangeTheVolume) {
    SampleSoftware* sound = MakeSound(48000, (ONE_SHOT & ~MODE_2D) | MODE_3D);
    TonalChannel handle = Play(sound);
    ChannelI* channel = Of(handle);
    channel->coneOutsideVolume = 0.0f;
    channel->coneOrientation = {0, 0, 1};  // facing away
    const TonalVector behind = {0, 0, 3};
    TonalChannelSet3DAttributes(handle, &behind, nullptr);
    channel->update(0);
    EXPECT_EQ(channel->coneVolume, 1.0f);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// The sound lasts 1 ms, and the delay keeps its channel for another 30 ms. It still counts as
// playing 25 ms after the end and is gone after 50.
TEST_F(Edges, AnEndDelayKeepsAFinishedChannelPlaying) {
    ASSERT_EQ(Start(SPEAKERMODE_STEREO, INIT_STREAM_FROM_UPDATE | INIT_SOFTWARE_DISABLE), RESULT_OK);
    SampleSoftware* sound = MakeSound(48);
    TonalChannel handle = Play(sound);
    ChannelI* channel = Of(handle);
    ASSERT_EQ(channel->setDelay(0, 30, 0), RESULT_OK);
    ASSERT_EQ(system_->channelPass(0), RESULT_OK);  // lets the virtual channel's clock run
    ASSERT_EQ(system_->channelPass(10), RESULT_OK);  // the sound has ended
    uint8_t playing = 0;
    EXPECT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_OK);
    EXPECT_EQ(playing, 1);
    // The end has been noticed, but the slot is kept until the delay has run out.
    EXPECT_TRUE(channel->flags & CHANNEL_STOP_PENDING);
    ASSERT_EQ(system_->channelPass(25), RESULT_OK);
    EXPECT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_OK);
    ASSERT_EQ(system_->channelPass(25), RESULT_OK);
    EXPECT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_INVALID_HANDLE);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

// Passes over other event types, such as those at the end of the sound, so the list holds the
// indices of sync points only.
TonalResult RecordSync(TonalChannel, int32_t type, void* data, intptr_t argument, void*) {
    if (type == CHANNEL_CALLBACK_SYNCPOINT)
        static_cast<std::vector<intptr_t>*>(data)->push_back(argument);
    return RESULT_OK;
}

using Sync = Channels;

// The points are added out of order, yet they are numbered by offset: 0, 1000, 2400 and 4000
// become 0 to 3. Each pass of 30 ms moves 1440 frames, so one check may report several points, as
// the first two are here.
TEST_F(Sync, PointsArriveAsThePlayPassesThem) {
    ASSERT_EQ(Start(SPEAKERMODE_STEREO, INIT_STREAM_FROM_UPDATE | INIT_SOFTWARE_DISABLE), RESULT_OK);
    SampleSoftware* sound = MakeSound(4800);
    for (uint32_t offset : {4000u, 0u, 2400u, 1000u})
        ASSERT_EQ(sound->addSyncPoint(offset, 2, nullptr, nullptr, 0, true), RESULT_OK);
    // Paused until the callback is in place, so that the point at offset 0 can't be missed.
    TonalChannel handle = Play(sound, true);
    ChannelI* channel = Of(handle);
    std::vector<intptr_t> seen;
    channel->syncCallback = RecordSync;
    channel->syncUserData = &seen;
    ASSERT_EQ(TonalChannelSetPaused(handle, false), RESULT_OK);
    // Each update checks where the last one left the channel, then moves it on.
    ASSERT_EQ(system_->channelPass(0), RESULT_OK);
    ASSERT_EQ(system_->channelPass(30), RESULT_OK);  // checks 0, moves to 1440
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(system_->channelPass(30), RESULT_OK);  // checks 1440
    EXPECT_EQ(seen, (std::vector<intptr_t>{0, 1}));
    ASSERT_EQ(system_->channelPass(30), RESULT_OK);  // checks 2880
    EXPECT_EQ(seen, (std::vector<intptr_t>{0, 1, 2}));
    ASSERT_EQ(system_->channelPass(30), RESULT_OK);  // checks 4320, then the sound ends
    EXPECT_EQ(seen, (std::vector<intptr_t>{0, 1, 2, 3}));
    uint8_t playing = 1;
    ASSERT_EQ(system_->channelPass(30), RESULT_OK);
    EXPECT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_INVALID_HANDLE);
    // The pass that frees the channel reports no point a second time.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

using Occlusion = Channels;

TEST_F(Occlusion, TheDirectPathClosesTheLowPassFilter) {
    ASSERT_EQ(Start(SPEAKERMODE_STEREO, INIT_STREAM_FROM_UPDATE | 0x8), RESULT_OK);
    SampleSoftware* sound = MakeSound(48000, (ONE_SHOT & ~MODE_2D) | MODE_3D);
    TonalChannel handle = Play(sound);
    ChannelI* channel = Of(handle);
    auto* voice = static_cast<ChannelSoftware*>(channel->real[0]);
    ASSERT_FALSE(voice->isVirtual());
    // The rest of the test needs a voice that was given its own low-pass filter.
    ASSERT_NE(voice->lowpass, nullptr);
    EXPECT_TRUE(voice->lowpass->flags & DSP_FLAG_BYPASS);  // nothing in the way
    // A direct occlusion of 0.5 leaves a quarter of the full cutoff: 0.25 x 22050 = 5512.5 Hz.
    ASSERT_EQ(channel->set3DOcclusion(0.5f, 0.0f, true), RESULT_OK);
    EXPECT_FALSE(voice->lowpass->flags & DSP_FLAG_BYPASS);
    float cutoff = 0.0f;
    char text[32];
    ASSERT_EQ(voice->lowpass->getParameter(0, &cutoff, text, sizeof(text)), RESULT_OK);
    EXPECT_FLOAT_EQ(cutoff, 0.25f * 22050.0f);
    ASSERT_EQ(channel->set3DOcclusion(0.0f, 0.0f, true), RESULT_OK);
    // Fully open again, the filter is bypassed instead of running at its highest cutoff.
    EXPECT_TRUE(voice->lowpass->flags & DSP_FLAG_BYPASS);
    // A value that is not a number counts as no occlusion, and 2 is cut to 1.
    EXPECT_EQ(channel->set3DOcclusion(NAN, 2.0f, true), RESULT_OK);
    EXPECT_EQ(channel->directOcclusion, 0.0f);
    EXPECT_EQ(channel->reverbOcclusion, 1.0f);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// The target is written directly, so only the update moves the value: 0.2 in 100 ms, or the whole
// range in half a second. The next 1000 ms would add 2.0, and the value has to stop at 1.
TEST_F(Occlusion, OcclusionMovesTowardItsTargetOverTime) {
    SampleSoftware* sound = MakeSound(480000, (ONE_SHOT & ~MODE_2D) | MODE_3D);
    ChannelI* channel = Of(Play(sound));
    channel->directTarget = 1.0f;
    ASSERT_EQ(channel->update(100), RESULT_OK);
    EXPECT_FLOAT_EQ(channel->directOcclusion, 0.2f);
    ASSERT_EQ(channel->update(1000), RESULT_OK);
    EXPECT_FLOAT_EQ(channel->directOcclusion, 1.0f);  // never past the target
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

// Records the rows a 3D voice of a multichannel sound sends.
class RowProbe : public ChannelReal3D {
public:
    // Keeps the first two levels of the first eight rows; anything beyond is dropped so that it
    // can't run past the array.
    TonalResult setSpeakerLevels(int32_t row, const float* levels, int32_t count) override {
        if (row < 8)
            for (int32_t i = 0; i < count && i < 2; ++i)
                rows[row][i] = levels[i];
        return RESULT_OK;
    }
    float rows[8][2] = {};
};

// With a pan level of 0 each channel of the sound stays on its own side. At 0.5 half of that is
// mixed with half of the centred position: 0.5 + 0.354 = 0.854 on its own side and 0.354 on the
// other.
TEST_F(Channels, AStereoSoundBlendsItsPanWithItsPlace) {
    SampleSoftware* sound = MakeSound(100, (ONE_SHOT & ~MODE_2D) | MODE_3D, 2);
    ChannelI parent = {};
    parent.position3D = {0, 0, 2};
    RowProbe voice;
    voice.system = system_;
    voice.parent = &parent;
    voice.sound = sound;
    voice.mode = MODE_3D;
    parent.panLevel3D = 0.0f;
    ASSERT_EQ(voice.update3D(), RESULT_OK);
    EXPECT_FLOAT_EQ(voice.rows[0][0], 1.0f);
    EXPECT_FLOAT_EQ(voice.rows[0][1], 0.0f);
    EXPECT_FLOAT_EQ(voice.rows[1][0], 0.0f);
    EXPECT_FLOAT_EQ(voice.rows[1][1], 1.0f);
    parent.panLevel3D = 0.5f;
    ASSERT_EQ(voice.update3D(), RESULT_OK);
    const float half = 0.5f * std::sqrt(0.5f);
    EXPECT_FLOAT_EQ(voice.rows[0][0], 0.5f + half);
    EXPECT_FLOAT_EQ(voice.rows[0][1], half);
    EXPECT_FLOAT_EQ(voice.rows[1][1], 0.5f + half);
    // The probe outlives the sound, so it lets go of it first.
    voice.sound = nullptr;
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

TEST_F(Playing, AChannelWhoseVoiceWasStoppedGoesBackToTheFreeList) {
    SampleSoftware* sound = MakeSound(48000);
    TonalChannel handle = Play(sound);
    ChannelI* channel = Of(handle);
    // Stops the voice behind the channel's back: only the state bits are replaced and the other
    // flags stay.
    channel->real[0]->flags = (channel->real[0]->flags & ~REAL_STATE_BITS) | REAL_STOPPED;
    uint8_t playing = 1;
    // Until the next pass the handle is still valid and merely reports that nothing plays; the
    // pass then frees the slot and puts it at the end of the free list.
    EXPECT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_OK);
    EXPECT_EQ(playing, 0);
    ASSERT_EQ(system_->channelPass(0), RESULT_OK);
    EXPECT_EQ(channel->realCount, 0);
    EXPECT_EQ(system_->freeChannels.prev, channel);
    EXPECT_EQ(sound->playCount, 0);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

// Does nothing; its presence alone makes the system count as having a debug listener.
void IgnoreDebug(SystemI*, int, void*, uintptr_t) {}

TEST_F(Channels, DevicesAreLookedForOnlyForADebugListener) {
    system_->deviceCheckMs = 1000;
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(system_->deviceCheckMs, 1000u);  // never counted, never looked
    TonalGetGlobals()->debugCallback = IgnoreDebug;
    const TonalResult result = TonalSystemUpdate(system_);
    // The callback is global to all systems, so it is taken out before the assertion below, which
    // could leave the test early and let it act on later ones.
    TonalGetGlobals()->debugCallback = nullptr;
    ASSERT_EQ(result, RESULT_OK);
    EXPECT_LT(system_->deviceCheckMs, 1000u);  // looked, and counting again
}

}  // namespace
}  // namespace soundtest
