// The services a non-player character offers (a merchant's stock, a
// trader's, a trainer's skills...): how the server's offer becomes the
// record every vendor page is created with (VendorServiceParam), raised to
// the UI as UI_MSG_VENDOR_SERVICE; see docs/architecture.md, "Vendor
// services". Game thread only.
#pragma once

#include <cstdint>

// The service kinds, the vendor page table's index.
enum : uint32_t {
    CHAR_TRANSACTION_ACCOUNT_NAME = 0,
    CHAR_TRANSACTION_BUY = 1,
    CHAR_TRANSACTION_COLLECT = 2,
    CHAR_TRANSACTION_CRAFT = 3,
    CHAR_TRANSACTION_CUSTOMIZE = 4,
    CHAR_TRANSACTION_GUILD_ADD_SERVICE = 5,
    CHAR_TRANSACTION_GUILD_ADJUST_FACTION = 6,
    CHAR_TRANSACTION_NONE = 7,  // no page
    CHAR_TRANSACTION_GUILD_REGISTER = 8,
    CHAR_TRANSACTION_GUILD_TABARD = 9,
    CHAR_TRANSACTION_LEARN_SKILL = 10,
    CHAR_TRANSACTION_SELL = 11,
    CHAR_TRANSACTION_TRADE_BUY = 12,
    CHAR_TRANSACTION_TRADE_SELL = 13,
    CHAR_TRANSACTION_UNLOCK_HERO = 14,
    CHAR_TRANSACTION_UNLOCK_ITEM = 15,
    CHAR_TRANSACTION_UNLOCK_SKILL = 16,
    CHAR_TRANSACTIONS = 17,
};
const unsigned CHAR_MAX_TRANSACT_ITEM_COUNT = 16;

// What the UI is raised with, good while the broadcast runs: the header,
// then the service's data. A page copies what it keeps.
struct VendorServiceParam {
    uint32_t service;         // CHAR_TRANSACTION_*, never CHAR_TRANSACTION_NONE
    uint32_t vendorAgent;     // the character offering it
    uint32_t value;           // the offer's own word, 0 for most
    uint32_t newInteraction;  // 1: the first offer of a conversation
    uint32_t data[2];         // the service's own words (VENDOR_DATA_*)
    uint32_t count;           // ids below, at most CHAR_MAX_TRANSACT_ITEM_COUNT
    const uint32_t* ids;      // items for the item services, skills or heroes for theirs
};
// The service's own words: the merchant's price factor (f32 bits, 1.0 when
// the server sends 0); the trader's kind and batch size.
const unsigned VENDOR_DATA_FACTOR = 0, VENDOR_DATA_TRADER_KIND = 0, VENDOR_DATA_BATCH = 1;
// A collector's trophy: a sample item whose quantity is how many it asks for
// and whose value word is the trophies' kind; 0 asks for none.
const unsigned VENDOR_DATA_TROPHY = 0;
float VendorServiceGetFactor(const VendorServiceParam& param);
// The traders' kinds (which goods they deal in).
bool CharCliVendorIsTraderKind(uint32_t kind);
const unsigned UI_MSG_VENDOR_SERVICE = 0x100000b3;  // VendorServiceParam
const unsigned UI_MSG_VENDOR_REFUSED = 0x100000b4;  // {kind, refusal code}
const unsigned UI_MSG_VENDOR_DONE = 0x100000b9;     // {kind}
const unsigned UI_MSG_VENDOR_PRICES = 0x100000b7;   // CharCliVendorPrices
const unsigned UI_MSG_VENDOR_QUOTE = 0x100000bb;    // {item, price}
struct CharCliVendorPrices {
    uint32_t kind, count;
    uint32_t items[16], prices[16];
};

// The server's offer as the channel reads it.
struct CharCliVendorOffer {
    uint32_t service, agent, value;
    uint32_t first;  // non-zero: the server starts a conversation with it
    uint32_t data[2];
    uint32_t count;
    const uint32_t* ids;
};
// Checks the offer where it enters (a kind without a page or past the table,
// no agent, a count past CHAR_MAX_TRANSACT_ITEM_COUNT, a merchant's factor
// that is not a finite positive number, a trader's kind it does not know or
// a batch of 0, an item service naming an item the item client does not
// know: dropped with a log line, false) and raises it. The offer
// opens a new conversation when the server says so or its character is not
// the last offer's.
bool CharCliOnVendorOffer(const CharCliVendorOffer& offer);
// Whether a service's ids are items (the others name skills or heroes).
bool CharCliVendorServiceHasItems(uint32_t service);

