// The compass square, the world <-> compass mapping, the point followed and
// the way the compass faces.
#include <cmath>

#include "qm/agentview/agentview.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

// Converts between world points, offsets in fractions of the compass side, and frame coordinates.
// CompassOffset scales a world distance, CompassToFrame turns it so that the facing direction
// points up the frame, and CompassToWorld reverses both steps. The conversions expect a unit
// direction, which CompassDirection supplies from the camera callback and remembers between calls.
const float ASPECT = 1.1f;
const unsigned PREF_FLAG_COMPASS_LOCK = 92;
const float MIN_OFFSET_SQ = 0.001f;

CompassCameraProc s_camera;
CompassVec s_direction = {0, 1};

}  // namespace

void CompassSetCameraProc(CompassCameraProc proc) {
    s_camera = proc;
}

CompassRect CompassRectFromSize(float w, float h) {
    // The square sits at the high end of y, leaving the spare strip below it: 100 by 110 gives s =
    // 100 and y from 10 to 110.
    const float s = std::fmin(w, h / ASPECT);
    return {0, h - s, w * ASPECT == h ? w : h / ASPECT, h};
}

CompassVec CompassMeasure(float w, float h) {
    // The side that is too long is cut: 200 by 110 becomes 100 by 110, and so does 100 by 220.
    if (h < ASPECT * w)
        return {h / ASPECT, h};
    if (w < h / ASPECT)
        return {w, ASPECT * w};
    return {w, h};
}

float CompassSide(const CompassRect& rect) {
    return std::fmin(rect.x1 - rect.x0, rect.y1 - rect.y0);
}

CompassVec CompassOffset(CompassVec centre, CompassVec p) {
    return {(p.x - centre.x) * COMPASS_SCALE, (p.y - centre.y) * COMPASS_SCALE};
}

bool CompassInRange(CompassVec centre, CompassVec p, float radius) {
    const CompassVec o = CompassOffset(centre, p);
    return o.x * o.x + o.y * o.y <= radius * radius;
}

CompassVec CompassToFrame(const CompassRect& rect, CompassVec centre, CompassVec d, CompassVec p, float limit) {
    CompassVec o = CompassOffset(centre, p);
    const float r = std::sqrt(o.x * o.x + o.y * o.y);
    // Pinning shortens the offset but keeps its bearing, so CompassToWorld cannot recover a pinned
    // point's true distance.
    if (limit > 0 && r > limit)
        o = {o.x * limit / r, o.y * limit / r};
    // With d = (0, 1), a point 4500 units along +y has offset (0, 0.40625) and lands at half the
    // width and 0.90625 of the height.
    return {(o.x * d.y - o.y * d.x + 0.5f) * (rect.x1 - rect.x0),
            (o.x * d.x + o.y * d.y + 0.5f) * (rect.y1 - rect.y0) + rect.y0};
}

CompassVec CompassToWorld(const CompassRect& rect, CompassVec centre, CompassVec d, CompassVec point) {
    const float a = point.x / (rect.x1 - rect.x0) - 0.5f;
    const float b = (point.y - rect.y0) / (rect.y1 - rect.y0) - 0.5f;
    return {(b * d.x + a * d.y) * COMPASS_INVERSE_SCALE + centre.x, (b * d.y - a * d.x) * COMPASS_INVERSE_SCALE + centre.y};
}

bool CompassInDisc(const CompassRect& rect, CompassVec point) {
    const float a = (point.x - (rect.x0 + rect.x1) / 2) / (rect.x1 - rect.x0);
    const float b = (point.y - (rect.y0 + rect.y1) / 2) / (rect.y1 - rect.y0);
    return a * a + b * b < COMPASS_RADIUS_SQ;
}

int32_t CompassTile(float world) {
    // Rounds to the nearest tile, halves away from zero: 144 gives 2 and -144 gives -2.
    return (int32_t)std::lround(world / COMPASS_TILE);
}

bool CompassFocus(CompassVec* centre) {
    const AgentId focus = AvGetFocusAgent();
    if (!focus || !AvValidate(focus))
        return false;
    Coord3f p;
    AvGetPosition(&p, focus);
    *centre = {p.x, p.y};
    return true;
}

bool CompassIsLocked() {
    return PrefGetFlag(PREF_FLAG_COMPASS_LOCK) != 0;
}

CompassVec CompassDirection() {
    if (s_camera) {
        Coord3f offset;
        s_camera(&offset, false);
        const float sq = offset.x * offset.x + offset.y * offset.y;
        // A camera almost straight above gives no usable bearing, so the last direction is kept
        // and a division by zero avoided.
        if (sq > MIN_OFFSET_SQ) {
            const float k = 1 / std::sqrt(sq);
            s_direction = {offset.x * k, offset.y * k};
        }
    }
    // The stored direction is updated even while locked, so unlocking shows the current bearing at
    // once.
    return CompassIsLocked() ? CompassVec{0, 1} : s_direction;
}
