// Ground overlays: the object behind the handle, its layers and material,
// and the calls the rest of the game makes on it.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grgeo.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/mapoverlayint.h"

namespace {

// These minimums, applied at creation, keep the texture scales finite: at most 0.5 for a circle
// and 1 for a rectangle's side.
const float MIN_RADIUS = 1.0f;
const float MIN_SIDE = 1.0f;
// Every layer draws from the camera-space position through its own texture
// transform, clamped to the footprint.
const int LAYER_TEXOP = GR_TEXOP_BLEND_ALPHA;
const uint32_t LAYER_FLAGS = GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_CLAMP_V | GR_TEXFLAG_TRANSFORM;
const uint32_t LAYER_FLAGS_COLORED = LAYER_FLAGS | GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_CONSTANT |
                                      GR_TEXFLAG_ARG_ALPHA_CONSTANT;
const int LAYER_COORDS = -1;
const uint32_t MATERIAL_FLAGS = GR_MATERIAL_NO_DEPTH_WRITES;
const unsigned SORT_ORDER = 4;
// In the order of EMapOverlayParam. The values pass MapOverlayValidateParams under any layer
// flags, and since every layer starts with the same ones, pulsing layers agree from the start.
const float DEFAULT_PARAMS[MAP_OVERLAY_PARAMS] = {0.5f, 0, 0.5f, 0.1f, 0, 2.0f, 0.7853982f};

// The pointer is borrowed: the overlay still belongs to its handles, so it must not be deleted or
// kept.
MapOverlay* Get(HMapOverlay overlay) {
    return static_cast<MapOverlay*>(HandleGetObject(HandleToRec(overlay), HANDLE_KEY_MAPOVERLAY));
}

// Builds one material from all layers through parallel arrays, where layer i uses texture
// transform i. It overwrites m_material without closing it, so a caller replacing a material
// closes the old one first.
void BuildMaterial(MapOverlay* o) {
    const unsigned count = o->m_layerArray.Count();
    TArray<HGrTexture> textures;
    TArray<int> ops, coords, transforms;
    TArray<uint32_t> flags;
    for (unsigned i = 0; i < count; ++i) {
        const MapOverlayLayer& layer = o->m_layerArray[i];
        textures.Add(layer.texture);
        // The flag's own bit is merged into the operation, so its value is part of the operation
        // code and can't be renumbered freely.
        ops.Add(LAYER_TEXOP | (int)(layer.flags & MAP_OVERLAY_LAYER_TEXOP));
        flags.Add(layer.flags & MAP_OVERLAY_LAYER_COLORED ? LAYER_FLAGS_COLORED : LAYER_FLAGS);
        coords.Add(LAYER_COORDS);
        transforms.Add((int)i);
    }
    o->m_material = GrMaterialCreate(count, textures.Ptr(), ops.Ptr(), flags.Ptr(), coords.Ptr(), transforms.Ptr(),
                                     MATERIAL_FLAGS, SORT_ORDER);
}

// Gives a new overlay its layers, with scale 1, opaque white and default parameters. The material
// is built last because it reads the finished layer records.
void SetLayers(MapOverlay* o, unsigned count, const HGrTexture textures[], const uint32_t flags[]) {
    ASSERT(count && textures);
    o->m_scale = 1.0f;
    o->m_color = 0xFFFFFFFF;
    o->m_layerArray.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        MapOverlayLayer& layer = o->m_layerArray[i];
        ASSERT(textures[i]);
        // The overlay owns this duplicate and closes it in its destructor, so the caller's handle
        // stays the caller's to close.
        layer.texture = HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(textures[i])));
        layer.flags = flags ? flags[i] : 0;
        for (unsigned p = 0; p < MAP_OVERLAY_PARAMS; ++p)
            layer.params[p] = DEFAULT_PARAMS[p];
    }
    BuildMaterial(o);
}

// Both sides must be nonzero. A rectangle from (-50, -25) to (50, 25) gives scales of 0.01 and
// -0.02, the minus turning the texture over vertically, and a radius of half the diagonal, about
// 55.9. The round flag is left to the caller.
void StoreRect(MapOverlay* o, const float rect[4]) {
    for (unsigned i = 0; i < 4; ++i)
        o->m_rect[i] = rect[i];
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    o->m_texScale[0] = 1 / w;
    o->m_texScale[1] = -1 / h;
    o->m_radius = std::sqrt(w * w + h * h) / 2;
}

// A circle is stored as its bounding square: radius 50 gives -50 to 50 on both axes and a scale of
// 0.01. Unlike a rectangle's, the vertical scale stays positive.
void StoreRadius(MapOverlay* o, float radius) {
    o->m_flags |= MAP_OVERLAY_ROUND;
    o->m_radius = radius;
    o->m_rect[0] = o->m_rect[1] = -radius;
    o->m_rect[2] = o->m_rect[3] = radius;
    o->m_texScale[0] = o->m_texScale[1] = 0.5f / radius;
}

