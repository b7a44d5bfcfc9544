/*
 * Keeps, for each agent, the server's state and the client's prediction side by side in one record
 * of the context's map. AgentSync checks a state and writes it into both halves. AgentAdvanceTime
 * and AgentPredictMove then change only the predicted half, which the position, velocity,
 * direction, def and team getters read, and AgentResyncAll copies the server's half over it again.
 * The world bounds, once set, serve twice: they refuse a state placed outside and clamp a
 * prediction that runs out.
 */
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agentint.h"

namespace {

const float BOUNDS_MARGIN = 1024;
// No map reaches this far from the origin: a position past it is the
// server's error, even before the map's bounds are known.
const float POSITION_LIMIT = 1.0e6f;
// Limits each velocity component in a server state, but the whole speed in AgentPredictMove.
const float SPEED_LIMIT = 1.0e5f;  // world units per second

bool Finite(float v) {
    return std::isfinite(v);
}

// Names the first check that fails, for the log line, or gives null for a state that may enter.
// The finite test must come before the bounds test: comparisons with a NaN are false, so a NaN
// position would pass as inside.
const char* Refusal(const AgentState& s, const IAgentContext* ctx) {
    if (!s.id || s.id >= AGENT_ID_LIMIT)
        return "agent id";
    if (s.def >= QM_AGENTDEFS)
        return "def kind";
    if (!Finite(s.point.x) || !Finite(s.point.y) || std::fabs(s.point.x) > POSITION_LIMIT ||
        std::fabs(s.point.y) > POSITION_LIMIT)
        return "position";
    if (ctx->hasBounds && (s.point.x < ctx->bounds[0] || s.point.y < ctx->bounds[1] ||
                           s.point.x > ctx->bounds[2] || s.point.y > ctx->bounds[3]))
        return "position outside the world";
    for (unsigned i = 0; i < 2; ++i) {
        if (!Finite(s.velocity[i]) || std::fabs(s.velocity[i]) > SPEED_LIMIT)
            return "velocity";
        // The vector need not have length 1: (0, 0) passes, and so does any component from -2 to
        // 2.
        if (!Finite(s.direction[i]) || std::fabs(s.direction[i]) > 2)
            return "direction";
    }
    return nullptr;
}

// The pointer stays good while other agents come and go, since an unordered_map does not move its
// elements, but not past the removal of this agent.
const IAgentRecord* Find(AgentId agent) {
    const IAgentContext* ctx = IAgentGetContext();
    const auto at = ctx->agents.find(agent);
    return at == ctx->agents.end() ? nullptr : &at->second;
}

// Moves a predicted agent on along its velocity, staying inside the bounds;
// one heading for a target stops on it.
void Carry(IAgentRecord* record, unsigned milliseconds, const IAgentContext* ctx) {
    AgentState* s = &record->predicted;
    const float seconds = (float)milliseconds * 0.001f;
    const float dx = record->target.x - s->point.x, dy = record->target.y - s->point.y;
    // The distance covered in this step; it is compared squared with the distance left, which
    // spares a second root. With 250 units left at 250 a second, 1500 ms gives a step of 375, so
    // the agent is put exactly on the target instead of 125 past it.
    const float step = std::sqrt(s->velocity[0] * s->velocity[0] + s->velocity[1] * s->velocity[1]) * seconds;
    if (record->heading && step * step >= dx * dx + dy * dy) {
        s->point.x = record->target.x;
        s->point.y = record->target.y;
        s->point.plane = record->target.plane;
        s->velocity[0] = s->velocity[1] = 0;
        record->heading = false;
    } else {
        s->point.x += s->velocity[0] * seconds;
        s->point.y += s->velocity[1] * seconds;
    }
    // Clamps the position only; the velocity stays. With an upper bound of 4096, an agent at 4000
    // moving 1000 a second for 2 s reaches 6000 and is set back to 4096.
    if (ctx->hasBounds) {
        s->point.x = std::fmin(std::fmax(s->point.x, ctx->bounds[0]), ctx->bounds[2]);
        s->point.y = std::fmin(std::fmax(s->point.y, ctx->bounds[1]), ctx->bounds[3]);
    }
}

}  // namespace

bool AgentSync(const AgentState& state) {
    IAgentContext* ctx = IAgentGetContext();
    if (const char* what = Refusal(state, ctx)) {
        LogPrintf(LOG_ERROR, "Agent: refused the server's state of agent %u (%s)", state.id, what);
        return false;
    }
    // Makes the record when the id is new, so it must come after the refusal, or a refused state
    // would leave an empty agent behind.
    IAgentRecord& record = ctx->agents[state.id];
    record.sync = state;
    record.predicted = state;
    record.syncTime = ctx->time;
    // Drops a predicted move still under way; otherwise Carry could snap the agent to the old
    // target.
    record.heading = false;
    return true;
}

void AgentRemove(AgentId agent) {
    IAgentGetContext()->agents.erase(agent);
}

void AgentAdvanceTime(unsigned milliseconds) {
    IAgentContext* ctx = IAgentGetContext();
    // The unsigned clock wraps to 0 after about 49.7 days.
    ctx->time += milliseconds;
    if (!milliseconds)
        return;
    for (auto& [id, record] : ctx->agents)
        Carry(&record, milliseconds, ctx);
}

