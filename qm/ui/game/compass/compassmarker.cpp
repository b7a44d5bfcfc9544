// The map markers on the compass: shown once their area is explored, pinned
// to the rim out of range, fading in from the centre, and found under a
// point of the compass or near a point of the world.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/map/map.h"
#include "qm/char/cli/charclihero.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

const uint32_t FLAG_ALWAYS = 0x1, FLAG_ON_COMPASS = 0x2;
const unsigned WORD_COLOUR = 0, WORD_FLAGS = 1, WORD_ICON = 2;
// Radii as fractions of the compass's side, used by CompassMarkerAlpha.
const float FADE_IN = 0.1015625f, FADE_OUT = 0.328125f, FADE_SPAN = 0.078125f;
const float ALPHA_MID = 158.1f, ALPHA_RIM_STEP = 33.149994f, ALPHA_OUT = 191.25f;
const uint32_t WHITE = 0x00FFFFFF;
// Square of 12 / 256: a marker is hit within 12 units on a compass of side 256.
const float HIT_SQ = 0.002197265625f;
// One bit of the explored field covers 32 x 32 tiles.
const unsigned BLOCK_TILES = 32;
const unsigned LAYER = 9, SORT = 11;

bool Exists(uint32_t id) {
    CharCliMarker m;
    return id && CharCliMarkerGet(id, &m);
}

}  // namespace

// Alpha rises from 0 at the centre to 158 at FADE_IN, stays there up to FADE_OUT, then climbs
// towards 191. For example, r = 0.05 gives 77 and r = 0.3671875, half a FADE_SPAN past FADE_OUT,
// gives 174. Beyond the radius it is a flat 191, and a highlighted marker is 255 at any distance.
unsigned CompassMarkerAlpha(float r, bool highlighted) {
    if (highlighted)
        return 255;
    if (r > COMPASS_RADIUS)
        return (unsigned)std::floor(ALPHA_OUT);
    if (r < FADE_IN)
        return (unsigned)std::floor(r * ALPHA_MID / FADE_IN);
    if (r <= FADE_OUT)
        return 158;
    return (unsigned)std::floor((r - FADE_OUT) / FADE_SPAN * ALPHA_RIM_STEP + ALPHA_MID);
}

bool CompassMarkerIsVisible(const CompassMarker& markers, const CharCliMarker& marker) {
    const uint32_t flags = marker.words[WORD_FLAGS];
    // Tested first, so a marker without this flag stays hidden even if FLAG_ALWAYS is set.
    if (!(flags & FLAG_ON_COMPASS))
        return false;
    if (flags & FLAG_ALWAYS)
        return true;
    unsigned dims[2];
    CharCliMapGetExploredDims(dims);
    // With no explored field there is nothing to hide behind, so the marker is shown.
    if (dims[0] == 0)
        return true;
    const int32_t* region = markers.region;
    float tx = (float)region[0], ty = (float)region[1];
    // With an empty region the marker is judged by the region's first corner alone.
    if (region[2] > region[0] && region[3] > region[1]) {
        tx += (marker.x - markers.mapRect[0]) / COMPASS_TILE;
        ty += (markers.mapRect[3] - marker.y) / COMPASS_TILE;
    }
    // Tile 70 lies in block 2. The range test below is written as a negated conjunction, so a NaN
    // coordinate fails it as well.
    const float bx = std::floor(tx / BLOCK_TILES), by = std::floor(ty / BLOCK_TILES);
    // The server's marker and field: a block outside the field is not drawn.
    if (!(bx >= 0 && by >= 0 && bx < (float)dims[0] && by < (float)dims[1])) {
        LogPrintf(LOG_ERROR, "Compass: marker %u lies in block (%g, %g), outside the explored field of %u x %u",
                  marker.markerId, (double)bx, (double)by, dims[0], dims[1]);
        return false;
    }
    unsigned wordCount;
    const uint32_t* words = CharCliMapGetExplored(&wordCount);
    // Bits run row by row. In a field 10 blocks wide, block (2, 3) is bit 32, which is bit 0 of
    // word 1. The word index is checked against wordCount before the read.
    const uint64_t bit = (uint64_t)dims[0] * (uint64_t)by + (uint64_t)bx;
    return bit / 32 < wordCount && (words[bit / 32] >> (bit % 32) & 1) != 0;
}

CompassMarker* CompassMarkerCreate(const CompassRect& rect) {
    CompassMarker* markers = new CompassMarker{};
    markers->rect = rect;
    // Slot 0 means that an entry has no page yet, so numbering starts at 1.
    markers->nextSlot = 1;
    if (MapIsCreated())  // else an empty map
        MapGetRect(markers->mapRect);
    const float w = markers->mapRect[2] - markers->mapRect[0], h = markers->mapRect[3] - markers->mapRect[1];
    // Must be set before the loop below, because CompassMarkerAdd decides visibility from the
    // region and mapRect.
    markers->region[2] = (int32_t)std::lround(w / COMPASS_TILE);
    markers->region[3] = (int32_t)std::lround(h / COMPASS_TILE);
    unsigned cursor = 0;
    CharCliMarker marker;
    while (CharCliMarkerEnum(&cursor, &marker))
        CompassMarkerAdd(markers, marker);
    return markers;
}

void CompassMarkerDestroy(CompassMarker* markers) {
    for (CompassMarkerPage& page : markers->pages)
        if (page.model)
            GrModelClose(page.model);
    delete markers;
}

