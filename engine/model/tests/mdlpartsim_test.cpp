// The simulated parts of the generated shimmer (tools/contentgen/seqmodels.py):
// its cloth steps in the wind under its weight, its streak runs between its
// attach points in its bone's space with the colour of its track; children
// placed in the world stand at their attach point; one-shot children stop
// their emitters and go once their particles have.
#include <algorithm>
#include <cmath>

#include "engine/gr/grcloth.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grstreak.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

const float CLOTH_WEIGHT = 2;  // seqmodels.CLOTH_WEIGHT
const uint32_t POINT_A_KEY = 0xA1, POINT_B_KEY = 0xA2;

class ModelSim : public CModelFixture {
protected:
    void TearDown() override {
        ModelSetWind({0, 0, 0});
        CModelFixture::TearDown();
    }
    TArray<HGrModel> m_list;
};

TEST_F(ModelSim, TheClothStepsInTheWindUnderItsWeight) {
    HModel model = Create("shimmer.mdl");
    ASSERT_TRUE(ModelIsLoaded(model));
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_EQ(inst->m_cloths.Count(), 1u);
    // One step of 1/30 s: a free corner moves by the acceleration times
    // (1/30)^2 = wind / weight, and gravity (980 along +z, down) times it.
    const Coord3f wind = {1800, -900, 90};
    ModelSetWind(wind);
    ModelAnimate(model, 0.04f, &m_list, 0);
    const Coord3f a = {wind.x / CLOTH_WEIGHT, wind.y / CLOTH_WEIGHT, wind.z / CLOTH_WEIGHT + 980 * CLOTH_WEIGHT};
    const float dt2 = 1.0f / 900;
    const CGrCloth* cloth = IGrClothFromHandle(inst->m_cloths[0]);
    const Coord3f rest[2] = {{20, 10, 0}, {-20, 10, 0}};  // vertices 2 and 3, free
    for (unsigned i = 0; i < 2; ++i) {
        const Coord3f p = cloth->m_cps[0].positions[2 + i];
        EXPECT_NEAR(p.x, rest[i].x + a.x * dt2, 1e-4) << i;
        EXPECT_NEAR(p.y, rest[i].y + a.y * dt2, 1e-4) << i;
        EXPECT_NEAR(p.z, rest[i].z + a.z * dt2, 1e-4) << i;
    }
    EXPECT_EQ(cloth->m_cps[0].positions[0].x, -20);  // locked
}

TEST_F(ModelSim, TheClothsLevelFollowsTheModelsUnlessItIsFixed) {
    HModel model = Create("shimmer.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    const struct {
        Coord3f eye;
        uint32_t flags;
        bool reduced;
    } steps[] = {
        {{0, -5000, 0}, 0, true},                         // level 4
        {{0, -100, 0}, MODEL_ANIMATE_FIXED_LOD, true},    // not switched
        {{0, -100, 0}, 0, false},                         // level 1
        {{0, -800, 0}, 0, true},                          // level 2
    };
    for (const auto& s : steps) {
        ModelSetViewPoint(s.eye, {0, 1, 0});
        ModelAnimate(model, 0.01f, &m_list, s.flags);
        m_list.Clear();
        EXPECT_EQ((inst->m_flags2 & MODEL_FLAG2_CLOTHS_REDUCED) != 0, s.reduced) << s.eye.y;
    }
}

