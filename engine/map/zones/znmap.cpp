// The level grids: per level a window of populated cells around the camera
// in a ring of slot words (moving the window only shifts the ring's origin),
// the props of each cell in groups of their count with free lists, the
// per-frame window moves, the culling against the visibility grids and the
// render models of each pass with their distance and see-through fades.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grmodel.h"
#include "engine/map/props/props.h"
#include "engine/map/zones/znint.h"
#include "engine/model/model.h"

namespace {

// Per level: the base range and the extra cells of its window.
const unsigned BASE_RANGE[ZONE_LEVEL_COUNT] = {1920, 4416, 7296, 12288, 15360};
// Cells added to half the window beyond what the range needs. On level 0, a range of 1920 with
// 96-unit cells gives 20 + 4 = 24 cells to a side of the camera, which keeps the window's side a
// multiple of the 4-cell block.
const unsigned EXTRA_CELLS[ZONE_LEVEL_COUNT] = {4, 1, 1, 1, 1};
// Stands in for the base range of level 0 from detail 2 on: 2 * 3840 = 7680 instead of 2 * 1920 =
// 3840.
const unsigned HIGH_DETAIL_RANGE0 = 3840;

const int32_t JUMP_TILES = 32;  // a camera jump farther re-centres every level at once
const unsigned CHUNK_TILES = 32;
// The camera's chunk is number 12 along either axis of the visibility grid, counted from 0, so the
// grid's first column is 12 chunks before it.
const int32_t VIS_CAMERA_CHUNK = 12;
// Visibility level 0 has the cell size of zone level 1, 16 cells to a chunk, so 400 cells are 25
// chunks: the camera's own and 12 on either side.
const unsigned VIS_CELLS = 400;  // the visibility grid's side at its level 0
const unsigned TILE_SHIFT_PER_CHUNK = 5;

// Speed factors handed out in turn to the animated props, so that equal models drift apart instead
// of moving in step.
const float ANIMATION_FACTORS[] = {1.0f, 1.01f, 0.99f, 1.005f};
const unsigned ANIMATION_FACTOR_COUNT = sizeof(ANIMATION_FACTORS) / sizeof(ANIMATION_FACTORS[0]);
const float LOW_PROP = 36;  // no taller: never hides the target
const float RAY_SPREAD = 0.01f;

bool Equal(const ZoneCellRect& a, const ZoneCellRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Rectangles are half-open: x1 and y1 are the first cells outside. An inverted rectangle counts as
// empty too.
bool Empty(const ZoneCellRect& r) {
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}

ZoneCellRect Intersect(const ZoneCellRect& a, const ZoneCellRect& b) {
    ZoneCellRect r = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                      a.y1 < b.y1 ? a.y1 : b.y1};
    // Disjoint inputs would leave x1 below x0; they are collapsed to zero width. [0, 4) and [6, 8)
    // give [6, 6), which Empty accepts and the cell loops skip.
    r.x1 = r.x1 < r.x0 ? r.x0 : r.x1;
    r.y1 = r.y1 < r.y0 ? r.y0 : r.y1;
    return r;
}

// The parts of a that b does not cover: at most four rectangles.
unsigned Subtract(const ZoneCellRect& a, const ZoneCellRect& b, ZoneCellRect out[4]) {
    const ZoneCellRect in = Intersect(a, b);
    if (Empty(in)) {
        out[0] = a;
        return Empty(a) ? 0 : 1;
    }
    unsigned n = 0;
    // The bands below and above the overlap take a's full width, the two side strips just the
    // overlap's rows, so no cell lands in two parts. With a = (0, 0, 10, 10) and b = (2, 3, 12,
    // 13) the overlap is (2, 3, 10, 10), and (0, 0, 10, 3) and (0, 3, 2, 10) remain: 30 + 14
    // cells.
    const ZoneCellRect parts[4] = {{a.x0, a.y0, a.x1, in.y0},
                                   {a.x0, in.y1, a.x1, a.y1},
                                   {a.x0, in.y0, in.x0, in.y1},
                                   {in.x1, in.y0, a.x1, in.y1}};
    for (const ZoneCellRect& p : parts) {
        if (!Empty(p))
            out[n++] = p;
    }
    return n;
}

// Rounds toward minus infinity for a positive b. Plain division would put tiles -3 to 3 all in
// block 0; here -1 / 4 and -4 / 4 give -1 and -5 / 4 gives -2.
int32_t FloorDiv(int32_t a, int32_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

unsigned Wrap(int64_t v, unsigned side) {
    // The remainder takes the sign of v, so a negative one is shifted up by side: -3 with side 48
    // becomes 45.
    const int64_t m = v % (int64_t)side;
    return (unsigned)(m < 0 ? m + side : m);
}

int32_t Tile(float v) {
    // The limits are applied while the value is still a float, because converting a float outside
    // the integer's range is undefined.
    const float t = std::floor(v / ZONE_TILE);
    return t < -1e9f ? -1000000000 : t > 1e9f ? 1000000000 : (int32_t)t;
}

// Puts the group at the head of the free list for its size; the link lives in the group's first
// prop. The word must have a non-zero count, and the caller must clear the slot, which would
// otherwise still name a free group.
void FreeGroup(Zones* zones, uint32_t word) {
    const unsigned n = ZnSlotCount(word);
    TArray<ZoneProp>& group = zones->groups[n - 1];
    group[ZnSlotIndex(word)].nextFree = zones->freeGroups[n - 1];
    zones->freeGroups[n - 1] = ZnSlotIndex(word);
}

// Restarts the ring so that the window's corner falls on slot 0. Words already in the ring are not
// moved, so this is for a ring with no populated cell.
void SetWindowRing(ZoneLevel* level, const ZoneCellRect& rect) {
    level->window = rect;
    level->origin[0] = rect.x0;
    level->origin[1] = rect.y0;
    level->offset[0] = level->offset[1] = 0;
}

// Moves the level's window to centre (cx, cy), releasing what it leaves and
// populating what it takes in.
void MoveWindow(Zones* zones, unsigned l, int32_t cx, int32_t cy) {
    ZoneLevel& level = zones->levels[l];
    // The rectangle is 2 * half cells wide, exactly the ring's side, so two cells of one window
    // cannot share a slot. Clipping to the map's bounds makes it smaller at the edges.
    const ZoneCellRect wanted = {cx - level.half, cy - level.half, cx + level.half, cy + level.half};
    const ZoneCellRect next = Intersect(wanted, level.bounds);
    const ZoneCellRect old = level.window;
    if (Equal(next, old))
        return;
    ZoneCellRect parts[4];
    // Nothing is kept on the first placement or after a long jump. The old cells are released
    // before the ring restarts, as their slots are found through the old origin.
    if (Empty(old) || Empty(Intersect(next, old))) {
        if (!Empty(old))
            ZnReleaseRect(zones, l, old);
        SetWindowRing(&level, next);
        if (!Empty(next))
            ZnPopulateRect(zones, l, next);
        return;
    }
    // Must come before origin, offset and window change: ZnReleaseRect clips to the current window
    // and finds the slots through them.
    for (unsigned i = 0, n = Subtract(old, next, parts); i < n; ++i)
        ZnReleaseRect(zones, l, parts[i]);
    // Origin and offset move by the same amount, so a cell that stays keeps its slot. With side
    // 48, origin 100 and offset 46, cell 110 is at 10 + 46 - 48 = 8; after a move by 3 the origin
    // is 103, the offset 1, and the cell is at 7 + 1 = 8.
    const int32_t dx = next.x0 - old.x0, dy = next.y0 - old.y0;
    level.origin[0] += dx;
    level.origin[1] += dy;
    level.offset[0] = Wrap((int64_t)level.offset[0] + dx, level.side);
    level.offset[1] = Wrap((int64_t)level.offset[1] + dy, level.side);
    // The new window must be in place before the new cells are populated, because ZnPopulateRect
    // clips to it and ZnCellSlot asserts it.
    level.window = next;
    for (unsigned i = 0, n = Subtract(next, old, parts); i < n; ++i)
        ZnPopulateRect(zones, l, parts[i]);
}

// Level 0 moves in steps of its 4 x 4 blocks.
int32_t BlockCorner(int32_t tile) {
    // Tile 5 gives corner 4 and tile -1 gives -4. Keeping level 0 on whole blocks is what lets
    // ZnBlockCluster find a block's cluster from any of its cells.
    return ZONE_BLOCK * FloorDiv(tile, ZONE_BLOCK);
}

// Takes the new tile (tx, ty) and the previous one (px, py). A level is touched when the camera
// enters another of its cells: on level 3, going from tile 17 to 23 stays in cell 2, and tile 24
// enters cell 3.
void MoveWindows(Zones* zones, int32_t tx, int32_t ty, int32_t px, int32_t py) {
    const bool jump = std::abs((int64_t)tx - px) > JUMP_TILES || std::abs((int64_t)ty - py) > JUMP_TILES;
    for (unsigned l = ZONE_LEVEL_COUNT - 1; l >= 1; --l) {
        if (jump || (tx >> l) != (px >> l) || (ty >> l) != (py >> l))
            MoveWindow(zones, l, tx >> l, ty >> l);
    }
    if (jump || FloorDiv(tx, ZONE_BLOCK) != FloorDiv(px, ZONE_BLOCK) ||
        FloorDiv(ty, ZONE_BLOCK) != FloorDiv(py, ZONE_BLOCK))
        MoveWindow(zones, 0, BlockCorner(tx), BlockCorner(ty));
}

// Whether the grid of visibility level v shows column c, row r of one view.
bool Visible(const ZnVisibility* vis, unsigned view, unsigned v, int32_t c, int32_t r) {
    if (!vis)
        return true;
    // Rows are padded to whole 32-bit words: 400 columns take 13 words, 200 take 7. Column 37 is
    // bit 5 of the row's second word.
    const int32_t side = (int32_t)(VIS_CELLS >> v);
    const unsigned words = ((unsigned)side + 31) / 32;
    const uint32_t* grid = vis->words[view][v];
    const uint32_t* word = grid + (int64_t)r * words + c / 32;
    ASSERT_TEXT(c >= 0 && c < side && r >= 0 && r < side && word >= grid && word < vis->ends[view][v],
                view ? "visRefPtr >= visMapReflect && visRefPtr < visMapReflectTerm"
                     : "visNrmPtr >= visMapNormal && visNrmPtr < visMapNormalTerm");
    return (*word >> (c % 32)) & 1;
}

void CullLevel(Zones* zones, unsigned l, const ZnVisibility* vis) {
    ZoneLevel& level = zones->levels[l];
    const ZoneCellRect& w = level.window;
    // Cells to a chunk: 16 on level 1, down to 2 on level 4.
    const int32_t perChunk = (int32_t)(CHUNK_TILES >> l);
    const int32_t c0 = (zones->cameraChunk[0] - VIS_CAMERA_CHUNK) * perChunk;
    const int32_t r0 = (zones->cameraChunk[1] - VIS_CAMERA_CHUNK) * perChunk;
    for (int32_t y = w.y0; y < w.y1; ++y) {
        for (int32_t x = w.x0; x < w.x1; ++x) {
            const uint32_t word = *ZnCellSlot(&level, x, y);
            if (!ZnSlotCount(word))
                continue;
            // Columns count from the map's western edge and rows from its northern one, hence the
            // flipped y. On level 1 with the camera in chunk column 20, the grid starts at (20 -
            // 12) * 16 = 128, so the map's column 300 is the grid's column 172.
            const int32_t c = x - level.bounds.x0 - c0, r = level.bounds.y1 - 1 - y - r0;
            ZoneProp* props = ZnCellProps(zones, word);
            for (unsigned view = 0; view < ZN_VIS_VIEWS; ++view) {
                if (!Visible(vis, view, l - 1, c, r))
                    continue;
                // A cell's props are shown or hidden together. The lists hold pointers into the
                // group arrays, so they are good just until a window move releases or allocates
                // props.
                for (unsigned i = 0; i < ZnSlotCount(word); ++i)
                    zones->visibleProps[view].Add(&props[i]);
            }
        }
    }
}

// One bit of visibility level 1 covers a 4 x 4 block of level 0.
void CullClusters(Zones* zones, const ZnVisibility* vis) {
    const ZoneLevel& level = zones->levels[0];
    const ZoneCellRect& w = level.window;
    const int32_t blocksPerChunk = (int32_t)(CHUNK_TILES / ZONE_BLOCK);
    const int32_t c0 = (zones->cameraChunk[0] - VIS_CAMERA_CHUNK) * blocksPerChunk;
    const int32_t r0 = (zones->cameraChunk[1] - VIS_CAMERA_CHUNK) * blocksPerChunk;
    // Steps from the window's corner in whole blocks, which relies on the corner being a block
    // corner.
    for (int32_t y = w.y0; y < w.y1; y += ZONE_BLOCK) {
        for (int32_t x = w.x0; x < w.x1; x += ZONE_BLOCK) {
            ZoneCluster* cluster = ZnBlockCluster(zones, x, y);
            if (!cluster->model)
                continue;
            const int32_t c = (x - level.bounds.x0) / (int32_t)ZONE_BLOCK - c0;
            // y is the lowest row of the block. With bounds.y1 = 64, the northernmost block starts
            // at 60 and gives 3 / 4 = 0, the next one at 56 gives 7 / 4 = 1.
            const int32_t r = (level.bounds.y1 - 1 - y) / (int32_t)ZONE_BLOCK - r0;
            for (unsigned view = 0; view < ZN_VIS_VIEWS; ++view) {
                if (Visible(vis, view, 1, c, r))
                    zones->visibleClusters[view].Add(cluster);
            }
        }
    }
}

// Derives the view direction, target distance and camera chunk, then rebuilds the visible lists of
// both props and clusters from the current windows.
void Cull(Zones* zones, const ZnVisibility* vis) {
    const float* c = zones->camera;
    const float d[3] = {zones->target[0] - c[0], zones->target[1] - c[1], zones->target[2] - c[2]};
    zones->targetDistance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // An eye exactly on its target gives a zero direction instead of a division by zero.
    for (unsigned i = 0; i < 3; ++i)
        zones->viewDir[i] = zones->targetDistance > 0 ? d[i] / zones->targetDistance : 0;
    const float* m = zones->mapRect;
    // A camera beyond the map's edge is culled as if it stood on the edge.
    const float x = MathMin(MathMax(c[0], m[0]), m[2]), y = MathMin(MathMax(c[1], m[1]), m[3]);
    // Tiles first, then chunks: 3500 units from the western edge are tile 36 at 96 units each, and
    // 36 >> 5 is chunk 1. The row is measured from the northern edge in the same way.
    zones->cameraChunk[0] = (int32_t)std::floor((x - m[0]) / ZONE_TILE) >> TILE_SHIFT_PER_CHUNK;
    zones->cameraChunk[1] = (int32_t)std::floor((m[3] - y) / ZONE_TILE) >> TILE_SHIFT_PER_CHUNK;
    for (unsigned view = 0; view < ZN_VIS_VIEWS; ++view)
        zones->visibleProps[view].Trunc(0);
    // Starts at 1, since level 0 is drawn through its clusters and has no prop in these lists.
    for (unsigned l = 1; l < ZONE_LEVEL_COUNT; ++l)
        CullLevel(zones, l, vis);
    for (unsigned view = 0; view < ZN_VIS_VIEWS; ++view)
        zones->visibleClusters[view].Trunc(0);
    CullClusters(zones, vis);
    // Cleared once both kinds of list are rebuilt; ZnGetRenderModels asserts it.
    zones->propsInvalid = false;
}

// Ignores height, like the windows, so raising the camera changes no distance fade.
float Distance2d(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1];
    return std::sqrt(dx * dx + dy * dy);
}

// Whether the prop stands between the camera and its target: near the
// line to the target and hit by the view ray through its render models.
bool HidesTarget(const Zones* zones, const ZoneProp& prop, const HGrModel models[], unsigned count) {
    const ZoneModelInfo* info = prop.layer->infos[prop.modelIndex];
    // The cheap reasons to stay opaque come first, before the ray tests. A low prop, an exempt one
    // or one that gave no render models this pass cannot hide the target.
    if (!zones->occlusionFade || !count || !info || info->seeThroughExempt || !(info->height > LOW_PROP))
        return false;
    // Centre and radius of the prop's circle on the ground. A miss by the line from camera to
    // target ends the test without touching the models.
    const float circle[3] = {prop.position[0], prop.position[1], prop.layer->spacing};
    const float toTarget[2] = {zones->target[0] - zones->camera[0], zones->target[1] - zones->camera[1]};
    float t1, t2;
    if (!MathIntersectSegmentCircle(circle, zones->camera, toTarget, &t1, &t2))
        return false;
    const Coord3f origin{zones->camera[0], zones->camera[1], zones->camera[2]};
    const Coord3f direction{zones->viewDir[0], zones->viewDir[1], zones->viewDir[2]};
    for (unsigned i = 0; i < count; ++i) {
        // The ray ends at the target, so what lies behind it does not count. The length is passed
        // by pointer and therefore set afresh for each model.
        float distance = zones->targetDistance;
        if (GrModelIntersectRay(models[i], origin, direction, RAY_SPREAD, &distance, 0))
            return true;
    }
    return false;
}

void UpdateOpacity(Zones* zones, ZoneProp* prop, const HGrModel models[], unsigned count, float elapsed) {
    const float before = prop->opacity;
    // Beyond fadeStart distance alone decides. Nearer, level 1 stays opaque, and the coarser
    // levels step toward or away from see-through depending on HidesTarget.
    if (Distance2d(prop->position, zones->camera) > prop->layer->fadeStart)
        prop->opacity = ZnDistanceOpacity(zones, *prop);
    else if (prop->level <= 1)
        prop->opacity = 1;
    else
        PropsFadeStep(&prop->opacity, &prop->fadeTimer, HidesTarget(zones, *prop, models, count), elapsed);
    ASSERT_TEXT(prop->opacity <= 1.0f, "prop->opacity <= 1.0f");
    ASSERT_TEXT(prop->opacity >= 0.0f, "prop->opacity >= 0.0f");
    // The model is told just when the opacity changes; 0.4 is sent as 102 of 255.
    if (prop->opacity != before)
        ModelSetOpacity(prop->model, (unsigned)MathRoundToInt(prop->opacity * 255));
}

}  // namespace

