// The marker layer: slots handed out in the order markers arrive, their icons
// drawn into the page textures, and each page's quads rebuilt lazily after a
// change, a marker's visibility or the zoom.
#include "qm/ui/game/mapwindow/gmmapmarker.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charclihero.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/mapwindow/gmmapwindow.h"

namespace {

// Draws the markers as quads that share texture pages, with one submodel for each page. A marker
// id gets a slot once and keeps it for the layer's life; the slot fixes its page, its cell in the
// texture and its quad. UpdateMarker closes the page's geoset when a slot is added or its
// visibility changes, and Update rebuilds pages without one before they can be drawn. The pointer
// methods share FindMarker, which reads positions afresh from the character client.
const unsigned CELL = 32, PAGE_SIDE = 128, CELLS_A_ROW = 4;
const uint32_t TEXTURE_FLAGS = 0x70;  // no reduction, no mip levels, modifiable
const unsigned HIGHLIGHT_FILE = 191421;
const unsigned OVER_PASS = 6;
const uint32_t LAYER = 402;  // blended by the icons' alpha
const float HALF_ICON = 16, HIT_RADIUS = 13, HIGHLIGHT_SIZE = 32;
const float TIP_OFFSET = 32;
const unsigned TIP_ANCHOR = 10;

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Id 0 stands for no marker and is never looked up. The marker may be read only when this returns
// true.
bool Known(uint32_t id, CharCliMarker* marker) {
    return id && CharCliMarkerGet(id, marker);
}

}  // namespace

CMapMarkerLayer::CMapMarkerLayer(CMapCamera* camera, FrameId frame) : m_camera(camera), m_frame(frame) {
    if (FrameIsInitialized()) {
        HGrMaterial material = GmMapFileMaterial(HIGHLIGHT_FILE, GR_TEXTURE_NO_MIPMAPS, LAYER);
        // The quad has sides of 1, so the scale Update applies is directly the highlight's size in
        // map units.
        const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        if (material) {
            m_highlight = GrBuildQuadModel(unit, 0, GR_BUILD_TEX_UNIT, material);
            GrMaterialClose(material);
        }
        if (m_highlight)
            GrModelSetRenderPass(m_highlight, OVER_PASS);
    }
    // Markers that already exist are taken in here; later ones arrive through OnBroadcast.
    unsigned cursor = 0;
    CharCliMarker marker;
    while (CharCliMarkerEnum(&cursor, &marker))
        UpdateMarker(marker.markerId);
    if (m_frame)
        FrameRegisterBroadcast(m_frame, UI_MSG_MAP_MARKER);
}

CMapMarkerLayer::~CMapMarkerLayer() {
    // The tip is set on the frame and not on the layer, so it would stay up after the layer is
    // gone.
    if (m_hovered)
        FrameClearTip(m_frame);
    for (HGrModel m : {m_highlight, m_model})
        if (m)
            GrModelClose(m);
    // Any of these handles can be null: textures and materials are made only with the frame system
    // initialized, and a geoset is missing while its page waits for a rebuild.
    for (Page& page : m_pages) {
        if (page.geoset)
            GrGeosetClose(page.geoset);
        if (page.material)
            GrMaterialClose(page.material);
        if (page.texture)
            HandleClose(HandleToRec(page.texture));
    }
}

// A null geoset is the sign by which Update knows that a page must be rebuilt, so closing it is
// how a change is requested.
void CMapMarkerLayer::CloseGeoset(uint32_t slot) {
    Page& page = m_pages[slot / GM_MAP_MARKER_PAGE_CELLS];
    if (page.geoset) {
        GrGeosetClose(page.geoset);
        page.geoset = nullptr;
    }
}

bool CMapMarkerLayer::IsShown(uint32_t id) const {
    const auto it = m_slots.find(id);
    CharCliMarker marker;
    // The stored visibility alone is not enough: the character client must still know the marker.
    return it != m_slots.end() && it->second.visible && Known(id, &marker);
}

