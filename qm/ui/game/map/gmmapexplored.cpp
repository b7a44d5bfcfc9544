// The explored field's cells and the alpha they give: a corner is as explored
// as the share of the four cells around it, so the explored edge fades over
// one cell in quarter steps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "qm/char/cli/charclihero.h"
#include "qm/ui/game/map/gmmapint.h"

namespace {

// For each corner, the bits of the 3 by 3 neighbourhood that touch it. Corners run (left, low y),
// (right, low y), (left, high y), (right, high y), and bit 4, the cell itself, is in all four.
const unsigned CORNER_BITS[4][4] = {{0, 1, 3, 4}, {1, 2, 4, 5}, {3, 4, 6, 7}, {4, 5, 7, 8}};
// The steps stop short of 1 because that position is the first texel of the next block.
const float STEPS[4] = {0, 0.25f, 0.5f, 0.75f};

// The smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 gives 1.
uint64_t PowerOfTwoUp(uint64_t v) {
    uint64_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

}  // namespace

GmMapExplored GmMapExploredCurrent() {
    GmMapExplored field = {};
    CharCliMapGetExploredDims(field.dims);
    field.words = CharCliMapGetExplored(&field.wordCount);
    return field;
}

// Cells outside the field read as unexplored, so callers may ask for neighbours at -1 or past the
// last column without checking.
bool GmMapExploredBit(const GmMapExplored& field, int64_t x, int64_t y) {
    if (!field.words || x < 0 || y < 0 || x >= field.dims[0] || y >= field.dims[1])
        return false;
    // Bits are numbered row by row without padding between rows. In a field 40 cells wide, cell
    // (5, 1) is bit 45: word 1, bit 13. The word index is checked too, as the field may hold fewer
    // words than its dimensions call for.
    const uint64_t bit = (uint64_t)y * field.dims[0] + (uint64_t)x;
    return bit / 32 < field.wordCount && (field.words[bit / 32] >> (bit % 32) & 1);
}

unsigned GmMapExploredNeighbourhood(const GmMapExplored& field, int64_t x, int64_t y) {
    unsigned n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (GmMapExploredBit(field, x + dx, y + dy))
                n |= 1u << (3 * (dy + 1) + (dx + 1));
    return n;
}

// Each corner becomes 0, 0.25, 0.5, 0.75 or 1. With the cell alone explored (only bit 4 set) all
// four are 0.25; with all nine bits set all are 1.
void GmMapCornerFractions(unsigned neighbourhood, float corners[4]) {
    for (unsigned c = 0; c < 4; ++c) {
        unsigned set = 0;
        for (unsigned b : CORNER_BITS[c])
            set += neighbourhood >> b & 1;
        corners[c] = set / 4.0f;
    }
}

// Packs sixteen 4-bit alphas, eight to a word, by blending the corner fractions across a 4 by 4
// block. With only bit 4 set every texel is floor(15 * 0.25) = 3, so both words are 0x33333333.
void GmMapBlockAlpha(unsigned neighbourhood, uint32_t words[2]) {
    words[0] = words[1] = 0;
    if (!neighbourhood)
        return;
    float k[4];
    GmMapCornerFractions(neighbourhood, k);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) {
            const float left = k[0] * (1 - STEPS[r]) + k[2] * STEPS[r];
            const float right = k[1] * (1 - STEPS[r]) + k[3] * STEPS[r];
            const unsigned alpha = (unsigned)std::floor(15 * (left + (right - left) * STEPS[c]));
            const unsigned texel = r * 4 + c;
            // Texel 0 takes the lowest four bits of word 0. Texel 9 takes bits 4 to 7 of word 1.
            words[texel / 8] |= std::min(alpha, 15u) << (4 * (texel % 8));
        }
}

// Every cell has four vertices of its own. Neighbouring cells still agree along a shared edge,
// also across chunks, because both take a corner's fraction from the same four cells of the field.
void GmMapChunkVertices(const GmMapExplored& field, uint32_t column, uint32_t row,
                        GmMapChunkVertex vertices[GM_MAP_CHUNK_VERTICES], uint16_t indices[GM_MAP_CHUNK_INDICES]) {
    const float S = GM_MAP_CHUNK_CELLS, C = GM_MAP_CELL_UNITS;
    const float x0 = (float)column * GM_MAP_CHUNK_UNITS, y0 = (float)row * GM_MAP_CHUNK_UNITS;
    const uint16_t order[6] = {0, 3, 2, 0, 1, 3};
    for (unsigned i = 0; i < GM_MAP_CHUNK_CELLS; ++i)
        for (unsigned j = 0; j < GM_MAP_CHUNK_CELLS; ++j) {
            const unsigned cell = i * GM_MAP_CHUNK_CELLS + j;
            float k[4];
            GmMapCornerFractions(GmMapExploredNeighbourhood(field, (int64_t)column * GM_MAP_CHUNK_CELLS + j,
                                                            (int64_t)row * GM_MAP_CHUNK_CELLS + i),
                                 k);
            GmMapChunkVertex* v = vertices + 4 * cell;
            for (unsigned corner = 0; corner < 4; ++corner) {
                const unsigned cx = j + corner % 2, cy = i + corner / 2;
                const float x = x0 + C * cx, y = y0 + C * cy;
                // The y is negated for model space, while the texture coordinates run from 0 to 1
                // over the whole chunk, not over each cell.
                v[corner] = {x, -y, 0, cx / S, cy / S, k[corner], k[corner]};
            }
            for (unsigned n = 0; n < 6; ++n)
                indices[6 * cell + n] = (uint16_t)(4 * cell + order[n]);
        }
}

