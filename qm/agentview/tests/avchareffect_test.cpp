// Character effects on the agent views' driven clock: what each code changes
// in the data at once and what its application shows; damage with its number,
// flash and impact; health and energy changes; status looks; death and
// resurrection.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "qm/agentview/avghost.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/tests/avchartest.h"

namespace {

using namespace avtest;
using IAgentView::EffectChar;

const uint32_t PLAYER = 7;

using Words = HeardWords;

class AvEffects : public AvCharTest {
protected:
    void SetUp() override {
        AvCharTest::SetUp();
        ListenRecords({{AV_MSG_CHAR_LEVEL, 8},
                       {AV_MSG_CHAR_TAG, 8},
                       {AV_MSG_DAMAGE_NUMBER, 12},
                       {AV_MSG_COLOR, 8},
                       {AV_MSG_FLOATING_TEXT, sizeof(AvFloatingText)},
                       {AV_MSG_SCREEN_EFFECT, 12}});
    }
    static float Health(const IAgentView::CCharData& data) {
        return AvCharRowFraction(data.rows[AV_CHAR_STAT_HEALTH]);
    }
    std::vector<const Heard*> HeardOf(unsigned msg) {
        std::vector<const Heard*> out;
        for (const Heard& h : g_heard)
            if (h.msg == msg)
                out.push_back(&h);
        return out;
    }
};

// Damage to the player's own character: the data at once, the shown health,
// its number and the UI's damage notification when applied, the hit flash
// for 0.15 s and combat.
TEST_F(AvEffects, DamageToTheOwnCharacter) {
    MissionCliSetPlayerId(PLAYER);
    AvChar* a = Fighter(A, 0, 0, PLAYER);
    ASSERT_TRUE(a->m_viewFlags & AV_CHAR_OWN);
    a->m_relation = CHAR_RELATION_ALLY;  // a hostile one's number shows in its own colour, unreported
    a->EffectStatMax(AV_CHAR_STAT_HEALTH, 480);
    Frames(1);
    a->EffectDamage(B, -0.25f, 0, 0);
    EXPECT_FLOAT_EQ(Health(*a->Data()), 0.75f);
    EXPECT_FLOAT_EQ(Health(a->Shown()), 1);
    g_heard.clear();
    Frames(1);
    EXPECT_FLOAT_EQ(Health(a->Shown()), 0.75f);
    EXPECT_EQ(HeardWordsAll(), (std::vector<Words>{{AV_MSG_DAMAGE_NUMBER, {A, 120, 0}}}));  // 0.25 x 480
    const std::vector<const Heard*> numbers = HeardOf(AV_MSG_FLOATING_VALUE);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->floating.amount, -120);
    EXPECT_EQ(numbers[0]->floating.source, B);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_HIT_FLASH);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_COMBAT);
    EXPECT_NEAR(DueIn(a, AV_TRIGGER_HIT_FLASH_END), 0.15f, 1e-3);
    Frames(4);
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_HIT_FLASH);
    // A gain (flag 0x2) leaves the data alone and shows no notification.
    g_records.clear();
    a->EffectDamage(B, 0.1f, 0, AV_DAMAGE_GAIN);
    EXPECT_FLOAT_EQ(Health(*a->Data()), 0.75f);
    Frames(1);
    EXPECT_TRUE(HeardWordsAll().empty());
}

// The numbers go to the player's own fights only: damage between two others
// changes their health without a number.
TEST_F(AvEffects, NumbersOnlyWhereThePlayerIsInvolved) {
    MissionCliSetPlayerId(PLAYER);
    AvChar* own = Fighter(A, 0, 0, PLAYER);
    AvChar* other = Fighter(B, 100);
    AvChar* third = Fighter(3, 200);
    for (AvChar* v : {own, other, third}) {
        v->EffectStatMax(AV_CHAR_STAT_HEALTH, 100);
        Frames(1);
    }
    struct Case {
        AvChar* target;
        AgentId source;
        bool number;
    } cases[] = {{other, 3, false}, {other, A, true}, {own, B, true}, {third, B, false}};
    for (const Case& c : cases) {
        g_heard.clear();
        c.target->EffectDamage(c.source, -0.1f, 0, 0);
        Frames(1);
        EXPECT_EQ(HeardOf(AV_MSG_FLOATING_VALUE).size(), c.number ? 1u : 0u) << c.target->m_agentId << " " << c.source;
    }
    EXPECT_FLOAT_EQ(Health(third->Shown()), 0.9f);
}

