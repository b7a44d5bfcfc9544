// Texts over agents in the game view: names that fade with the camera's
// distance and never overlap (one avoidance pass a frame, stacking them
// upward by their centres), and numbers and texts that rise from an agent
// and fade. Each text is a child frame of the game view with its object in
// the frame's param slot. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
int AtMonologProc(const FrameMsgHdr* hdr, void* p1, void* p2);      // AtMonologMsg
int AtPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2);        // AtPartyMsg

// A tag over another player's character: the player, the size of the
// player's party and the text's colour.
struct AtPartyMsg {
    uint32_t player;
    uint32_t size;
    uint32_t colour;
};
// A party of this size is shown by the player's name; a larger one by its
// size and the party icon.
bool AtPartyShowsName(uint32_t partySize);
// Where a tag's text and icon stand in a frame of this size (their lower
// left corners), and the size a tag asks for around its text.
const float AT_PARTY_ICON = 16;
struct AtPartyPlaces {
    FrameVec2 text, icon;
};
AtPartyPlaces AtPartyLayout(FrameVec2 textSize, bool hasText, FrameVec2 frameSize);
FrameVec2 AtPartyMeasure(FrameVec2 textSize, bool hasIcon);

// A speech bubble over an agent: its coded text, how long it shows before
// it fades (0: by the text's length) and whether long lines are cut.
struct AtMonologMsg {
    uint32_t agent;
    const wchar_t* text;
    uint32_t ms;
    uint32_t shorten;
};
// The player's chat filter at a level, over a line in place; it returns the
// line's new length, never more than it was. The game view installs the
// chat's word filter; without one, lines show unfiltered.
using FAtChatFilter = size_t (*)(wchar_t text[], size_t count, unsigned level);
void AtSetChatFilter(FAtChatFilter filter);
// What a bubble shows of a decoded line: "[text;data]" links as "[text]",
// "<p>" marks dropped (each from the left until the first that is none),
// the chat filter, and with shorten a line over 31 characters cut to 28 and
// "...".
std::wstring AtMonologText(const wchar_t decoded[], unsigned filterLevel, bool shorten);
// How long a line of this many characters shows before its fade.
float AtMonologSeconds(size_t characters);
// The left edge of the bubble's tail in its content: under the agent,
// at least 4 pixels from either side.
float AtMonologTail(float anchorX, float positionX, float rectWidth, float contentWidth);

// A name's opacity at the squared distance from the camera: 1 up to 1000
// units, falling linearly in the squared distance to 0.55 at 3000 and beyond.
float AtNameOpacity(float distanceSquared);

// The glyphs of a number, left to right: cells 0..9 the digits, 10 the minus
// sign, 11 the plus sign. 0 is the one digit 0; any other number has its sign
// and every digit of its magnitude.
const unsigned AT_GLYPH_MINUS = 10, AT_GLYPH_PLUS = 11, AT_GLYPHS_MAX = 11;
unsigned AtNumberGlyphs(int32_t number, uint8_t glyphs[AT_GLYPHS_MAX]);
// The digit sheet (its archive file) of a number of this kind: kind 0 has
// one for gains and two for losses, by whether the source agent is valid.
unsigned AtNumberSheet(uint32_t kind, int32_t number, bool sourceValid);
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
