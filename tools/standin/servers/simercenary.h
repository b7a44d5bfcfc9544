// The stand-in game server's mercenaries, when its test asks for the
// roster: the account has three roster slots (features 119, 120 and 121,
// one each, 0x350), slot 0's hero (30) is already a mercenary made from
// Brannoc Vale (its hero data 0x340 and its look, 0x3c0: hero, appearance,
// five equipment models, five colours; the stand-in's have no models), and the roster opens (0x3c1; both
// ids this project's own). A request (0x5c: hero, enable flag, chatter) is
// a step, "mercenary create <hero> <chatter>" or "mercenary release <hero>":
// a hero of the slots made one takes the player's name and look, a released
// one's look goes (appearance 0).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t MERCENARY_FIRST_HERO = 30;  // slot 0's hero; slots 1..7 follow

void MercenaryServerDefs(Defs* defs);  // 0x3c0, 0x3c1
void MercenaryClientDefs(Defs* defs);  // 0x5c

class Mercenaries {
public:
    void Open(Conn* conn);
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);
};

}  // namespace standin