// The texts and notifications the effects post when they are applied.
TEST_F(AvEffects, TextsAndNotifications) {
    AvChar* a = Fighter(A);
    a->EffectPulse();
    a->EffectTag(4);
    a->EffectLevel(21);
    a->EffectGainText(250);
    for (uint32_t kind : {0u, 1u, 2u, 3u, 4u})
        a->EffectFloatText(kind, 31);
    EXPECT_EQ(a->Data()->level, 21u);
    EXPECT_NE(a->Shown().level, 21u);
    EXPECT_TRUE(HeardWordsAll().empty());
    Frames(1);
    EXPECT_EQ(a->Shown().level, 21u);
    const uint32_t strength = std::bit_cast<uint32_t>(16.0f), seconds = std::bit_cast<uint32_t>(0.25f);
    EXPECT_EQ(HeardWordsAll(), (std::vector<Words>{{AV_MSG_SCREEN_EFFECT, {strength, seconds, A}},
                                                   {AV_MSG_CHAR_TAG, {A, 4}},
                                                   {AV_MSG_CHAR_LEVEL, {A, 21}}}));
    const uint32_t colors[] = {0xff00ff00, 0xff0000ff, 0xffff0000, 0xfffadc46, 0xff7d6e96, 0xffffffff};
    const std::vector<AvFloatingText> texts = HeardRecords<AvFloatingText>(AV_MSG_FLOATING_TEXT);
    ASSERT_EQ(texts.size(), std::size(colors));
    for (unsigned i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].color, colors[i]) << i;
        EXPECT_EQ(texts[i].kind, 2u);
        EXPECT_EQ(texts[i].a, 8u);
    }
    // A second tag takes the place of one still waiting; a tag of 0 clears
    // at once.
    g_records.clear();
    a->EffectTag(5);
    a->EffectTag(6);
    EXPECT_EQ(a->CountEffects(), 1u);
    a->EffectTag(0);
    EXPECT_EQ(a->CountEffects(), 0u);
    EXPECT_EQ(HeardWordsAll(), (std::vector<Words>{{AV_MSG_CHAR_TAG, {A, 0}}}));
}

// Health and energy changes: the energy row, a heal and a wound of the
// health row, each shown when applied.
TEST_F(AvEffects, HealthAndEnergyChanges) {
    AvChar* a = Fighter(A);
    a->EffectHealthChange(B, AV_CHAR_STAT_ENERGY, -0.25f, 0, 0);
    EXPECT_FLOAT_EQ(AvCharRowFraction(a->Data()->rows[AV_CHAR_STAT_ENERGY]), 0.75f);
    Frames(1);
    EXPECT_FLOAT_EQ(AvCharRowFraction(a->Shown().rows[AV_CHAR_STAT_ENERGY]), 0.75f);
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_COMBAT);  // energy is no fight
    a->EffectHealthChange(B, AV_CHAR_STAT_HEALTH, -0.5f, 0, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(Health(a->Shown()), 0.5f);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_COMBAT);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_HIT_FLASH);
    a->EffectHealthChange(B, AV_CHAR_STAT_HEALTH, 0.75f, 0, 0);  // past full: clamped
    Frames(1);
    EXPECT_FLOAT_EQ(Health(*a->Data()), 1);
    EXPECT_FLOAT_EQ(Health(a->Shown()), 1);
    a->EffectEnergy(-0.5f);
    EXPECT_FLOAT_EQ(AvCharRowFraction(a->Data()->rows[AV_CHAR_STAT_ENERGY]), 0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(AvCharRowFraction(a->Shown().rows[AV_CHAR_STAT_ENERGY]), 0.25f);
}

// Each change that shows a ghost makes it, or queues it until its file is in
// (a character of its own each, so that no change counts another's ghost).
TEST_F(AvEffects, LevelsGainsAndHurtsShowTheirGhosts) {
    const auto ghosts = [] { return AvGhostCount() + AvCharPendingGhostCount(); };
    struct Case {
        const char* what;
        void (*change)(AvChar* a);
    };
    const Case cases[] = {
        {"energy gained", [](AvChar* a) { a->EffectHealthChange(B, AV_CHAR_STAT_ENERGY, 0.25f, 0, 0); }},
        {"health lost", [](AvChar* a) { a->EffectHealthChange(B, AV_CHAR_STAT_HEALTH, -0.25f, 0, 0); }},
        {"health gained", [](AvChar* a) { a->EffectHealthChange(B, AV_CHAR_STAT_HEALTH, 0.25f, 0, 0); }},
        {"a level", [](AvChar* a) { a->EffectLevel(5); }},
    };
    AgentId agent = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AvChar* a = Fighter(agent++);
        const unsigned before = ghosts();
        c.change(a);
        Frames(1);
        EXPECT_EQ(ghosts(), before + 1);
    }
}

