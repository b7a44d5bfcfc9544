// The chunk mesh: each leaf box of the installed selection is drawn as two
// triangles, or, when a finer box lies across one of its sides, as a fan
// from its centre through every vertex its side shares with the finer boxes.
// Both sides of a shared edge take the corners of the leaves on either side,
// so the edge has the same vertices in both meshes at any pair of levels.
#include <cstring>

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"

namespace ITerrain {

namespace {

const unsigned SIDE_VERTICES = TRN_CHUNK_SIZE + 1;

// Reused between chunks, so that a mesh costs no allocation once warm.
TArray<uint16_t> s_indices;

// The leaf of a box map holding tile (x, y) of its chunk.
unsigned LeafAt(const ChunkBox& map, unsigned x, unsigned y) {
    const TrnTables& tables = TrnGetTables();
    unsigned n = 0;
    while (n < TRN_QT_SPLITTABLE && map.NodeExists(4 * n + 1)) {
        const TrnQuadNode& node = tables.nodes[n];
        const unsigned half = node.size / 2;
        n = 4 * n + 1 + (x >= node.pos.x + half ? 1 : 0) + (y >= node.pos.y + half ? 2 : 0);
    }
    return n;
}

// A side of a leaf box: the first tile inside along it and the step from
// tile to tile (x, y), the tile across it (dx, dy), and the chunk side it
// crosses when it lies on the chunk's edge.
struct BoxSide {
    int x, y;
    int stepX, stepY;
    int acrossX, acrossY;
    unsigned chunkSide;
};

// Marks, in along[0 .. size], the offsets where a leaf across the side has a
// corner; the side's own ends are always marked.
void MarkAcross(const Chunk* chunk, const BoxSide& side, unsigned size, bool along[TRN_CHUNK_SIZE + 1]) {
    const TrnTables& tables = TrnGetTables();
    for (unsigned i = 0; i <= size; ++i)
        along[i] = i == 0 || i == size;
    const int n = (int)TRN_CHUNK_SIZE;
    const int ax = side.x + side.acrossX;
    const int ay = side.y + side.acrossY;
    const ChunkBox* map = &chunk->boxes[0];
    if (ax < 0 || ay < 0 || ax >= n || ay >= n) {
        const Chunk* other = chunk->neighbour[side.chunkSide];
        if (!other || !other->FlagTest(CHUNK_FLAG_BUILT))
            return;
        map = other->currentBox;
    }
    for (unsigned i = 0; i < size; ++i) {
        const unsigned tx = (unsigned)((ax + side.stepX * (int)i + n) % n);
        const unsigned ty = (unsigned)((ay + side.stepY * (int)i + n) % n);
        const TrnQuadNode& leaf = tables.nodes[LeafAt(*map, tx, ty)];
        if (leaf.size >= size)
            return;  // one leaf as large covers the whole side
        // The leaf's ends along the side, relative to the side's first tile.
        const int start = side.stepX ? leaf.pos.x - side.x : leaf.pos.y - side.y;
        if (start > 0)
            along[start] = true;
        if (start + leaf.size < (int)size)
            along[start + leaf.size] = true;
    }
}

uint16_t Vertex(unsigned x, unsigned y) {
    return TrnGetTables().gridVertex[y * SIDE_VERTICES + x];
}

}  // namespace

void BoxTriangles(const Chunk* chunk, unsigned box, TArray<uint16_t>* out) {
    const TrnQuadNode& node = TrnGetTables().nodes[box];
    const unsigned s = node.size;
    const int x0 = node.pos.x;
    const int y0 = node.pos.y;
    const int x1 = x0 + (int)s - 1;
    const int y1 = y0 + (int)s - 1;
    // Clockwise on the tile grid: top left to right, right down, bottom right
    // to left, left up; the corner each side starts from.
    const BoxSide sides[4] = {
        {x0, y0, 1, 0, 0, -1, SIDE_UP},
        {x1, y0, 0, 1, 1, 0, SIDE_RIGHT},
        {x0, y1, 1, 0, 0, 1, SIDE_DOWN},
        {x0, y0, 0, 1, -1, 0, SIDE_LEFT},
    };
    bool along[4][TRN_CHUNK_SIZE + 1];
    bool plain = true;
    for (unsigned k = 0; k < 4; ++k) {
        MarkAcross(chunk, sides[k], s, along[k]);
        for (unsigned i = 1; i < s; ++i)
            plain &= !along[k][i];
    }
    const unsigned left = (unsigned)x0, top = (unsigned)y0, right = left + s, bottom = top + s;
    if (plain) {
        const uint16_t tri[6] = {Vertex(left, top),     Vertex(right, top),   Vertex(left, bottom),
                                 Vertex(right, bottom), Vertex(left, bottom), Vertex(right, top)};
        for (uint16_t index : tri)
            out->Add(index);
        return;
    }
    // The ring of boundary vertices, clockwise from the top-left corner.
    uint16_t ring[4 * TRN_CHUNK_SIZE + 1];
    unsigned count = 0;
    for (unsigned i = 0; i < s; ++i) {
        if (along[0][i])
            ring[count++] = Vertex(left + i, top);
    }
    for (unsigned i = 0; i < s; ++i) {
        if (along[1][i])
            ring[count++] = Vertex(right, top + i);
    }
    for (unsigned i = s; i > 0; --i) {
        if (along[2][i])
            ring[count++] = Vertex(left + i, bottom);
    }
    for (unsigned i = s; i > 0; --i) {
        if (along[3][i])
            ring[count++] = Vertex(left, top + i);
    }
    ring[count] = ring[0];
    const uint16_t centre = Vertex(left + s / 2, top + s / 2);
    for (unsigned i = 0; i < count; ++i) {
        out->Add(centre);
        out->Add(ring[i]);
        out->Add(ring[i + 1]);
    }
}

void BuildIndices(Chunk* chunk) {
    ASSERT_TEXT(chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING), "FlagTest(CHUNK_FLAG_AWAITING_MODELING)");
    ASSERT_TEXT(!chunk->indices, "!m_indexBuffer.indices");
    chunk->FlagClear(CHUNK_FLAG_AWAITING_MODELING);
    // The high-detail geoset brings its own list over its own vertices.
    if (chunk->FlagTest(CHUNK_FLAG_HIRES)) {
        chunk->indexCount = HIRES_VERTICES;
        return;
    }
    s_indices.Trunc(0);
    ChunkBox& map = chunk->boxes[0];
    map.Rewind();
    for (unsigned i = 0; i < map.ListCount(); ++i)
        BoxTriangles(chunk, map.NextLeaf(), &s_indices);
    unsigned largest = 0;
    for (uint16_t index : s_indices)
        largest = MathMax(largest, (unsigned)index);
    chunk->indexCount = s_indices.Count();
    chunk->vertexCount = largest + 1;
    chunk->indices = (uint16_t*)ALLOC(chunk->indexCount * sizeof(uint16_t));
    memcpy(chunk->indices, s_indices.Ptr(), chunk->indexCount * sizeof(uint16_t));
}

void TrnMeshShutdown() {
    s_indices.Clear();
}

}  // namespace ITerrain
