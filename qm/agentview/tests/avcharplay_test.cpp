// Character animation playback on the agent views' driven clock, with the
// generated fighter's sequences: the movement and idle rows, the flag words
// the rows leave, the timing of attacks (the wind-up and the triggers of a
// blow's moments), skill attacks and casts, emotes and dances, lying down,
// fidgets, the animation-end table, footsteps, scripts and the frame's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "qm/agentview/avmap.h"
#include "qm/agentview/tests/avchartest.h"
#include "qm/agentview/tests/avtables.h"
#include "qm/const/consttable.h"

namespace {

using namespace avtest;
using IAgentView::CTrigger;

const float TOLERANCE = 1e-4f;
const SkillId SKILL_ATTACK = 10, SKILL_QUICK = 11, SKILL_CAST = 12, SKILL_INSTANT = 13, SKILL_LONG = 14,
              SKILL_AT_ONCE = 15;

class AvPlay : public AvCharTest {
protected:
    void SetUp() override {
        AvCharTest::SetUp();
        ListenRecords({{AV_MSG_SKILL_USED, sizeof(AvSkillUsedMsg)}});
        ASSERT_TRUE(LoadSkills({{SKILL_ATTACK, 14, 0, 0, fighter::SKILL_BASE, CONST_SKILL_EFFECT_NONE, 3},
                                {SKILL_QUICK, 1, 0, 0.3f, 0},
                                {SKILL_CAST, 1, 0, 1.0f, 0},
                                {SKILL_INSTANT, 1, 0, 0.05f, 0},
                                {SKILL_LONG, 1, 0, 2.0f, 0},
                                {SKILL_AT_ONCE, 14, 0, 0.1f, fighter::SKILL_BASE_AT_ONCE, CONST_SKILL_EFFECT_NONE, 3}}));
    }
    void TearDown() override {
        ConstTablesReset();
        AvCharTest::TearDown();
    }
    uint32_t SeqOf(unsigned row, AvChar* view) {
        uint32_t id;
        int index;
        view->LookupAnimation(row, &id, &index);
        return index >= 0 ? id : SEQ_NONE;
    }
    // The view's own visual pass out of view, the clock held.
    void Animate(AvChar* view) { view->Animate(true, 0.05f, nullptr); }
    // The due times from now of every unfired trigger of a type, earliest first.
    std::vector<float> Due(AvChar* view, int type) {
        std::vector<float> due;
        for (const CTrigger* t = view->m_triggerList.Head(); t; t = view->m_triggerList.Next(t))
            if (t->m_type == type && !t->m_fired)
                due.push_back(t->DueTime() - Clock());
        std::sort(due.begin(), due.end());
        return due;
    }
    std::vector<AvSkillUsedMsg> Used() { return HeardRecords<AvSkillUsedMsg>(AV_MSG_SKILL_USED); }
};

// The movement table: by speed class and the direction against the facing.
TEST_F(AvPlay, MovementRowsBySpeedAndDirection) {
    AvChar* a = Fighter(1);
    AvChar* p = Fighter(2, 200, 0, 9);
    struct Case {
        AvChar* view;
        float vx, vy;
        bool combat;
        uint32_t status;
        unsigned row;
    } cases[] = {
        {a, 200, 0, false, 0, 24},    // ahead, running out of combat
        {a, 200, 0, true, 0, 21},     // the same in combat
        {a, -200, 0, false, 0, 18},   // straight back at any speed
        {a, -400, 0, true, 0, 18},
        {a, -40, 0, false, 0, 18},
        {a, 100, 0, false, 0, 17},    // slow
        {a, 100, 60, false, 0, 17},
        {a, 0, 200, false, 0, 25},    // to the facing's left (octant 6 of the table: s holds)
        {a, 0, -200, false, 0, 26},   // to its right
        {a, 200, 0, false, CHAR_STATUS_SLOW, 29},
        {a, -200, 0, false, CHAR_STATUS_SLOW, 18},
        {p, 320, 0, false, 0, 30},    // a player running fast
        {p, 310, 0, false, 0, 24},    // just below it
        {a, 320, 0, false, 0, 24},    // fast, but no player
        {a, 150, 0, false, 0, 24},    // 150 counts as running
        {a, 149.9f, 0, false, 0, 17},
    };
    for (const Case& c : cases) {
        c.view->m_dir[0] = 1;
        c.view->m_dir[1] = 0;
        c.view->m_velocity = {c.vx, c.vy, 0};
        c.view->m_viewFlags = c.combat ? c.view->m_viewFlags | AV_CHAR_COMBAT : c.view->m_viewFlags & ~AV_CHAR_COMBAT;
        c.view->m_dataVisible.status = c.status;
        EXPECT_EQ(c.view->ChooseMovement(), c.row) << c.vx << " " << c.vy << " " << c.combat;
    }
    a->m_velocity = {0, 0, 0};
    a->m_flags |= AV_FLAG_TURN_POS;
    EXPECT_EQ(a->ChooseMovement(), (unsigned)AV_ROW_TURN_POS);
    a->m_flags = (a->m_flags & ~AV_FLAG_TURN_POS) | AV_FLAG_TURN_NEG;
    EXPECT_EQ(a->ChooseMovement(), (unsigned)AV_ROW_TURN_NEG);
    a->m_flags &= ~AV_FLAG_TURN_NEG;
    EXPECT_EQ(a->ChooseMovement(), (unsigned)AV_ROW_NONE);
}

// The idles by status, combat and death.
TEST_F(AvPlay, IdleRowsByStatus) {
    AvChar* a = Fighter(1);
    EXPECT_EQ(a->ChooseIdle(), (unsigned)AV_ROW_IDLE);
    a->m_dataVisible.status = CHAR_STATUS_IDLE_B;
    EXPECT_EQ(a->ChooseIdle(), (unsigned)AV_ROW_IDLE_B);
    a->m_dataVisible.status = CHAR_STATUS_IDLE_A | CHAR_STATUS_IDLE_B;
    EXPECT_EQ(a->ChooseIdle(), (unsigned)AV_ROW_IDLE_A);
    a->m_dataVisible.status = 0;
    a->EnterCombat();
    for (int i = 0; i < 20; ++i) {
        const unsigned row = a->ChooseIdle();
        EXPECT_TRUE(row == AV_ROW_COMBAT_IDLE || row == AV_ROW_COMBAT_FIDGET) << row;
    }
    a->m_viewFlags |= AV_CHAR_DEAD;
    EXPECT_EQ(a->ChooseIdle(), (unsigned)AV_ROW_DEAD);
    EXPECT_EQ(a->ChooseRest(), (unsigned)AV_ROW_DEAD);
}

// A character that starts running plays the run; the row it stops in gives
// way to the idle; a stronger row is not overridden by the movement.
TEST_F(AvPlay, TheFrameFollowsTheMovement) {
    AvChar* a = Fighter(1);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
    AgentState s = CharState(1, 0, 0, CLASS_FIGHTER);
    s.velocity[0] = 200;
    ASSERT_TRUE(AgentSync(s));
    Frames(10);
    EXPECT_EQ(a->m_animation, 24u);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_MOVING);
    EXPECT_EQ(a->m_seqId, SeqOf(24, a));
    s.velocity[0] = 0;
    s.point.x = a->m_position.x;
    ASSERT_TRUE(AgentSync(s));
    Frames(20);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_MOVING);
}

