// Props with real models on the recording back-end: the model built on first
// sight with the bounds of its file, animated once a frame whatever the
// passes, and faded while it stands between the camera and the target.
#include <gtest/gtest.h>

#include "engine/map/props/propsint.h"
#include "engine/model/tests/mdlfixture.h"

#include <vector>

namespace {

const float MAP[4] = {0, 0, 6144, 6144};

class PropsModel : public mdltest::CModelFixture {
protected:
    void SetUp() override {
        CModelFixture::SetUp();
        ModelPushOffscreen(true);  // textures count as ready: models draw from the first frame
        m_name = mdltest::Models().Path("animated.mdl");
        m_props = PropsCreate(MAP, 2);
        PropsPlacement placement{};
        placement.position[0] = 1000;
        placement.position[1] = 1000;
        placement.forward[1] = 1;
        placement.up[2] = -1;
        placement.scale = 1;
        m_prop = PropsCreateProp(m_props, 0, m_name.c_str(), placement);
        placement.position[0] = 3000;
        placement.flags = PROPS_FLAG_ALWAYS_VISIBLE;
        PropsCreateProp(m_props, 1, m_name.c_str(), placement);
    }
    void TearDown() override {
        PropsDestroy(m_props);
        ModelPushOffscreen(false);
        CModelFixture::TearDown();
    }
    // Looks along y at the height of the body's middle, through it or beside it.
    void Look(bool through) {
        const float x = through ? 1000.0f : 1200.0f;
        const float camera[3] = {x, 700, -30}, target[3] = {x, 1300, -30};
        PropsUpdateVisibility(m_props, camera, target, 1e9f, nullptr, nullptr);
    }
    void Frame(float seconds) {
        TArray<HGrModel> models;
        PropsUpdate(m_props, false, seconds, ++m_frame, &models, nullptr);
        m_drawn = models.Count();
    }

