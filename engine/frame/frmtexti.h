// Inside frame text: the font cache, the styles and the line layout, shared
// by the frame system's own files and its tests.
#pragma once

#include "engine/frame/frmint.h"
#include "engine/frame/frmtext.h"

// --- fonts (frmfont.cpp)
const float FRAME_BUILTIN_FONT_HEIGHT = 14;  // pixels, when no font is registered at all

void FrFontSetLanguage(unsigned language);
void FrFontSetScale(int step);  // above -10; negative steps shrink the UI
int FrFontGetScale();
// Closes every cached font; they are made again on first use.
void FrFontFlush();
// Forgets every registration too (frame-system shutdown).
void FrFontShutdown();
// Every output may be null. The font is a new reference; height in root units.
void FrFontGet(unsigned size, HGrFont* outFont, float* outHeight, unsigned* outFlags);

// --- styles (frmtextstyle.cpp)
struct FrameTextStyleData {
    unsigned font;
    unsigned flags;
    uint32_t colour;
    wchar_t* tag;  // owned; null for none
};
#if !defined(_WIN64)
static_assert(sizeof(FrameTextStyleData) == 16);
#endif
const FrameTextStyleData& FrTextGetStyle(unsigned style);
float FrTextGetStyleFontHeight(unsigned style);
void FrTextStylesShutdown();

// --- layout (frmtextlayout.cpp)
// Returns the number of lines laid out.
unsigned FrTextLayout(FrameId frameId, const wchar_t text[], unsigned length, const FrameRect& rect,
                      unsigned layoutFlags, unsigned style, unsigned effectFlags, uint32_t colour,
                      FrameTextParams* params, TArray<HGrModel>* models);

struct FrameTextBreak {
    unsigned drawn;
    unsigned consumed;
    float width;
};
FrameTextBreak FrTextBreakLine(const wchar_t text[], unsigned remaining, float width, float indent,
                               unsigned layoutFlags, HGrFont font, float height, unsigned effect);
bool FrTextIsBreakBefore(const wchar_t* p, const wchar_t* lineStart);

// --- requests (frmtextreq.cpp)
unsigned FrTextPendingRequests();

// The hooks of the frame core that the text parts answer.
void FrameTextFillHooks(FrameHooks* hooks);
