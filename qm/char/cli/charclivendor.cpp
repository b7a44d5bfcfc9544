// The service offers of non-player characters, checked and raised to the UI.
#include "qm/char/cli/charclivendor.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliint.h"
#include "qm/const/constskill.h"
#include "qm/item/cli/itemcli.h"

// Checks a service offer, remembers which character made it and broadcasts it to the UI; it also
// sends the interaction request and prices the next skill. CharCliOnVendorOffer carries the main
// path: it tests the offer against the rules of its service, using the helpers here for items,
// price factor and trader kinds, and the first failed test drops it. Just an accepted offer
// changes the shared context's vendorAgent, which decides whether the next one opens a new
// conversation.
bool CharCliVendorServiceHasItems(uint32_t service) {
    switch (service) {
    case CHAR_TRANSACTION_BUY:
    case CHAR_TRANSACTION_COLLECT:
    case CHAR_TRANSACTION_CRAFT:
    case CHAR_TRANSACTION_TRADE_BUY:
    case CHAR_TRANSACTION_TRADE_SELL:
    case CHAR_TRANSACTION_UNLOCK_ITEM: return true;
    default: return false;
    }
}

// The word holds the float's bits, so it is copied, not converted: 0x3FC00000 gives 1.5. A word of
// 0 gives 1.0.
float VendorServiceGetFactor(const VendorServiceParam& param) {
    float factor = 1.0f;
    if (param.data[VENDOR_DATA_FACTOR])
        memcpy(&factor, &param.data[VENDOR_DATA_FACTOR], sizeof(factor));
    return factor;
}

// A closed list: an offer from a trader of a kind not named here is dropped by
// CharCliOnVendorOffer.
bool CharCliVendorIsTraderKind(uint32_t kind) {
    switch (kind) {
    case 10: case 11: case 14: case 31: case 257: case 258: return true;
    default: return false;
    }
}

bool CharCliOnVendorOffer(const CharCliVendorOffer& offer) {
    const char* bad = nullptr;
    // ids is still the caller's array, so it must live until the broadcast returns.
    const VendorServiceParam param = {offer.service, offer.agent, offer.value, 0, {offer.data[0], offer.data[1]},
                                      offer.count, offer.ids};
    const float factor = VendorServiceGetFactor(param);
    const bool trader = offer.service == CHAR_TRANSACTION_TRADE_BUY || offer.service == CHAR_TRANSACTION_TRADE_SELL;
    // The order matters: count and ids are tested here so that the loops below may index ids.
    if (offer.service >= CHAR_TRANSACTIONS || offer.service == CHAR_TRANSACTION_NONE)
        bad = "a kind without a page";
    else if (!offer.agent)
        bad = "no character";
    else if (offer.count > CHAR_MAX_TRANSACT_ITEM_COUNT || (offer.count && !offer.ids))
        bad = "more ids than an offer holds";
    else if (offer.service == CHAR_TRANSACTION_BUY && (!std::isfinite(factor) || factor <= 0))
        bad = "a bad price factor";
    else if (trader && (!CharCliVendorIsTraderKind(offer.data[VENDOR_DATA_TRADER_KIND]) || !offer.data[VENDOR_DATA_BATCH]))
        bad = "a trader's kind or batch it cannot be";
    else if (offer.service == CHAR_TRANSACTION_GUILD_ADJUST_FACTION && offer.data[VENDOR_DATA_FACTION] > 1)
        bad = "a faction other than 0 and 1";
    // Testing bad in the condition keeps a refused offer's ids from being read and stops at the
    // first wrong skill. Skill 0 is refused too.
    for (unsigned i = 0; !bad && offer.service == CHAR_TRANSACTION_LEARN_SKILL && i < offer.count; ++i)
        if (!offer.ids[i] || offer.ids[i] >= SKILLS)
            bad = "a skill past the table";
    // The first data word has another meaning for other services, so it is checked as an item for
    // a collector alone.
    const uint32_t trophy = offer.data[VENDOR_DATA_TROPHY];
    if (!bad && offer.service == CHAR_TRANSACTION_COLLECT && trophy && !ItemCliValidate(trophy))
        bad = "an unknown trophy";
    for (unsigned i = 0; !bad && CharCliVendorServiceHasItems(offer.service) && i < offer.count; ++i)
        if (!ItemCliValidate(offer.ids[i]))
            bad = "an unknown item";
    if (bad) {
        LogPrintf(LOG_WARNING, "CharCli: service offer %u dropped: %s", offer.service, bad);
        return false;
    }
    CharCliContext* c = ICharCliContext();
    // With first at 0, offers from agents 7, 7 and 9 after one from 7 give 0, 0 and 1.
    const bool fresh = offer.first || offer.agent != c->vendorAgent;
    c->vendorAgent = offer.agent;
    VendorServiceParam raised = param;
    raised.newInteraction = fresh ? 1 : 0;
    FrameBroadcast(UI_MSG_VENDOR_SERVICE, &raised, sizeof(raised));
    return true;
}

void CharCliRequestNpcInteract(uint32_t value) {
    if (CharCliControlledIsDead()) {
        LogPrintf(LOG_INFO, "CharCli: interaction %08x not sent: the character is dead", value);
        return;
    }
    const uint32_t words[] = {CHAR_C_NPC_INTERACT, value};
    ICharCliSend(words, (unsigned)std::size(words));
}

// n = 0 costs 50, n = 19 costs 900 and n = 20 costs 1000. n is unsigned, so a difference that went
// below zero wraps high and also costs 1000.
uint32_t CharCliSkillPriceGet(uint32_t n) {
    static const uint32_t PRICES[] = {50,  60,  70,  80,  90,  100, 125, 150, 175, 200,
                                      250, 300, 350, 400, 475, 550, 625, 700, 800, 900};
    return n < std::size(PRICES) ? PRICES[n] : 1000;
}
