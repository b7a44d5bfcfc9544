/*
 * Finds the text numbers for account content, item types and features in constant tables.
 * ConstAccountContentEnum picks one of the content tables by kind and hands the callback the rows
 * whose conditions the caller's territory, account kind and flags meet. ConstAccountItem works out
 * an item type's text from runs of consecutive numbers, and ConstAccountGetFeatureText is a plain
 * switch. Nothing is kept between calls, so they can come in any order. A zero condition in a row
 * means no condition.
 */
#include "qm/const/constaccount.h"

#include "base/os/win32/core/ederror.h"
#include "qm/const/constmission.h"

namespace {

const uint64_t FLAG1_PLAY_TIME = 0x4000000000000000;

// A row that needs one bit of flag word 2, of a territory mask, with one text.
constexpr ConstAccountContent Unlock(uint32_t territories, uint64_t bit, uint32_t text) {
    return {territories, 0, 0, bit, 0, 0, text, CONST_TEXT_NONE};
}
constexpr ConstAccountContent Campaign(uint64_t flags1, uint64_t flags2, uint32_t chapter, uint32_t text) {
    return {0, 0, flags1, flags2, 0, chapter, text, CONST_TEXT_NONE};
}
// Only flags2 decides whether the row is listed. The owned bit and ownedText go to the callback
// untested, so telling the two texts apart is left to it.
constexpr ConstAccountContent Bonus(uint64_t flags2, uint64_t owned, uint32_t chapter, uint32_t text, uint32_t ownedText) {
    return {0, 0, 0, flags2, owned, chapter, text, ownedText};
}

// One bit may stand in several rows: 0x10000 lists three texts. Bits 0x80 to 0x2000 are reused
// with other texts per territory; their masks 0x2, 0x10, 0x68 and 0x5 don't overlap, so a
// territory gets at most one text for each of these bits.
const ConstAccountContent s_unlocks[] = {
    Unlock(0, 0x40, 112),     Unlock(0, 0x1, 119),      Unlock(0, 0x2, 114),      Unlock(0, 0x4, 96),
    Unlock(0, 0x8, 94),       Unlock(0, 0x10, 97),      Unlock(0, 0x20, 98),
    Unlock(0x2, 0x80, 118),   Unlock(0x2, 0x100, 117),  Unlock(0x2, 0x200, 93),   Unlock(0x2, 0x400, 95),
    Unlock(0x2, 0x800, 113),  Unlock(0x2, 0x1000, 116), Unlock(0x2, 0x2000, 99),
    Unlock(0x10, 0x80, 8812), Unlock(0x10, 0x100, 9607), Unlock(0x10, 0x200, 9526), Unlock(0x10, 0x400, 9014),
    Unlock(0x10, 0x800, 8445), Unlock(0x10, 0x1000, 8866), Unlock(0x10, 0x2000, 9371),
    Unlock(0x68, 0x80, 8813), Unlock(0x68, 0x100, 9608), Unlock(0x68, 0x200, 8446), Unlock(0x68, 0x400, 9015),
    Unlock(0x68, 0x800, 8867), Unlock(0x68, 0x1000, 9372), Unlock(0x68, 0x2000, 9527),
    Unlock(0x5, 0x80, 31829), Unlock(0x5, 0x100, 31830), Unlock(0x5, 0x200, 31831), Unlock(0x5, 0x400, 31832),
    Unlock(0x5, 0x800, 31833), Unlock(0x5, 0x1000, 31834), Unlock(0x5, 0x2000, 31835),
    Unlock(0, 0x200000, 21704), Unlock(0, 0x200000, 21802), Unlock(0, 0x4000000, 28151),
    Unlock(0, 0x2000000, 33272), Unlock(0, 0x4000, 51666), Unlock(0, 0x1000000, 54106),
    Unlock(0, 0x10000, 71965), Unlock(0, 0x10000, 71966), Unlock(0, 0x10000, 71967),
    Unlock(0, 0x200000000, 72576),
};
static_assert(sizeof(s_unlocks) / sizeof(s_unlocks[0]) == 45);

const ConstAccountContent s_campaigns[] = {
    Campaign(0x1, 0, 1, 91),  Campaign(0x2, 0, 2, 92), Campaign(0x4, 0, 3, 51763), Campaign(0, 0x20000, 4, 57877),
    Campaign(FLAG1_PLAY_TIME, 0, 0, 86),
};
static_assert(sizeof(s_campaigns) / sizeof(s_campaigns[0]) == 5);

const ConstAccountContent s_campaignsAlt[] = {
    Campaign(0x8, 0, 1, 56053), Campaign(0x10, 0, 2, 56054), Campaign(0x20, 0, 3, 56055),
};
static_assert(sizeof(s_campaignsAlt) / sizeof(s_campaignsAlt[0]) == 3);

// Texts don't identify a row: three rows share chapter 1 and texts 81097 and 81098 and differ only
// in their bits.
const ConstAccountContent s_bonuses[] = {
    Bonus(0x10000000, 0x1000000000000000, 1, 43667, 43668), Bonus(0x8000000, 0x800000000000000, 1, 110, 111),
    Bonus(0x80000000, 0x8000000000000000, 1, 81097, 81098), Bonus(0x800000, 0x400000000000000, 2, 43667, 43668),
    Bonus(0x40000000, 0x4000000000000000, 1, 81097, 81098), Bonus(0x400000, 0x200000000000000, 3, 43667, 43668),
    Bonus(0x20000000, 0x2000000000000000, 1, 81097, 81098), Bonus(0x400000000, 0x100000000000000, 4, 79469, 79470),
    Bonus(0x800000000, 0x1000000000, 0, 82400, 82401),      Bonus(0x2000000000, 0x4000000000, 0, 82402, 82403),
};
static_assert(sizeof(s_bonuses) / sizeof(s_bonuses[0]) == 10);

struct Table {
    const ConstAccountContent* rows;
    unsigned count;
};
// Indexed by kind, so the order of the entries decides which table a kind lists.
const Table s_tables[CONST_ACCOUNT_CONTENT_KINDS] = {
    {s_unlocks, sizeof(s_unlocks) / sizeof(s_unlocks[0])},
    {s_campaigns, sizeof(s_campaigns) / sizeof(s_campaigns[0])},
    {s_campaignsAlt, sizeof(s_campaignsAlt) / sizeof(s_campaignsAlt[0])},
    {s_bonuses, sizeof(s_bonuses) / sizeof(s_bonuses[0])},
};

// The item types that have a text, in type order; a run of types with
// consecutive texts is one row.
struct ItemRun {
    uint16_t firstType, lastType;
    uint32_t firstText;
    bool showCount;
};
// Runs must not overlap, since the lookup goes through them all and a later match would overwrite
// an earlier one. Gaps are allowed: types 35 and 36 are in no run.
const ItemRun s_items[] = {
    {1, 1, 121, true},      {2, 2, 122, true},      {3, 5, 40826, false},   {6, 6, 40830, false},
    {7, 7, 40829, false},   {8, 8, 40831, false},   {9, 15, 44147, false},  {16, 16, 50974, false},
    {17, 18, 54243, false}, {19, 19, 57315, false}, {20, 20, 59045, false}, {21, 21, 61656, false},
    {22, 22, 61658, false}, {23, 23, 61657, false}, {24, 24, 70137, false}, {25, 25, 68154, false},
    {26, 26, 72193, false}, {27, 27, 78164, false}, {28, 28, 78154, false}, {29, 29, 78156, false},
    {30, 30, 78158, false}, {31, 31, 78160, false}, {32, 32, 78162, false}, {33, 33, 78166, false},
    {34, 34, 78227, false}, {37, 41, 81923, false}, {87, 87, 83468, false}, {88, 88, 78164, false},
    {89, 92, 87525, true},  {93, 93, 87529, false}, {94, 94, 87725, false}, {95, 95, 87958, false},
    {98, 99, 89046, false}, {101, 101, 89048, false}, {102, 102, 90036, false},
};

// An empty mask accepts any number, even a negative one. Otherwise the range check comes before
// the shift, which is undefined for negative counts or counts of 32 and up. Mask 0x68 accepts 3, 5
// and 6.
bool HasBit(uint32_t mask, int bit) {
    return !mask || (bit >= 0 && bit < 32 && (mask >> bit & 1));
}

// One shared bit is enough; a row requiring several bits would not need them all.
bool Meets(uint64_t required, uint64_t flags) {
    return !required || (required & flags);
}

}  // namespace