// The range grows in proportion to detail: at detail 2, level 1 reaches 2 * 4416 = 8832.
float ZnLevelRange(unsigned level, unsigned detail) {
    ASSERT(level < ZONE_LEVEL_COUNT);
    return (float)(detail * (level == 0 && detail >= 2 ? HIGH_DETAIL_RANGE0 : BASE_RANGE[level]));
}

// Needs zones->detail and zones->mapRect set beforehand. It leaves the windows empty; cells are
// populated by later window moves.
void ZnLevelsInit(Zones* zones) {
    for (unsigned l = 0; l < ZONE_LEVEL_COUNT; ++l) {
        ZoneLevel& level = zones->levels[l];
        const unsigned cells = 1u << l;
        level.range = ZnLevelRange(l, zones->detail);
        level.half = (int32_t)((unsigned)level.range / (unsigned)ZnCellSize(l) + EXTRA_CELLS[l]);
        level.side = 2 * (unsigned)level.half;
        // One cell less than half the window: the camera may be anywhere in its cell, and on the
        // far side just half - 1 whole cells are certain to lie beyond it. Props have thus faded
        // out before their cell leaves an unclipped window.
        level.viewDistance = ZnCellSize(l) * (float)(level.half - 1);
        const float size = ZONE_TILE * (float)cells;
        // The map's edges in cells of this level. Rounding keeps a small float error in the
        // division from losing a whole cell.
        level.bounds = {MathRoundToInt(zones->mapRect[0] / size), MathRoundToInt(zones->mapRect[1] / size),
                        MathRoundToInt(zones->mapRect[2] / size), MathRoundToInt(zones->mapRect[3] / size)};
        level.ring.SetCountExact(level.side * level.side);
        // A zero word is an empty cell, and ZnCellSlot relies on the full side * side size.
        level.ring.ClearRange(0, level.ring.Count());
        level.window = {};
        level.origin[0] = level.origin[1] = 0;
        level.offset[0] = level.offset[1] = 0;
    }
    // One cluster record to each 4 x 4 block of the ring: side 48 gives 12 * 12 = 144.
    const unsigned blocks = zones->levels[0].side / ZONE_BLOCK;
    zones->clusters.SetCountExact(blocks * blocks);
    zones->clusters.ClearRange(0, zones->clusters.Count());
    // Array n holds groups of n + 1 props, so a freed group fits any later cell with the same
    // count.
    for (unsigned n = 0; n < SLOTS_PER_CHUNK; ++n) {
        zones->groups[n] = TArray<ZoneProp>(ZONE_GROUP_STEP);
        zones->freeGroups[n] = ZONE_NO_FREE_GROUP;
    }
    const float* m = zones->mapRect;
    // Places the camera a map's width west and a map's height north of the map, so the first eye
    // over the map counts as a move and fills the windows.
    zones->camera[0] = m[0] - (m[2] - m[0]);
    zones->camera[1] = m[3] + (m[3] - m[1]);
    zones->camera[2] = 0;
    zones->target[0] = zones->target[1] = zones->target[2] = 0;
    for (unsigned view = 0; view < ZN_VIS_VIEWS; ++view) {
        zones->visibleProps[view] = TArray<ZoneProp*>(64);
        zones->visibleClusters[view] = TArray<ZoneCluster*>(64);
    }
}

