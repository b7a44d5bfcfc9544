// Triangles: barycentric weights, the nearest point of the edges and a
// moving sphere's first contact.
#include <cmath>

#include "base/rtl/rtlmath.h"

bool MathTriangleBarycentric(float out[3], const float p[3], const float a[3], const float b[3], const float c[3]) {
    float ab[3], ac[3], ap[3];
    MathVec3Sub(ab, b, a);
    MathVec3Sub(ac, c, a);
    MathVec3Sub(ap, p, a);
    const float d00 = MathVec3Dot(ab, ab), d01 = MathVec3Dot(ab, ac), d11 = MathVec3Dot(ac, ac);
    const float d20 = MathVec3Dot(ap, ab), d21 = MathVec3Dot(ap, ac);
    const float den = d00 * d11 - d01 * d01;
    if (den == 0) {
        out[0] = out[1] = out[2] = 0;
        return false;
    }
    const float v = (d11 * d20 - d01 * d21) / den;
    const float w = (d00 * d21 - d01 * d20) / den;
    out[0] = 1 - v - w;
    out[1] = v;
    out[2] = w;
    return true;
}

void MathClosestPointOnTriangleEdges(float out[3], const float p[3], const float a[3], const float b[3],
                                     const float c[3]) {
    const float* edges[3][2] = {{a, b}, {b, c}, {c, a}};
    float best = INFINITY;
    for (const auto& edge : edges) {
        float q[3], d[3];
        MathClosestPointOnSegment(q, p, edge[0], edge[1]);
        MathVec3Sub(d, q, p);
        const float dsq = MathMagnitudeSq(d);
        if (dsq < best) {
            best = dsq;
            out[0] = q[0], out[1] = q[1], out[2] = q[2];
        }
    }
}

bool MathSweepSphereTriangle(const float centre[3], float radius, const float direction[3], float maxDistance,
                             const float a[3], const float b[3], const float c[3], float* t) {
    float ab[3], cb[3], cross[3], n[3];
    MathVec3Sub(ab, a, b);
    MathVec3Sub(cb, c, b);
    MathVec3Cross(cross, ab, cb);
    MathVec3NormalizeFast(n, cross);
    const float d = -MathVec3Dot(n, a);
    // Only a sphere wholly in front of the plane can come to meet it.
    if (!(MathVec3Dot(n, centre) + d >= radius))
        return false;
    // The sphere's point nearest the plane reaches it first.
    const float p[3] = {centre[0] - radius * n[0], centre[1] - radius * n[1], centre[2] - radius * n[2]};
    const float s = MathVec3Dot(n, p) + d;
    const float v = MathVec3Dot(n, direction);
    if (!(s / maxDistance <= -v))
        return false;
    float dist = -s / v;
    const float q[3] = {p[0] + dist * direction[0], p[1] + dist * direction[1], p[2] + dist * direction[2]};
    float weights[3];
    MathTriangleBarycentric(weights, q, a, b, c);
    if (!(weights[0] >= 0 && weights[1] >= 0 && weights[2] >= 0)) {
        // Past the triangle's face the sphere can still catch an edge or a
        // corner: the ray back from the nearest edge point against the sphere.
        float e[3], m[3];
        MathClosestPointOnTriangleEdges(e, q, a, b, c);
        MathVec3Sub(m, e, centre);
        const float bb = -MathVec3Dot(direction, m);
        const float k = MathMagnitudeSq(m) - radius * radius;
        if ((k > 0 && bb > 0) || bb * bb - k < 0)
            return false;
        dist = -bb - std::sqrt(bb * bb - k);
    }
    if (!(dist < maxDistance))
        return false;
    *t = dist;
    return true;
}
