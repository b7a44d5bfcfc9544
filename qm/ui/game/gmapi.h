// What the UI foundation and the game windows call of the game view's
// module: the camera settings the preferences feed, how long a text stays on
// screen, the texts of item type unlocks, whether an agent or a player is on
// the player's side, and the lists' order tables; the skill icons' shared
// texture cache is the skill icon control's. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/map/services/mspos.h"
#include "qm/ui/game/controls/gmctlskimage.h"

// The preferences "CameraFov" and "CameraRotationSpeed".
void GmCamSetFovDegrees(float degrees);
void GmCamSetRotationSpeed(float speed);
void GmCamComputePointView(const MapPoint& point, float yaw, Coord3f* eye, Coord3f* target);

// 1 s and 0.075 s for each character (asserts the text).
float GmTextDisplaySeconds(const wchar_t text[]);

// Flags of an item type's unlock.
const uint32_t GM_UNLOCK_FLAG_WEAPON = 0x10000;
const uint32_t GM_UNLOCK_FLAG_FOCUS = 0x100000;
const uint32_t GM_UNLOCK_FLAG_ALWAYS = 0x4000000;
const unsigned GM_TEXT_NONE = 100298;
unsigned GmItemTypeGetUnlockTextId(unsigned itemType, uint32_t flags);

// Whether the player or agent is on the player's side: the player itself and
// its character, and, while its character shows the party flag, the party's
// players, heroes and henchmen; everything while observing.
bool GmIsOwnSidePlayer(uint32_t player);
bool GmIsOwnSideAgent(AgentId agent);

// The order tables of the lists: pairs {value, position}. Kinds without one
// give none and 0.
struct GmOrderPair {
    uint32_t value;
    uint32_t position;
};
void GmGetOrderTable(unsigned kind, const GmOrderPair** table, unsigned* count);
