/*
 * Fills one static set of tables that describe a chunk of 32 x 32 tiles both as a bintree of
 * triangles and as a quadtree of squares. The triangles and their corners come first, then the
 * data derived from them; the squares follow, then the links between both trees, then the curve
 * order of the squares. Later steps read what earlier ones stored, so their order matters.
 * TrnBuildTables must run before TrnGetTables, which hands out the shared set read-only.
 */
#include "engine/map/terrain/trntables.h"

#include <algorithm>

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnheight.h"

namespace {

TrnTables s_tables;
bool s_built;

const uint16_t NO_VERTEX = 0xFFFF;
const unsigned SIDE = TRN_CHUNK_SIZE;  // 32 tiles, 33 vertices
const unsigned VERTEX_SIDE = SIDE + 1;

// Counts the nodes on the levels above: level 3 starts at (64 - 1) / 3 = 21, after 1 + 4 + 16
// nodes.
unsigned LevelFirst(unsigned level) {
    return (MathRaise4(level) - 1) / 3;
}

// ---------------------------------------------------------------------------
// Bintree

unsigned GridVertex(unsigned x, unsigned y) {
    return y * VERTEX_SIDE + x;
}

void BuildBintree() {
    TrnTables& t = s_tables;
    for (uint16_t& v : t.gridVertex)
        v = NO_VERTEX;
    unsigned next = 0;
    const auto addVertex = [&](unsigned x, unsigned y) {
        t.vertices[next] = {(uint8_t)x, (uint8_t)y};
        t.gridVertex[GridVertex(x, y)] = (uint16_t)next++;
    };
    addVertex(0, SIDE);
    addVertex(0, 0);
    addVertex(SIDE, 0);
    addVertex(SIDE, SIDE);
    t.triangles[0] = {1, 2, 0, 1, 1, 0, SIDE, 0};
    t.triangles[1] = {3, 0, 2, 0, 1, 0, SIDE, 0};
    // Level by level: a triangle's hypotenuse midpoint is numbered when first needed.
    for (unsigned level = 0; level + 1 < TRN_BT_LEVELS; ++level) {
        // Level 3 starts after 2 + 4 + 8 triangles and is 14 .. 29; the children of 14 are 30 and
        // 31, the first of level 4.
        const unsigned first = (2u << level) - 2;
        for (unsigned index = first; index < first + (2u << level); ++index) {
            const TrnTriangle& tri = t.triangles[index];
            const TrnPos8 b = t.vertices[tri.b], c = t.vertices[tri.c];
            ASSERT_TEXT((b.x + c.x) % 2 == 0 && (b.y + c.y) % 2 == 0, "No hypotenuse found\n");
            const unsigned mx = (b.x + c.x) / 2, my = (b.y + c.y) / 2;
            // Two triangles can share a hypotenuse, and the second must reuse the midpoint's
            // number, or the vertex table would overrun.
            if (t.gridVertex[GridVertex(mx, my)] == NO_VERTEX)
                addVertex(mx, my);
            const uint16_t m = t.gridVertex[GridVertex(mx, my)];
            TrnTriangle& firstChild = t.triangles[2 * index + 2];
            TrnTriangle& second = t.triangles[2 * index + 3];
            // The halves swap places on alternate levels: the lower index gets the half at c on
            // even levels and the half at b on odd ones. The diamond rule in BuildTriangleData
            // goes by index modulo 4 and so depends on this order.
            if (level % 2 == 0) {
                firstChild = {m, tri.c, tri.apex, 0, 0, 0, 0, (uint8_t)(level + 1)};
                second = {m, tri.apex, tri.b, 0, 0, 0, 0, (uint8_t)(level + 1)};
            } else {
                firstChild = {m, tri.apex, tri.b, 0, 0, 0, 0, (uint8_t)(level + 1)};
                second = {m, tri.c, tri.apex, 0, 0, 0, 0, (uint8_t)(level + 1)};
            }
        }
    }
    ASSERT(next == TRN_BT_VERTICES);
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

unsigned Orientation(int dx, int dy) {
    static const uint8_t s_codes[3][3] = {
        // dy = -1, 0, +1
        {0, 6, 2},  // dx = -1
        {7, 0, 5},  // dx = 0 (0, 0 does not occur)
        {3, 4, 1},  // dx = +1
    };
    return s_codes[Sign(dx) + 1][Sign(dy) + 1];
}

// Twice the hypotenuse midpoint, wrapped onto the chunk so that midpoints on
// opposite edges meet.
unsigned WrappedMidKey(const TrnTriangle& tri) {
    const TrnPos8 b = s_tables.vertices[tri.b], c = s_tables.vertices[tri.c];
    const unsigned x = (b.x + c.x) % (2 * SIDE), y = (b.y + c.y) % (2 * SIDE);
    const bool vertical = b.x == c.x;
    // The low bit keeps a vertical hypotenuse apart from another with the same midpoint. Triangle
    // 2 lies on the left edge and triangle 4 on the right; both give x = 0, y = 32 and the key (32
    // * 64 + 0) * 2 + 1 = 4097, so they become neighbours.
    return (y * (2 * SIDE) + x) * 2 + vertical;
}

void BuildTriangleData() {
    TrnTables& t = s_tables;
    for (unsigned index = 0; index < TRN_BT_TRIANGLES; ++index) {
        TrnTriangle& tri = t.triangles[index];
        const TrnPos8 a = t.vertices[tri.apex], b = t.vertices[tri.b], c = t.vertices[tri.c];
        tri.orientation = (uint8_t)Orientation(2 * a.x - b.x - c.x, 2 * a.y - b.y - c.y);
        const unsigned minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        const unsigned minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
        tri.extent = (uint8_t)std::max(maxX - minX, maxY - minY);
        // The first six are set outright, since the roots have no parent and the rule below would
        // clear 3 and 4. After that a 0 passes to all descendants: 14 takes the 1 of its parent 6,
        // while 15 and 16, on odd level 3, get 0.
        if (index < 6)
            tri.diamond = 1;
        else
            tri.diamond = tri.level % 2 && (index % 4 == 0 || index % 4 == 3) ? 0 : t.triangles[(index - 2) / 2].diamond;
    }
    // Base neighbours: the other triangle of the level with the same (wrapped)
    // hypotenuse, found through a table of the hypotenuse keys seen so far.
    const unsigned KEYS = 2 * (2 * SIDE) * (2 * SIDE);
    uint16_t* seen = new uint16_t[KEYS];
    for (unsigned level = 0; level < TRN_BT_LEVELS; ++level) {
        const unsigned first = (2u << level) - 2, count = 2u << level;
        // Cleared for each level so that triangles pair within their own level only.
        std::fill(seen, seen + KEYS, NO_VERTEX);
        for (unsigned i = first; i < first + count; ++i) {
            const unsigned key = WrappedMidKey(t.triangles[i]);
            const uint16_t other = seen[key];
            if (other == NO_VERTEX) {
                seen[key] = (uint16_t)i;
                continue;
            }
            t.triangles[i].baseNeighbour = other;
            t.triangles[other].baseNeighbour = (uint16_t)i;
        }
    }
    delete[] seen;
}

// ---------------------------------------------------------------------------
// Quadtree

unsigned NodeAt(unsigned level, unsigned x, unsigned y) {
    // Children in the order top-left, top-right, bottom-left, bottom-right, from the root down.
    unsigned node = 0;
    // Each level tests one bit of x and y, from 16 down. For level 2 at (8, 16) the first pass
    // gives node 3 and the second 4 * 3 + 1 + 1 = 14.
    for (unsigned l = 1; l <= level; ++l) {
        const unsigned half = SIDE >> l;
        const unsigned quadrant = (x & half ? 1 : 0) + (y & half ? 2 : 0);
        node = 4 * node + 1 + quadrant;
    }
    return node;
}

void BuildQuadtree() {
    TrnTables& t = s_tables;
    t.nodes[0].pos = {0, 0};
    for (unsigned level = 0; level < TRN_QT_LEVELS; ++level) {
        const unsigned size = SIDE >> level;
        for (unsigned n = LevelFirst(level); n < LevelFirst(level + 1); ++n) {
            TrnQuadNode& node = t.nodes[n];
            node.size = (uint8_t)size;
            node.level = (uint8_t)level;
            if (n) {
                const TrnPos8 parent = t.nodes[(n - 1) / 4].pos;
                const unsigned k = (n - 1) % 4;
                node.pos = {(uint8_t)(parent.x + (k & 1) * size), (uint8_t)(parent.y + (k >> 1) * size)};
            }
            const unsigned x = node.pos.x, y = node.pos.y;
            // Steps wrap at 32: a square of size 8 at x = 0 has its left neighbour at x = 24. The
            // root is its own neighbour on each side.
            node.left = (uint16_t)NodeAt(level, (x + SIDE - size) % SIDE, y);
            node.right = (uint16_t)NodeAt(level, (x + size) % SIDE, y);
            node.up = (uint16_t)NodeAt(level, x, (y + SIDE - size) % SIDE);
            node.down = (uint16_t)NodeAt(level, x, (y + size) % SIDE);
            node.edges[0] = x == 0;
            node.edges[1] = x + size == SIDE;
            node.edges[2] = y == 0;
            node.edges[3] = y + size == SIDE;
            node.edgeMask = (uint8_t)(node.edges[0] * TRN_EDGE_LEFT + node.edges[1] * TRN_EDGE_RIGHT +
                                      node.edges[2] * TRN_EDGE_TOP + node.edges[3] * TRN_EDGE_BOTTOM);
            // Following first children down reaches the first tile under the node, and each tile
            // takes four vertices. Node 2 leads through 9, 37 and 149 to node 597, so its vertices
            // start at 4 * 256 = 1024.
            unsigned tile = n;
            while (tile < TRN_QT_FIRST_TILE)
                tile = 4 * tile + 1;
            node.hiresVertex = (uint16_t)(4 * (tile - TRN_QT_FIRST_TILE));
        }
    }
    for (unsigned n = LevelFirst(4); n < LevelFirst(5); ++n)
        t.level4Pos[n - LevelFirst(4)] = t.nodes[n].pos;
}

// The triangles of level 2L whose bounding box is a level-L square, and the
// square position of every triangle.
void BuildTrianglePairs() {
    TrnTables& t = s_tables;
    for (unsigned level = 0; level < TRN_QT_LEVELS; ++level) {
        const unsigned btLevel = 2 * level;
        const unsigned first = (2u << btLevel) - 2, count = 2u << btLevel;
        for (unsigned index = first; index < first + count; ++index) {
            const TrnTriangle& tri = t.triangles[index];
            const TrnPos8 a = t.vertices[tri.apex], b = t.vertices[tri.b], c = t.vertices[tri.c];
            const unsigned x = std::min({a.x, b.x, c.x}), y = std::min({a.y, b.y, c.y});
            // On even bintree levels the legs run along the axes, so the smallest x and y are the
            // top-left corner of a quadtree square.
            TrnQuadNode& node = t.nodes[NodeAt(level, x, y)];
            ASSERT(node.pos.x == x && node.pos.y == y);
            const bool leftFirst = a.x == x;
            node.triangles[leftFirst ? 0 : 1] = (uint16_t)index;
            t.squarePos[index + 1] = node.pos;
        }
        // Odd levels take the square of the parent, just stored above. Level 10 is the last
        // bintree level, so the deepest pass has no odd level to fill.
        if (btLevel + 1 < TRN_BT_LEVELS) {
            const unsigned odd = btLevel + 1;
            for (unsigned index = (2u << odd) - 2; index < (4u << odd) - 2; ++index)
                t.squarePos[index + 1] = t.squarePos[(index - 2) / 2 + 1];
        }
    }
}

// ---------------------------------------------------------------------------
// Curve: quadrants by corner, in child order.

enum ECorner { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_LEFT = 2, BOTTOM_RIGHT = 3 };

// The corner next to `from` that is not `to` (adjacent corners differ in one bit).
unsigned OtherNeighbour(unsigned from, unsigned to) {
    // Flips the one bit in which the two agree: 2 and 3 differ in bit 0, so bit 1 of 2 flips and
    // gives 0. Diagonal corners would give the first corner back.
    return from ^ (3 ^ (from ^ to));
}

// A Hilbert curve through node n from its entry corner to the adjacent exit corner.
void BuildCurve(unsigned n, unsigned entry, unsigned exit) {
    if (n >= TRN_QT_SPLITTABLE)
        return;
    const unsigned q1 = OtherNeighbour(entry, exit);
    const unsigned q2 = OtherNeighbour(exit, entry);
    const unsigned order[4] = {entry, q1, q2, exit};
    TrnQuadNode* nodes = s_tables.nodes;
    nodes[n].firstChild = (uint8_t)entry;
    // Only three links are set. The last child keeps the 0 of static storage, and 0 is the root,
    // so it names no sibling.
    for (unsigned i = 0; i < 3; ++i)
        nodes[4 * n + 1 + order[i]].nextChild = (uint16_t)(4 * n + 1 + order[i + 1]);
    // The first and last children are turned so that each part ends beside the start of the next.
    // Entering at bottom-left and leaving at bottom-right, the order is 2, 0, 1, 3.
    BuildCurve(4 * n + 1 + entry, entry, q1);
    BuildCurve(4 * n + 1 + q1, entry, exit);
    BuildCurve(4 * n + 1 + q2, entry, exit);
    BuildCurve(4 * n + 1 + exit, q2, exit);
}

// The closed curve: the top quadrants left to right along their bottom
// edges, the bottom ones right to left along their top edges.
void BuildCurves() {
    TrnQuadNode* nodes = s_tables.nodes;
    nodes[0].firstChild = 0;
    nodes[1].nextChild = 2;
    nodes[2].nextChild = 4;
    nodes[4].nextChild = 3;
    // The root can't use BuildCurve, whose ends lie at different corners. Here node 3 ends at its
    // top-left corner, which touches the bottom-left corner where node 1 begins, and this closes
    // the loop.
    BuildCurve(1, BOTTOM_LEFT, BOTTOM_RIGHT);
    BuildCurve(2, BOTTOM_LEFT, BOTTOM_RIGHT);
    BuildCurve(4, TOP_RIGHT, TOP_LEFT);
    BuildCurve(3, TOP_RIGHT, TOP_LEFT);
}

}  // namespace

void TrnBuildTables() {
    if (s_built)
        return;
    BuildBintree();
    BuildTriangleData();
    BuildQuadtree();
    BuildTrianglePairs();
    BuildCurves();
    s_built = true;
}

const TrnTables& TrnGetTables() {
    ASSERT(s_built);
    return s_tables;
}
