// Values that follow a target with a critically damped spring: no overshoot in
// the continuous limit, and the target may move at any time without a jump.
// Plain values: the owner writes every field (smooth time must not be 0).
#pragma once

struct SmoothDampFloat {
    float m_smoothTime;
    float m_current;
    float m_target;
    float m_velocity;

    void Update(float seconds);
};

struct SmoothDampVec2 {
    float m_smoothTime;
    float m_current[2];
    float m_target[2];
    float m_velocity[2];

    void Update(float seconds);
};

struct SmoothDampVec3 {
    float m_smoothTime;
    float m_current[3];
    float m_target[3];
    float m_velocity[3];

    // The new z velocity, which callers may ignore.
    float Update(float seconds);
};
