/*
 * Plays sounds through the public handle calls and checks what reaches a recording device: which
 * instances get a voice, at what volume and position, and when they end. A handle leads to its
 * instance through SoundOf and on to the device's record through DeviceSound. Tests write the
 * record's playing flag or position to act as the device, then move the clock with Advance or Run,
 * since reaping, culling, fades and envelopes happen in those frames. Streams are driven directly
 * on CSoundImp, polled first and started once ready. The volume tests share the fixture under a
 * second name.
 */
#include <algorithm>
#include <limits>

#include "base/rtl/handletest.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/sndutility.h"
#include "engine/sound/tests/sndtest.h"

namespace {

// Handles made by Play and Play3d belong to the test. Closing one ends a loop but lets a one-shot
// play on, so a test that counts sounds stops or deletes them as well.
class SndSound : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // Limits that the voice availability cannot move.
        LoadCategories(L"[default]\r\nMinSounds=300\r\nMaxSounds=300\r\n[few]\r\nMinSounds=2\r\nMaxSounds=2\r\n");
        Start(SND_DEVICE_LIBRARY);
    }
    // Goes through SndCreateHandle, so any mix of flags can be tried. Category 0 stands for none:
    // the category flag is set together with the key, as the key counts only with it. The result
    // is null for SND_FLAG_NO_HANDLE, played or not.
    HSound Play(const wchar_t name[], uint32_t flags, unsigned category = 0) {
        SndInfo info;
        info.flags = flags;
        if (category) {
            info.flags |= SND_FLAG_CATEGORY;
            info.category = category;
        }
        return SndCreateHandle(name, info);
    }
    // A distance of 0 leaves SND_FLAG_DISTANCE off, and the sound uses the engine's default.
    // Sounds lie on the x axis, so with the listener at the origin x is also the distance.
    HSound Play3d(const wchar_t name[], uint32_t flags, float x, unsigned category = 0, float distance = 0) {
        SndInfo info;
        info.flags = flags | SND_FLAG_3D | (distance ? SND_FLAG_DISTANCE : 0);
        info.position = {x, 0, 0};
        info.distance = distance;
        if (category) {
            info.flags |= SND_FLAG_CATEGORY;
            info.category = category;
        }
        return SndCreateHandle(name, info);
    }
    // The device sound an instance plays on, or null.
    CRecordDevice::Sound* DeviceSound(HSound handle) {
        // Null covers two cases: the instance is gone, or it is alive but has no voice, as with a
        // culled loop. Use SndIsPlaying to tell them apart. The record ends with the voice, so
        // look it up again after each Advance.
        CSoundImp* sound = SoundOf(handle);
        return sound && sound->GetBuffer() ? m_library.Get(sound->GetBuffer()) : nullptr;
    }
    static void Close(HSound handle) { HandleClose(HandleToRec(handle)); }
    const unsigned FEW = SndCategoryKey(L"few");
};

TEST_F(SndSound, PrioritiesComeFromTheFlags) {
    // A lower key ranks higher. SND_FLAG_IMPORTANT lifts background and effect sounds to the same
    // -3, but leaves dialog at the better -6 it already has. Looping outranks the type, so even a
    // background loop gets -7.
    const struct {
        uint32_t flags;
        int key;
    } cases[] = {
        {SND_TYPE_BACKGROUND, -1},
        {SND_TYPE_EFFECT, -2},
        {SND_TYPE_BACKGROUND | SND_FLAG_IMPORTANT, -3},
        {SND_TYPE_EFFECT | SND_FLAG_IMPORTANT, -3},
        {SND_TYPE_UI, -4},
        {SND_TYPE_MUSIC, -5},
        {SND_TYPE_DIALOG | SND_FLAG_IMPORTANT, -6},
        {SND_TYPE_BACKGROUND | SND_FLAG_LOOPING, -7},
    };
    for (const auto& c : cases) {
        HSound sound = Play(L"a.wav", c.flags);
        ASSERT_TRUE(SoundOf(sound)) << c.flags;
        EXPECT_EQ(SoundOf(sound)->GetPriorityKey(), c.key) << c.flags;
        // Stopped before the close, because closing the handle alone would leave the one-shot
        // playing into the next case.
        SndStopFade(sound, 0);
        Close(sound);
    }
    EXPECT_TRUE(CSoundImp::IsShort(SND_TYPE_UI));
    EXPECT_FALSE(CSoundImp::IsShort(SND_TYPE_EFFECT | SND_FLAG_LOOPING));
    EXPECT_FALSE(CSoundImp::IsShort(SND_TYPE_MUSIC));
    EXPECT_FALSE(CSoundImp::IsShort(SND_TYPE_DIALOG));
}

