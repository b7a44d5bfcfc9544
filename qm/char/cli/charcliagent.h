// The character client's word on the characters of the map: the class records
// the server names, and per agent its coded name, appearance, visible
// equipment, held items and whether it is one of the client's own (heroes,
// pets and the like the player commands). What the character channel
// receives is stored through the setters; a setter refuses (with a log line)
// what the store cannot hold. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

// Relations of a character to the player's team.
enum : unsigned {
    CHAR_RELATION_ALLY = 1,     // a player, hero or henchman of the player's team
    CHAR_RELATION_ANIMAL = 2,   // of the wildlife team
    CHAR_RELATION_HOSTILE = 3,
    CHAR_RELATION_MINION = 4,   // another character of the player's team
    CHAR_RELATION_SPIRIT = 5,
    CHAR_RELATION_NEUTRAL = 6,
};
// The team tokens the relation rule knows besides the none token.
const uint32_t CHAR_TEAM_ANIMALS = 0x616E696D;  // "anim", the first character in the high byte

// Flags of a class record.
const uint32_t CHAR_CLASS_TARGETABLE_DEAD = 0x8;
const uint32_t CHAR_CLASS_HERO = 0x10;
const uint32_t CHAR_CLASS_HENCHMAN = 0x20;
const uint32_t CHAR_CLASS_MINION_SPIRIT = 0x100;
const uint32_t CHAR_CLASS_SPECIAL_IDLES = 0x200;
const uint32_t CHAR_CLASS_PROFESSION_KNOWN = 0x2030;
const uint32_t CHAR_CLASS_COMBAT_IDLE = 0x8000;
const uint32_t CHAR_CLASS_UNTARGETABLE = 0x10000;

// A class record: what a character class says of its characters. A class the
// server has not named answers a record of zeros with an unknown level.
struct CharCliClass {
    uint32_t flags;
    uint32_t appearance;  // packed, as CharCliAppearanceDecode reads it
    uint8_t profession;
    uint8_t level;  // 255 unknown
};
const CharCliClass& CharCliClassGetData(uint32_t classId);
// The class of the agent's character (its def object in the agent world).
const CharCliClass& CharCliAgentGetClassData(AgentId agent);
void CharCliClassSet(uint32_t classId, const CharCliClass& record);

// The visible equipment slots of a character.
const unsigned CHAR_EQUIP_SLOTS = 5;
const unsigned CHAR_PROPS = 2;  // main hand, off hand

// The appearance summary of a character: its packed appearance word first.
struct CharCliAppearanceSummary {
    uint32_t appearance;
};

// What the channel says of one agent's character. A name that is not valid
// coded text is refused whole.
struct CharCliAgentRecord {
    const wchar_t* name;  // coded text; null none
    bool hasAppearance;
    CharCliAppearanceSummary appearance;
    uint32_t equipModel[CHAR_EQUIP_SLOTS];  // item model id low, second id high; 0 empty
    uint32_t equipColor[CHAR_EQUIP_SLOTS];
    uint32_t props[CHAR_PROPS];  // item ids; 0 none
    bool ownList;
};
bool CharCliAgentSet(AgentId agent, const CharCliAgentRecord& record);
// What the equipment messages change of a character the client holds: the
// item in a hand (slots 0 and 1; the others hold no prop).
void CharCliAgentSetHeld(AgentId agent, unsigned slot, uint32_t item);
// The server names a character (its record made when the client holds none):
// an agent past the limit or text that is not coded text is refused with a
// log line.
bool CharCliAgentSetName(AgentId agent, const wchar_t codedName[]);
void CharCliAgentForget(AgentId agent);
void CharCliAgentClearAll();

// The agent's display name as coded text: its own name, else its player's
// name, else the "unknown" text. Scratch text (engine/text).
const wchar_t* CharCliAgentGetName(AgentId agent);
// Raised when an agent is named or renamed: {agent}.
const unsigned UI_MSG_AGENT_NAME_CHANGED = 0x1000001e;
// Null when the server gave no appearance.
const CharCliAppearanceSummary* CharCliAgentGetAppearance(AgentId agent);
// 0 for a slot at or past CHAR_EQUIP_SLOTS and for an agent the client does not hold.
uint32_t CharCliAgentGetEquipModel(AgentId agent, unsigned slot);
uint32_t CharCliAgentGetEquipColor(AgentId agent, unsigned slot);
uint32_t CharCliAgentGetProp(AgentId agent, unsigned prop);
bool CharCliIsInOwnList(AgentId agent);
// The player whose character the agent is; 0 when none.
uint32_t CharCliAgentGetPlayer(AgentId agent);
// The relation of the agent's character to the player's team (CHAR_RELATION_*):
// of another team, 2 for the animals' team, 6 without team, else 3; of the
// player's team, 1 for players, heroes and henchmen, else 6, 5 or 4 by the
// class flags 0x200 and 0x100.
unsigned CharCliAgentGetRelation(AgentId agent);

// The controlled player's name (the player of this client), or null.
const wchar_t* CharCliControlledGetName();

// The controlled character: the agent of the client's own player (0 when the
// server has named none). What the walk and the camera share of it: the
// steering direction, the time of its last movement and its flag word.
AgentId CharCliAgentGetControlled();
// The vector becomes the steering direction; nothing without a controlled character.
void CharCliControlledSteer(const float direction[2]);
// The last vector steered for the character controlled now, else (0, 0).
void CharCliControlledGetSteerDir(float out[2]);
// The movement requests stamp the character's movement; whether the stamp is
// less than CHAR_CONTROLLED_RECENT_MS old.
const unsigned CHAR_CONTROLLED_RECENT_MS = 2500;
void CharCliControlledNoteMovement();
bool CharCliControlledIsRecent();
// The controlled character's flag word: the camera hides the character when
// its eye comes too close.
const uint32_t CHAR_CONTROLLED_HIDDEN_BY_CAMERA = 0x4;
void CharCliSetHiddenByCamera(bool on);
uint32_t CharCliControlledGetFlags();
// Bit 0 of the flag word.
uint32_t CharCliControlledGetFlag();
// Whether the server's last status flags of the controlled character (messages
// 0xf1 and 0xf2) say it is dead.
const uint32_t CHAR_STATUS_FLAG_DEAD = 0x10;
bool CharCliControlledIsDead();

// Title tiers: each tier's name text by sex, as the server names them.
const unsigned CHAR_TITLE_TIERS = 256;
// Coded text of the tier's name; null for a tier the client does not know.
const wchar_t* CharCliTitleTierGetName(unsigned tier, unsigned sex, unsigned withRank);
void CharCliTitleTierSetName(unsigned tier, unsigned sex, uint32_t textId);
