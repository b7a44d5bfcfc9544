// The pets' records and their table on the game protocol.
#include "qm/char/cli/charclipet.h"

#include <cwchar>
#include <iterator>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/net/cli/netcli.h"
#include "qm/party/cli/partycli.h"

namespace {

using msgfield::V;

TArray<CharCliPet>& Pets() {
    static TArray<CharCliPet> s_pets;
    return s_pets;
}

CharCliPet* FindPet(AgentId agent) {
    for (CharCliPet& p : Pets())
        if (p.agent == agent)
            return &p;
    return nullptr;
}

// A player's character or a hero of the own party.
bool CanOwn(AgentId owner) {
    // Ownership is judged when the pet arrives, so the owner must be known by then: a pet reported
    // ahead of its owner's player or party entry is dropped, not held back.
    if (CharCliAgentGetPlayer(owner))
        return true;
    for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
        if (h->agent == owner)
            return true;
    return false;
}

int OnPet(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const AgentId agent = f.U(), owner = f.U();
    const uint32_t mode = f.U();
    // The words must be read in message order. Initialisers in braces run from left to right, so
    // the first word lands in values[0]; as arguments of one call their order would be open.
    const uint32_t values[2] = {f.U(), f.U()};
    CharCliPetArrived(agent, owner, mode, values, f.S(CHAR_PET_NAME_CHARS));
    return 1;
}

int OnPetRemoved(const void* msg, uintptr_t) {
    CharCliPetRemoved(MsgFields(msg).U(0));
    return 1;
}

const uint32_t sPet[] = {CHAR_S_PET, V, V, V, V, V, MsgField(MSG_FIELD_WSTRING, 1, CHAR_PET_NAME_CHARS)};
const uint32_t sRemoved[] = {CHAR_S_PET_REMOVED, V};
const MsgRecvDef s_petRecvs[] = {
    {sPet, (unsigned)std::size(sPet), OnPet},
    {sRemoved, (unsigned)std::size(sRemoved), OnPetRemoved},
};

}  // namespace

void CharCliPetChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_petRecvs, (unsigned)std::size(s_petRecvs));
}

const MsgRecvDef* CharCliPetChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_petRecvs);
    return s_petRecvs;
}

bool CharCliPetFind(AgentId agent, CharCliPet* out) {
    // Agent 0 stands for no agent and is not looked up. With a null out the answer is only whether
    // the pet is known.
    const CharCliPet* p = agent ? FindPet(agent) : nullptr;
    if (!p || !out)
        return p != nullptr;
    *out = *p;
    // The stance and target as the orders' reports last told them.
    if (CharCliHeroOrders o; CharCliHeroGetOrders(agent, &o)) {
        // The pet's own record keeps the stance it arrived with and target 0; later orders live in
        // the table behind CharCliHeroGetOrders and are laid over the copy here.
        out->aiMode = o.aiMode;
        out->target = o.target;
    }
    return true;
}

const CharCliPet* CharCliPetEnum(unsigned* cursor) {
    // Gives the stored record without the later orders, so its target reads 0; use CharCliPetFind
    // for the current ones. At the end the cursor stays where it is.
    return *cursor < Pets().Count() ? &Pets()[(*cursor)++] : nullptr;
}

bool CharCliPetArrived(AgentId agent, AgentId owner, uint32_t aiMode, const uint32_t values[2],
                       const wchar_t codedName[]) {
    // Holds the first failed check, and the order matters: the name's length is bounded before
    // TextValidateCoded reads it. A name of 31 characters fits, one with no terminator within 32
    // is refused, and an empty one passes. The limit on pets applies to new ones only.
    const char* bad = nullptr;
    CharCliPet* known = agent ? FindPet(agent) : nullptr;
    if (!agent || agent >= AGENT_ID_LIMIT)
        bad = "no such agent";
    else if (owner == agent || !owner || !CanOwn(owner))
        bad = "its owner is no player's character nor an own hero";
    else if (aiMode >= CHAR_AI_MODES)
        bad = "no such stance";
    else if (!codedName || wcsnlen(codedName, CHAR_PET_NAME_CHARS) >= CHAR_PET_NAME_CHARS ||
             (codedName[0] && !TextValidateCoded(codedName)))
        bad = "its name is not coded text";
    else if (!known && Pets().Count() >= CHAR_PETS_MAX)
        bad = "too many pets";
    if (bad) {
        LogPrintf(LOG_ERROR, "CharCli: pet %u of %u dropped: %s", agent, owner, bad);
        return false;
    }
    if (!known) {
        Pets().Add({});
        known = &Pets()[Pets().Count() - 1];
    }
    CharCliPet& p = *known;
    // The whole record is replaced, which also zeroes the name, so the copy of at most 31
    // characters below stays terminated.
    p = {agent, owner, {}, {values[0], values[1]}, aiMode, 0};
    wcsncpy(p.name, codedName, CHAR_PET_NAME_CHARS - 1);
    uint32_t word = agent;
    FrameBroadcast(UI_MSG_PET_NAME_CHANGED, &word, sizeof(word));
    return true;
}

void CharCliPetRemoved(AgentId agent) {
    for (unsigned i = 0; i < Pets().Count(); ++i) {
        if (Pets()[i].agent != agent)
            continue;
        // The record goes before the broadcast, so receivers asking for this agent no longer find
        // it. Each agent has one record at most, hence the return.
        Pets().RemoveAt(i);
        uint32_t word = agent;
        FrameBroadcast(UI_MSG_PET_REMOVED, &word, sizeof(word));
        return;
    }
}

void CharCliPetClear() {
    Pets().Clear();
}