void ZnLevelsDestroy(Zones* zones) {
    for (unsigned l = 0; l < ZONE_LEVEL_COUNT; ++l) {
        ZoneLevel& level = zones->levels[l];
        // Cells are released while the ring and the group arrays still exist, since the models to
        // close are found through them.
        if (!Empty(level.window))
            ZnReleaseRect(zones, l, level.window);
        level.window = {};
        level.ring.Clear();
    }
    ZnClustersRelease(zones);
    zones->clusters.Clear();
    for (TArray<ZoneProp>& group : zones->groups)
        group.Clear();
    for (unsigned view = 0; view < ZN_VIS_VIEWS; ++view) {
        zones->visibleProps[view].Clear();
        zones->visibleClusters[view].Clear();
    }
}

bool ZnCellInWindow(const ZoneLevel& level, int32_t x, int32_t y) {
    const ZoneCellRect& w = level.window;
    return x >= w.x0 && x < w.x1 && y >= w.y0 && y < w.y1;
}

uint32_t* ZnCellSlot(ZoneLevel* level, int32_t x, int32_t y) {
    ASSERT(ZnCellInWindow(*level, x, y));
    // Both the distance from the origin and the offset are below side, so their sum is below 2 *
    // side and a single subtraction wraps it.
    unsigned c = (unsigned)(x - level->origin[0]) + level->offset[0];
    unsigned r = (unsigned)(y - level->origin[1]) + level->offset[1];
    c = c >= level->side ? c - level->side : c;
    r = r >= level->side ? r - level->side : r;
    return &level->ring[c + level->side * r];
}

