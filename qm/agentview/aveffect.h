// A character effect: a change the server reported on a character, queued on
// its view until it is shown, and bound to the action of another character
// whose animation shows its cause (a blow's damage waits for the blow to
// land). What the HUD reads changes at once, in the character's data record;
// what the view shows changes when the effect is applied. Records come from a
// pool of their own and are recycled. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/list.h"
#include "engine/agent/agent.h"

enum : uint32_t {
    AV_CHAR_EFFECT_AURA = 0,           // aura, on
    AV_CHAR_EFFECT_PULSE = 1,
    AV_CHAR_EFFECT_DAMAGE = 2,         // source, amount (f), applied (f), skill, flags
    AV_CHAR_EFFECT_TAG = 3,            // tag
    AV_CHAR_EFFECT_GAIN_TEXT = 4,      // number
    AV_CHAR_EFFECT_FLOAT_TEXT = 5,     // colour kind, number
    AV_CHAR_EFFECT_LEVEL = 6,          // level
    AV_CHAR_EFFECT_IMPACT = 7,         // source, variant
    AV_CHAR_EFFECT_ALLEGIANCE = 8,     // relation
    AV_CHAR_EFFECT_SPAWN_FX = 9,       // source, effect
    AV_CHAR_EFFECT_GROUND_FX = 10,     // x (f), y (f), plane, value, effect, time byte | colour byte << 8
    AV_CHAR_EFFECT_HEALTH_CHANGE = 11, // source, row, change (f), applied (f), skill, flags
    AV_CHAR_EFFECT_STAT_RATE = 12,     // row, fraction A (f), rate A (f)
    AV_CHAR_EFFECT_NUMBER = 13,        // a, value
    AV_CHAR_EFFECT_STAT_MAX = 14,      // row, maximum
    AV_CHAR_EFFECT_STAT_VALUE = 15,    // row, rate B (f)
    AV_CHAR_EFFECT_ENERGY = 16,        // row (energy), change (f)
    AV_CHAR_EFFECT_STATUS_NOW = 17,    // status
    AV_CHAR_EFFECT_STATUS = 18,        // status
    AV_CHAR_EFFECT_LIE_DOWN = 19,      // seconds (f)
    AV_CHAR_EFFECT_CODES = 20,
};

// Flags of a damage or health change.
const uint32_t AV_DAMAGE_NO_NUMBER = 0x1;   // a health change shows no number
const uint32_t AV_DAMAGE_GAIN = 0x2;        // a gain, not a loss: no data change for damage
const uint32_t AV_DAMAGE_LETHAL = 0x10000;  // the blow kills: no hit reaction
const uint32_t AV_DAMAGE_REACTED = 0x20000; // the impact was played already
const uint32_t AV_DAMAGE_RELEASE = 0x40000; // a spell's release, not a blow
const uint32_t AV_DAMAGE_PROJECTILE = 0x80000;  // the projectile's value names the weapon sound

namespace IAgentView {

struct ActionChar;

union EffectParam {
    uint32_t u;
    int32_t i;
    float f;
};

struct EffectChar {
    uint32_t code;
    AgentId agent;
    ActionChar* boundAction;  // null when bound to none
    TLink queueLink;          // in its view's effect queue
    TLink effectLink;         // in its bound action's effects
    EffectParam param[6];
};

}  // namespace IAgentView

using AvEffectQueue = LIST_DECLARE(IAgentView::EffectChar, queueLink);
using AvBoundEffects = LIST_DECLARE(IAgentView::EffectChar, effectLink);

// The pool; every record is back in it when the agent views' world ends.
IAgentView::EffectChar* AvEffectAlloc(uint32_t code, AgentId agent);
void AvEffectFree(IAgentView::EffectChar* effect);
unsigned AvEffectCount();  // records in use
void AvEffectDestroyAll();
