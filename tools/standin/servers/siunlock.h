// The stand-in game server's unlock services, stage by stage as a test asks
// (after the trainer, sivendor2.h): with 1500 reward points (statistic 11)
// and two account features (feature 5: 2, feature 2: 1, 0x327 {feature,
// available}), the standing figure opens a conversation as
//   1. a hero unlocker (service 14) offering heroes 1 (profession 1), 2
//      (already unlocked) and 30 (2000 points), then hero 38, which the
//      client drops (0x323 {0, hero, profession, 0, 0, flags});
//   2. a skill unlocker (service 16); a profession's lists (0x41
//      {0x10000000 | profession << 16}, noted "unlock skills of 2") come as a
//      part naming skill 4000 (dropped), skill 2 unlocked, skills 4 and 8 to
//      unlock (0x324 {list, count, 16 skills}, then 0x325);
//   3. the account name page (service 0);
//   4. an item unlocker (service 15): the components of a type (0x41
//      {0x0F000000 | type}, noted "unlock components of 27") come as
//      components named to the client (type 8, the profession in the dye
//      byte, their cost and target type as 0x3d2 {item, cost, type}) and
//      the list 0x3d0 {15, count, 16 items}, which also names the sword, no
//      component, which the client skips: for type 27 a pommel (1000 points,
//      target 27); for any other, runes of professions 1 (200 points), 0
//      (unlocked) and 3 (3000 points), target 0.
// A hero's unlock (0x41 {0x0E000000 + hero}, "unlock hero 1") costs 1000
// points; a skill's (0x41 {0x10000000 + skill}, "unlock skill 4") is
// answered with 0x326 {skill}; an account name (0x54 {0, name}, "account
// name Brannoc Vale") is taken; a component's (0x50 or 0x53 of kind 15
// receiving it, "unlock component 29696") is refused past the points or when
// unlocked already (0xc7 {15, 4}), else costs its points and is answered
// with the unlocked rune (cost 0) in its place (0x3d1 {15, old, new}); each
// is then done (0xcd {kind}). The messages but 0x41, 0x50, 0x53 and 0x54 are
// this client's own (qm/char/cli/charcliunlock.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t UNLOCK_POINTS = 1500, UNLOCK_HERO_PRICE = 1000;
const uint32_t UNLOCK_SKILLS_UNLOCKED[] = {2}, UNLOCK_SKILLS_AVAILABLE[] = {4, 8};
// The components: the runes of professions 1, 0 and 3, the pommel, and the rune unlocked in the first's place.
const uint32_t UNLOCK_RUNE_OWN = 0x7400, UNLOCK_RUNE_ANY = 0x7401, UNLOCK_RUNE_OTHER = 0x7402,
               UNLOCK_POMMEL = 0x7403, UNLOCK_RUNE_UNLOCKED = 0x7404;

void UnlockClientDefs(Defs* defs);
void UnlockServerDefs(Defs* defs);

class Unlocker {
public:
    void Ask(unsigned stage) { m_asked = stage; }
    void Tick(Conn* conn, bool entered, uint32_t agent, const std::function<void(const std::string&)>& step);
    // Answers an unlock request; false when the message is none.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool UnlockComponent(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

    unsigned m_asked = 0, m_offered = 0;
    uint32_t m_points = UNLOCK_POINTS;
};

}  // namespace standin