// The word must belong to a populated cell. The pointer leads into an array that ZnGroupAlloc may
// grow, so don't hold it across an allocation.
ZoneProp* ZnCellProps(Zones* zones, uint32_t word) {
    const unsigned n = ZnSlotCount(word);
    ASSERT_TEXT(n, "propCount");
    ASSERT_TEXT(n <= SLOTS_PER_CHUNK, "*propCount <= SLOTS_PER_CHUNK");
    return &zones->groups[n - 1][ZnSlotIndex(word)];
}

uint32_t ZnGroupAlloc(Zones* zones, unsigned count) {
    ASSERT(count >= 1 && count <= SLOTS_PER_CHUNK);
    TArray<ZoneProp>& group = zones->groups[count - 1];
    uint32_t& head = zones->freeGroups[count - 1];
    if (head != ZONE_NO_FREE_GROUP) {
        // A reused group comes back with its old contents, and the link in its first prop is read
        // before the caller overwrites it.
        const uint32_t index = head;
        head = group[index].nextFree;
        return index;
    }
    const unsigned index = group.Count();
    // The result is the index of the group's first prop, not a group number, and it must fit the
    // index bits of the slot word.
    ASSERT(index + count <= ZONE_SLOT_INDEX_MASK);
    group.SetCount(index + count);
    return index;
}

