// The guilds by id, in the guild slot of each context.
#include "qm/guild/cli/guildcli.h"

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"

namespace {

const unsigned GUILD_IDS = 0x10000;  // guild ids travel in 16 bits

struct Guild {
    unsigned id;
    wchar_t tag[GUILD_TAG_CHARS];
    uint32_t flags;
    unsigned status;
    unsigned allianceKind;
    GuildCliCape cape;
};

struct GuildCliContext {
    TArray<Guild> guilds;
    unsigned playerGuild = 0;
};

void* Create() {
    return new GuildCliContext;
}

void Destroy(void* value) {
    delete (GuildCliContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_GUILD, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_GUILD, Destroy);

GuildCliContext* Context() {
    return (GuildCliContext*)PropGetOrCreate(PROP_SLOT_GUILD, Create);
}

const Guild* Find(unsigned guildId) {
    GuildCliContext* context = Context();
    if (!guildId)
        guildId = context->playerGuild;
    if (!guildId)
        return nullptr;
    for (const Guild& guild : context->guilds)
        if (guild.id == guildId)
            return &guild;
    return nullptr;
}

}  // namespace

bool GuildCliSetGuild(unsigned guildId, const GuildCliGuild& guild) {
    if (!guildId || guildId >= GUILD_IDS || guild.allianceKind > GUILD_ALLIANCE_LEADER) {
        LogPrintf(LOG_ERROR, "GuildCli: refused guild %u", guildId);
        return false;
    }
    TArray<Guild>& guilds = Context()->guilds;
    Guild* slot = nullptr;
    for (Guild& g : guilds)
        if (g.id == guildId)
            slot = &g;
    if (!slot)
        slot = guilds.Add();
    *slot = {guildId, {}, guild.flags, guild.status, guild.allianceKind, guild.cape};
    if (guild.tag)
        StrCopy(slot->tag, guild.tag, GUILD_TAG_CHARS);
    return true;
}

bool GuildCliSetPlayerGuildId(unsigned guildId) {
    GuildCliContext* context = Context();
    if (guildId >= GUILD_IDS) {
        LogPrintf(LOG_ERROR, "GuildCli: refused player guild %u", guildId);
        context->playerGuild = 0;  // no guild the server named stays the player's
        return false;
    }
    context->playerGuild = guildId;
    return true;
}

void GuildCliClear() {
    GuildCliContext* context = Context();
    context->guilds.Clear();
    context->playerGuild = 0;
}

unsigned GuildCliGetPlayerGuildId() {
    return Context()->playerGuild;
}

const wchar_t* GuildCliGetTag(unsigned guildId) {
    const Guild* guild = Find(guildId);
    return guild && guild->tag[0] ? guild->tag : nullptr;
}

bool GuildCliIsFlag0(unsigned guildId) {
    const Guild* guild = Find(guildId);
    return guild && (guild->flags & 0x1);
}

unsigned GuildCliGetAllianceEntryKind(unsigned guildId) {
    const Guild* guild = Find(guildId);
    return guild ? guild->allianceKind : GUILD_ALLIANCE_NONE;
}

const GuildCliCape* GuildCliGetCape(unsigned guildId) {
    const Guild* guild = Find(guildId);
    return guild && guild->status >= GUILD_STATUS_CAPE ? &guild->cape : nullptr;
}
