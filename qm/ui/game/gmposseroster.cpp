// The posse roster: a doll tile for the player's character and each of the
// player's heroes in the own party, placeholders up to eight tiles, one
// agent selected; the selection is shared by every roster.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmagentdoll.h"
#include "qm/ui/game/gmagentstatus.h"
#include "qm/ui/game/gmdoll.h"

namespace {

// Lays out a row of doll tiles as child frames: agents sit under POSSE_ROSTER_CHILD_AGENT plus
// their id, placeholders under the codes from 0. Rebuild fills the row from the party's entries,
// and the hero broadcasts then add or remove single tiles; each of these changes ends in Refill,
// which corrects the placeholders and asks for a new layout. The selection exists once per roster
// and once for all in s_selected. Select changes both and broadcasts, which brings the other
// rosters into line.
const unsigned TILE_STYLE = AGENT_DOLL_STYLE_NAME_TIP | AGENT_DOLL_STYLE_ENABLE_BACKGROUND | 0x300;
const unsigned EMPTY_STYLE = AGENT_DOLL_STYLE_ENABLE_BACKGROUND | 0x300;
const uint32_t TILE_MOUSE[3] = {0, 0, DOLL_VIEW_WHOLE}, TILE_VIEW[2] = {DOLL_VIEW_WHOLE, 1};
// A tile is at most 45 wide and one and a half times as tall, so 67.5 at full size.
const float TILE_MOST = 45, TILE_TALL = 1.5f;

AgentId s_selected;  // the selection all rosters share
// Tells the first roster, which sets the shared selection, from the last, which clears it.
unsigned s_instances;

class CGmPosseRoster : public CUiCtl {
public:
    void OnCreate(void*) override {
        // Only the first roster starts from the controlled agent; a later one takes over what is
        // already selected. m_selected must be set before Rebuild, as Add paints each tile by it.
        if (!s_instances++)
            s_selected = CharCliAgentGetControlled();
        m_selected = s_selected;
        FrameRegisterBroadcast(m_frameId, PARTY_MSG_HERO_ADD);
        FrameRegisterBroadcast(m_frameId, PARTY_MSG_HERO_REMOVE);
        FrameRegisterBroadcast(m_frameId, UI_MSG_POSSE_SELECTION);
        Rebuild();
    }
    void OnDestroy() override {
        ASSERT_TEXT(s_instances, "sm_instanceCount");
        // With no roster left the selection is forgotten, so the next first roster starts afresh.
        if (!--s_instances)
            s_selected = 0;
    }
    // Along the top, left to right: the agents' tiles, then the placeholders.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float d = TileSize(l.clientWidth);
        unsigned i = 0;
        // The position advances only for a tile that exists, so unused codes leave no gap. Heights
        // count from the bottom: in a client area 100 tall, a tile of 67.5 starts at 32.5 and ends
        // at the top edge.
        const auto place = [&](FrameId tile) {
            if (tile)
                FrameSetRect(tile, {d * (float)i++, l.clientHeight - TILE_TALL * d}, {d, TILE_TALL * d});
        };
        for (AgentId agent : m_agents)
            place(FrameGetChild(m_frameId, POSSE_ROSTER_CHILD_AGENT + agent));
        for (unsigned code = 0; code < POSSE_ROSTER_TILES; ++code)
            place(FrameGetChild(m_frameId, code));
    }
    void OnMeasure(void* p1) override {
        // For eight tiles an inner width of 400 gives the full 45 each, so 360 by 67.5; a width of
        // 240 gives 30 each, so 240 by 45.
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float d = TileSize(m.innerWidth);
        *m.result = {d * (float)Tiles(), TILE_TALL * d};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Placeholders have the codes below the agents' and stand for nobody, so their clicks and
        // hovers end here.
        if (n->childId < POSSE_ROSTER_CHILD_AGENT)
            return;
        if (n->notifyId == AGENT_DOLL_NOTIFY_BUTTON) {
            const FrameMsgMouse* m = (const FrameMsgMouse*)n->notifyParam;
            if (m && m->button == 0)
                Select(n->childId - POSSE_ROSTER_CHILD_AGENT);
        } else if (n->notifyId == AGENT_DOLL_NOTIFY_MOUSE_OVER) {
            // The hover goes back to the tile that reported it, as a flag of 1 or 0.
            FrameSendMsg(FrameGetChild(m_frameId, n->childId), AGENT_DOLL_MSG_HOT,
                         (void*)(uintptr_t)(n->notifyParam != 0), nullptr);
        }
    }

