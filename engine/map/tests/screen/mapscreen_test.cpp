// The generated map loaded into the map slot and driven as the game view
// does each frame (MapUpdate, then MapRender into the model list), drawn by
// the Direct3D 9 back-end under Wine and read back, textured by the terrain
// (its tile texture file is absent: white) and lit by the map's environment, whose
// sky (its texture files are absent too: black) closes the view, with overlays
// laid on the ground; the pictures are kept beside this test as PNGs (by
// ImageMagick, when it is here).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/rtl/prop.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapint.h"
#include "engine/map/mapoverlay.h"
#include "engine/map/tests/maptest.h"
#include "engine/map/tests/screen/mapscreen.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"
#include "engine/map/terrain/trnupdate.h"
#include "engine/gr/grxformtest.h"

namespace {

using mapscreen::HEIGHT;
using mapscreen::Screenshot;
using mapscreen::WIDTH;
const uint32_t CLEAR = 0xFFFF00FF;
const unsigned SKY_PASS = 4, WATER_PASS = 7;
const float ABOVE_EYE[3] = {0, 0, -3000}, ABOVE_TARGET[3] = {0, 0.001f, 0};

class MapScreen : public mapscreen::CScreenTest {
protected:
    void SetUp() override {
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
        GrDeviceSetDefault(s_dev);
        savedQuality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, 0);
        GrTransformTestReset();
        maptest::LoadGeneratedIntoSlot();  // the client's own bloat of the downloaded map
    }
    void TearDown() override {
        MapDestroy();
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, savedQuality);
    }
    // The game view's camera from the eye to the target.
    static void Perspective(const float eye[3], const float target[3]) {
        GrTransformLookAt(GR_TRANSFORM_VIEW, {eye[0], eye[1], eye[2]}, {target[0], target[1], target[2]}, {0, 0, -1});
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, 100000, (float)WIDTH / HEIGHT, 0);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
    }
    // One frame as the game view runs it: the update, the water's reflection
    // pass, then the render into the model list under the view's
    // transforms, then the device.
    std::vector<uint32_t> Frame(const float eye[3], const float target[3], unsigned* modelCount) {
        const float up[3] = {0, 0, -1};
        float viewDir[3];
        MapUpdate(0.02f, eye, target, up, viewDir);
        MapRenderReflection(0.02f, 0, nullptr);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t clearColor = 0;
        // The map's edge is in view, where the water shows beyond the ground:
        // it asks for a clear.
        EXPECT_TRUE(MapRender(0.02f, &models, nullptr, &clear, &clearColor));
        EXPECT_TRUE(clear);
        // The map's own models; the sky pass's (the sky and the water disc) come on top.
        *modelCount = 0;
        for (HGrModel m : models) {
            const unsigned pass = IGrModelFromHandle(m)->m_renderPass;
            *modelCount += pass != SKY_PASS && pass != WATER_PASS;
        }
        const uint32_t background = CLEAR;
        GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &background);
        GrDeviceRender(s_dev, models.Count(), models.Ptr(), 0);
        return Dx9TestCapture(s_dev, WIDTH, HEIGHT);
    }
    // The camera of the map's update straight above its middle, the terrain
    // settled under it, and the whole map in an orthographic view from the
    // height given (far up, the environment's fog covers the ground).
    void LookFromAbove(float height) {
        maptest::Settle(ABOVE_EYE, ABOVE_TARGET);
        const float aspect = (float)WIDTH / HEIGHT;
        GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, -height}, {0, 0, 0}, {0, 1, 0});
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-3072 * aspect, -3072, 3072 * aspect, 3072}, 200000);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
    }
    unsigned savedQuality = 0;
};

// What the whole map draws: the terrain's four chunks, the deck and each
// stone of the ground cover.
unsigned MapModels() {
    const maptest::PathsExpected paths = maptest::ReadPaths(maptest::Generate().paths);
    return 4 + (unsigned)paths.decks.size() + (unsigned)paths.obstacles.size();
}

// Straight down over the whole map from the eye of the update: its square
// of four chunks fills the picture's height with ground, the water beside
// it (the environment's level lies below all of the ground).
TEST_F(MapScreen, TopView) {
    LookFromAbove(-ABOVE_EYE[2]);
    ASSERT_FALSE(HasFailure());
    unsigned models = 0;
    const std::vector<uint32_t> pixels = Frame(ABOVE_EYE, ABOVE_TARGET, &models);
    Screenshot("mapscreen-top.png", pixels);
    EXPECT_EQ(models, MapModels());
    const uint32_t water = pixels[HEIGHT / 2 * WIDTH + 2];
    EXPECT_NE(water, CLEAR & 0xFFFFFF);
    const unsigned x0 = (WIDTH - HEIGHT) / 2;
    unsigned holes = 0;
    for (unsigned y = 1; y + 1 < HEIGHT; ++y)
        for (unsigned x = x0 + 1; x + 1 < x0 + HEIGHT; ++x)
            holes += pixels[y * WIDTH + x] == (CLEAR & 0xFFFFFF) || pixels[y * WIDTH + x] == water;
    EXPECT_EQ(holes, 0u);
}

