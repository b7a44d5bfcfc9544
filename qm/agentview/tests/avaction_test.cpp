// The character action queue on the agent views' driven clock: holds on
// triggers and their release, the global sequence and its callbacks,
// congestion, catch-up after a long frame, flushes and the limits of one
// pass and of a flush.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qm/agentview/tests/avchartest.h"

namespace {

using namespace avtest;
using IAgentView::CTrigger;

class AvAction : public AvCharTest {
protected:
    // Frames of the game view without the visual pass: the clock and the
    // views move on, the animations do not.
    void Frames(unsigned count, float seconds = 0.05f) {
        for (unsigned i = 0; i < count; ++i)
            AvUpdate(seconds);
    }
};

std::vector<int> g_calls;
void Record(void* param) {
    g_calls.push_back((int)(intptr_t)param);
}

TEST_F(AvAction, AStrikeWaitsForItsStrikeThenItsHit) {
    AvChar* a = MakeChar(1, 0, 0);
    // The attack's animation times its moments (as an attack of 1 s does:
    // the strike at 0.45 s, the hit at 0.5 s).
    a->AddTrigger(0.45f, AV_TRIGGER_STRIKE, 0, 0);
    a->AddTrigger(0.5f, AV_TRIGGER_HIT, 0, 0);
    a->ActionStrike();
    g_calls.clear();
    AvActionCallAfter(Record, (void*)1);
    EXPECT_TRUE(g_calls.empty());

    Frames(1);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_HELD);
    EXPECT_EQ(CountOf(a->m_actionQueue), 0u);
    EXPECT_EQ(CountOf(a->m_actionSidelineQueue), 1u);
    EXPECT_EQ(HeldBy(a->FindTrigger(AV_TRIGGER_STRIKE, true)), 1u);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_COMBAT);  // a held blow puts the character in combat

    float moved = 0, released = 0;
    while (g_calls.empty() && Clock() < 2) {
        Frames(1);
        if (!moved && HeldBy(a->FindTrigger(AV_TRIGGER_HIT, true)))
            moved = Clock();  // past the strike the action waits on the hit
        released = Clock();
    }
    EXPECT_NEAR(moved, 0.45f, 0.026f);
    EXPECT_NEAR(released, 0.5f, 0.026f);
    EXPECT_EQ(g_calls, std::vector<int>{1});
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_HELD);
    EXPECT_EQ(CountOf(a->m_actionSidelineQueue), 0u);
    EXPECT_EQ(AvActionSequenceCount(), 0u);
}

TEST_F(AvAction, StrikesInARowAreHeldTogetherAndReleasedTogether) {
    AvChar* a = MakeChar(1, 0, 0);
    a->ActionStrike();
    a->ActionStrikeAlt();
    a->ActionFollowThrough();  // waits for the follow-through beside them
    a->ActionSetCastTime(2);   // not a blow: processing stops before it
    Frames(1);
    EXPECT_EQ(HeldBy(a->FindTrigger(AV_TRIGGER_STRIKE, true)), 2u);
    EXPECT_EQ(HeldBy(a->FindTrigger(AV_TRIGGER_FOLLOW_THROUGH, true)), 1u);
    EXPECT_EQ(CountOf(a->m_actionQueue), 1u);
    EXPECT_EQ(AvActionSequenceCount(), 4u);

    // Triggers made to fire now fire in the next frame: the strike trigger
    // hands both strikes to a hit trigger due at once, which frees them in
    // the same update; then the cast time behind the blows is played.
    g_calls.clear();
    AvActionCallAfter(Record, (void*)1);
    Frames(1);
    EXPECT_EQ(g_calls, std::vector<int>{1});
    EXPECT_EQ(CountOf(a->m_actionSidelineQueue), 0u);
    EXPECT_EQ(AvActionSequenceCount(), 0u);
    EXPECT_EQ(AvActionGetCastTimeOverride(), 2);
}

