/*
 * Moves values towards their targets by one time step. MakeStep turns smooth time and elapsed
 * seconds into factors that Advance applies to each component, so a vector's components share one
 * step and differ only in their own state.
 */
#include "base/rtl/smoothdamp.h"

namespace {

// Every intermediate is rounded to float: all followers must agree to the bit.
struct DampStep {
    float omega;
    float decay;
};

DampStep MakeStep(float smoothTime, float seconds) {
    DampStep step;
    step.omega = 2.0f / smoothTime;
    const float x = step.omega * seconds;
    // The divisor is 1 + x + x^2/2 + x^3/6, the start of the series for e^x, so decay approximates
    // e^-x: x = 1 gives 0.375 against 0.368.
    step.decay = (float)(1.0 / ((((double)x * 0.16666667f + 0.5) * x + 1.0) * x + 1.0));
    return step;
}

void Advance(const DampStep& step, float seconds, float target, float* current, float* velocity) {
    // Both terms must be taken before current and velocity are overwritten. With seconds 0, temp
    // is 0 and decay 1, so velocity is unchanged.
    const float diff = *current - target;
    const float temp = (*velocity + step.omega * diff) * seconds;
    *current = target + (diff + temp) * step.decay;
    *velocity = (*velocity - step.omega * temp) * step.decay;
}

}  // namespace

void SmoothDampFloat::Update(float seconds) {
    Advance(MakeStep(m_smoothTime, seconds), seconds, m_target, &m_current, &m_velocity);
}

void SmoothDampVec2::Update(float seconds) {
    const DampStep step = MakeStep(m_smoothTime, seconds);
    for (int i = 0; i < 2; ++i)
        Advance(step, seconds, m_target[i], &m_current[i], &m_velocity[i]);
}

float SmoothDampVec3::Update(float seconds) {
    const DampStep step = MakeStep(m_smoothTime, seconds);
    for (int i = 0; i < 3; ++i)
        Advance(step, seconds, m_target[i], &m_current[i], &m_velocity[i]);
    return m_velocity[2];
}
