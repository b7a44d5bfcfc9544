#include "engine/services/meshreduce/meshreduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gr/grfvf.h"

namespace {

struct Vertex {
    float x, y, z;
    float u, v;
};

const uint32_t FVF = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);

// A mesh with its adjacency, reduced with border and seam weights of 100.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> locked;
    MeshReduceAdjacency adj;

    void Build() {
        MeshReduceBuildAdjacency(sizeof(Vertex), (unsigned)vertices.size(), vertices.data(), (unsigned)indices.size(),
                                 indices.data(), 0.1f, &adj);
    }
    std::vector<uint16_t> ToCount(unsigned target) {
        TArray<uint16_t> out;
        MeshReduceToCount(FVF, (unsigned)vertices.size(), vertices.data(), (unsigned)indices.size(), indices.data(),
                          (unsigned)locked.size(), locked.data(), adj, target, 100, 100, &out);
        return std::vector<uint16_t>(out.begin(), out.end());
    }
    std::vector<uint16_t> ToError(float maxError) {
        TArray<uint16_t> out;
        MeshReduceToError(FVF, (unsigned)vertices.size(), vertices.data(), (unsigned)indices.size(), indices.data(),
                          (unsigned)locked.size(), locked.data(), adj, maxError, 100, 100, &out);
        return std::vector<uint16_t>(out.begin(), out.end());
    }
};

// 3 x 3 vertices, row by row, 8 triangles; vertex 4 is the only inner one.
Mesh Grid() {
    Mesh mesh;
    for (unsigned i = 0; i < 9; ++i)
        mesh.vertices.push_back({(float)(i % 3), (float)(i / 3), 0, (float)(i % 3) / 2, (float)(i / 3) / 2});
    for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < 2; ++x) {
            const uint16_t a = (uint16_t)(3 * y + x);
            const uint16_t quad[] = {a, (uint16_t)(a + 1), (uint16_t)(a + 3), (uint16_t)(a + 3), (uint16_t)(a + 1),
                                     (uint16_t)(a + 4)};
            mesh.indices.insert(mesh.indices.end(), quad, quad + 6);
        }
    }
    return mesh;
}

bool Uses(const std::vector<uint16_t>& indices, uint16_t v) {
    return std::find(indices.begin(), indices.end(), v) != indices.end();
}

void ExpectNoDegenerateTriangle(const std::vector<uint16_t>& indices) {
    ASSERT_EQ(indices.size() % 3, 0u);
    for (unsigned i = 0; i < indices.size(); i += 3) {
        EXPECT_NE(indices[i], indices[i + 1]);
        EXPECT_NE(indices[i + 1], indices[i + 2]);
        EXPECT_NE(indices[i + 2], indices[i]);
    }
}

TEST(MeshReduce, TargetAtTheTriangleCountKeepsEveryTriangle) {
    Mesh mesh = Grid();
    mesh.Build();
    EXPECT_EQ(mesh.ToCount(8), mesh.indices);
    // A target above the count collapses nothing either.
    EXPECT_EQ(mesh.ToCount(9), mesh.indices);
}

TEST(MeshReduce, OnlyUnlockedVerticesGoAway) {
    Mesh mesh = Grid();
    mesh.locked = {0, 1, 2, 3, 5, 6, 7, 8};
    mesh.Build();
    // (8 - 4) / 2 = 2 collapses allowed, but once the inner vertex is gone
    // only edges between locked vertices are left.
    const std::vector<uint16_t> out = mesh.ToCount(4);
    EXPECT_EQ(out, (std::vector<uint16_t>{0, 1, 3, 1, 2, 5, 3, 1, 6, 6, 1, 7, 1, 5, 7, 7, 5, 8}));
    ExpectNoDegenerateTriangle(out);
}

TEST(MeshReduce, SingleTriangleBordersAreExpensiveButFinite) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
    mesh.indices = {0, 1, 2};
    mesh.Build();
    EXPECT_EQ(mesh.ToError(0.001f), mesh.indices);
    EXPECT_TRUE(mesh.ToError(1e30f).empty());
    // Locked all round, every collapse is infinite and stops the reduction.
    mesh.locked = {0, 1, 2};
    EXPECT_EQ(mesh.ToError(1e30f), mesh.indices);
}

