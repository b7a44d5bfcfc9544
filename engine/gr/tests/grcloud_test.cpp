// Particle clouds: emission along the path, the catch-up after long pauses,
// obstacles, ramps, and the sprites written for the back-end.
#include "engine/gr/grcloud.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/random.h"
#include "engine/gr/grxform.h"
#include "engine/gr/tests/grmodeltest.h"

namespace {

const float NONE[2] = {0, 0};
const float UNIT_MASS[2] = {1, 1};
const int ENABLE[1] = {1};
// The sprite size comes from the table square root, good to 0.4%.
const float TOLERANCE = 0.02f;

// One sprite emitter at translation `at`, lifetime 1 s, scale 2.
struct Cloud {
    // Closed by the destructor; ptr looks into the same object and is valid only until then.
    HGrCloud handle;
    CGrCloud* ptr;

    explicit Cloud(uint32_t flags, float period = 1, Coord3f velocity = {1, 0, 0}, Coord3f at = {0, 0, 0}) {
        // The generator is shared, so it is seeded for each cloud. Otherwise the result of a test
        // would depend on which tests ran before it.
        RandomSharedSeed(1);
        const float lifetime[2] = {1, 1};
        handle = GrCloudCreate(0, 2, {0, 0, 0}, {0, 0, 0}, 0, lifetime, 0, nullptr, flags);
        ptr = IGrCloudFromHandle(handle);
        // The returned index 0 is the one used for the transform below and for m_emitters[0] in
        // the tests.
        EXPECT_EQ(GrCloudAddEmitter(handle, CLOUD_SHAPE_RING, period, NONE, velocity, NONE, NONE, NONE, UNIT_MASS),
                  0);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, at);
        // Takes no matrix: it reads the current world transform, so the two calls above must come
        // first.
        GrCloudSetEmitterTransform(handle, 0);
    }
    ~Cloud() { GrCloudClose(handle); }

    // The result is the number of living particles. ENABLE has one entry for the one emitter.
    int Update(float dt) { return GrCloudUpdate(handle, dt, nullptr, 1, ENABLE); }

    void Output(std::vector<CloudVertex>* vertices, std::vector<uint16_t>* indices, uint32_t drawFlags = 0) {
        // Reference counted, so it lives on the heap and is given up with Release, never with
        // delete.
        CGrCameraSnapshot* camera = new CGrCameraSnapshot;
        camera->AddRef();
        GrMatrixIdentity(&camera->m_view);
        GrMatrix identity;
        GrMatrixIdentity(&identity);
        vertices->resize(ptr->GetVertexCount());
        indices->resize(ptr->GetIndexCount());
        // Starts at a value other than the expected 1, so that the check proves the call wrote it.
        uint32_t preTransformed = 9;
        ptr->OutputVertices(ptr->GetVertexCount(), vertices->data(), CloudVertex::Fvf, ptr->GetIndexCount(),
                            indices->data(), &identity, camera, &preTransformed, drawFlags);
        EXPECT_EQ(preTransformed, 1u);
        camera->Release();
    }
};

