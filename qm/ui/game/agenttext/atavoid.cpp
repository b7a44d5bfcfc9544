// The names' overlap avoidance: every frame the shown texts are sorted by
// their vertical centres and each is moved up above the first lower text it
// overlaps, until it overlaps none. Intrusive lists and arrays kept between
// frames, so a frame allocates nothing once they have grown; the two sorted
// lists swap every pass.
#include <emmintrin.h>

#include <algorithm>
#include <limits>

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

// The shown texts of this frame in their sorted order; kept between frames,
// so that a frame allocates nothing once they have grown.
struct Entry {
    float centre;
    unsigned order;  // in the registry: equal centres keep it
    CAtAvoid* text;
};
TArray<Entry> s_order;

// The texts already placed this frame, by their lower edges, edge by edge
// so that four are tested at once. Past the last, a few that overlap nothing
// and lie above everything end every sweep. A text overlaps only those whose
// lower edge is above its centre less one and a half of the tallest text's
// height; the centres grow through the pass, so the first of those only
// moves on.
const unsigned FEW = 4;
struct Placed {
    TArray<float> x0, y0, x1, y1;
    unsigned count;
    unsigned first;
    float reach;
} s_placed;

// Room for this frame's texts and the end's few after them.
void PlacedReset(unsigned texts) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        TArray<float>* edges;
        float pad;
    } edges[] = {{&s_placed.x0, inf}, {&s_placed.y0, inf}, {&s_placed.x1, -inf}, {&s_placed.y1, -inf}};
    for (const auto& e : edges) {
        e.edges->SetCount(texts + FEW);
        std::fill(e.edges->Ptr(), e.edges->Ptr() + FEW, e.pad);
    }
    s_placed.count = s_placed.first = 0;
}

// Puts a text in at `at`: the ones above it and the end's few move on by one.
void PlacedInsert(unsigned at, const AtRect& r) {
    const unsigned end = s_placed.count + FEW;
    ASSERT(end < s_placed.y0.Count());
    const struct {
        TArray<float>* edges;
        float value;
    } edges[] = {{&s_placed.x0, r.x0}, {&s_placed.y0, r.y0}, {&s_placed.x1, r.x1}, {&s_placed.y1, r.y1}};
    for (const auto& e : edges) {
        float* p = e.edges->Ptr();
        std::copy_backward(p + at, p + end, p + end + 1);
        p[at] = e.value;
    }
    ++s_placed.count;
    if (at < s_placed.first)
        ++s_placed.first;
}

// The first placed text, from i on, whose lower edge is above y.
unsigned FirstAbove(unsigned i, float y) {
    const __m128 at = _mm_set1_ps(y);
    for (;; i += FEW) {
        // The lower edges grow: those at or below y come first.
        const unsigned below = (unsigned)_mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(s_placed.y0.Ptr() + i), at));
        if (below != 0xF)
            return i + (unsigned)__builtin_ctz(~below);
    }
}

void Sort() {
    s_sortedList = s_sortedList == &s_lists[0] ? &s_lists[1] : &s_lists[0];
    ASSERT_TEXT(!s_sortedList->Head(), "!s_sortedList->Head()");
    s_order.SetCount(0);
    unsigned order = 0;
    float tallest = 0;
    for (CAtAvoid* a = s_registry.Head(); a; a = s_registry.Next(a)) {
        a->Place();
        a->m_sortedLink.Unlink();
        if (!(a->m_flags & AT_FLAG_HIDDEN)) {
            s_order.Add({Centre(a), order++, a});
            tallest = std::max(tallest, a->m_rect.y1 - a->m_rect.y0);
        }
    }
    std::sort(s_order.Ptr(), s_order.Ptr() + s_order.Count(), [](const Entry& a, const Entry& b) {
        return a.centre < b.centre || (!(b.centre < a.centre) && a.order < b.order);
    });
    for (unsigned i = 0; i < s_order.Count(); ++i)
        s_sortedList->Link(s_order[i].text);
    PlacedReset(s_order.Count());
    // A pixel to spare, against the rounding of the heights.
    s_placed.reach = tallest * 1.5f + 1;
}

// Moves a text up above every text placed before it that it overlaps.
// Moving it to the top of a text it overlaps skips only places where that
// text overlaps it too, so it ends at the lowest place, at or above its own,
// where it overlaps none of them: whichever overlapping text it meets first,
// the answer is the same, and so is going at once to the highest top of
// those that overlap it where it is. The placed texts are swept by their
// lower edges, from the lowest that can reach above its own to the first
// that starts above where it has come to, four at a time against one place,
// and the four again after a move.
void Lift(CAtAvoid* text) {
    AtRect& s = text->m_rect;
    const float height = s.y1 - s.y0;
    // A text without area overlaps nothing: it neither moves nor blocks.
    if (!(height > 0) || !(s.x1 > s.x0))
        return;
    const unsigned count = s_placed.count;
    const float *x0 = s_placed.x0.Ptr(), *y0 = s_placed.y0.Ptr(), *x1 = s_placed.x1.Ptr(),
                *y1 = s_placed.y1.Ptr();
    float y = s.y0;
    const __m128 left = _mm_set1_ps(s.x0), right = _mm_set1_ps(s.x1);
    __m128 bottom = _mm_set1_ps(y), top = _mm_set1_ps(y + height);
    s_placed.first = FirstAbove(s_placed.first, Centre(text) - s_placed.reach);
    for (unsigned i = s_placed.first; i < count;) {
        const __m128 ry1 = _mm_loadu_ps(y1 + i);
        const __m128 over = _mm_and_ps(
            _mm_and_ps(_mm_cmpgt_ps(ry1, bottom), _mm_cmplt_ps(_mm_loadu_ps(y0 + i), top)),
            _mm_and_ps(_mm_cmpgt_ps(_mm_loadu_ps(x1 + i), left), _mm_cmplt_ps(_mm_loadu_ps(x0 + i), right)));
        if (_mm_movemask_ps(over)) {
            float tops[FEW];
            _mm_storeu_ps(tops, _mm_or_ps(_mm_and_ps(over, ry1), _mm_andnot_ps(over, bottom)));
            y = std::max(std::max(tops[0], tops[1]), std::max(tops[2], tops[3]));
            bottom = _mm_set1_ps(y);
            top = _mm_set1_ps(y + height);
            continue;
        }
        if (!(y0[i + FEW - 1] < y + height))
            break;
        i += FEW;
    }
    const float dy = y - s.y0;
    if (dy != 0) {
        s.y0 = y;
        s.y1 += dy;
        text->m_position.y += dy;
    }
    // Into the placed texts at its lower edge, after those with an equal one.
    PlacedInsert(FirstAbove(s_placed.first, s.y0), s);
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
        Lift(s_order[i].text);
        s_order[i].text->MoveFrame();
    }
}
