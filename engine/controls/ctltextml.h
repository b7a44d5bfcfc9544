// Marked-up text: display text with tags in angle brackets (line and
// paragraph breaks, quoted text, inline images, anchors, bold, underline and
// strike, colours, text styles, indents and list items with a bullet), laid
// out by one walk that hands each stretch of plain text and each image to a
// callback; and the control that shows a coded text laid out so, with its
// anchors as text buttons that report their id.
//
// Marked-up text comes from servers and other players: every problem in it
// is logged and skipped, never fatal, and the walk never reads past the
// text's end.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/gr/grtexture.h"

namespace CtlTextMl {

const unsigned TAG_PARAMS = 12;
const unsigned TEXT_PARAM_CHARS = 128;  // with the terminator

// Text from outside could nest without end, and every change of the state
// goes over the open tags: past this depth opening tags are logged and left
// out. Likewise images that text flows beside, at most, on one stretch of lines.
const unsigned MAX_TAG_DEPTH = 64;
const unsigned MAX_IMAGE_FLOATS = 64;

// Parameter numbers; bit 1 << n of specifiedParams says parameter n was given.
enum : unsigned {
    PARAM_HALIGN,
    PARAM_ART_SIZE,
    PARAM_CONSUME_V,
    PARAM_FILE_ID,
    PARAM_COLOR,
    PARAM_SIZE,
    PARAM_HOVER_COLOR,
    PARAM_TEXT_FLOW,
    PARAM_VIEW_POS,
    PARAM_VIEW_SIZE,
    PARAM_VALUE,
    PARAM_TEXT,
};

enum : uint32_t { HALIGN_CENTER = 1, HALIGN_LEFT = 2, HALIGN_RIGHT = 3 };

struct TagParams {
    uint32_t specifiedParams;
    FrameVec2 artSize;
    uint32_t halign;
    uint32_t consumeV;
    uint32_t fileId;
    uint32_t textFlow;
    uint32_t color;  // ARGB
    FrameVec2 size;
    uint32_t hoverColor;
    FrameVec2 viewPos;
    FrameVec2 viewSize;
    uint32_t value;
    wchar_t text[TEXT_PARAM_CHARS];

    bool Has(unsigned param) const { return (specifiedParams >> param) & 1; }
};

// What the callbacks are told of the text around them.
struct TextState {
    int32_t anchorId;  // -1: an anchor without one
    uint32_t anchorColor;
    uint32_t anchorEffect;
    uint32_t anchorHoverColor;
    uint32_t textColor;  // 0: the text style's
    uint32_t effectFlags;
    int32_t textStyle;  // -1: the frame's own
    uint32_t indentLevel;
    uint32_t anchorActive;
    wchar_t anchorText[TEXT_PARAM_CHARS];
};

// One image: its lower-left corner at position and the given size, showing
// the part of the art from viewPos, viewSize large, of an art artSize large.
// The image is a texture (the image control's kind); the callback takes its
// own reference when it keeps it.
using ImageCallback = void (*)(const TextState* state, HGrTexture image, FrameVec2 position, FrameVec2 size,
                               FrameVec2 artSize, FrameVec2 viewPos, FrameVec2 viewSize, void* user);
// At most *snippetCharCount characters of text laid out in box, going on at
// the pen *offset (relative to box.x0, box.y1; y <= 0), as the frame text
// layout's pen. Writes the characters consumed and the rectangle covered.
using SnippetCallback = void (*)(const TextState* state, const FrameRect& box, FrameVec2* offset, FrameRect* bounds,
                                 unsigned* snippetCharCount, const wchar_t text[], void* user);

// Lays out the zero-terminated text in rect; boundsOut (optional) gets the
// union of all that was placed. Without an image callback image tags and
// bullets are left out. images[i] is the image of <img=i>.
void Markup(const TextState& baseState, float fontHeight, const FrameRect& rect, FrameRect* boundsOut,
            const wchar_t text[], const HGrTexture images[], unsigned imageCount, ImageCallback imageCallback,
            SnippetCallback snippetCallback, void* user);

// The parameters up to ">" or the text's end; returns the cursor there.
const wchar_t* ConvertParamSeries(const wchar_t* cursor, TagParams* params);
// One unsigned or colour value; the cursor after it, or null (out = 0xFFFFFFFF).
const wchar_t* ConvertParamUnsigned(const wchar_t* text, uint32_t* out, bool warnSeparators);
// "(a, b)" into dimensions floats; the cursor after it, or null.
const wchar_t* ConvertParamCoordinateFloat(const wchar_t* text, unsigned dimensions, float out[]);

}  // namespace CtlTextMl

