// Where the game's maps and the missions' locations lie on the world map.
#include <cmath>
#include <limits>

#include "engine/map/map.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/map/gmmap.h"

namespace {

// The location's icon point in a mission's record (both 0 = none).
const unsigned WORD_ICON_X = 16, WORD_ICON_Y = 17;
const float ICON_LIFT = 35;  // the point lies this far above the icon's reference point

// Infinity on both axes stands for "no position", so a real point at (0, 0) stays usable.
// GmMapPointIsNone tests for it.
const float NONE = std::numeric_limits<float>::infinity();

GmMapRect RectAt(const uint32_t* words, unsigned first) {
    return {words[first], words[first + 1], words[first + 2], words[first + 3]};
}

// All four words zero means the record gives no rectangle. An empty or reversed rectangle with a
// nonzero word is not zero here, yet still fails GmMapRectIsValid.
bool IsZero(const GmMapRect& r) {
    return !r.x0 && !r.y0 && !r.x1 && !r.y1;
}

// The world the player is in: that of the mission played, none without one.
unsigned CurrentWorld() {
    const unsigned mission = MissionCliGetMission();
    // An out-of-range mission gives ~0u, so GmMapGetMissionPosition finds no match for ordinary
    // world numbers.
    return mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_KIND] : ~0u;
}

}  // namespace

bool GmMapRectIsValid(const GmMapRect& rect) {
    return rect.x0 < rect.x1 && rect.y0 < rect.y1;
}

bool GmMapPointIsNone(const GmMapPoint& point) {
    return std::isinf(point.x) && std::isinf(point.y);
}

GmMapRect GmMapGetMissionRect(unsigned mission) {
    if (mission >= MISSIONS)
        return {};
    const uint32_t* words = ConstMissionGetClientData(mission).words;
    const GmMapRect outpost = RectAt(words, CONST_MISSION_WORD_OUTPOST_RECT);
    const GmMapRect explorable = RectAt(words, CONST_MISSION_WORD_EXPLORABLE_RECT);
    // The kind of map being played picks the preferred rectangle, and the other stands in when
    // that one is zero. The same mission can therefore give a different rectangle in an outpost
    // than elsewhere.
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
        return IsZero(outpost) ? explorable : outpost;
    return IsZero(explorable) ? outpost : explorable;
}

unsigned GmMapGetChallengeMission() {
    // MISSIONS doubles as "no mission", both when the call fails and when it succeeds without
    // filling the value in.
    unsigned mission = MISSIONS;
    if (!CharCliChallengeGetCurrent(nullptr, nullptr, &mission))
        return MISSIONS;
    return mission;
}

GmMapPoint GmMapPointToWorldIn(const float bounds[4], const GmMapRect& rect, float x, float y) {
    if (!GmMapRectIsValid(rect))
        return {(float)rect.x0, (float)rect.y0};
    // The y axis flips: the map's top edge, bounds[3], lands on rect.y0, and smaller map y gives
    // larger world y. The point (bounds[0], bounds[3]) becomes exactly (x0, y0).
    return {(x - bounds[0]) / GM_MAP_UNIT + (float)rect.x0, (bounds[3] - y) / GM_MAP_UNIT + (float)rect.y0};
}

GmMapPoint GmMapPointToWorld(const GmMapRect& rect, float x, float y) {
    // With no map created the bounds stay zero, so the point is scaled and offset from the
    // rectangle's corner alone.
    float bounds[4] = {};
    if (MapIsCreated())
        MapGetRect(bounds);
    return GmMapPointToWorldIn(bounds, rect, x, y);
}

GmMapPoint GmMapGetMissionPosition(const GmMapRect& rect, unsigned mission) {
    if (mission >= MISSIONS || !GmMapRectIsValid(rect))
        return {NONE, NONE};
    const uint32_t* words = ConstMissionGetClientData(mission).words;
    if (words[CONST_MISSION_WORD_KIND] != CurrentWorld())
        return {NONE, NONE};
    // An icon point wins over the rectangle's centre. One nonzero word is enough, so an icon on an
    // axis still counts.
    if (words[WORD_ICON_X] || words[WORD_ICON_Y])
        return {(float)words[WORD_ICON_X], (float)words[WORD_ICON_Y] - ICON_LIFT};
    const GmMapRect r = GmMapGetMissionRect(mission);
    if (IsZero(r))
        return {NONE, NONE};
    // Halved in 64 bits: the sum of two record words may pass 32.
    return {(float)(((uint64_t)r.x0 + r.x1) / 2), (float)(((uint64_t)r.y0 + r.y1) / 2)};
}

bool GmMapIsTrailAllowed(unsigned mapKind, uint32_t missionFlags) {
    return mapKind != MISSION_MAP_OUTPOST && !(missionFlags & GM_MAP_NO_TRAIL);
}

// Builds the tail from the content box to the anchor (ax, ay). Point 0 is the tip, 1 the nearest
// corner, 2 the other corner on the same horizontal edge and 3 the other on the same vertical
// edge. For content {0, 0, 100, 50} and anchor (20, 80) the box is 5..96 by 4..53, so one triangle
// joins the tip with (96, 53) and (5, 53), and 3 is returned.
unsigned GmMapTailGeometry(const float content[4], float ax, float ay, float points[4][2], uint16_t indices[6]) {
    const float x0 = content[0] + 5, y0 = content[1] + 4, x1 = content[2] - 4, y1 = content[3] + 3;
    const bool vertical = ay > y1 || ay < y0, horizontal = ax > x1 || ax < x0;
    const float xn = ax < (content[0] + content[2]) / 2 ? x0 : x1, xf = xn == x0 ? x1 : x0;
    const float yn = ay < (content[1] + content[3]) / 2 ? y0 : y1, yf = yn == y0 ? y1 : y0;
    const float p[4][2] = {{ax, ay}, {xn, yn}, {xf, yn}, {xn, yf}};
    for (unsigned i = 0; i < 4; ++i)
        points[i][0] = p[i][0], points[i][1] = p[i][1];
    unsigned n = 0;
    // An anchor beyond a corner sets both flags and yields two triangles, 6 indices. One inside
    // the box yields 0, and the indices are then left unwritten.
    if (vertical)
        indices[n++] = 0, indices[n++] = 2, indices[n++] = 1;
    if (horizontal)
        indices[n++] = 0, indices[n++] = 1, indices[n++] = 3;
    return n;
}
