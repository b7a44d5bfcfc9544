// The stand-in game server's side of the guild window, in tables of its
// own: when a test asks, the player's guild (0x2c0) with its alliance's
// guilds, the invitations that reach the player (0x2c8), the roster (0x2c2),
// the message of the day (0x2c5), the history (0x2c6) and the player's
// place in the guild (0x2c1, which completes the guild data); each numbered
// guild request (0xba-0xc6) is answered with its transaction's result
// (0x2c4), success or a code, and the changes a success makes (an answered
// invitation is taken back, 0x2c9). Asked for an unguilded player, only the
// invitations come, with an invitation to join, and the player's place (0x2c7). See
// qm/guild/cli/guildclimsg.h for the client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t GUILD_ID = 0x21;
const wchar_t GUILD_NAME[] = L"Lantern Wardens";
const wchar_t GUILD_TAG[] = L"LW";
const wchar_t GUILD_PLAYER_NAME[] = L"Wren Ashdown";  // the road's first character
// The code the stand-in answers a guest's removal with: the guild service's "not allowed".
const uint32_t GUILD_REFUSED_CODE = 26;

// A member of the table: id, rank, status (0 offline), minutes offline, names, note.
struct GuildMemberRow {
    uint32_t id;
    uint32_t rank;
    uint32_t status;
    uint32_t minutesOffline;
    const wchar_t* name;
    const wchar_t* note;
};
const std::vector<GuildMemberRow>& GuildMemberRows();

void GuildClientDefs(Defs* defs);
void GuildServerDefs(Defs* defs);

// The player's guild: sent once when asked and the player is in the map.
class GuildHall {
public:
    // Unguilded: the player is in no guild and is invited into one.
    void Ask(bool unguilded) { m_asked = true, m_unguilded = unguilded; }
    void Send(Conn* conn, const std::function<void(const std::string&)>& step);
    // Answers a guild request of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_sent = false, m_unguilded = false;
    std::vector<GuildMemberRow> m_members;
};

}  // namespace standin