    // The two messages use p1 differently: the query writes the id through it, while the selection
    // carries the id in the pointer value itself.
    void Message(unsigned msgId, void* p1) {
        if (msgId == POSSE_ROSTER_MSG_GET_SELECTED) {
            ASSERT_TEXT(p1, "selectedAgentId");
            *(uint32_t*)p1 = m_selected;
        } else if (msgId == POSSE_ROSTER_MSG_SELECT && GmAgentIdOk((uint32_t)(uintptr_t)p1, "GmPosseRoster")) {
            Select((AgentId)(uintptr_t)p1);
        }
    }
    void Broadcast(unsigned msgId, const void* p1, unsigned bytes) {
        switch (msgId) {
        case PARTY_MSG_HERO_ADD: {
            const PartyCliAddNote* n = (const PartyCliAddNote*)p1;
            // The size is checked before any field is read, and changes in other parties are
            // passed over.
            if (!p1 || bytes < sizeof(*n) || n->partyId != PARTY_OWN || !n->entry)
                return;
            const PartyCliHeroEntry* hero = (const PartyCliHeroEntry*)n->entry;
            // An agent that already has a tile is skipped, since Add asserts that its child code
            // is free.
            if (hero->owner != PlayerId() || Has(hero->agent))
                return;
            Add(hero->agent);
            Refill();
            break;
        }
        case PARTY_MSG_HERO_REMOVE: {
            const PartyCliRemoveNote* n = (const PartyCliRemoveNote*)p1;
            if (!p1 || bytes < sizeof(*n) || n->partyId != PARTY_OWN || n->owner != PlayerId())
                return;
            // Leaving here keeps the removal below from searching for an id that is not in
            // m_agents.
            if (!n->id || n->id >= GM_AGENT_ID_TERM || !Has(n->id)) {
                LogPrintf(LOG_WARNING, "GmPosseRoster: hero %u has no tile", (unsigned)n->id);
                return;
            }
            // The selection moves to the controlled agent while the hero's tile still exists, so
            // Select can still clear its highlight.
            if (n->id == m_selected)
                Select(CharCliAgentGetControlled());
            FrameDestroy(FrameGetChild(m_frameId, POSSE_ROSTER_CHILD_AGENT + n->id));
            m_agents.RemoveAt((unsigned)(std::find(m_agents.begin(), m_agents.end(), n->id) - m_agents.begin()));
            Refill();
            break;
        }
        // The broadcast has no payload; the new selection is read from s_selected. The roster that
        // sent it already holds that value, so its own Select returns at once.
        case UI_MSG_POSSE_SELECTION: Select(s_selected); break;
        default: break;
        }
    }

private:
    static uint32_t PlayerId() { return MissionCliGetPlayerId(); }
    bool Has(AgentId agent) const { return std::find(m_agents.begin(), m_agents.end(), agent) != m_agents.end(); }
    // Never fewer than the full roster, so tiles do not grow when the party is small.
    unsigned Tiles() const { return std::max<unsigned>(m_agents.Count(), POSSE_ROSTER_TILES); }
    float TileSize(float width) const { return std::min(TILE_MOST, width / (float)Tiles()); }

