// The small health bar over wounded and targeted characters, and the pointer
// over the manual target.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grxform.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avmanager.h"

namespace {

const float BAR_LENGTH = 27, BAR_HALF_HEIGHT = 1.5f;
const float ATLAS_U = 256, ATLAS_V = 128, ROW_TEXELS = 32, ROW_HEIGHT = 0.21875f;
const float CAP_TEXELS = 252;  // of a row's 256, two at each end left out
const float CAP = 1.0f / 63;
const unsigned ROW_FILL = 2, ROW_EMPTY = 3;
const float BAR_ABOVE = 16, POINTER_ABOVE = 29, POINTER_SWING = 2.5f;
const float BAR_SCALE_HIGHLIGHTED = 2.25f, POINTER_SCALE = 1.5f;
const uint32_t TARGET_FLAGS = AV_FLAG_TARGET | AV_FLAG_MANUAL | AV_FLAG_AUTO;

struct Quad {
    float p, c;   // from p to p + c of the bar
    float t;      // the first pair's texture start
    unsigned row;  // the first pair's row
};

float U(float t) {
    return (t * CAP_TEXELS + 2) / ATLAS_U;
}

float V(unsigned row) {
    return ((float)row * ROW_TEXELS + 2) / ATLAS_V;
}

// Placed facing the eye horizontally at the point, scaled.
void Place(HGrModel model, Coord3f at, float scale) {
    const Coord3f eye = AvGetCameraEye();
    // The stacks' rotation turns x away from y: by the negated angle the bar's
    // x points at the eye, and its fill grows from the viewer's left.
    const float angle = std::atan2(eye.y - at.y, eye.x - at.x);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, at);
    GrTransformRotate(GR_TRANSFORM_WORLD, -angle, {0, 0, 1});
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelSetWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

void AvCharBuildBar(float health, unsigned style, AvBarVertex out[AV_BAR_VERTICES]) {
    const float f = MathMax(MathMin(health, 1.0f), 0.0f);
    const float w = f >= 2 * CAP ? CAP : f / 2;
    const Quad quads[4] = {{0, w, 0, ROW_FILL}, {w, f - 2 * w, w, ROW_FILL}, {f - w, w, 1 - w, ROW_FILL},
                           {f, 1 - f, f, ROW_EMPTY}};
    AvBarVertex* v = out;
    for (const Quad& q : quads) {
        const float y0 = BAR_LENGTH * q.p - BAR_LENGTH / 2, y1 = BAR_LENGTH * (q.p + q.c) - BAR_LENGTH / 2;
        const float u0 = U(q.t), u1 = u0 + q.c * CAP_TEXELS / ATLAS_U;
        const float s0 = U(q.p), s1 = s0 + q.c * CAP_TEXELS / ATLAS_U;
        const float v0 = V(q.row), t0 = V(style);
        *v++ = {0, y0, BAR_HALF_HEIGHT, u0, v0, s0, t0};
        *v++ = {0, y1, BAR_HALF_HEIGHT, u1, v0, s1, t0};
        *v++ = {0, y0, -BAR_HALF_HEIGHT, u0, v0 + ROW_HEIGHT, s0, t0 + ROW_HEIGHT};
        *v++ = {0, y1, -BAR_HALF_HEIGHT, u1, v0 + ROW_HEIGHT, s1, t0 + ROW_HEIGHT};
    }
}

void AvChar::RebuildBar() {
    AvBarVertex* vertices = (AvBarVertex*)GrDynasetLockVertices(m_barGeometry, AV_BAR_VERTICES);
    AvCharBuildBar(m_barHealth, m_barStyle, vertices);
    GrDynasetUnlockVertices(m_barGeometry, {0, -BAR_LENGTH / 2, -BAR_HALF_HEIGHT},
                            {0, BAR_LENGTH / 2, BAR_HALF_HEIGHT});
    uint16_t* indices = GrDynasetLockIndices(m_barGeometry, AV_BAR_INDICES);
    for (uint16_t q = 0; q < 4; ++q) {
        const uint16_t b = (uint16_t)(q * 4);
        const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1),
                                  (uint16_t)(b + 3)};
        for (unsigned i = 0; i < 6; ++i)
            indices[q * 6 + i] = quad[i];
    }
    GrDynasetUnlockIndices(m_barGeometry);
}

void AvChar::DrawBar(TArray<HGrModel>* models) {
    const unsigned style = m_flags & TARGET_FLAGS ? 1 : 0;
    if (style != m_barStyle) {
        m_barStyle = style;
        RebuildBar();
    }
    const Coord3f head = {m_position.x, m_position.y, m_position.z - m_height};
    Place(m_barModel, {head.x, head.y, head.z - BAR_ABOVE}, style ? BAR_SCALE_HIGHLIGHTED : 1);
    models->Add(m_barModel);
    if (m_flags & AV_FLAG_MANUAL) {
        const float swing = POINTER_SWING * std::sin(AvCharPointerPhase());
        Place(m_pointerModel, {head.x, head.y, head.z - POINTER_ABOVE + swing}, POINTER_SCALE);
        models->Add(m_pointerModel);
    }
}
