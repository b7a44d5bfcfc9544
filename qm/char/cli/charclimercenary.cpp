// The mercenaries' looks and requests, in a table of their own on the game
// connection; the looks are kept in the character context and checked where
// they enter.
#include "qm/char/cli/charclimercenary.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/net/cli/netcli.h"

namespace {

// Slot by slot: the heroes the roster's slots make mercenaries of.
const uint32_t SLOT_HEROES[CHAR_MERCENARY_SLOTS] = {30, 31, 32, 33, 34, 35, 36, 37};
using msgfield::V;

// The table belongs to the current character context, so each call looks it up afresh.
TArray<CharCliMercenaryLook>& Looks() {
    return ICharCliContext()->mercenaries;
}

// The result points into the table and is stale once a look is added or removed.
CharCliMercenaryLook* FindLook(uint32_t hero) {
    for (CharCliMercenaryLook& look : Looks())
        if (look.hero == hero)
            return &look;
    return nullptr;
}

// After the id word come hero, appearance, the models in w[2] to w[6] and the colours in w[7] to
// w[11].
int OnLook(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    CharCliMercenaryLook look = {w[0], w[1], {}, {}};
    for (unsigned i = 0; i < CHAR_MERCENARY_MODELS; ++i) {
        look.models[i] = w[2 + i];
        look.colors[i] = w[2 + CHAR_MERCENARY_MODELS + i];
    }
    CharCliMercenaryLookArrived(look);
    return 1;
}

int OnOpen(const void*, uintptr_t) {
    FrameBroadcast(UI_MSG_OPEN_MERCENARIES, nullptr, 0);
    return 1;
}

// Twelve fields, 2 + 2 * CHAR_MERCENARY_MODELS: a change of that constant must change this row
// too, as OnLook reads by it.
const uint32_t sLook[] = {CHAR_S_MERCENARY_LOOK, V, V, V, V, V, V, V, V, V, V, V, V};
const uint32_t sOpen[] = {CHAR_S_OPEN_MERCENARIES};
const uint32_t cMercenary[] = {CHAR_C_MERCENARY, V, V, V};
const MsgSendDef s_mercenarySends[] = {{cMercenary, (unsigned)std::size(cMercenary)}};
const MsgRecvDef s_mercenaryRecvs[] = {
    {sLook, (unsigned)std::size(sLook), OnLook},
    {sOpen, (unsigned)std::size(sOpen), OnOpen},
};

// Making and releasing share one message, told apart by the enable flag sent as 1 or 0. In an
// outpost the kick request follows it in both cases.
void Request(uint32_t hero, bool enable, unsigned chatter, bool inOutpost) {
    const uint32_t words[] = {CHAR_C_MERCENARY, hero, enable, chatter};
    ICharCliSend(words, (unsigned)std::size(words));
    if (inOutpost)
        CharCliHeroRequestKick(hero);
}

}  // namespace

void CharCliMercenaryChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_mercenarySends, (unsigned)std::size(s_mercenarySends), s_mercenaryRecvs,
                       (unsigned)std::size(s_mercenaryRecvs));
}

const MsgRecvDef* CharCliMercenaryChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_mercenaryRecvs);
    return s_mercenaryRecvs;
}

void CharCliMercenaryClear() {
    Looks().Clear();
}

// Slot 0 gives hero 30 and slot 7 gives hero 37.
uint32_t CharCliMercenaryHeroForSlot(unsigned slot) {
    ASSERT_TEXT(slot < CHAR_MERCENARY_SLOTS, "slot < CHAR_MERCENARY_SLOTS");
    return SLOT_HEROES[slot];
}

// The pointer leads into the table: use it before the next look arrives or the table is cleared.
const CharCliMercenaryLook* CharCliMercenaryFindLook(uint32_t hero) {
    return FindLook(hero);
}

bool CharCliMercenaryLookArrived(const CharCliMercenaryLook& look) {
    CharCliMercenaryLook* held = FindLook(look.hero);
    // The limit stops only a new look. With all 8 held, a held hero's look can still change, and a
    // release still passes.
    if (look.hero >= CHAR_HERO_IDS || (!held && look.appearance && Looks().Count() >= CHAR_MERCENARY_SLOTS)) {
        LogPrintf(LOG_ERROR, "CharCli: the look of hero %u refused", look.hero);
        return false;
    }
    // Copied before the table changes, so the id raised below holds even if look refers to an
    // entry of the table.
    uint32_t hero = look.hero;
    // Releasing a hero with no look held is no error: nothing is removed, but the notification is
    // still raised.
    if (!look.appearance) {
        if (held)
            Looks().RemoveAt((unsigned)(held - Looks().Ptr()));
        FrameBroadcast(UI_MSG_HERO_DISABLED, &hero, sizeof(hero));
        return true;
    }
    if (held)
        *held = look;
    else
        Looks().Add(look);
    // Raised after the store, so a listener that calls CharCliMercenaryFindLook gets the new look.
    FrameBroadcast(UI_MSG_HERO_ENABLED, &hero, sizeof(hero));
    return true;
}

// Only asks the server: the table stays as it is until the answering look comes in through OnLook.
void CharCliHeroEnableAndKick(uint32_t hero, unsigned chatter, bool inOutpost) {
    ASSERT_TEXT(chatter < CHAR_MERCENARY_CHATTERS, "chatter < CHAR_MERCENARY_CHATTERS");
    LogPrintf(LOG_INFO, "CharCli: hero %u made a mercenary (chatter %u)", hero, chatter);
    Request(hero, true, chatter, inOutpost);
}

// A release has no chatter setting, so the field is sent as 0. As with enabling, the held look
// stays until the server reports appearance 0.
void CharCliHeroDisableAndKick(uint32_t hero, bool inOutpost) {
    LogPrintf(LOG_INFO, "CharCli: mercenary hero %u released", hero);
    Request(hero, false, 0, inOutpost);
}
