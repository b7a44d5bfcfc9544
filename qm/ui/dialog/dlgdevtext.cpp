// The developer text-style dialog: every text style of the UI with its
// description, and the marked-up text's colour tags in their colours.
#include <cstdarg>
#include <cwchar>

#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/consttext.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/dialog/dlgdev.h"

namespace {

// Indexed by style number. Styles from 12 on have no entry here and show as a question mark.
const wchar_t* const STYLE_NAMES[] = {L"BODY",      L"BODY_EMPHASIS",  L"BODY_DEEMPHASIS",  L"CONTROL",
                                      L"CONTROL_DISABLED", L"CONTROL_HIGHLIGHT", L"TITLEBAR", L"HEADER_1",
                                      L"HEADER_2",  L"BANNER_SUB",     L"BANNER",           L"CINECAPTION"};
// Indexed by the record's font number, which has an order of its own: 6 is TITLEBAR in the table
// above but BANNER_SUB here.
const wchar_t* const FONT_NAMES[] = {L"BODY",     L"BODY_EMPHASIS", L"TITLEBAR",   L"HEADER_1",
                                     L"HEADER_2", L"CINECAPTION",   L"BANNER_SUB", L"BANNER"};
// The position is the bit number in the style's flags: Bold is bit 0, Underline bit 8. A name put
// in the middle would shift the meaning of all that follow.
const wchar_t* const EFFECT_NAMES[] = {L"Bold",   L"Hotkey",         L"Inverse",     L"Outline",  L"Shadow",
                                       L"Shadow Inverse", L"Shadow Soft", L"Strikeout", L"Underline"};
const unsigned EFFECT_BITS = sizeof(EFFECT_NAMES) / sizeof(EFFECT_NAMES[0]);

template <size_t N>
const wchar_t* NameOf(const wchar_t* const (&names)[N], unsigned index) {
    return index < N ? names[index] : L"?";
}

// Keeps the array one null-terminated string over repeated calls: the old terminator is cut off
// before the new piece goes on with its own. An array holding "ab" has 3 elements, and adding "cd"
// makes 5. A formatted piece has to fit in 256 characters with its null.
void Append(TArray<wchar_t>* text, const wchar_t format[], ...) {
    wchar_t line[256];
    va_list args;
    va_start(args, format);
    vswprintf(line, 256, format, args);
    va_end(args);
    if (text->Count() && !text->Ptr()[text->Count() - 1])
        text->Trunc(text->Count() - 1);
    text->Append(line, (unsigned)wcslen(line) + 1);
}

}  // namespace

void DlgDevTextDescribeStyle(unsigned style, TArray<wchar_t>* text) {
    DlgDevTextDescribe(style, ConstTextStyleGet(style), FrameGetStyleFontHeight(style), text);
}

void DlgDevTextDescribe(unsigned style, const ConstTextStyle& s, float height, TArray<wchar_t>* text) {
    Append(text, L"    * Style: %ls (%d)\n    * Font: %ls (%d)\n", NameOf(STYLE_NAMES, style), (int)style,
           NameOf(FONT_NAMES, s.font), (int)s.font);
    Append(text, L"    * Effects: %#x", s.flags);
    if (s.flags) {
        Append(text, L" (");
        // left holds the bits not yet named, which decides between a comma and the closing
        // bracket. Flags 0x11 give (Bold, Shadow). 0x201 has a bit beyond the names: Bold is
        // followed by a comma, and the bit still left after the loop adds the question mark,
        // giving (Bold, ?).
        unsigned left = s.flags;
        for (unsigned bit = 0; bit < EFFECT_BITS; ++bit) {
            if (!(left & 1u << bit))
                continue;
            left &= ~(1u << bit);
            Append(text, left ? L"%ls, " : L"%ls)", EFFECT_NAMES[bit]);
        }
        if (left)
            Append(text, L"?)");
    }
    // Two digits per component: without them 0xFF, 0x08, 0x00 and 0xF, 0x80, 0x0 print alike.
    Append(text, L"\n    * Color (RGB): 0x%02X%02X%02X (%u, %u, %u)\n", s.red, s.green, s.blue, s.red, s.green,
           s.blue);
    Append(text, L"    * Height: %.1f\n\n", (double)height);
}

namespace {

const wchar_t* const COLOUR_TAGS[] = {L"@CinName",     L"@ItemCommon",  L"@ItemEnhance", L"@ItemUncommon",
                                      L"@ItemRare",    L"@ItemUnique",  L"@ItemDull",    L"@ItemBasic",
                                      L"@ItemBonus",   L"@ItemAssign",  L"@ItemCustom",  L"@ItemRestrict",
                                      L"@Label",       L"@Quest",       L"@Warning"};
const uint32_t DESCRIPTION_COLOUR = 0xffc7f0fe;
const unsigned STR_SAMPLE = 41;
const unsigned MARKUP_STYLE = 9;

// The list: per style a sample in that style and its description, then
// each colour tag in its colour.
void Fill(FrameId list) {
    // One counter runs through both loops and gives each item its own child code: style 3 gets 6
    // for its sample and 7 for its description, and the tags follow on.
    unsigned code = 0;
    for (unsigned style = 0; style < CONST_TEXT_STYLES; ++style) {
        const FrameId sample = CtlFrameListAddItem(list, {0, code++, CtlTextProc, (uintptr_t)TextEncodeId(STR_SAMPLE)});
        FrameSetTextStyle(sample, style);
        // A new array for each style, because DlgDevTextDescribeStyle appends to what it is given.
        TArray<wchar_t> text;
        DlgDevTextDescribeStyle(style, &text);
        const FrameId description = CtlFrameListAddItem(list, {0, code++, CtlTextProc, (uintptr_t)TextEncodeLiteral(text.Ptr())});
        const uint32_t colour = DESCRIPTION_COLOUR;
        FrameSendMsg(description, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }
    for (const wchar_t* tag : COLOUR_TAGS) {
        wchar_t markup[64];
        // The tag names the colour and is also the text shown in it. The longest tags have 13
        // characters, which makes 34 with the markup, inside the 64.
        swprintf(markup, 64, L"<c=%ls>%ls</c>", tag, tag);
        const FrameId item = CtlFrameListAddItem(list, {0, code++, CtlTextMlProc, (uintptr_t)TextEncodeLiteral(markup)});
        FrameSetTextStyle(item, MARKUP_STYLE);
    }
}

}  // namespace

// The content is one child, code 0: a view whose page is a frame list. That page has to exist
// before Fill can add items to it, and the dialog class is pushed once the content is in place.
int DlgDevTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, CtlDefProc, 0x20);
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameId view = FrameCreate(id, 0x20380, 0, UiCtlViewProc, 0);
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        Fill(CtlViewGetPage(view));
        FramePushClass(id, UiCtlDlgProc, 89);
        FrameSetTitle(id, TextEncodeLiteral(L"DlgDevText"));
        return result;
    }
    // The dialog asks for the size its view wants within the space offered.
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = FrameMeasure(FrameGetChild(id, 0), {measure.innerWidth, measure.innerHeight});
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
