// The grid of resident chunks. A chunk record is taken into the grid when the
// update requests the chunk and leaves it for the reuse list when the chunk
// leaves the update's window; records, their field blocks and box maps are
// recycled, never freed before the terrain is.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/trnchunkbox.h"
#include "engine/map/terrain/trnsplit.h"
#include "engine/map/terrain/trntables.h"

// Chunk flags.
const uint32_t CHUNK_FLAG_WANTS_HIRES = 0x1;
const uint32_t CHUNK_FLAG_AWAITING_TRIANGULATION = 0x2;
const uint32_t CHUNK_FLAG_AWAITING_MODELING = 0x4;
const uint32_t CHUNK_FLAG_AWAITING_INSTALL = 0x8;
const uint32_t CHUNK_FLAG_BUILT = 0x10;
const uint32_t CHUNK_FLAG_BUILDING = 0x20;
const uint32_t CHUNK_FLAG_LIGHTING = 0x40;
const uint32_t CHUNK_FLAG_TEXTURING = 0x80;
const uint32_t CHUNK_FLAG_DESTROYED = 0x100;
const uint32_t CHUNK_FLAG_DIRTY_HEIGHTS = 0x200;
const uint32_t CHUNK_FLAG_HIRES_INSTALLED = 0x400;
const uint32_t CHUNK_FLAG_FIRST_BUILD = 0x800;
const uint32_t CHUNK_FLAG_FRESH_GEOMETRY = 0x1000;
const uint32_t CHUNK_FLAG_HIRES = 0x2000;
const uint32_t CHUNK_FLAG_NEAREST = 0x4000;
const uint32_t CHUNK_FLAG_PENDING_GEO_HIRES = 0x8000;
const uint32_t CHUNK_FLAG_PENDING_TEX_HIRES = 0x10000;
const uint32_t CHUNK_FLAG_QUEUED_BUILD = 0x20000;
const uint32_t CHUNK_FLAG_QUEUED_LIGHT = 0x40000;
const uint32_t CHUNK_FLAG_QUEUED_PREDECIMATE = 0x80000;
const uint32_t CHUNK_FLAG_QUEUED_TEXTURE = 0x100000;

namespace ITerrain {

enum EChunkSide { SIDE_LEFT = 0, SIDE_RIGHT = 1, SIDE_UP = 2, SIDE_DOWN = 3, SIDES = 4 };

// The chunk's handle slots; each owns one reference.
enum EChunkHandle {
    HANDLE_GEOSET,
    HANDLE_PENDING_GEOSET,
    HANDLE_TEXTURE,          // the chunk's material (HGrMaterial)
    HANDLE_PENDING_TEXTURE,  // the texturing's next material
    HANDLE_MODEL,
    HANDLE_LIGHT_TEXTURE,
    HANDLE_EDGE_MODEL,
    CHUNK_HANDLES
};

struct Chunk {
    explicit Chunk(ChainBuffer* chains) : boxes{ChunkBox(chains), ChunkBox(chains)} {}

    bool FlagTest(uint32_t flag) const { return (flags & flag) != 0; }
    void FlagSet(uint32_t flag) { flags |= flag; }
    void FlagClear(uint32_t flag) { flags &= ~flag; }

    // The pending geoset and texture (their high-detail flag follows
    // CHUNK_FLAG_HIRES) and the light texture: the slot keeps a duplicate.
    void SetPendingGeoset(HandleRec* handle);
    void SetPendingTexture(HandleRec* handle);
    void SetLightTexture(HandleRec* handle);
    void SetCoord(TrnCoord chunkCoord, const TrnRect& mapRect);

    TrnCoord coord;
    float origin[2];  // left edge, top edge
    Chunk* neighbour[SIDES];
    float lodDistance;
    float cornerHeights[4];  // (x0, y0), (x1, y0), (x0, y1), (x1, y1), row y0 the top
    uint8_t* m_errorField;   // 341 bytes, then the peak field's 341 pairs
    uint8_t* m_peakField;
    unsigned indexCount;
    unsigned vertexCount;
    uint16_t* indices;
    float heightMax;
    float heightMin;
    ChunkBox boxes[2];
    ChunkBox* currentBox;
    uint32_t flags;
    int lodLevel;
    int textureLevel;
    unsigned triangleCount;
    SplitList edgeSplits[SIDES];
    uint8_t splitsAwaited;   // bit d: the neighbour toward d holds splits for this chunk
    uint8_t m_splitsToBeSent;
    HandleRec* handles[CHUNK_HANDLES];
    TLink link;
};

class ChunkMgr {
public:
    ChunkMgr();
    ~ChunkMgr();
    ChunkMgr(const ChunkMgr&) = delete;
    ChunkMgr& operator=(const ChunkMgr&) = delete;

    void Init(TrnCoord gridDims);

    // Walks the grid slots of a chunk rectangle row by row, left to right.
    class Cursor {
    public:
        Cursor(ChunkMgr* mgr, const TrnCoordRect& rect);
        bool Valid() const { return m_y < m_rect.y1 && m_rect.x0 < m_rect.x1; }
        void Next();
        TrnCoord Coord() const { return {m_x, m_y}; }
        Chunk*& Slot() const;

    private:
        ChunkMgr* m_mgr;
        TrnCoordRect m_rect;
        unsigned m_x;
        unsigned m_y;
    };

    Chunk* Lookup(TrnCoord coord);
    // The chunk of the cursor's slot, taken from the reuse list or made, and reset.
    Chunk* GetOrCreate(const Cursor& cursor);
    // Releases the slot's chunk to the reuse list.
    void Destroy(const Cursor& cursor);
    // Links a chunk that has just been built with its built neighbours.
    void LinkNeighbours(Chunk* chunk);

    ChainBuffer& Chains() { return m_chunkBuffer; }
    unsigned ReuseCount() const;

private:
    friend class Cursor;
    static void ReleaseResources(Chunk* chunk);
    void UnlinkNeighbours(Chunk* chunk);
    void Reset(Chunk* chunk);
    void Free(Chunk* chunk);

    ChainBuffer m_chunkBuffer;
    TArray<Chunk*> m_grid;
    TrnCoord m_gridDims;
    TList<Chunk> m_reuse;
};

}  // namespace ITerrain
