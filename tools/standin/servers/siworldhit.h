// The stand-in game server's hit: a while after the player enters, the
// player's agent hits the standing figure once, so that a damage number
// rises over it. The health message is the character channel's (kind 0,
// damage; see qm/char/cli/charclimsg.h), in a table row of its own here.
#pragma once

#include <cstdint>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned WORLD_HIT_DELAY_MS = 3000;
const float WORLD_HIT_FRACTION = -0.25f;  // of the figure's health

MsgBuilder WorldHit(uint32_t agent, uint32_t source, float fraction);  // 0xa3
// Adds the health message's row to the game server's table.
void WorldHitDefs(Defs* defs);

// Sends the one hit once its delay has passed since the first tick.
class WorldHitOnce {
public:
    void Tick(Conn* conn, unsigned nowMs, uint32_t agent, uint32_t source);
    bool Sent() const { return m_sent; }

private:
    bool m_started = false, m_sent = false;
    unsigned m_startMs = 0;
};

}  // namespace standin
