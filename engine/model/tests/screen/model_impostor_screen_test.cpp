// Impostors on the Direct3D 9 device: the generated figure's pictures taken
// from its eight directions into a sheet, each standing where the figure
// would, the cross-fade on the driven model clock, the refresh that keeps
// the most used pictures in a full sheet, and the pictures drawn again after
// a device reset or on a device made again. The sheet, a frame of the
// cross-fade, a world-placed child's picture and the picture on a device made
// again are kept next to this test (impostor-sheet.png, impostor-fade.png,
// impostor-child.png, impostor-again.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlimpostortest.h"
#include "engine/model/tests/mdltest.h"
#include "engine/model/tests/screen/mdlscreen.h"

namespace {

using namespace mdltest;
using namespace mdlscreen;

const float DISTANCE = 400;  // the figure's impostor distance (models.py)
const float CAMERA_HEIGHT = 205.4f, LOOK_HEIGHT = 76;  // where the pictures are taken from and look at

// Where angle k's picture is taken of a model at p.
Coord3f Camera(unsigned k, Coord3f p) {
    return {p.x + DISTANCE * IMPOSTOR_CAMERA_DIRS[k][0], p.y + DISTANCE * IMPOSTOR_CAMERA_DIRS[k][1],
            p.z - CAMERA_HEIGHT};
}

std::vector<bool> Mask(const std::vector<uint32_t>& pixels) {
    std::vector<bool> mask(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        mask[i] = pixels[i] != BACKGROUND;
    return mask;
}

// Pixels covered by both over pixels covered by either.
float Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    unsigned both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? (float)both / (float)either : 0;
}

struct Rgb {
    float r, g, b;
};

Rgb MeanCovered(const std::vector<uint32_t>& pixels) {
    double sum[3] = {};
    unsigned n = 0;
    for (uint32_t p : pixels) {
        if (p == BACKGROUND)
            continue;
        ++n;
        for (unsigned c = 0; c < 3; ++c)
            sum[c] += p >> (16 - 8 * c) & 0xFF;
    }
    EXPECT_GT(n, 500u);
    return n ? Rgb{(float)(sum[0] / n), (float)(sum[1] / n), (float)(sum[2] / n)} : Rgb{};
}

class ImpostorScreen : public testing::Test {
protected:
    static void SetUpTestSuite() { s_dev = CreateDevice(); }
    static void TearDownTestSuite() {
        if (s_dev)
            GrDeviceClose(s_dev);
        s_dev = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(Models().ok);
        ASSERT_TRUE(s_dev);
        GrTransformTestReset();
        ASSERT_NE(GrDeviceGetMetric(s_dev, GR_METRIC_CAPS) & 0x100000, 0) << "the device has no render targets";
    }
    void TearDown() override {
        for (HModel m : m_models)
            HandleClose(HandleToRec(m));
        ImpostorsShutdown();
        if (m_sun)
            GrLightClose(m_sun);
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
    }

