// The equipment sets window: a check box for each of the four weapon sets,
// kept in the character's flag preferences 13-16, which the weapon bar
// follows.
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Shows the weapon-set boxes and writes each change straight to the preferences. A box's child
// code is its set number, starting at 1, and that number alone picks its text, name, row and
// preference. OnCreate reads the preferences into the boxes, and OnChildNotify later writes back
// the one box that changed. The class keeps no copy of the settings, so there is no separate save
// step.
const unsigned TEXT_PROMPT = 1162, TEXT_SET = 1163;
const unsigned CHECK_STYLES = CTL_BTN_STYLE_CHECK;
// Set n is kept at PREF_FIRST + n - 1: set 1 at 13, set 4 at 16.
const unsigned PREF_FIRST = 13;
const float ROW = 26, PROMPT = 40;
const wchar_t* const NAMES[INV_EQUIP_SETS] = {L"CheckF1", L"CheckF2", L"CheckF3", L"CheckF4"};

class CInvEquipSet : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0, 0, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_PROMPT), L"Text");
        // Counts from 1 because the prompt already holds child code 0.
        for (unsigned n = 1; n <= INV_EQUIP_SETS; ++n) {
            const TextParam params[] = {{TEXT_PARAM_NUM1, n}, {}};
            const FrameId box = FrameCreate(m_frameId, CHECK_STYLES, n, UiCtlBtnProc, 0, NAMES[n - 1]);
            CtlBtnSetCodedText(box, TextEncodeParams(TEXT_SET, params));
            CtlBtnSetChecked(box, PrefGetFlag(PREF_FIRST + n - 1) != 0);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        const float width = c.x1 - c.x0;
        FrameSetRect(FrameGetChild(m_frameId, 0), {c.x0, c.y1 - PROMPT}, {width, PROMPT});
        // y grows upwards, so rows are placed by subtracting from y1. Box 1 starts at y1 - 66 and
        // is 24 high, which leaves 2 units below the prompt.
        for (unsigned n = 1; n <= INV_EQUIP_SETS; ++n)
            FrameSetRect(FrameGetChild(m_frameId, n), {c.x0, c.y1 - PROMPT - ROW * (float)n}, {width, ROW - 2});
    }
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {220, PROMPT + ROW * INV_EQUIP_SETS};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Keeps the prompt's code 0 out: it would otherwise reach preference 12, which belongs to
        // no set.
        if (n->childId < 1 || n->childId > INV_EQUIP_SETS)
            return;
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) {
            const bool on = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
            LogPrintf(LOG_INFO, "EquipSet: set %u %s", n->childId, on ? "on" : "off");
            PrefSetFlag(PREF_FIRST + n->childId - 1, on);
        }
    }
};

}  // namespace

int GmInvEquipSetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CInvEquipSet>(hdr, p1, p2);
}
