/*
 * Keeps the grid of chunk records and recycles them. GetOrCreate fills a grid slot from the reuse
 * list or the heap and resets the record; Destroy detaches it from its neighbours, releases its
 * handles, indices and leaf chains and queues it for reuse. In between, LinkNeighbours joins built
 * chunks in both directions and notes which side holds edge splits for the other. Init must come
 * first, since cursors and lookups are checked against its grid size.
 */
#include "engine/map/terrain/trnchunk.h"

#include <cstring>

#include "engine/map/terrain/trnheight.h"

namespace ITerrain {

namespace {

const unsigned FIELD_BLOCK_BYTES = 3 * TRN_QT_SPLITTABLE;  // error field, then peak field pairs
const uint32_t RESET_FLAGS = CHUNK_FLAG_FIRST_BUILD | CHUNK_FLAG_DIRTY_HEIGHTS;

// The old reference is closed before the new one is duplicated, so handle needs a reference of its
// own besides the slot's. Null just empties the slot.
void ReplaceHandle(HandleRec** slot, HandleRec* handle) {
    HandleCloseSafe(*slot);
    *slot = handle ? HandleDuplicate(handle) : nullptr;
}

// The side a neighbour sees this chunk on, and the awaited-splits bit of each side.
const unsigned OPPOSITE[SIDES] = {SIDE_RIGHT, SIDE_LEFT, SIDE_DOWN, SIDE_UP};

uint8_t SideBit(unsigned side) {
    return (uint8_t)(1u << side);
}

}  // namespace

void Chunk::SetPendingGeoset(HandleRec* handle) {
    ASSERT(!FlagTest(CHUNK_FLAG_DESTROYED));
    ReplaceHandle(&handles[HANDLE_PENDING_GEOSET], handle);
    // Records the detail level at this moment; a later change of CHUNK_FLAG_HIRES does not reach
    // the pending flag until the next call.
    flags = FlagTest(CHUNK_FLAG_HIRES) ? flags | CHUNK_FLAG_PENDING_GEO_HIRES : flags & ~CHUNK_FLAG_PENDING_GEO_HIRES;
}

void Chunk::SetPendingTexture(HandleRec* handle) {
    ASSERT(!FlagTest(CHUNK_FLAG_DESTROYED));
    ReplaceHandle(&handles[HANDLE_PENDING_TEXTURE], handle);
    flags = FlagTest(CHUNK_FLAG_HIRES) ? flags | CHUNK_FLAG_PENDING_TEX_HIRES : flags & ~CHUNK_FLAG_PENDING_TEX_HIRES;
}

void Chunk::SetLightTexture(HandleRec* handle) {
    ASSERT(!FlagTest(CHUNK_FLAG_DESTROYED));
    ReplaceHandle(&handles[HANDLE_LIGHT_TEXTURE], handle);
}

void Chunk::SetCoord(TrnCoord chunkCoord, const TrnRect& mapRect) {
    ASSERT(!FlagTest(CHUNK_FLAG_DESTROYED));
    coord = chunkCoord;
    const float size = TRN_XY_DIST * TRN_CHUNK_SIZE;
    origin[0] = mapRect.x0 + size * (float)chunkCoord.x;
    // Rows count downward from the map's top edge, so y is subtracted: chunk (2, 3) starts at x0 +
    // 2 * size and y1 - 3 * size.
    origin[1] = mapRect.y1 - size * (float)chunkCoord.y;
}

ChunkMgr::ChunkMgr() : m_gridDims{0, 0}, m_reuse(&Chunk::link) {}

// Chunks still in the grid hold resources and are released first; those on the reuse list were
// released by Destroy. Deleting them here, in the body, matters because their boxes give chains
// back to m_chunkBuffer, which must still exist.
ChunkMgr::~ChunkMgr() {
    for (Chunk*& chunk : m_grid) {
        if (chunk) {
            ReleaseResources(chunk);
            Free(chunk);
            chunk = nullptr;
        }
    }
    while (Chunk* chunk = m_reuse.Head()) {
        chunk->link.Unlink();
        Free(chunk);
    }
}

void ChunkMgr::Init(TrnCoord gridDims) {
    m_gridDims = gridDims;
    m_grid.SetCountExact(gridDims.x * gridDims.y);
    // Slots are cleared, not freed, so the grid must hold no chunks when this is called.
    m_grid.ClearRange(0, m_grid.Count());
}

ChunkMgr::Cursor::Cursor(ChunkMgr* mgr, const TrnCoordRect& rect) : m_mgr(mgr), m_rect(rect), m_x(rect.x0), m_y(rect.y0) {
    ASSERT(rect.x1 <= m_mgr->m_gridDims.x && rect.y1 <= m_mgr->m_gridDims.y);
    ASSERT(rect.x1 >= rect.x0 && rect.y1 >= rect.y0);
}

void ChunkMgr::Cursor::Next() {
    ASSERT(m_mgr);
    // The rectangle excludes x1 and y1: x 2 to 4 in row 1 visits (2, 1) and (3, 1), then wraps to
    // (2, 2).
    if (++m_x >= m_rect.x1) {
        m_x = m_rect.x0;
        ++m_y;
    }
}

Chunk*& ChunkMgr::Cursor::Slot() const {
    ASSERT(m_mgr);
    ASSERT(Valid());
    return m_mgr->m_grid[m_x + m_y * m_mgr->m_gridDims.x];
}

Chunk* ChunkMgr::Lookup(TrnCoord coord) {
    ASSERT(coord.x < m_gridDims.x);
    ASSERT(coord.y < m_gridDims.y);
    return m_grid[coord.x + coord.y * m_gridDims.x];
}

Chunk* ChunkMgr::GetOrCreate(const Cursor& cursor) {
    Chunk*& slot = cursor.Slot();
    // A resident chunk comes back as it is, without a reset. A fresh one has coord (0, 0), so the
    // caller still has to call SetCoord.
    if (slot)
        return slot;
    Chunk* chunk = m_reuse.Head();
    if (chunk) {
        ASSERT(chunk->FlagTest(CHUNK_FLAG_DESTROYED));
        chunk->link.Unlink();
    } else {
        chunk = new Chunk(&m_chunkBuffer);
        // Reset allocates the field block only when this is null and asserts that lists and
        // handles are empty, so a new record needs these set beforehand.
        chunk->m_errorField = nullptr;
        for (SplitList& list : chunk->edgeSplits)
            SplitListOpen(&list);
        memset(chunk->handles, 0, sizeof(chunk->handles));
        chunk->indices = nullptr;
    }
    Reset(chunk);
    slot = chunk;
    return chunk;
}

void ChunkMgr::Reset(Chunk* chunk) {
    chunk->coord = {0, 0};
    chunk->origin[0] = chunk->origin[1] = 0;
    memset(chunk->neighbour, 0, sizeof(chunk->neighbour));
    memset(chunk->cornerHeights, 0, sizeof(chunk->cornerHeights));
    chunk->heightMax = chunk->heightMin = 0;
    chunk->indexCount = chunk->vertexCount = 0;
    chunk->lodDistance = 0;
    // A recycled record keeps its block, with the values of its former use; only a new block
    // starts zeroed.
    if (!chunk->m_errorField) {
        chunk->m_errorField = (uint8_t*)ALLOCZERO(FIELD_BLOCK_BYTES);
        chunk->m_peakField = chunk->m_errorField + TRN_QT_SPLITTABLE;
    }
    for (ChunkBox& box : chunk->boxes)
        box.ResetToRoot();
    chunk->currentBox = &chunk->boxes[0];
    chunk->flags = RESET_FLAGS;
    chunk->lodLevel = chunk->textureLevel = -1;
    chunk->triangleCount = 0;
    chunk->splitsAwaited = chunk->m_splitsToBeSent = 0;
    for (SplitList& list : chunk->edgeSplits) {
        ASSERT(!list.nodes);
        list.count = 0;
    }
    for (HandleRec*& handle : chunk->handles)
        ASSERT(!handle);
}

// Leaves the field block and the box maps for the next use. Setting CHUNK_FLAG_DESTROYED last
// makes the setters assert until Reset replaces the flags.
void ChunkMgr::ReleaseResources(Chunk* chunk) {
    for (HandleRec*& handle : chunk->handles) {
        HandleCloseSafe(handle);
        handle = nullptr;
    }
    FREE(chunk->indices);
    chunk->indices = nullptr;
    chunk->indexCount = 0;
    for (ChunkBox& box : chunk->boxes)
        box.FreeChain();
    // The pool outlives the record, which keeps its lists for reuse.
    for (SplitList& list : chunk->edgeSplits)
        SplitListEmpty(&list);
    chunk->FlagSet(CHUNK_FLAG_DESTROYED);
}

void ChunkMgr::Destroy(const Cursor& cursor) {
    Chunk*& slot = cursor.Slot();
    Chunk* chunk = slot;
    ASSERT(chunk);
    // Must happen before the record is recycled, or neighbours would keep pointing at a record
    // that later serves another place.
    UnlinkNeighbours(chunk);
    ReleaseResources(chunk);
    m_reuse.Link(chunk);  // at the tail
    slot = nullptr;
}

void ChunkMgr::Free(Chunk* chunk) {
    // The peak field lies in the same block, so this frees both.
    FREE(chunk->m_errorField);
    for (SplitList& list : chunk->edgeSplits)
        SplitListClose(&list);
    delete chunk;
}

unsigned ChunkMgr::ReuseCount() const {
    unsigned count = 0;
    for (Chunk* chunk = m_reuse.Head(); chunk; chunk = m_reuse.Next(chunk))
        ++count;
    return count;
}

// Each side, in the order left, right, up, down: when the neighbour is
// built, the two point at each other and each notes whether the other holds
// splits for it.
void ChunkMgr::LinkNeighbours(Chunk* chunk) {
    const int dx[SIDES] = {-1, 1, 0, 0};
    const int dy[SIDES] = {0, 0, -1, 1};
    for (unsigned side = 0; side < SIDES; ++side) {
        // At column 0 the left step wraps to the largest unsigned value, which the bounds test
        // below rejects like any other column off the grid.
        const unsigned x = chunk->coord.x + (unsigned)dx[side];
        const unsigned y = chunk->coord.y + (unsigned)dy[side];
        Chunk* other = x < m_gridDims.x && y < m_gridDims.y ? Lookup({x, y}) : nullptr;
        // An unbuilt neighbour is skipped for now; the pair is joined when LinkNeighbours runs for
        // that one.
        if (!other || !other->FlagTest(CHUNK_FLAG_BUILT)) {
            chunk->neighbour[side] = nullptr;
            continue;
        }
        const unsigned back = OPPOSITE[side];
        chunk->neighbour[side] = other;
        other->neighbour[back] = chunk;
        // Splits on this chunk's right edge (side 1) set bit 0, the left side, in the right
        // neighbour.
        if (chunk->edgeSplits[side].count)
            other->splitsAwaited |= SideBit(back);
        if (other->edgeSplits[back].count)
            chunk->splitsAwaited |= SideBit(side);
    }
}

void ChunkMgr::UnlinkNeighbours(Chunk* chunk) {
    for (unsigned side = 0; side < SIDES; ++side) {
        Chunk* other = chunk->neighbour[side];
        if (!other)
            continue;
        const unsigned back = OPPOSITE[side];
        other->neighbour[back] = nullptr;
        // The splits it waited for go away with this chunk.
        other->splitsAwaited &= (uint8_t)~SideBit(back);
        chunk->neighbour[side] = nullptr;
    }
    chunk->splitsAwaited = 0;
}

}  // namespace ITerrain
