// Ray, cone and cylinder queries against geosets. Everything runs in ray
// space: x and y across the ray, z the depth along it, so the volumes are
// round the z axis and a whole geoset or a triangle is rejected by outcodes.
#include <cmath>
#include <cstring>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grxform.h"

namespace {

const float INF = std::numeric_limits<float>::infinity();
const float TOLERANCE = 0.1f;

const uint8_t OUT_XNEG = 0x1, OUT_XPOS = 0x2, OUT_YNEG = 0x4, OUT_YPOS = 0x8, OUT_BEHIND = 0x10, OUT_FAR = 0x20;
const uint8_t OUT_ALL = 0x3f;

enum EVolume { VOLUME_RAY, VOLUME_CONE, VOLUME_CYLINDER };

struct Query {
    EVolume volume;
    float r;  // cylinder radius or cone slope
};

// Shared by all queries: they run on the game thread and are not reentrant.
TArray<Coord3f> s_points(256);
TArray<uint8_t> s_codes(256);

uint8_t Outcode(const Query& q, Coord3f p, float dmax) {
    uint8_t code = 0;
    switch (q.volume) {
    case VOLUME_RAY:
        code = (p.x < 0 ? OUT_XNEG : OUT_XPOS) | (p.y < 0 ? OUT_YNEG : OUT_YPOS) | (p.z < 0 ? OUT_BEHIND : 0);
        break;
    case VOLUME_CYLINDER:
        code = (p.x < -q.r ? OUT_XNEG : 0) | (p.x > q.r ? OUT_XPOS : 0) | (p.y < -q.r ? OUT_YNEG : 0) |
               (p.y > q.r ? OUT_YPOS : 0) | (p.z < 0 ? OUT_BEHIND : 0);
        break;
    case VOLUME_CONE:
        if (p.z <= 0)
            return OUT_BEHIND | (p.x < 0 ? OUT_XNEG : OUT_XPOS) | (p.y < 0 ? OUT_YNEG : OUT_YPOS);
        {
            const float e = q.r * p.z;
            code = (p.x < -e ? OUT_XNEG : 0) | (p.x > e ? OUT_XPOS : 0) | (p.y < -e ? OUT_YNEG : 0) |
                   (p.y > e ? OUT_YPOS : 0);
        }
        break;
    }
    return code | (p.z > dmax ? OUT_FAR : 0);
}

// (b - a) x (p - a) in the xy plane; <= 0 on the inner side of a front-facing triangle's edge.
float EdgeSide(Coord3f a, Coord3f b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

bool InsideProjected(const Coord3f v[3], float px, float py) {
    return EdgeSide(v[0], v[1], px, py) <= 0 && EdgeSide(v[1], v[2], px, py) <= 0 && EdgeSide(v[2], v[0], px, py) <= 0;
}

// The unit normal of the triangle, or false for a triangle without area.
bool TriangleNormal(const Coord3f v[3], Coord3f* n) {
    const Coord3f c = Cross(v[1] - v[0], v[2] - v[0]);
    const float lengthSq = Dot(c, c);
    if (!(lengthSq > 0) || !std::isfinite(lengthSq))
        return false;
    *n = c * (1 / std::sqrt(lengthSq));
    return true;
}

float MinDepth(const Coord3f v[3]) {
    return std::fmin(v[0].z, std::fmin(v[1].z, v[2].z));
}

float MaxDepth(const Coord3f v[3]) {
    return std::fmax(v[0].z, std::fmax(v[1].z, v[2].z));
}

void TestRay(const Coord3f v[3], float* dist) {
    if (!InsideProjected(v, 0, 0))
        return;
    // Picking runs on content: a triangle without area has no plane to hit.
    Coord3f n;
    if (!TriangleNormal(v, &n))
        return;
    float z = MinDepth(v);
    if (n.z != 0) {
        // Rounding may put the plane's depth a hair outside the vertices' range.
        z = std::fmin(std::fmax(Dot(n, v[0]) / n.z, MinDepth(v)), MaxDepth(v));
    }
    *dist = std::fmin(*dist, z);
}

// The depth where the edge a + s e first meets the volume's surface, or false.
bool EdgeDepth(const Query& q, Coord3f a, Coord3f e, float* depth) {
    const float k2 = q.volume == VOLUME_CONE ? q.r * q.r : 0;
    const float c2 = e.x * e.x + e.y * e.y - k2 * e.z * e.z;
    const float c1 = 2 * (a.x * e.x + a.y * e.y - k2 * a.z * e.z);
    const float c0 = q.volume == VOLUME_CONE ? a.x * a.x + a.y * a.y - k2 * a.z * a.z : a.x * a.x + a.y * a.y - q.r * q.r;
    const float disc = c1 * c1 - 4 * c2 * c0;
    if (disc < 0)
        return false;
    const float root = std::sqrt(disc);
    float s1, s2;
    if (c2 == 0) {
        if (q.volume == VOLUME_CYLINDER) {
            // An edge along the axis touches the cylinder only from inside it.
            if (c0 > 0)
                return false;
            *depth = e.z > 0 ? a.z : a.z + e.z;
            return true;
        }
        s1 = s2 = 2 * c0 / ((c1 > 0 ? -root : root) - c1);
    } else {
        s1 = (-c1 - root) / (2 * c2);
        s2 = (-c1 + root) / (2 * c2);
        if (s1 > s2)
            std::swap(s1, s2);
    }
    const bool in1 = s1 >= 0 && s1 <= 1, in2 = s2 >= 0 && s2 <= 1;
    if (in1 && in2)
        *depth = e.z > 0 ? a.z + e.z * s1 : a.z + e.z * s2;
    else if (in1)
        *depth = a.z + e.z * s1;
    else if (in2)
        *depth = e.z < 0 ? a.z + e.z * s2 : a.z;
    else
        return false;
    return true;
}

void TestSweep(const Query& q, const Coord3f v[3], float* dist) {
    ASSERT(q.r);
    const float minDist = MinDepth(v);
    if (minDist >= *dist)
        return;
    bool allInside = true;
    for (unsigned i = 0; i < 3; ++i) {
        const float reach = q.volume == VOLUME_CONE ? q.r * v[i].z : q.r;
        allInside = allInside && v[i].x * v[i].x + v[i].y * v[i].y <= reach * reach;
    }
    if (allInside) {
        *dist = minDist;
        return;
    }
    // The point of the triangle's plane that the volume touches first.
    Coord3f n;
    if (TriangleNormal(v, &n) && n.z != 0) {
        const float d = -Dot(n, v[0]);
        const float w = std::sqrt(n.x * n.x + n.y * n.y);
        float tx = 0, ty = 0, t = -n.z * d;
        if (w != 0) {
            if (q.volume == VOLUME_CYLINDER) {
                tx = -q.r * n.x / w;
                ty = -q.r * n.y / w;
                t = -(n.x * tx + n.y * ty + d) / n.z;
            } else {
                const float t0 = -d / n.z, A = w / n.z, B = t0 * q.r / (1 - A * q.r);
                t = t0 + A * B;
                tx = -B * n.x / w;
                ty = -B * n.y / w;
            }
        }
        if (t >= *dist)
            return;
        if (InsideProjected(v, tx, ty)) {
            *dist = t;
            ASSERT_TEXT(minDist <= *dist + TOLERANCE, "minDist <= *dist + TOLERANCE");
            return;
        }
    }
    for (unsigned i = 0; i < 3; ++i) {
        const Coord3f a = v[i], e = v[(i + 1) % 3] - a;
        float depth;
        if (EdgeDepth(q, a, e, &depth))
            *dist = std::fmin(*dist, depth);
    }
    ASSERT_TEXT(minDist <= *dist + TOLERANCE, "minDist <= *dist + TOLERANCE");
}

void TestTriangle(const Query& q, const Coord3f v[3], float* dist) {
    if (q.volume == VOLUME_RAY)
        TestRay(v, dist);
    else
        TestSweep(q, v, dist);
}

// Transforms the used vertices into ray space and codes them; false when the
// whole geoset lies outside.
bool Prepare(const GrGeosetData& data, const Query& q, const GrMatrix* groupMatrices, bool oneMatrix, Coord3f origin,
             Coord3f direction, float dmax) {
    GrMatrix ray;
    const Coord3f up = std::fabs(direction.y) > std::fabs(direction.x) ? Coord3f{1, 0, 0} : Coord3f{0, 1, 0};
    GrMatrixFromDirection(&ray, origin, direction, up);
    const unsigned count = data.m_usedVertexCount;
    s_points.SetCount(count);
    s_codes.SetCount(count);
    uint8_t all = OUT_ALL;
    const uint8_t* at = data.m_vertices.Ptr();
    unsigned done = 0;
    for (unsigned group = 0; group < data.m_groupCount && done < count; ++group) {
        const GrMatrix m = GrMatrixMultiply(ray, groupMatrices[oneMatrix ? 0 : group]);
        unsigned n = data.m_groupVertexCount[group];
        n = n < count - done ? n : count - done;
        for (unsigned i = 0; i < n; ++i, ++done, at += data.m_vertexSize) {
            Coord3f p;
            memcpy(&p, at, sizeof(p));
            s_points[done] = GrMatrixTransformPoint(m, p);
            s_codes[done] = Outcode(q, s_points[done], dmax);
            all &= s_codes[done];
        }
    }
    // Vertices past the groups' counts cannot be placed: they stay out of every test.
    for (; done < count; ++done)
        s_codes[done] = OUT_ALL;
    return !all;
}

// Calls visit(i) for each triangle (first index i) that the outcodes and its facing do not rule out.
template <class F>
void ForEachCandidate(const GrGeosetData& data, F visit) {
    const uint16_t* idx = data.m_indices.Ptr();
    const unsigned count = data.m_indices.Count() / 3 * 3;
    for (unsigned i = 0; i < count; i += 3) {
        if (s_codes[idx[i]] & s_codes[idx[i + 1]] & s_codes[idx[i + 2]] & OUT_ALL)
            continue;
        const Coord3f v[3] = {s_points[idx[i]], s_points[idx[i + 1]], s_points[idx[i + 2]]};
        if ((v[0].y - v[1].y) * (v[2].x - v[1].x) - (v[2].y - v[1].y) * (v[0].x - v[1].x) > 0)
            continue;  // faces away from the origin
        visit(i, v);
    }
}

unsigned Intersect(const GrGeosetData& data, const Query& q, const GrMatrix* matrices, bool oneMatrix,
                   Coord3f origin, Coord3f direction, float* dist) {
    const float before = *dist;
    if (!Prepare(data, q, matrices, oneMatrix, origin, direction, before))
        return 0;
    ForEachCandidate(data, [&](unsigned, const Coord3f v[3]) { TestTriangle(q, v, dist); });
    return *dist != before;
}

const CGrGeoset* Resolve(HGrGeoset geoset) {
    const CGrGeoset* ptr = IGrGeosetFromHandle(geoset);
    ASSERT(ptr);
    return ptr;
}

}  // namespace

unsigned GrGeosetIntersectRay(HGrGeoset geoset, Coord3f origin, Coord3f direction, float radius, float* dist) {
    const CGrGeoset* ptr = Resolve(geoset);
    const Query q = {radius ? VOLUME_CONE : VOLUME_RAY, radius};
    return Intersect(*ptr->m_data, q, GrTransformGetMatrix(GR_TRANSFORM_WORLD), true, origin, direction, dist);
}

unsigned GrGeosetIntersectCylinder(HGrGeoset geoset, Coord3f origin, Coord3f direction, float radius, float* dist) {
    const CGrGeoset* ptr = Resolve(geoset);
    const Query q = {radius ? VOLUME_CYLINDER : VOLUME_RAY, radius};
    return Intersect(*ptr->m_data, q, GrTransformGetMatrix(GR_TRANSFORM_WORLD), true, origin, direction, dist);
}

unsigned IGrGeosetIntersectRay(const CGrGeoset* geoset, const GrMatrix groupMatrices[], Coord3f origin,
                               Coord3f direction, float radius, float* dist) {
    const Query q = {radius ? VOLUME_CONE : VOLUME_RAY, radius};
    return Intersect(*geoset->m_data, q, groupMatrices, false, origin, direction, dist);
}

void GrGeosetCollectTriangles(HGrGeoset geoset, Coord3f origin, Coord3f direction, float radius,
                              TArray<Coord3f>* triangles) {
    const GrGeosetData& data = *Resolve(geoset)->m_data;
    const Query q = {radius ? VOLUME_CYLINDER : VOLUME_RAY, radius};
    if (!Prepare(data, q, GrTransformGetMatrix(GR_TRANSFORM_WORLD), true, origin, direction, INF))
        return;
    ForEachCandidate(data, [&](unsigned first, const Coord3f v[3]) {
        float dist = INF;
        TestTriangle(q, v, &dist);
        if (dist == INF)
            return;
        for (unsigned k = 0; k < 3; ++k) {
            Coord3f p;
            memcpy(&p, &data.m_vertices[data.m_indices[first + k] * data.m_vertexSize], sizeof(p));
            triangles->Add(p);
        }
    });
}
