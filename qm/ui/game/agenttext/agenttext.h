// Texts over agents in the game view: names that fade with the camera's
// distance and never overlap (one avoidance pass a frame, stacking them
// upward by their centres), and numbers and texts that rise from an agent
// and fade. Each text is a child frame of the game view with its object in
// the frame's param slot. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grmatrix.h"

// The module's start and end, with the game view.
void AtInit();
void AtShutdown();
// What the texts need from the view each frame: the camera's position (the
// names' fade) and the view's width in pixels (texts are kept inside it).
void AtSetView(Coord3f eye, float viewWidth);
// The overlap avoidance, once a frame after the camera is updated.
void AtAvoidUpdate();
// The live floaters rise and fade by the frame's time; those whose time is
// over destroy their frames.
void AtFloatersUpdate(float seconds);
unsigned AtFloaterCount();

// Frame procedures; the create param is the agent views' record.
int AtNameProc(const FrameMsgHdr* hdr, void* p1, void* p2);         // AvLabelMsg
int AtModelNumberProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // AvFloatingValue

// A name's opacity at the squared distance from the camera: 1 up to 1000
// units, falling linearly in the squared distance to 0.55 at 3000 and beyond.
float AtNameOpacity(float distanceSquared);

// The glyphs of a number, left to right: cells 0..9 the digits, 10 the minus
// sign, 11 the plus sign. 0 is the one digit 0; any other number has its sign
// and every digit of its magnitude.
const unsigned AT_GLYPH_MINUS = 10, AT_GLYPH_PLUS = 11, AT_GLYPHS_MAX = 11;
unsigned AtNumberGlyphs(int32_t number, uint8_t glyphs[AT_GLYPHS_MAX]);
// A glyph's cell on its 4 x 4 digit sheet: u0, v0, u1, v1.
void AtGlyphCell(unsigned glyph, float uv[4]);

// A curve of keys (time in seconds, value), linear or smoothed.
struct AtCurveKey {
    float time, value;
};
struct AtCurve {
    const AtCurveKey* keys;
    unsigned count;
    bool smooth;
};
float AtCurveEval(const AtCurve& curve, float t);

// The floaters' splines: 0 positive numbers, 1 zero and negative numbers,
// 2 model texts, each with a scale, an opacity and a height curve.
const unsigned AT_SPLINES = 3;
struct AtSplineSample {
    float scale, opacity, height;
};
AtSplineSample AtSplineEval(unsigned spline, float t);
float AtSplineDuration(unsigned spline);
// A model floater's look after this long: its scale (the curve's times the
// size scale), opacity and rise above its start. Over once the spline's time
// has passed or the scale or the opacity comes to 0.
struct AtFloaterLook {
    bool alive;
    float scale, opacity, rise;
};
AtFloaterLook AtFloaterLookAt(unsigned spline, float sizeScale, float elapsed);

// The size scale of a model floater: the floater scale preference (0..100)
// against the font scale, larger near the camera, never below 0.5. A negative
// squared distance means the agent is not valid.
float AtModelFloatScale(unsigned floaterScale, float fontScale, float distanceSquared);

// A plain floating text's alpha (0..255) after it travelled this far (0..50
// pixels); row 0 fades in and out fast, row 1 slowly.
unsigned AtFloatAlpha(unsigned row, float travelled);
