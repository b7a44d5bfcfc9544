// The stand-in game server's observable games: the list request (0x92) is
// answered with the games (this project's own 0x3a1 each: key, mission,
// minutes, kind, event, team count, two teams {colour, emblem, name}; then
// 0x3a2 with their count), among them one of an unknown kind that the client
// refuses; an observe request (0x94 {key}) is a step "observe <key>" and is
// answered with 0x3a3 {key, 0}; the observer camera's request (0x25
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
bool ObserveAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

}  // namespace standin
