// Transform stacks: slot and push-level rules, the builders and their
// inverses, and camera snapshots with their frustum, occluders and recycling.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rtl/prop.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

// The reset before each test lets the expectations use absolute slot and level numbers.
// EXPECT_EXIT runs its statement in a child process, so what a death test does to the stacks never
// reaches the lines after it.
class Transform : public testing::Test {
protected:
    void SetUp() override { GrTransformTestReset(); }
};

// The tolerance is absolute and applies per component; callers pass a wider one where coordinates
// reach about 100 and float rounding grows with them.
void ExpectPoint(Coord3f actual, Coord3f expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(Transform, SlotsAreConsumedAndPushedOnesNeverChange) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    EXPECT_EQ(GrTransformTestSlot(GR_TRANSFORM_WORLD), 1u);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {1, 0, 0});  // slot 1 is nobody's: in place
    EXPECT_EQ(GrTransformTestSlot(GR_TRANSFORM_WORLD), 1u);
    // The push saves index 1, so slot 1 may no longer be written. The first translation after it
    // moves to slot 2, which nobody has saved, and the second one edits slot 2 in place.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 2, 0});
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, 3});
    EXPECT_EQ(GrTransformTestSlot(GR_TRANSFORM_WORLD), 2u);  // one new slot for both
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[2][3], 3);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_EQ(GrTransformTestSlot(GR_TRANSFORM_WORLD), 1u);
    // Translations sit in the last column. Slot 1 still holds the x of 1 and no y, so the work
    // done above the push did not leak into it, and translating alone sets no flags.
    const GrMatrix* m = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    EXPECT_EQ(m->m[0][3], 1);
    EXPECT_EQ(m->m[1][3], 0);
    EXPECT_EQ(m->flags, 0u);
}

TEST_F(Transform, PopRestoresTheIndexSavedByTheOldestPoppedPush) {
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2);  // slot 1
    GrTransformPush(GR_TRANSFORM_WORLD);              // saves 1
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2);  // slot 2
    GrTransformPush(GR_TRANSFORM_WORLD);              // saves 2
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2);  // slot 3
    EXPECT_EQ(GrTransformTestLevel(GR_TRANSFORM_WORLD), 2u);
    // Drops the second level and pushes again at once: the slot goes back to the saved 2, and the
    // level count is 2 as before.
    GrTransformPopPush(GR_TRANSFORM_WORLD, 1);
    EXPECT_EQ(GrTransformTestSlot(GR_TRANSFORM_WORLD), 2u);
    EXPECT_EQ(GrTransformTestLevel(GR_TRANSFORM_WORLD), 2u);
    // Popping two levels skips the newer saved index (2) and restores the older one (1). The
    // matrices in slots 1, 2 and 3 scale by 2, 4 and 8, so the 2 read below can only come from
    // slot 1.
    GrTransformPop(GR_TRANSFORM_WORLD, 2);
    EXPECT_EQ(GrTransformTestSlot(GR_TRANSFORM_WORLD), 1u);
    EXPECT_EQ(GrTransformTestLevel(GR_TRANSFORM_WORLD), 0u);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][0], 2);
    EXPECT_EXIT(GrTransformPop(GR_TRANSFORM_WORLD, 0), testing::ExitedWithCode(1), "popCount");
    EXPECT_EXIT(GrTransformPop(GR_TRANSFORM_WORLD, 1), testing::ExitedWithCode(1), "m_pushIndex >= popCount");
}

