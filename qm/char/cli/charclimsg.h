// The character channel: the messages of the game connection (protocol 0)
// the character client reads, their ids and field layouts in one table the
// client registers and the stand-in game server encodes by. The visual
// events' layouts are the servers'; the others are this client's own until
// the servers' are known, and may change with them.
#pragma once

#include <cstdint>

#include "net/msg/msgchannel.h"

// Client to server: the controlled character's movement. Floats go as
// their bits in 32-bit fields.
enum : uint32_t {
    CHAR_C_MOVE_TO_POINT = 0x43,        // x (f32), y (f32), plane, movement kind (CHAR_MOVE_*)
    CHAR_C_MOVE_TO_GROUND_POINT = 0x44,  // x (f32), y (f32), plane, extra
    CHAR_C_ROTATE = 0x46,               // rotation (f32, -1..1)
    CHAR_C_STOP_ACTION = 0x4d,          // x (f32), y (f32), plane: where the character stands
    CHAR_C_MOVE_TO_MAP_POINT = 0x4e,    // x (f32), y (f32), plane, extra
    // The player selected an agent or a player of the own side.
    CHAR_C_SELECT_AGENT = 0x48,   // agent
    CHAR_C_SELECT_PLAYER = 0x4a,  // player
};

// Server to client.
enum : uint32_t {
    CHAR_S_RESET_PENDING = 0x3e,  // agent
    CHAR_S_EMBLEM = 0x48,         // agent, on
    CHAR_S_PROFESSIONS = 0x59,    // agent, primary, secondary
    CHAR_S_TAG = 0x5c,            // agent, tag
    CHAR_S_EQUIP = 0x6d,          // agent, slot, item
    CHAR_S_EQUIP_ALT = 0x6e,      // the same
    CHAR_S_UNEQUIP = 0x6f,        // agent, slot
    CHAR_S_STAT_RATE = 0x9e,      // agent, row, fraction A (f32), rate A (f32)
    CHAR_S_VISUAL_EVENT = 0xa0,   // code, agent, value
    CHAR_S_VISUAL_EVENT_EX = 0xa1,  // code, agent, extra, value
    CHAR_S_GROUND_EFFECT = 0xa2,  // x (f32), y (f32), plane, effect, scale, flags, value
    CHAR_S_HEALTH = 0xa3,         // kind, agent, source, row, fraction (f32), value, flags
    CHAR_S_HEALTH_ALT = 0xa4,     // the same
    CHAR_S_RELEASE_AT = 0xa5,     // agent, x (f32), y (f32), plane, seconds (f32), effect, key
    CHAR_S_SPEECH = 0xa6,         // agent, coded text (256 characters)
    CHAR_S_PROFESSIONS_ALT = 0xa7,  // as 0x59
    CHAR_S_AWAIT_ARRIVAL = 0xa8,  // agent, key, value
    CHAR_S_TEXT = 0xef,           // form, agent, kind, number
    CHAR_S_STATUS_NOW = 0xf1,     // agent, flags
    CHAR_S_STATUS = 0xf2,         // agent, flags
    // The way into a map: this client's own numbers.
    CHAR_S_MAP_ENTER = 0x1c0,     // mission, map kind, district (signed), district language, player
    CHAR_S_CLASS = 0x1c1,         // class, flags, appearance, profession, level
    CHAR_S_AGENT = 0x1c2,         // agent, x, y (f32), plane, velocity x, y, direction x, y (f32), def, object, team, player (0 none)
    CHAR_S_PLAYER_AGENT = 0x1c3,  // player, agent
    CHAR_S_AGENT_READY = 0x1c4,   // agent
    CHAR_S_AGENT_REMOVE = 0x1c5,  // agent
    CHAR_S_AGENT_NAME = 0x1c6,    // agent, coded text (256 characters)
    // The player leaves the map for another on the same game server, whose
    // entry follows: mission, map kind, district (signed), district language
    CHAR_S_MAP_TRANSFER = 0x1c7,
    // The player's flags on this map (MISSION_PLAYER_*): this client's own number.
    CHAR_S_PLAYER_FLAGS = 0x1cd,
    // Texts for the player: this client's own numbers.
    CHAR_S_ANNOUNCEMENT = 0x1e0,  // coded text (256 characters)
    CHAR_S_BULLET_TEXT = 0x1e1,   // flags, coded text (256 characters)
    CHAR_S_BULLET_CLEAR = 0x1e2,  // (none)
    // Effects on the player's view: this client's own numbers.
    CHAR_S_SCREEN_EFFECT = 0x1e8,  // kind, strength (f32)
    // The mission clock's row: this client's own number.
    CHAR_S_MISSION_CLOCK = 0x1f6,  // boxed, no clock, coded text (256 characters)
    CHAR_S_EXPERIENCE = 0x1f7,     // experience, level, the level's start and end
    // A party member's minimap stroke: this client's own number.
    CHAR_S_MINIMAP_STROKE = 0x1e4,  // owner, stroke, knot count, 16 knots (y << 16 | x)
    // The own party whole (PartyCliOnOwnParty's fields): this client's own number.
    CHAR_S_OWN_PARTY = 0x1d8,
    // The player's active heroes: this client's own number.
    CHAR_S_HEROES = 0x1d9,  // count, CHAR_SENT_HEROES_MAX x {hero, agent}
    // A challenge's location: this client's own number.
    CHAR_S_QUEST_LOCATION = 0x1da,  // challenge, x (f32), y (f32)
    // Character creation's session: this client's own numbers.
    CHAR_S_CREATE_READY = 0x1c8,       // player, agent: the session's temporary character
    CHAR_S_CREATE_PROFESSION = 0x1c9,  // agent, profession: confirmed
    // values (4), name (CHAR_CREATED_NAME_CHARS, two to a word), value, summary
    // byte count, summary (CHAR_CREATED_SUMMARY_BYTES, four to a word)
    CHAR_S_CREATED = 0x1ca,
    CHAR_S_CREATE_FAILED = 0x1cb,  // error
    // item, equipment slot, item type, dye: an item the server equipped on
    // the temporary character (a starter item, or one in its new colour)
    CHAR_S_CREATE_ITEM = 0x1cc,
    // The skill bars: this client's own numbers.
    CHAR_S_SKILL_BAR = 0x1d0,         // agent, 8 skills (the copies are counted by the client)
    CHAR_S_SKILL_RECHARGE = 0x1d1,    // agent, skill, copy, ms (0 none, 0x7FFFFFFF endless): ends its pending use
    CHAR_S_SKILL_ADRENALINE = 0x1d2,  // agent, hot key, adrenaline
    CHAR_S_SKILL_ACTIVE = 0x1d3,      // agent, hot key (8 none)
};

