/*
 * Checks the tables for a chunk of 32 by 32 tiles: its vertices, a tree of right triangles, a
 * quadtree over the same squares and a closed curve through the tiles. The fixture builds the
 * tables once for the suite, and the tests read them through one const reference. Some
 * expectations are single entries that fix the numbering; others are relations tested over a whole
 * table, such as neighbours that point back at each other. Neighbours wrap around at the chunk's
 * sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/map/terrain/trntables.h"

namespace {

class TrnTablesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    const TrnTables& t = TrnGetTables();

    TrnPos8 Vertex(unsigned index) const { return t.vertices[index]; }
    // The leaves below node n in curve order, splitting down to tiles.
    void Walk(unsigned n, std::vector<unsigned>* leaves) const {
        // Nodes from TRN_QT_SPLITTABLE on are single tiles, so the recursion ends here.
        if (n >= TRN_QT_SPLITTABLE) {
            leaves->push_back(n);
            return;
        }
        // The children of n are nodes 4n + 1 to 4n + 4. firstChild is an offset among these four,
        // while nextChild is a whole node index, followed three times and not after the fourth
        // child.
        unsigned child = 4 * n + 1 + t.nodes[n].firstChild;
        for (unsigned i = 0; i < 4; ++i, child = i < 4 ? t.nodes[child].nextChild : child)
            Walk(child, leaves);
    }
};

TEST_F(TrnTablesTest, VertexNumbering) {
    // The four corners come first, then the centre, the midpoints of the four sides and the
    // centres of the quarters.
    const unsigned expected[][2] = {{0, 32}, {0, 0}, {32, 0}, {32, 32}, {16, 16}, {0, 16},
                                    {16, 0}, {32, 16}, {16, 32}, {8, 24}, {8, 8}};
    for (unsigned i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Vertex(i).x, expected[i][0]) << i;
        EXPECT_EQ(Vertex(i).y, expected[i][1]) << i;
    }
    // gridVertex is the inverse of vertices, in rows of 33 because 32 tiles have 33 vertices along
    // a side.
    for (unsigned i = 0; i < TRN_BT_VERTICES; ++i)
        EXPECT_EQ(t.gridVertex[Vertex(i).y * 33 + Vertex(i).x], i);
}

TEST_F(TrnTablesTest, Triangles) {
    // Triangles 0 and 1 are the chunk's two halves, with their right angles at (0, 0) and (32,
    // 32).
    EXPECT_EQ(t.triangles[0].apex, 1);
    EXPECT_EQ(t.triangles[1].apex, 3);
    EXPECT_EQ(t.triangles[0].baseNeighbour, 1);
    EXPECT_EQ(t.triangles[1].baseNeighbour, 0);
    EXPECT_EQ(t.triangles[2].baseNeighbour, 4);  // the left edge's triangle meets the right edge's
    EXPECT_EQ(t.triangles[4].baseNeighbour, 2);
    for (unsigned index = 0; index < TRN_BT_TRIANGLES; ++index) {
        const TrnTriangle& tri = t.triangles[index];
        const TrnPos8 a = Vertex(tri.apex), b = Vertex(tri.b), c = Vertex(tri.c);
        // A right angle at the apex, with legs of the level's length.
        EXPECT_EQ((b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y), 0) << index;
        // The extent halves every second level: 32 at levels 0 and 1, 16 at levels 2 and 3, and 1
        // at level 10.
        EXPECT_EQ(tri.extent, 32 >> (tri.level / 2)) << index;
        EXPECT_EQ(t.triangles[tri.baseNeighbour].level, tri.level);
        EXPECT_EQ(t.triangles[tri.baseNeighbour].baseNeighbour, index);
        // The two share their hypotenuse's midpoint, wrapped around the chunk.
        const TrnTriangle& other = t.triangles[tri.baseNeighbour];
        // The sums are twice the midpoint, so wrapping at 32 becomes % 64. Triangle 2 on the left
        // edge has the sum 0 and triangle 4 on the right edge 64, which agree.
        EXPECT_EQ((b.x + c.x) % 64, (Vertex(other.b).x + Vertex(other.c).x) % 64) << index;
        EXPECT_EQ((b.y + c.y) % 64, (Vertex(other.b).y + Vertex(other.c).y) % 64) << index;
        if (index < 6) {
            EXPECT_EQ(tri.diamond, 1);
        }
    }
    // Level 10 triangles are half tiles.
    const TrnTriangle& last = t.triangles[TRN_BT_TRIANGLES - 1];
    EXPECT_EQ(last.level, 10);
    // The longest side is a tile's diagonal, one step along each axis.
    EXPECT_EQ(abs(Vertex(last.b).x - Vertex(last.c).x), 1);
    EXPECT_EQ(abs(Vertex(last.b).y - Vertex(last.c).y), 1);
    // Orientations of the first triangles: midpoint (16, 16) to apex.
    EXPECT_EQ(t.triangles[0].orientation, 0);  // apex (0, 0)
    EXPECT_EQ(t.triangles[1].orientation, 1);  // apex (32, 32)
    EXPECT_EQ(t.triangles[2].orientation, 4);  // midpoint (0, 16), apex (16, 16)
    EXPECT_EQ(t.triangles[3].orientation, 5);  // midpoint (16, 0), apex (16, 16)
}

TEST_F(TrnTablesTest, QuadtreeNodes) {
    const TrnQuadNode& root = t.nodes[0];
    EXPECT_EQ(root.size, 32);
    EXPECT_EQ(root.edgeMask, 15);
    EXPECT_EQ(root.triangles[0], 0);
    EXPECT_EQ(root.triangles[1], 1);
    EXPECT_EQ(t.nodes[4].pos.x, 16);
    EXPECT_EQ(t.nodes[4].pos.y, 16);
    // Each tile has four entries, and a larger node starts at its first tile's: node 4 is the last
    // quarter, after 3 * 256 = 768 tiles.
    EXPECT_EQ(t.nodes[4].hiresVertex, 4 * 768);
    EXPECT_EQ(t.nodes[341].hiresVertex, 0);
    EXPECT_EQ(t.nodes[1364].hiresVertex, 4 * 1023);
    for (unsigned n = 0; n < TRN_QT_NODES; ++n) {
        const TrnQuadNode& node = t.nodes[n];
        // Adding 32 before the % keeps the value from going negative: a node of size 16 at x 0 has
        // its left neighbour at x 16, and the root is its own.
        EXPECT_EQ(t.nodes[node.left].pos.x, (node.pos.x + 32 - node.size) % 32) << n;
        EXPECT_EQ(t.nodes[node.left].pos.y, node.pos.y) << n;
        EXPECT_EQ(t.nodes[node.down].pos.y, (node.pos.y + node.size) % 32) << n;
        EXPECT_EQ(t.nodes[node.right].left, n);
        EXPECT_EQ(t.nodes[node.up].down, n);
        EXPECT_EQ(node.edgeMask, (node.pos.x == 0) * 1 + (node.pos.x + node.size == 32) * 2 +
                                     (node.pos.y == 0) * 4 + (node.pos.y + node.size == 32) * 8);
        // The triangle pair covers the square, the first with its right angle on the left side.
        for (unsigned k = 0; k < 2; ++k) {
            const TrnTriangle& tri = t.triangles[node.triangles[k]];
            // Halving a square's side takes two splits of a triangle, hence twice the node's
            // level.
            EXPECT_EQ(tri.level, 2 * node.level);
            const TrnPos8 a = Vertex(tri.apex), b = Vertex(tri.b), c = Vertex(tri.c);
            EXPECT_EQ(std::min({a.x, b.x, c.x}), node.pos.x);
            EXPECT_EQ(std::max({a.y, b.y, c.y}), node.pos.y + node.size);
            EXPECT_EQ(a.x == node.pos.x, k == 0) << n;
            // squarePos is indexed by the triangle's number plus one, and both triangles of a
            // square give the same corner.
            EXPECT_EQ(t.squarePos[node.triangles[k] + 1].x, node.pos.x);
            EXPECT_EQ(t.squarePos[node.triangles[k] + 1].y, node.pos.y);
        }
    }
    // Level 4 has 256 nodes, from 1 + 4 + 16 + 64 = 85 to 340.
    EXPECT_EQ(t.level4Pos[0].x, t.nodes[85].pos.x);
    EXPECT_EQ(t.level4Pos[255].y, t.nodes[340].pos.y);
}

TEST_F(TrnTablesTest, CurveThroughEveryTile) {
    std::vector<unsigned> leaves;
    Walk(0, &leaves);
    ASSERT_EQ(leaves.size(), 1024u);
    // With the count of 1024 above, no repeats means that the curve visits each tile exactly once.
    EXPECT_EQ(std::set<unsigned>(leaves.begin(), leaves.end()).size(), 1024u);
    const unsigned first[][2] = {{0, 15}, {1, 15}, {1, 14}, {0, 14}, {0, 13}, {0, 12}, {1, 12}, {1, 13},
                                 {2, 13}, {2, 12}, {3, 12}, {3, 13}, {3, 14}, {2, 14}, {2, 15}, {3, 15}};
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(t.nodes[leaves[i]].pos.x, first[i][0]) << i;
        EXPECT_EQ(t.nodes[leaves[i]].pos.y, first[i][1]) << i;
    }
    // The curve ends at (0, 16), right beside its start at (0, 15).
    EXPECT_EQ(t.nodes[leaves.back()].pos.x, 0);
    EXPECT_EQ(t.nodes[leaves.back()].pos.y, 16);
    // Closed: each tile shares an edge with the next, the last with the first.
    for (unsigned i = 0; i < 1024; ++i) {
        const TrnPos8 a = t.nodes[leaves[i]].pos, b = t.nodes[leaves[(i + 1) % 1024]].pos;
        EXPECT_EQ(abs(a.x - b.x) + abs(a.y - b.y), 1) << i;
    }
    unsigned values[3] = {};
    for (unsigned n = 1; n < TRN_QT_SPLITTABLE; ++n) {
        // firstChild indexes the three counters below, so a larger value has to stop the test
        // first.
        ASSERT_LT(t.nodes[n].firstChild, 3);
        ++values[t.nodes[n].firstChild];
    }
    // Only the root starts at offset 0, so it is left out of the count; the other 340 nodes split
    // evenly between 1 and 2.
    EXPECT_EQ(t.nodes[0].firstChild, 0);
    EXPECT_EQ(values[0], 0u);
    EXPECT_EQ(values[1], 170u);
    EXPECT_EQ(values[2], 170u);
}

}  // namespace