// The flag words: the attack stance of rows 35 and 41 to 44 survives into the
// combat idles and goes with any other row; an emote's flag goes with its row.
TEST_F(AvPlay, RowsSetAndLeaveTheirFlags) {
    AvChar* a = Fighter(1);
    a->PlayRow(AV_ROW_ATTACK_FIRST);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_ATTACK_STANCE);
    a->PlayRow(AV_ROW_COMBAT_IDLE);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_ATTACK_STANCE);
    a->PlayRow(AV_ROW_COMBAT_FIDGET);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_ATTACK_STANCE);
    a->PlayRow(AV_ROW_IDLE);
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_ATTACK_STANCE);
    a->PlayRow(AV_ROW_EXPLICIT);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_EMOTE);
    a->PlayRow(17);
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_EMOTE);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_MOVING);
    a->PlayRow(AV_ROW_DYING);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_HELD);
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_MOVING);
}

// The scale of a sequence played to a length, and its limit.
TEST_F(AvPlay, SequencesPlayToTheirWantedLength) {
    AvChar* a = Fighter(1);
    a->PlayRowTimed(AV_ROW_ATTACK_FIRST, 0.5f);
    EXPECT_NEAR(a->m_naturalLength, fighter::ATTACK, TOLERANCE);
    EXPECT_NEAR(a->m_playbackScale, 2, TOLERANCE);
    a->PlayRow(AV_ROW_IDLE);
    EXPECT_EQ(a->m_playbackScale, 1);
    mdltest::CLogLines::Get().Take();
    a->PlayRowTimed(AV_ROW_ATTACK_FIRST, 0.01f);  // 100 times faster: refused
    EXPECT_EQ(a->m_playbackScale, 1);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"Animation scale limit exceeded"), 1u);
    // A row without a sequence plays none, at scale 1.
    a->PlayRow(AV_ROW_SCRIPT);
    EXPECT_EQ(a->m_seqIndex, -1);
    EXPECT_EQ(a->m_naturalLength, 1);
    // A looping sequence that plays already is not restarted.
    a->PlayRow(AV_ROW_IDLE);
    Frames(1);
    a->PlayRow(AV_ROW_IDLE);
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_RESTART);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_CHANGED);
}

