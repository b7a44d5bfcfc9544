/*
 * Holds screen effects until Send, which builds one message for each in the order asked, then
 * empties the list, so a second Send with nothing new asked returns 0.
 */
#include "tools/standin/servers/siscreen.h"

#include <bit>

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_SCREEN_EFFECT = 0x1e8;
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void AddScreenDefs(Defs* defs) {
    const uint32_t effect[] = {S_SCREEN_EFFECT, v, v};
    defs->Add(effect, 3);
}

MsgBuilder ScreenEffect(uint32_t kind, float strength) {
    // The strength travels as its float bits: 1.0f goes out as 0x3f800000, not 1.
    return MsgBuilder(S_SCREEN_EFFECT).V(kind).V(std::bit_cast<uint32_t>(strength));
}

unsigned ScreenEffects::Send(Conn* conn) {
    for (const ScreenEffectAsk& effect : m_asked)
        standin::Send(conn, ScreenEffect(effect.kind, effect.strength));
    const unsigned sent = (unsigned)m_asked.size();
    m_asked.clear();
    return sent;
}

}  // namespace standin
