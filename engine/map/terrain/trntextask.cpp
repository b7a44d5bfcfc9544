// The texture task: a chunk's light texture (shadow bits, light values, their
// compression), for baked chunks its blended tile texture with its mips, and
// finally the textures handed to the chunk. Each phase runs within the
// frame's remaining budget or waits for a later frame.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexture.h"
#include "engine/map/terrain/trnblend.h"
#include "engine/map/terrain/trndxt.h"
#include "engine/map/terrain/trnint.h"

namespace ITerrain {

namespace {

// A task walks these phases in order, one or more calls of RunTextureTask each. Chunks flagged
// CHUNK_FLAG_HIRES go from PHASE_LIGHT straight to PHASE_FINISH and never enter the two phases
// between.
enum ETexturePhase {
    PHASE_START,
    PHASE_SHADOW,
    PHASE_LIGHT,
    PHASE_BLEND,
    PHASE_MIPS,
    PHASE_FINISH,
};

// In PHASE_LIGHT the step field counts row batches from 0. This value lies far above any entry of
// LIGHT_STEPS, so the one field also marks that the rows are done and the compression is due.
const uint32_t STEP_COMPRESS = 0x10000;
const uint64_t COST_SHADOW = 300;
const uint64_t COST_LIGHT_ROWS[TRN_TILE_LEVELS] = {1000, 1000, 210, 125};
const unsigned LIGHT_STEPS[TRN_TILE_LEVELS] = {2, 1, 1, 1};
const uint64_t COST_COMPRESS[TRN_TILE_LEVELS] = {1000, 601, 151, 38};
// The blocks in one row of tiles: 32 tiles of (8 >> level) squared blocks, so 32 * 64 = 2048 at
// level 0 and 32 * 1 at level 3.
const unsigned BLEND_BLOCKS_PER_ROW[TRN_TILE_LEVELS] = {2048, 512, 128, 32};
// Tile rows blended per step. Each count divides the chunk's 32 rows, so a step never runs past
// the last row.
const unsigned BLEND_ROWS[TRN_TILE_LEVELS] = {1, 4, 16, 32};
// In 1/1024 of a unit per block, which is why RunBlend divides by 1024.
const unsigned BLEND_BLOCK_COST[TRN_TILE_LEVELS] = {700, 748, 983, 1147};
const uint64_t COST_MIPS = 265;
const uint64_t COST_FINISH_ATLAS = 500;
const uint64_t COST_FINISH_BAKED[TRN_TILE_LEVELS] = {1000, 900, 90, 50};
const uint64_t COST_MAX = 1000;
const unsigned BAKED_SIDE = 1024;  // texels of a baked texture at level 0
// The cell of the base texture's low-resolution image for each variation.
const unsigned BASE_CELL[4] = {12, 2, 5, 8};
const uint32_t BAKED_TEXTURE_FLAGS = GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_NO_LOD_REDUCTION;

// Takes the whole cost or nothing. Phases call it before they change any state, so a refused step
// can be tried again from the same phase and step in a later frame.
bool Pay(uint64_t* units, uint64_t cost) {
    if (*units < cost)
        return false;
    *units -= cost;
    return true;
}

// Rounds down, and gives 0 for 0 and 1. Callers add 1 to get a full mip chain: 1024 gives 10, so
// 11 levels from 1024 down to 1.
unsigned Log2(unsigned v) {
    unsigned n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

// For the phases after the start. Releasing a chunk that is being textured also pops its task, so
// a task past PHASE_START must still find its chunk.
Chunk* ResidentChunk(Terrain* terrain, const Task* task) {
    ASSERT_TEXT(task->coord.x < terrain->chunkDims.x, "coord.x < m_gridDims.x");
    ASSERT_TEXT(task->coord.y < terrain->chunkDims.y, "coord.y < m_gridDims.y");
    Chunk* chunk = terrain->chunkMgr.Lookup(task->coord);
    ASSERT_TEXT(chunk, "chunk");
    return chunk;
}

void EndTask(Terrain* terrain) {
    terrain->taskQueue.PopHead(TASK_TEXTURE);
}

// Costs nothing. A chunk that left the window or is not built yet ends the task here, and true
// tells the caller that the queue moved on.
bool RunStart(Terrain* terrain, Task* task) {
    Chunk* chunk = terrain->chunkMgr.Lookup(task->coord);
    // Outside the interactive context there is nothing to texture with.
    if (!chunk || !chunk->FlagTest(CHUNK_FLAG_BUILT) || !terrain->textures.interactive) {
        EndTask(terrain);
        return true;
    }
    ASSERT((unsigned)chunk->lodLevel < TRN_TILE_LEVELS);
    // The level is copied once and later phases read only the copy. The light image, the baked
    // image and the costs thus agree even if lodLevel changes while the task waits between frames.
    chunk->textureLevel = chunk->lodLevel;
    // Cleared before the work rather than after it, so a change that arrives during the task can
    // queue another texturing. From here CHUNK_FLAG_TEXTURING says that the head texture task
    // belongs to this chunk.
    chunk->FlagClear(CHUNK_FLAG_QUEUED_TEXTURE);
    chunk->FlagSet(CHUNK_FLAG_TEXTURING);
    TexBuildBlendOrder(terrain, task->coord);
    task->phase = PHASE_SHADOW;
    return true;
}

bool RunShadow(Terrain* terrain, Task* task, uint64_t* units) {
    if (!Pay(units, COST_SHADOW))
        return false;
    ResidentChunk(terrain, task);
    TexWork& work = terrain->textures.work;
    // On failure the buffer is zeroed and the task carries on, so the lighting reads defined bytes
    // and not those of an earlier chunk.
    if (!TrnGetChunkShadow(terrain, task->coord, work.shadowBuffer)) {
        memset(work.shadowBuffer, 0, sizeof work.shadowBuffer);
        LogPrintf(LOG_ERROR, "Shadow decompression failure");
    }
    task->phase = PHASE_LIGHT;
    task->step = 0;
    return true;
}

// Lights rowCount tile rows into the shared light buffer. The intensity grid is gathered afresh on
// each call, because nothing of it is kept between two batches.
void LightRows(Terrain* terrain, TrnCoord coord, unsigned level, unsigned firstRow, unsigned rowCount) {
    uint8_t intensity[TRN_INTENSITY_SIDE * TRN_INTENSITY_SIDE];
    const unsigned x0 = coord.x * TRN_CHUNK_SIZE, y0 = coord.y * TRN_CHUNK_SIZE;
    for (unsigned y = 0; y < TRN_INTENSITY_SIDE; ++y)
        for (unsigned x = 0; x < TRN_INTENSITY_SIDE; ++x)
            intensity[y * TRN_INTENSITY_SIDE + x] = TrnGetIntensity(terrain, x0 + x, y0 + y);
    TexWork& work = terrain->textures.work;
    // Holds pointers to the local intensity array and the shared shadow buffer, so it must not
    // outlive this call.
    const TrnLightSource source = {intensity, TrnGetChunkShadowMask(terrain, coord), work.shadowBuffer};
    TrnLightRows(source, level, firstRow, rowCount, work.lightBuffer.Ptr());
}

bool RunLight(Terrain* terrain, Task* task, uint64_t* units) {
    Chunk* chunk = ResidentChunk(terrain, task);
    const unsigned level = (unsigned)chunk->textureLevel;
    TexWork& work = terrain->textures.work;
    // At level 0 the rows take two steps, 0 to 15 and then 16 to 31. The other levels light all 32
    // rows in one.
    if (task->step < STEP_COMPRESS) {
        if (!Pay(units, COST_LIGHT_ROWS[level]))
            return false;
        const unsigned rows = TRN_CHUNK_SIZE / LIGHT_STEPS[level];
        LightRows(terrain, task->coord, level, task->step * rows, rows);
        ++task->step;
        if (task->step == LIGHT_STEPS[level])
            task->step = STEP_COMPRESS;
        return true;
    }
    ASSERT_TEXT(task->step == STEP_COMPRESS, "No valid case for switch variable 'task->step'");
    if (!Pay(units, COST_COMPRESS[level]))
        return false;
    // An image still standing here would be lost by the assignment below. PHASE_FINISH hands it
    // over and TexFreeWork frees it, and both leave null.
    ASSERT_TEXT(!work.lightMap, "!m_lightMap");
    const unsigned side = TRN_LIGHT_SIDE >> level;
    work.lightMap = GrImageAlloc(GR_FORMAT_DXT5, {side, side}, Log2(side) + 1, nullptr);
    TrnLightCompress(work.lightBuffer.Ptr(), level, terrain->textures.shadeColor, work.lightMap);
    // A high-detail chunk draws from the atlas and needs no baked image. RunFinish later
    // recognises this choice by loResBuffer being null.
    task->phase = chunk->FlagTest(CHUNK_FLAG_HIRES) ? PHASE_FINISH : PHASE_BLEND;
    task->step = 0;
    return true;
}

// The block of a low-resolution tile image's cell at a level (cell-major layout).
const uint8_t* CellBlocks(const TileTexture* texture, unsigned level, unsigned cell) {
    // A cell is 32 texels wide, so 8 blocks at level 0 and 1 at level 3. Cell 12 at level 1 starts
    // 12 * 4 * 4 blocks of 16 bytes in, at byte 3072.
    const unsigned s = 8 >> level;
    return (const uint8_t*)texture->loRes[level] + (size_t)cell * s * s * TRN_DXT3_BYTES;
}

const TileTexture* TextureAt(const TexWork& work, unsigned index) {
    return TexEntryAt(work.entries.Ptr(), work.entries.Count(), index);
}

// Composites one row of tiles: each output block merges the matching blocks of a base cell and up
// to two overlay cells. The tile images are read at level, while outLevel is the mip written,
// counted from the chunk's own level: a chunk of texture level 1 writes level 2 into mip 1.
void BlendTileRow(Terrain* terrain, TrnCoord coord, unsigned level, unsigned outLevel, unsigned row) {
    TexWork& work = terrain->textures.work;
    const unsigned s = 8 >> level;
    const unsigned outStride = (BAKED_SIDE >> level) / 4;
    static const uint8_t CLEAR[TRN_DXT3_BYTES] = {};
    for (unsigned x = 0; x < TRN_CHUNK_SIZE; ++x) {
        const unsigned X = coord.x * TRN_CHUNK_SIZE + x, Y = coord.y * TRN_CHUNK_SIZE + row;
        unsigned textures[TRN_TILE_CORNERS];
        uint8_t keys[TRN_TILE_CORNERS];
        TexCornerKeys(terrain, X, Y, textures, keys);
        TrnTileLayers layers;
        // Is given the random stream, so the order in which tiles are visited is part of the
        // result and has to be the same at every level.
        TrnTileLayersOf(textures, keys, work.blendOrder[row * TRN_CHUNK_SIZE + x], TexVariation(terrain, X, Y),
                        &work.random, &layers);
        const uint8_t* sources[TRN_TILE_LAYERS] = {CellBlocks(TextureAt(work, layers.base), level,
                                                              BASE_CELL[layers.variation]),
                                                   CLEAR, CLEAR};
        // Layers without an overlay keep a step of 0, so that every block reads the same 16 bytes
        // of CLEAR instead of running past them.
        unsigned sourceStep[TRN_TILE_LAYERS] = {TRN_DXT3_BYTES, 0, 0};
        // A tile that needs more overlays than there are layers keeps the lowest two.
        for (unsigned i = 0; i < layers.overlayCount && i + 1 < TRN_TILE_LAYERS; ++i) {
            sources[i + 1] = CellBlocks(TextureAt(work, layers.overlays[i].texture), level, layers.overlays[i].mask);
            sourceStep[i + 1] = TRN_DXT3_BYTES;
        }
        uint8_t* out = (uint8_t*)work.loResBuffer[outLevel];
        for (unsigned by = 0; by < s; ++by) {
            for (unsigned bx = 0; bx < s; ++bx) {
                uint8_t group[TRN_TILE_LAYERS][TRN_DXT3_BYTES];
                for (unsigned i = 0; i < TRN_TILE_LAYERS; ++i)
                    memcpy(group[i], sources[i] + (by * s + bx) * sourceStep[i], TRN_DXT3_BYTES);
                // At level 0, tile 5 of row 2 with bx 1 and by 3 is block row 19, column 41: (19 *
                // 256 + 41) * 8 = byte 39240.
                const size_t at = ((size_t)(row * s + by) * outStride + x * s + bx) * TRN_DXT1_BYTES;
                TrnDxtComposite(group, out + at);
            }
        }
    }
}

// Blends BLEND_ROWS rows per call. The step packs the next row in its low 16 bits and the levels
// already finished above them: with a base level of 1, step 0x10010 means row 16 of level 2.
bool RunBlend(Terrain* terrain, Task* task, uint64_t* units) {
    Chunk* chunk = ResidentChunk(terrain, task);
    TexWork& work = terrain->textures.work;
    const unsigned baseLevel = (unsigned)chunk->textureLevel;
    const unsigned row = task->step & 0xFFFF;
    const unsigned level = baseLevel + (task->step >> 16);
    ASSERT_TEXT(level < TRN_TILE_LEVELS, "level < TILE_LEVELS");
    // Level 0 comes to 2048 * 1 * 700 / 1024 = 1400 and the other levels also pass 1000, so each
    // step is charged COST_MAX.
    const uint64_t cost = (uint64_t)BLEND_BLOCKS_PER_ROW[level] * BLEND_ROWS[level] * BLEND_BLOCK_COST[level] / 1024;
    if (!Pay(units, cost < COST_MAX ? cost : COST_MAX))
        return false;
    // Reached only once the step is paid for, so a refused first step does not allocate the image
    // twice.
    if (task->step == 0) {
        work.random = TrnTileRandom(task->coord);
        ASSERT_TEXT(!work.loResBuffer, "!m_loResBuffer");
        const unsigned side = BAKED_SIDE >> baseLevel;
        // Allocated with its full mip chain. The blend fills the mips down to tile level 3, and
        // RunMips fills the rest.
        work.loResBuffer = GrImageAlloc(GR_FORMAT_DXT1, {side, side}, Log2(side) + 1, nullptr);
    }
    // Returns at once while the key still names this chunk, which PHASE_START normally saw to.
    TexBuildBlendOrder(terrain, task->coord);
    for (unsigned r = row; r < row + BLEND_ROWS[level]; ++r)
        BlendTileRow(terrain, task->coord, level, level - baseLevel, r);
    if (row + BLEND_ROWS[level] < TRN_CHUNK_SIZE) {
        task->step += BLEND_ROWS[level];
    } else if (level + 1 < TRN_TILE_LEVELS) {
        task->step = (level + 1 - baseLevel) << 16;
        // The stream starts over from the same seed, so each level draws the same values for a
        // tile; otherwise a tile could change its look from one mip to the next.
        work.random = TrnTileRandom(task->coord);
    } else {
        task->phase = PHASE_MIPS;
        task->step = 0;
    }
    return true;
}

// Levels of 64 texels and smaller, each reduced from the one above. A level of
// one block is reduced as a group of four copies of it: the quadrant that
// lands on the smaller level's texels is the block's own reduction.
bool RunMips(Terrain* terrain, Task* task, uint64_t* units) {
    if (!Pay(units, COST_MIPS))
        return false;
    Chunk* chunk = ResidentChunk(terrain, task);
    TexWork& work = terrain->textures.work;
    const unsigned baseLevel = (unsigned)chunk->textureLevel;
    const unsigned levels = Log2(BAKED_SIDE >> baseLevel) + 1;
    // Goes upwards because each mip is made from the one before. With a base level of 2 the blend
    // made mips 0 and 1 (256 and 128 texels), and this starts at mip 2.
    for (unsigned out = TRN_TILE_LEVELS - baseLevel; out < levels; ++out) {
        const unsigned sourceSide = (BAKED_SIDE >> baseLevel) >> (out - 1);
        const unsigned sourceBlocks = sourceSide >= 4 ? sourceSide / 4 : 1;
        const uint8_t* source = (const uint8_t*)work.loResBuffer[out - 1];
        uint8_t* dest = (uint8_t*)work.loResBuffer[out];
        if (sourceBlocks == 1) {
            uint8_t group[4][TRN_DXT1_BYTES];
            for (auto& block : group)
                memcpy(block, source, TRN_DXT1_BYTES);
            TrnDxtReduce(group[0], 2, dest);
            continue;
        }
        // Four source blocks make one. With 32 source blocks a side, by 1 and bx 0 read from block
        // 64 and write block 16.
        for (unsigned by = 0; by < sourceBlocks / 2; ++by)
            for (unsigned bx = 0; bx < sourceBlocks / 2; ++bx)
                TrnDxtReduce(source + ((size_t)2 * by * sourceBlocks + 2 * bx) * TRN_DXT1_BYTES, sourceBlocks,
                             dest + ((size_t)by * (sourceBlocks / 2) + bx) * TRN_DXT1_BYTES);
    }
    task->phase = PHASE_FINISH;
    return true;
}

// The flags must include GR_TEXTURE_TRANSFER_OWNERSHIP: the image now belongs to the texture, and
// clearing the pointer keeps TexFreeWork from freeing it and lets the next task pass its null
// asserts.
HGrTexture TextureFromWork(void*** bits, EGrFormat format, unsigned side, uint32_t flags) {
    const HGrTexture texture = GrTextureCreate(*bits, format, {side, side}, Log2(side) + 1, flags);
    *bits = nullptr;
    return texture;
}

bool RunFinish(Terrain* terrain, Task* task, uint64_t* units) {
    Chunk* chunk = ResidentChunk(terrain, task);
    TexWork& work = terrain->textures.work;
    const unsigned level = (unsigned)chunk->textureLevel;
    // The light phase chose the way by the chunk's detail; what it chose made
    // a baked image or none.
    const bool atlas = !work.loResBuffer;
    if (!Pay(units, atlas ? COST_FINISH_ATLAS : COST_FINISH_BAKED[level]))
        return false;
    ASSERT_TEXT(!atlas || level == 0, "level == 0");
    const HGrTexture light = TextureFromWork(&work.lightMap, GR_FORMAT_DXT5, TRN_LIGHT_SIDE >> level,
                                             GR_TEXTURE_TRANSFER_OWNERSHIP);
    chunk->SetLightTexture(HandleToRec(light));
    HGrMaterial material;
    if (atlas) {
        material = TexChunkMaterial(terrain, chunk, true, HandleFromRec<HGrTexture>(work.atlas.texture), light);
    } else {
        const HGrTexture baked =
            TextureFromWork(&work.loResBuffer, GR_FORMAT_DXT1, BAKED_SIDE >> level, BAKED_TEXTURE_FLAGS);
        material = TexChunkMaterial(terrain, chunk, false, baked, light);
        // Each handle made here is closed here, after the last call that takes it.
        HandleClose(HandleToRec(baked));
    }
    chunk->SetPendingTexture(HandleToRec(material));
    HandleClose(HandleToRec(material));
    HandleClose(HandleToRec(light));
    AddToInstallList(&terrain->update, chunk);
    // The flag and the head task go together, because Release pops the head texture task of any
    // chunk that still carries the flag.
    chunk->FlagClear(CHUNK_FLAG_TEXTURING);
    EndTask(terrain);
    return true;
}

}  // namespace

// Reads one grid point beyond the tile to the right and below. A corner's key is the type of its
// texture, so different textures of one type share a key.
void TexCornerKeys(const Terrain* terrain, unsigned x, unsigned y, unsigned textures[4], uint8_t keys[4]) {
    // The grids are read through their cursors' cell access, which is not const.
    MapMgr& maps = const_cast<MapMgr&>(terrain->mapMgr);
    const TrnCoord corners[TRN_TILE_CORNERS] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
    for (unsigned c = 0; c < TRN_TILE_CORNERS; ++c) {
        textures[c] = *maps.tiles.Cell(corners[c].x, corners[c].y);
        keys[c] = maps.tileTypes[textures[c]];
    }
}

unsigned TexVariation(const Terrain* terrain, unsigned x, unsigned y) {
    const MapMgr& maps = terrain->mapMgr;
    // Two bits per tile, four tiles per byte. On a map 64 tiles wide, tile (6, 1) is in byte 1 *
    // 16 + 1 = 17, shifted down by 4.
    return maps.variation[y * (maps.dims.x / 4) + x / 4] >> (2 * (x % 4)) & 3;
}

// The map is cached by chunk coordinate alone, so code that changes tiles under the held chunk has
// to reset blendKey.
void TexBuildBlendOrder(Terrain* terrain, TrnCoord chunk) {
    TexWork& work = terrain->textures.work;
    if (work.blendKey[0] == (int32_t)chunk.x && work.blendKey[1] == (int32_t)chunk.y)
        return;
    for (unsigned y = 0; y < TRN_CHUNK_SIZE; ++y) {
        for (unsigned x = 0; x < TRN_CHUNK_SIZE; ++x) {
            unsigned textures[TRN_TILE_CORNERS];
            uint8_t keys[TRN_TILE_CORNERS];
            TexCornerKeys(terrain, chunk.x * TRN_CHUNK_SIZE + x, chunk.y * TRN_CHUNK_SIZE + y, textures, keys);
            work.blendOrder[y * TRN_CHUNK_SIZE + x] = TrnBlendOrder(keys);
        }
    }
    work.blendKey[0] = (int32_t)chunk.x;
    work.blendKey[1] = (int32_t)chunk.y;
}

// Runs one step of the head task. True means there was progress and the caller may go on with what
// units are left.
bool RunTextureTask(Terrain* terrain, uint64_t* units) {
    Task* task = terrain->taskQueue.Head(TASK_TEXTURE);
    ASSERT_TEXT(task, "task");
    switch (task->phase) {
        case PHASE_START:
            return RunStart(terrain, task);
        case PHASE_SHADOW:
            return RunShadow(terrain, task, units);
        case PHASE_LIGHT:
            return RunLight(terrain, task, units);
        case PHASE_BLEND:
            return RunBlend(terrain, task, units);
        case PHASE_MIPS:
            return RunMips(terrain, task, units);
        case PHASE_FINISH:
            return RunFinish(terrain, task, units);
        default:
            ASSERT_SWITCH_UNREACHED(task->phase);
            return false;
    }
}

}  // namespace ITerrain
