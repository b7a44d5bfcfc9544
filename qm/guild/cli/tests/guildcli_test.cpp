// The guilds' tags, flags, alliance entries and capes by guild id, guild 0
// naming the player's own.
#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "base/rtl/tests/logcapture.h"
#include "qm/guild/cli/guildcli.h"

TEST(GuildCli, GuildsById) {
    EXPECT_EQ(GuildCliGetTag(5), nullptr);
    EXPECT_EQ(GuildCliGetCape(0), nullptr);  // unguilded
    const GuildCliCape cape = {{1, 2, 3, 4, 5, 6, 7}};
    ASSERT_TRUE(GuildCliSetGuild(5, {L"LONGTAG", 0x1, GUILD_STATUS_CAPE - 1, GUILD_ALLIANCE_LEADER, cape}));
    ASSERT_TRUE(GuildCliSetGuild(6, {nullptr, 0x4, GUILD_STATUS_CAPE, GUILD_ALLIANCE_NONE, cape}));
    EXPECT_STREQ(GuildCliGetTag(5), L"LONG");  // cut to its four characters
    EXPECT_EQ(GuildCliGetTag(6), nullptr);
    EXPECT_TRUE(GuildCliIsFlag0(5));
    EXPECT_FALSE(GuildCliIsFlag0(6));
    EXPECT_EQ(GuildCliGetAllianceEntryKind(5), (unsigned)GUILD_ALLIANCE_LEADER);
    EXPECT_EQ(GuildCliGetCape(5), nullptr);  // its status is below the cape's
    ASSERT_TRUE(GuildCliGetCape(6));
    EXPECT_EQ(GuildCliGetCape(6)->words[6], 7u);
    GuildCliSetPlayerGuildId(6);
    EXPECT_EQ(GuildCliGetPlayerGuildId(), 6u);
    EXPECT_EQ(GuildCliGetCape(0), GuildCliGetCape(6));

    // Each context keeps its own.
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    EXPECT_EQ(GuildCliGetTag(5), nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(context);

    EXPECT_FALSE(GuildCliSetGuild(0, {}));
    EXPECT_FALSE(GuildCliSetGuild(0x10000, {}));
    EXPECT_FALSE(GuildCliSetGuild(7, {nullptr, 0, 0, 4, {}}));
    GuildCliClear();
    EXPECT_EQ(GuildCliGetTag(5), nullptr);
    EXPECT_EQ(GuildCliGetPlayerGuildId(), 0u);
}

// The player's guild id at the edge of its 16 bits: the last id is kept; ids
// past it are refused with a log line and leave the player unguilded.
TEST(GuildCli, PlayerGuildIdsPastSixteenBitsAreRefused) {
    CLogCapture log;
    const struct {
        unsigned id;
        bool kept;
        const wchar_t* line;
    } cases[] = {
        {0xFFFF, true, nullptr},
        {0x10000, false, L"refused player guild 65536"},
        {0xFFFFFFFF, false, L"refused player guild 4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(GuildCliSetPlayerGuildId(6));
        EXPECT_EQ(GuildCliSetPlayerGuildId(c.id), c.kept);
        EXPECT_EQ(GuildCliGetPlayerGuildId(), c.kept ? c.id : 0u);
        if (c.line) {
            EXPECT_EQ(log.Count(c.line), 1u);
        }
    }
    EXPECT_EQ(log.Count(L"refused player guild"), 2u);
    GuildCliClear();
}
