// The way into a map on the character channel: the map's entry (mission,
// map kind, district and the player's id), the class records, the agents'
// states (made or moved), the player's agent, the report that the player's
// agent is ready, and an agent's removal. The client stores what arrives
// (the mission client's map state, the agent world, the players' agents) and
// hands the rest to the hooks the program installs (the map's load, the
// agent views, the game view). Values are the server's: each is checked
// where it arrives and a message the client cannot take is dropped with a
// log line. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

struct CharCliWorldHooks {
    // The map was entered: the mission client holds its mission and kind.
    void (*mapEnter)(unsigned mission, unsigned mapKind);
    // An agent the world did not hold arrived.
    void (*agentCreate)(AgentId agent, uint32_t def, uint32_t defObject);
    // The agent leaves (the world has dropped it already).
    void (*agentRemove)(AgentId agent);
    // The player's agent is ready: once per map entry.
    void (*agentInit)(AgentId agent);
    // The server sends the player from the map (its agent ready) to another
    // one, whose entry follows: the map is to be left, the connection kept.
    void (*mapTransfer)(unsigned mission, unsigned mapKind);
};
// Null removes them; every entry of a table must be set.
void CharCliSetWorldHooks(const CharCliWorldHooks* hooks);

// What the channel's messages do, field by field as they arrive; false when
// the message is dropped.
struct CharCliMapEntry {
    uint32_t mission;  // below MISSION_NONE
    uint32_t mapKind;  // MISSION_MAP_OUTPOST or MISSION_MAP_GAME
    int32_t district;
    uint32_t districtLanguage;  // up to MISSION_LANGUAGES
    uint32_t playerId;          // non-zero
};
bool CharCliWorldOnMapEnter(const CharCliMapEntry& entry);
// A transfer names the next map as an entry does, without the player.
bool CharCliWorldOnMapTransfer(const CharCliMapEntry& entry);
// The player's flags on the map entered (outside one: dropped).
bool CharCliWorldOnPlayerFlags(uint32_t flags);
// A player's character names its player (0: none), who holds it before the
// views hear of the agent, so that they know whose it is from the start.
bool CharCliWorldOnAgent(const AgentState& state, uint32_t playerId);
bool CharCliWorldOnPlayerAgent(uint32_t playerId, AgentId agent);
bool CharCliWorldOnAgentInit(AgentId agent);
bool CharCliWorldOnAgentRemove(AgentId agent);

// Whether a map was entered and not left; whether its player's agent
// reported itself ready.
bool CharCliWorldIsEntered();
bool CharCliWorldIsAgentReady();
// The map is left: the map state, the players and the agents go (those kept
// by their flag stay).
void CharCliWorldLeave();