// An attack of 1 s on a sequence whose hit comes at 0.3 s: the wind-up first,
// the attack after 0.2 s, the swing, strike and hit at 0.4, 0.45 and 0.5 s.
TEST_F(AvPlay, AnAttackLaterThanItsSequenceWindsUpFirst) {
    AvChar* a = Fighter(1);
    AvChar* t = Fighter(2, 100, 0);
    a->ActionAttack(2, 0);
    AvUpdate(0.0001f);  // the action plays; the clock hardly moves
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_WIND_UP);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_DEFERRED_ATTACK), 0.2f, 1e-3);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_DEFERRED_ATTACK);
    const std::vector<float> swing = Due(a, AV_TRIGGER_SWING);
    ASSERT_EQ(swing.size(), 1u);
    EXPECT_NEAR(swing[0], 0.4f, 1e-3);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_STRIKE), 0.45f, 1e-3);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT), 0.5f, 1e-3);
    EXPECT_EQ(DueIn(a, AV_TRIGGER_FOLLOW_THROUGH), -1);  // no follow-through: no next attack, no event 21
    EXPECT_TRUE(t->m_viewFlags & AV_CHAR_COMBAT);        // the target is in combat
    Frames(5);  // past 0.2 s: the attack's own row, its hit 0.3 s on
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_ATTACK_FIRST);
    EXPECT_EQ(a->m_playbackScale, 1);
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_DEFERRED_ATTACK);
}

// A blow due no later than the sequence's hit plays at once, scaled so that
// the hit lands at the blow; the next attack, with its follow-through; two
// attacks in a row, the second in the attack stance.
TEST_F(AvPlay, AttacksScaleAndFollowThrough) {
    AvChar* a = Fighter(1);
    Fighter(2, 100, 0);
    a->m_animFlags |= AV_ANIM_ATTACK_STANCE;  // as after a first attack
    a->ActionAttack(2, 0);
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_ATTACK_LAST);
    // T = 1, H = 0.5, E = 0.6: k = 5/6, the sequence 1.2 times faster.
    EXPECT_NEAR(a->m_playbackScale, fighter::ATTACK_STANCE_HIT / 0.5f, TOLERANCE);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT), 0.5f, 1e-3);
    EXPECT_EQ(DueIn(a, AV_TRIGGER_DEFERRED_ATTACK), -1);

    a->FlushActions();
    a->m_animFlags &= ~AV_ANIM_ATTACK_STANCE;
    a->SetAttackSpeed(1, 1);
    AvActionSetNextAttack(true);
    a->ActionAttack(2, 0);
    AvUpdate(0.0001f);
    // T = 1.25, H = 0.4 T = 0.5 > 0.2 + 0.05: the wind-up for 0.3 s; the
    // follow-through at event 21 (0.5) + 0.3 = 0.8 s, its swing 0.05 s before.
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_WIND_UP);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_DEFERRED_ATTACK), 0.3f, 1e-3);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT), 0.5f, 1e-3);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_FOLLOW_THROUGH), 0.8f, 1e-3);
    const std::vector<float> swings = Due(a, AV_TRIGGER_SWING);
    ASSERT_EQ(swings.size(), 2u);
    EXPECT_NEAR(swings[0], 0.4f, 1e-3);
    EXPECT_NEAR(swings[1], 0.75f, 1e-3);
    const CTrigger* deferred = a->FindTrigger(AV_TRIGGER_DEFERRED_ATTACK, true);
    ASSERT_TRUE(deferred);
    const uint32_t packed = (uint32_t)(uintptr_t)deferred->m_payload;
    EXPECT_EQ(packed >> 24, (unsigned)AV_ROW_ATTACK_NEXT);
    EXPECT_EQ(packed >> 16 & 0x7f, 1u);  // the plain streak
    Frames(7);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_ATTACK_NEXT);

    a->FlushActions();
    a->PlayRow(AV_ROW_IDLE);  // out of the stance the next attack left
    a->ActionAttack(2, 0);
    a->ActionAttack(2, 0);
    a->ProcessActions();
    // Attacks hold nothing: the first winds up (its row takes the stance)
    // and the second plays at once in the stance's row.
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_ATTACK_LAST);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_ATTACK_STANCE);
    EXPECT_FALSE(a->m_actionQueue.Head());
}

