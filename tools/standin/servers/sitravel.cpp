#include "tools/standin/servers/sitravel.h"

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t v = MSG_FIELD_U32, u16 = 4 | 2 << 8, u8 = 4 | 1 << 8;

bool Known(uint32_t mission) {
    return mission == 0 || mission == TRAVEL_HARBOUR;
}

}  // namespace

void TravelClientDefs(Defs* defs) {
    const uint32_t row[] = {TRAVEL_C_REQUEST, u16, u8, u16, u8, u8};
    defs->Add(row, 6);
}

void TravelServerDefs(Defs* defs) {
    const uint32_t row[] = {TRAVEL_S_UNLOCKED, v, v};
    defs->Add(row, 3);
}

MsgBuilder TravelUnlocked(uint32_t word, uint32_t bits) {
    return MsgBuilder(TRAVEL_S_UNLOCKED).V(word).V(bits);
}

bool Travel::Answer(const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != TRAVEL_C_REQUEST)
        return false;
    MsgReader r(msg.memory);
    const uint32_t mission = r.V(), territory = r.V(), district = r.V(), language = r.V(), party = r.V();
    step("travel " + std::to_string(mission) + " territory " + std::to_string(territory) + " district " +
         std::to_string(district) + " language " + std::to_string(language) + " party " + std::to_string(party));
    if (!Known(mission) || m_pending) {
        step("travel refused");
        return true;
    }
    m_pending = true;
    m_sent = false;
    m_mission = mission;
    m_district = district ? (int32_t)district : 1;
    m_language = language;
    return true;
}

WorldRedirectStep Travel::Tick(Conn* conn, unsigned nowMs, bool inMap, uint32_t mapKind) {
    if (!m_pending)
        return WorldRedirectStep::NONE;
    if (!m_sent) {
        if (!inMap)
            return WorldRedirectStep::NONE;
        m_sent = true;
        m_sentMs = nowMs;
        const MsgBuilder transfer = WorldMapTransfer(m_mission, mapKind, m_district, m_language);
        conn->Send(transfer.Ptr(), transfer.Size());
        return WorldRedirectStep::SENT;
    }
    if (nowMs - m_sentMs < WORLD_REDIRECT_DELAY_MS)
        return WorldRedirectStep::NONE;
    m_pending = false;
    return WorldRedirectStep::ENTER;
}

}  // namespace standin
