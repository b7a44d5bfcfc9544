/*
 * Keeps a window of terrain chunks around the camera and builds, simplifies, lights and textures
 * them in small paid steps. UpdateFrame records the camera through CameraStep, which may release
 * chunks that left the window and request those that entered, and then calls Run. Run takes the
 * queue's active task type and has RunStep do one step at a time until units or tasks run out.
 * Results gather on an install list and are handed over together when the queue's stamp changes.
 * Chunk flags mirror the queue and the lists, and Release depends on them to remove a chunk's work
 * before destroying it.
 */
#include "engine/map/terrain/trnupdate.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/map/terrain/trnerror.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlight.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnvertex.h"

namespace ITerrain {

namespace {

// Cells are half a chunk wide, so a cell's parity tells which half of its chunk the camera is in.
const float CELL_DIST = TRN_CHUNK_DIST / 2;  // 1536
const float JUMP_DIST_SQ = CELL_DIST * CELL_DIST;
// Unless the first real camera lies within 1536 of this point, the first CameraStep counts as a
// jump.
const float START_CAMERA[3] = {-50000.0f, 50000.0f, 0.0f};
// CellOf stays within plus or minus 2^30, so no real cell equals this and the first camera always
// counts as a move.
const int32_t NO_CELL = INT32_MIN;
const unsigned DEFAULT_RADIUS = 8;
const unsigned MIN_RADIUS = 3;
const unsigned MAX_RADIUS = 12;
const uint32_t BUDGET_LEVELS[MAP_TERRAIN_BUDGETS] = {3000, 5000, 5000000};
// One budget level buys 1000 units. No step costs more than that, so a run with even one level can
// pay for any single step. This matters because unspent units are not carried into the next run.
const uint64_t UNITS_PER_LEVEL = 1000;
// Cells of a world offset are kept well inside int32 so that a wild camera
// still gives a chunk far outside the grid.
const float MAX_CELL = 1073741824.0f;

// Step costs.
const uint64_t COST_BUILD0 = 120;
const uint64_t COST_BUILD0_HIRES = 1000;
const uint64_t COST_BUILD1 = 100;
const uint64_t COST_BUILD1_HIRES = 130;
const uint64_t COST_BUILD1_DIRTY = 970;
const uint64_t COST_BUILD1_BOTH = 1000;
const uint64_t COST_PREDECIMATE = 45;
const uint64_t COST_LIGHT = 1000;
const uint64_t COST_CHUNK_MAX = 1000;  // triangulating or modelling one chunk
const uint64_t COST_STITCH = 5;

const uint32_t TEMPLATE_FVF = GR_FVF_POSITION | GR_FVF_NORMAL | 0x100;  // one texture coordinate set
const uint32_t HIRES_FVF = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(4);

// Release looks for a queue entry behind each of these flags it finds set, so flag and entry have
// to be set together.
const uint32_t QUEUED_FLAGS =
    CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_LIGHT | CHUNK_FLAG_QUEUED_TEXTURE;
// A chunk with any of these still has work in the queue.
const uint32_t PENDING_FLAGS = QUEUED_FLAGS | CHUNK_FLAG_BUILDING | CHUNK_FLAG_TEXTURING |
                               CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_AWAITING_MODELING;

// Multiplies the build radius of every terrain; never 0.
unsigned s_detail = 1;

// The four chunks nearest to a camera cell, by its parity, relative to its chunk.
const int NEAR_OFFSETS[4][4][2] = {
    {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}},
    {{0, -1}, {1, -1}, {1, 0}, {0, 0}},
    {{-1, 0}, {-1, 1}, {0, 1}, {0, 0}},
    {{1, 0}, {0, 1}, {1, 1}, {0, 0}},
};

bool ChunkIsBuilt(const Chunk* chunk) {
    return chunk && chunk->FlagTest(CHUNK_FLAG_BUILT);
}

// Rounds down, so offsets just below 0 give cell -1 and not 0; 3100 gives 2. The clamp comes
// before the cast because converting a float outside the int32 range is undefined.
int32_t CellOf(float offset) {
    const float cell = floorf(offset / CELL_DIST);
    return (int32_t)MathMin(MathMax(cell, -MAX_CELL), MAX_CELL);  // NaN gives -MAX_CELL
}

// The result may equal dims, since it also serves as the exclusive end of a rectangle.
unsigned ClampToGrid(int64_t value, unsigned dims) {
    return (unsigned)std::clamp<int64_t>(value, 0, dims);
}

// Inverted rectangles count as empty too. MoveWindow relies on this, since the overlap of two
// distant windows comes out inverted.
bool RectIsEmpty(const TrnCoordRect& rect) {
    return rect.x1 <= rect.x0 || rect.y1 <= rect.y0;
}

// The coordinates are 64-bit and signed so that a neighbour left of or above the grid is rejected
// before the cast to unsigned.
Chunk* ChunkAt(Terrain* terrain, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= terrain->chunkDims.x || y >= terrain->chunkDims.y)
        return nullptr;
    return terrain->chunkMgr.Lookup({(unsigned)x, (unsigned)y});
}

