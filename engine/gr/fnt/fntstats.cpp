/*
 * Keeps the font state shared by the whole process. Model builds are counted during a frame, and
 * IGrFontFrameStats turns the count into a running total at the frame's end, sets the warning flag
 * and moves the clock. The glyph sheets live in a counted pool: rectangles may be taken only while
 * a reference is held, and the last release destroys the sheets.
 */
#include "engine/gr/fnt/fntstats.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/time.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fntstatstest.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtexsheet.h"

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

// FontTextMapToSheets has the same 256 built into its arithmetic, so the two must change together.
static const unsigned SHEET_SIZE = 256;

static unsigned s_poolRefs;

// Built on first use, so it does not depend on the order in which static objects are set up.
static TArray<CIGrTextureSheet*>& PoolSheets() {
    static TArray<CIGrTextureSheet*> sheets(64);
    return sheets;
}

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
    IGrPerfAdd(PERF_COUNTER_FONTS, IFontPagePoolSheets());
    unsigned counted = s_builds;
    if (s_builds > BUSY_FRAME_BUILDS) {
        // The first busy frame of a streak is forgiven, and each quiet frame takes one off the
        // streak. With 300 builds in every frame, the total after each frame is 0, 299 and 598,
        // and the fourth reaches 898 and warns, if no gap between frames exceeds 100 ms.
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
    if (--s_poolRefs)
        return;
    // Text models still drawing hold their own references on the sheets.
    for (CIGrTextureSheet* sheet : PoolSheets())
        IGrTextureSheetDestroy(sheet);
    // Leaves no pointers to destroyed sheets, so a later first reference starts with an empty
    // pool.
    PoolSheets().Clear();
}

unsigned IFontPagePoolSheets() {
    return PoolSheets().Count();
}

CIGrTextureRef* IFontPagePoolAlloc(Coord2u rectDims, const void* pixels, Coord2u dims, uint32_t rect[4]) {
    ASSERT(s_poolRefs);
    const void* const bits[1] = {pixels};
    for (CIGrTextureSheet* sheet : PoolSheets()) {
        if (CIGrTextureRef* ref = IGrTextureSheetAllocBits(sheet, rectDims, bits, GR_FORMAT_ARGB4444, dims, 1, rect))
            return ref;
    }
    // Reached only when every existing sheet has refused the rectangle.
    CIGrTextureSheet* sheet =
        IGrTextureSheetCreate(Coord2u(SHEET_SIZE, SHEET_SIZE), GR_FORMAT_ARGB4444, GR_TEXTURE_NO_MIPMAPS);
    PoolSheets().Add(sheet);
    return IGrTextureSheetAllocBits(sheet, rectDims, bits, GR_FORMAT_ARGB4444, dims, 1, rect);
}
