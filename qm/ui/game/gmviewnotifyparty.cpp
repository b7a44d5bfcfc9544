// The party's players over the world: tags over other players' characters
// in outposts, and the party's players kept in the local friend list.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmview.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmviewnotifyint.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/uihooks.h"

namespace {

const unsigned WORLD_NO_TAGS = 1;
const unsigned MISSION_TYPES_NO_TAGS[] = {19, 13};
// Either bit alone hides the tags, since the mask is only tested for a non-zero result.
const uint32_t MISSION_FLAGS_NO_TAGS = 0x80010;
const unsigned TAG_STYLE = 0x100;
const int TAG_DEPTH = -7;
const uint32_t TAG_NEWCOMER = 0xFFFFFFFF, TAG_OTHER = 0xFF00FFFF;
const unsigned PARTY_PLAYERS_MAX = 64;

// The world and the mission type are tested only when their hooks are set; a missing hook skips
// its test and does not hide the tags. The map and the mission flags are tested regardless.
bool TagsShown() {
    const GmViewNotifyHooks& h = GmNoteHooks();
    if ((h.world && h.world() == WORLD_NO_TAGS) || MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return false;
    if (const auto type = UiGetHooks().missionGetType) {
        for (unsigned noTags : MISSION_TYPES_NO_TAGS)
            if (type(MissionCliGetMission()) == noTags)
                return false;
    }
    return !(GmNoteMissionFlags() & MISSION_FLAGS_NO_TAGS);
}

// A player of the party whose character is on the map and is not ours.
void AddPartyFriend(uint32_t player) {
    // Zero means that the player has no character here. The own character is left out, so one
    // never becomes one's own party friend.
    const AgentId agent = CharCliPlayerGetAgent(player);
    if (agent && agent != CharCliAgentGetControlled())
        GmViewAddFriend(player, GMVIEW_FRIENDS_PARTY);
}

}  // namespace

// Calling this again for the same player replaces the tag, because tags are found by a code built
// from the agent.
void GmViewAddPartyTag(FrameId view, uint32_t player) {
    // A character of no player (a figure of the map) has no tag.
    if (!player || !TagsShown())
        return;
    const AgentId agent = CharCliPlayerGetAgent(player);
    if (!agent || agent >= 0x1000000) {
        LogPrintf(LOG_ERROR, "GmView: party tag for player %u dropped: agent %u", (unsigned)player, (unsigned)agent);
        return;
    }
    const unsigned code = GmViewAgentTextCode(GMVIEW_CHILD_PARTY_TAGS, agent);
    // The old tag goes before the remaining checks, so an agent that no longer qualifies loses its
    // tag and does not keep a stale one.
    GmViewDestroyChildren(view, code);
    // The link is checked both ways: the player led to this agent, and the agent must lead back to
    // the same player. The own player gets no tag.
    if (!AvValidate(agent) || CharCliAgentGetPlayer(agent) != player || player == MissionCliGetPlayerId())
        return;
    const FrameProc proc = GmNoteProc(GMVIEW_PROC_PARTY_TAG);
    if (!proc)
        return GmNoteMissing("the party tags");
    const uint32_t word = CharCliPlayerGetRecord(player).words[CHAR_PLAYER_WORD_RANK];
    // The record lives on this stack frame and its address is the create parameter, so it is valid
    // only until this function returns.
    GmViewPartyTag tag = {player, word, word == 1 ? TAG_NEWCOMER : TAG_OTHER};
    if (const FrameId f = FrameCreate(view, TAG_STYLE, code, proc, (uintptr_t)&tag))
        FrameSetDepthLayer(f, TAG_DEPTH);
}

void GmViewAddFriend(uint32_t player, unsigned category) {
    ASSERT(category == GMVIEW_FRIENDS_PARTY || category == GMVIEW_FRIENDS_LOCAL);
    const wchar_t* name = CharCliPlayerGetName(player);
    // A player whose name is not known yet, or is empty, is skipped without a log line.
    if (!name || !name[0])
        return;
    const GmViewNotifyHooks& h = GmNoteHooks();
    if (!h.friendAdd)
        return GmNoteMissing("the friends list");
    h.friendAdd(name, name, category);
}

void GmNoteCharCreated(const GmNote& note) {
    const AgentId agent = (AgentId)note.value;
    // A character without a player yields player 0, which GmViewAddPartyTag turns away.
    if (AvCharHasCharData(agent))
        GmViewAddPartyTag(note.view, CharCliAgentGetPlayer(agent));
}

void GmNotePartyChanged(const GmNote& note) {
    const GmViewNotifyHooks& h = GmNoteHooks();
    if (!h.partyPlayers)
        return GmNoteMissing("the parties' players");
    uint32_t players[PARTY_PLAYERS_MAX];
    const unsigned count = h.partyPlayers((uint32_t)note.value, players, PARTY_PLAYERS_MAX);
    // The count may exceed the buffer, and the loop would then read past its end. 64 players are
    // taken; with 65 the whole note is dropped, not just the surplus.
    if (count > PARTY_PLAYERS_MAX)
        return GmNoteDrop(note, "too many players");
    for (unsigned i = 0; i < count; ++i)
        AddPartyFriend(players[i]);
    GmNoteMissing("the party window and the hero commanders");
}

// The party client's {party, player entry}: a player of the own party.
void GmNotePartyMemberAdded(const GmNote& note) {
    const PartyCliAddNote* add = (const PartyCliAddNote*)note.data;
    // Changes to other parties are ignored here, as is a note without an entry.
    if (add->partyId != PARTY_OWN || !add->entry)
        return;
    AddPartyFriend(((const PartyCliPlayer*)add->entry)->player);
    // The window is ensured even when no friend was added, for example for the own player.
    GmPartyWindowEnsure(note.view);
}
