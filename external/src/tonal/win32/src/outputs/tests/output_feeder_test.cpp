#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <vector>

#include "external/src/tonal/win32/src/outputs/tests/output_fixture.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_feeder.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_feeder_test.h"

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
    FedOutput* MakeFed(uint32_t blockLength = 1024) {
        auto* out = static_cast<FedOutput*>(Make(FedDescription(), blockLength));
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
        int reads = mixer_.Reads();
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

TEST_F(FeederTest, NoTickReachesTheFeederAfterItsStopReturns) {
    // A tick the timer thread had already picked when stop killed the timer must not
    // run afterwards: the feeder and its lock are freed with the output, and a tick
    // blocked on a freed lock holds the process's one timer thread, so that no timer
    // ticks again (the next round's wait fails). After each stop the test makes the
    // feeder look alive again, so a late tick would mix.
    OutputFeederOverrideAvrt(FakeJoin, FakeRevert);
    TonalCritSection* trap = nullptr;
    ASSERT_EQ(TonalCritSectionCreate(&trap, TONAL_LOCK_ALONE), RESULT_OK);
    FedOutput* out = MakeFed(32);  // 1 ms ticks
    int late = 0;
    for (int round = 0; round < 100 && !late; round++) {
        int reads = mixer_.Reads();
        ASSERT_EQ(OutputFeederStart(&out->feeder, out), RESULT_OK);
        ASSERT_EQ(out->feeder.periodMs, 1.0f);
        out->position = (out->nextFill + 1) % 4 * 32;
        ASSERT_TRUE(mixer_.WaitReads(reads + 1)) << "round " << round;
        out->position = (out->nextFill + 2) % 4 * 32;  // every later tick has work
        ASSERT_EQ(OutputFeederStop(&out->feeder), RESULT_OK);
        reads = mixer_.Reads();
        out->feeder.section = trap;
        out->feeder.running = 1;
        Sleep(3);
        out->feeder.running = 0;
        TonalCritSectionEnter(trap);  // a late tick still inside has finished
        out->feeder.section = nullptr;
        TonalCritSectionLeave(trap);
        late = mixer_.Reads() - reads;
    }
    EXPECT_EQ(late, 0);
    TonalCritSectionFree(trap);
}
