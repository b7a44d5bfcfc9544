#include "engine/gr/fnt/fntstats.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/grperf.h"

// A frame with more builds than this is busy.
static const unsigned BUSY_FRAME_BUILDS = 50;
static const unsigned WARN_BUILDS = 800;
static const unsigned QUIET_GAP_MS = 100;
static const unsigned PERF_COUNTER_FONTS = 3;

static unsigned s_clock;
static unsigned s_builds;
static unsigned s_busyStreak;
static unsigned s_accumulated;
static unsigned s_lastFrameEnd;
static bool s_warned;

static unsigned s_poolRefs;
static unsigned s_poolSheets;

unsigned IGrFontClock() {
    return s_clock;
}

void IFontCountBuild() {
    ++s_builds;
}

bool IFontTestWarned() {
    return s_warned;
}

void IGrFontFrameStats() {
    IGrPerfAdd(PERF_COUNTER_FONTS, s_poolSheets);
    unsigned counted = s_builds;
    if (s_builds > BUSY_FRAME_BUILDS) {
        if (!s_busyStreak++)
            counted = 0;
    } else if (s_busyStreak) {
        --s_busyStreak;
    }
    s_accumulated += counted;
    s_builds = 0;
    const unsigned now = TimeGetMs();
    // The debug-warning hook does nothing in this build; tests see the flag.
    s_warned = false;
    if (s_accumulated >= WARN_BUILDS) {
        s_warned = true;
        s_accumulated = 0;
    } else if (now - s_lastFrameEnd > QUIET_GAP_MS) {
        s_accumulated = 0;
    } else if (s_accumulated) {
        --s_accumulated;
    }
    s_lastFrameEnd = now;
    s_clock = now;
}

void IFontPagePoolAddRef() {
    ++s_poolRefs;
}

void IFontPagePoolRelease() {
    ASSERT(s_poolRefs);
    if (!--s_poolRefs)
        s_poolSheets = 0;
}

unsigned IFontPagePoolSheets() {
    return s_poolSheets;
}
