// The world map view: its layers built once, the chunk window moved with the
// view, and each frame's colours and draw calls, one a group.
#include "qm/ui/game/map/gmmapview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "qm/const/constworld.h"
#include "qm/ui/game/map/gmmapchunkio.h"

namespace {

const float NONE = std::numeric_limits<float>::infinity();
const uint32_t SATELLITE_TEXTURE_FLAGS = 0x170;

uint32_t White(uint32_t alpha) {
    return alpha << 24 | 0xFFFFFF;
}
uint32_t Grey(uint32_t g) {
    return g << 24 | g << 16 | g << 8 | g;
}

void Identity(HGrModel model) {
    if (!model)
        return;
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
}

HGrMaterial TileMaterial(HGrTexture texture) {
    const int op = 7;
    const uint32_t layer = 410;
    return GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, 0x3E0, 0);
}

// A world-map rectangle in model space: y negated, so north is up.
void ModelSpace(const float rect[4], float out[4]) {
    out[0] = rect[0], out[1] = -rect[3], out[2] = rect[2], out[3] = -rect[1];
}

}  // namespace

void CMapView::Init(unsigned world, uint32_t flags, CMapChunkIo* io) {
    m_world = world;
    m_flags = flags;
    m_markerKind = -1;
    m_marker[0] = m_marker[1] = {NONE, NONE};
    m_time = 0, m_transparency = 0, m_amount = 1, m_markerScale = 1;
    const ConstWorldData& w = ConstWorldGetData(world);
    m_chunkCX = w.chunkCX, m_chunkCY = w.chunkCY;
    m_parchmentCX = w.parchmentCX, m_parchmentCY = w.parchmentCY;
    m_satelliteCX = w.satelliteCX, m_satelliteCY = w.satelliteCY;
    m_satelliteSide = m_chunkCX * 64 / m_satelliteCX;
    if (!io) {
        m_ownIo = std::make_unique<CMapChunkArchiveIo>();
        io = m_ownIo.get();
    }
    m_chunks.Init(world, m_chunkCX, m_chunkCY, io);
    const float data[4] = {(float)w.dataRect[0], (float)w.dataRect[1], (float)w.dataRect[2], (float)w.dataRect[3]};
    ModelSpace(data, m_data);
    std::copy(m_data, m_data + 4, m_bounds);
    std::copy(m_data, m_data + 4, m_outer);
    BuildEdge();
    BuildParchment();
    BuildSatellite();
    for (HGrModel m : {m_parchment, m_satellite, m_edge})
        Identity(m);
    m_groups.assign(1, 0);
    Update(0);
}

void CMapView::Destroy() {
    for (HGrModel* m : {&m_parchment, &m_satellite, &m_edge})
        if (*m) {
            GrModelClose(*m);
            *m = nullptr;
        }
    for (HGrTexture t : m_satelliteTextures)
        if (t)
            HandleClose(HandleToRec(t));
    m_satelliteTextures.clear();
    m_list.clear();
    m_groups.clear();
    m_chunks.Destroy();
    m_ownIo.reset();
}

void CMapView::BuildParchment() {
    // No world of the tables names parchment images yet: each tile is opaque black.
    std::vector<HGrMaterial> materials;
    for (unsigned i = 0; i < m_parchmentCX * m_parchmentCY; ++i) {
        HGrTexture texture = GrTextureCreateSolid(0xFF000000);
        materials.push_back(TileMaterial(texture));
        if (texture)
            HandleClose(HandleToRec(texture));
    }
    const float rect[4] = {0, -(float)(m_chunkCY * GM_MAP_CHUNK_UNITS), (float)(m_chunkCX * GM_MAP_CHUNK_UNITS), 0};
    m_parchment = MapBuildTileGridModel(rect, m_parchmentCX, m_parchmentCY, 512, 512, true, materials.data());
    for (HGrMaterial m : materials)
        if (m)
            GrMaterialClose(m);
}

