// The equipment doll drawn by the Direct3D 9 back-end in the game window:
// the doll's own composite dressed slot by slot, then a generated character
// shown from a holder with a sword in hand, drawn by the doll's own camera
// and lights and checked pixel by pixel against a plain draw of the same
// render models from the camera its rules put at the figure, before and
// after a turn by dragging. The pictures are kept next to this test
// (doll-front.png, doll-turned.png).
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

// Before the system's headers, whose drawing function shares a name with the frames' rectangle.
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmdollint.h"

#include "engine/model/tests/mdltest.h"
#include "engine/model/tests/screen/mdlscreen.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/tests/uicharmodeltest.h"

namespace {

using namespace mdlscreen;

const float ASPECT = (float)WIDTH / (float)HEIGHT;

// The plain draw: the doll's render models seen from the eye the rules give
// for the yaw with the whole figure's framing (110 units off, 7 degrees above
// the target 34 units up), with the whole figure's field of view.
std::vector<uint32_t> PlainDraw(HGrDevice dev, GmDoll* doll, float yaw) {
    const Coord3f target = {0, 0, -34};
    const float d = 110 * std::cos(7 * 3.14159265f / 180);
    const Coord3f eye = {d * std::cos(yaw), d * std::sin(yaw), -34 - 110 * std::sin(7 * 3.14159265f / 180)};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, {0, 0, -1});
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 52 * 3.14159265f / 180, 250, ASPECT, GR_PERSPECTIVE_VERTICAL);
    TArray<HGrModel> list;
    for (HGrModel m : GmDollGetRenderList(doll))
        list.Add(m);
    return DrawList(dev, &list);
}

std::vector<uint32_t> DollDraw(HGrDevice dev, GmDoll* doll) {
    Clear(dev);
    GmDollRender(doll, 0, ASPECT);
    return Capture(dev);
}

// The middle column of the covered pixels.
float CoveredMiddle(const std::vector<uint32_t>& pixels) {
    double sum = 0;
    unsigned n = 0;
    for (unsigned y = 0; y < HEIGHT; ++y)
        for (unsigned x = 0; x < WIDTH; ++x)
            if (pixels[y * WIDTH + x] != BACKGROUND) {
                sum += x;
                ++n;
            }
    return n ? (float)(sum / n) : -1;
}

