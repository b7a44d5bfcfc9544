// The account's hero data records and the outpost's henchman offer, kept in
// the character context and checked where they enter.
#include "qm/char/cli/charcliherodata.h"

#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliint.h"
#include "qm/net/cli/netcli.h"

namespace {

// The receive handlers unpack a message and pass it to CharCliHeroDataArrived,
// CharCliHenchmanOffered or CharCliHenchmanWithdrawn, which check it, change the arrays in the
// character context and broadcast what changed. The enumerators and lookups read the same arrays.
// A refusal shows in the log and in the bool result, while the handlers return 1 either way.
const uint32_t LEVEL_MAX = 255;
using msgfield::V;
constexpr uint32_t NAME = MsgField(MSG_FIELD_WSTRING, 1, CHAR_NAME_CHARS);

// A linear search that can stop at the first match, because CharCliHeroDataArrived replaces a
// known hero's record and so keeps one for each id. The pointer leads into the context's array.
CharCliHeroData* Find(uint32_t heroId) {
    for (CharCliHeroData& d : ICharCliContext()->heroData)
        if (d.hero == heroId)
            return &d;
    return nullptr;
}

int OnHeroData(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    // Any nonzero flag word counts as true. The name starts as all zeros, so copying only its
    // characters further down leaves it terminated.
    CharCliHeroData data = {w[0], w[1], w[2], w[3], w[4], w[5] != 0, w[6] != 0, {}};
    const wchar_t* name = (const wchar_t*)(w + 7);
    // The name follows the seven number words. The scan is bounded by the field's room, so a
    // missing terminator is noticed without reading on past it.
    const size_t length = wcsnlen(name, CHAR_NAME_CHARS);
    if (length >= CHAR_NAME_CHARS) {
        LogPrintf(LOG_ERROR, "CharCli: hero %u's data dropped: its name does not end within %u characters", data.hero,
                  CHAR_NAME_CHARS - 1);
        return 1;
    }
    wmemcpy(data.name, name, length);
    CharCliHeroDataArrived(data);
    return 1;
}

// Here w starts at the message id, not after it as in OnHeroData, since one handler serves both
// messages and tells them apart by that word; the agent is w[1].
int OnHenchman(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg;
    if (w[0] == CHAR_S_HENCHMAN_OFFERED)
        CharCliHenchmanOffered(w[1]);
    else
        CharCliHenchmanWithdrawn(w[1]);
    return 1;
}

const uint32_t sHeroData[] = {CHAR_S_HERO_DATA, V, V, V, V, V, V, V, NAME};
const uint32_t sOffered[] = {CHAR_S_HENCHMAN_OFFERED, V};
const uint32_t sWithdrawn[] = {CHAR_S_HENCHMAN_WITHDRAWN, V};
const MsgRecvDef s_herodataRecvs[] = {
    {sHeroData, (unsigned)std::size(sHeroData), OnHeroData},
    {sOffered, (unsigned)std::size(sOffered), OnHenchman},
    {sWithdrawn, (unsigned)std::size(sWithdrawn), OnHenchman},
};

}  // namespace

void CharCliHeroDataChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_herodataRecvs, (unsigned)std::size(s_herodataRecvs));
}

const MsgRecvDef* CharCliHeroDataChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_herodataRecvs);
    return s_herodataRecvs;
}

void CharCliHeroDataClear() {
    ICharCliContext()->heroData.Clear();
    ICharCliContext()->henchmen.Clear();
}

const CharCliHeroData* CharCliHeroDataEnum(unsigned* cursor) {
    ASSERT(cursor);
    const TArray<CharCliHeroData>& all = ICharCliContext()->heroData;
    return *cursor < all.Count() ? &all[(*cursor)++] : nullptr;
}

unsigned CharCliHeroGetDataCount() {
    return ICharCliContext()->heroData.Count();
}

const CharCliHeroData* CharCliHeroFindData(uint32_t heroId) {
    return Find(heroId);
}

// A hero without a record counts as not enabled.
bool CharCliHeroIsEnabled(uint32_t heroId) {
    const CharCliHeroData* d = Find(heroId);
    return d && d->enabled;
}

