// The two worlds: the server's word enters both, the predicted world carries
// agents on along their velocity inside the widened bounds until the next
// word, and states the world cannot hold are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/rtl/prop.h"
#include "engine/agent/agentint.h"

namespace {

AgentState Walker(AgentId id, float x, float y, float vx = 0, float vy = 0) {
    AgentState s = {};
    s.id = id;
    s.point = {x, y, 0, 0};
    s.velocity[0] = vx;
    s.velocity[1] = vy;
    s.direction[0] = 1;
    s.def = QM_AGENTDEF_CHAR;
    s.defObject = 7;
    s.teamToken = 0x61626364;
    return s;
}

// Each test in a context of its own, so that the worlds start empty.
class AgentWorldTest : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
    }
    void TearDown() override { PropContextDestroy(m_context); }
    PropContext* m_context = nullptr;
};

TEST_F(AgentWorldTest, GettersReadWhatTheServerSaid) {
    AgentState s = Walker(5, 100, -200);
    s.point.plane = 3;
    s.point.extra = 9;
    s.direction[0] = 0.6f;
    s.direction[1] = -0.8f;
    ASSERT_TRUE(AgentSync(s));
    EXPECT_TRUE(AgentIsValid(5));
    AgentPoint p = {};
    ASSERT_TRUE(AgentGetPoint(&p, 5));
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, -200);
    EXPECT_EQ(p.plane, 3u);
    EXPECT_EQ(p.extra, 9u);
    float dir[2] = {};
    ASSERT_TRUE(AgentGetDirection(dir, 5));
    EXPECT_EQ(dir[0], 0.6f);
    EXPECT_EQ(dir[1], -0.8f);
    uint32_t kind = 0, object = 0;
    EXPECT_EQ(AgentGetDef(5, &kind, &object), 1u);
    EXPECT_EQ(kind, QM_AGENTDEF_CHAR);
    EXPECT_EQ(object, 7u);
    EXPECT_EQ(AgentGetTeamToken(5), 0x61626364u);

    // An agent that is not there: false, the outputs untouched.
    EXPECT_FALSE(AgentIsValid(6));
    AgentPoint untouched = {1, 2, 3, 4};
    EXPECT_FALSE(AgentGetPoint(&untouched, 6));
    EXPECT_EQ(untouched.x, 1);
    EXPECT_EQ(AgentGetDef(6, &kind, &object), 0u);
    EXPECT_EQ(AgentGetTeamToken(6), AGENT_TEAM_NONE);
    AgentRemove(5);
    EXPECT_FALSE(AgentIsValid(5));
}

// 3 s at (30, -40) per second, and a word from the server half-way that
// replaces what the client predicted.
TEST_F(AgentWorldTest, ThePredictedWorldCarriesAgentsOnUntilTheNextWord) {
    ASSERT_TRUE(AgentSync(Walker(1, 0, 0, 30, -40)));
    AgentAdvanceTime(1000);
    AgentAdvanceTime(500);
    float x = 0, y = 0;
    ASSERT_TRUE(AgentGetPosition(&x, &y, 1));
    EXPECT_FLOAT_EQ(x, 45);
    EXPECT_FLOAT_EQ(y, -60);
    EXPECT_EQ(AgentGetTime(), 1500u);
    ASSERT_TRUE(AgentSync(Walker(1, 50, -50, 0, 10)));
    EXPECT_EQ(AgentGetSyncTime(1), 1500u);
    AgentAdvanceTime(1500);
    ASSERT_TRUE(AgentGetPosition(&x, &y, 1));
    EXPECT_FLOAT_EQ(x, 50);
    EXPECT_FLOAT_EQ(y, -35);
    // Back to what the server said last.
    AgentResyncAll();
    ASSERT_TRUE(AgentGetPosition(&x, &y, 1));
    EXPECT_FLOAT_EQ(y, -50);
}

// The map's rectangle widened by 1024: the prediction stops at its edge, and
// the server may not place an agent beyond it.
TEST_F(AgentWorldTest, BoundsHoldThePredictedWorld) {
    const float rect[4] = {-3072, -3072, 3072, 3072};
    AgentSetWorldBounds(rect);
    ASSERT_TRUE(AgentSync(Walker(1, 4000, 0, 1000, 0)));
    AgentAdvanceTime(2000);
    float x = 0, y = 0;
    ASSERT_TRUE(AgentGetPosition(&x, &y, 1));
    EXPECT_EQ(x, 4096);
    EXPECT_TRUE(AgentSync(Walker(2, -4096, 4096)));
    EXPECT_FALSE(AgentSync(Walker(3, -4097, 0)));
    EXPECT_FALSE(AgentIsValid(3));
}