TEST(GrCloud, HermitePathMeetsItsEndsAndTangents) {
    // The arguments are start, start tangent, end and end tangent, as the checks below confirm one
    // by one.
    const CloudHermitePath path({0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {0, 3, 0});
    const Coord3f start = path.Position(0), end = path.Position(1), t1 = path.Derivative(1);
    EXPECT_FLOAT_EQ(start.x, 0);
    EXPECT_FLOAT_EQ(end.x, 2);
    EXPECT_FLOAT_EQ(end.y, 2);
    EXPECT_FLOAT_EQ(path.Derivative(0).x, 1);
    EXPECT_FLOAT_EQ(t1.x, 0);
    EXPECT_FLOAT_EQ(t1.y, 3);
}

TEST(GrCloud, ZeroStepOnlyMarksTheUpdate) {
    Cloud cloud(GR_CLOUD_QUAD_GEOMETRY);
    EXPECT_EQ(cloud.Update(0), 0);
    // The update counts as done even though no time passed and nothing was emitted.
    EXPECT_EQ(cloud.ptr->m_updated, 1u);
    EXPECT_EQ(cloud.ptr->m_particleArray.Count(), 0u);
}

TEST(GrCloud, FirstUpdateEmitsAtThePreviousPositionAndWritesAQuad) {
    Cloud cloud(GR_CLOUD_QUAD_GEOMETRY, 1, {1, 0, 0}, {3, 0, 0});
    // One particle appears after half a period, as if a full period had already been waiting: 1 +
    // 0.5 - 1 leaves the 0.5 checked below.
    EXPECT_EQ(cloud.Update(0.5f), 1);
    ASSERT_EQ(cloud.ptr->m_particleArray.Count(), 1u);
    const CloudParticle& particle = cloud.ptr->m_particleArray[0];
    // Spawned at x = 3 and carried half a second at 1 unit/s.
    EXPECT_FLOAT_EQ(particle.position.x, 3.5f);
    EXPECT_FLOAT_EQ(particle.age, 0.5f);
    EXPECT_FLOAT_EQ(cloud.ptr->m_emitters[0].accumulator, 0.5f);
    // Bounds: the particle padded by 1.5 x scale.
    EXPECT_FLOAT_EQ(cloud.ptr->m_bound.m_centre.x, 3.5f);
    EXPECT_FLOAT_EQ(cloud.ptr->m_bound.m_boxExtent.x, 3);

    std::vector<CloudVertex> vertices;
    std::vector<uint16_t> indices;
    cloud.Output(&vertices, &indices);
    // Two triangles that share the diagonal from corner 1 to corner 3.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 3, 3, 1, 2}));
    ASSERT_EQ(vertices.size(), 4u);
    // Corners (+-1/2, +-1/2) facing the identity camera, times scale 2.
    const float expected[4][4] = {{2.5f, 1, 0, 0}, {4.5f, 1, 1, 0}, {4.5f, -1, 1, 1}, {2.5f, -1, 0, 1}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_NEAR(vertices[i].position.x, expected[i][0], TOLERANCE) << i;
        EXPECT_NEAR(vertices[i].position.y, expected[i][1], TOLERANCE) << i;
        EXPECT_FLOAT_EQ(vertices[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, expected[i][3]) << i;
        EXPECT_EQ(vertices[i].diffuse, 0xFFFFFFFFu);
    }
}

TEST(GrCloud, TrianglesEncloseTheQuad) {
    Cloud cloud(0);
    cloud.Update(0.5f);
    std::vector<CloudVertex> vertices;
    std::vector<uint16_t> indices;
    cloud.Output(&vertices, &indices);
    // Three vertices per particle are drawn in order without indices.
    EXPECT_TRUE(indices.empty());
    ASSERT_EQ(vertices.size(), 3u);
    // a = 1 times the constant scale 2: (0, 3), (2, -1), (-2, -1) about x = 0.5.
    const float expected[3][4] = {{0.5f, 3, 0.5f, -1}, {2.5f, -1, 1.5f, 1}, {-1.5f, -1, -0.5f, 1}};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_NEAR(vertices[i].position.x, expected[i][0], TOLERANCE) << i;
        EXPECT_NEAR(vertices[i].position.y, expected[i][1], TOLERANCE) << i;
        EXPECT_FLOAT_EQ(vertices[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, expected[i][3]) << i;
    }
}

TEST(GrCloud, FlatQuadsTurnByTheParticleRotation) {
    Cloud cloud(GR_CLOUD_FLAT_QUADS);
    // Flat quads switch on quad geometry by themselves, although only the one flag was passed.
    EXPECT_TRUE(cloud.ptr->m_flags & GR_CLOUD_QUAD_GEOMETRY);
    cloud.Update(0.5f);
    cloud.ptr->m_particleArray[0].rotation = 2;
    std::vector<CloudVertex> vertices;
    std::vector<uint16_t> indices;
    cloud.Output(&vertices, &indices);
    // Corner 0 at 45 degrees below x, corner 1 a quarter turn on: scale 2 x 0.353553.
    EXPECT_NEAR(vertices[0].position.x, 0.5f + 0.707106f, TOLERANCE);
    EXPECT_NEAR(vertices[0].position.y, -0.707106f, TOLERANCE);
    EXPECT_NEAR(vertices[1].position.x, 0.5f - 0.707106f, TOLERANCE);
    EXPECT_NEAR(vertices[1].position.y, -0.707106f, TOLERANCE);
}

TEST(GrCloud, ReservesWhatItsEmittersCanKeepAlive) {
    // Lifetime 1 s, a particle every quarter: floor(1 / 0.25) + 1 = 5.
    Cloud cloud(0, 0.25f);
    EXPECT_GE(cloud.ptr->m_particleArray.Alloc(), 5u);
    EXPECT_EQ(cloud.ptr->m_particleArray.Count(), 0u);
}

TEST(GrCloud, BoundsClearWithoutParticlesOrFarAway) {
    Cloud cloud(0);
    cloud.Update(0.5f);
    EXPECT_NE(cloud.ptr->m_bound.m_sphereRadius, 0);
    GrCloudRemoveEmitters(cloud.handle);
    // A second more takes the particle past its lifetime of 1 s, and with no emitter nothing
    // replaces it.
    cloud.Update(1);
    EXPECT_EQ(cloud.ptr->m_bound.m_sphereRadius, 0);

    Cloud far(0, 1, {0, 0, 0}, {2e6f, 0, 0});
    far.Update(0.5f);
    EXPECT_EQ(far.ptr->m_particleArray.Count(), 1u);
    // The particle is alive, but two million units out it no longer gives bounds.
    EXPECT_EQ(far.ptr->m_bound.m_sphereRadius, 0);
}

TEST(GrCloud, EmitterBelowItsPeriodWaits) {
    Cloud cloud(0, 1);
    cloud.Update(0.5f);
    // 0.5 left over plus 0.25 stays below the period.
    EXPECT_EQ(cloud.Update(0.25f), 1);
    EXPECT_EQ(cloud.ptr->m_particleArray.Count(), 1u);
    EXPECT_FLOAT_EQ(cloud.ptr->m_emitters[0].accumulator, 0.75f);
}

TEST(GrCloud, LongPauseEmitsOnlyWhatCanStillLive) {
    // Lifetime 1 s, a particle every quarter: four can be alive. The second
    // step's catch-up count is past the unsigned rounding's range.
    for (const float pause : {100.0f, 1e7f}) {
        Cloud cloud(0, 0.25f, {0, 0, 0});
        cloud.Update(pause);
        // 1 s / 0.25 s = 4, however long the pause was. The time beyond that is dropped and not
        // saved for the next update.
        EXPECT_EQ(cloud.ptr->m_particleArray.Count(), 4u) << pause;
        EXPECT_FLOAT_EQ(cloud.ptr->m_emitters[0].accumulator, 0) << pause;
    }
}

TEST(GrCloud, CatchUpKeepsTheLimitPastTheRoundingRange) {
    EXPECT_FLOAT_EQ(GrFxCatchUp(0.5f, 1, 0.25f), 0.5f);
    // Whole periods are taken off, so the phase survives: 2.1 s over the limit hold eight periods
    // of 0.25, and 3.1 - 2 = 1.1. The result can therefore exceed the limit by less than one
    // period.
    EXPECT_FLOAT_EQ(GrFxCatchUp(3.1f, 1, 0.25f), 1.1f);
    EXPECT_FLOAT_EQ(GrFxCatchUp(2, 1, 1e-7f), 1);
    // Too many periods to count, so the result falls back to the limit itself.
    EXPECT_FLOAT_EQ(GrFxCatchUp(1e30f, 1, 0.25f), 1);
}

TEST(GrCloud, ObstaclesStickAndKill) {
    // The plane y = 0 with its normal up, as normal x, y, z and then the offset.
    const float ground[1][4] = {{0, 1, 0, 0}};
    const float damping[1] = {0};
    for (const uint32_t type : {CLOUD_OBSTACLE_STICK, CLOUD_OBSTACLE_KILL}) {
        // Spawned at y = 1 falling at 4 units/s: y = -1 after half a second.
        Cloud cloud(0, 1, {0, -4, 0}, {0, 1, 0});
        GrCloudSetObstacles(cloud.handle, 1, ground, &type, damping);
        cloud.Update(0.5f);
        if (type == CLOUD_OBSTACLE_KILL) {
            EXPECT_EQ(cloud.ptr->m_particleArray.Count(), 0u);
            // No particle is left to look at, so the checks on position and velocity are for the
            // sticking case only.
            continue;
        }
        ASSERT_EQ(cloud.ptr->m_particleArray.Count(), 1u);
        const CloudParticle& particle = cloud.ptr->m_particleArray[0];
        EXPECT_FLOAT_EQ(particle.position.y, 0);
        EXPECT_FLOAT_EQ(particle.velocity.y, 0);
    }
}

TEST(GrCloud, RampsAreSampledSixtyTimesASecond) {
    Cloud cloud(0);
    const float time[2] = {0, 1};
    const uint32_t one[1] = {0xFF00FF00};
    GrCloudSetColorRamp(cloud.handle, 1, time, one);
    EXPECT_EQ(cloud.ptr->m_colors.Count(), 1u);
    EXPECT_EQ(cloud.ptr->m_colors[0], 0xFF00FF00u);

    // A scale ramp turns the one colour into a table of 61 (1 s x 60 + 1).
    const float scales[2] = {1, 3};
    GrCloudSetScaleRamp(cloud.handle, 2, time, scales);
    ASSERT_EQ(cloud.ptr->m_colors.Count(), 61u);
    EXPECT_EQ(cloud.ptr->m_colors[60], 0xFF00FF00u);
    EXPECT_FLOAT_EQ(cloud.ptr->m_tableRate, 60);
    // The largest value of the ramp, while m_scales holds the value for each entry.
    EXPECT_FLOAT_EQ(cloud.ptr->m_scale, 3);
    // Entry 30 is at 30 / 60 = 0.5 s, half way from 1 to 3.
    EXPECT_NEAR(cloud.ptr->m_scales[30], 2, TOLERANCE);

    const uint32_t fade[2] = {0xFF000000, 0xFF0000FF};
    GrCloudSetColorRamp(cloud.handle, 2, time, fade);
    EXPECT_EQ(cloud.ptr->m_colors[0], 0xFF000000u);
    EXPECT_EQ(cloud.ptr->m_colors[30], 0xFF00007Fu);  // 255 / 2 truncated
}

TEST(GrCloud, FlipbookStartsAtTheFirstCellsFrame) {
    Cloud cloud(0);
    // 2 x 2 cells from cell 1, three frames: at age 0 table frame 1, cell 2.
    GrCloudSetFlipbook(cloud.handle, 2, 2, 1, 3, 10);
    EXPECT_TRUE(cloud.ptr->m_flags & GR_CLOUD_QUAD_GEOMETRY);
    cloud.Update(0.5f);
    // The update has already aged the particle to 0.5, so it is set back to read the first table
    // frame.
    cloud.ptr->m_particleArray[0].age = 0;
    std::vector<CloudVertex> vertices;
    std::vector<uint16_t> indices;
    cloud.Output(&vertices, &indices);
    // Cell 2 of a 2 x 2 sheet is column 0, row 1, so u runs from 0 to 0.5 and v from 0.5 to 1.
    const float expected[4][2] = {{0, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 1}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].u, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, expected[i][1]) << i;
    }
}

