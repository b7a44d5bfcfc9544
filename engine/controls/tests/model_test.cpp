// The 3D model view over an installed model system, and the drag-model
// control: models made, animated and closed, the light record, what a
// render leaves behind, and the drag model's content.
#include "engine/controls/ctl3dmodel.h"
#include "engine/controls/ctldragmodel.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/controls/tests/testmodel.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grlight.h"

namespace {

// Lit (the texture modulated by the diffuse colour), so that the device is
// sent the lights they are drawn with.
const uint32_t LIT = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE;
const TestModelQuad UPPER = {-1, -1, 1, 0, 0xFFFF0000, LIT}, LOWER = {-1, 0, 1, 1, 0xFF0000FF, LIT};

bool SameMatrix(const GrMatrix& a, const GrMatrix& b) {
    return memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// Pushed on a view: whether its drawing left the transform stacks and the
// fog as they were.
HGrDevice s_device;
unsigned s_viewportsRestored;
int RestoreSpyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId != FRAME_MSG_VIEWPORT)
        return FrameCallBaseProc(hdr, p1, p2);
    const GrMatrix view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
    const GrMatrix projection = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    const unsigned fogDepth = IGrDeviceFromHandle(s_device)->m_fog.Count();
    const GrFog fog = IGrDeviceFromHandle(s_device)->m_fog[fogDepth - 1];
    const int result = FrameCallBaseProc(hdr, p1, p2);
    const GrFog& after = IGrDeviceFromHandle(s_device)->m_fog[fogDepth - 1];
    s_viewportsRestored += SameMatrix(*GrTransformGetMatrix(GR_TRANSFORM_VIEW), view) &&
                           SameMatrix(*GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), projection) &&
                           IGrDeviceFromHandle(s_device)->m_fog.Count() == fogDepth && !memcmp(&after, &fog, sizeof(fog));
    return result;
}

class ModelView : public ControlTest {
protected:
    FrameId View(unsigned style = FRAME_STYLE_NORMALISED) {
        const FrameId id = Make(Ctl3dModelProc, {10, 10}, {200, 150}, style);
        Ctl3dModelSetCamera(id, {0, -10, 0});
        Ctl3dModelSetTarget(id, {0, 0, 0});
        return id;
    }
    // The lights the device was sent, by slot.
    static std::vector<GrBackEndLight> LightsSent(const std::vector<uint8_t>& sent) {
        std::vector<GrBackEndLight> lights;
        GrBackEndLight slots[GR_LIGHT_SLOTS] = {};
        for (size_t at : DrawTestRecords(sent)) {
            if (LeGet32(&sent[at + 4]) == DDI_CMD_SET_LIGHTS)
                lights.push_back(slots[DdiLightFromRecord(&sent[at], slots)]);
        }
        return lights;
    }
    TestModelSystemInstalled m_models{{UPPER, LOWER}};
};

}  // namespace

TEST(ModelSystemSeam, HoldsWhatIsInstalledUntilItIsRemoved) {
    EXPECT_EQ(CtlModelGetSystem().create, nullptr);
    CtlModelSetSystem(&g_testModelSystem);
    EXPECT_EQ(CtlModelGetSystem().create, TestModelCreate);
    EXPECT_EQ(CtlModelGetSystem().animate, TestModelAnimate);
    EXPECT_EQ(CtlModelGetSystem().seqPlayDefault, TestModelPlayDefault);
    CtlModelSetSystem(nullptr);
    EXPECT_EQ(CtlModelGetSystem().create, nullptr);
    EXPECT_EQ(CtlModelGetSystem().animate, nullptr);
}