// Handles a new, a changed and a vanished marker alike, and can be called again for the same id
// without taking another slot.
void CMapMarkerLayer::UpdateMarker(uint32_t id) {
    auto it = m_slots.find(id);
    CharCliMarker marker;
    if (!Known(id, &marker)) {
        // A marker gone keeps its slot as an invisible quad.
        if (it != m_slots.end()) {
            // The entry stays because slot numbers index m_slotIds and the texture cells. If the
            // same id returns, it gets its old slot back.
            it->second.visible = false;
            CloseGeoset(it->second.slot);
        }
        return;
    }
    const GmMapPoint p = GmMapPointToWorld(m_camera->MapRect(), marker.x, marker.y);
    const bool visible = (marker.words[CHAR_MARKER_WORD_FLAGS] & CHAR_MARKER_FLAG_ALWAYS) || GmMapIsFullyRevealed() ||
                         GmMapIsExplored(p);
    if (it == m_slots.end()) {
        // Slots are never given back, so the limit counts the different ids seen and not the
        // markers present now.
        if (m_nextSlot >= GM_MAP_MARKER_SLOTS_MAX) {
            LogPrintf(LOG_ERROR, "MapWindow: marker %u dropped, all %u slots are taken", id, GM_MAP_MARKER_SLOTS_MAX);
            return;
        }
        // The first slot of a page creates that page. It must be in m_pages before CloseGeoset and
        // DrawIcon below, which find it by slot number.
        if (m_nextSlot % GM_MAP_MARKER_PAGE_CELLS == 0) {
            // Zeroed pixels are fully transparent, so a cell whose icon is missing or fails to
            // load shows nothing.
            const std::vector<uint32_t> clear(PAGE_SIDE * PAGE_SIDE, 0);
            const void* bits[] = {clear.data()};
            Page page = {};
            if (FrameIsInitialized()) {
                page.texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {PAGE_SIDE, PAGE_SIDE}, 1, TEXTURE_FLAGS);
                page.material = GmMapTextureMaterial(page.texture, LAYER);
            }
            m_pages.push_back(page);
            m_pagesAdded = true;
        }
        it = m_slots.emplace(id, Entry{m_nextSlot, visible}).first;
        // Grows in step with m_nextSlot, which keeps m_slotIds[slot] the id of that slot.
        m_slotIds.push_back(id);
        ++m_nextSlot;
        // A page built earlier has no quad for the new slot, so it has to be rebuilt.
        CloseGeoset(it->second.slot);
        LogPrintf(LOG_INFO, "MapWindow: marker %u in slot %u, %s", id, it->second.slot, visible ? "shown" : "hidden");
    } else if (it->second.visible != visible) {
        it->second.visible = visible;
        CloseGeoset(it->second.slot);
        LogPrintf(LOG_INFO, "MapWindow: marker %u %s", id, visible ? "shown" : "hidden");
    }
    // The icon is drawn for a hidden marker too, so only the geometry must change when it is
    // revealed.
    DrawIcon(it->second.slot, marker);
}

void CMapMarkerLayer::DrawIcon(uint32_t slot, const CharCliMarker& marker) {
    HGrTexture page = m_pages[slot / GM_MAP_MARKER_PAGE_CELLS].texture;
    const uint32_t file = marker.words[CHAR_MARKER_WORD_ICON];
    // Without a page texture there is nothing to draw into; an icon id of 0 leaves the cell as it
    // was.
    if (!page || !file)
        return;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(file, 0, path, FILE_PSEUDO_PATH_CHARS);
    HGrTexture icon = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
    if (!icon)
        return;
    // No table of the team colours' adjustments is loaded yet: icons keep their own colour.
    const unsigned cell = slot % GM_MAP_MARKER_PAGE_CELLS;
    // Cells run along the rows: cell 6 is column 2 of row 1 and is copied to pixel (64, 32).
    GrTextureCopy(page, {cell % CELLS_A_ROW * CELL, cell / CELLS_A_ROW * CELL}, icon, 0);
    HandleClose(HandleToRec(icon));
}

