// The stand-in game server's crafter, when a test asks for it: three stacks
// of wool (3, 5 and 7, element 7, 0x321 {item, element}) come into the
// backpack, then the standing figure opens a conversation as a crafter (the
// offer 0x299 of sitrade.h, the craft service) of a helm, whose formula
// (0x320 {item, multiplier 2, 50 gold, no skill points, one element: 3 of
// element 7}) is named first, and a hauberk without one; a second craft
// offer follows in the same conversation. A craft (0x50 or 0x53 of kind 3)
// is noted ("crafter craft 30224 from 30210 30211 for 50"), its stacks and
// gold taken, the helm put into the backpack and the transaction done. The
// two messages are this client's own (qm/char/cli/charclivendor.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t CRAFTER_STACKS[] = {0x7612, 0x7613, 0x7614};
const uint32_t CRAFTER_STACK_QUANTITIES[] = {3, 5, 7};
const uint32_t CRAFTER_ELEMENT = 7;
const uint32_t CRAFTER_ITEM_HELM = 0x7610, CRAFTER_ITEM_PLAIN = 0x7611, CRAFTER_CRAFTED = 0x7620;
const uint32_t CRAFTER_MULTIPLIER = 2, CRAFTER_GOLD = 50, CRAFTER_COUNT = 3;

void CrafterServerDefs(Defs* defs);

// The collector, when asked after: three trophies of kind 77 (0x322 {item,
// kind}) come into the backpack, stacks of 4, 1 and 7 (in id order), and the
// standing figure opens a new conversation as a collector (the collect
// service, its first data word the trophy sample asking for 5) with a helm
// and a hauberk as rewards. An exchange is noted ("collector collect 30260
// from 30258 30257"), its trophies taken, the reward put into the
// backpack and the transaction done (quantities only when the client sends them).
const uint32_t COLLECTOR_SAMPLE = 0x7630, COLLECTOR_NEEDED = 5, COLLECTOR_KIND = 77;
const uint32_t COLLECTOR_STACKS[] = {0x7631, 0x7632, 0x7633};
const uint32_t COLLECTOR_STACK_QUANTITIES[] = {4, 1, 7};
const uint32_t COLLECTOR_REWARDS[] = {0x7634, 0x7635};

class Crafter {
public:
    void Ask() { m_asked = true; }
    void AskCollector() { m_collectorAsked = true; }
    void Tick(Conn* conn, bool entered, uint32_t agent, const std::function<void(const std::string&)>& step);
    // Answers a craft; false when the message is none.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    void OfferCollector(Conn* conn, uint32_t agent);

    bool m_asked = false, m_offered = false, m_collectorAsked = false, m_collectorOffered = false;
    uint32_t m_carried = 0;
};

}  // namespace standin
