// The world map view: its layers built once, the chunk window moved with the
// view, and each frame's colours and draw calls, one a group.
#include "qm/ui/game/map/gmmapview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "qm/agentview/agentview.h"
#include "qm/const/constworld.h"
#include "qm/ui/game/map/gmmapchunkio.h"

namespace {

// The view blends two pictures of one world, the streamed chunk images at amount 1 and the
// satellite tiles at amount 0, under paper, trail and edge mask. Init builds the lasting models,
// the setters move the chunk window and stretch the mask, and UpdateExplored carries newly
// explored ground into both pictures. Render gathers models back to front in m_list, with m_groups
// holding the bounds of each draw call. RenderMarker must follow it, since it uses the marker
// slot, alpha and transforms that Render leaves behind. Rectangles come in with y growing south
// and are negated for the models.
const float NONE = std::numeric_limits<float>::infinity();
const uint32_t SATELLITE_TEXTURE_FLAGS = 0x170;
const unsigned PAPER_FILE = 72168, TRAIL_FILE = 66630, MARKER_FILE = 111829;
const unsigned OVER_PASS = 6;               // the trail and markers' render pass
const float PAPER_REPEAT_UNITS = 192;       // world-map units of one paper texture
const float MARKER_SIZE = 24, MARKER_FADE = 36;  // world-map units
const float MARKER_TURN = 0.0625f * 2 * 3.14159265f;  // a turn in 16 s

// Only the alpha varies: White(128) is 0x80FFFFFF.
uint32_t White(uint32_t alpha) {
    return alpha << 24 | 0xFFFFFF;
}
// Colour and alpha fall together: Grey(128) is 0x80808080, so a model drawn with it darkens as it
// fades.
uint32_t Grey(uint32_t g) {
    return g << 24 | g << 16 | g << 8 | g;
}

void Identity(HGrModel model) {
    if (!model)
        return;
    // This goes through the shared world transform, so whatever was set there before is lost.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
}

// The texture stays the caller's to close: BuildParchment does so at once, while BuildSatellite
// keeps its textures for later alpha writes.
HGrMaterial TileMaterial(HGrTexture texture) {
    const int op = 7;
    const uint32_t layer = 410;
    return GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, 0x3E0, 0);
}

// A material of one archive texture (the texture's reference goes with it).
HGrMaterial FileMaterial(unsigned file, int op, uint32_t layer, unsigned sortOrder) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(file, 0, path, FILE_PSEUDO_PATH_CHARS);
    HGrTexture texture = GrTextureCreateFromFile(path, GR_TEXTURE_NO_LOD_REDUCTION);
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, 0x3E0, sortOrder);
    if (texture)
        HandleClose(HandleToRec(texture));
    return material;
}

// Takes the material over and closes it whether or not a model came of it, so callers can pass a
// fresh material straight in.
HGrModel QuadModel(const float rect[4], HGrMaterial material) {
    HGrModel model = material ? GrBuildQuadModel(rect, 0, GR_BUILD_TEX_UNIT, material) : nullptr;
    if (material)
        GrMaterialClose(material);
    return model;
}

// A world-map rectangle in model space: y negated, so north is up.
void ModelSpace(const float rect[4], float out[4]) {
    // The y edges trade places to keep the lower one first: (10, 20, 110, 70) becomes (10, -70,
    // 110, -20).
    out[0] = rect[0], out[1] = -rect[3], out[2] = rect[2], out[3] = -rect[1];
}

}  // namespace

