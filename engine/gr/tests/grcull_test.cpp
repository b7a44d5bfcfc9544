#include "engine/gr/grcull.h"

#include <gtest/gtest.h>

namespace {

// A camera 100 units up looking ahead and down: the far corners (left-bottom,
// bottom-right, right-top, top-left) lie on the ground and the footprint is
// the eye's foot (0, 0) and the quad (-100, 100) (100, 100) (300, 500)
// (-300, 500). Outward normals worked out by hand from the corners.
struct TiltedCamera {
    float planes[GR_CULL_FRUSTUM_PLANES][4] = {
        {-2, -1, 1, 0},  // left
        {0, -1, -1, 0},  // bottom
        {2, -1, 1, 0},   // right
        {0, 1, 5, 0},    // top
        {0, 0, -1, 0},   // far
    };
    Coord3f points[GR_CULL_FRUSTUM_POINTS] = {
        {0, 0, 100}, {-100, 100, 0}, {100, 100, 0}, {300, 500, 0}, {-300, 500, 0},
    };
};

void ExpectBounds(const GrCullBounds& bounds, GrCullBounds expected) {
    EXPECT_EQ(bounds.x0, expected.x0);
    EXPECT_EQ(bounds.y0, expected.y0);
    EXPECT_EQ(bounds.x1, expected.x1);
    EXPECT_EQ(bounds.y1, expected.y1);
}

TEST(GrCull, TiltedCameraRows) {
    const TiltedCamera camera;
    // Rows -2 and -1 and rows 8 and 9 lie outside the overall bounds.
    const GrCullRow expected[] = {
        {0, 0}, {0, 0}, {-1, 1}, {-2, 2}, {-3, 3}, {-3, 3}, {-4, 4}, {-4, 4}, {-5, 5}, {-5, 5}, {0, 0}, {0, 0},
    };
    GrCullRow rows[12];
    GrCullBounds bounds;
    GrCullComputeFootprintFrom(camera.planes, camera.points, {64, 64}, {-2, 10}, rows, &bounds);
    for (unsigned i = 0; i < 12; ++i) {
        EXPECT_EQ(rows[i].first, expected[i].first) << "row " << (int)i - 2;
        EXPECT_EQ(rows[i].end, expected[i].end) << "row " << (int)i - 2;
    }
    ExpectBounds(bounds, {-5, 0, 5, 8});
}

TEST(GrCull, TiltedCameraLines) {
    const TiltedCamera camera;
    GrCullLine lines[MAX_LINE_COUNT];
    unsigned count = 0;
    for (unsigned edge = 0; edge < GR_CULL_EDGES; ++edge)
        GrCullAddEdgeLine(&count, lines, camera.planes, camera.points, edge);
    // The two edges from the eye and the two slanted far edges; the far
    // edges along x and the edges between two upward planes add none.
    ASSERT_EQ(count, 4u);
    for (unsigned i = 0; i < count; ++i) {
        const GrCullLine& line = lines[i];
        EXPECT_NEAR(line.a * line.a + line.b * line.b, 1, 0.01f);
        // A point inside the footprint is inside every line.
        EXPECT_LE(line.a * 0 + line.b * 300 + line.c, 0) << "line " << i;
    }
    // An edge added again is one line.
    GrCullAddEdgeLine(&count, lines, camera.planes, camera.points, 4);
    EXPECT_EQ(count, 4u);
}

TEST(GrCull, EdgesBetweenPlanesFacingOneWayAddNoLine) {
    TiltedCamera camera;
    for (auto& plane : camera.planes)
        plane[2] = 1;  // all upward
    GrCullLine lines[MAX_LINE_COUNT];
    unsigned count = 0;
    for (unsigned edge = 0; edge < GR_CULL_EDGES; ++edge)
        GrCullAddEdgeLine(&count, lines, camera.planes, camera.points, edge);
    EXPECT_EQ(count, 0u);

    // Without lines every row inside the bounds gets the full column range.
    GrCullRow rows[8];
    GrCullComputeFootprintFrom(camera.planes, camera.points, {64, 64}, {0, 8}, rows, nullptr);
    for (const GrCullRow& row : rows) {
        EXPECT_EQ(row.first, -5);
        EXPECT_EQ(row.end, 5);
    }
}

TEST(GrCull, BoundsAlone) {
    const TiltedCamera camera;
    GrCullBounds bounds;
    GrCullComputeFootprintFrom(camera.planes, camera.points, {192, 192}, {0, 0}, nullptr, &bounds);
    ExpectBounds(bounds, {-2, 0, 2, 3});
}

TEST(GrCullDeath, Misuse) {
    const TiltedCamera camera;
    GrCullRow rows[1];
    GrCullBounds bounds;
    EXPECT_EXIT(GrCullComputeFootprintFrom(camera.planes, camera.points, {0, 64}, {0, 1}, rows, &bounds),
                testing::ExitedWithCode(1), "gridStep.x > 0");
    EXPECT_EXIT(GrCullComputeFootprintFrom(camera.planes, camera.points, {64, 64}, {0, 1}, nullptr, &bounds),
                testing::ExitedWithCode(1), "horzLineData \\|\\| \\(horzLineRange.min == horzLineRange.max\\)");
    EXPECT_EXIT(GrCullComputeFootprintFrom(camera.planes, camera.points, {64, 64}, {0, 0}, nullptr, nullptr),
                testing::ExitedWithCode(1), "horzLineData \\|\\| overallBounds");
}

}  // namespace
