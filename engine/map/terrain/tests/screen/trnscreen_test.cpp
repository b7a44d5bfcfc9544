// A generated terrain drawn by the Direct3D 9 back-end under Wine and read
// back: seen from straight above, every pixel inside the terrain's square is
// ground (a crack between chunks would show the clear colour through); the
// pictures are kept beside this test.
#include <cstdlib>

#include "engine/map/terrain/tests/screen/trnscreen.h"
#include "testpaths.h"

namespace {

using namespace trnscreen;

// No pixel of the rectangle (a pixel of margin kept for rounding) shows the
// clear colour.
void ExpectNoHoles(const std::vector<uint32_t>& pixels, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    std::string where;
    unsigned holes = 0;
    for (unsigned y = y0 + 1; y + 1 < y1; ++y) {
        for (unsigned x = x0 + 1; x + 1 < x1; ++x) {
            if (pixels[y * WIDTH + x] == (CLEAR & 0xFFFFFF) && ++holes <= 4)
                where += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
        }
    }
    EXPECT_EQ(holes, 0u) << where;
}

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
    // The square covers the middle HEIGHT columns.
    const unsigned x0 = (WIDTH - HEIGHT) / 2;
    ExpectNoHoles(pixels, x0, 0, x0 + HEIGHT, HEIGHT);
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

// A generated map's terrain, its chunks built for a camera over one corner so
// that their levels differ, seen from three cameras; each picture is judged
// against the reference kept beside this test by ImageMagick: the perceptual
// hashes within 1 of each other and at most 1% of the pixels further apart
// than 10% (a 40 x 40 patch of another colour fails both). The view from
// above must show ground at every pixel of the terrain's rectangle.
TEST_F(TrnScreen, ThreeCamerasMatchTheirReferences) {
    if (!HostFolder::HaveTool("/usr/bin/compare") || !HostFolder::HaveTool("/usr/bin/convert"))
        GTEST_SKIP() << "ImageMagick is not here";
    const trntest::Generated& g = trntest::Generate("smooth");
    const TrnRect rect = trntest::MapRect(g.dimsX, g.dimsY);
    const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
    const float camera[3] = {rect.x1 - 300, rect.y1 - 300, -600};
    Load("smooth", camera);
    ASSERT_FALSE(HasFailure());
    const float aspect = (float)WIDTH / HEIGHT;
    const float halfWidth = (rect.x1 - rect.x0) / 2, halfHeight = halfWidth / aspect;
    struct View {
        const char* name;
        Coord3f eye, target, up;
        bool above;
    } views[] = {
        {"trnaccept-above.png", {cx, cy, -100000}, {cx, cy, 0}, {0, 1, 0}, true},
        {"trnaccept-southwest.png", {rect.x0 - 2000, rect.y0 - 1500, -3500}, {cx, cy, 0}, {0, 0, -1}, false},
        {"trnaccept-east-low.png", {rect.x1 + 1500, cy + 300, -1200}, {cx - 1000, cy, 0}, {0, 0, -1}, false},
    };
    HostFolder dir("trnaccept");
    std::vector<std::string> written;
    for (const View& view : views) {
        // The transforms multiply what is there.
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLookAt(GR_TRANSFORM_VIEW, view.eye, view.target, view.up);
        if (view.above)
            GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-halfWidth, -halfHeight, halfWidth, halfHeight}, 200000);
        else
            GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, 100000, aspect, 0);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        const std::vector<uint32_t> pixels = Frame();
        if (view.above) {
            // The terrain spans the width; its height is half of it.
            const unsigned rows = (unsigned)((float)WIDTH * (rect.y1 - rect.y0) / (rect.x1 - rect.x0));
            ExpectNoHoles(pixels, 0, (HEIGHT - rows) / 2, WIDTH, (HEIGHT + rows) / 2);
        }
        const std::string reference = std::string(TRN_SCREEN_DIR) + "/" + view.name;
        if (GetFileAttributesA(("Z:" + reference).c_str()) == INVALID_FILE_ATTRIBUTES) {
            WritePng(dir, reference, pixels);
            written.push_back(view.name);
            continue;
        }
        WritePng(dir, dir.Unix(view.name), pixels);
        // compare prints its measure on its error stream: the perceptual
        // hashes' distance, and the pixels further apart than 10%.
        const std::string pair = "'" + reference + "' '" + dir.Unix(view.name) + "' null: 2>'";
        ASSERT_TRUE(dir.Run("/usr/bin/compare -metric PHASH " + pair + dir.Unix("phash.txt") + "'\n" +
                            "/usr/bin/compare -metric AE -fuzz 10% " + pair + dir.Unix("ae.txt") + "'"));
        for (const auto& [file, limit] : {std::pair<const char*, double>{"phash.txt", 1.0},
                                          std::pair<const char*, double>{"ae.txt", WIDTH * HEIGHT / 100}}) {
            const std::vector<uint8_t> bytes = dir.Read(file);
            const std::string text(bytes.begin(), bytes.end());
            EXPECT_FALSE(text.empty()) << view.name << " " << file;
            EXPECT_LT(atof(text.c_str()), limit) << view.name << " " << file << ": " << text;
            DeleteFileA(dir.Win(file).c_str());
        }
        DeleteFileA(dir.Win(view.name).c_str());
    }
    DeleteFileA(dir.Win("shot.rgba").c_str());
    DeleteFileA(dir.Win("run.sh").c_str());
    if (!written.empty())
        GTEST_SKIP() << "references written: " << written.size();
}

}  // namespace
