// The overlay object and the map's overlay manager, shared by the map core's
// files and its tests.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/map/mapoverlay.h"

struct Map;

const uint32_t MAP_OVERLAY_ROUND = 0x1;
const uint32_t MAP_OVERLAY_REBUILD = 0x2;
const uint32_t MAP_OVERLAY_HIDDEN = 0x4;

struct MapOverlayLayer {
    HGrTexture texture;  // the overlay's own handle
    uint32_t flags;
    float params[MAP_OVERLAY_PARAMS];
};

// The object behind an HMapOverlay; the last handle's close destroys it.
class MapOverlay : public CHandleObject {
public:
    ~MapOverlay() override;

    uint32_t m_checksum = 0;  // the ground query's signature of the geometry held
    uint32_t m_color = 0;     // 0xAARRGGBB
    float m_sine = 0, m_cosine = 0;
    uint32_t m_flags = 0;
    HGrGeoset m_geometry = nullptr;
    TArray<MapOverlayLayer> m_layerArray;
    HGrMaterial m_material = nullptr;
    HGrModel m_model = nullptr;
    PathWaypoint m_position = {};
    float m_radius = 0;         // the circle's, or half the rectangle's diagonal
    float m_rect[4] = {};       // around the position
    float m_texScale[2] = {};   // texture units per world unit
    float m_scale = 1;          // 1 / the scale set
    TLink m_link;
};

struct MapOverlayManager {
    double m_time = 0;
    TList<MapOverlay> m_list{&MapOverlay::m_link};
    bool m_cameraMoved = false;
};

void MapOverlayManagerInit(MapOverlayManager* manager);
// Every overlay must be gone.
void MapOverlayManagerShutdown(MapOverlayManager* manager);
void MapOverlayManagerCameraMoved(MapOverlayManager* manager);
// Appends the visible overlays' models, their geometry fetched again where
// they changed or the camera moved.
void MapOverlayManagerRender(Map* map, float elapsed, TArray<HGrModel>* models);

MapOverlay* MapOverlayFromHandle(HMapOverlay overlay);
// The ground under the footprint, and the model over it (none without ground).
void MapOverlayBuildGeometry(Map* map, MapOverlay* overlay);
// Layer i's texture transform (and pulsed alpha) at time t, under the current view.
void MapOverlayUpdateLayerTransform(MapOverlay* overlay, unsigned layer, double t);
bool MapOverlayValidateParams(const MapOverlay* overlay);
