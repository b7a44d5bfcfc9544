// The agent doll: the equipment doll (child 1) dressed as its agent, a
// highlight frame over it (child 2) for the hot and selected marks, and
// equippable items taken when dropped.
#include "qm/ui/game/gmagentdoll.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmagentstatus.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

const unsigned DOLL_STYLE = DOLL_STYLE_PLAYER_FLAG | FRAME_STYLE_FILL | FRAME_STYLE_NORMALISED;
const unsigned HIGHLIGHT_STYLE = FRAME_STYLE_FILL;
// Without an agent the doll shows a plain figure: value 1 in appearance slot 3.
const unsigned DEFAULT_APPEARANCE_SLOT = 3, DEFAULT_APPEARANCE_VALUE = 1;
const uint32_t ALL_PARTS = 0xffffffff;
const float BORDER_GROWTH = 4;
const uint32_t SELECTED_BORDER = 0xfff0d050, HOT_BORDER = 0xffffffff;
const unsigned LAYER_BASE = 0, LAYER_HIGHLIGHT = 2;
// Bits of the highlight frame's user data: SetHighlight writes them and HighlightProc reads them.
const unsigned HIGHLIGHT_HOT = 0x1, HIGHLIGHT_SELECTED = 0x2;
const unsigned VIEW_WITH_HIDDEN_PARTS = 3;
const uint32_t PARTS_HIDDEN = (uint32_t)-144;
// Only the hands' slots take their items from the inventory when the server gave an appearance.
const unsigned HAND_SLOTS = 2;

// The highlight frame: two flags, drawn as borders around its rectangle grown on every side.
int HighlightProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case FRAME_MSG_FILL: return 0;  // no ground: the doll shows through
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // The highlight has no instance object; its whole state is these flags in the frame's user
        // data.
        const unsigned flags = (unsigned)FrameGetUserData(hdr->frameId);
        const FrameRect& f = build.frame;
        const FrameRect grown = {f.x0 - BORDER_GROWTH, f.y0 - BORDER_GROWTH, f.x1 + BORDER_GROWTH,
                                 f.y1 + BORDER_GROWTH};
        // Only layers marked invalid are drawn again. The insets of 4 and 5 undo the growth: for a
        // frame from 0 to 50, grown to -4 and 54, the two borders run from 0 to 50 and from 1 to
        // 49, making one line two units thick.
        if ((build.invalidLayers & (1u << LAYER_BASE)) && (flags & HIGHLIGHT_SELECTED))
            for (float inset : {BORDER_GROWTH, BORDER_GROWTH + 1})
                FrameAddColorRect(hdr->frameId, {grown.x0 + inset, grown.y0 + inset, grown.x1 - inset, grown.y1 - inset},
                                  SELECTED_BORDER, 0xffffffff, LAYER_BASE);
        // The hot border lies 2 inside the frame and on a layer of its own, so it can show
        // together with the selected border.
        if ((build.invalidLayers & (1u << LAYER_HIGHLIGHT)) && (flags & HIGHLIGHT_HOT))
            FrameAddColorRect(hdr->frameId, {f.x0 + 2, f.y0 + 2, f.x1 - 2, f.y1 - 2}, HOT_BORDER, 0xffffffff,
                              LAYER_HIGHLIGHT);
        return 0;
    }
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

