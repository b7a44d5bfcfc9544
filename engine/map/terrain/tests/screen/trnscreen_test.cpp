// A generated terrain drawn by the Direct3D 9 back-end under Wine and read
// back: seen from straight above, every pixel inside the terrain's square is
// ground (a crack between chunks would show the clear colour through); the
// pictures are kept beside this test.
#include "engine/map/terrain/tests/screen/trnscreen.h"

namespace {

using namespace trnscreen;

// Straight down over the steep terrain, its square filling the height of the
// picture: no pixel inside the square shows the clear colour.
TEST_F(TrnScreen, TopViewHasNoCracks) {
    const trntest::Generated& g = trntest::Generate("steep");
    const TrnRect rect = trntest::MapRect(g.dimsX, g.dimsY);
    const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
    // Near a corner, so the chunks take different levels.
    const float camera[3] = {rect.x0 + 200, rect.y1 - 200, -400};
    Load("steep", camera);
    ASSERT_FALSE(HasFailure());
    const float half = (rect.y1 - rect.y0) / 2;
    const float aspect = (float)WIDTH / HEIGHT;
    GrTransformLookAt(GR_TRANSFORM_VIEW, {cx, cy, -100000}, {cx, cy, 0}, {0, 1, 0});
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-half * aspect, -half, half * aspect, half}, 200000);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const std::vector<uint32_t> pixels = Frame();
    Screenshot("trnscreen-top.png", pixels);
    // The square covers the middle HEIGHT columns; a pixel of margin for rounding.
    const unsigned x0 = (WIDTH - HEIGHT) / 2;
    std::string where;
    unsigned holes = 0;
    for (unsigned y = 1; y + 1 < HEIGHT; ++y) {
        for (unsigned x = x0 + 1; x + 1 < x0 + HEIGHT; ++x) {
            if (pixels[y * WIDTH + x] == (CLEAR & 0xFFFFFF) && ++holes <= 4)
                where += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
        }
    }
    EXPECT_EQ(holes, 0u) << where;
    EXPECT_EQ(pixels[HEIGHT / 2 * WIDTH + 2], CLEAR & 0xFFFFFF);  // beside the square
}

// The smooth terrain in perspective, from above its south-west corner.
TEST_F(TrnScreen, PerspectiveView) {
    const trntest::Generated& g = trntest::Generate("smooth");
    const TrnRect rect = trntest::MapRect(g.dimsX, g.dimsY);
    const float camera[3] = {rect.x0 + 300, rect.y0 + 300, -500};
    Load("smooth", camera);
    ASSERT_FALSE(HasFailure());
    GrTransformLookAt(GR_TRANSFORM_VIEW, {rect.x0 - 2500, rect.y0 - 2500, -4500},
                      {(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2, 0}, {0, 0, -1});
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, 100000, (float)WIDTH / HEIGHT, 0);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const std::vector<uint32_t> pixels = Frame();
    Screenshot("trnscreen-perspective.png", pixels);
    unsigned ground = 0;
    for (uint32_t p : pixels)
        ground += p != (CLEAR & 0xFFFFFF);
    EXPECT_GT(ground, WIDTH * HEIGHT / 4);
}

}  // namespace
