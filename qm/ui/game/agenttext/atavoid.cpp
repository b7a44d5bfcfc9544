// The names' overlap avoidance: every frame the shown texts are sorted by
// their vertical centres and each is moved up above the first lower text it
// overlaps, until it overlaps none. Intrusive lists, so a frame allocates
// nothing; the two sorted lists swap every pass.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

TList<CAtAvoid> s_registry(&CAtAvoid::m_registryLink);
TList<CAtAvoid> s_lists[2] = {TList<CAtAvoid>(&CAtAvoid::m_sortedLink), TList<CAtAvoid>(&CAtAvoid::m_sortedLink)};
TList<CAtAvoid>* s_sortedList = &s_lists[0];
unsigned s_avoidCount;

float Centre(const CAtAvoid* a) {
    return a->m_rect.y0 + (a->m_rect.y1 - a->m_rect.y0) * 0.5f;
}

void Sort() {
    s_sortedList = s_sortedList == &s_lists[0] ? &s_lists[1] : &s_lists[0];
    ASSERT_TEXT(!s_sortedList->Head(), "!s_sortedList->Head()");
    for (CAtAvoid* a = s_registry.Head(); a; a = s_registry.Next(a)) {
        a->Place();
        a->m_sortedLink.Unlink();
        if (a->m_flags & AT_FLAG_HIDDEN)
            continue;
        const float centre = Centre(a);
        CAtAvoid* before = s_sortedList->Head();
        while (before && !(Centre(before) > centre))
            before = s_sortedList->Next(before);
        s_sortedList->Link(a, LIST_LINK_BEFORE, before);
    }
}

// Moves s up above every lower text it overlaps. Each move puts s's lower
// edge exactly on the upper edge of the text it met, so s only ever rises
// past edges it has not reached and the walk ends.
void Lift(CAtAvoid* s) {
    for (CAtAvoid* a = s_sortedList->Prev(s); a;) {
        if (!AtRectsOverlap(a->m_rect, s->m_rect)) {
            a = s_sortedList->Prev(a);
            continue;
        }
        const float dy = a->m_rect.y1 - s->m_rect.y0;
        s->m_rect.y0 = a->m_rect.y1;
        s->m_rect.y1 += dy;
        s->m_position.y += dy;
        a = s_sortedList->Prev(s);
    }
}

}  // namespace

CAtAvoid::CAtAvoid(FrameId frame) : CAtBase(frame), m_key(frame) {
    s_registry.Link(this);
    ++s_avoidCount;
}

CAtAvoid::~CAtAvoid() {
    ASSERT_TEXT(s_avoidCount, "s_avoidCount");
    m_registryLink.Unlink();
    m_sortedLink.Unlink();
    --s_avoidCount;
}

void AtAvoidInit() {
    ASSERT_TEXT(!s_avoidCount, "!s_avoidCount");
}

void AtAvoidShutdown() {
    while (CAtAvoid* a = s_registry.Head()) {
        // The frame outlives its object here: it must not delete it again.
        if (a->m_slot)
            *a->m_slot = 0;
        delete a;
    }
}

unsigned AtAvoidCount() {
    return s_avoidCount;
}

void AtAvoidUpdate() {
    Sort();
    CAtAvoid* head = s_sortedList->Head();
    if (!head)
        return;
    head->MoveFrame();
    for (CAtAvoid* s = s_sortedList->Next(head); s; s = s_sortedList->Next(s)) {
        Lift(s);
        s->MoveFrame();
    }
}
