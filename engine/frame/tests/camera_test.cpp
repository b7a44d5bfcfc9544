// The frame and client cameras and the perspective view of a frame.
#include <cmath>

#include "engine/frame/tests/frmtest.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"

namespace {

// The top three rows of a transform. The fourth column is the translation, so a view that brings
// corner 10, 20 to the origin has -10 and -20 there.
struct Rows {
    float m[3][4];
};

// Reads whichever matrix is current for the transform at the time of the call, so it must come
// right after the camera or projection call under test.
void ExpectMatrix(unsigned transform, const Rows& expected) {
    const GrMatrix& m = *GrTransformGetMatrix(transform);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-6f) << "row " << r << " column " << c;
    }
}

// The current transforms outlive a single test, so they are reset on both sides of each one. The
// tests that expect an untouched projection rely on starting from identity.
class FrameCameraTest : public FrameLayoutTest {
protected:
    void SetUp() override {
        FrameLayoutTest::SetUp();
        GrTransformTestReset();
    }
    void TearDown() override {
        GrTransformTestReset();
        FrameLayoutTest::TearDown();
    }
    // The margins are stored before the layout pass because that pass derives the client rectangle
    // from them. On return the frame's rectangles are up to date and can be read directly.
    FrameId Place(FrameVec2 offset, FrameVec2 size, FrameRect margins = {}) {
        FrameId id = Create();
        m_margins[id] = margins;
        FrameSetRect(id, offset, size);
        FrameLayoutPass();
        return id;
    }
};

}  // namespace

