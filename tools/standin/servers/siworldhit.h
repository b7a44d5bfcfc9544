// The stand-in game server's hit: a while after it is asked for (the
// servers program asks at the entry, a test when it is ready), the player's
// agent hits the standing figure once, so that a damage number
// rises over it: first the figure's health maximum (visual event 42), then
// the blow, a fraction of it. The messages are the character channel's
// (see qm/char/cli/charclimsg.h), in table rows of their own here.
#pragma once

#include <cstdint>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned WORLD_HIT_DELAY_MS = 3000;
const float WORLD_HIT_FRACTION = -0.25f;  // of the figure's health
const uint32_t WORLD_HIT_HEALTH = 480;    // the figure's health maximum
const int32_t WORLD_HIT_NUMBER = -120;    // what the number over it reads

MsgBuilder WorldHit(uint32_t agent, uint32_t source, float fraction, uint32_t skill = 0);  // 0xa3
MsgBuilder WorldHealthMaximum(uint32_t agent, uint32_t maximum);      // 0xa0
// Adds the messages' rows to the game server's table.
void WorldHitDefs(Defs* defs);

// Sends the one hit once its delay has passed since the first tick after Ask.
class WorldHitOnce {
public:
    void Ask() { m_asked = true; }
    void Tick(Conn* conn, unsigned nowMs, uint32_t agent, uint32_t source);
    bool Sent() const { return m_sent; }

private:
    bool m_asked = false, m_started = false, m_sent = false;
    unsigned m_startMs = 0;
};

}  // namespace standin