// Sets the flags and adds the matching entries under one stamp. The caller checks that no build is
// queued yet, and adds the decimate task once for the whole batch.
void QueueBuild(Terrain* terrain, Chunk* chunk, TrnCoord coord, uint32_t extraFlags) {
    const uint32_t stamp = terrain->update.stampCounter;
    chunk->FlagSet(CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_TEXTURE | extraFlags);
    terrain->taskQueue.Add(TASK_BUILD, stamp, coord);
    terrain->taskQueue.Add(TASK_PREDECIMATE, stamp, coord);
    terrain->taskQueue.Add(TASK_TEXTURE, stamp, coord);
    if (extraFlags & CHUNK_FLAG_QUEUED_LIGHT)
        terrain->taskQueue.Add(TASK_LIGHT, stamp, coord);
}

// Request flags: 1 the heights changed, 2 the lighting changed.
const unsigned REQUEST_HEIGHTS = 1;
const unsigned REQUEST_LIGHT = 2;

// Queues a build for each chunk of the rectangle, creating the missing ones. Chunks already
// waiting for a build are passed over, and one decimate task serves all that were queued.
void Request(Terrain* terrain, const TrnCoordRect& rect, unsigned flags) {
    bool queued = false;
    for (ChunkMgr::Cursor cursor(&terrain->chunkMgr, rect); cursor.Valid(); cursor.Next()) {
        Chunk* chunk = terrain->chunkMgr.GetOrCreate(cursor);
        if (chunk->FlagTest(CHUNK_FLAG_QUEUED_BUILD))
            continue;
        uint32_t extra = 0;
        if (flags & REQUEST_HEIGHTS)
            extra |= CHUNK_FLAG_DIRTY_HEIGHTS;
        if (flags & REQUEST_LIGHT)
            extra |= CHUNK_FLAG_QUEUED_LIGHT;
        QueueBuild(terrain, chunk, cursor.Coord(), extra);
        queued = true;
    }
    if (queued)
        terrain->taskQueue.AddDecimate(TASK_DECIMATE, terrain->update.stampCounter);
}

bool RunDecimate(Terrain* terrain, uint64_t* units);

bool HeadIsAt(const TaskQueue& queue, unsigned type, TrnCoord coord) {
    const Task* head = queue.Head(type);
    return head && head->coord.x == coord.x && head->coord.y == coord.y;
}

// Takes every trace of the chunks out of the queue and the install list, then destroys them. The
// install list holds coordinates that InstallPending expects to resolve, so an entry left behind
// would trip its assert.
void Release(Terrain* terrain, const TrnCoordRect& rect) {
    UpdateState& update = terrain->update;
    TaskQueue& queue = terrain->taskQueue;
    // An active decimate pass is in the middle of its lists and links neighbouring chunks, so it
    // runs to its end before any chunk goes. Each round gets a fresh flush budget.
    while (queue.ActiveTask() == TASK_DECIMATE) {
        uint64_t units = UNITS_PER_LEVEL * BUDGET_FLUSH;
        RunDecimate(terrain, &units);
    }
    for (ChunkMgr::Cursor cursor(&terrain->chunkMgr, rect); cursor.Valid(); cursor.Next()) {
        Chunk* chunk = cursor.Slot();
        if (!chunk)
            continue;
        const TrnCoord coord = cursor.Coord();
        // A chunk between the two steps of its build (or texturing) owns the
        // head task of that queue: the steps of one task run back to back.
        if (chunk->FlagTest(CHUNK_FLAG_BUILDING)) {
            ASSERT(HeadIsAt(queue, TASK_BUILD, coord));
            // CHUNK_FLAG_QUEUED_BUILD was cleared when the build's first step ran, so the loop
            // over the queued flags below would not find this entry.
            queue.PopHead(TASK_BUILD);
            chunk->FlagClear(CHUNK_FLAG_BUILDING);
        } else if (chunk->FlagTest(CHUNK_FLAG_TEXTURING)) {
            ASSERT(HeadIsAt(queue, TASK_TEXTURE, coord));
            queue.PopHead(TASK_TEXTURE);
            chunk->FlagClear(CHUNK_FLAG_TEXTURING);
            // The dropped task may have left its light or baked image in the shared work state,
            // where the next task asserts that there is none.
            TexFreeWork(&terrain->textures.work);
        }
        const struct {
            uint32_t flag;
            unsigned type;
        } queued[] = {{CHUNK_FLAG_QUEUED_BUILD, TASK_BUILD},
                      {CHUNK_FLAG_QUEUED_PREDECIMATE, TASK_PREDECIMATE},
                      {CHUNK_FLAG_QUEUED_LIGHT, TASK_LIGHT},
                      {CHUNK_FLAG_QUEUED_TEXTURE, TASK_TEXTURE}};
        for (const auto& q : queued) {
            if (chunk->FlagTest(q.flag))
                queue.RemoveAt(q.type, coord);
        }
        chunk->FlagClear(QUEUED_FLAGS);
        if (chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) {
            TArray<TrnCoord>& list = update.installList;
            unsigned i = 0;
            while (i < list.Count() && (list[i].x != coord.x || list[i].y != coord.y))
                ++i;
            ASSERT_TEXT(i < list.Count(), "ptr != term");
            // The last entry fills the gap, so the list keeps no order.
            list[i] = list[list.Count() - 1];
            list.Trunc(list.Count() - 1);
        }
        terrain->chunkMgr.Destroy(cursor);
    }
}

