// Skill acquisition: the services' offers to capture a skill from defeated
// bosses and to place an acquired skill on the bar, raised to the UI, and the
// player's answers. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "qm/const/constskill.h"

// A capture offer: CharCliCaptureOffer by pointer; it ended: no payload.
const unsigned UI_MSG_SKILL_CAPTURE_OFFER = 0x10000052, UI_MSG_SKILL_CAPTURE_END = 0x10000053;
// A skill may be placed on the bar: CharCliPlaceOffer by pointer.
const unsigned UI_MSG_SKILL_PLACE_OFFER = 0x100000a3;

const unsigned CHAR_CAPTURE_BOSSES_MAX = 8, CHAR_CAPTURE_SKILLS_MAX = 8;
struct CharCliCaptureOffer {
    uint32_t bossCount;  // never 0
    const AgentId* bosses;
    uint32_t skillCount;
    const SkillId* skills;
};
struct CharCliPlaceOffer {
    uint32_t skill;
    uint32_t bit;    // the services' own
    uint32_t owned;  // 1: the skill is among the character's owned skills
};

// The services' messages (the project's own numbers): a capture offer
// {u32 boss count, 8 bosses, u32 skill count, 8 skills}, refused without a
// boss, past a limit, or with an agent or skill out of range; its end; a
// place offer {u32 skill, u32 bit}, refused for a skill out of range.
const uint32_t CHAR_S_SKILL_CAPTURE_OFFER = 0x211, CHAR_S_SKILL_CAPTURE_END = 0x212, CHAR_S_SKILL_PLACE_OFFER = 0x213;
struct MsgRecvDef;
struct MsgSendDef;
const MsgRecvDef* CharCliAcqChannelGetRecvDefs(unsigned* count);
void CharCliAcqChannelRegister();  // with the character channel

// The player captures the skill (character message 0x61) or declines (0x60).
void CharCliRequestSkillCapture(SkillId skill);
void CharCliRequestSkillCaptureCancel();
// The acquired skill goes into the hot key (0..7), or nowhere (-1): 0x42,
// while the character is alive.
void CharCliRequestSkillPlace(int hotKey);
