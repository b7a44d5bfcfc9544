// The account content tables: which rows an account passes, as the content
// list shows them.
#include <gtest/gtest.h>

#include <vector>

#include "qm/const/constaccount.h"
#include "qm/const/constmission.h"

namespace {

struct Listed {
    std::vector<uint32_t> texts;  // the text each passing row would show
    uint64_t flags2;
};

bool Collect(const ConstAccountContent& row, void* user) {
    Listed* listed = (Listed*)user;
    const bool owned = row.ownedFlags & listed->flags2;
    listed->texts.push_back(owned ? row.ownedText : row.text);
    return !owned;
}

std::vector<uint32_t> List(unsigned kind, int territory, uint64_t flags1, uint64_t flags2, unsigned accountKind = 0,
                           bool* any = nullptr) {
    Listed listed = {{}, flags2};
    const bool result = ConstAccountContentEnum(kind, territory, flags1, flags2, accountKind, Collect, &listed);
    if (any)
        *any = result;
    return listed.texts;
}

using Texts = std::vector<uint32_t>;

}  // namespace

TEST(ConstAccountContent, CampaignsByTheirFlags) {
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_CAMPAIGNS, 0, 0, 0), Texts{});
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_CAMPAIGNS, 0, 0x1 | 0x4, 0), (Texts{91, 51763}));
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_CAMPAIGNS, 2, 0x2, 0x20000), (Texts{92, 57877}));
    // The play-time row passes the filter; the list leaves it out itself.
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_CAMPAIGNS, 0, 0x4000000000000000, 0), Texts{86});
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_CAMPAIGNS_ALT, 0, 0x38, 0), (Texts{56053, 56054, 56055}));
}

// The territory groups of the unlocks: each territory sees its own texts for
// the same bit; a territory outside every mask sees only the rows for all.
TEST(ConstAccountContent, UnlocksByTerritory) {
    struct Case {
        int territory;
        uint32_t text;
    };
    const Case cases[] = {{0, 31829}, {1, 118}, {2, 31829}, {3, 8813}, {4, 8812}, {5, 8813}, {6, 8813}};
    for (const Case& c : cases)
        EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_UNLOCKS, c.territory, 0, 0x80), Texts{c.text}) << c.territory;
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_UNLOCKS, -1, 0, 0x80), Texts{});
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_UNLOCKS, 40, 0, 0x80 | 0x40), Texts{112});
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_UNLOCKS, 1, 0, 0x10000 | 0x200000 | 0x200000000),
              (Texts{21704, 21802, 71965, 71966, 71967, 72576}));
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_UNLOCKS, 4, 0, ~0ull).size(), 7u + 7u + 10u);
}

// Bonuses show their owned text when flag word 2 has the owned bit; the
// answer says whether anything listed is not owned yet.
TEST(ConstAccountContent, BonusesOwnedOrNot) {
    bool any = false;
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_BONUSES, 0, 0, 0x10000000 | 0x1000000000000000, 0, &any), Texts{43668});
    EXPECT_FALSE(any);
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_BONUSES, 0, 0, 0x10000000 | 0x800000000, 0, &any), (Texts{43667, 82400}));
    EXPECT_TRUE(any);
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_BONUSES, 0, 0, 0x2000000000 | 0x4000000000, 0, &any), Texts{82403});
    EXPECT_FALSE(any);
}

TEST(ConstAccountContent, KindsOutsideTheTablesListNothing) {
    bool any = true;
    EXPECT_EQ(List(CONST_ACCOUNT_CONTENT_KINDS, 0, ~0ull, ~0ull, 0, &any), Texts{});
    EXPECT_FALSE(any);
}

TEST(ConstAccountContent, ItemTexts) {
    struct Case {
        unsigned type;
        uint32_t text;
        bool showCount;
    };
    const Case cases[] = {
        {1, 121, true},    {2, 122, true},    {3, 40826, false}, {6, 40830, false},  {7, 40829, false},
        {12, 44150, false}, {15, 44153, false}, {18, 54244, false}, {22, 61658, false}, {23, 61657, false},
        {35, 0, false},    {41, 81927, false}, {88, 78164, false}, {89, 87525, true},  {92, 87528, true},
        {96, 0, false},    {99, 89047, false}, {100, 0, false},   {102, 90036, false}, {134, 0, false},
    };
    for (const Case& c : cases) {
        ConstAccountItemRow row;
        ASSERT_TRUE(ConstAccountItem(c.type, &row)) << c.type;
        EXPECT_EQ(row.itemType, c.type);
        EXPECT_EQ(row.text, c.text) << c.type;
        EXPECT_EQ(row.showCount, c.showCount) << c.type;
    }
    ConstAccountItemRow row;
    EXPECT_FALSE(ConstAccountItem(0, &row));
    EXPECT_FALSE(ConstAccountItem(CONST_ACCOUNT_ITEMS + 1, &row));
}