// In perspective from the south-west, the round hill in view.
TEST_F(MapScreen, PerspectiveView) {
    const float eye[3] = {-2500, -2500, -2500}, target[3] = {768, 1152, -900};
    maptest::Settle(eye, target);
    ASSERT_FALSE(HasFailure());
    Perspective(eye, target);
    unsigned models = 0;
    const std::vector<uint32_t> pixels = Frame(eye, target, &models);
    Screenshot("mapscreen-perspective.png", pixels);
    EXPECT_GE(models, 4u);
    // The ground, lit by the sun's yellow light, is redder than it is blue,
    // the sky and the water beyond it bluer.
    unsigned ground = 0, clear = 0;
    for (uint32_t p : pixels) {
        ground += (p >> 16 & 0xFF) > (p & 0xFF);
        clear += p == (CLEAR & 0xFFFFFF);
    }
    EXPECT_GT(ground, WIDTH * HEIGHT / 3);
    EXPECT_LT(ground, WIDTH * HEIGHT * 9 / 10);
    EXPECT_EQ(clear, 0u);
}

// The visibility debug display over the perspective view: the boxes of the
// cells near the camera (green where the rays saw them) and the picture of
// the window's ground in the corner, dimmed where nothing is seen.
TEST_F(MapScreen, VisibilityDebugDisplay) {
    const float eye[3] = {-2500, -2500, -2500}, target[3] = {768, 1152, -900};
    maptest::Settle(eye, target);
    ASSERT_FALSE(HasFailure());
    Perspective(eye, target);
    unsigned models = 0;
    const std::vector<uint32_t> plain = Frame(eye, target, &models);
    MapPrefSet(MAP_PREF_VIS_DEBUG, 1);
    const std::vector<uint32_t> pixels = Frame(eye, target, &models);
    MapPrefSet(MAP_PREF_VIS_DEBUG, 0);
    Screenshot("mapscreen-visdebug.png", pixels);
    // The picture lies over the corner's sky: drawn last, it hides what the
    // frame without it shows there.
    unsigned picture = 0;
    for (unsigned y = HEIGHT / 16; y < HEIGHT / 4; ++y)
        for (unsigned x = WIDTH * 3 / 4; x < WIDTH * 15 / 16; ++x)
            picture += pixels[y * WIDTH + x] != plain[y * WIDTH + x];
    EXPECT_GT(picture, 100u);
    MapVisDebugRelease();
}

}  // namespace

namespace {

// The top view's pixel of a world point: 32 units a pixel, y up the picture.
struct Pixel {
    unsigned x, y;
};
Pixel PixelOf(float x, float y) {
    const float unitsPerPixel = 6144.0f / HEIGHT;
    return {(unsigned)(WIDTH / 2 + x / unitsPerPixel), (unsigned)(HEIGHT / 2 - y / unitsPerPixel)};
}

// Within the few steps of the environment's thin fog at this distance.
void ExpectNear(uint32_t got, uint32_t want, const char* what) {
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const int g = (int)(got >> shift & 0xFF), w = (int)(want >> shift & 0xFF);
        EXPECT_LE(std::abs(g - w), 8) << what << std::hex << ": got " << got << ", want " << want;
    }
}