// A character that never heard its attack speed attacks once a second.
TEST_F(AvPlay, AnAttackWithoutASpeedTakesOneSecond) {
    AvChar* a = MakeChar(1, 0, 0, CLASS_FIGHTER);
    Frames(1);
    mdltest::CLogLines::Get().Take();
    a->ActionAttack(0, 0);
    AvUpdate(0.0001f);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT), 0.5f, 1e-3);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"attack without an attack speed"), 1u);
}

// Casts by their time: an instant one plays no row; a cast on oneself of
// 0.3 s plays row 52 at once, scaled to land its hit (0.25 s in) at the end,
// as the 0.05 s left is too short a start; one of 1 s starts
// with row 36 and plays row 50 when its hit is 0.4 s from the end; the UI
// hears of each.
TEST_F(AvPlay, CastsByTheirTime) {
    AvChar* a = Fighter(1);
    a->ActionCast(0, SKILL_INSTANT);
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT), 0.05f, 1e-3);
    ASSERT_EQ(Used().size(), 1u);
    EXPECT_EQ(Used()[0].skill, SKILL_INSTANT);
    EXPECT_NEAR(Used()[0].hitTime, 0.05f, TOLERANCE);
    EXPECT_NEAR(Used()[0].length, 0.05f, TOLERANCE);
    EXPECT_EQ(a->m_skillId, SKILL_INSTANT);

    a->FlushActions();
    a->ActionCast(1, SKILL_QUICK);  // on itself
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_CAST_QUICK);
    EXPECT_NEAR(a->m_playbackScale, fighter::CAST_QUICK_HIT / 0.3f, TOLERANCE);  // natural x C / E wanted
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_CAST);

    a->FlushActions();
    a->ActionCast(0, SKILL_CAST);
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_CAST_START);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_DEFERRED_CAST), 1.0f - fighter::CAST_HIT, 1e-3);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT), 1.0f, 1e-3);
    Frames(13);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_CAST);
    ASSERT_EQ(Used().size(), 3u);
    EXPECT_NEAR(Used()[2].hitTime, 1, TOLERANCE);

    // The cast-time override takes the place of the skill's once.
    a->FlushActions();
    a->ActionSetCastTime(2);
    a->ActionCast(2, SKILL_CAST);  // at another: the long cast's row by the override's time
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_CAST_START_AT);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT), 2, 1e-3);
    EXPECT_EQ(AvActionGetCastTimeOverride(), INFINITY);
}

// A skill attack plays the skill's own sequence as row 45 with its streak;
// every skill attack tells the UI when it lands and how long it plays.
TEST_F(AvPlay, SkillAttacksPlayTheSkillsSequence) {
    AvChar* a = Fighter(1);
    AvChar* t = Fighter(2, 100, 0);
    a->ActionSkillAttack(2, SKILL_ATTACK);
    AvUpdate(0.0001f);
    // The skill's time is 0: the attack interval (1 s); its hit at 0.3 s of
    // 1 s, the blow at 0.5 s: a wind-up of 0.2 s.
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_WIND_UP);
    const CTrigger* deferred = a->FindTrigger(AV_TRIGGER_DEFERRED_ATTACK, true);
    ASSERT_TRUE(deferred);
    EXPECT_EQ((uint32_t)deferred->m_value, AnimSetSequenceId(fighter::SKILL_BASE, 0));
    EXPECT_EQ((uint32_t)(uintptr_t)deferred->m_payload >> 24, (unsigned)AV_ROW_SKILL_ATTACK);
    EXPECT_EQ((uint32_t)(uintptr_t)deferred->m_payload >> 16 & 0x7f, 3u);  // the skill's streak
    EXPECT_TRUE(t->m_viewFlags & AV_CHAR_COMBAT);
    ASSERT_EQ(Used().size(), 1u);
    EXPECT_EQ(Used()[0].agent, 1u);
    EXPECT_NEAR(Used()[0].hitTime, 0.5f, TOLERANCE);
    EXPECT_NEAR(Used()[0].length, 1, TOLERANCE);
    Frames(5);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_SKILL_ATTACK);
    EXPECT_EQ(a->m_seqId, AnimSetSequenceId(fighter::SKILL_BASE, 0));

    // A skill of another type plays no attack: both times are the skill's.
    a->FlushActions();
    a->ActionSkillAttack(2, SKILL_CAST);
    AvUpdate(0.0001f);
    ASSERT_EQ(Used().size(), 2u);
    EXPECT_NEAR(Used()[1].hitTime, 1, TOLERANCE);
    EXPECT_NEAR(Used()[1].length, 1, TOLERANCE);
}

