// The guilds by id, in the guild slot of each context.
#include "qm/guild/cli/guildcli.h"
#include "qm/guild/cli/guildcliint.h"

#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"

namespace {

// Keeps an array of guild records and the player's guild id per context, and answers questions
// about a guild by searching that array. GuildCliSetGuild adds or rewrites records, and the
// alliance functions then change the entry inside a record and broadcast it. Most getters go
// through IGuildCliFind, where id 0 stands for the player's guild, and fall back to a neutral
// value when nothing is found. The alliance has no list of its own: it is the set of records whose
// allianceKind is not GUILD_ALLIANCE_NONE, so a guild must be stored before it can get an alliance
// entry.
const unsigned GUILD_IDS = 0x10000;  // guild ids travel in 16 bits

void* Create() {
    return new GuildCliContext;
}

void Destroy(void* value) {
    delete (GuildCliContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_GUILD, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_GUILD, Destroy);

}  // namespace

GuildCliContext* IGuildCliContext() {
    return (GuildCliContext*)PropGetOrCreate(PROP_SLOT_GUILD, Create);
}

// Id 0 is swapped for the player's guild, and stays 0 when there is none, which gives null. Null
// also comes back when the player's guild id is set but its record has not been stored. Callers
// that must not act on the player's guild by accident test for 0 first.
const GuildCliGuildRecord* IGuildCliFind(unsigned guildId) {
    GuildCliContext* context = IGuildCliContext();
    if (!guildId)
        guildId = context->playerGuild;
    if (!guildId)
        return nullptr;
    for (const GuildCliGuildRecord& guild : context->guilds)
        if (guild.id == guildId)
            return &guild;
    return nullptr;
}

// A known id is rewritten in place and a new one is appended, so an id occurs once in the array.
// Nothing is kept from the old record but the alliance date and key; calling without a standing
// therefore wipes an earlier name, numbers and faction.
bool GuildCliSetGuild(unsigned guildId, const GuildCliGuild& guild, const GuildCliStanding* standing) {
    if (!guildId || guildId >= GUILD_IDS || guild.allianceKind > GUILD_ALLIANCE_LEADER) {
        LogPrintf(LOG_ERROR, "GuildCli: refused guild %u", guildId);
        return false;
    }
    TArray<GuildCliGuildRecord>& guilds = IGuildCliContext()->guilds;
    GuildCliGuildRecord* slot = nullptr;
    for (GuildCliGuildRecord& g : guilds)
        if (g.id == guildId)
            slot = &g;
    const bool fresh = !slot;
    if (fresh)
        slot = guilds.Add();
    const GuildCliStanding none = {nullptr, {}, GUILD_TERRITORY_UNKNOWN, GUILD_FACTION_NONE, 0};
    const GuildCliStanding& s = standing ? *standing : none;
    // The alliance entry's date and key outlive a new guild record while the guild stays in the alliance.
    const bool keep = guild.allianceKind && !fresh;
    // Date and key are read out before the assignment below overwrites the whole record. A member
    // resent as a member keeps both; resent with kind 0 it gets date 0 and a zero key.
    const uint32_t date = keep ? slot->allianceDate : 0;
    uint8_t key[GUILD_KEY_BYTES] = {};
    if (keep)
        memcpy(key, slot->allianceKey, sizeof(key));
    *slot = {guildId,    {}, {}, guild.flags, guild.status, guild.allianceKind, date, {}, guild.cape,
             {s.numbers[0], s.numbers[1], s.numbers[2]}, s.territory, s.factionSide, s.factionPoints};
    memcpy(slot->allianceKey, key, sizeof(key));
    // The assignment left the tag empty, so a null tag means none. The size counts the terminator:
    // a tag of five letters keeps four.
    if (guild.tag)
        StrCopy(slot->tag, guild.tag, GUILD_TAG_CHARS);
    if (s.name)
        StrCopy(slot->name, s.name, GUILD_NAME_CHARS);
    return true;
}

// Accepts 0, meaning unguilded, and does not ask whether the guild has a record yet.
bool GuildCliSetPlayerGuildId(unsigned guildId) {
    GuildCliContext* context = IGuildCliContext();
    if (guildId >= GUILD_IDS) {
        LogPrintf(LOG_ERROR, "GuildCli: refused player guild %u", guildId);
        context->playerGuild = 0;  // no guild the server named stays the player's
        return false;
    }
    context->playerGuild = guildId;
    return true;
}

// The guild array and the player's id are already empty when the two helpers clear the own-guild
// data and the invitations.
void GuildCliClear() {
    GuildCliContext* context = IGuildCliContext();
    context->guilds.Clear();
    context->playerGuild = 0;
    IGuildCliClearOwn(context);
    IGuildCliClearInvitations(context);
}

unsigned GuildCliGetPlayerGuildId() {
    return IGuildCliContext()->playerGuild;
}

// A stored guild with an empty tag answers null, just like an unknown guild; GuildCliGetName does
// the same for names.
const wchar_t* GuildCliGetTag(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild && guild->tag[0] ? guild->tag : nullptr;
}

bool GuildCliIsFlag0(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild && (guild->flags & 0x1);
}

unsigned GuildCliGetAllianceEntryKind(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild ? guild->allianceKind : GUILD_ALLIANCE_NONE;
}

// With a status of 19 the answer is null even though a cape is stored; from 20 on it is a pointer
// into the record.
const GuildCliCape* GuildCliGetCape(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild && guild->status >= GUILD_STATUS_CAPE ? &guild->cape : nullptr;
}

const wchar_t* GuildCliGetName(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild && guild->name[0] ? guild->name : nullptr;
}

unsigned GuildCliGetStatus(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild ? guild->status : 0;
}

unsigned GuildCliGetStatusNumberA(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild ? guild->numbers[0] : 0;
}

unsigned GuildCliGetStatusNumberB(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild ? guild->numbers[1] : 0;
}

unsigned GuildCliGetStatusNumberC(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild ? guild->numbers[2] : 0;
}

unsigned GuildCliGetTerritory(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild ? guild->territory : GUILD_TERRITORY_UNKNOWN;
}

// Tests the third bit: flags of 5 answer true both here and in GuildCliIsFlag0, flags of 1 only
// there.
bool GuildCliIsFlag2(unsigned guildId) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    return guild && (guild->flags & 0x4);
}

