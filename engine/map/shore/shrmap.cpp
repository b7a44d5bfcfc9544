// The grid of chunk cells around the camera: which chunks are built, moved
// as the camera changes chunk; the waves of every built cell; and the cells
// the map's visibility lets be seen.
#include <algorithm>
#include <cmath>

#include "engine/gr/grxform.h"
#include "engine/map/services/msvis.h"
#include "engine/map/shore/shrint.h"

namespace {

// Keeps a window of built cells around the camera, in chunks counted from the corner of the map's
// rectangle. ShoreMapSetCamera clamps the eye to the map and, when its chunk changes, has cells
// freed, shifted and built. ShoreMapAnimate then sets height and wave phase on the built models,
// and ShoreMapCollectVisible lists those to draw. They share the part's grid, whose origin turns a
// chunk into a cell.
const unsigned VIS_CHUNK_LEVEL = MS_VIS_LEVELS - 1;  // one bit a chunk
const float WAVE_B_OFFSET = -0.65f;

ShoreCell& Cell(ShoreGrid& grid, int x, int y) {
    const int cx = x - grid.origin[0], cy = y - grid.origin[1];
    ASSERT_TEXT((unsigned)cx < SHORE_GRID_SIDE, "offset.x < m_gridDims.x");
    ASSERT_TEXT((unsigned)cy < SHORE_GRID_SIDE, "offset.y < m_gridDims.y");
    return grid.cells[(unsigned)cy * SHORE_GRID_SIDE + (unsigned)cx];
}

bool Contains(const ShoreRect& r, int x, int y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

bool Overlaps(const ShoreRect& a, const ShoreRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The chunks of the new rectangle keep their cells; the grid's origin is
// its corner.
void Scroll(ShoreGrid& grid, const ShoreRect& next) {
    // Cells are swapped, not copied, so each model handle keeps one holder. Cells leaving the
    // window must be freed before this, since whatever is not moved is dropped with this local
    // array.
    ShoreCell moved[SHORE_GRID_SIDE * SHORE_GRID_SIDE];
    for (int y = next.y0; y < next.y1; ++y) {
        for (int x = next.x0; x < next.x1; ++x) {
            if (!Contains(grid.active, x, y))
                continue;
            ShoreCell& from = Cell(grid, x, y);
            ShoreCell& to = moved[(unsigned)(y - next.y0) * SHORE_GRID_SIDE + (unsigned)(x - next.x0)];
            std::swap(from, to);
        }
    }
    for (unsigned i = 0; i < SHORE_GRID_SIDE * SHORE_GRID_SIDE; ++i)
        std::swap(grid.cells[i], moved[i]);
    // Set last, because the lookups through Cell above still need the old origin.
    grid.origin[0] = next.x0;
    grid.origin[1] = next.y0;
}

void Recentre(MapShore* part, int cx, int cy) {
    ShoreGrid& grid = part->grid;
    // The ends are exclusive, so an unclamped window spans cx - 5 to cx + 4, ten chunks, within
    // the grid's 11. On a map 12 wide, chunk 4 gives 0 to 8.
    const ShoreRect next = {std::max(cx - SHORE_REACH, grid.range.x0), std::max(cy - SHORE_REACH, grid.range.y0),
                            std::min(cx + SHORE_REACH, grid.range.x1), std::min(cy + SHORE_REACH, grid.range.y1)};
    const ShoreRect old = grid.active;
    if (next.x0 == old.x0 && next.y0 == old.y0 && next.x1 == old.x1 && next.y1 == old.y1)
        return;
    if (Overlaps(old, next)) {
        // With 6 to 11 active and 0 to 8 next, 9 to 11 are freed here, 6 to 8 are moved, and 0 to
        // 5 are built below.
        for (int y = old.y0; y < old.y1; ++y)
            for (int x = old.x0; x < old.x1; ++x)
                if (!Contains(next, x, y))
                    ShoreCellFree(&Cell(grid, x, y));
        Scroll(grid, next);
    } else {
        for (ShoreCell& cell : grid.cells)
            ShoreCellFree(&cell);
        grid.origin[0] = next.x0;
        grid.origin[1] = next.y0;
    }
    grid.active = next;
    for (int y = next.y0; y < next.y1; ++y)
        for (int x = next.x0; x < next.x1; ++x)
            if (!Contains(old, x, y) || !Overlaps(old, next))
                ShoreCellBuild(part, &Cell(grid, x, y), x, y);
}

}  // namespace

void ShoreMapSetCamera(MapShore* part, const float eye[3]) {
    const float* r = part->rect;
    const float x = eye[0] >= r[0] ? std::min(eye[0], r[2]) : r[0];  // NaN goes to the edge
    const float y = eye[1] >= r[1] ? std::min(eye[1], r[3]) : r[1];
    if (x == part->camera[0] && y == part->camera[1])
        return;
    // Worked out before the stored position is overwritten. An eye on the far edge counts as one
    // chunk past the last (6144 / 3072 = 2 on a map two wide); Recentre's clamp keeps the window
    // inside.
    const int oldChunk[2] = {(int)std::floor((part->camera[0] - r[0]) / SHORE_CHUNK_UNITS),
                             (int)std::floor((part->camera[1] - r[1]) / SHORE_CHUNK_UNITS)};
    part->camera[0] = x;
    part->camera[1] = y;
    part->camera[2] = eye[2];
    const int chunk[2] = {(int)std::floor((x - r[0]) / SHORE_CHUNK_UNITS),
                          (int)std::floor((y - r[1]) / SHORE_CHUNK_UNITS)};
    if (chunk[0] != oldChunk[0] || chunk[1] != oldChunk[1])
        Recentre(part, chunk[0], chunk[1]);
}

void ShoreMapAnimate(MapShore* part, float elapsed, float waterHeight) {
    part->time += elapsed;
    ShoreGrid& grid = part->grid;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, std::min(waterHeight, 0.0f)});  // never below the zero level
    for (ShoreCell& cell : grid.cells) {
        if (!cell.chains)
            continue;
        // The model takes the world transform in force now, so the water's height is pushed before
        // the loop.
        GrModelSetWorldTransform(cell.modelA, 0);
        GrModelSetWorldTransform(cell.modelB, 0);
        for (unsigned j = 0; j < cell.chains; ++j) {
            const float p = cell.periods[j];
            // The layers run half a period apart: with period 0.5 and time 0.1, a is 0.2 and b is
            // 0.7. A period of 0 means no waves, and both phases rest at 0.5 without dividing.
            const float a = p != 0 ? std::fmod(part->time / p, 1.0f) : 0.5f;
            const float b = p != 0 ? std::fmod((p / 2 + part->time) / p, 1.0f) : 0.5f;
            ShoreCellSetWave(part, cell.modelA, j, a, 0);
            ShoreCellSetWave(part, cell.modelB, j, b, WAVE_B_OFFSET);
        }
    }
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void ShoreMapCollectVisible(MapShore* part) {
    part->renderList.Trunc(0);
    ShoreGrid& grid = part->grid;
    MsVisLevel visible;
    // When this returns false, visible is not read and every built cell of the window is listed.
    const bool culled = MsVisGetLevel(0, VIS_CHUNK_LEVEL, &visible);
    for (int y = grid.active.y0; y < grid.active.y1; ++y) {
        for (int x = grid.active.x0; x < grid.active.x1; ++x) {
            const ShoreCell& cell = Cell(grid, x, y);
            // The visibility's rows count from the north: row = chunks down - 1 - y.
            if (!cell.chains || (culled && !MsVisTest(visible, x, grid.range.y1 - 1 - y)))
                continue;
            part->renderList.Add(cell.modelA);
            part->renderList.Add(cell.modelB);
        }
    }
}
