// The flag layer: the flags read from the character client when the window
// opens, moved on its notifications, placed again at each zoom.
#include "qm/ui/game/mapwindow/gmmapflag.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "qm/char/cli/charclihero.h"
#include "qm/ui/game/mapwindow/gmmapwindow.h"

namespace {

// Keeps a position for four flags and a textured quad model for each planted one. Positions enter
// through SetFlag, called by the constructor and by OnBroadcast: it stores the point, decides
// whether a marker is near, builds the model and then places it. Build fixes the quad's size and
// image, while Place sets only its transform, so a zoom change needs no new geometry. Render draws
// whichever models exist, and a flag that is down has none.
const unsigned SHEET_FILE = 256682;  // 4 flags a row, the second row for a flag near a marker
const unsigned OVER_PASS = 6;
const uint32_t LAYER = 402;
const float HALF = 16;

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Only the pair of infinities means down; a point with one infinite coordinate still counts as
// planted.
bool Planted(float x, float y) {
    return !(x == INFINITY && y == INFINITY);
}

// Whether a marker the player can see lies within reach of a point (game units).
bool NearVisibleMarker(const GmMapRect& rect, float x, float y) {
    unsigned cursor = 0;
    CharCliMarker marker;
    while (CharCliMarkerEnum(&cursor, &marker)) {
        const float dx = marker.x - x, dy = marker.y - y;
        // Squares are compared, so no root is needed. A marker exactly GM_MAP_FLAG_NEAR away is
        // already out of reach.
        if (dx * dx + dy * dy >= GM_MAP_FLAG_NEAR * GM_MAP_FLAG_NEAR)
            continue;
        if ((marker.words[CHAR_MARKER_WORD_FLAGS] & CHAR_MARKER_FLAG_ALWAYS) || GmMapIsFullyRevealed() ||
            GmMapIsExplored(GmMapPointToWorld(rect, marker.x, marker.y)))
            return true;
    }
    return false;
}

}  // namespace

CMapFlagLayer::CMapFlagLayer(CMapCamera* camera) : m_camera(camera) {
    for (Flag& f : m_flags)
        f.x = f.y = INFINITY;
    AgentPoint marked;
    CharCliGetMarkedPoint(&marked);
    SetFlag(0, marked.x, marked.y);
    unsigned cursor = 0;
    // Slots 1 to 3 follow the hero enumeration, the same order OnBroadcast counts in. With one
    // hero, slots 2 and 3 receive infinity and stay down.
    for (unsigned i = 1; i < GM_MAP_FLAGS; ++i) {
        const CharCliHero* hero = CharCliHeroEnum(&cursor);
        SetFlag(i, hero ? hero->x : INFINITY, hero ? hero->y : INFINITY);
    }
}

// The layer owns its models but only borrows the camera, which Place and Render use and which must
// therefore outlive it.
CMapFlagLayer::~CMapFlagLayer() {
    for (Flag& f : m_flags)
        if (f.model)
            GrModelClose(f.model);
}

bool CMapFlagLayer::IsShown(unsigned flag) const {
    ASSERT(flag < GM_MAP_FLAGS);
    // Tests the position and not the model, so a planted flag counts as shown even when Build made
    // no model.
    return Planted(m_flags[flag].x, m_flags[flag].y);
}

void CMapFlagLayer::Build(unsigned i) {
    Flag& f = m_flags[i];
    if (f.model)
        GrModelClose(f.model);
    f.model = nullptr;
    if (!FrameIsInitialized())
        return;
    // Flag 2 takes u from 0.5 to 0.75, and v from 0.5 to 1 when near a marker. The 0.25 is one of
    // GM_MAP_FLAGS columns and has to change with that count.
    const float ua = (float)i / GM_MAP_FLAGS, ub = ua + 0.25f, va = f.near ? 0.5f : 0, vb = va + 0.5f;
    const Vertex vertices[4] = {{-HALF, HALF, 0, 0xFFFFFFFF, ua, va},
                                {HALF, HALF, 0, 0xFFFFFFFF, ub, va},
                                {-HALF, -HALF, 0, 0xFFFFFFFF, ua, vb},
                                {HALF, -HALF, 0, 0xFFFFFFFF, ub, vb}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset =
        GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
    HGrMaterial material = GmMapFileMaterial(SHEET_FILE, GR_TEXTURE_NO_MIPMAPS, LAYER);
    if (geoset && material) {
        const HGrGeometry geometry = GrGeometry(geoset);
        f.model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        if (f.model)
            GrModelSetRenderPass(f.model, OVER_PASS);
    }
    if (geoset)
        GrGeosetClose(geoset);
    if (material)
        GrMaterialClose(material);
}

void CMapFlagLayer::SetFlag(unsigned i, float x, float y) {
    ASSERT(i < GM_MAP_FLAGS);
    Flag& f = m_flags[i];
    f.x = x, f.y = y;
    if (!Planted(x, y)) {
        if (f.model)
            GrModelClose(f.model);
        f.model = nullptr;
        LogPrintf(LOG_INFO, "MapWindow: flag %u down", i);
        return;
    }
    // This order matters: Build picks the sheet row from near, and Place does nothing until Build
    // has made a model.
    f.near = NearVisibleMarker(m_camera->MapRect(), x, y);
    Build(i);
    Place(i);
    LogPrintf(LOG_INFO, "MapWindow: flag %u at (%.0f, %.0f)%s", i, x, y, f.near ? ", near a marker" : "");
}

void CMapFlagLayer::Place(unsigned i) {
    Flag& f = m_flags[i];
    if (!f.model)
        return;
    const GmMapPoint m = GmMapPointToWorld(m_camera->MapRect(), f.x, f.y);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {m.x, -m.y, 0});
    // The inverse scale cancels the camera's zoom: at zoom 2 the half size of 16 becomes 8 map
    // units.
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 1 / m_camera->GetZoom());
    GrModelSetWorldTransform(f.model, 0);
}

void CMapFlagLayer::OnBroadcast(unsigned id, const void* data) {
    if (!data)
        return;
    if (id == UI_MSG_HERO_FLAG_ALL) {
        const AgentPoint& p = *(const AgentPoint*)data;
        SetFlag(0, p.x, p.y);
    } else if (id == UI_MSG_HERO_FLAG) {
        const CharCliHeroFlag& flag = *(const CharCliHeroFlag*)data;
        // A hero not in the list takes the index after the last hero.
        unsigned cursor = 0, index = 1;
        while (const CharCliHero* hero = CharCliHeroEnum(&cursor)) {
            if (hero->agent == flag.agent)
                break;
            ++index;
        }
        // Index 0 belongs to the flag for all heroes. A fourth hero gets index 4 and is ignored,
        // as is an unlisted agent once three heroes are listed.
        if (index < GM_MAP_FLAGS)
            SetFlag(index, flag.point.x, flag.point.y);
    }
}

void CMapFlagLayer::OnZoomChanged() {
    for (unsigned i = 0; i < GM_MAP_FLAGS; ++i)
        if (IsShown(i))
            Place(i);
}

void CMapFlagLayer::Render() {
    m_camera->ApplyTransforms();
    for (Flag& f : m_flags)
        if (f.model) {
            GrModelSetCamera(f.model);
            GrDeviceRender(nullptr, 1, &f.model, 0);
        }
}
