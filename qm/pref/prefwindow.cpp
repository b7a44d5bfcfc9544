// Window preferences: where each window sits and whether it shows, their
// default records and the conversion to and from frame positions.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "qm/pref/prefint.h"

namespace {

// The current record of each window, indexed by pref. Changes pass through Store, which tells
// listeners, except in PrefSetWindowDefaults, which writes the entries directly.
PrefWindow s_windows[PREF_WINDOWS];

void AssertWindow(unsigned pref) {
    PrefAssertInitialized();
    ASSERT_TEXT(pref < PREF_WINDOWS, "pref < PREF_WINDOWS");
}

// The record's anchor bits and the frame position's.
struct AnchorBit {
    unsigned window;
    unsigned frame;
};
// PREF_WINDOW_VISIBLE has no partner here, so a frame position never carries visibility.
const AnchorBit s_anchorBits[] = {
    {PREF_WINDOW_PLACED, FRAME_ANCHOR_FORM},    {PREF_WINDOW_ANCHOR_X1, FRAME_ANCHOR_LEFT},
    {PREF_WINDOW_ANCHOR_Y1, FRAME_ANCHOR_TOP},  {PREF_WINDOW_ANCHOR_X2, FRAME_ANCHOR_RIGHT},
    {PREF_WINDOW_ANCHOR_Y2, FRAME_ANCHOR_BOTTOM},
};

// The entry is written before the broadcast, so a listener that calls PrefGetWindow gets the new
// record. The message carries the address of the table's entry, not of the caller's record.
void Store(unsigned pref, const PrefWindow& window, bool markDirty) {
    s_windows[pref] = window;
    if (markDirty)
        PrefMarkDirty(PrefConstGetWindowInfo(pref).location, PREF_STEADY);
    PrefBroadcast(PREF_MSG_WINDOW_CHANGED, pref, (uintptr_t)&s_windows[pref]);
}

}  // namespace

PrefWindow PrefWindowDefaultRecord(unsigned pref) {
    const bool visible = PrefConstGetWindowInfo(pref).flags & PREF_WINDOW_VISIBLE_BY_DEFAULT;
    return {PREF_WINDOW_PLACED | (visible ? PREF_WINDOW_VISIBLE : 0), 0, 0, 0, 0};
}

void PrefGetWindow(unsigned pref, PrefWindow* window) {
    AssertWindow(pref);
    ASSERT(window);
    *window = s_windows[pref];
}

void PrefSetWindow(unsigned pref, const PrefWindow& window) {
    AssertWindow(pref);
    PrefSetWindowInternal(pref, window, true);
}

// A record equal after rounding is dropped: with 40 stored, 40.3 under the same flags leaves 40 in
// place, marks nothing dirty and sends no message.
void PrefSetWindowInternal(unsigned pref, const PrefWindow& window, bool markDirty) {
    ASSERT_TEXT(pref < std::size(s_windows), "pref < arrsize(s_windows)");
    if (!PrefWindowEqual(s_windows[pref], window))
        Store(pref, window, markDirty);
}

void PrefSetWindowVisible(unsigned pref, bool visible) {
    ASSERT_TEXT(pref < PREF_WINDOWS, "pref < PREF_WINDOWS");
    PrefWindow window = s_windows[pref];
    window.flags = visible ? window.flags | PREF_WINDOW_VISIBLE : window.flags & ~PREF_WINDOW_VISIBLE;
    if (window.flags != s_windows[pref].flags)
        Store(pref, window, true);
}

// Listeners hear of the change, but the location is not marked dirty, unlike in
// PrefSetWindowVisible. The coordinates and anchors stay for the next showing.
void PrefHideWindowInternal(unsigned pref) {
    PrefWindow window = s_windows[pref];
    if (!(window.flags & PREF_WINDOW_VISIBLE))
        return;
    window.flags &= ~PREF_WINDOW_VISIBLE;
    Store(pref, window, false);
}

bool PrefWindowIsVisible(unsigned pref) {
    AssertWindow(pref);
    return s_windows[pref].flags & PREF_WINDOW_VISIBLE;
}

// Flags count too: a window shown by default that is now hidden is not in its default, even at the
// same place.
bool PrefWindowIsDefault(unsigned pref) {
    AssertWindow(pref);
    return PrefWindowEqual(s_windows[pref], PrefWindowDefaultRecord(pref));
}

void PrefResetWindow(unsigned pref) {
    AssertWindow(pref);
    PrefSetWindowDefault(pref, true);
}

void PrefSetWindowDefault(unsigned pref, bool markDirty) {
    PrefSetWindowInternal(pref, PrefWindowDefaultRecord(pref), markDirty);
}

// Fills the whole table without dirty marks or messages; PrefSetWindowDefault is the way that
// reports a change.
void PrefSetWindowDefaults() {
    for (unsigned pref = 0; pref < PREF_WINDOWS; ++pref)
        s_windows[pref] = PrefWindowDefaultRecord(pref);
}

bool PrefWindowEqual(const PrefWindow& a, const PrefWindow& b) {
    return a.flags == b.flags && MathRoundToInt(a.x1) == MathRoundToInt(b.x1) &&
           MathRoundToInt(a.y1) == MathRoundToInt(b.y1) && MathRoundToInt(a.x2) == MathRoundToInt(b.x2) &&
           MathRoundToInt(a.y2) == MathRoundToInt(b.y2);
}

// Only builds the record, keeping the stored visibility; the caller has to set it. The vertical
// edges swap names: x0 10, y0 40, x1 200, y1 5 become x1 10, y1 5, x2 200, y2 40.
void PrefWindowApplyPlacement(unsigned pref, const FramePosition& position, PrefWindow* window) {
    AssertWindow(pref);
    ASSERT(window);
    unsigned flags = s_windows[pref].flags & PREF_WINDOW_VISIBLE;
    for (const AnchorBit& bit : s_anchorBits)
        flags |= position.anchors & bit.frame ? bit.window : 0;
    *window = {flags, position.x0, position.y1, position.x1, position.y0};
}

// Inverts PrefWindowApplyPlacement except for visibility, which is lost. The position is cleared
// first because the anchors are gathered with OR.
void PrefWindowGetPlacement(const PrefWindow& window, FramePosition* position) {
    ASSERT_TEXT(position, "position");
    *position = {};
    for (const AnchorBit& bit : s_anchorBits)
        position->anchors |= window.flags & bit.window ? bit.frame : 0;
    position->x0 = window.x1;
    position->y0 = window.y2;
    position->x1 = window.x2;
    position->y1 = window.y1;
}
