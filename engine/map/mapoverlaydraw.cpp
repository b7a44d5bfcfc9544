// The map's overlay manager: each frame the visible overlays fetch the
// ground under them where it may have changed, pulse, turn and scale their
// layers and join the render list.
#include <cmath>

#include "engine/gr/grgeo.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/mapoverlayint.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/model/model.h"

namespace {

// Keeps a model lying over the ground beneath each visible overlay and sets its layers' texture
// transforms every frame. MapOverlayManagerRender drives it: it advances the shared clock, calls
// MapOverlayBuildGeometry where an overlay asks for it or the camera moved, then updates the
// layers and appends the model. Plane 0 takes its ground from the terrain, other planes from a
// prop's model. A null m_model means there is nothing to draw, so the layers are touched only
// after that test.
const double TWO_PI = 6.283185307179586;
const float LIFT = -0.5f;  // half a unit above the ground it covers

// Nulling the handle lets this run twice without a second close and makes the next successful
// build create a new model.
void DropModel(MapOverlay* o) {
    if (o->m_model)
        GrModelClose(o->m_model);
    o->m_model = nullptr;
}

// The prop surface of the overlay's plane; false without a prop model there.
bool PropGeometry(Map* map, MapOverlay* o, int* changed) {
    int prop, layer;
    PathGetProp(map->path, o->m_position.plane, &prop, &layer);
    // Negative numbers mean no prop; they are tested before the cast, which would turn -1 into a
    // huge index.
    const HModel model = prop < 0 || layer < 0 ? nullptr : PropsGetModel(map->props, (unsigned)prop);
    if (!model)
        return false;
    const MapPoint point = {o->m_position.x, o->m_position.y, o->m_position.plane};
    float height = 0;
    MapQueryAltitude(point, o->m_radius, &height, nullptr);
    unsigned geometryChanged = 0;
    ModelGetLayerGeometry(model, {point.x, point.y, height}, (unsigned)layer + 1, o->m_radius, &o->m_geometry,
                          &o->m_checksum, &geometryChanged);
    HandleClose(HandleToRec(model));
    *changed = geometryChanged != 0;
    return true;
}

void TerrainGeometry(Map* map, MapOverlay* o, int* changed) {
    const float x = o->m_position.x, y = o->m_position.y;
    if (o->m_flags & MAP_OVERLAY_ROUND) {
        TrnGetCircleGeometry(map->terrain, {x, y, o->m_radius}, &o->m_geometry, &o->m_checksum, changed);
        return;
    }
    // Clockwise with y up, each turned by the placement about the position.
    const float* r = o->m_rect;
    const float shape[4][2] = {{r[0], r[1]}, {r[0], r[3]}, {r[2], r[3]}, {r[2], r[1]}};
    float corners[4][2];
    // With sine 1 and cosine 0, a quarter turn, the corner (-1, -2) lands at (x + 2, y - 1).
    for (unsigned i = 0; i < 4; ++i) {
        const float px = shape[i][0], py = shape[i][1];
        corners[i][0] = x + o->m_cosine * px - o->m_sine * py;
        corners[i][1] = y + o->m_sine * px + o->m_cosine * py;
    }
    TrnGetRectGeometry(map->terrain, corners, &o->m_geometry, &o->m_checksum, changed);
}

}  // namespace

