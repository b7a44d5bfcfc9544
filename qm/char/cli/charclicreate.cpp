// Character creation's session: what the game server says of the character
// being made, checked where it enters and raised to the creation screens.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliint.h"
#include "qm/item/cli/itemcli.h"
#include "qm/mission/cli/missioncli.h"

// Player 0 is refused but agent 0 is let through. The player id and its agent are both stored
// before the broadcast, so a screen that asks for the controlled agent on hearing it finds the new
// one.
bool CharCliCreateReady(uint32_t playerId, uint32_t agent) {
    if (!playerId || playerId >= AGENT_ID_LIMIT || agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "CharCli: creation session of player %u, agent %u dropped", playerId, agent);
        return false;
    }
    MissionCliSetPlayerId(playerId);
    CharCliPlayerSetAgent(playerId, agent);
    LogPrintf(LOG_INFO, "CharCli: creation session ready");
    FrameBroadcast(CHAR_MSG_CREATE_READY, nullptr, 0);
    return true;
}

void CharCliCreateProfession(uint32_t agent, uint32_t profession) {
    const uint32_t words[2] = {agent, profession};
    FrameBroadcast(CHAR_MSG_CREATE_PROFESSION, (void*)words, sizeof(words));
}

void CharCliCreated(const CharCliCreatedRecord& created) {
    LogPrintf(LOG_INFO, "CharCli: character created");
    FrameBroadcast(CHAR_MSG_CREATED, (void*)&created, sizeof(created));
}

void CharCliCreateFailed(uint32_t error) {
    LogPrintf(LOG_INFO, "CharCli: creation refused (%u)", error);
    FrameBroadcast(CHAR_MSG_CREATE_FAILED, &error, sizeof(error));
}

bool CharCliCreateItem(uint32_t item, uint32_t slot, uint32_t type, uint32_t dye) {
    if (!item || slot >= ITEM_EQUIP_SLOTS || type >= ITEM_TYPES || dye >= ITEM_COLORS) {
        LogPrintf(LOG_ERROR, "CharCli: creation item %u (slot %u, type %u, dye %u) dropped", item, slot, type, dye);
        return false;
    }
    // Read before any slot changes, since equipping the new item overwrites the answer.
    const ItemId displaced = ItemCliGetEquippedItem(slot);
    // An item moved from another slot leaves that one empty.
    const unsigned was = ItemCliGetEquipSlot(item);
    // If item 7 sits in slot 2 and is now reported for slot 4, slot 2 is emptied first; otherwise
    // 7 would stand in both. A result of ITEM_EQUIP_SLOTS or more means it was in no slot.
    if (was < ITEM_EQUIP_SLOTS && was != slot)
        ItemCliSetEquippedItem(was, 0);
    // Fields other than type and dye start at zero. The narrowing casts come after the range
    // checks at the top.
    ItemCliData data = {};
    data.type = (uint8_t)type;
    data.dye = (uint8_t)dye;
    ItemCliSetItem(item, data);
    ItemCliSetEquippedItem(slot, item);
    // The same item in the same slot is an update, such as a new dye. It must return here, or the
    // code below would take the item for the displaced one and remove it.
    if (displaced == item) {
        FrameBroadcast(CHAR_MSG_ITEM_REPLACED, &item, sizeof(item));
        return true;
    }
    if (displaced) {
        // The removal is announced while the item's data still exists, so listeners can look it
        // up; the new item is announced last.
        FrameBroadcast(CHAR_MSG_ITEM_REMOVED, (void*)&displaced, sizeof(displaced));
        ItemCliRemoveItem(displaced);
    }
    FrameBroadcast(CHAR_MSG_ITEM_ADDED, &item, sizeof(item));
    return true;
}