// A sequence that connects at its very start counts as one that lands at
// once (1 ms in): its blow 0.05 s in (half the skill's 0.1 s) slows it to
// play 50 times its length, so that the hit lands at the blow.
TEST_F(AvPlay, AHitAtTheSequencesStartLandsAtOnce) {
    AvChar* a = Fighter(1);
    Fighter(2, 100, 0);
    a->ActionSkillAttack(2, SKILL_AT_ONCE);
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_SKILL_ATTACK);
    EXPECT_EQ(a->m_seqId, AnimSetSequenceId(fighter::SKILL_BASE_AT_ONCE, 0));
    EXPECT_NEAR(a->m_playbackScale, 0.001f / 0.05f, TOLERANCE);
    ASSERT_EQ(Used().size(), 1u);
    EXPECT_NEAR(Used()[0].hitTime, 0.05f, TOLERANCE);
    EXPECT_NEAR(Used()[0].length, 50, 1e-2);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT), 0.05f, 1e-3);
}

// Emotes: refused while a stronger row plays, the plain and the looping
// rows, a sequence the model lacks, the dance and its other form.
TEST_F(AvPlay, EmotesAndDances) {
    AvChar* a = Fighter(1);
    a->PlayRow(17);  // walking: priority 0x40
    a->ActionEmote(fighter::EMOTE, 0, 0);
    a->ProcessActions();  // not a frame: the frame would see it stand still
    EXPECT_EQ(a->m_animation, 17u);
    EXPECT_FALSE(a->m_actionQueue.Head());

    a->PlayRow(AV_ROW_IDLE);
    a->ActionEmote(fighter::EMOTE, 0, 0);
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_EXPLICIT);
    EXPECT_EQ(a->m_seqId, fighter::EMOTE);
    EXPECT_NEAR(a->m_naturalLength, fighter::EMOTE_LENGTH, TOLERANCE);

    a->ActionEmote(fighter::EMOTE, 0, 0x10 | 0x8);  // the loop of the same sequence goes on
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_EXPLICIT);
    a->ActionEmote(fighter::EMOTE, 0, 0x10);
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_EXPLICIT_LOOP);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_RESTART);

    a->PlayRow(AV_ROW_IDLE);
    a->ActionEmote(0x12345678, 0, 0);  // the model lacks it: the rest row
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);

    // The dance with a dancer, of a profession that has none: the other dance.
    a->ActionEmote(fighter::DANCE, 0, 0x2);
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_seqId, fighter::DANCE_ALT);
    a->PlayRow(AV_ROW_IDLE);
    a->m_dataVisible.primary = 9;
    a->ActionEmote(fighter::DANCE, 0, 0x4);  // the dance effect's profession: its own dance
    AvUpdate(0.0001f);
    EXPECT_EQ(a->m_seqId, fighter::DANCE);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_EMOTE_EFFECT);
    Frames(40);  // the emote's row ends: the effect goes with it
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_EMOTE_EFFECT);
}

