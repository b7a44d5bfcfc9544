// The inventory window: from the top, the posse roster choosing whose
// equipment is shown, the equipment panel, the bags bar and at most one open
// bag panel; the bag last opened is remembered in numeric
// preference 9 (its bag slot + 1) and opened again with the window.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/item/cli/itemcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmagentdoll.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// The window keeps at most one bag panel alive, and Toggle is the single place that destroys,
// creates and remembers it. Choosing a bag on the bar, a removal broadcast and the stored
// preference all end up there. A selection in the roster is passed straight on to the equipment
// panel. The panel's child code is its bag slot number, so the fixed child codes must stay clear
// of the basic bag slots. Measuring has to mirror layout, and it leaves behind the width that
// layout reuses for the roster.
const unsigned CHILD_BAGS = 6, CHILD_EQUIPMENT = 7, CHILD_POSSE = 8;
const unsigned CHILD_STYLES = 768;
const unsigned PREF_OPEN_BAG = 9;
const unsigned NONE = ITEM_BAG_SLOTS;
const float GAP = 5;

class CInventory : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, CHILD_STYLES, CHILD_BAGS, InvBagsProc, 0, L"Bags");
        FrameCreate(m_frameId, CHILD_STYLES, CHILD_EQUIPMENT, InvEquipmentProc, 0, L"Equipment");
        FrameCreate(m_frameId, CHILD_STYLES, CHILD_POSSE, GmPosseRosterProc, 0, L"Posse");
        // The roster may already have a selection, so it is asked for once here; later changes
        // arrive through OnChildNotify. Zero means no choice, and the equipment panel then keeps
        // its own default.
        uint32_t chosen = 0;
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_POSSE), POSSE_ROSTER_MSG_GET_SELECTED, &chosen, nullptr);
        if (chosen)
            FrameSendMsg(FrameGetChild(m_frameId, CHILD_EQUIPMENT), INV_EQUIP_MSG_SET_AGENT, (void*)(uintptr_t)chosen,
                         nullptr);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_BAG_REMOVED);
        const unsigned remembered = PrefGetValue(PREF_OPEN_BAG);
        // A stored 3 opens bag slot 2. Zero (nothing remembered) and values past the basic bags
        // fall back to slot 0. m_open is still NONE here, so Toggle can only open, and if that
        // slot holds no bag the window starts without a bag panel. The bags bar must already
        // exist, because Toggle sends it the selection.
        Toggle(remembered && remembered <= ITEM_BASIC_BAG_SLOTS ? remembered - 1 : 0);
        LogPrintf(LOG_INFO, "Inventory: opened, bag %u", m_open);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        float top = c.y1;
        // Stacks downward from the upper edge, since y grows upward: with top at 400 and a child
        // 100 high, the child sits at y 300 and the next one starts from 295. An absent child
        // takes neither height nor gap.
        const auto place = [&](FrameId child, float width) {
            if (!child)
                return;
            const FrameVec2 size = FrameMeasure(child, {width, top - c.y0});
            FrameSetRect(child, {c.x0, top - size.y}, {c.x1 - c.x0, size.y});
            top -= size.y + GAP;
        };
        // The roster's tiles take the height the window was measured with.
        const float width = c.x1 - c.x0;
        // The roster's height depends on the width it is measured with, so the width from
        // OnMeasure is used again; another width could give a height the window did not reserve.
        // Before the first measure, or when the window is narrower, the actual width is used.
        place(FrameGetChild(m_frameId, CHILD_POSSE), m_width > 0 && m_width < width ? m_width : width);
        place(FrameGetChild(m_frameId, CHILD_EQUIPMENT), width);
        place(FrameGetChild(m_frameId, CHILD_BAGS), width);
        if (m_open != NONE)
            place(FrameGetChild(m_frameId, m_open), width);
    }
    // The natural size: the children stacked, as wide as the widest.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        FrameVec2 total = {0, 0};
        // m_open may be NONE, which the loop skips. Children of 100, 30 and 80 high give 100 + 35
        // + 85 = 220, the gap being added only between them.
        const unsigned codes[] = {CHILD_EQUIPMENT, CHILD_BAGS, m_open};
        for (unsigned code : codes) {
            const FrameId child = code != NONE ? FrameGetChild(m_frameId, code) : 0;
            if (!child)
                continue;
            const FrameVec2 size = FrameMeasure(child, {m.innerWidth, 0});
            total.x = std::max(total.x, size.x);
            total.y += size.y + (total.y > 0 ? GAP : 0);
        }
        // The roster's tiles share the others' width.
        m_width = total.x;
        // Measured last because it needs the widest of the other children as its width.
        if (const FrameId posse = FrameGetChild(m_frameId, CHILD_POSSE))
            total.y += FrameMeasure(posse, {total.x, 0}).y + GAP;
        *m.result = total;
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_POSSE) {
            if (n->notifyId == POSSE_ROSTER_NOTIFY_SELECTED)
                FrameSendMsg(FrameGetChild(m_frameId, CHILD_EQUIPMENT), INV_EQUIP_MSG_SET_AGENT,
                             (void*)n->notifyParam, nullptr);
            return;
        }
        if (n->childId == CHILD_BAGS) {
            const unsigned bag = (unsigned)n->notifyParam;
            if (bag >= ITEM_BASIC_BAG_SLOTS)
                return;
            // A click on an empty bag slot goes through and closes the open panel, while a click
            // on the bag already open does nothing. Hovering also requires a bag in the slot, so
            // moving across an empty one leaves the panel open.
            if (n->notifyId == INV_BAGS_NOTIFY_CLICK && bag != m_open)
                Toggle(bag);
            else if (n->notifyId == INV_BAGS_NOTIFY_HOVER && bag != m_open && ItemCliGetBagSlotId(bag))
                Toggle(bag);
            return;
        }
        if (n->childId < ITEM_BASIC_BAG_SLOTS && n->notifyId == INV_BAG_NOTIFY_RESIZED)
            FrameInvalidateLayout(m_frameId);
    }
    void OnBagRemoved(const uint32_t* record, unsigned bytes) {
        // The size check must come first, as it guards the read of the second word, the bag slot.
        // Passing the open slot to Toggle closes its panel without opening another.
        if (bytes >= 8 && record[1] == m_open)
            Toggle(m_open);
    }

