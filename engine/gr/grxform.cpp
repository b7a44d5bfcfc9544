/*
 * Composes matrices on five transform stacks and on a sixth that accompanies the projection with
 * its inverse. Most calls build the rows of a matrix R, and for the projection those of its
 * inverse, and hand them to Apply, which multiplies R in on the right; the last R given therefore
 * acts first on a point. A push saves a slot index, not a matrix, and a change moves to a new slot
 * unless the level owns the current one. Pushes, pops and multiplies of the projection are
 * repeated on the inverse stack, which keeps the two in step.
 */
#include "engine/gr/grxform.h"

#include <math.h>

#include <cstring>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grxformtest.h"

namespace {

// Entry 0 is the base level, so at most 29 pushes can be open at once.
const unsigned PUSH_COUNT = GR_TRANSFORM_PUSH_LEVELS;
// A multiply always takes a new slot. Slots come back on a pop, a pop-push, an identity or a load,
// so a long run of multiplies at one level ends at the assertion.
const unsigned MATRIX_COUNT = 96;
const unsigned INVERSE_PROJECTION = GR_TRANSFORMS;  // never addressed by callers

// Slots are consumed, not overwritten, so the matrices a push saved stay valid.
struct TransformStack {
    // Slot indices saved by the pushes. Entry 0 stays 0, so slot 0 is never owned and remains the
    // identity that Reset wrote.
    uint32_t m_push[PUSH_COUNT];
    uint32_t m_pushIndex;
    GrMatrix m_matrix[MATRIX_COUNT];
    uint32_t m_matrixIndex;

