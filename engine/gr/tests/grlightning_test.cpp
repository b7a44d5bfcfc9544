// Lightning: bolts started, aged, moved and written from the seeded shared
// random source.
#include "engine/gr/grlightning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/random.h"
#include "engine/gr/grxform.h"

namespace {

// Steps lightning through its handle functions and reads the results straight from the object's
// fields. A fixture seeds the shared random source and sets up one source and one target; the
// tests then advance time with updates and look at the bolts, their bounds, colours or written
// vertices. Seeding comes before anything that draws numbers, so timer phase and jitter repeat
// from run to run.
const float ZERO_RADIUS[2] = {0, 0};

// One segment, no jitter or flicker, lifetime 1 s; a source at (0, 0, 10)
// firing every 0.5 s at a target 10 units along x.
struct Bolts {
    HGrLightning handle;
    CGrLightning* ptr;

    explicit Bolts(uint32_t numSegments = 1, float jitter = 0) {
        // The source's timer phase is drawn from the shared random source, so the seed must be set
        // before the source is added; otherwise the number of firings in a given step could
        // change.
        RandomSharedSeed(1);
        const float lifetime[2] = {1, 1};
        handle = GrLightningCreate(0, lifetime, 0, numSegments, 0, 5, 1, jitter, 0);
        ptr = IGrLightningFromHandle(handle);
        GrLightningAddSource(handle, LIGHTNING_SHAPE_CIRCLE, 0.5f, ZERO_RADIUS, {0, 0, 10}, 1);
        GrLightningAddTarget(handle, LIGHTNING_SHAPE_CIRCLE, ZERO_RADIUS, {10, 0, 10});
    }
    ~Bolts() { GrLightningClose(handle); }

    void Output(std::vector<LightningVertex>* vertices, std::vector<uint16_t>* indices) {
        CGrCameraSnapshot* camera = new CGrCameraSnapshot;
        camera->AddRef();
        GrMatrix identity;
        GrMatrixIdentity(&identity);
        vertices->resize(ptr->GetVertexCount());
        indices->resize(ptr->GetIndexCount());
        // Starts at a value other than the expected 0, so the check shows that OutputVertices
        // writes it.
        uint32_t preTransformed = 9;
        ptr->OutputVertices(ptr->GetVertexCount(), vertices->data(), LightningVertex::Fvf, ptr->GetIndexCount(),
                            indices->data(), &identity, camera, &preTransformed, 0);
        EXPECT_EQ(preTransformed, 0u);
        camera->Release();
    }
};

TEST(GrLightning, OneSegmentBoltIsFourVerticesAndTwoTriangles) {
    Bolts bolts;
    // The source timer starts at 41 / 32767 of the period, so 0.6 s fires once.
    EXPECT_EQ(GrLightningUpdate(bolts.handle, 0.6f, 1, 1), 1);
    ASSERT_EQ(bolts.ptr->m_bolts.Count(), 1u);
    std::vector<LightningVertex> vertices;
    std::vector<uint16_t> indices;
    bolts.Output(&vertices, &indices);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    ASSERT_EQ(vertices.size(), 4u);
    // Seen from the origin the strip widens along y; a texture repeat every 5 units.
    const float expected[4][5] = {{0, 0, 10, 0, 0.5f}, {5, -1, 10, 1, 0}, {5, 1, 10, 1, 1}, {10, 0, 10, 2, 0.5f}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_NEAR(vertices[i].position.x, expected[i][0], 0.01f) << i;
        EXPECT_NEAR(vertices[i].position.y, expected[i][1], 0.01f) << i;
        EXPECT_NEAR(vertices[i].position.z, expected[i][2], 0.01f) << i;
        EXPECT_FLOAT_EQ(vertices[i].u, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, expected[i][4]) << i;
        EXPECT_EQ(vertices[i].diffuse, 0xFFFFFFFFu);
    }
}

TEST(GrLightning, ProfileRepeatsForASeed) {
    Bolts first(4, 0.5f);
    GrLightningUpdate(first.handle, 0.6f, 1, 1);
    ASSERT_EQ(first.ptr->m_bolts.Count(), 1u);
    const std::vector<float> profile(first.ptr->m_bolts[0].profile, first.ptr->m_bolts[0].profile + 12);
    // The constructor seeds again, so this bolt draws the same numbers as the first, whose update
    // must already be over by now.
    Bolts second(4, 0.5f);
    GrLightningUpdate(second.handle, 0.6f, 1, 1);
    EXPECT_EQ(std::vector<float>(second.ptr->m_bolts[0].profile, second.ptr->m_bolts[0].profile + 12), profile);
    // Four segments make ten vertices: two tips and four pairs, so six points with two of the
    // twelve floats for each. Entries 0 and 10 belong to the ends, which jitter leaves in place;
    // entry 4 lies between them.
    EXPECT_EQ(profile[0], 0);
    EXPECT_EQ(profile[10], 0);
    EXPECT_NE(profile[4], 0);
    std::vector<LightningVertex> vertices;
    std::vector<uint16_t> indices;
    first.Output(&vertices, &indices);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 4, 6, 5, 5, 6, 7, 6, 8, 7,
                                              7, 8, 9}));
}