TEST_F(AvAction, CallbacksRunOnceEverythingBeforeThemIsPlayed) {
    g_calls.clear();
    AvActionCallAfter(Record, (void*)1);  // nothing waits: at once
    EXPECT_EQ(g_calls, std::vector<int>{1});

    AvChar* a = MakeChar(1, 0, 0);
    AvChar* b = MakeChar(2, 100, 0);
    a->ActionStrike();
    AvActionCallAfter(Record, (void*)2);
    b->ActionSetCastTime(1);
    AvActionCallAfter(Record, (void*)3);
    Frames(1);  // b's action is played, but a's strike is older and still held
    EXPECT_EQ(g_calls, std::vector<int>{1});
    Frames(2);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(AvActionSequenceCount(), 0u);
}

// An arrival waits on its own trigger and leaves the global sequence: it
// holds neither the character's queue nor the callbacks.
TEST_F(AvAction, ArrivalsWaitBesideTheQueue) {
    AvChar* a = MakeChar(1, 0, 0);
    a->AddTrigger(0.3f, AV_TRIGGER_ARRIVAL, 7, 0);
    a->ActionAwaitArrival(7, 0);
    a->ActionAwaitArrival(8, 0);
    a->ActionSetCastTime(4);
    g_calls.clear();
    AvActionCallAfter(Record, (void*)9);
    Frames(1);
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_HELD);
    EXPECT_EQ(CountOf(a->m_actionQueue), 0u);
    EXPECT_EQ(CountOf(a->m_actionSidelineQueue), 2u);
    EXPECT_EQ(g_calls, std::vector<int>{9});
    unsigned arrivals = 0;
    for (const CTrigger* t = a->m_triggerList.Head(); t; t = a->m_triggerList.Next(t))
        if (t->m_type == AV_TRIGGER_ARRIVAL)
            arrivals += HeldBy(t);
    EXPECT_EQ(arrivals, 2u);
    Frames(1);  // key 8's trigger was made to fire now
    EXPECT_EQ(CountOf(a->m_actionSidelineQueue), 1u);
    Frames(6);  // key 7's at 0.3 s
    EXPECT_EQ(CountOf(a->m_actionSidelineQueue), 0u);

    // The anonymous view's arrivals wait for the gadget's projectile.
    AvChar* anonymous = AvCharGetAnonymous();
    anonymous->ActionAwaitArrival(5, 0);
    anonymous->ActionAwaitArrival(6, 0);
    Frames(2);
    EXPECT_FALSE(AvActionReleaseArrival(4));
    EXPECT_TRUE(AvActionReleaseArrival(6));
    EXPECT_EQ(CountOf(anonymous->m_actionQueue), 1u);
    EXPECT_TRUE(AvActionReleaseArrival(5));
    EXPECT_EQ(AvActionSequenceCount(), 0u);
}

TEST_F(AvAction, AHeadThatWaitsTooLongBreaksTheHoldOnce) {
    AvChar* a = MakeChar(1, 0, 0);
    a->AddTrigger(1000, AV_TRIGGER_STRIKE, 0, 0);  // a moment that never comes
    a->ActionStrike();
    a->ActionSetCastTime(3);
    mdltest::CLogLines::Get().Take();
    Frames(12, 0.5f);  // 6 s: still held
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_HELD);
    EXPECT_EQ(CountOf(a->m_actionQueue), 1u);
    // Past 6 s the hold breaks; the head is old, so the catch-up plays the
    // rest out, the strike's distant trigger with it.
    Frames(4, 0.5f);
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_HELD);
    EXPECT_EQ(CountOf(a->m_actionQueue), 0u);
    EXPECT_EQ(AvActionGetCastTimeOverride(), 3);
    EXPECT_EQ(AvActionSequenceCount(), 0u);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"ActionChar queue congestion"), 1u);
}

