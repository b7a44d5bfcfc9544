// The guilds' emblems a cape shows: game content from the constant tables'
// file (none until it names them).
#pragma once

#include <cstdint>

const unsigned CONST_GUILD_EMBLEMS = 174;
const unsigned CONST_GUILD_VALID_EMBLEMS = 172;  // the last two are no guild's to choose

struct ConstGuildEmblem {
    uint32_t fileId;  // the emblem's art, an archive file; 0 none
};
// The emblem of the index; entry 0 for an index of CONST_GUILD_EMBLEMS or more.
const ConstGuildEmblem& ConstGuildGetEmblem(unsigned index);

// The guild services a guild master sells: each one's gold cost (service
// below CONST_GUILD_SERVICES, asserted).
const unsigned CONST_GUILD_SERVICES = 15;
uint32_t ConstGuildGetServiceCost(unsigned service);
