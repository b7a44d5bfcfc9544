// Text styles: a font size, effect bits, a colour and a tag, by number; and
// the frame's own style word.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/str.h"
#include "engine/frame/frmtexti.h"

namespace {

const uint32_t WHITE = 0xFFFFFFFF;

// Indexed by style number. Each entry owns its tag string, which is freed when the entry is set
// again and at shutdown.
TArray<FrameTextStyleData> s_styleData;
const FrameTextStyleData s_defaultStyle = {0, 0, WHITE, nullptr};

bool HasAlpha(uint32_t colour) {
    return (colour >> 24) != 0;
}

}  // namespace

// Setting a number past the end first fills the gap with untagged white defaults: on an empty
// table, style 3 adds entries 0 to 3 and then overwrites entry 3.
void FrameSetTextStyleData(unsigned style, unsigned font, unsigned flags, uint32_t colour, const wchar_t tag[]) {
    ASSERT_TEXT(HasAlpha(colour), "color.a != 0");
    while (s_styleData.Count() <= style)
        s_styleData.Add(s_defaultStyle);
    FrameTextStyleData& data = s_styleData[style];
    ExeHeapFree(data.tag);
    data = {font, flags, colour, tag ? StrDup(tag) : nullptr};
}

// Returns the lowest number whose tag matches; entries without a tag are skipped.
int FrameFindTextStyle(const wchar_t tag[]) {
    ASSERT_TEXT(tag, "textMlFontTag");
    for (unsigned style = 0; style < s_styleData.Count(); ++style) {
        const wchar_t* own = s_styleData[style].tag;
        if (own && !StrCmpI(own, tag))
            return (int)style;
    }
    return -1;
}

// Always yields a style. A number past the end reads the last entry, so with three entries style 7
// gives entry 2, and an entry with zero alpha gives way to the nearest lower one that has some.
// The reference points into the table, so setting that style again changes what it shows.
const FrameTextStyleData& FrTextGetStyle(unsigned style) {
    // Without this, Count() - 1 would wrap round on an empty table.
    if (!s_styleData.Count())
        return s_defaultStyle;
    unsigned index = std::min(style, s_styleData.Count() - 1);
    while (index && !HasAlpha(s_styleData[index].colour))
        --index;
    ASSERT_TEXT(HasAlpha(s_styleData[index].colour), "s_styleData[style].color.a != 0");
    return s_styleData[index];
}

float FrTextGetStyleFontHeight(unsigned style) {
    float height = 0;
    FrFontGet(FrTextGetStyle(style).font, nullptr, &height, nullptr);
    return height;
}

void FrTextStylesShutdown() {
    for (FrameTextStyleData& data : s_styleData)
        ExeHeapFree(data.tag);
    s_styleData.Clear();
}

void FrameSetTextStyle(FrameId frameId, unsigned style) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    // Stored before the message goes out, so a handler that asks for the style gets the new one.
    frame->m_textStyle = style;
    CMsgSend(frame, FRAME_MSG_TEXT_STYLE, (void*)(uintptr_t)style, nullptr);
}

unsigned FrameGetTextStyle(FrameId frameId) {
    return FrameFromIdOrRoot(frameId)->m_textStyle;
}

float FrameGetFontHeight(FrameId frameId) {
    return FrTextGetStyleFontHeight(FrameGetTextStyle(frameId));
}
