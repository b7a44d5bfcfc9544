// Frame text: the fonts of every (language, scale step, size), the text styles
// that name a size, an effect word and a colour, the layout that breaks text
// into lines inside a rectangle, and text requests that turn coded text into
// display text for a frame. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/gr/fnt/fntfont.h"
#include "base/rtl/handle.h"

HANDLE_DECLARE(HGrModel);

// --- fonts

struct FrameFontExtents {
    unsigned width;   // glyph cell, pixels
    unsigned height;  // never 0
};

struct FrameCharRange {
    unsigned first;
    unsigned last;  // inclusive
};

// Once per (language, step, size) at start-up. Without files the size takes
// the built-in font at the registered height. An absent file name is null or "".
void FrameFontRegister(unsigned language, unsigned step, unsigned size, unsigned flags, FrameFontExtents extents,
                       unsigned fileCount, const wchar_t* const fileNames[], const FrameCharRange charRanges[]);
// How much larger the UI's text is than at language 0, step 0.
float FrameGetFontScale();

// --- text styles

const unsigned FRAME_TEXT_STYLE_DEFAULT = (unsigned)-1;  // the frame's own style

// colour is ARGB with a non-zero alpha; tag names the style for marked-up text.
void FrameSetTextStyleData(unsigned style, unsigned font, unsigned flags, uint32_t colour, const wchar_t tag[]);
int FrameFindTextStyle(const wchar_t tag[]);  // -1 when no style has the tag
// Sends FRAME_MSG_TEXT_STYLE.
void FrameSetTextStyle(FrameId frameId, unsigned style);
unsigned FrameGetTextStyle(FrameId frameId);
float FrameGetFontHeight(FrameId frameId);  // of the frame's style, in root units
float FrameGetStyleFontHeight(unsigned style);  // not FRAME_TEXT_STYLE_DEFAULT

// --- layout

// Layout flags.
const unsigned FRAME_TEXT_CENTRE = 0x1;     // each line centred horizontally
const unsigned FRAME_TEXT_RIGHT = 0x2;      // lines against x1
const unsigned FRAME_TEXT_VCENTRE = 0x4;    // the block centred vertically
const unsigned FRAME_TEXT_BOTTOM = 0x8;     // the block against y0
const unsigned FRAME_TEXT_ONE_LINE = 0x10;  // one line, no word breaks

// Measuring outputs, each present by its flag.
const unsigned FRAME_TEXT_PARAM_BOUNDS = 0x1;
const unsigned FRAME_TEXT_PARAM_CHARS = 0x2;
const unsigned FRAME_TEXT_PARAM_LINE_DATA = 0x4;
const unsigned FRAME_TEXT_PARAM_PEN = 0x8;

struct FrameTextLineData {
    const wchar_t* first;  // the line's first character
    unsigned drawn;
    unsigned consumed;  // drawn plus the break whitespace skipped
    FrameRect box;
};

struct FrameTextParams {
    uint8_t flags;
    FrameRect* bounds;                    // inverted when nothing was laid out
    unsigned* chars;                      // characters consumed
    TArray<FrameTextLineData>* lineData;  // appended to
    FrameVec2* pen;                       // in: where a continued text goes on; out: where it stopped
};

#if !defined(_WIN64)
static_assert(sizeof(FrameTextLineData) == 28);
static_assert(sizeof(FrameTextParams) == 20);
#endif

// Text models are built by the renderer; until it is plugged in the layout
// measures and places lines but appends no models.
using FrameTextModelBuilder = HGrModel (*)(HGrFont font, const wchar_t text[], unsigned chars, float height,
                                           const float origin[3], const FrameRect& box, uint32_t colour,
                                           unsigned effect);
void FrameTextSetModelBuilder(FrameTextModelBuilder builder);

// --- text requests: coded text decoded for a frame, which receives
// FRAME_MSG_TEXT_READY with a FrameMsgTextReady once it is ready.
struct FrameMsgTextReady {
    uintptr_t param;
    const wchar_t* text;
};

// The text system's decoder; the result may come before decode returns.
using FrameTextResultFunc = void (*)(const wchar_t text[], void* param);
struct FrameTextDecoder {
    void (*decode)(const wchar_t coded[], FrameTextResultFunc resultFunc, void* param);
    void (*cancel)(FrameTextResultFunc resultFunc, void* param);
};
void FrameTextSetDecoder(const FrameTextDecoder* decoder);  // null: none

// Replaces a pending request of the same frame and param.
void FrameRequestText(FrameId frameId, const wchar_t codedText[], uintptr_t param);
