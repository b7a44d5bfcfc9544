// Character creation at the stand-ins, in a table of its own: an account
// with room for a new character beside the road's three, so that the select
// screen offers Create, and the game server's creation session. The road
// (siroad.h) asks it for the account's slots and the map kind of a game
// request; the servers run a session on each game connection that names
// the creation map kind.
//   "create@example.com": the road's characters and one free slot more.
// The session: once the connection is up it tells the client the session
// stands (its temporary character being player WORLD_PLAYER's agent
// CREATE_AGENT); every create option (0x66) is answered with the starter
// items of the profession equipped (0x1cc: CREATE_STARTER_SLOTS, each slot's
// item CreateStarterItem) and the profession confirmed; a slot's colour
// (0x74) with the slot's item in that colour, when the slot has one; the
// create request (0x91) is answered with the character created, or refused
// for CREATE_TAKEN_NAME; the new character then plays as the road's do. The messages are the character channel's own numbers (see
// qm/char/cli/charclimsg.h for the client's side).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/standin/servers/siroad.h"
#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

extern const wchar_t ROAD_CREATE_ACCOUNT[];
const unsigned CREATE_EXTRA_SLOTS = 1;  // beyond the road's own
// The map kind of a creation session (the road's games are kind 11).
const uint32_t CREATE_MAP_KIND = 12;
const uint32_t CREATE_AGENT = 1;
// The one name the session refuses as taken, and the error it gives.
extern const wchar_t CREATE_TAKEN_NAME[];
const uint32_t CREATE_ERROR_NAME_TAKEN = 43;
// The equipment slots a profession's starter items fill (the weapon, then
// head, torso, legs, hands and feet), each item's id and the type it has.
const uint32_t CREATE_STARTER_SLOTS[] = {0, 4, 2, 3, 6, 5};
uint32_t CreateStarterItem(uint32_t profession, uint32_t slot);
uint32_t CreateStarterType(uint32_t slot);
const unsigned CREATE_SLOTS = 9;  // the equipment's slots
const unsigned CREATE_COLORS = 14;  // the item colours a slot's colour may name

// The session's item message: an item equipped on the temporary character.
MsgBuilder CreateItem(uint32_t item, uint32_t slot, uint32_t type, uint32_t dye);

// The character slots the portal account whose user id this is owns beyond
// the road's: CREATE_EXTRA_SLOTS for the creation account, else 0.
unsigned CreateExtraSlots(const uint8_t userId[16]);
// The map kind the road's answer to a game request names: the creation map
// kind for a creation request, else the road's own.
uint32_t CreateAnswerMapKind(uint32_t requested, uint32_t roadKind);
// Whether a game connection asks for a creation session (its preamble's map kind).
bool CreateIsSession(const Conn& conn);

// The session's messages in the game server's tables.
void CreateClientDefs(Defs* defs);
void CreateServerDefs(Defs* defs);

class Creation : public Steps {
public:
    // Once the connection is up (a second call does nothing).
    void Start(Conn* conn);
    // Answers a message of the session; false when it is not one.
    bool Answer(Conn* conn, const Message& msg);
    // The character the session created, once: the road's account takes it.
    bool TakeCreated(RoadCharacter* out);

private:
    struct Equipped {
        uint32_t item, type, dye;
    };
    void Equip(Conn* conn, uint32_t slot, const Equipped& equipped);

    Equipped m_equipment[CREATE_SLOTS] = {};
    bool m_started = false;
    bool m_created = false;
    RoadCharacter m_character;
};

// The creation sessions of a servers' loop, one for each game connection
// that asks for one.
class CreationSessions {
public:
    // A new game connection: starts its session when it asks for one (true).
    bool Accept(Conn* conn);
    // A message of a game connection: false when it has no session.
    bool Answer(Conn* conn, const Message& msg);
    // The characters the sessions created go to the road's account, and
    // their steps, each after "creation: ", to steps.
    void Collect(Road* road, std::vector<std::string>* steps);

private:
    std::map<Conn*, Creation> m_sessions;
};

}  // namespace standin