// After a long frame the head is old: the triggers fire early and the queue
// is played out within the frame; a head of 1 s is processed as usual.
TEST_F(AvAction, AnOldHeadCatchesUpWithinTheFrame) {
    for (const float frame : {3.0f, 1.0f}) {
        AvChar* a = MakeChar(1, 0, 0);
        a->AddTrigger(100, AV_TRIGGER_STRIKE, 0, 0);
        a->AddTrigger(100, AV_TRIGGER_HIT, 0, 0);
        a->ActionStrike();
        a->ActionSetCastTime(frame);
        a->ActionStrike();
        const float before = AvActionGetCastTimeOverride();
        AvUpdate(frame);
        if (frame > AV_ACTION_CATCH_UP_AGE) {
            EXPECT_EQ(CountOf(a->m_actionQueue), 0u) << frame;
            EXPECT_EQ(AvActionGetCastTimeOverride(), frame);
            for (const CTrigger* t = a->m_triggerList.Head(); t; t = a->m_triggerList.Next(t))
                EXPECT_LT(t->DueTime(), 100) << t->m_type;  // the distant ones fired
        } else {
            EXPECT_EQ(CountOf(a->m_actionQueue), 2u) << frame;
            EXPECT_EQ(AvActionGetCastTimeOverride(), before);
            EXPECT_EQ(HeldBy(a->FindTrigger(AV_TRIGGER_STRIKE, true)), 1u);
        }
        AvCharRemove(1);
        AgentRemove(1);
    }
    EXPECT_EQ(AvActionSequenceCount(), 0u);
}

TEST_F(AvAction, AnInterruptEndsTheAttackButKeepsTriggersThatHoldActions) {
    AvChar* a = MakeChar(1, 0, 0);
    a->ActionStrike();
    a->ProcessActions();
    CTrigger* holding = a->FindTrigger(AV_TRIGGER_STRIKE, true);
    ASSERT_EQ(HeldBy(holding), 1u);
    a->AddTrigger(0.4f, AV_TRIGGER_SWING, 0, 0);
    a->AddTrigger(0.45f, AV_TRIGGER_STRIKE, 0, 0);
    a->AddTrigger(0.5f, AV_TRIGGER_HIT, 0, 0);
    a->AddTrigger(0.6f, AV_TRIGGER_FOLLOW_THROUGH, 0, 0);
    a->PlayRow(42);
    a->m_skillId = 77;
    a->ActionInterrupt();
    a->ProcessActions();  // the head: the strike is held beside the queue
    EXPECT_EQ(CountOf(a->m_triggerList), 3u);  // the holding strike, the combat timeout and the fidget
    EXPECT_EQ(a->FindTrigger(AV_TRIGGER_STRIKE, true), holding);
    EXPECT_FALSE(a->FindTrigger(AV_TRIGGER_SWING, true));
    // Back to the combat idle the held blow began.
    EXPECT_TRUE(a->m_animation == AV_ROW_COMBAT_IDLE || a->m_animation == AV_ROW_COMBAT_FIDGET) << a->m_animation;
    EXPECT_EQ(a->m_skillId, 0u);
    EXPECT_EQ(AvActionGetCastTimeOverride(), INFINITY);
}

// The death shown: the queue is played out, the character lies down dying.
TEST_F(AvAction, ADeathFlushesTheQueue) {
    AvChar* a = MakeChar(1, 0, 0);
    a->ActionStrike();
    a->ActionSetCastTime(5);
    Frames(1);
    a->m_viewFlags |= AV_CHAR_PENDING_DEATH;
    Frames(1);
    EXPECT_TRUE(a->IsDead());
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_DYING);
    EXPECT_TRUE(a->m_flags & AV_FLAG_ALIGN_GROUND);
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_COMBAT);
    EXPECT_EQ(CountOf(a->m_actionQueue) + CountOf(a->m_actionSidelineQueue) + CountOf(a->m_triggerList), 0u);
    EXPECT_EQ(AvActionGetCastTimeOverride(), 5);
    EXPECT_EQ(AvActionSequenceCount(), 0u);
}

