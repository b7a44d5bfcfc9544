// Build templates in decoded form and their text codes. A code is a short
// string over a 64-letter alphabet (A-Z, a-z, 0-9, "+", "/"); its layout is in
// docs/templates.md. Codes come from files, the clipboard and other players'
// chat lines, so decoding checks every field against its bounds and the
// check sum, and refuses the code whole.
#pragma once

#include <cstdint>

const unsigned ACCOUNT_TEMPLATE_TYPE_SKILL = 0;
const unsigned ACCOUNT_TEMPLATE_TYPE_EQUIP = 1;
const unsigned ACCOUNT_TEMPLATE_TYPES = 2;  // also "no type"

const unsigned ACCOUNT_TEMPLATE_ATTRIBS = 12;
const unsigned ACCOUNT_TEMPLATE_ATTRIB_RANK_MAX = 12;
const unsigned ACCOUNT_TEMPLATE_SKILLS = 8;
const unsigned ACCOUNT_TEMPLATE_ITEMS = 7;
const unsigned ACCOUNT_TEMPLATE_UPGRADES = 3;
const unsigned ACCOUNT_TEMPLATE_EQUIP_SLOTS = 9;

struct AccountTemplateDataSkill {
    uint32_t profPrimary;    // 1..10
    uint32_t profSecondary;  // 0..10, 0 none
    uint32_t attribCount;    // at most 12
    uint32_t attrib[ACCOUNT_TEMPLATE_ATTRIBS];      // below CHAR_ATTRIBS
    uint32_t attribRank[ACCOUNT_TEMPLATE_ATTRIBS];  // 0..12
    uint32_t skill[ACCOUNT_TEMPLATE_SKILLS];        // bar slot 0 first; SKILLS or below (0 empty)
};
static_assert(sizeof(AccountTemplateDataSkill) == 140);

struct AccountTemplateEquipItem {
    uint32_t slot;          // equipment slot 0..8
    uint32_t pvpItem;       // below ITEM_PVP_ITEM_COUNT; 0 no item, upgrades only
    uint32_t upgradeCount;  // at most 3
    uint32_t upgrade[ACCOUNT_TEMPLATE_UPGRADES];  // below ITEM_PVP_UNLOCK_COUNT
    uint32_t color;         // below CONST_ITEM_COLORS; 0 no dye
};

struct AccountTemplateEquipData {
    uint32_t itemCount;  // at most 7
    AccountTemplateEquipItem item[ACCOUNT_TEMPLATE_ITEMS];
};
static_assert(sizeof(AccountTemplateEquipData) == 200);

// Longest code with its terminator (an equipment code of seven items).
const unsigned ACCOUNT_TEMPLATE_CODE_CHARS = 64;

// Whether the data lies within its bounds (unused attribute, upgrade and item
// entries are not looked at).
bool AccountTemplateSkillsValid(const AccountTemplateDataSkill& data);
bool AccountTemplateEquipmentValid(const AccountTemplateEquipData& data);

// Write the code of valid data into a buffer of ACCOUNT_TEMPLATE_CODE_CHARS;
// false with an empty text when the data is out of bounds.
bool AccountTemplateEncodeSkills(const AccountTemplateDataSkill& data, char code[ACCOUNT_TEMPLATE_CODE_CHARS]);
bool AccountTemplateEncodeEquipment(const AccountTemplateEquipData& data, char code[ACCOUNT_TEMPLATE_CODE_CHARS]);

// Decode a code (blanks around it are allowed); true on success. On failure
// the data is zeroed. Unused entries come back zero.
bool AccountTemplateDecodeSkills(const char code[], AccountTemplateDataSkill* data);
bool AccountTemplateDecodeEquipment(const char code[], AccountTemplateEquipData* data);
bool AccountTemplateDecodeSkills(const wchar_t code[], AccountTemplateDataSkill* data);
bool AccountTemplateDecodeEquipment(const wchar_t code[], AccountTemplateEquipData* data);

// The type of a valid code, ACCOUNT_TEMPLATE_TYPES when it is none.
unsigned AccountTemplateCodeType(const wchar_t code[]);
