// The animation pass: the model clock past 2^31 ticks, key search and the
// quaternion blend against values worked out here from their definitions,
// the pose of generated skeletons (rotation, translation, billboards), level
// of detail by distance, the fade-in of late textures, texture animations on
// the model clock, and the material sets instances share and let expire.
#include <cmath>

#include "engine/gr/grcombiner.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grtexsvc.h"
#include "engine/gr/grtexture.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

const double PI = 3.14159265358979323846;

// The generator's animated model (tools/contentgen/models.py).
const Coord3f ARM_PIVOT = {0, 0, -60};
const Coord3f ARM_TIP = {70, 0, -60};
const Coord3f ARM_CORNER = {0, -6, -68};

std::vector<uint8_t> Times(std::initializer_list<int32_t> times) {
    std::vector<uint8_t> bytes(4 * times.size());
    size_t i = 0;
    for (int32_t t : times)
        LePut32(&bytes[4 * i++], (uint32_t)t);
    return bytes;
}

TEST(ModelKeys, SearchFindsThePairAndFraction) {
    const std::vector<uint8_t> times = Times({0, 100, 300});
    const struct {
        int64_t t;
        unsigned lo;
        float f;
        unsigned step;
    } cases[] = {
        {-5, 0, 0, 0},    {0, 0, 0, 0},     {50, 0, 0.5f, 0}, {100, 1, 0, 1},
        {200, 1, 0.5f, 1}, {299, 1, 0.995f, 1}, {300, 1, 1, 2}, {1000, 1, 1, 2},
    };
    for (const auto& c : cases) {
        const MdlKey key = MdlKeyFind(times.data(), 3, c.t);
        EXPECT_EQ(key.lo, c.lo) << c.t;
        EXPECT_FLOAT_EQ(key.f, c.f) << c.t;
        EXPECT_EQ(MdlKeyFindStep(times.data(), 3, c.t), c.step) << c.t;
    }
}