void GuildCliGetFaction(unsigned guildId, unsigned* side, unsigned* points) {
    const GuildCliGuildRecord* guild = IGuildCliFind(guildId);
    *side = guild ? guild->factionSide : GUILD_FACTION_NONE;
    *points = guild ? guild->factionPoints : 0;
}

// With no leader stored, id 0 makes this the player's own guild, or no side and 0 points when
// unguilded.
void GuildCliGetAllianceFaction(unsigned* side, unsigned* points) {
    const GuildCliContext* context = IGuildCliContext();
    const GuildCliGuildRecord* leader = nullptr;
    for (const GuildCliGuildRecord& guild : context->guilds)
        if (guild.allianceKind == GUILD_ALLIANCE_LEADER)
            leader = &guild;
    if (!leader)
        return GuildCliGetFaction(0, side, points);
    *side = leader->factionSide;
    *points = 0;
    // The leader counts itself here, while invited guilds do not. With a leader of side 1 and 500
    // points, a member of side 1 with 300, a member of side 0 with 200 and an invited guild of
    // side 1 with 100, the sum is 800.
    for (const GuildCliGuildRecord& guild : context->guilds)
        if (guild.allianceKind >= GUILD_ALLIANCE_MEMBER && guild.factionSide == leader->factionSide)
            *points += guild.factionPoints;
}

