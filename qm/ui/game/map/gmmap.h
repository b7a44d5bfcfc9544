// The world map: where the current map and the missions lie on it, in
// world-map units (96 game units each; x eastward, y southward, while game y
// grows northward).
#pragma once

#include <cstdint>

const float GM_MAP_UNIT = 96;
const uint32_t GM_MAP_NO_TRAIL = 0x40000;  // mission flag: the trail is not shown

struct GmMapRect {
    uint32_t x0, y0, x1, y1;
};
// A world-map point; (+inf, +inf) is none.
struct GmMapPoint {
    float x, y;
};

bool GmMapRectIsValid(const GmMapRect& rect);
bool GmMapPointIsNone(const GmMapPoint& point);

// Where the mission's map lies on the world map in the current kind of map:
// its explorable rectangle (or the outpost one when that is all zero), on an
// outpost the other way about. All zero for a mission that is none.
GmMapRect GmMapGetMissionRect(unsigned mission);
// The current challenge's mission, MISSIONS without one.
unsigned GmMapGetChallengeMission();
// A game point on the current map (lying at rect) as a world-map point.
GmMapPoint GmMapPointToWorld(const GmMapRect& rect, float x, float y);
// The same against given map bounds (x0, y0, x1, y1 in game units).
GmMapPoint GmMapPointToWorldIn(const float bounds[4], const GmMapRect& rect, float x, float y);
// Where a mission's location is drawn, or none (no mission, an invalid
// rectangle of the current map, a mission of another world, no place).
GmMapPoint GmMapGetMissionPosition(const GmMapRect& rect, unsigned mission);
bool GmMapIsTrailAllowed(unsigned mapKind, uint32_t missionFlags);

// The callout tail from a label's content rectangle (x0, y0, x1, y1) to its
// anchor: four points (the anchor first) and 0, 3 or 6 indices (the count
// returned). The bottom edge lies 3 below the rectangle, so the tail leaves
// a label from under its lower border.
unsigned GmMapTailGeometry(const float content[4], float ax, float ay, float points[4][2], uint16_t indices[6]);