TEST(GrLightning, LongUpdateAdvancesOneSecond) {
    Bolts bolts;
    GrLightningUpdate(bolts.handle, 0.6f, 1, 1);
    ASSERT_EQ(bolts.ptr->m_bolts.Count(), 1u);
    // The 1 s lifetime would end the bolt in the next step, so it is raised first. An age of 1
    // then shows that the 5 s were cut and that the bolt was born at age 0.
    bolts.ptr->m_bolts[0].lifetime = 10;
    GrLightningUpdate(bolts.handle, 5, 0, 1);
    EXPECT_FLOAT_EQ(bolts.ptr->m_bolts[0].age, 1);
}

TEST(GrLightning, BoundsCoverTheEndsAndOutliveTheLastBolt) {
    Bolts bolts;
    GrLightningUpdate(bolts.handle, 0.6f, 1, 1);
    GrLightningUpdate(bolts.handle, 0.1f, 0, 1);
    const GrBound bound = bolts.ptr->m_bound;
    EXPECT_FLOAT_EQ(bound.m_boxExtent.x, 5);
    // The bolt dies; the bounds stay as they were.
    EXPECT_EQ(GrLightningUpdate(bolts.handle, 1, 0, 1), 0);
    EXPECT_EQ(memcmp(&bolts.ptr->m_bound, &bound, sizeof(bound)), 0);
}

TEST(GrLightning, WithoutFlickerABoltKeepsItsProfile) {
    Bolts bolts(4, 0.5f);
    GrLightningUpdate(bolts.handle, 0.6f, 1, 1);
    // The pointer is used again after the next update, which relies on the bolt living on: 0.3 s
    // is short of its lifetime, and no other bolt is started.
    const float* profile = bolts.ptr->m_bolts[0].profile;
    const std::vector<float> born(profile, profile + 12);
    GrLightningUpdate(bolts.handle, 0.3f, 0, 1);
    EXPECT_EQ(std::vector<float>(profile, profile + 12), born);
}

TEST(GrLightning, UnreachableTargetStartsNothing) {
    Bolts bolts;
    // 0.9 s is long enough for one firing, so the last argument of 0 is what holds the bolt back.
    EXPECT_EQ(GrLightningUpdate(bolts.handle, 0.9f, 1, 0), 0);
    EXPECT_EQ(bolts.ptr->m_bolts.Count(), 0u);
}

TEST(GrLightning, MovingEndpointsDragsLiveBolts) {
    Bolts bolts;
    GrLightningUpdate(bolts.handle, 0.6f, 1, 1);
    // No update runs before the checks, so setting an end must itself reach the bolts already
    // alive.
    GrLightningSetSource(bolts.handle, 0, LIGHTNING_SHAPE_CIRCLE, 0.5f, ZERO_RADIUS, {0, 2, 10}, 1);
    GrLightningSetTarget(bolts.handle, 0, LIGHTNING_SHAPE_CIRCLE, ZERO_RADIUS, {10, 0, 13});
    EXPECT_FLOAT_EQ(bolts.ptr->m_bolts[0].start.y, 2);
    EXPECT_FLOAT_EQ(bolts.ptr->m_bolts[0].end.z, 13);
}

TEST(GrLightning, ZeroPeriodIsFloored) {
    Bolts bolts;
    GrLightningSetSource(bolts.handle, 0, LIGHTNING_SHAPE_CIRCLE, 0, ZERO_RADIUS, {0, 0, 10}, 1);
    // 0.5 s at the 0.01 s floor: about fifty bolts, not a loop without end.
    GrLightningUpdate(bolts.handle, 0.5f, 1, 1);
    // Bolts live 1 s, so none has died after 0.5 s and the count equals the firings, give or take
    // one for timer phase and rounding.
    EXPECT_GE(bolts.ptr->m_bolts.Count(), 49u);
    EXPECT_LE(bolts.ptr->m_bolts.Count(), 51u);
}

TEST(GrLightning, ColorRampSamplesSixteenTimesOverTheLifetime) {
    Bolts bolts;
    const float times[2] = {0, 1.5f};
    const uint32_t colors[2] = {0xFF000000, 0xFF969696};
    GrLightningSetColorRamp(bolts.handle, 2, times, colors);
    // Lifetime 1 s: 16 samples, 15 per second; sample 5 at 1/3 s is 2/9 of
    // the way, 150 * 2 / 9 = 33.3 truncated.
    ASSERT_EQ(bolts.ptr->m_colors.Count(), 16u);
    EXPECT_FLOAT_EQ(bolts.ptr->m_colorRate, 15);
    EXPECT_EQ(bolts.ptr->m_colors[0], 0xFF000000u);
    EXPECT_EQ(bolts.ptr->m_colors[5], 0xFF212121u);
    GrLightningSetColorRamp(bolts.handle, 1, times, &colors[1]);
    ASSERT_EQ(bolts.ptr->m_colors.Count(), 1u);
    EXPECT_EQ(bolts.ptr->m_colors[0], 0xFF969696u);
    EXPECT_EQ(bolts.ptr->m_colorRate, 0);
}

}  // namespace
