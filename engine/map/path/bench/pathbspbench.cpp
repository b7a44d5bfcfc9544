// The path builder's segment partition tree against the pairwise cut rules
// (every segment tested against every one kept before it): the nodes the tree
// holds beside the pieces the walls are cut into, and the time of both, on
// walls that all cross each other, walls through one point and the walls of
// the generated maps (the sides of their trapezoids, shuffled). A tree that
// stored a straddling wall whole on both sides held 2^n - 1 nodes for n such
// walls (124 MB at 36 crossing walls; 40 through one point did not fit).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/map/path/tests/pathcuts.h"
#include "engine/map/path/tests/pathtest.h"

namespace {

// The walls of one plane of a generated map: its trapezoids' slanted and
// upright sides, each once.
std::vector<PathSegment> MapWalls(const pathtest::Generated& g, unsigned plane) {
    std::vector<PathSegment> walls;
    for (const pathtest::Trap& t : g.traps) {
        if (t.plane != plane || t.uy == t.ly)
            continue;
        walls.push_back(pathtest::MakeSegment(t.ulx, t.uy, t.llx, t.ly));
        walls.push_back(pathtest::MakeSegment(t.urx, t.uy, t.lrx, t.ly));
    }
    std::shuffle(walls.begin(), walls.end(), std::mt19937(7));
    return walls;
}

void Measure(const char* what, const std::vector<PathSegment>& walls) {
    TArray<PathSplit> splits;
    PathSegment clipped;
    const auto begin = std::chrono::steady_clock::now();
    PathBsp* tree = PathBspCreate(0);
    for (const PathSegment& s : walls)
        PathBspInsert(tree, s, &clipped, &splits);
    const unsigned nodes = PathBspNodeCount(tree);
    PathBspDestroy(tree);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    const auto peerBegin = std::chrono::steady_clock::now();
    pathtest::CPairwiseCuts pairwise;
    std::vector<PathSplit> expected;
    for (const PathSegment& s : walls)
        pairwise.Insert(s, &clipped, &expected);
    const double peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - peerBegin).count();
    const unsigned pieces = pairwise.Pieces();
    printf("%s, %u walls: tree nodes %u, pieces %u, nodes / pieces %.2f\n", what, (unsigned)walls.size(), nodes,
           pieces, (double)nodes / pieces);
    printf("%s, %u walls: tree %.3f ms, pairwise (peer) %.3f ms, tree / pairwise time %.3f\n", what,
           (unsigned)walls.size(), 1000 * ours, 1000 * peer, ours / peer);
}

}  // namespace

void BenchPartitionTree() {
    for (unsigned n : {36u, 44u, 180u, 360u})
        Measure("crossing walls", pathtest::CrossingWalls(n));
    for (unsigned n : {40u, 180u, 1000u})
        Measure("star", pathtest::Star(n));
    for (const char* layout : {"rooms", "ladder", "city"}) {
        const pathtest::Generated& g = pathtest::Generate(layout);
        if (g.traps.empty()) {
            printf("the content generator wrote no %s map\n", layout);
            continue;
        }
        char what[64];
        snprintf(what, sizeof what, "%s map, plane 0", layout);
        Measure(what, MapWalls(g, 0));
    }
}
