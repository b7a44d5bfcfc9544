// Streaks: the drop curve, segment drops and ageing, the ring's bounds and
// the strip written for the back-end.
#include "engine/gr/grstreak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const Coord3f STILL = {0, 0, 0};

struct Streak {
    HGrStreak handle = GrStreakCreate(0);
    CGrStreak* ptr = IGrStreakFromHandle(handle);
    ~Streak() { GrStreakClose(handle); }

    void Update(float t, float x) { GrStreakUpdateEmitter(handle, 0, t, {x, 0, 0}, STILL, {x, 1, 0}, STILL); }
};

TEST(GrStreak, CurvePassesThroughTheLastTwoPoints) {
    const Coord3f p0 = {0, 0, 0}, p1 = {1, 2, 0}, p2 = {3, 2, 1};
    const Coord3f at0 = StreakCurve(0, p0, p1, p2), at1 = StreakCurve(1, p0, p1, p2);
    EXPECT_FLOAT_EQ(at0.x, 1);
    EXPECT_FLOAT_EQ(at0.y, 2);
    EXPECT_FLOAT_EQ(at1.x, 3);
    EXPECT_FLOAT_EQ(at1.z, 1);
}

TEST(GrStreak, DropsSegmentsAndWritesAStrip) {
    Streak streak;
    EXPECT_EQ(GrStreakAddEmitter(streak.handle, 1, 0.25f, 1, 0), 0);
    EXPECT_EQ(GrStreakAddEmitter(streak.handle, 0, 0.25f, 1, 0), -1);
    streak.Update(0, 0);
    EXPECT_EQ(streak.ptr->GetVertexCount(), 2u);
    EXPECT_EQ(streak.ptr->GetIndexCount(), 0u);
    // One drop period later: the first head, one dropped segment, a new head.
    streak.Update(0.25f, 1);
    ASSERT_EQ(streak.ptr->m_emitters[0]->liveCount, 3u);
    std::vector<StreakVertex> vertices(streak.ptr->GetVertexCount());
    std::vector<uint16_t> indices(streak.ptr->GetIndexCount());
    uint32_t preTransformed = 9;
    streak.ptr->OutputVertices((unsigned)vertices.size(), vertices.data(), StreakVertex::Fvf,
                               (unsigned)indices.size(), indices.data(), nullptr, nullptr, &preTransformed, 0);
    EXPECT_EQ(preTransformed, 0u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3}));
    // Oldest first: the first head aged by a quarter, then the drop and the head at x = 1.
    EXPECT_FLOAT_EQ(vertices[0].position.x, 0);
    EXPECT_EQ(vertices[0].diffuse, 0xBFFFFFFFu);  // floor(0.75 * 255) = 191
    EXPECT_FLOAT_EQ(vertices[2].position.x, 1);
    EXPECT_FLOAT_EQ(vertices[5].position.y, 1);
    EXPECT_FLOAT_EQ(vertices[4].u, 1);
    EXPECT_FLOAT_EQ(vertices[0].u, 0.75f);
}

TEST(GrStreak, LongPauseDropsOnlyWhatCanStillLive) {
    Streak streak;
    GrStreakAddEmitter(streak.handle, 1, 0.25f, 1, STREAK_FLAG_BY_DISTANCE);
    streak.Update(0, 0);
    // A jump of 10^9 units: the catch-up count is far past the rounding's range.
    streak.Update(0, 1e9f);
    const StreakEmitter* emitter = streak.ptr->m_emitters[0];
    EXPECT_LE(emitter->liveCount, emitter->capacity);
    EXPECT_LT(emitter->accumulator, 0.25f);
    EXPECT_EQ(streak.ptr->m_totalSegments, emitter->liveCount);
}

// The ring is sized from lifetime / period; ratios past the rounding's range
// (about 4.2 million), infinite ones included, hold the catch-up's limit.
TEST(GrStreak, RingCapacityFollowsTheRatioUpToTheCatchUpLimit) {
    const struct {
        float lifetime, period;
        unsigned capacity;
    } CASES[] = {
        {1, 0.25f, 7},
        {1, 0.3f, 7},
        {4194303, 1, 4194306},
        {4194304, 1, 4194306},
        {4.2e6f, 0.5f, 4194306},
        {1e30f, 1e-30f, 4194306},
        {INFINITY, 1, 4194306},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.lifetime);
        Streak streak;
        ASSERT_EQ(GrStreakAddEmitter(streak.handle, c.lifetime, c.period, 1, 0), 0);
        EXPECT_EQ(streak.ptr->m_emitters[0]->capacity, c.capacity);
    }
    // Such an emitter drops and ages like any other.
    Streak streak;
    GrStreakAddEmitter(streak.handle, 4194304, 1, 1, 0);
    streak.Update(0, 0);
    streak.Update(1, 1);
    EXPECT_EQ(streak.ptr->m_emitters[0]->liveCount, 3u);
}

TEST(GrStreak, RingNeverOverflows) {
    Streak streak;
    GrStreakAddEmitter(streak.handle, 1, 0.25f, 1, 0);
    streak.Update(0, 0);
    for (int i = 0; i < 40; ++i) {
        streak.Update(0.3f, (float)i);
        EXPECT_LE(streak.ptr->m_emitters[0]->liveCount, streak.ptr->m_emitters[0]->capacity);
    }
}

}  // namespace
