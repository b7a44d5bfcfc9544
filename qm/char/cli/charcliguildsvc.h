// The guild master's services on the game connection: a guild service
// bought, faction points given to the alliance, a guild registered and its
// tabard bought. Each goes while the controlled character lives; the
// outcome comes as UI_MSG_VENDOR_DONE or UI_MSG_VENDOR_REFUSED of the
// service's kind. Game thread only.
#pragma once

#include <cstdint>

const unsigned CHAR_GUILD_NAME_CHARS = 32, CHAR_GUILD_TAG_CHARS = 6;  // rooms, terminator included
const unsigned CHAR_GUILD_TABARD_WORDS = 7;

enum : uint32_t {
    CHAR_C_SERVICE_BUY = 0x3a,      // service, data, count, 16 items
    CHAR_C_ADJUST_FACTION = 0x3b,   // a, b, c
    CHAR_C_GUILD_REGISTER = 0x3c,   // cost, name (32 characters), tag (6)
    CHAR_C_GUILD_TABARD = 0x3e,     // cost, the seven words of the tabard
};
void CharCliGuildServiceChannelRegister();

// At most CHAR_MAX_TRANSACT_ITEM_COUNT items (more is a programming error).
void CharCliRequestServiceBuy(uint32_t service, uint32_t data, unsigned count, const uint32_t items[]);
void CharCliRequestAdjustFaction(uint32_t a, uint32_t faction, uint32_t amount);
// Name and tag are cut to their rooms (31 and 5 characters).
void CharCliRequestGuildRegister(uint32_t cost, const wchar_t name[], const wchar_t tag[]);
void CharCliRequestGuildTabard(uint32_t cost, const uint32_t tabard[CHAR_GUILD_TABARD_WORDS]);

// Which side the character's faction points favour: 4 when statistics 1 and
// 3 are equal, 1 when statistic 3 is the larger, else 0.
const unsigned CHAR_STAT_FACTION_0 = 1, CHAR_STAT_FACTION_1 = 3, CHAR_BALANCE_EVEN = 4;
unsigned CharCliStatGetBalance();
