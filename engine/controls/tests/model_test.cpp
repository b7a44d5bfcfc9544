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

const TestModelQuad UPPER = {-1, -1, 1, 0, 0xFFFF0000}, LOWER = {-1, 0, 1, 1, 0xFF0000FF};

bool SameMatrix(const GrMatrix& a, const GrMatrix& b) {
    return memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

class ModelView : public ControlTest {
protected:
    FrameId View(unsigned style = FRAME_STYLE_NORMALISED) {
        const FrameId id = Make(Ctl3dModelProc, {10, 10}, {200, 150}, style);
        Ctl3dModelSetCamera(id, {0, -10, 0});
        Ctl3dModelSetTarget(id, {0, 0, 0});
        return id;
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
    Ctl3dModelSetLight(id, {0x00FF8000, 0.5f, {0, 3, 4}, 0x000080FF, 2});
    const GrMatrix view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
    const GrMatrix projection = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    const unsigned fogDepth = IGrDeviceFromHandle(m_dev)->m_fog.Count();
    FrameRegisterBroadcast(Box({0, 0}, {1, 1}), FRAME_MSG_RENDER);  // told the render's time
    g_modelCalls.animated.clear();
    Render(40);
    Render(40);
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
    EXPECT_TRUE(SameMatrix(*GrTransformGetMatrix(GR_TRANSFORM_VIEW), view));
    EXPECT_TRUE(SameMatrix(*GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), projection));
    EXPECT_EQ(IGrDeviceFromHandle(m_dev)->m_fog.Count(), fogDepth);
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
