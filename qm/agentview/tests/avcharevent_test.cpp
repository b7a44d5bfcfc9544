// The servers' visual events and character messages from the stand-in game
// server's side, through the message layer and the character client, to the
// character views: the action or effect each queues, the data each changes at
// once, what waits in the data record of an agent without a view, and the
// hostile values dropped with a log line while the connection stays.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "qm/agentview/avmap.h"
#include "qm/agentview/tests/avchartest.h"
#include "qm/char/cli/charcliview.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/const/constskill.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/servers/siworldhit.h"

namespace {

using namespace avtest;
using namespace standin;
using IAgentView::ActionChar;
using IAgentView::EffectChar;

const AgentId NOBODY = 9;
const uint32_t EMOTE = 0x6e000001;
const uint32_t NONE = ~0u;

using Words = HeardWords;

class AvEvents : public AvCharTest {
protected:
    void SetUp() override {
        AvCharTest::SetUp();
        ASSERT_TRUE(m_channel.Ready());
        ListenRecords({{AV_MSG_CHAR_LEVEL, 8},
                       {AV_MSG_CHAR_PROFESSIONS, 12},
                       {AV_MSG_VISUAL_EVENT_48, 8},
                       {AV_MSG_CHAR_STATUS, 12},
                       {AV_MSG_CHAR_TAG, 8}});
    }
    void TearDown() override {
        CharCliSetState(0);
        CharCliEventReset();
        AvCharTest::TearDown();
    }
    void Send(const MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)) << "the connection dropped"; }
    static const ActionChar* LastAction(AvChar* view) {
        const ActionChar* side = view->m_actionSidelineQueue.Tail();
        const ActionChar* main = view->m_actionQueue.Tail();
        return main ? main : side;
    }
    static const EffectChar* LastEffect(AvChar* view) { return view->m_effectQueue.Tail(); }
    unsigned Dropped() { return mdltest::CLogLines::Get().Count(L"dropped"); }

    // What queued a record of either kind must queue: its code and first
    // parameters.
    template <class T>
    static void ExpectQueued(const T* record, uint32_t code, const std::vector<uint32_t>& params) {
        if (code == NONE) {
            EXPECT_FALSE(record);
            return;
        }
        ASSERT_TRUE(record);
        EXPECT_EQ(record->code, code);
        for (unsigned i = 0; i < params.size(); ++i)
            EXPECT_EQ(record->param[i].u, params[i]) << i;
    }

    CCharChannel m_channel;
};