// Overlays on the ground, seen from straight above: a rectangle turned by
// 30 degrees showing a texture of four colours, one quarter each, and a ring
// (a texture opaque only in its band, transparent elsewhere) on a layer that
// takes the overlay's colour, at half alpha.
TEST_F(MapScreen, OverlaysOnTheGround) {
    LookFromAbove(-ABOVE_EYE[2]);
    ASSERT_FALSE(HasFailure());
    unsigned models = 0;
    const std::vector<uint32_t> ground = Frame(ABOVE_EYE, ABOVE_TARGET, &models);

    // Texture rows from the top: red, green over blue, yellow.
    const uint32_t quarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    uint32_t quarterTexels[16];
    for (unsigned i = 0; i < 16; ++i)
        quarterTexels[i] = quarters[(i / 8) * 2 + (i % 4) / 2];
    const void* quarterBits[] = {quarterTexels};
    const HGrTexture quartered = GrTextureCreate(quarterBits, GR_FORMAT_ARGB8888, {4, 4}, 1, 0);
    std::vector<uint32_t> ring(16 * 16);
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            const float dx = (float)x + 0.5f - 8, dy = (float)y + 0.5f - 8, r = std::sqrt(dx * dx + dy * dy);
            ring[y * 16 + x] = r >= 5 && r <= 7.5f ? 0xFFFFFFFF : 0x00FFFFFF;
        }
    }
    const void* ringBits[] = {ring.data()};
    const HGrTexture ringTexture = GrTextureCreate(ringBits, GR_FORMAT_ARGB8888, {16, 16}, 1, 0);
    const float rect[4] = {-768, -384, 768, 384};
    const HMapOverlay box = MapOverlayCreateRect(rect, 1, &quartered, nullptr);
    const uint32_t colored = MAP_OVERLAY_LAYER_COLORED;
    const HMapOverlay circle = MapOverlayCreateRadius(960, 1, &ringTexture, &colored);
    HandleClose(HandleToRec(quartered));
    HandleClose(HandleToRec(ringTexture));
    const float turn = 0.5235988f, rotation[2] = {std::sin(turn), std::cos(turn)}, none[2] = {0, 1};
    MapOverlaySetPlacement(box, {-1280, 1280, 0, nullptr}, rotation);
    MapOverlaySetPlacement(circle, {1280, -1280, 0, nullptr}, none);
    MapOverlaySetColor(circle, 0x80FFFFFF);
    const std::vector<uint32_t> pixels = Frame(ABOVE_EYE, ABOVE_TARGET, &models);
    Screenshot("mapscreen-overlays.png", pixels);
    EXPECT_EQ(models, MapModels() + 2);

    // Each quarter's middle, (+-384, +-192) about the position, turned.
    const float c = std::cos(turn), s = std::sin(turn);
    const struct {
        float px, py;
        uint32_t colour;
    } middles[] = {{-384, 192, quarters[0]}, {384, 192, quarters[1]}, {-384, -192, quarters[2]}, {384, -192, quarters[3]}};
    for (const auto& m : middles) {
        const Pixel p = PixelOf(-1280 + c * m.px - s * m.py, 1280 + s * m.px + c * m.py);
        ExpectNear(pixels[p.y * WIDTH + p.x], m.colour & 0xFFFFFF, "quarter");
    }
    // The ring's band at half alpha over the ground; its middle and the ground outside untouched.
    const Pixel band = PixelOf(1280 + 960 * 6.25f / 8, -1280), middle = PixelOf(1280, -1280), away = PixelOf(0, 0);
    const uint32_t under = ground[band.y * WIDTH + band.x];
    uint32_t half = 0;
    for (unsigned shift = 0; shift < 24; shift += 8)
        half |= (uint32_t)(((under >> shift & 0xFF) + 0xFF + 1) / 2) << shift;
    ExpectNear(pixels[band.y * WIDTH + band.x], half, "ring band");
    EXPECT_EQ(pixels[middle.y * WIDTH + middle.x], ground[middle.y * WIDTH + middle.x]);
    EXPECT_EQ(pixels[away.y * WIDTH + away.x], ground[away.y * WIDTH + away.x]);
    HandleClose(HandleToRec(box));
    HandleClose(HandleToRec(circle));
}

}  // namespace

