// The stand-in game server's observable games: the list request (0x92) is
// answered with the games (this project's own 0x3a1 each: key, mission,
// minutes, kind, event, team count, two teams {colour, emblem, name}; then
// 0x3a2 with their count), among them one of an unknown kind that the client
// refuses; an observe request (0x94 {key}) is a step "observe <key>" and is
// answered with 0x3a3 {key, 0}, and the player goes to watch it (see
// ObserveSides); the observer camera's request (0x25
// {follow}) is a step "observer camera <follow>". See
// qm/mission/cli/missionobserve.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// The games listed, by key: a skirmish of kind 6, a team arena, an event's
// game of one team, and the one the client refuses (kind 12).
const uint32_t OBSERVE_SKIRMISH = 501, OBSERVE_ARENA = 502, OBSERVE_EVENT = 503, OBSERVE_REFUSED = 504;

void ObserveClientDefs(Defs* defs);
void ObserveServerDefs(Defs* defs);
// observed: called once a game is observed (the world then takes the player
// to the game as its observer).
bool ObserveAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step,
                   const std::function<void()>& observed);
// The observed game's sides: the observer flag (0x3a7 {1}) and its two team
// parties (0x3a8 {party id, team token, colour}: parties 1 and 2, tokens
// OBSERVE_TEAM_RED and OBSERVE_TEAM_BLUE, colours 1 and 2), sent before the
// map is left; and the teams in view once the map is entered (0x3a6 {count,
// 8 tokens}: both, and one no team of the map).
const uint32_t OBSERVE_TEAM_RED = 0x7265, OBSERVE_TEAM_BLUE = 0x626c;
void ObserveSides(Conn* conn);
void ObserveTeamsInView(Conn* conn);

}  // namespace standin