void CMapView::Init(unsigned world, uint32_t flags, CMapChunkIo* io) {
    m_world = world;
    m_flags = flags;
    m_markerKind = -1;
    // An infinite x means that a slot has no marker; every test for a shown marker looks at x
    // alone.
    m_marker[0] = m_marker[1] = {NONE, NONE};
    m_markerAngle[0] = m_markerAngle[1] = 0;
    m_time = 0, m_transparency = 0, m_amount = 1, m_markerScale = 1;
    const ConstWorldData& w = ConstWorldGetData(world);
    m_chunkCX = w.chunkCX, m_chunkCY = w.chunkCY;
    m_parchmentCX = w.parchmentCX, m_parchmentCY = w.parchmentCY;
    m_satelliteCX = w.satelliteCX, m_satelliteCY = w.satelliteCY;
    // An explored cell is 32 units and one 4-texel DXT block, so a 512-unit chunk spans 64 texels.
    // With 16 chunks over 4 tiles a tile is 16 * 64 / 4 = 256 texels a side. The tile count must
    // not be zero.
    m_satelliteSide = m_chunkCX * 64 / m_satelliteCX;
    // Without a caller's reader the view makes and owns one; a reader passed in stays the caller's
    // and must last until Destroy.
    if (!io) {
        m_ownIo = std::make_unique<CMapChunkArchiveIo>();
        io = m_ownIo.get();
    }
    m_chunks.Init(world, m_chunkCX, m_chunkCY, io);
    const float data[4] = {(float)w.dataRect[0], (float)w.dataRect[1], (float)w.dataRect[2], (float)w.dataRect[3]};
    // The three rectangles must be set before BuildEdge, which reads them all. The outer one
    // starts at the data's edge and grows with the render rectangle.
    ModelSpace(data, m_data);
    std::copy(m_data, m_data + 4, m_bounds);
    std::copy(m_data, m_data + 4, m_outer);
    BuildEdge();
    BuildParchment();
    BuildSatellite();
    BuildOverlays();
    // The markers are left out because RenderMarker sets their world transform at each draw.
    for (HGrModel m : {m_parchment, m_satellite, m_edge, m_paper})
        Identity(m);
    // The leading 0 is the start of the first group; Render's loop reads bounds in pairs and
    // relies on it.
    m_groups.assign(1, 0);
    Update(0);
}

void CMapView::Destroy() {
    // Each handle is nulled once closed, so a second Destroy does not close it again.
    for (HGrModel* m : {&m_parchment, &m_satellite, &m_edge, &m_paper, &m_trailModel, &m_markerModel[0], &m_markerModel[1]})
        if (*m) {
            GrModelClose(*m);
            *m = nullptr;
        }
    for (HGrTexture t : m_satelliteTextures)
        if (t)
            HandleClose(HandleToRec(t));
    m_satelliteTextures.clear();
    if (m_trail) {
        GrDynasetClose(m_trail);
        m_trail = nullptr;
    }
    m_trailPoints.clear();
    // No clamped cell has this value, so the next trail update writes the dots anew.
    m_trailCell[0] = m_trailCell[1] = ~0u;
    m_list.clear();
    m_groups.clear();
    // The cache goes before the reader, as it holds a plain pointer to it for its files and
    // models.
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
    // The whole world in model space; the tiles share it evenly, whatever their number.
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
        // A null texture is stored too, so that the index row * m_satelliteCX + column stays right
        // for the tiles after it.
        m_satelliteTextures.push_back(texture);
        materials.push_back(TileMaterial(texture));
    }
    const GmMapRange area = {0, 0, (int64_t)m_satelliteCX * m_satelliteSide, (int64_t)m_satelliteCY * m_satelliteSide};
    // The new textures get their alpha over the whole area once; later calls rewrite only the
    // changed part.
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
                                  // A tile whose texture could not be made is passed over, and the
                                  // others are still written.
                                  if (HGrTexture t = m_satelliteTextures[row * m_satelliteCX + column])
                                      GmMapWriteSatellitePatch(t, at, size, blocks);
                              });
}

void CMapView::BuildEdge() {
    // The clear area shrinks by 4 units a side for each parchment tile beyond the first on the
    // longer axis: 3 x 2 tiles give 8, a single tile 0.
    const float inset = 4.0f * (float)(std::max(m_parchmentCX, m_parchmentCY) - 1);
    const float inner[4] = {m_bounds[0] + inset, m_bounds[1] + inset, m_bounds[2] - inset, m_bounds[3] - inset};
    const float band = GmMapEdgeBand(m_bounds, m_data);
    ++m_edgeBuilds;
    // Bounds and outer rectangle change often while the view moves, so an existing mask is
    // reshaped in place and keeps its world transform.
    if (m_edge) {
        MapUpdateEdgeMaskModel(m_edge, inner, band, m_outer);
    } else {
        m_edge = MapCreateEdgeMaskModel(inner, band, m_outer);
        Identity(m_edge);
    }
}