// The parts of a that lie outside b, b overlapping a: the columns left and
// right of the overlap at full height, then the rows above and below within
// the overlap's columns.
template <class Fn>
void ForEachOutside(const TrnCoordRect& a, const TrnCoordRect& i, Fn fn) {
    // The parts never overlap, so no chunk is handled twice. For a from (0, 0) to (10, 10) and i
    // from (2, 0) to (10, 9) they are the columns 0 to 2 at full height and row 9 from column 2
    // on; the other two are empty.
    const TrnCoordRect parts[4] = {
        {a.x0, a.y0, i.x0, a.y1},
        {i.x1, a.y0, a.x1, a.y1},
        {i.x0, a.y0, i.x1, i.y0},
        {i.x0, i.y1, i.x1, a.y1},
    };
    for (const TrnCoordRect& part : parts) {
        if (!RectIsEmpty(part))
            fn(part);
    }
}

// Places the window around the camera's chunk, cut to the grid, and touches only the chunks that
// differ between the old and the new window.
void MoveWindow(Terrain* terrain, const int32_t centre[2]) {
    UpdateState& update = terrain->update;
    // A radius of 8 at detail 2 would be 16 and is held at 12. Being 64-bit, it also keeps the
    // sums below from overflowing. With centre 20 and r 8 the window spans 12 up to but not
    // including 29, which is 17 chunks.
    const int64_t r = std::min<unsigned>(MAX_RADIUS, update.buildRadius * s_detail);
    TrnCoordRect next = {ClampToGrid(centre[0] - r, terrain->chunkDims.x),
                         ClampToGrid(centre[1] - r, terrain->chunkDims.y),
                         ClampToGrid((int64_t)centre[0] + r + 1, terrain->chunkDims.x),
                         ClampToGrid((int64_t)centre[1] + r + 1, terrain->chunkDims.y)};
    // A reference to the stored window, which may therefore be overwritten only after the old
    // rectangle has been used.
    const TrnCoordRect& old = update.window;
    // Happens where the grid cuts the window off, for instance while the camera moves about far
    // outside the map.
    if (next.x0 == old.x0 && next.y0 == old.y0 && next.x1 == old.x1 && next.y1 == old.y1)
        return;
    const TrnCoordRect overlap = {std::max(next.x0, old.x0), std::max(next.y0, old.y0), std::min(next.x1, old.x1),
                                  std::min(next.y1, old.y1)};
    if (!RectIsEmpty(overlap)) {
        ForEachOutside(old, overlap, [&](const TrnCoordRect& part) { Release(terrain, part); });
        ForEachOutside(next, overlap, [&](const TrnCoordRect& part) { Request(terrain, part, 0); });
    } else {
        if (!RectIsEmpty(old))
            Release(terrain, old);
        if (!RectIsEmpty(next))
            Request(terrain, next, 0);
    }
    // Every empty window is stored in one form, so that two empty ones compare equal next time.
    update.window = RectIsEmpty(next) ? TrnCoordRect{0, 0, 0, 0} : next;
}