TEST_F(ModelSim, ClothsOfAWeightOrRigidnessPastTheirLimitsAreRefused) {
    const std::vector<uint8_t> file = Models().folder.Read("shimmer.mdl");
    const std::vector<uint8_t> chunk = ChunkOf(file, MODEL_CHUNK_GEOMETRY);
    const std::vector<uint8_t> paths = ChunkOf(file, MODEL_CHUNK_TEXTURE_FILES);
    const std::vector<uint8_t> names = ChunkOf(file, MODEL_CHUNK_MATERIAL_NAMES);
    // The cloth's head: one group, one bone, material 0, static, weight 2, rigidness 1.
    const uint8_t head[] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0x40, 1};
    const size_t at = (size_t)(std::search(chunk.begin(), chunk.end(), head, head + sizeof(head)) - chunk.begin());
    ASSERT_LT(at, chunk.size());
    const struct {
        const char* what;
        unsigned offset;
        uint32_t value, bytes;
        unsigned result;
    } cases[] = {
        {"rigidness 1", 17, 1, 1, 0},
        {"rigidness 31", 17, 31, 1, 0},
        {"rigidness 0", 17, 0, 1, MODEL_ERR_CLOTHS},
        {"rigidness 32", 17, 32, 1, MODEL_ERR_CLOTHS},
        {"weight 0", 13, 0, 4, MODEL_ERR_CLOTHS},
        {"weight not a number", 13, 0x7FC00000, 4, MODEL_ERR_CLOTHS},
        {"weight -2", 13, 0xC0000000, 4, MODEL_ERR_CLOTHS},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> damaged = chunk;
        if (c.bytes == 1)
            damaged[at + c.offset] = (uint8_t)c.value;
        else
            LePut32(&damaged[at + c.offset], c.value);
        imgtest::CGuarded guard(damaged.size());
        memcpy(guard.Ptr(), damaged.data(), damaged.size());
        ModelGeometry g(L"damaged");
        g.m_texturePaths.Read(paths.data(), (unsigned)paths.size());
        g.m_materialNames.Read(names.data(), (unsigned)names.size());
        EXPECT_EQ(ModelParseGeometry(&g, guard.Ptr(), guard.Ptr() + damaged.size()), c.result) << c.what;
    }
}