    TransformStack() { Reset(); }
    void Reset() {
        memset(this, 0, sizeof(*this));
        GrMatrixIdentity(&m_matrix[0]);
    }
    GrMatrix& Current() { return m_matrix[m_matrixIndex]; }
    // The next slot becomes current; the previous one is returned.
    GrMatrix& Advance() {
        // The old and new slots are distinct, so a product can read one while it writes the other.
        // The new slot holds stale contents until the caller fills it.
        ++m_matrixIndex;
        ASSERT(m_matrixIndex != MATRIX_COUNT);
        return m_matrix[m_matrixIndex - 1];
    }
    // Restarts the level: the slot after the one its push saved.
    GrMatrix& Restart() {
        // Gives back the slots used since the push. With slot 4 saved and slot 9 current, slot 5
        // becomes current, and the level owns it.
        m_matrixIndex = m_push[m_pushIndex] + 1;
        ASSERT(m_matrixIndex != MATRIX_COUNT);
        return m_matrix[m_matrixIndex];
    }
    // Whether the current slot may change in place: no push level refers to it.
    bool Owned() const { return m_matrixIndex != m_push[m_pushIndex]; }
    // The level and the current matrix now share one slot, so Owned is false until the next change
    // has moved to a new one.
    void Push() {
        ++m_pushIndex;
        ASSERT(m_pushIndex != PUSH_COUNT);
        m_push[m_pushIndex] = m_matrixIndex;
    }
    void Pop(unsigned popCount) {
        ASSERT(popCount);
        ASSERT(m_pushIndex >= popCount);
        m_pushIndex -= popCount;
        // Reads the slot saved by the outermost of the popped levels. If two pushes saved slots 3
        // and 5, popping both leaves level 0 and takes entry 1, which is slot 3.
        m_matrixIndex = m_push[m_pushIndex + 1];
    }
    // current = current x R.
    void PostMultiply(const float (*rows)[4], uint32_t flags) {
        const GrMatrix& previous = Advance();
        GrMatrixMultiplyRows(&Current(), previous, rows[0], rows[1], rows[2], flags);
    }
    // current = R x current, for the inverse stack.
    void PreMultiply(const float (*rows)[4], uint32_t flags) {
        const GrMatrix& previous = Advance();
        GrMatrixRowsMultiply(&Current(), rows[0], rows[1], rows[2], flags, previous);
    }
};

TransformStack s_stacks[GR_TRANSFORMS + 1];

TransformStack& Stack(unsigned transform) {
    ASSERT(transform < GR_TRANSFORMS);
    return s_stacks[transform];
}

TransformStack& Inverse() {
    return s_stacks[INVERSE_PROJECTION];
}

// Projection and view changes leave the snapshot behind.
void DropCurrent(unsigned transform) {
    if (transform <= GR_TRANSFORM_VIEW)
        IGrTransformDropCurrent();
}

// Multiplies a stack by R, and the inverse stack (for the projection) by R^-1 on the left.
void Apply(unsigned transform, const float (*rows)[4], uint32_t flags, const float (*inverseRows)[4]) {
    TransformStack& stack = Stack(transform);
    DropCurrent(transform);
    stack.PostMultiply(rows, flags);
    // The inverse of P x R is R^-1 x P^-1, hence the left side. Both products get the same flags,
    // so R and its inverse have to be of the same kind. For other transforms inverseRows is not
    // read and may be left zero.
    if (transform == GR_TRANSFORM_PROJECTION)
        Inverse().PreMultiply(inverseRows, flags);
}

// M x T(p) changes only the last column: with a scale of 2 on x, a p.x of 3 adds 6 to it. An owned
// slot is changed in place, so a run of translations uses up at most one slot.
void Translate(TransformStack& stack, Coord3f p) {
    if (stack.Owned()) {
        GrMatrix& m = stack.Current();
        for (unsigned i = 0; i < 3; ++i)
            m.m[i][3] += m.m[i][0] * p.x + m.m[i][1] * p.y + m.m[i][2] * p.z;
    } else {
        const GrMatrix& previous = stack.Advance();
        GrMatrixPostTranslate(&stack.Current(), previous, p);
    }
}

// T(-p) x inverse.
void TranslateInverse(TransformStack& stack, Coord3f p) {
    if (stack.Owned()) {
        GrMatrix& m = stack.Current();
        // A translation on the left acts after the rest of the matrix, so the last column takes -p
        // unscaled and unrotated.
        m.m[0][3] -= p.x;
        m.m[1][3] -= p.y;
        m.m[2][3] -= p.z;
    } else {
        const GrMatrix& previous = stack.Advance();
        GrMatrixPreTranslate(&stack.Current(), {-p.x, -p.y, -p.z}, previous);
    }
}

void Strip(TransformStack& stack, unsigned strip) {
    // GrMatrixStrip works in place, so a slot that a push refers to is copied first.
    if (!stack.Owned()) {
        const GrMatrix& saved = stack.Advance();
        stack.Current() = saved;
    }
    GrMatrixStrip(&stack.Current(), strip);
}

uint32_t ScaleFlags(Coord3f scale) {
    // The difference of x and z follows from the other two. For (1, 1, 1.005) the sum is 0.000025,
    // which counts as uniform; for (1, 1, 1.02) it is 0.0004, which does not.
    const float dxy = scale.x - scale.y, dyz = scale.y - scale.z;
    return dxy * dxy + dyz * dyz < 0.0001f ? GR_MATRIX_SCALE : GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
}

// The rigid inverse of the current view, as a matrix.
GrMatrix InverseView() {
    // Works on a copy, so the view stack is unchanged. The rigid inverse presumes rotation and
    // translation only; the scale, perspective and remap calls assert that they are not given the
    // view.
    GrMatrix view = s_stacks[GR_TRANSFORM_VIEW].Current();
    GrMatrixInvertRigid(&view);
    return view;
}

}  // namespace

Coord3f IGrTransformUnproject(Coord3f projected) {
    // Undoes the projection first and then the view, the reverse of the way a point passes through
    // them. With a perspective the point is taken before the divide, so x and y still carry the
    // factor w'.
    const Coord3f q = GrMatrixTransformPoint(Inverse().Current(), projected);
    return GrMatrixInverseTransformPoint(s_stacks[GR_TRANSFORM_VIEW].Current(), q);
}

