// Shared by the terrain's tests that set chunk selections by hand: the
// triangulation of every built chunk and the sends of its splits, as the
// decimate task runs them.
#pragma once

#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"

namespace trntest {

struct TriangulateCounts {
    unsigned requeued;  // chunks the triangulations queued
    unsigned sent;      // sends of splits
};

// Triangulates the queued chunks (and those they queue) and applies the splits sent.
inline TriangulateCounts TriangulateQueued(Terrain* terrain, TArray<TrnCoord>* queue) {
    const unsigned queued = queue->Count();
    TArray<ITerrain::StitchEntry> sends;
    for (unsigned i = 0; i < queue->Count(); ++i) {
        ITerrain::Chunk* chunk = terrain->chunkMgr.Lookup((*queue)[i]);
        if (!chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION))
            continue;
        ITerrain::Triangulate(chunk, terrain->chunkDims, queue, &sends);
        ITerrain::RequestNeighbourSplits(chunk, &sends);
    }
    for (unsigned i = 0; i < sends.Count(); ++i) {
        ITerrain::Chunk* sender = terrain->chunkMgr.Lookup(sends[i].coord);
        ITerrain::ApplyNeighbourSplits(sender, sender->neighbour[sends[i].side], sends[i].side, terrain->chunkDims,
                                       &sends);
    }
    const TriangulateCounts counts = {queue->Count() - queued, sends.Count()};
    queue->Trunc(0);
    return counts;
}

// Every built chunk's newest selection triangulated.
inline void TriangulateAll(Terrain* terrain) {
    TArray<TrnCoord> queue;
    for (unsigned y = 0; y < terrain->chunkDims.y; ++y) {
        for (unsigned x = 0; x < terrain->chunkDims.x; ++x) {
            ITerrain::Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            if (chunk && chunk->FlagTest(CHUNK_FLAG_BUILT) && !chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION))
                ITerrain::QueueTriangulation(chunk, &queue);
        }
    }
    TriangulateQueued(terrain, &queue);
}

}  // namespace trntest
