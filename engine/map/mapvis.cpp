// The visibility module's front: the window that follows the camera, the
// height grid built from the terrain (and the map's visibility heights)
// through a cache of chunks, and the per-frame update.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/rtlmath.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/mapvisdata.h"
#include "engine/map/mapvisint.h"
#include "engine/map/mapvistest.h"
#include "engine/map/terrain/terrain.h"

namespace {

const float INFINITE = std::numeric_limits<float>::infinity();
const float TILE_UNITS = 96.0f;
const float CELL_UNITS = TILE_UNITS * MAP_VIS_TILES_PER_BIT_XY;
const int WINDOW_TILES = (int)(MAP_WINDOW_CHUNKS * MAP_CHUNK_SIZE);
const unsigned CHUNK_VERTICES = MAP_CHUNK_SIZE + 1;
// A camera that rises more than this above the last sweep's eye sweeps again.
const float EYE_RISE = 50.0f;
// Heights of a damaged terrain stay finite, as the rays need.
const float LOWEST_HEIGHT = -1.0e30f;

// Marks each cached chunk stale and sets the two heights to infinity. MapVisUpdate takes the
// infinite heightMin as the sign to rebuild the grid, and the infinite eyeHeight makes any finite
// eye sweep. The cell margin goes back to its default.
void Reset(MapVisState& s) {
    for (auto& row : s.chunkCache)
        for (MapVisCacheEntry& entry : row)
            entry.valid = false;
    s.eyeHeight = s.heightMin = INFINITE;
    s.cellMargin = MAP_VIS_DEFAULT_CELL_MARGIN;
}

// The camera's tile: column from the western edge, row from the northern one.
void CameraTile(const MapParams& r, float x, float y, int tile[2]) {
    x = x >= r.x0 ? (x <= r.x1 ? x : r.x1) : r.x0;  // NaN goes to the edge
    y = y >= r.y0 ? (y <= r.y1 ? y : r.y1) : r.y0;
    tile[0] = MathFloorToInt((x - r.x0) / TILE_UNITS);
    tile[1] = MathFloorToInt((r.y1 - y) / TILE_UNITS);
}

// Places the window so that the camera's chunk is CAMERA_CHUNK_X chunks in from its start. With
// chunks of 32 tiles, tile 70 lies in chunk 2 and the origin is (2 - CAMERA_CHUNK_X) * 32. It is
// negative near the western and northern edges.
int WindowOrigin(int tile) {
    return (tile / (int)MAP_CHUNK_SIZE - (int)CAMERA_CHUNK_X) * (int)MAP_CHUNK_SIZE;
}

// The 33 x 33 vertices of a chunk into 16 x 16 cells, and the map's heights on top.
void FillChunk(MapVisState& s, const Map* map, MapVisCacheEntry* entry, int cx, int cy) {
    // The entry is claimed for its new chunk before the work, which has no way to fail below. The
    // counter serves MapVisTestChunkReads.
    entry->valid = true;
    entry->x = cx;
    entry->y = cy;
    entry->chunkMin = INFINITE;
    ++s.chunkReads;
    float vertices[CHUNK_VERTICES][CHUNK_VERTICES];
    const unsigned x0 = (unsigned)cx * MAP_CHUNK_SIZE, y0 = (unsigned)cy * MAP_CHUNK_SIZE;
    TBlockGridIter<float> cursor;
    // The rectangle's end is exclusive, so 33 vertices a side are read, the last row and column
    // being the first of the neighbouring chunks.
    TrnHeightCursorInit(&cursor, map->terrain, {x0, y0, x0 + CHUNK_VERTICES, y0 + CHUNK_VERTICES});
    for (; cursor.Valid(); cursor.Next()) {
        const float h = *cursor.Cell();
        // Below the zero level counts as at it.
        vertices[cursor.Y() - y0][cursor.X() - x0] = !(h <= 0) ? 0 : std::max(h, LOWEST_HEIGHT);
    }
    for (unsigned j = 0; j < BLOCKS_PER_CHUNK_Y; ++j) {
        for (unsigned i = 0; i < BLOCKS_PER_CHUNK_X; ++i) {
            float low = INFINITE, high = -INFINITE;
            // A cell spans two tiles and so touches 3 x 3 vertices, sharing its border ones with
            // its neighbours. Cell 15 reads vertices 30 to 32, which is why a chunk needs 33.
            for (unsigned v = 2 * j; v <= 2 * j + 2; ++v) {
                for (unsigned u = 2 * i; u <= 2 * i + 2; ++u) {
                    low = std::min(low, vertices[v][u]);
                    high = std::max(high, vertices[v][u]);
                }
            }
            MapVisHeight& cell = entry->cells[j * BLOCKS_PER_CHUNK_X + i];
            // Smaller is higher, so min is the cell's top, raised by the margin, and max its
            // lowest ground. The margin is stored with the cached cell, so a later change does not
            // reach it until the chunk is filled again.
            cell = {low - s.cellMargin, high};
        }
    }
    // Has to follow the terrain's cells, which it changes, and come before the minimum taken
    // below.
    if (map->visData && s.useVisData)
        MapVisDataApplyChunk(map->visData, (unsigned)cx, (unsigned)cy, entry->cells);
    // The rays end once the line of sight clears the highest top: the tops
    // the map's heights raise count, or a tower beyond that point is lost.
    for (const MapVisHeight& cell : entry->cells)
        entry->chunkMin = std::min(entry->chunkMin, cell.min);
}

// Copies the chunks under the window into the grid, filling those the cache lacks, and then
// overwrites all cells outside the terrain. The intersection must consist of whole chunks, since
// the loops count in chunks.
void BuildHeights(MapVisState& s, const Map* map) {
    const MapVisTileRect& in = s.intersection;
    ASSERT_TEXT(!(in.x0 % MAP_CHUNK_SIZE), "!(s_intersection.x0 % MAP_CHUNK_SIZE)");
    ASSERT_TEXT(!(in.y0 % MAP_CHUNK_SIZE), "!(s_intersection.y0 % MAP_CHUNK_SIZE)");
    ASSERT_TEXT(!(in.x1 % MAP_CHUNK_SIZE), "!(s_intersection.x1 % MAP_CHUNK_SIZE)");
    ASSERT_TEXT(!(in.y1 % MAP_CHUNK_SIZE), "!(s_intersection.y1 % MAP_CHUNK_SIZE)");
    ASSERT_TEXT(!((in.x1 - in.x0) % MAP_CHUNK_SIZE), "!((s_intersection.x1 - s_intersection.x0) % MAP_CHUNK_SIZE)");
    ASSERT_TEXT(!((in.y1 - in.y0) % MAP_CHUNK_SIZE), "!((s_intersection.y1 - s_intersection.y0) % MAP_CHUNK_SIZE)");
    // Starts again from infinity so that tops which have left the window no longer count.
    s.heightMin = INFINITE;
    for (int cy = in.y0 / (int)MAP_CHUNK_SIZE; cy < in.y1 / (int)MAP_CHUNK_SIZE; ++cy) {
        for (int cx = in.x0 / (int)MAP_CHUNK_SIZE; cx < in.x1 / (int)MAP_CHUNK_SIZE; ++cx) {
            // Chunks MAP_VIS_CACHE_CHUNKS apart share a slot, so the stored coordinates decide
            // whether the entry is the wanted one. The intersection starts at 0 or later, so the
            // remainders are not negative.
            MapVisCacheEntry& entry = s.chunkCache[cy % MAP_VIS_CACHE_CHUNKS][cx % MAP_VIS_CACHE_CHUNKS];
            if (!entry.valid || entry.x != cx || entry.y != cy)
                FillChunk(s, map, &entry, cx, cy);
            // Turns map tiles into cells of the window: chunk 3 with the origin at tile 32 starts
            // at (96 - 32) / 2 = row 32.
            const unsigned row = (unsigned)(cy * (int)MAP_CHUNK_SIZE - s.origin[1]) / MAP_VIS_TILES_PER_BIT_XY;
            const unsigned column = (unsigned)(cx * (int)MAP_CHUNK_SIZE - s.origin[0]) / MAP_VIS_TILES_PER_BIT_XY;
            for (unsigned j = 0; j < BLOCKS_PER_CHUNK_Y; ++j)
                memcpy(&s.heightGrid[row + j][column], &entry.cells[j * BLOCKS_PER_CHUNK_X],
                       BLOCKS_PER_CHUNK_X * sizeof(MapVisHeight));
            s.heightMin = std::min(s.heightMin, entry.chunkMin);
        }
    }
    // Cells beyond the terrain are walls; the outermost ring ends every ray.
    const int cells[4] = {(in.x0 - s.origin[0]) / 2, (in.y0 - s.origin[1]) / 2, (in.x1 - s.origin[0]) / 2,
                          (in.y1 - s.origin[1]) / 2};
    // Runs over the whole grid because cells from the previous window are still in it. The outer
    // ring is tested first, so it gets its infinite height even where the terrain reaches it.
    for (int y = 0; y < (int)MAP_CY; ++y) {
        for (int x = 0; x < (int)MAP_CX; ++x) {
            MapVisHeight& cell = s.heightGrid[y][x];
            if (x == 0 || y == 0 || x == (int)MAP_CX - 1 || y == (int)MAP_CY - 1)
                cell = {-INFINITE, -INFINITE};
            else if (x < cells[0] || y < cells[1] || x >= cells[2] || y >= cells[3])
                cell = {MAP_VIS_WALL, MAP_VIS_WALL};
        }
    }
}

// Hands out a pointer into the live state, not a copy, so the words change with the next sweep.
bool PublishLevel(unsigned type, unsigned level, MsVisLevel* out) {
    const MapVisState& s = MapVisGetState();
    const TArray<uint32_t>& words = s.level[type][level];
    // A cell of level 0 covers 2 tiles and each further level doubles that. Level 2 shifts by 3,
    // so an origin of 64 tiles becomes cell 8.
    const unsigned shift = level + 1;  // tiles to cells of the level
    out->words = words.Ptr();
    out->columns = MAP_CX >> level;
    out->rows = MAP_CY >> level;
    // Rounds up to whole words: 40 columns take 2 words and 32 take 1.
    out->rowWords = (out->columns + 31) / 32;
    out->x0 = s.origin[0] >> shift;  // the origin is a multiple of 32 tiles
    out->y0 = s.origin[1] >> shift;
    return true;
}

// Runs during static initialisation and sets up the levels before their source is announced.
struct Startup {
    Startup() {
        MapVisInitLevels();
        MsVisSetSource(PublishLevel);
    }
};
Startup s_startup;

}  // namespace