void GrTransformMultiply(unsigned transform, const float row0[4], const float row1[4], const float row2[4]) {
    const float rows[3][4] = {{row0[0], row0[1], row0[2], row0[3]},
                              {row1[0], row1[1], row1[2], row1[3]},
                              {row2[0], row2[1], row2[2], row2[3]}};
    // Exact only for rotation and translation rows.
    float inverse[3][4];
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            inverse[i][j] = rows[j][i];
        // The inverse translation is minus the transposed rotation times the translation. Rows
        // (0,-1,0,5), (1,0,0,0), (0,0,1,0) take (1,2,3) to (3,1,3); the inverse rows (0,1,0,0),
        // (-1,0,0,5), (0,0,1,0) take it back.
        inverse[i][3] = -(inverse[i][0] * rows[0][3] + inverse[i][1] * rows[1][3] + inverse[i][2] * rows[2][3]);
    }
    Apply(transform, rows, GR_MATRIX_ROTATE, inverse);
}

void GrTransformIdentity(unsigned transform) {
    TransformStack& stack = Stack(transform);
    DropCurrent(transform);
    GrMatrixIdentity(&stack.Restart());
    if (transform == GR_TRANSFORM_PROJECTION)
        GrMatrixIdentity(&Inverse().Restart());
}

void GrTransformLoad(unsigned transform, const GrMatrix& matrix) {
    Stack(transform).Restart() = matrix;
}

// Points into the stack, so the matrix has to be copied to be kept: a translation or strip may
// change the slot in place, and slots are reused after a pop or restart.
const GrMatrix* GrTransformGetMatrix(unsigned transform) {
    return &Stack(transform).Current();
}

// The current matrix stays the same, so the camera snapshot need not be dropped.
void GrTransformPush(unsigned transform) {
    Stack(transform).Push();
    if (transform == GR_TRANSFORM_PROJECTION)
        Inverse().Push();
}

void GrTransformPop(unsigned transform, unsigned popCount) {
    TransformStack& stack = Stack(transform);
    DropCurrent(transform);
    stack.Pop(popCount);
    if (transform == GR_TRANSFORM_PROJECTION)
        Inverse().Pop(popCount);
}

// Equals a pop of popCount levels and a push of the matrix it restores. If levels 1 and 2 saved
// slots 3 and 5, a count of 1 makes slot 5 current and stays at level 2; a count of 0 is a plain
// push. The push comes first, so a free entry is needed even when the depth does not grow.
static void PopPush(TransformStack& stack, unsigned popCount) {
    stack.Push();
    ASSERT(stack.m_pushIndex >= popCount);
    stack.m_pushIndex -= popCount;
    stack.m_matrixIndex = stack.m_push[stack.m_pushIndex];
}

void GrTransformPopPush(unsigned transform, unsigned popCount) {
    TransformStack& stack = Stack(transform);
    DropCurrent(transform);
    PopPush(stack, popCount);
    if (transform == GR_TRANSFORM_PROJECTION)
        PopPush(Inverse(), popCount);
}

void GrTransformTranslate(unsigned transform, Coord3f p) {
    TransformStack& stack = Stack(transform);
    DropCurrent(transform);
    Translate(stack, p);
    if (transform == GR_TRANSFORM_PROJECTION)
        TranslateInverse(Inverse(), p);
}