TEST(GrCloud, RemoveEmittersReportsTheLongestRemainingLife) {
    Cloud cloud(0);
    cloud.Update(0.5f);
    EXPECT_FLOAT_EQ(GrCloudRemoveEmitters(cloud.handle), 0.5f);
    EXPECT_EQ(cloud.ptr->m_emitters.Count(), 0u);
    // At 0.5 + 0.75 = 1.25 s the last particle is past its life, so the count is 0.
    EXPECT_EQ(cloud.Update(0.75f), 0);
}

TEST(GrCloud, SortedDrawPutsTheFarthestFirst) {
    Cloud cloud(GR_CLOUD_QUAD_GEOMETRY);
    const float depths[] = {1, 5, 3, 9, 2, 7, 5, 0};
    for (const float z : depths) {
        // Particles are put into the array directly, which gives exact depths without running an
        // emitter.
        CloudParticle* p = cloud.ptr->m_particleArray.Add();
        *p = {{0, 0, z}, {}, {}, 1, 0, 1, 0};
    }
    std::vector<CloudVertex> vertices;
    std::vector<uint16_t> indices;
    cloud.Output(&vertices, &indices, 0x40000);
    std::vector<float> sorted;
    for (const CloudParticle& p : cloud.ptr->m_particleArray)
        sorted.push_back(p.position.z);
    // The array itself is reordered by the draw, not just the vertices. The two particles at depth
    // 5 must both survive.
    EXPECT_EQ(sorted, (std::vector<float>{9, 7, 5, 5, 3, 2, 1, 0}));
    EXPECT_FLOAT_EQ(vertices[0].position.z, 9);
    // The half-colour flag halves every channel.
    cloud.Output(&vertices, &indices, 0x2000);
    // 255 / 2 is cut to 127, 0x7F, and alpha is halved along with the colours.
    EXPECT_EQ(vertices[0].diffuse, 0x7F7F7F7Fu);
}