// A transaction with the vendor: the gold and items the player gives and
// those received (ids with their quantities, null for one of each), at most
// CHAR_MAX_TRANSACT_ITEM_COUNT of each (more is a programming error).
// Quantities that all equal the given items' stacks are dropped; the request
// goes as 0x53 while quantities remain, else as 0x50. Its outcome comes as
// UI_MSG_VENDOR_DONE or UI_MSG_VENDOR_REFUSED.
void CharCliRequestTransact(uint32_t kind, uint32_t gold, unsigned givenCount, const uint32_t given[],
                            const uint32_t givenQuantities[], uint32_t goldReceived, unsigned receivedCount,
                            const uint32_t received[], const uint32_t receivedQuantities[]);

// A trader's quote, or (a = 1) its price list, of the items given or received.
void CharCliRequestTransactQuote(uint32_t kind, uint32_t a, uint32_t b, unsigned givenCount, const uint32_t given[],
                                 uint32_t c, unsigned receivedCount, const uint32_t received[]);
void CharCliRequestTransactCancel(uint32_t kind);

// The vendor channel's table: the requests' ids are the protocol's, the
// offer and the items' values this client's own.
enum : uint32_t {
    CHAR_C_TRANSACT = 0x50,             // kind, gold, count, 16 ids, gold received, count, 16 ids
    CHAR_C_TRANSACT_QUANTITIES = 0x53,  // the same, each id list followed by 16 quantity bytes
    CHAR_C_TRANSACT_CANCEL = 0x51,      // kind
    CHAR_C_TRANSACT_QUOTE = 0x52,       // kind, a, b, count, 16 ids, c, count, 16 ids
    CHAR_S_PRICE_LIST = 0x86,           // kind, count, 16 items, 16 prices
    CHAR_S_QUOTE = 0xf8,                // item, price
    CHAR_S_TRANSACT_REFUSED = 0xc7,     // kind, refusal code
    CHAR_S_TRANSACT_DONE = 0xcd,        // kind
    CHAR_S_VENDOR_OFFER = 0x299,        // kind, agent, value, first, 2 data words, count, 16 ids
    CHAR_S_ITEM_VALUE = 0x29a,          // item, value
    CHAR_S_ITEM_FORMULA = 0x320,        // item, multiplier, gold, skill points, element count, 4 x {element, count}
    CHAR_S_ITEM_ELEMENT = 0x321,        // item, the material's element
    CHAR_S_ITEM_KIND = 0x322,           // item, its value word (a trophy's kind)
};
void CharCliVendorChannelRegister();

// A request to the character the player talks to (0x41, its value; the
// conversation's channel carries it), sent while the character lives:
// CHAR_NPC_LEARN_SKILL + skill learns a skill from a trainer.
const uint32_t CHAR_C_NPC_INTERACT = 0x41;
const uint32_t CHAR_NPC_LEARN_SKILL = 0x0A000000;
void CharCliRequestNpcInteract(uint32_t value);
// The gold price of the next skill, for n = statistic 14 less statistic 13
// (the available skill points); 1000 from 20 on.
const unsigned CHAR_STAT_SKILL_POINTS = 13, CHAR_STAT_SKILL_POINTS_TOTAL = 14;
uint32_t CharCliSkillPriceGet(uint32_t n);
// A trainer's offer marks entries through its first data word: bit i marks ids[i].
const unsigned VENDOR_DATA_MARKS = 0;
// A faction adjuster's side (0 or 1; an offer naming another is dropped);
// a guild service seller's offered and owned services (bit s: service s).
const unsigned VENDOR_DATA_FACTION = 0, VENDOR_DATA_SERVICES_OFFERED = 0, VENDOR_DATA_SERVICES_OWNED = 1;
