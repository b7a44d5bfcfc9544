// Geosets: creation with groups, copies and clones, appending into a combined
// model, the back-end's services, and the ray, cone and cylinder queries with
// answers worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grservices.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

const float INF = std::numeric_limits<float>::infinity();

// The tilted triangle of the plane z = 10 + x, facing a viewer at the origin looking along +z.
const float TILTED[] = {-1, -1, 9, 0, 1, 10, 1, -1, 11};
const uint16_t FRONT[] = {0, 1, 2};
const uint16_t BACK[] = {0, 2, 1};

struct Geo {
    HGrGeoset handle;
    explicit Geo(HGrGeoset h) : handle(h) {}
    Geo(const float* positions, unsigned vertexCount, const uint16_t* indices, unsigned indexCount)
        : handle(GrGeosetCreate(vertexCount, GR_FVF_POSITION, positions, indexCount, indices, 0)) {}
    ~Geo() { GrGeosetClose(handle); }
    CGrGeoset* Ptr() const { return IGrGeosetFromHandle(handle); }
};

class GeosetQuery : public testing::Test {
protected:
    void SetUp() override { GrTransformTestReset(); }
    void TearDown() override { GrTransformTestReset(); }
};

float Ray(const Geo& g, Coord3f origin, float slope = 0, float dist = 100) {
    GrGeosetIntersectRay(g.handle, origin, {0, 0, 1}, slope, &dist);
    return dist;
}

float Cylinder(const Geo& g, Coord3f origin, float radius, float dist = 100) {
    GrGeosetIntersectCylinder(g.handle, origin, {0, 0, 1}, radius, &dist);
    return dist;
}

TEST_F(GeosetQuery, ExactRayHitsTheFrontFaceOnly) {
    Geo front(TILTED, 3, FRONT, 3), back(TILTED, 3, BACK, 3);
    float dist = 100;
    EXPECT_EQ(GrGeosetIntersectRay(front.handle, {0, 0, 0}, {0, 0, 1}, 0, &dist), 1u);
    EXPECT_NEAR(dist, 10, 1e-4f);
    // Nothing nearer than what is already known is no hit.
    dist = 5;
    EXPECT_EQ(GrGeosetIntersectRay(front.handle, {0, 0, 0}, {0, 0, 1}, 0, &dist), 0u);
    EXPECT_EQ(dist, 5);
    EXPECT_EQ(Ray(back, {0, 0, 0}), 100);
    EXPECT_EQ(Ray(front, {5, 0, 0}), 100);  // beside it
    EXPECT_NEAR(Ray(front, {0.5f, -0.5f, 0}), 10.5f, 1e-4f);
    // From behind the plane the triangle lies behind the origin.
    EXPECT_EQ(Ray(front, {0, 0, 20}), 100);
}

TEST_F(GeosetQuery, ConeAndCylinderTouchTheNearSideOfTheTiltedPlane) {
    Geo front(TILTED, 3, FRONT, 3), back(TILTED, 3, BACK, 3);
    // The cylinder's rim meets z = 10 + x at x = -r. Ray space is built with
    // the fast reciprocal root: across the ray it is good to about 1/1000.
    EXPECT_NEAR(Cylinder(front, {0, 0, 0}, 0.25f), 9.75f, 2e-3f);
    // The cone x = -k z meets it at z = 10 / (1 + k).
    EXPECT_NEAR(Ray(front, {0, 0, 0}, 0.02f), 10 / 1.02f, 2e-3f);
    // All three vertices inside: the smallest vertex depth.
    EXPECT_NEAR(Cylinder(front, {0, 0, 0}, 10), 9, 1e-5f);
    EXPECT_NEAR(Ray(front, {0, 0, 0}, 1), 9, 1e-5f);
    // A face turned away is never hit, also by the sweeps.
    EXPECT_EQ(Cylinder(back, {0, 0, 0}, 10), 100);
    EXPECT_EQ(Ray(back, {0, 0, 0}, 1), 100);
}