// Client to server: the skills (see charcliskill.h).
enum : uint32_t {
    CHAR_C_SKILL_USE_INSTANT = 0x2d,  // skill, copy, target, report
    CHAR_C_SKILL_USE = 0x4c,          // the same
    CHAR_C_SKILL_BAR_SET = 0x62,      // agent, hot key, skill, copy
    CHAR_C_SKILL_BAR_SWAP = 0x64,     // agent, skill 1, copy 1, skill 2, copy 2
    CHAR_C_SKILL_BAR_MOVE = 0x65,     // agent, skill, copy, other hot key
};

// Client to server: the heroes' orders and the minimap drawing.
enum : uint32_t {
    CHAR_C_HERO_MOVE_TO_POINT = 0x1e,    // hero agent, x (f32), y (f32), plane, extra
    CHAR_C_HEROES_MOVE_TO_POINT = 0x1f,  // x (f32), y (f32), plane, extra
    CHAR_C_DRAW_MINIMAP = 0x31,          // stroke, knot count, 16 knots (y << 16 | x)
};

// Client to server: the world actions and the call of a target.
enum : uint32_t {
    CHAR_C_CALL_TARGET = 0x28,      // type, target
    CHAR_C_WORLD_ACTION_0 = 0x2c,   // target, report
    CHAR_C_WORLD_ACTION_1 = 0x39,   // target
    CHAR_C_WORLD_ACTION_2 = 0x3f,   // target, report
    CHAR_C_WORLD_ACTION_3 = 0x45,   // target, report
    CHAR_C_WORLD_ACTION_5 = 0x57,   // target, report
    CHAR_C_REQUEST_TRADE = 0x4f,    // agent: the player asks its player to trade
};
// Client to server: equipping the character or a hero, and taking an item
// off into a bag (by the server's bag id; slot 255 any).
enum : uint32_t {
    CHAR_C_EQUIP_ITEM = 0x36,         // item
    CHAR_C_EQUIP_ITEM_HERO = 0x37,    // hero agent, item
    CHAR_C_UNEQUIP_ITEM = 0x55,       // equipment slot, bag id, slot
    CHAR_C_UNEQUIP_ITEM_HERO = 0x56,  // hero agent, equipment slot, bag id, slot
};
void CharCliRequestEquipItem(uint32_t item);
void CharCliRequestEquipItemHero(uint32_t agent, uint32_t item);
void CharCliRequestUnequipItem(unsigned equipSlot, uint32_t bagId, unsigned slot);
void CharCliRequestUnequipItemHero(uint32_t agent, unsigned equipSlot, uint32_t bagId, unsigned slot);

