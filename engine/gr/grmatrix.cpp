/*
 * Provides the affine matrix, plane and bounding-volume arithmetic of the graphics layer. Matrices
 * are three rows of four acting on column vectors, with the translation in the fourth column, so
 * in a product the right-hand matrix applies first. Flags travel with each matrix and say whether
 * it may rotate or scale; the inverse transforms and the scale query choose their shortcuts by
 * them, so flags that understate the matrix give wrong results. Bounds pair a box with a sphere
 * about the same centre, and culling tries the cheap sphere tests before the box.
 */
#include "engine/gr/grmatrix.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/rtlmath.h"

Coord3f Normalize(Coord3f v) {
    float out[3];
    MathVec3Normalize(out, &v.x);
    return {out[0], out[1], out[2]};
}

// The inverse root is the fast one, so the length comes out near 1 rather than exact. Normalize is
// there for callers that need better.
Coord3f NormalizeFast(Coord3f v) {
    float scale = Dot(v, v);
    MathFastInvSqrt(&scale);
    return v * scale;
}

static float Length(Coord3f v) {
    float length = Dot(v, v);
    MathSqrt(&length);
    return length;
}

static Coord3f Row(const GrMatrix& matrix, unsigned i) {
    return {matrix.m[i][0], matrix.m[i][1], matrix.m[i][2]};
}

static Coord3f Column(const GrMatrix& matrix, unsigned j) {
    return {matrix.m[0][j], matrix.m[1][j], matrix.m[2][j]};
}

void GrMatrixIdentity(GrMatrix* out) {
    // Clears the flags along with the elements, so an identity claims neither rotation nor scale.
    memset(out, 0, sizeof(*out));
    out->m[0][0] = out->m[1][1] = out->m[2][2] = 1;
}

// out = A x B for A and B given as rows, the fourth row (0, 0, 0, 1) implied.
static void MultiplyRows(GrMatrix* out, const float (*a)[4], const float (*b)[4]) {
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 4; ++j)
            out->m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        // The implied 1 in B's fourth row lets A's translation through to the fourth column; the
        // other columns meet a 0 there.
        out->m[i][3] += a[i][3];
    }
}

void GrMatrixMultiply(GrMatrix* out, const GrMatrix& a, const GrMatrix& b) {
    // The product is written element by element while both inputs are still being read, so out may
    // be neither of them.
    ASSERT(out != &a && out != &b);
    MultiplyRows(out, a.m, b.m);
    // Flags are only gathered, never cancelled: a scale by 2 times a scale by 0.5 still carries
    // the scale flag. That costs a shortcut but not correctness.
    out->flags = a.flags | b.flags;
}

GrMatrix GrMatrixMultiply(const GrMatrix& a, const GrMatrix& b) {
    GrMatrix out;
    GrMatrixMultiply(&out, a, b);
    return out;
}

// Computes m x rows, so the rows apply to a vector before m does. The caller supplies the flags
// that describe them.
void GrMatrixMultiplyRows(GrMatrix* out, const GrMatrix& m, const float row0[4], const float row1[4],
                          const float row2[4], uint32_t flags) {
    ASSERT(out != &m);
    // Copying the rows first means they may lie in out, which the product overwrites.
    const float rows[3][4] = {{row0[0], row0[1], row0[2], row0[3]},
                              {row1[0], row1[1], row1[2], row1[3]},
                              {row2[0], row2[1], row2[2], row2[3]}};
    MultiplyRows(out, m.m, rows);
    out->flags = m.flags | flags;
}

// The mirror case, rows x m: here m applies first and the rows after it.
void GrMatrixRowsMultiply(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4],
                          uint32_t flags, const GrMatrix& m) {
    ASSERT(out != &m);
    const float rows[3][4] = {{row0[0], row0[1], row0[2], row0[3]},
                              {row1[0], row1[1], row1[2], row1[3]},
                              {row2[0], row2[1], row2[2], row2[3]}};
    MultiplyRows(out, rows, m.m);
    out->flags = m.flags | flags;
}

