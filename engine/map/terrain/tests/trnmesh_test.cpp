#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/random.h"
#include "engine/gr/grgeo.h"
#include "engine/map/terrain/tests/trngen.h"
#include "engine/map/terrain/tests/trnlodtest.h"
#include "engine/map/terrain/tests/trntest.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"

namespace {

using namespace ITerrain;

class TrnMeshTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override {
        TrnSetDetail(1);
        TrnChunkLodSetScale(nullptr, 1.0f);
    }
    void TearDown() override {
        if (terrain)
            TrnDestroy(terrain);
        TrnChunkLodSetScale(nullptr, 1.0f);
    }
    void Drain() {
        while (terrain->taskQueue.Count())
            ITerrain::Run(terrain, BUDGET_FLUSH);
    }
    // The vertex positions (x, y in tiles) of the chunk's newest triangles:
    // its pending index list, or its installed geoset's (a high-detail
    // geoset has four vertices of its own per tile).
    static std::vector<TrnPos8> Mesh(const Chunk* chunk) {
        const TrnTables& tables = TrnGetTables();
        std::vector<TrnPos8> mesh;
        if (chunk->indices) {
            for (unsigned i = 0; i < chunk->indexCount; ++i)
                mesh.push_back(tables.vertices[chunk->indices[i]]);
            return mesh;
        }
        HandleRec* rec = chunk->handles[HANDLE_GEOSET];
        if (!rec)
            return mesh;
        const GrGeosetData& data = *IGrGeosetFromHandle(HandleFromRec<HGrGeoset>(rec))->m_data;
        const bool hires = data.m_vertexCount == HIRES_VERTICES;
        for (uint16_t index : data.m_indices) {
            const unsigned tile = index / 4, corner = index % 4;
            mesh.push_back(hires ? TrnPos8{(uint8_t)(tile % 32 + (corner & 1)), (uint8_t)(tile / 32 + (corner >> 1))}
                                 : tables.vertices[index]);
        }
        return mesh;
    }
    // The positions along one side (0 left, 1 right, 2 top, 3 bottom) of the
    // vertices the mesh uses there.
    static std::set<unsigned> SideVertices(const std::vector<TrnPos8>& mesh, unsigned side) {
        std::set<unsigned> along;
        for (const TrnPos8 v : mesh) {
            const bool on[4] = {v.x == 0, v.x == 32, v.y == 0, v.y == 32};
            if (on[side])
                along.insert(side < 2 ? v.y : v.x);
        }
        return along;
    }
    // Twice the area the mesh covers, in tiles, and whether every triangle
    // turns the same way.
    static int DoubleArea(const std::vector<TrnPos8>& mesh, bool* sameTurn) {
        int total = 0;
        *sameTurn = true;
        for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
            const TrnPos8 a = mesh[i], b = mesh[i + 1], c = mesh[i + 2];
            const int cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            *sameTurn &= cross > 0;
            total += cross;
        }
        return total;
    }
    // The size of the finest leaf of the chunk's selection on a side.
    static unsigned FinestOnSide(Chunk* chunk, unsigned side) {
        const TrnTables& tables = TrnGetTables();
        ChunkBox& map = chunk->boxes[0];
        unsigned finest = TRN_CHUNK_SIZE;
        map.Rewind();
        for (unsigned i = 0; i < map.ListCount(); ++i) {
            const TrnQuadNode& leaf = tables.nodes[map.NextLeaf()];
            if (leaf.edgeMask & (1u << side))
                finest = std::min<unsigned>(finest, leaf.size);
        }
        return finest;
    }
    // Every resident chunk has a whole mesh, and every pair of neighbours
    // uses the same vertices on their shared edge; the pairs of leaf sizes
    // met across edges go into sizes.
    void ExpectCrackFree(const std::string& where, std::set<std::pair<unsigned, unsigned>>* sizes) {
        const TrnCoord dims = terrain->chunkDims;
            for (unsigned y = 0; y < dims.y; ++y) {
            for (unsigned x = 0; x < dims.x; ++x) {
                Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
                if (!chunk || !chunk->FlagTest(CHUNK_FLAG_BUILT))
                    continue;
                const std::vector<TrnPos8> mesh = Mesh(chunk);
                bool sameTurn = false;
                ASSERT_EQ(DoubleArea(mesh, &sameTurn), 2 * 32 * 32) << where << " chunk " << x << "," << y;
                EXPECT_TRUE(sameTurn) << where;
                const struct {
                    unsigned dx, dy, side, facing;
                } pairs[2] = {{1, 0, 1, 0}, {0, 1, 3, 2}};
                for (const auto& p : pairs) {
                    Chunk* other = x + p.dx < dims.x && y + p.dy < dims.y
                                             ? terrain->chunkMgr.Lookup({x + p.dx, y + p.dy})
                                             : nullptr;
                    if (!other || !other->FlagTest(CHUNK_FLAG_BUILT))
                        continue;
                    const std::set<unsigned> ours = SideVertices(mesh, p.side);
                    const std::set<unsigned> theirs = SideVertices(Mesh(other), p.facing);
                    EXPECT_EQ(ours, theirs) << where << " chunk " << x << "," << y << " side " << p.side;
                    sizes->insert({FinestOnSide(chunk, p.side), FinestOnSide(other, p.facing)});
                }
            }
        }
    }
    // The whole window's mesh has no vertex inside another triangle's edge
    // (no T-junction, within a chunk or across chunks): every lattice point
    // strictly between an edge's ends is no vertex of any triangle.
    void ExpectConforming(const std::string& where) {
        std::set<std::pair<int, int>> vertices;
        std::vector<std::pair<int, int>> corners;
        for (unsigned y = 0; y < terrain->chunkDims.y; ++y) {
            for (unsigned x = 0; x < terrain->chunkDims.x; ++x) {
                const Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
                if (!chunk || !chunk->FlagTest(CHUNK_FLAG_BUILT))
                    continue;
                for (const TrnPos8 v : Mesh(chunk)) {
                    corners.push_back({32 * (int)x + v.x, 32 * (int)y + v.y});
                    vertices.insert(corners.back());
                }
            }
        }
        unsigned junctions = 0;
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            for (unsigned k = 0; k < 3; ++k) {
                const auto a = corners[i + k], b = corners[i + (k + 1) % 3];
                const int dx = b.first - a.first, dy = b.second - a.second;
                const int steps = std::max(std::abs(dx), std::abs(dy));
                for (int s = 1; s < steps; ++s)
                    junctions += vertices.count({a.first + dx / steps * s, a.second + dy / steps * s}) != 0;
            }
        }
        EXPECT_EQ(junctions, 0u) << where;
    }
    // Flies the camera from a to b (world x, y, z) in steps, running the
    // queue dry after each.
    void Fly(const float a[3], const float b[3], unsigned steps, const std::string& name,
             std::set<std::pair<unsigned, unsigned>>* sizes) {
        for (unsigned i = 0; i <= steps; ++i) {
            const float t = (float)i / (float)steps;
            const float camera[3] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
            UpdateFrame(terrain, camera, camera, 1);
            Drain();
            ExpectCrackFree(name + " step " + std::to_string(i), sizes);
            ExpectConforming(name + " step " + std::to_string(i));
            if (HasFailure())
                return;
        }
    }
    Terrain* terrain = nullptr;
};