// Scale, then translate by p. Texture stacks take any sign; the second set only
// for a plain scale.
static void ScaleTranslate(unsigned transform, Coord3f scale, Coord3f p, bool secondTextureAnySign) {
    ASSERT(transform != GR_TRANSFORM_VIEW);
    if (transform != GR_TRANSFORM_TEXTURE && !(secondTextureAnySign && transform == GR_TRANSFORM_TEXTURE2)) {
        ASSERT(scale.x > 0);
        ASSERT(scale.y > 0);
        ASSERT(scale.z > 0);
    }
    float inverse[3][4] = {};
    if (transform == GR_TRANSFORM_PROJECTION) {
        ASSERT(scale.x);
        ASSERT(scale.y);
        ASSERT(scale.z);
        // On one axis, scale 2 and p 6 give x' = 2x + 6, whose inverse is 0.5x' - 3.
        const float s[3] = {1 / scale.x, 1 / scale.y, 1 / scale.z};
        const float t[3] = {p.x, p.y, p.z};
        for (unsigned i = 0; i < 3; ++i) {
            inverse[i][i] = s[i];
            inverse[i][3] = -t[i] * s[i];
        }
    }
    const float rows[3][4] = {{scale.x, 0, 0, p.x}, {0, scale.y, 0, p.y}, {0, 0, scale.z, p.z}};
    Apply(transform, rows, ScaleFlags(scale), inverse);
}

void GrTransformScale(unsigned transform, Coord3f scale) {
    ScaleTranslate(transform, scale, {0, 0, 0}, true);
}

void GrTransformScaleTranslate(unsigned transform, Coord3f scale, Coord3f p) {
    ScaleTranslate(transform, scale, p, false);
}

void GrTransformScaleUniform(unsigned transform, float scale) {
    ASSERT(transform != GR_TRANSFORM_VIEW);
    if (transform != GR_TRANSFORM_TEXTURE) {
        ASSERT(scale > 0);
        ASSERT(scale < 10000.0f);
    }
    float inverse[3][4] = {};
    // Divides only for the projection, since the first texture stack may be given a scale of zero.
    if (transform == GR_TRANSFORM_PROJECTION) {
        ASSERT(scale);
        inverse[0][0] = inverse[1][1] = inverse[2][2] = 1 / scale;
    }
    const float rows[3][4] = {{scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, scale, 0}};
    Apply(transform, rows, GR_MATRIX_SCALE, inverse);
}

void GrTransformRotate(unsigned transform, float angle, Coord3f axis) {
    const float magSq = Dot(axis, axis);
    // The axis is used as given, not normalised, so its length has to be close to 1 already.
    ASSERT(fabs(magSq - 1.0f) < 0.02f);
    const float c = cosf(angle), s = sinf(angle), k = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // The first column is (c, -s, 0) for the z axis, so a positive quarter turn takes +x to -y.
    // The inverse below is the transpose.
    const float rows[3][4] = {{c + k * x * x, k * x * y + s * z, k * x * z - s * y, 0},
                              {k * x * y - s * z, c + k * y * y, k * y * z + s * x, 0},
                              {k * x * z + s * y, k * y * z - s * x, c + k * z * z, 0}};
    float inverse[3][4] = {};
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            inverse[i][j] = rows[j][i];
    Apply(transform, rows, GR_MATRIX_ROTATE, inverse);
}

void GrTransformLookAt(unsigned transform, Coord3f eye, Coord3f target, Coord3f up) {
    const float upMag = sqrtf(Dot(up, up));
    ASSERT(fabs(upMag - 1.0f) < 0.01f);
    // The eye has to differ from the target, and up must not lie along the line of sight, or a
    // zero vector reaches Normalize.
    const Coord3f f = Normalize(target - eye);
    const Coord3f s = Normalize(Cross(up, f));
    const Coord3f u = Normalize(Cross(f, s));
    // Takes the eye to the origin and the target onto +z. For an eye at (0, 0, -10), a target at
    // the origin and up along +y, the axes stay as they are and the last column is (0, 0, 10).
    const float rows[3][4] = {
        {s.x, s.y, s.z, -Dot(s, eye)}, {u.x, u.y, u.z, -Dot(u, eye)}, {f.x, f.y, f.z, -Dot(f, eye)}};
    const float inverse[3][4] = {{s.x, u.x, f.x, eye.x}, {s.y, u.y, f.y, eye.y}, {s.z, u.z, f.z, eye.z}};
    Apply(transform, rows, GR_MATRIX_ROTATE, inverse);
}