// The cursor is an array position, left just past the guild returned. For kinds 0, 2, 0, 3 the
// calls return the second guild (cursor 2), the fourth (cursor 4), then 0. Invited guilds are
// included, and 0 can mark the end because no guild is stored under it.
unsigned GuildCliEnumAlliance(unsigned* cursor) {
    const TArray<GuildCliGuildRecord>& guilds = IGuildCliContext()->guilds;
    while (*cursor < guilds.Count()) {
        const GuildCliGuildRecord& guild = guilds[(*cursor)++];
        if (guild.allianceKind != GUILD_ALLIANCE_NONE)
            return guild.id;
    }
    return 0;
}

unsigned GuildCliGetAllianceLeaderId() {
    for (const GuildCliGuildRecord& guild : IGuildCliContext()->guilds)
        if (guild.allianceKind == GUILD_ALLIANCE_LEADER)
            return guild.id;
    return 0;
}

bool GuildCliStoreAllianceEntry(const GuildCliAllianceEntry& entry) {
    // Id 0 is ruled out here, as the lookup would turn it into the player's guild. The cast drops
    // const from a record this client itself owns and changes.
    GuildCliGuildRecord* guild = entry.guildId ? (GuildCliGuildRecord*)IGuildCliFind(entry.guildId) : nullptr;
    if (!guild || entry.kind < GUILD_ALLIANCE_INVITED || entry.kind > GUILD_ALLIANCE_LEADER) {
        LogPrintf(LOG_ERROR, "GuildCli: alliance entry of guild %u (kind %u) refused", entry.guildId, entry.kind);
        return false;
    }
    // One guild leads: a new leader's entry makes the old one a member.
    if (entry.kind == GUILD_ALLIANCE_LEADER)
        for (GuildCliGuildRecord& other : IGuildCliContext()->guilds)
            if (other.allianceKind == GUILD_ALLIANCE_LEADER && other.id != guild->id)
                other.allianceKind = GUILD_ALLIANCE_MEMBER;
    guild->allianceKind = entry.kind;
    guild->allianceDate = entry.date;
    memcpy(guild->allianceKey, entry.key, GUILD_KEY_BYTES);
    // Listeners get a local copy in the public layout, filled after the record is updated. The
    // lookup cannot fail, since the kind was just set to one of the three.
    GuildCliAllianceEntry stored;
    GuildCliFindAllianceEntry(guild->id, &stored);
    FrameBroadcast(UI_MSG_GUILD_ALLIANCE_ENTRY, &stored, sizeof(stored));
    return true;
}

// Takes the guild out of the alliance but keeps its record. A guild without an entry returns
// early, so a repeated removal broadcasts nothing.
void GuildCliRemoveAllianceEntry(unsigned guildId) {
    GuildCliGuildRecord* guild = guildId ? (GuildCliGuildRecord*)IGuildCliFind(guildId) : nullptr;
    if (!guild || guild->allianceKind == GUILD_ALLIANCE_NONE)
        return;
    guild->allianceKind = GUILD_ALLIANCE_NONE;
    guild->allianceDate = 0;
    memset(guild->allianceKey, 0, GUILD_KEY_BYTES);
    uint32_t removed[] = {guild->id};
    FrameBroadcast(UI_MSG_GUILD_ALLIANCE_REMOVE, removed, sizeof(removed));
}

// On false, *entry is not written, so callers must check the result before reading it.
bool GuildCliFindAllianceEntry(unsigned guildId, GuildCliAllianceEntry* entry) {
    const GuildCliGuildRecord* guild = guildId ? IGuildCliFind(guildId) : nullptr;
    if (!guild || guild->allianceKind == GUILD_ALLIANCE_NONE)
        return false;
    entry->guildId = guild->id;
    entry->date = guild->allianceDate;
    entry->kind = guild->allianceKind;
    memcpy(entry->key, guild->allianceKey, GUILD_KEY_BYTES);
    return true;
}