TEST(ModelKeys, TracksNeedTwoKeysInTimeOrder) {
    const struct {
        std::vector<uint8_t> times;
        unsigned count;
        bool valid;
    } cases[] = {
        {{}, 0, true},
        {Times({5}), 1, false},
        {Times({0, 100}), 2, true},
        {Times({0, 0}), 2, false},
        {Times({100, 50}), 2, false},
        {Times({0, 10, 5}), 3, false},
        {Times({-20, -10, 0}), 3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MdlTrackValid(c.times.data(), c.count), c.valid) << c.count;
}

// A rotation by angle (radians) about an axis, as (x, y, z, w).
MdlQuat Turn(double angle, double x, double y, double z) {
    const double s = std::sin(angle / 2);
    return {(float)(s * x), (float)(s * y), (float)(s * z), (float)std::cos(angle / 2)};
}

// The blend from the identity to b by its definition: the normalised
// weighted sum, in double precision.
MdlQuat Nlerp(MdlQuat b, double x) {
    const double q[4] = {x * b.x, x * b.y, x * b.z, (1 - x) + x * b.w};
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return {(float)(q[0] / n), (float)(q[1] / n), (float)(q[2] / n), (float)(q[3] / n)};
}

TEST(ModelKeys, QuatNlerpBlendsAlongTheShorterArc) {
    const MdlQuat identity = {0, 0, 0, 1};
    const MdlQuat quarter = Turn(PI / 2, 0, 0, 1);
    const MdlQuat negated = {-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    const struct {
        MdlQuat a, b;
        float x;
        MdlQuat expected;
    } cases[] = {
        {identity, quarter, 0, identity},
        {identity, quarter, 1, quarter},
        {identity, quarter, 0.5f, Turn(PI / 4, 0, 0, 1)},        // |q|^2 0.854: the exact norm
        {identity, negated, 0.5f, Turn(PI / 4, 0, 0, 1)},        // the same rotation, the shorter way
        {identity, Turn(PI / 6, 0, 0, 1), 0.5f, Turn(PI / 12, 0, 0, 1)},  // |q|^2 0.983: the series
    };
    for (const auto& c : cases) {
        const MdlQuat q = QuatNlerp(c.a, c.b, c.x);
        EXPECT_NEAR(q.x, c.expected.x, 2e-5) << c.x;
        EXPECT_NEAR(q.y, c.expected.y, 2e-5) << c.x;
        EXPECT_NEAR(q.z, c.expected.z, 2e-5) << c.x;
        EXPECT_NEAR(q.w, c.expected.w, 2e-5) << c.x;
    }
}

TEST(ModelKeys, QuatRowsOfAQuarterTurn) {
    float row0[4], row1[4], row2[4];
    QuatToRows(Turn(PI / 2, 0, 0, 1), {1, 2, 3}, row0, row1, row2);
    const float expected[3][4] = {{0, 1, 0, 1}, {-1, 0, 0, 2}, {0, 0, 1, 3}};
    const float* rows[3] = {row0, row1, row2};
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(rows[r][c], expected[r][c], 1e-6) << r << c;
    }
}

TEST(ModelClock, StaysMonotonicPastTwoToTheThirtyOneTicks) {
    const int64_t start = ModelGetClock();
    // Six hours of frames: a 32-bit clock turned negative here.
    for (int i = 0; i < 3; ++i)
        ModelAdvanceTime(8000.0f);
    EXPECT_EQ(ModelGetClock(), start + 2400000000ll);
    EXPECT_GT(ModelGetClock(), (int64_t)INT32_MAX);
    ModelAdvanceTime(-1.0f);
    EXPECT_EQ(ModelGetClock(), start + 2400000000ll);
}

class ModelAnim : public CModelFixture {
protected:
    // Where world transform `index` of the instance takes a point.
    static Coord3f Through(HModel model, unsigned index, Coord3f p) {
        const GrMatrix* m = IGrCombinerGetTransform(&IGrModelFromHandle(ModelFromHandle(model)->m_grModel)->m_combiner,
                                                    index);
        return GrMatrixTransformPoint(*m, p);
    }
    static void ExpectNear(Coord3f a, Coord3f b, const char what[], float tolerance = 0.01f) {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }
    // p about the pivot by the rotation rows of q (x, y, z, w) as the pose forms them.
    static Coord3f Rotated(Coord3f p, Coord3f pivot, double x, double y, double z, double w) {
        const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                                {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                                {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
        const double d[3] = {p.x - pivot.x, p.y - pivot.y, p.z - pivot.z};
        double out[3];
        for (unsigned i = 0; i < 3; ++i)
            out[i] = r[i][0] * d[0] + r[i][1] * d[1] + r[i][2] * d[2];
        return {(float)(pivot.x + out[0]), (float)(pivot.y + out[1]), (float)(pivot.z + out[2])};
    }

    TArray<HGrModel> m_list;
};

TEST_F(ModelAnim, TheArmTurnsByTheBlendedKeysOfItsTime) {
    HModel model = Create("animated.mdl");
    ASSERT_TRUE(ModelIsLoaded(model));
    // The sequence runs one second and loops; the arm's two keys turn it a
    // quarter about y. At the loop point the pose is the half-way mix of the
    // end and start poses.
    const struct {
        float seconds;  // elapsed in this step
        double x;       // the fraction between the keys after it
    } steps[] = {{0, 0.5}, {0.5f, 0.5}, {0.25f, 0.75}, {0.35f, 0.1}};
    for (const auto& s : steps) {
        ModelAnimate(model, s.seconds, &m_list, 0);
        const MdlQuat q = Nlerp(Turn(PI / 2, 0, 1, 0), s.x);
        ExpectNear(Through(model, 1, ARM_TIP), Rotated(ARM_TIP, ARM_PIVOT, q.x, q.y, q.z, q.w), "arm");
        ExpectNear(Through(model, 0, ARM_TIP), ARM_TIP, "body");
    }
    // Half way the blend is exactly an eighth of a turn.
    const MdlQuat eighth = Nlerp(Turn(PI / 2, 0, 1, 0), 0.5);
    EXPECT_NEAR(eighth.y, std::sin(PI / 8), 1e-6);
}

TEST_F(ModelAnim, TranslationKeysMoveTheBoneFromItsRest) {
    HModel model = Create("rich.mdl");
    ASSERT_TRUE(ModelIsLoaded(model));
    ModelAnimate(model, 0.25f, &m_list, 0);
    // Bone 0 moves 10 up over its second; bone 1 hangs on it and turns about z.
    ExpectNear(Through(model, 0, {1, 2, 3}), {1, 2, 0.5f}, "bone 0");
    const MdlQuat q = Nlerp(Turn(PI / 2, 0, 0, 1), 0.25);
    const Coord3f turned = Rotated({10, 0, -20}, {0, 0, -20}, q.x, q.y, q.z, q.w);
    ExpectNear(Through(model, 1, {10, 0, -20}), {turned.x, turned.y, turned.z - 2.5f}, "bone 1");
}

TEST_F(ModelAnim, BillboardBonesTurnToTheView) {
    // Looking along (1, 0, 1): the facing frame tilts, the upright one only turns.
    const Coord3f facing = {0.70710678f * 6 + 0.70710678f * 8, 0, 0.70710678f * 6 - 0.70710678f * 8};
    const Coord3f upright = {6, 0, -8};
    const struct {
        uint32_t flags;
        Coord3f corner;  // where the arm's corner goes, from the pivot
    } cases[] = {{0x40000000, facing}, {0x80000000, upright}, {0xC0000000, upright}};
    for (const auto& c : cases) {
        std::vector<uint8_t> file = Models().folder.Read("animated.mdl");
        std::vector<uint8_t> chunk = ChunkOf(file, MODEL_CHUNK_SKELETON);
        LePut32(&chunk[88 + 16 + 16 + 12], c.flags);  // bone 1's flags
        file = WithChunk(file, MODEL_CHUNK_SKELETON, chunk);
        const std::string name = "billboard-" + std::to_string(c.flags >> 28) + ".mdl";
        ASSERT_TRUE(Models().folder.Write(name.c_str(), file.data(), file.size()));
        HModel model = Create(name.c_str());
        ModelSetViewPoint({-100, 0, -100}, {1, 0, 1});
        ModelAnimate(model, 0, &m_list, 0);
        // The graphics layer takes the rotation out to 0.5% of the scale.
        ExpectNear(Through(model, 1, ARM_CORNER), ARM_PIVOT + c.corner, name.c_str(), 0.06f);
    }
}

TEST_F(ModelAnim, LinkedModelsHangAtTheirAttachPointAsItMoves) {
    ASSERT_TRUE(WriteRichWithPointsOnBone0("carrier.mdl"));
    HModel parent = Create("carrier.mdl");
    HModel child = Create("minimal.mdl");
    ModelLink(parent, LINK_KEY, child, 0);
    ModelPushOffscreen(true);  // textures count as ready
    ModelAnimate(parent, 0.25f, &m_list, 0);
    ModelPushOffscreen(false);
    const Coord3f at = {0, 0, -40 - 2.5f};
    ExpectNear(Through(child, 0, {0, 0, 0}), at, "child");
    bool childListed = false;
    for (HGrModel m : m_list)
        childListed = childListed || m == ModelFromHandle(child)->m_grModel;
    EXPECT_TRUE(childListed);
    TArray<Coord3f> points;
    ModelGetAttachPoints(parent, LINK_KEY, &points, nullptr);
    ASSERT_EQ(points.Count(), 2u);
    ExpectNear(points[0], at, "first point");
    ExpectNear(points[1], {5, 0, -2.5f}, "second point");
    ModelUnlink(parent, LINK_KEY, child);
}

TEST_F(ModelAnim, PlacementChecksItsAxes) {
    HModel model = Create("animated.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    const struct {
        bool withUp;
        Coord3f forward, up;
        size_t logged;
        Coord3f keptForward, keptUp;
    } cases[] = {
        {true, {1, 0, 0}, {0, 0, -1}, 0, {1, 0, 0}, {0, 0, -1}},
        {true, {0, 2, 0}, {0, 0, -1}, 1, {0, 1, 0}, {0, 0, -1}},  // both axes fall back
        {true, {1, 0, 0}, {0, 0, -0.9f}, 1, {0, 1, 0}, {0, 0, -1}},
        {false, {0, 2, 0}, {}, 1, {0, 2, 0}, {0, 0, -1}},  // logged and kept
        {false, {0, 1.004f, 0}, {}, 0, {0, 1.004f, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        CLogLines::Get().Take();
        if (c.withUp)
            ModelSetPosition(model, {1, 2, 3}, c.forward, c.up);
        else
            ModelSetPositionForward(model, {1, 2, 3}, c.forward);
        EXPECT_EQ(CLogLines::Get().Count(L"ModelSetPosition: Invalid forward("), c.logged);
        ExpectNear(inst->m_forward, c.keptForward, "forward", 0);
        ExpectNear(inst->m_up, c.keptUp, "up", 0);
        EXPECT_TRUE(inst->m_flags & (MODEL_FLAG_CHANGED | MODEL_FLAG_ORIENTED));
    }
    ModelSetPositionMatrix(model, {4, 5, 6});
    EXPECT_FALSE(inst->m_flags & MODEL_FLAG_ORIENTED);
    ModelSetScale(model, 9999.9f);
    EXPECT_EQ(ModelGetScale(model), 9999.9f);
}

TEST_F(ModelAnim, MisuseOfScaleAndViewsAsserts) {
    HModel model = Create("animated.mdl");
    // Each death runs the program again: one of each kind.
    EXPECT_DEATH(ModelSetScale(model, 10000), "Assertion failed: scale<10000.0f");
    EXPECT_DEATH(
        {
            for (int i = 0; i < 9; ++i)
                ModelViewPush();
        },
        "Assertion failed: s_modelView.Count\\(\\)<MODEL_VIEW_ABUSE");
    for (int i = 0; i < 8; ++i)
        ModelViewPush();
    for (int i = 0; i < 8; ++i)
        ModelViewPop();
}

TEST_F(ModelAnim, LevelOfDetailFollowsTheEyesDistance) {
    HModel model = Create("animated.mdl");
    const struct {
        float distance;
        int highDetail;
        uint32_t level;
    } cases[] = {{499, 0, 1}, {501, 0, 2}, {1249, 0, 2}, {1251, 0, 4}, {2000, 1, 1}, {100, 0, 1}};
    for (const auto& c : cases) {
        if (c.highDetail)
            ModelPushHighDetail(true);
        ModelSetViewPoint({0, -c.distance, 0}, {0, 1, 0});
        ModelAnimate(model, 0, &m_list, 0);
        EXPECT_EQ(ModelFromHandle(model)->m_flags2 & 0x7, c.level) << c.distance;
        if (c.highDetail)
            ModelPushHighDetail(false);
    }
    // A fixed level stays where it is.
    ModelSetViewPoint({0, -2000, 0}, {0, 1, 0});
    ModelAnimate(model, 0, &m_list, MODEL_ANIMATE_FIXED_LOD);
    EXPECT_EQ(ModelFromHandle(model)->m_flags2 & 0x7, 1u);
}

TEST_F(ModelAnim, LateTexturesFadeInOverFourTenthsOfASecond) {
    // Off screen every texture counts as ready: no fade.
    ModelPushOffscreen(true);
    HModel ready = Create("animated.mdl");
    ModelAnimate(ready, 0, &m_list, 0);
    ModelPushOffscreen(false);
    EXPECT_EQ(m_list.Count(), 1u);
    EXPECT_EQ(ModelFromHandle(ready)->m_appliedOpacity, 255);
    EXPECT_FALSE(ModelFromHandle(ready)->m_flags2 & 0x10);

    // A texture that is still loading: the model is not drawn until it is ready.
    HModel late = Create("slotted.mdl");  // its own copy of the texture
    ModelInstance* inst = ModelFromHandle(late);
    m_list.Clear();
    ModelAnimate(late, 0, &m_list, 0);
    if (!(inst->m_flags2 & 0x10))
        GTEST_SKIP() << "the texture was ready at once";
    EXPECT_EQ(m_list.Count(), 0u);
    // Texture files load on the file workers; finishing a texture's pending
    // changes waits for its data, which the next frame then finds ready.
    auto finish = [](HGrTexture t) {
        if (t)
            IGrTextureApplyPending(IGrTextureFromHandle(t));
    };
    for (HGrTexture t : inst->m_geom->m_baseTexs)
        finish(t);
    for (HGrTexture t : inst->m_geom->m_slotTexs)
        finish(t);
    GrDeviceEndFrame(m_dev);
    ModelAnimate(late, 0, &m_list, 0);
    ASSERT_TRUE(inst->m_flags2 & 0x20);
    const struct {
        float seconds;
        uint8_t opacity;
        bool fading;
    } steps[] = {{0.1f, 63, true}, {0.2f, 191, true}, {0.1f, 255, false}, {0.1f, 255, false}};
    for (const auto& s : steps) {
        ModelAdvanceTime(s.seconds);
        ModelAnimate(late, s.seconds, &m_list, 0);
        EXPECT_EQ(inst->m_appliedOpacity, s.opacity) << s.seconds;
        EXPECT_EQ((inst->m_flags2 & 0x10) != 0, s.fading) << s.seconds;
    }
}

TEST_F(ModelAnim, TextureAnimationsRunOnTheModelClock) {
    HModel model = Create("animated.mdl");
    CGrModel* gr = IGrModelFromHandle(ModelFromHandle(model)->m_grModel);
    // Two seconds move the texture one along u: at clock c it is at (c mod 2 s) / 2 s.
    const int64_t phase = ModelGetClock() % 200000;
    ModelAdvanceTime((float)(200000 - phase) / 100000 + 0.5f);  // a quarter into the cycle
    ModelAnimate(model, 0, &m_list, 0);
    ASSERT_GE(gr->m_texTransform.Count(), 1u);
    const GrMatrix& m = gr->m_texTransform[0];
    EXPECT_NEAR(m.m[0][3], 0.25f - 0.5f, 1e-4);
    EXPECT_NEAR(m.m[1][3], -0.5f, 1e-4);
}

TEST_F(ModelAnim, MaterialSetsAreSharedAndExpireTenSecondsAfterTheirLastUser) {
    HModel a = Create("animated.mdl");
    HModel b = Create("animated.mdl");
    ModelInstance* ia = ModelFromHandle(a);
    ModelInstance* ib = ModelFromHandle(b);
    EXPECT_EQ(ia->m_mainMtls, ib->m_mainMtls);
    EXPECT_EQ(ia->m_mainMtls->refCount, 2);
    EXPECT_NE(ia->m_mainMtls, ia->m_altMtls);
    // Another slot texture is another look.
    HGrTexture slots[MODEL_NUM_TEX_BLITIDS] = {GrTextureCreateSolid(0xFF00FF00)};
    HModel c = Create("animated.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS, {0, 0, 0}, slots);
    EXPECT_NE(ModelFromHandle(c)->m_mainMtls, ia->m_mainMtls);

    ModelGeometry* g = ia->m_geom;
    auto count = [g] {
        unsigned n = 0;
        for (ModelMtlSet* s = g->m_lMtls.Head(); s; s = g->m_lMtls.Next(s))
            ++n;
        return n;
    };
    EXPECT_EQ(count(), 4u);  // main and alternate of each look
    const ModelMtlSet* shared = ia->m_mainMtls;
    HandleClose(HandleToRec(a));
    HandleClose(HandleToRec(b));
    m_models.erase(m_models.begin(), m_models.begin() + 2);
    EXPECT_EQ(shared->refCount, 0);
    ModelAdvanceTime(9.99999f);
    EXPECT_EQ(count(), 4u);
    HModel again = Create("animated.mdl");
    EXPECT_EQ(ModelFromHandle(again)->m_mainMtls, shared);  // reused within 10 s
    HandleClose(HandleToRec(again));
    m_models.pop_back();
    ModelAdvanceTime(10.0f);
    EXPECT_EQ(count(), 2u);  // the look of c alone
    HandleClose(HandleToRec(slots[0]));
}

TEST_F(ModelAnim, ABlitTextureGivesTheModelALookOfItsOwnAndNullTheFilesTexture) {
    HModel model = Create("slotted.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_TRUE(inst->m_slotTextures[0]);  // a clone of the file's texture
    const ModelMtlSet* own = inst->m_mainMtls;
    HGrTexture green = GrTextureCreateSolid(0xFF00FF00);
    ModelSetBlitTexture(model, 0, green);
    EXPECT_NE(inst->m_mainMtls, own);
    EXPECT_EQ(inst->m_mainMtls->slotTexs[0], inst->m_slotTextures[0]);
    EXPECT_EQ(inst->m_altMtls->slotTexs[0], inst->m_slotTextures[0]);
    HandleClose(HandleToRec(green));  // the model keeps its own handle
    ModelAnimate(model, 0.1f, &m_list, 0);
    ModelSetBlitTexture(model, 0, nullptr);
    ASSERT_TRUE(inst->m_slotTextures[0]);  // a new clone
    EXPECT_EQ(inst->m_mainMtls->slotTexs[0], inst->m_slotTextures[0]);
}

// A slot texture handed out for drawing into is the one the model's
// materials show: the clone that shared the file's texels until then gets
// texels of its own, and what is drawn into it (a tint) stays its own.
TEST_F(ModelAnim, ASlotTextureDrawnIntoIsTheOneTheModelShows) {
    HModel model = Create("slotted.mdl");
    HModel other = Create("slotted.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    const auto shown = [](ModelInstance* i) {
        return IGrMaterialFromHandle(ModelMainMaterial(i, 0))->m_textureSet->m_textures[0];
    };
    HGrTexture texture = nullptr;
    ModelGetTexture(model, 0, &texture, nullptr);
    ASSERT_TRUE(texture);
    EXPECT_NE(IGrTextureFromHandle(texture), IGrTextureFromHandle(inst->m_geom->m_slotTexs[0]));
    GrTextureAdjustColor(texture, 0, 1, 1.0f, 1, 1);
    EXPECT_EQ(shown(inst), IGrTextureFromHandle(texture));
    EXPECT_NE(shown(ModelFromHandle(other)), IGrTextureFromHandle(texture));  // the other keeps the file's look
    // Asked again, the texture drawn into stays as it is.
    HGrTexture again = nullptr;
    ModelGetTexture(model, 0, &again, nullptr);
    EXPECT_EQ(IGrTextureFromHandle(again), IGrTextureFromHandle(texture));
    ModelRefreshTexture(model, 0);
    EXPECT_EQ(shown(inst), IGrTextureFromHandle(texture));
    HandleClose(HandleToRec(texture));
    HandleClose(HandleToRec(again));
    ModelAnimate(model, 0.1f, &m_list, 0);
}

// A model file may name a cube texture for a slot: the slot holds the cube
// (one shared texture, nothing to clone), which the calls for drawing into
// slot textures pass over, logged once for the file.
TEST_F(ModelAnim, ACubeTextureInASlotIsACubeThatIsNeverModified) {
    HModel model = Create("cube-slotted.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    const HGrTexture slot = inst->m_slotTextures[0];
    ASSERT_TRUE(slot);
    EXPECT_EQ(DdiTextureGetType(IGrTextureFromHandle(slot)->GetId()), DDI_TEXTURE_CUBE);
    EXPECT_EQ(IGrTextureFromHandle(slot), IGrTextureFromHandle(inst->m_geom->m_slotTexs[0]));
    EXPECT_FALSE(GrTextureIsModifiable(slot));
    HGrTexture texture = slot;
    ModelGetTexture(model, 0, &texture, nullptr);
    EXPECT_FALSE(texture);
    ModelRefreshTexture(model, 0);
    ModelRefreshTexture(model, 0);
    EXPECT_EQ(CLogLines::Get().Count(L"cube-slotted.mdl': the texture of slot 0 cannot be modified"), 1u);
    ModelAnimate(model, 0.1f, &m_list, 0);
}

// One texture path named as a flat texture in a first layer and as a cube in
// a second: each layer gets the kind it names, whichever loaded first.
TEST_F(ModelAnim, OnePathAsAFlatTextureAndAsACubeGivesEachLayerItsKind) {
    HModel model = Create("cube-and-flat.mdl");
    const CGrTextureSet* set = IGrMaterialFromHandle(ModelMainMaterial(ModelFromHandle(model), 0))->m_textureSet;
    ASSERT_EQ(set->m_textures.Count(), 2u);
    EXPECT_EQ(DdiTextureGetType(set->m_textures[0]->GetId()), DDI_TEXTURE_2D);
    EXPECT_EQ(DdiTextureGetType(set->m_textures[1]->GetId()), DDI_TEXTURE_CUBE);
    EXPECT_EQ(set->m_cubeMask, 0x2u);
}

TEST_F(ModelAnim, AnEmptySlotOfAModelThatBringsItsOwnTexturesShowsTheMissingTexture) {
    // Flag 0x1: the caller supplies the slot textures, and left slot 0 empty.
    HModel model = Create("slotted.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS | 0x1);
    EXPECT_TRUE(ModelIsLoaded(model));
    EXPECT_GE(CLogLines::Get().Count(L"texture 0 was not loaded"), 1u);
    ModelAnimate(model, 0.1f, &m_list, 0);
}

}  // namespace
