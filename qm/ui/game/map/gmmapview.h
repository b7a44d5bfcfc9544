// The world map of one world drawn into a host frame's viewport: the
// parchment tiles, the detailed chunk images cut to the explored area and
// cross-faded with the satellite tiles (whose alpha is the explored area),
// and the edge mask over everything beyond the world's bounds. Models are
// built once in model space (world-map y negated, north up) and only
// recoloured per frame. The host owns the view and drives it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/game/map/gmmap.h"
#include "qm/ui/game/map/gmmapint.h"

// One quad of a tile grid: top-left, bottom-left, top-right, bottom-right.
struct GmMapGridVertex {
    float x, y, z, u, v;
};
// The quads of a grid of cx x cy tiles of tx x ty texels over a model-space
// rectangle (x0, y0, x1, y1), row-major; with overlap neighbouring tiles
// share a texel row and column. Texture coordinates are inset half a texel.
std::vector<GmMapGridVertex> GmMapTileGrid(const float rect[4], unsigned cx, unsigned cy, unsigned tx, unsigned ty,
                                           bool overlap);
// One model of those quads, a submodel a tile with its material (row-major).
HGrModel MapBuildTileGridModel(const float rect[4], unsigned cx, unsigned cy, unsigned tx, unsigned ty, bool overlap,
                               const HGrMaterial materials[]);

// The edge mask between an inner and an outer model-space rectangle: solid
// outside the inner one, bands of width band ramping clear inside it.
const unsigned GM_MAP_EDGE_VERTICES = 16, GM_MAP_EDGE_INDICES = 48;
void GmMapEdgeMaskGeometry(const float inner[4], float band, const float outer[4],
                           GmMapGridVertex vertices[GM_MAP_EDGE_VERTICES], uint16_t indices[GM_MAP_EDGE_INDICES]);
HGrModel MapCreateEdgeMaskModel(const float inner[4], float band, const float outer[4]);
void MapUpdateEdgeMaskModel(HGrModel model, const float inner[4], float band, const float outer[4]);
// The band is wide where the bounds overlap the world's data rectangle (both model space).
float GmMapEdgeBand(const float bounds[4], const float data[4]);

// Chunk columns (or rows) a view of this many world-map units touches.
unsigned GmMapVisibleChunks(float extent);
// An alpha or grey level from a float: floored, low 8 bits kept.
uint32_t GmMapLevel(float value);

// The trail: the visited grid's cells are 1152 game units; a non-zero word is
// one point, bits 0-5 its x and bits 6-11 its y fraction of the cell in 63ths.
const unsigned GM_MAP_TRAIL_CELL = 1152;
// The player's cell (column, row) of the grid over the current map, clamped into it.
void GmMapTrailCell(const GmMapRect& map, const unsigned dims[2], const GmMapPoint& player, unsigned cell[2]);
// Every point of the grid, row-major, in world-map units.
void GmMapTrailPoints(const uint16_t* grid, const unsigned dims[2], const GmMapRect& map,
                      std::vector<GmMapPoint>* points);
// A point's dot in model space: four vertices and six indices from first on.
void GmMapTrailQuad(const GmMapPoint& p, unsigned first, GmMapGridVertex vertices[4], uint16_t indices[6]);
// The quest marker's heading: from the map's middle, or from the player when
// the player stands beyond it; 0 without a marker or a map.
float GmMapMarkerAngle(const GmMapRect& map, const GmMapPoint& player, const GmMapPoint& marker);

class CMapView {
public:
    CMapView() = default;
    CMapView(const CMapView&) = delete;
    CMapView& operator=(const CMapView&) = delete;

    // io null reads the archive; a test passes its own.
    void Init(unsigned world, uint32_t flags, CMapChunkIo* io = nullptr);
    void Destroy();
    void Update(float elapsed);
    void Render();
    void RenderMarker();