// Every code and message that queues something on a view: the action or the
// effect and its first parameters as the event table gives them.
TEST_F(AvEvents, EachEventQueuesItsActionOrEffect) {
    AvChar* a = Fighter(A);
    Fighter(B, 100);
    struct Case {
        MsgBuilder msg;
        uint32_t action, effect;  // NONE: nothing of the kind
        std::vector<uint32_t> params;
    } cases[] = {
        {CharVisualEvent(1, A, 0), AV_CHAR_ACTION_STRIKE, NONE, {}},
        {CharVisualEvent(2, A, 0), AV_CHAR_ACTION_FOLLOW_THROUGH, NONE, {}},
        {CharVisualEvent(3, A, 0), AV_CHAR_ACTION_INTERRUPT, NONE, {}},
        {CharVisualEventEx(4, A, B, 0), AV_CHAR_ACTION_ATTACK, NONE, {B, 0, 0, 0}},
        {CharVisualEvent(6, A, 3), NONE, AV_CHAR_EFFECT_AURA, {3, 1}},
        {CharVisualEvent(7, A, 3), NONE, AV_CHAR_EFFECT_AURA, {3, 0}},
        {CharVisualEvent(9, A, 0), NONE, AV_CHAR_EFFECT_PULSE, {}},
        {CharVisualEvent(13, A, 0), AV_CHAR_ACTION_APPLY_APPEARANCE, NONE, {}},
        {CharVisualEventEx(20, A, B, 77), NONE, AV_CHAR_EFFECT_SPAWN_FX, {B, 77}},
        {CharVisualEventEx(21, A, B, 78), NONE, AV_CHAR_EFFECT_SPAWN_FX, {A, 78}},
        {CharVisualEvent(22, A, EMOTE), AV_CHAR_ACTION_EMOTE, NONE, {EMOTE}},
        {CharVisualEvent(35, A, 0), NONE, AV_CHAR_EFFECT_LIE_DOWN, {std::bit_cast<uint32_t>(0.4f)}},
        {CharVisualEvent(37, A, 14), NONE, AV_CHAR_EFFECT_LEVEL, {14}},
        {CharVisualEventEx(38, A, B, 2), NONE, AV_CHAR_EFFECT_IMPACT, {B, 2}},
        {CharVisualEvent(39, A, 555), AV_CHAR_ACTION_PICK_UP, NONE, {555}},
        {CharVisualEvent(41, A, 80), NONE, AV_CHAR_EFFECT_STAT_MAX, {0, 80}},
        {CharVisualEvent(42, A, 480), NONE, AV_CHAR_EFFECT_STAT_MAX, {1, 480}},
        {CharVisualEvent(46, A, 0), AV_CHAR_ACTION_STRIKE_ALT, NONE, {}},
        {CharVisualEvent(47, A, 0), AV_CHAR_ACTION_FOLLOW_THROUGH_ALT, NONE, {}},
        {CharVisualEvent(49, A, 0), AV_CHAR_ACTION_INTERRUPT_CAST, NONE, {}},
        {CharVisualEventEx(50, A, 12, B), AV_CHAR_ACTION_SKILL_ATTACK, NONE, {B, 0, 12, 0}},
        {CharVisualEvent(54, A, 31), NONE, AV_CHAR_EFFECT_NUMBER, {0, 31}},
        {CharVisualEvent(58, A, 0), AV_CHAR_ACTION_RELEASE, NONE, {}},
        {CharVisualEvent(59, A, 0), AV_CHAR_ACTION_CANCEL, NONE, {}},
        {CharVisualEventEx(60, A, 12, B), AV_CHAR_ACTION_CAST, NONE, {B, 12}},
        {CharTag(A, 9), NONE, AV_CHAR_EFFECT_TAG, {9}},
        {CharEquip(A, 2, 1234), AV_CHAR_ACTION_EQUIP, NONE, {2, 1234}},
        {CharEquip(A, 3, 1235, true), AV_CHAR_ACTION_EQUIP, NONE, {3, 1235}},
        {CharUnequip(A, 2), AV_CHAR_ACTION_UNEQUIP, NONE, {2}},
        {CharStatRate(A, 1, 0.5f, -0.25f), NONE, AV_CHAR_EFFECT_STAT_RATE,
         {1, std::bit_cast<uint32_t>(0.5f), std::bit_cast<uint32_t>(-0.25f)}},
        {CharHealth(0, A, B, 0, -0.25f, 12, 0), NONE, AV_CHAR_EFFECT_DAMAGE, {B, std::bit_cast<uint32_t>(-0.25f)}},
        {CharHealth(1, A, B, 0, 0.5f, 0, 0, true), NONE, AV_CHAR_EFFECT_HEALTH_CHANGE,
         {B, 0, std::bit_cast<uint32_t>(0.5f)}},
        {CharHealth(2, A, 0, 0, 1.5f, 0, 0), AV_CHAR_ACTION_SET_CAST_TIME, NONE, {std::bit_cast<uint32_t>(1.5f)}},
        {CharHealth(3, A, 0, 0, -0.1f, 0, 0), NONE, AV_CHAR_EFFECT_ENERGY, {0, std::bit_cast<uint32_t>(-0.1f)}},
        {CharReleaseAt(A, 10, 20, 0, 0.75f, 143, 99), AV_CHAR_ACTION_RELEASE_AT, NONE, {}},
        {CharAwaitArrival(A, 99, 3), AV_CHAR_ACTION_AWAIT_ARRIVAL, NONE, {99, 3}},
        {CharText(0, A, 0, 250), NONE, AV_CHAR_EFFECT_GAIN_TEXT, {250}},
        {CharText(1, A, 2, 31), NONE, AV_CHAR_EFFECT_FLOAT_TEXT, {2, 31}},
        {CharStatus(A, 0x8000, true), NONE, AV_CHAR_EFFECT_STATUS_NOW, {0x8000}},
        {CharStatus(A, 0x2000, false), NONE, AV_CHAR_EFFECT_STATUS, {0x2000}},
    };
    for (const Case& c : cases) {
        a->ReleaseEffects();
        a->FlushActions();
        Send(c.msg);
        SCOPED_TRACE(testing::Message() << "action " << c.action << " effect " << c.effect);
        ExpectQueued(LastAction(a), c.action, c.params);
        ExpectQueued(LastEffect(a), c.effect, c.params);
    }
    EXPECT_EQ(Dropped(), 0u);
}