private:
    // Opens bag slot b in place of the open one; b itself or an empty bag slot closes it.
    void Toggle(unsigned b) {
        // The old panel is looked up by its slot, so it has to go before m_open changes. With slot
        // 2 open, Toggle(3) destroys panel 2, creates panel 3 and stores 4; Toggle(2) only closes
        // and leaves the stored 3, so closing does not forget the bag.
        const unsigned was = m_open;
        if (was != NONE)
            FrameDestroy(FrameGetChild(m_frameId, was));
        m_open = NONE;
        if (b != was && b < ITEM_BASIC_BAG_SLOTS && ItemCliGetBagSlotId(b)) {
            m_open = b;
            FrameCreate(m_frameId, CHILD_STYLES, b, InvBagProc, b);
            FrameNotify(m_frameId, 6, b, nullptr);
            PrefSetValue(PREF_OPEN_BAG, b + 1);
        }
        // Sent after m_open is final, and also when nothing is open; the bar then receives NONE.
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_BAGS), INV_BAGS_MSG_SELECT, (void*)(uintptr_t)m_open, nullptr);
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }

    // NONE or a slot below ITEM_BASIC_BAG_SLOTS whose panel exists as a child; only Toggle changes
    // it.
    unsigned m_open = NONE;
    float m_width = 0;  // the others' widest, as last measured
};

}  // namespace

int GmInventoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_ITEM_BAG_REMOVED:
        // Reaches the window because OnCreate registered for the broadcast. The record's length is
        // fetched separately and handed on for OnBagRemoved to check.
        UiCtlInstance::Ptr<CInventory>(*hdr)->OnBagRemoved((const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInventory>(hdr, p1, p2);
}
