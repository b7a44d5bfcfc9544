// Projectiles over the generated terrain (a slope rising to the east with a
// round hill): the refusals, the arc's known answer over level ground, arcs
// that clear the hill's profile, short flights that ignore it, the impact's
// lateness, the orientation along the flight; streaks behind a model's trail
// points: their segment rate, curve, fading and end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/map/map.h"
#include "qm/agentview/avproj.h"
#include "qm/agentview/avstreak.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

const float INF = std::numeric_limits<float>::infinity();
const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
const float TILE = 96;
// The generator's ground: a slope of 8 a tile rising east, the hill 400
// higher within 8 tiles of vertex (40, 20); vertices from x = -3072, rows
// from y = 3072 down. Levels read from the drawn ground.
float GroundZ(unsigned column) {
    const float at[2] = {-3072 + 96 * (float)column, 0};
    TArray<TrnLinePoint> points;
    MapQueryTerrainLine(at, at, &points);
    return points.Count() ? points[0].z : 0;
}
float ColumnX(unsigned column) {
    return -3072 + TILE * (float)column;
}
const float HILL_Y = 3072 - TILE * 20, HILL_X = -3072 + TILE * 40;

class AvProj : public AvTest {
protected:
    void SetUp() override {
        AvTest::SetUp();
        m_missile = Models().Path("missile.mdl");
        MakeTerrainResident();
    }
    AvProjectile* Launch(Coord3f from, Coord3f to, float seconds, uint32_t flags = 0) {
        return AvProjLaunch(m_missile.c_str(), from, to, seconds, flags);
    }
    std::wstring m_missile;
};

TEST_F(AvProj, RefusesWhatCannotFly) {
    const Coord3f at = {ColumnX(10), 0, GroundZ(10) - 1};
    struct Case {
        const char* what;
        Coord3f to;
        float seconds;
    } cases[] = {
        {"less than 12 units away", at + Coord3f{11.9f, 0, 0}, 1},
        {"more than 5000 away", at + Coord3f{3000, 4001, 0}, 1},
        {"no flight time", at + Coord3f{0, 500, 0}, 0},
        {"a negative flight time", at + Coord3f{0, 500, 0}, -1},
        {"a flight time that is not a number", at + Coord3f{0, 500, 0}, NOT_A_NUMBER},
        {"an infinite flight time", at + Coord3f{0, 500, 0}, INF},
        {"an infinite target", {INF, 0, 0}, 1},
        {"a target that is not a number", {at.x, NOT_A_NUMBER, 0}, 1},
        {"straight up too fast", at + Coord3f{0, 13, -100000}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Launch(at, c.to, c.seconds), nullptr) << c.what;
    EXPECT_EQ(AvProjCount(), 0u);
    EXPECT_NE(Launch(at, at + Coord3f{0, 12, 0}, 1), nullptr);
}

// Along y the ground is level: the arc keeps its term of 720 and rises
// 720 t (T - t) over the straight line, landing at the target at T.
TEST_F(AvProj, LevelGroundKnownArc) {
    const float z = GroundZ(10) - 1;
    const Coord3f from = {ColumnX(10), -1000, z}, to = {ColumnX(10), 1000, z};
    AvProjectile* p = Launch(from, to, 1);
    ASSERT_TRUE(p);
    AvProjFlight f;
    ASSERT_TRUE(AvProjGetFlight(p, &f));
    EXPECT_EQ(f.arc, 720);
    EXPECT_FLOAT_EQ(f.verticalSpeed, -720);
    EXPECT_NEAR(f.vx, 0, 1e-3f);
    EXPECT_NEAR(f.vy, 2000, 0.5f);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        const Coord3f at = AvProjPosition(f, t);
        EXPECT_NEAR(at.z, z - 720 * t * (1 - t), 0.05f) << t;
        EXPECT_NEAR(at.y, -1000 + 2000 * t, 1) << t;
    }
    const Coord3f end = AvProjPosition(f, 1);
    EXPECT_NEAR(end.y, to.y, 1);
    EXPECT_NEAR(end.z, to.z, 0.05f);
}