void CameraStep(Terrain* terrain, const float camera[3], const float target[3], int runTasks) {
    UpdateState& update = terrain->update;
    // Rows count from the map's top edge downwards while world y grows upwards, hence y1 minus the
    // camera. With x0 at -12288 and the camera at x -10000 the offset is 2288: cell 1, chunk 0,
    // the right half.
    const int32_t cell[2] = {CellOf(camera[0] - terrain->mapRect.x0), CellOf(terrain->mapRect.y1 - camera[1])};
    // The shift rounds down where a division would round towards 0: cell -1 belongs to chunk -1,
    // not chunk 0.
    const int32_t half[2] = {cell[0] >> 1, cell[1] >> 1};
    const unsigned parity = (unsigned)(cell[0] & 1) + 2 * (unsigned)(cell[1] & 1);
    bool wantsHires = false;
    // Parity 0 is the top left quarter of the chunk, so its nearest chunks are the ones to the
    // left, above and diagonally between, plus the chunk itself. Those outside the grid or not
    // resident count as not wanting high detail.
    for (const auto& offset : NEAR_OFFSETS[parity]) {
        const Chunk* chunk = ChunkAt(terrain, (int64_t)half[0] + offset[0], (int64_t)half[1] + offset[1]);
        wantsHires |= chunk && chunk->FlagTest(CHUNK_FLAG_WANTS_HIRES);
    }
    if (wantsHires)
        update.flags |= UPDATE_WANTS_HIRES;
    else
        update.flags &= ~UPDATE_WANTS_HIRES;

    const float dx = camera[0] - update.camera[0];
    const float dy = camera[1] - update.camera[1];
    // The distance is measured from the camera of the previous call, so only a move of more than
    // half a chunk in one update is a jump.
    uint32_t burst = dx * dx + dy * dy > JUMP_DIST_SQ ? BURST_JUMP : wantsHires ? BURST_HIRES : BURST_IDLE;
    // After a call that ran no tasks its burst is still owed, so the larger of the two is kept.
    // Over several such calls a jump is therefore not forgotten.
    if (update.flags & UPDATE_TASKS_SKIPPED) {
        burst = std::max(burst, update.burst);
        update.flags &= ~UPDATE_TASKS_SKIPPED;
    }
    update.burst = burst;
    if (!runTasks)
        update.flags |= UPDATE_TASKS_SKIPPED;

    if (cell[0] != update.cameraCell[0] || cell[1] != update.cameraCell[1]) {
        // Advanced before the window moves, so that everything queued by this move carries the new
        // stamp.
        ++update.stampCounter;
        update.cameraCell[0] = cell[0];
        update.cameraCell[1] = cell[1];
        if (half[0] != update.cameraChunk[0] || half[1] != update.cameraChunk[1]) {
            update.cameraChunk[0] = half[0];
            update.cameraChunk[1] = half[1];
            MoveWindow(terrain, half);
        }
        // Set on every change of cell, also inside one chunk: detail depends on the camera's
        // position, and Run refreshes it later.
        update.flags |= UPDATE_WINDOW_DIRTY;
    }
    for (unsigned i = 0; i < 3; ++i) {
        update.camera[i] = camera[i];
        update.target[i] = target[i];
    }
}

// Leaves the units alone when they do not cover the cost, so the step can be repeated in a later
// run.
bool Pay(uint64_t* units, uint64_t cost) {
    if (*units < cost)
        return false;
    *units -= cost;
    return true;
}

// Revisits the detail of every built chunk in the window for the current camera and queues what
// follows from it. Chunks not built yet are skipped, because their first build step determines the
// detail itself.
void RefreshLod(Terrain* terrain) {
    UpdateState& update = terrain->update;
    update.flags &= ~UPDATE_WINDOW_DIRTY;
    bool any = false;
    for (ChunkMgr::Cursor cursor(&terrain->chunkMgr, update.window); cursor.Valid(); cursor.Next()) {
        Chunk* chunk = cursor.Slot();
        if (!ChunkIsBuilt(chunk))
            continue;
        any = true;
        const int change = UpdateDetailLevel(chunk, terrain, update.camera);
        // A change of representation needs new geometry, and the build brings the texture task
        // with it. A change of level alone needs only the texture.
        if (change == DETAIL_REPRESENTATION && !chunk->FlagTest(CHUNK_FLAG_QUEUED_BUILD)) {
            QueueBuild(terrain, chunk, cursor.Coord(), 0);
        } else if (change == DETAIL_LEVEL && !chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) {
            chunk->FlagSet(CHUNK_FLAG_QUEUED_TEXTURE);
            terrain->taskQueue.Add(TASK_TEXTURE, update.stampCounter, cursor.Coord());
        }
        // Tested after QueueBuild, which sets this flag itself, so the chunk does not get a second
        // predecimation.
        if (!chunk->FlagTest(CHUNK_FLAG_QUEUED_PREDECIMATE)) {
            chunk->FlagSet(CHUNK_FLAG_QUEUED_PREDECIMATE);
            terrain->taskQueue.Add(TASK_PREDECIMATE, update.stampCounter, cursor.Coord());
        }
    }
    if (any)
        terrain->taskQueue.AddDecimate(TASK_DECIMATE, update.stampCounter);
}

// Hands over all finished chunks in one go. Each entry must still be a built resident chunk, which
// holds because Release takes a chunk off the list before destroying it.
void InstallPending(Terrain* terrain) {
    UpdateState& update = terrain->update;
    for (const TrnCoord& coord : update.installList) {
        Chunk* chunk = terrain->chunkMgr.Lookup(coord);
        ASSERT_TEXT(ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL),
                    "ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)");
        InstallModel(chunk, terrain);
    }
    update.installList.Trunc(0);
}

void StoreCornerHeights(const Terrain* terrain, Chunk* chunk) {
    const unsigned x = chunk->coord.x * TRN_CHUNK_SIZE;
    const unsigned y = chunk->coord.y * TRN_CHUNK_SIZE;
    chunk->cornerHeights[0] = TrnGetHeight(terrain, x, y);
    chunk->cornerHeights[1] = TrnGetHeight(terrain, x + TRN_CHUNK_SIZE, y);
    chunk->cornerHeights[2] = TrnGetHeight(terrain, x, y + TRN_CHUNK_SIZE);
    chunk->cornerHeights[3] = TrnGetHeight(terrain, x + TRN_CHUNK_SIZE, y + TRN_CHUNK_SIZE);
}