ZoneCluster* ZnBlockCluster(Zones* zones, int32_t x, int32_t y) {
    ZoneLevel& level = zones->levels[0];
    // Works from the slot's place in the ring, not from map coordinates, so a block keeps its
    // cluster while the window moves. With side 48, slot 248 is column 8, row 5, which gives
    // cluster 2 + 12 * 1 = 14.
    const unsigned at = (unsigned)(ZnCellSlot(&level, x, y) - level.ring.Ptr());
    const unsigned c = at % level.side, r = at / level.side;
    return &zones->clusters[c / ZONE_BLOCK + level.side / ZONE_BLOCK * (r / ZONE_BLOCK)];
}

void ZnReleaseRect(Zones* zones, unsigned l, const ZoneCellRect& rect) {
    ZoneLevel& level = zones->levels[l];
    const ZoneCellRect r = Intersect(rect, level.window);
    for (int32_t y = r.y0; y < r.y1; ++y) {
        for (int32_t x = r.x0; x < r.x1; ++x) {
            uint32_t* slot = ZnCellSlot(&level, x, y);
            if (!ZnSlotCount(*slot))
                continue;
            // Level 0 props are drawn by their block's cluster, so there are model handles to
            // close from level 1 up.
            if (l) {
                ZoneProp* props = ZnCellProps(zones, *slot);
                for (unsigned i = 0; i < ZnSlotCount(*slot); ++i) {
                    if (props[i].model)
                        HandleClose(HandleToRec(props[i].model));
                    props[i].model = nullptr;
                }
            }
            FreeGroup(zones, *slot);
            *slot = 0;
        }
    }
    // Clusters go whole, so a level 0 rectangle has to cover full blocks of the window.
    if (!l) {
        for (int32_t y = r.y0; y < r.y1; y += ZONE_BLOCK) {
            for (int32_t x = r.x0; x < r.x1; x += ZONE_BLOCK)
                ZnClusterRelease(ZnBlockCluster(zones, x, y));
        }
    }
}