// Links the finished overlay into the current map's list, then wraps it in the handle the caller
// receives. This is why creation needs a map.
HMapOverlay Publish(MapOverlay* o) {
    Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    map->overlays.m_list.Link(o);
    return HandleFromRec<HMapOverlay>(HandleCreate(o, "HMapOverlay", HANDLE_KEY_MAPOVERLAY, nullptr, nullptr));
}

// Without a model only the stored colour changes.
void SetModelColor(MapOverlay* o) {
    if (o->m_model)
        GrModelSetSubmodelColor(o->m_model, 0, o->m_color);
}

}  // namespace

// Releases what the overlay owns, each layer's texture handle included, and leaves the map's list
// so that the list keeps no pointer to freed memory.
MapOverlay::~MapOverlay() {
    if (m_model)
        GrModelClose(m_model);
    if (m_geometry)
        GrGeosetClose(m_geometry);
    if (m_material)
        GrMaterialClose(m_material);
    for (const MapOverlayLayer& layer : m_layerArray)
        HandleClose(HandleToRec(layer.texture));
    m_link.Unlink();
}

MapOverlay* MapOverlayFromHandle(HMapOverlay overlay) {
    return Get(overlay);
}

HMapOverlay MapOverlayCreateRect(const float rect[4], unsigned count, const HGrTexture textures[],
                                 const uint32_t flags[]) {
    ASSERT_TEXT(!MathRectIsEmpty(rect), "!MathRectIsEmpty(rect)");
    // Only the high edges move: {0, 0, 0.25, 40} becomes {0, 0, 1, 40}, so a thin rectangle grows
    // away from its low corner.
    const float widened[4] = {rect[0], rect[1], MathMax(rect[2], rect[0] + MIN_SIDE),
                              MathMax(rect[3], rect[1] + MIN_SIDE)};
    ASSERT_TEXT(MathRectIsValid(widened), "MathRectIsValid(rect)");
    MapOverlay* o = new MapOverlay;
    StoreRect(o, widened);
    SetLayers(o, count, textures, flags);
    return Publish(o);
}

HMapOverlay MapOverlayCreateRadius(float radius, unsigned count, const HGrTexture textures[], const uint32_t flags[]) {
    MapOverlay* o = new MapOverlay;
    StoreRadius(o, MathMax(radius, MIN_RADIUS));
    SetLayers(o, count, textures, flags);
    return Publish(o);
}

HGrTexture MapOverlayGetLayerTexture(HMapOverlay overlay, unsigned index) {
    MapOverlay* o = Get(overlay);
    ASSERT(index < o->m_layerArray.Count());
    return HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(o->m_layerArray[index].texture)));
}

void MapOverlayHide(HMapOverlay overlay) {
    Get(overlay)->m_flags |= MAP_OVERLAY_HIDDEN;
}

void MapOverlayShow(HMapOverlay overlay) {
    Get(overlay)->m_flags &= ~MAP_OVERLAY_HIDDEN;
}

void MapOverlaySetColor(HMapOverlay overlay, uint32_t color) {
    MapOverlay* o = Get(overlay);
    if (o->m_color == color)
        return;
    o->m_color = color;
    SetModelColor(o);
}

void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha) {
    MapOverlay* o = Get(overlay);
    if (o->m_color >> 24 == alpha)
        return;
    // Keeps the colour bits: 0xFF336699 with alpha 0x80 becomes 0x80336699.
    o->m_color = (o->m_color & 0xFFFFFF) | (uint32_t)alpha << 24;
    SetModelColor(o);
}

void MapOverlaySetLayerParams(HMapOverlay overlay, unsigned count, const MapOverlayParam params[]) {
    MapOverlay* o = Get(overlay);
    // The whole batch is stored before it is checked. Changing the alpha frequency of two pulsing
    // layers therefore has to be one call, as they disagree after the first value alone.
    for (const MapOverlayParam* ptr = params; ptr < params + count; ++ptr) {
        ASSERT_TEXT(ptr->layerIndex < o->m_layerArray.Count(), "ptr->layerIndex < m_layerArray.Count()");
        ASSERT_TEXT(ptr->param < MAP_OVERLAY_PARAMS, "ptr->param < MAP_OVERLAY_PARAMS");
        o->m_layerArray[ptr->layerIndex].params[ptr->param] = ptr->value;
    }
    const bool validated = MapOverlayValidateParams(o);
    ASSERT_TEXT(validated, "validated");
}

