// The unlock services' notifications (heroes, skills and the account's
// features a non-player character unlocks for points) and the account name
// request: what the game server sends is checked where it enters (a hero
// past HEROES, a profession past the table, a skill past the table, a list
// past its bound: dropped with a log line) and raised to the vendor pages.
// Game thread only.
#pragma once

#include <cstdint>

#include "qm/const/consthero.h"
#include "qm/const/consttextfile.h"

const unsigned HEROES = CONST_HEROES;  // hero ids below
const unsigned CHAR_UNLOCK_PROFESSIONS = 11;

// A hero on offer: 30 words as the offer carries them; the words the pages read.
const unsigned CHAR_HERO_RECORD_WORDS = 30;
enum : unsigned {
    CHAR_HERO_WORD_ID = 0,
    CHAR_HERO_WORD_PROFESSION = 3,
    CHAR_HERO_WORD_APPEARANCE_A = 5,
    CHAR_HERO_WORD_APPEARANCE_B = 6,
    CHAR_HERO_WORD_FLAGS = 8,
};
const uint32_t CHAR_HERO_FLAG_UNLOCKED = 0x2;
struct CharCliHeroRecord {
    uint32_t words[CHAR_HERO_RECORD_WORDS];
};
static_assert(sizeof(CharCliHeroRecord) == 120);
// UI_MSG_HERO_OFFER: the offer's first word, the heroes (good while the broadcast runs).
struct CharCliHeroOffer {
    uint32_t word, count;
    const CharCliHeroRecord* heroes;
};
const unsigned UI_MSG_HERO_OFFER = 0x100000b5;
// UI_MSG_SKILL_UNLOCK_LISTS: the skills of a profession already unlocked and
// those that can be (good while the broadcast runs).
struct CharCliSkillUnlockLists {
    uint32_t kind, unlockedCount;
    const uint32_t* unlocked;
    uint32_t availableCount;
    const uint32_t* available;
};
const unsigned UI_MSG_SKILL_UNLOCK_LISTS = 0x100000b8;
const unsigned UI_MSG_SKILL_UNLOCKED = 0x100000c1;  // {skill}
const unsigned CHAR_SKILL_UNLOCK_LIST_MAX = 512;    // skills in each list

// What the channel hands on, checked here (false: dropped with a log line).
bool CharCliOnHeroOffer(uint32_t word, const CharCliHeroRecord& hero);
// Appends to the unlocked (list 0) or available (else) list; a list past its
// bound is dropped whole.
bool CharCliOnSkillUnlockPart(uint32_t list, unsigned count, const uint32_t ids[]);
// Raises the lists (kind CHAR_TRANSACTION_UNLOCK_SKILL) and empties them.
void CharCliOnSkillUnlockEnd();
bool CharCliOnSkillUnlocked(uint32_t skill);

// A hero the player unlocked and an account upgrade unlocked, told by the
// game server in this client's own 0x3f0 {hero, appearance} and 0x3f1
// {unlock, picture file, name text, description text or 0}: a hero of none
// or past HEROES, a picture of file 0, a name text of 0 or past the texts
// or a description past them is dropped with a log line. Raised as the
// unlock blurbs' UI messages (the records good while the broadcast runs).
struct CharCliHeroUnlocked {
    uint32_t hero, unused, appearance;
};
const unsigned UI_MSG_HERO_UNLOCKED = 0x100000bc;
struct CharCliUpgradeUnlocked {
    uint32_t unlock;
    const wchar_t* name;         // coded text
    const wchar_t* description;  // coded text, or null
    uint32_t pictureFile;
};
const unsigned UI_MSG_UPGRADE_UNLOCKED = 0x100000be;
bool CharCliOnHeroUnlocked(uint32_t hero, uint32_t appearance);
bool CharCliOnUpgradeUnlocked(uint32_t unlock, uint32_t pictureFile, uint32_t nameText, uint32_t descriptionText);

// The item unlock service (upgrade components unlocked for the account):
// the components of an item type (UI_MSG_ITEM_UNLOCK_LIST, good while the
// broadcast runs; asked for by CHAR_NPC_UNLOCK_ITEM | type) and a component
// the account has unlocked, replaced by the unlocked item (new 0: none).
const uint32_t ITEM_TYPE_COMPONENT = 8;
const uint32_t ITEM_MOD_UNLOCK_COST = 614, ITEM_MOD_TARGET_TYPE = 603;
struct CharCliItemUnlockList {
    uint32_t kind, count;
    const uint32_t* items;
};
const unsigned UI_MSG_ITEM_UNLOCK_LIST = 0x100000b6;
struct CharCliComponentUnlocked {
    uint32_t kind, oldItem, newItem;
};
const unsigned UI_MSG_COMPONENT_UNLOCKED = 0x100000ba;
const unsigned CHAR_ITEM_UNLOCK_LIST_MAX = 16;
// The list as it enters: a count past the bound drops it; an id the item
// client does not know, or an item that is no component, is skipped; each
// with a log line. Raised with the ids that remain.
bool CharCliOnItemUnlockList(uint32_t kind, unsigned count, const uint32_t ids[]);
// Dropped with a log line when the old item is not known, or the new one (when not 0) is not.
bool CharCliOnComponentUnlocked(uint32_t kind, uint32_t oldItem, uint32_t newItem);
// A component's cost in points (0: unlocked already) and the item type it
// upgrades, as its modifiers 614 and 603; an unknown item or a target type
// past the item types is refused with a log line.
bool CharCliOnComponentDetail(uint32_t item, uint32_t cost, uint32_t targetType);

// The account name chosen among the characters' names (0x54 {0, 20
// characters}); its outcome comes as UI_MSG_VENDOR_DONE or _REFUSED of kind
// CHAR_TRANSACTION_ACCOUNT_NAME.
const unsigned CHAR_ACCOUNT_NAME_CHARS = 20;
void CharCliRequestAccountNameSet(uint32_t value, const wchar_t name[]);

// The unlock channel's table: the request's id is the protocol's, the rest
// this client's own.
enum : uint32_t {
    CHAR_C_ACCOUNT_NAME_SET = 0x54,   // value, 20 characters
    CHAR_S_HERO_OFFER = 0x323,        // word, hero, profession, two appearance words, flags
    CHAR_S_SKILL_UNLOCK_PART = 0x324,  // list, count, 16 skills
    CHAR_S_SKILL_UNLOCK_END = 0x325,
    CHAR_S_SKILL_UNLOCKED = 0x326,     // skill
    CHAR_S_ITEM_UNLOCK_LIST = 0x3d0,   // kind, count, 16 items
    CHAR_S_COMPONENT_UNLOCKED = 0x3d1,  // kind, old item, new item
    CHAR_S_COMPONENT_DETAIL = 0x3d2,   // item, cost, target item type
    CHAR_S_HERO_UNLOCKED = 0x3f0,      // hero, appearance
    CHAR_S_UPGRADE_UNLOCKED = 0x3f1,   // unlock, picture file, name text, description text
};
const uint32_t CHAR_NPC_UNLOCK_HERO = 0x0E000000;   // + hero
const uint32_t CHAR_NPC_UNLOCK_SKILL = 0x10000000;  // + skill; | profession << 16 asks for a profession's lists
const uint32_t CHAR_NPC_UNLOCK_ITEM = 0x0F000000;   // | item type asks for its components
void CharCliUnlockChannelRegister();