TEST(MeshReduce, FlatGridCollapsesForFree) {
    Mesh mesh = Grid();
    for (Vertex& v : mesh.vertices)
        v.u = v.v = 0;
    mesh.Build();
    // Moving the inner vertex of a flat, untextured grid leaves every plane
    // in place; the borders keep their corners.
    const std::vector<uint16_t> out = mesh.ToError(0.001f);
    EXPECT_LT(out.size(), mesh.indices.size());
    EXPECT_FALSE(Uses(out, 4));
    for (uint16_t corner : {0, 2, 6, 8})
        EXPECT_TRUE(Uses(out, corner)) << corner;
    ExpectNoDegenerateTriangle(out);
    EXPECT_EQ(out, (std::vector<uint16_t>{6, 0, 8, 0, 2, 8}));
}

// The middle column is copied (9, 10, 11) with other texture coordinates for
// the upper row of quads: a seam along the middle row.
Mesh SeamGrid() {
    Mesh mesh = Grid();
    for (uint16_t v : {1, 4, 7}) {
        Vertex copy = mesh.vertices[v];
        copy.u += 5;
        mesh.vertices.push_back(copy);
    }
    for (unsigned i = 12; i < 24; ++i) {
        if (mesh.indices[i] % 3 == 1)
            mesh.indices[i] = (uint16_t)(9 + mesh.indices[i] / 3);
    }
    return mesh;
}

TEST(MeshReduce, SeamCopiesCollapseTogether) {
    Mesh mesh = SeamGrid();
    mesh.locked = {0, 1, 2, 3, 5, 6, 7, 8, 9, 11};
    mesh.Build();
    EXPECT_EQ(mesh.adj.sharedGroups.Count(), 9u);
    const std::vector<uint16_t> out = mesh.ToCount(6);
    EXPECT_FALSE(Uses(out, 4));
    EXPECT_FALSE(Uses(out, 10));
    ExpectNoDegenerateTriangle(out);
    // 4 and its copy 10 both went onto 5 along the seam, each taking one triangle.
    EXPECT_EQ(out, (std::vector<uint16_t>{0, 1, 3, 3, 1, 5, 1, 2, 5, 3, 5, 6, 6, 5, 11, 11, 5, 8}));
}

// A locked copy makes its seam edges infinite, so the free vertex leaves by
// an edge without copies.
TEST(MeshReduce, LockedSeamCopyStaysInPlace) {
    Mesh mesh = SeamGrid();
    mesh.locked = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
    mesh.Build();
    const std::vector<uint16_t> out = mesh.ToCount(6);
    EXPECT_FALSE(Uses(out, 4));
    EXPECT_TRUE(Uses(out, 10));
    ExpectNoDegenerateTriangle(out);
    // 4 went onto 1, which has no copy in use.
    EXPECT_EQ(out, (std::vector<uint16_t>{0, 1, 3, 1, 2, 5, 3, 10, 6, 6, 10, 11, 10, 5, 11, 11, 5, 8}));
}

// A copy of a locked vertex is free: a collapse whose copies would take the
// locked one along leaves it in place.
TEST(MeshReduce, LockedVertexWithAFreeCopyStays) {
    for (unsigned target : {2u, 4u}) {
        Mesh mesh = SeamGrid();
        mesh.locked = {4};
        mesh.Build();
        const std::vector<uint16_t> out = mesh.ToCount(target);
        EXPECT_TRUE(Uses(out, 4)) << target;
        ExpectNoDegenerateTriangle(out);
    }
}

// Triangles that name a vertex twice are the caller's to drop.
TEST(MeshReduceDeath, TrianglesThatRepeatAVertexAreRefused) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
    mesh.indices = {0, 2, 2, 2, 0, 2, 1, 1, 1};
    mesh.Build();
    EXPECT_EXIT(mesh.ToError(1), testing::ExitedWithCode(1), "!= face.v");
    EXPECT_EXIT(mesh.ToCount(1), testing::ExitedWithCode(1), "!= face.v");
}

TEST(MeshReduce, KeepProperDropsTrianglesThatRepeatAVertex) {
    const uint16_t indices[] = {0, 2, 2, 0, 1, 2, 2, 0, 2, 1, 1, 1, 2, 1, 0, 3, 3, 1};
    TArray<uint16_t> out;
    out.Add(9);
    EXPECT_EQ(MeshReduceKeepProper(18, indices, &out), 6u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end()), (std::vector<uint16_t>{9, 0, 1, 2, 2, 1, 0}));
}

}  // namespace
