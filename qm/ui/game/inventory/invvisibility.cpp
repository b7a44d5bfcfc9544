// The equipment visibility selectors of the equipment panel: for the cape,
// the helm and the two costume pieces a drop-down whose face shows the
// current mode and whose list offers the selector's four; a choice asks the
// server for the mode's bits, and the character's new bit word shows.
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclivisibility.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldropmenu.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Turns two-bit fields of the character's visibility word into mode numbers and back through one
// table, and runs the controls built on it. InvVisibilityProc routes broadcasts to Changed and the
// other messages to the CInvVisibility instance, which keeps a drop-down child whose value is the
// mode, and FaceProc draws from that value. A choice sends a request and leaves m_mode alone;
// m_mode follows when a broadcast brings the new word. The image lists are shared by the instances
// and live as long as s_users is above zero.
struct Mode {
    unsigned mode;
    uint32_t bits;
};
struct Selector {
    uint32_t mask;
    unsigned tip;
    Mode modes[INV_VISIBILITY_MODES];
};
// The row number is the selector. The masks do not overlap, and each row lists all four values of
// its two bits, so any word matches one mode per row. The word 0x07 gives row 0 the bits 0x03,
// mode 0, and row 1 the bits 0x04, mode 2.
const Selector SELECTORS[INV_VISIBILITY_SELECTORS] = {
    {0x03, 810, {{0, 0x03}, {2, 0x01}, {5, 0x02}, {6, 0}}},
    {0x0c, 811, {{0, 0x0c}, {2, 0x04}, {4, 0x08}, {3, 0}}},
    {0x30, 89052, {{1, 0x30}, {2, 0x10}, {4, 0x20}, {3, 0}}},
    {0xc0, 89053, {{1, 0xc0}, {2, 0x40}, {4, 0x80}, {3, 0}}},
};
// Indexed by mode number, 0 to 6; the text ids do not rise in step with the modes (mode 3 is 816,
// mode 4 is 814).
const unsigned MODE_TEXTS[] = {812, 89054, 813, 816, 814, 815, 817};
const unsigned TEXT_NONE = 100298;

const unsigned CHILD_MENU = 0;
const unsigned ART_ICONS = 157730, ART_BACKGROUNDS = 157732, ART_HIGHLIGHT = 152636;
const unsigned ICONS = 8, BACKGROUNDS = 2;
HFrameImageList s_icons, s_backgrounds, s_highlight;
unsigned s_users;

HFrameImageList MakeList(unsigned art, Coord2u cell, Coord2u size, unsigned count) {
    return FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 18}, cell, size, UiArtPath(art).path, count);
}

void AddImage(FrameId id, const FrameRect& r, HFrameImageList list, unsigned image, unsigned layer) {
    // The lists stay null when the first instance was made before the frame system was
    // initialized; the face then goes without its images.
    if (list)
        FrameAddImage(id, r, list, image, layer);
}

// The face: the backgrounds, the highlight while the pointer is over it and
// the mode's icon (the lit one while open); the menu's value is the mode.
int FaceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlDropMenuButtonProc, 0);
    case FRAME_MSG_FILL: {
        const FrameMsgFill& fill = *(const FrameMsgFill*)p1;
        // A fill drawn here returns at once and does not reach the base proc; the other fills
        // break out to it at the end.
        switch (fill.fill) {
        case UI_DROPMENU_FILL_OPEN: AddImage(hdr->frameId, fill.rect, s_backgrounds, 1, fill.layer); return 0;
        case UI_DROPMENU_FILL_CLOSED: AddImage(hdr->frameId, fill.rect, s_backgrounds, 0, fill.layer); return 0;
        case UI_DROPMENU_FILL_HOVER: AddImage(hdr->frameId, fill.rect, s_highlight, 0, fill.layer); return 0;
        case UI_DROPMENU_FILL_ICON_OPEN:
        case UI_DROPMENU_FILL_ICON_CLOSED: {
            // Icons lie in pairs, the closed one first: mode 4 has icon 4 closed and 5 open. The
            // highest pair is 6 and 7, which is why ICONS is 8.
            const unsigned icon = InvVisibilityIcon(fill.fillParam) + (fill.fill == UI_DROPMENU_FILL_ICON_OPEN);
            AddImage(hdr->frameId, fill.rect, s_icons, icon, fill.layer);
            return 0;
        }
        default: break;
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

class CInvVisibility : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points at the selector number; it is not the number itself.
        m_selector = (unsigned)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_selector < INV_VISIBILITY_SELECTORS, "index < arrsize(s_visibilityModes)");
        // The count comes first in the condition so that it rises even when the frame system is
        // not ready; OnDestroy lowers it without asking.
        if (!s_users++ && FrameIsInitialized()) {
            s_icons = MakeList(ART_ICONS, {24, 24}, {128, 64}, ICONS);
            s_backgrounds = MakeList(ART_BACKGROUNDS, {24, 24}, {64, 32}, BACKGROUNDS);
            s_highlight = MakeList(ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
        }
        // Static, so that the address handed to the child stays good after OnCreate returns.
        static const UiDropMenuCreate menu = {FaceProc, 0};
        FrameCreate(m_frameId, FRAME_STYLE_FILL, CHILD_MENU, UiCtlDropMenuProc, (uintptr_t)&menu, L"Menu");
        FrameRegisterBroadcast(m_frameId, UI_MSG_EQUIP_VISIBILITY);
        // Needs the menu child made above, since Show sends it the value. Later words come through
        // the broadcast.
        Show(CharCliStatGetVisibility());
    }
    void OnDestroy() override {
        if (--s_users)
            return;
        // The handles go back to null so that AddImage skips them until the next first instance
        // makes new lists.
        for (HFrameImageList* list : {&s_icons, &s_backgrounds, &s_highlight}) {
            HandleCloseSafe(HandleToRec(*list));
            *list = nullptr;
        }
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = {24, 24}; }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(Menu(), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != CHILD_MENU)
            return;
        if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
            Fill();
        else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
            Choose((unsigned)n->notifyParam);
    }
    // The size is tested before the record is read. XOR leaves the bits that differ: from 0x07 to
    // 0x0b they are 0x0c, so selector 1 shows the new word and selector 0 ignores it. An ignored
    // word is not stored, which does no harm, as the selector's own bits are equal in both.
    void Changed(const uint32_t* record, unsigned bytes) {
        if (bytes >= sizeof(uint32_t) && (record[0] ^ m_shownBits) & SELECTORS[m_selector].mask)
            Show(record[0]);
    }