// Model emitters spawn on the vertices of a submodel's geoset, placed by its
// group matrices, and hold the model until detached.
class GrCloudModel : public ModelTest {};

TEST_F(GrCloudModel, ModelEmitterSpawnsOnTheSubmodelsVertices) {
    struct V {
        float p[3];
        uint32_t group;
    };
    // Each vertex lies on its own axis at its own distance, so a particle's position tells which
    // vertex it came from.
    const V v[] = {{{100, 0, 0}, 0}, {{0, 200, 0}, 0}, {{0, 0, 300}, 0}};
    const uint16_t indices[] = {0, 1, 2};
    const uint32_t one = 1;
    const uint32_t transform = 0;
    HGrGeometry geoset = Keep(GrGeometry(GrGeosetCreateGrouped(3, GR_FVF_POSITION | GR_FVF_GROUP, v, 3, indices,
                                                               GrGeosetGroups{1, &one, 1, &transform}, 0)));
    HGrModel model = Model({geoset}, {Material(0)});
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, 5});
    GrModelSetWorldTransform(model, 0);
    const int before = Ptr(model)->RefCount();

    RandomSharedSeed(3);
    // Ten seconds, so that no particle dies during the one-second update and the count below
    // holds.
    const float lifetime[2] = {10, 10};
    HGrCloud cloud = GrCloudCreate(0, 1, {0, 0, 0}, {0, 0, 0}, 0, lifetime, 0, nullptr, 0);
    ASSERT_EQ(GrCloudAddEmitter(cloud, CLOUD_SHAPE_MODEL, 0.1f, NONE, {0, 0, 0}, NONE, NONE, NONE, UNIT_MASS), 0);
    const uint32_t submodels[] = {0};
    EXPECT_EQ(GrCloudAttachEmitter(cloud, 0, model, 1, submodels), 0);
    // The bad index is ignored and also returns 0. What shows that it took no hold on the model is
    // the count below: one reference more and not two.
    EXPECT_EQ(GrCloudAttachEmitter(cloud, 4, model, 1, submodels), 0);  // no such emitter
    EXPECT_EQ(Ptr(model)->RefCount(), before + 1);
    GrCloudUpdate(cloud, 1, nullptr, 1, ENABLE);
    const CGrCloud* ptr = IGrCloudFromHandle(cloud);
    ASSERT_GE(ptr->m_particleArray.Count(), 10u);
    bool seen[3] = {};
    for (const CloudParticle& p : ptr->m_particleArray) {
        // At rest where spawned: on a vertex, moved 5 up by the group's matrix.
        const Coord3f want[3] = {{100, 0, 5}, {0, 200, 5}, {0, 0, 305}};
        bool on = false;
        for (unsigned k = 0; k < 3; ++k)
            if (p.position.x == want[k].x && p.position.y == want[k].y && p.position.z == want[k].z)
                on = seen[k] = true;
        EXPECT_TRUE(on) << p.position.x << " " << p.position.y << " " << p.position.z;
    }
    // Depends on the seed: the draws must have reached all three vertices.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    GrCloudRemoveEmitters(cloud);
    EXPECT_EQ(Ptr(model)->RefCount(), before);
    GrCloudClose(cloud);
}