// The paper over the whole world, the trail's dynaset and the two markers,
// each half of the marker sheet.
void CMapView::BuildOverlays() {
    const float world[4] = {0, -(float)(m_chunkCY * GM_MAP_CHUNK_UNITS), (float)(m_chunkCX * GM_MAP_CHUNK_UNITS), 0};
    m_paper = QuadModel(world, FileMaterial(PAPER_FILE, 15, 0xE1A, 0));
    if (m_paper) {
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        // The shorter side sets the repeat for both axes: 8 x 6 chunks give 6 * 512 / 192 = 16
        // repeats each way.
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE,
                                (float)(std::min(m_chunkCX, m_chunkCY) * GM_MAP_CHUNK_UNITS) / PAPER_REPEAT_UNITS);
        GrModelSetTextureTransform(m_paper, 0);
    }
    m_trail = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), 0);
    if (m_trail) {
        HGrMaterial material = FileMaterial(TRAIL_FILE, 7, 402, 15);
        // The model draws the dynaset's own geometry, so UpdateTrail only has to rewrite the
        // dynaset.
        HGrGeometry geometry = GrGeometry(m_trail);
        m_trailModel = material ? GrModelCreate(1, &geometry, &material, nullptr, nullptr) : nullptr;
        if (material)
            GrMaterialClose(material);
        if (m_trailModel) {
            GrModelSetRenderPass(m_trailModel, OVER_PASS);
            Identity(m_trailModel);
        }
    }
    // Centred on the origin, so that RenderMarker can turn and scale the quad about its middle.
    const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (HGrModel& marker : m_markerModel) {
        marker = QuadModel(unit, FileMaterial(MARKER_FILE, 7, 2458, 0));
        if (!marker)
            continue;
        // Hidden until SetMarkers gives the slot a position.
        GrModelSetVisible(marker, false);
        GrModelSetRenderPass(marker, OVER_PASS);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrModelSetTextureTransform(marker, 0);
    }
}

// The dots are written again only when the player steps into another cell.
void CMapView::UpdateTrail() {
    // Without a valid map rectangle neither the player's cell nor the dots can be placed in the
    // world.
    if (!m_trailEnabled || !m_trail || !GmMapRectIsValid(m_mapRect))
        return;
    unsigned dims[2] = {};
    const uint16_t* grid = AvMapGetGrid(dims);
    unsigned cell[2];
    GmMapTrailCell(m_mapRect, dims, m_player, cell);
    if (cell[0] == m_trailCell[0] && cell[1] == m_trailCell[1])
        return;
    // The cell is the only key: a change of the grid or of the map rectangle alone does not
    // rewrite the dots.
    m_trailCell[0] = cell[0], m_trailCell[1] = cell[1];
    GmMapTrailPoints(grid, dims, m_mapRect, &m_trailPoints);
    // A 16-bit index reaches 16384 dots; a larger grid shows its first ones.
    const unsigned n = (unsigned)std::min<size_t>(m_trailPoints.size(), 0x10000 / 4);
    uint16_t* indices = GrDynasetLockIndices(m_trail, 6 * n);
    auto* vertices = (GmMapGridVertex*)GrDynasetLockVertices(m_trail, 4 * n);
    if (indices && vertices)
        for (unsigned i = 0; i < n; ++i)
            GmMapTrailQuad(m_trailPoints[i], 4 * i, vertices + 4 * i, indices + 6 * i);
    // The bounds given are the whole world's, so they need no pass over the dots.
    GrDynasetUnlockVertices(m_trail, {0, -(float)(m_chunkCY * GM_MAP_CHUNK_UNITS), 0},
                            {(float)(m_chunkCX * GM_MAP_CHUNK_UNITS), 0, 0});
    GrDynasetUnlockIndices(m_trail);
}

