// The stand-in game server's trade partner, when a test asks for it, in a
// table of its own: player 9 (named with the tags' message) comes to stand
// left of the player (agent 40, "trade partner arrived"); when the player
// asks it to trade (char message 0x4f, "trade request 40") it opens the
// trade and submits an offer (300 gold and three wool). Each
// request of the client (trade messages 0-7) is noted as a step ("trade
// offer item 28673 x1", "trade accept"...) and answered as done. At the
// player's first acceptance the partner takes its offer back and submits
// another (500 gold, the wool and ten timber, which cannot be traded again:
// item flag 0x40000000); at the second the trade is
// executed and completed. Then the partner invites the player to a second
// trade, which the player may view or decline. The server's messages are
// this client's own (0x290-0x298, see qm/trade/cli/tradecli.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t TRADE_PARTNER = 9, TRADE_PARTNER_AGENT = 40;
const float TRADE_PARTNER_X = 2340, TRADE_PARTNER_Y = -1600;
const uint32_t TRADE_ITEM_FLAG_NOT_TRADABLE_AGAIN = 0x40000000;
const wchar_t TRADE_PARTNER_NAME[] = L"Merrin Vale";
const uint32_t TRADE_ITEM_WOOL = 0x7300, TRADE_ITEM_TIMBER = 0x7301;
const uint32_t TRADE_GOLD_FIRST = 300, TRADE_GOLD_REVISED = 500;

void TradeClientDefs(Defs* defs);
void TradeServerDefs(Defs* defs);

class TradePartner {
public:
    void Ask() { m_asked = true; }
    // The partner comes once asked and the map is entered.
    void Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step);
    // Answers a trade request; false when the message is none.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    void Offer(Conn* conn, uint32_t gold, bool revised);
    bool Request(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

    bool m_asked = false, m_arrived = false, m_opened = false;
    unsigned m_accepts = 0;
};

// The merchant, when a test asks for it: the standing figure offers its
// stock (0x299, this client's own: buy service, the figure, a conversation's
// first offer, factor 1.0, two items), each item named and valued first
// (0x29a {item, value}: a helm of value 7 and timber of value 3), then to
// buy the player's items (the sell service; the sword valued 25, the wool
// 2). A transaction (0x50 or 0x53) is noted ("vendor buy 29697 x1 for 14",
// "vendor sell 28673 for 25") and answered as done (0xcd {kind}).
const uint32_t MERCHANT_ITEM_HELM = 0x7401, MERCHANT_ITEM_TIMBER = 0x7402;
const uint32_t MERCHANT_HELM_VALUE = 7, MERCHANT_TIMBER_VALUE = 3, MERCHANT_SWORD_VALUE = 25, MERCHANT_WOOL_VALUE = 2;

// The trader, when asked after: the standing figure opens a new conversation
// as a trader (the trader's buy service, trader kind 10, batches of 10) and
// sends its price list (0x86: wool 0x7501 at 120, dye 0x7502 at 300). A quote
// request (0x52) is noted ("vendor quote 29953") and quoted at TRADER_QUOTE
// (0xf8 {item, price}); a cancel (0x51) is noted
// ("vendor cancel 12"); the purchase is noted ("vendor trader buy 29953 for
// 125") and answered as done. It also buys (the trader's sell service): of
// the player's items it names a price (0x86, kind 13) for the wool only,
// 80, quotes it at 75 and notes the sale ("vendor trader sell 28675 for 75").
const uint32_t TRADER_ITEM_WOOL = 0x7501, TRADER_ITEM_DYE = 0x7502;
const uint32_t TRADER_WOOL_PRICE = 120, TRADER_DYE_PRICE = 300, TRADER_QUOTE = 125;
const uint32_t TRADER_WOOL_BUYS = 80, TRADER_WOOL_QUOTE = 75;

class Merchant {
public:
    void Ask() { m_asked = true; }
    void AskTrader() { m_traderAsked = true; }
    void Tick(Conn* conn, bool entered, uint32_t agent, const std::function<void(const std::string&)>& step);
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_offered = false, m_traderAsked = false, m_traderOffered = false;
};

}  // namespace standin