void GrTransformPerspective(unsigned transform, const GrRect& rect, float distance) {
    ASSERT(transform != GR_TRANSFORM_VIEW);
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0, d = distance;
    // The rectangle is the view window at the given distance, and the third row yields the divisor
    // w' = z / d. At z = d the divisor is 1, and x0 and x1 come out at -1 and 1.
    const float rows[3][4] = {{2 / w, 0, -(rect.x0 + rect.x1) / (d * w), 0},
                              {0, 2 / h, -(rect.y0 + rect.y1) / (d * h), 0},
                              {0, 0, 1 / d, 0}};
    const float inverse[3][4] = {
        {w / 2, 0, (rect.x0 + rect.x1) / 2, 0}, {0, h / 2, (rect.y0 + rect.y1) / 2, 0}, {0, 0, d, 0}};
    uint32_t flags = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    // A window centred on the axis has no terms in the third column, so only an off-centre one is
    // marked as sheared.
    if (rows[0][2] != 0 || rows[1][2] != 0)
        flags |= GR_MATRIX_SHEAR;
    Apply(transform, rows, flags, inverse);
}

void GrTransformPerspectiveFov(unsigned transform, float fov, float distance, float aspect, unsigned type) {
    const float t = tanf(fov / 2) * distance;
    float hx, hy;
    switch (type) {
        case GR_PERSPECTIVE_DIAGONAL: {
            // Beyond 16:9 the height stays that of 16:9 and the picture widens.
            const float clamped = MathMin(aspect, 1.777778f);
            // t is half the diagonal of the window. At 4:3 the root is 5/3, so t = 5 gives a half
            // height of 3 and a half width of 4.
            hy = t / sqrtf(clamped * clamped + 1);
            hx = hy * aspect;
            break;
        }
        case GR_PERSPECTIVE_HORIZONTAL:
            hx = t;
            hy = hx / aspect;
            break;
        case GR_PERSPECTIVE_VERTICAL:
            hy = t;
            hx = hy * aspect;
            break;
        default:
            ASSERT_SWITCH_UNREACHED(EGrPerspectiveType);
    }
    GrTransformPerspective(transform, GrRect{-hx, -hy, hx, hy}, distance);
}

void GrTransformPerspectiveScreen(unsigned transform, float fov, float distance, unsigned type) {
    const int width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    const int height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    // A zero width or height gives an aspect of 1 instead of a division by zero.
    const float aspect = width && height ? (float)width / (float)height : 1;
    GrTransformPerspectiveFov(transform, fov, distance, aspect, type);
}

// The extent an angle of the type spans, for a unit height and the aspect.
static float TypeExtent(unsigned type, float aspect) {
    switch (type) {
        case GR_PERSPECTIVE_DIAGONAL:
            return sqrtf(aspect * aspect + 1);
        case GR_PERSPECTIVE_HORIZONTAL:
            return aspect;
        case GR_PERSPECTIVE_VERTICAL:
            return 1;
        default:
            ASSERT_SWITCH_UNREACHED(EGrPerspectiveType);
    }
}

float GrTransformConvertFov(float angle, float aspect, unsigned fromType, unsigned toType) {
    const float p = TypeExtent(fromType, aspect);
    const float q = TypeExtent(toType, aspect);
    if (fromType == toType)
        return angle;
    // p / tan(angle / 2) is the distance at which the old angle spans p; the new angle spans q
    // from there. 90 degrees vertical at 16:9 becomes 2 * atan(1.778), about 121 degrees
    // horizontal.
    return 2 * atan2f(q, p / tanf(angle / 2));
}

void GrTransformOrtho(unsigned transform, const GrRect& rect, float depth) {
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    // The offsets sit in the last column, so they do not grow with depth as in a perspective. For
    // x0 = 0 and x1 = 800, x = 200 gives 400 / 800 - 1 = -0.5, and the inverse gives 400 * -0.5 +
    // 400 = 200.
    const float rows[3][4] = {
        {2 / w, 0, 0, -(rect.x0 + rect.x1) / w}, {0, 2 / h, 0, -(rect.y0 + rect.y1) / h}, {0, 0, 1 / depth, 0}};
    const float inverse[3][4] = {
        {w / 2, 0, 0, (rect.x0 + rect.x1) / 2}, {0, h / 2, 0, (rect.y0 + rect.y1) / 2}, {0, 0, depth, 0}};
    Apply(transform, rows, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_ORTHOGRAPHIC, inverse);
}