// A side next to a finer box is refined to the finer box's corners: the
// whole chunk as one box beside a neighbour split once keeps its two halves'
// tree split along the shared side only, five triangles with the side's
// midpoint; with both sides whole the box is its two halves again.
TEST_F(TrnMeshTest, ACoarseBoxIsSplitAlongTheSideOfAFinerOne) {
    terrain = TrnCreateDefault({0, 0, 2 * TRN_CHUNK_DIST, TRN_CHUNK_DIST}, 0);
    const float camera[3] = {TRN_CHUNK_DIST, TRN_CHUNK_DIST / 2, 0};
    UpdateFrame(terrain, camera, camera, 1);
    Drain();
    Chunk* left = terrain->chunkMgr.Lookup({0, 0});
    Chunk* right = terrain->chunkMgr.Lookup({1, 0});
    ASSERT_TRUE(left && right);
    const auto mesh = [&](bool rightSplit) {
        right->boxes[0].ResetToRoot();
        if (rightSplit)
            right->boxes[0].Split(0);
        left->boxes[0].ResetToRoot();
        left->FlagClear(CHUNK_FLAG_HIRES | CHUNK_FLAG_NEAREST);  // standard detail, whatever the preferences give
        left->FlagSet(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_AWAITING_MODELING);
        TArray<TrnCoord> queue;
        TArray<StitchEntry> sends;
        Triangulate(left, terrain->chunkDims, &queue, &sends);
        EXPECT_EQ(sends.Count(), 0u);
        FREE(left->indices);
        left->indices = nullptr;
        BuildIndices(left);
        const TrnTables& tables = TrnGetTables();
        std::vector<std::pair<int, int>> got;
        for (unsigned i = 0; i < left->indexCount; ++i)
            got.push_back({tables.vertices[left->indices[i]].x, tables.vertices[left->indices[i]].y});
        EXPECT_EQ(left->vertexCount, 1u + *std::max_element(left->indices, left->indices + left->indexCount));
        return got;
    };
    // The halves' children along the left, top and bottom sides, and the
    // right one's two children through (32, 16).
    const std::vector<std::pair<int, int>> split = {{16, 16}, {0, 32},  {0, 0},   {16, 16}, {0, 0},
                                                    {32, 0},  {32, 16}, {16, 16}, {32, 0},  {32, 16},
                                                    {32, 32}, {16, 16}, {16, 16}, {32, 32}, {0, 32}};
    EXPECT_EQ(mesh(true), split);
    EXPECT_EQ(mesh(false), (std::vector<std::pair<int, int>>{{0, 0}, {32, 0}, {0, 32}, {32, 32}, {0, 32}, {32, 0}}));
}

