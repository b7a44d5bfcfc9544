// The names' overlap avoidance: every frame the shown texts are sorted by
// their vertical centres and each is moved up to the top of the nearest lower
// text it overlaps, again and again, until it overlaps none. Intrusive lists
// and arrays kept between frames, so a frame allocates nothing once they have
// grown; the two sorted lists swap every pass.
#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

TList<CAtAvoid> s_registry(&CAtAvoid::m_registryLink);
TList<CAtAvoid> s_lists[2] = {TList<CAtAvoid>(&CAtAvoid::m_sortedLink), TList<CAtAvoid>(&CAtAvoid::m_sortedLink)};
TList<CAtAvoid>* s_sortedList = &s_lists[0];
unsigned s_avoidCount;

// A shown text and its place in the order: its centre as a key whose
// unsigned order is the centres' order, then its place in the registry, so
// that equal centres keep the registry's order and every key is its own.
struct Entry {
    uint64_t key;
    CAtAvoid* text;
};
// This frame's shown texts: first those of the last frame in their order,
// then the newly shown; then the texts in order.
TArray<Entry> s_order;
TArray<CAtAvoid*> s_fresh, s_texts;

uint64_t SortKey(const AtRect& r, unsigned registryOrder) {
    // + 0 makes -0 the +0 it equals.
    const float centre = r.y0 + (r.y1 - r.y0) * 0.5f + 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &centre, sizeof(bits));
    bits = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    return (uint64_t)bits << 32 | registryOrder;
}

// The texts move little from one frame to the next, so last frame's order
// is nearly this one's: an insertion sort puts it right in a step or two a
// text. When too much has changed it leaves the rest to a full sort.
void SortByKey() {
    Entry* e = s_order.Ptr();
    const unsigned count = s_order.Count();
    unsigned budget = 4 * count + 64;
    for (unsigned i = 1; i < count; ++i) {
        const Entry moving = e[i];
        unsigned j = i;
        for (; j > 0 && e[j - 1].key > moving.key && budget; --j, --budget)
            e[j] = e[j - 1];
        e[j] = moving;
        if (!budget) {
            std::sort(e, e + count, [](const Entry& a, const Entry& b) { return a.key < b.key; });
            return;
        }
    }
}

void Sort() {
    TList<CAtAvoid>* last = s_sortedList;
    s_sortedList = s_sortedList == &s_lists[0] ? &s_lists[1] : &s_lists[0];
    ASSERT_TEXT(!s_sortedList->Head(), "!s_sortedList->Head()");
    s_fresh.SetCount(0);
    unsigned order = 0;
    for (CAtAvoid* a = s_registry.Head(); a; a = s_registry.Next(a), ++order) {
        a->Place();
        if (a->m_flags & AT_FLAG_HIDDEN) {
            a->m_sortedLink.Unlink();
            continue;
        }
        a->m_sortKey = SortKey(a->m_rect, order);
        if (!a->m_sortedLink.IsLinked())
            s_fresh.Add(a);
    }
    s_order.SetCount(0);
    for (CAtAvoid* a = last->Head(); a; a = last->Next(a))
        s_order.Add({a->m_sortKey, a});
    for (unsigned i = 0; i < s_fresh.Count(); ++i)
        s_order.Add({s_fresh[i]->m_sortKey, s_fresh[i]});
    SortByKey();
    s_texts.SetCount(s_order.Count());
    for (unsigned i = 0; i < s_order.Count(); ++i) {
        CAtAvoid* a = s_order[i].text;
        a->m_sortedLink.Unlink();
        s_sortedList->Link(a);
        s_texts[i] = a;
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
    AtLift(s_texts.Ptr(), s_texts.Count());
}
