/*
 * Builds the messages of a single blow, adds their rows to the server's table, and sends them from
 * a one-shot timer. The timer moves from asked to started to sent and has no way back, so one
 * object delivers at most one hit.
 */
#include "tools/standin/servers/siworldhit.h"
#include "tools/standin/simsgsend.h"

#include <cstring>

namespace standin {
namespace {

const uint32_t S_VISUAL_EVENT = 0xa0;  // code, agent, value
const uint32_t S_HEALTH = 0xa3;        // kind, agent, source, row, fraction (f32), value, flags
const uint32_t HEALTH_DAMAGE = 0;
const uint32_t EVENT_HEALTH_MAXIMUM = 42;
const uint32_t v = MSG_FIELD_U32;

}  // namespace

MsgBuilder WorldHit(uint32_t agent, uint32_t source, float fraction, uint32_t skill) {
    // The row holds 32-bit words, so the float's bit pattern is copied; converting the value would
    // turn -0.25 into 0.
    uint32_t bits;
    memcpy(&bits, &fraction, 4);
    return MsgBuilder(S_HEALTH).V(HEALTH_DAMAGE).V(agent).V(source).V(0).V(bits).V(skill).V(0);
}

MsgBuilder WorldHealthMaximum(uint32_t agent, uint32_t maximum) {
    return MsgBuilder(S_VISUAL_EVENT).V(EVENT_HEALTH_MAXIMUM).V(agent).V(maximum);
}

void WorldHitDefs(Defs* defs) {
    const uint32_t health[] = {S_HEALTH, v, v, v, v, v, v, v};
    defs->Add(health, 8);
    const uint32_t event[] = {S_VISUAL_EVENT, v, v, v};
    defs->Add(event, 4);
}

void WorldHitOnce::Tick(Conn* conn, unsigned nowMs, uint32_t agent, uint32_t source) {
    if (m_sent || !m_asked)
        return;
    if (!m_started) {
        m_started = true;
        m_startMs = nowMs;
        return;
    }
    // Unsigned subtraction keeps the elapsed time right even when the millisecond clock wraps past
    // zero in between.
    if (nowMs - m_startMs < WORLD_HIT_DELAY_MS)
        return;
    m_sent = true;
    const MsgBuilder maximum = WorldHealthMaximum(agent, WORLD_HIT_HEALTH);
    conn->Send(maximum.Ptr(), maximum.Size());
    const MsgBuilder hit = WorldHit(agent, source, WORLD_HIT_FRACTION);
    conn->Send(hit.Ptr(), hit.Size());
}

}  // namespace standin