TEST_F(GeosetQuery, CylinderBesideTheTriangleTouchesItsEdges) {
    // A flat triangle at z = 10 whose nearest vertex is 1.80 off the axis.
    const float flat[] = {-3.5f, -1, 10, -2.5f, 1, 10, -1.5f, -1, 10};
    Geo g(flat, 3, FRONT, 3);
    EXPECT_EQ(Ray(g, {0, 0, 0}), 100);
    EXPECT_EQ(Cylinder(g, {0, 0, 0}, 1.5f), 100);
    EXPECT_NEAR(Cylinder(g, {0, 0, 0}, 2), 10, 1e-5f);
    // The same edges against a cone that is 2 wide at depth 10.
    EXPECT_NEAR(Ray(g, {0, 0, 0}, 0.2f), 10, 1e-5f);
}

TEST_F(GeosetQuery, EdgeAlongTheAxisCountsOnlyInsideTheCylinder) {
    // A triangle standing in a plane along the ray; its edge from (1, 0, 5)
    // to (1, 0, 15) runs parallel to the axis, 1 away: outside a cylinder of
    // radius 0.5. The cylinder first meets the edge from (-1, 0.5, 20) back
    // to (1, 0, 5), at depth 20 - 15 (4.5 + sqrt(3.25)) / 8.5.
    const float standing[] = {1, 0, 5, 1, 0, 15, -1, 0.5f, 20};
    Geo g(standing, 3, FRONT, 3);
    EXPECT_NEAR(Cylinder(g, {0, 0, 0}, 0.5f), 20 - 15 * (4.5f + std::sqrt(3.25f)) / 8.5f, 0.02f);
}

TEST_F(GeosetQuery, OutcodesAndDegenerateTriangles) {
    // A ray through a vertex at x = 0 counts that vertex as x >= 0: a triangle
    // wholly at x >= 0 is rejected by its outcodes.
    const float corner[] = {0, 0, 10, 1, 1, 10, 1, -1, 10};
    Geo atVertex(corner, 3, FRONT, 3);
    EXPECT_EQ(Ray(atVertex, {0, 0, 0}), 100);
    // A ray in the triangle's plane that crosses it in projection: the smallest vertex depth.
    const float edgeOn[] = {-1, -1, 10, 1, 1, 11, -1, -1, 14};
    Geo inPlane(edgeOn, 3, FRONT, 3);
    EXPECT_NEAR(Ray(inPlane, {0, 0, 0}), 10, 1e-5f);
    // A triangle without area under the ray is passed over; the query goes on
    // to the triangle behind it.
    const float sliver[] = {-1, -1, 10, 0, 0, 10, 1, 1, 10, -1, -1, 20, -1, 2, 20, 2, -1, 20};
    const uint16_t both[] = {0, 1, 2, 0, 0, 1, 3, 4, 5};
    Geo degenerate(sliver, 6, both, 9);
    EXPECT_NEAR(Ray(degenerate, {0, 0, 0}), 20, 1e-5f);
    EXPECT_NEAR(Cylinder(degenerate, {0, 0, 0}, 0.5f), 10, 1e-5f);
}

TEST_F(GeosetQuery, WorldMatrixAndGroupMatrices) {
    Geo front(TILTED, 3, FRONT, 3);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, 5});
    EXPECT_NEAR(Ray(front, {0, 0, 0}), 15, 1e-4f);
    GrTransformTestReset();

    // Two groups: the first triangle moves with matrix 0, the second with matrix 1.
    struct Vertex {
        float p[3];
        uint32_t group;
    };
    const Vertex vertices[] = {{{-1, -1, 10}, 0}, {{-1, 2, 10}, 0}, {{2, -1, 10}, 0},
                               {{-1, -1, 30}, 1}, {{-1, 2, 30}, 1}, {{2, -1, 30}, 1}};
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5};
    Geo grouped(GrGeosetCreateGrouped(6, GR_FVF_POSITION | GR_FVF_GROUP, vertices, 6, indices,
                                      GrGeosetGroups{2, nullptr, 0, nullptr}, 0));
    GrMatrix matrices[2];
    GrMatrixIdentity(&matrices[0]);
    GrMatrixIdentity(&matrices[1]);
    matrices[0].m[0][3] = 50;  // the first triangle moves out of the ray's way
    matrices[1].m[2][3] = -5;
    float dist = 100;
    EXPECT_EQ(IGrGeosetIntersectRay(grouped.Ptr(), matrices, {0, 0, 0}, {0, 0, 1}, 0, &dist), 1u);
    EXPECT_NEAR(dist, 25, 1e-4f);
    // A direction of length 2 measures depths in its own units.
    dist = 100;
    GrMatrixIdentity(&matrices[0]);
    EXPECT_EQ(IGrGeosetIntersectRay(grouped.Ptr(), matrices, {0, 0, 0}, {0, 0, 2}, 0, &dist), 1u);
    EXPECT_NEAR(dist, 20, 1e-3f);
}