void GrTransformRemap(unsigned transform, const GrRect& source, const GrRect& target, const float offset[2],
                      const float scale[2], bool homogeneous) {
    ASSERT(transform != GR_TRANSFORM_VIEW);
    // The scale is the ratio of the sizes, applied about the origin; the shift is the difference
    // of the centres. From -1..1 to 0..1, with scale 1 and offset 0, sx and tx are both 0.5, so -1
    // goes to 0 and 1 stays 1.
    const float sx = (target.x1 - target.x0) / (source.x1 - source.x0) * scale[0];
    const float sy = (target.y1 - target.y0) / (source.y1 - source.y0) * scale[1];
    const float tx = ((target.x1 + target.x0) - (source.x1 + source.x0)) * 0.5f + offset[0];
    const float ty = ((target.y1 + target.y0) - (source.y1 + source.y0)) * 0.5f + offset[1];
    uint32_t flags = 0;
    if (sx != 1 || sy != 1)
        flags = sx == sy ? GR_MATRIX_SCALE : GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    if (homogeneous && (tx != 0 || ty != 0))
        flags |= GR_MATRIX_SHEAR;
    // The homogeneous form shifts by w', for use after a perspective.
    const unsigned column = homogeneous ? 2 : 3;
    float rows[3][4] = {{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, 1, 0}};
    // Computed for every transform, so sx and sy must not be zero: the target needs a width and
    // height, and scale no zero.
    float inverse[3][4] = {{1 / sx, 0, 0, 0}, {0, 1 / sy, 0, 0}, {0, 0, 1, 0}};
    // As the last R acts first on a point, a homogeneous remap has to be multiplied in before the
    // perspective whose output it shifts.
    rows[0][column] = tx;
    rows[1][column] = ty;
    inverse[0][column] = -tx / sx;
    inverse[1][column] = -ty / sy;
    Apply(transform, rows, flags, inverse);
}

// Pops one level and writes left x (the matrix its push saved) after it.
static void PopAndMultiply(TransformStack& stack, const GrMatrix& left) {
    // left must not refer to this stack, since the product can land on the slot that was current:
    // with slot 3 saved and slot 4 current, the pop returns to 3 and the result overwrites 4.
    stack.Pop(1);
    const GrMatrix& saved = stack.Current();
    stack.Advance();
    GrMatrixMultiply(&stack.Current(), left, saved);
}

void GrTransformMultiplyInverse(unsigned transform) {
    TransformStack& stack = Stack(transform);
    DropCurrent(transform);
    GrMatrix left;
    if (transform == GR_TRANSFORM_PROJECTION) {
        left = Inverse().Current();
        PopAndMultiply(Inverse(), stack.Current());
    } else {
        left = stack.Current();
        if (left.flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))
            GrMatrixInvert(&left);
        else
            GrMatrixInvertRigid(&left);
    }
    PopAndMultiply(stack, left);
}

void GrTransformMultiplyInverseView(unsigned transform) {
    TransformStack& stack = Stack(transform);
    const GrMatrix inverseView = InverseView();
    const GrMatrix view = s_stacks[GR_TRANSFORM_VIEW].Current();
    DropCurrent(transform);
    stack.PostMultiply(inverseView.m, inverseView.flags);
    // The inverse of P x V^-1 is V x P^-1, so the inverse stack takes the view itself.
    if (transform == GR_TRANSFORM_PROJECTION)
        Inverse().PreMultiply(view.m, view.flags);
}

