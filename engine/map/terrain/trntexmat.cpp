// The chunk materials of the texturing, by display mode, and the public
// operations on the display mode and the texture colours.
#include "engine/gr/grmaterial.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trntexture.h"

namespace ITerrain {

namespace {

const unsigned SORT_TERRAIN = 1;
const uint32_t FILTER_LOW = 0x180;    // clamped coordinates
const uint32_t FILTER_HIGH = 0x2180;  // and anisotropic filtering, from quality 3
const unsigned FILTER_HIGH_QUALITY = 3;
const uint32_t LAYER_FLAGS_PLAIN = 0x62;  // added to the filter where the layer stands alone
const uint32_t OVERLAY_FLAGS = 0x980;
const int NO_TRANSFORM = -1;

uint32_t s_filter = FILTER_LOW;

HGrMaterial AtlasMaterial(int mode, HGrTexture atlas, HGrTexture overlay) {
    const int sets[4] = {0, 1, 2, 3};
    switch (mode) {
        case TERRAIN_DISPLAY_NORMAL: {
            const HGrTexture textures[3] = {atlas, atlas, atlas};
            const int ops[3] = {GR_TEXOP_LOAD, GR_TEXOP_BLEND_ALPHA, GR_TEXOP_BLEND_ALPHA};
            const uint32_t flags[3] = {s_filter + LAYER_FLAGS_PLAIN, s_filter + LAYER_FLAGS_PLAIN,
                                       s_filter + LAYER_FLAGS_PLAIN};
            return GrMaterialCreate(3, textures, ops, flags, sets, nullptr, 0, SORT_TERRAIN);
        }
        case TERRAIN_DISPLAY_OVERLAY: {
            ASSERT_TEXT(overlay, "m_overlayTexture");
            const HGrTexture textures[4] = {atlas, atlas, atlas, overlay};
            const int ops[4] = {GR_TEXOP_LOAD, GR_TEXOP_BLEND_ALPHA, GR_TEXOP_BLEND_ALPHA, GR_TEXOP_ADD};
            const uint32_t flags[4] = {s_filter, s_filter, s_filter, OVERLAY_FLAGS};
            const int transforms[4] = {NO_TRANSFORM, NO_TRANSFORM, NO_TRANSFORM, 0};
            return GrMaterialCreate(4, textures, ops, flags, sets, transforms, 0, SORT_TERRAIN);
        }
        default:
            ASSERT_SWITCH_UNREACHED(m_displayMode);
            return nullptr;
    }
}

HGrMaterial BakedMaterial(int mode, HGrTexture baked, HGrTexture overlay) {
    switch (mode) {
        case TERRAIN_DISPLAY_NORMAL: {
            const int op = GR_TEXOP_LOAD;
            const uint32_t flags = s_filter + LAYER_FLAGS_PLAIN;
            return GrMaterialCreate(1, &baked, &op, &flags, nullptr, nullptr, 0, SORT_TERRAIN);
        }
        case TERRAIN_DISPLAY_OVERLAY: {
            ASSERT_TEXT(overlay, "m_overlayTexture");
            const HGrTexture textures[2] = {baked, overlay};
            const int ops[2] = {GR_TEXOP_LOAD, GR_TEXOP_ADD};
            const uint32_t flags[2] = {s_filter, OVERLAY_FLAGS};
            const int transforms[2] = {NO_TRANSFORM, 0};
            return GrMaterialCreate(2, textures, ops, flags, nullptr, transforms, 0, SORT_TERRAIN);
        }
        default:
            ASSERT_SWITCH_UNREACHED(m_displayMode);
            return nullptr;
    }
}

// Queues the texturing of every resident built chunk again, finishing what
// was queued before and what this queues.
void Retexture(Terrain* terrain, void (*change)(Terrain*, int), int value) {
    Flush(terrain);
    change(terrain, value);
    ++terrain->update.stampCounter;
    const TrnCoordRect window = terrain->update.window;
    for (ChunkMgr::Cursor cursor(&terrain->chunkMgr, window); cursor.Valid(); cursor.Next()) {
        Chunk* chunk = cursor.Slot();
        if (!chunk || !chunk->FlagTest(CHUNK_FLAG_BUILT) || chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE))
            continue;
        chunk->FlagSet(CHUNK_FLAG_QUEUED_TEXTURE);
        terrain->taskQueue.Add(TASK_TEXTURE, terrain->update.stampCounter, cursor.Coord());
    }
    Flush(terrain);
}

}  // namespace

HGrMaterial TexChunkMaterial(Terrain* terrain, bool atlas, HGrTexture colour) {
    const TexWork& work = terrain->textures.work;
    const HGrTexture overlay = HandleFromRec<HGrTexture>(work.overlay);
    return atlas ? AtlasMaterial(work.displayMode, colour, overlay) : BakedMaterial(work.displayMode, colour, overlay);
}

void TexSetQuality(Terrain* terrain, unsigned quality) {
    terrain->textures.quality = quality;
    s_filter = quality >= FILTER_HIGH_QUALITY ? FILTER_HIGH : FILTER_LOW;
}

}  // namespace ITerrain

using namespace ITerrain;

void TrnEnableDebugTexture(Terrain* terrain, int mode) {
    TRN_ASSERT_CLIENT(terrain);
    if (terrain->textures.work.displayMode == mode)
        return;
    Retexture(terrain, [](Terrain* t, int m) { t->textures.work.displayMode = m; }, mode);
}

void TrnSetDebugTexture(Terrain* terrain, HGrTexture texture) {
    TRN_ASSERT_CLIENT(terrain);
    TexWork& work = terrain->textures.work;
    HandleCloseSafe(work.overlay);
    work.overlay = texture ? HandleDuplicate(HandleToRec(texture)) : nullptr;
    Retexture(terrain, [](Terrain*, int) {}, 0);
}

const uint16_t* TrnGetTextureColors(const Terrain* terrain, unsigned* count) {
    TRN_ASSERT_CLIENT(terrain);
    *count = terrain->textures.work.texColors.Count();
    return terrain->textures.work.texColors.Ptr();
}

HGrTexture TrnGetChunkLightTexture(Terrain* terrain, TrnCoord tile, int* level) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT_TEXT(tile.x < terrain->dims.x && tile.y < terrain->dims.y,
                "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
    const Chunk* chunk = terrain->chunkMgr.Lookup({tile.x / TRN_CHUNK_SIZE, tile.y / TRN_CHUNK_SIZE});
    HandleRec* light = chunk ? chunk->handles[HANDLE_LIGHT_TEXTURE] : nullptr;
    if (level)
        *level = light ? chunk->textureLevel : 0;
    return light ? HandleFromRec<HGrTexture>(HandleDuplicate(light)) : nullptr;
}