private:
    FrameId Menu() const { return FrameGetChild(m_frameId, CHILD_MENU); }
    void Show(uint32_t visibility) {
        m_shownBits = visibility;
        m_mode = InvVisibilityCurrentMode(m_selector, visibility);
        LogPrintf(LOG_INFO, "Inventory: visibility %u shows mode %u", m_selector, m_mode);
        FrameSendMsg(Menu(), UI_DROPMENU_MSG_SET_VALUE, (void*)(uintptr_t)m_mode, nullptr);
        // The empty last entry ends the array, as no count is passed with it.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(InvVisibilityModeText(m_mode))}, {}};
        const wchar_t* coded = TextEncodeParams(SELECTORS[m_selector].tip, params);
        // The size is in bytes and takes in the terminating null.
        FrameSetTip(m_frameId, 0, UiTipTextProc, coded, (unsigned)((wcslen(coded) + 1) * sizeof(wchar_t)));
    }
    void Fill() {
        for (const Mode& m : SELECTORS[m_selector].modes) {
            const UiDropMenuItem item = {m.mode, UiCtlDropMenuLineEntryProc, nullptr, 0,
                                         TextEncodeId(InvVisibilityModeText(m.mode))};
            FrameSendMsg(Menu(), UI_DROPMENU_MSG_ADD, (void*)&item, nullptr);
        }
    }
    // Choosing the mode already shown, or a number outside the selector's row, sends nothing.
    void Choose(unsigned mode) {
        const Selector& s = SELECTORS[m_selector];
        for (const Mode& m : s.modes)
            if (m.mode == mode && mode != m_mode) {
                LogPrintf(LOG_INFO, "Inventory: visibility %u, mode %u", m_selector, mode);
                // The mask goes along to tell which bits the request is about; the other
                // selectors' bits are left out of it.
                CharCliRequestSetEquipVisibility(m.bits & s.mask, s.mask);
            }
    }

    unsigned m_selector = 0;
    unsigned m_mode = INV_VISIBILITY_MODE_NONE;
    uint32_t m_shownBits = 0;
};

}  // namespace

unsigned InvVisibilityCurrentMode(unsigned selector, uint32_t visibility) {
    ASSERT(selector < INV_VISIBILITY_SELECTORS);
    const Selector& s = SELECTORS[selector];
    for (const Mode& m : s.modes)
        if (m.bits == (visibility & s.mask))
            return m.mode;
    // Not reached with the present rows, which cover all four values of their masks; a row with a
    // value left out would end here.
    return INV_VISIBILITY_MODE_NONE;
}

uint32_t InvVisibilityModeBits(unsigned selector, unsigned mode) {
    ASSERT(selector < INV_VISIBILITY_SELECTORS);
    for (const Mode& m : SELECTORS[selector].modes)
        if (m.mode == mode)
            return m.bits;
    // Zero is also a real answer, for mode 6 of selector 0 and mode 3 of the others, so it does
    // not tell an unknown mode apart.
    return 0;
}

unsigned InvVisibilityModeText(unsigned mode) {
    return mode < std::size(MODE_TEXTS) ? MODE_TEXTS[mode] : TEXT_NONE;
}

// Gives the closed icon of a pair, so the result has to stay even. Modes 3 and 6 and unknown
// numbers share the last pair.
unsigned InvVisibilityIcon(unsigned mode) {
    switch (mode) {
    case 0:
    case 1: return 0;
    case 2: return 2;
    case 4:
    case 5: return 4;
    default: return 6;
    }
}

int InvVisibilityProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_EQUIP_VISIBILITY:
        // The frame's instance pointer is read through param; without an instance the broadcast is
        // dropped.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CInvVisibility>(*hdr)->Changed((const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInvVisibility>(hdr, p1, p2);
}
