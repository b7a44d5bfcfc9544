// Single-precision scalar, bit, vector, rectangle and 2D geometry helpers.
// Vectors are 2 or 3 consecutive floats (x, y[, z]); a rectangle is left, top,
// right, bottom; a plane is a unit normal and d (normal . point + d = 0); a
// circle is centre x, centre y, radius.
#pragma once

#include <bit>
#include <cstdint>

#include "base/os/win32/core/ederror.h"

// The conversions read the integer out of a rounded float's bits: every float
// operation must round to single precision, never to a wider register.
#if !defined(__FLT_EVAL_METHOD__) || __FLT_EVAL_METHOD__ != 0
#error "single-precision float evaluation required (SSE maths on 32-bit x86)"
#endif

// Approximation tables (math.cpp), indexed by eight bits of the argument.
extern const unsigned MATH_INVERSE_TABLE[256];
extern const unsigned MATH_INV_SQRT_TABLE[256];
extern const unsigned MATH_SQRT_TABLE[256];

inline unsigned MathFloatBits(float f) {
    return std::bit_cast<unsigned>(f);
}

inline float MathBitsFloat(unsigned bits) {
    return std::bit_cast<float>(bits);
}

// ---------------------------------------------------------------------------
// Float to integer. Adding the magic constant leaves the integer, rounded to
// nearest even, in the low mantissa bits; exact only inside the asserted range.

inline int MathRoundToInt(float val) {
    ASSERT(val >= -0x001FFFFF);
    ASSERT(val <= 0x001FFFFF);
    const float sum = val + 14680064.0f;  // 1.75 * 2^23
    return (int)(MathFloatBits(sum) & 0x3FFFFF) - 0x200000;
}

inline int MathCeilToInt(float val) {
    const int i = MathRoundToInt(val);
    return (float)i < val ? i + 1 : i;
}

inline int MathFloorToInt(float val) {
    const int i = MathRoundToInt(val);
    return (float)i > val ? i - 1 : i;
}

namespace IMath {
// Shared by the unsigned conversions: the range check is the caller's.
inline unsigned RoundToUnsigned(float val) {
    const float sum = val + 12582912.0f;  // 1.5 * 2^23
    return MathFloatBits(sum) & 0x3FFFFF;
}
}  // namespace IMath

inline unsigned MathRoundToUnsigned(float val) {
    ASSERT(val >= -0.5f);
    ASSERT(val <= 0x003FFFFF);
    return IMath::RoundToUnsigned(val);
}

inline unsigned MathCeilToUnsigned(float val) {
    ASSERT(val >= -0.5f);
    ASSERT(val <= 0x003FFFFF);
    const unsigned u = IMath::RoundToUnsigned(val);
    return (float)u < val ? u + 1 : u;
}

inline unsigned MathFloorToUnsigned(float val) {
    ASSERT(val >= 0);
    ASSERT(val <= 0x003FFFFF);
    const unsigned u = IMath::RoundToUnsigned(val);
    return (float)u > val ? u - 1 : u;
}

inline float MathRound(float val) {
    return (float)MathRoundToInt(val);
}

inline float MathCeil(float val) {
    return (float)MathCeilToInt(val);
}

inline float MathFloor(float val) {
    return (float)MathFloorToInt(val);
}

// ---------------------------------------------------------------------------
// Bits.

// 0 for both 0 and 1.
inline unsigned MathHighBitPos(unsigned value) {
    return (unsigned)std::bit_width(value | 1) - 1;
}

inline unsigned MathLowBitPos(unsigned value) {
    ASSERT(value);
    return (unsigned)std::countr_zero(value);
}

inline unsigned MathLowBitValue(unsigned value) {
    return value & (0u - value);
}

inline unsigned MathBitCount(unsigned value) {
    return (unsigned)std::popcount(value);
}

// 0 is not a power of two.
inline bool MathIsPow2(unsigned value) {
    return std::has_single_bit(value);
}

inline unsigned MathNextMultiplePow2(unsigned value, unsigned multiple) {
    ASSERT(multiple);
    ASSERT(MathIsPow2(multiple));
    return (value + multiple - 1) & ~(multiple - 1);
}

