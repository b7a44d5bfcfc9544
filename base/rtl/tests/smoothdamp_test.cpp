/*
 * Checks the smoothing step that moves a current value towards a target and carries its velocity
 * from one Update to the next. The argument of Update is the elapsed time, and the tests cover an
 * ordinary step, no time at all and a very long time. The vector forms are held against the
 * single-float form, component by component.
 */
#include "base/rtl/smoothdamp.h"

#include <gtest/gtest.h>

TEST(SmoothDamp, OneTenthSecondTowardsAHundred) {
    SmoothDampFloat f = {1.0f, 0.0f, 100.0f, 0.0f};
    f.Update(0.1f);
    EXPECT_NEAR(f.m_current, 1.7467f, 1e-3f);
    EXPECT_NEAR(f.m_velocity, 32.751f, 1e-3f);
    EXPECT_FLOAT_EQ(f.m_target, 100.0f);
}

TEST(SmoothDamp, StillWhenAtRestOrNoTimePasses) {
    const float times[] = {0.0f, 0.016f, 1.0f, 1000.0f};
    for (float t : times) {
        SmoothDampFloat atRest = {1.0f, 5.0f, 5.0f, 0.0f};
        atRest.Update(t);
        // The comparison is exact: a value at rest on its target may not drift, however long the
        // step.
        EXPECT_EQ(atRest.m_current, 5.0f);
        EXPECT_EQ(atRest.m_velocity, 0.0f);
    }
    SmoothDampFloat moving = {0.5f, 3.0f, 9.0f, -2.5f};
    // With no time elapsed, even a moving value keeps its position and its velocity.
    moving.Update(0.0f);
    EXPECT_EQ(moving.m_current, 3.0f);
    EXPECT_EQ(moving.m_velocity, -2.5f);
}

TEST(SmoothDamp, HugeStepLandsOnTheTarget) {
    SmoothDampFloat f = {1.0f, 0.0f, 100.0f, 0.0f};
    f.Update(1000.0f);
    // One huge step has to settle on the target rather than overshoot or blow up.
    EXPECT_NEAR(f.m_current, 100.0f, 1e-3f);
    EXPECT_NEAR(f.m_velocity, 0.0f, 1e-3f);
}

TEST(SmoothDamp, VectorComponentsMatchTheOneFloatStep) {
    SmoothDampVec2 v2 = {1.0f, {0.0f, 7.0f}, {100.0f, 7.0f}, {0.0f, 0.0f}};
    SmoothDampVec3 v3 = {1.0f, {0.0f, -4.0f, 2.0f}, {100.0f, 6.0f, 2.0f}, {0.0f, 1.5f, 0.0f}};
    SmoothDampFloat x = {1.0f, 0.0f, 100.0f, 0.0f};
    SmoothDampFloat y = {1.0f, -4.0f, 6.0f, 1.5f};
    v2.Update(0.1f);
    const float vz = v3.Update(0.1f);
    x.Update(0.1f);
    y.Update(0.1f);
    // Exact equality holds only if the vector forms do the same arithmetic in the same order as
    // the float form.
    EXPECT_EQ(v2.m_current[0], x.m_current);
    EXPECT_EQ(v2.m_velocity[0], x.m_velocity);
    EXPECT_EQ(v2.m_current[1], 7.0f);  // the other component at rest stays put
    EXPECT_EQ(v3.m_current[0], x.m_current);
    EXPECT_EQ(v3.m_current[1], y.m_current);
    EXPECT_EQ(v3.m_velocity[1], y.m_velocity);
    EXPECT_EQ(v3.m_current[2], 2.0f);
    // The three-component Update returns the velocity of its last component.
    EXPECT_EQ(vz, v3.m_velocity[2]);
}