TEST_F(GrCloudModel, ModelEmitterWithoutGeosetUsesThePath) {
    HGrModel model = Model({Dynaset()}, {Material(0)});
    const float lifetime[2] = {10, 10};
    HGrCloud cloud = GrCloudCreate(0, 1, {0, 0, 0}, {0, 0, 0}, 0, lifetime, 0, nullptr, 0);
    GrCloudAddEmitter(cloud, CLOUD_SHAPE_MODEL, 0.5f, NONE, {0, 0, 0}, NONE, NONE, NONE, UNIT_MASS);
    // Neither entry offers vertices: submodel 0 is a dynaset and 9 does not exist, so the
    // particles start at the emitter's transform, x = 7.
    const uint32_t submodels[] = {0, 9};  // 9: past the submodels
    GrCloudAttachEmitter(cloud, 0, model, 2, submodels);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {7, 0, 0});
    GrCloudSetEmitterTransform(cloud, 0);
    GrCloudUpdate(cloud, 1, nullptr, 1, ENABLE);
    const CGrCloud* ptr = IGrCloudFromHandle(cloud);
    ASSERT_GE(ptr->m_particleArray.Count(), 1u);
    EXPECT_FLOAT_EQ(ptr->m_particleArray[ptr->m_particleArray.Count() - 1].position.x, 7);
    const int held = Ptr(model)->RefCount();
    // A null model with a count of 0 is the way to detach, and it drops the emitter's reference. A
    // model with a count of 0 stops at the assertion below.
    GrCloudAttachEmitter(cloud, 0, nullptr, 0, nullptr);  // detach
    EXPECT_EQ(Ptr(model)->RefCount(), held - 1);
    EXPECT_DEATH(GrCloudAttachEmitter(cloud, 0, model, 0, nullptr), "submodelCount && submodel");
    GrCloudClose(cloud);
}

}  // namespace