void CMapView::BuildSatellite() {
    // The colour would come from the tile images, none of which the tables
    // name yet; the alpha is the explored area's.
    std::vector<HGrMaterial> materials;
    const Coord2u dims = {m_satelliteSide, m_satelliteSide};
    for (unsigned i = 0; i < m_satelliteCX * m_satelliteCY; ++i) {
        HGrTexture texture = GrTextureCreateEmpty(GR_FORMAT_DXT3, dims, 1, SATELLITE_TEXTURE_FLAGS);
        m_satelliteTextures.push_back(texture);
        materials.push_back(TileMaterial(texture));
    }
    const GmMapRange area = {0, 0, (int64_t)m_satelliteCX * m_satelliteSide, (int64_t)m_satelliteCY * m_satelliteSide};
    WriteSatelliteAlpha(area);
    const float rect[4] = {0, -(float)(m_chunkCY * GM_MAP_CHUNK_UNITS), (float)(m_chunkCX * GM_MAP_CHUNK_UNITS), 0};
    m_satellite = MapBuildTileGridModel(rect, m_satelliteCX, m_satelliteCY, m_satelliteSide, m_satelliteSide, false,
                                        materials.data());
    for (HGrMaterial m : materials)
        if (m)
            GrMaterialClose(m);
}

void CMapView::WriteSatelliteAlpha(const GmMapRange& texels) {
    GmMapUpdateSatelliteAlpha(GmMapExploredCurrent(), {m_satelliteCX, m_satelliteCY, m_satelliteSide}, texels,
                              [&](unsigned column, unsigned row, const int64_t at[2], const unsigned size[2],
                                  const uint8_t* blocks) {
                                  if (HGrTexture t = m_satelliteTextures[row * m_satelliteCX + column])
                                      GmMapWriteSatellitePatch(t, at, size, blocks);
                              });
}

void CMapView::BuildEdge() {
    const float inset = 4.0f * (float)(std::max(m_parchmentCX, m_parchmentCY) - 1);
    const float inner[4] = {m_bounds[0] + inset, m_bounds[1] + inset, m_bounds[2] - inset, m_bounds[3] - inset};
    const float band = GmMapEdgeBand(m_bounds, m_data);
    ++m_edgeBuilds;
    if (m_edge) {
        MapUpdateEdgeMaskModel(m_edge, inner, band, m_outer);
    } else {
        m_edge = MapCreateEdgeMaskModel(inner, band, m_outer);
        Identity(m_edge);
    }
}

void CMapView::Update(float elapsed) {
    m_time += elapsed;
    m_chunks.Update(elapsed);
    m_chunks.RequestChunks(m_firstVisible[0], m_firstVisible[1], m_visible[0], m_visible[1], m_time);
    m_chunks.Evict(m_time);
}

void CMapView::SetMapRect(const GmMapRect& rect) {
    m_mapRect = rect;
}

void CMapView::SetBounds(const float rect[4]) {
    float b[4];
    ModelSpace(rect, b);
    if (std::equal(b, b + 4, m_bounds))
        return;
    std::copy(b, b + 4, m_bounds);
    std::copy(b, b + 4, m_outer);
    if (m_edge)
        BuildEdge();
}

void CMapView::SetViewRect(const float rect[4]) {
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    if (std::fabs(w - m_lastViewSize[0]) > 0.01f || std::fabs(h - m_lastViewSize[1]) > 0.01f) {
        m_lastViewSize[0] = w, m_lastViewSize[1] = h;
        m_visible[0] = GmMapVisibleChunks(w);
        m_visible[1] = GmMapVisibleChunks(h);
    }
    m_firstVisible[0] = (int32_t)std::floor(rect[0] / GM_MAP_CHUNK_UNITS);
    m_firstVisible[1] = (int32_t)std::floor(rect[1] / GM_MAP_CHUNK_UNITS);
    m_chunks.RequestChunks(m_firstVisible[0], m_firstVisible[1], m_visible[0], m_visible[1], m_time);
}

void CMapView::SetRenderRect(const float rect[4]) {
    std::copy(rect, rect + 4, m_renderRect);
    float r[4];
    ModelSpace(rect, r);
    const float grown[4] = {std::min(m_outer[0], r[0]), std::min(m_outer[1], r[1]), std::max(m_outer[2], r[2]),
                            std::max(m_outer[3], r[3])};
    if (std::equal(grown, grown + 4, m_outer))
        return;
    std::copy(grown, grown + 4, m_outer);
    if (m_edge)
        BuildEdge();
}

void CMapView::SetTransparency(float transparency) {
    ASSERT_TEXT(transparency >= 0.0f && transparency <= 1.0f, "m_transparency >= 0.0f && m_transparency <= 1.0f");
    m_transparency = transparency;
}

