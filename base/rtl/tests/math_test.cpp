/*
 * Checks the math helpers of rtlmath.h against hand-worked results, the standard library's
 * rounding and the rules that define the lookup tables. The tests share no state, so they can run
 * in any order. Most walk a table of cases and stream the input into the failure message, which
 * names the row that broke. The death tests expect the process to end with exit code 1 and to
 * print the failed condition, so rewording a check in the library breaks them.
 */
#include "base/rtl/rtlmath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MathConvert, RoundsHalvesToEvenAndCeilFloorAround) {
    // The int results also serve the float-returning variants through a cast. Comparing floats
    // with EXPECT_EQ treats -0 and 0 as equal, so -0.5f may round to either zero.
    struct Case {
        float val;
        int round, ceil, floor;
    };
    // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. The rows near 2097151, which is
    // 0x1FFFFF, sit at the ends of the accepted range, where a float can still hold a half
    // exactly.
    const Case cases[] = {
        {2.5f, 2, 3, 2},
        {3.5f, 4, 4, 3},
        {-2.5f, -2, -2, -3},
        {-0.5f, 0, 0, -1},
        {0.25f, 0, 1, 0},
        {0.49999997f, 0, 1, 0},  // (int)(x + 0.5) would give 1
        {-1.0f, -1, -1, -1},
        {0.0f, 0, 0, 0},
        {-0.0f, 0, 0, 0},
        {1e-30f, 0, 1, 0},
        {2097150.5f, 2097150, 2097151, 2097150},
        {-2097150.5f, -2097150, -2097150, -2097151},
        {2097151.0f, 2097151, 2097151, 2097151},
        {-2097151.0f, -2097151, -2097151, -2097151},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathRoundToInt(c.val), c.round) << c.val;
        EXPECT_EQ(MathCeilToInt(c.val), c.ceil) << c.val;
        EXPECT_EQ(MathFloorToInt(c.val), c.floor) << c.val;
        EXPECT_EQ(MathRound(c.val), (float)c.round) << c.val;
        EXPECT_EQ(MathCeil(c.val), (float)c.ceil) << c.val;
        EXPECT_EQ(MathFloor(c.val), (float)c.floor) << c.val;
    }
}

TEST(MathConvert, MatchesTheLibraryAcrossTheRange) {
    // Quarter steps hit every rounding case; the odd stride walks all residues.
    for (int i = -0x1FFFFF * 4; i <= 0x1FFFFF * 4; i += 7) {
        // The magnitude of i stays below 2^24, so it converts to float exactly and the quarter
        // step adds no rounding of its own.
        const float val = i * 0.25f;
        // nearbyint follows the current rounding mode; the default, to nearest even, is what the
        // comparison relies on.
        ASSERT_EQ(MathRoundToInt(val), (int)std::nearbyint(val)) << val;
        ASSERT_EQ(MathCeilToInt(val), (int)std::ceil(val)) << val;
        ASSERT_EQ(MathFloorToInt(val), (int)std::floor(val)) << val;
    }
    // Starts at -0.5, the lowest input that rounding up or to nearest accepts. The next step is
    // already 0.75, so just one value is negative.
    for (int i = -2; i <= 0x3FFFFF * 4; i += 5) {
        const float val = i * 0.25f;
        ASSERT_EQ(MathRoundToUnsigned(val), (unsigned)std::nearbyint(val)) << val;
        ASSERT_EQ(MathCeilToUnsigned(val), (unsigned)std::ceil(val)) << val;
        // The floor of -0.5 is -1, which has no unsigned value, so the floor variant demands an
        // input of at least 0.
        if (val >= 0) {
            ASSERT_EQ(MathFloorToUnsigned(val), (unsigned)std::floor(val)) << val;
        }
    }
}