// Builds the head chunk's geometry in two paid steps. The first sets up a new chunk and makes the
// vertices of the simplified mesh; the second refreshes the height-derived fields if needed and
// creates the geoset.
bool RunBuild(Terrain* terrain, uint64_t* units) {
    UpdateState& update = terrain->update;
    Task* task = terrain->taskQueue.Head(TASK_BUILD);
    ASSERT_TEXT(task, "task");
    Chunk* chunk = terrain->chunkMgr.Lookup(task->coord);
    ASSERT_TEXT(chunk, "chunk");
    // Read again for each step, so the second one follows whatever representation the detail
    // update in the first one settled on.
    const bool hires = chunk->FlagTest(CHUNK_FLAG_HIRES);
    switch (task->phase) {
        case 0:
            if (!Pay(units, hires ? COST_BUILD0_HIRES : COST_BUILD0))
                return false;
            // Only for a chunk's first build; a rebuilt chunk keeps its coordinates, links and
            // corner heights. The flag is set last, when all of them are in place.
            if (!ChunkIsBuilt(chunk)) {
                chunk->SetCoord(task->coord, terrain->mapRect);
                terrain->chunkMgr.LinkNeighbours(chunk);
                StoreCornerHeights(terrain, chunk);
                UpdateDetailLevel(chunk, terrain, update.camera);
                chunk->FlagSet(CHUNK_FLAG_BUILT);
            }
            BuildLodVertices(&update, terrain, task->coord);
            // The chunk passes from queued to building. Further changes may now queue a new build,
            // and Release knows from the second flag that the head entry is this chunk's.
            chunk->FlagClear(CHUNK_FLAG_QUEUED_BUILD);
            chunk->FlagSet(CHUNK_FLAG_BUILDING);
            task->phase = 1;
            return true;
        case 1: {
            ASSERT_TEXT(ChunkIsBuilt(chunk), "ChunkIsBuilt(chunk)");
            const bool dirty = chunk->FlagTest(CHUNK_FLAG_DIRTY_HEIGHTS);
            const uint64_t cost = dirty ? (hires ? COST_BUILD1_BOTH : COST_BUILD1_DIRTY)
                                        : (hires ? COST_BUILD1_HIRES : COST_BUILD1);
            if (!Pay(units, cost))
                return false;
            // The error and peak fields depend only on the heights, so a rebuild for a change of
            // detail skips them and costs 100 units instead of 970.
            if (dirty) {
                TrnComputeErrorField(terrain, task->coord, chunk->m_errorField);
                ComputePeakField(terrain, chunk);
                chunk->FlagClear(CHUNK_FLAG_DIRTY_HEIGHTS);
            }
            HGrGeoset geoset;
            if (hires) {
                BuildHiresVertices(&update, terrain, task->coord);
                geoset = GrGeosetCreate(HIRES_VERTICES, HIRES_FVF, update.hiresVertices.Ptr(), HIRES_INDICES,
                                        HiresIndices(), 0);
            } else {
                // Made without indices: the triangles of this form come from the decimate task,
                // while the high-detail form uses the fixed list of HiresIndices.
                geoset = GrGeosetCreate(TEMPLATE_VERTICES, TEMPLATE_FVF, update.vertexTemplate, 0, nullptr, 0);
            }
            chunk->SetPendingGeoset(HandleToRec(geoset));
            GrGeosetClose(geoset);
            chunk->FlagClear(CHUNK_FLAG_BUILDING);
            // Marked and listed for installation before the task is popped, since task is no
            // longer this chunk's once the queue moves on.
            chunk->FlagSet(CHUNK_FLAG_FRESH_GEOMETRY);
            AddToInstallList(&update, chunk);
            terrain->taskQueue.PopHead(TASK_BUILD);
            return true;
        }
        default:
            ASSERT_SWITCH_UNREACHED(task->phase);
            return false;
    }
}

// The chunk of a queue's head task when it is built (it may have left the
// window since the task was queued).
Chunk* HeadChunkIfBuilt(Terrain* terrain, unsigned type) {
    const Task* task = terrain->taskQueue.Head(type);
    ASSERT_TEXT(task, "task");
    Chunk* chunk = terrain->chunkMgr.Lookup(task->coord);
    return ChunkIsBuilt(chunk) ? chunk : nullptr;
}

// Adjusts the chunk's detail for the current camera and lets UpdateLod add to the decimate list,
// which the decimate task works through later. The task is popped even if the chunk is gone.
bool RunPredecimate(Terrain* terrain, uint64_t* units) {
    if (!Pay(units, COST_PREDECIMATE))
        return false;
    if (Chunk* chunk = HeadChunkIfBuilt(terrain, TASK_PREDECIMATE)) {
        chunk->FlagClear(CHUNK_FLAG_QUEUED_PREDECIMATE);
        UpdateLod(chunk, terrain->update.camera, &terrain->update.decimateList);
    }
    terrain->taskQueue.PopHead(TASK_PREDECIMATE);
    return true;
}

