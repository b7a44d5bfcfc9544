// The floaters: texts that rise from an agent and end themselves. They take
// no part in the avoidance pass; each is pushed sideways once, when made,
// until it overlaps no other live floater.
#pragma once

#include "qm/ui/game/agenttext/atint.h"

class CAtFloat : public CAtBase {
public:
    explicit CAtFloat(FrameId frame) : CAtBase(frame) {}
    ~CAtFloat() override { m_floatLink.Unlink(); }
    // Advances by the frame's time; false when the floater is over.
    virtual bool Update(float) { return false; }
    // Joins the live floaters.
    void Start();

    TLink m_floatLink;
};

// Pushes the floater sideways until it overlaps no live floater; the
// direction flips with every call.
void AtFloatPush(CAtFloat* floater, float gap);
CAtFloat* AtFloaterHead();