TEST_F(Transform, Limits) {
    // The marker on stderr proves that the first 29 pushes succeed: the pattern wants the
    // assertion right after it, so a failure in an earlier push would not match.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 29; ++i)
                GrTransformPush(GR_TRANSFORM_TEXTURE);
            fprintf(stderr, "29 pushes\n");
            GrTransformPush(GR_TRANSFORM_TEXTURE);
        },
        testing::ExitedWithCode(1), "29 pushes\\sAssertion failed: m_pushIndex != PUSH_COUNT");
    // Rotations use up a slot each even with no push between them, unlike the translations in the
    // first test, which stay in a slot nobody saved. The 96th finds none left.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 95; ++i)
                GrTransformRotate(GR_TRANSFORM_TEXTURE, 0.1f, {0, 0, 1});
            fprintf(stderr, "95 builders\n");
            GrTransformRotate(GR_TRANSFORM_TEXTURE, 0.1f, {0, 0, 1});
        },
        testing::ExitedWithCode(1), "95 builders\\sAssertion failed: m_matrixIndex != MATRIX_COUNT");
    EXPECT_EXIT(GrTransformIdentity(GR_TRANSFORMS), testing::ExitedWithCode(1), "transform < GR_TRANSFORMS");
    // The axis has a squared length of 1.21, which is 0.21 away from 1 and well past the 0.02
    // allowed; slightly denormalised axes pass.
    EXPECT_EXIT(GrTransformRotate(GR_TRANSFORM_WORLD, 1, {0, 0, 1.1f}), testing::ExitedWithCode(1),
                "fabs\\(magSq - 1.0f\\) < 0.02f");
    EXPECT_EXIT(GrTransformScaleUniform(GR_TRANSFORM_VIEW, 2), testing::ExitedWithCode(1),
                "transform != GR_TRANSFORM_VIEW");
    EXPECT_EXIT(GrTransformScale(GR_TRANSFORM_WORLD, {1, -1, 1}), testing::ExitedWithCode(1), "scale.y > 0");
    // The last argument, 3, matches no perspective type, and the switch treats that as fatal
    // instead of falling back to a default.
    EXPECT_EXIT(GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1, 1, 1, 3), testing::ExitedWithCode(1),
                "No valid case for switch variable 'EGrPerspectiveType'");
}

TEST_F(Transform, ScaleFlagsAndTextureStacksTakeNegativeScales) {
    // Factors that differ by only 0.001 still count as uniform. The later {1, 3, 1} adds the
    // non-uniform flag to the scale flag already there, because flags accumulate over the
    // builders.
    GrTransformScale(GR_TRANSFORM_WORLD, {2, 2.001f, 2});
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags, GR_MATRIX_SCALE);
    GrTransformScale(GR_TRANSFORM_WORLD, {1, 3, 1});
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    // The same negative y that is fatal on the world stack is accepted here and stored as it is.
    GrTransformScale(GR_TRANSFORM_TEXTURE, {1, -1, 1});
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_TEXTURE)->m[1][1], -1);
}

// current x inverse of the projection stack.
void ExpectProjectionInverse() {
    const GrMatrix* p = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    Coord3f points[3] = {{1, 2, 3}, {-4, 0.5f, 7}, {0, 0, 1}};
    for (Coord3f& point : points) {
        // Works on a copy, since GrTransformPoints overwrites its input. The stack's inverse is
        // applied first and the current matrix second, so the original point returns only if the
        // two still belong together.
        Coord3f q = point;
        GrTransformPoints(GR_TRANSFORM_PROJECTION, true, 1, &q);
        ExpectPoint(GrMatrixTransformPoint(*p, q), point, 1e-3f);
    }
}

TEST_F(Transform, TheInverseProjectionFollowsEveryBuilder) {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-2, -1, 4, 3}, 10);
    // 14 is 2 + 4 + 8, and the 22 expected after the ortho builder is 2 + 4 + 16, so the two
    // projections differ in which of the bits 8 and 16 is set.
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags, 14u);
    ExpectProjectionInverse();
    const float offset[2] = {0.25f, 0}, scale[2] = {1, 1};
    GrTransformRemap(GR_TRANSFORM_PROJECTION, GrRect{-1, -1, 1, 1}, GrRect{0, 0, 1, 1}, offset, scale, true);
    ExpectProjectionInverse();
    // Three builders run before one check. The inverse of a product is the product of the inverses
    // in reverse order, so a builder that updated the inverse on the wrong side would show here.
    GrTransformTranslate(GR_TRANSFORM_PROJECTION, {1, 2, 3});
    GrTransformRotate(GR_TRANSFORM_PROJECTION, 0.3f, {0, 1, 0});
    GrTransformScaleTranslate(GR_TRANSFORM_PROJECTION, {2, 3, 4}, {1, 1, 1});
    ExpectProjectionInverse();
    // Starts over, so that the flags and the inverse checked next come from the ortho builder
    // alone.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{0, 0, 640, 480}, 100);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags, 22u);
    ExpectProjectionInverse();
}

