// The skills' records: one 160-byte record per skill, game content from the
// constant tables' file. A skill the file does not name has a record of
// zeros with no texts, no files and every "none" field at its none value.
#pragma once

#include <cstddef>
#include <cstdint>

const unsigned SKILLS = 3422;  // skill ids below; SKILLS means none
using SkillId = uint32_t;

// Flags.
const uint32_t SKILLFLAG_TOUCH = 0x2;
const uint32_t SKILLFLAG_ELITE = 0x4;
const uint32_t SKILLFLAG_HALF_RANGE = 0x8;

const uint32_t CONST_SKILL_RECHARGE_NONE = 0x7FFFFFFF;
const uint32_t CONST_SKILL_EFFECT_NONE = 2077;  // the effect records' count
const unsigned CONST_SKILL_EFFECT_FILES = 4;
const unsigned CONST_SKILL_BYTES = 160;

// The record, its fields at their offsets in the table's rows; the reserved
// bytes are 0.
struct ConstSkill {
    uint32_t id;
    uint32_t reserved4;
    uint32_t chapter;        // 0: available everywhere
    uint32_t type;
    uint32_t flags;          // SKILLFLAG_*
    uint32_t comboRequired;  // low 5 bits
    uint32_t reserved24[3];
    uint32_t weaponBits;     // an attack skill's attack compatibility
    uint8_t profession;
    uint8_t attribute;       // CHAR_ATTRIBS (51): none
    uint8_t title;           // TITLES (48): none
    uint8_t reserved43;
    uint32_t linkedSkill;    // SKILLS: none
    uint8_t comboProvided;
    uint8_t targetType;      // 0: no target
    uint8_t reserved50[2];
    uint8_t cost;            // shown as stat 9
    uint8_t energyIndex;
    uint8_t healthSacrifice;
    uint8_t reserved55;
    uint16_t adrenaline;
    uint16_t reserved58;
    float activationSeconds;
    // 0x20000: energy upkeep. The word at 64, between the activation time and
    // the scaled values: 68 begins the third scaled value, so it cannot be there.
    uint32_t upkeep;
    uint32_t value3[2];      // the third scaled value at rank 0 and rank 15
    uint32_t rechargeSeconds;  // CONST_SKILL_RECHARGE_NONE: none
    uint32_t iconFileId;
    uint32_t altIconFileId;  // 0: none
    uint32_t nameTextId;
    uint32_t value1[2];      // the first scaled value at rank 0 and rank 15
    uint32_t value2[2];      // the second
    uint32_t altSkill;       // SKILLS: none
    uint32_t animations[2];  // base ids, tried in order
    uint32_t effectFiles[CONST_SKILL_EFFECT_FILES];
    uint32_t effect;         // effect record; CONST_SKILL_EFFECT_NONE: none
    uint8_t streak;
    uint8_t reserved141[11];
    uint32_t conciseTextId;
    uint32_t fullTextId;
};
static_assert(sizeof(ConstSkill) == CONST_SKILL_BYTES);
static_assert(offsetof(ConstSkill, chapter) == 8 && offsetof(ConstSkill, flags) == 16);
static_assert(offsetof(ConstSkill, weaponBits) == 36 && offsetof(ConstSkill, linkedSkill) == 44);
static_assert(offsetof(ConstSkill, cost) == 52 && offsetof(ConstSkill, adrenaline) == 56);
static_assert(offsetof(ConstSkill, activationSeconds) == 60 && offsetof(ConstSkill, upkeep) == 64);
static_assert(offsetof(ConstSkill, value3) == 68 && offsetof(ConstSkill, rechargeSeconds) == 76);
static_assert(offsetof(ConstSkill, iconFileId) == 80 && offsetof(ConstSkill, nameTextId) == 88);
static_assert(offsetof(ConstSkill, value1) == 92 && offsetof(ConstSkill, value2) == 100);
static_assert(offsetof(ConstSkill, altSkill) == 108 && offsetof(ConstSkill, effect) == 136);
static_assert(offsetof(ConstSkill, conciseTextId) == 152);

// The record of a skill below SKILLS (asserted).
const ConstSkill& ConstSkillGetData(SkillId skill);

// A scaled value at a rank: value0 at rank 0 to value15 at rank 15, rounded
// to the nearest whole number, not below 0.
uint32_t ConstSkillScale(unsigned rank, uint32_t value0, uint32_t value15);
