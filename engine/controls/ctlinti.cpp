// The helpers the controls share.
#include "engine/controls/ctlinti.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/gr/grtexture.h"

// Makes one-colour quads, keeps caption text and passes pointer messages on to the parent. A
// caption holds the coded text with its terminator, then the display text in the same array, and
// m_displayIndex says where the display text begins. SetCoded and Redecode ask for a decode, and
// Decoded stores the answer.
void CtlAddSolidQuad(FrameId frameId, const FrameRect& rect, uint32_t colour, unsigned layer, HGrModel* outModel) {
    HGrTexture texture = GrTextureCreateSolid(colour);
    FrameAddTexture(frameId, rect, texture, {0, 0}, {1, 1}, layer, outModel);
    // This handle was made here, so it is closed here, after the quad was added with it.
    HandleClose(HandleToRec(texture));
}

void CCtlCaption::SetCoded(FrameId frameId, const wchar_t coded[], uintptr_t requestParam) {
    ASSERT(coded);
    m_text.Assign(coded, StrLen(coded) + 1);
    // Marked pending before the request goes out, so an answer arriving during the call is not
    // overwritten.
    m_displayIndex = -1;
    FrameRequestText(frameId, m_text.Ptr(), requestParam);
}

void CCtlCaption::SetPlain(const wchar_t text[], unsigned maxChars) {
    ASSERT(text);
    unsigned chars = StrLen(text);
    if (chars > maxChars)
        chars = maxChars;
    m_text.Assign(text, chars);
    m_text.Add(0);
    m_displayIndex = 0;
}

void CCtlCaption::Decoded(const wchar_t text[]) {
    ASSERT(text);
    if (m_displayIndex > 0)
        m_text.SetCount((unsigned)m_displayIndex);  // a decode that came again replaces the last
    // Coded "ab" takes 3 entries with its terminator, so the display text starts at index 3.
    m_displayIndex = (int)m_text.Count();
    m_text.Append(text, StrLen(text) + 1);
}

bool CCtlCaption::Redecode(FrameId frameId, uintptr_t requestParam) {
    if (!IsCoded())
        return false;
    // Cuts the old display text but keeps the coded text, which the new request reads.
    if (m_displayIndex > 0)
        m_text.SetCount((unsigned)m_displayIndex);
    m_displayIndex = -1;
    FrameRequestText(frameId, m_text.Ptr(), requestParam);
    return true;
}

const wchar_t* CCtlCaption::Display() const {
    if (m_displayIndex < 0 || !m_text.Count())
        return nullptr;
    return m_text.Ptr() + m_displayIndex;
}

const wchar_t* CCtlCaption::Coded() const {
    return IsCoded() ? m_text.Ptr() : L"";
}

unsigned CCtlCaption::DisplayLength() const {
    const wchar_t* display = Display();
    return display ? StrLen(display) : 0;
}

void CtlNotifyPointer(const FrameMsgHdr* hdr, void* p1) {
    switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_DOWN: FrameNotify(hdr->frameId, 7, (uintptr_t)p1, nullptr); break;
    case FRAME_MSG_MOUSE_OVER: FrameNotify(hdr->frameId, 6, (uintptr_t)p1, nullptr); break;
    case FRAME_MSG_DRAG_END: FrameNotify(hdr->frameId, 8, (uintptr_t)p1, nullptr); break;
    default: break;
    }
}
