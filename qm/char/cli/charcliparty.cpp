// The heroes' and pets' orders and their reports, and the own party's
// records, in a table of their own on the game protocol.
#include "qm/char/cli/charcliparty.h"

#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charclibundle.h"
#include "qm/char/cli/charclihero.h"
#include "qm/char/cli/charclipet.h"
#include "qm/char/cli/charcliint.h"
#include "qm/net/cli/netcli.h"
#include "qm/party/cli/partycli.h"

namespace {

using msgfield::V;

TArray<CharCliHeroOrders>& Orders() {
    static TArray<CharCliHeroOrders> s_orders;
    return s_orders;
}

// The pointer goes into the array itself, so take it anew after anything is added or cleared.
CharCliHeroOrders* Find(AgentId agent) {
    for (CharCliHeroOrders& o : Orders())
        if (o.agent == agent)
            return &o;
    return nullptr;
}

// What the client knows of a hero's activation: its id from the own party,
// its ordered point from the active heroes.
CharCliHeroOrdersNote OrdersNote(AgentId agent, uint32_t aiMode, AgentId target) {
    // The hero id starts as CHAR_HEROES_ALL and stays so unless an entry of the own party carries
    // this agent.
    CharCliHeroOrdersNote a = {CHAR_HEROES_ALL, agent, 0, aiMode, {}, target};
    for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
        if (h->agent == agent)
            a.hero = h->hero;
    if (const CharCliHero* hero = CharCliHeroFindByAgent(agent)) {
        // The coordinates are copied bit for bit, not converted: 1.0f arrives in the note as
        // 0x3f800000. A plain assignment would turn it into the integer 1.
        std::memcpy(&a.movePoint[0], &hero->x, sizeof(uint32_t));
        std::memcpy(&a.movePoint[1], &hero->y, sizeof(uint32_t));
        a.movePoint[2] = hero->plane;
    }
    return a;
}

int OnOwnPartyRecords(const void* msg, uintptr_t) {
    // The first word is the message id; the party client gets the fields that follow it.
    PartyCliOnOwnPartyRecords((const uint32_t*)msg + 1);
    return 1;
}

int OnHeroOrders(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    CharCliHeroOrdersArrived(w[0], w[1], w[2]);
    return 1;
}

// Builds a message's field list at compile time: the id, then N plain words. With N = 3 it would
// hold {id, V, V, V}, the same shape as s251 below.
template <unsigned N>
struct Fields {
    uint32_t words[1 + N];
    constexpr explicit Fields(uint32_t id) : words{id} {
        for (unsigned i = 1; i <= N; ++i)
            words[i] = V;
    }
};
constexpr Fields<PARTY_SENT_RECORD_FIELDS> s250(CHAR_S_OWN_PARTY_RECORDS);
const uint32_t s251[] = {CHAR_S_HERO_ORDERS, V, V, V};
const uint32_t c17[] = {CHAR_C_HERO_AI_MODE, V, V};
const uint32_t c18[] = {CHAR_C_HERO_COMMAND_TARGET, V, V};
const uint32_t c19[] = {CHAR_C_HERO_COMMAND_CANCEL, V};
const uint32_t c23[] = {CHAR_C_HERO_ADD, V};
const uint32_t c24[] = {CHAR_C_HERO_KICK, V};

// The lengths are written by hand and count the id word, so c17 with its two fields is 3. Change
// them together with the arrays above.
const MsgSendDef s_partySends[] = {{c17, 3}, {c18, 3}, {c19, 2}, {c23, 2}, {c24, 2}};
const MsgRecvDef s_partyRecvs[] = {
    {s250.words, (unsigned)std::size(s250.words), OnOwnPartyRecords},
    {s251, (unsigned)std::size(s251), OnHeroOrders},
};

}  // namespace

// Registers the party client's and the bundle's tables as well, so one call brings in all three.
void CharCliPartyChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_partySends, (unsigned)std::size(s_partySends), s_partyRecvs,
                       (unsigned)std::size(s_partyRecvs));
    PartyCliChannelRegister();
    CharCliBundleChannelRegister();
}

const MsgRecvDef* CharCliPartyChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_partyRecvs);
    return s_partyRecvs;
}

void CharCliHeroSetAiMode(AgentId agent, unsigned mode) {
    ASSERT_TEXT(mode < CHAR_AI_MODES, "aiMode < CHAR_AI_MODES");
    const uint32_t words[] = {CHAR_C_HERO_AI_MODE, agent, mode};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliHeroCommandTarget(AgentId agent, AgentId target) {
    const uint32_t words[] = {CHAR_C_HERO_COMMAND_TARGET, agent, target};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliHeroCommandCancel(AgentId agent) {
    const uint32_t words[] = {CHAR_C_HERO_COMMAND_CANCEL, agent};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliHeroRequestAdd(uint32_t heroId) {
    const uint32_t words[] = {CHAR_C_HERO_ADD, heroId};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliHeroRequestKick(uint32_t heroId) {
    const uint32_t words[] = {CHAR_C_HERO_KICK, heroId};
    ICharCliSend(words, (unsigned)std::size(words));
}

bool CharCliHeroGetOrders(AgentId agent, CharCliHeroOrders* out) {
    const CharCliHeroOrders* o = Find(agent);
    if (o && out)
        *out = *o;
    return o != nullptr;
}

bool CharCliHeroOrdersArrived(AgentId agent, uint32_t aiMode, AgentId target) {
    // Stances 0 to 2 pass. Nothing is stored or raised for a refused report, so the agent's
    // earlier orders stand.
    if (!agent || aiMode >= CHAR_AI_MODES) {
        LogPrintf(LOG_ERROR, "CharCli: dropped the orders of agent %u (stance %u)", agent, aiMode);
        return false;
    }
    CharCliHeroOrders* o = Find(agent);
    // A first report counts as a change of both values, even when they are 0. If agent 7 is first
    // reported with stance 1 and target 0, both messages are raised; a following report of stance
    // 1 and target 9 raises the target's alone.
    const bool fresh = !o;
    if (fresh) {
        Orders().Add({agent, aiMode, target});
        o = &Orders()[Orders().Count() - 1];
    }
    // Both comparisons must come before the two assignments below, which overwrite the old values.
    // Storing in turn comes before the broadcasts, so a receiver that calls CharCliHeroGetOrders
    // already reads the new orders.
    const bool modeChanged = fresh || o->aiMode != aiMode, targetChanged = fresh || o->target != target;
    o->aiMode = aiMode;
    o->target = target;
    if (CharCliPetFind(agent, nullptr)) {
        // The target first: a pet panel keeps its standing stance while the
        // pet has one.
        CharCliPetOrder mode = {agent, aiMode}, aim = {agent, target};
        if (targetChanged)
            FrameBroadcast(UI_MSG_PET_TARGET, &aim, sizeof(aim));
        if (modeChanged)
            FrameBroadcast(UI_MSG_PET_AI_MODE, &mode, sizeof(mode));
        return true;
    }
    // An agent that is not a known pet at this moment is reported as a hero, even if the own party
    // does not list it.
    CharCliHeroOrdersNote copy = OrdersNote(agent, aiMode, target);
    if (modeChanged)
        FrameBroadcast(UI_MSG_HERO_AI_MODE, &copy, sizeof(copy));
    if (targetChanged)
        FrameBroadcast(UI_MSG_HERO_TARGET, &copy, sizeof(copy));
    return true;
}

void CharCliHeroOrdersClear() {
    // Raises nothing. The next report of any agent is then a first one and raises both of its
    // messages again.
    Orders().Clear();
}
