/*
 * Checks sounds created with the non-blocking flag: creation hands back a sound first, and the
 * opening and its outcome follow on one loader thread that all systems share. The fixture writes a
 * short WAV file and passes every creation the same info block, whose user data leads the
 * completion routine to a shared record. The routine stores what it saw and then raises a
 * semaphore, so a test has to wait on that before it reads the record. The last test uses its own
 * routines and two events to keep the loader busy while the system closes.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tools/hostrun/hostfolder.h"
#include "external/src/tonal/src/tests/watchdog.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_async.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_systemi.h"

// Sounds made without blocking: the loader thread opens them and calls back.
namespace {

using namespace tonal;

constexpr uint32_t SAMPLE_2D = MODE_SOFTWARE | MODE_2D | MODE_LOOP_OFF;

// Appends the low bytes of the value, lowest first, as WAV fields need them: 48000 (0xBB80) in
// four bytes becomes 80 BB 00 00.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A 16-bit mono WAV file of `frames` frames at 48000 Hz.
std::vector<uint8_t> WavFile(uint32_t frames) {
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 36 header bytes plus two per frame, so 4800
    // frames give 9636 in a file of 9644 bytes.
    Put(out, 36 + frames * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    // Format tag 1 is plain PCM; the next field is the channel count.
    Put(out, 1, 2);
    Put(out, 1, 2);
    Put(out, 48000, 4);
    // Bytes per second: 48000 frames of one 16-bit channel, 2 bytes each. The frame size of 2 and
    // the 16 bits per sample below have to agree with it.
    Put(out, 96000, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, frames * 2, 4);
    // A rising ramp cut to 16 bits: frame 1771 holds 65527 and frame 1772 wraps to 28.
    for (uint32_t i = 0; i < frames; ++i)
        Put(out, (i * 37) & 0xffff, 2);
    return out;
}

// What the completion routine saw, one record per call.
struct Completion {
    TonalSound sound;
    TonalResult result;
    DWORD thread;
    int32_t openState;  // as the routine found it
};

// Shared by the test thread and the loader thread without a lock. The semaphore gives the order: a
// record is complete before its count is raised.
struct Calls {
    HANDLE done = CreateSemaphoreA(nullptr, 0, 100, nullptr);  // one count per call
    std::vector<Completion> seen;
    ~Calls() { CloseHandle(done); }
};

// Runs on the loader thread. The user data must point to a Calls, and the semaphore is released
// last, because the waiting test may read the record from that moment on.
TonalResult Done(TonalSound sound, TonalResult result) {
    auto* calls = static_cast<Calls*>(sound->userData);
    calls->seen.push_back({sound, result, GetCurrentThreadId(), sound->openState});
    ReleaseSemaphore(calls->done, 1, nullptr);
    return RESULT_OK;
}

// The record is a member, so it outlives the sounds and the system that TearDown releases, and a
// late call of the routine still finds its semaphore open.
class Loader : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_NOSOUND_NRT), RESULT_OK);
        ASSERT_EQ(TonalSystemInit(system_, 8, INIT_STREAM_FROM_UPDATE, nullptr), RESULT_OK);
        const std::vector<uint8_t> bytes = WavFile(4800);
        ASSERT_TRUE(folder_.Write("short.wav", bytes.data(), bytes.size()));
        info_.size = sizeof(info_);
        info_.nonBlockDone = Done;
        info_.userData = &calls_;
    }
    void TearDown() override {
        // Sounds go before their system; once that has closed, their handles are no longer valid.
        for (TonalSound sound : sounds_)
            EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
        EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
    }

    // Expects success even for a file that can't be opened, since that failure comes later through
    // the routine. The sound is kept for TearDown whether or not its open succeeds.
    TonalSound Create(const std::string& file, uint32_t mode) {
        TonalSound sound = nullptr;
        EXPECT_EQ(TonalSystemCreateSound(system_, folder_.Win(file).c_str(), mode | MODE_NONBLOCKING, &info_, &sound),
                  RESULT_OK);
        if (sound)
            sounds_.push_back(sound);
        return sound;
    }

    // Waits for `count` more completions.
    void Wait(int count) {
        // A timeout ends only this helper, not the test, so the caller still has to check the
        // record's size before it indexes it.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(WaitForSingleObject(calls_.done, 10000), WAIT_OBJECT_0) << i << " of " << count;
    }

    HostFolder folder_{"tonal-loader"};
    TonalSystem system_ = nullptr;
    TonalCreateSoundExInfo info_ = {};
    Calls calls_;
    std::vector<TonalSound> sounds_;
};

TEST_F(Loader, ASoundIsLoadedOnTheLoaderThreadAndItsRoutineCalled) {
    TonalSound sound = Create("short.wav", SAMPLE_2D);
    ASSERT_NE(sound, nullptr);
    Wait(1);
    ASSERT_EQ(calls_.seen.size(), 1u);
    const Completion& c = calls_.seen[0];
    EXPECT_EQ(c.sound, sound);
    EXPECT_EQ(c.result, RESULT_OK);
    EXPECT_NE(c.thread, GetCurrentThreadId());
    // The state was copied inside the routine, so this shows that the sound is already ready when
    // the routine is told.
    EXPECT_EQ(c.openState, OPENSTATE_READY);
    EXPECT_EQ(sound->length, 4800u);
    EXPECT_FALSE(sound->isStream());
    char name[32] = {};
    ASSERT_EQ(sound->getName(name, sizeof(name)), RESULT_OK);
    EXPECT_STREQ(name, "short.wav");
    // The samples alone take 4800 x 2 = 9600 bytes; the total must also count something beyond
    // them.
    EXPECT_GT(sound->memoryUsed, 4800 * 2);
    TonalChannel channel = 0;
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound, false, &channel), RESULT_OK);
}

// A sample and a stream are queued one after the other. The equal thread ids and the order of the
// records together show one queue that serves both kinds.
TEST_F(Loader, TwoCreationsAreServedByOneThreadInQueueOrder) {
    TonalSound first = Create("short.wav", SAMPLE_2D);
    TonalSound second = Create("short.wav", SAMPLE_2D | MODE_STREAM);
    Wait(2);
    ASSERT_EQ(calls_.seen.size(), 2u);
    EXPECT_EQ(calls_.seen[0].sound, first);
    EXPECT_EQ(calls_.seen[1].sound, second);
    EXPECT_EQ(calls_.seen[0].thread, calls_.seen[1].thread);
    EXPECT_TRUE(second->isStream());
    EXPECT_EQ(second->openState, OPENSTATE_READY);
    EXPECT_GT(static_cast<Stream*>(second)->streamSample->length, 0u);
}

TEST_F(Loader, AFailedOpenLeavesTheErrorStateAndTellsTheRoutine) {
    TonalSound sound = Create("missing.wav", SAMPLE_2D);
    ASSERT_NE(sound, nullptr);
    Wait(1);
    ASSERT_EQ(calls_.seen.size(), 1u);
    EXPECT_EQ(calls_.seen[0].result, RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(calls_.seen[0].openState, OPENSTATE_ERROR);
    int32_t state = 0;
    // The query returns the error of the open itself, while playing the sound below is refused
    // with the general not-ready result.
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr), RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(state, OPENSTATE_ERROR);
    TonalChannel channel = 0;
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound, false, &channel), RESULT_NOT_READY);
}

// Each round releases the sound right after its creation, so the request may be waiting, running
// or done by then. These sounds bypass Create, which would have TearDown release them a second
// time.
TEST_F(Loader, ASoundReleasedWhileItLoadsWaitsForTheLoaderAndIsGone) {
    TonalSound sound = nullptr;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(TonalSystemCreateSound(system_, folder_.Win("short.wav").c_str(), SAMPLE_2D | MODE_NONBLOCKING,
                                         &info_, &sound),
                  RESULT_OK);
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    }
    // Whatever was not cancelled in time was called back for; a sound made
    // afterwards is still served.
    const size_t before = calls_.seen.size();
    ASSERT_NE(Create("short.wav", SAMPLE_2D), nullptr);
    // Nothing has waited on the semaphore yet, so it still holds a count for each earlier call.
    // With 3 earlier calls, the fourth wait is the one for the new sound.
    Wait(int(before) + 1);
    EXPECT_EQ(calls_.seen.back().result, RESULT_OK);
}

// Both systems report into the same record, so the thread ids can be compared. The second system
// and its sound are unknown to TearDown and are released here, sound first.
TEST_F(Loader, OneThreadServesEverySystem) {
    TonalSystem other = nullptr;
    ASSERT_EQ(TonalSystemCreate(&other), RESULT_OK);
    ASSERT_EQ(TonalSystemSetOutput(other, OUTPUT_NOSOUND_NRT), RESULT_OK);
    ASSERT_EQ(TonalSystemInit(other, 8, INIT_STREAM_FROM_UPDATE, nullptr), RESULT_OK);
    Create("short.wav", SAMPLE_2D);
    TonalSound there = nullptr;
    ASSERT_EQ(TonalSystemCreateSound(other, folder_.Win("short.wav").c_str(), SAMPLE_2D | MODE_NONBLOCKING, &info_,
                                     &there),
              RESULT_OK);
    Wait(2);
    ASSERT_EQ(calls_.seen.size(), 2u);
    EXPECT_EQ(calls_.seen[0].thread, calls_.seen[1].thread);
    EXPECT_EQ(TonalSoundRelease(there), RESULT_OK);
    EXPECT_EQ(TonalSystemRelease(other), RESULT_OK);
}

// A sound whose open holds the loader until the test lets it go on.
HANDLE s_opening, s_proceed;

// Runs on the loader thread and blocks it there. It fails in the end, so the busy sound never
// needs the read and seek routines below.
TonalResult HeldOpen(const void*, int, uint32_t*, void**, void**) {
    SetEvent(s_opening);
    WaitForSingleObject(s_proceed, 10000);
    return RESULT_FILE_NOT_FOUND;
}
TonalResult NoClose(void*, void*) {
    return RESULT_OK;
}
TonalResult NoRead(void*, void*, uint32_t, uint32_t*, void*) {
    return RESULT_FILE_EOF;
}
TonalResult NoSeek(void*, uint32_t, void*) {
    return RESULT_OK;
}

// The queued sound is told, and lets the held open go on.
int32_t s_openState;

// The user data is a plain TonalResult here, not the record that Done expects. Setting the event
// last frees the loader only after the result and state are stored.
TonalResult Unserved(TonalSound sound, TonalResult result) {
    *static_cast<TonalResult*>(sound->userData) = result;
    s_openState = sound->openState;
    SetEvent(s_proceed);
    return RESULT_OK;
}

TEST_F(Loader, ARequestStillQueuedWhenTheLastSystemClosesFailsAndItsSoundGoesAtOnce) {
    // Both events reset themselves after one wait and start unset.
    s_opening = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s_proceed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    TonalCreateSoundExInfo held = {};
    held.size = sizeof(held);
    held.fileOpen = HeldOpen;
    held.fileClose = NoClose;
    held.fileRead = NoRead;
    held.fileSeek = NoSeek;
    TonalSound busy = nullptr;
    ASSERT_EQ(TonalSystemCreateSound(system_, "held", SAMPLE_2D | MODE_NONBLOCKING, &held, &busy), RESULT_OK);
    // Once this returns, the loader is inside HeldOpen, so the next request can't be served and
    // must stay queued.
    ASSERT_EQ(WaitForSingleObject(s_opening, 10000), WAIT_OBJECT_0);
    TonalResult told = RESULT_OK;
    TonalCreateSoundExInfo queued = {};
    queued.size = sizeof(queued);
    queued.nonBlockDone = Unserved;
    queued.userData = &told;
    TonalSound waiting = nullptr;
    ASSERT_EQ(TonalSystemCreateSound(system_, folder_.Win("short.wav").c_str(), SAMPLE_2D | MODE_NONBLOCKING, &queued,
                                     &waiting),
              RESULT_OK);

    // The last system: the loader goes, and the sounds with the system.
    watchdog::Within(5000, "closing the last system while its loader is busy", [&] {
        // Closing has to fail the queued request before it waits for the loader: Unserved then
        // lets HeldOpen return. In the other order HeldOpen would sit out its 10 seconds, past the
        // 5 allowed here.
        ASSERT_EQ(static_cast<SystemI*>(system_)->close(false), RESULT_OK);
    });
    EXPECT_EQ(told, RESULT_UNINITIALIZED);
    EXPECT_EQ(s_openState, OPENSTATE_ERROR);
    // Closing took both sounds along, so their old handles are refused. The system object itself
    // is still released by TearDown.
    EXPECT_EQ(TonalSoundRelease(waiting), RESULT_INVALID_HANDLE);
    EXPECT_EQ(TonalSoundRelease(busy), RESULT_INVALID_HANDLE);
    CloseHandle(s_opening);
    CloseHandle(s_proceed);
}

}  // namespace
