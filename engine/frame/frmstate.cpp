// Frame state bits and frame timers.
#include <cmath>

#include "base/rtl/pool.h"
#include "engine/frame/frmint.h"

namespace {

// Frames with at least one running timer; the others cost nothing per tick.
TList<Frame> s_timerFrames(FramePartOffset(&Frame::m_timers, &CFrameTimer::m_activeLink));
CFixedPool s_timerPool;

// Marks the entries FrameTimersAdvance puts into a list to hold its place. Real timers must be
// finite, so the two cannot be confused.
const float MARKER_TIME = INFINITY;
unsigned s_timerPass;  // counts the advances

bool IsMarker(const FrameTimerNode* node) {
    return node->time == MARKER_TIME;
}

bool HasTimers(const CFrameTimer& timers) {
    for (FrameTimerNode* node = timers.m_nodes.Head(); node; node = timers.m_nodes.Next(node)) {
        if (!IsMarker(node))
            return true;
    }
    return false;
}

void FreeNode(FrameTimerNode* node) {
    // The memory belongs to the pool, so the destructor is called by hand. It also takes the node
    // off its list, which the loop in FrameTimerDestroy relies on to end.
    node->~FrameTimerNode();
    s_timerPool.Free(node);
}

}  // namespace

void FrameSetState(Frame* frame, unsigned set, unsigned clear, unsigned toggle) {
    unsigned old = frame->m_state;
    // Set wins over clear, and toggle comes last. From 0110, set 0001, clear 0010 and toggle 0100
    // give 0101 and then 0001.
    unsigned state = toggle ^ (set | (old & ~clear));
    frame->m_state = state;
    FrameId id = frame->Id();
    FrameKeyStateChanged(frame, state, old ^ state);
    // Each listener may destroy the frame, so the id is checked before the next one gets the
    // pointer.
    if (CMsg::Validate(id))
        FrameMouseStateChanged(frame, state, old ^ state);
    if (!CMsg::Validate(id))
        return;
    for (auto hook : FrameGetHooks().stateChanged) {
        if (hook)
            hook(frame, state, old ^ state);
    }
}

bool FrameDrawabilityChanged(unsigned state, unsigned changed) {
    // Flipping the changed bits back gives the old state. Swapping one undrawable bit for another
    // is no change; only going from none to some, or back, counts.
    unsigned old = state ^ changed;
    return !(state & FRAME_STATE_UNDRAWABLE) != !(old & FRAME_STATE_UNDRAWABLE);
}

void FrameTimerSet(FrameId frameId, unsigned code, float seconds) {
    ASSERT(frameId);
    ASSERT(seconds >= 0);
    ASSERT(seconds < (float)HUGE_VAL);
    Frame* frame = FrameFromId(frameId);
    auto* node = new (s_timerPool.Alloc(sizeof(FrameTimerNode), "FrameTimerNode")) FrameTimerNode;
    node->code = code;
    node->time = seconds;
    node->accumulated = 0;
    // The stamp keeps a timer set during an advance from running in that same advance.
    node->pass = s_timerPass;
    frame->m_timers.m_nodes.Link(node);
    if (!frame->m_timers.m_activeLink.IsLinked())
        s_timerFrames.Link(frame);
}

void FrameTimerKill(FrameId frameId, unsigned code) {
    ASSERT(frameId);
    CFrameTimer& timers = FrameFromId(frameId)->m_timers;
    FrameTimerNode* node = timers.m_nodes.Head();
    while (node) {
        // The next node is fetched first, since this one may be freed.
        FrameTimerNode* next = timers.m_nodes.Next(node);
        if (node->code == code && !IsMarker(node))
            FreeNode(node);
        node = next;
    }
    if (!HasTimers(timers))
        timers.m_activeLink.Unlink();
}

void FrameTimerDestroy(Frame* frame) {
    CFrameTimer& timers = frame->m_timers;
    while (FrameTimerNode* node = timers.m_nodes.Head()) {
        if (IsMarker(node))
            node->link.Unlink();  // an advance in progress owns it
        else
            FreeNode(node);
    }
    timers.m_activeLink.Unlink();
}

void FrameTimersAdvance(float seconds) {
    // A frame whose first timer is set during this pass waits for the next one,
    // and so does a timer its handler sets again: else a period shorter than
    // the advance would fire for ever.
    const unsigned pass = ++s_timerPass;
    TList<Frame> pending(FramePartOffset(&Frame::m_timers, &CFrameTimer::m_activeLink));
    // The whole list moves to a local one and frames return one by one, so each is visited once
    // even if handlers change the list.
    pending.Splice(&s_timerFrames, nullptr, nullptr);
    while (Frame* frame = pending.Head()) {
        s_timerFrames.Link(frame);
        TList<FrameTimerNode>& nodes = frame->m_timers.m_nodes;
        FrameTimerNode marker = {0, MARKER_TIME, 0, {}, 0};
        nodes.Link(&marker, LIST_LINK_AFTER, nullptr);
        while (FrameTimerNode* node = nodes.Next(&marker)) {
            // The marker steps past the node before anything else happens, so the place survives
            // the node being freed or the handler killing other timers.
            nodes.Link(&marker, LIST_LINK_AFTER, node);
            if (IsMarker(node) || node->pass == pass)
                continue;
            node->accumulated += seconds;
            if (node->time > node->accumulated)
                continue;
            // A timer fires once. Its values are copied and the node freed before the message, so
            // the handler can set the same code anew. A 0.05 s timer under 0.02 s advances fires
            // on the third and reports 0.06.
            FrameMsgTimer timer = {node->code, node->accumulated};
            FreeNode(node);
            if (!HasTimers(frame->m_timers))
                frame->m_timers.m_activeLink.Unlink();
            CMsgSend(frame, FRAME_MSG_TIMER, &timer, nullptr);
            // FrameTimerDestroy unlinks markers, so an unlinked one means the frame must not be
            // touched.
            if (!marker.link.IsLinked())
                break;  // the frame is gone
        }
        marker.link.Unlink();
    }
}

void FrameSetTimer(FrameId frameId, unsigned code, float seconds) {
    ASSERT(frameId);
    ASSERT_TEXT(seconds >= 0, "seconds >= 0");
    ASSERT_TEXT(seconds < (float)HUGE_VAL, "seconds < (float)((double)((float)(1e+300 * 1e+300)))");
    if (!FrameFromId(frameId) || !(seconds >= 0) || !(seconds < (float)HUGE_VAL))
        return;
    // Replaces a running timer of the same code; FrameTimerSet alone would add a second.
    FrameTimerKill(frameId, code);
    FrameTimerSet(frameId, code, seconds);
}

void FrameKillTimer(FrameId frameId, unsigned code) {
    ASSERT(frameId);
    if (FrameFromId(frameId))
        FrameTimerKill(frameId, code);
}