// The low count bits set; 32 gives all ones.
inline unsigned MathBitMaskCreate(unsigned count) {
    ASSERT(count <= 8 * sizeof(unsigned));
    return count ? ~0u >> (8 * sizeof(unsigned) - count) : 0;
}

inline int MathAbs(int value) {
    return value < 0 ? (int)(0u - (unsigned)value) : value;
}

inline float MathAbs(float value) {
    return MathBitsFloat(MathFloatBits(value) & 0x7FFFFFFF);
}

// 4 to the power n.
inline unsigned MathRaise4(unsigned n) {
    ASSERT(n < 16);
    return 1u << (2 * n);
}

// The larger (b unless b < a) and the smaller (b unless b > a). Named apart
// from std::max/std::min so that both can be used in one scope.
inline float MathMax(float a, float b) {
    return b < a ? a : b;
}

inline float MathMin(float a, float b) {
    return b > a ? a : b;
}

// ---------------------------------------------------------------------------
// Fast approximations: one table read and one integer addition; each replaces
// the float it is given.

// About 1 / x, sign kept; relative error below 0.2%.
inline void MathFastInverse(float* x) {
    const unsigned b = MathFloatBits(*x);
    *x = MathBitsFloat(MATH_INVERSE_TABLE[(b >> 15) & 0xFF] - (b & 0xFF800000) + 0x7E800001);
}

// About 1 / sqrt(x) for x > 0; relative error below 0.4%.
inline void MathFastInvSqrt(float* x) {
    const unsigned b = MathFloatBits(*x);
    *x = MathBitsFloat(MATH_INV_SQRT_TABLE[(b >> 16) & 0xFF] - ((b >> 24) << 23) + 0x5E800000);
}

// About sqrt(x) for x >= 0 (0 gives a tiny positive value); relative error below 0.4%.
inline void MathSqrt(float* x) {
    const unsigned b = MathFloatBits(*x);
    *x = MathBitsFloat(MATH_SQRT_TABLE[(b >> 16) & 0xFF] + (((b >> 24) + 63) << 23));
}

// ---------------------------------------------------------------------------
// Vectors. Outputs may alias inputs.

inline float MathVec2Dot(const float a[2], const float b[2]) {
    return a[0] * b[0] + a[1] * b[1];
}

inline float MathVec3Dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The z of the 3D cross product of (a, 0) and (b, 0).
inline float MathVec2Cross(const float a[2], const float b[2]) {
    return a[0] * b[1] - a[1] * b[0];
}

inline void MathVec3Cross(float out[3], const float a[3], const float b[3]) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// v . v of a 3D vector.
inline float MathMagnitudeSq(const float v[3]) {
    return MathVec3Dot(v, v);
}

inline void MathVec2Add(float out[2], const float a[2], const float b[2]) {
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
}

inline void MathVec2Sub(float out[2], const float a[2], const float b[2]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
}

