// The names' overlap avoidance: every frame the shown texts are sorted by
// their vertical centres and each is moved up above the first lower text it
// overlaps, until it overlaps none. Intrusive lists, so a frame allocates
// nothing; the two sorted lists swap every pass.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

TList<CAtAvoid> s_registry(&CAtAvoid::m_registryLink);
TList<CAtAvoid> s_lists[2] = {TList<CAtAvoid>(&CAtAvoid::m_sortedLink), TList<CAtAvoid>(&CAtAvoid::m_sortedLink)};
TList<CAtAvoid>* s_sortedList = &s_lists[0];
unsigned s_avoidCount;

float Centre(const CAtAvoid* a) {
    return a->m_rect.y0 + (a->m_rect.y1 - a->m_rect.y0) * 0.5f;
}

// The shown texts of this frame in their sorted order, with their
// rectangles side by side for the sweeps; kept between frames, so that a
// frame allocates nothing once they have grown.
struct Entry {
    float centre;
    unsigned order;  // in the registry: equal centres keep it
    CAtAvoid* text;
};
TArray<Entry> s_order;
TArray<AtRect> s_rects;
TArray<const AtRect*> s_blockers;

void Sort() {
    s_sortedList = s_sortedList == &s_lists[0] ? &s_lists[1] : &s_lists[0];
    ASSERT_TEXT(!s_sortedList->Head(), "!s_sortedList->Head()");
    s_order.SetCount(0);
    unsigned order = 0;
    for (CAtAvoid* a = s_registry.Head(); a; a = s_registry.Next(a)) {
        a->Place();
        a->m_sortedLink.Unlink();
        if (!(a->m_flags & AT_FLAG_HIDDEN))
            s_order.Add({Centre(a), order++, a});
    }
    std::sort(s_order.Ptr(), s_order.Ptr() + s_order.Count(), [](const Entry& a, const Entry& b) {
        return a.centre < b.centre || (!(b.centre < a.centre) && a.order < b.order);
    });
    s_rects.SetCount(s_order.Count());
    for (unsigned i = 0; i < s_order.Count(); ++i) {
        s_sortedList->Link(s_order[i].text);
        s_rects[i] = s_order[i].text->m_rect;
    }
}

// Moves text i up above every lower text it overlaps. Moving it to the top
// of a text it overlaps skips only places where that text overlaps it too,
// so it ends at the lowest place, at or above its own, where it overlaps
// none of the texts before it: whichever overlapping text it meets first,
// the answer is the same. That place is found in one sweep of the texts that
// share its columns and reach above its lower edge, taken by their lower
// edges.
void Lift(unsigned i) {
    AtRect& s = s_rects[i];
    s_blockers.SetCount(0);
    for (const AtRect *r = s_rects.Ptr(), *end = r + i; r != end; ++r)
        if (r->y1 > s.y0 && r->x1 > s.x0 && s.x1 > r->x0 && r->y1 > r->y0)
            s_blockers.Add(r);
    if (!s_blockers.Count())
        return;
    std::sort(s_blockers.Ptr(), s_blockers.Ptr() + s_blockers.Count(),
              [](const AtRect* a, const AtRect* b) { return a->y0 < b->y0; });
    const float height = s.y1 - s.y0;
    float y0 = s.y0;
    for (const AtRect* r : s_blockers) {
        if (!(r->y0 < y0 + height))
            break;
        if (r->y1 > y0)
            y0 = r->y1;
    }
    const float dy = y0 - s.y0;
    s.y0 = y0;
    s.y1 += dy;
    CAtAvoid* text = s_order[i].text;
    text->m_rect = s;
    text->m_position.y += dy;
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
    for (unsigned i = 0; i < s_order.Count(); ++i) {
        if (i)
            Lift(i);
        s_order[i].text->MoveFrame();
    }
}
