/*
 * Lays out and builds the two flag confirmations, for one hero and for the whole party;
 * coordinates arrive as float bits and are passed on unchanged.
 */
#include "tools/standin/servers/siheroflag.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    S_HERO_FLAG = 0x2a8,    // agent, x (f32), y (f32), plane
    S_HEROES_FLAG = 0x2a9,  // x (f32), y (f32), plane
};
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void HeroFlagServerDefs(Defs* defs) {
    const uint32_t hero[] = {S_HERO_FLAG, v, v, v, v};
    const uint32_t heroes[] = {S_HEROES_FLAG, v, v, v};
    // The counts include the message number itself.
    defs->Add(hero, 5);
    defs->Add(heroes, 4);
}

MsgBuilder HeroFlag(uint32_t agent, uint32_t x, uint32_t y, uint32_t plane) {
    return MsgBuilder(S_HERO_FLAG).V(agent).V(x).V(y).V(plane);
}

MsgBuilder HeroesFlag(uint32_t x, uint32_t y, uint32_t plane) {
    return MsgBuilder(S_HEROES_FLAG).V(x).V(y).V(plane);
}

}  // namespace standin