// Same as translation x m: p is added after m has acted, so neither its rotation nor its scale
// touches p. The linear part, and with it the flags, stays as it was.
void GrMatrixPreTranslate(GrMatrix* out, Coord3f p, const GrMatrix& m) {
    *out = m;
    out->m[0][3] += p.x;
    out->m[1][3] += p.y;
    out->m[2][3] += p.z;
}

// Same as m x translation: p moves the point before m acts, so it is rotated and scaled by m. With
// a scale of 2, p.x = 3 moves the result by 6. Working in place is fine, since each row's
// translation is read before it is replaced.
void GrMatrixPostTranslate(GrMatrix* out, const GrMatrix& m, Coord3f p) {
    *out = m;
    for (unsigned i = 0; i < 3; ++i)
        out->m[i][3] = Dot(Row(m, i), p) + m.m[i][3];
}

// General inverse by cofactors, for matrices with shear or uneven scale as well. The flags are
// left as they are.
void GrMatrixInvert(GrMatrix* matrix) {
    float (*m)[4] = matrix->m;
    const float adj[3][3] = {
        {m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
         m[0][1] * m[1][2] - m[0][2] * m[1][1]},
        {m[1][2] * m[2][0] - m[1][0] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
         m[0][2] * m[1][0] - m[0][0] * m[1][2]},
        {m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
         m[0][0] * m[1][1] - m[0][1] * m[1][0]},
    };
    const float det = m[0][0] * adj[0][0] + m[0][1] * adj[1][0] + m[0][2] * adj[2][0];
    // A mirror has a negative determinant and an inverse all the same.
    if (MathAbs(det) <= 1e-8f) {
        memset(m, 0, sizeof(matrix->m));
        return;
    }
    const float inv = 1 / det;
    // Read before the loop, which overwrites the fourth column row by row.
    const Coord3f t = Column(*matrix, 3);
    for (unsigned i = 0; i < 3; ++i) {
        const Coord3f row = {adj[i][0] * inv, adj[i][1] * inv, adj[i][2] * inv};
        m[i][0] = row.x;
        m[i][1] = row.y;
        m[i][2] = row.z;
        // Undoing x' = Mx + t gives x = inv(M)x' - inv(M)t, so the new translation is the old one
        // taken through the inverse and negated.
        m[i][3] = -Dot(row, t);
    }
}

// Cheaper inverse for rotation with at most a uniform scale, where the transpose divided by the
// squared scale is enough. With a scale of 2, row 0 has squared length 4, s is 0.25, and an
// element 2 becomes 0.5.
void GrMatrixInvertRigid(GrMatrix* matrix) {
    const uint32_t flags = matrix->flags;
    ASSERT(!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR)));
    // A copy is needed because the transpose reads columns while rows are being written.
    const GrMatrix in = *matrix;
    const float s = 1 / Dot(Row(in, 0), Row(in, 0));
    const Coord3f t = Column(in, 3);
    for (unsigned i = 0; i < 3; ++i) {
        const Coord3f row = Column(in, i) * s;
        matrix->m[i][0] = row.x;
        matrix->m[i][1] = row.y;
        matrix->m[i][2] = row.z;
        matrix->m[i][3] = -Dot(row, t);
    }
}

Coord3f GrMatrixTransformPoint(const GrMatrix& matrix, Coord3f p) {
    return {Dot(Row(matrix, 0), p) + matrix.m[0][3], Dot(Row(matrix, 1), p) + matrix.m[1][3],
            Dot(Row(matrix, 2), p) + matrix.m[2][3]};
}

// Leaves the translation out, as suits directions and offsets.
Coord3f GrMatrixTransformVector(const GrMatrix& matrix, Coord3f v) {
    return {Dot(Row(matrix, 0), v), Dot(Row(matrix, 1), v), Dot(Row(matrix, 2), v)};
}

