/*
 * Holds the store's cart and works out how many units of an item the account may buy. RuleOf turns
 * an item id into masks and a count type, GetMaxQuantity tests these against the account's words
 * and the cart, and CanAdd looks for a reason only when that limit comes out as 0. Changes to the
 * lines are broadcast, and RemoveItem puts other held items through CanAdd again, so one removal
 * can cascade. The account source and the broadcast function are file-wide pointers shared by
 * every cart.
 */
#include "qm/ui/store/storecart.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/frame/frame.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/store/storeprice.h"

namespace {

// The purchase rule of each item: no row (never purchasable), or the
// campaign mask, the account mask and the item-count type the rules test.
struct Rule {
    bool row;
    uint64_t campaign;
    uint64_t account;
    uint32_t type;
};

bool In(unsigned id, unsigned first, unsigned last) {
    return id >= first && id <= last;
}

const struct {
    uint8_t item;
    uint8_t type;
} TYPES[] = {
    {19, 1},   {27, 15},  {28, 17},  {29, 18},  {49, 28},  {50, 29},  {51, 30},  {52, 31},  {53, 32},
    {54, 88},  {55, 33},  {57, 87},  {58, 91},  {59, 92},  {60, 89},  {61, 90},  {62, 93},  {68, 98},
    {69, 99},  {70, 101}, {71, 102}, {72, 103}, {73, 104}, {74, 105}, {75, 106}, {76, 107}, {77, 108},
    {78, 109}, {79, 110}, {80, 112}, {81, 114}, {82, 115}, {83, 117}, {87, 118}, {88, 119}, {89, 120},
    {90, 121}, {91, 122}, {92, 123}, {93, 124}, {94, 125}, {95, 126}, {96, 129}, {97, 130}, {98, 131},
    {99, 132},
};

// Builds the rule afresh from id ranges. An id outside the table or in a gap gets an all-zero
// rule, whose false row makes GetMaxQuantity answer 0 before it looks the item up.
Rule RuleOf(unsigned id) {
    Rule rule = {};
    if (id >= CONST_STORE_ITEMS || In(id, 20, 26) || id == 30 || In(id, 84, 86))
        return rule;
    rule.row = true;
    if (In(id, 0, 6) || id == 18 || In(id, 31, 36) || In(id, 43, 48) || id == 64)
        rule.campaign = 1;
    else if (In(id, 7, 13) || id == 65)
        rule.campaign = 2;
    else if (id == 14 || id == 15 || id == 66)
        rule.campaign = 4;
    else if (id == 63 || id == 67)
        rule.campaign = 7;
    // Chosen independently of the campaign mask, so an item can carry both: 18 ends with campaign
    // 1 and account 0x20000, while 37 to 42 get 0x3f80 with no campaign.
    if (In(id, 31, 48))
        rule.account = 0x3f80;
    else if (id == 17 || id == 18 || In(id, 64, 67))
        rule.account = 0x20000;
    else if (id == 16)
        rule.account = 0x10000;
    else if (id == 56)
        rule.account = 2ull << 32;
    // Items not listed keep type 0, which the rules read as having no count to ask the account
    // for.
    for (const auto& t : TYPES)
        if (t.item == id)
            rule.type = t.type;
    return rule;
}

// Priority order for FirstCampaignWithLine: the earliest entry with a line wins. It must name the
// same ids as IsCampaignProduct.
const unsigned CAMPAIGN_ORDER[] = {14, 7, 8, 9, 10, 11, 12, 31, 32, 33, 34, 35, 36};
// Items RemoveItem checks again after a removal, in this order.
const unsigned DEPENDENTS[] = {87, 88, 89, 84, 80, 85, 81, 82, 86, 83, 74, 75, 76, 77, 78, 79, 73, 71, 72,
                               70, 68, 69, 61, 58, 59, 60, 62, 19, 56, 17, 49, 50, 51, 52, 53, 55, 57};

// Sets of items that stand for one another in the rules, one mask bit per set. The count is needed
// because shorter lists are padded with zeros, and 0 is itself an item id.
const struct {
    uint32_t mask;
    uint8_t items[10];
    unsigned count;
} GROUPS[] = {
    {0x2, {31, 32, 33, 34, 35, 36, 63, 18, 64, 67}, 10},
    {0x4, {7, 8, 9, 10, 11, 12, 63, 65, 67}, 9},
    {0x8, {14, 63, 66, 67}, 4},
    {0x10, {17, 18, 64, 65, 66, 67}, 6},
};

bool IsCampaignProduct(unsigned id) {
    return In(id, 7, 12) || id == 14 || In(id, 31, 36);
}

uint64_t NetFlags() {
    return NetCliGetAccountFlags(false);
}
uint64_t NetFlags2() {
    return NetCliGetAccountFlags2(false);
}
const StoreAccount NET_ACCOUNT = {NetFlags, NetFlags2, NetCliGetAccountItemCount};
const StoreAccount* s_account = &NET_ACCOUNT;

void DefaultBroadcast(unsigned msg, void* data, unsigned bytes) {
    FrameBroadcast(msg, data, bytes);
}
StoreBroadcastFunc s_broadcast = DefaultBroadcast;

// The value travels in the pointer itself with a size of 0, so a receiver must convert it back and
// not dereference it.
void Broadcast(unsigned msg, uintptr_t value) {
    s_broadcast(msg, (void*)value, 0);
}

unsigned BitCount(uint64_t value) {
    return (unsigned)std::popcount(value);
}

// The account words the rules read.
struct Words {
    uint32_t F, C, D;
    uint64_t G;
    uint32_t GL, GH;
    unsigned n(unsigned type) const { return s_account->itemCount(type); }
};

// C holds the lowest three flag bits and D the lowest six, so an account with only 0x8 set passes
// a test of D but fails one of C. GL and GH keep just the bits of the second word that the account
// masks use.
Words ReadWords() {
    Words w;
    w.F = (uint32_t)s_account->flags();
    w.C = w.F & 7;
    w.D = w.F & 0x3f;
    w.G = s_account->flags2();
    w.GL = (uint32_t)w.G & 0x33f80;
    w.GH = (uint32_t)(w.G >> 32) & 3;
    return w;
}

// Subtracts but stops at 0; without the test, 2 less 3 would wrap to a huge unsigned limit.
unsigned Less(int m, int b) {
    return m > b ? (unsigned)(m - b) : 0;
}

}  // namespace