void CMapMarkerLayer::BuildPage(unsigned index) {
    std::vector<Vertex> vertices;
    // The size is in map units and is built into the vertices: at zoom 2 it is 8, which the zoom
    // brings back to 16.
    const float half = HALF_ICON / m_camera->GetZoom();
    // The last page may be partly filled and gets quads only for the slots handed out so far.
    const unsigned end = std::min<unsigned>(m_nextSlot, (index + 1) * GM_MAP_MARKER_PAGE_CELLS);
    for (unsigned slot = index * GM_MAP_MARKER_PAGE_CELLS; slot < end; ++slot) {
        const uint32_t id = m_slotIds[slot];
        CharCliMarker marker;
        // A marker gone has no position, so this point stands in and its slot still gets a quad.
        GmMapPoint p = {0, 0};
        if (Known(id, &marker))
            p = GmMapPointToWorld(m_camera->MapRect(), marker.x, marker.y);
        const bool visible = m_slots.at(id).visible;
        const uint32_t colour = visible ? 0xFFFFFFFF : 0x00FFFFFF;
        // The page's blend takes the icon's alpha alone: a hidden marker's quad has no area.
        const float s = visible ? half : 0;
        const unsigned cell = slot % GM_MAP_MARKER_PAGE_CELLS;
        // Cell 6 gives u from 0.5 to 0.75 and v from 0.25 to 0.5, the same place DrawIcon copies
        // to. The 0.25 below is one of CELLS_A_ROW columns.
        const float ua = (float)(cell % CELLS_A_ROW) / CELLS_A_ROW, va = (float)(cell / CELLS_A_ROW) / CELLS_A_ROW;
        const float ub = ua + 0.25f, vb = va + 0.25f;
        // Checked before the four vertices are added, so room for one more quad must remain.
        ASSERT_TEXT(vertices.size() <= 4 * (GM_MAP_MARKER_PAGE_CELLS - 1),
                    "vertices->Count() <= (4 * (MARKER_PAGE_IMAGE_COUNT - 1))");
        vertices.push_back({p.x - s, -p.y + s, 0, colour, ua, va});
        vertices.push_back({p.x + s, -p.y + s, 0, colour, ub, va});
        vertices.push_back({p.x - s, -p.y - s, 0, colour, ua, vb});
        vertices.push_back({p.x + s, -p.y - s, 0, colour, ub, vb});
    }
    ASSERT_TEXT(!vertices.empty(), "vertices->Count()");
    ASSERT_TEXT(vertices.size() % 4 == 0, "0 == (vertices->Count() % 4)");
    std::vector<uint16_t> indices;
    // Each quad is two triangles over its own four vertices; quad 1 uses 4, 5, 6 and 6, 5, 7.
    for (uint16_t k = 0; k < vertices.size() / 4; ++k)
        for (uint16_t i : {0, 1, 2, 2, 1, 3})
            indices.push_back((uint16_t)(4 * k + i));
    Page& page = m_pages[index];
    page.geoset = GrGeosetCreate((unsigned)vertices.size(), GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),
                                 vertices.data(), (unsigned)indices.size(), indices.data(), 0);
    // The geometry is replaced in place only while the model already has a submodel for every
    // page. After a page was added, Update makes a new model instead.
    if (m_model && !m_pagesAdded && page.geoset)
        GrModelSetSubmodelGeometry(m_model, index, GrGeometry(page.geoset));
}

void CMapMarkerLayer::Update(float) {
    if (!FrameIsInitialized())
        return;
    // The index is unsigned, so the test comes before the decrement and the loop ends after page
    // 0; with no pages it does not run.
    for (unsigned i = (unsigned)m_pages.size(); i-- > 0;)
        if (!m_pages[i].geoset)
            BuildPage(i);
    // The model is created with one submodel for each page, so another page needs a new model. The
    // loop above must come first, as every page needs its geoset here.
    if (m_pagesAdded) {
        std::vector<HGrGeometry> geometry;
        std::vector<HGrMaterial> materials;
        for (const Page& page : m_pages) {
            ASSERT_TEXT(page.geoset, "page->geoset");
            ASSERT_TEXT(page.material, "page->material");
            geometry.push_back(GrGeometry(page.geoset));
            materials.push_back(page.material);
        }
        if (m_model)
            GrModelClose(m_model);
        m_model = GrModelCreate((unsigned)geometry.size(), geometry.data(), materials.data(), nullptr, nullptr);
        m_modelPages = (unsigned)geometry.size();
        if (m_model) {
            // The vertices already hold map coordinates, so the model needs no transform of its
            // own.
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrModelSetWorldTransform(m_model, 0);
            GrModelSetRenderPass(m_model, OVER_PASS);
        }
        m_pagesAdded = false;
        LogPrintf(LOG_INFO, "MapWindow: %u marker pages", m_modelPages);
    }
    CharCliMarker focus;
    // The focus value is taken as a marker id and looked up on each update, so the highlight
    // follows a change of focus, of position or of zoom.
    if (m_highlight && Known(AvGetFocusValue(), &focus)) {
        const GmMapPoint p = GmMapPointToWorld(m_camera->MapRect(), focus.x, focus.y);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, {p.x, -p.y, 0});
        // At zoom 2 the side becomes 16 map units, the same as an icon's quad at that zoom.
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, HIGHLIGHT_SIZE / m_camera->GetZoom());
        GrModelSetWorldTransform(m_highlight, 0);
    }
}