TEST_F(Transform, FieldOfView) {
    float scale[2];
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.2f, 1, 1.777778f, GR_PERSPECTIVE_DIAGONAL);
    GrTransformGetProjectionScale(scale);
    const float vertical = scale[1];
    // Builders multiply onto what the stack holds, so without the identity the second projection
    // would be combined with the first.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.2f, 1, 2.0f, GR_PERSPECTIVE_DIAGONAL);
    GrTransformGetProjectionScale(scale);
    // With the diagonal type the vertical scale depends on the angle alone: going from 1.777778 to
    // 2 leaves it unchanged, and the aspect only widens the horizontal one.
    EXPECT_FLOAT_EQ(scale[1], vertical);
    EXPECT_FLOAT_EQ(scale[0], 2 * vertical);
    // Half-angle tangents: the horizontal one is the aspect times the vertical.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    // The distance of 5 does not enter the scales. They are tan(0.5) = 0.546 vertically and 1.5
    // times that, 0.819, horizontally, which makes the converted horizontal angle below about
    // 1.373 radians.
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, 5, 1.5f, GR_PERSPECTIVE_VERTICAL);
    GrTransformGetProjectionScale(scale);
    EXPECT_NEAR(scale[1], tanf(0.5f), 1e-6f);
    EXPECT_NEAR(scale[0], 1.5f * tanf(0.5f), 1e-6f);
    const float horizontal = GrTransformConvertFov(1.0f, 1.5f, GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_HORIZONTAL);
    EXPECT_NEAR(tanf(horizontal / 2), 1.5f * tanf(0.5f), 1e-6f);
    const float back = GrTransformConvertFov(
        GrTransformConvertFov(1.0f, 1.5f, GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_DIAGONAL), 1.5f,
        GR_PERSPECTIVE_DIAGONAL, GR_PERSPECTIVE_VERTICAL);
    EXPECT_NEAR(back, 1.0f, 1e-5f);
    // Converting between equal types returns the angle untouched, which is why the comparison can
    // be exact.
    EXPECT_EQ(GrTransformConvertFov(0.7f, 3, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_HORIZONTAL), 0.7f);
}

TEST_F(Transform, PerspectiveDepthRunsFromANearPlaneAtOneThousandTwentyFourthToTheDistance) {
    const float d = 50;
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, d, 1, GR_PERSPECTIVE_VERTICAL);
    Coord3f at = {0, 0, d};
    GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &at);
    EXPECT_FLOAT_EQ(at.z, 1);  // w' = 1 at distance d
    float m[4][4];
    GrProjectionPerspective4x4(*GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), m);
    // Points are row vectors here, so row 2 carries z and row 3 the constant part. For d = 50 the
    // near plane lies at 50 / 1024 = 0.0488 and maps to depth 0, while 50 maps to 1.
    for (float z : {d / 1024, d}) {
        const float clipZ = z * m[2][2] + m[3][2];
        const float clipW = z * m[2][3] + m[3][3];
        EXPECT_NEAR(clipZ / clipW, z == d ? 1 : 0, 1e-6f) << z;
    }
    // Planes go through the same form: p'[j] = sum of p[i] m[i][j].
    float plane[1][4] = {{0, 0, 1, -d}};
    GrTransformPlanes(1, plane);
    EXPECT_EQ(plane[0][0], 0);
    EXPECT_EQ(plane[0][1], 0);
    EXPECT_FLOAT_EQ(plane[0][2], m[2][2] - d * m[3][2]);
    // By the sum above, this is m[2][3] - 50 * m[3][3].
    EXPECT_FLOAT_EQ(plane[0][3], 1);
    // A matrix that no perspective builder has shaped is stopped by the assertion on m[2][3] and
    // is not converted.
    EXPECT_EXIT(GrProjectionPerspective4x4(GrMatrix{}, m), testing::ExitedWithCode(1), "m\\[2\\]\\[3\\]");
}