// Keeps the pointer, not a copy, so the given account must outlive its use here.
void StoreCartSetAccount(const StoreAccount* account) {
    s_account = account ? account : &NET_ACCOUNT;
}

void StoreCartSetBroadcast(StoreBroadcastFunc func) {
    s_broadcast = func ? func : DefaultBroadcast;
}

CStoreShopCart::CStoreShopCart() = default;

// The index holds only until a line is removed. AddItem keeps one line per id, so the first match
// is the only one.
unsigned CStoreShopCart::LineOf(unsigned id) const {
    for (unsigned i = 0; i < m_lines.Count(); ++i)
        if (m_lines[i].item->id == id)
            return i;
    return (unsigned)-1;
}

// Gives 0 both for a missing line and for a line at 0; code that must tell them apart uses LineOf.
int CStoreShopCart::QuantityOf(unsigned id) const {
    const unsigned line = LineOf(id);
    return line == (unsigned)-1 ? 0 : m_lines[line].quantity;
}

bool CStoreShopCart::IsBlocked() const {
    if (!m_lines.Count())
        return true;
    for (const StoreCartLine& line : m_lines)
        if (line.quantity <= 0)
            return true;
    return false;
}

// The mask may join several sets: 14 covers 2, 4 and 8, and all bits set covers every group. A
// line at quantity 0 does not count as held.
bool CStoreShopCart::HasGroupInCart(uint32_t mask) const {
    for (const auto& group : GROUPS) {
        if (!(group.mask & mask))
            continue;
        for (unsigned i = 0; i < group.count; ++i)
            if (QuantityOf(group.items[i]) > 0)
                return true;
    }
    return false;
}

