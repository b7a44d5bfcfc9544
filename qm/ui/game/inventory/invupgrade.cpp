// The upgrade window: whether a component may replace what the target item
// already holds. Apply sends 0x88 and the window goes; any other way of
// closing it (Cancel, the close box, Escape) sends 0x87.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Shows the item that would be lost, with its icon, name and description, and asks for a decision.
// OnCreate uses the item ids to build the children and keeps none of them, as the apply and cancel
// calls take no arguments. The two answers leave by different routes: Cancel goes through
// FrameClose, so OnCloseQuery sends the refusal, while Apply sends its own message and destroys
// the frame directly.
enum : unsigned { CHILD_CANCEL = 0, CHILD_APPLY = 1, CHILD_PROMPT = 2, CHILD_DESCRIPTION = 3, CHILD_ICON = 4,
                  CHILD_NAME = 5 };
const unsigned TEXT_PROMPT = 52391, TEXT_CANCEL = 24, TEXT_APPLY = 39909;
const float ROW = 24, ICON_W = 52, ICON_H = 64, GAP = 6, BUTTON_W = 100;

// A name as coded text; the empty text for an item without one.
const wchar_t* NameOr(const wchar_t* name) {
    // Lets callers pass a name on without testing for null.
    return name ? name : TextEncodeId(1);
}

class CInvUpgrade : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const uint32_t* words = *(const uint32_t* const*)createParam;
        ASSERT_TEXT(words, "msg.createParam");
        // createParam points to the pointer to these words. Word 0 is the target, word 2 the item
        // to be replaced and word 3 the component; word 1 is not read.
        const ItemId target = words[0], replaced = words[2], component = words[3];
        // The order fixes which name goes where in the prompt: the component is the first segment
        // and the target the second.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, NameOr(ItemCliGetName(component))},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, NameOr(ItemCliGetName(target))},
                                    {}};
        FrameCreate(m_frameId, 0, CHILD_PROMPT, CtlTextProc, (uintptr_t)TextEncodeParams(TEXT_PROMPT, params), L"Prompt");
        // An id that does not validate becomes 0, so the icon is created without an item.
        const GmItemImageCreate create = {0, 0, ItemCliValidate(replaced) ? replaced : 0, 0};
        const GmItemImageCreate* param = &create;
        FrameCreate(m_frameId, 0, CHILD_ICON, GmCtlItemImageProc, (uintptr_t)param);
        FrameCreate(m_frameId, 0, CHILD_NAME, CtlTextProc, (uintptr_t)NameOr(ItemCliGetName(replaced)));
        FrameCreate(m_frameId, 0, CHILD_DESCRIPTION, CtlTextProc, (uintptr_t)NameOr(ItemCliGetNameEx(replaced)));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20300, CHILD_CANCEL, UiCtlBtnProc, 0, L"Cancel"),
                           TextEncodeId(TEXT_CANCEL));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20300, CHILD_APPLY, UiCtlBtnProc, 0, L"Apply"),
                           TextEncodeId(TEXT_APPLY));
    }
    void OnCloseQuery(void*) override {
        LogPrintf(LOG_INFO, "Upgrade: cancelled");
        ItemCliSendUpgradeCancel();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        const float width = c.x1 - c.x0;
        FrameSetRect(Child(CHILD_PROMPT), {c.x0, c.y1 - 2 * ROW}, {width, 2 * ROW});
        // y grows upwards, so this is 54 units below the top: two rows of prompt and a gap.
        const float iconTop = c.y1 - 2 * ROW - GAP;
        FrameSetRect(Child(CHILD_ICON), {c.x0, iconTop - ICON_H}, {ICON_W, ICON_H});
        FrameSetRect(Child(CHILD_NAME), {c.x0 + ICON_W + GAP, iconTop - ROW}, {width - ICON_W - GAP, ROW});
        // Takes the 40 units that the name's row leaves of the icon's 64, so both texts together
        // are as high as the icon.
        FrameSetRect(Child(CHILD_DESCRIPTION), {c.x0 + ICON_W + GAP, iconTop - ICON_H}, {width - ICON_W - GAP, ICON_H - ROW});
        FrameSetRect(Child(CHILD_CANCEL), {c.x0, c.y0}, {BUTTON_W, ROW});
        FrameSetRect(Child(CHILD_APPLY), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, ROW});
    }
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {320, 3 * ROW + ICON_H + 2 * GAP};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        if (n->childId == CHILD_CANCEL) {
            // Sends nothing itself, because the close query does so; another send here would
            // repeat the cancel.
            FrameClose(m_frameId);
        } else if (n->childId == CHILD_APPLY) {
            LogPrintf(LOG_INFO, "Upgrade: applied");
            // The request is sent before the frame goes. FrameDestroy is used in place of
            // FrameClose so that no cancel follows the apply.
            ItemCliSendUpgradeApply();
            FrameDestroy(m_frameId);
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
};

}  // namespace

int GmInvUpgradeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The class query is answered here, before UiCtlInstanceProc, to name CtlDefProc as the base
    // procedure.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CInvUpgrade>(hdr, p1, p2);
}