void CMapView::Update(float elapsed) {
    m_time += elapsed;
    // The window is requested at the new time before Evict runs with that same time, so chunks in
    // view are asked for before old ones are dropped.
    m_chunks.Update(elapsed);
    m_chunks.RequestChunks(m_firstVisible[0], m_firstVisible[1], m_visible[0], m_visible[1], m_time);
    m_chunks.Evict(m_time);
    // Only the second slot turns; the first keeps the angle that SetMarkers worked out.
    if (!std::isinf(m_marker[1].x)) {
        m_markerAngle[1] -= elapsed * MARKER_TURN;
        // One added turn brings the angle back above zero for steps of up to 16 seconds.
        if (m_markerAngle[1] < 0)
            m_markerAngle[1] += 2 * 3.14159265f;
    }
}

void CMapView::SetMapRect(const GmMapRect& rect) {
    // Only stored: marker angles are not worked out again, so this belongs before SetMarkers.
    m_mapRect = rect;
}

void CMapView::SetBounds(const float rect[4]) {
    float b[4];
    ModelSpace(rect, b);
    if (std::equal(b, b + 4, m_bounds))
        return;
    std::copy(b, b + 4, m_bounds);
    // The outer rectangle falls back to the bounds here, and the next SetRenderRect widens it
    // again if the view reaches further.
    std::copy(b, b + 4, m_outer);
    if (m_edge)
        BuildEdge();
}

void CMapView::SetViewRect(const float rect[4]) {
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    // The tolerance keeps rounding noise during a pan from changing the number of visible chunks.
    if (std::fabs(w - m_lastViewSize[0]) > 0.01f || std::fabs(h - m_lastViewSize[1]) > 0.01f) {
        m_lastViewSize[0] = w, m_lastViewSize[1] = h;
        m_visible[0] = GmMapVisibleChunks(w);
        m_visible[1] = GmMapVisibleChunks(h);
    }
    // Floor, not truncation, so a left edge of -10 gives column -1 and one of 1100 gives column 2.
    // AddChunkModels skips the negative ones.
    m_firstVisible[0] = (int32_t)std::floor(rect[0] / GM_MAP_CHUNK_UNITS);
    m_firstVisible[1] = (int32_t)std::floor(rect[1] / GM_MAP_CHUNK_UNITS);
    m_chunks.RequestChunks(m_firstVisible[0], m_firstVisible[1], m_visible[0], m_visible[1], m_time);
}

void CMapView::SetRenderRect(const float rect[4]) {
    std::copy(rect, rect + 4, m_renderRect);
    float r[4];
    ModelSpace(rect, r);
    // The outer rectangle only grows here, so the mask is rebuilt when the view passes its
    // furthest reach yet and not on every move.
    const float grown[4] = {std::min(m_outer[0], r[0]), std::min(m_outer[1], r[1]), std::max(m_outer[2], r[2]),
                            std::max(m_outer[3], r[3])};
    if (std::equal(grown, grown + 4, m_outer))
        return;
    std::copy(grown, grown + 4, m_outer);
    if (m_edge)
        BuildEdge();
}

// Works as an opacity: 1 draws at full alpha and 0 draws nothing visible.
void CMapView::SetTransparency(float transparency) {
    ASSERT_TEXT(transparency >= 0.0f && transparency <= 1.0f, "m_transparency >= 0.0f && m_transparency <= 1.0f");
    m_transparency = transparency;
}

// The blend between the pictures: 1 shows the chunk images alone, 0 the satellite tiles alone, and
// Render mixes both in between.
void CMapView::SetAmount(float amount) {
    ASSERT_TEXT(amount >= 0.0f && amount <= 1.0f, "amount >= 0.0f && amount <= 1.0f");
    m_amount = amount;
}