TEST_F(GeosetQuery, CollectTrianglesGivesStoredPositions) {
    const float two[] = {-1, -1, 10, -1, 2, 10, 2, -1, 10, 5, 5, 10, 5, 6, 10, 6, 5, 10};
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5};
    Geo g(two, 6, indices, 6);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, 100});
    TArray<Coord3f> hits;
    GrGeosetCollectTriangles(g.handle, {0, 0, 0}, {0, 0, 1}, 0, &hits);
    ASSERT_EQ(hits.Count(), 3u);
    EXPECT_EQ(memcmp(hits.Ptr(), two, sizeof(float) * 9), 0);
    GrGeosetCollectTriangles(g.handle, {0, 0, 0}, {0, 0, 1}, 8, &hits);
    EXPECT_EQ(hits.Count(), 9u);  // appended: both triangles touch the wide cylinder
}

TEST(Geoset, CreationCountsGroupsAndTransforms) {
    struct Vertex {
        float p[3];
        uint32_t group;
    };
    const Vertex vertices[] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 1}, {{1, 1, 1}, 2}, {{2, 2, 2}, 2}};
    const uint32_t transformCounts[] = {1, 2, 1};
    const uint32_t transforms[] = {4, 0, 7, 1};
    Geo g(GrGeosetCreateGrouped(5, GR_FVF_POSITION | GR_FVF_GROUP, vertices, 0, nullptr,
                                GrGeosetGroups{3, transformCounts, 4, transforms}, 0));
    const CGrGeoset* ptr = g.Ptr();
    EXPECT_EQ(ptr->GetType(), (unsigned)DDI_GEOSET);
    EXPECT_EQ(IGrObjectGetDdiId(ptr), ptr->GetId());
    EXPECT_EQ(IGrGeosetGetGroupCount(ptr), 3u);
    EXPECT_EQ(IGrGeosetGetTransformRange(ptr), 8u);
    EXPECT_EQ(ptr->m_data->m_vertexSize, 16u);
    EXPECT_EQ((std::vector<uint32_t>(ptr->m_data->m_groupVertexCount.begin(), ptr->m_data->m_groupVertexCount.end())),
              (std::vector<uint32_t>{2, 1, 2}));
    const TArray<uint32_t>*counts, *indices;
    IGrGeosetGetTransforms(ptr, &counts, &indices);
    EXPECT_EQ((*counts)[1], 2u);
    EXPECT_EQ(indices->Count(), 4u);
    GrBound bounds[3];
    IGrGeosetCalcGroupBounds(ptr, bounds);
    EXPECT_EQ(bounds[1].m_centre.y, 1);
    EXPECT_EQ(bounds[2].m_centre.x, 1.5f);

    // Group count 0 is one group; a grouped format with one group is allowed.
    Geo zero(GrGeosetCreateGrouped(2, GR_FVF_POSITION | GR_FVF_GROUP, vertices, 0, nullptr,
                                   GrGeosetGroups{0, nullptr, 0, nullptr}, 0));
    EXPECT_EQ(IGrGeosetGetGroupCount(zero.Ptr()), 1u);
    EXPECT_EQ(IGrGeosetGetTransformRange(zero.Ptr()), 1u);
}

TEST(Geoset, CreationChecks) {
    EXPECT_EXIT(GrGeosetCreateGrouped(0, GR_FVF_POSITION | GR_FVF_GROUP, nullptr, 0, nullptr,
                                      GrGeosetGroups{2, nullptr, 0, nullptr}, 0),
                testing::ExitedWithCode(1), "groupCount == 1");
    EXPECT_EXIT(GrGeosetCreate(0, GR_FVF_NORMAL, nullptr, 0, nullptr, 0), testing::ExitedWithCode(1),
                "vertexFvf & GR_FVF_POSITION");
    const uint32_t zeroCount[] = {0};
    EXPECT_EXIT(GrGeosetCreateGrouped(0, GR_FVF_POSITION, nullptr, 0, nullptr, GrGeosetGroups{1, zeroCount, 0, nullptr},
                                      0),
                testing::ExitedWithCode(1), "geo->groupTransformCount\\[group\\]");
    // A vertex naming a group that does not exist.
    struct Vertex {
        float p[3];
        uint32_t group;
    } bad[] = {{{0, 0, 0}, 2}};
    EXPECT_EXIT(GrGeosetCreateGrouped(1, GR_FVF_POSITION | GR_FVF_GROUP, bad, 0, nullptr,
                                      GrGeosetGroups{2, nullptr, 0, nullptr}, 0),
                testing::ExitedWithCode(1), "index < m_count");
}

