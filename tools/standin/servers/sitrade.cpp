#include "tools/standin/servers/sitrade.h"

#include <vector>

#include "tools/standin/servers/siitem.h"
#include "tools/standin/servers/sitags.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_ACKNOWLEDGE = 0x00,
    C_CANCEL = 0x01,
    C_OFFER_ITEM = 0x02,
    C_OFFER_GOLD = 0x03,
    C_UNACCEPT = 0x04,
    C_REMOVE_ITEM = 0x05,
    C_REMOVE_GOLD = 0x06,
    C_ACCEPT = 0x07,
    S_BEGIN = 0x290,
    S_PARTNER_OFFER = 0x292,
    S_PARTNER_WITHDREW = 0x293,
    S_EXECUTE = 0x294,
    S_OFFER_COUNT = 0x295,
    S_ANSWER = 0x296,
    S_COMPLETED = 0x297,
};
const uint32_t v = MSG_FIELD_U32;
const unsigned OFFER_ITEMS = 7;
const uint32_t TYPE_MATERIAL = 11, WOOL_COUNT = 3, TIMBER_COUNT = 10;
const uint32_t ICON_WOOL = ITEM_ICON_FILE_FIRST + 2, ICON_TIMBER = ITEM_ICON_FILE_FIRST + 3;
const uint32_t PARTNER_PARTY_SIZE = 1;

}  // namespace

void TradeClientDefs(Defs* defs) {
    const uint32_t rows[][3] = {
        {C_ACKNOWLEDGE, v}, {C_CANCEL},     {C_OFFER_ITEM, v, v}, {C_OFFER_GOLD, v},
        {C_UNACCEPT},       {C_REMOVE_ITEM, v, v}, {C_REMOVE_GOLD}, {C_ACCEPT},
    };
    const unsigned counts[] = {2, 1, 3, 2, 1, 3, 1, 1};
    for (unsigned i = 0; i < 8; ++i)
        defs->Add(rows[i], counts[i]);
}

void TradeServerDefs(Defs* defs) {
    std::vector<uint32_t> offer = {S_PARTNER_OFFER, v, v};
    offer.resize(3 + 2 * OFFER_ITEMS, v);
    defs->Add(offer.data(), (unsigned)offer.size());
    const uint32_t rows[][3] = {{S_BEGIN, v, v}, {0x291}, {S_PARTNER_WITHDREW}, {S_EXECUTE},
                                {S_OFFER_COUNT, v}, {S_ANSWER, v}, {S_COMPLETED}, {0x298}};
    const unsigned counts[] = {3, 1, 1, 1, 2, 2, 1, 1};
    for (unsigned i = 0; i < 8; ++i)
        defs->Add(rows[i], counts[i]);
}

void TradePartner::Offer(Conn* conn, uint32_t gold, bool revised) {
    Send(conn, MsgBuilder(S_OFFER_COUNT).V(revised ? 2 : 1));
    MsgBuilder b(S_PARTNER_OFFER);
    b.V(gold).V(revised ? 2 : 1).V(TRADE_ITEM_WOOL).V(WOOL_COUNT);
    b.V(revised ? TRADE_ITEM_TIMBER : 0).V(revised ? TIMBER_COUNT : 0);
    for (unsigned i = 2; i < OFFER_ITEMS; ++i)
        b.V(0).V(0);
    Send(conn, b);
}

void TradePartner::Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_opened || !entered)
        return;
    m_opened = true;
    Send(conn, TagsPlayer(TRADE_PARTNER, PARTNER_PARTY_SIZE, TRADE_PARTNER_NAME));
    ItemSendKnown(conn, TRADE_ITEM_WOOL, TYPE_MATERIAL, WOOL_COUNT, ICON_WOOL);
    ItemSendKnown(conn, TRADE_ITEM_TIMBER, TYPE_MATERIAL, TIMBER_COUNT, ICON_TIMBER);
    Send(conn, MsgBuilder(S_BEGIN).V(0).V(TRADE_PARTNER));
    Offer(conn, TRADE_GOLD_FIRST, false);
    step("trade opened");
}

bool TradePartner::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id > C_ACCEPT)
        return false;
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_ACKNOWLEDGE: step("trade acknowledged " + std::to_string(r.V())); return true;
    case C_CANCEL: step("trade cancel"); break;
    case C_OFFER_ITEM: {
        const uint32_t item = r.V();
        step("trade offer item " + std::to_string(item) + " x" + std::to_string(r.V()));
        break;
    }
    case C_OFFER_GOLD: step("trade offer gold " + std::to_string(r.V())); break;
    case C_UNACCEPT: step("trade unaccept"); break;
    case C_REMOVE_ITEM: step("trade remove item " + std::to_string(r.V())); break;
    case C_REMOVE_GOLD: step("trade remove gold"); break;
    case C_ACCEPT: step("trade accept"); break;
    default: break;
    }
    Send(conn, MsgBuilder(S_ANSWER).V(1));
    if (msg.id == C_ACCEPT && ++m_accepts == 1) {
        // The partner thinks again: its offer goes back, a richer one comes.
        Send(conn, MsgBuilder(S_PARTNER_WITHDREW));
        Offer(conn, TRADE_GOLD_REVISED, true);
        step("trade revised");
    } else if (msg.id == C_ACCEPT) {
        Send(conn, MsgBuilder(S_EXECUTE));
        Send(conn, MsgBuilder(S_COMPLETED));
        step("trade completed");
        Send(conn, MsgBuilder(S_BEGIN).V(1).V(TRADE_PARTNER));
    }
    return true;
}

}  // namespace standin