    void Rebuild() {
        // The tiles are found through the ids in m_agents, so they go before the list is cleared.
        for (AgentId agent : m_agents)
            FrameDestroy(FrameGetChild(m_frameId, POSSE_ROSTER_CHILD_AGENT + agent));
        m_agents.Clear();
        const AgentId player = CharCliAgentGetControlled();
        // The player's tile comes first and the heroes follow in the order of the party's entries.
        // Without a controlled agent the row starts with the heroes.
        if (player)
            Add(player);
        const uint32_t playerId = PlayerId();
        for (unsigned i = 0, count = PartyCliGetHeroEntryCount(PARTY_OWN); i < count; ++i) {
            const PartyCliHeroEntry* hero = PartyCliGetHeroEntry(PARTY_OWN, i);
            ASSERT_TEXT(hero, "partyHero");
            // Leaves out other players' heroes, entries that have no agent and agents already
            // shown.
            if (hero->owner == playerId && hero->agent && !Has(hero->agent))
                Add(hero->agent);
        }
        // Runs after all tiles are made: a selection that has no tile here falls back to the
        // player.
        if (!Has(m_selected))
            Select(player);
        Refill();
    }
    void Add(AgentId agent) {
        ASSERT_TEXT(agent && agent < GM_AGENT_ID_TERM, "agentId");
        ASSERT_TEXT(!FrameGetChild(m_frameId, POSSE_ROSTER_CHILD_AGENT + agent),
                    "!FrameGetChild(m_frameId, dollChildCode)");
        const FrameId tile = FrameCreate(m_frameId, TILE_STYLE, POSSE_ROSTER_CHILD_AGENT + agent, GmAgentDollProc, 0);
        m_agents.Add(agent);
        FrameSendMsg(tile, AGENT_DOLL_MSG_AGENT, (void*)(uintptr_t)agent, nullptr);
        FrameSendMsg(tile, AGENT_DOLL_MSG_MOUSE, (void*)TILE_MOUSE, nullptr);
        FrameSendMsg(tile, AGENT_DOLL_MSG_VIEW, (void*)TILE_VIEW, nullptr);
        // A tile made for the agent already selected is highlighted from the start, without a pass
        // through Select.
        Paint(tile, agent == m_selected);
    }
    static void Paint(FrameId tile, bool selected) {
        const uint32_t back[2] = {selected ? POSSE_TILE_SELECTED_COLOR : POSSE_TILE_COLOR, 0};
        FrameSendMsg(tile, AGENT_DOLL_MSG_BACKGROUND, (void*)back, nullptr);
        FrameSendMsg(tile, AGENT_DOLL_MSG_SELECTED, (void*)(uintptr_t)selected, nullptr);
    }
    // Placeholders make the roster eight tiles.
    void Refill() {
        // Three agents leave five placeholders, codes 0 to 4, and those at 5 to 7 are destroyed.
        // The minimum keeps the unsigned subtraction from wrapping when there are more than eight
        // agents.
        const unsigned empty = POSSE_ROSTER_TILES - std::min<unsigned>(m_agents.Count(), POSSE_ROSTER_TILES);
        for (unsigned code = 0; code < POSSE_ROSTER_TILES; ++code) {
            const FrameId tile = FrameGetChild(m_frameId, code);
            if (code < empty && !tile) {
                const FrameId made = FrameCreate(m_frameId, EMPTY_STYLE, code, GmAgentDollProc, 0);
                const uint32_t back[2] = {POSSE_TILE_EMPTY_COLOR, 1};
                FrameSendMsg(made, AGENT_DOLL_MSG_MOUSE, (void*)TILE_MOUSE, nullptr);
                FrameSendMsg(made, AGENT_DOLL_MSG_BACKGROUND, (void*)back, nullptr);
            } else if (code >= empty && tile) {
                FrameDestroy(tile);
            }
        }
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    void Select(AgentId agent) {
        // Ends the round trip of the broadcast and makes a repeated click do nothing.
        if (agent == m_selected)
            return;
        const AgentId was = m_selected;
        m_selected = agent;
        if (const FrameId old = was ? FrameGetChild(m_frameId, POSSE_ROSTER_CHILD_AGENT + was) : 0)
            Paint(old, false);
        // A roster that had no selection before sends no notification, so its first choice passes
        // quietly.
        if (was)
            FrameNotify(m_frameId, POSSE_ROSTER_NOTIFY_SELECTED, agent, nullptr);
        if (const FrameId now = agent ? FrameGetChild(m_frameId, POSSE_ROSTER_CHILD_AGENT + agent) : 0)
            Paint(now, true);
        LogPrintf(LOG_INFO, "GmPosseRoster: agent %u selected", (unsigned)agent);
        // s_selected is set before the broadcast because the receivers read it. Their own Select
        // then finds it equal and does not broadcast again.
        if (agent != s_selected) {
            s_selected = agent;
            FrameBroadcast(UI_MSG_POSSE_SELECTION, nullptr, 0);
        }
    }

    TArray<AgentId> m_agents;  // in tile order
    AgentId m_selected = 0;
};

}  // namespace

int GmPosseRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return UiCtlAnswerClass(p1, CtlDefProc, 0);
    // The slot holds the object only while the control lives; without one these messages go on to
    // UiCtlInstanceProc like the rest.
    if (hdr->param && *hdr->param) {
        CGmPosseRoster* self = (CGmPosseRoster*)*hdr->param;
        switch (hdr->msgId) {
        case POSSE_ROSTER_MSG_GET_SELECTED:
        case POSSE_ROSTER_MSG_SELECT: self->Message(hdr->msgId, p1); return 0;
        case PARTY_MSG_HERO_ADD:
        case PARTY_MSG_HERO_REMOVE:
        // Without a record the size is given as 0, so the handlers' size checks turn it away.
        case UI_MSG_POSSE_SELECTION: self->Broadcast(hdr->msgId, p1, p1 ? FrameGetBroadcastBytes() : 0); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CGmPosseRoster>(hdr, p1, p2);
}
