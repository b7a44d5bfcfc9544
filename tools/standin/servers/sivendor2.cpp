/*
 * Plays the skill trainer for the client. Tick sends the offer and the point statistics once,
 * after a test has asked and the player has entered; Answer grants the requested skill and tells
 * the new point count. Both go to the unlocker first, which shares the standing figure and message
 * 0x41.
 */
#include "tools/standin/servers/sivendor2.h"

#include <iterator>

#include "tools/standin/servers/sibuff.h"
#include "tools/standin/servers/siskilllist.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_NPC_INTERACT = 0x41,
    S_VENDOR_OFFER = 0x299,
};
const uint32_t SERVICE_LEARN_SKILL = 10;
const uint32_t LEARN_SKILL = 0x0A000000, INTERACT_KIND = 0xFF000000;
const uint32_t STAT_POINTS = 13, STAT_POINTS_TOTAL = 14;
const unsigned OFFER_IDS = 16;

}  // namespace

void Vendor2::Tick(Conn* conn, bool entered, uint32_t agent, const std::function<void(const std::string&)>& step) {
    m_unlocker.Tick(conn, entered, agent, step);
    if (!m_trainerAsked || m_trainerOffered || !entered)
        return;
    m_trainerOffered = true;
    Send(conn, BuffStat(STAT_POINTS_TOTAL, TRAINER_POINTS_TOTAL));
    Send(conn, BuffStat(STAT_POINTS, m_points));
    MsgBuilder offer(S_VENDOR_OFFER);
    offer.V(SERVICE_LEARN_SKILL).V(agent).V(0).V(1).V(TRAINER_MARKS).V(0).V((uint32_t)std::size(TRAINER_SKILLS));
    for (uint32_t skill : TRAINER_SKILLS)
        offer.V(skill);
    // The id array has 16 places, so three skills are followed by 13 zeros.
    for (size_t i = std::size(TRAINER_SKILLS); i < OFFER_IDS; ++i)
        offer.V(0);
    Send(conn, offer);
    step("trainer offered");
}

bool Vendor2::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (m_unlocker.Answer(conn, msg, step))
        return true;
    if (msg.id != C_NPC_INTERACT)
        return false;
    MsgReader r(msg.memory);
    const uint32_t value = r.V();
    // The top byte is the kind and the rest the skill: 0x0A000004 gives kind 0x0A000000 and skill
    // 4.
    if ((value & INTERACT_KIND) != LEARN_SKILL)
        return false;  // a conversation's answer
    const uint32_t skill = value - LEARN_SKILL;
    step("trainer learn " + std::to_string(skill));
    Send(conn, OwnedSkills(false, {{skill, 1}}));
    // Holds the unsigned count at 0, where a decrement would wrap to 4294967295.
    if (m_points)
        --m_points;
    Send(conn, BuffStat(STAT_POINTS, m_points));
    return true;
}

}  // namespace standin