void ZnPopulateRect(Zones* zones, unsigned l, const ZoneCellRect& rect) {
    const ZoneCellRect r = Intersect(rect, zones->levels[l].window);
    for (int32_t y = r.y0; y < r.y1; ++y) {
        for (int32_t x = r.x0; x < r.x1; ++x)
            ZnPopulateCell(zones, l, x, y);
    }
    // Clusters are built after the cells, because ZnClusterBuild reads the finished props. Filling
    // an export array needs none.
    if (l || zones->pop.exportArray)
        return;
    for (int32_t y = r.y0; y < r.y1; y += ZONE_BLOCK) {
        for (int32_t x = r.x0; x < r.x1; x += ZONE_BLOCK) {
            const ZoneCellRect block = {x, y, x + (int32_t)ZONE_BLOCK, y + (int32_t)ZONE_BLOCK};
            ZnClusterBuild(zones, Intersect(block, r), ZnBlockCluster(zones, x, y));
        }
    }
}

// Places an empty level's window without populating it. The rectangle may not exceed the ring's
// side, or two cells would share a slot.
void ZnSetWindow(Zones* zones, unsigned l, const ZoneCellRect& rect) {
    ZoneLevel& level = zones->levels[l];
    ASSERT(Empty(level.window));
    ASSERT((unsigned)(rect.x1 - rect.x0) <= level.side && (unsigned)(rect.y1 - rect.y0) <= level.side);
    SetWindowRing(&level, rect);
}

