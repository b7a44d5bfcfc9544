/*
 * Runs the sound system against two recording devices, one in the audio-library slot and one in
 * the DirectSound slot, which keep each call as a line of text, so a test can compare what the
 * system asked of them and in what order. The tests go through start and teardown, the choice of
 * device, failures, option changes, the listener, and the variables and callbacks. Device, options
 * and variables are state of the whole system, not of a handle, so the order of calls within a
 * test matters: an option set before Start acts on the null device, while the same option set
 * after it can replace the running device.
 */
#include <cmath>

#include "base/rtl/tests/logcapture.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/sndutility.h"
#include "engine/sound/tests/sndtest.h"

namespace {

using SndLifecycle = SoundTest;

// The music state is set before the start to show that the start puts it back to 0. The 44 voices
// are the count of quality 2, the default.
TEST_F(SndLifecycle, InitStartsTheChosenDeviceAndTeardownStopsIt) {
    SndSetVariable(SNDVAR_MUSIC_STATE, 3);
    Start(SND_DEVICE_LIBRARY);
    EXPECT_EQ(SndGetDevice(), &m_library);
    const std::vector<std::string> start = {"SetInitOption 0", "Init", "SetListenerParams 1 0.3 100 1080"};
    // Only the first three calls are compared, so a start may make more. The order counts: the
    // init option has to be with the device before Init.
    EXPECT_EQ(std::vector<std::string>(m_library.m_calls.begin(), m_library.m_calls.begin() + 3), start);
    EXPECT_EQ(SndGetVariable(SNDVAR_MUSIC_STATE), 0u);
    EXPECT_EQ(SndGetVoiceCount(), 44u);

    // Cleared so that the list compared below holds the calls of the teardown alone.
    m_library.Clear();
    SndDestroy();
    EXPECT_TRUE(SndIsNullDevice());
    EXPECT_EQ(m_library.m_calls, (std::vector<std::string>{"ClearFailed", "Shutdown"}));
    // Every call still works on the null device, and the system may start again.
    EXPECT_EQ(SndPlay(L"a.wav", SND_TYPE_UI | SND_FLAG_NO_HANDLE), nullptr);
    SndUpdate();
    Start(SND_DEVICE_LIBRARY);
    EXPECT_EQ(SndGetDevice(), &m_library);
}

// Hardware mixing decides only under the automatic preference, where 0 gives the library and 1
// DirectSound. A preference named outright wins at a start, so the library with hardware 1 stays
// the library; changing the option while that device runs is another matter, see
// AnOptionChangeRecreatesTheDevice.
TEST_F(SndLifecycle, ThePreferenceAndTheMixModeChooseTheDevice) {
    const struct {
        unsigned pref;
        unsigned hardware;
        const char* device;
    } cases[] = {
        {SND_DEVICE_AUTO, 0, "library"}, {SND_DEVICE_AUTO, 1, "dsound"},  {SND_DEVICE_LIBRARY, 1, "library"},
        {SND_DEVICE_DSOUND, 0, "dsound"}, {SND_DEVICE_MUTE, 1, "mute"},   {SND_DEVICE_NONE, 0, "null"},
    };
    for (const auto& c : cases) {
        m_library.Clear();
        m_dsound.Clear();
        SndSetHardwareMix(c.hardware);  // on the null device: no device is made
        EXPECT_FALSE(m_library.Called("Init") || m_dsound.Called("Init"));
        Start(c.pref);
        ISndDevice* device = SndGetDevice();
        // Devices are told apart by address, and "?" makes an unexpected one fail with a readable
        // name.
        const char* name = device == &m_library  ? "library"
                           : device == &m_dsound ? "dsound"
                           : device == SndMuteDevice() ? "mute"
                           : device == SndNullDevice() ? "null"
                                                       : "?";
        EXPECT_STREQ(name, c.device) << c.pref << " " << c.hardware;
        // Back to the null device, which the next case needs for its check that setting the option
        // makes no device.
        SndDestroy();
    }
}

TEST_F(SndLifecycle, WithoutSoundHandlesExistButNoSoundIsMade) {
    Start(SND_DEVICE_NONE);
    // The caller gets a real handle even with sound off, so it needs no special case: queries on
    // it answer 0, and it must still be closed.
    HSound sound = SndPlay(L"a.wav", SND_TYPE_EFFECT);
    EXPECT_NE(sound, nullptr);
    EXPECT_EQ(SndIsPlaying(sound), 0u);
    EXPECT_EQ(SndMove(sound, {1, 2, 3}), 0u);
    EXPECT_EQ(SndGetLevel(sound), 0.0f);
    Run(500);
    EXPECT_TRUE(m_library.m_calls.empty());
    EXPECT_TRUE(m_dsound.m_calls.empty());
    HandleClose(HandleToRec(sound));
}

TEST_F(SndLifecycle, AFailedStartTearsDown) {
    // Two ways to fail: the device is there but its Init returns 0, or none is installed, which
    // logs its own reason as well. Both must end on the null device.
    const struct {
        bool installed;
        const wchar_t* why;
    } cases[] = {{true, nullptr}, {false, L"Sound: no audio-library device in this program"}};
    for (const auto& c : cases) {
        CLogCapture log;
        m_library.m_initResult = 0;
        SndInstallDevice(SND_DEVICE_LIBRARY, c.installed ? &m_library : nullptr);
        SndRegisterCallback([](void*) {}, 7, nullptr);
        SndSetVariable(8, 1);
        Start(SND_DEVICE_LIBRARY);
        EXPECT_TRUE(log.Saw(L"Sound failed to init"));
        if (c.why) {
            EXPECT_TRUE(log.Saw(c.why));
        }
        EXPECT_TRUE(SndIsNullDevice());
        // A failed start also drops ordinary variables, unlike a successful one, which keeps them
        // (see SetGetAndTheMusicKeys).
        EXPECT_EQ(SndGetVariable(8), 0u);
    }
}

TEST_F(SndLifecycle, ADeviceFailureTurnsSoundOff) {
    Start(SND_DEVICE_LIBRARY);
    bool called = false;
    SndRegisterCallback([](void* user) { *(bool*)user = true; }, 5, &called);
    HSound loop = SndPlay(L"loop.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING);
    EXPECT_EQ(SndIsPlaying(loop), 1u);
    CLogCapture log;
    // Setting the flag does nothing by itself; the failure is acted on in the time step that
    // follows.
    m_library.m_failed = 1;
    Advance(20);
    EXPECT_TRUE(log.Saw(L"A serious sound error occurred, turning off sound."));
    EXPECT_TRUE(SndIsNullDevice());
    EXPECT_EQ(SndIsPlaying(loop), 0u);
    EXPECT_EQ(m_library.LiveCount(), 1u);  // the entry's own sound: the data path's, not the system's
    // Turning sound off also drops the registered callbacks, so the trigger finds none.
    SndTriggerCallback(5);
    EXPECT_FALSE(called);

    HSound next = SndPlay(L"next.wav", SND_TYPE_EFFECT);
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(SndIsPlaying(next), 0u);
    Run(100);
    HandleClose(HandleToRec(loop));
    HandleClose(HandleToRec(next));
}

TEST_F(SndLifecycle, AnOptionChangeRecreatesTheDevice) {
    LoadCategories(L"[music]\r\nVolume=-100\r\n");
    Start(SND_DEVICE_LIBRARY);
    SndSetVariable(9, 4);
    HSound loop = SndPlay(L"loop.wav", SND_TYPE_EFFECT | SND_FLAG_LOOPING);
    m_library.Clear();
    m_dsound.m_2dChannels = 32;
    SndSetHardwareMix(1);
    // The audio-library preference gives way to DirectSound for hardware mixing.
    EXPECT_EQ(SndGetDevice(), &m_dsound);
    // The playing sound is released before its device shuts down. It does not start again on the
    // new device, though its handle stays valid until closed below.
    EXPECT_EQ(m_library.m_calls, (std::vector<std::string>{"ReleaseSound 1", "ClearFailed", "Shutdown"}));
    EXPECT_TRUE(m_dsound.Called("Init"));
    EXPECT_EQ(SndIsPlaying(loop), 0u);
    // Variables and loaded categories outlive the change of device, in contrast to a failed start.
    EXPECT_EQ(SndGetVariable(9), 4u);
    EXPECT_EQ(SndCategoryFind(SND_CATEGORY_MUSIC)->GetVolumeOffset(), -100);
    // The same value again changes nothing.
    m_dsound.Clear();
    SndSetHardwareMix(1);
    EXPECT_TRUE(m_dsound.m_calls.empty());
    // The stereo option reaches a device only as its init option, so changing it sets the device
    // up anew.
    SndSetOptimizeStereo(1);
    EXPECT_TRUE(m_dsound.Called("SetInitOption 1"));
    HandleClose(HandleToRec(loop));
}

// Option changes must not bring back a device the player turned off.
TEST_F(SndLifecycle, AnOptionChangeKeepsTheMuteAndNoSoundChoices) {
    Start(SND_DEVICE_MUTE);
    SndSetHardwareMix(1);
    SndSetOptimizeStereo(1);
    EXPECT_EQ(SndGetDevice(), SndMuteDevice());
    // Neither recorder is cleared in this test, so this covers every call since its beginning.
    EXPECT_FALSE(m_dsound.Called("Init") || m_library.Called("Init"));
    SndDestroy();

    Start(SND_DEVICE_NONE);
    SndReinit();
    EXPECT_TRUE(SndIsNullDevice());
    EXPECT_FALSE(m_dsound.Called("Init") || m_library.Called("Init"));
}

TEST_F(SndLifecycle, VoiceCountsFollowTheQualityAndTheMixMode) {
    m_dsound.m_2dChannels = 40;
    m_dsound.m_3dChannels = 50;
    Start(SND_DEVICE_LIBRARY);
    const struct {
        int level;
        unsigned quality;
        unsigned voices;
    } levels[] = {{0, 0, 28}, {1, 1, 36}, {2, 2, 44}, {3, 3, 60}, {4, 4, 92}, {7, 4, 92}, {-3, 0, 28}};
    for (const auto& l : levels) {
        SndSetQuality(l.level);
        EXPECT_EQ(SndGetQuality(), l.quality) << l.level;
        EXPECT_EQ(SndGetVoiceCount(), l.voices) << l.level;
    }
    EXPECT_EQ(SndGetMixMode(), 2u);
    // The mode is worked out on the device current when the option changes:
    // the audio-library device has no hardware channels.
    SndSetHardwareMix(1);
    EXPECT_EQ(SndGetDevice(), &m_dsound);
    EXPECT_EQ(SndGetMixMode(), 1u);
    EXPECT_EQ(SndGetVoiceCount(), 28u);
    // A start measures the device: its 3D channels, at most the level's software count.
    SndDestroy();
    // The hardware option survived the teardown, so the automatic preference picks DirectSound.
    Start(SND_DEVICE_AUTO);
    EXPECT_EQ(SndGetDevice(), &m_dsound);
    EXPECT_EQ(SndGetMixMode(), 0u);
    EXPECT_EQ(SndGetVoiceCount(), 28u);
    // The count is the smaller of the level's software count and the 50 3D channels: quality 4
    // gives min(92, 50) = 50, quality 3 min(60, 50) = 50, and quality 2 min(44, 50) = 44.
    SndSetQuality(4);
    EXPECT_EQ(SndGetVoiceCount(), 50u);
    SndSetQuality(3);
    EXPECT_EQ(SndGetVoiceCount(), 50u);
    SndSetQuality(2);
    EXPECT_EQ(SndGetVoiceCount(), 44u);
}

TEST_F(SndLifecycle, ResetOptionsRestoresTheDefaults) {
    Start(SND_DEVICE_LIBRARY);
    SndSetHardwareMix(1);
    SndSetGlobalFocus(1);
    SndSetEaxEnabled(1);
    SndSetQuality(4);
    SndSetTypeVolume(SND_TYPE_MUSIC, 0.2f);
    SndResetOptions();
    // With hardware mixing off again, the library preference given at the start holds once more.
    EXPECT_EQ(SndGetDevice(), &m_library);
    // The sum is 0 only when each of the four options is off.
    EXPECT_EQ(SndGetHardwareMix() + SndGetGlobalFocus() + SndGetEaxEnabled() + SndGetOptimizeStereo(), 0u);
    EXPECT_EQ(SndGetQuality(), 2u);
    // -193 millibels is the default music volume of 0.8.
    EXPECT_FLOAT_EQ(SndGetTypeVolume(SND_TYPE_MUSIC), MillibelsToVolume(-193));
}

TEST_F(SndLifecycle, DeviceQueriesForTheOptionsDialog) {
    m_library.m_eaxLevel = 3;
    m_library.m_3dChannels = 16;
    m_library.m_speakerMode = 3;
    Start(SND_DEVICE_LIBRARY);
    // The level of 3 is reported as 1: the query says whether there is any, not how much.
    EXPECT_EQ(SndGetEaxLevel(), 1u);
    EXPECT_EQ(SndHas3dChannels(), 1u);
    EXPECT_EQ(SndGetSpeakerMode(), 3u);
    // 16 3D channels count as having them and 15 do not. The queries ask the device each time, so
    // the change shows without a new start.
    m_library.m_3dChannels = 15;
    m_library.m_eaxLevel = 0;
    EXPECT_EQ(SndHas3dChannels(), 0u);
    EXPECT_EQ(SndGetEaxLevel(), 0u);
}

using SndListener = SoundTest;

// Moves and turns are measured from the stored listener, not from the last one given, so the steps
// build on each other. The turn to 13 degrees is only 2 from the step before, but 13 from the
// stored facing, and so it is taken. In the last step 193 is 180 from the stored 13, and the move
// from 30 to 40 is within 24.
TEST_F(SndListener, SmallMovesAndTurnsKeepTheStoredListener) {
    Start(SND_DEVICE_LIBRARY);
    const float DEG = 3.14159265f / 180.0f;
    const struct {
        SndVec3 position;
        float turnDegrees;
        SndVec3 stored;
    } steps[] = {
        {{10, 0, 0}, 0, {0, 0, 0}},      // 10 units: within 24 at quality 2
        {{24, 0, 0}, 0, {0, 0, 0}},      // exactly the threshold
        {{25, 0, 0}, 0, {25, 0, 0}},     // beyond it
        {{30, 0, 0}, 11, {25, 0, 0}},    // a turn of 11 degrees is within 12
        {{30, 0, 0}, 13, {30, 0, 0}},    // 13 is not
        {{40, 0, 0}, 193, {30, 0, 0}},   // facing backwards counts as facing the same line
    };
    for (const auto& step : steps) {
        const SndVec3 facing = {sinf(step.turnDegrees * DEG), cosf(step.turnDegrees * DEG), 0};
        SndSetListener(step.position, facing);
        const SndVec3& stored = SndGetListenerPosition();
        EXPECT_EQ(stored.x, step.stored.x) << step.position.x << " " << step.turnDegrees;
    }
}

TEST_F(SndListener, TheListenerIsSentOnlyWhenItMovedAndTheIntervalPassed) {
    Start(SND_DEVICE_DSOUND);
    m_dsound.Clear();
    // A move of 100 units is well beyond the threshold of 24, so only the interval can hold it
    // back.
    SndSetListener({100, 0, 0}, {0, 1, 0});
    Advance(50);  // within the 100 ms of quality 2's software mixing
    EXPECT_FALSE(m_dsound.Called("UpdateListener"));
    Advance(50);
    EXPECT_EQ(m_dsound.Count("UpdateListener 100 0 0"), 1u);
    Advance(200);  // nobody set the listener since
    EXPECT_EQ(m_dsound.Count("UpdateListener"), 1u);
}

TEST_F(SndListener, TheAudioLibraryDeviceHearsTheListenerEveryUpdate) {
    Start(SND_DEVICE_LIBRARY);
    m_library.Clear();
    Run(100);
    // 100 ms in updates of 20 ms makes 5, though nobody moved the listener.
    EXPECT_EQ(m_library.Count("UpdateListener 0 0 0"), 5u);
    EXPECT_EQ(m_library.Count("Update"), 10u);  // UpdateListener and Update, once each per update
}

TEST_F(SndListener, ParametersAreCheckedAndPassedOn) {
    Start(SND_DEVICE_LIBRARY);
    SndSetListenerParams(2, 0.5f, 10, 100);
    EXPECT_TRUE(m_library.Called("SetListenerParams 2 0.5 10 100"));
    // The squares are kept: 10 squared is 100, and 1000000 is the square of 10 times 100.
    EXPECT_FLOAT_EQ(SndGetMaxFactorSq(), 100);
    EXPECT_FLOAT_EQ(SndGetCullRangeSq(), 1000000);
    // The rolloff must lie within 0 to 10. A value outside ends the program, so these calls run in
    // a child process and the test goes on.
    EXPECT_EXIT(SndSetListenerParams(10.5f, 0.3f, 100, 1080), testing::ExitedWithCode(1), "rolloff <= 10");
    EXPECT_EXIT(SndSetListenerParams(-1, 0.3f, 100, 1080), testing::ExitedWithCode(1), "rolloff >= 0");
}

using SndVariables = SoundTest;

// Variables need no running device: this part runs before any start. A key never set reads 0, the
// same as one set to 0.
TEST_F(SndVariables, SetGetAndTheMusicKeys) {
    EXPECT_EQ(SndGetVariable(0x1234), 0u);
    EXPECT_EQ(SndSetVariable(0x1234, 0), 0u);
    EXPECT_EQ(SndGetVariable(0x1234), 0u);
    EXPECT_EQ(SndSetVariable(0x1234, 17), 17u);
    EXPECT_EQ(SndGetVariable(0x1234), 17u);
    SndSetMusicState(4, 2);
    SndSetMusicMood(3);
    EXPECT_EQ(SndGetVariableMusicState(), 4u);
    EXPECT_EQ(SndGetVariable(SNDVAR_MUSIC_SELECT), 2u);
    EXPECT_EQ(SndGetVariable(SNDVAR_MUSIC_MOOD), 3u);
    // Many keys: the table grows.
    for (unsigned key = 0; key < 100; ++key)
        SndSetVariable(0x30000000 + key, key);
    for (unsigned key = 0; key < 100; ++key)
        EXPECT_EQ(SndGetVariable(0x30000000 + key), key);
    Start(SND_DEVICE_MUTE);
    // A start resets the music state from 4 to 0 but leaves other keys, here 17, alone.
    EXPECT_EQ(SndGetVariable(SNDVAR_INIT), 0u);
    EXPECT_EQ(SndGetVariableMusicState(), 0u);
    EXPECT_EQ(SndGetVariable(0x1234), 17u);
}

TEST_F(SndVariables, CallbacksRegisterTwiceAndLeaveOneAtATime) {
    int calls[2] = {};
    auto count = [](void* user) { ++*(int*)user; };
    SndRegisterCallback(count, 42, &calls[0]);
    SndRegisterCallback(count, 42, &calls[1]);
    SndTriggerCallback(42);
    // A trigger calls just one of the two registered under the same number. The sum is checked
    // because which one goes first is left open.
    EXPECT_EQ(calls[0] + calls[1], 1);
    SndUnregisterCallback(42);
    // One registration was removed, so the other still answers and the sum reaches 2.
    SndTriggerCallback(42);
    EXPECT_EQ(calls[0] + calls[1], 2);
    SndUnregisterCallback(42);
    SndUnregisterCallback(42);  // none left: nothing happens
    SndTriggerCallback(42);
    EXPECT_EQ(calls[0] + calls[1], 2);
    EXPECT_EXIT(SndRegisterCallback(nullptr, 1, nullptr), testing::ExitedWithCode(1), "fn");
}

}  // namespace