// Multiplies by the transpose instead of inverting. With a uniform scale k that leaves a factor k
// squared, which is divided out only when the scale flag is set: for k = 2, a vector 1 transformed
// to 2 comes back as 4 / 4 = 1.
Coord3f GrMatrixInverseTransformVector(const GrMatrix& matrix, Coord3f v) {
    const uint32_t flags = matrix.flags;
    ASSERT(!(flags & GR_MATRIX_NON_UNIFORM_SCALE));
    Coord3f out = {Dot(Column(matrix, 0), v), Dot(Column(matrix, 1), v), Dot(Column(matrix, 2), v)};
    if (flags & GR_MATRIX_SCALE)
        out = out * (1 / Dot(Column(matrix, 0), Column(matrix, 0)));
    return out;
}

Coord3f GrMatrixInverseTransformPoint(const GrMatrix& matrix, Coord3f p) {
    // The translation was applied last, so it is taken off first.
    return GrMatrixInverseTransformVector(matrix, p - Column(matrix, 3));
}

void GrMatrixStrip(GrMatrix* matrix, unsigned strip) {
    float (*m)[4] = matrix->m;
    if (strip & GR_STRIP_ROTATION) {
        float diag[3] = {1, 1, 1};
        // Rotation goes but scale stays: the row lengths are measured before the rows are
        // overwritten, and become the diagonal.
        if (!(strip & GR_STRIP_SCALE)) {
            for (unsigned i = 0; i < 3; ++i)
                diag[i] = Length(Row(*matrix, i));
        }
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
                m[i][j] = i == j ? diag[i] : 0;
    } else if (strip & GR_STRIP_SCALE) {
        for (unsigned i = 0; i < 3; ++i) {
            const Coord3f row = NormalizeFast(Row(*matrix, i));
            m[i][0] = row.x;
            m[i][1] = row.y;
            m[i][2] = row.z;
        }
    }
    if (strip & GR_STRIP_TRANSLATION)
        m[0][3] = m[1][3] = m[2][3] = 0;
    if (strip & GR_STRIP_SCALE)
        matrix->flags &= ~(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    if (strip & GR_STRIP_ROTATION)
        matrix->flags &= ~GR_MATRIX_ROTATE;
}

float GrMatrixGetMaxScale(const GrMatrix& matrix) {
    // Trusts the flags: without the scale flag the elements aren't looked at, and without the
    // non-uniform flag the first row stands for all three.
    if (!(matrix.flags & GR_MATRIX_SCALE))
        return 1;
    float scale = Length(Row(matrix, 0));
    if (matrix.flags & GR_MATRIX_NON_UNIFORM_SCALE)
        scale = MathMax(scale, MathMax(Length(Row(matrix, 1)), Length(Row(matrix, 2))));
    return scale;
}

// Scale flags from the squared lengths of the basis vectors.
static uint32_t ScaleFlags(const float* lengthSq, unsigned count) {
    bool scaled = false, nonUniform = false;
    for (unsigned i = 0; i < count; ++i) {
        // The tolerance applies to squared lengths, so it is about half a percent of length: 1.004
        // squares to 1.008 and counts as unscaled, 1.01 squares to 1.0201 and counts as scaled.
        // Squares of 4, 4, 4 give the scale flag alone; 4, 1, 1 give both.
        scaled = scaled || MathAbs(lengthSq[i] - 1) > 0.01f;
        nonUniform = nonUniform || MathAbs(lengthSq[0] - lengthSq[i]) > 0.01f;
    }
    if (!scaled)
        return 0;
    return nonUniform ? GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE : GR_MATRIX_SCALE;
}

void GrMatrixFromRows(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4]) {
    memcpy(out->m[0], row0, 4 * sizeof(float));
    memcpy(out->m[1], row1, 4 * sizeof(float));
    memcpy(out->m[2], row2, 4 * sizeof(float));
    // Starts from nothing, since out may hold old flags. A nonzero element off the diagonal counts
    // as rotation, however small it is.
    out->flags = 0;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            if (i != j && out->m[i][j] != 0)
                out->flags = GR_MATRIX_ROTATE;
    const float lengthSq[3] = {Dot(Row(*out, 0), Row(*out, 0)), Dot(Row(*out, 1), Row(*out, 1)),
                               Dot(Row(*out, 2), Row(*out, 2))};
    out->flags |= ScaleFlags(lengthSq, 3);
}

