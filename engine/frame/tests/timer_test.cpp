// Frame state bits and frame timers.
#include <cmath>

#include "engine/frame/tests/frmtest.h"

// Each timer message is recorded in m_fired and then handed to the optional m_onFire, through
// which a test changes timers or destroys frames in the middle of an advance. Tests move time by
// calling FrameTimersAdvance with chosen steps and compare the records with what should have run
// out. The recorded seconds are the time elapsed since the timer was set, not its period.
// FrameTimerSet adds a timer even if the code is in use, while FrameSetTimer restarts the one with
// that code.
struct FiredTimer {
    FrameId frameId;
    unsigned code;
    float seconds;
    // The comparison is member by member, so the seconds must match exactly, without a tolerance.
    bool operator==(const FiredTimer&) const = default;
};

class FrameTimerTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_script = [this](const FrameMsgHdr* hdr, void* p1, void*, int*) {
            if (hdr->msgId == FRAME_MSG_TIMER) {
                auto* timer = (FrameMsgTimer*)p1;
                // Recording comes before m_onFire, so a timer whose handler destroys its frame
                // still leaves its entry.
                m_fired.push_back({hdr->frameId, timer->code, timer->seconds});
                if (m_onFire)
                    m_onFire(hdr->frameId, timer->code);
                return true;
            }
            return false;
        };
    }
    std::vector<FiredTimer> m_fired;
    std::function<void(FrameId, unsigned)> m_onFire;
};

TEST_F(FrameTimerTest, AZeroTimerRunsOutAtTheNextAdvance) {
    FrameId id = Create();
    FrameTimerSet(id, 4, 0);
    FrameTimersAdvance(0.25f);
    EXPECT_EQ(m_fired, (std::vector<FiredTimer>{{id, 4, 0.25f}}));
    FrameTimersAdvance(0.25f);
    EXPECT_EQ(m_fired.size(), 1u);  // once
}

TEST_F(FrameTimerTest, TimersCountTheFloatSumOfFrameTime) {
    FrameId id = Create();
    FrameTimerSet(id, 1, 1.0f);
    FrameTimersAdvance(0.4f);
    FrameTimersAdvance(0.4f);
    EXPECT_TRUE(m_fired.empty());
    FrameTimersAdvance(0.4f);
    // The expected value is added up in the same float steps as the advances, because a literal
    // 1.2f could differ in the last bit. After two steps the sum is about 0.8, still short of 1.0;
    // the third passes it.
    float sum = 0.4f;
    sum += 0.4f;
    sum += 0.4f;
    EXPECT_EQ(m_fired, (std::vector<FiredTimer>{{id, 1, sum}}));
}

TEST_F(FrameTimerTest, TwoTimersWithOneCodeRunSideBySideAndKillTakesBoth) {
    FrameId id = Create();
    FrameTimerSet(id, 1, 0.5f);
    FrameTimerSet(id, 1, 0.2f);
    FrameTimerSet(id, 2, 0.2f);
    FrameTimersAdvance(0.3f);
    // At 0.3 both 0.2 timers have run out, while the 0.5 timer with code 1 is still running. It
    // and the 0.1 timer set next share that code, so the kill must remove both or the advance by 1
    // would add entries.
    EXPECT_EQ(m_fired, (std::vector<FiredTimer>{{id, 1, 0.3f}, {id, 2, 0.3f}}));
    FrameTimerSet(id, 1, 0.1f);
    FrameTimerKill(id, 1);
    FrameTimerKill(id, 99);  // absent: nothing
    FrameTimersAdvance(1);
    EXPECT_EQ(m_fired.size(), 2u);
}

TEST_F(FrameTimerTest, AFrameDestroyedByItsTimerStopsItsLoop) {
    FrameId id = Create();
    FrameId other = Create();
    FrameTimerSet(id, 1, 0);
    FrameTimerSet(id, 2, 0);
    FrameTimerSet(other, 3, 0);
    m_onFire = [](FrameId frameId, unsigned code) {
        if (code == 1)
            FrameDestroy(frameId);
    };
    FrameTimersAdvance(0.1f);
    // Timer 2 was due in the same advance but went with its frame; the other frame's timer still
    // runs.
    EXPECT_EQ(m_fired, (std::vector<FiredTimer>{{id, 1, 0.1f}, {other, 3, 0.1f}}));
}

