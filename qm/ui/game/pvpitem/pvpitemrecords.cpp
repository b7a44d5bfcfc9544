// The PvP records as the creation window reads them: who an agent is to the
// window (its profession and its inventory) and which records a page or an
// upgrade list offers. Records are game content: one whose values are out of
// range is simply not offered.
#include "base/os/win32/core/ederror.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/const/constitempvp.h"
#include "qm/item/cli/itemcli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/pvpitem/pvpitem.h"
#include "qm/ui/game/pvpitem/pvpitempages.h"

namespace {

bool IsHero(AgentId agent) {
    return PartyCliFindHero(PARTY_OWN, agent, nullptr);
}

// A record made for any profession fits even an agent whose profession is
// PVP_ITEM_PROFESSION_NONE.
bool ProfessionFits(unsigned recordProfession, unsigned profession) {
    return recordProfession == CONST_PVP_PROFESSION_ANY || recordProfession == profession;
}

}  // namespace

// The controlled character is read from its class data and any other agent is looked up among the
// hero records. Agent 0 and an agent found in neither place give PVP_ITEM_PROFESSION_NONE.
unsigned GmPvpItemGetProfession(AgentId agent) {
    if (!agent)
        return PVP_ITEM_PROFESSION_NONE;
    if (agent == CharCliAgentGetControlled()) {
        const unsigned profession = CharCliAgentGetClassData(agent).profession;
        // An out-of-range value is turned into NONE, which keeps the result within what the list's
        // SetDescriptor asserts.
        return profession < PVP_ITEM_PROFESSION_NONE ? profession : PVP_ITEM_PROFESSION_NONE;
    }
    unsigned cursor = 0;
    while (const CharCliHeroData* data = CharCliHeroDataEnum(&cursor))
        if (data->agent == agent)
            return data->primary < PVP_ITEM_PROFESSION_NONE ? data->primary : PVP_ITEM_PROFESSION_NONE;
    return PVP_ITEM_PROFESSION_NONE;
}

uint32_t GmPvpItemAgentInventory(AgentId agent) {
    if (!agent)
        return 0;
    if (agent == CharCliAgentGetControlled())
        return GmItemGetAgentInventory(agent);
    // A hero's agent id serves as its inventory id; for any other agent 0 means there is no
    // inventory.
    return IsHero(agent) ? agent : 0;
}

bool GmPvpItemChapterOwned(unsigned chapter) {
    return chapter == 0;
}

bool GmPvpItemOffersItem(unsigned index, unsigned page, unsigned profession, unsigned slot) {
    ASSERT(index < ITEM_PVP_ITEM_COUNT);
    const uint32_t* words = ConstItemPvpGetItem(index).words;
    const ConstPvpKind kind = ConstItemPvpDecodeKind(words[CONST_PVP_ITEM_WORD_KIND]);
    // The order matters: index 0 and absent records drop out first, and the type is known to be in
    // range before its equipment slot is looked up. The slot and the page must both agree with the
    // type.
    return index && kind.present && GmPvpItemChapterOwned(kind.chapter) && ProfessionFits(kind.profession, profession) &&
           kind.itemType < PVP_ITEM_TYPE_NONE && ItemCliTypeGetEquipSlot(kind.itemType) == slot &&
           GmPvpItemPageHasType(page, kind.itemType);
}

// Whether the account has unlocked the upgrade is not tested here, so locked ones still get a row,
// which is then greyed.
bool GmPvpItemOffersUpgrade(unsigned unlockIndex, uint32_t category, unsigned itemType, unsigned profession) {
    ASSERT(unlockIndex < ITEM_PVP_UNLOCK_COUNT);
    const uint32_t* words = ConstItemPvpGetUnlock(unlockIndex).words;
    const ConstPvpKind kind = ConstItemPvpDecodeKind(words[CONST_PVP_UNLOCK_WORD_KIND]);
    // One shared category bit is enough: a record with bits 6 is offered for category 2 but not
    // for 1. The type may equal PVP_ITEM_TYPE_NONE here, unlike for items.
    return unlockIndex && kind.present && !kind.hidden && GmPvpItemChapterOwned(kind.chapter) &&
           (words[CONST_PVP_UNLOCK_WORD_CATEGORY] & category) && ProfessionFits(kind.profession, profession) &&
           kind.itemType <= PVP_ITEM_TYPE_NONE && GmPvpItemUpgradeFits(itemType, kind.itemType);
}

// Text ids are handed over as stored, zero included; the row that shows them deals with a zero
// name or description.
void GmPvpItemGetTexts(unsigned index, unsigned* name, unsigned* description) {
    const uint32_t* words = ConstItemPvpGetItem(index).words;
    *name = words[CONST_PVP_ITEM_WORD_NAME];
    *description = words[CONST_PVP_ITEM_WORD_DESCRIPTION];
}

void GmPvpItemUnlockGetTexts(unsigned unlockIndex, unsigned* name, unsigned* description) {
    const uint32_t* words = ConstItemPvpGetUnlock(unlockIndex).words;
    *name = words[CONST_PVP_UNLOCK_WORD_NAME];
    *description = words[CONST_PVP_UNLOCK_WORD_DESCRIPTION];
}