// The client's guess for an agent it asked to move: it heads for the target
// at the speed, stops on it, and gives way to the server's next word.
TEST_F(AgentWorldTest, APredictedMoveStopsOnItsTarget) {
    float rect[4] = {};
    EXPECT_FALSE(AgentGetMapRect(rect));
    const float map[4] = {-3072, -2048, 3072, 2048};
    AgentSetWorldBounds(map);
    ASSERT_TRUE(AgentGetMapRect(rect));
    EXPECT_EQ(rect[0], -3072);
    EXPECT_EQ(rect[3], 2048);

    ASSERT_TRUE(AgentSync(Walker(1, 0, 0)));
    ASSERT_TRUE(AgentPredictMove(1, {300, 400, 2, 0}, 250));
    float v[2] = {}, dir[2] = {};
    ASSERT_TRUE(AgentGetVelocity(v, 1));
    EXPECT_FLOAT_EQ(v[0], 150);
    EXPECT_FLOAT_EQ(v[1], 200);
    ASSERT_TRUE(AgentGetDirection(dir, 1));
    EXPECT_FLOAT_EQ(dir[0], 0.6f);
    AgentAdvanceTime(1000);
    AgentPoint p = {};
    ASSERT_TRUE(AgentGetPoint(&p, 1));
    EXPECT_FLOAT_EQ(p.x, 150);
    EXPECT_FLOAT_EQ(p.y, 200);
    AgentAdvanceTime(1500);
    ASSERT_TRUE(AgentGetPoint(&p, 1));
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 400);
    EXPECT_EQ(p.plane, 2u);
    ASSERT_TRUE(AgentGetVelocity(v, 1));
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);

    // Speed 0 stops; the server's word replaces the guess.
    ASSERT_TRUE(AgentPredictMove(1, {0, 0, 0, 0}, 100));
    ASSERT_TRUE(AgentPredictMove(1, {0, 0, 0, 0}, 0));
    AgentAdvanceTime(1000);
    ASSERT_TRUE(AgentGetPoint(&p, 1));
    EXPECT_EQ(p.x, 300);
    ASSERT_TRUE(AgentPredictMove(1, {0, 0, 0, 0}, 100));
    ASSERT_TRUE(AgentSync(Walker(1, 10, 10)));
    AgentAdvanceTime(1000);
    ASSERT_TRUE(AgentGetPoint(&p, 1));
    EXPECT_EQ(p.x, 10);

    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(AgentPredictMove(2, {0, 0, 0, 0}, 100));
    EXPECT_FALSE(AgentPredictMove(1, {nan, 0, 0, 0}, 100));
    EXPECT_FALSE(AgentPredictMove(1, {0, inf, 0, 0}, 100));
    EXPECT_FALSE(AgentPredictMove(1, {0, 0, 0, 0}, -1));
    EXPECT_FALSE(AgentPredictMove(1, {0, 0, 0, 0}, nan));
}

TEST_F(AgentWorldTest, DestroyAllKeepsTheKeptAgents) {
    AgentState kept = Walker(2, 0, 0);
    kept.flags = AGENT_FLAG_KEPT;
    ASSERT_TRUE(AgentSync(Walker(1, 0, 0)));
    ASSERT_TRUE(AgentSync(kept));
    ASSERT_TRUE(AgentSync(Walker(3, 0, 0)));
    EXPECT_EQ(AgentGetCount(), 3u);
    AgentDestroyAll(1);
    EXPECT_FALSE(AgentIsValid(1));
    EXPECT_TRUE(AgentIsValid(2));
    EXPECT_FALSE(AgentIsValid(3));
    EXPECT_EQ(AgentGetCount(), 1u);
}

// What a hostile server may send: each refused, nothing entering the world.
TEST_F(AgentWorldTest, StatesTheWorldCannotHoldAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(AgentState*);
    };
    const Case cases[] = {
        {"id 0", [](AgentState* s) { s->id = 0; }},
        {"id at the limit", [](AgentState* s) { s->id = AGENT_ID_LIMIT; }},
        {"id 0xFFFFFFFF", [](AgentState* s) { s->id = 0xFFFFFFFF; }},
        {"def kind", [](AgentState* s) { s->def = QM_AGENTDEFS; }},
        {"x infinite", [](AgentState* s) { s->point.x = std::numeric_limits<float>::infinity(); }},
        {"y not a number", [](AgentState* s) { s->point.y = std::nanf(""); }},
        {"far away", [](AgentState* s) { s->point.x = 2.0e6f; }},
        {"velocity not a number", [](AgentState* s) { s->velocity[1] = std::nanf(""); }},
        {"velocity too fast", [](AgentState* s) { s->velocity[0] = 1.0e9f; }},
        {"direction infinite", [](AgentState* s) { s->direction[0] = -std::numeric_limits<float>::infinity(); }},
        {"direction long", [](AgentState* s) { s->direction[1] = 3; }},
    };
    for (const Case& c : cases) {
        AgentState s = Walker(9, 10, 10);
        c.spoil(&s);
        EXPECT_FALSE(AgentSync(s)) << c.what;
        EXPECT_FALSE(AgentIsValid(s.id)) << c.what;
    }
    EXPECT_TRUE(AgentSync(Walker(AGENT_ID_LIMIT - 1, 0, 0)));
}

}  // namespace
