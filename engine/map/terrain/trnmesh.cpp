// The chunk mesh: the triangles of every leaf box's tree, in leaf order, as
// a list of 16-bit indices over the chunk's standard vertices.
#include <cstring>

#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trntri.h"

namespace ITerrain {

namespace {

const unsigned SIDE_VERTICES = TRN_CHUNK_SIZE + 1;
const unsigned MAX_INDICES = 3 * 2 * TRN_CHUNK_SIZE * TRN_CHUNK_SIZE;  // every tile two triangles

uint16_t s_indices[MAX_INDICES];

}  // namespace

void BuildIndices(Chunk* chunk) {
    ASSERT_TEXT(chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING), "FlagTest(CHUNK_FLAG_AWAITING_MODELING)");
    ASSERT_TEXT(!chunk->indices, "!m_indexBuffer.indices");
    chunk->FlagClear(CHUNK_FLAG_AWAITING_MODELING);
    // The high-detail geoset brings its own list over its own vertices.
    if (chunk->FlagTest(CHUNK_FLAG_HIRES)) {
        chunk->indexCount = HIRES_VERTICES;
        return;
    }
    const TrnTables& tables = TrnGetTables();
    ChunkBox& map = chunk->boxes[0];
    unsigned count = 0, largest = 0;
    map.Rewind();
    for (unsigned i = 0; i < map.ListCount(); ++i) {
        const unsigned box = map.NextLeaf();
        TriTree(map.TriMap(), box).ForEachDrawn([&](unsigned t) {
            ASSERT(count + 3 <= MAX_INDICES);
            for (unsigned k = 0; k < 3; ++k) {
                const TrnPos8 at = TriCorner(box, t, k);
                const uint16_t index = tables.gridVertex[at.y * SIDE_VERTICES + at.x];
                largest = index > largest ? index : largest;
                s_indices[count++] = index;
            }
        });
    }
    chunk->indexCount = count;
    chunk->vertexCount = largest + 1;
    chunk->indices = (uint16_t*)ALLOC(count * sizeof(uint16_t));
    memcpy(chunk->indices, s_indices, count * sizeof(uint16_t));
}

}  // namespace ITerrain