void GrMatrixTexture2d(GrMatrix* out, Coord3f u, Coord3f v) {
    // The z of u and v goes into the translation column, so the first result is u.x * s + u.y * t
    // + u.z. The third coordinate passes through unchanged.
    const float rows[3][4] = {{u.x, u.y, 0, u.z}, {v.x, v.y, 0, v.z}, {0, 0, 1, 0}};
    memcpy(out->m, rows, sizeof(rows));
    out->flags = u.y != 0 || v.x != 0 ? GR_MATRIX_ROTATE : 0;
    // Only the two texture axes are measured; the third row is a fixed unit vector.
    const float lengthSq[2] = {u.x * u.x + u.y * u.y, v.x * v.x + v.y * v.y};
    out->flags |= ScaleFlags(lengthSq, 2);
}

// Builds a view-style matrix that carries origin to zero and forward to the third axis. Forward
// must have unit length, as it is used unscaled and the flags claim pure rotation; up need only be
// not parallel to forward, where the cross product vanishes. Forward (0,0,1) with up (0,1,0) gives
// rows (1,0,0), (0,1,0), (0,0,1).
void GrMatrixFromDirection(GrMatrix* out, Coord3f origin, Coord3f forward, Coord3f up) {
    const Coord3f r0 = NormalizeFast(Cross(up, forward));
    const Coord3f r1 = NormalizeFast(Cross(forward, r0));
    const Coord3f rows[3] = {r0, r1, forward};
    for (unsigned i = 0; i < 3; ++i) {
        out->m[i][0] = rows[i].x;
        out->m[i][1] = rows[i].y;
        out->m[i][2] = rows[i].z;
        out->m[i][3] = -Dot(rows[i], origin);
    }
    out->flags = GR_MATRIX_ROTATE;
}

// The order of the points picks the side: a = (1,0,0), b = (0,0,0), c = (0,1,0) gives the normal
// (0,0,-1), and swapping a and c flips it. Points on one line have no normal to find.
void GrPlaneFromPoints(float out[4], Coord3f a, Coord3f b, Coord3f c) {
    const Coord3f n = NormalizeFast(Cross(c - b, a - b));
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    out[3] = -Dot(n, a);
}

// ---------------------------------------------------------------------------
// Bounds.

bool GrBound::IsValid() const {
    return (m_sphereRadius + TOLERANCE >= m_boxExtent.x) || (m_sphereRadius + TOLERANCE >= m_boxExtent.y) ||
           (m_sphereRadius + TOLERANCE >= m_boxExtent.z);
}

void GrBound::AssertValid() const {
    ASSERT((m_sphereRadius + TOLERANCE >= m_boxExtent.x) || (m_sphereRadius + TOLERANCE >= m_boxExtent.y) ||
           (m_sphereRadius + TOLERANCE >= m_boxExtent.z));
}

void GrBoundFromBox(GrBound* bound, Coord3f min, Coord3f max) {
    bound->m_centre = (min + max) * 0.5f;
    bound->m_boxExtent = (max - min) * 0.5f;
    // Exact: an approximate root could leave the box poking out of the sphere.
    bound->m_sphereRadius = std::sqrt(Dot(bound->m_boxExtent, bound->m_boxExtent));
    bound->AssertValid();
}

static Coord3f PointAt(const void* points, unsigned stride, unsigned i) {
    Coord3f p;
    // Copying by bytes lets the points sit at any stride and alignment, for instance inside packed
    // vertices.
    memcpy(&p, (const uint8_t*)points + (size_t)i * stride, sizeof(p));
    return p;
}