float ZnDistanceOpacity(const Zones* zones, const ZoneProp& prop) {
    const float d = Distance2d(prop.position, zones->camera);
    const float fadeStart = prop.layer->fadeStart;
    if (d <= fadeStart)
        return 1;
    const float view = zones->levels[prop.level].viewDistance;
    // Falls linearly from 1 at fadeStart to 0 at the level's view distance: with 4000 and 5000, a
    // prop at 4250 gets 0.75. Farther props would go negative and are held at 0.
    const float opacity = (view - d) / (view - fadeStart);
    return opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
}

void ZnUpdate(Zones* zones, const float eye[3], const float target[3], const ZnVisibility* visibility) {
    ASSERT_TEXT(zones, "zones");
    ASSERT(zones->rendering);
    float* camera = zones->camera;
    if (eye[0] != camera[0] || eye[1] != camera[1]) {
        // The old tile is taken before the camera is overwritten; MoveWindows compares the two.
        const int32_t px = Tile(camera[0]), py = Tile(camera[1]);
        for (unsigned i = 0; i < 3; ++i)
            camera[i] = eye[i];
        // Even a step within one tile changes the view. After a window move the old lists may also
        // point to released props.
        zones->propsInvalid = true;
        const int32_t tx = Tile(eye[0]), ty = Tile(eye[1]);
        if (tx != px || ty != py)
            MoveWindows(zones, tx, ty, px, py);
    }
    // The camera's height and the target are kept current even while the
    // camera moves: the see-through fade looks along them.
    if (eye[2] != camera[2] || target[0] != zones->target[0] || target[1] != zones->target[1] ||
        target[2] != zones->target[2]) {
        camera[2] = eye[2];
        for (unsigned i = 0; i < 3; ++i)
            zones->target[i] = target[i];
        zones->propsInvalid = true;
    }
    // Culling runs when something has set propsInvalid, so an unchanged camera and target keep the
    // lists of the last cull.
    if (zones->propsInvalid)
        Cull(zones, visibility);
}