uint64_t TriangulationCost(const Chunk* chunk) {
    // About 200 units plus 1.4 per leaf box: 64 leaves give 296512 / 1024 = 289. From 572 leaves
    // on the cap applies.
    return std::min<uint64_t>(COST_CHUNK_MAX, ((uint64_t)chunk->boxes[0].LeafCount() * 1433 + 204800) / 1024);
}

void QueueModeling(UpdateState* update, Chunk* chunk) {
    // The flag keeps a chunk that is both triangulated and stitched, or stitched from several
    // sides, from being listed twice.
    if (!chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING)) {
        chunk->FlagSet(CHUNK_FLAG_AWAITING_MODELING);
        update->modelingList.Add(chunk->coord);
    }
    AddToInstallList(update, chunk);
}

uint64_t ModelingCost(const Chunk* chunk) {
    // 64 leaves cost 164 units; the cap is reached at 900.
    return std::min<uint64_t>(COST_CHUNK_MAX, chunk->boxes[0].LeafCount() + 100);
}

// The decimate task's passes over the chunks the predecimations queued, each
// resuming at its stored position when the budget runs out. False when it did.
bool RunDecimate(Terrain* terrain, uint64_t* units) {
    // The passes are triangulation, stitching of the edges towards neighbours, and building the
    // index lists. Modelling has to come last because stitches still change chunks that were
    // triangulated earlier.
    UpdateState& update = terrain->update;
    Task* task = terrain->taskQueue.Head(TASK_DECIMATE);
    ASSERT_TEXT(task, "task");
    switch (task->phase) {
        case 0:
            // Triangulation may queue neighbours here, which this pass takes too.
            for (; update.decimatePos < update.decimateList.Count(); ++update.decimatePos) {
                Chunk* chunk = terrain->chunkMgr.Lookup(update.decimateList[update.decimatePos]);
                // Skips chunks that were released since, and those an earlier entry already
                // triangulated.
                if (!ChunkIsBuilt(chunk) || !chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION))
                    continue;
                // When refused, decimatePos still points at this chunk, and the next call starts
                // here again.
                if (!Pay(units, TriangulationCost(chunk)))
                    return false;
                Triangulate(chunk, terrain->chunkDims, &update.decimateList, &update.stitchList);
                RequestNeighbourSplits(chunk, &update.stitchList);
                QueueModeling(&update, chunk);
            }
            task->phase = update.stitchList.Count() ? 1 : 2;
            return true;
        case 1:
            // Stitches may queue further sends, which this pass takes too.
            for (; update.stitchPos < update.stitchList.Count(); ++update.stitchPos) {
                // A copy, because ApplyNeighbourSplits gets the same list to append to, and
                // growing it may move its storage.
                const StitchEntry entry = update.stitchList[update.stitchPos];
                Chunk* sender = terrain->chunkMgr.Lookup(entry.coord);
                Chunk* receiver = ChunkIsBuilt(sender) ? sender->neighbour[entry.side] : nullptr;
                if (!ChunkIsBuilt(receiver)) {
                    // There is no one to receive these splits, so the sender's bit for this side
                    // is cleared and does not stay marked as owed.
                    if (sender)
                        sender->m_splitsToBeSent &= (uint8_t)~(1u << entry.side);
                    continue;
                }
                if (!Pay(units, COST_STITCH))
                    return false;
                ApplyNeighbourSplits(sender, receiver, entry.side, terrain->chunkDims, &update.stitchList);
                QueueModeling(&update, receiver);
            }
            task->phase = 2;
            return true;
        case 2:
            for (; update.modelingPos < update.modelingList.Count(); ++update.modelingPos) {
                Chunk* chunk = terrain->chunkMgr.Lookup(update.modelingList[update.modelingPos]);
                if (!ChunkIsBuilt(chunk))
                    continue;
                if (!Pay(units, ModelingCost(chunk)))
                    return false;
                // A newer list replaces one not installed yet.
                FREE(chunk->indices);
                chunk->indices = nullptr;
                BuildIndices(chunk);
            }
            // Lists and positions are reset together; a position left over would make the next
            // decimate task skip its first entries.
            update.decimateList.Trunc(0);
            update.stitchList.Trunc(0);
            update.modelingList.Trunc(0);
            update.decimatePos = update.stitchPos = update.modelingPos = 0;
            terrain->taskQueue.PopHead(TASK_DECIMATE);
            return true;
        default:
            ASSERT_SWITCH_UNREACHED(task->phase);
            return false;
    }
}

