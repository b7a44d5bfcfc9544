/*
 * Turns elapsed time into an angle and keeps a triangle fan over the part of a rectangle that
 * angle has not yet passed. GmClockFan is the pure geometry; Set, Advance and CreateModel store
 * their input and call Rebuild, which writes the fan into the clock's own dynaset. A model made by
 * CreateModel uses that dynaset, so later refills need no new model. All clocks share one
 * material, made with the first clock and closed with the last.
 */
#include "qm/ui/game/controls/gmclock.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"

namespace {

const float PI = 3.14159265358979f;
const uint32_t COLOUR = 0xA0000000, MATERIAL_FLAGS = 992, LAYER_FLAGS = 0x192;
const unsigned RENDER_PASS = 6;

// {limit angle, slope, side}: the corners met going clockwise from the top.
struct Corner {
    // Angle where the row ends, slope being its tangent there and side the edge crossed before it.
    // The last row ends at the top middle, not at a corner.
    float limit;
    float slope;
    unsigned side;  // 0 left, 1 bottom, 2 right, 3 top
};
const Corner CORNERS[] = {
    {PI / 4, 1, 3}, {3 * PI / 4, -1, 2}, {5 * PI / 4, 1, 1}, {7 * PI / 4, -1, 0}, {2 * PI, 0, 3},
};

// Field order follows the position, diffuse and texture coordinate format the constructor asks
// for.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

HGrMaterial s_material;
unsigned s_count;

// t is the tangent of the clockwise angle from the top. The rows give the left and right sides
// only angles with a tangent of at least about 1 in size, so the divisions stay away from zero.
GmClockPoint Border(unsigned side, float t, const float r[4]) {
    const float cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
    const float hw = (r[2] - r[0]) / 2, hh = (r[3] - r[1]) / 2;
    switch (side) {
    case 0: return {r[0], cy - hw / t};
    case 1: return {cx - hh * t, r[1]};
    case 2: return {r[2], cy + hw / t};
    default: return {cx + hh * t, r[3]};
    }
}

}  // namespace

// For 1 of 4 seconds the angle is PI / 2: row 1, starting at the middle of the right side, and
// rows 1 to 4 give four triangles over the remaining three quarters. A total of 0 covers
// everything.
unsigned GmClockFan(float elapsed, float total, const float rect[4], GmClockPoint out[GM_CLOCK_TRIANGLES_MAX][3]) {
    const float a = total > 0 ? 2 * PI * elapsed / total : 0;
    unsigned row = 0;
    while (row < 5 && !(CORNERS[row].limit > a))
        ++row;
    // The limits are compared strictly, so an angle of exactly 2 PI passes every row and ends
    // here.
    if (row == 5)
        return 0;
    const GmClockPoint centre = {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2};
    // The border point of the angle itself, on its row's side.
    GmClockPoint previous = Border(CORNERS[row].side, std::tan(a), rect);
    unsigned n = 0;
    for (unsigned i = row; i < 5; ++i) {
        const GmClockPoint corner = i == 4 ? GmClockPoint{centre.x, rect[3]}
                                           : Border(CORNERS[i].side, CORNERS[i].slope, rect);
        out[n][0] = centre;
        out[n][1] = previous;
        out[n][2] = corner;
        previous = corner;
        ++n;
    }
    return n;
}

GmClock::GmClock(float seconds) : m_total(seconds) {
    if (!FrameIsInitialized())  // geometry needs the device
        return;
    if (!s_count++) {
        HGrTexture solid = GrTextureCreateSolid(COLOUR);
        const int op = GR_TEXOP_BLEND_ALPHA;
        const uint32_t layer = LAYER_FLAGS;
        s_material = GrMaterialCreate(1, &solid, &op, &layer, nullptr, nullptr, MATERIAL_FLAGS, 0);
        HandleCloseSafe(HandleToRec(solid));
    }
    m_dynaset = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1), 0);
}

GmClock::~GmClock() {
    // Without a device the constructor returned before counting this clock, so the shared count
    // must not drop.
    if (!m_dynaset)
        return;
    GrDynasetClose(m_dynaset);
    if (!--s_count) {
        GrMaterialClose(s_material);
        s_material = nullptr;
    }
}

void GmClock::Set(float elapsed, float seconds) {
    ASSERT_TEXT(elapsed <= seconds, "elapsedSeconds <= seconds");
    m_elapsed = elapsed;
    m_total = seconds;
    Rebuild();
}

bool GmClock::Advance(float seconds) {
    // Clamped to the total: 9.5 of 10 advanced by 1 gives 10 and returns false.
    m_elapsed = m_elapsed + seconds < m_total ? m_elapsed + seconds : m_total;
    Rebuild();
    return m_elapsed < m_total;
}

HGrModel GmClock::CreateModel(const float rect[4]) {
    // The rectangle is kept because later Set and Advance calls rebuild over it.
    for (unsigned i = 0; i < 4; ++i)
        m_rect[i] = rect[i];
    Rebuild();
    if (!m_dynaset || !s_material)
        return nullptr;
    HGrGeometry geometry = GrGeometry(m_dynaset);
    HGrModel model = GrModelCreate(1, &geometry, &s_material, nullptr, nullptr);
    if (model) {
        GrModelSetRenderPass(model, RENDER_PASS);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(model, 0);
    }
    return model;
}

void GmClock::Rebuild() {
    if (!m_dynaset)
        return;
    GmClockPoint fan[GM_CLOCK_TRIANGLES_MAX][3];
    const unsigned n = GmClockFan(m_elapsed, m_total, m_rect, fan);
    if (!n && m_elapsed > 0)
        return;  // a full turn: the geometry stays as it was
    Vertex* v = (Vertex*)GrDynasetLockVertices(m_dynaset, 3 * n);
    uint16_t* index = GrDynasetLockIndices(m_dynaset, 3 * n);
    for (unsigned i = 0; i < 3 * n; ++i) {
        v[i] = {fan[i / 3][i % 3].x, fan[i / 3][i % 3].y, 0, 0xFFFFFFFF, 0.5f, 0.5f};
        index[i] = (uint16_t)i;
    }
    GrDynasetUnlockVertices(m_dynaset, {m_rect[0], m_rect[1], 0}, {m_rect[2], m_rect[3], 0});
    GrDynasetUnlockIndices(m_dynaset);
}
