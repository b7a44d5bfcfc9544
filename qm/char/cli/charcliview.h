// What the character client hands the agent views, which stand above it: the
// servers' visual events and their word on characters' state, health, looks
// and equipment. The agent views install the hooks while their world lives
// (AvInit to AvDestroy); without them the client keeps its own records and
// the rest is dropped. Values are the servers': every hook checks what it is
// given. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

// A visual event (character messages 0xa0 and 0xa1) with the parameter words
// that codes 23 to 27 set before it; codes 22 and 28 consume them.
const unsigned CHAR_EVENT_CODES = 67;  // codes 0..66 have reactions
const unsigned CHAR_EVENT_PARAMS = 5;  // P23 .. P27
struct CharCliVisualEvent {
    uint32_t code;
    AgentId agent;
    uint32_t extra;  // 0 from message 0xa0
    uint32_t value;
    uint32_t params[CHAR_EVENT_PARAMS];
};

struct CharCliViewHooks {
    void (*visualEvent)(const CharCliVisualEvent& event);
    void (*resetPending)(AgentId agent);                                   // 0x3e
    void (*emblem)(AgentId agent, bool on);                                // 0x48
    void (*professions)(AgentId agent, uint32_t primary, uint32_t secondary);  // 0x59, 0xa7
    void (*tag)(AgentId agent, uint32_t tag);                              // 0x5c
    void (*equip)(AgentId agent, uint32_t slot, uint32_t item);            // 0x6d, 0x6e
    void (*unequip)(AgentId agent, uint32_t slot);                         // 0x6f
    void (*statRate)(AgentId agent, uint32_t row, float fractionA, float rateA);  // 0x9e
    void (*groundEffect)(const AgentPoint& point, uint32_t effect, uint32_t scale, uint32_t flags,
                         uint32_t value);                                  // 0xa2
    // 0xa3 and 0xa4 by their kind.
    void (*damage)(AgentId agent, AgentId source, float amount, uint32_t skill, uint32_t flags);
    void (*healthChange)(AgentId agent, AgentId source, uint32_t row, float fraction, uint32_t skill,
                         uint32_t flags);
    void (*castTime)(AgentId agent, float seconds);
    void (*energy)(AgentId agent, uint32_t stat, float fraction);
    void (*releaseAt)(AgentId agent, const AgentPoint& point, float seconds, uint32_t effect, uint32_t key);  // 0xa5
    void (*awaitArrival)(AgentId agent, uint32_t key, uint32_t value);     // 0xa8
    // 0xef by its form.
    void (*gainText)(AgentId agent, uint32_t number);
    void (*floatText)(AgentId agent, uint32_t kind, uint32_t number);
    void (*statusNow)(AgentId agent, uint32_t flags);                      // 0xf1
    void (*status)(AgentId agent, uint32_t flags);                         // 0xf2
};
// Null removes them; every entry of a table must be set.
void CharCliSetViewHooks(const CharCliViewHooks* hooks);

// The client's own records of the visual events. The state byte's bit
// CHAR_CLI_STATE_NO_VISUALS keeps the events from the views (the records
// are kept all the same).
const uint8_t CHAR_CLI_STATE_NO_VISUALS = 0x2;
void CharCliSetState(uint8_t state);
uint8_t CharCliGetState();

// Per agent: the last code and value, the source of its last blow or cast
// (codes 4, 50 and 60 with an extra agent), and the stored values: slot 0
// (code 0), slots 1..5 and 6..10 by source index (codes 14 and 15), slot 11
// (codes 36 and 37).
const unsigned CHAR_EVENT_SLOTS = 12;
const unsigned CHAR_EVENT_SOURCES = 5;
struct CharCliEventRecord {
    uint32_t code, value;
    AgentId source;
    uint32_t slots[CHAR_EVENT_SLOTS];
};
// False (a record of zeros) for an agent no event named.
bool CharCliAgentGetEventRecord(AgentId agent, CharCliEventRecord* out);
// The client-wide values: the parameter words waiting, code 10's value and
// the agent of code 64.
struct CharCliEventState {
    uint32_t params[CHAR_EVENT_PARAMS];
    uint32_t value10;
    AgentId agent64;
};
const CharCliEventState& CharCliGetEventState();
// The map's visual state goes (the map was left).
void CharCliEventReset();

// A visual event as the channel delivers it.
void CharCliOnVisualEvent(uint32_t code, AgentId agent, uint32_t extra, uint32_t value);
