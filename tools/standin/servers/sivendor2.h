// The stand-in game server's skill trainer, when a test asks for it: the
// standing figure opens a conversation as a trainer (the offer 0x299 of
// sitrade.h: the learn-skill service, its marks in the first data word,
// skills 4, 8 and 2, the last marked) and tells the player's skill points
// (statistics 13 and 14 as 0x207: 3 available of 5, a price of 70). A
// request to learn (0x41 {0x0A000000 + skill}) is noted ("trainer learn 4")
// and answered with the skill added to the owned ones (a later page of
// 0x210) and one skill point fewer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"
#include "tools/standin/servers/siunlock.h"

namespace standin {

const uint32_t TRAINER_SKILLS[] = {4, 8, 2};
const uint32_t TRAINER_MARKS = 0x4;
const uint32_t TRAINER_POINTS = 3, TRAINER_POINTS_TOTAL = 5;

class Vendor2 {
public:
    void AskTrainer() { m_trainerAsked = true; }
    // The unlock services' conversations (siunlock.h), stage 1 to 4.
    void AskUnlock(unsigned stage) { m_unlocker.Ask(stage); }
    void Tick(Conn* conn, bool entered, uint32_t agent, const std::function<void(const std::string&)>& step);
    // Answers a request of the trainer's; false when the message is none.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_trainerAsked = false, m_trainerOffered = false;
    uint32_t m_points = TRAINER_POINTS;
    Unlocker m_unlocker;
};

}  // namespace standin
