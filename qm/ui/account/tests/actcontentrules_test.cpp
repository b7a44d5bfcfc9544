// The account content list: the lines of the major and minor lists from an
// account's flag words, kind and item counts, and the play-time answer's.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "qm/ui/account/actaccount.h"

// Found by the standard library's comparisons, so outside the anonymous namespace.
bool operator==(const ActContentLine& a, const ActContentLine& b) {
    return a.text == b.text && a.kind == b.kind && a.param == b.param && a.count == b.count;
}

namespace {

using Items = std::map<unsigned, unsigned>;

unsigned CountOf(unsigned type, void* user) {
    const Items& items = *(const Items*)user;
    const auto it = items.find(type);
    return it == items.end() ? 0 : it->second;
}

struct Account {
    int territory = 0;
    uint64_t flags1 = 0, flags2 = 0;
    unsigned kind = 0;
    Items items;
    ActContentAccount View() { return {territory, flags1, flags2, kind, CountOf, &items}; }
};

using Lines = std::vector<ActContentLine>;

ActContentLine Chapter(uint32_t text, uint32_t chapter) {
    return {text, ACT_CONTENT_CHAPTER, chapter, 0};
}
ActContentLine Text(uint32_t text) {
    return {text, ACT_CONTENT_TEXT, 0, 0};
}

ActContentLists Build(Account& account) {
    ActContentLists lists;
    ActContentBuild(account.View(), &lists);
    return lists;
}

}  // namespace

TEST(ActContent, NothingOwnedShowsTheFallbacks) {
    Account plain;
    ActContentLists lists = Build(plain);
    EXPECT_EQ(lists.major, Lines{Text(123)});
    EXPECT_EQ(lists.minor, Lines{Text(124)});
    // China billing, then the items that name the fallback, in that order.
    const struct {
        unsigned kind;
        Items items;
        uint32_t fallback;
    } cases[] = {
        {10, {}, 59770}, {12, {{68, 1}}, 59770}, {3, {{68, 2}, {70, 1}}, 82857}, {3, {{70, 1}}, 91381},
    };
    for (const auto& c : cases) {
        Account a;
        a.kind = c.kind;
        a.items = c.items;
        EXPECT_EQ(Build(a).major, Lines{Text(c.fallback)}) << c.kind;
    }
    EXPECT_TRUE(ActContentChinaBilling(10));
    EXPECT_TRUE(ActContentChinaBilling(12));
    EXPECT_FALSE(ActContentChinaBilling(11));
}

TEST(ActContent, CampaignsBonusesAndUnlocks) {
    Account a;
    a.flags1 = 0x1 | 0x4;
    a.flags2 = 0x20000 | 0x40 | 0x10000000 | 0x1000000000000000ull | 0x800000;
    ActContentLists lists = Build(a);
    EXPECT_EQ(lists.major, (Lines{Chapter(91, 1), Chapter(51763, 3), Chapter(57877, 4)}));
    // The unlocks first, then the bonuses (row 0 owned, row 3 not).
    EXPECT_EQ(lists.minor, (Lines{Chapter(112, 0), Chapter(43668, 1), Chapter(43667, 2)}));

    // A bonus not owned and no campaign: the major list says there is more.
    Account b;
    b.flags2 = 0x10000000;
    lists = Build(b);
    EXPECT_EQ(lists.major, Lines{Text(125)});
    EXPECT_EQ(lists.minor, Lines{Chapter(43667, 1)});
    // Owned, it does not.
    b.flags2 |= 0x1000000000000000ull;
    EXPECT_EQ(Build(b).major, Lines{Text(123)});
}

TEST(ActContent, CountedItems) {
    Account a;
    a.items = {{1, 5}, {2, 0}, {3, 1}, {35, 4}, {68, 1}, {89, 2}, {134, 9}, {135, 7}};
    ActContentLists lists = Build(a);
    // Type 1 with its count; 2 with none; 3 without a count; 35, 68 and 134 have no text; 135 is no type.
    EXPECT_EQ(lists.minor, (Lines{{120, ACT_CONTENT_COUNT, 121, 5}, Text(40826), {120, ACT_CONTENT_COUNT, 87525, 2}}));
    EXPECT_EQ(lists.major, Lines{Text(82857)});
}

TEST(ActContent, PlayTime) {
    Account a;
    a.flags1 = ACT_CONTENT_PLAY_TIME_FLAG;
    ActContentLists lists = Build(a);
    // The play-time row is never listed, and the fallback waits for the answer.
    EXPECT_EQ(lists.major, Lines{});

    const uint32_t answer[19] = {0, 90, 2, 10, 1, 20, 3};
    ASSERT_TRUE(ActContentAddPlayTime(a.View(), answer, sizeof(answer), &lists));
    EXPECT_EQ(lists.major, (Lines{{87, ACT_CONTENT_TIME, 5400, 0},
                                  {89, ACT_CONTENT_COUNT_SPAN, 36000, 1},
                                  {88, ACT_CONTENT_COUNT_SPAN, 72000, 3}}));

    // No time and no pairs: the fallback after all.
    lists = Build(a);
    const uint32_t none[19] = {};
    ASSERT_TRUE(ActContentAddPlayTime(a.View(), none, sizeof(none), &lists));
    EXPECT_EQ(lists.major, Lines{Text(123)});

    // A failure adds nothing.
    lists = Build(a);
    const uint32_t failed[19] = {5, 90, 2, 10, 1, 20, 3};
    EXPECT_FALSE(ActContentAddPlayTime(a.View(), failed, sizeof(failed), &lists));
    EXPECT_EQ(lists.major, Lines{});
}

// The server's pair count is held to the record's eight pairs and to the
// pairs the answer holds; a record too short for its head is refused.
TEST(ActContent, PlayTimePairCountHeld) {
    Account a;
    a.flags1 = ACT_CONTENT_PLAY_TIME_FLAG;
    uint32_t answer[19] = {0, 0, 1000};
    for (unsigned i = 0; i < 8; ++i) {
        answer[3 + 2 * i] = i + 1;
        answer[4 + 2 * i] = 2;
    }
    ActContentLists lists;
    ASSERT_TRUE(ActContentAddPlayTime(a.View(), answer, sizeof(answer), &lists));
    ASSERT_EQ(lists.major.size(), 8u);
    EXPECT_EQ(lists.major[7].param, 8u * 3600);
    lists = {};
    ASSERT_TRUE(ActContentAddPlayTime(a.View(), answer, 12 + 3 * 8 + 4, &lists));
    EXPECT_EQ(lists.major.size(), 3u);
    lists = {};
    EXPECT_FALSE(ActContentAddPlayTime(a.View(), answer, 11, &lists));
    EXPECT_FALSE(ActContentAddPlayTime(a.View(), nullptr, 0, &lists));
    EXPECT_TRUE(lists.major.empty());
    // Hours beyond the seconds' range are held to it.
    const uint32_t huge[5] = {0, 0xFFFFFFFF, 1, 0xFFFFFFFF, 1};
    ASSERT_TRUE(ActContentAddPlayTime(a.View(), huge, sizeof(huge), &lists));
    EXPECT_EQ(lists.major[0].param, 0xFFFFFFFFu);
    EXPECT_EQ(lists.major[1].param, 0xFFFFFFFFu);
}