// Maxima: rescaled with the points kept; in outposts the row is full.
TEST_F(AvEffects, MaximaRescaleTheRows) {
    AvChar* a = Fighter(A);
    a->EffectStatMax(AV_CHAR_STAT_HEALTH, 100);
    a->EffectHealthChange(B, AV_CHAR_STAT_HEALTH, -0.5f, 0, 0);
    Frames(1);
    a->EffectStatMax(AV_CHAR_STAT_HEALTH, 150);
    EXPECT_FLOAT_EQ(Health(*a->Data()), (50.0f + 50) / 150);
    Frames(1);
    EXPECT_FLOAT_EQ(Health(a->Shown()), (50.0f + 50) / 150);
    EXPECT_EQ(a->Shown().rows[AV_CHAR_STAT_HEALTH].maximum, 150u);

    MissionCliSetMap(MISSION_MAP_OUTPOST);
    AvMapInit();
    a->EffectStatMax(AV_CHAR_STAT_HEALTH, 200);
    EXPECT_FLOAT_EQ(a->Data()->rows[AV_CHAR_STAT_HEALTH].fractionB, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(a->Shown().rows[AV_CHAR_STAT_HEALTH].fractionB, 1);
}

// The status bits' looks: each changed bit plays its row; the bits the UI
// hears of are reported with what changed.
TEST_F(AvEffects, StatusBitsPlayTheirRows) {
    AvChar* a = Fighter(A);
    struct Case {
        uint32_t status;
        unsigned row;
    } cases[] = {
        {CHAR_STATUS_IDLE_B, AV_ROW_IDLE_B_ON},  {0, AV_ROW_IDLE_B_OFF},
        {CHAR_STATUS_IDLE_A, AV_ROW_IDLE_A_ON},  {0, AV_ROW_IDLE_A_OFF},
        {CHAR_STATUS_POSE, AV_ROW_POSE_ON},      {0, AV_ROW_POSE_OFF},
    };
    for (const Case& c : cases) {
        a->PlayRow(AV_ROW_IDLE);
        a->EffectStatus(c.status, false);
        a->ApplyAllEffects();
        EXPECT_EQ(a->m_animation, c.row) << std::hex << c.status;
    }
    g_heard.clear();
    a->EffectStatus(CHAR_STATUS_SHEATHED | 0x2, false);
    a->EffectStatus(CHAR_STATUS_SHEATHED | 0x2, false);  // no change: nothing
    a->EffectStatus(0x2, false);
    a->ApplyAllEffects();
    const std::vector<const Heard*> status = HeardOf(AV_MSG_CHAR_STATUS);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0]->words[1], CHAR_STATUS_SHEATHED | 0x2);
    EXPECT_EQ(status[0]->words[2], CHAR_STATUS_SHEATHED | 0x2);
    EXPECT_EQ(status[1]->words[1], 0x2u);
    EXPECT_EQ(status[1]->words[2], CHAR_STATUS_SHEATHED);
}

// A death while the queue is held waits for the next frame, flushes what
// is queued and plays the dying; the shown rows empty. Code 17 shows the
// dead bit at once. Resurrection stands up, and says so when health is left.
TEST_F(AvEffects, DeathWaitsForTheFrameAndFlushes) {
    AvChar* a = Fighter(A);
    a->EffectStatMax(AV_CHAR_STAT_HEALTH, 100);
    Frames(1);
    a->ActionStrike();  // held on its blow that never comes
    a->ActionEmote(0x6e000001, 0, 0);
    a->ProcessActions();
    ASSERT_TRUE(a->m_actionQueue.Head());
    a->EffectStatus(CHAR_STATUS_DEAD, false);
    EXPECT_FALSE(a->IsDead());  // code 18: not at once
    a->ApplyAllEffects();
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_PENDING_DEATH);
    EXPECT_EQ(Health(a->Shown()), 0);
    Frames(1);
    EXPECT_TRUE(a->IsDead());
    EXPECT_FALSE(a->m_actionQueue.Head());
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_DYING);

    mdltest::CLogLines::Get().Take();
    a->EffectStatus(0, false);
    Frames(1);
    EXPECT_FALSE(a->IsDead());
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_STAND_UP);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"Health non-zero on resurrect"), 0u);

    AvChar* b = Fighter(B, 100);
    b->EffectStatus(CHAR_STATUS_DEAD, true);
    EXPECT_TRUE(b->IsDead());
    Frames(2);
    b->m_dataVisible.rows[AV_CHAR_STAT_HEALTH].fractionB = 0.5f;  // as a heal applied to the dead would
    b->EffectStatus(0, true);
    Frames(1);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"Health non-zero on resurrect"), 1u);
}

// An effect bound to a blow waits, and everything queued behind it; the blow
// lands and the queue is applied through it. Effects of a view that goes
// are released unapplied.
TEST_F(AvEffects, BoundEffectsWaitForTheirBlow) {
    AvChar* a = Fighter(A);
    AvChar* b = Fighter(B, 100);
    a->ActionAttack(B, 0);
    a->ActionStrike();  // the bind source from now on
    b->EffectLevel(30);
    b->EffectTag(3);
    const EffectChar* bound = b->m_effectQueue.Head();
    ASSERT_TRUE(bound->boundAction);
    EXPECT_EQ(bound->boundAction->code, (uint32_t)AV_CHAR_ACTION_STRIKE);
    Frames(2);
    EXPECT_EQ(b->CountEffects(), 2u);  // both bound to the strike
    EXPECT_NE(b->Shown().level, 30u);
    Frames(10);
    EXPECT_EQ(b->CountEffects(), 0u);
    EXPECT_EQ(b->Shown().level, 30u);

    const unsigned before = AvEffectCount();
    b->EffectLevel(31);
    b->EffectLevel(32);
    AvCharRemove(B);
    AgentRemove(B);
    EXPECT_EQ(AvEffectCount(), before);
}

}  // namespace