// Over generated terrains and camera paths, near and far, at both detail
// scales, neighbouring chunks never disagree about their shared edge.
TEST_F(TrnMeshTest, NeighboursShareEdgeVerticesAlongCameraPaths) {
    struct Path {
        float from[3], to[3];  // in chunks (x right, y down from the top) and height
        unsigned steps;
        float scale;
    };
    const Path paths[] = {
        {{0.1f, 0.1f, -200}, {1.9f, 1.9f, -200}, 12, 1.0f},
        {{1.9f, 0.2f, -3000}, {0.2f, 1.8f, -100}, 9, 10.0f},
        {{-3.0f, -3.0f, -20000}, {0.5f, 0.5f, -50}, 6, 1.0f},
        {{0.5f, 0.5f, -50}, {40.0f, 30.0f, -90000}, 4, 10.0f},
    };
    std::set<std::pair<unsigned, unsigned>> sizes;
    for (const char* name : {"smooth", "lattice", "steep"}) {
        const trntest::Generated& g = trntest::Generate(name);
        ASSERT_FALSE(g.bloat.empty()) << name;
        for (const Path& path : paths) {
            trntest::Progress progress;
            terrain = TrnImport(trntest::MapRect(g.dimsX, g.dimsY), 0, (unsigned)g.bloat.size(), g.bloat.data(), L"",
                                &progress.progress);
            ASSERT_NE(terrain, nullptr) << name;
            TrnChunkLodSetScale(terrain, path.scale);
            const TrnRect rect = terrain->mapRect;
            float a[3], b[3];
            for (unsigned i = 0; i < 2; ++i) {
                a[i] = i ? rect.y1 - path.from[i] * TRN_CHUNK_DIST : rect.x0 + path.from[i] * TRN_CHUNK_DIST;
                b[i] = i ? rect.y1 - path.to[i] * TRN_CHUNK_DIST : rect.x0 + path.to[i] * TRN_CHUNK_DIST;
            }
            a[2] = path.from[2];
            b[2] = path.to[2];
            Fly(a, b, path.steps, name, &sizes);
            TrnDestroy(terrain);
            terrain = nullptr;
            if (HasFailure())
                return;
        }
    }
    // The paths meet neighbours at different levels, not only equal ones.
    unsigned mixed = 0;
    for (const auto& s : sizes)
        mixed += s.first != s.second;
    EXPECT_GT(mixed, 0u);
}

// A larger terrain of rolling hills, flown over low and fast enough to move
// the window, keeps every shared edge whole.
TEST_F(TrnMeshTest, HillsStayCrackFreeAsTheWindowMoves) {
    const unsigned tiles = 6 * TRN_CHUNK_SIZE;
    const float side = TRN_XY_DIST * (float)tiles;
    terrain = TrnCreateDefault({0, 0, side, side}, 0);
    for (unsigned y = 0; y <= tiles; ++y) {
        for (unsigned x = 0; x <= tiles; ++x) {
            const float fx = (float)x, fy = (float)y;
            *terrain->mapMgr.heights.Cell(x, y) =
                -800.0f * sinf(fx * 0.041f) * cosf(fy * 0.033f) - 90.0f * cosf(fx * 0.31f - fy * 0.27f);
        }
    }
    TrnComputeChunkRanges(terrain, {0, 0, terrain->chunkDims.x, terrain->chunkDims.y});
    TrnSetDetail(1);
    terrain->update.SetBuildRadius(3 * TRN_CHUNK_DIST);
    std::set<std::pair<unsigned, unsigned>> sizes;
    const float a[3] = {side * 0.05f, side * 0.95f, -300}, b[3] = {side * 0.95f, side * 0.1f, -300};
    Fly(a, b, 10, "hills", &sizes);
    unsigned mixed = 0;
    for (const auto& s : sizes)
        mixed += s.first != s.second;
    EXPECT_GT(mixed, 0u);
}

}  // namespace

