// The targeting commands' cycle: candidates scored by their angle off the
// focus character's facing, their distance and the filter's weight, walked
// nearest first, forward, backward or across the screen.
#include <cmath>
#include <numbers>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/list.h"
#include "engine/gr/grxform.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avselectint.h"
#include "qm/agentview/avview.h"

namespace {

const float TAU = 2 * std::numbers::pi_v<float>;
const float PI = std::numbers::pi_v<float>;
// Ten divided by pi, so a view straight behind the focus costs 10, as much as 10 units of
// distance.
const float ANGLE_WEIGHT = 3.1830988f;
// A filter weight of 1 counts like 750 units of distance, so the weight usually outranks the
// angle.
const float FILTER_WEIGHT = 750;

// The views are linked through their own m_selectLink, so being linked means being in this cycle.
// Between commands current is null or a member; the origin fields are taken anew by each command
// that finds a focus view.
struct Cycle {
    LIST_DECLARE(AgentView, m_selectLink) members;
    AgentView* current = nullptr;
    uint32_t filter = 0;
    float x = 0, y = 0, angle = 0;
};
Cycle s_cycle;

// fmod keeps the sign of its argument, hence the correction: minus a quarter turn becomes three
// quarters.
float Wrap2Pi(float angle) {
    angle = std::fmod(angle, TAU);
    return angle < 0 ? angle + TAU : angle;
}

// The origin from the focus view; false without one.
bool TakeOrigin() {
    const AgentView* focus = ManagerFindAgent(ManagerGetFocusAgent());
    if (!focus)
        return false;
    s_cycle.x = focus->m_position.x;
    s_cycle.y = focus->m_position.y;
    s_cycle.angle = Wrap2Pi(std::atan2(focus->m_dir[1], focus->m_dir[0]));
    return true;
}

// The view's score when it is a candidate.
bool Score(AgentView* view, float* score) {
    float weight = 0;
    if (!view->TestFilter(s_cycle.filter, &weight))
        return false;
    *score = SelectCycleScore(s_cycle.angle, view->m_position.x - s_cycle.x, view->m_position.y - s_cycle.y, weight);
    // The score is written even when it is over the limit, but stays untouched when the filter
    // refuses the view.
    return *score <= SELECT_CYCLE_LIMIT;
}

// Judges against the stored origin and filter, so both must be set before any walk.
bool IsCandidate(AgentView* view) {
    float score;
    return Score(view, &score);
}

void SetFilter(uint32_t filter) {
    // Members gathered under one filter mean nothing under another, so a change starts an empty
    // cycle.
    if (filter != s_cycle.filter)
        SelectCycleReset();
    s_cycle.filter = filter;
}

// The candidate outside the cycle with the lowest score (ties: the later in
// agent-id order), or with the highest (ties: the earlier).
AgentView* BestOutside(bool lowest) {
    TArray<AgentId> agents;
    ManagerCollect(s_cycle.filter, &agents);
    AgentView* best = nullptr;
    float bestScore = 0;
    for (AgentId agent : agents) {
        AgentView* view = ManagerFindAgent(agent);
        float score;
        if (view->m_selectLink.IsLinked() || !Score(view, &score))
            continue;
        // With scores 120, 80, 80 in id order, the lowest search returns the third view; with 80,
        // 120, 120 the highest search returns the second.
        if (!best || (lowest ? score <= bestScore : score > bestScore)) {
            best = view;
            bestScore = score;
        }
    }
    return best;
}

// Walks the cycle from the current view (from its end when there is none),
// dropping members that are no candidates any more.
AgentView* Walk(bool forward) {
    auto& members = s_cycle.members;
    AgentView* view = s_cycle.current ? (forward ? members.Next(s_cycle.current) : members.Prev(s_cycle.current))
                                      : (forward ? members.Head() : members.Tail());
    while (view) {
        // The neighbour is read before the view may be unlinked, since the links are gone
        // afterwards.
        AgentView* next = forward ? members.Next(view) : members.Prev(view);
        if (IsCandidate(view))
            return view;
        view->m_selectLink.Unlink();
        view = next;
    }
    return nullptr;
}

// Tries the existing members, then recruits an outsider, then wraps. Forward grows the tail with
// the lowest score, backward the head with the highest. With members A B, current B and outsiders
// C at 90 and D at 200, repeated forward steps give C, D, then A, leaving the order B C D A.
AgentView* Step(bool forward) {
    if (AgentView* view = Walk(forward))
        return view;
    if (AgentView* view = BestOutside(forward)) {
        s_cycle.members.Link(view, forward ? LIST_LINK_BEFORE : LIST_LINK_AFTER);
        return view;
    }
    // Around again: the first (last) member still a candidate moves to the other end.
    auto& members = s_cycle.members;
    for (AgentView* view = forward ? members.Head() : members.Tail(); view;) {
        AgentView* next = forward ? members.Next(view) : members.Prev(view);
        if (IsCandidate(view)) {
            // Moving the view to the end keeps the rest of the cycle in order for the next step. A
            // sole candidate simply returns itself.
            members.Link(view, forward ? LIST_LINK_BEFORE : LIST_LINK_AFTER);
            return view;
        }
        view->m_selectLink.Unlink();
        view = next;
    }
    return nullptr;
}

bool ScreenPoint(const AgentView* view, float* x, float* y) {
    Coord3f p = view->m_position;
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &p);
    GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &p);
    // A point at or behind the eye has no place on the screen, and the test also keeps the
    // division below from a zero divisor.
    if (p.z <= 0) {
        *x = *y = 0;
        return false;
    }
    *x = p.x / p.z;
    *y = p.y / p.z;
    return true;
}