// Lying down for 2 s: going down 0.5 s, lying, getting up in the last 0.5 s;
// squeezed into a shorter time both shrink alike.
TEST_F(AvPlay, LyingDownAndGettingUp) {
    AvChar* a = Fighter(1);
    a->PlayLieDown(2);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_GOING_DOWN);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_LYING);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_GET_UP), 2 - fighter::GETTING_UP, 1e-3);
    EXPECT_EQ(std::bit_cast<float>(a->FindTrigger(AV_TRIGGER_GET_UP, true)->m_value), fighter::GETTING_UP);
    Frames(12);  // 0.6 s: down, now lying
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_LYING);
    Frames(20);  // 1.6 s: getting up
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_GETTING_UP);
    Frames(12);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
    EXPECT_FALSE(a->m_animFlags & (AV_ANIM_LYING | AV_ANIM_HELD));

    a->PlayLieDown(0.5f);  // a + b = 1 s into 0.5: both halved
    EXPECT_NEAR(a->m_playbackScale, 2, TOLERANCE);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_GET_UP), 0.25f, 1e-3);
    // Lying already: the time to get up is set again, the row goes on.
    a->PlayLieDown(3);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_GOING_DOWN);
    EXPECT_EQ(Due(a, AV_TRIGGER_GET_UP).size(), 1u);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_GET_UP), 2.5f, 1e-3);
    // A stronger row refuses it.
    a->PlayRow(AV_ROW_DYING);
    a->PlayLieDown(1);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_DYING);
}

// Fidgets: timed after the idle begins, by the kind of character; the idle
// fidgets when the timer fires, and the timer is set again.
TEST_F(AvPlay, FidgetsAreTimedByTheKindOfCharacter) {
    CharCliClassSet(0x2100, {CHAR_CLASS_SPECIAL_IDLES, CharCliAppearanceEncode(CHAR_APPEARANCE_RACE, 2), 1, 3});
    for (int i = 0; i < 10; ++i) {
        AvChar* a = MakeChar(1, 0, 0, CLASS_FIGHTER);
        AvChar* p = MakeChar(2, 100, 0, CLASS_FIGHTER, 7);
        AvChar* s = MakeChar(3, 200, 0, 0x2100);
        const float da = DueIn(a, AV_TRIGGER_FIDGET), dp = DueIn(p, AV_TRIGGER_FIDGET);
        const float ds = DueIn(s, AV_TRIGGER_FIDGET);
        EXPECT_TRUE(da >= 5 && da < 15) << da;
        EXPECT_TRUE(dp >= 5 && dp < 20) << dp;
        EXPECT_TRUE(ds >= 60 && ds < 400) << ds;
        for (AgentId id : {1u, 2u, 3u}) {
            AvCharRemove(id);
            AgentRemove(id);
        }
    }
    AvChar* a = Fighter(1);
    const float due = DueIn(a, AV_TRIGGER_FIDGET);
    Frames((unsigned)std::ceil(due / 0.05f) + 1);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_FIDGET);
    EXPECT_GT(DueIn(a, AV_TRIGGER_FIDGET), 4.9f);
    // No fidgets while a cinematic runs.
    AvCinematicBegin();
    a->StartFidgetTimer();
    EXPECT_EQ(DueIn(a, AV_TRIGGER_FIDGET), -1);
    AvCinematicEnd();
}

// What a row's end plays next.
TEST_F(AvPlay, TheEndOfARowPlaysTheNext) {
    AvChar* a = Fighter(1);
    struct Case {
        unsigned ended;
        bool combat;
        std::vector<unsigned> next;  // any of them
    } cases[] = {
        {AV_ROW_IDLE, false, {AV_ROW_IDLE}},
        {AV_ROW_FIDGET, false, {AV_ROW_IDLE}},
        {AV_ROW_FIDGET_B, false, {AV_ROW_IDLE_B}},
        {AV_ROW_COMBAT_FIDGET, true, {AV_ROW_COMBAT_IDLE}},
        {AV_ROW_COMBAT_IDLE, true, {AV_ROW_COMBAT_IDLE, AV_ROW_COMBAT_FIDGET}},
        {AV_ROW_COMBAT_IDLE, false, {AV_ROW_IDLE}},
        {AV_ROW_EXPLICIT, false, {AV_ROW_IDLE}},
        {AV_ROW_SCRIPT, false, {AV_ROW_IDLE}},
        {AV_ROW_PICK_UP, false, {AV_ROW_IDLE}},
        {AV_ROW_STAND_UP, false, {AV_ROW_IDLE}},
        {AV_ROW_ATTACK_FIRST, false, {AV_ROW_COMBAT_IDLE, AV_ROW_COMBAT_FIDGET}},  // into combat first
        {AV_ROW_CAST, false, {AV_ROW_COMBAT_IDLE, AV_ROW_COMBAT_FIDGET}},
        {AV_ROW_WIND_UP, false, {AV_ROW_WIND_UP}},
        {AV_ROW_GOING_DOWN, false, {AV_ROW_LYING}},
        {AV_ROW_HIT, false, {AV_ROW_HIT}},  // nothing: the row stays
        {21, false, {21}},
    };
    for (const Case& c : cases) {
        a->LeaveCombat();
        if (c.combat)
            a->EnterCombat();
        a->PlayRow(c.ended);
        a->OnAnimationEnd(c.ended);
        bool found = false;
        for (unsigned row : c.next)
            found = found || a->m_animation == row;
        EXPECT_TRUE(found) << c.ended << " -> " << a->m_animation;
    }
}