    HModel Figure(Coord3f at, Coord3f forward = {0, 1, 0}, uint32_t flags = MODEL_CREATE_NO_AMBIENT_SOUNDS) {
        m_models.push_back(ModelCreate(Models().Path("impostor-figure.mdl").c_str(), at, flags, nullptr));
        ModelSetPosition(m_models.back(), at, forward, {0, 0, -1});
        return m_models.back();
    }
    static unsigned Id(HModel model) { return ModelFromHandle(model)->m_impostor; }
    // The view from the eye to a point 76 above p, as the pictures are taken.
    void Look(Coord3f eye, Coord3f p) {
        if (m_sun)
            GrLightClose(m_sun);
        const Coord3f target = {p.x, p.y, p.z - LOOK_HEIGHT};
        const Coord3f d = {target.x - eye.x, target.y - eye.y, 0};
        m_sun = LookFrom(eye, target, d, {0.3f, 0.8f, 0.5f});
    }
    // What the models give the render list, drawn.
    std::vector<uint32_t> Draw(std::initializer_list<HModel> models, TArray<HGrModel>* list = nullptr) {
        TArray<HGrModel> own;
        TArray<HGrModel>& l = list ? *list : own;
        for (HModel m : models)
            ModelAnimate(m, 0, &l, 0);
        TArray<HGrModel> copy;
        copy.Append(l.Ptr(), l.Count());
        return DrawList(s_dev, &copy);
    }
    // The whole sheet of a picture, on the left of the frame (texel rows 0 to 239).
    std::vector<uint32_t> DrawSheet(HGrMaterial material) {
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-1, -1, 1, 1}, 1);
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        const float right = -1 + 2.0f * 256 / WIDTH, bottom = (float)HEIGHT / 256;
        const float vertices[4][5] = {
            {-1, 1, 0.5f, 0, 0}, {right, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, bottom}, {right, -1, 0.5f, 1, bottom}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        const HGrGeoset geoset = GrGeosetCreate(4, 0x101, vertices, 6, indices, 0);
        const HGrGeometry geometry = GrGeometry(geoset);
        const uint32_t white = 0xFFFFFFFF;
        HGrModel quad = GrModelCreate(1, &geometry, &material, nullptr, &white);
        GrModelSetWorldTransform(quad, 0);
        GrModelSetCamera(quad);
        Clear(s_dev);
        GrDeviceRender(s_dev, 1, &quad, 0);
        const std::vector<uint32_t> pixels = Capture(s_dev);
        GrModelClose(quad);
        GrGeosetClose(geoset);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        return pixels;
    }
    // Each angle's picture, taken when the figure is first seen from its camera.
    void TakeEveryAngle(HModel figure) {
        for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
            Look(Camera(k, {0, 0, 0}), {0, 0, 0});
            Draw({figure});
            ASSERT_TRUE(ImpostorGetTarget(Id(figure), k).rendered) << k;
        }
    }

    // The device closed and made again in its place, at reset count 0.
    static void MakeDeviceAgain() {
        const int index = GrDeviceGetDefault();
        GrDeviceClose(s_dev);
        s_dev = CreateDevice();
        ASSERT_TRUE(s_dev);
        ASSERT_EQ(GrDeviceGetDefault(), index);
        ASSERT_EQ(GrDeviceGetResetCount(s_dev), 0u);
    }

    // Every angle's picture taken, then lost by what the device does: at the
    // next upkeep each is drawn again in its own rectangle and the sheet is as
    // it was. What the figure shows then from angle 3's camera: its picture.
    std::vector<uint32_t> DrawnAgainAfter(void (*lose)()) {
        const HModel figure = Figure({0, 0, 0});
        TakeEveryAngle(figure);
        if (HasFailure())
            return {};
        ImpostorTargetInfo before[MODEL_IMPOSTOR_ANGLES];
        for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k)
            before[k] = ImpostorGetTarget(Id(figure), k);
        const std::vector<uint32_t> sheet = DrawSheet(before[0].material);
        ModelAdvanceTime(0);  // the frame's upkeep: nothing to draw again
        const unsigned drawn = ImpostorPicturesDrawn();
        lose();
        ModelAdvanceTime(0);
        EXPECT_EQ(ImpostorPicturesDrawn(), drawn + MODEL_IMPOSTOR_ANGLES);
        for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
            const ImpostorTargetInfo after = ImpostorGetTarget(Id(figure), k);
            EXPECT_TRUE(after.rendered);
            for (unsigned i = 0; i < 4; ++i)
                EXPECT_EQ(after.rect[i], before[k].rect[i]) << k;
        }
        EXPECT_EQ(DrawSheet(ImpostorGetTarget(Id(figure), 0).material), sheet);
        // The quad shows the new picture, where the figure itself would be.
        Look(Camera(3, {0, 0, 0}), {0, 0, 0});
        TArray<HGrModel> list;
        const std::vector<uint32_t> picture = Draw({figure}, &list);
        EXPECT_EQ(list.Count(), 1u);
        if (list.Count() != 1)
            return picture;
        EXPECT_EQ(IGrModelFromHandle(list[0])->m_submodel[0].material,
                  IGrMaterialFromHandle(ImpostorGetTarget(Id(figure), 3).material));
        const HModel full = Figure({0, 0, 0}, {0, 1, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS | MODEL_CREATE_NO_IMPOSTOR);
        EXPECT_GT(Overlap(Mask(picture), Mask(Draw({full}))), 0.8f);
        return picture;
    }

    static HGrDevice s_dev;
    std::vector<HModel> m_models;
    HGrLight m_sun = nullptr;
};
HGrDevice ImpostorScreen::s_dev;