// The codes without a visual reaction, and 45 and 57 that only look the view
// up, leave the view as it was; so do the parameter words of 23 to 27.
TEST_F(AvEvents, CodesWithoutAReactionChangeNothing) {
    AvChar* a = Fighter(A);
    for (uint32_t code : {5u, 8u, 10u, 16u, 17u, 18u, 23u, 24u, 25u, 26u, 27u, 33u, 34u, 40u, 43u, 44u, 45u, 51u, 52u,
                          53u, 55u, 56u, 57u, 61u, 62u, 63u, 64u, 67u, 1000u}) {
        Send(CharVisualEventEx(code, A, B, 5));
        EXPECT_FALSE(LastAction(a)) << code;
        EXPECT_FALSE(LastEffect(a)) << code;
    }
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE);
    EXPECT_TRUE(HeardWordsAll().empty());
}

// A code 22 takes the parameter words in the order 26, 27, 25, the plain
// emote's 23 and 24; a second code 22 finds them cleared; code 28 loops.
TEST_F(AvEvents, TheEmoteTakesItsParameterWords) {
    AvChar* a = Fighter(A);
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> params;  // (code, value)
        uint32_t code;                                       // 22 or 28
        uint32_t action;
        std::vector<uint32_t> expect;
    } cases[] = {
        {{{23, 1}, {24, 2}, {25, 3}, {26, 4}, {27, 5}}, 22, AV_CHAR_ACTION_RANKED_SEQUENCE, {EMOTE, 4}},
        {{{23, 1}, {24, 2}, {25, 3}, {27, 5}}, 22, AV_CHAR_ACTION_TIERED_SEQUENCE, {EMOTE, 5}},
        {{{23, 1}, {24, 2}, {25, 3}}, 22, AV_CHAR_ACTION_CLASS_GESTURE, {EMOTE, 3}},
        {{{23, 1}, {24, 2}}, 22, AV_CHAR_ACTION_EMOTE, {EMOTE, 1, 2}},
        {{}, 22, AV_CHAR_ACTION_EMOTE, {EMOTE, 0, 0}},
        {{{23, 1}, {24, 2}}, 28, AV_CHAR_ACTION_EMOTE, {EMOTE, 1 | 0x10, 2}},
        {{}, 28, AV_CHAR_ACTION_EMOTE, {EMOTE, 0x10, 0}},
    };
    for (const Case& c : cases) {
        a->FlushActions();
        for (auto [code, value] : c.params)
            Send(CharVisualEvent(code, A, value));
        EXPECT_FALSE(LastAction(a));
        Send(CharVisualEvent(c.code, A, EMOTE));
        const ActionChar* action = LastAction(a);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->code, c.action) << c.params.size();
        for (unsigned i = 0; i < c.expect.size(); ++i)
            EXPECT_EQ(action->param[i].u, c.expect[i]) << c.params.size() << " " << i;
    }
}

// Code 19 marks the next attack (4 or 50) and is spent by it; for an agent
// without a view it marks nothing.
TEST_F(AvEvents, ThePendingAttackFlag) {
    AvChar* a = Fighter(A);
    Fighter(B, 100);
    Send(CharVisualEvent(19, NOBODY, 0));
    Send(CharVisualEventEx(4, A, B, 0));
    EXPECT_EQ(LastAction(a)->param[3].u, 0u);
    Send(CharVisualEvent(19, A, 0));
    Send(CharVisualEventEx(4, A, B, 0));
    EXPECT_EQ(LastAction(a)->param[3].u, 1u);
    Send(CharVisualEventEx(4, A, B, 0));
    EXPECT_EQ(LastAction(a)->param[3].u, 0u);
    Send(CharVisualEvent(19, A, 0));
    Send(CharVisualEventEx(50, A, 12, B));
    EXPECT_EQ(LastAction(a)->param[3].u, 1u);
}