TEST_F(ModelSim, TheStreakRunsBetweenItsPointsInItsBonesSpace) {
    HModel model = Create("shimmer.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS, {100, 0, 0});
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_EQ(inst->m_streakEmitters.Count(), 1u);
    // The colour track on the sequence's time (the system's flag 0x8): at a
    // quarter, B G R A from FF 00 00 FF a quarter of the way to 00 00 FF 80.
    inst->m_seq.main.time = 25000;
    ModelAnimate(model, 0, &m_list, 0);
    const CGrStreak* streak = IGrStreakFromHandle(inst->m_streaks[0]);
    const StreakEmitter& e = *streak->m_emitters[0];
    EXPECT_EQ(e.color, 0xDF3F00BFu);
    ASSERT_EQ(e.liveCount, 1u);  // the head, at the edges' places in the space of bone 0
    const StreakSegment& head = const_cast<StreakEmitter&>(e).At(0);
    EXPECT_NEAR(head.a.x, 0, 1e-4);
    EXPECT_NEAR(head.a.z, -40, 1e-4);
    EXPECT_NEAR(head.b.x, 10, 1e-4);
    EXPECT_NEAR(head.va.y, 10, 1e-4);  // edge A's direction
    EXPECT_NEAR(head.vb.y, 0, 1e-4);
    EXPECT_TRUE(streak->m_bound.IsValid());
    EXPECT_NEAR(streak->m_bound.m_centre.x, 5, 1e-4);
}

TEST_F(ModelSim, AChildPlacedInTheWorldStandsAtItsPoint) {
    HModel parent = Create("shimmer.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS, {100, 0, 0});
    HModel child = Create("minimal.mdl");
    ModelLink(parent, POINT_B_KEY, child, MODEL_LINK_WORLD_SPACE | MODEL_LINK_OWN_SEQUENCES);
    ModelInstance* c = ModelFromHandle(child);
    c->m_flags &= ~MODEL_FLAG_CHANGED;
    ModelAnimate(parent, 0, &m_list, 0);
    EXPECT_EQ(c->m_position.x, 110);
    EXPECT_EQ(c->m_position.z, -40);
    EXPECT_EQ(c->m_forward.y, 1);
    EXPECT_EQ(c->m_up.z, -1);
    EXPECT_TRUE(c->m_flags & MODEL_FLAG_CHANGED);
    EXPECT_TRUE(c->m_flags & MODEL_FLAG_ORIENTED);
    // Its owner draws it: the parent's pass leaves it out.
    EXPECT_EQ(std::find(m_list.begin(), m_list.end(), c->m_grModel), m_list.end());
}

TEST_F(ModelSim, AOneShotChildStopsItsEmittersAndGoesWithItsLastParticle) {
    HModel parent = Create("shimmer.mdl");
    HModel child = Create("rich.mdl");
    ModelInstance* c = ModelFromHandle(child);
    // The rich model lacks the shimmer's sequence: it plays its first, once.
    ModelLink(parent, POINT_A_KEY, child, MODEL_LINK_UNLINK_AT_END);
    EXPECT_EQ(c->m_seq.main.flags, MODEL_SEQ_NOW | MODEL_SEQ_ONCE);
    EXPECT_EQ(c->m_seq.main.seq, 0u);
    ModelPushOffscreen(true);  // drawn at once
    for (int i = 0; i < 10; ++i) {
        ModelAnimate(parent, 0.1f, &m_list, 0);  // to the end of its second
        m_list.Clear();
    }
    EXPECT_EQ(c->m_seq.main.time, 100000);
    EXPECT_FALSE(c->m_flags & MODEL_FLAG_STOPPED_EMITTERS);
    EXPECT_EQ(IGrCloudFromHandle(c->m_clouds[0])->m_emitters.Count(), 2u);
    // Finished: its emitters stop, its particles fly on without the model.
    ModelAnimate(parent, 0.1f, &m_list, 0);
    EXPECT_TRUE(c->m_flags & MODEL_FLAG_STOPPED_EMITTERS);
    EXPECT_EQ(IGrCloudFromHandle(c->m_clouds[0])->m_emitters.Count(), 0u);
    m_list.Clear();
    ModelAnimate(parent, 0.1f, &m_list, 0);
    EXPECT_TRUE(c->m_flags & MODEL_FLAG_LINKED);
    EXPECT_TRUE(c->m_flags2 & MODEL_FLAG2_PRIMARY_HIDDEN);
    EXPECT_NE(std::find(m_list.begin(), m_list.end(), c->m_grModel), m_list.end());  // its particles
    // The particles live two seconds at most.
    for (int i = 0; i < 25 && (c->m_flags & MODEL_FLAG_LINKED); ++i) {
        m_list.Clear();
        ModelAnimate(parent, 0.1f, &m_list, 0);
    }
    ModelPushOffscreen(false);
    EXPECT_FALSE(c->m_flags & MODEL_FLAG_LINKED);
    EXPECT_EQ(std::find(m_list.begin(), m_list.end(), c->m_grModel), m_list.end());
    EXPECT_EQ(ModelFromHandle(parent)->m_linkCount, 0u);
}

TEST_F(ModelSim, StoppingEmittersReachesEveryLinkedModel) {
    HModel parent = Create("shimmer.mdl");
    HModel child = Create("rich.mdl");
    ModelLink(parent, POINT_A_KEY, child, MODEL_LINK_OWN_SEQUENCES);
    ModelInstance* c = ModelFromHandle(child);
    ModelPushOffscreen(true);
    for (int i = 0; i < 5; ++i)
        ModelAnimate(parent, 0.1f, &m_list, 0);
    ModelPushOffscreen(false);
    const float left = ModelStopEmitters(parent, false);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 2);
    EXPECT_EQ(IGrCloudFromHandle(c->m_clouds[0])->m_emitters.Count(), 0u);
    EXPECT_FALSE(c->m_flags & MODEL_FLAG_STOPPED_EMITTERS);  // not marked
}

}  // namespace