// Wraps the equipment doll and keeps it in step with one agent. Show sets the agent and fills the
// doll from the character, item and guild clients; broadcasts then update single slots, the
// appearance or the cape. Drops only send a request, and the doll changes when the equip broadcast
// comes.
class CGmAgentDoll : public CUiCtl {
public:
    void OnCreate(void*) override {
        // Read once, when the inner doll is created; changing the style later does not give that
        // doll a background.
        const bool background = FrameTestStyles(m_frameId, AGENT_DOLL_STYLE_ENABLE_BACKGROUND) != 0;
        const FrameId doll = FrameCreate(m_frameId, DOLL_STYLE | (background ? DOLL_STYLE_BACKGROUND : 0),
                                         AGENT_DOLL_CHILD_DOLL, GmDollProc, 0, L"Doll");
        FrameSetDepthLayer(doll, 0);
        // Hidden until there is something to show: an agent, or the plain figure that the
        // background message brings.
        FrameShow(doll, false);
        // Lets items be dropped here; DragOver and Drop do the rest.
        FrameSetMouseFlags(m_frameId, FRAME_MOUSE_DROP, 0);
        // Each broadcast registered here has its case in GmAgentDollProc; a new one needs both.
        FrameRegisterBroadcast(m_frameId, AV_MSG_CHAR_CREATED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_JOINED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_LEFT);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_REFRESH);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_EQUIPPED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_UNEQUIPPED);
    }
    // Passes the inner doll's notifications on under this control's own codes with the parameter
    // unchanged, so the parent needn't know the inner doll.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != AGENT_DOLL_CHILD_DOLL)
            return;
        if (n->notifyId == DOLL_NOTIFY_BUTTON)
            FrameNotify(m_frameId, AGENT_DOLL_NOTIFY_BUTTON, n->notifyParam, nullptr);
        else if (n->notifyId == DOLL_NOTIFY_MOUSE_OVER)
            FrameNotify(m_frameId, AGENT_DOLL_NOTIFY_MOUSE_OVER, n->notifyParam, nullptr);
    }

    void Message(unsigned msgId, void* p1) {
        const FrameId doll = Doll();
        switch (msgId) {
        // The agent's id is the pointer value itself, not something p1 points to.
        case AGENT_DOLL_MSG_AGENT: Show((uint32_t)(uintptr_t)p1); break;
        case AGENT_DOLL_MSG_BACKGROUND:
            // The inner doll draws a background only with the style; asking for one without it is our fault.
            ASSERT_TEXT(FrameTestStyles(m_frameId, AGENT_DOLL_STYLE_ENABLE_BACKGROUND),
                        "FrameTestStyles(m_frameId, AGENT_DOLL_STYLE_ENABLE_BACKGROUND)");
            FrameSendMsg(doll, DOLL_MSG_BACKGROUND, p1, nullptr);
            // With an agent on show its figure stays; only an empty doll gets the default one.
            if (!m_agent) {
                FrameSendMsg(doll, DOLL_MSG_APPEARANCE,
                             (void*)(uintptr_t)CharCliAppearanceEncode(DEFAULT_APPEARANCE_SLOT,
                                                                       DEFAULT_APPEARANCE_VALUE),
                             nullptr);
                FrameSendMsg(doll, DOLL_MSG_PART_MASK, (void*)(uintptr_t)ALL_PARTS, nullptr);
                FrameShow(doll, true);
            }
            break;
        case AGENT_DOLL_MSG_HOT: SetHighlight(HIGHLIGHT_HOT, p1 != nullptr); break;
        case AGENT_DOLL_MSG_SELECTED: SetHighlight(HIGHLIGHT_SELECTED, p1 != nullptr); break;
        case AGENT_DOLL_MSG_MOUSE: FrameSendMsg(doll, DOLL_MSG_MOUSE, p1, nullptr); break;
        case AGENT_DOLL_MSG_CAPE:
            // A null p1 takes the given cape away, and RefreshCape then falls back to the guild's.
            // A given cape is copied, so the sender's record need not outlive the message.
            m_hasCape = p1 != nullptr;
            if (p1)
                std::memcpy(&m_cape, p1, sizeof(m_cape));
            RefreshCape();
            break;
        case AGENT_DOLL_MSG_VIEW: {
            // Two words: the view and a switch. The hidden-parts mask is sent only for view 3 with
            // the switch non-zero; any other pair sends 0. p1 must not be null here.
            const uint32_t* w = (const uint32_t*)p1;
            FrameSendMsg(doll, DOLL_MSG_VIEW, p1, nullptr);
            FrameSendMsg(doll, DOLL_MSG_PART_MASK,
                         (void*)(uintptr_t)(w[1] && w[0] == VIEW_WITH_HIDDEN_PARTS ? PARTS_HIDDEN : 0), nullptr);
            break;
        }
        default: break;
        }
    }
    void Broadcast(unsigned msgId, const uint32_t* w, unsigned bytes) {
        if (!m_agent)
            return;
        switch (msgId) {
        case UI_MSG_GUILD_JOINED:
        case UI_MSG_GUILD_LEFT:
        case UI_MSG_GUILD_REFRESH: RefreshCape(); break;
        case UI_MSG_ITEM_EQUIPPED:
        case UI_MSG_ITEM_UNEQUIPPED: {
            // The words are inventory, item and slot; the equipped message adds a fourth, tested
            // below.
            const unsigned need = msgId == UI_MSG_ITEM_EQUIPPED ? 4 : 3;
            // The size is tested first, so w is not read when the message is too short or null.
            // The test for zero matters because an agent without an inventory would otherwise
            // match a message whose inventory is 0.
            if (bytes < need * sizeof(uint32_t) || w[0] != GmItemGetAgentInventory(m_agent) || !w[0])
                return;
            // The slot comes from the message and is checked before it goes to the doll.
            if (w[2] >= DOLL_SLOTS) {
                LogPrintf(LOG_WARNING, "GmAgentDoll: equipment slot %u refused", (unsigned)w[2]);
                return;
            }
            const bool worn = msgId == UI_MSG_ITEM_EQUIPPED && w[3];
            // Item 0 empties the slot. That is sent for an unequipped item and also for an
            // equipped message whose fourth word is 0.
            const uint32_t slot[3] = {worn ? w[1] : 0, w[2], 0};
            FrameSendMsg(Doll(), DOLL_MSG_SLOT, (void*)slot, nullptr);
            break;
        }
        default: break;
        }
    }
    void Created(AgentId agent) {
        // The character can be created after Show has run, so the appearance is read again once it
        // exists.
        if (agent && agent == m_agent)
            RefreshAppearance();
    }
    void DragOver(const FrameMsgDrag& m) {
        // Writing the equip effect marks the drag as accepted; an item that can't be taken leaves
        // the word as it was.
        if (m.code == INV_DRAG_ITEM && GmAgentDollTakesItem(m_agent, (uint32_t)(uintptr_t)m.data))
            *m.accepted.word = INV_EFFECT_EQUIP;
    }
    void Drop(const FrameMsgDrag& m) {
        // Relies on the mark DragOver left, so the item's fitness is not tested again here.
        if (m.code != INV_DRAG_ITEM || *m.accepted.word != INV_EFFECT_EQUIP || !m_agent)
            return;
        // The receiver expects the item first, then the agent. Nothing is drawn here.
        uint32_t words[] = {(uint32_t)(uintptr_t)m.data, m_agent};
        FrameBroadcast(UI_MSG_EQUIP_REQUEST, words, sizeof(words));
    }

