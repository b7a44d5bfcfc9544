// The trade channel's table on the game protocol: the requests as they go
// out, and this client's own reports of the trade handed to the trade client.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "net/msg/msgconn.h"
#include "qm/trade/cli/tradecli.h"
#include "qm/trade/cli/tradecliint.h"

namespace {

// Carries the trade client's messages between the game protocol's words and its calls. For an
// incoming report, the handler paired with its row picks the fields out of the message and passes
// them to a TradeCliOn function, which does the checking. Outgoing requests reach ITradeCliSend as
// finished words and go to the hook if one is set, else to the game connection. The hook is the
// only state kept here.
const unsigned PROTOCOL_GAME = 0;
using msgfield::V;

FTradeCliSend s_hook = nullptr;

// The index counts 4-byte words and word 0 is the message id, so the fields start at 1. It must
// stay within the length of the message's row below. memcpy makes the read independent of the
// buffer's alignment.
uint32_t WordAt(const void* msg, unsigned index) {
    uint32_t word;
    memcpy(&word, (const uint8_t*)msg + 4 * index, sizeof(word));
    return word;
}

int OnBegin(const void* msg, uintptr_t) {
    // The result is ignored here and in the other handlers: they return 1 even when the trade
    // client drops the report.
    TradeCliOnBegin(WordAt(msg, 1), WordAt(msg, 2));
    return 1;
}
int OnNotice(const void*, uintptr_t) {
    TradeCliOnNotice();
    return 1;
}
int OnPartnerOffer(const void* msg, uintptr_t) {
    TradeCliItem items[TRADE_ITEMS_MAX];
    // All seven pairs are read whatever the count says, as the message has a fixed size. Pair 6 is
    // words 15 and 16, the last of 17.
    for (unsigned i = 0; i < TRADE_ITEMS_MAX; ++i)
        items[i] = {WordAt(msg, 3 + 2 * i), WordAt(msg, 4 + 2 * i)};
    TradeCliOnPartnerOffer(WordAt(msg, 1), WordAt(msg, 2), items);
    return 1;
}
int OnPartnerWithdrew(const void*, uintptr_t) {
    TradeCliOnPartnerWithdrew();
    return 1;
}
int OnExecute(const void*, uintptr_t) {
    TradeCliOnExecute();
    return 1;
}
int OnOfferCount(const void* msg, uintptr_t) {
    TradeCliOnOfferCount(WordAt(msg, 1));
    return 1;
}
int OnAnswer(const void* msg, uintptr_t) {
    TradeCliOnAnswer(WordAt(msg, 1) != 0);
    return 1;
}
int OnCompleted(const void*, uintptr_t) {
    TradeCliOnCompleted();
    return 1;
}
int OnEnded(const void*, uintptr_t) {
    TradeCliOnEnded();
    return 1;
}

const uint32_t c00[] = {TRADE_C_ACKNOWLEDGE, V};
const uint32_t c01[] = {TRADE_C_CANCEL};
const uint32_t c02[] = {TRADE_C_OFFER_ITEM, V, V};
const uint32_t c03[] = {TRADE_C_OFFER_GOLD, V};
const uint32_t c04[] = {TRADE_C_UNACCEPT};
const uint32_t c05[] = {TRADE_C_REMOVE_ITEM, V, V};
const uint32_t c06[] = {TRADE_C_REMOVE_GOLD};
const uint32_t c07[] = {TRADE_C_ACCEPT};
const uint32_t s290[] = {TRADE_S_BEGIN, V, V};
const uint32_t s291[] = {TRADE_S_NOTICE};
const uint32_t s292[] = {TRADE_S_PARTNER_OFFER, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
// The id, the gold and the count, then 2 * 7 item words make 17. Changing TRADE_ITEMS_MAX stops
// the build until the row above follows.
static_assert(std::size(s292) == 3 + 2 * TRADE_ITEMS_MAX);
const uint32_t s293[] = {TRADE_S_PARTNER_WITHDREW};
const uint32_t s294[] = {TRADE_S_EXECUTE};
const uint32_t s295[] = {TRADE_S_OFFER_COUNT, V};
const uint32_t s296[] = {TRADE_S_ANSWER, V};
const uint32_t s297[] = {TRADE_S_COMPLETED};
const uint32_t s298[] = {TRADE_S_ENDED};

#define TRADE_SEND(def) {def, (unsigned)std::size(def)}
const MsgSendDef s_sends[] = {
    TRADE_SEND(c00), TRADE_SEND(c01), TRADE_SEND(c02), TRADE_SEND(c03),
    TRADE_SEND(c04), TRADE_SEND(c05), TRADE_SEND(c06), TRADE_SEND(c07),
};
#undef TRADE_SEND
#define TRADE_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_recvs[] = {
    TRADE_RECV(s290, OnBegin),     TRADE_RECV(s291, OnNotice),     TRADE_RECV(s292, OnPartnerOffer),
    TRADE_RECV(s293, OnPartnerWithdrew), TRADE_RECV(s294, OnExecute), TRADE_RECV(s295, OnOfferCount),
    TRADE_RECV(s296, OnAnswer),    TRADE_RECV(s297, OnCompleted),  TRADE_RECV(s298, OnEnded),
};
#undef TRADE_RECV

}  // namespace

// The count is in words, id included, while the hook and the connection take bytes: an item offer
// of 3 words goes out as 12 bytes.
void ITradeCliSend(const uint32_t words[], unsigned count) {
    if (s_hook) {
        s_hook(words, count * 4);
        return;
    }
    MsgConn* conn = AgentGetConnection();
    if (!conn) {
        LogPrintf(LOG_INFO, "TradeCli: request %u not sent: no game connection", words[0]);
        return;
    }
    MsgConnSend(conn, count * 4, words);
}

void TradeCliChannelRegister() {
    // Both tables have static storage, so they outlive the registration.
    MsgChannelRegister(PROTOCOL_GAME, 0, s_sends, (unsigned)std::size(s_sends), s_recvs,
                       (unsigned)std::size(s_recvs));
}

void TradeCliSetSendHook(FTradeCliSend hook) {
    s_hook = hook;
}
