// The salvage window: what a salvage kit recovers from an item, one of its
// options or its materials. Salvage sends the choice (0x81) or the materials
// (0x80, confirmed first when options would be lost); Cancel sends 0x7e.
// After materials from a stack the window stays disabled until the stack
// changes, and is enabled again then.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Offers the recoverable options and the materials as radio entries and carries out the choice.
// OnCreate fills m_state from the create words, and clicks on the entries change its selection.
// The Salvage button and the confirmation pass m_state to the rule functions, whose returned
// action Carry performs. Item broadcasts take another way in, through GmSalvageProc to OnItemNote,
// where the loss of the kit closes the window and a change of the item enables the button again.
enum : unsigned { CHILD_CONFIRM = 0, CHILD_CANCEL = 1, CHILD_SALVAGE = 2, CHILD_PROMPT = 4, CHILD_FIRST_ENTRY = 10 };
const unsigned TEXT_CANCEL = 24, TEXT_SALVAGE = 38526, TEXT_MATERIALS = 44176, TEXT_CONFIRM = 44177;
const unsigned TEXT_YES = 25, TEXT_NO = 26;
const unsigned CONFIRM_STYLES = DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO;
const unsigned ENTRY_STYLES = CTL_BTN_STYLE_RADIO;
const float ROW = 26, BUTTON_W = 100;