void CMapMarkerLayer::Render() {
    CharCliMarker focus;
    // A focus on a marker gone draws no highlight.
    const bool highlight = m_highlight && Known(AvGetFocusValue(), &focus);
    if (!m_model && !highlight)
        return;
    m_camera->ApplyTransforms();
    if (highlight) {
        GrModelSetCamera(m_highlight);
        GrDeviceRender(nullptr, 1, &m_highlight, 0);
    }
    if (m_model) {
        GrModelSetCamera(m_model);
        GrDeviceRender(nullptr, 1, &m_model, 0);
    }
}

// BuildPage puts the zoom into the vertices, so every page is out of date; the next Update
// rebuilds them.
void CMapMarkerLayer::OnZoomChanged() {
    for (Page& page : m_pages)
        if (page.geoset) {
            GrGeosetClose(page.geoset);
            page.geoset = nullptr;
        }
}

void CMapMarkerLayer::OnBroadcast(unsigned id, const void* data) {
    if (id == UI_MSG_MAP_EXPLORED) {
        // Exploring can reveal any marker, so all are checked again; only pages where a marker's
        // visibility changed lose their geoset.
        unsigned cursor = 0;
        CharCliMarker marker;
        while (CharCliMarkerEnum(&cursor, &marker))
            UpdateMarker(marker.markerId);
    } else if (id == UI_MSG_MAP_MARKER && data) {
        UpdateMarker(*(const uint32_t*)data);
    }
}

uint32_t CMapMarkerLayer::FindMarker(float a, float b) const {
    const GmMapPoint q = m_camera->FrameToMap(a, b);
    const float reach = HIT_RADIUS / m_camera->GetZoom();
    // Starting from the squared reach makes one comparison serve both the limit and the search for
    // the nearest. At zoom 2 the reach is 6.5 map units; at equal distance the earlier slot wins.
    float best = reach * reach;
    uint32_t found = 0;
    for (const uint32_t id : m_slotIds) {
        CharCliMarker marker;
        // Hidden markers are passed over, so the pointer cannot find what the map does not show.
        if (!m_slots.at(id).visible || !Known(id, &marker))
            continue;
        const GmMapPoint p = GmMapPointToWorld(m_camera->MapRect(), marker.x, marker.y);
        const float dx = p.x - q.x, dy = p.y - q.y, d = dx * dx + dy * dy;
        if (d < best)
            best = d, found = id;
    }
    return found;
}

bool CMapMarkerLayer::OnMouseDown(const void* mouse) {
    const FrameMsgMouse& m = *(const FrameMsgMouse*)mouse;
    const uint32_t id = FindMarker(m.x, m.y);
    if (!id)
        return false;
    // The observer's travel to a marker waits for the character client's request.
    LogPrintf(LOG_INFO, "MapWindow: marker %u clicked%s", id, MissionCliIsObserver() ? ", observing" : "");
    return true;
}

void CMapMarkerLayer::OnMouseMove(const void* mouse) {
    const FrameMsgMouse& m = *(const FrameMsgMouse*)mouse;
    const uint32_t id = FindMarker(m.x, m.y);
    // While the pointer stays on one marker its tip is neither set again nor moved.
    if (id == m_hovered)
        return;
    CharCliMarker marker;
    // A marker without a tip text counts as none, so moving onto it takes down the tip of the
    // marker before.
    if (id && Known(id, &marker) && marker.words[CHAR_MARKER_WORD_TIP]) {
        m_hovered = id;
        const wchar_t* text = TextEncodeId(marker.words[CHAR_MARKER_WORD_TIP]);
        // The size is in bytes and includes the terminating null.
        FrameSetTip(m_frame, 0, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
        const float w = m_camera->VisibleSize()[0], h = m_camera->VisibleSize()[1];
        FrameUpdateTip(m_frame, TIP_ANCHOR, TIP_ANCHOR,
                       {(m.x + 1) / 2 * w + TIP_OFFSET, (m.y + 1) / 2 * h - h - TIP_OFFSET});
        LogPrintf(LOG_INFO, "MapWindow: marker %u tip", id);
    } else if (m_hovered) {
        m_hovered = 0;
        FrameClearTip(m_frame);
    }
}