// Passing -1 leaves nothing out. Presence of a line is enough here, even at quantity 0.
int CStoreShopCart::FirstCampaignWithLine(int other) const {
    for (unsigned id : CAMPAIGN_ORDER)
        if ((int)id != other && LineOf(id) != (unsigned)-1)
            return (int)id;
    return STORE_NO_CAMPAIGN;
}

bool CStoreShopCart::OwnsOrHolds(unsigned id) const {
    const Rule rule = RuleOf(id);
    return (rule.type && s_account->itemCount(rule.type)) || QuantityOf(id) > 0;
}

// Neither branch tests a limit, so CanAdd has to be asked before calling.
void CStoreShopCart::AddItem(unsigned id) {
    const unsigned line = LineOf(id);
    if (line != (unsigned)-1) {
        StoreQuantityMsg msg = {id, ++m_lines[line].quantity};
        s_broadcast(STORE_MSG_QUANTITY, &msg, sizeof(msg));
        return;
    }
    m_lines.Add(StoreCartLine{ConstStoreGetItem(id), 1});
    // Runs after the line is added so that the search can find it. With 8 selected, adding 7 moves
    // the selection to 7, which comes earlier in CAMPAIGN_ORDER; adding 31 instead leaves 8
    // selected.
    if (IsCampaignProduct(id))
        m_selectedCampaign = m_selectedCampaign == STORE_NO_CAMPAIGN ? (int)id : FirstCampaignWithLine(-1);
    Broadcast(STORE_MSG_ITEM_ADDED, id);
}

// The item must already have a line. The broadcast carries the stored quantity, which may be lower
// than the one asked for.
void CStoreShopCart::SetQuantity(unsigned id, int quantity) {
    const unsigned index = LineOf(id);
    ASSERT_TEXT(index != (unsigned)-1, "index != (unsigned)-1");
    // The new quantity replaces the old one, so the line's own units are not counted: with a plain
    // maximum of 5 and 3 held, the limit is 5, not 2. A limit of 0 stores 0 and keeps the line,
    // which then blocks checkout.
    const unsigned stored = std::min((unsigned)quantity, GetMaxQuantity(id, false));
    m_lines[index].quantity = (int)stored;
    StoreQuantityMsg msg = {id, (int)stored};
    s_broadcast(STORE_MSG_QUANTITY, &msg, sizeof(msg));
}

void CStoreShopCart::RemoveItem(unsigned id) {
    const unsigned index = LineOf(id);
    ASSERT_TEXT(index != (unsigned)-1, "index != (unsigned)-1");
    m_lines.RemoveUnordered(index);
    // The line is already gone, so the search cannot choose the removed item again.
    if (m_selectedCampaign == (int)id)
        m_selectedCampaign = FirstCampaignWithLine(-1);
    Broadcast(STORE_MSG_ITEM_REMOVED, id);
    // What the removed item qualified goes too, and what that qualified.
    for (unsigned dependent : DEPENDENTS) {
        // Looked up on every pass because a nested RemoveItem may already have taken this item
        // out.
        if (LineOf(dependent) == (unsigned)-1)
            continue;
        const StoreAddReason reason = CanAdd(dependent);
        // NOT_AVAILABLE spares the line, since a held item may get it merely for being held. If 31
        // was all that qualified 50, removing 31 makes CanAdd(50) answer NEEDS_PRODUCT and 50 goes
        // too. Each nested call removes a line, so the recursion ends.
        if (reason != STORE_ADD_OK && reason != STORE_ADD_NOT_AVAILABLE)
            RemoveItem(dependent);
    }
}

void CStoreShopCart::Clear() {
    // Sent while the lines are still in place, so a receiver must not change the cart during this
    // loop.
    for (const StoreCartLine& line : m_lines)
        Broadcast(STORE_MSG_ITEM_REMOVED, line.item->id);
    m_lines.Clear();
    Broadcast(STORE_MSG_ITEM_REMOVED, (uintptr_t)-1);
    if (m_selectedCampaign != STORE_NO_CAMPAIGN) {
        m_selectedCampaign = STORE_NO_CAMPAIGN;
        // With 2 and nothing selected, ShowsDiscount again accepts any campaign product under
        // offer flag 0x4. Once a purchase is recorded, the discount stays as it was.
        if (!m_purchased)
            m_discount = 2;
    }
}

