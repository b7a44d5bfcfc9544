// The friends list's rules (groups by category and status, the actions a
// group offers, the alias order, a typed name made a name) and the person
// notifications' merging and timing.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/tests/logcapture.h"
#include "qm/ui/game/friends/friendsint.h"
#include "qm/ui/game/gmperson.h"

TEST(GmFriends, EntriesGoToTheirGroupAndGroupsOfferTheirActions) {
    const struct {
        unsigned category, status, group;
    } cases[] = {
        {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 0, 1}, {1, 4, 1},  // 4 counts as offline
        {2, 1, 2}, {3, 0, 3}, {4, 2, 4}, {0, 1, FRIENDS_GROUPS}, {5, 1, FRIENDS_GROUPS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FriendsGroupFor(c.category, c.status), c.group) << c.category << " " << c.status;
    // A friend going offline loses the whisper: online 0, 2, 3, 5; offline 2, 3, 5; ignored 1, 4, 5; local 0, 1, 3.
    EXPECT_EQ(FriendsGroupActions(0), 0x2du);
    EXPECT_EQ(FriendsGroupActions(1), 0x2cu);
    EXPECT_EQ(FriendsGroupActions(2), 0x32u);
    EXPECT_EQ(FriendsGroupActions(3), 0x0bu);
    EXPECT_EQ(FriendsGroupActions(4), 0x0bu);
    EXPECT_TRUE(FriendsGroupOf(0).flags & FRIENDS_GROUP_ADD_FRIEND);
    EXPECT_TRUE(FriendsGroupOf(2).flags & FRIENDS_GROUP_ADD_IGNORED);
}

TEST(GmFriends, AliasesSortWithoutLetterCase) {
    FriendEntry a = {}, b = {};
    wcscpy(a.alias, L"bran");
    wcscpy(b.alias, L"Aldo");
    EXPECT_TRUE(FriendsGoesAfter(a, b));
    EXPECT_FALSE(FriendsGoesAfter(b, a));
    wcscpy(b.alias, L"BRAN");
    EXPECT_FALSE(FriendsGoesAfter(a, b));
}

TEST(GmFriends, TypedNamesBecomeNames) {
    const struct {
        const wchar_t* typed;
        const wchar_t* name;
    } cases[] = {
        {L"  talia   moss ", L"Talia Moss"},
        {L"MIRA\tthorn", L"Mira Thorn"},
        {L"   ", L""},
        {L"abcdefghij klmnopqrstuvwxyz", L"Abcdefghij Klmnopqr"},  // cut to 19 characters
    };
    for (const auto& c : cases) {
        wchar_t name[FRIEND_NAME_CHARS];
        FriendsNormalizeName(c.typed, name);
        EXPECT_EQ(std::wstring(name), c.name) << c.typed;
    }
}

class Person : public testing::Test {
protected:
    void SetUp() override { PersonCreate(); }
    void TearDown() override { PersonDestroy(); }
};

// Two reports 1 s apart merge and fall due 2 s after the first; a friend and
// a guild report share one; the two directions are two; names differ only in case.
TEST_F(Person, ReportsAboutOneCharacterMergeForTwoSeconds) {
    CLogCapture log;
    PersonNotifyFriend(L"Mira", L"Mira Thorn");
    PersonUpdate(1.0f);
    PersonNotifyGuildMember(L"Mira T", L"MIRA THORN");
    PersonNotifyFriendAlt(L"Mira", L"Mira Thorn");
    ASSERT_EQ(PersonGetCount(), 2u);
    const PersonPending first = PersonGet(0);
    EXPECT_EQ(first.type, 0u);
    EXPECT_FLOAT_EQ(first.secondsUntilDispatch, 1.0f);  // the later report did not restart the time
    EXPECT_STREQ(first.friendName, L"Mira");
    EXPECT_STREQ(first.guildMemberName, L"Mira T");
    EXPECT_EQ(PersonGet(1).type, 1u);
    PersonUpdate(1.0f);
    ASSERT_EQ(PersonGetCount(), 1u);
    EXPECT_EQ(PersonGet(0).type, 1u);
    EXPECT_EQ(log.Count(L"Person: a notification of type 0 falls due (friend 1, guild member 1)"), 1u);
    PersonReset();
    EXPECT_EQ(PersonGetCount(), 0u);
}