void MapOverlaySetPlacement(HMapOverlay overlay, const PathWaypoint& position, const float rotation[2]) {
    MapOverlay* o = Get(overlay);
    // The comparison is exact, so setting the same placement again asks for no rebuild.
    if (o->m_position.x == position.x && o->m_position.y == position.y && o->m_position.plane == position.plane &&
        o->m_sine == rotation[0] && o->m_cosine == rotation[1])
        return;
    o->m_position = position;
    o->m_sine = rotation[0];
    o->m_cosine = rotation[1];
    o->m_flags |= MAP_OVERLAY_REBUILD;
}

void MapOverlaySetScale(HMapOverlay overlay, float scale) {
    ASSERT_TEXT(scale <= 1.0f, "scale <= 1.0f");
    ASSERT(scale > 0);
    MapOverlay* o = Get(overlay);
    // Stored inverted: a scale of 0.5 is kept as 2.
    o->m_scale = 1 / scale;
    o->m_flags |= MAP_OVERLAY_REBUILD;
}

void MapOverlaySetRect(HMapOverlay overlay, const float rect[4]) {
    // Not widened as at creation, so an empty one would scale the texture by infinity.
    ASSERT_TEXT(!MathRectIsEmpty(rect), "!MathRectIsEmpty(rect)");
    MapOverlay* o = Get(overlay);
    StoreRect(o, rect);
    // StoreRect doesn't touch the round flag, so an overlay that was a circle has to lose it here.
    o->m_flags = (o->m_flags & ~MAP_OVERLAY_ROUND) | MAP_OVERLAY_REBUILD;
}

void MapOverlaySetRadius(HMapOverlay overlay, float radius) {
    // The radius is not raised to MIN_RADIUS as at creation, so it must be positive for the
    // division in StoreRadius.
    ASSERT(radius > 0);
    MapOverlay* o = Get(overlay);
    StoreRadius(o, radius);
    o->m_flags |= MAP_OVERLAY_REBUILD;
}

void MapOverlaySetLayerTexture(HMapOverlay overlay, unsigned index, HGrTexture texture) {
    MapOverlay* o = Get(overlay);
    ASSERT_TEXT(index < o->m_layerArray.Count(), "layerIndex < m_layerArray.Count()");
    ASSERT(texture);
    MapOverlayLayer& layer = o->m_layerArray[index];
    HandleClose(HandleToRec(layer.texture));
    GrMaterialClose(o->m_material);
    layer.texture = HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(texture)));
    // The material holds every layer's texture, so changing one means building it anew, after the
    // new texture is in the layer record. An existing model is then given the new material.
    BuildMaterial(o);
    if (o->m_model)
        GrModelSetMaterial(o->m_model, o->m_material);
    o->m_flags |= MAP_OVERLAY_REBUILD;
}

// Checks only the parameters that a layer's flags put to use, so a layer without pulses passes
// with any values. The ranges are written as negated tests so that a NaN fails them.
bool MapOverlayValidateParams(const MapOverlay* o) {
    const MapOverlayLayer* pulse = nullptr;
    for (const MapOverlayLayer& layer : o->m_layerArray) {
        const float* p = layer.params;
        if (layer.flags & MAP_OVERLAY_LAYER_ALPHA_PULSE) {
            if (!(p[MAP_OVERLAY_ALPHA_DEPTH] > 0 && p[MAP_OVERLAY_ALPHA_DEPTH] <= 1) ||
                !(p[MAP_OVERLAY_ALPHA_FREQUENCY] >= 0))
                return false;
            // One colour carries the pulse: every pulsing layer must pulse alike.
            if (pulse && (pulse->params[MAP_OVERLAY_ALPHA_DEPTH] != p[MAP_OVERLAY_ALPHA_DEPTH] ||
                          pulse->params[MAP_OVERLAY_ALPHA_PHASE] != p[MAP_OVERLAY_ALPHA_PHASE] ||
                          pulse->params[MAP_OVERLAY_ALPHA_FREQUENCY] != p[MAP_OVERLAY_ALPHA_FREQUENCY]))
                return false;
            // Comparing with the previous pulsing layer is enough, since that one already matched
            // those before it.
            pulse = &layer;
        }
        // Scale pulses are checked layer by layer and may differ, as each layer has its own
        // texture transform.
        if ((layer.flags & MAP_OVERLAY_LAYER_SCALE_PULSE) &&
            (!(p[MAP_OVERLAY_SCALE_DEPTH] > 0 && p[MAP_OVERLAY_SCALE_DEPTH] <= 1) ||
             !(p[MAP_OVERLAY_SCALE_FREQUENCY] >= 0)))
            return false;
    }
    return true;
}