void CStoreShopCart::SetBuyNow(unsigned id) {
    m_buyNowItem = (int)id;
    Broadcast(STORE_MSG_BUY_NOW, id);
}

unsigned CStoreShopCart::GetBuyNowCode() const {
    return StoreItemGetCode((unsigned)m_buyNowItem);
}

void CStoreShopCart::GetBuyNowAltPrice1(float out[4]) const {
    StoreGetAltPrice1((unsigned)m_buyNowItem, out);
}

void CStoreShopCart::GetBuyNowAltPrice2(float out[4]) const {
    StoreGetAltPrice2((unsigned)m_buyNowItem, out);
}

void CStoreShopCart::SetPurchased(float amount) {
    // One-way: an amount of 0 or less leaves an earlier mark standing.
    if (amount > 0)
        m_purchased = 1;
}

// Tests run from general refusals to rules for single items and then to the count type, and the
// first that decides returns. Any nonzero result means one more may be added, but for some types
// the number leaves out units already in the cart.
unsigned CStoreShopCart::GetMaxQuantity(unsigned id, bool countCart) const {
    const Rule rule = RuleOf(id);
    if (!rule.row)
        return 0;
    const Words w = ReadWords();
    const int M = ConstStoreGetItem(id)->maxQuantity;
    // Only this item's own units are dropped when countCart is false; the group and neighbour
    // tests still read the cart.
    const int B = countCart ? QuantityOf(id) : 0;
    auto q = [this](unsigned x) { return QuantityOf(x); };
    auto line = [this](unsigned x) { return LineOf(x); };
    const unsigned NONE = (unsigned)-1;

    // Handled before the general campaign test, which would refuse these items for a single owned
    // bit because their mask is 7. Here one bit passes, and two, as in F & 7 = 5, refuse.
    if (id == 63 || id == 67) {
        if (BitCount(w.F & 7) > 1 || HasGroupInCart(2) || HasGroupInCart(4) || HasGroupInCart(8))
            return 0;
        return Less(M, B);
    }
    // Group masks are the campaign bits shifted left by one: 1 goes with 2, 2 with 4, 4 with 8.
    // Item 7 is thus refused while 12 is held, or when the account has flag 2.
    if (((rule.campaign & 1) && HasGroupInCart(2)) || ((rule.campaign & 2) && HasGroupInCart(4)) ||
        ((rule.campaign & 4) && HasGroupInCart(8)) || (rule.campaign & w.D))
        return 0;
    if (In(id, 31, 36))
        return Less(M, B);
    if (id == 57) {
        if (!w.D || HasGroupInCart(30) || w.n(87))
            return 0;
        return Less(M, B);
    }
    if (In(id, 64, 66)) {
        const uint32_t mask = id == 64 ? 2 : id == 65 ? 4 : 8;
        if (q(17) || HasGroupInCart(mask) || w.n(0))
            return 0;
        return Less(M, B);
    }
    // The two halves are tested apart: item 56 has only high bit 2, so it is refused when GH has
    // that bit, and below it also needs a campaign owned or held.
    const uint32_t accountLow = (uint32_t)rule.account, accountHigh = (uint32_t)(rule.account >> 32);
    if ((accountLow & w.GL) || (accountHigh & w.GH))
        return 0;
    if (!(accountLow & 0x20000)) {
        if ((accountHigh & 2) && !w.C && !HasGroupInCart(14))
            return 0;
    } else if (rule.campaign & 1) {
        if ((q(17) || HasGroupInCart(2)) && id != 64)
            return 0;
    } else if (rule.campaign & 2) {
        if ((q(17) || HasGroupInCart(4)) && id != 65)
            return 0;
    } else if (rule.campaign & 4) {
        if ((q(17) || HasGroupInCart(8)) && id != 66)
            return 0;
    } else if (q(18) || q(64) || q(65) || q(66) || q(67) || (!w.C && !HasGroupInCart(14))) {
        // Item 17 is decided here: refused beside 18 or 64 to 67, and refused without a campaign
        // owned or in the cart.
        return 0;
    }
    if (accountLow & 0x3f80) {
        // Account flag 1 opens items 37 to 42 here, and the campaign test above has already closed
        // 43 to 48 for the same flag.
        if (!rule.campaign)
            return (w.F & 1) ? Less(M, B) : 0;
        return q(18) ? 0 : Less(M, B);
    }

    const unsigned t = rule.type;
    const unsigned c = t ? w.n(t) : 0;
    const unsigned FRESH = !c && !B ? 1 : 0;  // allowed when neither owned nor in the cart
    const bool qualified = w.D || HasGroupInCart((uint32_t)-1);
    auto ownsOrHolds = [this](unsigned x) { return OwnsOrHolds(x); };
    // Item 54 qualifies by having a line, even one at quantity 0, whereas group items need a
    // positive quantity.
    auto type33 = [&]() -> unsigned {
        if (w.D)
            return FRESH;
        if (!HasGroupInCart((uint32_t)-1) && line(54) == NONE)
            return 0;
        return FRESH;
    };
    switch (t) {
    case 1: {
        if (!qualified)
            return 0;
        // Each campaign bit, and bit 0x20000, beyond the first forgives two owned units. Two
        // campaign bits plus that bit give e = 2, so a count of 5 is treated as 1.
        const int e = std::max(0, (int)BitCount(w.C) + (int)BitCount(w.G & 0x20000) - 1);
        const int owned = std::max(0, (int)c - 2 * e);
        // Cart units only decide between none and some. With M = 4, owned = 1 and B = 1 the answer
        // is 3, not 2.
        return M <= owned + B ? 0 : Less(M, owned);
    }
    case 15:
    case 17:
    case 18: return FRESH;
    case 88:
        // Refused only when all four tests are met, the first three by either of two types: counts
        // in 15, 30, 18 and 32 are enough.
        if ((w.n(15) || w.n(29)) && (w.n(17) || w.n(30)) && (w.n(18) || w.n(31)) && w.n(32))
            return 0;
        return FRESH;
    case 28:
        if (w.n(15) || w.n(17) || w.n(18))
            return 0;
        return type33();
    case 33: return type33();
    case 29:
    case 30:
    case 31: {
        // Index into the three parallel tables: type 30 gives k = 1, hence owner 17, flag 0x10 and
        // group 4. CanAdd repeats the flags and groups for items 50 to 52, so both must change
        // together.
        const unsigned k = t - 29;
        const unsigned owner[] = {15, 17, 18};
        const uint32_t flag[] = {0x8, 0x10, 0x20}, group[] = {2, 4, 8};
        if (w.n(owner[k]))
            return 0;
        if (w.F & flag[k])
            return FRESH;
        if (!HasGroupInCart(group[k]) && line(54) == NONE)
            return 0;
        return FRESH;
    }
    case 32:
        if (!((w.G >> 32) & 1) && !HasGroupInCart(0x10) && line(54) == NONE)
            return 0;
        return FRESH;
    case 89:
    case 90:
    case 91:
    case 92:
    case 93:
        if (!qualified || M <= (int)c + B)
            return 0;
        return Less(M, (int)c);
    default: break;
    }
    // Counted types allow a single unit, so they must be fresh; weighed types may be bought
    // repeatedly and are limited by the weight below.
    const bool counted = (t >= 98 && t <= 117) || (t >= 121 && t <= 132);
    const bool weighed = t >= 118 && t <= 120;
    if (!counted && !weighed)
        return Less(M, B);
    if ((counted && !FRESH) || !qualified)
        return 0;
    // Item 99, owned or held, shuts out the items of types 98 to 101, 108 to 110 and 129 to 131.
    const bool lastOwned = w.n(132) || q(99);
    switch (t) {
    case 98:
    case 99: return lastOwned || ownsOrHolds(70) ? 0 : 1;
    // Item 70 stays available while either 68 or 69 is lacking; item 73, by contrast, is refused
    // as soon as 71 or 72 is there.
    case 101: return lastOwned ? 0 : (!ownsOrHolds(69) || !ownsOrHolds(68)) ? 1 : 0;
    case 102:
    case 103: return ownsOrHolds(73) ? 0 : 1;
    case 104: return !ownsOrHolds(71) && !ownsOrHolds(72) ? 1 : 0;
    case 105:
    case 106: return ownsOrHolds(76) ? 0 : 1;
    case 107: return !ownsOrHolds(74) && !ownsOrHolds(75) ? 1 : 0;
    case 108:
    case 109: return lastOwned || ownsOrHolds(79) ? 0 : 1;
    case 110: return lastOwned ? 0 : (!ownsOrHolds(77) || !ownsOrHolds(78)) ? 1 : 0;
    case 112:
    case 114:
    case 115: return ownsOrHolds(83) ? 0 : 1;
    // One of the three may be owned or held; the second one refuses item 83.
    case 117: return (unsigned)ownsOrHolds(80) + ownsOrHolds(81) + ownsOrHolds(82) < 2 ? 1 : 0;
    case 118:
    case 119:
    case 120: {
        // Item 87 weighs 1 and item 88 weighs 3, owned and held together. Two of 87 and one of 88
        // make 5, which leaves room for one more 88 and for M - 5 of 87.
        const int weight = q(87) + 3 * ((int)w.n(119) + q(88)) + (int)w.n(118);
        if (t == 120)
            return !ownsOrHolds(87) && !ownsOrHolds(88) && !ownsOrHolds(89) ? 1 : 0;
        if (ownsOrHolds(89))
            return 0;
        if (t == 118)
            return weight > 8 ? 0 : Less(M, weight);
        return weight > 5 ? 0 : weight > 2 ? 1 : 2;
    }
    case 121:
    case 122: return ownsOrHolds(92) ? 0 : 1;
    case 123: return !ownsOrHolds(90) && !ownsOrHolds(91) ? 1 : 0;
    case 124:
    case 125: return ownsOrHolds(95) ? 0 : 1;
    case 126: return !ownsOrHolds(93) && !ownsOrHolds(94) ? 1 : 0;
    case 129:
    case 130: return lastOwned || ownsOrHolds(98) ? 0 : 1;
    case 131: return lastOwned ? 0 : (!ownsOrHolds(96) || !ownsOrHolds(97)) ? 1 : 0;
    case 132: {
        // Any of these in the cart refuses item 99, while owned ones only add to the score below.
        for (unsigned x : {68u, 69u, 77u, 78u, 96u, 97u, 98u, 79u, 70u})
            if (q(x))
                return 0;
        unsigned k = 0;
        for (unsigned type : {98u, 99u, 108u, 109u, 129u, 130u})
            k += w.n(type) ? 1 : 0;
        for (unsigned type : {101u, 110u, 131u})
            k += w.n(type) ? 2 : 0;
        // Owned singles score 1 and the types in the second list 2. Types 98, 99 and 110 give 4
        // and pass; 101, 110 and 131 give 6 and refuse.
        return k <= 5 ? 1 : 0;
    }
    default: return Less(M, B);
    }
}

