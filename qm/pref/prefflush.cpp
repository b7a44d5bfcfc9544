// When the locations are written: a change marks its location dirty and arms
// the location's one-shot flush timer on the event context, so that changes
// are written in batches; and the senders that take the blobs.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"
#include "qm/pref/prefflushtest.h"
#include "qm/pref/prefint.h"

namespace {

// The longest wait before a flush, by volatility.
const unsigned s_delay[PREF_VOLATILITIES] = {3000, 30000};
const unsigned NO_TIMER = 0xFFFFFFFF;
const unsigned TERRITORY_NONE = 7;

unsigned s_firstChange[PREF_LOCATION_COUNT];  // ms of the first unsaved change
unsigned s_flushDelay[PREF_LOCATION_COUNT];   // ms of the timer now armed
unsigned s_dirtyFlags;                        // bit n: location n has unsaved changes
unsigned s_pending;                           // bit n: s_firstChange[n] is valid
PrefNetHooks s_hooks;

void SendBlob(unsigned location, void (*send)(unsigned bytes, const void* data)) {
    TArray<uint8_t> blob(256);
    PrefDataBuild(location, &blob);
    if (send)
        send(blob.Count(), blob.Ptr());
}

void Clean(unsigned location) {
    s_flushDelay[location] = NO_TIMER;
    s_firstChange[location] = TimeGetMs();
    s_dirtyFlags &= ~(1u << location);
    s_pending &= ~(1u << location);
}

// Writes the location if it is dirty; it is clean afterwards whatever the
// sender or the file did.
void Flush(unsigned location) {
    if (location >= PREF_LOCATION_COUNT)
        ASSERT_SWITCH_UNREACHED(location);
    if (!(s_dirtyFlags & 1u << location))
        return;
    switch (location) {
        case PREF_LOCATION_ACCT: SendBlob(location, s_hooks.sendAccountData); break;
        case PREF_LOCATION_CHAR: SendBlob(location, s_hooks.sendCharacterData); break;
        default: PrefLocalSave(); break;
    }
    Clean(location);
}

void RemoveTimer(unsigned location) {
    // A timer lives on its context: one that is gone took its timers along.
    if (EventContextGetActive())
        EventTimerRemove(PrefFlushTimerProc, location);
}

}  // namespace

void PrefSetNetHooks(const PrefNetHooks* hooks) {
    s_hooks = hooks ? *hooks : PrefNetHooks{};
}

unsigned PrefGetAccountTerritory() {
    return s_hooks.getAccountTerritory ? s_hooks.getAccountTerritory() : TERRITORY_NONE;
}

void PrefMarkDirty(unsigned location, unsigned volatility) {
    ASSERT_TEXT(location < PREF_LOCATION_COUNT, "location < PREF_LOCATION_COUNT");
    ASSERT_TEXT(volatility < PREF_VOLATILITIES, "volatility < arrsize(s_delay)");
    // A recording plays back what happened; it saves nothing.
    if (EventContextIsPlayback())
        return;
    const unsigned now = TimeGetMs();
    unsigned elapsed = 0;
    if (!(s_pending & 1u << location)) {
        s_pending |= 1u << location;
        s_firstChange[location] = now;
    } else {
        elapsed = now - s_firstChange[location];
    }
    const unsigned remaining = elapsed < s_delay[volatility] ? s_delay[volatility] - elapsed : 0;
    // Unsigned: no timer armed never wins.
    const unsigned delay = s_flushDelay[location] < remaining ? s_flushDelay[location] : remaining;
    EventTimerRemove(PrefFlushTimerProc, location);
    EventTimerAdd((float)delay / 1000.0f, PrefFlushTimerProc, location);
    s_dirtyFlags |= 1u << location;
    s_flushDelay[location] = delay;
}

void PrefFlushTimerProc(const EventHdr*, const void* data) {
    ASSERT_TEXT(s_dirtyFlags != 0, "s_dirtyFlags != 0");
    EventTimerData timer;
    memcpy(&timer, data, sizeof(timer));
    Flush(timer.param);
}

void PrefFlushReset() {
    for (unsigned location = 0; location < PREF_LOCATION_COUNT; ++location)
        Clean(location);
}

void PrefFlushCancel(unsigned location) {
    RemoveTimer(location);
    Clean(location);
}

void PrefFlushAll() {
    if (EventContextIsPlayback())
        return;
    for (unsigned location = 0; location < PREF_LOCATION_COUNT; ++location) {
        if (s_dirtyFlags & 1u << location) {
            RemoveTimer(location);
            Flush(location);
        }
    }
}

void PrefFlushLocal() {
    // Before PrefInit nothing can be dirty.
    if (s_dirtyFlags & 1u << PREF_LOCATION_LOCAL && !EventContextIsPlayback())
        PrefLocalSave();
}

unsigned PrefGetDirtyLocations() {
    return s_dirtyFlags;
}
