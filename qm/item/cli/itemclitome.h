// Tomes: the services' word that a tome was used, raised to the UI, and the
// skill the player learns from it. Game thread only.
#pragma once

#include <cstdint>

#include "qm/const/constskill.h"
#include "qm/item/cli/itemcli.h"

// A tome was used: ItemCliTomeUse by pointer.
const unsigned UI_MSG_SKILL_TOME = 0x10000101;
struct ItemCliTomeUse {
    uint32_t item;        // never 0
    uint32_t profession;  // below CHAR_PROFESSIONS
    uint32_t elite;       // 1: the tome teaches elite skills
};
// The services' message (the project's own number): {u32 item, u32
// profession, u32 elite}, refused for item 0 or a profession past the table.
const uint32_t ITEM_S_TOME_USED = 0x214;
struct MsgRecvDef;
const MsgRecvDef* ItemCliTomeChannelGetRecvDefs(unsigned* count);
void ItemCliTomeChannelRegister();  // with the item channel

// The tome teaches the skill (item message 0x73).
void ItemCliRequestUseOnSkill(ItemId tome, SkillId skill);