void AgentDestroyAll(unsigned advance) {
    if (advance)
        AgentAdvanceTime(0);
    IAgentContext* ctx = IAgentGetContext();
    // An erased element's iterator is dead, so the loop goes on from the one erase returns.
    for (auto at = ctx->agents.begin(); at != ctx->agents.end();)
        at = at->second.sync.flags & AGENT_FLAG_KEPT ? std::next(at) : ctx->agents.erase(at);
}

void AgentResyncAll() {
    for (auto& [id, record] : IAgentGetContext()->agents) {
        record.predicted = record.sync;
        record.heading = false;
    }
}

// Agents already in the map are not checked against the new bounds here; the next non-zero time
// step clamps their predicted positions.
void AgentSetWorldBounds(const float rect[4]) {
    ASSERT(rect && rect[0] <= rect[2] && rect[1] <= rect[3]);
    IAgentContext* ctx = IAgentGetContext();
    ctx->hasBounds = true;
    ctx->bounds[0] = rect[0] - BOUNDS_MARGIN;
    ctx->bounds[1] = rect[1] - BOUNDS_MARGIN;
    ctx->bounds[2] = rect[2] + BOUNDS_MARGIN;
    ctx->bounds[3] = rect[3] + BOUNDS_MARGIN;
    for (unsigned i = 0; i < 4; ++i)
        ctx->mapRect[i] = rect[i];
}

bool AgentGetMapRect(float rect[4]) {
    ASSERT(rect);
    const IAgentContext* ctx = IAgentGetContext();
    if (ctx->hasBounds) {
        for (unsigned i = 0; i < 4; ++i)
            rect[i] = ctx->mapRect[i];
    }
    return ctx->hasBounds;
}

bool AgentPredictMove(AgentId agent, const AgentPoint& target, float speed) {
    IAgentContext* ctx = IAgentGetContext();
    const auto at = ctx->agents.find(agent);
    if (at == ctx->agents.end() || !Finite(target.x) || !Finite(target.y) || !Finite(speed) || speed < 0 ||
        speed > SPEED_LIMIT)
        return false;
    IAgentRecord& record = at->second;
    AgentState& s = record.predicted;
    const float dx = target.x - s.point.x, dy = target.y - s.point.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A target where the agent already stands counts as a stop, which also keeps the divisions
    // below from dividing by 0. From (0, 0) to (300, 400) at 250 the length is 500, giving a
    // velocity of (150, 200) and a direction of (0.6, 0.8).
    record.heading = speed > 0 && length > 0;
    record.target = target;
    s.velocity[0] = record.heading ? dx / length * speed : 0;
    s.velocity[1] = record.heading ? dy / length * speed : 0;
    // A stop leaves the direction alone, so the agent goes on facing the way it did.
    if (record.heading) {
        s.direction[0] = dx / length;
        s.direction[1] = dy / length;
    }
    return true;
}

unsigned AgentGetTime() {
    return IAgentGetContext()->time;
}

bool AgentIsValid(AgentId agent) {
    return Find(agent) != nullptr;
}

unsigned AgentGetCount() {
    return (unsigned)IAgentGetContext()->agents.size();
}

bool AgentGetPoint(AgentPoint* out, AgentId agent) {
    ASSERT(out);
    const IAgentRecord* record = Find(agent);
    if (record)
        *out = record->predicted.point;
    return record != nullptr;
}

bool AgentGetPosition(float* x, float* y, AgentId agent) {
    ASSERT(x && y);
    const IAgentRecord* record = Find(agent);
    if (record) {
        *x = record->predicted.point.x;
        *y = record->predicted.point.y;
    }
    return record != nullptr;
}

bool AgentGetVelocity(float out[2], AgentId agent) {
    ASSERT(out);
    const IAgentRecord* record = Find(agent);
    if (record) {
        out[0] = record->predicted.velocity[0];
        out[1] = record->predicted.velocity[1];
    }
    return record != nullptr;
}

bool AgentGetDirection(float out[2], AgentId agent) {
    ASSERT(out);
    const IAgentRecord* record = Find(agent);
    if (record) {
        out[0] = record->predicted.direction[0];
        out[1] = record->predicted.direction[1];
    }
    return record != nullptr;
}

// Either output may be null when the caller wants only the other.
unsigned AgentGetDef(AgentId agent, uint32_t* kind, uint32_t* object) {
    const IAgentRecord* record = Find(agent);
    if (!record)
        return 0;
    if (kind)
        *kind = record->predicted.def;
    if (object)
        *object = record->predicted.defObject;
    return 1;
}

uint32_t AgentGetTeamToken(AgentId agent) {
    const IAgentRecord* record = Find(agent);
    return record ? record->predicted.teamToken : AGENT_TEAM_NONE;
}

// An agent synchronised while the clock still stood at 0 also gives 0, so the result cannot tell
// whether an agent exists; AgentIsValid can.
unsigned AgentGetSyncTime(AgentId agent) {
    const IAgentRecord* record = Find(agent);
    return record ? record->syncTime : 0;
}
