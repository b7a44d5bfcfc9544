// The marketplace removal confirmation: the reason's text around the item's
// name, Confirm and Cancel side by side from the right under it.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/marketplace/marketplace.h"

namespace {

// Runs a confirmation dialog as a frame class. MarpConfirmRemovalProc answers the class, target
// and context messages itself and passes the rest to the CMarpConfirmRemoval instance. OnCreate
// copies the ids and builds two buttons and the message; measuring and layout share the same
// button sizes. A button click and a close by the frame both end in Answer, which lets one
// notification through to the owner.
const unsigned TEXT_CONFIRM = 32, TEXT_DECLINE = 24, TEXT_NONE = 0;
// Indexed by reason. Reason 1 passes OnCreate's range assert and is stopped by the one in
// MarpRemovalReasonText.
const unsigned REASON_TEXTS[MARKETPLACE_CONFIRM_REMOVAL_REASONS] = {78775, TEXT_NONE, 79421, 78776, 78777,
                                                                    78778, 78779,     78779, 78779, 78779};
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 16;

class CMarpConfirmRemoval : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam is the address of the frame's create parameter, which is itself a pointer to
        // the caller's struct, hence the double indirection. What is needed later is copied into
        // members, so the struct may sit on the caller's stack.
        const MarpConfirmRemovalCreate* create = *(const MarpConfirmRemovalCreate* const*)createParam;
        ASSERT_TEXT(create, "msg.createParam");
        m_target = create->targetItem;
        m_reason = create->reason;
        ASSERT_TEXT(m_target, "m_targetItemId");
        ASSERT_TEXT(m_reason < MARKETPLACE_CONFIRM_REMOVAL_REASONS, "m_removalReason < MARKETPLACE_CONFIRM_REMOVAL_REASONS");
        const FrameId confirm = FrameCreate(m_frameId, 0x24300, MARP_CONFIRM_CHILD_CONFIRM, UiCtlBtnProc, 0, L"BtnConfirm");
        CtlBtnSetCodedText(confirm, TextEncodeId(TEXT_CONFIRM));
        const FrameId decline = FrameCreate(m_frameId, 0x22300, MARP_CONFIRM_CHILD_DECLINE, UiCtlBtnProc, 0, L"BtnDecline");
        CtlBtnSetCodedText(decline, TextEncodeId(TEXT_DECLINE));
        for (FrameId button : {confirm, decline})
            FrameModifyClassFlags(button, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
        const uint32_t named = create->namedItem ? create->namedItem : m_target;
        // An item that does not validate or has no name still fills the text's parameter, with an
        // empty literal.
        const wchar_t* name = ItemCliValidate(named) ? ItemCliGetName(named) : nullptr;
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name ? name : TextEncodeLiteral(L"")}, {}};
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x300, MARP_CONFIRM_CHILD_MESSAGE, CtlTextProc, 0, L"TxtMessage"),
                            TextEncodeParams(MarpRemovalReasonText(m_reason), params));
        FramePushClass(m_frameId, UiCtlDlgProc, 1);
    }
    // Agrees to the close in every case; when a button has already answered, Answer returns
    // without telling the owner again.
    void OnCloseQuery(void* answer) override {
        *(unsigned*)answer = 1;
        Answer(MARP_CONFIRM_NOTIFY_DECLINED, false);
    }
    // The two buttons set the width and the message wraps to it. With 100 by 24 buttons and a
    // message 32 high the result is 200 by 72.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float w = 2 * Button(MARP_CONFIRM_CHILD_CONFIRM).x;
        const float text = FrameMeasure(FrameGetChild(m_frameId, MARP_CONFIRM_CHILD_MESSAGE), {w, 0}).y;
        *m.result = {w, text + LINE + Taller()};
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = std::max(0.0f, c.x1 - c.x0), bw = Button(MARP_CONFIRM_CHILD_CONFIRM).x, bh = Taller();
        const FrameId message = FrameGetChild(m_frameId, MARP_CONFIRM_CHILD_MESSAGE);
        // y grows upward: the message hangs from the top, the buttons stand on the bottom. In a
        // short client the message gives way, not the buttons: 60 high with 24 high buttons leaves
        // it 60 - 16 - 24 = 20, and never less than 0.
        const float text = std::min(FrameMeasure(message, {w, 0}).y, std::max(0.0f, c.y1 - c.y0 - LINE - bh));
        FrameSetRect(message, {c.x0, c.y1 - text}, {w, text});
        FrameSetRect(FrameGetChild(m_frameId, MARP_CONFIRM_CHILD_DECLINE), {c.x1 - bw, c.y0}, {bw, bh});
        FrameSetRect(FrameGetChild(m_frameId, MARP_CONFIRM_CHILD_CONFIRM), {c.x1 - 2 * bw, c.y0}, {bw, bh});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Notifications that arrive while the frame is being destroyed are dropped, as is anything
        // but a click.
        if (FrameIsDestroying(m_frameId) || n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        if (n->childId == MARP_CONFIRM_CHILD_CONFIRM)
            Answer(MARP_CONFIRM_NOTIFY_CONFIRMED, true);
        else if (n->childId == MARP_CONFIRM_CHILD_DECLINE)
            Answer(MARP_CONFIRM_NOTIFY_DECLINED, true);
    }
    uint32_t Target() const { return m_target; }
    void SetAgent(uint32_t agent) {
        m_agent = agent;
        m_hasAgent = true;
    }
    // Reading before SetAgent asserts. A separate flag records the store, so 0 is a valid agent to
    // keep and read back.
    uint32_t Agent() const {
        ASSERT_TEXT(m_hasAgent, "m_contextAgentId");
        return m_agent;
    }
    void SetSlot(const uint32_t* slot) {
        ASSERT_TEXT(slot, "slot");
        memcpy(m_slot, slot, sizeof(m_slot));
        m_hasSlot = true;
    }
    void Slot(uint32_t* out) const {
        ASSERT_TEXT(m_hasSlot && out, "m_contextInventorySlot");
        memcpy(out, m_slot, sizeof(m_slot));
    }

