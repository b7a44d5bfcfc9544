#include "tools/standin/servers/siworld.h"

#include <cstring>

namespace standin {
namespace {

enum : uint32_t {
    C_GOODBYE = 0x09,
    C_FRAME_RATE = 0x0B,
    S_MAP_ENTER = 0x1c0,
    S_CLASS = 0x1c1,
    S_AGENT = 0x1c2,
    S_PLAYER_AGENT = 0x1c3,
    S_AGENT_READY = 0x1c4,
    S_AGENT_REMOVE = 0x1c5,
};

const uint32_t DEF_CHAR = 1;
const uint32_t TEAM_NONE = 0x6E6F6E63;  // "nonc"
const uint32_t PROFESSION = 1, LEVEL = 20;

// Field words in the servers' notation: a 32-bit value.
const uint32_t v = 4 | 4 << 8;

MsgBuilder& F(MsgBuilder& b, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return b.V(bits);
}

void Send(Conn* conn, const MsgBuilder& msg) {
    conn->Send(msg.Ptr(), msg.Size());
}

}  // namespace

MsgBuilder WorldMapEnter(uint32_t mission, uint32_t mapKind, int32_t district, uint32_t language, uint32_t player) {
    return MsgBuilder(S_MAP_ENTER).V(mission).V(mapKind).V((uint32_t)district).V(language).V(player);
}

MsgBuilder WorldClass(uint32_t classId, uint32_t flags, uint32_t appearance, uint32_t profession, uint32_t level) {
    return MsgBuilder(S_CLASS).V(classId).V(flags).V(appearance).V(profession).V(level);
}

MsgBuilder WorldAgent(uint32_t agent, float x, float y, uint32_t plane, float vx, float vy, float dx, float dy,
                      uint32_t def, uint32_t object, uint32_t team) {
    MsgBuilder b(S_AGENT);
    b.V(agent);
    F(F(b, x), y).V(plane);
    F(F(F(F(b, vx), vy), dx), dy);
    return b.V(def).V(object).V(team);
}

MsgBuilder WorldPlayerAgent(uint32_t player, uint32_t agent) {
    return MsgBuilder(S_PLAYER_AGENT).V(player).V(agent);
}

MsgBuilder WorldAgentReady(uint32_t agent) {
    return MsgBuilder(S_AGENT_READY).V(agent);
}

MsgBuilder WorldAgentRemove(uint32_t agent) {
    return MsgBuilder(S_AGENT_REMOVE).V(agent);
}

const Defs& WorldClientDefs() {
    static const Defs s_defs = [] {
        Defs defs = GameClientDefs();
        return defs;
    }();
    return s_defs;
}

const Defs& WorldServerDefs() {
    static const Defs s_defs = [] {
        Defs defs = GameServerDefs();
        const uint32_t rows[][12] = {
            {S_MAP_ENTER, v, v, v, v, v},
            {S_CLASS, v, v, v, v, v},
            {S_AGENT, v, v, v, v, v, v, v, v, v, v, v},
            {S_PLAYER_AGENT, v, v},
            {S_AGENT_READY, v},
            {S_AGENT_REMOVE, v},
        };
        const unsigned counts[] = {6, 6, 12, 3, 2, 2};
        for (unsigned i = 0; i < 6; ++i)
            defs.Add(rows[i], counts[i]);
        return defs;
    }();
    return s_defs;
}

void World::Enter(Conn* conn) {
    if (m_entered)
        return;
    m_entered = true;
    Step("entered");
    Send(conn, WorldMapEnter(WORLD_MISSION, WORLD_MAP_KIND, WORLD_DISTRICT, WORLD_DISTRICT_LANGUAGE, WORLD_PLAYER));
    Send(conn, WorldClass(WORLD_CLASS_PLAYER, 0, 0, PROFESSION, LEVEL));
    Send(conn, WorldClass(WORLD_CLASS_FIGURE, 0, 0, PROFESSION, LEVEL));
    Send(conn, WorldAgent(WORLD_AGENT_PLAYER, WORLD_PLAYER_X, WORLD_PLAYER_Y, 0, 0, 0, 0, 1, DEF_CHAR,
                          WORLD_CLASS_PLAYER, TEAM_NONE));
    Send(conn, WorldAgent(WORLD_AGENT_STANDING, WORLD_STANDING_X, WORLD_STANDING_Y, 0, 0, 0, 1, 0, DEF_CHAR,
                          WORLD_CLASS_FIGURE, TEAM_NONE));
    SendWalker(conn);
    Send(conn, WorldPlayerAgent(WORLD_PLAYER, WORLD_AGENT_PLAYER));
    Send(conn, WorldAgentReady(WORLD_AGENT_PLAYER));
}

void World::SendWalker(Conn* conn) {
    Send(conn, WorldAgent(WORLD_AGENT_WALKING, m_walkerX, WORLD_WALKING_Y, 0, m_walkerDir * WORLD_WALK_SPEED, 0,
                          m_walkerDir, 0, DEF_CHAR, WORLD_CLASS_FIGURE, TEAM_NONE));
}

void World::Tick(Conn* conn, unsigned nowMs) {
    if (!m_entered)
        return;
    if (!m_turnMs) {
        m_turnMs = nowMs;
        return;
    }
    if (nowMs - m_turnMs < WORLD_WALK_TURN_MS)
        return;
    m_turnMs = nowMs;
    m_walkerX += m_walkerDir * WORLD_WALK_SPEED * (float)WORLD_WALK_TURN_MS / 1000;
    m_walkerDir = -m_walkerDir;
    SendWalker(conn);
}

bool World::Answer(Conn*, const Message& msg) {
    switch (msg.id) {
    case C_FRAME_RATE: return true;
    case C_GOODBYE: Step("goodbye"); return true;
    default: return false;
    }
}

std::vector<std::string> World::TakeSteps() {
    std::vector<std::string> steps;
    steps.swap(m_steps);
    return steps;
}

void World::Step(const std::string& step) {
    m_steps.push_back(step);
}

}  // namespace standin
