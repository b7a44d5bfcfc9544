// The agent view manager: it owns every view, finds one by agent id at once,
// keeps the views in a partition of the map, updates them once a frame,
// collects their models in the visual pass, picks the view under the cursor,
// and holds the focus, the two highlight filters, the suspension count and
// the camera. Model handles the views let go of, and those of the frame's
// model array, are closed one frame late so that nothing the frame still
// draws is freed. Process-wide, game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"

class AgentView;

const float AV_PICK_REACH = 5000;
const unsigned AV_PARTITION_TILES = 8;  // tiles per cell side
const unsigned AV_VISIBILITY_LEVEL = 2;

// Bits of the state word.
const uint32_t AV_STATE_CINEMATIC = 0x1;
const uint32_t AV_STATE_VIEWING_OTHER = 0x4;  // the focus is not the player's own agent

// The partition over the map's rectangle (a map must be loaded).
void ManagerInit();
void ManagerDestroy();
bool ManagerIsCreated();

// Registers a view made for its agent. A view the manager cannot hold (its
// agent id is 0, at or past AGENT_ID_LIMIT, or already has a view: a server's
// error) is refused with a log line, and the caller deletes it.
bool ManagerAdd(AgentView* view);
// Unregisters and deletes a view: the only way one is deleted.
void ManagerRemove(AgentView* view);

AgentView* ManagerFindAgent(AgentId agent);
AgentView* ManagerFindChar(AgentId agent);
AgentView* ManagerFindGadget(AgentId agent);
AgentView* ManagerFindItem(AgentId agent);
// The registry's count: one more than the highest registered agent id.
unsigned ManagerGetRegistryCount();
// Appends the agents of the views of exactly that type (0: every view), in
// agent-id order. The walks of the other modules take the ids and find each
// view again, as a removal may take other views with it.
void ManagerCollectType(uint32_t type, TArray<AgentId>* agents);

void ManagerUpdate(float seconds);
// The visual pass: animates the views, in view or not, and appends a new
// reference to each of the frame's models to the caller's array, which the
// caller closes once it has drawn them; the number appended.
unsigned ManagerRenderPass(float seconds, TArray<HGrModel>* models);
// The view under a point of the screen in projected coordinates (-1..1),
// through the current camera transforms; null when none.
AgentView* ManagerPick(uint32_t filter, const float point[2]);
// The agents whose views pass the filter, in agent-id order; those in the
// partition's cells of the rectangle (x0, y0, x1, y1).
void ManagerCollect(uint32_t filter, TArray<AgentId>* agents);
void ManagerCollectInRect(const float rect[4], uint32_t filter, TArray<AgentId>* agents);
// Whether the view was found near the eye by this frame's pass (or by a
// rectangle query since).
bool ManagerIsInView(const AgentView* view);

// Focus: the agent or map marker the camera follows.
void ManagerSetFocusAgent(AgentId agent);
// The marker must exist (asserted).
void ManagerSetFocusMarker(uint32_t marker);
void ManagerSetFocusPoint(Coord3f point);
AgentId ManagerGetFocusAgent();  // 0 unless the focus agent has a view
uint32_t ManagerGetFocusValue();
Coord3f ManagerGetFocusPoint();
bool ManagerIsViewingOther();

// Highlight filters: masks over the view types (0 off).
void ManagerSetFilterA(uint32_t mask);
void ManagerSetFilterB(uint32_t mask);
void ManagerRefreshFilters(AgentView* view);

void ManagerSetState(uint32_t bits);
void ManagerClearState(uint32_t bits);
uint32_t ManagerTestState(uint32_t bits);

// Suspension: views are active while the count is at least 0; the first
// suspend suspends them, the resume that brings the count back to 0 resumes them.
void ManagerSuspend();
void ManagerResume();
bool ManagerIsActive();

// Characters in combat that count for alerts.
void ManagerAlertAdd();
void ManagerAlertRelease();
bool ManagerAlertAny();

// The model is closed at the start of the next update.
void ManagerDeferClose(HModel model);

// The camera, every frame.
void AvSetCamera(Coord3f eye, Coord3f target);
Coord3f AvGetCameraEye();
Coord3f AvGetCameraDir2D();  // the unit direction from eye to target on the ground
float AvDistanceToEye(Coord3f point);