StoreAddReason CStoreShopCart::CanAdd(unsigned id) const {
    int total = 0;
    for (const StoreCartLine& line : m_lines)
        total += line.quantity;
    // Counts units, not lines: a cart of 127 can still take one more, a cart of 128 cannot.
    if (total > 127)
        return STORE_ADD_CART_FULL;
    if (GetMaxQuantity(id, true))
        return STORE_ADD_OK;
    const Words w = ReadWords();
    // Reached only after a limit of 0. If the campaign condition is met, something else caused the
    // refusal, so the answer is NOT_AVAILABLE; otherwise the missing campaign is named.
    auto orCampaign = [&](uint32_t mask) {
        return w.C || HasGroupInCart(mask) ? STORE_ADD_NOT_AVAILABLE : STORE_ADD_NEEDS_CAMPAIGN;
    };
    if (id == 17 || id == 56)
        return orCampaign(14);
    if (id == 57)
        return orCampaign(30);
    if (id == 19 || In(id, 58, 62) || In(id, 68, 83) || id == 87 || In(id, 90, 99))
        return w.D || HasGroupInCart((uint32_t)-1) ? STORE_ADD_NOT_AVAILABLE : STORE_ADD_NEEDS_CAMPAIGN;
    if (In(id, 37, 42))
        return (w.F & 1) ? STORE_ADD_NOT_AVAILABLE : STORE_ADD_NEEDS_CAMPAIGN_BIT;
    if (id == 49 || id == 55 || In(id, 50, 53)) {
        bool owned;
        uint32_t group;
        // Pairs each item with the flag and group that GetMaxQuantity tests for it; 49 and 55
        // accept any campaign bit or group.
        switch (id) {
        case 50: owned = w.F & 0x8; group = 2; break;
        case 51: owned = w.F & 0x10; group = 4; break;
        case 52: owned = w.F & 0x20; group = 8; break;
        case 53: owned = (w.G >> 32) & 1; group = 0x10; break;
        default: owned = w.D != 0; group = (uint32_t)-1; break;
        }
        if (owned || HasGroupInCart(group) || LineOf(54) != (unsigned)-1)
            return STORE_ADD_NOT_AVAILABLE;
        return STORE_ADD_NEEDS_PRODUCT;
    }
    return STORE_ADD_NOT_AVAILABLE;
}