void CMapView::SetPlayerPosition(const GmMapPoint& p) {
    // The position (0, 0) counts as not yet known. The first real one sets the markers again,
    // because the first slot's angle depends on the player; later moves do not.
    const bool unknown = m_player.x == 0 && m_player.y == 0;
    m_player = p;
    if (unknown)
        SetMarkers(m_markerKind, m_marker[0], m_marker[1]);
}

void CMapView::SetMarkers(int32_t kind, const GmMapPoint& p0, const GmMapPoint& p1) {
    // The kind is the host's to compare.
    m_markerKind = kind;
    // SetPlayerPosition passes these very fields in by reference, so they must not be reset ahead
    // of the copy.
    m_marker[0] = p0, m_marker[1] = p1;
    m_markerAngle[0] = GmMapMarkerAngle(m_mapRect, m_player, p0);
    for (unsigned i = 0; i < 2; ++i) {
        const bool shown = !std::isinf(m_marker[i].x);
        if (!m_markerModel[i])
            continue;
        GrModelSetVisible(m_markerModel[i], shown);
        if (!shown)
            continue;
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        // The first slot shows the right half of the sheet, u from 0.5 to 1, and the second the
        // left half. The scale is applied before the shift, as the last call acts first.
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, {i == 0 ? 0.5f : 0.0f, 0, 0});
        GrTransformScale(GR_TRANSFORM_TEXTURE, {0.5f, 1, 1});
        GrModelSetTextureTransform(m_markerModel[i], 0);
    }
}

void CMapView::ClearMarkers() {
    SetMarkers(-1, {NONE, NONE}, {NONE, NONE});
}

void CMapView::UpdateExplored(const float rect[4]) {
    m_chunks.UpdateExplored(rect);
    // World units per satellite texel: 16 chunks over 4 tiles of 256 texels give 8192 / 1024 = 8.
    const float u = (float)(m_chunkCX * GM_MAP_CHUNK_UNITS) / (float)(m_satelliteCX * m_satelliteSide);
    WriteSatelliteAlpha(GmMapExploredTexels(rect, u));
}

void CMapView::AddChunkModels(float x) {
    if (m_parchment)
        m_list.push_back(m_parchment);
    // The parchment gets a draw call of its own, ahead of the chunks that lie on it.
    CloseGroup();
    m_drawn.chunkAlpha = 0;
    for (unsigned r = 0; r < m_visible[1]; ++r)
        for (unsigned c = 0; c < m_visible[0]; ++c) {
            const int64_t column = (int64_t)m_firstVisible[0] + c, row = (int64_t)m_firstVisible[1] + r;
            // Find takes unsigned coordinates, so cells north or west of the world are dropped
            // before the cast.
            if (column < 0 || row < 0)
                continue;
            const MapChunk* chunk = m_chunks.Find((uint32_t)column, (uint32_t)row);
            // A chunk still loading, or without an image, leaves the parchment showing.
            if (!chunk || !chunk->model)
                continue;
            // Fade counts down from 0.25 seconds, so 4 * fade runs from 1 to 0: with 0.1 seconds
            // left the chunk is at 0.6 of its strength.
            const float f = chunk->fade > 0 ? 1 - 4 * chunk->fade : 1;
            const uint32_t alpha = GmMapLevel(255 * x * m_transparency * f);
            GrModelSetColor(chunk->model, White(alpha));
            Identity(chunk->model);
            m_list.push_back(chunk->model);
            ++m_drawn.chunks;
            m_drawn.chunkAlpha = std::max(m_drawn.chunkAlpha, alpha);
        }
    CloseGroup();
    m_markerAlpha = GmMapLevel(x * m_transparency * 255);
    // The first slot is preferred when it has a position. During a blend AddSatelliteModel runs
    // later and replaces both this choice and the alpha.
    m_markerToDraw = std::isinf(m_marker[0].x) ? 1 : 0;
}

void CMapView::AddSatelliteModel(float x) {
    // Render passes 1 when it skips AddChunkModels, which otherwise lists the parchment.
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
    m_markerToDraw = 1;
    m_markerAlpha = alpha;
}

