/*
 * Turns the terrain's height grid into vertex and index data for one chunk at a time and
 * summarises the chunk's heights for its quadtree. Both vertex builders read heights directly,
 * take normals from VertexNormal and leave their result in the UpdateState, where the next build
 * overwrites it. The high-detail vertices follow a fixed tile and corner order on which
 * HiresIndices relies, whereas the standard vertices are placed by the shared grid table.
 * ComputePeakField uses the same table, so its vertex numbers refer to the standard layout.
 */
#include "engine/map/terrain/trnvertex.h"

#include <cstring>

#include "engine/map/terrain/trnint.h"

namespace ITerrain {

namespace {

const unsigned SIDE_VERTICES = TRN_CHUNK_SIZE + 1;
const float TEX_FIRST = 0.00048828125f;    // 1 / 2048
const float TEX_LAST = 0.99951171875f;     // 1 - 1 / 2048
const float NORMAL_Z = -2.0f;
// Children of box b are 4b + 1 to 4b + 4, so 1 + 4 + 16 + 64 = 85 larger boxes come first.
const unsigned FIRST_SIZE2_BOX = 85;

float Height(const Terrain* terrain, unsigned x, unsigned y) {
    return *terrain->mapMgr.heights.Cell(x, y);
}

}  // namespace

// Insets both ends by 1/2048: vertex 0 gives 1/2048, 16 gives 0.5 and 32 gives 1 - 1/2048.
float LodTexCoord(unsigned i) {
    ASSERT(i <= TRN_CHUNK_SIZE);
    return TEX_FIRST + (TEX_LAST - TEX_FIRST) * (float)i / (float)TRN_CHUNK_SIZE;
}

void VertexNormal(const Terrain* terrain, unsigned x, unsigned y, float normal[3]) {
    ASSERT(x <= terrain->dims.x && y <= terrain->dims.y);
    const float h = Height(terrain, x, y);
    // Beyond the map's edge the vertex's own height stands in for the missing neighbour, which
    // keeps the reads inside the grid.
    const float left = x ? Height(terrain, x - 1, y) : h;
    const float right = x < terrain->dims.x ? Height(terrain, x + 1, y) : h;
    const float up = y ? Height(terrain, x, y - 1) : h;
    const float down = y < terrain->dims.y ? Height(terrain, x, y + 1) : h;
    normal[0] = (right - left) / TRN_XY_DIST;
    // Operands are reversed compared with x because world y falls as the row number grows.
    normal[1] = (up - down) / TRN_XY_DIST;
    // The differences span two grid steps but are divided by one, so z is scaled by two to match.
    // Flat ground gives (0, 0, -2).
    normal[2] = NORMAL_Z;
}

void BuildHiresVertices(UpdateState* update, const Terrain* terrain, TrnCoord coord) {
    update->hiresVertices.SetCount(HIRES_VERTICES);
    const unsigned x0 = coord.x * TRN_CHUNK_SIZE;
    const unsigned y0 = coord.y * TRN_CHUNK_SIZE;
    const float originX = terrain->mapRect.x0 + TRN_CHUNK_DIST * (float)coord.x;
    const float originY = terrain->mapRect.y1 - TRN_CHUNK_DIST * (float)coord.y;
    // Neighbouring tiles share corners, so each of the 33 x 33 normals is computed once and then
    // copied.
    float normals[SIDE_VERTICES * SIDE_VERTICES][3];
    for (unsigned y = 0; y < SIDE_VERTICES; ++y)
        for (unsigned x = 0; x < SIDE_VERTICES; ++x)
            VertexNormal(terrain, x0 + x, y0 + y, normals[y * SIDE_VERTICES + x]);
    HiresVertex* out = update->hiresVertices.Ptr();
    for (unsigned ty = 0; ty < TRN_CHUNK_SIZE; ++ty) {
        for (unsigned tx = 0; tx < TRN_CHUNK_SIZE; ++tx) {
            for (unsigned corner = 0; corner < 4; ++corner) {
                // Bit 0 of the corner steps right and bit 1 steps down: corner 2 is (tx, ty + 1).
                const unsigned x = tx + (corner & 1), y = ty + (corner >> 1);
                HiresVertex& vertex = *out++;
                vertex = HiresVertex{};
                vertex.position[0] = originX + TRN_XY_DIST * (float)x;
                vertex.position[1] = originY - TRN_XY_DIST * (float)y;
                vertex.position[2] = Height(terrain, x0 + x, y0 + y);
                memcpy(vertex.normal, normals[y * SIDE_VERTICES + x], sizeof(vertex.normal));
                vertex.uv[0] = (float)x / TRN_CHUNK_SIZE;
                vertex.uv[1] = (float)y / TRN_CHUNK_SIZE;
            }
        }
    }
    // Must come after the loop, which clears each whole vertex, atlas coordinates included.
    AtlasChunkCoords(terrain, coord, update->hiresVertices.Ptr());
}

const uint16_t* HiresIndices() {
    static uint16_t s_indices[HIRES_INDICES];
    // Entry 1 serves as the filled mark, since entry 0 is zero even afterwards.
    if (!s_indices[1]) {
        // Both triangles share the diagonal 1-2 and wind the same way. The last tile's highest
        // index is 4 * 1023 + 3 = 4095, well within 16 bits.
        const uint16_t quad[6] = {0, 1, 2, 3, 2, 1};
        for (unsigned tile = 0; tile < TRN_CHUNK_SIZE * TRN_CHUNK_SIZE; ++tile)
            for (unsigned i = 0; i < 6; ++i)
                s_indices[6 * tile + i] = (uint16_t)(4 * tile + quad[i]);
    }
    return s_indices;
}

void BuildLodVertices(UpdateState* update, const Terrain* terrain, TrnCoord coord) {
    // The template is reused by coordinate alone; after a height change templateChunk must be
    // reset, or the old vertices stay.
    if (update->templateChunk[0] == (int32_t)coord.x && update->templateChunk[1] == (int32_t)coord.y)
        return;
    const TrnTables& tables = TrnGetTables();
    const unsigned x0 = coord.x * TRN_CHUNK_SIZE;
    const unsigned y0 = coord.y * TRN_CHUNK_SIZE;
    const float originX = terrain->mapRect.x0 + TRN_CHUNK_DIST * (float)coord.x;
    const float originY = terrain->mapRect.y1 - TRN_CHUNK_DIST * (float)coord.y;
    for (unsigned y = 0; y < SIDE_VERTICES; ++y) {
        for (unsigned x = 0; x < SIDE_VERTICES; ++x) {
            LodVertex& vertex = update->vertexTemplate[tables.gridVertex[y * SIDE_VERTICES + x]];
            vertex.position[0] = originX + TRN_XY_DIST * (float)x;
            vertex.position[1] = originY - TRN_XY_DIST * (float)y;
            vertex.position[2] = Height(terrain, x0 + x, y0 + y);
            VertexNormal(terrain, x0 + x, y0 + y, vertex.normal);
            vertex.uv[0] = LodTexCoord(x);
            vertex.uv[1] = LodTexCoord(y);
        }
    }
    update->templateChunk[0] = (int32_t)coord.x;
    update->templateChunk[1] = (int32_t)coord.y;
}

void ComputePeakField(const Terrain* terrain, Chunk* chunk) {
    const TrnTables& tables = TrnGetTables();
    const unsigned x0 = chunk->coord.x * TRN_CHUNK_SIZE;
    const unsigned y0 = chunk->coord.y * TRN_CHUNK_SIZE;
    float peak[TRN_QT_SPLITTABLE];
    uint16_t vertex[TRN_QT_SPLITTABLE];
    float highest = Height(terrain, x0, y0);  // the smallest height value
    float lowest = highest;
    for (unsigned b = FIRST_SIZE2_BOX; b < TRN_QT_SPLITTABLE; ++b) {
        const TrnPos8 pos = tables.nodes[b].pos;
        peak[b] = 0;
        vertex[b] = 0;
        // Makes the first vertex count whatever its height; otherwise the initial 0 would win over
        // positive heights.
        bool kept = false;
        // Two tiles have three vertices a side, so both bounds are inclusive and adjacent boxes
        // share their border.
        for (unsigned y = pos.y; y <= pos.y + 2u; ++y) {
            for (unsigned x = pos.x; x <= pos.x + 2u; ++x) {
                const float h = Height(terrain, x0 + x, y0 + y);
                // Smaller values are higher ground, and on a tie the first vertex in row order
                // stays.
                if (!kept || h < peak[b]) {
                    kept = true;
                    peak[b] = h;
                    vertex[b] = tables.gridVertex[y * SIDE_VERTICES + x];
                }
                highest = h < highest ? h : highest;
                lowest = h > lowest ? h : lowest;
            }
        }
    }
    // Runs from 84 down to 0 so that children are ready before their parent: box 84 reads 337 to
    // 340, box 0 reads 1 to 4.
    for (unsigned b = FIRST_SIZE2_BOX; b--;) {
        unsigned best = 4 * b + 1;
        for (unsigned child = best + 1; child <= 4 * b + 4; ++child) {
            if (peak[child] < peak[best])
                best = child;
        }
        peak[b] = peak[best];
        vertex[b] = vertex[best];
    }
    for (unsigned b = 0; b < TRN_QT_SPLITTABLE; ++b) {
        // Low byte first: vertex 1088 (0x440) is stored as 0x40, 0x04.
        chunk->m_peakField[2 * b] = (uint8_t)vertex[b];
        chunk->m_peakField[2 * b + 1] = (uint8_t)(vertex[b] >> 8);
    }
    // The bounds are numeric, so the lowest ground supplies the maximum.
    chunk->heightMax = lowest;
    chunk->heightMin = highest;
}

}  // namespace ITerrain