TEST(Geoset, AdoptsHeapBlocksAndServesTheBackEnd) {
    float* vertices = (float*)ALLOC(sizeof(TILTED));
    memcpy(vertices, TILTED, sizeof(TILTED));
    uint16_t* indices = (uint16_t*)ALLOC(sizeof(FRONT));
    memcpy(indices, FRONT, sizeof(FRONT));
    Geo g(GrGeosetCreate(3, GR_FVF_POSITION, vertices, 3, indices, GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES));
    EXPECT_EQ(g.Ptr()->m_data->m_vertices.Ptr(), (uint8_t*)vertices);
    EXPECT_EQ(g.Ptr()->m_data->m_indices.Ptr(), indices);

    const DdiServices* services = IGrGetServices();
    unsigned count, used;
    const uint16_t* gotIndices;
    services->geosetGetIndices(g.Ptr()->GetId(), &count, &gotIndices, &used);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(gotIndices, indices);
    EXPECT_EQ(used, 3u);
    const void* gotVertices;
    uint32_t fvf;
    services->geosetGetVertices(g.Ptr()->GetId(), &count, &gotVertices, &fvf);
    EXPECT_EQ(gotVertices, (const void*)vertices);
    EXPECT_EQ(fvf, GR_FVF_POSITION);
    EXPECT_EXIT(services->geosetGetIndices(1000, &count, &gotIndices, &used), testing::ExitedWithCode(1), "");
}

TEST(Geoset, CopyAndCloneReplaceTheIndexList) {
    struct Vertex {
        float p[3];
        uint32_t group;
    };
    const Vertex vertices[] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 1}, {{1, 1, 1}, 2}, {{2, 2, 2}, 2}};
    const uint16_t indices[] = {0, 1, 2, 2, 3, 4};
    const auto make = [&] {
        return GrGeosetCreateGrouped(5, GR_FVF_POSITION | GR_FVF_GROUP, vertices, 6, indices,
                                     GrGeosetGroups{3, nullptr, 0, nullptr}, 0);
    };
    Geo g(make());
    const uint16_t fewer[] = {0, 1, 2};
    Geo copy(GrGeosetCopy(g.handle, 3, fewer, 0));
    EXPECT_NE(copy.Ptr()->GetId(), g.Ptr()->GetId());
    EXPECT_NE(copy.Ptr()->m_data, g.Ptr()->m_data);
    EXPECT_EQ(IGrGeosetGetIndexCount(copy.Ptr()), 3u);
    EXPECT_EQ(IGrGeosetGetIndexCount(g.Ptr()), 6u);
    EXPECT_EQ(IGrGeosetGetGroupCount(copy.Ptr()), 3u);

    // Groups are kept while the vertices before them fit in the used count
    // (group vertex counts 2, 1, 2).
    struct Case {
        unsigned used, groups;
    };
    for (const Case& c : {Case{5, 3}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        Geo clone(make());
        const int id = clone.Ptr()->GetId();
        GrGeosetClone(clone.handle, 3, fewer, c.used, 0);
        EXPECT_EQ(IGrGeosetGetGroupCount(clone.Ptr()), c.groups) << c.used;
        EXPECT_EQ(IGrGeosetGetVertexCount(clone.Ptr()), c.used);
        EXPECT_EQ(IGrGeosetGetIndexCount(clone.Ptr()), 3u);
        EXPECT_EQ(clone.Ptr()->GetId(), id);
    }
}