// The range is half-open and widened by four cells on each side. Only the low ends are held at 0;
// the high ends may pass the world's last chunk, so the result suits comparing with chunks that
// exist.
GmMapRange GmMapExploredChunks(const float rect[4]) {
    const double M = GM_MAP_CELL_UNITS * 4, S = GM_MAP_CHUNK_UNITS;
    return {std::max<int64_t>(0, (int64_t)std::floor((rect[0] - M) / S)),
            std::max<int64_t>(0, (int64_t)std::floor((rect[1] - M) / S)), (int64_t)std::ceil((rect[2] + M) / S),
            (int64_t)std::ceil((rect[3] + M) / S)};
}

// Divides by u, the units one texel covers, and adds 16 texels on each side. With u = 2, {100, 0,
// 200, 40} becomes x 34..116 and y 0..36. The high ends are not limited here; GmMapSatellitePatch
// cuts them to the tile.
GmMapRange GmMapExploredTexels(const float rect[4], float u) {
    const double M = 16;
    return {(int64_t)std::floor(std::max(rect[0] / u - M, 0.0)), (int64_t)std::floor(std::max(rect[1] / u - M, 0.0)),
            (int64_t)std::ceil(rect[2] / u + M), (int64_t)std::ceil(rect[3] / u + M)};
}

bool GmMapSatellitePatch(const GmMapRange& update, const GmMapSatelliteTile& tile, int64_t start[2],
                         unsigned size[2]) {
    const int64_t b = GM_MAP_BLOCK;
    // The start is rounded down to a whole block, since alpha is written block by block. The
    // division truncates towards zero, so the range must not start below 0, which
    // GmMapExploredTexels ensures.
    const int64_t from[2] = {update.x0 / b * b, update.y0 / b * b}, to[2] = {update.x1, update.y1};
    const int64_t first[2] = {tile.x0, tile.y0};
    // Both axes are tested before any result is written, so start and size stay untouched when the
    // tile is missed.
    for (unsigned a = 0; a < 2; ++a)
        if (to[a] <= first[a] || from[a] >= first[a] + tile.side)
            return false;
    for (unsigned a = 0; a < 2; ++a) {
        start[a] = std::max(from[a], first[a]);
        const int64_t extent = std::min(to[a], first[a] + (int64_t)tile.side) - start[a];
        // The extent grows to a power of two, from one block up to the tile's side. With blocks of
        // 4 texels, an update of 98..140 on a tile at 0..256 starts at 96, and its 44 texels
        // become 64.
        size[a] = (unsigned)std::clamp<uint64_t>(PowerOfTwoUp((uint64_t)extent), GM_MAP_BLOCK, tile.side);
        if (start[a] + size[a] > tile.total[a])
            start[a] = tile.total[a] - size[a];
    }
    return true;
}

// One field cell drives one block, so dividing a texel position by the block size gives the cell.
// Only the first 8 bytes of each 16-byte block are written; the rest keep what the caller put
// there.
void GmMapSatelliteAlpha(const GmMapExplored& field, const int64_t start[2], const unsigned size[2], uint8_t* blocks) {
    const unsigned columns = size[0] / GM_MAP_BLOCK, rows = size[1] / GM_MAP_BLOCK;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            uint32_t alpha[2];
            GmMapBlockAlpha(GmMapExploredNeighbourhood(field, start[0] / GM_MAP_BLOCK + c, start[1] / GM_MAP_BLOCK + r),
                            alpha);
            uint8_t* block = blocks + 16 * (r * columns + c);
            for (unsigned w = 0; w < 2; ++w)
                for (unsigned i = 0; i < 4; ++i)
                    block[4 * w + i] = (uint8_t)(alpha[w] >> (8 * i));
        }
}

bool GmMapUpdateSatelliteAlpha(const GmMapExplored& field, const GmMapSatellite& satellite, const GmMapRange& rect,
                               const GmMapSatelliteWrite& write) {
    const uint64_t width = (uint64_t)satellite.columns * satellite.side;
    // One cell must match one block. With any other width the row numbering would pair blocks with
    // the wrong cells, so nothing is written at all.
    if (width != (uint64_t)field.dims[0] * GM_MAP_BLOCK) {
        LogPrintf(LOG_ERROR, "World map: an explored field %u cells wide for a satellite layer %llu texels wide; "
                             "its alpha is left as it is", field.dims[0], (unsigned long long)width);
        return false;
    }
    const int64_t total[2] = {(int64_t)width, (int64_t)satellite.rows * satellite.side};
    std::vector<uint8_t> blocks;
    for (unsigned row = 0; row < satellite.rows; ++row)
        for (unsigned column = 0; column < satellite.columns; ++column) {
            const GmMapSatelliteTile tile = {(int64_t)column * satellite.side, (int64_t)row * satellite.side,
                                             satellite.side, {total[0], total[1]}};
            int64_t start[2];
            unsigned size[2];
            if (!GmMapSatellitePatch(rect, tile, start, size))
                continue;
            // The buffer is reused between tiles, and assign also zeroes the half of each block
            // that GmMapSatelliteAlpha leaves alone.
            blocks.assign((size_t)size[0] / GM_MAP_BLOCK * (size[1] / GM_MAP_BLOCK) * 16, 0);
            GmMapSatelliteAlpha(field, start, size, blocks.data());
            // The writer gets a position relative to the tile's own corner, not to the whole
            // layer.
            const int64_t at[2] = {start[0] - tile.x0, start[1] - tile.y0};
            write(column, row, at, size, blocks.data());
        }
    return true;
}