// Damage bound to a blow: the data (the HUD's) changes at once, the view's
// own health when the blow lands; effects behind it wait too.
TEST_F(AvEvents, DamageWaitsForTheBlowThatDealsIt) {
    AvChar* a = Fighter(A);
    AvChar* b = Fighter(B, 100);
    Send(CharVisualEvent(42, B, 200));  // 200 points of health
    AvUpdate(0.0001f);
    Send(CharVisualEventEx(4, A, B, 0));  // an attack on B, then its strike
    Send(CharVisualEvent(1, A, 0));
    Send(CharHealth(0, B, A, 0, -0.25f, 0, 0));
    Send(CharText(0, B, 0, 7));
    EXPECT_FLOAT_EQ(AvCharRowFraction(b->Data()->rows[AV_CHAR_STAT_HEALTH]), 0.75f);
    AvUpdate(0.0001f);
    EXPECT_FLOAT_EQ(AvCharRowFraction(b->Shown().rows[AV_CHAR_STAT_HEALTH]), 1);
    EXPECT_EQ(b->CountEffects(), 2u);
    Frames(12);  // the blow's hit at 0.5 s
    EXPECT_FLOAT_EQ(AvCharRowFraction(b->Shown().rows[AV_CHAR_STAT_HEALTH]), 0.75f);
    EXPECT_EQ(b->CountEffects(), 0u);
    EXPECT_TRUE(b->m_viewFlags & AV_CHAR_COMBAT);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_COMBAT);
}

// A death the server reports: the status effect at the next frame, the dying
// row after the queue is flushed, held at its end; a resurrection stands up.
TEST_F(AvEvents, DeathAndResurrection) {
    AvChar* a = Fighter(A);
    Send(CharStatus(A, CHAR_STATUS_DEAD, false));
    EXPECT_TRUE(a->Data()->status & CHAR_STATUS_DEAD);
    EXPECT_EQ(a->Data()->rows[AV_CHAR_STAT_HEALTH].fractionB, 0);
    Frames(2);
    EXPECT_TRUE(a->IsDead());
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_DYING);
    ASSERT_FALSE(HeardWordsAll().empty());
    EXPECT_EQ(HeardWordsAll().back(), (Words{AV_MSG_CHAR_STATUS, {A, CHAR_STATUS_DEAD, CHAR_STATUS_DEAD}}));
    Frames(30);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_DYING);
    EXPECT_EQ(a->ChooseIdle(), (unsigned)AV_ROW_DEAD);
    mdltest::CLogLines::Get().Take();
    Send(CharStatus(A, 0, false));
    Frames(1);
    EXPECT_FALSE(a->IsDead());
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_STAND_UP);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"Health non-zero on resurrect"), 0u);
}