TEST_F(Transform, InverseOfWhatWasAppliedSinceThePush) {
    GrTransformTranslate(GR_TRANSFORM_WORLD, {5, 0, 0});
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformRotate(GR_TRANSFORM_WORLD, 0.5f, {0, 0, 1});
    GrTransformTranslate(GR_TRANSFORM_WORLD, {1, 2, 3});
    // Copied by value, because the next call changes what the stack holds.
    const GrMatrix applied = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    // Also ends the level, so the caller must not pop it again; the level count is back at 0.
    GrTransformMultiplyInverse(GR_TRANSFORM_WORLD);
    EXPECT_EQ(GrTransformTestLevel(GR_TRANSFORM_WORLD), 0u);
    // The level held T(5) x M; what is left is M^-1, which undoes M.
    const GrMatrix* inverse = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    GrMatrix m = applied;
    // A translation multiplied on from the left only adds to the last column, so taking 5 off its
    // x leaves exactly the rotation and translation made after the push.
    m.m[0][3] -= 5;
    ExpectPoint(GrMatrixTransformPoint(*inverse, GrMatrixTransformPoint(m, {1, 1, 1})), {1, 1, 1});
}

TEST_F(Transform, UnprojectAndRays) {
    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-2, -1, 2, 1}, 10);
    // The rectangle spans 2 by 1 to each side at distance 10 from an eye at z = -10, so the far
    // corner lies at z = 0. The near corner is the same offset divided by 1024, measured from the
    // eye.
    ExpectPoint(GrTransformUnproject(1, 1, true), {2, 1, 0});
    ExpectPoint(GrTransformUnproject(1, 1, false), {2.0f / 1024, 1.0f / 1024, -10 + 10.0f / 1024});
    const Coord3f ray = GrTransformScreenToRay(0, 0);
    ExpectPoint(ray, {0, 0, 1}, 0.01f);
    Coord3f world = {0, 0, 0};
    // False takes the point from world to view space, where the origin lies 10 ahead of the eye;
    // true takes it back.
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &world);
    ExpectPoint(world, {0, 0, 10});
    GrTransformPoints(GR_TRANSFORM_VIEW, true, 1, &world);
    ExpectPoint(world, {0, 0, 0});
}

// Adds what a camera snapshot needs: an open device, without which GrTransformGetCurrent is fatal,
// and a camera at the origin looking along +z. Its half width is a tenth of the depth, so it sees
// 5 to each side at z = 50.
class Snapshot : public Transform {
protected:
    void SetUp() override {
        Transform::SetUp();
        m_dev = CreateQuietDevice();
        GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-10, -10, 10, 10}, 100);
    }
    void TearDown() override {
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    HGrDevice m_dev = nullptr;
};

