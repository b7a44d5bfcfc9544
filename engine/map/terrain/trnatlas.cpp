/*
 * Lays a terrain's tile textures out in one DXT3 texture and works out where in it each tile
 * vertex samples. AtlasCreate sizes the grid and puts a blank in the first slot; each AtlasAdd
 * then fills the slot at the advance position and records its origin in the entry.
 * AtlasChunkCoords needs those origins: it resolves each tile's corners to layers, which
 * AtlasTileCoords turns into coordinates. Slots are not reused before the next AtlasCreate, so its
 * count must cover the adds that follow.
 */
#include "engine/map/terrain/trnatlas.h"

#include <cstring>

#include "base/rtl/endian.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexture.h"
#include "engine/map/terrain/trnblend.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trntexfile.h"

namespace ITerrain {

namespace {

const unsigned SLOT_TEXELS = HTILE_TEXEL_CX;
const unsigned ATLAS_LEVELS = 6;
const uint32_t ATLAS_FLAGS = GR_TEXTURE_HIGH_PRIORITY | GR_TEXTURE_FORCE_MIP_LEVELS |
                             GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_LOD_REDUCTION;
const uint32_t BLANK_COLOUR = 0x84108410;  // both endpoints mid grey, indices 0
// Cannot equal a real entry, which uses only bits 0-17 and 31; this has bits 18-30 set.
const uint32_t NO_LAYER = 0xFFFF0000;
const uint32_t ROTATED_BIT = 0x80000000;

HGrTexture AtlasTexture(const TileAtlas& atlas) {
    return HandleFromRec<HGrTexture>(atlas.texture);
}

// Moves along the row, then down. The texel copy uses advTilePos and the coordinates use advance,
// so both must step together. Once the last slot is taken, the row equals tileDims[1] and a
// further call asserts.
void Advance(TileAtlas* atlas) {
    ASSERT_TEXT(atlas->advTilePos[0] < atlas->tileDims[0], "m_advTilePos.x < m_tileDims.x");
    ASSERT_TEXT(atlas->advTilePos[1] < atlas->tileDims[1], "m_advTilePos.y < m_tileDims.y");
    ++atlas->advTilePos[0];
    atlas->advance[0] += atlas->slotSize[0];
    if (atlas->advTilePos[0] == atlas->tileDims[0]) {
        atlas->advTilePos[0] = 0;
        atlas->advance[0] = 0;
        ++atlas->advTilePos[1];
        atlas->advance[1] += atlas->slotSize[1];
    }
}

// Copies a 256 x 256 DXT3 image (all levels) into the slot at the advance
// position; the texture takes the bits.
void CopyIntoSlot(TileAtlas* atlas, void** bits) {
    const HGrTexture slot = GrTextureCreate(bits, GR_FORMAT_DXT3, {SLOT_TEXELS, SLOT_TEXELS}, HTILE_LEVELS,
                                            GR_TEXTURE_TRANSFER_OWNERSHIP);
    GrTextureCopy(AtlasTexture(*atlas), {SLOT_TEXELS * atlas->advTilePos[0], SLOT_TEXELS * atlas->advTilePos[1]},
                  slot, 0);
    HandleClose(HandleToRec(slot));
}

// Rotation is a half turn: corner 0 takes the values of corner 3, corner 1 those of corner 2.
void SetSquare(HiresVertex vertices[4], unsigned set, const float u[2], const float v[2], bool rotated) {
    for (unsigned corner = 0; corner < 4; ++corner) {
        const unsigned i = rotated ? 3 - corner : corner;
        vertices[corner].atlas[set][0] = u[i & 1];
        vertices[corner].atlas[set][1] = v[i >> 1];
    }
}

}  // namespace

TileAtlas::TileAtlas() : texture(nullptr), advance{}, advTilePos{}, blankOrigin{}, tileDims{}, slotSize{},
                         texelSize{}, blankCentre{}, quadrantExtent{}, quadrantOrigin{} {}

TileAtlas::~TileAtlas() {
    HandleCloseSafe(texture);
}

// Starting over resets the advance position, so origins recorded in entries before this call no
// longer apply and the textures must be added again.
void AtlasCreate(TileAtlas* atlas, unsigned count) {
    ASSERT_TEXT(count <= MAP_TILE_MAX_COUNT, "count <= MAP_TILE_MAX_COUNT");
    ASSERT(count >= 1);
    HandleCloseSafe(atlas->texture);
    atlas->texture = nullptr;
    atlas->advance[0] = atlas->advance[1] = 0;
    atlas->advTilePos[0] = atlas->advTilePos[1] = 0;
    // Rounds count + 1 up to a power of two, the width taking the odd bit: 5 textures need 6
    // slots, so slots = 8, b = 3 and the grid is 4 x 2.
    unsigned slots = 1, b = 0;
    while (slots < count + 1) {
        slots *= 2;
        ++b;
    }
    atlas->tileDims[0] = 1u << (b - b / 2);
    atlas->tileDims[1] = 1u << (b / 2);
    for (unsigned i = 0; i < 2; ++i) {
        atlas->slotSize[i] = 1.0f / (float)atlas->tileDims[i];
        atlas->texelSize[i] = 1.0f / (float)(SLOT_TEXELS * atlas->tileDims[i]);
        // Quadrants are 128 texels wide and sampled 8.5 texels in from each side, leaving 111, so
        // that filtering at the finer levels does not bleed in from the neighbouring quadrant.
        atlas->quadrantExtent[i] = atlas->slotSize[i] / 2 - 17 * atlas->texelSize[i];
    }
    for (unsigned q = 0; q < 4; ++q) {
        atlas->quadrantOrigin[q][0] = (float)(q & 1) * atlas->slotSize[0] / 2 + 8.5f * atlas->texelSize[0];
        atlas->quadrantOrigin[q][1] = (float)(q >> 1) * atlas->slotSize[1] / 2 + 8.5f * atlas->texelSize[1];
    }
    const HGrTexture texture = GrTextureCreateEmpty(
        GR_FORMAT_DXT3, {SLOT_TEXELS * atlas->tileDims[0], SLOT_TEXELS * atlas->tileDims[1]}, ATLAS_LEVELS,
        ATLAS_FLAGS);
    atlas->texture = HandleToRec(texture);

    void** blank = GrImageAlloc(GR_FORMAT_DXT3, {SLOT_TEXELS, SLOT_TEXELS}, HTILE_LEVELS, nullptr);
    for (unsigned level = 0; level < HTILE_LEVELS; ++level) {
        const unsigned bytes = ImgCalcFormatLevelSize(GR_FORMAT_DXT3, {SLOT_TEXELS, SLOT_TEXELS}, level);
        uint8_t* block = (uint8_t*)blank[level];
        for (unsigned at = 0; at < bytes; at += 16) {
            // The first 8 bytes of a DXT3 block are its explicit alpha; zero makes the blank
            // transparent, so an unused set adds no coverage of its own.
            memset(block + at, 0, 8);
            LePut32(block + at + 8, BLANK_COLOUR);
            LePut32(block + at + 12, 0);
        }
    }
    CopyIntoSlot(atlas, blank);
    for (unsigned i = 0; i < 2; ++i) {
        atlas->blankOrigin[i] = atlas->advance[i];
        atlas->blankCentre[i] = atlas->advance[i] + atlas->slotSize[i] / 2;
    }
    Advance(atlas);
}

void AtlasAdd(TileAtlas* atlas, TileTexture* entry) {
    entry->atlasOrigin[0] = atlas->advance[0];
    entry->atlasOrigin[1] = atlas->advance[1];
    CopyIntoSlot(atlas, entry->hiRes);
    // The slot texture took ownership of the bits in CopyIntoSlot, so the entry must not keep a
    // pointer to them.
    entry->hiRes = nullptr;
    Advance(atlas);
}

void AtlasTileCoords(const TileAtlas& atlas, TileTexture* const* entries, unsigned entryCount,
                     const TrnTileLayers& layers, HiresVertex vertices[4]) {
    // Each set packs the texture index in bits 0-15, the quadrant in bits 16-17 and the half turn
    // in bit 31. The base always takes set 0.
    uint32_t sets[TRN_TILE_LAYERS] = {layers.base | layers.variation << 16, NO_LAYER, NO_LAYER};
    unsigned used = 1;
    // Pieces beyond the three sets are left out: no tile the map tools make needs them.
    for (unsigned i = 0; i < layers.overlayCount; ++i) {
        // One mask may need several pieces, so overlays and sets do not pair up one to one; lower
        // keys come first and claim sets first.
        for (int piece : TRN_CORNER_PIECES[layers.overlays[i].mask]) {
            if (piece != PIECE_NONE && used < TRN_TILE_LAYERS)
                sets[used++] = layers.overlays[i].texture | ((uint32_t)piece & 3) << 16 |
                               ((piece & PIECE_ROTATED) ? ROTATED_BIT : 0);
        }
    }
    for (unsigned set = 0; set < TRN_TILE_LAYERS; ++set) {
        const uint32_t entry = sets[set];
        if (entry == NO_LAYER) {
            const float u[2] = {atlas.blankCentre[0], atlas.blankCentre[0] + atlas.texelSize[0]};
            const float v[2] = {atlas.blankCentre[1], atlas.blankCentre[1] + atlas.texelSize[1]};
            SetSquare(vertices, set, u, v, false);
            continue;
        }
        const TileTexture* texture = TexEntryAt(entries, entryCount, entry & 0xFFFF);
        const unsigned q = entry >> 16 & 3;
        // In texels, quadrant 1 of the second slot in a row runs in u from 256 + 128 + 8.5 = 392.5
        // to 503.5.
        const float uA = texture->atlasOrigin[0] + atlas.quadrantOrigin[q][0];
        const float vA = texture->atlasOrigin[1] + atlas.quadrantOrigin[q][1];
        const float u[2] = {uA, uA + atlas.quadrantExtent[0]};
        const float v[2] = {vA, vA + atlas.quadrantExtent[1]};
        SetSquare(vertices, set, u, v, (entry & ROTATED_BIT) != 0);
    }
}

void AtlasChunkCoords(const Terrain* terrain, TrnCoord chunk, HiresVertex* vertices) {
    const TexWork& work = terrain->textures.work;
    // One stream serves the whole chunk and gives one draw per tile, so visiting tiles in another
    // order would change their random variations.
    CRandomStream random = TrnTileRandom(chunk);
    for (unsigned y = 0; y < TRN_CHUNK_SIZE; ++y) {
        for (unsigned x = 0; x < TRN_CHUNK_SIZE; ++x, vertices += 4) {
            const unsigned X = chunk.x * TRN_CHUNK_SIZE + x, Y = chunk.y * TRN_CHUNK_SIZE + y;
            unsigned textures[TRN_TILE_CORNERS];
            uint8_t keys[TRN_TILE_CORNERS];
            TexCornerKeys(terrain, X, Y, textures, keys);
            TrnTileLayers layers;
            TrnTileLayersOf(textures, keys, TrnBlendOrder(keys), TexVariation(terrain, X, Y), &random, &layers);
            AtlasTileCoords(work.atlas, work.entries.Ptr(), work.entries.Count(), layers, vertices);
        }
    }
}

}  // namespace ITerrain