// Across the hill the arc is raised until it passes through the profile's
// highest point: nowhere below the ground's profile, through it where it
// touches, landing on the higher of target and ground. A flight too fast
// for the hill's cliff keeps the largest term, 7200, and cuts it.
TEST_F(AvProj, ArcsClearTheHill) {
    const Coord3f from = {HILL_X - 1000, HILL_Y, GroundZ(40 - 10) - 1};
    const Coord3f to = {HILL_X + 1000, HILL_Y, GroundZ(50) - 1};
    AvProjectile* fast = Launch(from, to, 0.6f);
    ASSERT_TRUE(fast);
    AvProjFlight capped;
    ASSERT_TRUE(AvProjGetFlight(fast, &capped));
    EXPECT_EQ(capped.arc, 7200);
    for (float seconds : {1.0f, 2.0f}) {
        AvProjectile* p = Launch(from, to, seconds);
        ASSERT_TRUE(p) << seconds;
        AvProjFlight f;
        ASSERT_TRUE(AvProjGetFlight(p, &f));
        EXPECT_GE(f.arc, 720) << seconds;
        if (seconds == 1.0f) {
            EXPECT_GT(f.arc, 720);  // raised over the hill
        }
        TArray<TrnLinePoint> profile;
        const float a[2] = {from.x, from.y}, b[2] = {to.x, to.y};
        ASSERT_TRUE(MapQueryTerrainLine(a, b, &profile));
        float closest = INF;
        for (unsigned i = 1; i + 1 < profile.Count(); ++i) {
            const float t = (profile[i].x - from.x) / (to.x - from.x) * seconds;
            const float above = profile[i].z - AvProjPosition(f, t).z;  // z grows downward
            EXPECT_GE(above, -0.5f) << seconds << " at x " << profile[i].x;
            closest = std::fmin(closest, above);
        }
        if (f.arc > 720) {
            EXPECT_NEAR(closest, 0, 0.5f) << seconds;  // through the point it was raised for
        }
        EXPECT_NEAR(AvProjPosition(f, seconds).z, std::fmin(profile[profile.Count() - 1].z, to.z), 0.05f)
            << seconds;
    }
}

TEST_F(AvProj, ShortFlightsIgnoreTheGroundBetween) {
    const Coord3f from = {HILL_X - 1000, HILL_Y, GroundZ(30) - 1};
    const Coord3f to = {HILL_X + 1000, HILL_Y, GroundZ(50) - 1};
    AvProjectile* p = Launch(from, to, 0.25f);
    ASSERT_TRUE(p);
    AvProjFlight f;
    ASSERT_TRUE(AvProjGetFlight(p, &f));
    EXPECT_EQ(f.arc, 720);
}

TEST_F(AvProj, FliesAndIsRemovedAfterItsTime) {
    const Coord3f from = {ColumnX(10), -500, GroundZ(10) - 1}, to = {ColumnX(10), 500, GroundZ(10) - 1};
    ASSERT_TRUE(Launch(from, to, 0.5f));
    ASSERT_TRUE(Launch(from, to, 0.5f, AV_PROJ_BACKWARDS));
    TArray<HGrModel> models;
    unsigned before = 0, added = 0;
    AvUpdateVisuals(0.2f, &models, &before, &added);
    EXPECT_EQ(models.Count(), 2u);  // the missiles' models, each with the caller's reference
    for (HGrModel m : models)
        HandleClose(HandleToRec(m));
    models.Trunc(0);
    EXPECT_EQ(AvProjCount(), 2u);
    AvUpdateVisuals(0.31f, &models, &before, &added);
    EXPECT_EQ(AvProjCount(), 0u);
    EXPECT_EQ(models.Count(), 0u);
    // The freed records fly again.
    EXPECT_TRUE(Launch(from, to, 0.5f));
    EXPECT_EQ(AvProjCount(), 1u);
}