// Creates the state on first use, so static initialisers such as the one above can rely on it
// whatever their order. It is not deleted, and so stays valid for code that runs at exit.
MapVisState& MapVisGetState() {
    static MapVisState* s_state = [] {
        MapVisState* state = new MapVisState;
        Reset(*state);
        return state;
    }();
    return *s_state;
}

void MapVisReset() {
    Reset(MapVisGetState());
}

// Switches the map's own heights on or off. The reset is needed because cached chunks already
// contain them or lack them.
void MapVisDebugReset() {
    MapVisState& s = MapVisGetState();
    s.useVisData = !s.useVisData;
    Reset(s);
}

// Takes effect for chunks filled from now on; cached ones keep the old margin. To apply it
// everywhere, call MapVisReset first and then this, as the reset restores the default.
void MapVisSetCellMargin(float margin) {
    MapVisGetState().cellMargin = margin;
}

// Works in three steps: move the window and rebuild the heights if the camera has changed chunk,
// sweep again if the view could have changed, then build the levels. changed reports either of the
// first two. The map must be loaded and z finite.
void MapVisUpdate(float x, float y, float z, float waterLevel, bool* changed, bool* reflectionVisible) {
    ASSERT_TEXT(std::isfinite(z), "isfinite(z)");
    const Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    MapVisState& s = MapVisGetState();
    const MapParams& r = map->params;
    int tile[2];
    CameraTile(r, x, y, tile);
    const int origin[2] = {WindowOrigin(tile[0]), WindowOrigin(tile[1])};
    // The terrain's own size bounds what is read, should its data disagree with the rectangle.
    const TrnCoord dims = TrnGetDims(map->terrain);
    const int mapTiles[2] = {std::min(MathRoundToInt((r.x1 - r.x0) / TILE_UNITS), (int)dims.x),
                             std::min(MathRoundToInt((r.y1 - r.y0) / TILE_UNITS), (int)dims.y)};
    *changed = false;
    // The origin moves by whole chunks, so this is skipped while the camera stays in one. The
    // infinite heightMin forces the first pass and the one after a reset.
    if (origin[0] != s.origin[0] || origin[1] != s.origin[1] || s.heightMin == INFINITE) {
        s.origin[0] = origin[0];
        s.origin[1] = origin[1];
        // Rows count from the northern edge, so world y falls as the row grows, while x rises with
        // the column.
        s.originWorld[0] = r.x0 + (float)origin[0] * TILE_UNITS;
        s.originWorld[1] = r.y1 - (float)origin[1] * TILE_UNITS;
        // Cuts the window to the terrain and to whole chunks: a map 100 tiles wide counts as 96.
        s.intersection = {std::max(origin[0], 0), std::max(origin[1], 0),
                          std::min(mapTiles[0] / (int)MAP_CHUNK_SIZE * (int)MAP_CHUNK_SIZE, origin[0] + WINDOW_TILES),
                          std::min(mapTiles[1] / (int)MAP_CHUNK_SIZE * (int)MAP_CHUNK_SIZE, origin[1] + WINDOW_TILES)};
        // A window wholly past the terrain would give an end before its start; this makes it empty
        // instead, and the loops in BuildHeights then do nothing.
        s.intersection.x1 = std::max(s.intersection.x1, s.intersection.x0);
        s.intersection.y1 = std::max(s.intersection.y1, s.intersection.y0);
        *changed = true;
        BuildHeights(s, map);
        // The heights have changed, so the old sweep is void even if the camera's cell and eye
        // look the same. Any finite z is below infinity and triggers a new one.
        s.eyeHeight = INFINITE;
    }
    unsigned block[2];
    // Keeps the camera off the outermost ring, whose cells are infinitely high.
    for (unsigned axis = 0; axis < 2; ++axis)
        block[axis] = (unsigned)std::clamp((tile[axis] - s.origin[axis]) / 2, 1, (int)MAP_CX - 2);
    ASSERT_TEXT(block[0] >= CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X,
                "cameraBlock.x >= CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X");
    ASSERT_TEXT(block[0] < (CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X,
                "cameraBlock.x < (CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X");
    ASSERT_TEXT(block[1] >= CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y,
                "cameraBlock.y >= CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y");
    ASSERT_TEXT(block[1] < (CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y,
                "cameraBlock.y < (CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y");
    // Moving down within the cell casts nothing again.
    if (block[0] != s.cameraBlock[0] || block[1] != s.cameraBlock[1] || z < s.eyeHeight ||
        MathFloatBits(waterLevel) != MathFloatBits(s.waterLevel)) {
        // The water levels were compared by their bits, so a NaN level equals itself and does not
        // cause a sweep on every call.
        s.waterLevel = waterLevel;
        s.cameraBlock[0] = block[0];
        s.cameraBlock[1] = block[1];
        // Stored higher than the real eye to leave some slack. A sweep at z = -100 stores -150,
        // and the next one for height comes only when the camera rises above that.
        s.eyeHeight = z - EYE_RISE;
        *changed = true;
        MapVisSweep();
    }
    // Comes after the sweep and before the test below, which reads the last of the levels.
    MapVisBuildLevels();
    // The coarsest level has the fewest words, so one bit set there is the cheapest sign that some
    // of the reflection is visible.
    const TArray<uint32_t>& top = s.level[MAP_VIS_TYPE_REFLECTION][MAP_VIS_MIP_LEVELS - 1];
    *reflectionVisible = std::any_of(top.begin(), top.end(), [](uint32_t word) { return word != 0; });
}

// Sets the bits of each level of each type directly, without a sweep or a look at the heights.
void MapVisSetAllVisible() {
    MapVisState& s = MapVisGetState();
    for (auto& levels : s.level)
        for (TArray<uint32_t>& level : levels)
            memset(level.Ptr(), 0xFF, level.Bytes());
}

// The words belong to the state and must not be freed. end may be null if the caller knows the
// length.
const uint32_t* MapVisGetLevelIndices(unsigned visType, unsigned level, const uint32_t** end) {
    ASSERT(visType < MAP_VIS_TYPES && level < MAP_VIS_MIP_LEVELS);
    TArray<uint32_t>& words = MapVisGetState().level[visType][level];
    if (end)
        *end = words.Term();
    return words.Ptr();
}

// The origin is in tiles and may be negative, while the camera is in cells of 2 tiles from that
// origin. Origin 64 and cell 20 mean the tiles 104 and 105.
void MapVisGetWindow(int originTile[2], unsigned cameraCell[2]) {
    const MapVisState& s = MapVisGetState();
    for (unsigned axis = 0; axis < 2; ++axis) {
        originTile[axis] = s.origin[axis];
        cameraCell[axis] = s.cameraBlock[axis];
    }
}

// A reset does not clear this count, so a test should compare two readings.
unsigned MapVisTestChunkReads() {
    return MapVisGetState().chunkReads;
}
