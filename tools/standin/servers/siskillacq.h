// The stand-in game server's side of skill acquisition, in a table of its
// own (the project's own numbers 0x211-0x214): on asking, the players in the
// world are offered a skill capture from the standing figure (0x211; also
// one without bosses, which the client refuses), its end (0x212), or a tome's
// use (0x214; also one of a profession past the table). A capture (0x61) adds
// the skill to the owned ones, sent again (0x210), and offers to place it on
// the bar (0x213); a decline (0x60) ends the offer; a placing (0x42) in a
// slot puts the skill there and sends the bar; a tome's skill (item message
// 0x73) is added to the owned ones. See qm/char/cli/charcliacq.h and
// qm/item/cli/itemclitome.h for the client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/servers/siskill.h"
#include "tools/standin/servers/siskilllist.h"
#include "tools/standin/siserver.h"

namespace standin {

enum : uint32_t {
    SKILL_OFFER_CAPTURE = 0x1,          // skills 4 (not owned) and 1 from the standing figure
    SKILL_OFFER_CAPTURE_NO_BOSS = 0x2,  // refused by the client
    SKILL_OFFER_CAPTURE_END = 0x4,
    SKILL_OFFER_TOME = 0x8,             // tome SKILL_TOME_ITEM of no profession, not elite
    SKILL_OFFER_TOME_BAD = 0x10,        // the same of profession 11: refused by the client
};
const uint32_t SKILL_TOME_ITEM = 901;
// The account's skill unlocks, sent before a tome's use (this client's own
// 0x3e3 {word count, 107 words of bits}): the content's named skills.
inline constexpr uint32_t SKILL_UNLOCKED[] = {1, 2, 3, 4, 5, 6, 7, 8};
void SkillAcqClientDefs(Defs* defs);
void SkillAcqServerDefs(Defs* defs);

// One player's acquisitions as the server keeps them.
class SkillAcquire {
public:
    const std::vector<std::pair<uint32_t, uint32_t>>& Owned() const { return m_owned; }
    // The offers of the SKILL_OFFER_* bits, in their order.
    void Offer(Conn* conn, uint32_t offers, uint32_t boss);
    // Answers an acquisition message of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, SkillBook* bar, const std::function<void(const std::string&)>& step);

private:
    void Learn(Conn* conn, uint32_t skill);

    std::vector<std::pair<uint32_t, uint32_t>> m_owned = OWNED_SKILLS;
    uint32_t m_placing = 0;  // the skill the place offer is for
};

}  // namespace standin