    void SetMapRect(const GmMapRect& rect);
    // World-map rectangles (x0, y0, x1, y1).
    void SetBounds(const float rect[4]);
    void SetViewRect(const float rect[4]);
    void SetRenderRect(const float rect[4]);
    void SetTransparency(float transparency);
    void SetAmount(float amount);
    void SetMarkerScale(float scale) { m_markerScale = scale; }
    void EnableTrail(bool on) { m_trailEnabled = on; }
    void SetPlayerPosition(const GmMapPoint& p);
    // The host's active quest: kept for the host to compare.
    void SetMarkers(int32_t kind, const GmMapPoint& p0, const GmMapPoint& p1);
    void ClearMarkers();
    int32_t MarkerKind() const { return m_markerKind; }
    void UpdateExplored(const float rect[4]);

    // What the last render drew, for tests: the chunk models' alpha (0 when
    // none drawn) and the satellite's (0 when not drawn).
    struct Drawn {
        unsigned groups = 0;
        unsigned chunks = 0;
        uint32_t chunkAlpha = 0;
        bool satellite = false;
        uint32_t satelliteAlpha = 0;
        unsigned trailDots = 0;  // 0 when the trail is not drawn
        bool paper = false;
        int marker = -1;  // the marker drawn, -1 none
        uint32_t markerAlpha = 0;
    };
    const Drawn& LastDrawn() const { return m_drawn; }
    unsigned VisibleColumns() const { return m_visible[0]; }
    unsigned VisibleRows() const { return m_visible[1]; }
    const float* OuterRect() const { return m_outer; }
    unsigned EdgeBuilds() const { return m_edgeBuilds; }
    const CMapChunkCache& Chunks() const { return m_chunks; }
    float MarkerAngle(unsigned marker) const { return m_markerAngle[marker]; }

private:
    unsigned m_world = 0;
    uint32_t m_flags = 0;
    uint32_t m_chunkCX = 0, m_chunkCY = 0;
    uint32_t m_parchmentCX = 0, m_parchmentCY = 0;
    uint32_t m_satelliteCX = 0, m_satelliteCY = 0, m_satelliteSide = 0;
    CMapChunkCache m_chunks;
    std::unique_ptr<CMapChunkIo> m_ownIo;
    HGrModel m_parchment = nullptr, m_satellite = nullptr, m_edge = nullptr, m_paper = nullptr;
    HGrModel m_markerModel[2] = {};
    HGrDynaset m_trail = nullptr;
    HGrModel m_trailModel = nullptr;
    unsigned m_trailCell[2] = {~0u, ~0u};
    std::vector<GmMapPoint> m_trailPoints;
    std::vector<HGrTexture> m_satelliteTextures;
    float m_outer[4] = {}, m_bounds[4] = {}, m_data[4] = {};
    unsigned m_edgeBuilds = 0;
    unsigned m_visible[2] = {};
    int32_t m_firstVisible[2] = {};
    float m_lastViewSize[2] = {};
    float m_renderRect[4] = {};
    GmMapRect m_mapRect = {};
    GmMapPoint m_player = {0, 0};
    int32_t m_markerKind = -1;
    GmMapPoint m_marker[2] = {};
    float m_markerAngle[2] = {};
    unsigned m_markerToDraw = 0;
    uint32_t m_markerAlpha = 0;
    bool m_trailEnabled = false;
    float m_time = 0, m_transparency = 0, m_amount = 1, m_markerScale = 1;
    std::vector<HGrModel> m_list;
    std::vector<unsigned> m_groups;
    Drawn m_drawn;

    void BuildParchment();
    void BuildSatellite();
    void BuildEdge();
    void BuildOverlays();
    void UpdateTrail();
    void WriteSatelliteAlpha(const GmMapRange& texels);
    void CloseGroup() { m_groups.push_back((unsigned)m_list.size()); }
    void AddChunkModels(float x);
    void AddSatelliteModel(float x);
};