class CInvSalvage : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points to the pointer to the words, hence the double step. The options start
        // at word 1, the item is word 4 and the kit word 5.
        const uint32_t* words = *(const uint32_t* const*)createParam;
        ASSERT_TEXT(words, "msg.createParam");
        // An option that does not validate is stored as 0 but keeps its place, so the index sent
        // to ItemCliSalvageChoose still names the same option.
        for (unsigned i = 0; i < ITEM_SALVAGE_OPTIONS; ++i)
            m_options[i] = ItemCliValidate(words[1 + i]) ? words[1 + i] : 0;
        m_item = words[4];
        ASSERT_TEXT(words[5], "m_toolId");
        m_kit = words[5];
        // Materials is the selection to fall back on when no option turns out to be valid. The
        // third value records whether the item is a stack, read once here.
        m_state = {INV_SALVAGE_MATERIALS, false, ItemCliGetQuantity(m_item) > 1, true};
        for (unsigned i = 0; i < ITEM_SALVAGE_OPTIONS; ++i)
            if (m_options[i]) {
                AddEntry(i, ItemCliGetName(m_options[i]));
                // Must be tested before anyOption is set, so that the first valid option alone is
                // preselected. With options {0, a, b} the selection becomes 1 and stays there when
                // b is added.
                if (!m_state.anyOption)
                    m_state.selected = i;
                m_state.anyOption = true;
            }
        AddEntry(INV_SALVAGE_MATERIALS, TextEncodeId(TEXT_MATERIALS));
        // Has to wait until the entries exist and the selection is settled.
        CtlBtnSetChecked(Child(CHILD_FIRST_ENTRY + m_state.selected), true);
        // Created after the option loop because the choice of prompt depends on anyOption.
        FrameCreate(m_frameId, 0, CHILD_PROMPT, CtlTextProc,
                    (uintptr_t)TextEncodeId(InvSalvagePrompt(m_state.stack, m_state.anyOption)), L"Prompt");
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, CHILD_CANCEL, UiCtlBtnProc, 0, L"Cancel"),
                           TextEncodeId(TEXT_CANCEL));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20300, CHILD_SALVAGE, UiCtlBtnProc, 0, L"Salvage"),
                           TextEncodeId(TEXT_SALVAGE));
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_LEFT);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_CHANGED);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        const float width = c.x1 - c.x0;
        float top = c.y1 - ROW;
        FrameSetRect(Child(CHILD_PROMPT), {c.x0, top}, {width, ROW});
        // An option without an entry has no child and uses up no row, so the entries below it move
        // up and leave no hole.
        for (unsigned i = 0; i <= INV_SALVAGE_MATERIALS; ++i)
            if (const FrameId entry = Child(CHILD_FIRST_ENTRY + i)) {
                top -= ROW;
                FrameSetRect(entry, {c.x0, top}, {width, ROW - 2});
            }
        FrameSetRect(Child(CHILD_CANCEL), {c.x0, c.y0}, {BUTTON_W, ROW - 2});
        FrameSetRect(Child(CHILD_SALVAGE), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, ROW - 2});
    }
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {260, ROW * 7};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        const unsigned code = n->childId;
        if (code >= CHILD_FIRST_ENTRY && code <= CHILD_FIRST_ENTRY + INV_SALVAGE_MATERIALS &&
            n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // Turns the child code back into an option index: code 11 is option 1.
            m_state.selected = code - CHILD_FIRST_ENTRY;
        } else if (code == CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            ItemCliSalvageCancel();
            FrameDestroy(m_frameId);
        } else if (code == CHILD_SALVAGE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Carry(InvSalvagePress(&m_state));
        } else if (code == CHILD_CONFIRM && (n->notifyId == DLG_MSG_NOTIFY_YES || n->notifyId == DLG_MSG_NOTIFY_NO)) {
            // A yes comes back as an action that salvages and closes. A no sets enabled again, and
            // Carry then gives the Salvage button back.
            Carry(InvSalvageConfirmed(&m_state, n->notifyId == DLG_MSG_NOTIFY_YES));
        }
    }
    void OnItemNote(unsigned msg, const uint32_t* record, unsigned bytes) {
        // The length is tested before the record is read: this message needs two words because the
        // id is in record[1], while the change message needs only record[0].
        if (msg == UI_MSG_ITEM_LEFT && bytes >= 8 && record[1] == m_kit) {
            FrameDestroy(m_frameId);
        } else if (msg == UI_MSG_ITEM_CHANGED && bytes >= 4 && record[0] == m_item && !m_state.enabled) {
            InvSalvageStackChanged(&m_state);
            FrameEnable(Child(CHILD_SALVAGE), true);
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void AddEntry(unsigned option, const wchar_t* coded) {
        const FrameId entry = FrameCreate(m_frameId, ENTRY_STYLES, CHILD_FIRST_ENTRY + option, UiCtlBtnProc, 0);
        if (coded)
            CtlBtnSetCodedText(entry, coded);
    }
    // While disabled the Salvage button is: the confirmation, a child of the
    // window, stays usable.
    void Carry(InvSalvageAction action) {
        // Runs before the switch because some actions destroy the window. InvSalvagePress clears
        // enabled on each accepted press, so a second press yields INV_SALVAGE_NOTHING until
        // something sets it again.
        FrameEnable(Child(CHILD_SALVAGE), m_state.enabled);
        switch (action) {
        case INV_SALVAGE_NOTHING: break;
        case INV_SALVAGE_CONFIRM: {
            // The dialog is created under CHILD_CONFIRM, the code by which OnChildNotify
            // recognises its answer.
            const FrameId dialog =
                FrameCreate(m_frameId, CONFIRM_STYLES, CHILD_CONFIRM, UiMsgDlgProc, (uintptr_t)TextEncodeId(TEXT_CONFIRM));
            FramePushClass(dialog, UiCtlDlgProc, 0);
            FrameSendMsg(dialog, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
            FrameSendMsg(dialog, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
            break;
        }
        // Reached when a stack has no valid option. The window stays open with its button disabled
        // until OnItemNote sees the item change.
        case INV_SALVAGE_MATERIALS_AND_WAIT:
            LogPrintf(LOG_INFO, "Salvage: materials of a stack");
            ItemCliSalvageMaterials();
            break;
        case INV_SALVAGE_MATERIALS_AND_CLOSE:
            LogPrintf(LOG_INFO, "Salvage: materials");
            ItemCliSalvageMaterials();
            FrameDestroy(m_frameId);
            break;
        case INV_SALVAGE_CHOOSE_AND_CLOSE:
            LogPrintf(LOG_INFO, "Salvage: option %u", m_state.selected);
            // The request goes out before FrameDestroy, and m_state is not touched after that
            // call.
            ItemCliSalvageChoose(m_state.selected);
            FrameDestroy(m_frameId);
            break;
        }
    }

    ItemId m_item = 0, m_kit = 0;
    // Zero marks an option that is not offered.
    ItemId m_options[ITEM_SALVAGE_OPTIONS] = {};
    InvSalvageState m_state = {};
};

}  // namespace

int GmSalvageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_ITEM_LEFT:
    case UI_MSG_ITEM_CHANGED:
        // The broadcasts are handled here instead of in UiCtlInstanceProc, and the byte count is
        // passed along so that OnItemNote can check the record's length.
        UiCtlInstance::Ptr<CInvSalvage>(*hdr)->OnItemNote(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInvSalvage>(hdr, p1, p2);
}