// Without a view the data record keeps what has a fallback, and the view
// made later starts from it; the broadcasts go out all the same.
TEST_F(AvEvents, WithoutAViewTheRecordWaits) {
    Send(CharVisualEvent(36, A, 17));
    Send(CharVisualEvent(30, A, 321));
    Send(CharVisualEvent(65, A, 3));
    Send(CharVisualEvent(66, A, 2));
    Send(CharVisualEvent(42, A, 300));
    Send(CharProfessions(A, 4, 6));
    Send(CharStatRate(A, 0, 0.5f, 0.125f));
    Send(CharHealth(0, A, B, 0, -0.25f, 0, 0));
    Send(CharHealth(3, A, 0, 0, -0.125f, 0, 0));
    Send(CharStatus(A, 0x2000 | CHAR_STATUS_SHEATHED, false));
    const IAgentView::CCharData* data = CharDataFind(A);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->level, 17u);
    EXPECT_EQ(data->guildId, 321u);
    EXPECT_EQ(data->teamColor, 3u);
    EXPECT_EQ(data->statusSequence, 2u);
    EXPECT_EQ(data->rows[AV_CHAR_STAT_HEALTH].maximum, 300u);
    EXPECT_EQ(data->primary, 4u);
    EXPECT_EQ(data->secondary, 6u);
    EXPECT_FLOAT_EQ(data->rows[AV_CHAR_STAT_ENERGY].fractionA, 0.5f);
    EXPECT_FLOAT_EQ(data->rows[AV_CHAR_STAT_ENERGY].rateA, 0.125f);
    EXPECT_FLOAT_EQ(data->rows[AV_CHAR_STAT_HEALTH].fractionB, 0.75f);
    EXPECT_FLOAT_EQ(data->rows[AV_CHAR_STAT_ENERGY].fractionB, 0.375f);  // min(A, B) - 0.125
    EXPECT_EQ(data->status, 0x2000u | CHAR_STATUS_SHEATHED);
    EXPECT_EQ(HeardWordsAll(), (std::vector<Words>{{AV_MSG_CHAR_LEVEL, {A, 17}},
                                           {AV_MSG_CHAR_PROFESSIONS, {A, 4, 6}},
                                           {AV_MSG_CHAR_STATUS, {A, CHAR_STATUS_SHEATHED, CHAR_STATUS_SHEATHED}}}));
    AvChar* a = Fighter(A);
    EXPECT_EQ(a->Shown().level, 17u);
    EXPECT_EQ(a->Shown().primary, 4u);
    EXPECT_EQ(a->m_animation, (unsigned)AV_ROW_IDLE_B);
    // Code 37 for an agent without a view: the level waits, the broadcast goes.
    g_records.clear();
    Send(CharVisualEvent(37, NOBODY, 9));
    EXPECT_EQ(CharDataFind(NOBODY)->level, 9u);
    EXPECT_EQ(HeardWordsAll(), (std::vector<Words>{{AV_MSG_CHAR_LEVEL, {NOBODY, 9}}}));
    // Message 0x3e resets a waiting record.
    Send(CharResetPending(NOBODY));
    EXPECT_EQ(CharDataFind(NOBODY)->level, AV_CHAR_LEVEL_UNKNOWN);
}

// What changes at once on a view: levels, team colours, the status
// sequence, the health reset of code 32, the maxima.
TEST_F(AvEvents, DataChangedAtOnce) {
    AvChar* a = Fighter(A);
    Send(CharVisualEvent(36, A, 12));
    EXPECT_EQ(a->Data()->level, 12u);
    EXPECT_EQ(a->Shown().level, 12u);
    Send(CharVisualEvent(37, A, 13));  // the data now, the shown level with the effect
    EXPECT_EQ(a->Data()->level, 13u);
    EXPECT_EQ(a->Shown().level, 12u);
    AvUpdate(0.0001f);
    EXPECT_EQ(a->Shown().level, 13u);
    Send(CharVisualEvent(66, A, 4));
    EXPECT_EQ(a->Shown().statusSequence, 4u);
    Send(CharVisualEvent(65, A, 2));
    EXPECT_EQ(a->Data()->teamColor, 2u);
    Send(CharVisualEvent(42, A, 200));
    EXPECT_EQ(a->Data()->rows[AV_CHAR_STAT_HEALTH].maximum, 200u);
    EXPECT_EQ(a->Shown().rows[AV_CHAR_STAT_HEALTH].maximum, 200u);  // it was 0
    a->Data()->rows[AV_CHAR_STAT_HEALTH].fractionB = 0.5f;
    a->Data()->rows[AV_CHAR_STAT_HEALTH].rateB = -0.1f;
    Send(CharVisualEvent(32, A, 0));
    EXPECT_EQ(a->Data()->rows[AV_CHAR_STAT_HEALTH].fractionB, 1);
    EXPECT_EQ(a->Data()->rows[AV_CHAR_STAT_HEALTH].rateB, 0);
    EXPECT_EQ(a->Shown().rows[AV_CHAR_STAT_HEALTH].fractionB, 1);
    Send(CharVisualEvent(48, A, 6));
    EXPECT_EQ(HeardWordsAll().back(), (Words{AV_MSG_VISUAL_EVENT_48, {A, 6}}));
    Send(CharTag(A, 0));  // a tag of 0 clears at once
    EXPECT_EQ(HeardWordsAll().back(), (Words{AV_MSG_CHAR_TAG, {A, 0}}));
    ASSERT_TRUE(LastEffect(a));  // the maximum's and the health reset's
    EXPECT_NE(LastEffect(a)->code, (uint32_t)AV_CHAR_EFFECT_TAG);
}

