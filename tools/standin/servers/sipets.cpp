/*
 * Lays out and builds the two pet messages and sends the fixed records that go with the own party.
 * The layouts must be in the table before a record goes out, and the two senders stand on either
 * side of the party: display records first, pets after it.
 */
#include "tools/standin/servers/sipets.h"

#include "tools/standin/servers/siminions.h"
#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_PET = 0x3c8, S_PET_REMOVED = 0x3c9;
const uint32_t v = MSG_FIELD_U32;
const uint32_t GUARD = 1;

}  // namespace

void WorldPetDefs(Defs* defs) {
    // The count of 7 takes in the message number, so five words and the name follow it, in the
    // order WorldPet writes them.
    const uint32_t pet[] = {S_PET, v, v, v, v, v, MsgFieldText(PET_NAME_CHARS)};
    defs->Add(pet, 7);
    const uint32_t removed[] = {S_PET_REMOVED, v};
    defs->Add(removed, 2);
}

MsgBuilder WorldPet(uint32_t pet, uint32_t owner, uint32_t mode, const std::wstring& coded) {
    // The text's room must be the one the layout gives.
    return MsgBuilder(S_PET).V(pet).V(owner).V(mode).V(0).V(0).S(coded, PET_NAME_CHARS);
}

MsgBuilder WorldPetRemoved(uint32_t pet) {
    return MsgBuilder(S_PET_REMOVED).V(pet);
}

void SendOwnAlliesDisplay(Conn* conn) {
    Send(conn, MinionDisplay(PARTY_AGENT_WARDEN, MINION_EXTRA));
    Send(conn, MinionDisplay(PARTY_AGENT_SPIRIT, MINION_LISTED));
}

void SendOwnPets(Conn* conn) {
    // What the client must drop, each with a log line.
    Send(conn, WorldPet(PARTY_AGENT_WARDEN, WORLD_AGENT_HENCHMAN, GUARD, CodedLiteral(L"Stone Warden")));
    Send(conn, WorldPet(0, WORLD_AGENT_PLAYER, GUARD, CodedLiteral(L"Nobody")));
    Send(conn, WorldPet(PARTY_AGENT_PET, WORLD_AGENT_PLAYER, GUARD, CodedLiteral(L"Whisker")));
    Send(conn, WorldPet(PARTY_AGENT_HERO_PET, PARTY_AGENT_HERO_A, GUARD, CodedLiteral(L"Ember")));
}

}  // namespace standin