void ZnGetRenderModels(Zones* zones, unsigned pass, float elapsed, float swayRate, int stamp,
                       TArray<HGrModel>* models) {
    ASSERT_TEXT(zones, "zones");
    ASSERT_TEXT(models, "models");
    ASSERT(pass < ZN_VIS_VIEWS);
    // ZnUpdate must have run since the last change, or the lists could hold stale pointers.
    ASSERT_TEXT(!zones->propsInvalid, "!m_propsInvalid");
    // The first factor shifts with the stamp, so a prop does not keep the same speed from frame to
    // frame.
    unsigned factor = (unsigned)(stamp + 1) % ANIMATION_FACTOR_COUNT;
    for (ZoneProp* prop : zones->visibleProps[pass]) {
        ASSERT_TEXT(prop->level > 0, "prop->mipLevel > 0");
        // Pass 0 drops props at or past their level's view distance, where the fade has reached 0.
        // The window's corners reach farther than that.
        if (!pass) {
            const float dx = prop->position[0] - zones->camera[0], dy = prop->position[1] - zones->camera[1];
            const float view = zones->levels[prop->level].viewDistance;
            if (!(dx * dx + dy * dy < view * view))
                continue;
        }
        float seconds = 0;
        // A prop seen in several passes with one stamp advances in the first; later ones add 0
        // seconds but still collect its models.
        if (prop->animStamp != stamp) {
            seconds = elapsed * ANIMATION_FACTORS[factor];
            factor = (factor + 1) % ANIMATION_FACTOR_COUNT;
        }
        // Marks where this prop's models begin. An index is kept because the array may move as
        // ModelAnimate adds to it.
        const unsigned first = models->Count();
        ModelAnimate(prop->model, seconds, models, pass ? MODEL_ANIMATE_FIXED_LOD : 0);
        if (!pass)
            UpdateOpacity(zones, prop, models->Ptr() + first, models->Count() - first, elapsed);
        prop->animStamp = stamp;
    }
    for (ZoneCluster* cluster : zones->visibleClusters[pass]) {
        // The fade is settled first, as the test of alpha below leaves out clusters that have
        // faded completely.
        ZnClusterUpdateFade(zones, cluster);
        if (cluster->flags & CLUSTER_FLAG_MULTITEXTURED)
            ZnClusterSetLightTransform(cluster);
        if (cluster->alpha)
            models->Add(cluster->model);
    }
    ZnSwayAdvance(zones, elapsed, swayRate);
}
