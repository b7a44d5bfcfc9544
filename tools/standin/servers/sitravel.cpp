/*
 * Takes travel requests and hands the accepted ones to a single map transfer. Answer stores
 * mission, district and language, and Tick passes them to the transfer on each call until a later
 * request replaces them.
 */
#include "tools/standin/servers/sitravel.h"

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

// The second byte is the field's width: 2 bytes give 0x204, one byte 0x104.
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
    // A request is also refused while a transfer is pending, so the stored destination cannot
    // change under it.
    if (!Known(mission) || m_transfer.Pending()) {
        step("travel refused");
        return true;
    }
    m_transfer.Again();
    m_mission = mission;
    // District 0 means any and becomes 1.
    m_district = district ? (int32_t)district : 1;
    m_language = language;
    return true;
}

WorldRedirectStep Travel::Tick(Conn* conn, unsigned nowMs, bool inMap, uint32_t mapKind) {
    return m_transfer.Tick(conn, nowMs, inMap, m_mission, mapKind, m_district, m_language);
}

}  // namespace standin
