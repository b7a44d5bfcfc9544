// The colour picker of the PvP pages: a row of swatches, one for each dye
// colour given, the selected one outlined in white; a press picks one.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/pvpitem/pvpitem.h"

namespace {

// The size of the picker's own colour array; OnCreate asserts that the count stays within it.
const unsigned MAX_COLOURS = 16;
const uint32_t BORDER = 0xFFFFFFFF;
const float GAP = 4;

// How each dye colour shows on its swatch.
uint32_t Shown(unsigned dye) {
    static const uint32_t SHOWN[] = {0xFF808080, 0xFF808080, 0xFF2850C8, 0xFF30A040, 0xFF8040B0,
                                     0xFFC83028, 0xFFE0C030, 0xFF805030, 0xFFE08020, 0xFF202020};
    // A dye past the table's ten entries takes the first grey, so dye 12 shows like dye 0.
    return dye < std::size(SHOWN) ? SHOWN[dye] : SHOWN[0];
}

// One swatch: its colour, outlined in white while selected; a press raises 6.
const unsigned SWATCH_MSG_SET = 70;  // p1: shown colour, p2: selected flag
class CPvpSwatch : public CUiCtl {
public:
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // The shift binds tighter than the &, so this tests the background layer's bit alone.
        if (!(build.invalidLayers & 1u << FRAME_LAYER_BACKGROUND))
            return;
        const FrameRect& f = build.frame;
        if (m_selected)
            FrameAddColorRect(m_frameId, f, BORDER, 0xffffffff, FRAME_LAYER_BACKGROUND);
        // Nested rects, each one unit further in, until no width or height is left: a 20 by 20
        // swatch gets insets 2 to 9. Starting at 2 keeps the border's edge visible.
        for (float inset = 2; 2 * inset < f.x1 - f.x0 && 2 * inset < f.y1 - f.y0; ++inset)
            FrameAddColorRect(m_frameId, {f.x0 + inset, f.y0 + inset, f.x1 - inset, f.y1 - inset}, m_colour, 0xffffffff,
                              FRAME_LAYER_BACKGROUND);
    }
    void OnMouseButton(void* p1) override {
        // The swatch does not select itself; the picker learns from the child code which one was
        // pressed and sends the new state back.
        if (((const FrameMsgMouse*)p1)->button == 0)
            FrameNotify(m_frameId, PVP_COLOUR_NOTIFY_CHANGED, FrameGetChildCode(m_frameId), nullptr);
    }
    void Set(uint32_t colour, bool selected) {
        m_colour = colour;
        m_selected = selected;
        FrameInvalidateContent(m_frameId);
    }

private:
    uint32_t m_colour = 0xFF000000;
    bool m_selected = false;
};
int SwatchProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case SWATCH_MSG_SET: UiCtlInstance::Ptr<CPvpSwatch>(*hdr)->Set((uint32_t)(uintptr_t)p1, p2 != nullptr); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CPvpSwatch>(hdr, p1, p2);
}

class CPvpColour : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create parameter points to a word that in turn holds the address of the
        // GmPvpColourParam, hence the two steps.
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const GmPvpColourParam& p = *(const GmPvpColourParam*)*(const uintptr_t*)createParam;
        // A count of at least 1 also keeps OnLayout from dividing by zero.
        ASSERT_TEXT(p.count && p.count <= MAX_COLOURS && p.selected < p.count, "count");
        // Copied because the caller's array may be a local, as it is in CPvpPage::OnCreate.
        std::copy(p.colours, p.colours + p.count, m_colours);
        m_count = p.count;
        m_selected = p.selected;
        // The child code is the index into m_colours, which lets OnChildNotify use childId
        // directly.
        for (unsigned i = 0; i < m_count; ++i)
            FrameCreate(m_frameId, 0x300, i, SwatchProc, 0, L"Swatch");
        Paint();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // A press on the swatch already selected ends here, so the parent hears of real changes
        // only.
        if (n->notifyId != PVP_COLOUR_NOTIFY_CHANGED || n->childId >= m_count || n->childId == m_selected)
            return;
        // Selected before the parent is told, so a parent that asks for the index while being
        // notified gets the new one.
        Select(n->childId);
        FrameNotify(m_frameId, PVP_COLOUR_NOTIFY_CHANGED, m_selected, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Squares as large as the height and the shared width allow. Ten swatches in a width of
        // 236 leave (236 - 36) / 10 = 20 each, even if the height is 30.
        const float side = std::max(0.f, std::min(l.clientHeight, (l.clientWidth - (m_count - 1) * GAP) / m_count));
        for (unsigned i = 0; i < m_count; ++i)
            FrameSetRect(FrameGetChild(m_frameId, i), {i * (side + GAP), l.clientHeight - side}, {side, side});
    }
    // Stays silent towards the parent, so the window can copy a colour to its other pages without
    // setting off further notifications.
    void Select(unsigned i) {
        if (i >= m_count || i == m_selected)
            return;
        m_selected = i;
        Paint();
    }
    unsigned Selected() const { return m_selected; }

private:
    void Paint() {
        // Every swatch is sent its state again, which also takes the outline off the one selected
        // before.
        for (unsigned i = 0; i < m_count; ++i)
            FrameSendMsg(FrameGetChild(m_frameId, i), SWATCH_MSG_SET, (void*)(uintptr_t)Shown(m_colours[i]),
                         i == m_selected ? (void*)1 : nullptr);
    }

    unsigned m_colours[MAX_COLOURS] = {};
    unsigned m_count = 0, m_selected = 0;
};

}  // namespace

int GmPvpColourProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case PVP_COLOUR_MSG_SELECT: UiCtlInstance::Ptr<CPvpColour>(*hdr)->Select((unsigned)(uintptr_t)p1); return 0;
    case PVP_COLOUR_MSG_GET: *(unsigned*)p1 = UiCtlInstance::Ptr<CPvpColour>(*hdr)->Selected(); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CPvpColour>(hdr, p1, p2);
}