namespace {

// Chunks of random selections, triangulated and stitched as the decimate task
// does it, give one mesh without T-junctions, round after round of new
// selections for some of them (whose neighbours gain or lose splits).
TEST_F(TrnMeshTest, RandomSelectionsMeshWithoutTJunctions) {
    const unsigned side = 3;
    terrain = TrnCreateDefault({0, 0, side * TRN_CHUNK_DIST, side * TRN_CHUNK_DIST}, 0);
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            ChunkMgr::Cursor cursor(&terrain->chunkMgr, {x, y, x + 1, y + 1});
            Chunk* chunk = terrain->chunkMgr.GetOrCreate(cursor);
            chunk->SetCoord({x, y}, terrain->mapRect);
            chunk->FlagSet(CHUNK_FLAG_BUILT);
            terrain->chunkMgr.LinkNeighbours(chunk);
        }
    }
    CRandomStream random(77);
    unsigned requeued = 0, stitched = 0;
    std::set<unsigned> leafCounts;
    for (unsigned round = 0; round < 30; ++round) {
        TArray<TrnCoord> queue;
        for (unsigned y = 0; y < side; ++y) {
            for (unsigned x = 0; x < side; ++x) {
                Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
                // Some chunks keep their selection; the others select again
                // from a new roughness and view, as the predecimation does.
                if (round && random.Next() % 3 == 0)
                    continue;
                const unsigned roughness = random.Next() % 60;
                for (unsigned b = 0; b < TRN_QT_SPLITTABLE; ++b)
                    chunk->m_errorField[b] = (uint8_t)(random.Next() % (roughness + 1));
                const float view[3] = {random.Float() * side * TRN_CHUNK_DIST, random.Float() * side * TRN_CHUNK_DIST,
                                       -random.Float() * 4000};
                UpdateLod(chunk, view, &queue);
            }
        }
        const trntest::TriangulateCounts counts = trntest::TriangulateQueued(terrain, &queue);
        requeued += counts.requeued;
        stitched += counts.sent;
        for (unsigned y = 0; y < side; ++y) {
            for (unsigned x = 0; x < side; ++x) {
                Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
                EXPECT_EQ(chunk->m_splitsToBeSent, 0) << round;
                FREE(chunk->indices);
                chunk->indices = nullptr;
                chunk->FlagSet(CHUNK_FLAG_AWAITING_MODELING);
                BuildIndices(chunk);
                leafCounts.insert(chunk->boxes[0].LeafCount());
                bool sameTurn = false;
                ASSERT_EQ(DoubleArea(Mesh(chunk), &sameTurn), 2 * 32 * 32) << round;
                EXPECT_TRUE(sameTurn) << round;
            }
        }
        std::set<std::pair<unsigned, unsigned>> sizes;
        ExpectCrackFree("round " + std::to_string(round), &sizes);
        ExpectConforming("round " + std::to_string(round));
        if (HasFailure())
            return;
    }
    // The rounds sent splits, made neighbours drop theirs and met selections of many sizes.
    EXPECT_GT(stitched, 0u);
    EXPECT_GT(requeued, 0u);
    EXPECT_GT(leafCounts.size(), 20u);
}

// Seen from far above, a smooth chunk is one box from its first update on,
// and its mesh the box's two triangles.
TEST_F(TrnMeshTest, AFarChunkIsOneBoxFromItsFirstUpdate) {
    terrain = TrnCreateDefault({0, 0, 2 * TRN_CHUNK_DIST, 2 * TRN_CHUNK_DIST}, 0);
    const float camera[3] = {-8000.0f, TRN_CHUNK_DIST, -1e6f};  // away from every chunk
    UpdateFrame(terrain, camera, camera, 1);
    Drain();
    for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < 2; ++x) {
            Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            ASSERT_TRUE(chunk);
            EXPECT_EQ(chunk->boxes[0].LeafCount(), 1u) << x << "," << y;
            EXPECT_EQ(Mesh(chunk).size(), 6u) << x << "," << y;
        }
    }
}

}  // namespace