TEST(GmDollScreen, TheDollDrawsTheFigureAsAPlainDrawFromItsCameraDoes) {
    ASSERT_TRUE(mdltest::DefaultArchive());  // the composites' bodies
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);
    GmDoll* doll = GmDollCreate(DOLL_STYLE_SCALED);  // the figure fitted to 72 units
    GmDollMessage(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 2));
    HModel model = GmDollGetModel(doll);
    ASSERT_TRUE(model);
    WaitUntilShown(dev, model);
    ASSERT_TRUE(ModelIsLoaded(model));

    // Dressed: a sword in hand and a helmet, which flag bit 1 takes off and
    // putting it back restores.
    ItemCliData sword = {}, helmet = {};
    sword.type = 1;
    helmet.type = 11;
    ItemCliSetItem(21, sword);
    ItemCliSetItem(22, helmet);
    const uint32_t hand[3] = {21, 0, 5}, head[3] = {22, 4, 6};
    GmDollMessage(doll, DOLL_MSG_SLOT, hand);
    GmDollMessage(doll, DOLL_MSG_SLOT, head);
    HCompositePlayer composite = GmDollGetComposite(doll);
    uint32_t id = 0, color = 0, second = 0;
    EXPECT_TRUE(CompositeGetSlotItem(composite, 0, &id, &color, &second) && id == 21 && color == 5);
    EXPECT_TRUE(CompositeGetSlotItem(composite, 4, &id, &color, &second) && id == 22 && color == 6);
    const uint32_t hide[2] = {DOLL_FLAG_HIDE_SLOT_4, DOLL_FLAG_HIDE_SLOT_4}, show[2] = {DOLL_FLAG_HIDE_SLOT_4, 0};
    GmDollMessage(doll, DOLL_MSG_FLAGS, hide);
    EXPECT_FALSE(CompositeGetSlotItem(composite, 4, &id, &color, &second));
    GmDollMessage(doll, DOLL_MSG_FLAGS, show);
    EXPECT_TRUE(CompositeGetSlotItem(composite, 4, &id, &color, &second) && id == 22);

    // Drawn: a character of lit materials shown from a holder, the sword in
    // its hand (its arm out in the sword's stance); the holder's own armour
    // stays, only the hands are the doll's.
    ASSERT_TRUE(uicharmodeltest::Generated().ok);
    HModel body = nullptr;
    GmDollHolder holder = {CompositeCreatePlayer(3, 0, 0, {0, 0, 0}, &body, nullptr), nullptr};
    HandleClose(HandleToRec(body));
    holder.model = ModelCreate(uicharmodeltest::Generated().Path("stance.mdl").c_str(), {0, 0, 0},
                               MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
    ASSERT_TRUE(ModelIsLoaded(holder.model));
    GmDollMessage(doll, DOLL_MSG_COMPOSITE, &holder);
    EXPECT_EQ(ModelFromHandle(GmDollGetModel(doll)), ModelFromHandle(holder.model));
    EXPECT_TRUE(CompositeGetSlotItem(holder.composite, 0, &id, &color, &second) && id == 21);
    EXPECT_FALSE(CompositeGetSlotItem(holder.composite, 4, &id, &color, &second));
    WaitUntilShown(dev, holder.model);

    const std::vector<uint32_t> front = DollDraw(dev, doll);
    SavePng(front, "doll-front.png");
    const GmDollCamera camera = GmDollGetCamera(doll);
    EXPECT_NEAR(camera.yaw, 1.5707964f, 1e-6f);
    const std::vector<uint32_t> plainFront = PlainDraw(dev, doll, camera.yaw);
    // The figure stands in the middle of the frame, lit, and the plain draw
    // from the rules' camera covers the same pixels in the same colours.
    EXPECT_GT(CoveredCount(front), WIDTH * HEIGHT / 50);
    ExpectCornersClear(front);
    EXPECT_NEAR(CoveredMiddle(front), WIDTH / 2.0f, WIDTH / 20.0f);
    EXPECT_LE(ChangedCount(front, plainFront), WIDTH * HEIGHT / 1000);

    // The doll's lights make the figure: in a zone without lights its middle is darker.
    HGrLightZone dark = GrLightZoneCreate(GR_LIGHTZONE_NO_GLOBAL);
    const TArray<HGrModel>& models = GmDollGetRenderList(doll);
    GrModelSetLightZone(models.Count(), models.Ptr(), dark);
    const std::vector<uint32_t> unlit = PlainDraw(dev, doll, camera.yaw);
    const unsigned middle = HEIGHT / 2 * WIDTH + WIDTH / 2;
    ASSERT_NE(front[middle], BACKGROUND);
    for (unsigned shift : {16u, 8u, 0u})
        EXPECT_GT(front[middle] >> shift & 255, (unlit[middle] >> shift & 255) + 10) << shift;
    GrLightZoneClose(dark);

    // A drag of 500 pixels turns the camera by a radian round the figure.
    GmDollDrag(doll, 500, 0);
    const std::vector<uint32_t> turned = DollDraw(dev, doll);
    SavePng(turned, "doll-turned.png");
    EXPECT_NEAR(GmDollGetCamera(doll).yaw, 1.5707964f - 1, 1e-5f);
    EXPECT_LE(ChangedCount(turned, PlainDraw(dev, doll, 1.5707964f - 1)), WIDTH * HEIGHT / 1000);
    EXPECT_GT(ChangedCount(turned, front), 0u);

    GmDollDestroy(doll);
    HandleClose(HandleToRec(holder.model));
    HandleClose(HandleToRec(holder.composite));
    ItemCliClear();
    GrDeviceClose(dev);
}

// A body without the point a view is framed on (the composites' bodies have
// none) is framed whole: before, the view looked at the point below its
// feet, and the body view showed the legs alone.
TEST(GmDollScreen, AViewOnAPointTheBodyLacksFramesTheWholeFigure) {
    ASSERT_TRUE(mdltest::DefaultArchive());
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);
    GmDoll* doll = GmDollCreate(DOLL_STYLE_SCALED);
    GmDollMessage(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 2));
    HModel model = GmDollGetModel(doll);
    ASSERT_TRUE(model);
    WaitUntilShown(dev, model);
    ASSERT_TRUE(ModelIsLoaded(model));
    for (unsigned preset : {1u, 10u}) {  // the views on its point 0x8ebf that look below the origin
        GmDollFraming framing = {};
        ASSERT_TRUE(GmDollFrameView(doll, preset, &framing));
        EXPECT_NEAR(framing.target.x, 0, 1e-4f) << preset;
        EXPECT_NEAR(framing.target.y, 0, 1e-4f) << preset;
        EXPECT_NEAR(framing.target.z, -34, 1e-4f) << preset;
        EXPECT_EQ(framing.fov, DOLL_FOV_WHOLE) << preset;
        EXPECT_FALSE(framing.face) << preset;
    }
    // The whole figure's view and one at the origin keep their framing.
    for (const auto& [preset, z] : {std::pair{6u, -34.0f}, std::pair{9u, 0.0f}}) {
        GmDollFraming framing = {};
        ASSERT_TRUE(GmDollFrameView(doll, preset, &framing));
        EXPECT_NEAR(framing.target.z, z, 1e-4f) << preset;
    }
    GmDollDestroy(doll);
    GrDeviceClose(dev);
}

}  // namespace
