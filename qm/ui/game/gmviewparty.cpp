// The party's selection keys: a slot of the party list selected, the
// selection cycled through the list, the heroes' keys to the compass and
// their skills. Each selection goes out as a request that only selects.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmcontext.h"
#include "qm/ui/game/gmviewinputint.h"

namespace {

const unsigned CHILD_COMPASS = 13;
const uint32_t CHAR_FLAG_DEAD = 0x10;
const uint32_t HERO_NONE = 38;

// The request is built on the stack and broadcast with its size. The flag is what keeps a
// selection from also starting an interaction.
void Request(unsigned msgId, uint32_t id) {
    UiMsgGameSelect select = {UiMsgGameSelect::FLAG_NO_INTERACT, id};
    FrameBroadcast(msgId, &select, sizeof(select));
}

// The entry's agent: a player's entry names the player's.
AgentId EntryAgent(const PartyCliEntry& entry) {
    return entry.state == PARTY_ENTRY_PLAYER ? CharCliPlayerGetAgent(entry.player) : entry.agent;
}

}  // namespace

// A slot without an entry, or an entry in a state other than agent or player, sends nothing.
void GmViewSelectPartySlot(unsigned slot) {
    PartyCliEntry entry;
    if (!PartyCliFindAgentParty(PARTY_OWN, slot, &entry))
        return;
    if (entry.state == PARTY_ENTRY_AGENT)
        Request(UI_MSG_GAME_SELECT, entry.agent);
    else if (entry.state == PARTY_ENTRY_PLAYER)
        Request(UI_MSG_GAME_SELECT_PLAYER, entry.player);
}

void GmViewCyclePartySelection(bool forward) {
    const AgentId controlled = CharCliAgentGetControlled();
    // With no controlled character, or a dead one, every entry may be chosen, and the cycle starts
    // from the focus agent. Otherwise it starts from the effective selection, and entries whose
    // agent is not valid are passed over.
    const bool anyEntry = !controlled || (AvCharGetFlags(controlled) & CHAR_FLAG_DEAD);
    const AgentId start = anyEntry ? AvGetFocusAgent() : AvSelectGetEffective();
    const unsigned count = PartyCliGetEntryCount(PARTY_OWN);
    if (!count)
        return;
    const uint32_t startPlayer = CharCliAgentGetPlayer(start);
    // An index equal to count means that the start is not in the list; it also ends the search
    // loop as soon as a match replaces it.
    unsigned index = count;
    PartyCliEntry entry;
    for (unsigned i = 0; i < count && index == count; ++i) {
        const bool found = PartyCliFindAgentParty(PARTY_OWN, i, &entry);
        ASSERT_TEXT(found, "slot");
        // Player entries are compared by player and the others by agent. The test of startPlayer
        // keeps a start without a player from matching an entry whose player is 0.
        if (start && (entry.state == PARTY_ENTRY_PLAYER ? startPlayer && entry.player == startPlayer : entry.agent == start))
            index = i;
    }
    // Every entry is tried once, the start's own last.
    for (unsigned tries = 0; tries < count; ++tries) {
        // Wraps at both ends. With 4 entries and the start at 3, forward tries 0, 1, 2, 3. If the
        // start was not found, index is 4, so forward begins at 0 and backward at 3.
        index = forward ? (index + 1 >= count ? 0 : index + 1) : (index == 0 ? count - 1 : index - 1);
        const bool found = PartyCliFindAgentParty(PARTY_OWN, index, &entry);
        ASSERT_TEXT(found, "slot");
        // EntryAgent is needed because a player's entry has to be resolved through the player
        // first.
        if (!anyEntry && !AvValidate(EntryAgent(entry)))
            continue;
        if (entry.state == PARTY_ENTRY_PLAYER)
            Request(UI_MSG_GAME_SELECT_PLAYER, entry.player);
        else
            Request(UI_MSG_GAME_SELECT, entry.agent);
        // One request ends the cycle. If no entry passes the test, the loop runs out and the
        // selection stays as it was.
        return;
    }
}

void GmViewHeroKey(FrameId view, unsigned key) {
    ASSERT_TEXT((key >= 214 && key <= 217) || (key >= 258 && key <= 261) || key == 219 || key == 175,
                "key == CONST_KEY_COMMAND_HENCHMEN || key == CONST_KEY_COMMAND_HERO1 || key == CONST_KEY_COMMAND_HERO2 || "
                "key == CONST_KEY_COMMAND_HERO3 || key == CONST_KEY_COMMAND_HERO4 || key == CONST_KEY_COMMAND_HERO5 || "
                "key == CONST_KEY_COMMAND_HERO6 || key == CONST_KEY_COMMAND_HERO7 || key == CONST_KEY_ACTION_CANCEL || "
                "key == CONST_KEY_COMMAND_PARTY_CANCEL");
    const FrameId compass = FrameGetChild(view, CHILD_COMPASS);
    if (!compass)
        return;
    if (key == 219) {
        FrameSendMsg(compass, 75, nullptr, nullptr);
        return;
    }
    // Turns the key into a number from 0 to 8: 214 to 217 give 0 to 3, 258 to 261 give 4 to 7, and
    // 175 gives 8. Key 175 must be tested first, since 175 - 214 would wrap around. Key 260, for
    // example, gives 6.
    const uintptr_t hero = key == 175 ? 8 : key >= 258 ? key - 258 + 4 : key - 214;
    // The number itself travels in the pointer argument; it is not an address.
    FrameSendMsg(compass, 74, (void*)hero, nullptr);
}

void GmViewUseHeroSkill(unsigned owner, unsigned hotKey) {
    const GmContext* context = GmContextGet();
    if (!context)
        return;
    for (const GmHeroCommander& c : context->heroCommanders) {
        // A commander without a hero is passed over even when its slot matches.
        if (c.slot != owner || c.hero == HERO_NONE)
            continue;
        LogPrintf(LOG_INFO, "GmView: hero %u's skill %u: the heroes' skill bars are not in the program", c.hero, hotKey);
        return;
    }
}
