// The render cache: the draw order of the frame tree, the command list byte
// for byte, batches of neighbouring frames, viewports and their messages, and
// what the device receives.
#include <algorithm>

#include "engine/frame/tests/drawtest.h"
#include "engine/gr/grxform.h"

namespace {

std::vector<Frame*> DrawList() {
    unsigned count = 0;
    Frame* const* frames = FrCacheGetFrames(&count);
    return std::vector<Frame*>(frames, frames + count);
}

unsigned Order(FrameId id) {
    return FrCacheGetOrder(FrameFromId(id));
}

bool InDrawList(FrameId id) {
    for (Frame* frame : DrawList()) {
        if (frame->Id() == id)
            return true;
    }
    return false;
}

unsigned CountOf(const std::vector<uint32_t>& types, uint32_t type) {
    return (unsigned)std::count(types.begin(), types.end(), type);
}

std::vector<uint8_t> ViewportRecord(float x0, float y0, float x1, float y1) {
    return Bytes().U32(28).U32(DDI_CMD_SET_VIEWPORT).F32(x0).F32(y0).F32(x1).F32(y1).Get();
}

class Cache : public DrawTest {
protected:
    // An outline in the client layer 4 of a frame.
    static BuildFunc Outline() {
        return [](FrameId id, const FrameMsgBuildContent& msg) {
            if (msg.invalidLayers & 1u << 4)
                FrameAddColorRect(id, msg.client, 0xFFFF0000, 0xFFFFFFFF, 4);
        };
    }
};

// Root (no classes, so no fill), then two siblings that share a draw order
// and a viewport: one batch per layer slot holds both siblings' models.
TEST_F(Cache, SiblingsOfOneDepthLayerShareBatches) {
    const FrameId a = Box({10, 10}, {100, 50}, 0, 0, Outline());
    const FrameId b = Box({200, 10}, {100, 50}, 0, 0, Outline());
    Render();

    const std::vector<Frame*> list = DrawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Id(), m_root);
    const FrameId first = list[1]->Id(), second = list[2]->Id();
    EXPECT_EQ(Order(a), 1u);
    EXPECT_EQ(Order(b), 1u);

    const std::vector<FrameDrawCommand> expected = {
        {FR_CACHE_CMD_FRAME_VIEWPORT, 0, 0},  // the root's: the screen
        {FR_CACHE_CMD_RENDER, 0, 2},          // both fills
        {FR_CACHE_CMD_RENDER, 2, 2},          // both outlines
    };
    EXPECT_EQ(Commands(), expected);
    const std::vector<HGrModel> models = {Layer(first, 0)[0], Layer(second, 0)[0], Layer(first, 4)[0],
                                          Layer(second, 4)[0]};
    EXPECT_EQ(Models(), models);
    for (HGrModel model : models)
        EXPECT_EQ(IGrModelFromHandle(model)->m_cachedCount, 1u);

    // Nothing changed: the next render replays the same list without building.
    Render();
    EXPECT_EQ(m_built[a].size(), 1u);
    EXPECT_EQ(Commands(), expected);
}

TEST_F(Cache, AHigherDepthLayerDrawsAfterBothSubtrees) {
    const FrameId a = Box({10, 10}, {100, 50});
    const FrameId aChild = Box({0, 0}, {10, 10}, a);
    const FrameId b = Box({200, 10}, {100, 50});
    const FrameId top = Box({400, 10}, {100, 50});
    FrameSetDepthLayer(top, 1);
    Render();
    EXPECT_EQ(Order(a), 1u);
    EXPECT_EQ(Order(b), 1u);
    EXPECT_EQ(Order(aChild), 2u);
    EXPECT_EQ(Order(top), 3u);
}

TEST_F(Cache, PopupsAndOverlaysComeAfterEverythingBefore) {
    const FrameId a = Box({10, 10}, {100, 50});
    const FrameId child = Box({0, 0}, {10, 10}, a);
    const FrameId popup = Box({10, 10}, {100, 50}, 0, FRAME_STYLE_POPUP);
    const FrameId overlay = Box({10, 10}, {100, 50}, 0, FRAME_STYLE_OVERLAY);
    Render();
    EXPECT_EQ(Order(child), 2u);
    EXPECT_EQ(Order(popup), 3u);
    EXPECT_EQ(Order(overlay), 4u);
}