    std::wstring m_name;
    Props* m_props = nullptr;
    PropsProp* m_prop = nullptr;
    int m_frame = 0;
    unsigned m_drawn = 0;
};

TEST_F(PropsModel, BuiltOnFirstSightWithItsFilesBounds) {
    EXPECT_FALSE(PropsGetModel(m_props, 0));
    Look(false);
    ASSERT_EQ(m_props->visible[0].size(), 2u);
    Frame(0.1f);
    HModel model = PropsGetModel(m_props, 0);
    ASSERT_TRUE(model);
    EXPECT_TRUE(ModelIsLoaded(model));
    HandleClose(HandleToRec(model));
    EXPECT_EQ(m_prop->modelData->flags & PROPS_MODEL_BOUNDS, PROPS_MODEL_BOUNDS);
    EXPECT_EQ(m_prop->modelData->radius, 36);
    EXPECT_EQ(m_prop->modelData->height, 72);
    EXPECT_EQ(m_prop->radius, 36);  // in the partition now by the model's radius
    EXPECT_GT(m_drawn, 0u);
    EXPECT_EQ(m_prop->grCount * 2, m_drawn);  // both props, one model each
    EXPECT_EQ(m_prop->animationStamp, m_frame);
}

TEST_F(PropsModel, BothPassesInOneFrameAnimateOnce) {
    Look(false);
    Frame(0.1f);
    TArray<HGrModel> reflected;
    PropsUpdate(m_props, true, 0.1f, m_frame, &reflected, nullptr);  // the same frame
    EXPECT_GT(reflected.Count(), 0u);
    EXPECT_EQ(m_prop->animationStamp, m_frame);
    PropsUpdate(m_props, true, 0.1f, m_frame + 1, &reflected, nullptr);
    EXPECT_EQ(m_prop->animationStamp, m_frame + 1);
}

// A held prop stands in its pose in both passes; let go, it runs on from there.
TEST_F(PropsModel, AHeldPropsClockStands) {
    PropsSetAnimation(m_props, 0, 0);  // before its model exists: kept for it
    Look(false);
    Frame(0.1f);
    HModel held = PropsGetModel(m_props, 0), running = PropsGetModel(m_props, 1);
    ASSERT_TRUE(held && running);
    const int32_t start = ModelFromHandle(held)->m_seq.main.time;
    TArray<HGrModel> reflected;
    Frame(0.1f);
    PropsUpdate(m_props, true, 0.1f, m_frame + 1, &reflected, nullptr);
    EXPECT_EQ(ModelFromHandle(held)->m_seq.main.time, start);
    EXPECT_GT(ModelFromHandle(running)->m_seq.main.time, start);
    PropsSetAnimation(m_props, 0, 1);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_GT(ModelFromHandle(held)->m_seq.main.time, start);
    HandleClose(HandleToRec(held));
    HandleClose(HandleToRec(running));
}

TEST_F(PropsModel, FadesWhileItHidesTheTarget) {
    Look(true);
    // 1.5 s of waiting, then 2 a second down to 20 %.
    for (unsigned i = 0; i < 6; ++i)
        Frame(0.25f);
    EXPECT_EQ(m_prop->opacity, 1);
    EXPECT_EQ(m_prop->fadeTimer, 0);
    Frame(0.25f);
    EXPECT_EQ(m_prop->opacity, 0.5f);
    Frame(0.25f);
    EXPECT_EQ(m_prop->opacity, 0.2f);
    // Looking beside it: half a second, then back at 4 a second.
    Look(false);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(m_prop->opacity, 0.2f);
    Frame(0.25f);
    EXPECT_EQ(m_prop->opacity, 1);
    EXPECT_EQ(m_prop->fadeTimer, 1.5f);
}

TEST_F(PropsModel, RaysMeetItsCylinderAndItsDrawnModels) {
    Look(false);
    Frame(0.1f);
    const float origin[3] = {1000, 700, -30}, direction[3] = {0, 1, 0};
    float distance = 1000;
    EXPECT_TRUE(PropsIntersectBounds(m_props, 0, origin, direction, &distance));
    EXPECT_NEAR(distance, 300 - 36, 1e-2);
    distance = 1000;
    EXPECT_TRUE(PropsIntersectModel(m_props, 0, origin, direction, &distance));
    EXPECT_NEAR(distance, 300 - 30, 1e-2);  // the body's face
    const float beside[3] = {1200, 700, -30};
    distance = 1000;
    EXPECT_FALSE(PropsIntersectModel(m_props, 0, beside, direction, &distance));
}

// The build's settings on the model: render flags 3, and the immediate rate
// for props that are always visible or have an id (seen as the switch of
// sequence at once, without the cross-fade, in the model's own tests).
TEST_F(PropsModel, BuiltWithItsRenderFlagsAndDebugLook) {
    m_prop->flags |= PROPS_FLAG_NO_MODEL_COLLISION;
    Look(false);
    Frame(0.1f);
    HModel model = PropsGetModel(m_props, 0), always = PropsGetModel(m_props, 1);
    ASSERT_TRUE(model && always);
    EXPECT_EQ(ModelGetRenderFlags(model), 3u);
    EXPECT_EQ(ModelGetVariant(model), 0u);  // display mode 6: none
    // Each mode's variant, re-applied to the built models as the display cycles.
    const unsigned expected[][2] = {{0, 2}, {1, 1}, {0, 3}, {9, 9}, {10, 10}, {0, 0}, {0, 0}};
    for (unsigned mode = 0; mode < 7; ++mode) {
        PropsDrawDebug(m_props);
        EXPECT_EQ(m_props->visMode, mode);
        EXPECT_EQ(ModelGetVariant(model), expected[mode][0]) << mode;
        EXPECT_EQ(ModelGetVariant(always), expected[mode][1]) << mode;
        EXPECT_EQ(ModelGetVisIdGroup(model), mode == 5 ? 2u : 0u) << mode;
    }
    HandleClose(HandleToRec(model));
    HandleClose(HandleToRec(always));
}

// The debug variants by display mode and placement flags.
TEST(PropsDebug, VariantsByModeAndFlags) {
    const struct {
        unsigned mode;
        uint32_t flags;
        unsigned variant;
    } cases[] = {
        {0, 0, 2}, {0, 0x1, 0}, {0, 0x80, 2}, {1, 0, 1}, {1, 0x80, 0}, {1, 0x1, 1}, {2, 0, 3}, {2, 0x1, 0},
        {2, 0x80, 0}, {3, 0x81, 9}, {4, 0, 10}, {5, 0x1, 0}, {6, 0x80, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PropsDebugVariant(c.mode, c.flags), c.variant) << c.mode << " " << c.flags;
}

// The look of a prop whose model takes its texture from slot 2: the variant's
// callback gets the slot's texture, copied afresh, once for each change of
// index; a variant wins over a colour.
struct LookCall {
    HGrTexture texture;
    uint32_t key;
    bool secondSlot;
};
std::vector<LookCall> s_lookCalls;

class PropsLook : public mdltest::CModelFixture {
protected:
    void SetUp() override {
        CModelFixture::SetUp();
        ModelPushOffscreen(true);
        m_name = mdltest::Models().Path("slotted-2.mdl");
        m_props = PropsCreate(MAP, 1);
        PropsPlacement placement{};
        placement.position[0] = placement.position[1] = 1000;
        placement.forward[1] = 1;
        placement.up[2] = -1;
        placement.scale = 1;
        placement.flags = PROPS_FLAG_ALWAYS_VISIBLE;
        m_prop = PropsCreateProp(m_props, 0, m_name.c_str(), placement);
        s_lookCalls.clear();
    }
    void TearDown() override {
        PropsDestroy(m_props);
        ModelPushOffscreen(false);
        CModelFixture::TearDown();
    }
    void Frame() {
        const float camera[3] = {1000, 700, -30}, target[3] = {1000, 1300, -30};
        PropsUpdateVisibility(m_props, camera, target, 1e9f, nullptr, nullptr);
        TArray<HGrModel> models;
        PropsUpdate(m_props, false, 0.1f, ++m_frame, &models, nullptr);
    }
    static void Variant(HGrTexture texture, uint32_t key, bool secondSlot) {
        s_lookCalls.push_back({texture, key, secondSlot});
    }

    std::wstring m_name;
    Props* m_props = nullptr;
    PropsProp* m_prop = nullptr;
    int m_frame = 0;
};

TEST_F(PropsLook, VariantsAndColoursReachTheSlotTexture) {
    PropsSetVariant(m_props, 0, 7, Variant);
    PropsRefreshTexture(m_props, 0, 1);  // nothing before the model is built
    EXPECT_TRUE(s_lookCalls.empty());
    Frame();
    HModel model = PropsGetModel(m_props, 0);
    ASSERT_TRUE(model);
    HGrTexture slot1, slot2;
    ModelGetTexture(model, 1, &slot1, nullptr);
    ModelGetTexture(model, 2, &slot2, nullptr);
    ASSERT_TRUE(slot2);
    ASSERT_EQ(s_lookCalls.size(), 1u);
    EXPECT_TRUE(s_lookCalls[0].texture);
    EXPECT_EQ(s_lookCalls[0].key, 7u);
    EXPECT_TRUE(s_lookCalls[0].secondSlot);
    // The same variant again changes nothing; a colour under a variant is not applied.
    PropsSetVariant(m_props, 0, 7, Variant);
    PropsSetColor(m_props, 0, PropsColor{0.1f, 1, 0, 1, 1});
    EXPECT_EQ(s_lookCalls.size(), 2u);  // the colour's change of index re-applies: the variant again
    PropsSetVariant(m_props, 0, 9, Variant);
    ASSERT_EQ(s_lookCalls.size(), 3u);
    EXPECT_EQ(s_lookCalls[2].key, 9u);
    // Without a variant the colour goes on the texture, and the same colour twice is one change.
    PropsSetVariant(m_props, 0, 0, Variant);
    PropsSetColor(m_props, 0, PropsColor{0.1f, 1, 0, 1, 1});
    EXPECT_EQ(s_lookCalls.size(), 3u);
    EXPECT_EQ(m_prop->color, 1u);
    PropsRefreshTexture(m_props, 0, 2);
    PropsPlaySequence(m_props, 0, 0x61, 0);
    EXPECT_EQ(m_prop->sequence[0], 0x61);
    HandleCloseSafe(HandleToRec(slot1));
    HandleCloseSafe(HandleToRec(slot2));
    HandleClose(HandleToRec(model));
}

}  // namespace
