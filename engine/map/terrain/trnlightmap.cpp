#include "engine/map/terrain/trnlightmap.h"

#include "base/os/win32/core/ederror.h"
#include "engine/map/terrain/trndxt.h"

namespace {

const unsigned TILES = 32;  // per chunk side
const unsigned TILE_BITS = 8;
const int BORDER_BITS = 8;  // one tile of the neighbours around the chunk

struct BitCounts {
    uint8_t count[256];
};

constexpr BitCounts MakeBitCounts() {
    BitCounts t{};
    for (unsigned i = 0; i < 256; ++i)
        t.count[i] = (uint8_t)((i & 1) + (i >> 1 & 1) + (i >> 2 & 1) + (i >> 3 & 1) + (i >> 4 & 1) + (i >> 5 & 1) +
                               (i >> 6 & 1) + (i >> 7 & 1));
    return t;
}

constexpr BitCounts s_bitCounts = MakeBitCounts();

// The shadow bit at (x, y) in bits of the chunk, -8 .. 263 with the border.
unsigned Bit(const uint8_t* shadow, int x, int y) {
    const unsigned bx = (unsigned)(x + BORDER_BITS);
    const unsigned by = (unsigned)(y + BORDER_BITS);
    return shadow[by * TRN_SHADOW_STRIDE + bx / 8] >> (7 - bx % 8) & 1;
}

// Set bits in the size x size square at (x, y), size 2 or 4, x a multiple of size.
unsigned CountSquare(const uint8_t* shadow, int x, int y, unsigned size) {
    const unsigned bx = (unsigned)(x + BORDER_BITS);
    const unsigned shift = 8 - size - bx % 8;
    const unsigned mask = (1u << size) - 1;
    unsigned count = 0;
    for (unsigned r = 0; r < size; ++r) {
        const unsigned by = (unsigned)(y + BORDER_BITS) + r;
        count += s_bitCounts.count[shadow[by * TRN_SHADOW_STRIDE + bx / 8] >> shift & mask];
    }
    return count;
}

const unsigned KERNEL[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};

// The shadow weight w of texel (x, y) of the chunk at a level, out of 1 << shift.
struct TileShader {
    unsigned (*weight)(const uint8_t* shadow, int x, int y);
    unsigned shift;
};

// Level 0: the texel's bit and its 8 neighbours.
unsigned WeightBits(const uint8_t* shadow, int x, int y) {
    unsigned w = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            w += KERNEL[dy + 1][dx + 1] * Bit(shadow, x + dx, y + dy);
    return w;
}

// Level 1: the texel's 2 x 2-bit cell and its 8 neighbouring cells.
unsigned WeightCells(const uint8_t* shadow, int x, int y) {
    unsigned w = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            w += KERNEL[dy + 1][dx + 1] * CountSquare(shadow, 2 * (x + dx), 2 * (y + dy), 2);
    return w;
}

// Level 2: the texel's own 4 x 4 bits.
unsigned WeightQuarter(const uint8_t* shadow, int x, int y) {
    return CountSquare(shadow, 4 * x, 4 * y, 4);
}

// Level 3: the tile's 64 bits.
unsigned WeightTile(const uint8_t* shadow, int x, int y) {
    unsigned count = 0;
    for (unsigned r = 0; r < TILE_BITS; ++r) {
        const unsigned by = (unsigned)(TILE_BITS * y + BORDER_BITS) + r;
        count += s_bitCounts.count[shadow[by * TRN_SHADOW_STRIDE + (unsigned)x + 1]];
    }
    return count;
}

const TileShader s_tileShader[TRN_TILE_LEVELS] = {
    {WeightBits, 4},
    {WeightCells, 6},
    {WeightQuarter, 4},
    {WeightTile, 6},
};

bool TileMasked(const uint8_t* mask, unsigned tx, unsigned ty) {
    return mask[ty * (TILES / 8) + tx / 8] >> (7 - tx % 8) & 1;
}

// Texel (i, j) of a tile n texels wide on the tile's two triangles, split
// from the top-right to the bottom-left corner; half a step added before the shift.
unsigned Interpolate(const unsigned c[4], unsigned i, unsigned j, unsigned n, unsigned log2n) {
    const unsigned half = n >> 1;
    if (i + j <= n)
        return (c[0] * (n - i - j) + c[1] * i + c[2] * j + half) >> log2n;
    return (c[1] * (n - j) + c[2] * (n - i) + c[3] * (i + j - n) + half) >> log2n;
}

}  // namespace

void TrnLightRows(const TrnLightSource& source, unsigned level, unsigned firstRow, unsigned rowCount,
                  uint8_t* light) {
    ASSERT_TEXT(level < TRN_TILE_LEVELS, "context.level < arrsize(s_tileShader)");
    ASSERT(firstRow + rowCount <= TILES);
    const TileShader& shader = s_tileShader[level];
    const unsigned n = TILE_BITS >> level;
    const unsigned log2n = 3 - level;
    const unsigned pitch = TRN_LIGHT_SIDE >> level;
    for (unsigned ty = firstRow; ty < firstRow + rowCount; ++ty) {
        for (unsigned tx = 0; tx < TILES; ++tx) {
            uint8_t* out = light + ty * n * pitch + tx * n;
            if (TileMasked(source.tileMask, tx, ty)) {
                for (unsigned j = 0; j < n; ++j)
                    for (unsigned i = 0; i < n; ++i)
                        out[j * pitch + i] = 0;
                continue;
            }
            const uint8_t* grid = source.intensity + ty * TRN_INTENSITY_SIDE + tx;
            const unsigned c[4] = {grid[0], grid[1], grid[TRN_INTENSITY_SIDE], grid[TRN_INTENSITY_SIDE + 1]};
            for (unsigned j = 0; j < n; ++j) {
                for (unsigned i = 0; i < n; ++i) {
                    const unsigned value = Interpolate(c, i, j, n, log2n);
                    const unsigned w = shader.weight(source.shadow, (int)(tx * n + i), (int)(ty * n + j));
                    out[j * pitch + i] = (uint8_t)((value * ((1u << shader.shift) - w)) >> shader.shift);
                }
            }
        }
    }
}

void TrnLightCompress(uint8_t* light, unsigned level, uint32_t shadeColor, void* const levels[]) {
    ASSERT(level < TRN_TILE_LEVELS);
    const unsigned pitch = TRN_LIGHT_SIDE >> level;
    unsigned mip = 0;
    for (unsigned side = pitch; side >= 4; side /= 2, ++mip) {
        uint8_t* out = (uint8_t*)levels[mip];
        for (unsigned by = 0; by < side / 4; ++by) {
            for (unsigned bx = 0; bx < side / 4; ++bx, out += TRN_DXT5_BYTES)
                TrnDxtAlphaBlock(light + 4 * (by * pitch + bx), pitch, shadeColor, out,
                                 light + 2 * (by * pitch + bx));
        }
    }
    // The 2 x 2 and 1 x 1 levels: one block each, whose top-left texels are
    // the level's; the rest repeat the last row and column, so that the
    // block's ends are the level's own.
    for (unsigned side = 2; side >= 1; side /= 2, ++mip) {
        uint8_t block[16];
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c)
                block[4 * r + c] = light[(r < side ? r : side - 1) * pitch + (c < side ? c : side - 1)];
        uint8_t reduced[8];
        TrnDxtAlphaBlock(block, 4, shadeColor, (uint8_t*)levels[mip], reduced);
        if (side == 2)
            light[0] = (uint8_t)((light[0] + light[1] + light[pitch] + light[pitch + 1]) >> 2);
    }
}