// For campaign products flag 0x10 settles it at once, while flag 0x4 lets the cart's selection
// decide if checkSelection is set.
bool CStoreShopCart::ShowsDiscount(unsigned id, bool checkSelection) const {
    if (IsCampaignProduct(id)) {
        if (m_offerFlags & 0x10)
            return true;
        if (!(m_offerFlags & 0x4))
            return false;
        if (!checkSelection)
            return true;
        if (m_discount == 2)
            return m_selectedCampaign == (int)id || m_selectedCampaign == STORE_NO_CAMPAIGN;
        if (m_selectedCampaign == (int)id)
            return false;
        // Here the discount falls on a product other than the selected one. With 7 selected and 31
        // also in the cart, only 31 shows it; with 7 alone, every other campaign product does.
        const int first = FirstCampaignWithLine(m_selectedCampaign);
        if (first != STORE_NO_CAMPAIGN)
            return first == (int)id;
        return m_selectedCampaign != STORE_NO_CAMPAIGN;
    }
    if (id == 17 || id == 63)
        return m_offerFlags & 0x10;
    if (id == 19)
        return m_offerFlags & 0x2000;
    if (In(id, 49, 53) || id == 87)
        return m_offerFlags & 0x800;
    if (id == 61)
        return m_offerFlags & (0x8 | 0x2000);
    if (id == 70 || id == 79 || id == 98)
        return m_offerFlags & 0x1000;
    return false;
}

