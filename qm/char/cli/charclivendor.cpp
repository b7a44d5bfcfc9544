// The service offers of non-player characters, checked and raised to the UI.
#include "qm/char/cli/charclivendor.h"

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliint.h"
#include "qm/item/cli/itemcli.h"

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

bool CharCliOnVendorOffer(const CharCliVendorOffer& offer) {
    const char* bad = nullptr;
    float factor = 1.0f;
    if (offer.factorBits)
        memcpy(&factor, &offer.factorBits, sizeof(factor));
    if (offer.service >= CHAR_TRANSACTIONS || offer.service == CHAR_TRANSACTION_NONE)
        bad = "a kind without a page";
    else if (!offer.agent)
        bad = "no character";
    else if (offer.count > CHAR_MAX_TRANSACT_ITEM_COUNT || (offer.count && !offer.ids))
        bad = "more ids than an offer holds";
    else if (!std::isfinite(factor) || factor <= 0)
        bad = "a bad price factor";
    for (unsigned i = 0; !bad && CharCliVendorServiceHasItems(offer.service) && i < offer.count; ++i)
        if (!ItemCliValidate(offer.ids[i]))
            bad = "an unknown item";
    if (bad) {
        LogPrintf(LOG_WARNING, "CharCli: service offer %u dropped: %s", offer.service, bad);
        return false;
    }
    CharCliContext* c = ICharCliContext();
    const bool fresh = offer.first || offer.agent != c->vendorAgent;
    c->vendorAgent = offer.agent;
    VendorServiceParam param = {offer.service, offer.agent, offer.value, fresh ? 1u : 0u,
                                factor,        offer.count, offer.ids};
    FrameBroadcast(UI_MSG_VENDOR_SERVICE, &param, sizeof(param));
    return true;
}
