/*
 * Checks MeshReduceBuildAdjacency on meshes small enough to work out by hand. Build supplies the
 * vertex size, the counts and a default tolerance of 0.1, and Values turns the result arrays into
 * vectors so that whole lists compare at once. The cases cover welding, neighbours by index and by
 * position, a repeated side and the argument checks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/services/meshreduce/meshreduce.h"

namespace {

struct AdjVertex {
    float x, y, z;
    float u, v;
};

std::vector<int32_t> Values(const TArray<int32_t>& array) {
    return std::vector<int32_t>(array.begin(), array.end());
}
std::vector<uint16_t> Values(const TArray<uint16_t>& array) {
    return std::vector<uint16_t>(array.begin(), array.end());
}

int Build(const std::vector<AdjVertex>& vertices, const std::vector<uint16_t>& indices, MeshReduceAdjacency* adj,
          float tolerance = 0.1f) {
    return MeshReduceBuildAdjacency(sizeof(AdjVertex), (unsigned)vertices.size(), vertices.data(),
                                    (unsigned)indices.size(), indices.data(), tolerance, adj);
}

TEST(MeshReduceWeld, NearVerticesShareAGroupNewestFirst) {
    const std::vector<AdjVertex> vertices = {
        {0, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, {0.05f, 0, 0, 1, 0}, {0, 5, 0, 0, 0}, {0, 0.03f, 0, 0, 1},
    };
    MeshReduceAdjacency adj;
    EXPECT_EQ(Build(vertices, {0, 1, 3}, &adj), 0);
    // Vertices 2 and 4 lie 0.05 and 0.03 from vertex 0, so the three weld: the count 3, then the
    // members from last added to first. Vertices 1 and 3 stand alone and are left out.
    EXPECT_EQ(Values(adj.sharedGroups), (std::vector<uint16_t>{3, 4, 2, 0}));
}

TEST(MeshReduceWeld, NeighbouringBucketsStillWeld) {
    // Tolerance 0.1 files coordinate sums by whole units: 0.99 and 1.01 lie
    // in buckets 0 and 1, -0.04 and 0.04 both in bucket 0 (truncation).
    const std::vector<AdjVertex> vertices = {
        {0.99f, 0, 0, 0, 0}, {1.01f, 0, 0, 0, 0}, {-0.04f, 0, 0, 0, 0}, {0.04f, 0, 0, 0, 0}, {0, 7, 0, 0, 0},
        {1.2f, 0, 0, 0, 0},  // too far from 0.99
    };
    MeshReduceAdjacency adj;
    EXPECT_EQ(Build(vertices, {0, 2, 4, 1, 4, 3}, &adj), 0);
    // Vertex 1 joins vertex 0 across the bucket border, 0.02 away; vertices 2 and 3 are 0.08
    // apart. Groups come out in order of creation.
    EXPECT_EQ(Values(adj.sharedGroups), (std::vector<uint16_t>{2, 1, 0, 2, 3, 2}));
}

TEST(MeshReduceAdjacency, QuadSharesItsDiagonal) {
    const std::vector<AdjVertex> vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    MeshReduceAdjacency adj;
    EXPECT_EQ(Build(vertices, {0, 1, 2, 2, 1, 3}, &adj), 0);
    // Side 1 runs 1 to 2 and side 3 runs 2 to 1, so each names the other's triangle; the other
    // four sides are open.
    EXPECT_EQ(Values(adj.neighboursByIndex), (std::vector<int32_t>{-1, 1, -1, 0, -1, -1}));
    EXPECT_EQ(Values(adj.neighboursByPosition), Values(adj.neighboursByIndex));
    EXPECT_TRUE(Values(adj.sharedGroups).empty());
}

TEST(MeshReduceAdjacency, SeamIsANeighbourByPositionOnly) {
    // The diagonal's vertices are copied with other texture coordinates.
    const std::vector<AdjVertex> vertices = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}, {1, 0, 0, 5, 0}, {0, 1, 0, 0, 5},
    };
    MeshReduceAdjacency adj;
    EXPECT_EQ(Build(vertices, {0, 1, 2, 5, 4, 3}, &adj), 0);
    EXPECT_EQ(Values(adj.neighboursByIndex), (std::vector<int32_t>{-1, -1, -1, -1, -1, -1}));
    // Welding puts 4 with 1 and 5 with 2, so side 5 to 4 counts as the reverse of side 1 to 2.
    EXPECT_EQ(Values(adj.neighboursByPosition), (std::vector<int32_t>{-1, 1, -1, 0, -1, -1}));
    EXPECT_EQ(Values(adj.sharedGroups), (std::vector<uint16_t>{2, 4, 1, 2, 5, 2}));
}

TEST(MeshReduceAdjacency, RepeatedDirectedSideKeepsTheFirstTriangle) {
    // Three triangles on one side 0-1, two of them running it the same way.
    const std::vector<AdjVertex> vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, -1, 0, 0, 0},
                                          {0, 0, 1, 0, 0}};
    MeshReduceAdjacency adj;
    EXPECT_EQ(Build(vertices, {0, 1, 2, 1, 0, 3, 0, 1, 4}, &adj), 1);
    EXPECT_EQ(adj.neighboursByIndex[0], 1);
    // Side 1 to 0 could pair with triangle 0 or 2, and the first one filed wins. Triangle 2 still
    // finds triangle 1 below, so neighbours need not be mutual.
    EXPECT_EQ(adj.neighboursByIndex[3], 0);
    EXPECT_EQ(adj.neighboursByIndex[6], 1);
}

TEST(MeshReduceAdjacencyDeath, Misuse) {
    const std::vector<AdjVertex> vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
    // The fourth index serves the first check alone; the later calls pass a count of 3.
    const uint16_t indices[] = {0, 1, 2, 0};
    MeshReduceAdjacency adj;
    EXPECT_EXIT(MeshReduceBuildAdjacency(sizeof(AdjVertex), 3, vertices.data(), 4, indices, 0.1f, &adj),
                testing::ExitedWithCode(1), "indexCount % 3 == 0");
    EXPECT_EXIT(MeshReduceBuildAdjacency(8, 3, vertices.data(), 3, indices, 0.1f, &adj), testing::ExitedWithCode(1),
                "vertexSize >= ");
    EXPECT_EXIT(MeshReduceBuildAdjacency(sizeof(AdjVertex), 3, vertices.data(), 3, indices, 0.1f, nullptr),
                testing::ExitedWithCode(1), "result");
}

}  // namespace