// Style 0x40 frames get one viewport message per render, after their client
// viewport command and before their client layers' models.
TEST_F(Cache, ViewportMessageFollowsTheClientViewport) {
    const FrameId parent = Box({100, 100}, {400, 300});
    const FrameId view = Box({10, 10}, {100, 50}, parent, FRAME_STYLE_NORMALISED, Outline());
    Render();
    const std::vector<FrameDrawCommand> commands = Commands();
    unsigned client = 0, msg = 0, outline = 0;
    for (unsigned i = 0; i < commands.size(); ++i) {
        if (commands[i].type == FR_CACHE_CMD_CLIENT_VIEWPORT)
            client = i;
        if (commands[i].type == FR_CACHE_CMD_VIEWPORT_MSG)
            msg = i;
        if (commands[i].type == FR_CACHE_CMD_RENDER && Models()[commands[i].index] == Layer(view, 4)[0])
            outline = i;
    }
    EXPECT_EQ(msg, client + 1);
    EXPECT_GT(outline, msg);
    ASSERT_EQ(m_viewports.size(), 1u);
    EXPECT_EQ(m_viewports[0].first, view);
    // Its clip rectangle in screen fractions.
    EXPECT_FLOAT_EQ(m_viewports[0].second.x0, 110.0f / 1024);
    EXPECT_FLOAT_EQ(m_viewports[0].second.y0, 110.0f / 768);
    EXPECT_FLOAT_EQ(m_viewports[0].second.x1, 210.0f / 1024);
    EXPECT_FLOAT_EQ(m_viewports[0].second.y1, 160.0f / 768);
    Render();
    EXPECT_EQ(m_viewports.size(), 2u);

    // The device got that viewport, byte for byte, and the full screen after the frames.
    const std::vector<uint8_t> sent = RenderSent();
    const std::vector<uint8_t> viewport = ViewportRecord(110.0f / 1024, 110.0f / 768, 210.0f / 1024, 160.0f / 768);
    EXPECT_NE(std::search(sent.begin(), sent.end(), viewport.begin(), viewport.end() - 4), sent.end());
    const std::vector<uint8_t> full = ViewportRecord(0, 0, 1, 1);
    EXPECT_NE(std::search(sent.begin(), sent.end(), full.begin(), full.end() - 4), sent.end());
}

TEST_F(Cache, AFrameClippedOffTheScreenHasNoClientCommands) {
    const FrameId parent = Box({100, 100}, {400, 300});
    const FrameId view = Box({2000, 10}, {100, 50}, parent, FRAME_STYLE_NORMALISED, Outline());
    Render();
    for (const FrameDrawCommand& c : Commands()) {
        EXPECT_NE(c.type, FR_CACHE_CMD_CLIENT_VIEWPORT);
        EXPECT_NE(c.type, FR_CACHE_CMD_VIEWPORT_MSG);
    }
    EXPECT_TRUE(m_viewports.empty());
    const std::vector<HGrModel> outline = Layer(view, 4);
    for (HGrModel model : Models())
        EXPECT_TRUE(outline.empty() || model != outline[0]);
}

TEST_F(Cache, DevicesGetOneBatchPerSlot) {
    Box({10, 10}, {100, 50}, 0, 0, Outline());
    Box({200, 10}, {100, 50}, 0, 0, Outline());
    Render();
    const std::vector<uint32_t> types = DrawTestRecordTypes(RenderSent());
    // Both fills, both outlines: two render calls.
    EXPECT_EQ(CountOf(types, DDI_CMD_DRAW_BATCH), 2u);
    EXPECT_EQ(CountOf(types, DDI_CMD_END_FRAME), 1u);
}

// While the interface is hidden a hideable frame leaves, its other children stay.
TEST_F(Cache, HiddenInterfaceKeepsFramesThatAreNotHideable) {
    const FrameId panel = Box({10, 10}, {300, 300});
    const FrameId keep = Box({10, 10}, {50, 50}, panel);
    FrameSetStateFlag4000(keep, false);
    Render();
    EXPECT_TRUE(InDrawList(panel));

    EXPECT_FALSE(FrameEnableInput(false));
    EXPECT_FALSE(FrameIsInputEnabled());
    Render();
    EXPECT_FALSE(InDrawList(panel));
    EXPECT_TRUE(InDrawList(keep));

    EXPECT_TRUE(FrameEnableInput(true));
    Render();
    EXPECT_TRUE(InDrawList(panel));
}