// From each angle's own camera the picture covers the pixels the figure
// itself covers there, in the figure's colours; the eight pictures share one
// sheet, each in its rectangle and nothing outside them.
TEST_F(ImpostorScreen, EachAngleStandsWhereTheFigureWould) {
    ImpostorsInit();
    const HModel figure = Figure({0, 0, 0});
    const HModel full = Figure({0, 0, 0}, {0, 1, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS | MODEL_CREATE_NO_IMPOSTOR);
    ASSERT_TRUE(ModelIsLoaded(figure));
    ASSERT_NE(Id(figure), 0u);
    const unsigned drawn = ImpostorPicturesDrawn();
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
        Look(Camera(k, {0, 0, 0}), {0, 0, 0});
        TArray<HGrModel> list;
        const std::vector<uint32_t> picture = Draw({figure}, &list);
        // First seen beyond its distance: the picture alone.
        ASSERT_EQ(list.Count(), 1u) << k;
        EXPECT_EQ(list[0], ImpostorGetModel(Id(figure)));
        EXPECT_EQ(ImpostorGetFade(Id(figure)), IMPOSTOR_FADE_FULL);
        const ImpostorTargetInfo info = ImpostorGetTarget(Id(figure), k);
        EXPECT_TRUE(info.rendered) << k;
        EXPECT_EQ(info.width, 64u);
        EXPECT_EQ(info.height, 64u);
        const std::vector<uint32_t> model = Draw({full});
        EXPECT_GT(Overlap(Mask(picture), Mask(model)), 0.8f) << k;
        // In the figure's colours: the mean of the covered pixels is the same,
        // but for the filtered edge, which the background shows through.
        const Rgb ours = MeanCovered(picture), theirs = MeanCovered(model);
        EXPECT_NEAR(ours.r, theirs.r, 24) << k;
        EXPECT_NEAR(ours.g, theirs.g, 24) << k;
        EXPECT_NEAR(ours.b, theirs.b, 24) << k;
    }
    EXPECT_EQ(ImpostorPicturesDrawn(), drawn + MODEL_IMPOSTOR_ANGLES);
    EXPECT_EQ(ImpostorRenderedCount(), MODEL_IMPOSTOR_ANGLES);

    const ImpostorTargetInfo first = ImpostorGetTarget(Id(figure), 0);
    const std::vector<uint32_t> sheet = DrawSheet(first.material);
    SavePng(sheet, "impostor-sheet.png");
    std::vector<bool> inside(sheet.size());
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
        const ImpostorTargetInfo info = ImpostorGetTarget(Id(figure), k);
        const unsigned x0 = (unsigned)(info.rect[0] * 256), y0 = (unsigned)(info.rect[1] * 256);
        const unsigned x1 = (unsigned)(info.rect[2] * 256), y1 = (unsigned)(info.rect[3] * 256);
        ASSERT_LE(y1, HEIGHT) << "the picture lies below the frame";
        unsigned covered = 0;
        for (unsigned y = y0; y < y1; ++y) {
            for (unsigned x = x0; x < x1; ++x) {
                inside[y * WIDTH + x] = true;
                covered += sheet[y * WIDTH + x] != BACKGROUND;
            }
        }
        EXPECT_GT(covered, 400u) << k;
    }
    for (size_t i = 0; i < sheet.size(); ++i)
        ASSERT_TRUE(inside[i] || sheet[i] == BACKGROUND) << i % WIDTH << "," << i / WIDTH;
}