// Hostile values: every one is dropped with a log line, nothing reaches the
// view or the data, and the connection stays.
TEST_F(AvEvents, HostileValuesAreDropped) {
    AvChar* a = Fighter(A);
    const IAgentView::CCharData before = *a->Data();
    struct Case {
        MsgBuilder msg;
        const char* what;
    } cases[] = {
        {CharVisualEvent(32, 0, 0), "health reset of agent 0"},
        {CharVisualEvent(41, 0, 50), "maximum of agent 0"},
        {CharVisualEvent(42, 0, 50), "maximum of agent 0"},
        {CharVisualEvent(65, 0, 1), "team colour of agent 0"},
        {CharVisualEvent(65, A, 256), "team colour past a byte"},
        {CharVisualEvent(66, 0, 1), "status sequence of agent 0"},
        {CharVisualEvent(66, A, 6), "status sequence past 5"},
        {CharVisualEvent(36, A, 256), "level past a byte"},
        {CharVisualEvent(30, A, 0x10000), "guild past 16 bits"},
        {CharVisualEventEx(14, A, 5, 1), "source index 5"},
        {CharVisualEventEx(15, A, 0xffffffff, 1), "source index past 5"},
        {CharVisualEventEx(50, A, 0xffffffff, B), "skill past the table"},
        {CharVisualEventEx(60, A, SKILLS, B), "skill past the table"},
        {CharProfessions(0, 1, 2), "professions of agent 0"},
        {CharProfessions(A, 256, 2, true), "profession past a byte"},
        {CharTag(A, 256), "tag past a byte"},
        {CharEquip(A, COMPOSITE_SLOTS, 5), "slot past the composite's"},
        {CharEquip(NOBODY, 0, 5), "equipment without a view"},
        {CharUnequip(A, 0xffffffff), "slot past the composite's"},
        {CharUnequip(NOBODY, 0), "equipment without a view"},
        {CharStatRate(0, 1, 0.5f, 0), "rate of agent 0"},
        {CharStatRate(A, 2, 0.5f, 0), "row past health"},
        {CharStatRate(A, 1, NAN, 0), "fraction not a number"},
        {CharStatRate(A, 1, 0.5f, INFINITY), "rate not finite"},
        {CharHealth(0, 0, B, 0, -0.25f, 0, 0), "damage of agent 0"},
        {CharHealth(0, A, B, 0, 0.25f, 0, 0), "damage without its sign"},
        {CharHealth(0, A, B, 0, NAN, 0, 0), "damage not a number"},
        {CharHealth(0, A, B, 0, -0.25f, SKILLS, 0), "skill past the table"},
        {CharHealth(1, 0, B, 1, 0.5f, 0, 0), "change of agent 0"},
        {CharHealth(1, A, B, 2, 0.5f, 0, 0), "row past health"},
        {CharHealth(1, A, B, 1, -INFINITY, 0, 0), "change not finite"},
        {CharHealth(3, A, 0, 1, -0.1f, 0, 0), "energy of the health row"},
        {CharHealth(3, A, 0, 0, NAN, 0, 0), "energy not a number"},
        {CharGroundEffect(NAN, 0, 0, 1, 1, 0, 0), "point not a number"},
        {CharStatus(0, CHAR_STATUS_DEAD, true), "status of agent 0"},
        {CharStatus(0, CHAR_STATUS_DEAD, false), "status of agent 0"},
    };
    for (const Case& c : cases) {
        mdltest::CLogLines::Get().Take();
        Send(c.msg);
        EXPECT_EQ(mdltest::CLogLines::Get().Count(L"dropped"), 1u) << c.what;
        EXPECT_FALSE(LastAction(a)) << c.what;
        EXPECT_FALSE(LastEffect(a)) << c.what;
    }
    EXPECT_FALSE(CharDataFind(0));
    EXPECT_FALSE(CharDataFind(NOBODY));
    EXPECT_EQ(std::memcmp(&before, a->Data(), sizeof(before)), 0);
    EXPECT_TRUE(HeardWordsAll().empty());
    Frames(2);
    EXPECT_FALSE(a->IsDead());
}

