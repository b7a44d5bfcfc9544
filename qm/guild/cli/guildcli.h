// The guild client, so far what the server says of the guilds whose members
// are on the map: each guild's tag, flags, alliance entry and cape, and the
// player's own guild, kept by guild id in the guild slot of each context.
// How guilds arrive is provisional (no message of the guild channel is
// settled): the channel's store (GuildCliSetGuild ...) is the way in for the
// stand-ins and tests until it is. Game thread only.
#pragma once

#include <cstdint>

const unsigned GUILD_TAG_CHARS = 5;  // a tag with its terminator
const unsigned GUILD_CAPE_WORDS = 7;
const unsigned GUILD_STATUS_CAPE = 20;  // a guild shows its cape from this status on

// The guild's cape (tabard): emblem and colours, 28 bytes.
struct GuildCliCape {
    uint32_t words[GUILD_CAPE_WORDS];
};
// Its words: three packed guild colours (colour id << 4 | brightness), the
// pattern and its variant, the emblem, and a word carried over.
enum : unsigned {
    GUILD_CAPE_BACKGROUND_COLOR,
    GUILD_CAPE_PATTERN_COLOR,
    GUILD_CAPE_EMBLEM_COLOR,
    GUILD_CAPE_PATTERN,
    GUILD_CAPE_VARIANT,
    GUILD_CAPE_EMBLEM,
    GUILD_CAPE_CARRIED,
};

// Kinds of a guild's entry in the player's alliance.
enum : unsigned {
    GUILD_ALLIANCE_NONE = 0,
    GUILD_ALLIANCE_INVITED = 1,
    GUILD_ALLIANCE_MEMBER = 2,
    GUILD_ALLIANCE_LEADER = 3,
};

// What the channel says of one guild.
struct GuildCliGuild {
    const wchar_t* tag;  // null or empty: none; a longer tag is cut
    uint32_t flags;      // bit 0, bit 2
    unsigned status;
    unsigned allianceKind;  // GUILD_ALLIANCE_*
    GuildCliCape cape;
};

// Guild 0 is the player's own guild (the guild GuildCliGetPlayerGuildId names).
bool GuildCliSetGuild(unsigned guildId, const GuildCliGuild& guild);
// An id past the 16 bits guild ids travel in is refused with a log line and
// leaves the player unguilded (0).
bool GuildCliSetPlayerGuildId(unsigned guildId);
void GuildCliClear();

// The player's guild; 0 when unguilded.
unsigned GuildCliGetPlayerGuildId();
// The tag of a guild; null when the client knows none.
const wchar_t* GuildCliGetTag(unsigned guildId);
bool GuildCliIsFlag0(unsigned guildId);
unsigned GuildCliGetAllianceEntryKind(unsigned guildId);
// The cape record while the guild's status is at least GUILD_STATUS_CAPE, else
// null. It belongs to the guild client: callers copy what they keep.
const GuildCliCape* GuildCliGetCape(unsigned guildId);