private:
    FrameId Doll() const { return FrameGetChild(m_frameId, AGENT_DOLL_CHILD_DOLL); }
    void Show(uint32_t agent) {
        // Setting the same agent again does nothing, so this can't be used to force a refresh.
        if (!GmAgentIdOk(agent, "GmAgentDoll") || agent == m_agent)
            return;
        // Must come before the two refreshes below, which read m_agent.
        m_agent = agent;
        const FrameId doll = Doll();
        FrameShow(doll, agent != 0);
        // Without an agent the doll is only hidden; its slots are emptied when the next agent is
        // shown.
        if (!agent) {
            FrameClearTip(m_frameId);
            return;
        }
        // Empties every slot first, or items of the agent shown before would stay in slots the new
        // one doesn't fill.
        for (uint32_t s = 0; s < DOLL_SLOTS; ++s) {
            const uint32_t slot[3] = {0, s, 0};
            FrameSendMsg(doll, DOLL_MSG_SLOT, (void*)slot, nullptr);
        }
        RefreshAppearance();
        RefreshCape();
        // The equipment of the player's inventory is the one the client holds.
        if (GmItemGetAgentInventory(agent) && agent == CharCliAgentGetControlled()) {
            // With an appearance, RefreshAppearance has already sent the equipment models, so only
            // slots 0 and 1 are read from the inventory. Without one, the inventory fills them
            // all.
            const unsigned slots = CharCliAgentGetAppearance(agent) ? HAND_SLOTS : DOLL_SLOTS;
            for (uint32_t s = 0; s < slots; ++s) {
                const uint32_t slot[3] = {ItemCliGetEquippedItem(s), s, 0};
                FrameSendMsg(doll, DOLL_MSG_SLOT, (void*)slot, nullptr);
            }
        }
        if (FrameTestStyles(m_frameId, AGENT_DOLL_STYLE_NAME_TIP)) {
            const wchar_t* name = CharCliAgentGetName(agent);
            unsigned chars = 0;
            while (name[chars])
                ++chars;
            // The size is in bytes and includes the terminating zero: a name of 4 characters gives
            // 5 * sizeof(wchar_t).
            FrameSetTip(m_frameId, 0, UiTipTextProc, name, (chars + 1) * sizeof(wchar_t));
        }
    }
    // The appearance the character client holds of the agent, else its class's.
    void RefreshAppearance() {
        const FrameId doll = Doll();
        const CharCliAppearanceSummary* summary = CharCliAgentGetAppearance(m_agent);
        const uint32_t appearance = summary ? summary->appearance : CharCliAgentGetClassData(m_agent).appearance;
        FrameSendMsg(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)appearance, nullptr);
        // The equipment models are read only when the client holds an appearance; a class's figure
        // comes without them.
        if (!summary)
            return;
        for (unsigned s = 0; s < CHAR_EQUIP_SLOTS; ++s) {
            const uint32_t model = CharCliAgentGetEquipModel(m_agent, s);
            // The low 16 bits hold the model, and 0 there means an empty slot. The high 16 bits go
            // along as the second word: 0x00020123 is sent as 0x123 and 2.
            if (!(model & 0xffff))
                continue;
            const uint32_t item[3] = {model & 0xffff, model >> 16, CharCliAgentGetEquipColor(m_agent, s)};
            FrameSendMsg(doll, DOLL_MSG_ITEM, (void*)item, nullptr);
        }
    }
    void RefreshCape() {
        // A cape given by message wins. Without one, only the agent the player controls gets the
        // cape of the player's guild; for others null is sent, which also replaces the cape of an
        // agent shown before.
        const GuildCliCape* cape = m_hasCape ? &m_cape : nullptr;
        if (!cape && m_agent && m_agent == CharCliAgentGetControlled())
            cape = GuildCliGetCape(GuildCliGetPlayerGuildId());
        FrameSendMsg(Doll(), DOLL_MSG_TEAM_COLOR, (void*)cape, nullptr);
    }
    void SetHighlight(unsigned bit, bool on) {
        FrameId highlight = FrameGetChild(m_frameId, AGENT_DOLL_CHILD_HIGHLIGHT);
        // The highlight frame is created when first switched on, so switching off a mark that was
        // never set creates nothing.
        if (!highlight && !on)
            return;
        if (!highlight) {
            highlight = FrameCreate(m_frameId, HIGHLIGHT_STYLE, AGENT_DOLL_CHILD_HIGHLIGHT, HighlightProc, 0);
            FrameSetDepthLayer(highlight, 2);
            // Clears every mouse flag, so the frame lying over the doll doesn't take the mouse
            // from it.
            FrameSetMouseFlags(highlight, 0, ~0u);
        }
        const unsigned was = (unsigned)FrameGetUserData(highlight);
        // The two marks are independent: with hot set (1), selecting gives 3, and ending hot then
        // leaves 2.
        const unsigned flags = on ? was | bit : was & ~bit;
        if (flags == was)
            return;
        FrameSetUserData(highlight, flags);
        // The borders are drawn from the user data only when the content is rebuilt, so a change
        // of flags has to ask for that.
        FrameInvalidateContent(highlight);
    }

    AgentId m_agent = 0;
    bool m_hasCape = false;
    GuildCliCape m_cape = {};
};

}  // namespace