// Picks the closest view on the wanted side of the current one, or wraps to the farthest on the
// other side. Going right from 0.2, views at 0.5 and -0.7 have gaps 0.3 and -0.9, so 0.5 wins;
// with only -0.7 and -0.1, -0.7 wins.
AgentView* Across(float direction) {
    // Without a current view, or with one behind the eye, the search starts from the middle of the
    // screen.
    float current = 0, unused = 0;
    if (s_cycle.current)
        ScreenPoint(s_cycle.current, &current, &unused);
    TArray<AgentId> agents;
    ManagerCollect(s_cycle.filter, &agents);
    AgentView *ahead = nullptr, *behind = nullptr;
    float aheadGap = 0, behindGap = 0;
    for (AgentId agent : agents) {
        AgentView* view = ManagerFindAgent(agent);
        float x = 0, y = 0;
        if (view == s_cycle.current || !IsCandidate(view) || !ScreenPoint(view, &x, &y))
            continue;
        // Only views inside the visible square from -1 to 1 take part.
        if (x < -1 || x > 1 || y < -1 || y > 1)
            continue;
        const float gap = direction * (x - current);
        if (gap > 0) {
            if (!ahead || gap < aheadGap) {
                ahead = view;
                aheadGap = gap;
            }
        } else if (!behind || -gap > behindGap) {
            behind = view;
            behindGap = -gap;
        }
    }
    AgentView* result = ahead ? ahead : behind ? behind : s_cycle.current;
    // The choice joins the cycle, so a later next or previous command continues from it. With no
    // other view on the screen the current one stays.
    if (result)
        s_cycle.members.Link(result);
    return result;
}

enum Command { NEAREST, NEXT, PREVIOUS, SCREEN_RIGHT, SCREEN_LEFT };

AgentId Run(Command command, uint32_t filter) {
    SetFilter(filter);
    if (!TakeOrigin()) {
        // Without a focus view the members are kept, but the next walk starts from an end of the
        // cycle.
        s_cycle.current = nullptr;
        return 0;
    }
    AgentView* result = nullptr;
    switch (command) {
        case NEAREST:
            // Emptying the cycle first lets BestOutside consider every collected view, so
            // repeating this command starts over instead of advancing.
            SelectCycleReset();
            s_cycle.filter = filter;
            result = BestOutside(true);
            if (result)
                s_cycle.members.Link(result);
            break;
        case NEXT: result = Step(true); break;
        case PREVIOUS: result = Step(false); break;
        case SCREEN_RIGHT: result = Across(1); break;
        case SCREEN_LEFT: result = Across(-1); break;
    }
    s_cycle.current = result;
    return result ? result->m_agentId : 0;
}

}  // namespace

// Lower is better. A view a quarter turn off at distance 300 with weight 0.5 scores 5 + 300 + 375
// = 680.
float SelectCycleScore(float originAngle, float dx, float dy, float weight) {
    float d = std::fabs(originAngle - Wrap2Pi(std::atan2(dy, dx)));
    // Takes the shorter way round: facings 0.1 and 6.2 differ by 6.1, which folds to about 0.18.
    if (d > PI)
        d = TAU - d;
    return d * ANGLE_WEIGHT + std::sqrt(dx * dx + dy * dy) + weight * FILTER_WEIGHT;
}

void SelectCycleReset() {
    s_cycle.members.UnlinkAll();
    s_cycle.current = nullptr;
}

// The view must be a member. If it is the current one, its place passes to the next member, else
// the previous, else none; the neighbours have to be read before the unlinking.
void SelectLeaveCycle(AgentView* view) {
    ASSERT_TEXT(view->m_selectLink.IsLinked(), "agent->m_selectLink.IsLinked()");
    if (view == s_cycle.current) {
        AgentView* next = s_cycle.members.Next(view);
        s_cycle.current = next ? next : s_cycle.members.Prev(view);
    }
    view->m_selectLink.Unlink();
}

// When Run finds no view it returns 0, and that is set as the target.
void AvTargetNearest(uint32_t filter) {
    AvSelectSetTarget(Run(NEAREST, filter));
}

void AvTargetNext(uint32_t filter) {
    AvSelectSetTarget(Run(NEXT, filter));
}

void AvTargetPrevious(uint32_t filter) {
    AvSelectSetTarget(Run(PREVIOUS, filter));
}

void AvTargetScreenRight(uint32_t filter) {
    AvSelectSetTarget(Run(SCREEN_RIGHT, filter));
}

void AvTargetScreenLeft(uint32_t filter) {
    AvSelectSetTarget(Run(SCREEN_LEFT, filter));
}
