// The equipment panel: the shown agent's nine equipment slots and the gold
// it carries (the gold display, following the purse). A drop on a slot equips through the game view; the panel
// answers which agent a double click in a bag equips.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Shows one agent's equipment, its gold and the visibility selectors, and asks for changes by
// broadcast. SetAgent picks the agent and refreshes every slot; m_items then remembers what each
// one shows. A drop reaches OnChildNotify and goes out as an equip request without touching the
// display, which changes when the item broadcasts come back through OnNote. OnNote also answers
// the bag panel's question of which agent to equip. The tables here are indexed by equipment slot,
// so their orders must stay in step.
const wchar_t* const SLOT_NAMES[ITEM_EQUIP_SLOTS] = {L"PrimaryHand", L"SecondaryHand", L"ChestArmor",
                                                      L"LegArmor",    L"Helm",          L"Boots",
                                                      L"Gloves",      L"Costume1",      L"Costume2"};
// The kind a slot takes while nothing is in it; a filled slot gets INV_SLOT_KIND_EQUIPPED instead.
const unsigned EMPTY_KINDS[ITEM_EQUIP_SLOTS] = {6, 7, 1, 3, 0, 5, 2, 14, 9};
// Where each slot stands: column and row of a grid of 41 x 50, rows from the top.
const unsigned PLACES[ITEM_EQUIP_SLOTS][2] = {{0, 0}, {0, 1}, {2, 0}, {3, 0}, {1, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}};
const float SLOT_W = 39, SLOT_H = 48, STEP_X = 41, STEP_Y = 50, LEFT = 4, GOLD_H = 20;
const uint32_t HAND_FLAGS = INV_SLOT_TIP_ALT;
// The visibility selectors, a column right of the slots; the cape's only for
// a guild of status 20 and more, whose members wear its cape.
const unsigned CHILD_FIRST_VISIBILITY = 17;
const wchar_t* const VISIBILITY_NAMES[INV_VISIBILITY_SELECTORS] = {L"VisCape", L"VisHelm", L"VisCostume1",
                                                                    L"VisCostume2"};
const float SELECTOR = 24, SELECTOR_COLUMN = 28;
const unsigned CAPE_GUILD_STATUS = 20;
const unsigned BROADCASTS[] = {UI_MSG_EQUIP_TARGET_QUERY, UI_MSG_ITEM_EQUIPPED, UI_MSG_ITEM_UNEQUIPPED,
                               UI_MSG_ITEM_CHANGED};