// Returns whether some callback returned true, not whether a row matched. An unknown kind gives
// false without a call.
bool ConstAccountContentEnum(unsigned kind, int territory, uint64_t flags1, uint64_t flags2, unsigned accountKind,
                             FConstAccountContent callback, void* user) {
    ASSERT(callback);
    if (kind >= CONST_ACCOUNT_CONTENT_KINDS)
        return false;
    bool any = false;
    const Table& table = s_tables[kind];
    for (unsigned r = 0; r < table.count; ++r) {
        const ConstAccountContent& row = table.rows[r];
        // The callback stands left of the || so that it still runs for later rows once any is
        // true.
        if (HasBit(row.territories, territory) && HasBit(row.accountKinds, (int)accountKind) &&
            Meets(row.requiredFlags1, flags1) && Meets(row.requiredFlags2, flags2))
            any = callback(row, user) || any;
    }
    return any;
}

// False means the type is out of range, and row is then left untouched.
bool ConstAccountItem(unsigned itemType, ConstAccountItemRow* row) {
    ASSERT(row);
    if (itemType < 1 || itemType > CONST_ACCOUNT_ITEMS)
        return false;
    *row = {itemType, 0, false};
    // A type in no run keeps text 0 and still returns true. Type 12 falls in the run 9 to 15 and
    // gets 44147 + 3 = 44150.
    for (const ItemRun& run : s_items)
        if (itemType >= run.firstType && itemType <= run.lastType)
            *row = {itemType, run.firstText + (itemType - run.firstType), run.showCount};
    return true;
}

// Features without a case of their own share text 100298, so there is no failure result.
unsigned ConstAccountGetFeatureText(unsigned feature) {
    switch (feature) {
    case 5: return 65690;
    case 36: return 65691;
    case 4: return 65692;
    case 2: return 65693;
    case 3: return 65694;
    default: return 100298;
    }
}
