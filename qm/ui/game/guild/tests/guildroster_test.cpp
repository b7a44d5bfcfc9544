// The guild window's tables: which text a transaction's result shows, the
// roster's category order and headers, and the order of members inside a
// category (online first, then by the coarse offline unit and count, then
// by name).
#include <gtest/gtest.h>

#include <cwchar>

#include "qm/ui/game/guild/guildint.h"

TEST(GuildTransaction, TheResultsTexts) {
    const struct {
        uint32_t type, code;
        unsigned text;
        bool fallback;
    } cases[] = {
        {TRANSACTION_PROMOTE_LEADER, 25, 619, false},
        {TRANSACTION_PROMOTE_LEADER, 29, 621, false},
        {TRANSACTION_PROMOTE_LEADER, 11, 71292, false},  // code 11 of any type
        {TRANSACTION_PROMOTE_LEADER, 30, 617, true},     // a code missing from the row
        {TRANSACTION_DISBAND, 10, 1852, false},
        {TRANSACTION_DISBAND, 19, 643, false},
        {TRANSACTION_DISBAND, 11, 71292, false},
        {TRANSACTION_DISBAND, 30, 641, false},  // every other code of the type, not the fallback
        {TRANSACTION_INVITE_GUILD, 22, 31698, false},
        {TRANSACTION_INVITE_GUEST, 26, 633, false},
        {TRANSACTION_INVITE_MEMBER, 26, 633, false},
        {TRANSACTION_KICK_GUEST, 26, 635, false},
        {TRANSACTION_CANCEL_INVITE, 17, 27928, false},
        {TRANSACTION_CANCEL_INVITE, 3, 617, true},
    };
    for (const auto& c : cases) {
        bool fallback = !c.fallback;
        EXPECT_EQ(GuildTransactionFailureText(c.type, c.code, &fallback), c.text) << c.type << " " << c.code;
        EXPECT_EQ(fallback, c.fallback) << c.type << " " << c.code;
    }
    EXPECT_EQ(GuildTransactionSuccessText(TRANSACTION_KICK_MEMBER), 1849u);
    EXPECT_EQ(GuildTransactionSuccessText(TRANSACTION_INVITE_GUEST), 1840u);
    EXPECT_EQ(GuildTransactionSuccessText(TRANSACTION_INVITE_MEMBER), 1841u);
    EXPECT_EQ(GuildTransactionNameText(TRANSACTION_CANCEL_INVITE), 27533u);
}

TEST(GuildRoster, CategoriesRunFromLeaderToGuests) {
    const unsigned order[][2] = {{5, 0}, {4, 1}, {3, 2}, {1, 3}, {2, 4}, {0, 5}, {9, 5}};
    for (const auto& o : order)
        EXPECT_EQ(GuildCategoryOrder(o[0]), o[1]) << o[0];
    EXPECT_EQ(GuildCategoryHeaderText(1), 35881u);
    EXPECT_EQ(GuildCategoryHeaderText(7), 100298u);
}

namespace {

GuildCliMember Member(const wchar_t* name, uint32_t status, uint32_t minutes) {
    GuildCliMember m = {};
    wcscpy(m.displayName, name);
    m.status = status;
    m.minutesOffline = minutes;
    return m;
}

}  // namespace

TEST(GuildRoster, MembersOrder) {
    const GuildCliMember online = Member(L"Zed", 1, 0), online2 = Member(L"Abe", 2, 0);
    const GuildCliMember hours3 = Member(L"Cal", 0, 180), day1 = Member(L"Ann", 0, 1440),
                         hours5 = Member(L"Bea", 0, 300), hours5b = Member(L"Ada", 0, 300),
                         unknown = Member(L"Aaa", 0, 0), unknown2 = Member(L"Bbb", 0, 0);
    const struct {
        const GuildCliMember *a, *b;
        bool after;
    } cases[] = {
        {&online, &hours3, false},   // online before offline
        {&hours3, &online, true},
        {&online, &online2, true},   // both online: by name
        {&day1, &hours3, true},      // the coarser unit after: 3 hours before 1 day
        {&hours5, &hours3, true},    // the same unit: the larger count after
        {&hours5, &hours5b, true},   // the same count: by name
        {&unknown, &hours3, true},   // without a time after those with one
        {&hours3, &unknown, false},
        {&unknown2, &unknown, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuildMemberGoesAfter(*c.a, *c.b, 0), c.after)
            << std::wstring(c.a->displayName).size() << " " << c.a->minutesOffline << " " << c.b->minutesOffline;
}

// The alliance page's buttons by the selection and the player's standing.
TEST(GuildAlliance, TheButtonsFollowTheSelection) {
    enum : unsigned { R = 1u << GUILD_ALLIANCE_BUTTON_REMOVE, L = 1u << GUILD_ALLIANCE_BUTTON_LEAVE,
                      H = 1u << GUILD_ALLIANCE_BUTTON_LEAVE_HALL, W = 1u << GUILD_ALLIANCE_BUTTON_WITHDRAW,
                      T = 1u << GUILD_ALLIANCE_BUTTON_TRAVEL };
    const struct {
        const char* what;
        GuildAllianceState state;
        unsigned shown, enabled;
    } cases[] = {
        // own, leads, rank leader, free, hall button, kind, status
        {"a member guild, the player not leading the alliance", {false, false, true, true, false, 2, 45}, T, T},
        {"a member guild, for the alliance's leader", {false, true, true, true, false, 2, 45}, R | T, R | T},
        {"an invited guild", {false, true, true, true, false, 1, 45}, W | T, W},
        {"a guild without a hall", {false, true, true, true, false, 2, 39}, R | T, R},
        {"the own guild leading the alliance", {true, true, true, true, false, 3, 45}, L | H | T, H | T},
        {"the own guild, a member", {true, false, true, true, false, 2, 45}, L | H | T, L | H | T},
        {"the own guild, an officer", {true, false, false, true, false, 2, 45}, H | T, H | T},
        {"the own guild in its hall", {true, false, true, true, true, 2, 45}, L | H, L | H},
        {"a transaction pending", {false, true, true, false, false, 2, 45}, R | T, 0},
    };
    for (const auto& c : cases) {
        GuildAllianceButton buttons[GUILD_ALLIANCE_BUTTONS];
        GuildAllianceButtons(c.state, buttons);
        unsigned shown = 0, enabled = 0;
        for (unsigned b = 0; b < GUILD_ALLIANCE_BUTTONS; ++b) {
            shown |= buttons[b].shown ? 1u << b : 0;
            enabled |= buttons[b].enabled ? 1u << b : 0;
        }
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(enabled, c.enabled) << c.what;
    }
}

TEST(GuildAlliance, CategoriesAndGuildsOrder) {
    EXPECT_EQ(GuildAllianceHeaderText(GUILD_ALLIANCE_LEADER), 504u);
    EXPECT_EQ(GuildAllianceHeaderText(GUILD_ALLIANCE_INVITED), 506u);
    EXPECT_EQ(GuildAllianceHeaderText(7), 100298u);
    EXPECT_TRUE(GuildAllianceGoesAfter(L"Quiet Oaks", L"Harbour Watch"));
    EXPECT_FALSE(GuildAllianceGoesAfter(L"Harbour Watch", L"Quiet Oaks"));
    EXPECT_FALSE(GuildAllianceGoesAfter(nullptr, L"Harbour Watch"));  // a guild without a name never goes after
    EXPECT_TRUE(GuildAllianceGoesAfter(L"Harbour Watch", nullptr));
}