TEST(Geoset, CloneAndCloseReleaseTheBackEndCopy) {
    HGrDevice dev = CreateQuietDevice();
    const int device = DeviceIndex(dev);
    Geo g(TILTED, 3, FRONT, 3);
    const int id = g.Ptr()->GetId();
    const std::vector<uint8_t> release = Bytes().U32(16).U32(DDI_CMD_RELEASE).U32(DDI_GEOSET).U32((uint32_t)id);
    DdiIdSetResident(device, DDI_GEOSET, id);
    GrGeosetClone(g.handle, 3, BACK, 3, 0);
    GrDeviceFlush(dev);
    EXPECT_EQ(Recorder::Sent(device), release);
    Recorder::Reset();
    // The next draw uploads again; closing the last handle releases that copy too.
    DdiIdSetResident(device, DDI_GEOSET, id);
    GrGeosetClose(g.handle);
    g.handle = GrGeosetCreate(3, GR_FVF_POSITION, TILTED, 3, FRONT, 0);
    GrDeviceFlush(dev);
    EXPECT_EQ(Recorder::Sent(device), release);
    GrDeviceClose(dev);
}

TEST(Geoset, AppendOffsetsIndicesAndRefusesPast65536Vertices) {
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    Geo g(positions, 3, FRONT, 3);
    std::vector<float> vertices(3 * 6, -1);
    std::vector<uint16_t> indices(6, 0xffff);
    const GrGeosetCombined combined = {(uint8_t*)vertices.data(), 6, GR_FVF_POSITION, 12, indices.data(), 6};
    GrMatrix world, texture;
    GrMatrixIdentity(&world);
    GrMatrixIdentity(&texture);
    world.m[2][3] = 5;
    unsigned vertexOffset = 0, indexOffset = 0;
    ASSERT_TRUE(IGrGeosetAppend(g.Ptr(), combined, &vertexOffset, &indexOffset, nullptr, texture));
    ASSERT_TRUE(IGrGeosetAppend(g.Ptr(), combined, &vertexOffset, &indexOffset, &world, texture));
    EXPECT_EQ(vertexOffset, 6u);
    EXPECT_EQ(indexOffset, 6u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(vertices[5], 0);
    EXPECT_EQ(vertices[9 + 5], 5);  // the second copy went through the world matrix
    // No room left in the combined arrays.
    EXPECT_FALSE(IGrGeosetAppend(g.Ptr(), combined, &vertexOffset, &indexOffset, nullptr, texture));

    // 16-bit indices: a geoset whose vertices would pass 65536 is refused
    // instead of having its indices wrap.
    std::vector<float> big(3 * 40000, 0);
    std::vector<uint16_t> bigIndices = {0, 1, 39999};
    Geo large(big.data(), 40000, bigIndices.data(), 3);
    std::vector<float> out(3 * 80000);
    std::vector<uint16_t> outIndices(6);
    const GrGeosetCombined wide = {(uint8_t*)out.data(), 80000, GR_FVF_POSITION, 12, outIndices.data(), 6};
    vertexOffset = indexOffset = 0;
    EXPECT_TRUE(IGrGeosetAppend(large.Ptr(), wide, &vertexOffset, &indexOffset, nullptr, texture));
    EXPECT_FALSE(IGrGeosetAppend(large.Ptr(), wide, &vertexOffset, &indexOffset, nullptr, texture));
    EXPECT_EQ(vertexOffset, 40000u);
    EXPECT_EQ(indexOffset, 3u);
}

TEST(Geoset, FillsTextureSetsItLacks) {
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    Geo g(positions, 3, FRONT, 3);
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(2);
    std::vector<float> vertices(7 * 4, 9);
    const GrGeosetCombined combined = {(uint8_t*)vertices.data(), 4, fvf, 28, nullptr, 0};
    const float uv[2] = {0.25f, 0.75f};
    IGrGeosetFillTexCoords(g.Ptr(), combined, 1, uv, 1);
    for (unsigned v = 0; v < 4; ++v) {
        EXPECT_EQ(vertices[7 * v + 5], v ? 0.25f : 9) << v;
        EXPECT_EQ(vertices[7 * v + 6], v ? 0.75f : 9) << v;
    }
    IGrGeosetClearTexCoords(g.Ptr(), combined, 0, 0);
    EXPECT_EQ(vertices[3], 0);
    EXPECT_EQ(vertices[7 * 3 + 3], 9);
    // Past the end of the combined array.
    EXPECT_EXIT(IGrGeosetFillTexCoords(g.Ptr(), combined, 2, uv, 1), testing::ExitedWithCode(1), "curr < destTerm");
}

}  // namespace