// Footsteps: on game maps for characters that count for alerts, at the
// walk's events; not for the others.
TEST_F(AvPlay, FootstepsAtTheWalksEvents) {
    MissionCliSetMap(MISSION_MAP_GAME);
    AvMapInit();
    AvChar* a = Fighter(1);
    a->m_viewFlags |= AV_CHAR_ALERTS;
    // The visual pass alone: a frame would see the character stand still.
    a->PlayRow(17);
    Animate(a);
    std::vector<float> steps = Due(a, AV_TRIGGER_FOOTSTEP);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0], fighter::WALK_STEPS[0], 1e-3);
    EXPECT_NEAR(steps[1], fighter::WALK_STEPS[1], 1e-3);
    EXPECT_TRUE(a->m_animFlags & AV_ANIM_FOOTSTEPS);
    a->m_viewFlags &= ~AV_CHAR_ALERTS;
    a->PlayRow(24);
    Animate(a);
    EXPECT_TRUE(Due(a, AV_TRIGGER_FOOTSTEP).empty());
    EXPECT_FALSE(a->m_animFlags & AV_ANIM_FOOTSTEPS);
}

// Scripts: refused over a stronger row, looping or once, left again.
TEST_F(AvPlay, ScriptSequences) {
    AvChar* a = Fighter(1);
    a->PlayScriptSequence(fighter::EMOTE, true, 0);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_SCRIPT_LOOP);
    EXPECT_EQ(a->m_seqId, fighter::EMOTE);
    a->StopScriptSequence();
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
    a->PlayScriptSequence(0x12345678, false, 0);  // the model lacks it: none plays, the row holds
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_SCRIPT);
    EXPECT_EQ(a->m_seqIndex, -1);
    a->PlayRow(AV_ROW_DYING);
    a->PlayScriptSequence(fighter::EMOTE, true, 0);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_DYING);
}

// Combat: entered by blows, left 4 s after the last; the combat idle goes
// with it.
TEST_F(AvPlay, CombatTimesOut) {
    AvChar* a = Fighter(1);
    a->DropTriggers(AV_TRIGGER_FIDGET);  // it could come due in the 6.5 s
    a->EnterCombat();
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_COMBAT_IDLE);
    Frames(40);
    a->EnterCombat();  // two seconds on: the timeout starts again
    EXPECT_EQ(Due(a, AV_TRIGGER_COMBAT_TIMEOUT).size(), 1u);
    Frames(60);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_COMBAT);
    Frames(30);
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_COMBAT);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
}

// A character made in the status pose holds its special sequence.
TEST_F(AvPlay, TheStatusPoseAtCreation) {
    ASSERT_TRUE(CharDataSetStatusSequence(1, 1));
    ASSERT_TRUE(CharDataSetStatus(1, CHAR_STATUS_POSE));
    AvChar* a = Fighter(1);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_STATUS_POSE);
    EXPECT_EQ(a->m_seqId, fighter::STATUS_SEQUENCE_1);
    // The pose ends with the status bit: the rest row, not the pose's end.
    a->ApplyStatus(0);
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_STATUS_POSE);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
}

// A step past what the model's clock takes (a long hitch, a bad scale) is
// logged and clamped; the frames after go on as before.
TEST_F(AvPlay, AStepPastTheLimitIsClamped) {
    AvChar* a = Fighter(1);
    mdltest::CLogLines::Get().Take();
    for (float seconds : {20000.0f, -1.0f, NAN})
        a->Animate(true, seconds, nullptr);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"scale="), 3u);
    a->m_playbackScale = 40;
    a->Animate(true, 300, nullptr);  // 12000 s
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"scale=40 elapsed=300"), 1u);
    a->m_playbackScale = 1;
    Frames(5);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"scale="), 0u);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
}

}  // namespace
