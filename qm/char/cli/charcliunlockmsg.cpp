// The unlock channel's table on the game connection: the hero offers, the
// skill unlock lists, the unlocked skills and the account's features, and
// the account name request.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgfields.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
// Turns the unlock messages of the game connection into calls on the character client, and sends
// the one request that goes the other way. A received message reaches its handler through a row of
// s_unlockRecvs; the handler reads the words by position and passes them on, keeping no state
// here. Word 0 is the message id, so word 1 is the first field of the layout, and a layout and its
// handler must change together. CharCliUnlockChannelRegister has to run before these messages can
// be handled.
const unsigned PART_IDS = 16;

// Word 1 goes to CharCliOnHeroOffer apart from the record, which takes words 2 to 6. The record is
// zeroed first, so a word not set here reads 0.
int OnHero(const void* msg, uintptr_t) {
    CharCliHeroRecord hero = {};
    hero.words[CHAR_HERO_WORD_ID] = MsgWord(msg, 2);
    hero.words[CHAR_HERO_WORD_PROFESSION] = MsgWord(msg, 3);
    hero.words[CHAR_HERO_WORD_APPEARANCE_A] = MsgWord(msg, 4);
    hero.words[CHAR_HERO_WORD_APPEARANCE_B] = MsgWord(msg, 5);
    hero.words[CHAR_HERO_WORD_FLAGS] = MsgWord(msg, 6);
    CharCliOnHeroOffer(MsgWord(msg, 1), hero);
    return 1;
}
int OnSkillPart(const void* msg, uintptr_t) {
    const uint32_t count = MsgWord(msg, 2);
    // ids holds 16 entries, so a larger count must be turned away before the loop writes past the
    // end. The part is dropped whole, yet the handler returns 1 as for a good one.
    if (count > PART_IDS) {
        LogPrintf(LOG_WARNING, "CharCli: skill unlock part of %u skills dropped", count);
        return 1;
    }
    uint32_t ids[PART_IDS];
    // For a count of 3, words 3 to 5 become ids[0] to ids[2] and the rest stay uninitialised, so
    // the receiver must stop at count.
    for (unsigned i = 0; i < count; ++i)
        ids[i] = MsgWord(msg, 3 + i);
    CharCliOnSkillUnlockPart(MsgWord(msg, 1), count, ids);
    return 1;
}
int OnSkillEnd(const void*, uintptr_t) {
    CharCliOnSkillUnlockEnd();
    return 1;
}
int OnSkillUnlocked(const void* msg, uintptr_t) {
    CharCliOnSkillUnlocked(MsgWord(msg, 1));
    return 1;
}
int OnHeroUnlocked(const void* msg, uintptr_t) {
    CharCliOnHeroUnlocked(MsgWord(msg, 1), MsgWord(msg, 2));
    return 1;
}
int OnUpgradeUnlocked(const void* msg, uintptr_t) {
    CharCliOnUpgradeUnlocked(MsgWord(msg, 1), MsgWord(msg, 2), MsgWord(msg, 3), MsgWord(msg, 4));
    return 1;
}
int OnItemUnlockList(const void* msg, uintptr_t) {
    uint32_t ids[PART_IDS];
    const uint32_t count = MsgWord(msg, 2);
    for (unsigned i = 0; i < PART_IDS; ++i)
        ids[i] = MsgWord(msg, 3 + i);
    CharCliOnItemUnlockList(MsgWord(msg, 1), count, ids);
    return 1;
}
int OnComponentUnlocked(const void* msg, uintptr_t) {
    CharCliOnComponentUnlocked(MsgWord(msg, 1), MsgWord(msg, 2), MsgWord(msg, 3));
    return 1;
}
int OnComponentDetail(const void* msg, uintptr_t) {
    CharCliOnComponentDetail(MsgWord(msg, 1), MsgWord(msg, 2), MsgWord(msg, 3));
    return 1;
}
// Sixteen fields, to match PART_IDS: the handlers index the id words by that constant.
#define V16 V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V
const uint32_t cName[] = {CHAR_C_ACCOUNT_NAME_SET, V, MsgField(MSG_FIELD_WSTRING, 1, CHAR_ACCOUNT_NAME_CHARS)};
const uint32_t sHero[] = {CHAR_S_HERO_OFFER, V, V, V, V, V, V};
const uint32_t sPart[] = {CHAR_S_SKILL_UNLOCK_PART, V, V, V16};
const uint32_t sEnd[] = {CHAR_S_SKILL_UNLOCK_END};
const uint32_t sUnlocked[] = {CHAR_S_SKILL_UNLOCKED, V};
const uint32_t sHeroUnlocked[] = {CHAR_S_HERO_UNLOCKED, V, V};
const uint32_t sUpgradeUnlocked[] = {CHAR_S_UPGRADE_UNLOCKED, V, V, V, V};
const uint32_t sItemList[] = {CHAR_S_ITEM_UNLOCK_LIST, V, V, V16};
const uint32_t sComponentUnlocked[] = {CHAR_S_COMPONENT_UNLOCKED, V, V, V};
const uint32_t sComponentDetail[] = {CHAR_S_COMPONENT_DETAIL, V, V, V};
#undef V16
const MsgSendDef s_unlockSends[] = {{cName, (unsigned)std::size(cName)}};
const MsgRecvDef s_unlockRecvs[] = {
    {sHero, (unsigned)std::size(sHero), OnHero},
    {sPart, (unsigned)std::size(sPart), OnSkillPart},
    {sEnd, (unsigned)std::size(sEnd), OnSkillEnd},
    {sUnlocked, (unsigned)std::size(sUnlocked), OnSkillUnlocked},
    {sHeroUnlocked, (unsigned)std::size(sHeroUnlocked), OnHeroUnlocked},
    {sUpgradeUnlocked, (unsigned)std::size(sUpgradeUnlocked), OnUpgradeUnlocked},
    {sItemList, (unsigned)std::size(sItemList), OnItemUnlockList},
    {sComponentUnlocked, (unsigned)std::size(sComponentUnlocked), OnComponentUnlocked},
    {sComponentDetail, (unsigned)std::size(sComponentDetail), OnComponentDetail},
};

}  // namespace

void CharCliUnlockChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_unlockSends, (unsigned)std::size(s_unlockSends), s_unlockRecvs,
                       (unsigned)std::size(s_unlockRecvs));
}

void CharCliRequestAccountNameSet(uint32_t value, const wchar_t name[]) {
    MsgConn* conn = AgentGetConnection();
    // The caller gets no result, so the log line is the only sign that nothing was sent.
    if (!conn || CharCliControlledIsDead()) {
        LogPrintf(LOG_INFO, "CharCli: account name not sent");
        return;
    }
    // Order and sizes follow cName: the id, one word, then the name at full width. The braces zero
    // the name before the copy.
    struct {
        uint32_t id, value;
        wchar_t name[CHAR_ACCOUNT_NAME_CHARS];
    } msg = {CHAR_C_ACCOUNT_NAME_SET, value, {}};
    // The limit counts characters, not bytes.
    StrCopy(msg.name, name, CHAR_ACCOUNT_NAME_CHARS);
    MsgConnSend(conn, sizeof(msg), &msg);
}