private:
    // Raises the measured size to the minimum, so OnMeasure and OnLayout work from the same
    // figures.
    FrameVec2 Button(unsigned code) const {
        const FrameVec2 size = FrameMeasure(FrameGetChild(m_frameId, code), {0, 0});
        return {std::max(size.x, BUTTON_W), std::max(size.y, BUTTON_H)};
    }
    float Taller() const { return std::max(Button(MARP_CONFIRM_CHILD_CONFIRM).y, Button(MARP_CONFIRM_CHILD_DECLINE).y); }
    // The owner is told once; the dialog then goes (a close by the frame goes on by itself).
    void Answer(unsigned notify, bool destroy) {
        if (m_answered)
            return;
        // Set before the notification goes out: an owner that closes the dialog from its handler
        // must find it already answered.
        m_answered = true;
        FrameNotify(m_frameId, notify, m_target, nullptr);
        // Comes last, since no member may be used once the frame is destroyed.
        if (destroy)
            FrameDestroy(m_frameId);
    }
    uint32_t m_target = 0, m_reason = 0, m_agent = 0;
    uint32_t m_slot[2] = {};
    bool m_hasAgent = false, m_hasSlot = false, m_answered = false;
};

}  // namespace

unsigned MarpRemovalReasonText(uint32_t reason) {
    // The range is tested first, so the table is not read past its end.
    ASSERT_TEXT(reason < MARKETPLACE_CONFIRM_REMOVAL_REASONS && REASON_TEXTS[reason] != TEXT_NONE, "reason");
    return REASON_TEXTS[reason];
}

bool MarpIsItemListed(uint32_t) {
    return false;
}

int MarpConfirmRemovalProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, CtlDefProc, 0x30);
    case MARP_CONFIRM_MSG_TARGET: return (int)UiCtlInstance::Ptr<CMarpConfirmRemoval>(*hdr)->Target();
    case MARP_CONFIRM_MSG_GET_AGENT:
        *(uint32_t*)p2 = UiCtlInstance::Ptr<CMarpConfirmRemoval>(*hdr)->Agent();
        return 0;
    case MARP_CONFIRM_MSG_GET_SLOT: UiCtlInstance::Ptr<CMarpConfirmRemoval>(*hdr)->Slot((uint32_t*)p2); return 0;
    // The agent travels as the value of p1 itself, while a slot is passed as a pointer to two
    // words that SetSlot copies.
    case MARP_CONFIRM_MSG_SET_AGENT:
        UiCtlInstance::Ptr<CMarpConfirmRemoval>(*hdr)->SetAgent((uint32_t)(uintptr_t)p1);
        return 0;
    case MARP_CONFIRM_MSG_SET_SLOT:
        UiCtlInstance::Ptr<CMarpConfirmRemoval>(*hdr)->SetSlot((const uint32_t*)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CMarpConfirmRemoval>(hdr, p1, p2);
}