TEST_F(AvAction, RemovingAViewPlaysOutWhatItHolds) {
    AvChar* a = MakeChar(1, 0, 0);
    a->AddTrigger(100, AV_TRIGGER_STRIKE, 0, 0);
    a->ActionStrike();
    a->ActionSetCastTime(6);
    a->ActionAwaitArrival(3, 0);
    g_calls.clear();
    AvActionCallAfter(Record, (void*)4);
    Frames(1);
    AvCharRemove(1);
    EXPECT_EQ(AvActionGetCastTimeOverride(), 6);
    EXPECT_EQ(AvActionSequenceCount(), 0u);
    EXPECT_EQ(g_calls, std::vector<int>{4});
    EXPECT_FALSE(ManagerAlertAny());
}

// One pass handles at most 500 actions and leaves the rest for the next frame.
TEST_F(AvAction, OnePassHandlesFiveHundredActions) {
    AvChar* a = MakeChar(1, 0, 0);
    for (unsigned i = 0; i < 600; ++i)
        a->ActionSetCastTime((float)i);
    Frames(1);
    EXPECT_EQ(CountOf(a->m_actionQueue), 100u);
    EXPECT_EQ(AvActionGetCastTimeOverride(), 499);
    Frames(1);
    EXPECT_EQ(CountOf(a->m_actionQueue), 0u);
    EXPECT_EQ(AvActionGetCastTimeOverride(), 599);
}

// A flush plays 500 actions before its passes and 500 in each of its 100;
// what is left past them goes unplayed, and the flush still ends with every
// list empty.
TEST_F(AvAction, AFlushEndsAtItsHundredthPass) {
    AvChar* a = MakeChar(1, 0, 0);
    const unsigned count = 60000;
    for (unsigned i = 0; i < count; ++i)
        a->ActionSetCastTime((float)i);
    mdltest::CLogLines::Get().Take();
    a->FlushActions();
    EXPECT_EQ(AvActionGetCastTimeOverride(), (float)(AV_ACTION_LOOP_LIMIT * (AV_FLUSH_PASS_LIMIT + 1) - 1));
    EXPECT_EQ(CountOf(a->m_actionQueue) + CountOf(a->m_actionSidelineQueue) + CountOf(a->m_triggerList), 0u);
    EXPECT_EQ(AvActionSequenceCount(), 0u);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"ActionChar flush"), 1u);

    // Fewer than the passes hold: everything is played.
    for (unsigned i = 0; i < 2000; ++i)
        a->ActionSetCastTime((float)i);
    a->FlushActions();
    EXPECT_EQ(AvActionGetCastTimeOverride(), 1999);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"ActionChar flush"), 0u);
}

// The anonymous view's arrivals that never come stall the global sequence:
// past 30 s on the clock, once its oldest is 5 s old, the manager flushes.
TEST_F(AvAction, AStalledSequenceIsFlushed) {
    AvChar* a = MakeChar(1, 0, 0);
    AvCharGetAnonymous()->ActionAwaitArrival(1, 0);
    a->AddTrigger(1000, AV_TRIGGER_STRIKE, 0, 0);
    mdltest::CLogLines::Get().Take();
    Frames(29, 1.0f);
    EXPECT_EQ(AvActionSequenceCount(), 1u);
    Frames(2, 1.0f);
    EXPECT_EQ(AvActionSequenceCount(), 0u);
    EXPECT_EQ(CountOf(AvCharGetAnonymous()->m_actionQueue), 0u);
    EXPECT_EQ(CountOf(a->m_triggerList), 0u);  // every character view was detached
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"Sequence queue congestion"), 1u);
}

// Durations and times come from the servers.
TEST_F(AvAction, BadDurationsAreRefused) {
    AvChar* a = MakeChar(1, 0, 0);
    mdltest::CLogLines::Get().Take();
    for (const float bad : {-1.0f, NAN, INFINITY}) {
        EXPECT_FALSE(a->ActionSetCastTime(bad));
        EXPECT_FALSE(a->ActionReleaseAt({0, 0, 0, 0}, bad, 1, 2));
    }
    EXPECT_FALSE(a->ActionReleaseAt({NAN, 0, 0, 0}, 1, 1, 2));
    EXPECT_EQ(AvActionSequenceCount(), 0u);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused"), 7u);
}

}  // namespace