void MapOverlayBuildGeometry(Map* map, MapOverlay* o) {
    MapTrace("overlay geometry");
    int changed = 0;
    if (o->m_position.plane) {
        if (!PropGeometry(map, o, &changed)) {
            DropModel(o);
            return;
        }
    } else {
        TerrainGeometry(map, o, &changed);
    }
    if (!o->m_geometry) {
        DropModel(o);
        return;
    }
    // Unchanged ground is not enough to stop here: a model dropped on an earlier pass must be made
    // again even if the geometry is the same.
    if (o->m_model && !changed)
        return;
    DropModel(o);
    const HGrGeometry geometry = GrGeometry(o->m_geometry);
    o->m_model = GrModelCreate(1, &geometry, &o->m_material, nullptr, &o->m_color);
    // The model takes its world transform from the top of the stack, so the lift is set on a
    // pushed entry and popped to leave the caller's transform as it was.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, LIFT});
    GrModelSetWorldTransform(o->m_model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void MapOverlayUpdateLayerTransform(MapOverlay* o, unsigned index, double t) {
    const MapOverlayLayer& layer = o->m_layerArray[index];
    const float* p = layer.params;
    if (layer.flags & MAP_OVERLAY_LAYER_ALPHA_PULSE) {
        const double pulse = (std::cos((t + p[MAP_OVERLAY_ALPHA_PHASE]) * TWO_PI * p[MAP_OVERLAY_ALPHA_FREQUENCY]) + 1) *
                             p[MAP_OVERLAY_ALPHA_DEPTH] * 0.5;
        // An alpha of 200 with depth 0.5 swings between 100 and 200, rounded to the nearest.
        // m_color keeps the colour set, so the pulse never builds on its own result.
        const double alpha = std::floor((o->m_color >> 24) * (1 - pulse) + 0.5);
        GrModelSetSubmodelColor(o->m_model, 0, (o->m_color & 0xFFFFFF) | (uint32_t)alpha << 24);
    }
    float s = o->m_sine, c = o->m_cosine;
    if (layer.flags & MAP_OVERLAY_LAYER_ROTATE) {
        const double angle = t * p[MAP_OVERLAY_ROTATION_SPEED];
        s = (float)std::cos(angle);
        c = (float)std::sin(angle);
    }
    float su = o->m_scale * o->m_texScale[0], sv = o->m_scale * o->m_texScale[1];
    if (layer.flags & MAP_OVERLAY_LAYER_SCALE_PULSE) {
        const double pulse = (std::cos((p[MAP_OVERLAY_SCALE_PHASE] + t) * TWO_PI * p[MAP_OVERLAY_SCALE_FREQUENCY]) + 1) *
                             p[MAP_OVERLAY_SCALE_DEPTH];
        // Depth 0.5 moves pulse between 0 and 1 and k between 1 and 2; at 2 the texture
        // coordinates run twice as fast and the picture is half as large.
        const float k = (float)(2 / (2 - pulse));
        su *= k;
        sv *= k;
    }
    // The footprint's centre in the world: the position and the middle of
    // the shape, turned with it.
    const float mx = (o->m_rect[0] + o->m_rect[2]) / 2, my = (o->m_rect[1] + o->m_rect[3]) / 2;
    const float cx = o->m_position.x + o->m_cosine * mx - o->m_sine * my;
    const float cy = o->m_position.y + o->m_sine * mx + o->m_cosine * my;
    // Camera space back to the world, about the centre, turned back by the
    // rotation, scaled into the texture around its middle.
    const float row0[4] = {c, s, 0, 0}, row1[4] = {-s, c, 0, 0}, row2[4] = {0, 0, 1, 0};
    // The footprint's centre ends at (0.5, 0.5), the middle of the texture. The inverse view makes
    // the result depend on the camera, so it is set anew every frame.
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, {su, sv, 1}, {0.5f, 0.5f, 0});
    GrTransformMultiply(GR_TRANSFORM_TEXTURE, row0, row1, row2);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, {-cx, -cy, 0});
    GrTransformMultiplyInverseView(GR_TRANSFORM_TEXTURE);
    GrModelSetTextureTransform(o->m_model, index);
}

void MapOverlayManagerInit(MapOverlayManager* manager) {
    manager->m_time = 0;
    manager->m_cameraMoved = false;
}

void MapOverlayManagerShutdown(MapOverlayManager* manager) {
    ASSERT_TEXT(!manager->m_list.Head(), "!m_list.Head()");
}

void MapOverlayManagerCameraMoved(MapOverlayManager* manager) {
    manager->m_cameraMoved = true;
}

void MapOverlayManagerRender(Map* map, float elapsed, TArray<HGrModel>* models) {
    MapOverlayManager& m = map->overlays;
    m.m_time += elapsed;
    if (!m.m_list.Head())
        m.m_time = 0;
    for (MapOverlay* o = m.m_list.Head(); o; o = m.m_list.Next(o)) {
        // The test is on the colour set, not the pulsed alpha. A skipped overlay keeps its rebuild
        // flag until it is next drawn.
        if ((o->m_flags & MAP_OVERLAY_HIDDEN) || !(o->m_color >> 24))
            continue;
        if ((o->m_flags & MAP_OVERLAY_REBUILD) || m.m_cameraMoved) {
            o->m_flags &= ~MAP_OVERLAY_REBUILD;
            MapOverlayBuildGeometry(map, o);
        }
        if (!o->m_model)
            continue;
        for (unsigned i = 0; i < o->m_layerArray.Count(); ++i)
            MapOverlayUpdateLayerTransform(o, i, m.m_time);
        models->Add(o->m_model);
    }
    // Cleared only after the loop, so that one camera move reaches every visible overlay in the
    // list.
    m.m_cameraMoved = false;
}