inline void MathVec3Sub(float out[3], const float a[3], const float b[3]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline void MathVec2Lerp(float out[2], const float a[2], const float b[2], float t) {
    out[0] = a[0] + (b[0] - a[0]) * t;
    out[1] = a[1] + (b[1] - a[1]) * t;
}

inline void MathVec3Lerp(float out[3], const float a[3], const float b[3], float t) {
    out[0] = a[0] + (b[0] - a[0]) * t;
    out[1] = a[1] + (b[1] - a[1]) * t;
    out[2] = a[2] + (b[2] - a[2]) * t;
}

// A zero vector stays zero.
void MathVec2Normalize(float out[2], const float v[2]);
void MathVec3Normalize(float out[3], const float v[3]);

inline void MathVec2Normalize(float v[2]) {
    MathVec2Normalize(v, v);
}

inline void MathVec3Normalize(float v[3]) {
    MathVec3Normalize(v, v);
}

// No zero check: a zero vector gives non-finite components.
inline void MathVec2NormalizeFast(float out[2], const float v[2]) {
    float scale = MathVec2Dot(v, v);
    MathFastInvSqrt(&scale);
    out[0] = v[0] * scale;
    out[1] = v[1] * scale;
}

inline void MathVec3NormalizeFast(float out[3], const float v[3]) {
    float scale = MathMagnitudeSq(v);
    MathFastInvSqrt(&scale);
    out[0] = v[0] * scale;
    out[1] = v[1] * scale;
    out[2] = v[2] * scale;
}

// v cos + (1 - cos)(a . v) a + sin (v x a), for a unit axis a.
void MathVec3RotateAxis(float out[3], const float v[3], const float axis[3], float angle);

// ---------------------------------------------------------------------------
// Rectangles: left, top, right, bottom.

inline bool MathRectIsValid(const float rect[4]) {
    return rect[2] >= rect[0] && rect[3] >= rect[1];
}

// No area (also true of an invalid rectangle).
inline bool MathRectIsEmpty(const float rect[4]) {
    return !(rect[2] > rect[0] && rect[3] > rect[1]);
}

inline void MathRectFromPosSize(float out[4], const float pos[2], const float size[2]) {
    const float x = pos[0], y = pos[1];
    out[2] = x + size[0];
    out[3] = y + size[1];
    out[0] = x;
    out[1] = y;
}

inline void MathRectAdd(float out[4], const float r1[4], const float r2[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = r1[i] + r2[i];
}

inline void MathRectSize(float out[2], const float rect[4]) {
    ASSERT(MathRectIsValid(rect));
    const float width = rect[2] - rect[0];
    out[1] = rect[3] - rect[1];
    out[0] = width;
}

// ---------------------------------------------------------------------------
// Geometry. A zero-length segment counts as its end point; collinear points
// give a zero plane normal; the line and circle tests return false for a zero
// direction.

void MathClosestPointOnSegment(float out[3], const float p[3], const float a[3], const float b[3]);

// Squared distance from p to the segment a-b; the second form also returns the
// segment parameter of the nearest point, clamped to 0..1.
float MathDistSqPointSegment(const float p[2], const float a[2], const float b[2]);
float MathDistSqPointSegment(const float p[2], const float a[2], const float b[2], float* t);

// Whether p lies inside the polygon of count points, closed by its first
// point, by a non-zero winding count (either orientation).
bool MathPointInPolygon(const float p[2], unsigned count, const float points[][2]);

// Where p + t d meets the circle: true with t1 <= t2, or false when d is zero
// or the line misses.
bool MathIntersectLineCircle(const float circle[3], const float p[2], const float d[2], float* t1, float* t2);

// As above, true only when the segment (t in 0..1) touches the circle or lies inside it.
bool MathIntersectSegmentCircle(const float circle[3], const float p[2], const float d[2], float* t1,
                                float* t2);

// p + s d = q + t e; false when d and e are parallel.
bool MathIntersectLines(const float p[2], const float d[2], const float q[2], const float e[2], float* s,
                        float* t);

// Whether the segments p + s d and q + t e (s, t in 0..1, ends included) cross;
// false when parallel.
bool MathSegmentsIntersect(const float p[2], const float d[2], const float q[2], const float e[2]);

// normal = normalise((c - b) x (a - b)), d = -(normal . a).
void MathPlaneFromPoints(float out[4], const float a[3], const float b[3], const float c[3]);

// Every component that is not a number becomes value.
inline void MathVec3ReplaceNaN(float v[3], float value) {
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] == v[i] ? v[i] : value;
}

// The weights of a, b and c that give p (a point in the triangle's plane):
// all three at least 0 inside the triangle or on its edges. False, with
// weights of 0, for a triangle without area.
bool MathTriangleBarycentric(float out[3], const float p[3], const float a[3], const float b[3], const float c[3]);

// The point of the triangle's three edges nearest p.
void MathClosestPointOnTriangleEdges(float out[3], const float p[3], const float a[3], const float b[3],
                                     const float c[3]);

// A sphere moving along a unit direction for at most maxDistance against the
// triangle a, b, c, seen from the side its normal (a - b) x (c - b) points to:
// true with the distance travelled at the first contact. A sphere that
// already touches the triangle's plane, cuts it or lies behind it meets nothing.
bool MathSweepSphereTriangle(const float centre[3], float radius, const float direction[3], float maxDistance,
                             const float a[3], const float b[3], const float c[3], float* t);