// Recomputes the chunk's light intensities in one step. The LIGHTING flag is set only for the
// duration of the call, so it is never seen between frames.
bool RunLight(Terrain* terrain, uint64_t* units) {
    if (!Pay(units, COST_LIGHT))
        return false;
    if (Chunk* chunk = HeadChunkIfBuilt(terrain, TASK_LIGHT)) {
        chunk->FlagClear(CHUNK_FLAG_QUEUED_LIGHT);
        chunk->FlagSet(CHUNK_FLAG_LIGHTING);
        TrnRefreshChunkIntensity(terrain, chunk->coord);
        chunk->FlagClear(CHUNK_FLAG_LIGHTING);
    }
    terrain->taskQueue.PopHead(TASK_LIGHT);
    return true;
}

// Passes on what the step returned: true for progress, false when the units did not cover it,
// which ends the run.
bool RunStep(Terrain* terrain, int type, uint64_t* units) {
    switch (type) {
        case TASK_BUILD:
            return RunBuild(terrain, units);
        case TASK_PREDECIMATE:
            return RunPredecimate(terrain, units);
        case TASK_DECIMATE:
            return RunDecimate(terrain, units);
        case TASK_LIGHT:
            return RunLight(terrain, units);
        case TASK_TEXTURE:
            return RunTextureTask(terrain, units);
        default:
            return false;
    }
}

}  // namespace

// The flag stands for membership, so a chunk finished by several tasks is installed once.
// Coordinates are stored rather than pointers, and chunks not built are ignored.
void AddToInstallList(UpdateState* update, Chunk* chunk) {
    if (ChunkIsBuilt(chunk) && !chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) {
        chunk->FlagSet(CHUNK_FLAG_AWAITING_INSTALL);
        update->installList.Add(chunk->coord);
    }
}

void UpdateState::Init() {
    lastStamp = 0;
    window = {0, 0, 0, 0};
    stampCounter = 0;
    burst = BURST_IDLE;
    budgetLevel = BURST_IDLE;
    for (unsigned i = 0; i < 3; ++i) {
        camera[i] = START_CAMERA[i];
        target[i] = 0;
    }
    // With no cell known, the first CameraStep advances the stamp, moves the window and asks for a
    // refresh of the detail.
    cameraChunk[0] = cameraChunk[1] = cameraCell[0] = cameraCell[1] = NO_CELL;
    flags = 0;
    modelingPos = stitchPos = decimatePos = 0;
    templateChunk[0] = templateChunk[1] = -1;
    buildRadius = DEFAULT_RADIUS;
    lastRunUnits = 0;
}

// Converts a world distance to whole chunks, between 3 and 12: 30000 / 3072 is 9.8, so 10. The
// window follows only when the camera next enters another chunk, because MoveWindow is called only
// then.
void UpdateState::SetBuildRadius(float radius) {
    ASSERT(radius >= 0);
    // The window never passes MAX_RADIUS, so neither need the radius.
    const float chunks = MathMin(radius / TRN_CHUNK_DIST, (float)MAX_RADIUS);
    buildRadius = std::max(MIN_RADIUS, MathRoundToUnsigned(chunks));
}

uint64_t RunUnits(const UpdateState& update, uint32_t budget) {
    // A budget given by the caller counts alone. With 0 the larger of the camera's burst and the
    // set level applies, so a burst can raise the allowance but not lower it.
    const uint32_t level = budget ? budget : std::max(update.burst, update.budgetLevel);
    return UNITS_PER_LEVEL * level;
}

// Spends up to the allowance on queued steps and returns the units used. While updates are
// disabled it does nothing, even for a flush.
uint64_t Run(Terrain* terrain, uint32_t budget) {
    UpdateState& update = terrain->update;
    TaskQueue& queue = terrain->taskQueue;
    if (update.flags & UPDATE_DISABLED)
        return 0;
    if (!queue.Count() && (update.flags & UPDATE_WINDOW_DIRTY))
        RefreshLod(terrain);
    if (!queue.Count())
        return 0;
    const uint64_t total = RunUnits(update, budget);
    update.lastRunUnits = total;
    uint64_t units = total;
    // Runs after the total was taken, so this run still has the full burst. A jump falls back to
    // idle at once; a lower burst fades by one level per run.
    update.burst = update.burst == BURST_JUMP ? BURST_IDLE : std::max(BURST_IDLE, update.burst - 1);
    while (units > 0) {
        const uint32_t stamp = queue.CurrentStamp();
        // A new stamp means that the work of the previous one is finished. Its chunks are
        // installed together before newer work starts.
        if (stamp != update.lastStamp) {
            InstallPending(terrain);
            update.lastStamp = stamp;
            if (update.flags & UPDATE_WINDOW_DIRTY)
                RefreshLod(terrain);
        }
        // Asked again in every round, since a refresh or a finished step may have changed which
        // type comes first.
        const int type = queue.ActiveTask();
        if (type == TASK_NONE || !RunStep(terrain, type, &units))
            break;
        // The next round installs what the last stamp built.
        if (!queue.Count()) {
            update.stampCounter = 0;
            // No stamp counted up from 0 will meet this value soon, so the next task is sure to
            // look like a new stamp and trigger the installation.
            update.lastStamp = ~0u;
        }
    }
    return total - units;
}