TEST(MathConvert, UnsignedEnds) {
    EXPECT_EQ(MathRoundToUnsigned(-0.5f), 0u);
    EXPECT_EQ(MathCeilToUnsigned(-0.5f), 0u);
    EXPECT_EQ(MathCeilToUnsigned(-0.25f), 0u);
    EXPECT_EQ(MathFloorToUnsigned(0.0f), 0u);
    EXPECT_EQ(MathFloorToUnsigned(0.75f), 0u);
    // A tie again: 4194302 is even, so the half goes down, while the ceiling goes up to 4194303,
    // the largest accepted value.
    EXPECT_EQ(MathRoundToUnsigned(4194302.5f), 4194302u);
    EXPECT_EQ(MathCeilToUnsigned(4194302.5f), 4194303u);
    EXPECT_EQ(MathRoundToUnsigned(4194303.0f), 0x3FFFFFu);
    EXPECT_EQ(MathFloorToUnsigned(4194303.0f), 0x3FFFFFu);
}

TEST(MathConvertDeath, OutOfRangeValuesStop) {
    // One past the limit: 0x001FFFFF is 2097151.
    EXPECT_EXIT(MathRoundToInt(2097152.0f), testing::ExitedWithCode(1), "val <= 0x001FFFFF");
    EXPECT_EXIT(MathFloorToInt(-2097152.0f), testing::ExitedWithCode(1), "val >= -0x001FFFFF");
    // NaN fails every ordered comparison, so it is caught by a range check without a test of its
    // own. The pattern expects the lower bound to be the one reported.
    EXPECT_EXIT(MathRoundToInt(NAN), testing::ExitedWithCode(1), "val >= -0x001FFFFF");
    EXPECT_EXIT(MathRoundToUnsigned(-0.6f), testing::ExitedWithCode(1), "val >= -0.5f");
    EXPECT_EXIT(MathCeilToUnsigned(4194304.0f), testing::ExitedWithCode(1), "val <= 0x003FFFFF");
    // The trailing space keeps the pattern from matching a bound that merely begins with 0, such
    // as a hex constant.
    EXPECT_EXIT(MathFloorToUnsigned(-0.1f), testing::ExitedWithCode(1), "val >= 0 ");
}

