// Matrices with kind flags, their products and inverses, planes and bounds
// with the culling tests, on worked numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/gr/grmatrix.h"

namespace {

// Values are given row by row, three rows of four with the translation in the last column. Exactly
// 12 are needed, because the iterator is not checked against the end. The flags are stored as
// given and not worked out from the numbers.
GrMatrix Rows(std::initializer_list<float> values, uint32_t flags) {
    GrMatrix m;
    auto it = values.begin();
    for (auto& row : m.m)
        for (float& v : row)
            v = *it++;
    m.flags = flags;
    return m;
}

// Only the numbers have a tolerance. The flags must match exactly, so each test also checks the
// kind that an operation records.
void ExpectNear(const GrMatrix& actual, const GrMatrix& expected, float tolerance = 1e-5f) {
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << i << "," << j;
    EXPECT_EQ(actual.flags, expected.flags);
}

// A quarter turn about z.
const GrMatrix TURN = Rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, GR_MATRIX_ROTATE);

TEST(GrMatrix, ProductsApplyTheRightFactorFirst) {
    const GrMatrix move = Rows({1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0}, 0);
    const GrMatrix out = GrMatrixMultiply(TURN, move);
    // The move acts first, so its (5, 0, 0) is turned into (0, 5, 0). The point (1, 0, 0) goes to
    // (6, 0, 0) and then to (0, 6, 0).
    ExpectNear(out, Rows({0, -1, 0, 0, 1, 0, 0, 5, 0, 0, 1, 0}, GR_MATRIX_ROTATE));
    const Coord3f p = GrMatrixTransformPoint(out, {1, 0, 0});
    EXPECT_FLOAT_EQ(p.y, 6);
    GrMatrix pre, post;
    // Here the translation comes after the turn and stays (1, 2, 3). In the post form below it
    // comes before the turn, which takes it to (-2, 1, 3).
    GrMatrixPreTranslate(&pre, {1, 2, 3}, TURN);
    ExpectNear(pre, Rows({0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3}, GR_MATRIX_ROTATE));
    GrMatrixPostTranslate(&post, TURN, {1, 2, 3});
    ExpectNear(post, Rows({0, -1, 0, -2, 1, 0, 0, 1, 0, 0, 1, 3}, GR_MATRIX_ROTATE));
    const float r0[4] = {2, 0, 0, 0}, r1[4] = {0, 2, 0, 0}, r2[4] = {0, 0, 2, 1};
    GrMatrix rows;
    // The rows form the right factor here and the left one in the next call. There the move's 5 is
    // doubled to 10, while the rows' own translation of 1 in z is added unchanged. The flags of
    // both factors are combined.
    GrMatrixMultiplyRows(&rows, TURN, r0, r1, r2, GR_MATRIX_SCALE);
    ExpectNear(rows, Rows({0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 1}, GR_MATRIX_ROTATE | GR_MATRIX_SCALE));
    GrMatrixRowsMultiply(&rows, r0, r1, r2, GR_MATRIX_SCALE, move);
    ExpectNear(rows, Rows({2, 0, 0, 10, 0, 2, 0, 0, 0, 0, 2, 1}, GR_MATRIX_SCALE));
}

