// The game's progress bars over the engine's progress control: the action bar
// (casting and loading, four skins, a cross-fade between skins and two
// pulses) and the stat bar (health, energy, experience and the like: ten
// skins, eight team colours, a lowered-maximum overlay, rate arrows, a text
// and two highlight frames). The base keeps the values and asks for the
// models; the machinery below (fill strips, the fallback fill, rate arrows,
// easing and colour blends) is shared with the other bars of the game.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"

// --- the action bar
const unsigned UI_CTL_PROGRESS_ACTION_SKINS = 4;  // the skin of no art: the fallback fill
const unsigned UI_CTL_PROGRESS_ACTION_MSG_PULSE0 = 80;
const unsigned UI_CTL_PROGRESS_ACTION_MSG_PULSE1 = 81;
const unsigned UI_CTL_PROGRESS_ACTION_MSG_SKIN = 82;  // p1: skin 0..4
int UiCtlProgressActionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the stat bar
const unsigned UI_CTL_PROGRESS_STAT_SKINS = 9;  // none
const unsigned UI_COLOR_IDS = 8;                // no team colour
const unsigned UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT0 = 80;   // p1: bool
const unsigned UI_CTL_PROGRESS_STAT_MSG_LOWERED_MAX = 81;  // p1: values above it get the overlay
const unsigned UI_CTL_PROGRESS_STAT_MSG_ARROWS = 82;       // p1: signed rate-arrow count
const unsigned UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT1 = 83;   // p1: bool
const unsigned UI_CTL_PROGRESS_STAT_MSG_SKIN = 84;         // p1: skin 0..9
const unsigned UI_CTL_PROGRESS_STAT_MSG_TEAM_COLOR = 85;   // p1: team colour 0..8
// Styles of the stat bar.
const unsigned UI_CTL_PROGRESS_STAT_STYLE_SPILL = 0x8000;  // the text may run past the bar's ends
const unsigned UI_CTL_PROGRESS_STAT_STYLE_WIDE = 0x10000;  // wider frame art, no margins
const unsigned UI_CTL_PROGRESS_STAT_STYLE_DIM = 0x20000;   // every model at alpha 60, no cross-fade
int UiCtlProgressStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the mission bar: fill and border fade to new colours over half a
// second, a marker strip at the fill's edge, rate arrows; no text.
enum : unsigned {
    UI_CTL_PROGRESS_MISSION_MSG_BORDER_COLOR = 80,  // p1: const uint32_t*
    UI_CTL_PROGRESS_MISSION_MSG_FILL_COLOR = 81,    // p1: const uint32_t*
    UI_CTL_PROGRESS_MISSION_MSG_ARROWS = 82,        // p1: signed rate-arrow count
};
int UiCtlProgressMissionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The five colour adjustments of a team colour 1..7 (GrTextureAdjustColor's
// brightness, contrast, hue, saturation and value). The constant tables
// install it; without one the team images keep the art's own colour.
using FUiTeamColorAdjust = void (*)(unsigned colorId, float adjust[5]);
void UiCtlProgressSetTeamColorProc(FUiTeamColorAdjust proc);

// --- the shared machinery

// Fill sources: the stat bar's 18 and the action bar's 4 index their own
// tables; the count of a table is the fallback fill.
const unsigned UI_CTL_PROGRESS_ACTION_SOURCES = 4;
const unsigned UI_CTL_PROGRESS_STAT_SOURCES = 18;
const unsigned UI_CTL_PROGRESS_STAT_SOURCE_OVERLAY = 7;
const unsigned UI_CTL_PROGRESS_STAT_SOURCE_TEAM_FIRST = 10;

// An image that slides along the bar: the strip left of the fill column
// repeats the image's first column, right of the edge column its last.
struct UiCtlProgressFillSource {
    HGrMaterial material;
    float uMin, vMin, uMax, vMax;  // the image's rectangle in its texture
    unsigned width, height;        // of the image, in frame units
    unsigned fillColumn;           // lands on the fill position
    unsigned edgeColumn;           // ends the edge
};

// The fill strip's geometry: pairs of vertices at one x (upper edge first),
// two triangles between neighbouring pairs.
struct UiCtlProgressVertex {
    float x, y, z, u, v;
};
struct UiCtlProgressStrip {
    unsigned vertexCount;  // 4, 6 or 8
    unsigned indexCount;   // 6, 12 or 18
    UiCtlProgressVertex vertices[8];
    uint16_t indices[18];
};
// A maximum of 0 fills nothing.
void UiCtlProgressFillStrip(const FrameRect& rect, const UiCtlProgressFillSource& source, unsigned value,
                            unsigned max, UiCtlProgressStrip* strip);
// New models in frame units with the identity world transform.
HGrModel UiCtlProgressBuildFill(const FrameRect& rect, const UiCtlProgressFillSource& source, unsigned value,
                                unsigned max);
// Magenta up to the fill, dark purple after it: a bar whose art is missing.
const uint32_t UI_CTL_PROGRESS_FALLBACK_FILLED = 0xFFFF00FF;
const uint32_t UI_CTL_PROGRESS_FALLBACK_EMPTY = 0xFF800080;
HGrModel UiCtlProgressBuildFallback(const FrameRect& rect, unsigned value, unsigned max);

// Rate arrows beside the centred text, one per unit of the count, running
// outward (left for a negative count) and never past the bar. Returns how
// many fit; their rectangles go to rects (room for |arrows|).
unsigned UiCtlProgressArrowRects(const FrameRect& bounds, int arrows, float arrowHeight, float textWidth,
                                 FrameRect rects[]);
// Adds them to the layer; their models are appended to outList when given.
void UiCtlProgressAddRateArrows(FrameId frameId, unsigned contentLayer, const FrameRect& bounds, int arrows,
                                float arrowHeight, float textWidth, TArray<HGrModel>* outList);
// The arrows' images, shared by the bars that draw arrows.
void UiCtlProgressRateArrowsAddRef();
void UiCtlProgressRateArrowsRelease();

// Smooth step of the time left: 1 with no duration, 0 at the start, 1 at the end.
float UiCtlProgressEase(float elapsed, float duration);
// A colour fade runs t from 0.5 down to 0: from at 0.5, to at 0.
uint32_t UiCtlProgressBlendColor(float timeLeft, uint32_t from, uint32_t to);

// The stat bar's fill source for a skin and team colour.
unsigned UiCtlProgressStatSource(unsigned skin, unsigned teamColorId);
