// The stand-in game server's redirect: once asked for (a test, when the
// player stands in the map), it sends the player from the map to the
// outpost (the generated map again: its mission, the outpost kind, the
// district), and enters that map a while later, when the client has left
// the old one and shows its loading screen. The message is the character
// channel's (see qm/char/cli/charclimsg.h), its table row here.
#pragma once

#include <cstdint>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned WORLD_REDIRECT_DELAY_MS = 1000;

MsgBuilder WorldMapTransfer(uint32_t mission, uint32_t mapKind, int32_t district, uint32_t language);  // 0x1c7
// Adds the message's row to the game server's table.
void WorldRedirectDefs(Defs* defs);

enum class WorldRedirectStep { NONE, SENT, ENTER };

// Sends the one redirect while the player is in the map, then says when the
// next map is to be entered. Asking again changes nothing (the worlds ask on
// every tick); Again asks for one redirect more.
class WorldRedirectOnce {
public:
    void Ask() { m_asked = true; }
    void Again() { m_asked = true, m_sent = false, m_entered = false; }
    bool Pending() const { return m_asked && !m_entered; }
    WorldRedirectStep Tick(Conn* conn, unsigned nowMs, bool inMap, uint32_t mission, uint32_t mapKind,
                           int32_t district, uint32_t language);

private:
    bool m_asked = false, m_sent = false, m_entered = false;
    unsigned m_sentMs = 0;
};

}  // namespace standin
