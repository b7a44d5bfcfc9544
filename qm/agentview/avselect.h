// Selection and targeting inside the agent views: the player's manual target,
// the automatic target the client proposes from what the player faces, the
// agent under the cursor, the cycle of candidates the targeting commands walk
// and the ground marker. The interface's AvSelect and AvTarget functions
// (agentview.h) stand on these. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"

class AgentView;
HANDLE_DECLARE(HMapOverlay);

const unsigned SELECT_ART = 3;  // the selection arts: dashed, double, plain

void SelectInit();
void SelectDestroy();
void SelectUpdate(float seconds);
// Around the manager's suspension: the selection is saved and cleared, then
// restored.
void SelectSuspend();
void SelectResume();

// Hooks of the views' life: a character view was made; a view goes (its
// references are dropped); a view's looks changed (its marks are shown anew).
void SelectOnCharCreated(AgentId agent);
void SelectOnRemove(AgentId agent, bool isCharacter);
void SelectRefreshAgent(AgentId agent);
// The view leaves the cycle of the targeting commands.
void SelectLeaveCycle(AgentView* view);

// The art's round ground overlay of the radius (null when the map makes none).
HMapOverlay SelectCreateOverlay(float radius, unsigned art);

// What the automatic target weighs: a view at (dx, dy) from the focus point
// with the camera's horizontal direction; 0 past 1250 units.
float SelectFacingScore(float dx, float dy, Coord3f cameraDir2D);
// What the cycle weighs: the angle off the facing, the distance and the
// filter's weight; above SELECT_CYCLE_LIMIT no candidate.
const float SELECT_CYCLE_LIMIT = 4500;
float SelectCycleScore(float originAngle, float dx, float dy, float weight);