void GrBoundFromPointArray(GrBound* bound, unsigned count, const void* points, unsigned stride) {
    if (!count) {
        *bound = GrBound{};
        return;
    }
    Coord3f min = PointAt(points, stride, 0), max = min;
    for (unsigned i = 1; i < count; ++i) {
        const Coord3f p = PointAt(points, stride, i);
        min = {MathMin(min.x, p.x), MathMin(min.y, p.y), MathMin(min.z, p.z)};
        max = {MathMax(max.x, p.x), MathMax(max.y, p.y), MathMax(max.z, p.z)};
    }
    bound->m_centre = (min + max) * 0.5f;
    bound->m_boxExtent = max - bound->m_centre;
    // A second pass finds the farthest point from the box centre, which can give a tighter sphere
    // than the box corner. Points at 1 and -1 on x and y give a radius of 1, where the corner lies
    // at about 1.414.
    float radiusSq = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Coord3f d = PointAt(points, stride, i) - bound->m_centre;
        radiusSq = MathMax(radiusSq, Dot(d, d));
    }
    bound->m_sphereRadius = std::sqrt(radiusSq);
    bound->AssertValid();
}

// Needs at least one sphere, as the first one seeds the box. The resulting sphere encloses that
// box, so a single sphere of radius 1 yields a radius of about 1.732.
void GrBoundFromSpheres(GrBound* bound, unsigned count, const float spheres[][4]) {
    ASSERT(count);
    Coord3f min = {spheres[0][0] - spheres[0][3], spheres[0][1] - spheres[0][3], spheres[0][2] - spheres[0][3]};
    Coord3f max = {spheres[0][0] + spheres[0][3], spheres[0][1] + spheres[0][3], spheres[0][2] + spheres[0][3]};
    for (unsigned i = 1; i < count; ++i) {
        const float r = spheres[i][3];
        min = {MathMin(min.x, spheres[i][0] - r), MathMin(min.y, spheres[i][1] - r), MathMin(min.z, spheres[i][2] - r)};
        max = {MathMax(max.x, spheres[i][0] + r), MathMax(max.y, spheres[i][1] + r), MathMax(max.z, spheres[i][2] + r)};
    }
    bound->m_centre = (min + max) * 0.5f;
    bound->m_boxExtent = (max - min) * 0.5f;
    bound->m_sphereRadius = std::sqrt(Dot(bound->m_boxExtent, bound->m_boxExtent));
    // A NaN radius fails each comparison in IsValid, so such a result is replaced by a default
    // bound.
    if (!bound->IsValid())
        *bound = GrBound{};
}

float GrBoundPlaneDistance(const GrBound& bound, const float plane[4]) {
    return GrPlaneDistance(plane, bound.m_centre);
}

// Strict, so boxes that only touch do not overlap. An axis without extent
// overlaps where it lies inside the range: flat models (a floor quad) would
// otherwise meet no ranged light at all.
static bool AxisOverlaps(float centre, float extent, float min, float max) {
    // The general test would fail here: a flat axis at 0.5 in the range 0 to 1 would compare 0.5 <
    // 0.5.
    if (extent == 0)
        return min < centre && centre < max;
    return MathMax(centre - extent, min) < MathMin(centre + extent, max);
}

bool GrBoundOverlapsBox(const GrBound& bound, Coord3f min, Coord3f max) {
    const Coord3f& c = bound.m_centre;
    const Coord3f& e = bound.m_boxExtent;
    return AxisOverlaps(c.x, e.x, min.x, max.x) && AxisOverlaps(c.y, e.y, min.y, max.y) &&
           AxisOverlaps(c.z, e.z, min.z, max.z);
}

// The sphere's centre relative to the ray, less its projection on the ray
// when in front; t is the distance along the ray, 0 behind the origin.
static Coord3f OffRay(const float sphere[4], Coord3f origin, Coord3f direction, float* t) {
    // Direction must have unit length for t to be a distance. Behind the origin v is left whole,
    // so that its length is the distance to the origin itself and not to the line extended
    // backwards.
    Coord3f v = Coord3f{sphere[0], sphere[1], sphere[2]} - origin;
    *t = Dot(v, direction);
    if (*t <= 0)
        *t = 0;
    else
        v = v - direction * *t;
    return v;
}

bool GrSphereTouchesCone(const float sphere[4], Coord3f origin, Coord3f direction, float spread) {
    float t;
    const Coord3f v = OffRay(sphere, origin, direction, &t);
    // The cone is t * spread wide at distance t, so spread is the tangent of its half angle. At t
    // = 10 with spread 0.5, a sphere of radius 1 touches up to 6 away from the axis.
    return t * spread + sphere[3] >= std::sqrt(Dot(v, v));
}