// The stand-in game server's hit, as the program gets it: the figure's health
// maximum, then the blow. Where the player's own character deals or takes it,
// a number of its value in points floats over the hit agent, from its
// source; a hit between two others changes the health alone; a hit on no
// agent, past the agents or of a bad value is dropped with a log line and
// shows nothing.
TEST_F(AvEvents, AHitFloatsItsNumberOverTheHitAgent) {
    MissionCliSetPlayerId(WORLD_PLAYER);
    Fighter(A, 0, 0, WORLD_PLAYER);
    Fighter(B, 100);
    Fighter(3, 200);
    for (AgentId agent : {A, B, (AgentId)3})
        Send(WorldHealthMaximum(agent, WORLD_HIT_HEALTH));
    Frames(1);
    const int32_t NO_NUMBER = 1;  // numbers are losses here
    struct Case {
        AgentId target, source;
        float fraction;
        int32_t number;
        bool logged;
    } cases[] = {
        {B, A, WORLD_HIT_FRACTION, WORLD_HIT_NUMBER, false},
        {A, B, -0.1f, -48, false},
        {B, A, 0, 0, false},
        {B, 3, -0.1f, NO_NUMBER, false},
        {NOBODY, A, -0.1f, NO_NUMBER, false},  // no view: its record waits
        {0, A, -0.1f, NO_NUMBER, true},
        {AGENT_ID_LIMIT, A, -0.1f, NO_NUMBER, true},
        {B, A, 0.25f, NO_NUMBER, true},
        {B, A, NAN, NO_NUMBER, true},
        {B, A, -INFINITY, NO_NUMBER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " by " << c.source << " at " << c.fraction);
        mdltest::CLogLines::Get().Take();
        g_heard.clear();
        Send(WorldHit(c.target, c.source, c.fraction));
        Frames(1);
        std::vector<AvFloatingValue> numbers;
        for (const Heard& h : g_heard)
            if (h.msg == AV_MSG_FLOATING_VALUE)
                numbers.push_back(h.floating);
        EXPECT_EQ(mdltest::CLogLines::Get().Take().empty(), !c.logged);
        if (c.number == NO_NUMBER) {
            EXPECT_TRUE(numbers.empty());
            continue;
        }
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(numbers[0].agent, c.target);
        EXPECT_EQ(numbers[0].source, c.source);
        EXPECT_EQ(numbers[0].amount, c.number);
    }
}

// While the character client holds the visuals back the views hear nothing.
TEST_F(AvEvents, HeldBackVisualsDoNotReachTheViews) {
    AvChar* a = Fighter(A);
    CharCliSetState(CHAR_CLI_STATE_NO_VISUALS);
    Send(CharVisualEvent(1, A, 0));
    Send(CharVisualEvent(37, A, 20));
    EXPECT_FALSE(LastAction(a));
    EXPECT_FALSE(LastEffect(a));
    CharCliSetState(0);
    Send(CharVisualEvent(1, A, 0));
    EXPECT_TRUE(LastAction(a));
}

// The character client's records of the events are the map's: they go
// when its world ends, and the next world starts without them.
TEST_F(AvEvents, TheMapsEndTakesTheEventRecords) {
    Fighter(A);
    Send(CharVisualEvent(24, A, 5));
    Send(CharVisualEvent(36, A, 20));
    CharCliEventRecord record;
    ASSERT_TRUE(CharCliAgentGetEventRecord(A, &record));
    ASSERT_EQ(record.slots[11], 20u);
    AvDestroy();
    EXPECT_FALSE(CharCliAgentGetEventRecord(A, &record));
    EXPECT_EQ(record.slots[11], 0u);
    EXPECT_EQ(CharCliGetEventState().params[1], 0u);
    AvInit();
}

// Ground effects are queued on the anonymous view, whatever the agent.
TEST_F(AvEvents, GroundEffectsGoToTheAnonymousView) {
    AvChar* anonymous = AvCharGetAnonymous();
    ASSERT_TRUE(anonymous);
    const unsigned before = anonymous->CountEffects();
    Send(CharGroundEffect(100.5f, -20, 0, 33, 300, 4, 6));
    // Nothing binds it: applied at once, or left for the frame.
    EXPECT_LE(anonymous->CountEffects(), before + 1);
    Frames(1);
    EXPECT_EQ(anonymous->CountEffects(), 0u);
}

}  // namespace
