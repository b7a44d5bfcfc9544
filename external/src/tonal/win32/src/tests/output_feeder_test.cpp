#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <vector>

#include "external/src/tonal/win32/src/tests/output_fixture.h"
#include "external/src/tonal/win32/src/tonal_output_feeder.h"

using namespace tonal;
using namespace tonal_test;

namespace {

// A back-end that plays wherever the test puts its position and logs the byte
// offsets it is locked at.
struct FedOutput : Output {
    OutputFeeder feeder;
    std::atomic<uint32_t> position;
    std::mutex mutex;
    std::vector<uint32_t> offsets;
    int unlocks;
};

FedOutput* FedOf(OutputState* state) { return static_cast<FedOutput*>(Output::FromState(state)); }

TonalResult FedPosition(OutputState* state, uint32_t* position) {
    *position = FedOf(state)->position;
    return RESULT_OK;
}

uint8_t s_ring[1 << 16];

TonalResult FedLock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                    uint32_t* firstLength, uint32_t* secondLength) {
    std::lock_guard<std::mutex> hold(FedOf(state)->mutex);
    FedOf(state)->offsets.push_back(offset);
    *first = s_ring + offset;
    *second = nullptr;
    *firstLength = length;
    *secondLength = 0;
    return RESULT_OK;
}

TonalResult FedUnlock(OutputState* state, void*, void*, uint32_t, uint32_t) {
    FedOf(state)->unlocks++;
    return RESULT_OK;
}

OutputDescription* FedDescription() {
    static OutputDescription s_description = [] {
        OutputDescription d = {};
        d.name = "fed";
        d.getPosition = FedPosition;
        d.lock = FedLock;
        d.unlock = FedUnlock;
        d.instanceSize = sizeof(FedOutput);
        return d;
    }();
    return &s_description;
}

// The scheduler, as the timer thread meets it.
std::atomic<int> s_joins, s_reverts;
std::atomic<DWORD> s_joinThread, s_revertThread;
std::atomic<void*> s_revertedTask;
char s_task[32];
int s_taskCookie;

void* __stdcall FakeJoin(const char* task, unsigned long* index) {
    strncpy(s_task, task, sizeof(s_task) - 1);
    *index = 1;
    s_joinThread = GetCurrentThreadId();
    s_joins++;
    return &s_taskCookie;
}

int __stdcall FakeRevert(void* task) {
    s_revertedTask = task;
    s_revertThread = GetCurrentThreadId();
    s_reverts++;
    return 1;
}

class FeederTest : public OutputFixture {
protected:
    FedOutput* MakeFed() {
        auto* out = static_cast<FedOutput*>(Make(FedDescription()));
        new (&out->mutex) std::mutex;
        new (&out->offsets) std::vector<uint32_t>;
        return out;
    }
    void TearDown() override {
        if (output_) {
            auto* out = static_cast<FedOutput*>(output_);
            out->offsets.~vector();
            output_->release();
            output_ = nullptr;
        }
        OutputFeederOverrideAvrt(nullptr, nullptr);
        OutputFixture::TearDown();
    }
};

}  // namespace

TEST(Feeder, PeriodIsAThirdOfShortBlocksAndTenMsForLongOnes) {
    struct Case {
        uint32_t blockLength;
        int32_t rate;
        unsigned timerMs;
    };
    for (Case c : {Case{1024, 48000, 10}, Case{960, 48000, 10}, Case{512, 48000, 3}, Case{32, 48000, 1},
                   Case{1, 48000, 1}}) {
        SCOPED_TRACE(c.blockLength);
        EXPECT_EQ(unsigned(OutputFeederPeriod(c.blockLength, c.rate)), c.timerMs);
    }
}

TEST_F(FeederTest, OneTickFillsEveryBlockUpToAJumpedPositionInOrder) {
    FedOutput* out = MakeFed();
    ASSERT_EQ(OutputFeederStart(&out->feeder, out), RESULT_OK);
    EXPECT_NE(out->feeder.timerId, 0u);
    EXPECT_EQ(out->feeder.periodMs, 10.0f);
    out->position = 3 * 1024 + 100;  // into block 3 of 4
    ASSERT_TRUE(mixer_.WaitReads(3));
    EXPECT_EQ(OutputFeederStop(&out->feeder), RESULT_OK);
    EXPECT_EQ(out->feeder.timerId, 0u);
    EXPECT_EQ(out->nextFill, 3u);
    EXPECT_EQ(out->offsets, (std::vector<uint32_t>{0, 4096, 8192}));  // 1024 stereo 16-bit frames a block
    EXPECT_EQ(out->unlocks, 3);
    EXPECT_EQ(mixer_.lengths, 1024u);
    // The mix went straight into the locked device memory.
    const int16_t* ring = reinterpret_cast<const int16_t*>(s_ring);
    EXPECT_EQ(ring[2 * 1024 + 1], 1024);
    EXPECT_EQ(ring[2 * 3071], 3071);
}