void CMapView::Render() {
    m_drawn = {};
    UpdateTrail();
    const float* r = m_renderRect;
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // Moves the view's south-west corner to the origin. For (100, 200, 500, 500) the shift is
    // (-100, 500) and the projection 400 x 300, so model y -500 lands at 0 and -200 at 300.
    GrTransformTranslate(GR_TRANSFORM_VIEW, {-r[0], r[3], 0});
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, {0, 0, r[2] - r[0], r[3] - r[1]}, 1);
    const uint32_t P = GmMapLevel(m_transparency * 255);
    if (m_parchment)
        GrModelSetColor(m_parchment, White(P));
    if (m_amount == 0) {
        AddSatelliteModel(1);
    } else {
        // The fourth root holds the chunk images up while the satellite fades in over them: at
        // amount 0.0625 they still have strength 0.5 and the satellite has 0.9375.
        AddChunkModels(std::sqrt(std::sqrt(m_amount)));
        if (m_amount < 1)
            AddSatelliteModel(1 - m_amount);
    }
    // Paper and trail belong to the chunk picture and vanish with it at amount 0, while the edge
    // mask keeps the full P.
    const uint32_t paperGrey = GmMapLevel(m_amount * 255 * m_transparency);
    if (m_paper) {
        GrModelSetColor(m_paper, Grey(paperGrey));
        m_list.push_back(m_paper);
        m_drawn.paper = true;
    }
    CloseGroup();
    if (m_trailEnabled && m_trailModel) {
        GrModelSetColor(m_trailModel, Grey(paperGrey));
        m_list.push_back(m_trailModel);
        m_drawn.trailDots = (unsigned)m_trailPoints.size();
    }
    if (m_edge) {
        GrModelSetColor(m_edge, Grey(P));
        m_list.push_back(m_edge);
    }
    CloseGroup();
    if (!m_list.empty())
        GrModelSetCameraArray((unsigned)m_list.size(), m_list.data());
    // Equal neighbouring bounds are an empty group and make no call. Bounds 0, 1, 5, 6, 8 are four
    // calls: parchment, four chunks, paper, then trail with edge mask.
    for (size_t g = 1; g < m_groups.size(); ++g)
        if (m_groups[g] > m_groups[g - 1]) {
            GrDeviceRender(nullptr, m_groups[g] - m_groups[g - 1], m_list.data() + m_groups[g - 1], 0);
            ++m_drawn.groups;
        }
    // The list holds borrowed handles that Evict may close before the next frame, so it is emptied
    // after drawing.
    m_list.clear();
    m_groups.assign(1, 0);
}

void CMapView::RenderMarker() {
    const unsigned i = m_markerToDraw;
    const GmMapPoint& p = m_marker[i];
    if (std::isinf(p.x) || !m_markerModel[i])
        return;
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // The last call acts first: the unit quad is turned, then scaled, then moved to its place, so
    // the turn stays about the marker's own centre.
    GrTransformTranslate(GR_TRANSFORM_WORLD, {p.x, -p.y, 0});
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, MARKER_SIZE * m_markerScale);
    GrTransformRotate(GR_TRANSFORM_WORLD, m_markerAngle[i], {0, 0, -1});
    GrModelSetWorldTransform(m_markerModel[i], 0);
    uint32_t alpha = m_markerAlpha;
    // Close to the player the marker gives way to the arrow.
    const float dx = p.x - m_player.x, dy = p.y - m_player.y, d2 = dx * dx + dy * dy;
    // Applies with the chunk picture alone. At 36 units the alpha is whole, at 18 about half, and
    // on the player itself 0.
    if (m_amount == 1 && d2 <= MARKER_FADE * MARKER_FADE)
        alpha = GmMapLevel((float)alpha * std::sqrt(d2) / MARKER_FADE);
    GrModelSetColor(m_markerModel[i], White(alpha));
    GrModelSetCameraArray(1, &m_markerModel[i]);
    GrDeviceRender(nullptr, 1, &m_markerModel[i], 0);
    m_drawn.marker = (int)i;
    m_drawn.markerAlpha = alpha;
}