TEST_F(SndSound, TheCapOf256StealsOnlyForAHigherPriority) {
    for (unsigned i = 0; i < SND_MAX_INSTANCES; ++i)
        Play(L"bg.wav", SND_TYPE_BACKGROUND | SND_FLAG_NO_HANDLE);
    EXPECT_EQ(SndSoundQueuedCount(), 256u);
    EXPECT_EQ(m_library.PlayingCount(), 256u);

    // Of the same priority: refused.
    EXPECT_EQ(Play(L"bg.wav", SND_TYPE_BACKGROUND | SND_FLAG_NO_HANDLE), nullptr);
    EXPECT_EQ(SndSoundQueuedCount(), 256u);
    EXPECT_EQ(m_library.Count("PlaySound"), 256u);

    // A loop ranks highest: the lowest-priority instance is deleted.
    HSound loop = Play(L"loop.wav", SND_TYPE_BACKGROUND | SND_FLAG_LOOPING);
    EXPECT_EQ(SndIsPlaying(loop), 1u);
    EXPECT_EQ(SndSoundQueuedCount(), 256u);
    EXPECT_EQ(m_library.Count("ReleaseSound"), 1u);
    EXPECT_EQ(SndGetDeviceCounter(0), 256u);

    HSound effect = Play(L"hit.wav", SND_TYPE_EFFECT);
    EXPECT_EQ(SndIsPlaying(effect), 1u);
    EXPECT_EQ(m_library.Count("ReleaseSound"), 2u);
    EXPECT_EQ(SndSoundQueuedCount(), 256u);
    Close(loop);
    Close(effect);
}

TEST_F(SndSound, ACategoryPlaysUpToItsLimit) {
    HSound sounds[3];
    for (HSound& sound : sounds)
        sound = Play(L"step.wav", SND_TYPE_EFFECT, FEW);
    // The limit of 2 refuses the third one-shot at once. Its handle exists all the same, reports 0
    // and has to be closed like the others.
    EXPECT_EQ(SndIsPlaying(sounds[0]) + SndIsPlaying(sounds[1]), 2u);
    EXPECT_EQ(SndIsPlaying(sounds[2]), 0u);
    EXPECT_EQ(SndCategoryFind(FEW)->GetNumPlaying(), 2);
    // A finished sound gives its place back.
    SndStopFade(sounds[0], 0);
    EXPECT_EQ(SndCategoryFind(FEW)->GetNumPlaying(), 1);
    HSound again = Play(L"step.wav", SND_TYPE_EFFECT, FEW);
    EXPECT_EQ(SndIsPlaying(again), 1u);
    for (HSound sound : sounds)
        Close(sound);
    Close(again);
}

TEST_F(SndSound, TheNearestLooping3dSoundsOfACategoryHoldItsVoices) {
    const float distances[] = {10, 50, 20, 40, 30};
    HSound sounds[5];
    // Five loops in a category of two voices, and none is refused: a looping 3D sound is always
    // taken in and waits for the cull to decide. That is why creating them makes no PlaySound
    // call, unlike the one-shots of the test before.
    for (unsigned i = 0; i < 5; ++i)
        sounds[i] = Play3d(L"fire.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING, distances[i], FEW);
    EXPECT_FALSE(m_library.Called("PlaySound"));  // the next 3D pass decides
    for (HSound sound : sounds)
        EXPECT_EQ(SndIsPlaying(sound), 1u);  // culled, but alive

    SndSetListener({0, 0, 0}, {0, 1, 0});
    Advance(100);
    // From the origin the two nearest are at 10 and 20. The other three stay alive without a
    // voice, so they can come back when the listener moves.
    const bool first[] = {true, false, true, false, false};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(DeviceSound(sounds[i]) != nullptr, first[i]) << distances[i];
        EXPECT_EQ(SoundOf(sounds[i])->IsCulled(), !first[i]) << distances[i];
    }

    // Next to the one at 50 the farthest two are at 10 and 20.
    SndSetListener({48, 0, 0}, {0, 1, 0});
    Advance(100);
    const bool second[] = {false, true, false, true, false};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(DeviceSound(sounds[i]) != nullptr, second[i]) << distances[i];
    EXPECT_EQ(m_library.Count("ReleaseSound"), 2u);
    EXPECT_EQ(m_library.PlayingCount(), 2u);
    for (HSound sound : sounds)
        Close(sound);
    EXPECT_EQ(m_library.Count("ReleaseSound"), 4u);
}