void Flush(Terrain* terrain) {
    if (terrain->taskQueue.Count())
        Run(terrain, BUDGET_FLUSH);
}

// The camera is followed even when runTasks is 0. The window still moves and tasks pile up, and
// the flag set in CameraStep keeps the burst for the next call that runs them.
uint64_t UpdateFrame(Terrain* terrain, const float camera[3], const float target[3], int runTasks) {
    ASSERT_TEXT(terrain, "terrainPtr");
    TRN_ASSERT_CLIENT(terrain);
    CameraStep(terrain, camera, target, runTasks);
    return runTasks ? Run(terrain, 0) : 0;
}

void BuildNow(Terrain* terrain, Chunk* chunk, uint32_t budget) {
    UpdateState& update = terrain->update;
    const uint32_t savedFlags = update.flags;
    // Run returns without doing anything while updates are disabled, and the loop below would then
    // never end.
    update.flags &= ~UPDATE_DISABLED;
    if (update.burst == BURST_JUMP) {
        Run(terrain, BURST_JUMP);
    } else {
        // The first build ends with the chunk's triangulation; a chunk whose
        // tasks are all done (or were dropped) has nothing more to wait for.
        while (chunk->FlagTest(CHUNK_FLAG_FIRST_BUILD) && chunk->FlagTest(PENDING_FLAGS) &&
               terrain->taskQueue.Count())
            Run(terrain, budget);
    }
    // Restores the whole word, so a window refresh that was pending on entry is pending again.
    update.flags = savedFlags;
}

// Queues a build for every chunk in the window that is not waiting for one. The new stamp keeps
// this batch apart from earlier work.
void Rebuild(Terrain* terrain) {
    ++terrain->update.stampCounter;
    if (!RectIsEmpty(terrain->update.window))
        Request(terrain, terrain->update.window, 0);
}

// Queues new lighting or texturing for built chunks in the rectangle; others get theirs with their
// first build. The texture task is queued for REFRESH_LIGHT alone too, because the light values
// end up in the chunk's light texture.
void Refresh(Terrain* terrain, const TrnCoordRect& rect, unsigned flags) {
    UpdateState& update = terrain->update;
    TaskQueue& queue = terrain->taskQueue;
    ++update.stampCounter;
    bool built = false;
    for (ChunkMgr::Cursor cursor(&terrain->chunkMgr, rect); cursor.Valid(); cursor.Next()) {
        Chunk* chunk = cursor.Slot();
        if (!ChunkIsBuilt(chunk))
            continue;
        // Not marked on the chunk: a chunk released before it runs is skipped then.
        if (flags & REFRESH_LIGHT)
            queue.Add(TASK_LIGHT, update.stampCounter, cursor.Coord());
        // The high-detail geometry carries the texturing's coordinates.
        if ((flags & REFRESH_TEXTURE) && chunk->FlagTest(CHUNK_FLAG_HIRES) &&
            !chunk->FlagTest(CHUNK_FLAG_QUEUED_BUILD)) {
            QueueBuild(terrain, chunk, cursor.Coord(), 0);
            built = true;
        } else if (!chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) {
            chunk->FlagSet(CHUNK_FLAG_QUEUED_TEXTURE);
            queue.Add(TASK_TEXTURE, update.stampCounter, cursor.Coord());
        }
    }
    if (built)
        queue.AddDecimate(TASK_DECIMATE, update.stampCounter);
}

}  // namespace ITerrain

using namespace ITerrain;

void TrnUpdate(Terrain* terrain, const float camera[3], const float target[3], int runTasks) {
    UpdateFrame(terrain, camera, target, runTasks);
}

void TrnSetBudget(Terrain* terrain, unsigned budget) {
    ASSERT_TEXT(terrain, "terrainPtr");
    TRN_ASSERT_CLIENT(terrain);
    ASSERT_TEXT(budget < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
    // With the first setting a run gets at least 3000 levels, or 3,000,000 units.
    terrain->update.budgetLevel = BUDGET_LEVELS[budget];
}

// Stops only the running of tasks. CameraStep still moves the window and queues work, which waits
// until updates are enabled again.
void TrnEnableUpdates(Terrain* terrain, int enable) {
    ASSERT_TEXT(terrain, "terrainPtr");
    TRN_ASSERT_CLIENT(terrain);
    if (enable)
        terrain->update.flags &= ~UPDATE_DISABLED;
    else
        terrain->update.flags |= UPDATE_DISABLED;
}

// Treats 0 as 1. Like the radius, it takes effect when a window is next moved.
void TrnSetDetail(unsigned detail) {
    s_detail = detail ? detail : 1;
}

// The ends x1 and y1 are exclusive, and four zeros mean that no chunk is in the window.
TrnCoordRect TrnGetWindow(const Terrain* terrain) {
    TRN_ASSERT_CLIENT(terrain);
    return terrain->update.window;
}