TEST_F(Snapshot, FrustumOfAPerspectiveCamera) {
    CGrCameraSnapshot* snap = GrTransformGetCurrent();
    // While the stacks stay unchanged, asking again returns the same cached object.
    EXPECT_EQ(GrTransformGetCurrent(), snap);
    EXPECT_EQ(snap->GetType(), DDI_CAMERA_SNAPSHOT);
    const float (*planes)[4];
    const Coord3f* points;
    GrTransformGetFrustum(snap, &planes, &points);
    // Point 0 is the eye and the others tested are corners of the far rectangle at z = 100.
    ExpectPoint(points[0], {0, 0, 0});
    ExpectPoint(points[1], {-10, -10, 100}, 1e-3f);
    ExpectPoint(points[3], {10, 10, 100}, 1e-3f);
    EXPECT_NEAR(snap->m_depthExtent, 100 - 100.0f / 1024, 1e-3f);
    // Outside is positive; there is no near plane, so a point behind the eye is inside every one but the far.
    const Coord3f inside = {0, 0, 50}, left = {-60, 0, 50}, beyond = {0, 0, 150};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_LT(GrPlaneDistance(planes[i], inside), 0) << i;
    EXPECT_GT(GrPlaneDistance(planes[0], left), 0);
    EXPECT_GT(GrPlaneDistance(planes[4], beyond), 0);
    GrBound bound;
    GrBoundFromBox(&bound, {-1, -1, 49}, {1, 1, 51});
    float depth;
    GrCullInfo info;
    IGrTransformGetCullInfo(snap, &info);
    EXPECT_EQ(GrBoundCull(bound, info.planes, info.depthExtent, 0, nullptr, &depth), 1u);
    // Depth is reported as a fraction of depthExtent: 49 / 99.9 is about 0.49 for this box.
    EXPECT_NEAR(depth, 0.49f, 0.02f);
    float view[4][4], projection[4][4], eye[3];
    DdiCameraGetMatrices(snap->GetId(), view, projection, eye);
    EXPECT_EQ(view[3][3], 1);
    // This element carries view z into w, so dividing by w divides by depth.
    EXPECT_EQ(projection[2][3], 1);
    EXPECT_EQ(eye[2], 0);
}

TEST_F(Snapshot, OccludersHideWhatLiesWhollyBehindThem) {
    // Seen from the eye, the quad's half width of 1 at z = 20 grows to 49 / 20 = 2.45 at z = 49.
    // The first box, 0.5 to each side, fits behind it; the second runs from 2 to 4 and sticks out,
    // while still inside the frustum.
    const Coord3f quad[1][4] = {{{-1, -1, 20}, {1, -1, 20}, {1, 1, 20}, {-1, 1, 20}}};
    GrTransformSetOccluders(1, quad);
    CGrCameraSnapshot* snap = GrTransformGetCurrent();
    GrCullInfo info;
    IGrTransformGetCullInfo(snap, &info);
    ASSERT_EQ(info.occluderPlanes, 5u);
    GrBound hidden, peeking;
    GrBoundFromBox(&hidden, {-0.5f, -0.5f, 49}, {0.5f, 0.5f, 51});
    GrBoundFromBox(&peeking, {2, -0.5f, 49}, {4, 0.5f, 51});
    float depth;
    EXPECT_EQ(GrBoundCull(hidden, info.planes, info.depthExtent, info.occluderPlanes, info.occluders, &depth), 0u);
    EXPECT_EQ(GrBoundCull(peeking, info.planes, info.depthExtent, info.occluderPlanes, info.occluders, &depth), 1u);
    // The quad's winding does not matter: the eye is put on the positive side.
    const Coord3f reversed[1][4] = {{{-1, 1, 20}, {1, 1, 20}, {1, -1, 20}, {-1, -1, 20}}};
    GrTransformSetOccluders(1, reversed);
    // Occluders may change without a new snapshot, but a GrCullInfo filled earlier has to be
    // fetched again to see them.
    IGrTransformGetCullInfo(snap, &info);
    EXPECT_EQ(GrBoundCull(hidden, info.planes, info.depthExtent, info.occluderPlanes, info.occluders, &depth), 0u);
    GrTransformSetOccluders(0, nullptr);
    IGrTransformGetCullInfo(snap, &info);
    EXPECT_EQ(info.occluderPlanes, 0u);
}

