/*
 * Runs one cinematic at a time for a test. Ask only queues a begin or an end; the next Send works
 * through the queue and reports what it sent, while Answer handles the client's skip at once. Both
 * go by m_running, which tells whether a begun cinematic has yet to end.
 */
#include "tools/standin/servers/sicine.h"

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

// Client and server messages are numbered apart, so 0x1f0 can stand for both S_BEGIN and C_SKIP.
enum : uint32_t {
    S_BEGIN = 0x1f0,       // resume flag
    S_END = 0x1f1,         // (none)
    S_SKIP_COUNT = 0x1f2,  // count, total
    C_SKIP = 0x1f0,        // (none)
};
const uint32_t v = MSG_FIELD_U32;
const uint32_t PLAYERS = 1;     // the player alone watches

}  // namespace

void CinematicClientDefs(Defs* defs) {
    const uint32_t skip[] = {C_SKIP};
    defs->Add(skip, 1);
}

void CinematicServerDefs(Defs* defs) {
    const uint32_t begin[] = {S_BEGIN, v};
    const uint32_t end[] = {S_END};
    const uint32_t count[] = {S_SKIP_COUNT, v, v};
    defs->Add(begin, 2);
    defs->Add(end, 1);
    defs->Add(count, 3);
}

MsgBuilder CinematicBegin(uint32_t resume) {
    return MsgBuilder(S_BEGIN).V(resume);
}

MsgBuilder CinematicEnd() {
    return MsgBuilder(S_END);
}

MsgBuilder CinematicSkipCount(uint32_t count, uint32_t total) {
    return MsgBuilder(S_SKIP_COUNT).V(count).V(total);
}

void Cinematics::Send(Conn* conn, const std::function<void(const std::string&)>& step) {
    for (const Asked& a : m_asked) {
        // A request that changes nothing is dropped: begin, begin, end sends one begin and one
        // end.
        if (a.begin == m_running)
            continue;
        m_running = a.begin;
        standin::Send(conn, a.begin ? CinematicBegin(a.resume) : CinematicEnd());
        step(a.begin ? "cinematic begun" : "cinematic ended");
    }
    m_asked.clear();
}

bool Cinematics::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_SKIP)
        return false;
    step("cinematic skip");
    // A skip with nothing running is noted and taken, but gets no reply.
    if (!m_running)
        return true;
    standin::Send(conn, CinematicSkipCount(PLAYERS, PLAYERS));
    standin::Send(conn, CinematicEnd());
    m_running = false;
    step("cinematic ended");
    return true;
}

}  // namespace standin