TEST_F(FeederTest, TimerThreadLeavesTheProAudioTaskWhenTheOutputStops) {
    OutputFeederOverrideAvrt(FakeJoin, FakeRevert);
    s_joins = 0;
    s_reverts = 0;
    FedOutput* out = MakeFed();
    for (int run = 1; run <= 2; run++) {
        SCOPED_TRACE(run);
        int reads = mixer_.reads;
        ASSERT_EQ(OutputFeederStart(&out->feeder, out), RESULT_OK);
        out->position = (out->nextFill + 1) % 4 * 1024;
        ASSERT_TRUE(mixer_.WaitReads(reads + 1));
        EXPECT_EQ(s_joins, run);  // the first tick of every start joins
        EXPECT_STREQ(s_task, "Pro Audio");
        EXPECT_EQ(out->feeder.proAudio.joined, 1);
        EXPECT_EQ(s_reverts, run - 1);
        EXPECT_EQ(OutputFeederStop(&out->feeder), RESULT_OK);
        EXPECT_EQ(s_reverts, run);
        EXPECT_EQ(s_revertedTask, &s_taskCookie);
        EXPECT_EQ(s_revertThread, s_joinThread);  // the timer thread itself left the task
        EXPECT_EQ(out->feeder.proAudio.task, nullptr);
    }
}

TEST_F(FeederTest, RunsWithTheSystemsSchedulerLibrary) {
    // Wine's "avrt.dll" answers the real entries; where it is missing the feeder runs without.
    FedOutput* out = MakeFed();
    ASSERT_EQ(OutputFeederStart(&out->feeder, out), RESULT_OK);
    out->position = 1024;
    ASSERT_TRUE(mixer_.WaitReads(1));
    EXPECT_EQ(out->feeder.proAudio.joined, 1);
    EXPECT_EQ(OutputFeederStop(&out->feeder), RESULT_OK);
    EXPECT_EQ(out->feeder.proAudio.avrt, nullptr);
    EXPECT_EQ(out->feeder.proAudio.task, nullptr);
}

// A multimedia timer under the test's hand, kept to the platform's word: a
// callback it has begun runs to its end, and a kill waits for it only when
// the timer was set with TIME_KILL_SYNCHRONOUS. A callback that would begin
// its run after its timer's kill returned is counted instead of run.
struct HeldTimer {
    static HeldTimer* s_timer;
    OutputTimerCallback callback = nullptr;
    uintptr_t user = 0;
    unsigned flags = 0;
    std::atomic<bool> killed{false}, late{false};
    HANDLE begun = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE killWaits = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~HeldTimer() {
        for (HANDLE h : {begun, go, ended, killWaits})
            CloseHandle(h);
    }

    static unsigned __stdcall Set(unsigned, unsigned, OutputTimerCallback callback, uintptr_t user, unsigned flags) {
        s_timer->callback = callback;
        s_timer->user = user;
        s_timer->flags = flags;
        return 1;
    }
    static unsigned __stdcall Kill(unsigned) {
        if (s_timer->flags & TIME_KILL_SYNCHRONOUS) {
            SetEvent(s_timer->killWaits);
            WaitForSingleObject(s_timer->ended, INFINITE);
        }
        s_timer->killed = true;
        return 0;
    }
    // The timer begins a tick on a thread of its own; it goes on when `go` is set.
    static DWORD WINAPI Fire(void*) {
        HeldTimer* t = s_timer;
        SetEvent(t->begun);
        WaitForSingleObject(t->go, INFINITE);
        if (t->killed)
            t->late = true;
        else
            t->callback(1, 0, t->user, 0, 0);
        SetEvent(t->ended);
        return 0;
    }
};
HeldTimer* HeldTimer::s_timer;

DWORD WINAPI StopFeeder(void* feeder) {
    return DWORD(OutputFeederStop(static_cast<OutputFeeder*>(feeder)));
}

// A tick the timer has begun, but that has not reached the timer's lock when
// stop kills the timer, must not run on after stop has freed that lock.
TEST_F(FeederTest, StopLeavesNoTickRunningBehindIt) {
    HeldTimer timer;
    HeldTimer::s_timer = &timer;
    OutputFeederOverrideTimer(HeldTimer::Set, HeldTimer::Kill);
    FedOutput* out = MakeFed();
    ASSERT_EQ(OutputFeederStart(&out->feeder, out), RESULT_OK);
    HANDLE tick = CreateThread(nullptr, 0, HeldTimer::Fire, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(timer.begun, 5000), WAIT_OBJECT_0);
    HANDLE stop = CreateThread(nullptr, 0, StopFeeder, &out->feeder, 0, nullptr);
    // Stop either returns or waits in the kill for the tick under way.
    const HANDLE either[2] = {stop, timer.killWaits};
    WaitForMultipleObjects(2, either, FALSE, 5000);
    SetEvent(timer.go);
    EXPECT_EQ(WaitForSingleObject(stop, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(tick, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(timer.late) << "a tick ran on after stop returned";
    EXPECT_EQ(out->feeder.timerId, 0u);
    for (HANDLE h : {tick, stop})
        CloseHandle(h);
    OutputFeederOverrideTimer(nullptr, nullptr);
}