namespace {

// An orthographic view of the ground from a height at an angle: world points
// to pixels by the view's own axes (its right is up x forward, up pointing to
// smaller z), worked out here rather than read back from the transforms.
struct CTiltedView {
    CTiltedView(Coord3f centre, float azimuth, float elevation, float height) : m_centre(centre), m_height(height) {
        const float c = std::cos(elevation);
        m_forward = {c * std::sin(azimuth), c * std::cos(azimuth), std::sin(elevation)};
        const Coord3f up = {0, 0, -1};
        m_right = Normalised(Cross(up, m_forward));
        m_up = Cross(m_forward, m_right);
    }
    void Apply() const {
        // Near enough that the environment's fog leaves the ground seen.
        const float back = 3000;
        const Coord3f eye = {m_centre.x - back * m_forward.x, m_centre.y - back * m_forward.y,
                             m_centre.z - back * m_forward.z};
        GrTransformLookAt(GR_TRANSFORM_VIEW, eye, m_centre, {0, 0, -1});
        const float aspect = (float)WIDTH / HEIGHT;
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-m_height / 2 * aspect, -m_height / 2, m_height / 2 * aspect,
                                                         m_height / 2},
                         200000);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
    }
    Pixel PixelOf(Coord3f p) const {
        const Coord3f d = {p.x - m_centre.x, p.y - m_centre.y, p.z - m_centre.z};
        const float unitsPerPixel = m_height / HEIGHT;
        return {(unsigned)std::lround(WIDTH / 2.0 + Dot(d, m_right) / unitsPerPixel - 0.5),
                (unsigned)std::lround(HEIGHT / 2.0 - Dot(d, m_up) / unitsPerPixel - 0.5)};
    }
    static float Dot(Coord3f a, Coord3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Coord3f Cross(Coord3f a, Coord3f b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Coord3f Normalised(Coord3f v) {
        const float l = std::sqrt(Dot(v, v));
        return {v.x / l, v.y / l, v.z / l};
    }
    Coord3f m_centre, m_forward, m_right, m_up;
    float m_height;
};

const uint32_t PATH_DEBUG_COLOUR = 0xFFFF0000;

// The path's debug model over the south-east of the map, seen from the
// south-south-west and above: the barriers, the door, the deck's footprint
// and the map's edge as walls rising from the ground, the stones in their
// cylinders, all in the debug colour; the deck and the stones' models drawn
// by the map as well.
TEST_F(MapScreen, PathDebugModel) {
    const maptest::Generated& g = maptest::Generate();
    const maptest::PathsExpected paths = maptest::ReadPaths(g.paths);
    const float eye[3] = {1500, -3600, -2500}, target[3] = {1800, -1900, -600};
    maptest::Settle(eye, target);
    ASSERT_FALSE(HasFailure());
    const CTiltedView view({1950, -2000, maptest::Height(g, 1950, -2000)}, 0.45f, 0.85f, 2100);
    view.Apply();
    unsigned models = 0, withDebug = 0;
    const std::vector<uint32_t> ground = Frame(eye, target, &models);
    MapPathDrawDebug(PATH_DEBUG_COLOUR);
    const std::vector<uint32_t> pixels = Frame(eye, target, &withDebug);
    MapPathDrawDebug(0);
    Screenshot("mapscreen-path.png", pixels);
    EXPECT_EQ(withDebug, models + 1);
    const auto at = [&](const std::vector<uint32_t>& shot, Pixel p) {
        EXPECT_TRUE(p.x < WIDTH && p.y < HEIGHT) << p.x << " " << p.y;
        return p.x < WIDTH && p.y < HEIGHT ? shot[p.y * WIDTH + p.x] : 0;
    };
    // Lit and fogged a little, but red.
    const auto debug = [](uint32_t c) { return (c >> 16 & 0xFF) >= 0x80 && (c >> 8 & 0xFF) < 0x20 && (c & 0xFF) < 0x20; };
    // Half-way along a wall, 50 above the ground.
    const auto wallPoint = [&](const maptest::Segment& s) {
        const float x = (float)(s.a.x + s.b.x) / 2, y = (float)(s.a.y + s.b.y) / 2;
        const float base = (maptest::Height(g, (float)s.a.x, (float)s.a.y) + maptest::Height(g, (float)s.b.x, (float)s.b.y)) / 2;
        return view.PixelOf({x, y, base - 50});
    };
    ASSERT_EQ(paths.decks.size(), 1u);
    const std::vector<maptest::Point>& deck = paths.decks[0].outline;
    double deckX = 0, deckY = 0;
    for (const maptest::Point& p : deck) {
        deckX += p.x / (double)deck.size();
        deckY += p.y / (double)deck.size();
    }
    for (const maptest::Segment& w : paths.walls) {
        const Pixel p = wallPoint(w);
        // A wall of the deck's footprint facing away stands behind the deck.
        const double outX = (w.a.x + w.b.x) / 2 - deckX, outY = (w.a.y + w.b.y) / 2 - deckY;
        const bool onDeck = std::fabs(outX) < 250 && std::fabs(outY) < 250;
        if (onDeck && outX * view.m_forward.x + outY * view.m_forward.y > 0) {
            EXPECT_EQ(at(pixels, p), at(ground, p)) << w.a.x << " " << w.a.y;
            continue;
        }
        EXPECT_TRUE(debug(at(pixels, p))) << std::hex << at(pixels, p) << std::dec << " " << w.a.x << " " << w.a.y;
        EXPECT_FALSE(debug(at(ground, p))) << w.a.x << " " << w.a.y;
    }
    // The door is a portal of the ground: no wall.
    for (const maptest::Door& d : paths.doors)
        EXPECT_EQ(at(pixels, wallPoint(d.s)), at(ground, wallPoint(d.s)));
    // The ground's edge along the map's south side, seen from outside; the
    // generator's heights end a tile short of it, and the slope there falls
    // to the east alone.
    const float edgeBase = maptest::Height(g, 2600, -3072 + 100);
    EXPECT_TRUE(debug(at(pixels, view.PixelOf({2600, -3072, edgeBase - 50}))));
    // Each stone's cylinder, half-way up.
    for (const maptest::Obstacle& o : paths.obstacles) {
        const Pixel p = view.PixelOf({o.x, o.y, maptest::Height(g, o.x, o.y) - 50});
        EXPECT_TRUE(debug(at(pixels, p))) << o.x << " " << o.y;
        EXPECT_FALSE(debug(at(ground, p))) << o.x << " " << o.y;
    }
}

}  // namespace

