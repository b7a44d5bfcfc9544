// The skill bars: the eight hot keys of the controlled character (and of
// heroes, by agent), each a skill and its copy number, with its recharge,
// its adrenaline, its toggled-off bit and the agent's active hot key; the
// skills the player asked to use stay pending until the server answers.
// What the server says is stored through the setters; every change is raised
// to the UI. The requests go on the game connection.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "qm/const/constskill.h"

const unsigned CHAR_SKILL_HOTKEYS = 8;
const unsigned CHAR_SKILL_HOTKEY_NONE = 8;  // no active hot key
const uint32_t CHAR_SKILL_RECHARGE_ENDLESS = 0x7FFFFFFF;
const unsigned CHAR_SKILL_BARS_MAX = 16;    // the controlled character and its heroes

// The UI's notifications of a bar (payloads by pointer).
const unsigned UI_MSG_SKILL_ADRENALINE_GAINED = 0x10000058;  // {agent, f32 seconds}
const unsigned UI_MSG_SKILL_ADRENALINE = 0x10000059;         // {agent}
const unsigned UI_MSG_SKILL_TOGGLED_OFF = 0x1000005a;        // {agent, hot key, on}
const unsigned UI_MSG_SKILL_PENDING = 0x1000005b;            // CharCliSkillNotice, value: pending
const unsigned UI_MSG_SKILL_ACTIVE = 0x1000005c;             // CharCliSkillNotice, value: 1 new, 0 old
const unsigned UI_MSG_SKILL_RECHARGE = 0x1000005d;           // CharCliSkillRecharge
const unsigned UI_MSG_SKILL_BAR = 0x1000005e;                // {agent}
const float CHAR_SKILL_ADRENALINE_DECAY_SECONDS = 25;
struct CharCliSkillNotice {
    AgentId agent;
    SkillId skill;
    uint32_t copy;
    uint32_t value;
};
struct CharCliSkillRecharge {
    AgentId agent;
    SkillId skill;
    uint32_t copy;
    float remaining;  // seconds; both infinity when endless
    float total;
};

// A hot key's skill (0 empty) and copy: false, with zeros, when the agent
// has no bar or the hot key is past the bar.
bool CharCliSkillBarGet(AgentId agent, unsigned hotKey, SkillId* skill, uint32_t* copy);
bool CharCliSkillBarHas(AgentId agent);
// Milliseconds: 0 none, CHAR_SKILL_RECHARGE_ENDLESS endless, else at least 1.
uint32_t CharCliSkillBarGetRechargeLeft(AgentId agent, unsigned hotKey);
uint32_t CharCliSkillBarGetShownAdrenaline(AgentId agent, unsigned hotKey);
bool CharCliSkillBarIsToggledOff(AgentId agent, unsigned hotKey);
bool CharCliSkillBarIsPending(AgentId agent, unsigned hotKey);
bool CharCliSkillBarIsActiveHotkey(AgentId agent, unsigned hotKey);

// What the character channel stores. A bar naming a skill past the table is
// refused whole; a recharge, an adrenaline value or an active hot key for a
// (skill, copy) or hot key the agent's bar does not hold is refused, and so
// is a recharge longer than the endless one. Each refusal leaves a log line.
bool CharCliSkillBarSetAll(AgentId agent, const SkillId skills[CHAR_SKILL_HOTKEYS]);
bool CharCliSkillBarOnRecharge(AgentId agent, SkillId skill, uint32_t copy, uint32_t ms);
bool CharCliSkillBarOnAdrenaline(AgentId agent, unsigned hotKey, uint32_t adrenaline);
bool CharCliSkillBarOnActive(AgentId agent, unsigned hotKey);
// Every bar is forgotten (the map was left).
void CharCliSkillBarClearAll();

// The reasons CharCliSkillUse sends nothing.
enum : unsigned {
    CHAR_SKILL_USE_SENT = 0,
    CHAR_SKILL_USE_NOT_GAME_MAP,
    CHAR_SKILL_USE_NOT_CONTROLLED,  // no living controlled character, or another agent
    CHAR_SKILL_USE_EMPTY,
    CHAR_SKILL_USE_RECHARGING,
    CHAR_SKILL_USE_NOT_USABLE,  // a skill type that is never used
};
// The controlled character uses a hot key's skill on a target: marks it
// pending and sends it (0x2d for a skill of type 14, 0x4c otherwise).
unsigned CharCliSkillUse(AgentId agent, unsigned hotKey, AgentId target, bool report);
// In an outpost: a hot key's new skill (0 clears it), sent (0x62) and kept at
// once. On a game map nothing happens and the map kind is returned; else 0.
unsigned CharCliSkillBarSetSlot(AgentId agent, unsigned hotKey, SkillId skill, uint32_t copy);
// Two hot keys trade skills: 0x64 when both hold one, 0x65 when one is empty.
void CharCliSkillBarSwap(AgentId agent, unsigned hotKey1, unsigned hotKey2);