TEST_F(FrameCameraTest, CamerasMapTheRectanglesOntoTheUnitSquareFromTheNearestWholePixel) {
    struct Case {
        const char* what;
        unsigned screenWidth, screenHeight;
        FrameVec2 offset, size;
        FrameRect margins;
        unsigned camera;
        Rows view, projection;
    };
    const float px = 1.1111112f;  // a pixel of the 800 x 600 screen
    // Each projection scale is 2 / size, and the -1 puts the corner at the edge: width 100 gives
    // 0.02, height 50 gives 0.04. In the client case the margins leave 90 x 40, hence 0.0222 and
    // 0.05, and the corner 15.4, 24.6 snaps to 15, 25.
    const Case cases[] = {
        {"whole pixels", 1024, 768, {10, 20}, {100, 50}, {}, FRAME_CAMERA_FRAME,
         {{{1, 0, 0, -10}, {0, 1, 0, -20}, {0, 0, 1, 0}}},
         {{{0.02f, 0, 0, -1}, {0, 0.04f, 0, -1}, {0, 0, 1, 0}}}},
        {"corner rounded down and up", 1024, 768, {10.4f, 20.6f}, {100, 50}, {}, FRAME_CAMERA_FRAME,
         {{{1, 0, 0, -10}, {0, 1, 0, -21}, {0, 0, 1, 0}}},
         {{{0.02f, 0, 0, -1}, {0, 0.04f, 0, -1}, {0, 0, 1, 0}}}},
        {"client inside margins", 1024, 768, {10.4f, 20.6f}, {100, 50}, {5, 4, 5, 6}, FRAME_CAMERA_CLIENT,
         {{{1, 0, 0, -15}, {0, 1, 0, -25}, {0, 0, 1, 0}}},
         {{{0.02222222f, 0, 0, -1}, {0, 0.05f, 0, -1}, {0, 0, 1, 0}}}},
        // 10 units are 9.0 pixels, 20.6 units 18.54: the corner goes to 9 and 19 pixels.
        {"pixels of a scaled screen", 800, 600, {10, 20.6f}, {100, 50}, {}, FRAME_CAMERA_FRAME,
         {{{1, 0, 0, -9 * px}, {0, 1, 0, -19 * px}, {0, 0, 1, 0}}},
         {{{0.02f, 0, 0, -1}, {0, 0.04f, 0, -1}, {0, 0, 1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameSetScreenSize(c.screenWidth, c.screenHeight);
        FrameLayoutPass();
        FrameId id = Place(c.offset, c.size, c.margins);
        FrameRectSetCamera(FrameFromId(id), c.camera);
        ExpectMatrix(GR_TRANSFORM_VIEW, c.view);
        ExpectMatrix(GR_TRANSFORM_PROJECTION, c.projection);
        // The snapped corner lands on -1, -1 and the far corner one size further on 1, 1.
        const FrameRect& r = c.camera == FRAME_CAMERA_FRAME ? FrameFromId(id)->m_rect.m_frame
                                                            : FrameFromId(id)->m_rect.m_client;
        // Negating the view's translation gives back the snapped corner. The size added to it is
        // the unsnapped one, so snapping may shift the picture but not scale it. In the first case
        // 110, 70 becomes 100, 50 in view space, then 0.02 * 100 - 1 = 1.
        Coord3f corner = {-c.view.m[0][3], -c.view.m[1][3], 0};
        Coord3f far = {corner.x + r.x1 - r.x0, corner.y + r.y1 - r.y0, 0};
        GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &far);
        GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &far);
        EXPECT_NEAR(far.x, 1, 1e-5f);
        EXPECT_NEAR(far.y, 1, 1e-5f);
        FrameDestroy(id);
    }
}

TEST_F(FrameCameraTest, AnEmptyRectangleGivesAFiniteCamera) {
    FrameId id = Place({10, 20}, {0, 0});
    FrameRectSetCamera(FrameFromId(id), FRAME_CAMERA_CLIENT);
    // A scale of 2 is what an extent of 1 gives, so a zero width or height does not end in a
    // division by zero.
    ExpectMatrix(GR_TRANSFORM_PROJECTION, {{{2, 0, 0, -1}, {0, 2, 0, -1}, {0, 0, 1, 0}}});
}

TEST_F(FrameCameraTest, ProjectionsFollowTheClientShape) {
    struct Case {
        const char* what;
        FrameVec2 client;
        unsigned flags;
        float xScale, yScale;  // 1 / half the extent at the far plane
    };
    // The angle spans the diagonal: at distance 1000 half of it is 1000 * tan 30° = 577.35. A 4:3
    // client takes 0.8 and 0.6 of that, 461.88 and 346.41, whose inverses are the scales. For 800
    // x 300 the half height stays at the 16:9 share, 283.05, or at 346.41 with the flag, and the
    // half width is 8/3 of it.
    const Case cases[] = {
        {"4:3", {400, 300}, 0, 0.00216506351f, 0.00288675135f},
        {"4:3 with the 4:3 angle", {400, 300}, FRAME_PROJECTION_4X3, 0.00216506351f, 0.00288675135f},
        {"tall", {300, 400}, 0, 0.00288675135f, 0.00216506351f},
        // The diagonal angle stops widening the height at 16:9.
        {"wide", {800, 300}, 0, 0.00132484288f, 0.00353291436f},
        // The 4:3 angle keeps the height of a 4:3 screen.
        {"wide with the 4:3 angle", {800, 300}, FRAME_PROJECTION_4X3, 0.00108253175f, 0.00288675135f},
    };
    const float fov = 1.0471976f;  // 60 degrees
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameId id = Place({10, 10}, c.client);
        FrameSetProjection(id, fov, 1000, c.flags);
        const GrMatrix& m = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
        EXPECT_NEAR(m.m[0][0], c.xScale, 1e-8f);
        EXPECT_NEAR(m.m[1][1], c.yScale, 1e-8f);
        // Depth is scaled by 1 / far plane, here 1 / 1000.
        EXPECT_NEAR(m.m[2][2], 0.001f, 1e-9f);
        EXPECT_EQ(m.m[0][2], 0);
        EXPECT_EQ(m.m[1][2], 0);
        FrameDestroy(id);
    }
}

TEST_F(FrameCameraTest, AnEmptyClientRectangleLeavesTheProjectionAlone) {
    // Identity is what the fixture's reset left behind, so finding it afterwards shows that the
    // call wrote nothing.
    const Rows identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    FrameId flat = Place({10, 10}, {100, 0});
    FrameSetProjection(flat, 1, 1000, 0);
    ExpectMatrix(GR_TRANSFORM_PROJECTION, identity);
    // Margins that meet leave no client rectangle either.
    FrameId closed = Place({10, 10}, {100, 50}, {60, 0, 60, 0});
    // The side margins add up to 120 on a width of 100, so the client is empty although the frame
    // itself is not.
    FrameSetProjection(closed, 1, 1000, FRAME_PROJECTION_4X3);
    ExpectMatrix(GR_TRANSFORM_PROJECTION, identity);
}

TEST_F(FrameCameraTest, ProjectionsNeedAnAngleAndAFarPlane) {
    FrameId id = Place({10, 10}, {400, 300});
    // Zero is refused as well as negative values. The expected text is a regular expression, hence
    // the escaped dot.
    EXPECT_DEATH(FrameSetProjection(id, 0, 1000, 0), "fov > 0\\.0f");
    EXPECT_DEATH(FrameSetProjection(id, -1, 1000, 0), "fov > 0\\.0f");
    EXPECT_DEATH(FrameSetProjection(id, 1, 0, 0), "zFar > 0\\.0f");
}

TEST_F(FrameCameraTest, TheLayoutPassSaysWhichCamerasChanged) {
    // Static storage lets the hook's lambda reach the list without a capture.
    static std::vector<std::pair<FrameId, unsigned>> s_changes;
    s_changes.clear();
    // This runs before the hook is installed, so the root's own changes stay out of the list.
    FrameLayoutPass();  // the root's first layout
    FrameHooks hooks = {};
    hooks.camerasChanged = [](Frame* frame, unsigned cameras) { s_changes.push_back({frame->Id(), cameras}); };
    FrameSetHooks(&hooks);
    FrameId id = Place({10, 10}, {100, 50});
    using Changes = std::vector<std::pair<FrameId, unsigned>>;
    // Both cameras arrive as bits of a single call for the new frame.
    EXPECT_EQ(s_changes, (Changes{{id, FRAME_CAMERA_FRAME | FRAME_CAMERA_CLIENT}}));

    // New margins move the client rectangle alone.
    s_changes.clear();
    m_margins[id] = {2, 2, 2, 2};
    FrameInvalidateLayout(id);
    FrameLayoutPass();
    EXPECT_EQ(s_changes, (Changes{{id, FRAME_CAMERA_CLIENT}}));

    // Nothing changed: nothing to say.
    s_changes.clear();
    // The layout is forced to run again with the same margins, so silence here means that results
    // are compared, not that the pass was skipped.
    FrameInvalidateLayout(id);
    FrameLayoutPass();
    EXPECT_TRUE(s_changes.empty());
}
