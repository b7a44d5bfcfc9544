// What the guild client's files share: the context of the guild slot.
#pragma once

#include "base/rtl/array.h"
#include "qm/guild/cli/guildcli.h"

// Keeps the guild client's state in one GuildCliContext: functions that take server data store it
// there, and the getters read it back. Invitations sit in a fixed array with a flag for each slot,
// while the roster and the history are arrays that grow and shrink.
struct GuildCliGuildRecord {
    unsigned id;
    wchar_t tag[GUILD_TAG_CHARS];
    wchar_t name[GUILD_NAME_CHARS];
    uint32_t flags;
    unsigned status;
    unsigned allianceKind;
    uint32_t allianceDate;  // packed; 0 none
    uint8_t allianceKey[GUILD_KEY_BYTES];
    GuildCliCape cape;
    uint32_t numbers[3];
    uint32_t territory;
    uint32_t factionSide;
    uint32_t factionPoints;
};

struct GuildCliContext {
    TArray<GuildCliGuildRecord> guilds;
    unsigned playerGuild = 0;
    unsigned rank = 0;
    bool ready = false;
    wchar_t ownName[GUILD_MEMBER_NAME_CHARS] = {};
    uint8_t key[GUILD_KEY_BYTES] = {};
    TArray<GuildCliMember> members;
    wchar_t motd[GUILD_MOTD_CHARS] = {};
    wchar_t motdAuthor[GUILD_MEMBER_NAME_CHARS] = {};
    TArray<GuildCliHistoryEntry> history;
    GuildCliInvitation invitations[GUILD_INVITATIONS] = {};
    // A record in invitations counts only while its flag here is true; removal clears the flag and
    // leaves the old record in place.
    bool invitationUsed[GUILD_INVITATIONS] = {};
};
GuildCliContext* IGuildCliContext();
const GuildCliGuildRecord* IGuildCliFind(unsigned guildId);
void IGuildCliClearOwn(GuildCliContext* context);
void IGuildCliClearInvitations(GuildCliContext* context);
void IGuildCliBroadcastResult(uint32_t transaction, uint32_t code);
