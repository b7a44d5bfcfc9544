// The faction page's rules: the description for the character's state (by
// the balance first, then the guild and its alliance's side, then the
// points), the points given only from 5000 on, and the typed name compared
// over all of a name's 20 characters.
#include <gtest/gtest.h>

#include "qm/char/cli/charcliguildsvc.h"
#include "qm/char/cli/charclistat.h"
#include "qm/ui/game/vendor/vnguild.h"

TEST(VnGuildFaction, TheDescriptionFollowsTheState) {
    const unsigned EVEN = CHAR_BALANCE_EVEN;
    struct Case {
        unsigned faction;
        VnFactionState state;
        unsigned row;
        bool adjust;
    };
    const Case cases[] = {
        {1, {true, 1, 1, 5000}, VN_FACTION_ELIGIBLE, true},
        {1, {true, 1, 1, 4999}, VN_FACTION_MIDDLE, false},
        {1, {true, EVEN, 1, 2500}, VN_FACTION_MIDDLE, false},
        {1, {true, EVEN, 1, 2499}, VN_FACTION_LOW, false},
        {0, {true, EVEN, 0, 0}, VN_FACTION_LOW, false},
        {0, {true, 0, 0, 9000}, VN_FACTION_ELIGIBLE, true},
        // The balance decides before the guild.
        {0, {false, 1, 0, 9000}, VN_FACTION_FAVOURS_OTHER, false},
        {1, {true, 0, 1, 9000}, VN_FACTION_FAVOURS_OTHER, false},
        {1, {false, 1, 1, 9000}, VN_FACTION_NO_GUILD, false},
        {1, {true, 1, 0, 9000}, VN_FACTION_ALLIANCE_OTHER, false},
        {0, {true, EVEN, 4, 9000}, VN_FACTION_ALLIANCE_OTHER, false},  // a side not yet known
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VnFactionDescriptionRow(c.faction, c.state), c.row) << c.faction << " " << c.state.points;
        EXPECT_EQ(VnFactionCanAdjust(c.faction, c.state), c.adjust) << c.faction << " " << c.state.points;
    }
}

TEST(VnGuildFaction, TheBalanceComparesTheTwoStatistics) {
    const struct {
        uint32_t a, b;
        unsigned balance;
    } cases[] = {{0, 0, CHAR_BALANCE_EVEN}, {10, 10, CHAR_BALANCE_EVEN}, {1, 2, 1}, {2, 1, 0}};
    for (const auto& c : cases) {
        CharCliStatSet(CHAR_STAT_FACTION_0, c.a);
        CharCliStatSet(CHAR_STAT_FACTION_1, c.b);
        EXPECT_EQ(CharCliStatGetBalance(), c.balance) << c.a << " " << c.b;
    }
    CharCliStatSet(CHAR_STAT_FACTION_0, 0);
    CharCliStatSet(CHAR_STAT_FACTION_1, 0);
}

// A name of the full 20 characters is confirmed whole: a copy that counted
// its terminator in the 20 would cut it to 19, which no typing could match.
TEST(VnGuildFaction, ANameOfTwentyCharactersIsConfirmed) {
    const wchar_t twenty[] = L"Aldwinna Thornquiste";
    static_assert(sizeof(twenty) / sizeof(wchar_t) == VN_PLAYER_NAME_CHARS + 1, "twenty characters");
    EXPECT_TRUE(VnNameConfirmed(twenty, twenty));
    EXPECT_FALSE(VnNameConfirmed(L"Aldwinna Thornquist", twenty));
    EXPECT_FALSE(VnNameConfirmed(L"Aldwinna Thornquistx", twenty));
    EXPECT_TRUE(VnNameConfirmed(L"Wren Ashdown", L"Wren Ashdown"));
    EXPECT_FALSE(VnNameConfirmed(L"wren ashdown", L"Wren Ashdown"));
    EXPECT_FALSE(VnNameConfirmed(L"", L""));  // no name yet confirms nothing
    EXPECT_FALSE(VnNameConfirmed(L"Wren", nullptr));
}
