// The character action queue: what the servers report a character doing
// becomes an action on its view's queue. Actions play one after another; an
// action that marks a moment inside an animation (a blow landing, a spell
// released, a missile arriving) holds the queue until a trigger signals that
// moment, and the effects bound to it are shown then. Every action of every
// view also stands in one global sequence in creation order, so that work
// may wait until everything reported so far has been shown. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/list.h"
#include "engine/agent/agent.h"
#include "qm/agentview/aveffect.h"
#include "qm/agentview/avtrigger.h"

enum : uint32_t {
    AV_CHAR_ACTION_STRIKE = 0,
    AV_CHAR_ACTION_FOLLOW_THROUGH = 1,
    AV_CHAR_ACTION_INTERRUPT = 2,
    AV_CHAR_ACTION_ATTACK = 3,
    AV_CHAR_ACTION_EMOTE = 5,
    AV_CHAR_ACTION_CLASS_GESTURE = 6,
    AV_CHAR_ACTION_RANKED_SEQUENCE = 7,
    AV_CHAR_ACTION_TIERED_SEQUENCE = 8,
    AV_CHAR_ACTION_EQUIP = 9,
    AV_CHAR_ACTION_RELEASE_AT = 11,
    AV_CHAR_ACTION_AWAIT_ARRIVAL = 12,
    AV_CHAR_ACTION_PICK_UP = 13,
    AV_CHAR_ACTION_APPLY_APPEARANCE = 15,
    AV_CHAR_ACTION_CALL = 16,
    AV_CHAR_ACTION_STRIKE_ALT = 17,
    AV_CHAR_ACTION_FOLLOW_THROUGH_ALT = 18,
    AV_CHAR_ACTION_INTERRUPT_CAST = 19,
    AV_CHAR_ACTION_SKILL_ATTACK = 21,
    AV_CHAR_ACTION_RELEASE = 22,
    AV_CHAR_ACTION_CANCEL = 23,
    AV_CHAR_ACTION_SET_CAST_TIME = 24,
    AV_CHAR_ACTION_CAST = 25,
    AV_CHAR_ACTION_UNEQUIP = 27,
    AV_CHAR_ACTION_CODES = 28,
};

// Limits of the queue's work.
const float AV_ACTION_HELD_LIMIT = 6;       // seconds a head may wait for its trigger
const float AV_ACTION_CATCH_UP_AGE = 2;     // a head this old makes its triggers fire early
const float AV_ACTION_CATCH_UP_UNTIL = 0.05f;
const float AV_SEQUENCE_STALL_AGE = 5;      // the oldest action of the global sequence
const float AV_SEQUENCE_STALL_CLOCK = 30;   // only once the clock is past this
const unsigned AV_ACTION_LOOP_LIMIT = 500;  // actions handled by one ProcessActions
const unsigned AV_FLUSH_PASS_LIMIT = 100;

using FAvAfterActions = void (*)(void* param);

namespace IAgentView {

struct ActionChar;

// The action's place in the held list of the trigger that holds it.
struct ActionTriggerLink : AvTriggerLink {
    ActionChar* action;
};

union ActionParam {
    uint32_t u;
    int32_t i;
    float f;
};

struct ActionChar {
    uint32_t code;
    AgentId agent;
    float time;  // the agent views' clock when it was made
    TLink queueLink;
    TLink sequenceLink;
    ActionTriggerLink triggerLink;
    AvBoundEffects effects;
    ActionParam param[6];
    FAvAfterActions callback;  // code 16
    void* callbackParam;
};

}  // namespace IAgentView

using AvActionQueue = LIST_DECLARE(IAgentView::ActionChar, queueLink);

// The hold kinds of a code (a fixed table of AV_CHAR_ACTION_CODES words):
// bit 0 holds on a trigger of type 6 (of type 8 with bit 2), bit 1 on type 7.
uint32_t AvActionGetClass(uint32_t code);

// Module state, shared with the effects and the interface.
// The bind source: the code and agent of the action that new effects bind to
// (agent 0: none).
AgentId AvActionGetBindSource(uint32_t* code);
// Set by the server's word that the next attack follows at once; the next
// attack or skill attack action takes it.
void AvActionSetNextAttack(bool on);
// The cast time the next cast uses (+infinity: its skill's own).
float AvActionGetCastTimeOverride();
void AvActionClearCastTimeOverride();

// The parameters of a release at a point (a character's, or a gadget's
// launch): the key, the seconds, the effect and the point.
void AvActionSetReleaseAt(IAgentView::ActionChar* record, const AgentPoint& point, float seconds, uint32_t effect,
                          uint32_t key);
// A gadget's projectile arrived: the anonymous view's first arrival action
// of the key shows its effects and goes; false when none waits for it.
bool AvActionReleaseArrival(uint32_t key);
// Runs the callback once every action queued so far has been played
// (at once when none waits).
void AvActionCallAfter(FAvAfterActions callback, void* param);
// Whether the oldest action of the global sequence waits too long.
bool AvActionIsSequenceStalled();
unsigned AvActionSequenceCount();
// The agent views' shutdown: what is left of the global sequence, the pool.
void AvActionDestroyAll();
