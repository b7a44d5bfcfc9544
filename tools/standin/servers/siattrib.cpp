/*
 * Keeps one player's attribute ranks and unspent points and changes them as the client asks. Give
 * sends the first list and fixes the agent; Answer then applies a raise or lower to that agent's
 * table and sends the whole list again. A raise pays the cost of the step and a lower refunds the
 * same amount, so the two cancel out.
 */
#include "tools/standin/servers/siattrib.h"

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_LOWER = 0x0e,  // agent, change number, attribute
    C_RAISE = 0x0f,  // agent, change number, attribute
    S_LIST = 0x209,  // agent, available, total, up to 51 {attribute, base rank, level, flags}
};
const uint32_t v = MSG_FIELD_U32;
const unsigned ATTRIBS = 51, RANK_MAX = 12;
const uint32_t STRUCT_COUNT = 12 | ATTRIBS << 8;  // an item count; the rest of the definition is one item
const uint32_t BUYABLE = 1;
// The points of the step to each rank 1..12.
const uint32_t STEP_COSTS[RANK_MAX + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20};

}  // namespace

void AttribClientDefs(Defs* defs) {
    const uint32_t lower[] = {C_LOWER, v, v, v};
    const uint32_t raise[] = {C_RAISE, v, v, v};
    defs->Add(lower, 4);
    defs->Add(raise, 4);
}

void AttribServerDefs(Defs* defs) {
    const uint32_t list[] = {S_LIST, v, v, v, STRUCT_COUNT, v, v, v, v};
    defs->Add(list, 9);
}

MsgBuilder AttribList(uint32_t agent, uint32_t avail, uint32_t total, const std::vector<AttribGiven>& attribs) {
    MsgBuilder b(S_LIST);
    // The count tells the filled entries from the zero padding: five attributes are followed by 46
    // empty ones.
    b.V(agent).V(avail).V(total).V((uint32_t)attribs.size());
    for (const AttribGiven& a : attribs)
        b.V(a.attribute).V(a.baseRank).V((uint32_t)a.level).V(BUYABLE);
    // The structure holds room for every attribute.
    for (size_t i = attribs.size(); i < ATTRIBS; ++i)
        b.V(0).V(0).V(0).V(0);
    return b;
}

void AttribBook::Send(Conn* conn) const {
    const MsgBuilder msg = AttribList(m_agent, m_avail, ATTRIB_POINTS_TOTAL, m_attribs);
    conn->Send(msg.Ptr(), msg.Size());
}

void AttribBook::Give(Conn* conn, uint32_t player, const std::function<void(const std::string&)>& step) {
    if (m_given)
        return;
    m_given = true;
    m_agent = player;
    Send(conn);
    step("attributes");
}

bool AttribBook::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_LOWER && msg.id != C_RAISE)
        return false;
    MsgReader r(msg.memory);
    const uint32_t agent = r.V();
    // The change number is unused, but must be read to reach the attribute.
    r.V();
    const uint32_t attribute = r.V();
    const bool raise = msg.id == C_RAISE;
    step(std::string(raise ? "raise " : "lower ") + std::to_string(attribute));
    for (AttribGiven& a : m_attribs) {
        if (agent != m_agent || a.attribute != attribute)
            continue;
        // The rank is tested first because the table ends at rank 12; a raise from there would
        // read past it.
        if (raise && a.baseRank < RANK_MAX && STEP_COSTS[a.baseRank + 1] <= m_avail) {
            // Pays for the rank being entered: attribute 0 goes from 5 to 6 for 6 points, and its
            // level from 7 to 8, keeping the effects' 2.
            m_avail -= STEP_COSTS[++a.baseRank];
            ++a.level;
        } else if (!raise && a.baseRank > 0) {
            // Refunds the rank being left, read before the decrement.
            m_avail += STEP_COSTS[a.baseRank--];
            --a.level;
        }
    }
    // Sent after a refused request too, with the ranks unchanged.
    Send(conn);
    return true;
}

}  // namespace standin
