// The graphics layer's linear algebra: affine matrices that carry flags
// telling what kind of transform they are, so inversion and the back-end can
// take cheap paths; planes; and bounds (a box and a sphere about one centre)
// with the tests that culling and picking use. All of it is stateless.
#pragma once

#include <cstdint>

struct Coord3f {
    float x, y, z;
};

inline Coord3f operator+(Coord3f a, Coord3f b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Coord3f operator-(Coord3f a, Coord3f b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Coord3f operator*(Coord3f a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(Coord3f a, Coord3f b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Coord3f Cross(Coord3f a, Coord3f b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Of unit length ((0, 0, 0) stays); and with the fast reciprocal square root.
Coord3f Normalize(Coord3f v);
Coord3f NormalizeFast(Coord3f v);

const uint32_t GR_MATRIX_ROTATE = 0x1;             // off-diagonal terms
const uint32_t GR_MATRIX_SCALE = 0x2;              // rows not of unit length
const uint32_t GR_MATRIX_NON_UNIFORM_SCALE = 0x4;  // with GR_MATRIX_SCALE: rows of different lengths
const uint32_t GR_MATRIX_SHEAR = 0x8;              // shear or projective
const uint32_t GR_MATRIX_ORTHOGRAPHIC = 0x10;      // an orthographic projection

// Three rows of (linear part, translation); the fourth row is (0, 0, 0, 1).
// Without GR_MATRIX_NON_UNIFORM_SCALE and GR_MATRIX_SHEAR it is rigid: a
// rotation with uniform scale, inverted by transposing.
struct GrMatrix {
    float m[3][4];
    uint32_t flags;
};
static_assert(sizeof(GrMatrix) == 52);

// GrMatrixStrip flags.
const unsigned GR_STRIP_TRANSLATION = 1;
const unsigned GR_STRIP_ROTATION = 2;
const unsigned GR_STRIP_SCALE = 4;

// Outputs may not alias inputs. A x B applies B first; flags are or-ed.
void GrMatrixIdentity(GrMatrix* out);
void GrMatrixMultiply(GrMatrix* out, const GrMatrix& a, const GrMatrix& b);
GrMatrix GrMatrixMultiply(const GrMatrix& a, const GrMatrix& b);
void GrMatrixMultiplyRows(GrMatrix* out, const GrMatrix& m, const float row0[4], const float row1[4],
                          const float row2[4], uint32_t flags);
void GrMatrixRowsMultiply(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4],
                          uint32_t flags, const GrMatrix& m);
void GrMatrixPreTranslate(GrMatrix* out, Coord3f p, const GrMatrix& m);   // T(p) x M
void GrMatrixPostTranslate(GrMatrix* out, const GrMatrix& m, Coord3f p);  // M x T(p)
// In place; a singular matrix becomes zero. Flags are kept.
void GrMatrixInvert(GrMatrix* matrix);
void GrMatrixInvertRigid(GrMatrix* matrix);
Coord3f GrMatrixTransformPoint(const GrMatrix& matrix, Coord3f p);
Coord3f GrMatrixTransformVector(const GrMatrix& matrix, Coord3f v);
// Through the rigid inverse, without inverting.
Coord3f GrMatrixInverseTransformPoint(const GrMatrix& matrix, Coord3f p);
Coord3f GrMatrixInverseTransformVector(const GrMatrix& matrix, Coord3f v);
void GrMatrixStrip(GrMatrix* matrix, unsigned strip);
float GrMatrixGetMaxScale(const GrMatrix& matrix);
// Flags are detected from the rows.
void GrMatrixFromRows(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4]);
// u' = u.x u + u.y v + u.z, v' likewise.
void GrMatrixTexture2d(GrMatrix* out, Coord3f u, Coord3f v);
void GrMatrixFromDirection(GrMatrix* out, Coord3f origin, Coord3f forward, Coord3f up);
// n = normalize((c - b) x (a - b)), d = -n.a; a point p is at n.p + d.
void GrPlaneFromPoints(float out[4], Coord3f a, Coord3f b, Coord3f c);
inline float GrPlaneDistance(const float plane[4], Coord3f p) {
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// A box and a sphere about one centre; the sphere reaches at least one box extent.
struct GrBound {
    static constexpr float TOLERANCE = 1.0f;

    Coord3f m_centre;
    float m_sphereRadius;
    Coord3f m_boxExtent;  // half sizes

    void AssertValid() const;
    bool IsValid() const;
};
static_assert(sizeof(GrBound) == 28);

void GrBoundFromBox(GrBound* bound, Coord3f min, Coord3f max);
// All zero for no points.
void GrBoundFromPointArray(GrBound* bound, unsigned count, const void* points, unsigned stride);
// Spheres are centre and radius; the bound is zeroed when NaN breaks it.
void GrBoundFromSpheres(GrBound* bound, unsigned count, const float spheres[][4]);
float GrBoundPlaneDistance(const GrBound& bound, const float plane[4]);
bool GrBoundOverlapsBox(const GrBound& bound, Coord3f min, Coord3f max);
// A ray widened by spread per unit of distance.
bool GrSphereTouchesCone(const float sphere[4], Coord3f origin, Coord3f direction, float spread);
// Distance along the ray to the sphere's surface: 0 from inside, +infinity on a miss.
float GrSphereRayEntry(const float sphere[4], Coord3f origin, Coord3f direction);
// 0 when hidden by the frustum (planes left, bottom, right, top, far; outside
// positive) or by an occluder (groups of five planes); else 1 and the depth of
// the sphere's nearest point from 1/1024 at the near plane to 1 at the far one.
unsigned GrBoundCull(const GrBound& bound, const float planes[5][4], float depthExtent, unsigned occluderPlanes,
                     const float occluders[][4], float* depth);