TEST_F(SndSound, A3dSoundBeyondItsMaximumDistanceGetsNoVoice) {
    // The default distance is 1080 and the maximum factor 100.
    HSound far = Play3d(L"far.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING, 108001);
    HSound near = Play3d(L"near.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING, 107999);
    // A sound's own distance of 2 reaches 200.
    HSound ownIn = Play3d(L"in.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING, 199, 0, 2.0f);
    HSound ownOut = Play3d(L"out.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING, 201, 0, 2.0f);
    SndSetListener({0, 0, 0}, {0, 1, 0});
    Run(1000);
    EXPECT_EQ(DeviceSound(far), nullptr);
    EXPECT_NE(DeviceSound(near), nullptr);
    EXPECT_NE(DeviceSound(ownIn), nullptr);
    EXPECT_EQ(DeviceSound(ownOut), nullptr);
    // A one-shot out of range is refused at once.
    HSound shot = Play3d(L"shot.wav", SND_TYPE_EFFECT, 201, 0, 2.0f);
    EXPECT_EQ(SndIsPlaying(shot), 0u);
    for (HSound sound : {far, near, ownIn, ownOut, shot})
        Close(sound);
}

// Callers pass distances from content. One below 0, of no number or infinite
// names no range (the device's range runs between two factors of it, and the
// cull compares against its square): the sound plays at the default distance
// with a log line. 0 is the default by itself.
TEST_F(SndSound, A3dSoundOfADistanceThatIsNoRangePlaysAtTheDefault) {
    const struct {
        const wchar_t* name;
        float distance;
        bool own;  // keeps its own distance
    } cases[] = {
        {L"two.wav", 2.0f, true},
        {L"zero.wav", 0.0f, false},
        {L"below.wav", -2.0f, false},
        {L"nan.wav", std::numeric_limits<float>::quiet_NaN(), false},
        {L"infinite.wav", std::numeric_limits<float>::infinity(), false},
        {L"below-infinite.wav", -std::numeric_limits<float>::infinity(), false},
    };
    SndSetListener({0, 0, 0}, {0, 1, 0});
    for (const auto& c : cases) {
        CLogCapture log;
        // Within the reach of a distance of 2 (200) and of the default.
        HSound sound = SndPlay3d(c.name, SND_TYPE_EFFECT | SND_FLAG_LOOPING, {199, 0, 0}, c.distance);
        Run(100);
        ASSERT_NE(DeviceSound(sound), nullptr) << c.name;
        EXPECT_EQ((DeviceSound(sound)->playFlags & SND_FLAG_DISTANCE) != 0, c.own) << c.name;
        // A comparison of NaN with 0 is false, so that case expects its log line like the
        // infinities. Two cases stay silent: the good distance and 0, which asks for the default.
        EXPECT_EQ(log.Count(L"Sound: a distance of"), c.own || c.distance == 0 ? 0u : 1u) << c.name;
        Close(sound);
    }
}

TEST_F(SndSound, AStereoFileRequestedIn3dPlaysAs2d) {
    // 50000000 lies far beyond the default reach of 108000, where a 3D one-shot would be refused.
    // Having a device sound at all shows that the range no longer applies; the flags then show
    // that 3D and moving were dropped together.
    HSound sound = Play3d(L"stereo.wav", SND_TYPE_EFFECT | SND_FLAG_MOVING, 50000000);
    ASSERT_NE(DeviceSound(sound), nullptr);
    EXPECT_EQ(DeviceSound(sound)->playFlags & (SND_FLAG_3D | SND_FLAG_MOVING), 0u);
    Close(sound);
}

TEST_F(SndSound, OnlyMovingSoundsMoveAndOnlyBeyondTheThreshold) {
    HSound moving = Play3d(L"cart.wav", SND_TYPE_EFFECT | SND_FLAG_MOVING, 0);
    HSound fixed = Play3d(L"well.wav", SND_TYPE_EFFECT, 0);
    // The threshold is measured from the position the device was last given. 23 is too small a
    // step and is not kept, so the 25 below counts as 25 from 0 and is sent; measured from 23 it
    // would be a step of 2.
    EXPECT_EQ(SndMove(moving, {23, 0, 0}), 1u);  // below quality 2's 24 units
    // A sound without SND_FLAG_MOVING accepts the call and answers 1, as it is alive, but its
    // position stays where it was made.
    EXPECT_EQ(SndMove(fixed, {100, 0, 0}), 1u);
    EXPECT_FALSE(m_library.Called("SetSoundPosition"));
    EXPECT_EQ(SndMove(moving, {25, 0, 0}), 1u);
    EXPECT_EQ(m_library.m_calls.back(), "SetSoundPosition 1 25 0 0");
    EXPECT_EQ(SoundOf(moving)->GetInfo().position.x, 25);
    EXPECT_EQ(SoundOf(fixed)->GetInfo().position.x, 0);
    // During its fade the instance still sounds, but the handle has let go of it, so moves are
    // refused with 0.
    SndStopFade(moving, 250);
    EXPECT_EQ(SndMove(moving, {50, 0, 0}), 0u);
    Close(moving);
    Close(fixed);
}

TEST_F(SndSound, AStreamPlaysOnceItsDecodeTaskIsReady) {
    CTestEntry* entry = TestEntry(L"theme.mp3");
    CSoundImp* sound = CSoundImp::Create(entry, nullptr, SndInfo(), SND_TYPE_MUSIC);
    // Polling is what drives a stream to readiness: the first call creates the decode task, later
    // ones return false until the task is ready, and Start comes after the first true. Counter 1,
    // the number of streams, does not rise before that point.
    EXPECT_FALSE(sound->PollStream());  // the decode task is made
    EXPECT_TRUE(sound->GetInfo().flags & SND_FLAG_STREAMING);
    EXPECT_FALSE(sound->PollStream());
    EXPECT_EQ(SndGetDeviceCounter(1), 0u);
    entry->m_streamReady = true;
    EXPECT_TRUE(sound->PollStream());
    // A poll after success must change nothing. The counter and the number of stream buffers
    // checked below would show a second buffer.
    EXPECT_TRUE(sound->PollStream());
    EXPECT_EQ(SndGetDeviceCounter(0), 0u);  // a stream holds no voice of the mixer
    EXPECT_EQ(SndGetDeviceCounter(1), 1u);
    EXPECT_EQ(entry->m_streamBuffers, 1);
    ASSERT_TRUE(sound->Start());
    EXPECT_EQ(m_library.Count("PlaySound"), 1u);
    EXPECT_FALSE(entry->m_invalid);

    // Counted right before Delete, so the difference of one is what Delete itself gives back. The
    // instance was created without a handle, which leaves the decode task as the one to be
    // released.
    const unsigned handles = HandleTestAllocCount();
    sound->Delete();
    EXPECT_EQ(SndGetDeviceCounter(1), 0u);
    EXPECT_EQ(entry->m_streamBuffers, 0);
    EXPECT_EQ(HandleTestAllocCount(), handles - 1);  // the decode task
    EXPECT_EQ(m_library.Count("ReleaseSound"), 1u);
}

TEST_F(SndSound, AStreamThatCannotPlayIsRefused) {
    const struct {
        bool tasksFail;
        bool streamFails;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        // A file name of its own for each case: a failure marks the entry invalid, and the second
        // case needs an entry without that mark.
        CTestEntry* entry = TestEntry(c.tasksFail ? L"notask.mp3" : L"nosound.mp3");
        entry->m_tasksFail = c.tasksFail;
        entry->m_streamFails = c.streamFails;
        entry->m_streamReady = true;
        CSoundImp* sound = CSoundImp::Create(entry, nullptr, SndInfo(), SND_TYPE_MUSIC);
        // PollStream returns true on failure as well, meaning that there is nothing more to wait
        // for, so this loop ends in both cases. Whether the stream can play is told by Start,
        // which refuses here.
        while (!sound->PollStream()) {
        }
        EXPECT_TRUE(entry->m_invalid);
        EXPECT_EQ(SndGetDeviceCounter(1), 0u);
        EXPECT_FALSE(sound->Start());
        sound->Delete();
        EXPECT_EQ(entry->m_streamBuffers, 0);
        // The refused stream must not keep the place it took in its category, or repeated failures
        // would use up the limit.
        EXPECT_EQ(SndCategoryFind(SND_CATEGORY_DEFAULT)->GetNumPlaying(), 0);
    }
    EXPECT_FALSE(m_library.Called("PlaySound"));
}

// The device's position over the sound's length; a stream's place in its
// whole source over the source's length.
TEST_F(SndSound, ThePlayPositionIsAFractionOfTheLength) {
    const unsigned LENGTH = TestEntry(L"a.wav")->m_bytes;
    HSound sound = Play(L"a.wav", SND_TYPE_DIALOG);
    ASSERT_TRUE(DeviceSound(sound));
    const struct {
        unsigned position;
        float time;
    } cases[] = {{0, 0}, {LENGTH / 4, 0.25f}, {LENGTH - 2, 1 - 2.0f / LENGTH}, {LENGTH, 1}, {LENGTH + 10, 1}};
    for (const auto& c : cases) {
        DeviceSound(sound)->position = c.position;
        EXPECT_FLOAT_EQ(SndGetTime(sound), c.time) << c.position;
    }
    DeviceSound(sound)->playing = false;
    Advance(20);
    EXPECT_EQ(SndGetTime(sound), 0);  // gone with its sound
    Close(sound);

    // A stream's device sound is its ring: the ring's position is not its place.
    const uint64_t SOURCE = 40ull * LENGTH;
    // 5 * SOURCE / 2 is two and a half passes. A one-shot has ended and is held at 1, while a loop
    // takes the part within its pass, 0.5. A loop with a time limit does the same: 1.25 passes
    // give 0.25. An unknown length of 0 has to be caught before the division.
    const struct {
        uint32_t flags;
        bool placed;
        uint64_t played, length;
        float time;
    } streams[] = {
        {0, true, 0, SOURCE, 0},
        {0, true, SOURCE / 8, SOURCE, 0.125f},
        {0, true, 5 * SOURCE / 2, SOURCE, 1},  // the ring's silence after the end
        {SND_FLAG_LOOPING, true, 5 * SOURCE / 2, SOURCE, 0.5f},
        {SND_FLAG_LOOP_COUNT, true, SOURCE + SOURCE / 4, SOURCE, 0.25f},
        {0, true, SOURCE / 8, 0, 0},     // a source of unknown length
        {0, false, SOURCE / 8, SOURCE, 0},  // no place to be had
    };
    CTestEntry* entry = TestEntry(L"theme.mp3");
    entry->m_streamReady = true;
    for (const auto& c : streams) {
        entry->m_streamPlaced = c.placed;
        entry->m_streamPlayed = c.played;
        entry->m_streamLength = c.length;
        SndInfo info;
        // Long enough that the SND_FLAG_LOOP_COUNT case does not run out of time; the other cases
        // lack that flag.
        info.loopTime = 100000;
        CSoundImp* stream = CSoundImp::Create(entry, nullptr, static_cast<SndInfo&&>(info), SND_TYPE_MUSIC | c.flags);
        while (!stream->PollStream()) {
        }
        ASSERT_TRUE(stream->Start());
        // The ring stands at its middle for each case. A result taken from it would be 0.5, which
        // differs from what most of the cases expect.
        m_library.Get(stream->GetBuffer())->position = LENGTH / 2;
        EXPECT_FLOAT_EQ(stream->GetTime(), c.time) << c.flags << " " << c.played << " " << c.length;
        stream->Delete();
    }
}

// On the mute device the position moves with the driven clock.
TEST_F(SoundTest, ThePlayPositionFollowsTheMuteDevicesClock) {
    Start(SND_DEVICE_MUTE);
    // The mute device loops the sounds made to loop.
    CTestEntry* looped = TestEntry(L"loop.wav");
    // The master decides whether the mute device loops, so the entry's own one is released and
    // replaced by one made with SND_FLAG_LOOPING. This has to happen before the sound is played
    // from it.
    looped->m_device->ReleaseSound(looped->m_master);
    looped->m_master = looped->m_device->CreateSound(SND_FLAG_LOOPING, looped->m_format, looped->m_bytes, nullptr);
    HSound shot = SndPlay(L"shot.wav", SND_TYPE_EFFECT);
    HSound loop = SndPlay(L"loop.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING);
    EXPECT_EQ(SndGetTime(shot), 0);
    // The test sounds last one second, so 250 ms are 0.25. After 1250 ms in all the one-shot is
    // gone and reports 0, and the loop is 250 ms into its second pass.
    Run(250, 50);
    EXPECT_FLOAT_EQ(SndGetTime(shot), 0.25f);
    Run(500, 50);
    EXPECT_FLOAT_EQ(SndGetTime(shot), 0.75f);
    EXPECT_FLOAT_EQ(SndGetTime(loop), 0.75f);
    Run(500, 50);  // the one-shot has ended, the loop is in its second pass
    EXPECT_EQ(SndIsPlaying(shot), 0u);
    EXPECT_EQ(SndGetTime(shot), 0);
    EXPECT_FLOAT_EQ(SndGetTime(loop), 0.25f);
    HandleClose(HandleToRec(shot));
    HandleClose(HandleToRec(loop));
}

TEST_F(SndSound, ALoopCountSoundEndsAfterItsTime) {
    SndInfo info;
    info.flags = SND_TYPE_EFFECT | SND_FLAG_LOOP_COUNT;
    info.loopTime = 1500;
    HSound sound = SndCreateHandle(L"buzz.wav", info);
    // 1480 ms are short of the loop time of 1500. The next 20 ms reach it exactly, and that frame
    // must already end the sound.
    Run(1480);
    EXPECT_EQ(SndIsPlaying(sound), 1u);
    Advance(20);
    EXPECT_EQ(SndIsPlaying(sound), 0u);
    Close(sound);
}

TEST_F(SndSound, ReapingLooksAtOneLiveSoundPerFrame) {
    HSound first = Play(L"a.wav", SND_TYPE_EFFECT);
    HSound second = Play(L"b.wav", SND_TYPE_EFFECT);
    // The second sound has ended, but the frame looks at the first, finds it live and stops there.
    // The next frame goes on with the second and reaps it. So an ended sound may be reported as
    // playing for some frames, longer with more live ones before it.
    DeviceSound(second)->playing = false;
    Advance(20);
    EXPECT_EQ(SndIsPlaying(second), 1u);  // behind a live one
    Advance(20);
    EXPECT_EQ(SndIsPlaying(second), 0u);
    EXPECT_EQ(SndIsPlaying(first), 1u);
    DeviceSound(first)->playing = false;
    Advance(20);
    EXPECT_EQ(SndIsPlaying(first), 0u);
    EXPECT_EQ(SndSoundQueuedCount(), 0u);
    Close(first);
    Close(second);
}

TEST_F(SndSound, HandlesStopLoopsButLetOneShotsPlayOut) {
    HSound loop = Play(L"loop.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING);
    HSound shot = Play(L"shot.wav", SND_TYPE_EFFECT);
    HSound detached = Play(L"loop.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING);
    // Detaching leaves the handle without a sound, so it reports 0 while the loop goes on. Closing
    // it afterwards no longer stops the loop, in contrast to the first handle.
    SndDetach(detached);
    EXPECT_EQ(SndIsPlaying(detached), 0u);
    Close(loop);
    Close(shot);
    Close(detached);
    EXPECT_EQ(SndSoundQueuedCount(), 2u);  // the one-shot and the detached loop
    EXPECT_EQ(m_library.PlayingCount(), 2u);

    HSound none = Play(L"ui.wav", SND_TYPE_UI | SND_FLAG_NO_HANDLE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(SndSoundQueuedCount(), 3u);
    // Sounds leave the queue count at once, even though a fade of 500 ms was asked for. This is
    // also how the detached loop ends, which no handle can reach any more.
    SndStopAll(500);
    EXPECT_EQ(SndSoundQueuedCount(), 0u);
}

TEST_F(SndSound, MisuseIsAnAssertion) {
    // Each statement runs in a process of its own that must exit with code 1 and print the
    // asserted condition. Its effects do not reach this test. The pattern is a regular expression,
    // so the parentheses of a condition are escaped.
    EXPECT_EXIT(SndPlay(L"a.wav", SND_FLAG_LOOPING | SND_FLAG_NO_HANDLE), testing::ExitedWithCode(1),
                "\\(info.flags & SND_FLAG_LOOPING\\) == 0");
    EXPECT_EXIT(SndPlay(L"a.wav", SND_FLAG_3D), testing::ExitedWithCode(1), "NOT_ALLOWED");
    EXPECT_EXIT(SndPlay3d(L"a.wav", SND_FLAG_PAN, {0, 0, 0}, 0), testing::ExitedWithCode(1), "NOT_ALLOWED");
    EXPECT_EXIT(SndPlay(nullptr, 0), testing::ExitedWithCode(1), "filename");
    EXPECT_EXIT(SndIsPlaying(nullptr), testing::ExitedWithCode(1), "handle");
    HSound sound = Play(L"a.wav", SND_TYPE_EFFECT);
    EXPECT_EXIT(SndSetVolume(sound, 1.5f), testing::ExitedWithCode(1), "volume <= SND_MAX_VOLUME");
    EXPECT_EXIT(SndGetTypeVolume(SND_NUM_TYPES), testing::ExitedWithCode(1),
                "\\(unsigned\\)type < arrsize\\(s_volume\\)");
    EXPECT_EXIT(SndFadeTypeVolume(0, 1.5f, 0), testing::ExitedWithCode(1), "scale >= 0.0f && scale <= 1.0f");
    Close(sound);
}

using SndVolumes = SndSound;

TEST_F(SndVolumes, TheVolumeAddsTypeBaseExtraAndCategory) {
    LoadCategories(L"[loud]\r\nVolume=-100\r\n[silent]\r\nVolume=-9950\r\n");
    SndInfo info;
    info.flags = SND_TYPE_EFFECT | SND_FLAG_VOLUME | SND_FLAG_CATEGORY;
    info.volume = -50;
    info.category = SndCategoryKey(L"loud");
    HSound loud = SndCreateHandle(L"a.wav", info);
    // Volumes are in millibels, so the parts add up: -193 for the type, -50 for the sound and -100
    // for the category make -343. The -193 goes away below when the type volume is set to 1.
    EXPECT_EQ(DeviceSound(loud)->volume, -193 - 50 - 100);
    // Without SND_FLAG_VOLUME the extra volume is dropped.
    info.flags &= ~SND_FLAG_VOLUME;
    HSound plain = SndCreateHandle(L"a.wav", info);
    EXPECT_EQ(DeviceSound(plain)->volume, -193 - 100);
    info.category = SndCategoryKey(L"silent");
    HSound silent = SndCreateHandle(L"a.wav", info);
    // -193 and -9950 would be -10143, but the sum is held at -10000, which is silence.
    EXPECT_EQ(DeviceSound(silent)->volume, -10000);

    SndSetVolume(plain, 0.5f);
    // Half the amplitude is about -602 mB. The base volume set through the handle is kept apart
    // from the type's, so the type can change later and the -602 remains.
    EXPECT_EQ(DeviceSound(plain)->volume, -193 - 602 - 100);
    EXPECT_EQ(SoundOf(plain)->GetBaseVolume(), -602);
    SndSetTypeVolume(SND_TYPE_EFFECT, 1.0f);
    EXPECT_EQ(DeviceSound(plain)->volume, -602 - 100);
    EXPECT_FLOAT_EQ(SndGetTypeVolume(SND_TYPE_EFFECT), 1.0f);
    for (HSound sound : {loud, plain, silent})
        Close(sound);
}

TEST_F(SndVolumes, ASoundWithoutTypeTakesItsCategorys) {
    LoadCategories(L"[speech]\r\nSoundType=4\r\n");
    // The flags name no type, so it comes from the category and has to be filled in before the
    // priority is worked out: -6 is the key of dialog.
    HSound sound = Play(L"talk.wav", 0, SndCategoryKey(L"speech"));
    EXPECT_EQ(SoundOf(sound)->GetInfo().flags & SND_FLAG_TYPE_MASK, (uint32_t)SND_TYPE_DIALOG);
    EXPECT_EQ(SoundOf(sound)->GetPriorityKey(), -6);
    Close(sound);
}

TEST_F(SndVolumes, AnInactiveProgramIsSilentUnlessSoundKeepsFocus) {
    HSound live = Play(L"a.wav", SND_TYPE_EFFECT);
    // Sounds go on playing at -10000 and are not stopped, so they are back at their volume when
    // the program becomes active. A sound started meanwhile must begin silent too, and must come
    // back in the same way.
    SndSetAppActive(0);
    EXPECT_EQ(DeviceSound(live)->volume, -10000);
    HSound started = Play(L"b.wav", SND_TYPE_EFFECT);
    EXPECT_EQ(DeviceSound(started)->volume, -10000);
    SndSetAppActive(1);
    EXPECT_EQ(DeviceSound(live)->volume, -193);
    EXPECT_EQ(DeviceSound(started)->volume, -193);
    SndSetGlobalFocus(1);
    SndSetAppActive(0);
    EXPECT_EQ(DeviceSound(live)->volume, -193);
    Close(live);
    Close(started);
}

TEST_F(SndVolumes, TypeFadesAndTheMasterRunOnTheFadeInterval) {
    HSound effect = Play(L"a.wav", SND_TYPE_EFFECT);
    HSound music = Play(L"m.wav", SND_TYPE_MUSIC);
    SndFadeTypeVolume(SND_TYPE_EFFECT, 0.5f, 1000);
    Advance(500);
    // The fade runs on the linear scale: halfway from 1 to 0.5 is 0.75, which is then turned into
    // millibels and added. Halving the millibels would give a different, louder value.
    EXPECT_EQ(DeviceSound(effect)->volume, -193 + VolumeToMillibels(0.75f));
    EXPECT_EQ(DeviceSound(music)->volume, -193);
    // After a long pause the fade, which works from the clock, lands at its end.
    Advance(5000);
    EXPECT_EQ(DeviceSound(effect)->volume, -193 - 602);
    // The master is not applied at once. Devices see it with the next fade step, after quality 2's
    // interval of 40 ms, hence the unchanged volume right below.
    SndSetMasterVolume(0.5f);
    EXPECT_EQ(DeviceSound(music)->volume, -193);
    Advance(40);
    EXPECT_EQ(DeviceSound(music)->volume, -193 - 602);
    // Type fade and master are factors that multiply: 0.5 times 0.5 is 0.25 for the effect, while
    // the music has the master's 0.5 alone.
    EXPECT_EQ(DeviceSound(effect)->volume, -193 + VolumeToMillibels(0.25f));
    Close(effect);
    Close(music);
}

TEST_F(SndVolumes, EnvelopesStepOnTheFadeInterval) {
    SndInfo info;
    info.flags = SND_TYPE_EFFECT | SND_FLAG_ENVELOPES;
    info.volumeEnvelope.AddKey(0, 0);
    info.volumeEnvelope.AddKey(-1000, 1000);
    info.pitchEnvelope.AddKey(1.0f, 0);
    info.pitchEnvelope.AddKey(2.0f, 1000);
    info.panEnvelope.AddKey(0.0f, 0);
    info.panEnvelope.AddKey(-1.0f, 500);
    HSound sound = SndCreateHandle(L"a.wav", info);
    EXPECT_EQ(DeviceSound(sound)->volume, -193);
    Advance(20);  // within quality 2's 40 ms
    EXPECT_FALSE(m_library.Called("SetVolume"));
    // Makes 500 ms in all, so the 20 ms before were held back and not lost. Volume is halfway to
    // -1000, giving -193 - 500 = -693, and pitch 1.5 of 44100 Hz is 66150.
    Advance(480);
    EXPECT_TRUE(m_library.Called("SetVolume 1 -693"));
    EXPECT_TRUE(m_library.Called("SetFrequency 1 66150"));
    EXPECT_TRUE(m_library.Called("SetPan 1 -1"));
    // The pan envelope reached its last key at 500, so its flag is cleared while the other two go
    // on. After the last flag is gone at 1000 ms, the device gets no further calls.
    EXPECT_EQ(SoundOf(sound)->GetInfo().flags & SND_FLAG_ENVELOPES, (uint32_t)SND_FLAG_VOLUME_ENVELOPE |
                                                                         SND_FLAG_PITCH_ENVELOPE);
    Advance(500);
    EXPECT_TRUE(m_library.Called("SetVolume 1 -1193"));
    EXPECT_TRUE(m_library.Called("SetFrequency 1 88200"));
    EXPECT_EQ(SoundOf(sound)->GetInfo().flags & SND_FLAG_ENVELOPES, 0u);
    m_library.Clear();
    Advance(500);
    EXPECT_FALSE(m_library.Called("SetVolume"));
    Close(sound);
}

TEST_F(SndVolumes, TheVoiceAvailabilityRisesSlowlyAndFallsFast) {
    // One step of dt seconds toward the target, as the availability follows the voices in use.
    auto step = [](float q, float target, float dt) {
        if (q + 0.1f < target)
            return q + dt * std::min(target - q, 0.03f);
        if (q - 0.1f > target)
            return q - dt * std::min(q - target, 0.5f);
        return q;
    };
    for (unsigned i = 0; i < 44; ++i)  // every voice of quality 2
        Play(L"bg.wav", SND_TYPE_BACKGROUND | SND_FLAG_NO_HANDLE);
    Advance(0);
    // The start value is read after a frame in which the 44 voices are in use, and the steps are
    // worked out from it. With a target of 0 and a start of 1, two steps of 200 ms would give 0.9
    // and then 0.8.
    float q = SndGetVoiceAvailability();
    // A pause of 5 s counts as 200 ms.
    Advance(5000);
    q = step(q, 0, 0.2f);
    EXPECT_FLOAT_EQ(SndGetVoiceAvailability(), q);
    Advance(200);
    q = step(q, 0, 0.2f);
    EXPECT_FLOAT_EQ(SndGetVoiceAvailability(), q);
    // The target is 1 once the voices are free, and from 0.9 up the value would lie in the band
    // where it stays put. Below that it rises by 0.2 * 0.03 = 0.006, so the last check really sees
    // a rise.
    ASSERT_LT(q, 0.9f);
    SndStopAll(0);
    Advance(200);
    EXPECT_FLOAT_EQ(SndGetVoiceAvailability(), q + 0.2f * 0.03f);
}

}  // namespace