// Adds a marker or refreshes one already known. An entry keeps its slot for good, so a repeated
// add replaces the icon without using up another page.
void CompassMarkerAdd(CompassMarker* markers, const CharCliMarker& marker) {
    ASSERT(marker.markerId);
    TArray<CompassMarkerEntry>& entries = markers->entries;
    // Entries are indexed by marker id. Gaps are filled with id 0, which the other loops skip.
    while (entries.Count() <= marker.markerId)
        *entries.Add() = {0, false, 0, {INFINITY, INFINITY}};
    CompassMarkerEntry& entry = entries[marker.markerId];
    if (!entry.id)
        entry = {marker.markerId, false, 0, {INFINITY, INFINITY}};
    entry.visible = CompassMarkerIsVisible(*markers, marker);
    if (!(marker.words[WORD_FLAGS] & FLAG_ON_COMPASS))
        return;
    if (!entry.slot)
        entry.slot = markers->nextSlot++;
    // One icon model per marker, made once its icon is named.
    while (markers->pages.Count() <= entry.slot)
        *markers->pages.Add() = {};
    CompassMarkerPage& page = markers->pages[entry.slot];
    // The icon may have changed since the last add, so the old model is closed and a new one
    // built.
    if (page.model)
        GrModelClose(page.model);
    const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    page.model = CompassQuadModel(unit, marker.words[WORD_ICON], 0x70, GR_TEXOP_BLEND_ALPHA, 0x1E2, SORT);
}

// Visibility is cached in the entry, so this has to run after the explored field or the markers
// change. The models follow at the next render.
void CompassMarkerRecheck(CompassMarker* markers) {
    for (CompassMarkerEntry& entry : markers->entries) {
        CharCliMarker marker;
        if (entry.id && CharCliMarkerGet(entry.id, &marker))
            entry.visible = CompassMarkerIsVisible(*markers, marker);
    }
}

void CompassMarkerRender(CompassMarker* markers, CompassVec centre, CompassVec d) {
    const float s = CompassSide(markers->rect), half = s * 16 / 256;
    for (CompassMarkerEntry& entry : markers->entries) {
        CharCliMarker marker;
        // The order matters: marker is filled in only if every test passes, and the code below
        // reads it only then.
        const bool shown = entry.id && entry.visible && CharCliMarkerGet(entry.id, &marker);
        HGrModel model = entry.slot < markers->pages.Count() ? markers->pages[entry.slot].model : nullptr;
        if (!shown) {
            // An infinite position keeps a hidden marker out of reach of the hit test.
            entry.position = {INFINITY, INFINITY};
            if (model)
                GrModelSetVisible(model, 0);
            continue;
        }
        const CompassVec o = CompassOffset(centre, {marker.x, marker.y});
        const float r = std::sqrt(o.x * o.x + o.y * o.y);
        // The position is held to the radius, while r above keeps the true distance that the alpha
        // depends on.
        entry.position = CompassToFrame(markers->rect, centre, d, {marker.x, marker.y}, COMPASS_RADIUS);
        if (!model)
            continue;
        GrModelSetVisible(model, 1);
        GrModelSetColor(model, CompassMarkerAlpha(r, entry.id == markers->highlight) << 24 | WHITE);
        CompassPlace(model, entry.position.x, entry.position.y, 2 * half);
    }
}

void CompassMarkerAddModels(CompassMarker* markers, FrameId frame) {
    for (CompassMarkerPage& page : markers->pages)
        if (page.model)
            FrameAddModels(frame, 1, &page.model, LAYER);
}

// Finds the visible marker nearest to a point in frame coordinates, or 0. It uses the positions
// left by the last CompassMarkerRender.
uint32_t CompassMarkerHitTest(const CompassMarker& markers, CompassVec point, CompassVec* position) {
    const float h = markers.rect.y1 - markers.rect.y0;
    uint32_t best = 0;
    float bestSq = HIT_SQ;
    for (const CompassMarkerEntry& entry : markers.entries) {
        if (!entry.visible || !Exists(entry.id))
            continue;
        const float dx = point.x - entry.position.x, dy = point.y - entry.position.y;
        // Dividing by the squared height makes the limit independent of the compass's size. At 256
        // high, 10 units away gives 100 / 65536 and hits, while 12 is exactly the limit and
        // misses.
        const float sq = (dx * dx + dy * dy) / (h * h);
        if (sq < bestSq) {
            bestSq = sq, best = entry.id;
            if (position)
                *position = entry.position;
        }
    }
    return best;
}

// Works from the markers' current world positions, so it needs no earlier render. Unlike the hit
// test it accepts a distance equal to the limit, and of two equally near markers the later entry
// wins.
uint32_t CompassMarkerNear(const CompassMarker& markers, CompassVec world) {
    uint32_t best = 0;
    float bestSq = HIT_SQ;
    for (const CompassMarkerEntry& entry : markers.entries) {
        CharCliMarker marker;
        if (!entry.visible || !entry.id || !CharCliMarkerGet(entry.id, &marker))
            continue;
        const CompassVec o = CompassOffset({marker.x, marker.y}, world);
        const float sq = o.x * o.x + o.y * o.y;
        if (sq <= bestSq)
            bestSq = sq, best = entry.id;
    }
    return best;
}
