// Ghosts: transient effect models the agent views place in the world (a
// spell on a character, a splash around a wading one, a beam between two, a
// ground marker). A ghost plays one sequence, may follow an agent (at its
// body's centre or an action point of its model), may face another agent or
// stretch a beam to it, and goes after its duration and, when its model has
// one, its closing phase. Ghosts live on triggers; their records are
// recycled. Game thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"

struct AvGhost;

const uint32_t GHOST_FLAG_CENTER_ON_BODY = 0x1;  // at the body's centre: half its height up
const uint32_t GHOST_FLAG_NO_PRELOAD = 0x2;      // made from a file without waiting for it
const uint32_t GHOST_FLAG_CREATE_FULL = 0x4;     // from a file with creation flags 10, not 2
const uint32_t GHOST_FLAG_WATER_EFFECT = 0x8;    // on the water around its agent; never with 0x1
const uint32_t GHOST_FLAG_CLOSING = 0x10;        // its closing phase runs
const uint32_t GHOST_FLAG_BEAM = 0x20;           // from the followed agent to the second
const uint32_t GHOST_FLAG_PLACED = 0x40;         // placement changed this frame
const uint32_t GHOST_FLAG_FOLLOW_AGENT = 0x80;
const uint32_t GHOST_FLAG_FACE_AGENT = 0x100;    // faces the second agent
const float GHOST_FOREVER = std::numeric_limits<float>::infinity();  // a duration that never ends

// Duration 0: the sequence's own length, played once.
AvGhost* AvGhostCreateAt(HModel model, uint32_t seqId, float duration, Coord3f position, uint32_t flags);
AvGhost* AvGhostCreateOnAgent(HModel model, uint32_t seqId, float duration, AgentId agent, uint32_t flags);
// None while the file still loads (unless GHOST_FLAG_NO_PRELOAD).
AvGhost* AvGhostCreateFromFile(const wchar_t fileName[], uint32_t seqId, float duration, Coord3f position,
                               uint32_t flags);

void AvGhostFollowAgent(AvGhost* ghost, AgentId agent);
void AvGhostSetBeamTarget(AvGhost* ghost, AgentId agent);
void AvGhostFaceAgent(AvGhost* ghost, AgentId agent);
void AvGhostSetFacing(AvGhost* ghost, const float direction[2]);
void AvGhostSetScale(AvGhost* ghost, float scale);  // 0 leaves the model's
void AvGhostSetTeamColor(AvGhost* ghost, unsigned teamColor);
void AvGhostPlaySequence(AvGhost* ghost, uint32_t seqId);

// The first water ghost of the agent, until it is scheduled to go.
AvGhost* AvGhostFindWater(AgentId agent);
// Goes after the delay (the first of several such to fall due wins).
void AvGhostDestroyAfter(AvGhost* ghost, float delay);
// Called when the ghost's end begins (its closing phase, or its release when
// its model has none); not by AvGhostRelease or AvGhostDestroyAll.
void AvGhostSetClosingCallback(AvGhost* ghost, void (*callback)(AvGhost* ghost));
// Goes now: its triggers are cancelled, its model closed.
void AvGhostRelease(AvGhost* ghost);

// Every frame: the ghosts follow and face their agents and their models are
// appended to the list; whether any were.
bool AvGhostUpdateAll(float seconds, TArray<HGrModel>* models);
void AvGhostDestroyAll();

// What the tests read of a ghost.
struct AvGhostState {
    uint32_t flags;
    Coord3f position;
    float facing[2];
    AgentId followed, second;
    uint32_t attachKey;
    unsigned triggers;
    HModel model;
};
bool AvGhostGetState(const AvGhost* ghost, AvGhostState* state);
unsigned AvGhostCount();  // active ones
AvGhost* AvGhostGetNewest();  // the last made of the active ones