// Distance along the ray to the sphere's surface: infinity for a miss, 0 when the origin is
// inside. A centre 10 ahead and 3 aside with radius 5 gives 10 - sqrt(25 - 9) = 6.
float GrSphereRayEntry(const float sphere[4], Coord3f origin, Coord3f direction) {
    float t;
    const Coord3f v = OffRay(sphere, origin, direction, &t);
    const float dSq = Dot(v, v);
    const float rSq = sphere[3] * sphere[3];
    if (rSq < dSq)
        return std::numeric_limits<float>::infinity();
    return MathMax(0, t - std::sqrt(rSq - dSq));
}

// Returns 0 when culled, else 1 with a sort depth. Plane normals point outwards, so a positive
// distance is outside. Planes 0 and 2 are opposite sides, as are 1 and 3; plane 4 is the front,
// and the back lies depthExtent behind it.
unsigned GrBoundCull(const GrBound& bound, const float planes[5][4], float depthExtent, unsigned occluderPlanes,
                     const float occluders[][4], float* depth) {
    *depth = 0;
    const Coord3f& c = bound.m_centre;
    const Coord3f& e = bound.m_boxExtent;
    const float r = bound.m_sphereRadius;
    // The box reaches at least this far along a unit normal. A centre no farther outside a plane
    // than this still has part of the box within, so only planes beyond it are marked for the
    // corner test.
    const float minBoxDist = MathMin(e.x, MathMin(e.y, e.z));
    ASSERT_TEXT(minBoxDist <= r, "minBoxDist <= m_sphereRadius");

    bool marked[5] = {};
    const float f = GrPlaneDistance(planes[4], c);
    if (f > r || f < -depthExtent - r)
        return 0;
    marked[4] = f > minBoxDist;
    // A side pair: the far side is looked at only when the sphere is wholly inside the near one.
    for (unsigned side = 0; side < 2; ++side) {
        const float l = GrPlaneDistance(planes[side], c);
        if (l > r)
            return 0;
        if (l >= -r) {
            marked[side] = l > minBoxDist;
        } else {
            // Skipping this plane when the sphere touches the first one can only keep a bound that
            // might have been culled, not drop a visible one.
            const float g = GrPlaneDistance(planes[side + 2], c);
            if (g > r)
                return 0;
            marked[side + 2] = g > minBoxDist;
        }
    }
    for (unsigned i = 0; i < 5; ++i) {
        if (!marked[i])
            continue;
        const float* n = planes[i];
        // The corner lying deepest inside the plane: for a normal along +x it is at c.x - e.x. If
        // even that one is outside, so is the whole box.
        const Coord3f corner = {n[0] > 0 ? c.x - e.x : c.x + e.x, n[1] > 0 ? c.y - e.y : c.y + e.y,
                                n[2] > 0 ? c.z - e.z : c.z + e.z};
        if (GrPlaneDistance(n, corner) > 0)
            return 0;
    }
    // Occluders come as groups of five planes, and a bound is hidden when its sphere lies wholly
    // on the inner side of all five. An incomplete group at the end is ignored: 12 planes make two
    // groups. Adding 5 on the left avoids the unsigned wrap that subtracting it from a small count
    // would cause.
    for (unsigned quad = 0; quad + 5 <= occluderPlanes; quad += 5) {
        bool behind = true;
        for (unsigned i = 0; i < 5 && behind; ++i)
            behind = GrPlaneDistance(occluders[quad + i], c) <= -r;
        if (behind)
            return 0;
    }
    *depth = ((depthExtent + f - r) * (1023.0f / 1024)) / depthExtent + 1.0f / 1024;
    // A zero depthExtent with f equal to r divides 0 by 0. The substitute is the value a bound of
    // radius 0 gets at the back; at the front it would get 1.
    if (std::isnan(*depth))
        *depth = 1.0f / 1024;
    return 1;
}