// A child placed in the world takes its picture along: linked at a point of
// a parent elsewhere, its picture stands where the figure itself would there.
TEST_F(ImpostorScreen, AChildPlacedInTheWorldTakesItsPictureAlong) {
    ImpostorsInit();
    const Coord3f there = {500, 300, 0};
    const HModel figure = Figure({0, 0, 0});
    const HModel full = Figure(there, {0, 1, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS | MODEL_CREATE_NO_IMPOSTOR);
    m_models.push_back(ModelCreate(Models().Path("rich.mdl").c_str(), there, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr));
    const HModel parent = m_models.back();
    const uint32_t HAND_KEY = 0x2002;  // models.py: on no bone, at the model itself
    ModelLink(parent, HAND_KEY, figure, MODEL_LINK_WORLD_SPACE | MODEL_LINK_OWN_SEQUENCES);
    TArray<HGrModel> scratch;
    ModelAnimate(parent, 0, &scratch, 0);
    ASSERT_EQ(ModelFromHandle(figure)->m_position.x, there.x);
    Look(Camera(2, there), there);
    TArray<HGrModel> list;
    const std::vector<uint32_t> picture = Draw({figure}, &list);
    ASSERT_EQ(list.Count(), 1u);
    ASSERT_EQ(list[0], ImpostorGetModel(Id(figure)));
    SavePng(picture, "impostor-child.png");
    EXPECT_GT(Overlap(Mask(picture), Mask(Draw({full}))), 0.8f);
    ModelUnlink(parent, HAND_KEY, figure);
}

// Crossing the distance fades the figure into its picture over 150000 ticks
// (1.5 s) of the model clock and back: the picture's alpha is the fade's
// share of full opacity (truncated), the figure's opacity the rest.
TEST_F(ImpostorScreen, CrossFadeOverOneAndAHalfSeconds) {
    ImpostorsInit();
    const HModel figure = Figure({0, 0, 0});
    const unsigned id = Id(figure);
    const Coord3f close = {DISTANCE * 0.5f, 0, -CAMERA_HEIGHT}, away = Camera(7, {0, 0, 0});
    Look(close, {0, 0, 0});
    TArray<HGrModel> list;
    Draw({figure}, &list);
    EXPECT_EQ(ImpostorGetFade(id), 0);  // first seen near: the figure alone
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_NE(list[0], ImpostorGetModel(id));
    Look(away, {0, 0, 0});
    struct Step {
        bool beyond;
        int32_t fade;
        unsigned listed;  // models in the render list
    };
    const Step steps[] = {
        {true, 25000, 2},  {true, 50000, 2},  {true, 75000, 2}, {true, 100000, 2}, {true, 125000, 2},
        {true, 150000, 1}, {true, 150000, 1}, {false, 125000, 2}, {false, 50000, 2}, {false, 0, 1},
    };
    const float frames[] = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.75f, 0.5f};
    static_assert(sizeof(frames) / sizeof(frames[0]) == sizeof(steps) / sizeof(steps[0]));
    for (unsigned i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const Step& s = steps[i];
        ModelAdvanceTime(frames[i]);
        Look(s.beyond ? away : close, {0, 0, 0});
        list.Clear();
        const std::vector<uint32_t> pixels = Draw({figure}, &list);
        EXPECT_EQ(ImpostorGetFade(id), s.fade) << i;
        EXPECT_EQ(list.Count(), s.listed) << i;
        const uint8_t alpha = (uint8_t)(255.0f * (float)s.fade / IMPOSTOR_FADE_FULL);
        if (s.fade) {
            EXPECT_EQ(IGrModelFromHandle(ImpostorGetModel(id))->m_submodel[0].colour >> 24, alpha) << i;
        }
        if (s.listed == 2) {
            EXPECT_EQ(ModelFromHandle(figure)->m_appliedOpacity, 255 - alpha) << i;
        }
        if (i == 2)
            SavePng(pixels, "impostor-fade.png");
    }
}