class CInvEquipment : public CUiCtl {
public:
    void OnCreate(void*) override {
        for (unsigned s = 0; s < ITEM_EQUIP_SLOTS; ++s) {
            const FrameId slot = FrameCreate(m_frameId, 0, INV_EQUIP_CHILD_FIRST_SLOT + s, InvSlotProc, 0, SLOT_NAMES[s]);
            // Each slot accepts a single equipment position, given as a bit: s = 4 gives the mask
            // 16.
            FrameSendMsg(slot, INV_SLOT_MSG_SET_EQUIP_MASK, (void*)(uintptr_t)(1u << s), nullptr);
        }
        FrameCreate(m_frameId, GMGOLD_STYLE_TRACK_GOLD, INV_EQUIP_CHILD_GOLD, GmGoldProc, 0, L"Gold");
        for (unsigned v = 0; v < INV_VISIBILITY_SELECTORS; ++v) {
            const FrameId selector =
                FrameCreate(m_frameId, 0, CHILD_FIRST_VISIBILITY + v, InvVisibilityProc, v, VISIBILITY_NAMES[v]);
            FrameSetDepthLayer(selector, 3);
        }
        // The cape selector is the first of the four, so the first visibility code is the one
        // shown or hidden. This is decided once, at creation.
        FrameShow(FrameGetChild(m_frameId, CHILD_FIRST_VISIBILITY),
                  GuildCliGetStatus(GuildCliGetPlayerGuildId()) >= CAPE_GUILD_STATUS);
        for (unsigned msg : BROADCASTS)
            FrameRegisterBroadcast(m_frameId, msg);
        // Comes after the slots are made, because Refresh looks each of them up and asserts that
        // it exists.
        SetAgent(CharCliAgentGetControlled());
        FrameInvalidateLayout(m_frameId);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        // Row 1 stands a step below row 0: the last slot, at column 4 and row 1, gets x = 4 + 164
        // = 168 and y = clientHeight - 98.
        for (unsigned s = 0; s < ITEM_EQUIP_SLOTS; ++s)
            FrameSetRect(Slot(s), {LEFT + STEP_X * (float)PLACES[s][0], m.clientHeight - SLOT_H - STEP_Y * (float)PLACES[s][1]},
                         {SLOT_W, SLOT_H});
        FrameSetRect(FrameGetChild(m_frameId, INV_EQUIP_CHILD_GOLD), {LEFT, 0}, {STEP_X * 5 - 2, GOLD_H});
        // Stacked downward from the top edge at x = 211, just past the five columns; the fourth
        // ends at clientHeight - 96.
        for (unsigned v = 0; v < INV_VISIBILITY_SELECTORS; ++v)
            FrameSetRect(FrameGetChild(m_frameId, CHILD_FIRST_VISIBILITY + v),
                         {LEFT + STEP_X * 5 + 2, m.clientHeight - SELECTOR * (float)(v + 1)}, {SELECTOR, SELECTOR});
    }
    // Five columns with margin and the selector column make 205 + 6 + 28 = 239; two rows, the gold
    // and a margin make 100 + 20 + 4 = 124.
    void OnMeasure(void* p1) override {
        *((FrameMsgMeasure*)p1)->result = {STEP_X * 5 + 6 + SELECTOR_COLUMN, STEP_Y * 2 + GOLD_H + 4};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        const unsigned code = n->childId;
        // The gold and the selectors have codes past the slots and are ignored here.
        if (code < INV_EQUIP_CHILD_FIRST_SLOT || code >= INV_EQUIP_CHILD_FIRST_SLOT + ITEM_EQUIP_SLOTS)
            return;
        const unsigned s = code - INV_EQUIP_CHILD_FIRST_SLOT;
        if (n->notifyId != INV_SLOT_NOTIFY_EQUIP || !m_agent)
            return;
        const uint32_t item = (uint32_t)n->notifyParam;
        // Dropping an item back on the slot that already shows it asks for nothing.
        if (item == m_items[s] || !ItemCliValidate(item))
            return;
        uint32_t words[] = {item, m_agent};
        FrameBroadcast(UI_MSG_EQUIP_REQUEST, words, sizeof(words));
    }
    void SetAgent(uint32_t agent) {
        m_agent = agent;
        // Without an agent, or when it has no inventory here, this is 0 and Refresh shows every
        // slot empty.
        m_inventory = agent ? GmItemGetAgentInventory(agent) : 0;
        for (unsigned s = 0; s < ITEM_EQUIP_SLOTS; ++s)
            Refresh(s);
    }
    void OnNote(unsigned msg, uint32_t* record, unsigned bytes) {
        if (msg == UI_MSG_EQUIP_TARGET_QUERY) {
            // The answer is written into the sender's own record. With no agent shown the word
            // stays as it came, and the sender keeps its default.
            if (bytes >= 4 && m_agent)
                record[0] = m_agent;
            return;
        }
        if (bytes < 4)
            return;
        // A change note names the item in word 0, the equip notes in word 1. A record too short
        // for its word gives 0, which matches no slot.
        const uint32_t item = msg == UI_MSG_ITEM_CHANGED ? record[0] : bytes >= 8 ? record[1] : 0;
        // Both sides are compared: m_items finds the slot an item has just left, the item client
        // the slot it has just entered.
        for (unsigned s = 0; s < ITEM_EQUIP_SLOTS; ++s)
            if (item && (m_items[s] == item || ItemCliGetEquippedItem(s) == item))
                Refresh(s);
    }

private:
    FrameId Slot(unsigned s) const {
        ASSERT_TEXT(s < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
        const FrameId slot = FrameGetChild(m_frameId, INV_EQUIP_CHILD_FIRST_SLOT + s);
        ASSERT_TEXT(slot, "slotFrame");
        return slot;
    }
    // Reads the slot's item again and sends it with flags and kind together, so an emptied slot
    // also gets its empty picture back. Needs m_inventory to be set first, as SetAgent does.
    void Refresh(unsigned s) {
        // Only the player's own equipment is kept.
        m_items[s] = m_inventory ? ItemCliGetEquippedItem(s) : 0;
        const FrameId slot = Slot(s);
        FrameSendMsg(slot, INV_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)m_items[s], nullptr);
        // The first two slots are the hands, and just these carry the hand flags.
        FrameSendMsg(slot, INV_SLOT_MSG_SET_FLAGS, (void*)(uintptr_t)(s < 2 ? HAND_FLAGS : 0), nullptr);
        FrameSendMsg(slot, INV_SLOT_MSG_SET_KIND,
                     (void*)(uintptr_t)(m_items[s] ? INV_SLOT_KIND_EQUIPPED : EMPTY_KINDS[s]), nullptr);
    }

    uint32_t m_agent = 0;
    uint32_t m_inventory = 0;
    // What each slot shows now, 0 for empty; OnNote needs it to recognise an item that is no
    // longer equipped.
    uint32_t m_items[ITEM_EQUIP_SLOTS] = {};
};

}  // namespace

int InvEquipmentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case INV_EQUIP_MSG_SET_AGENT: UiCtlInstance::Ptr<CInvEquipment>(*hdr)->SetAgent((uint32_t)(uintptr_t)p1); return 0;
    case UI_MSG_EQUIP_TARGET_QUERY:
    case UI_MSG_ITEM_EQUIPPED:
    case UI_MSG_ITEM_UNEQUIPPED:
    case UI_MSG_ITEM_CHANGED:
        // The record is passed on writable, since the target query is answered inside it.
        UiCtlInstance::Ptr<CInvEquipment>(*hdr)->OnNote(hdr->msgId, (uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInvEquipment>(hdr, p1, p2);
}