// The bullet of list items; a null file name only lets go of the old one.
void CtlTextMlSetBulletArt(const wchar_t fileName[], FrameVec2 artSize, FrameVec2 viewPos, FrameVec2 viewSize,
                           FrameVec2 offset);
// The image of a file for the image tags and the control's image list.
HGrTexture CtlTextMlImageMaterial(const wchar_t fileName[]);

// --- the control

const unsigned CTL_TEXTML_STYLE_SINGLE_LINE = 0x2000;
const unsigned CTL_TEXTML_STYLE_LIST_ANCHORS = 0x4000;  // anchors listed to the parent, not shown
const unsigned CTL_TEXTML_STYLE_ANCHOR_CLICK_ON_PRESS = 0x8000;

// Child codes.
const unsigned CTL_TEXTML_CHILD_IMAGE = 0;
const unsigned CTL_TEXTML_CHILD_ANCHOR_IMAGE = 1;
const unsigned CTL_TEXTML_CHILD_ANCHOR = 2;

// Notifications.
const unsigned CTL_TEXTML_NOTIFY_ANCHORS = 6;  // param: const CtlTextMlAnchorList*
const unsigned CTL_TEXTML_NOTIFY_ANCHOR = 7;   // param: the anchor id
const unsigned CTL_TEXTML_NOTIFY_FILTER = 8;   // data: TArray<wchar_t>* display text, may be changed
const unsigned CTL_TEXTML_NOTIFY_READY = 9;    // param: the request param

const uint32_t CTL_TEXTML_ANCHOR_COLOR = 0xFF64BEEB;
const uint32_t CTL_TEXTML_ANCHOR_HOVER_COLOR = 0xFF78D2FF;
const unsigned CTL_TEXTML_ANCHOR_EFFECT = 256;

struct CtlTextMlAnchorText {
    uint32_t anchorId;
    wchar_t* text;
};
struct CtlTextMlAnchorList {
    const CtlTextMlAnchorText* entries;  // null when none
    unsigned count;
};

// Message 83.
struct CtlTextMlImages {
    const wchar_t* codedText;
    unsigned imageCount;
    const wchar_t* const* imageFilenames;
};

// Messages.
const unsigned CTL_TEXTML_MSG_REFILTER = 70;
const unsigned CTL_TEXTML_MSG_GET_ANCHOR_TEXT = 71;   // p1: const unsigned[2] {id, size}, p2: wchar_t*
const unsigned CTL_TEXTML_MSG_GET_ANCHOR_PARAM = 72;  // as 71
const unsigned CTL_TEXTML_MSG_GET_TEXT = 73;          // p2: TArray<wchar_t>*
const unsigned CTL_TEXTML_MSG_GET_CODED = 74;         // p2: TArray<wchar_t>*
const unsigned CTL_TEXTML_MSG_ANCHOR_COLOR = 75;      // p1: const uint32_t*
const unsigned CTL_TEXTML_MSG_ANCHOR_EFFECT = 76;     // p1: effect word
const unsigned CTL_TEXTML_MSG_ANCHOR_HOVER = 77;      // p1: const uint32_t*
const unsigned CTL_TEXTML_MSG_TEXT_COLOR = 78;        // p1: const uint32_t*
const unsigned CTL_TEXTML_MSG_SET_FILTER = 79;        // p1: flag
const unsigned CTL_TEXTML_MSG_SET_EFFECT = 80;        // p1: effect word
const unsigned CTL_TEXTML_MSG_SET_CODED = 82;         // p1: coded text
const unsigned CTL_TEXTML_MSG_SET_IMAGES = 83;        // p1: const CtlTextMlImages*

// Create parameter: coded text or null.
int CtlTextMlProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlTextMlGetAnchorText(FrameId frameId, unsigned anchorId, unsigned size, wchar_t buffer[]);
void CtlTextMlGetAnchorParam(FrameId frameId, unsigned anchorId, unsigned size, wchar_t buffer[]);
void CtlTextMlGetText(FrameId frameId, TArray<wchar_t>* decodedText);
void CtlTextMlGetCodedText(FrameId frameId, TArray<wchar_t>* codedText);
void CtlTextMlSetColorPtr(FrameId frameId, const uint32_t* colour);
void CtlTextMlSetTextColor(FrameId frameId, const uint32_t* colour);
void CtlTextMlSetTextFilter(FrameId frameId, bool filter);
void CtlTextMlSetStyle(FrameId frameId, unsigned effect);
void CtlTextMlSetCodedText(FrameId frameId, const wchar_t codedText[]);
