// The map camera's placement, clamping and conversions.
#include "qm/ui/game/map/gmmapcamera.h"

#include <algorithm>

#include "engine/gr/grxform.h"

// Keeps a current and a target centre in m_centre and derives the shown rectangle from the current
// one, the visible size and the zoom. SetTarget goes through ClampCentre to Place, Advance moves
// the current centre on, and VisibleRect and ApplyTransforms read it through FitExtent, which
// works on their local copies. Init and SetVisibleSize have to come first, as clamping needs the
// bounds and the size.
void CMapCamera::Init(FrameId frame, unsigned world, const GmMapRect& mapRect, const GmMapRect& panBounds) {
    m_frame = frame;
    m_world = world;
    m_mapRect = mapRect;
    m_panBounds = panBounds;
    m_centre = {1.0f, {0, 0}, {0, 0}, {0, 0}};
    m_player = {((float)mapRect.x0 + (float)mapRect.x1) / 2, ((float)mapRect.y0 + (float)mapRect.y1) / 2};
}

void CMapCamera::Place(const GmMapPoint& target, bool snap) {
    m_centre.m_target[0] = target.x, m_centre.m_target[1] = target.y;
    if (snap)
        m_centre.m_current[0] = target.x, m_centre.m_current[1] = target.y;
}

void CMapCamera::SetZoom(float z) {
    *ZoomStore() = std::clamp(z, GM_MAP_ZOOM_MIN, GM_MAP_ZOOM_MAX);
    // A new zoom changes the visible extent, so the old target is clamped again, and the centre
    // jumps there without gliding.
    SetTarget(Target(), true);
}

GmMapPoint CMapCamera::FrameToMap(float a, float b) const {
    const float z = GetZoom();
    // b grows upward while map y grows southward, hence the minus. With 400 visible at zoom 2, a =
    // 1 lies 100 right of the centre.
    return {m_centre.m_current[0] + a * (m_visible[0] / z) / 2, m_centre.m_current[1] - b * (m_visible[1] / z) / 2};
}

GmMapPoint CMapCamera::MapToGame(const float gameRect[4], const GmMapPoint& p) const {
    return {gameRect[0] + (p.x - (float)m_mapRect.x0) * GM_MAP_UNIT,
            gameRect[3] - (p.y - (float)m_mapRect.y0) * GM_MAP_UNIT};
}

GmMapPoint CMapCamera::ClampCentre(const GmMapPoint& p) const {
    const float z = GetZoom();
    const float e[2] = {m_visible[0] / z, m_visible[1] / z};
    const float b0[2] = {(float)m_panBounds.x0, (float)m_panBounds.y0},
                b1[2] = {(float)m_panBounds.x1, (float)m_panBounds.y1};
    const float in[2] = {p.x, p.y};
    float out[2];
    // With bounds 0 to 100, an extent of 40 keeps the centre within 20 to 80; an extent of 120
    // does not fit and gives the middle, 50.
    for (unsigned i = 0; i < 2; ++i)
        out[i] = e[i] < b1[i] - b0[i] ? std::max(b0[i] + e[i] / 2, std::min(in[i], b1[i] - e[i] / 2))
                                      : (b0[i] + b1[i]) / 2;
    return {out[0], out[1]};
}

void CMapCamera::VisibleRect(float rect[4]) {
    const float z = GetZoom();
    float extent[2] = {m_visible[0] / z, m_visible[1] / z};
    float centre[2] = {m_centre.m_current[0], m_centre.m_current[1]};
    FitExtent(extent, centre);
    rect[0] = centre[0] - extent[0] / 2, rect[1] = centre[1] - extent[1] / 2;
    rect[2] = centre[0] + extent[0] / 2, rect[3] = centre[1] + extent[1] / 2;
}

void CMapCamera::ApplyTransforms() {
    const float z = GetZoom();
    float e[2] = {m_visible[0] / z, m_visible[1] / z};
    float c[2] = {m_centre.m_current[0], m_centre.m_current[1]};
    FitExtent(e, c);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // Model y is the negated map y, so this brings the rectangle's lower left corner to the
    // origin.
    GrTransformTranslate(GR_TRANSFORM_VIEW, {-(c[0] - e[0] / 2), c[1] + e[1] / 2, 0});
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, {0, 0, e[0], e[1]}, 1);
}

void CMapCameraDocked::FitExtent(float extent[2], float centre[2]) {
    const FrameRect r = FrameGetRect(m_frame);
    const float nx = r.x1 - r.x0, ny = r.y1 - r.y0;
    // Together with the halving below, this picks the side that is cut. For extent 300 around 500
    // and a frame 200 wide, a frame at the left edge shows 450 to 650, any other 350 to 550.
    if (r.x0 < 1)
        centre[0] += extent[0] - nx;
    if (r.y0 < 1)
        centre[1] -= extent[1] - ny;
    if (nx < extent[0])
        centre[0] += (nx - extent[0]) / 2;
    if (ny < extent[1])
        centre[1] += (extent[1] - ny) / 2;
    extent[0] = nx, extent[1] = ny;
}

void CMapCameraDocked::SetTarget(const GmMapPoint&, bool) {
    const GmMapPoint c = ClampCentre({((float)m_mapRect.x0 + (float)m_mapRect.x1) / 2,
                                      ((float)m_mapRect.y0 + (float)m_mapRect.y1) / 2});
    Place(c, true);
}