void CMapView::SetAmount(float amount) {
    ASSERT_TEXT(amount >= 0.0f && amount <= 1.0f, "amount >= 0.0f && amount <= 1.0f");
    m_amount = amount;
}

void CMapView::SetPlayerPosition(const GmMapPoint& p) {
    const bool unknown = m_player.x == 0 && m_player.y == 0;
    m_player = p;
    if (unknown)
        SetMarkers(m_markerKind, m_marker[0], m_marker[1]);
}

void CMapView::SetMarkers(int32_t kind, const GmMapPoint& p0, const GmMapPoint& p1) {
    // The markers' art is not drawn yet; the kind is the host's to compare.
    m_markerKind = kind;
    m_marker[0] = p0, m_marker[1] = p1;
}

void CMapView::ClearMarkers() {
    SetMarkers(-1, {NONE, NONE}, {NONE, NONE});
}

void CMapView::UpdateExplored(const float rect[4]) {
    m_chunks.UpdateExplored(rect);
    const float u = (float)(m_chunkCX * GM_MAP_CHUNK_UNITS) / (float)(m_satelliteCX * m_satelliteSide);
    WriteSatelliteAlpha(GmMapExploredTexels(rect, u));
}

void CMapView::AddChunkModels(float x) {
    if (m_parchment)
        m_list.push_back(m_parchment);
    CloseGroup();
    m_drawn.chunkAlpha = 0;
    for (unsigned r = 0; r < m_visible[1]; ++r)
        for (unsigned c = 0; c < m_visible[0]; ++c) {
            const int64_t column = (int64_t)m_firstVisible[0] + c, row = (int64_t)m_firstVisible[1] + r;
            if (column < 0 || row < 0)
                continue;
            const MapChunk* chunk = m_chunks.Find((uint32_t)column, (uint32_t)row);
            if (!chunk || !chunk->model)
                continue;
            const float f = chunk->fade > 0 ? 1 - 4 * chunk->fade : 1;
            const uint32_t alpha = GmMapLevel(255 * x * m_transparency * f);
            GrModelSetColor(chunk->model, White(alpha));
            Identity(chunk->model);
            m_list.push_back(chunk->model);
            ++m_drawn.chunks;
            m_drawn.chunkAlpha = std::max(m_drawn.chunkAlpha, alpha);
        }
    CloseGroup();
}

void CMapView::AddSatelliteModel(float x) {
    if (x == 1) {
        if (m_parchment)
            m_list.push_back(m_parchment);
        CloseGroup();
    }
    const uint32_t alpha = GmMapLevel(m_transparency * 255 * x);
    if (m_satellite) {
        GrModelSetColor(m_satellite, White(alpha));
        m_list.push_back(m_satellite);
    }
    CloseGroup();
    m_drawn.satellite = true;
    m_drawn.satelliteAlpha = alpha;
}

void CMapView::Render() {
    m_drawn = {};
    const float* r = m_renderRect;
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformTranslate(GR_TRANSFORM_VIEW, {-r[0], r[3], 0});
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, {0, 0, r[2] - r[0], r[3] - r[1]}, 1);
    const uint32_t P = GmMapLevel(m_transparency * 255);
    if (m_parchment)
        GrModelSetColor(m_parchment, White(P));
    if (m_amount == 0) {
        AddSatelliteModel(1);
    } else {
        AddChunkModels(std::sqrt(std::sqrt(m_amount)));
        if (m_amount < 1)
            AddSatelliteModel(1 - m_amount);
    }
    if (m_edge) {
        GrModelSetColor(m_edge, Grey(P));
        m_list.push_back(m_edge);
    }
    CloseGroup();
    if (!m_list.empty())
        GrModelSetCameraArray((unsigned)m_list.size(), m_list.data());
    for (size_t g = 1; g < m_groups.size(); ++g)
        if (m_groups[g] > m_groups[g - 1]) {
            GrDeviceRender(nullptr, m_groups[g] - m_groups[g - 1], m_list.data() + m_groups[g - 1], 0);
            ++m_drawn.groups;
        }
    m_list.clear();
    m_groups.assign(1, 0);
}

void CMapView::RenderMarker() {
    // The markers' art is not drawn yet.
}