// The agent must have an inventory and the item must be equippable. Heroes of the player's own
// party have one more condition: an item whose slot mask passes GmItemEquipMaskTest is refused.
bool GmAgentDollTakesItem(uint32_t agent, uint32_t item) {
    if (!agent || !GmItemGetAgentInventory(agent) || !ItemCliIsEquippable(item))
        return false;
    const bool hero = PartyCliFindHero(PARTY_OWN, agent, nullptr);
    return !hero || !GmItemEquipMaskTest(ItemCliGetEquipSlotMask(item));
}

int GmAgentDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return UiCtlAnswerClass(p1, CtlDefProc, 0);
    // Without an instance the control's own messages skip this block and go to the instance
    // procedure at the end.
    if (hdr->param && *hdr->param) {
        CGmAgentDoll* self = (CGmAgentDoll*)*hdr->param;
        // The equipment doll's messages go to the inner doll, never to this frame.
        ASSERT_TEXT(!(hdr->msgId >= FRAME_MSG_EX && hdr->msgId < AGENT_DOLL_MSG_AGENT),
                    "!((hdr.msgId >= FRAME_MSG_EX) && (hdr.msgId < DOLL_MSG_EX))");
        switch (hdr->msgId) {
        case AGENT_DOLL_MSG_AGENT:
        case AGENT_DOLL_MSG_BACKGROUND:
        case AGENT_DOLL_MSG_HOT:
        case AGENT_DOLL_MSG_SELECTED:
        case AGENT_DOLL_MSG_MOUSE:
        case AGENT_DOLL_MSG_CAPE:
        case AGENT_DOLL_MSG_VIEW: self->Message(hdr->msgId, p1); return 0;
        case AV_MSG_CHAR_CREATED: self->Created((AgentId)(uintptr_t)p1); return 0;
        case UI_MSG_GUILD_JOINED:
        case UI_MSG_GUILD_LEFT:
        case UI_MSG_GUILD_REFRESH:
        case UI_MSG_ITEM_EQUIPPED:
        case UI_MSG_ITEM_UNEQUIPPED:
            // A null p1 counts as 0 bytes, which the size test in Broadcast refuses for item
            // messages. Guild messages read no words, so they work without any.
            self->Broadcast(hdr->msgId, (const uint32_t*)p1, p1 ? FrameGetBroadcastBytes() : 0);
            return 0;
        case FRAME_MSG_DRAG_OVER:
            // DragOver and Drop both go through this pointer without a test, so a drag without an
            // answer word is dropped here and below.
            if (((FrameMsgDrag*)p1)->accepted.word)
                self->DragOver(*(const FrameMsgDrag*)p1);
            return 0;
        case FRAME_MSG_DROP:
            if (((FrameMsgDrag*)p1)->accepted.word)
                self->Drop(*(const FrameMsgDrag*)p1);
            return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CGmAgentDoll>(hdr, p1, p2);
}
