/*
 * Builds the transfer message and runs a redirect in two phases: Tick sends the message once the
 * player is in the map, then reports ENTER after the delay. SENT and ENTER are each returned once
 * for a redirect, so the caller must act on them at that tick.
 */
#include "tools/standin/servers/siredirect.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_MAP_TRANSFER = 0x1c7;  // mission, map kind, district (signed), district language
const uint32_t v = MSG_FIELD_U32;

}  // namespace

MsgBuilder WorldMapTransfer(uint32_t mission, uint32_t mapKind, int32_t district, uint32_t language) {
    // The cast keeps the bits of a negative district: -1 goes out as 0xFFFFFFFF.
    return MsgBuilder(S_MAP_TRANSFER).V(mission).V(mapKind).V((uint32_t)district).V(language);
}

void WorldRedirectDefs(Defs* defs) {
    const uint32_t row[] = {S_MAP_TRANSFER, v, v, v, v};
    defs->Add(row, 5);
}

WorldRedirectStep WorldRedirectOnce::Tick(Conn* conn, unsigned nowMs, bool inMap, uint32_t mission, uint32_t mapKind,
                                          int32_t district, uint32_t language) {
    if (!m_asked || m_entered)
        return WorldRedirectStep::NONE;
    if (!m_sent) {
        if (!inMap)
            return WorldRedirectStep::NONE;
        m_sent = true;
        m_sentMs = nowMs;
        const MsgBuilder transfer = WorldMapTransfer(mission, mapKind, district, language);
        conn->Send(transfer.Ptr(), transfer.Size());
        return WorldRedirectStep::SENT;
    }
    // Unsigned subtraction stays right when the clock wraps. Sent at 5000, the map is entered from
    // 6000 on.
    if (nowMs - m_sentMs < WORLD_REDIRECT_DELAY_MS)
        return WorldRedirectStep::NONE;
    m_entered = true;
    return WorldRedirectStep::ENTER;
}

}  // namespace standin