// Client to server: creation.
enum : uint32_t {
    CHAR_C_CREATE_OPTION = 0x66,  // campaign (0 for a PvP character), profession
};

// The kinds of messages 0xa3 and 0xa4: damage (the fraction is the amount,
// not above 0 but for a gain, flag 0x2), a change of a stat row, a cast's
// time (the fraction is its seconds), a change of energy (the row is the stat).
enum : uint32_t {
    CHAR_HEALTH_DAMAGE = 0,
    CHAR_HEALTH_CHANGE = 1,
    CHAR_HEALTH_CAST_TIME = 2,
    CHAR_HEALTH_ENERGY = 3,
};
// The forms of message 0xef: a number gained, a number in a colour by kind.
enum : uint32_t {
    CHAR_TEXT_GAIN = 0,
    CHAR_TEXT_FLOAT = 1,
};

const unsigned CHAR_SENT_HEROES_MAX = 8;

// The receive table: its definitions and handlers.
const MsgRecvDef* CharCliChannelGetRecvDefs(unsigned* count);
// The send table: the character channel's requests and the item and
// mission clients' (which go out on the same game connection).
const MsgSendDef* CharCliChannelGetSendDefs(unsigned* count);
// Adds the tables to protocol 0's channel, before its connections open (once
// for each life of the channel).
void CharCliChannelRegister();

// Requests go out on the game connection the agent world holds; while there
// is none they are dropped.
// During creation: the campaign (0 for a PvP character) and the profession
// asked of the game server for the character being made.
void CharCliRequestCreateOption(unsigned campaign, unsigned profession);

// Client to server: the stylist's new look (its send table registers with the channel's).
enum : uint32_t {
    CHAR_C_APPEARANCE_CHANGE = 0x5b,  // packed appearance word
    CHAR_S_OPEN_STYLIST = 0x220,      // the project's own: a stylist serves the player
};
const unsigned UI_MSG_OPEN_STYLIST = 0x10000043;  // the broadcast of CHAR_S_OPEN_STYLIST
void CharCliRequestAppearanceChange(uint32_t appearance);
void CharCliStyleChannelRegister();
// The account's features as the game server tells them (the project's own
// message; the account client stores them): {feature, slot, value}.
const uint32_t CHAR_S_ACCOUNT_FEATURE = 0x350;
// The account's PvP unlock bits: word count (at most 13), 13 words.
const uint32_t CHAR_S_ACCOUNT_PVP_UNLOCKS = 0x419;
// The account's skill unlock bits (this client's own): word count (at most
// ACCOUNT_SKILL_UNLOCK_WORDS), then that many words of room.
const uint32_t CHAR_S_ACCOUNT_SKILL_UNLOCKS = 0x3e3;
void CharCliFeatureChannelRegister();
// A report of another player (reason below CHAR_VOTES, asserted): the
// project's own message, {reason, name}. An empty name or one past
// CHAR_VOTE_NAME_CHARS is refused with a log line.
const unsigned CHAR_VOTES = 6, CHAR_VOTE_LEECH = 3, CHAR_VOTE_NAME_CHARS = 20;
const uint32_t CHAR_C_VOTE = 0x2b4;  // reason, name (22)
bool CharCliRequestVote(const wchar_t name[], unsigned reason);
void CharCliVoteChannelRegister();
// The player selected an agent or a player of the own side: told to the
// game server (id 0, or an agent past the agents' limit, is refused with a
// log line).
void CharCliSendSelectAgent(uint32_t agent);
void CharCliSendSelectPlayer(uint32_t player);
// A world action 0..5 on a target (0x2c, 0x39, 0x3f, 0x45, 0x57; action 4,
// the trade, is the UI's own and sends nothing), report when the party is
// told of it (action 1 has no such field); and the target called to the
// party's attention (0x28). A target 0 or past the agents' limit, or an
// action past 5, is refused with a log line.
const unsigned CHAR_WORLD_ACTIONS = 6;
void CharCliRequestWorldAction(unsigned action, uint32_t target, bool report);
void CharCliRequestCallTarget(unsigned type, uint32_t target);
// The player asks the player of the agent to trade (nothing without a living
// controlled character; an agent 0 or past the limit is refused with a log line).
void CharCliRequestTrade(uint32_t agent);