TEST_F(Snapshot, ReleasedSnapshotsAreRecycled) {
    CGrCameraSnapshot* first = GrTransformGetCurrent();
    // There are now two references, the cache's and this one. The first rotation gives up the
    // cache's, and the second finds nothing cached and must not release again, or the count of 1
    // below would fail.
    first->AddRef();  // a model keeps it
    const int id = first->GetId();
    GrTransformRotate(GR_TRANSFORM_VIEW, 0.1f, {0, 1, 0});
    GrTransformRotate(GR_TRANSFORM_VIEW, 0.1f, {0, 1, 0});  // no snapshot built in between
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(first->GetId(), id);
    GrTransformRelease(first);  // the last holder: to the spare list
    // The object stays allocated on the spare list, which accounts for the count of 1, but its id
    // and type are already cleared.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(first->GetId(), DDI_INVALID_ID);
    EXPECT_EQ(first->GetType(), DDI_IDS);
    EXPECT_EXIT(DdiCameraGetMatrices(id, nullptr, nullptr, nullptr), testing::ExitedWithCode(1), "");
    CGrCameraSnapshot* second = GrTransformGetCurrent();
    // Both the object and the id value are used again, so an id kept without holding a reference
    // can come to name a later camera.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetId(), id);
}

// Uses no fixture, because Snapshot would open a device and the assertion would not fire.
TEST(SnapshotWithoutDevice, IsFatal) {
    EXPECT_EXIT(GrTransformGetCurrent(), testing::ExitedWithCode(1), "IGrDeviceGetCount\\(\\)");
}

}  // namespace

namespace {

TEST_F(Transform, InverseViewAndStrip) {
    // The inverse view takes view space to world space, so the view origin lands on the eye at {3,
    // 4, 5}.
    GrTransformLookAt(GR_TRANSFORM_VIEW, {3, 4, 5}, {3, 4, 10}, {0, 1, 0});
    GrTransformMultiplyInverseView(GR_TRANSFORM_WORLD);
    Coord3f origin = {0, 0, 0};
    GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &origin);
    ExpectPoint(origin, {3, 4, 5});
    // Strip copies a pushed slot before changing it.
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2);
    GrTransformPush(GR_TRANSFORM_WORLD);
    const unsigned slot = GrTransformTestSlot(GR_TRANSFORM_WORLD);
    GrTransformStrip(GR_TRANSFORM_WORLD, GR_STRIP_TRANSLATION | GR_STRIP_SCALE);
    EXPECT_EQ(GrTransformTestSlot(GR_TRANSFORM_WORLD), slot + 1);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 0);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags & GR_MATRIX_SCALE, 0u);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // The saved slot kept its translation. It is still 3 and not 6, because the scale was
    // multiplied on from the right and leaves the last column alone.
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 3);
}

TEST_F(Snapshot, ScreenAspectComesFromTheDefaultDevice) {
    GrDeviceSetMode(m_dev, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 1600);
    GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 800);
    // SetUp has already put a perspective on this stack, and it would otherwise be multiplied into
    // the new one.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveScreen(GR_TRANSFORM_PROJECTION, 1.0f, 1, GR_PERSPECTIVE_VERTICAL);
    float scale[2];
    GrTransformGetProjectionScale(scale);
    // 1600 by 800 gives an aspect of 2, hence twice the vertical scale.
    EXPECT_NEAR(scale[0], 2 * scale[1], 1e-6f);
    // Building a snapshot changes what the stacks hold for it; changing the view drops it.
    CGrCameraSnapshot* snap = GrTransformGetCurrent();
    GrTransformTranslate(GR_TRANSFORM_VIEW, {0, 0, 1});
    EXPECT_EQ(snap->GetId(), DDI_INVALID_ID);  // the cache held the only reference: recycled
}

TEST(DeviceCreation, BelongsToTheInteractiveContext) {
    EXPECT_EXIT(
        {
            PropContextSet(PropContextCreate(0));
            GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        },
        testing::ExitedWithCode(1), "PropIsInteractive\\(\\)");
}

}  // namespace