// One sheet of sixteen 64 x 64 pictures, filled by two target sets of eight
// angles. At the next refresh a picture unused in its frame gives way to
// the one two instances asked for; and when every picture was used, the one
// wanted by the most takes the place of the last of the others.
TEST_F(ImpostorScreen, AFullSheetKeepsTheMostUsedPictures) {
    ImpostorInitSheets(1, 256, 256);
    const Coord3f eye = {0, 0, -CAMERA_HEIGHT};
    // An instance whose direction from the eye is served by angle k, r away.
    auto at = [](unsigned k, float r) {
        return Coord3f{-IMPOSTOR_CAMERA_DIRS[k][0] * r, -IMPOSTOR_CAMERA_DIRS[k][1] * r, 0};
    };
    std::vector<HModel> a, b;
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
        a.push_back(Figure(at(k, 1000), {0, 1, 0}));
        b.push_back(Figure(at(k, 1500), {1, 0, 0}));
    }
    const HModel c1 = Figure(at(0, 2000), {0, -1, 0}), c2 = Figure(at(0, 2100), {0, -1, 0});
    const HModel c3 = Figure(at(1, 2000), {0, -1, 0}), c4 = Figure(at(1, 2100), {0, -1, 0});
    Look(eye, {0, 100, 0});
    auto frame = [](std::vector<HModel> models) {
        TArray<HGrModel> list;
        for (HModel m : models)
            ModelAnimate(m, 0, &list, 0);
    };
    auto rendered = [](HModel m, unsigned k) { return ImpostorGetTarget(Id(m), k).rendered; };
    // Refreshes run at most every 50000 ticks and only after a picture got a
    // rectangle: the two after this one see the fill and the frames after it.
    ModelAdvanceTime(0.6f);
    ModelAdvanceTime(0.1f);
    std::vector<HModel> all = a;
    all.insert(all.end(), b.begin(), b.end());
    frame(all);
    ASSERT_EQ(ImpostorRenderedCount(), 16u);
    ModelAdvanceTime(0.5f);  // within 50000 ticks of the last refresh: none
    std::vector<HModel> most(all.begin(), all.end() - 1);  // b's angle 7 unused
    most.insert(most.end(), {c1, c2});
    frame(most);
    EXPECT_FALSE(rendered(c1, 0));  // no room yet: the figure is drawn in full
    ModelAdvanceTime(0.1f);  // the refresh
    EXPECT_FALSE(rendered(b[7], 7));
    EXPECT_EQ(ImpostorRenderedCount(), 15u);
    frame({c1, c2});
    EXPECT_TRUE(rendered(c1, 0));
    ModelAdvanceTime(0.5f);  // no refresh
    // Every picture used once, c's angle 1 twice but without room.
    std::vector<HModel> used(all.begin(), all.end() - 1);
    used.insert(used.end(), {c1, c3, c4});
    frame(used);
    EXPECT_FALSE(rendered(c3, 1));
    // Among pictures used alike the sort keeps target-set order: the last of them gives way.
    struct Picture {
        HModel model;
        unsigned angle;
    };
    std::vector<Picture> once;
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
        once.push_back({a[k], k});
        if (k < 7)
            once.push_back({b[k], k});
    }
    once.push_back({c1, 0});
    const Picture last = *std::max_element(once.begin(), once.end(), [](const Picture& x, const Picture& y) {
        const unsigned xs = ImpostorGetTarget(Id(x.model), x.angle).targetId;
        const unsigned ys = ImpostorGetTarget(Id(y.model), y.angle).targetId;
        return xs != ys ? xs < ys : x.angle < y.angle;
    });
    const unsigned drawn = ImpostorPicturesDrawn();
    ModelAdvanceTime(0.1f);  // the refresh draws it at once, in the place of that last one
    EXPECT_TRUE(rendered(c3, 1));
    EXPECT_EQ(ImpostorPicturesDrawn(), drawn + 1);
    EXPECT_EQ(ImpostorRenderedCount(), 16u);
    for (const Picture& p : once)
        EXPECT_EQ(rendered(p.model, p.angle), p.model != last.model || p.angle != last.angle) << p.angle;
}

// A reset of the device draws every picture again in its own rectangle.
TEST_F(ImpostorScreen, DeviceResetDrawsEveryPictureAgain) {
    ImpostorsInit();
    DrawnAgainAfter([] { ASSERT_EQ(GrDeviceReset(s_dev), 0); });
}

// A device made again in the old one's place holds none of the pictures,
// though its reset count is the old one's: they are drawn again on it too.
TEST_F(ImpostorScreen, ADeviceMadeAgainDrawsEveryPictureAgain) {
    MakeDeviceAgain();  // at reset count 0 whatever ran before
    ImpostorsInit();
    SavePng(DrawnAgainAfter(MakeDeviceAgain), "impostor-again.png");
}

}  // namespace