TEST(GrMatrix, GeneralInverse) {
    struct Case {
        const char* name;
        GrMatrix m, inverse;
    };
    // The shear maps x to x + y and y to y + 2, so its inverse takes 2 from y first and then that
    // result from x, giving x - y + 2. The singular case has determinant 1e-5 * 1e-4 = 1e-9, small
    // enough to count as none: the outcome is all zeros, translation included, with the flags
    // kept.
    const Case cases[] = {
        {"uniform scale", Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, GR_MATRIX_SCALE),
         Rows({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0}, GR_MATRIX_SCALE)},
        // A mirror's determinant is negative; it still has an inverse (itself).
        {"mirror", Rows({-1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_SCALE),
         Rows({-1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_SCALE)},
        {"shear", Rows({1, 1, 0, 0, 0, 1, 0, 2, 0, 0, 1, 0}, GR_MATRIX_SHEAR),
         Rows({1, -1, 0, 2, 0, 1, 0, -2, 0, 0, 1, 0}, GR_MATRIX_SHEAR)},
        {"singular", Rows({1, 0, 0, 1, 0, 1e-5f, 0, 1, 0, 0, 1e-4f, 1}, GR_MATRIX_NON_UNIFORM_SCALE),
         Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, GR_MATRIX_NON_UNIFORM_SCALE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The inverse is made in place, so each constant case is copied first.
        GrMatrix m = c.m;
        GrMatrixInvert(&m);
        ExpectNear(m, c.inverse);
    }
}

TEST(GrMatrix, RigidInverseAndInverseTransforms) {
    GrMatrix m = Rows({0, -2, 0, 4, 2, 0, 0, 0, 0, 0, 2, 0}, GR_MATRIX_ROTATE | GR_MATRIX_SCALE);
    GrMatrix inv = m;
    GrMatrixInvertRigid(&inv);
    // The matrix gives x' = 4 - 2y and y' = 2x. Solved back, x = y' / 2 and y = 2 - x' / 2, which
    // are the first two rows here.
    ExpectNear(inv, Rows({0, 0.5f, 0, 0, -0.5f, 0, 0, 2, 0, 0, 0.5f, 0}, GR_MATRIX_ROTATE | GR_MATRIX_SCALE));
    const Coord3f p = GrMatrixInverseTransformPoint(m, GrMatrixTransformPoint(m, {1, 2, 3}));
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
    // A vector has no position, so the translation of 4 plays no part.
    const Coord3f v = GrMatrixInverseTransformVector(m, {0, 2, 0});
    EXPECT_FLOAT_EQ(v.x, 1);  // m takes (1, 0, 0) to (0, 2, 0)
    GrMatrix shear = Rows({1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_SHEAR);
    // The rigid form allows for one common scale and no shear. It checks the flags, so they have
    // to be right before it is called.
    EXPECT_EXIT(GrMatrixInvertRigid(&shear), testing::ExitedWithCode(1),
                "!\\(flags & \\(GR_MATRIX_NON_UNIFORM_SCALE \\| GR_MATRIX_SHEAR\\)\\)");
}

TEST(GrMatrix, FlagsDetectedFromRows) {
    struct Case {
        float rows[3][4];
        uint32_t flags;
    };
    // A translation alone sets no flag. A scale that differs between axes sets the general scale
    // flag together with the non-uniform one, and 1.004 in place of 1 still counts as no scale.
    const Case cases[] = {
        {{{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0},
        {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}}, GR_MATRIX_SCALE},
        {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE},
        {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1.004f, 0}}, GR_MATRIX_ROTATE},  // within tolerance
    };
    for (const Case& c : cases) {
        GrMatrix m;
        GrMatrixFromRows(&m, c.rows[0], c.rows[1], c.rows[2]);
        EXPECT_EQ(m.flags, c.flags);
        EXPECT_EQ(m.m[0][3], c.rows[0][3]);
    }
    GrMatrix t;
    // Each row has two factors and an offset. The offset goes to the last column, so 0.25 is found
    // at m[1][3] and not at m[1][2].
    GrMatrixTexture2d(&t, {1, 0, 0.5f}, {0, 1, 0.25f});
    EXPECT_EQ(t.flags, 0u);
    EXPECT_EQ(t.m[1][3], 0.25f);
    GrMatrixTexture2d(&t, {2, 0, 0}, {0, 1, 0});
    EXPECT_EQ(t.flags, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    GrMatrixTexture2d(&t, {0, 1, 0}, {1, 0, 0});
    EXPECT_EQ(t.flags, GR_MATRIX_ROTATE);
}

TEST(GrMatrix, StripAndScale) {
    const GrMatrix scaled = Rows({0, -2, 0, 4, 3, 0, 0, 5, 0, 0, 2, 6},
                                 GR_MATRIX_ROTATE | GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    // The rows have lengths 2, 3 and 2, so the largest scale is 3. The tolerance allows for
    // approximate lengths, while the unscaled turn must give exactly 1.
    EXPECT_NEAR(GrMatrixGetMaxScale(scaled), 3, 0.02f);
    EXPECT_EQ(GrMatrixGetMaxScale(TURN), 1);
    GrMatrix m = scaled;
    GrMatrixStrip(&m, GR_STRIP_ROTATION);
    // Each row's length moves onto the diagonal, in row order, and the translation is untouched.
    ExpectNear(m, Rows({2, 0, 0, 4, 0, 3, 0, 5, 0, 0, 2, 6}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE), 0.02f);
    // Stripping changes the matrix in place, so each variant starts from a fresh copy.
    m = scaled;
    GrMatrixStrip(&m, GR_STRIP_SCALE | GR_STRIP_TRANSLATION);
    ExpectNear(m, Rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, GR_MATRIX_ROTATE), 0.01f);
    m = scaled;
    GrMatrixStrip(&m, GR_STRIP_SCALE | GR_STRIP_ROTATION);
    ExpectNear(m, Rows({1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6}, 0));
}

TEST(GrMatrix, DirectionsAndPlanes) {
    GrMatrix m;
    // The arguments are a position, a viewing direction and an up vector. A point 3 units along
    // the direction from the position lands at z = 3 with x and y at 0, so the matrix takes world
    // points into a space that looks along z.
    GrMatrixFromDirection(&m, {0, 0, 10}, {1, 0, 0}, {0, 0, 1});
    const Coord3f ahead = GrMatrixTransformPoint(m, {3, 0, 10});
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
    EXPECT_NEAR(ahead.z, 3, 1e-5f);
    EXPECT_EQ(m.flags, GR_MATRIX_ROTATE);
    float plane[4];
    // The normal follows the order of the points: the edge along x crossed with the edge along y
    // points to +z. The plane is z = 2, so a point at z = 0 lies at distance -2.
    GrPlaneFromPoints(plane, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    EXPECT_NEAR(plane[2], 1, 0.005f);
    EXPECT_NEAR(GrPlaneDistance(plane, {5, 5, 0}), -2, 0.01f);
}

TEST(GrBound, Builders) {
    GrBound b;
    const float spheres[2][4] = {{0, 0, 0, 1}, {4, 0, 0, 1}};
    GrBoundFromSpheres(&b, 2, spheres);
    EXPECT_FLOAT_EQ(b.m_centre.x, 2);
    EXPECT_FLOAT_EQ(b.m_boxExtent.x, 3);
    EXPECT_FLOAT_EQ(b.m_boxExtent.y, 1);
    EXPECT_FLOAT_EQ(b.m_boxExtent.z, 1);
    // In x the spheres reach from -1 to 5, which gives centre 2 and extent 3. The radius is that
    // of the box's corner, sqrt(9 + 1 + 1), and not the tighter 3 that would hold both spheres.
    EXPECT_FLOAT_EQ(b.m_sphereRadius, std::sqrt(11.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float broken[1][4] = {{0, 0, 0, nan}};
    // A radius that is not a number gives an empty bound at the origin, so the bad value does not
    // spread into later tests.
    GrBoundFromSpheres(&b, 1, broken);
    EXPECT_EQ(b.m_sphereRadius, 0);
    EXPECT_EQ(b.m_centre.x, 0);

    const float point[2][4] = {{1, 2, 3, 99}, {}};
    // The stride of 16 bytes skips the fourth float, so the 99 must not show up in the bound.
    GrBoundFromPointArray(&b, 1, point, 16);
    EXPECT_EQ(b.m_centre.y, 2);
    EXPECT_EQ(b.m_sphereRadius, 0);
    EXPECT_EQ(b.m_boxExtent.z, 0);
    // With a count of zero the array is not read and may be null.
    GrBoundFromPointArray(&b, 0, nullptr, 12);
    EXPECT_EQ(b.m_centre.x, 0);
    const Coord3f corners[3] = {{0, 0, 0}, {2, 4, 0}, {2, 0, 0}};
    GrBoundFromPointArray(&b, 3, corners, sizeof(Coord3f));
    EXPECT_EQ(b.m_centre.x, 1);
    EXPECT_EQ(b.m_boxExtent.y, 2);
    EXPECT_FLOAT_EQ(b.m_sphereRadius, std::sqrt(5.0f));
    GrBoundFromBox(&b, {0, 0, 0}, {2, 2, 2});
    EXPECT_FLOAT_EQ(b.m_sphereRadius, std::sqrt(3.0f));
    EXPECT_TRUE(GrBoundOverlapsBox(b, {1.5f, 1.5f, 1.5f}, {5, 5, 5}));
    EXPECT_FALSE(GrBoundOverlapsBox(b, {2, 0, 0}, {5, 5, 5}));  // touching is not overlapping
    // A flat bound overlaps a box it lies inside, and still not one it only touches.
    GrBoundFromBox(&b, {0, 0, 1}, {2, 2, 1});
    EXPECT_TRUE(GrBoundOverlapsBox(b, {-5, -5, -5}, {5, 5, 5}));
    EXPECT_FALSE(GrBoundOverlapsBox(b, {-5, -5, 1}, {5, 5, 5}));
    EXPECT_FALSE(GrBoundOverlapsBox(b, {-5, -5, 2}, {5, 5, 5}));
    GrBoundFromBox(&b, {0, 0, 0}, {2, 2, 2});
    const float plane[4] = {0, 0, 1, -3};
    // The distance is measured from the centre (1, 1, 1): 1 - 3 = -2, with neither the extent nor
    // the radius taken off.
    EXPECT_FLOAT_EQ(GrBoundPlaneDistance(b, plane), -2);
}

TEST(GrBound, RaysAndCones) {
    const float sphere[4] = {0, 0, 10, 2};
    const float inf = std::numeric_limits<float>::infinity();
    // The near side of the sphere is at z = 10 - 2. Infinity stands for a miss in the cases below,
    // so that any real hit compares as nearer.
    EXPECT_FLOAT_EQ(GrSphereRayEntry(sphere, {0, 0, 0}, {0, 0, 1}), 8);
    EXPECT_EQ(GrSphereRayEntry(sphere, {0, 0, 9}, {0, 0, 1}), 0);        // from inside
    EXPECT_EQ(GrSphereRayEntry(sphere, {0, 0, 13}, {0, 0, 1}), inf);     // wholly behind
    EXPECT_EQ(GrSphereRayEntry(sphere, {3, 0, 0}, {0, 0, 1}), inf);      // passes beside
    // The axis passes the centre at distance 3, one unit outside the radius of 2. An opening of
    // 0.1 widens the cone by about 1 over the 10 units to the sphere, just enough to touch it;
    // with 0 the gap remains.
    EXPECT_TRUE(GrSphereTouchesCone(sphere, {3, 0, 0}, {0, 0, 1}, 0.1f));
    EXPECT_FALSE(GrSphereTouchesCone(sphere, {3, 0, 0}, {0, 0, 1}, 0));
    EXPECT_TRUE(GrSphereTouchesCone(sphere, {0, 0, 11}, {0, 0, 1}, 0));   // behind, holding the origin
    EXPECT_FALSE(GrSphereTouchesCone(sphere, {0, 0, 13}, {0, 0, 1}, 5));  // behind, not holding it
}

// A box frustum x, y in -10..10, z in 0..100, far plane at z = 100.
const float FRUSTUM[5][4] = {{-1, 0, 0, -10}, {0, -1, 0, -10}, {1, 0, 0, -10}, {0, 1, 0, -10}, {0, 0, 1, -100}};

// The radius is the length of the extent, so the sphere holds the whole box. GrBoundCull needs
// this relation, as the last check of the next test shows.
GrBound Bound(Coord3f centre, Coord3f extent) {
    GrBound b;
    b.m_centre = centre;
    b.m_boxExtent = extent;
    b.m_sphereRadius = std::sqrt(Dot(extent, extent));
    return b;
}

TEST(GrBound, CullAgainstFrustumAndOccluders) {
    float depth = -1;
    EXPECT_EQ(GrBoundCull(Bound({0, 0, 50}, {1, 1, 1}), FRUSTUM, 100, 0, nullptr, &depth), 1u);
    const float r = std::sqrt(3.0f);
    // The depth is that of the sphere's nearest point, 50 - r or about 48.27, divided by the far
    // distance of 100. It is then squeezed into the range from 1/1024 to 1, giving about 0.483, so
    // a visible bound at the near end stays above the 0 reported for hidden ones.
    EXPECT_FLOAT_EQ(depth, ((100 + (-50) - r) * (1023.0f / 1024)) / 100 + 1.0f / 1024);
    EXPECT_EQ(GrBoundCull(Bound({0, 0, 150}, {1, 1, 1}), FRUSTUM, 100, 0, nullptr, &depth), 0u);
    EXPECT_EQ(depth, 0);
    // None of the five planes is a near plane. The bound at z = -5 is hidden because its far-plane
    // distance of -105, plus 100, stays below zero even with the radius added.
    EXPECT_EQ(GrBoundCull(Bound({0, 0, -5}, {1, 1, 1}), FRUSTUM, 100, 0, nullptr, &depth), 0u);
    // A long thin box: its sphere straddles the left plane, the box is wholly outside.
    EXPECT_EQ(GrBoundCull(Bound({-11.5f, 0, 50}, {1, 1, 20}), FRUSTUM, 100, 0, nullptr, &depth), 0u);
    EXPECT_EQ(GrBoundCull(Bound({-10.5f, 0, 50}, {1, 1, 20}), FRUSTUM, 100, 0, nullptr, &depth), 1u);
    // Straddling the left plane, the right one is not looked at even when it would hide the bound.
    float narrow[5][4];
    memcpy(narrow, FRUSTUM, sizeof(narrow));
    narrow[2][3] = 100;  // a right plane everything is beyond
    // The right plane is 90 units behind this bound and would hide it, but the left plane at
    // distance 0 is straddled first. The centred bound in the next check is clear of the left
    // plane, so the right one is tested and hides it.
    EXPECT_EQ(GrBoundCull(Bound({-10, 0, 50}, {1, 1, 1}), narrow, 100, 0, nullptr, &depth), 1u);
    EXPECT_EQ(GrBoundCull(Bound({0, 0, 50}, {1, 1, 1}), narrow, 100, 0, nullptr, &depth), 0u);
    // An occluder whose five planes all have the bound well behind them.
    const float occluder[5][4] = {{0, 0, -1, 20}, {-1, 0, 0, -5}, {1, 0, 0, -5}, {0, -1, 0, -5}, {0, 1, 0, -5}};
    EXPECT_EQ(GrBoundCull(Bound({0, 0, 50}, {1, 1, 1}), FRUSTUM, 100, 5, occluder, &depth), 0u);
    // At x = 4.5 the centre is only 0.5 behind the occluder's side plane, less than the radius of
    // about 1.73, so part of the bound may show and it stays visible.
    EXPECT_EQ(GrBoundCull(Bound({4.5f, 0, 50}, {1, 1, 1}), FRUSTUM, 100, 5, occluder, &depth), 1u);
    GrBound bad = Bound({0, 0, 50}, {1, 1, 1});
    // A radius of 0.5 is smaller than the box's extent of 1, which breaks the rule that the sphere
    // holds the box, and the cull stops the process.
    bad.m_sphereRadius = 0.5f;
    EXPECT_EXIT(GrBoundCull(bad, FRUSTUM, 100, 0, nullptr, &depth), testing::ExitedWithCode(1),
                "minBoxDist <= m_sphereRadius");
}

}  // namespace