// The model comes from the model system with a zero position, 50 and 0, is
// animated by no time at once, and its first part stands at the identity
// whatever the world stack held and wherever the animation put the parts.
TEST_F(ModelView, SettingAModelMakesItAndPlacesItsFirstPart) {
    const FrameId id = View();
    g_modelAt = {5, 0, 0};
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 7, 0});
    Ctl3dModelSetModel(id, L"Knight.mdl");
    EXPECT_EQ(g_modelCalls.created, (std::vector<std::wstring>{L"Knight.mdl"}));
    EXPECT_EQ(g_modelCalls.position[0], 0);
    EXPECT_EQ(g_modelCalls.position[1], 0);
    EXPECT_EQ(g_modelCalls.position[2], 0);
    EXPECT_EQ(g_modelCalls.value, 50u);
    EXPECT_EQ(g_modelCalls.flags, 0u);
    EXPECT_EQ(g_modelCalls.animated, (std::vector<float>{0}));
    ASSERT_EQ(g_modelCalls.parts.size(), 2u);
    GrMatrix identity;
    GrMatrixIdentity(&identity);
    const GrMatrix& first = *IGrCombinerGetTransform(&IGrModelFromHandle(g_modelCalls.parts[0])->m_combiner, 0);
    const GrMatrix& second = *IGrCombinerGetTransform(&IGrModelFromHandle(g_modelCalls.parts[1])->m_combiner, 0);
    EXPECT_TRUE(SameMatrix(first, identity));
    EXPECT_EQ(second.m[0][3], 5) << "the animation's own place";

    // A second model closes the first; destroying the view closes the second.
    Ctl3dModelSetModel(id, L"Archer.mdl");
    EXPECT_EQ(g_modelCalls.destroyed, 1u);
    FrameDestroy(id);
    EXPECT_EQ(g_modelCalls.destroyed, 2u);
}

TEST_F(ModelView, PlayingTheDefaultAnimationPassesItsWordsSwapped) {
    const FrameId id = View();
    Ctl3dModelPlayDefault(id, 1, 2);
    EXPECT_TRUE(g_modelCalls.played.empty()) << "no model yet";
    Ctl3dModelSetModel(id, L"Knight.mdl");
    Ctl3dModelPlayDefault(id, 1, 2);
    EXPECT_EQ(g_modelCalls.played, (std::vector<std::pair<unsigned, unsigned>>{{2, 1}}));
}

// Each render animates the model by the render's time into fresh parts,
// which get the camera and the view's light zone; the light is on only
// while they are drawn, and the transform stacks and the fog are as before.
TEST_F(ModelView, RendersItsModelInItsViewportWithItsOwnLight) {
    const FrameId id = View();
    Ctl3dModelSetModel(id, L"Knight.mdl");
    // Colours are red, green and blue bytes; the direction is not turned by the world stack.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformRotate(GR_TRANSFORM_WORLD, 1.0f, {0, 0, 1});
    Ctl3dModelSetLight(id, {0x00FF8000, 0.5f, {0, 3, 4}, 0x000080FF, 2});
    s_device = m_dev;
    s_viewportsRestored = 0;
    FramePushClass(id, RestoreSpyProc, 0);
    FrameRegisterBroadcast(Box({0, 0}, {1, 1}), FRAME_MSG_RENDER);  // told the render's time
    g_modelCalls.animated.clear();
    const std::vector<GrBackEndLight> first = LightsSent(RenderSent(40));
    const std::vector<GrBackEndLight> lights = LightsSent(RenderSent(40));
    EXPECT_EQ(first.size(), 1u);
    // The view's light alone: red, green, blue at 2 and the second colour at 0.5.
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].type, (uint32_t)GR_LIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(lights[0].color[0], 0);
    EXPECT_FLOAT_EQ(lights[0].color[1], 2 * 128 / 255.0f);
    EXPECT_FLOAT_EQ(lights[0].color[2], 2);
    EXPECT_FLOAT_EQ(lights[0].ambient[0], 0.5f);
    EXPECT_FLOAT_EQ(lights[0].ambient[1], 0.5f * 128 / 255.0f);
    EXPECT_FLOAT_EQ(lights[0].ambient[2], 0);
    EXPECT_NEAR(lights[0].position[0], 0, 0.005);  // normalised fast
    EXPECT_NEAR(lights[0].position[1], 0.6f, 0.005);
    EXPECT_NEAR(lights[0].position[2], 0.8f, 0.005);
    ASSERT_EQ(g_modelCalls.animated.size(), 2u);
    ASSERT_FALSE(m_renderElapsed.empty());
    EXPECT_EQ(g_modelCalls.animated[1], m_renderElapsed.back());
    ASSERT_EQ(g_modelCalls.parts.size(), 2u);
    // A zone without the global lights, holding the view's light, which is
    // off (out of the zone's list) outside the render.
    for (HGrModel part : g_modelCalls.parts) {
        EXPECT_NE(IGrModelFromHandle(part)->m_frustum, nullptr) << "the camera";
        const CGrLightZone* zone = IGrModelFromHandle(part)->m_lightZone;
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->m_flags, GR_LIGHTZONE_NO_GLOBAL);
        EXPECT_EQ(zone->m_lights.Head(), nullptr);
    }
    EXPECT_EQ(s_viewportsRestored, 2u);
}