void CStoreShopCart::UpdateEditions(unsigned edition) {
    // The first line speaks for the whole cart; on a match nothing is broadcast, not even
    // EDITIONS_DONE. An empty cart still sends that message.
    if (m_lines.Count() && m_lines[0].item->edition == edition)
        return;
    for (StoreCartLine& line : m_lines) {
        // Kept because line.item is overwritten below, while the selection test and the message
        // still need the old id.
        const ConstStoreItem* old = line.item;
        const unsigned code = StoreItemGetCode(old->id);
        const ConstStoreCategory category = ConstStoreGetCategory(old->category);
        // The last pointer is inclusive. If no entry has the same code in the wanted edition, the
        // line keeps its item.
        for (const ConstStoreItem* const* at = category.first; at <= category.last; ++at) {
            const ConstStoreItem* entry = *at;
            if (StoreItemGetCode(entry->id) != code || !ConstStoreInEdition(*entry, edition))
                continue;
            line.item = entry;
            // The selection follows the swap; otherwise it would name an id that no longer has a
            // line.
            if (m_selectedCampaign == (int)old->id)
                m_selectedCampaign = (int)entry->id;
            StoreEditionSwapMsg msg = {old->id, entry->id};
            s_broadcast(STORE_MSG_EDITION_SWAP, &msg, sizeof(msg));
            break;
        }
    }
    s_broadcast(STORE_MSG_EDITIONS_DONE, nullptr, 0);
}
