// The agents of the world: what the game server says of every agent on the
// map (the synchronised world) and what the client shows of it (the
// predicted world, which carries each agent on along its velocity between
// the server's updates). Every getter reads the predicted world at its
// current time. The state lives in each context's agent slot; game thread
// only.
#pragma once

#include <cstdint>

struct MsgConn;

// Assigned by the server; 0 is none. The agent view indexes its views by id,
// so an id at or above the limit is refused as a server's error.
using AgentId = uint32_t;
const AgentId AGENT_ID_LIMIT = 0x100000;

// What an agent is (its def kind).
enum : uint32_t {
    QM_AGENTDEF_NONE = 0,
    QM_AGENTDEF_CHAR = 1,
    QM_AGENTDEF_GADGET = 2,
    QM_AGENTDEF_GADGET_2 = 3,
    QM_AGENTDEF_ITEM = 4,
    QM_AGENTDEF_CINEMATIC = 5,
    QM_AGENTDEFS = 6,
};

// Agent flags.
const uint32_t AGENT_FLAG_KEPT = 0x1;  // outlives AgentDestroyAll

// The team token of an agent without team: "nonc", the first character in the
// high byte.
const uint32_t AGENT_TEAM_NONE = 0x6E6F6E63;

// A place on the map: x, y in world units, the walkable plane (0 the ground,
// n > 0 a prop's surface) and a word the map does not read.
struct AgentPoint {
    float x, y;
    uint32_t plane;
    uint32_t extra;
};

// Everything the server says of an agent at once.
struct AgentState {
    AgentId id;
    AgentPoint point;
    float velocity[2];   // world units per second
    float direction[2];  // facing; (0, 0) when the agent faces nowhere in particular
    uint32_t def;        // QM_AGENTDEF_*
    uint32_t defObject;  // what the def names (a character's class, a gadget, an item)
    uint32_t teamToken;  // four characters
    uint32_t flags;      // AGENT_FLAG_*
};

// The server's word on an agent: it enters both worlds (made when new) at the
// current time. A state the world cannot hold (an id of 0 or past the limit,
// a def kind it does not know, a position or vector that is not finite or a
// position far outside the world's bounds) is refused with a log line.
bool AgentSync(const AgentState& state);
// The agent leaves both worlds; an unknown id is ignored.
void AgentRemove(AgentId agent);

// Once a frame: the agent clock and the predicted world move on.
void AgentAdvanceTime(unsigned milliseconds);
// Every agent leaves both worlds but those flagged kept; a non-zero flag
// advances the clock by 0 first.
void AgentDestroyAll(unsigned advance);
// The predicted world becomes the synchronised one again.
void AgentResyncAll();
// The map's rectangle (x0, y0, x1, y1), widened by 1024 on each side: the
// predicted world keeps agents inside it.
void AgentSetWorldBounds(const float rect[4]);
// The map's rectangle as it was given; false (and rect untouched) before any.
bool AgentGetMapRect(float rect[4]);
unsigned AgentGetTime();

// The client's own guess at where the server will take an agent it asked to
// move (the controlled character): in the predicted world the agent heads
// for the target at the speed (world units per second) and stops there; a
// speed of 0 stops it where it stands. The server's next word replaces the
// guess. False for an agent that is not in the world, a target or speed that
// is not finite, or a negative speed.
bool AgentPredictMove(AgentId agent, const AgentPoint& target, float speed);

// Whether the agent lives in the predicted world.
bool AgentIsValid(AgentId agent);
// How many agents live in it (none once a map is left).
unsigned AgentGetCount();
// The getters answer false and leave *out as it was for an agent that is not
// in the world.
bool AgentGetPoint(AgentPoint* out, AgentId agent);
bool AgentGetPosition(float* x, float* y, AgentId agent);
bool AgentGetVelocity(float out[2], AgentId agent);
bool AgentGetDirection(float out[2], AgentId agent);
// 1 with the def kind and its object when the agent exists; 0 otherwise.
unsigned AgentGetDef(AgentId agent, uint32_t* kind, uint32_t* object);
// AGENT_TEAM_NONE for an agent that is not in the world.
uint32_t AgentGetTeamToken(AgentId agent);
// The agent clock's time of the server's last word on the agent; 0 when none.
unsigned AgentGetSyncTime(AgentId agent);

// Gives the module the game connection (the network client sets it when the
// game handshake succeeds); null detaches it (when the connection is
// released). The connection stays the network client's.
void AgentSetConnection(MsgConn* conn);
// The game connection as it was given, which the world's modules send on;
// null while there is none.
MsgConn* AgentGetConnection();