// The model's axes: for level flight its own direction and up; for a rising
// one the transposed frame of the flight; for a vertical one finite axes about -x.
TEST_F(AvProj, OrientationAlongTheFlight) {
    Coord3f forward, up;
    AvProjOrientation({1, 0, 0}, &forward, &up);
    EXPECT_NEAR(forward.x, 1, 0.01f);
    EXPECT_NEAR(up.z, -1, 0.01f);
    AvProjOrientation({0, 1, 0}, &forward, &up);
    EXPECT_NEAR(forward.y, 1, 0.01f);
    EXPECT_NEAR(up.z, -1, 0.01f);
    // Level flight stands exactly upright; rising and falling flights keep
    // axes of unit length at right angles (a fast reciprocal square root
    // left level flight's up at -0.9961).
    AvProjOrientation({1, 0, 0}, &forward, &up);
    EXPECT_EQ(forward.x, 1);
    EXPECT_EQ(up.z, -1);
    for (const Coord3f v : {Coord3f{3, 4, 0}, Coord3f{1, 2, -3}, Coord3f{-5, 1, 7}, Coord3f{0.001f, 0, 1}}) {
        const float length = std::sqrt(Dot(v, v));
        AvProjOrientation(v * (1 / length), &forward, &up);
        EXPECT_NEAR(Dot(forward, forward), 1, 1e-6f);
        EXPECT_NEAR(Dot(up, up), 1, 1e-6f);
        EXPECT_NEAR(Dot(forward, up), 0, 1e-6f);
    }
    for (Coord3f vertical : {Coord3f{0, 0, -1}, Coord3f{0, 0, 1}}) {
        AvProjOrientation(vertical, &forward, &up);
        for (float v : {forward.x, forward.y, forward.z, up.x, up.y, up.z})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(Dot(forward, forward), 1, 0.02f);
        EXPECT_NEAR(Dot(up, up), 1, 0.02f);
        EXPECT_NEAR(Dot(forward, up), 0, 0.02f);
    }
}

// ---------------------------------------------------------------------------
// Streaks.

class AvStreak : public AvTest {
protected:
    HModel Source() {
        HModel model = Model("missile.mdl");
        ModelAnimate(model, 0, nullptr, 0);  // the trail points take their places
        return model;
    }
    static AvStreakState State(HStreak s) {
        AvStreakState state = {};
        EXPECT_TRUE(AvStreakGetState(s, &state));
        return state;
    }
    bool Update(float seconds) {
        TArray<HGrModel> models;
        const bool any = AvStreakUpdateAll(seconds, &models);
        EXPECT_EQ(any, models.Count() != 0);
        return any;
    }
};

TEST_F(AvStreak, RefusedWithoutWhatItNeeds) {
    HModel source = Source();
    EXPECT_FALSE(AvStreakCreate(3, nullptr, 0.5f, 0));
    EXPECT_FALSE(AvStreakCreate(3, source, 0, 0));
    EXPECT_FALSE(AvStreakCreate(3, source, -1, 0));
    EXPECT_FALSE(AvStreakCreate(3, source, NOT_A_NUMBER, 0));
    EXPECT_FALSE(AvStreakCreate(0, source, 0.5f, 0));   // class none
    EXPECT_FALSE(AvStreakCreate(12, source, 0.5f, 0));  // no such class
    EXPECT_FALSE(AvStreakCreate(3, Model("agent.mdl"), 0.5f, 0));  // no trail points
    EXPECT_FALSE(AvStreakCreate(3, source, 0.5f, AV_STREAK_NO_HANDLE));  // kept by the list alone
    EXPECT_EQ(AvStreakCount(), 1u);
}

// Class 3 (128 segments, fade 0.3 s, alpha 128) for 0.5 s: 256 segments a
// second, then the newest fades from 128 to 0 in 0.3 s and the streak goes.
TEST_F(AvStreak, EmitsForItsDurationThenFades) {
    HStreak s = AvStreakCreate(3, Source(), 0.5f, 0);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(State(s).createRate, 256);
    EXPECT_FLOAT_EQ(State(s).fadeRate, 128 / 0.3f);
    EXPECT_TRUE(Update(0.125f));
    EXPECT_EQ(State(s).created, 32u);
    for (int i = 0; i < 3; ++i)
        Update(0.125f);
    EXPECT_EQ(State(s).created, 128u);
    // The first segments have faded and their slots serve again.
    EXPECT_LT(State(s).slots, 128u);
    Update(0.1f);
    EXPECT_EQ(State(s).created, 128u);
    Update(0.1f);
    EXPECT_EQ(AvStreakCount(), 1u);
    EXPECT_FALSE(Update(0.11f));  // 0.31 s of fading: all alpha gone
    EXPECT_EQ(AvStreakCount(), 0u);
    AvStreakState kept;
    EXPECT_TRUE(AvStreakGetState(s, &kept));  // the handle keeps it
    HandleClose(HandleToRec(s));
}