// Both intensities 0 take the light away: the view may not be drawn until
// a lit record makes a new zone and light.
TEST_F(ModelView, ALightOfNoIntensityRemovesTheLight) {
    const FrameId id = View();
    Ctl3dModelSetModel(id, L"Knight.mdl");
    Ctl3dModelSetLight(id, {0xFFFFFF, 1, {0, 1, 0}, 0xFFFFFF, 1});
    Render();
    const CGrLightZone* first = IGrModelFromHandle(g_modelCalls.parts[0])->m_lightZone;
    Ctl3dModelSetLight(id, {0xFFFFFF, 0, {0, 1, 0}, 0xFFFFFF, 0});
    EXPECT_DEATH(Render(), "m_light");
    // Only the second intensity is enough for a light.
    Ctl3dModelSetLight(id, {0xFFFFFF, 1, {0, 1, 0}, 0xFFFFFF, 0});
    Render();
    const CGrLightZone* second = IGrModelFromHandle(g_modelCalls.parts[0])->m_lightZone;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

TEST_F(ModelView, AModelWithoutPartsOrAViewWithoutAModelAsserts) {
    const FrameId id = View();
    Ctl3dModelSetLight(id, {0xFFFFFF, 1, {0, 1, 0}, 0xFFFFFF, 1});
    EXPECT_DEATH(Render(), "m_model");
    g_modelQuads.clear();
    EXPECT_DEATH(Ctl3dModelSetModel(id, L"Empty.mdl"), "index < m_count");
}

// Without the normalised style the frame gets no viewport of its own and
// the model is not drawn.
TEST_F(ModelView, OnlyANormalisedFrameDrawsItsModel) {
    const FrameId id = View(0);
    Ctl3dModelSetModel(id, L"Knight.mdl");
    Ctl3dModelSetLight(id, {0xFFFFFF, 1, {0, 1, 0}, 0xFFFFFF, 1});
    g_modelCalls.animated.clear();
    Render();
    EXPECT_TRUE(g_modelCalls.animated.empty());
}

namespace {

class DragModel : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_model = DrawTestWhiteQuad({0, 0, 20, 20});
    }
    void TearDown() override {
        GrModelClose(m_model);
        ControlTest::TearDown();
    }
    static std::vector<const CGrModel*> Shown(FrameId id) {
        std::vector<const CGrModel*> shown;
        for (unsigned layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
            for (HGrModel model : Layer(id, layer))
                shown.push_back(IGrModelFromHandle(model));
        }
        return shown;
    }
    HGrModel m_model = nullptr;
};

}  // namespace

// The model shows on the layer its build bit names; a null model empties
// the content; the control keeps a handle of its own and takes no input.
TEST_F(DragModel, ShowsItsModelUntilGivenNone) {
    const FrameId id = Make(CtlDragModelProc, {10, 10}, {20, 20}, 0, (uintptr_t)&m_model);
    EXPECT_EQ(FrameFromId(id)->m_mouse.m_flags, 0u);
    EXPECT_FALSE(FrameHasClass(id, CtlDefProc));
    Render();
    EXPECT_EQ(Layer(id, CTL_DRAGMODEL_LAYER).size(), 1u);
    EXPECT_EQ(Shown(id), (std::vector<const CGrModel*>{IGrModelFromHandle(m_model)}));
    CHandleObject* object = HandleGetObject(HandleToRec(m_model), HANDLE_KEY_GRMODEL);
    const int held = object->RefCount();
    CtlDragModelSetModel(id, nullptr);
    Render();
    EXPECT_TRUE(Shown(id).empty());
    EXPECT_LT(object->RefCount(), held);
    CtlDragModelSetModel(id, m_model);
    Render();
    EXPECT_EQ(Shown(id).size(), 1u);
    FrameDestroy(id);
    Render();
    EXPECT_EQ(object->RefCount(), 1) << "the test's own handle alone";
}

TEST_F(DragModel, StartsEmptyWithoutAModel) {
    HGrModel none = nullptr;
    const FrameId id = Make(CtlDragModelProc, {10, 10}, {20, 20}, 0, (uintptr_t)&none);
    const FrameId bare = Make(CtlDragModelProc, {40, 10}, {20, 20});
    Render();
    EXPECT_TRUE(Shown(id).empty());
    EXPECT_TRUE(Shown(bare).empty());
}