bool CharCliHeroDataArrived(const CharCliHeroData& data) {
    TArray<CharCliHeroData>& all = ICharCliContext()->heroData;
    CharCliHeroData* held = Find(data.hero);
    // Secondary 0 passes with any valid primary, but two equal nonzero professions do not: 3/0 is
    // accepted, 3/3 refused. The record limit applies to new heroes only, so a full array still
    // takes updates of those it holds.
    const bool sound = data.hero && data.hero < CHAR_HERO_IDS && data.level <= LEVEL_MAX &&
                       data.primary < CHAR_PROFESSIONS_MAX && data.secondary < CHAR_PROFESSIONS_MAX &&
                       (data.secondary == 0 || data.secondary != data.primary) &&
                       wcsnlen(data.name, CHAR_NAME_CHARS) < CHAR_NAME_CHARS && (held || all.Count() < CHAR_HERO_DATA_MAX);
    if (!sound) {
        LogPrintf(LOG_ERROR, "CharCli: hero data of hero %u refused (level %u, professions %u/%u)", data.hero, data.level,
                  data.primary, data.secondary);
        return false;
    }
    if (!held) {
        // The record is stored before the broadcasts, so a listener that looks the hero up finds
        // it, and the hero is announced as added before it is announced as activated.
        all.Add(data);
        uint32_t hero = data.hero;
        FrameBroadcast(UI_MSG_HERO_DATA_ADDED, &hero, sizeof(hero));
        if (data.agent) {
            CharCliHeroActivation a = {data.hero, data.agent};
            FrameBroadcast(UI_MSG_HERO_ACTIVATED, &a, sizeof(a));
        }
        return true;
    }
    // The old agent has to be read before the record is overwritten, as the two tests below
    // compare it with the new one. From 5 to 9 raises the deactivation of 5 and then the
    // activation of 9; 5 to 0 raises only the first, 0 to 9 only the second, 5 to 5 neither.
    const AgentId before = held->agent;
    *held = data;
    if (before && before != data.agent) {
        // The deactivation's record begins with the agent, as its listeners read it.
        const uint32_t gone[] = {before, data.hero};
        FrameBroadcast(UI_MSG_HERO_DEACTIVATED, (void*)gone, sizeof(gone));
    }
    if (data.agent && before != data.agent) {
        CharCliHeroActivation a = {data.hero, data.agent};
        FrameBroadcast(UI_MSG_HERO_ACTIVATED, &a, sizeof(a));
    }
    return true;
}

// Agent 0 can mark the end because CharCliHenchmanOffered never stores it.
AgentId CharCliHenchmanEnum(unsigned* cursor) {
    ASSERT(cursor);
    const TArray<AgentId>& all = ICharCliContext()->henchmen;
    return *cursor < all.Count() ? all[(*cursor)++] : 0;
}

bool CharCliHenchmanOffered(AgentId agent) {
    TArray<AgentId>& all = ICharCliContext()->henchmen;
    bool known = false;
    for (AgentId a : all)
        known = known || a == agent;
    // Refusing a known agent keeps the entries unique, which lets CharCliHenchmanWithdrawn stop
    // after removing one.
    if (!agent || known || all.Count() >= CHAR_HENCHMEN_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: the offer of henchman %u refused", agent);
        return false;
    }
    all.Add(agent);
    uint32_t word = agent;
    FrameBroadcast(UI_MSG_HENCHMAN_OFFERED, &word, sizeof(word));
    return true;
}

bool CharCliHenchmanWithdrawn(AgentId agent) {
    TArray<AgentId>& all = ICharCliContext()->henchmen;
    for (unsigned i = 0; i < all.Count(); ++i) {
        if (all[i] != agent)
            continue;
        // The entry is gone before the broadcast, so a listener that enumerates the offer no
        // longer meets this agent.
        all.RemoveAt(i);
        uint32_t word = agent;
        FrameBroadcast(UI_MSG_HENCHMAN_WITHDRAWN, &word, sizeof(word));
        return true;
    }
    LogPrintf(LOG_ERROR, "CharCli: henchman %u, who was not offered, withdrawn", agent);
    return false;
}