TEST_F(FrameTimerTest, KillingFromAnotherTimerOfTheFrameRemovesItFirst) {
    FrameId id = Create();
    FrameTimerSet(id, 1, 0);
    FrameTimerSet(id, 2, 0);
    m_onFire = [](FrameId frameId, unsigned code) {
        if (code == 1)
            FrameTimerKill(frameId, 2);
    };
    FrameTimersAdvance(0.1f);
    // Both timers were due, yet the kill made by the first takes effect before the second is
    // reached.
    EXPECT_EQ(m_fired, (std::vector<FiredTimer>{{id, 1, 0.1f}}));
}

TEST_F(FrameTimerTest, AFrameWhoseFirstTimerIsSetDuringAnAdvanceWaitsForTheNext) {
    FrameId id = Create();
    FrameId later = Create();
    FrameTimerSet(id, 1, 0);
    m_onFire = [later](FrameId, unsigned code) {
        if (code == 1)
            FrameTimerSet(later, 2, 0);
    };
    FrameTimersAdvance(0.1f);
    EXPECT_EQ(m_fired.size(), 1u);
    FrameTimersAdvance(0.2f);
    // The reported 0.2 is the second advance alone; the 0.1 during which the timer was set does
    // not count towards it.
    EXPECT_EQ(m_fired.back(), (FiredTimer{later, 2, 0.2f}));
}

TEST_F(FrameTest, StateChangesReachThePartsInOrderWithTheChangedBits) {
    // Static storage lets the lambdas use the list without a capture. It also outlives the test
    // body, hence the clear.
    static std::vector<std::pair<unsigned, unsigned>> s_calls;  // hook index, changed bits
    s_calls.clear();
    FrameId id = Create();
    FrameHooks hooks = {};
    hooks.stateChanged[0] = [](Frame*, unsigned, unsigned changed) { s_calls.push_back({0, changed}); };
    hooks.stateChanged[4] = [](Frame*, unsigned, unsigned changed) { s_calls.push_back({4, changed}); };
    FrameSetHooks(&hooks);
    FrameShow(id, false);
    FrameShow(id, false);  // no change: no call
    FrameSetStateFlag4000(id, true);  // already set: hooks run all the same
    EXPECT_EQ(s_calls, (std::vector<std::pair<unsigned, unsigned>>{
                           {0, FRAME_STATE_HIDDEN}, {4, FRAME_STATE_HIDDEN}, {0, 0}, {4, 0}}));
    EXPECT_TRUE(FrameDrawabilityChanged(FRAME_STATE_HIDDEN, FRAME_STATE_HIDDEN));
    // With the clipped bit set as well, a change of the hidden bit does not count as a change of
    // drawability.
    EXPECT_FALSE(FrameDrawabilityChanged(FRAME_STATE_HIDDEN | FRAME_STATE_CLIPPED, FRAME_STATE_HIDDEN));
    EXPECT_FALSE(FrameDrawabilityChanged(FRAME_STATE_FOCUS, FRAME_STATE_FOCUS));
}

// A handler that sets its timer again with a period shorter than the advance
// is called once per advance, not again and again within it.
TEST_F(FrameTimerTest, ATimerSetAgainByItsHandlerWaitsForTheNextAdvance) {
    FrameId id = Create();
    m_onFire = [](FrameId frameId, unsigned code) { FrameSetTimer(frameId, code, 0.1f); };
    FrameSetTimer(id, 1, 0.1f);
    FrameTimersAdvance(0.5f);
    EXPECT_EQ(m_fired, (std::vector<FiredTimer>{{id, 1, 0.5f}}));
    FrameTimersAdvance(0.5f);
    EXPECT_EQ(m_fired.size(), 2u);
}

TEST_F(FrameTimerTest, SettingACodeAgainRestartsIt) {
    FrameId id = Create();
    FrameSetTimer(id, 1, 0.5f);
    FrameTimersAdvance(0.3f);
    // Had the first 0.3 still counted, the next advance would reach 0.6 and fire. Restarted, the
    // timer stands at 0.3 and needs one more.
    FrameSetTimer(id, 1, 0.5f);
    FrameTimersAdvance(0.3f);
    EXPECT_TRUE(m_fired.empty());
    FrameTimersAdvance(0.3f);
    EXPECT_EQ(m_fired.size(), 1u);
    FrameSetTimer(id, 2, 0.1f);
    FrameKillTimer(id, 2);
    FrameTimersAdvance(0.3f);
    EXPECT_EQ(m_fired.size(), 1u);
}

TEST_F(FrameTimerTest, InfiniteOrNegativeSecondsAreRefused) {
    FrameId id = Create();
    // The death check runs the call in a child process and matches its error output, so the test
    // goes on to the negative case.
    EXPECT_DEATH(FrameSetTimer(id, 1, INFINITY), "seconds < ");
    EXPECT_DEATH(FrameSetTimer(id, 1, -1), "seconds >= 0");
}