TEST(MathBits, Table) {
    struct Case {
        unsigned value, high, bits;
        bool pow2;
    };
    const Case cases[] = {
        {0, 0, 0, false},
        {1, 0, 1, true},
        {2, 1, 1, true},
        {3, 1, 2, false},
        {0x80000000, 31, 1, true},
        {0xFFFFFFFF, 31, 32, false},
        {0x00F0F000, 23, 8, false},
    };
    for (const Case& c : cases) {
        // Zero has no set bit, yet its high position is 0, the same as for 1. A caller that must
        // tell them apart has to test for zero first.
        EXPECT_EQ(MathHighBitPos(c.value), c.high) << c.value;
        EXPECT_EQ(MathBitCount(c.value), c.bits) << c.value;
        EXPECT_EQ(MathIsPow2(c.value), c.pow2) << c.value;
    }
    EXPECT_EQ(MathLowBitPos(1), 0u);
    // 0x00F0F000 has bits 12 to 15 and 20 to 23 set, hence low position 12, high position 23 and a
    // count of 8.
    EXPECT_EQ(MathLowBitPos(0x00F0F000), 12u);
    EXPECT_EQ(MathLowBitPos(0x80000000), 31u);
    EXPECT_EQ(MathLowBitValue(0x00F0F000), 0x1000u);
    // Zero is accepted here, whereas MathLowBitPos stops on it, because a position has no value to
    // stand for "none".
    EXPECT_EQ(MathLowBitValue(0), 0u);
    EXPECT_EQ(MathBitMaskCreate(0), 0u);
    EXPECT_EQ(MathBitMaskCreate(1), 1u);
    EXPECT_EQ(MathBitMaskCreate(31), 0x7FFFFFFFu);
    // A full mask is an edge case: shifting a 32-bit value by 32 is undefined in C++, so a plain
    // (1 << count) - 1 would not do.
    EXPECT_EQ(MathBitMaskCreate(32), 0xFFFFFFFFu);
    EXPECT_EQ(MathNextMultiplePow2(0, 16), 0u);
    EXPECT_EQ(MathNextMultiplePow2(1, 16), 16u);
    EXPECT_EQ(MathNextMultiplePow2(16, 16), 16u);
    // Each number is a multiple of 1, so 17 stays as it is.
    EXPECT_EQ(MathNextMultiplePow2(17, 1), 17u);
    EXPECT_EQ(MathRaise4(0), 1u);
    EXPECT_EQ(MathRaise4(3), 64u);
    EXPECT_EQ(MathAbs(-5), 5);
    EXPECT_EQ(MathAbs(-2.5f), 2.5f);
    EXPECT_EQ(MathMax(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(MathMin(1.0f, 2.0f), 1.0f);
}

TEST(MathBitsDeath, ArgumentChecks) {
    EXPECT_EXIT(MathLowBitPos(0), testing::ExitedWithCode(1), "value");
    EXPECT_EXIT(MathNextMultiplePow2(5, 0), testing::ExitedWithCode(1), "multiple");
    // 12 is not zero but has two bits set, so it must fail the power-of-two condition. The
    // backslashes keep the parentheses literal in the regular expression.
    EXPECT_EXIT(MathNextMultiplePow2(5, 12), testing::ExitedWithCode(1), "MathIsPow2\\(multiple\\)");
    EXPECT_EXIT(MathBitMaskCreate(33), testing::ExitedWithCode(1), "count <= 8 \\* sizeof\\(unsigned\\)");
}

// Takes a double so that the table rules are worked out in double precision and rounded to float
// once, at the end.
static unsigned FloatBits(double value) {
    return MathFloatBits((float)value);
}

TEST(MathApprox, TablesFollowTheirRules) {
    for (unsigned i = 0; i < 256; ++i) {
        // Entry i is the reciprocal of the midpoint of slice i when [1, 2) is cut into 256 slices.
        // The mask keeps the 23 fraction bits and drops sign and exponent.
        EXPECT_EQ(MATH_INVERSE_TABLE[i], FloatBits(1 / (1 + (i + 0.5) / 256)) & 0x7FFFFF) << i;
        // The low seven bits pick one of 128 slices, taken at its upper end, and bit 7 picks the
        // exponent parity. So i = 0 gives 129/256, i = 0x7F gives 1, i = 0x80 gives 129/128 and i
        // = 0xFF gives 2.
        const double x = (1 + ((i & 0x7F) + 1) / 128.0) * (i & 0x80 ? 1 : 0.5);
        // 0x3F000000 is the bit pattern of 0.5f. The offset is subtracted, not masked, since
        // entries may reach into the exponent: x = 1 gives 0x00800000.
        EXPECT_EQ(MATH_INV_SQRT_TABLE[i], FloatBits(1 / std::sqrt(x)) - 0x3F000000) << i;
        // 0x3F800000 is the bit pattern of 1.0f. The root of 4x lies between 1.41 and 2.83, so the
        // difference cannot go below zero.
        EXPECT_EQ(MATH_SQRT_TABLE[i], FloatBits(std::sqrt(4 * x)) - 0x3F800000) << i;
    }
}

TEST(MathApprox, CloseToTheExactResults) {
    // Walk several octaves in both exponent parities, both signs for the inverse.
    for (float x = 1.0f / 1024; x < 4096; x *= 1.0137f) {
        // The functions overwrite their argument, so each gets its own copy and x stays intact for
        // the comparison.
        float inv = x, invNeg = -x, invSqrt = x, sqrt = x;
        MathFastInverse(&inv);
        MathFastInverse(&invNeg);
        MathFastInvSqrt(&invSqrt);
        MathSqrt(&sqrt);
        // Multiplying by x turns the check into one of relative error, equally strict in each
        // octave. A midpoint entry is off by at most 1/512, about 0.00195, which fits the limit.
        EXPECT_NEAR(inv * x, 1, 0.0021) << x;
        EXPECT_NEAR(invNeg * x, -1, 0.0021) << x;
        // A table entry at the end of a 1/128 slice can be off by about 1/256 after the root,
        // roughly 0.0039, hence the wider limit.
        EXPECT_NEAR(invSqrt * std::sqrt(x), 1, 0.0041) << x;
        EXPECT_NEAR(sqrt / std::sqrt(x), 1, 0.0041) << x;
    }
}

// Compares as many components as the list holds and ignores the rest of the array, so a
// three-float buffer can receive a 2D result. The array must have at least as many elements as the
// list.
static void ExpectVec(const float* got, std::initializer_list<float> want, float tolerance = 1e-6f) {
    int i = 0;
    for (float w : want) {
        EXPECT_NEAR(got[i], w, tolerance) << "component " << i;
        ++i;
    }
}

TEST(MathVec, ArithmeticAndNormalize) {
    const float a[3] = {1, 2, 3}, b[3] = {3, 6, -1};
    float out[3];
    MathVec2Add(out, a, b);
    ExpectVec(out, {4, 8});
    MathVec2Sub(out, a, b);
    ExpectVec(out, {-2, -4});
    MathVec3Sub(out, a, b);
    ExpectVec(out, {-2, -4, 4});
    MathVec2Lerp(out, a, b, 0.5f);
    ExpectVec(out, {2, 4});
    MathVec3Lerp(out, a, b, 0.25f);
    ExpectVec(out, {1.5f, 3, 2});
    EXPECT_EQ(MathMagnitudeSq(a), 14.0f);

    float v[3] = {3, 0, 4};
    // The one-argument form works in place; the length here is 5.
    MathVec3Normalize(v);
    ExpectVec(v, {0.6f, 0, 0.8f});
    MathVec2Normalize(out, b);
    ExpectVec(out, {3 / std::sqrt(45.0f), 6 / std::sqrt(45.0f)});
    const float zero[3] = {0, 0, 0};
    // Filled with nines so that the zeros must come from the call: a zero vector normalizes to
    // zero, not to NaN from a division by zero.
    float z[3] = {9, 9, 9};
    MathVec3Normalize(z, zero);
    ExpectVec(z, {0, 0, 0});
    MathVec2Normalize(z, zero);
    ExpectVec(z, {0, 0});

    MathVec3NormalizeFast(out, a);
    // Squaring doubles a small relative error, so 0.01 allows the length itself to be off by about
    // 0.005.
    EXPECT_NEAR(MathMagnitudeSq(out), 1, 0.01);
    MathVec2NormalizeFast(out, b);
    EXPECT_NEAR(MathVec2Dot(out, out), 1, 0.01);
}

TEST(MathVec, RotateAxisQuarterTurn) {
    const float v[3] = {0, 1, 0}, axis[3] = {0, 0, 1};
    float out[3];
    // A positive angle about +z takes +y to +x, the opposite of the right-hand rule, which would
    // give -x.
    MathVec3RotateAxis(out, v, axis, 3.14159265f / 2);
    ExpectVec(out, {1, 0, 0});
    // A vector along the axis does not move.
    MathVec3RotateAxis(out, axis, axis, 1.0f);
    ExpectVec(out, {0, 0, 1});
}

TEST(MathRect, BuildAndMeasure) {
    const float pos[2] = {10, 20}, size[2] = {5, 7};
    float rect[4];
    MathRectFromPosSize(rect, pos, size);
    // A rectangle is stored as minimum x, minimum y, maximum x, maximum y: 10 + 5 = 15 and 20 + 7
    // = 27.
    ExpectVec(rect, {10, 20, 15, 27});
    EXPECT_TRUE(MathRectIsValid(rect));
    EXPECT_FALSE(MathRectIsEmpty(rect));
    float sum[4];
    MathRectAdd(sum, rect, rect);
    ExpectVec(sum, {20, 40, 30, 54});
    float measured[2];
    MathRectSize(measured, rect);
    ExpectVec(measured, {5, 7});

    // Valid and empty are not opposites: zero height keeps the corners in order but encloses no
    // area.
    const float line[4] = {0, 0, 5, 0};
    EXPECT_TRUE(MathRectIsValid(line));
    EXPECT_TRUE(MathRectIsEmpty(line));
    const float inverted[4] = {5, 0, 0, 5};
    EXPECT_FALSE(MathRectIsValid(inverted));
}

TEST(MathRectDeath, SizeOfAnInvalidRectangle) {
    const float inverted[4] = {5, 0, 0, 5};
    float size[2];
    EXPECT_EXIT(MathRectSize(size, inverted), testing::ExitedWithCode(1), "MathRectIsValid\\(rect\\)");
}

TEST(MathGeometry, ClosestPointAndDistance) {
    const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    struct Case {
        float p[3], want[3];
    } const cases[] = {
        {{-5, 3, 0}, {0, 0, 0}},
        {{15, 3, 0}, {10, 0, 0}},
        {{4, 3, 1}, {4, 0, 0}},
    };
    for (const Case& c : cases) {
        float out[3];
        // The foot of the perpendicular is clamped to the segment: x = -5 yields a and x = 15
        // yields b.
        MathClosestPointOnSegment(out, c.p, a, b);
        ExpectVec(out, {c.want[0], c.want[1], c.want[2]});
    }

    float t;
    const float p[2] = {4, 3};
    // The foot is (4, 0), so the squared distance is 3 * 3 and t is 4 / 10.
    EXPECT_FLOAT_EQ(MathDistSqPointSegment(p, a, b, &t), 9);
    EXPECT_FLOAT_EQ(t, 0.4f);
    const float beyond[2] = {13, 4};
    // Past the end, t is clamped to 1 and the distance is measured to b: 3 * 3 + 4 * 4.
    EXPECT_FLOAT_EQ(MathDistSqPointSegment(beyond, a, b, &t), 25);
    EXPECT_EQ(t, 1);
    // A zero-length segment is its end point.
    EXPECT_FLOAT_EQ(MathDistSqPointSegment(p, a, a), 25);
}

// Non-zero winding: either orientation, a self-overlapping star's centre
// inside, and sides far beyond what a 32-bit integer product would hold.
TEST(MathGeometry, PointInPolygon) {
    const float square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const float clockwise[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // The sides cross and wind twice around the centre, so an even-odd rule would call (0, 0)
    // outside.
    const float star[5][2] = {{0, 10}, {6, -8}, {-9, 3}, {9, 3}, {-6, -8}};
    // The sides span 600000 units, so a product can reach 3.6e11. At y = 200000 the triangle ends
    // at x = 50000, which puts (200000, 200000) outside.
    const float huge[3][2] = {{-300000, -300000}, {300000, -300000}, {0, 300000}};
    struct Case {
        const float (*polygon)[2];
        unsigned count;
        float p[2];
        bool inside;
    } cases[] = {
        {square, 4, {5, 5}, true},      {square, 4, {-1, 5}, false},     {square, 4, {5, 10.5f}, false},
        {clockwise, 4, {5, 5}, true},   {clockwise, 4, {11, 5}, false},  {star, 5, {0, 0}, true},
        {star, 5, {0, -7}, false},      {huge, 3, {0, 0}, true},         {huge, 3, {200000, 200000}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathPointInPolygon(c.p, c.count, c.polygon), c.inside) << c.p[0] << "," << c.p[1];
}

TEST(MathGeometry, LineAndSegmentAgainstCircle) {
    const float circle[3] = {0, 0, 2};
    float t1, t2;
    const float p[2] = {-4, 0}, d[2] = {8, 0};
    // Solves for points p + t * d on the circle: x = -2 at t = 0.25 and x = 2 at t = 0.75, the
    // nearer first.
    ASSERT_TRUE(MathIntersectLineCircle(circle, p, d, &t1, &t2));
    EXPECT_FLOAT_EQ(t1, 0.25f);
    EXPECT_FLOAT_EQ(t2, 0.75f);
    const float zero[2] = {0, 0};
    // A zero direction describes no line and is reported as a miss.
    EXPECT_FALSE(MathIntersectLineCircle(circle, p, zero, &t1, &t2));
    const float above[2] = {-4, 3};
    EXPECT_FALSE(MathIntersectLineCircle(circle, above, d, &t1, &t2));

    struct Case {
        float p[2], d[2];
        bool hit;
    } const cases[] = {
        {{-4, 0}, {8, 0}, true},      // crosses
        {{-0.5f, 0}, {1, 0}, true},   // lies inside
        {{-4, 0}, {1, 0}, false},     // stops short
        {{3, 0}, {1, 0}, false},      // starts beyond
        {{-3, 0}, {1, 0}, true},      // ends on the circle
        {{-4, 2.5f}, {8, 0}, false},  // misses
    };
    // The circle counts as a filled disc. For the segment inside, the line crosses at t = -1.5 and
    // 2.5, both off the segment, yet it is a hit.
    for (const Case& c : cases)
        EXPECT_EQ(MathIntersectSegmentCircle(circle, c.p, c.d, &t1, &t2), c.hit) << c.p[0] << "," << c.p[1];
}

TEST(MathGeometry, LinesAndSegments) {
    float s, t;
    const float p[2] = {0, 0}, d[2] = {2, 2}, q[2] = {0, 2}, e[2] = {2, -2};
    // The lines meet at (1, 1), halfway along both.
    ASSERT_TRUE(MathIntersectLines(p, d, q, e, &s, &t));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(MathIntersectLines(p, d, q, d, &s, &t));

    struct Case {
        float p[2], d[2], q[2], e[2];
        bool cross;
    } const cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, -2}, true},     // an X
        {{0, 2}, {2, -2}, {0, 0}, {2, 2}, true},     // the same X, other orientation
        {{0, 0}, {2, 0}, {2, 0}, {0, 2}, true},      // touching at an end point
        {{0, 0}, {2, 0}, {2, 0}, {0, -2}, true},     // ... with den < 0
        {{0, 0}, {2, 0}, {2.5f, 0}, {0, 2}, false},  // end short of the other
        {{0, 0}, {2, 0}, {0, 1}, {2, 0}, false},     // parallel
    };
    // End points count as part of a segment. Where the gap is, the lines meet at 1.25 times the
    // first direction, beyond its end.
    for (const Case& c : cases)
        EXPECT_EQ(MathSegmentsIntersect(c.p, c.d, c.q, c.e), c.cross) << c.q[0] << "," << c.q[1];
}

TEST(MathGeometry, PlaneFromPoints) {
    const float a[3] = {0, 0, 5}, b[3] = {1, 0, 5}, c[3] = {0, 1, 5};
    float plane[4];
    MathPlaneFromPoints(plane, a, b, c);
    // (c - b) x (a - b) = (-1, 1, 0) x (-1, 0, 0) = (0, 0, 1).
    ExpectVec(plane, {0, 0, 1, -5});
}

TEST(MathGeometry, TriangleBarycentricAndEdges) {
    const float a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {0, 4, 0};
    float w[3];
    ASSERT_TRUE(MathTriangleBarycentric(w, a, a, b, c));
    ExpectVec(w, {1, 0, 0});
    const float middle[3] = {1, 1, 0}, edge[3] = {2, 2, 0}, outside[3] = {3, 3, 0};
    ASSERT_TRUE(MathTriangleBarycentric(w, middle, a, b, c));
    // The weights belong to a, b and c in that order: 0.25 * 4 gives 1 on both axes.
    ExpectVec(w, {0.5f, 0.25f, 0.25f});
    ASSERT_TRUE(MathTriangleBarycentric(w, edge, a, b, c));
    ExpectVec(w, {0, 0.5f, 0.5f});
    // A point outside still succeeds. The weights are -0.5, 0.75 and 0.75, so a caller must look
    // at the signs.
    ASSERT_TRUE(MathTriangleBarycentric(w, outside, a, b, c));
    EXPECT_LT(w[0], 0);
    // Puts all three corners on one line. Without area there are no weights, and the call fails
    // with zeros written.
    const float flat[3] = {8, 0, 0};
    EXPECT_FALSE(MathTriangleBarycentric(w, middle, a, b, flat));
    ExpectVec(w, {0, 0, 0});
    // The nearest of the three edges: the hypotenuse, then a corner.
    float e[3];
    MathClosestPointOnTriangleEdges(e, outside, a, b, c);
    ExpectVec(e, {2, 2, 0});
    const float beyond[3] = {6, -1, 3};
    MathClosestPointOnTriangleEdges(e, beyond, a, b, c);
    ExpectVec(e, {4, 0, 0});
}

// The triangle (0, 0), (1, 0), (0, 1) in the plane z = 0 faces -z.
TEST(MathGeometry, SweepSphereTriangle) {
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    // Because the triangle faces -z, a sphere must start at negative z and move towards +z to meet
    // its front; "down" is therefore +z.
    const float down[3] = {0, 0, 1}, up[3] = {0, 0, -1}, sideways[3] = {1, 0, 0};
    struct Case {
        const char* what;
        float centre[3];
        const float* direction;
        float maxDistance;
        bool hit;
        // Distance travelled by the centre until contact, with radius 1. Over the face it stops at
        // z = -1, so 4. With the edge 0.6 to the side, the height left is sqrt(1 - 0.36) = 0.8, so
        // 4.2.
        float t;
    };
    const Case cases[] = {
        {"onto the face", {0.25f, 0.25f, -5}, down, 100, true, 4},
        // The sphere's side meets (0.5, 0, 0) and the corner (1, 0, 0), 0.6 units off its path.
        {"onto an edge", {0.5f, -0.6f, -5}, down, 100, true, 4.2f},
        {"past the edge", {2.5f, 0.25f, -5}, down, 100, false, 0},
        {"onto a corner", {1.6f, 0, -5}, down, 100, true, 4.2f},
        {"too short", {0.25f, 0.25f, -5}, down, 3, false, 0},
        {"moving away", {0.25f, 0.25f, -5}, up, 100, false, 0},
        {"along the plane", {0.25f, 0.25f, -5}, sideways, 100, false, 0},
        {"from behind", {0.25f, 0.25f, 5}, up, 100, false, 0},
        {"touching the plane", {0.25f, 0.25f, -0.5f}, down, 100, false, 0},
    };
    for (const Case& k : cases) {
        // A marker value: a miss must leave the output untouched.
        float t = -7;
        EXPECT_EQ(MathSweepSphereTriangle(k.centre, 1, k.direction, k.maxDistance, a, b, c, &t), k.hit) << k.what;
        if (k.hit) {
            EXPECT_NEAR(t, k.t, 0.05f) << k.what;  // the plane's normal comes from the fast square root
        } else {
            EXPECT_EQ(t, -7.0f) << k.what;
        }
    }
}

TEST(MathVec, ReplaceNaN) {
    // Both signs of NaN must be replaced, while the ordinary number between them stays.
    float v[3] = {NAN, 2, -NAN};
    MathVec3ReplaceNaN(v, -INFINITY);
    EXPECT_EQ(v[0], -INFINITY);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], -INFINITY);
}
