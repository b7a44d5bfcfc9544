// The terrain's part of a frame's models.
#include "engine/gr/grmodel.h"
#include "engine/map/services/msvis.h"
#include "engine/map/terrain/trnchunk.h"
#include "engine/map/terrain/trnint.h"

using namespace ITerrain;

// Appends to models without clearing it, up to two entries a chunk: the ground and its edge.
// Chunks outside the window, not yet built or not visible add nothing.
void TrnGetRenderModels(Terrain* terrain, unsigned pass, TArray<HGrModel>* models) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(models, "models");
    // The map's visibility at one bit a chunk, when it publishes one.
    MsVisLevel visible;
    const bool culled = MsVisGetLevel(pass, MS_VIS_LEVELS - 1, &visible);
    const TrnCoordRect window = TrnGetWindow(terrain);
    for (unsigned y = window.y0; y < window.y1; ++y) {
        for (unsigned x = window.x0; x < window.x1; ++x) {
            const Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            // The order matters: the chunk is tested for null before its flags are read, and
            // visible is looked at only when MsVisGetLevel has filled it.
            if (!chunk || !chunk->FlagTest(CHUNK_FLAG_BUILT) || (culled && !MsVisTest(visible, (int)x, (int)y)))
                continue;
            for (EChunkHandle slot : {HANDLE_MODEL, HANDLE_EDGE_MODEL})
                if (chunk->handles[slot])
                    models->Add(HandleFromRec<HGrModel>(chunk->handles[slot]));
        }
    }
}