// A popup child keeps its own opacity, though it is not drawn under a transparent parent.
TEST_F(Cache, ATransparentFrameLeavesWithItsSubtree) {
    const FrameId panel = Box({10, 10}, {300, 300});
    const FrameId child = Box({10, 10}, {50, 50}, panel);
    const FrameId popup = FrameCreate(panel, FRAME_STYLE_POPUP, 0, PlainProc, 0);
    FrameSetRect(popup, {10, 10}, {50, 50});
    Render();
    FrameSetOpacity(panel, 0.001f);
    Render();
    EXPECT_TRUE(FrameTestState(panel, FRAME_STATE_TRANSPARENT));
    EXPECT_FALSE(InDrawList(panel));
    EXPECT_FALSE(InDrawList(child));
    EXPECT_FALSE(InDrawList(popup));
    EXPECT_FALSE(FrameTestState(popup, FRAME_STATE_TRANSPARENT));
    EXPECT_EQ(FrContentGetOpacity(FrameFromId(popup)), 1.0f);

    FrameSetOpacity(panel, 1);
    Render();
    EXPECT_TRUE(InDrawList(child));
    EXPECT_FALSE(Layer(child, 0).empty());  // built again once drawable
}

}  // namespace

namespace {

// Where a frame-local point of a model lands in the device's -1..1 through
// the model's camera.
Coord3f Project(HGrModel model, FrameVec2 p) {
    const CGrCameraSnapshot* camera = IGrModelFromHandle(model)->m_frustum;
    return GrMatrixTransformPoint(camera->m_projection, GrMatrixTransformPoint(camera->m_view, {p.x, p.y, 0}));
}

// The camera maps the viewport the models are drawn through onto -1..1, so a
// frame keeps its place and size on the screen whatever its viewport.
TEST_F(Cache, ModelsKeepTheirPlaceInTheirViewport) {
    const FrameId panel = Box({40, 40}, {480, 320});
    Render();
    const HGrModel fill = Layer(panel, 0)[0];
    Coord3f p = Project(fill, {0, 0});
    EXPECT_NEAR(p.x, 40.0f / 512 - 1, 1e-5);
    EXPECT_NEAR(p.y, 40.0f / 384 - 1, 1e-5);
    p = Project(fill, {480, 320});
    EXPECT_NEAR(p.x, 520.0f / 512 - 1, 1e-5);
    EXPECT_NEAR(p.y, 360.0f / 384 - 1, 1e-5);

    // Inside a clipping parent the viewport is the parent's clip rectangle.
    const FrameId view = Box({100, 100}, {200, 100}, 0, FRAME_STYLE_NORMALISED);
    const FrameId child = Box({10, 10}, {50, 50}, view);
    Render();
    p = Project(Layer(child, 0)[0], {0, 0});
    EXPECT_NEAR(p.x, -0.9f, 1e-5);
    EXPECT_NEAR(p.y, -0.8f, 1e-5);

    // The parent moves: the child's picture follows through the new viewport.
    FrameMoveTo(view, {300, 100});
    Render();
    p = Project(Layer(child, 0)[0], {0, 0});
    EXPECT_NEAR(p.x, -0.9f, 1e-5);
    EXPECT_NEAR(p.y, -0.8f, 1e-5);
}

// 700 x 500 pixels make a root of 792 x 565.67 units: the root's viewport,
// snapped outward to 566, still ends at the screen's edge, where the picture
// of a frame as high as the root must end too.
TEST_F(Cache, ARootOfNoWholePixelsKeepsItsScale) {
    FrSysWindowSize(700, 500);
    const FrameVec2 root = FrameGetRootSize();
    ASSERT_NEAR(root.y, 500 * 792.0f / 700, 1e-3);
    const FrameId tall = Box({0, 0}, root);
    Render();
    const Coord3f p = Project(Layer(tall, 0)[0], root);
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.y, 1.0f, 1e-5);
    EXPECT_NEAR(FrCacheViewport(FrameFromId(tall), true).y1, root.y, 1e-5);
}

}  // namespace