// Two segments due in one frame: the first ends on the curve at f = 1/2
// from the current samples toward the new ones, the second on the new ones.
TEST_F(AvStreak, SegmentsOfAFrameFollowTheCurve) {
    HModel source = Source();
    HStreak s = AvStreakCreate(3, source, 0.5f, 0);
    ASSERT_TRUE(s);
    Update(1 / 256.f);  // one segment between the same samples
    ModelSetPositionMatrix(source, {100, 0, 0});
    ModelAnimate(source, 0, nullptr, 0);
    Update(2 / 256.f);
    EXPECT_EQ(State(s).created, 3u);
    TArray<AvStreakVertex> v;
    AvStreakGetVertices(s, &v);
    ASSERT_EQ(v.Count(), 18u);
    // Segment 1: vertex 2 (new A) at the curve's middle: P0 = P1 = the old
    // sample, P2 = the new: w2 at t = 1/2 is h + 1/4 with h = 5/32.
    const float w2 = 0.75f * 0.25f - 0.25f * 0.125f + 0.25f;
    EXPECT_NEAR(v[6 + 2].x, 100 * w2, 0.01f);
    EXPECT_NEAR(v[12 + 2].x, 100, 0.01f);
    EXPECT_NEAR(v[12 + 5].x, 100, 0.01f);
    // Each new edge starts where the last ended; u steps 0.1 a segment; v 1 on A.
    EXPECT_EQ(v[12 + 1].x, v[6 + 4].x);
    EXPECT_FLOAT_EQ(v[6 + 0].u, 0.1f);
    EXPECT_FLOAT_EQ(v[12 + 2].u, 0.3f);
    EXPECT_EQ(v[12 + 2].v, 1);
    EXPECT_EQ(v[12 + 5].v, 0);
    for (unsigned slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(v[6 * slot].diffuse, v[6 * slot + 3].diffuse);
        EXPECT_EQ(v[6 * slot + 2].diffuse, v[6 * slot + 4].diffuse);
        EXPECT_EQ(v[6 * slot].diffuse & 0xFFFFFF, 0u);  // only the alpha is written
    }
    HandleClose(HandleToRec(s));
}

// A frame whose fade is below half a unit lowers no alpha; the rise of new
// edges toward the streak's alpha after the last has faded a little.
TEST_F(AvStreak, SmallFadesAndRisingAlpha) {
    HStreak s = AvStreakCreate(3, Source(), 0.5f, 0);
    ASSERT_TRUE(s);
    Update(1 / 256.f);
    TArray<AvStreakVertex> v;
    AvStreakGetVertices(s, &v);
    const uint32_t alpha = v[5].diffuse >> 24;
    EXPECT_EQ(alpha, 128u);
    Update(0.001f);  // 0.43 alpha units
    AvStreakGetVertices(s, &v);
    EXPECT_EQ(v[5].diffuse >> 24, 128u);
    Update(0.01f);  // 4.3 units of fade, and two segments from 124 back up
    AvStreakGetVertices(s, &v);
    EXPECT_EQ(v[5].diffuse >> 24, 124u);
    EXPECT_EQ(v[6 + 1].diffuse >> 24, 124u);  // the old edge as it is now
    EXPECT_EQ(v[6 + 2].diffuse >> 24, 126u);  // half way back to 128
    EXPECT_EQ(v[12 + 2].diffuse >> 24, 128u);
    HandleClose(HandleToRec(s));
}

// Durations follow the servers' attack speeds and flight times: a minute or
// more is cut to just under it.
TEST_F(AvStreak, LongDurationsAreCut) {
    HStreak s = AvStreakCreate(3, Source(), 1e9f, 0);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(State(s).createRate, 128 / AV_STREAK_DURATION_MAX);
    HandleClose(HandleToRec(s));
}

}  // namespace