void GrTransformStrip(unsigned transform, unsigned strip) {
    TransformStack& stack = Stack(transform);
    DropCurrent(transform);
    Strip(stack, strip);
    if (transform == GR_TRANSFORM_PROJECTION)
        Strip(Inverse(), strip);
}

void GrTransformPoints(unsigned transform, bool inverse, unsigned count, Coord3f points[]) {
    const GrMatrix& m = Stack(transform).Current();
    for (unsigned i = 0; i < count; ++i) {
        // Points are replaced in place. The projection's inverse is read from its own stack, while
        // for the others the helper undoes m. Points to be taken back through a perspective must
        // still carry the factor w'.
        if (!inverse)
            points[i] = GrMatrixTransformPoint(m, points[i]);
        else if (transform == GR_TRANSFORM_PROJECTION)
            points[i] = GrMatrixTransformPoint(Inverse().Current(), points[i]);
        else
            points[i] = GrMatrixInverseTransformPoint(m, points[i]);
    }
}

void GrTransformVectors(unsigned transform, bool inverse, unsigned count, Coord3f vectors[]) {
    const GrMatrix& m = Stack(transform).Current();
    for (unsigned i = 0; i < count; ++i) {
        if (!inverse)
            vectors[i] = GrMatrixTransformVector(m, vectors[i]);
        else if (transform == GR_TRANSFORM_PROJECTION)
            vectors[i] = GrMatrixTransformVector(Inverse().Current(), vectors[i]);
        else
            vectors[i] = GrMatrixInverseTransformVector(m, vectors[i]);
    }
}

void GrTransformPlanes(unsigned count, float planes[][4]) {
    float m4[4][4];
    GrProjectionPerspective4x4(s_stacks[GR_TRANSFORM_PROJECTION].Current(), m4);
    for (unsigned n = 0; n < count; ++n) {
        // Each result needs all four old components, so they are gathered here before the plane is
        // overwritten.
        float out[4];
        for (unsigned j = 0; j < 4; ++j)
            out[j] = planes[n][0] * m4[0][j] + planes[n][1] * m4[1][j] + planes[n][2] * m4[2][j] +
                     planes[n][3] * m4[3][j];
        memcpy(planes[n], out, sizeof(out));
    }
}

Coord3f GrTransformUnproject(float x, float y, bool farPlane) {
    // v is the divisor w', multiplied back into x and y. As w' = z / distance, the near plane lies
    // at 1/1024 of the far distance.
    const float v = farPlane ? 1 : 1.0f / 1024;
    return IGrTransformUnproject({x * v, y * v, v});
}

Coord3f GrTransformScreenToRay(float x, float y) {
    // A divisor of 1 puts the point on the far plane. The eye is the origin of eye space, so this
    // point is also the direction from the eye, and it goes through the view as a vector.
    const Coord3f q = GrMatrixTransformPoint(Inverse().Current(), {x, y, 1});
    return NormalizeFast(GrMatrixInverseTransformVector(s_stacks[GR_TRANSFORM_VIEW].Current(), q));
}

void GrTransformGetProjectionScale(float out[2]) {
    const GrMatrix& m = s_stacks[GR_TRANSFORM_PROJECTION].Current();
    // After GrTransformPerspective this is (1 / d) / (2 / w) = w / 2d. For a centred window that
    // is the tangent of half the horizontal angle; a vertical field of 90 degrees gives 1 in
    // out[1].
    out[0] = m.m[2][2] / m.m[0][0];
    out[1] = m.m[2][2] / m.m[1][1];
}

void GrTransformTestReset() {
    // The range takes in the inverse stack as well.
    for (TransformStack& stack : s_stacks)
        stack.Reset();
}

// Shows how many slots are in use. After a reset, a scale gives 1, a translation keeps 1 because
// the slot is owned, and a push with another translation gives 2.
unsigned GrTransformTestSlot(unsigned transform) {
    return Stack(transform).m_matrixIndex;
}

// 0 when no push is open.
unsigned GrTransformTestLevel(unsigned transform) {
    return Stack(transform).m_pushIndex;
}
