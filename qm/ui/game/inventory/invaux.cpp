// The auxiliary bag window: the items waiting in bag slot 6 (items handed to
// the player), each in a slot that can be dragged from, and a button that
// takes them all. It goes by itself when the last item has left the bag.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Shows the auxiliary bag as a grid of item slots over a full-width accept button. OnCreate reads
// the bag's size and item count once and builds the children; OnLayout and OnMeasure work from
// that stored size. Later changes arrive as the item-left broadcast registered in OnCreate, which
// the window procedure passes to OnItemLeft. That empties the slot and counts down, and at zero
// the window destroys itself.
const unsigned CHILD_ACCEPT = 0, TEXT_ACCEPT_ALL = 803;
const unsigned COLUMNS = 4;
const float SLOT_W = 39, SLOT_H = 48, STEP_X = 41, STEP_Y = 50, BUTTON_H = 24, GAP = 6;
const unsigned BAG = ITEM_AUXILIARY_BAG_SLOT;

class CInvAuxiliary : public CUiCtl {
public:
    void OnCreate(void*) override {
        m_size = ItemCliGetBagSize(BAG);
        m_count = ItemCliGetBagItemCount(BAG);
        const ItemId* items = ItemCliGetBagItems(BAG);
        for (unsigned i = 0; i < m_size; ++i) {
            // Child code 0 belongs to the button, so position i is child 1 + i; OnLayout and
            // OnItemLeft use the same offset.
            const FrameId slot = FrameCreate(m_frameId, 0, 1 + i, InvSlotProc, 0);
            FrameSendMsg(slot, INV_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)(items ? items[i] : 0), nullptr);
            FrameSendMsg(slot, INV_SLOT_MSG_SET_FLAGS, (void*)(uintptr_t)INV_SLOT_COUNT, nullptr);
        }
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20000, CHILD_ACCEPT, UiCtlBtnProc, 0, L"AcceptAll"),
                           TextEncodeId(TEXT_ACCEPT_ALL));
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_LEFT);
        LogPrintf(LOG_INFO, "Auxiliary: opened, %u items", m_count);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        for (unsigned i = 0; i < m_size; ++i) {
            // y grows upward, so rows are counted down from the top edge: i = 5 is column 1 of row
            // 1, at x = 41 and y = clientHeight - 98.
            const float x = STEP_X * (float)(i % COLUMNS), y = m.clientHeight - SLOT_H - STEP_Y * (float)(i / COLUMNS);
            FrameSetRect(FrameGetChild(m_frameId, 1 + i), {x, y}, {SLOT_W, SLOT_H});
        }
        FrameSetRect(FrameGetChild(m_frameId, CHILD_ACCEPT), {0, 0}, {m.clientWidth, BUTTON_H});
    }
    void OnMeasure(void* p1) override {
        // Rounded up to whole rows: 5 slots need 2, which gives a height of 2 * 50 + 6 + 24 = 130.
        const unsigned rows = (m_size + COLUMNS - 1) / COLUMNS;
        *((const FrameMsgMeasure*)p1)->result = {STEP_X * COLUMNS, STEP_Y * (float)rows + GAP + BUTTON_H};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICKED && m_count)
            ItemCliRequestOpenAuxiliary(BAG);
    }
    // An item gone from the bag empties its slot; with the last the window goes.
    void OnItemLeft(const uint32_t* record, unsigned bytes) {
        // Word 2 is the bag slot and word 3 the position in it, so four words must be present
        // before they are read. A position past the slots built here has no child to empty.
        if (bytes < 16 || record[2] != BAG || record[3] >= m_size)
            return;
        FrameSendMsg(FrameGetChild(m_frameId, 1 + record[3]), INV_SLOT_MSG_SET_ITEM, nullptr, nullptr);
        // The count is tested before it is lowered, as an unsigned zero would wrap. Destroying the
        // frame comes last, so no member is used after it.
        if (m_count && !--m_count)
            FrameDestroy(m_frameId);
    }

private:
    unsigned m_size = 0, m_count = 0;
};

}  // namespace

int GmInvAuxiliaryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_ITEM_LEFT:
        UiCtlInstance::Ptr<CInvAuxiliary>(*hdr)->OnItemLeft((const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInvAuxiliary>(hdr, p1, p2);
}
