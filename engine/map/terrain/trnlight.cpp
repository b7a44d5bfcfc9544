/*
 * Turns terrain heights into one brightness byte per vertex. TrnVertexIntensity shades a vertex
 * from five heights; the other two functions gather those heights and place the result.
 * TrnComputeIntensity appends bytes for a bare height grid, while TrnRefreshChunkIntensity
 * overwrites part of a terrain's intensity map. Both pass the vertex's own height for a neighbour
 * beyond the edge.
 */
#include "engine/map/terrain/trnlight.h"

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnint.h"

namespace {

// The unit normal of triangle (p, q, r), facing up (+z) on level ground.
void TriangleNormal(float out[3], const float p[3], const float q[3], const float r[3]) {
    float pq[3], rq[3];
    MathVec3Sub(pq, p, q);
    MathVec3Sub(rq, r, q);
    // For the corner orders used below, rq x pq has z = TRN_XY_DIST squared; swapped operands
    // would point the normals down.
    MathVec3Cross(out, rq, pq);
    MathVec3NormalizeFast(out, out);
}

}  // namespace

uint8_t TrnVertexIntensity(float h, float hl, float hr, float hu, float hd, const float lightDir[3]) {
    ASSERT(lightDir[1] == 0);
    // Here y grows with the row. Its sign does not reach the result, because lightDir[1] is 0.
    const float c[3] = {0, 0, h};
    const float a[3] = {0, -TRN_XY_DIST, hu};
    const float b[3] = {-TRN_XY_DIST, 0, hl};
    const float d[3] = {TRN_XY_DIST, 0, hr};
    const float e[3] = {0, TRN_XY_DIST, hd};
    float n[3] = {0, 0, 0};
    const float* triangles[4][3] = {{a, c, b}, {a, d, c}, {b, c, e}, {c, d, e}};
    for (const auto& t : triangles) {
        float normal[3];
        TriangleNormal(normal, t[0], t[1], t[2]);
        // Unit length before adding: a steep triangle weighs no more than a flat one.
        n[0] += normal[0];
        n[1] += normal[1];
        n[2] += normal[2];
    }
    MathVec3NormalizeFast(n, n);
    float lit = n[0] * lightDir[0] + n[2] * lightDir[2];
    // Ground turned from the sun gives a negative product, which unclamped would reach the
    // unsigned rounding as a value below 0.
    lit = MathMin(1.0f, MathMax(0.0f, lit));
    const float dark = 1 - lit;
    // Example: level ground, sun at 30 degrees: lit and dark are 0.5, and 255 * (1 - 0.0625)
    // rounds to 239.
    return (uint8_t)MathRoundToUnsigned(255 * (1 - dark * dark * dark * dark));
}

void TrnComputeIntensity(unsigned width, unsigned height, const float* heights, const float lightDir[3],
                         TArray<uint8_t>* output) {
    ASSERT(width % TRN_CHUNK_SIZE == 0 && height % TRN_CHUNK_SIZE == 0);
    const unsigned at = output->Count();
    output->SetCount(at + width * height);
    uint8_t* out = output->Ptr() + at;
    const unsigned chunksPerRow = width / TRN_CHUNK_SIZE;
    for (unsigned y = 0; y < height; ++y) {
        const float* row = heights + (size_t)y * width;
        const float* up = y ? row - width : row;
        const float* down = y + 1 < height ? row + width : row;
        for (unsigned x = 0; x < width; ++x) {
            const float h = row[x];
            const float hl = x ? row[x - 1] : h;
            const float hr = x + 1 < width ? row[x + 1] : h;
            const unsigned chunk = (y / TRN_CHUNK_SIZE) * chunksPerRow + x / TRN_CHUNK_SIZE;
            const unsigned inChunk = (y % TRN_CHUNK_SIZE) * TRN_CHUNK_SIZE + x % TRN_CHUNK_SIZE;
            // Example for width 64: vertex (33, 1) is in chunk 1 at inChunk 33, so its byte is
            // 1024 + 33 = 1057.
            out[(size_t)chunk * TRN_CHUNK_SIZE * TRN_CHUNK_SIZE + inChunk] =
                TrnVertexIntensity(h, hl, hr, up[x], down[x], lightDir);
        }
    }
}

void TrnRefreshChunkIntensity(Terrain* terrain, TrnCoord chunk) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(chunk.x < terrain->chunkDims.x && chunk.y < terrain->chunkDims.y);
    ITerrain::MapMgr& maps = terrain->mapMgr;
    const unsigned lastX = terrain->dims.x;
    const unsigned lastY = terrain->dims.y;
    const unsigned x0 = chunk.x * TRN_CHUNK_SIZE;
    const unsigned y0 = chunk.y * TRN_CHUNK_SIZE;
    // x1 and y1 are inclusive, since the border vertices are shared with the next chunks. Vertices
    // one step outside also depend on this chunk's heights but are left to a refresh of their own
    // chunk.
    const unsigned x1 = x0 + TRN_CHUNK_SIZE < lastX ? x0 + TRN_CHUNK_SIZE : lastX;
    const unsigned y1 = y0 + TRN_CHUNK_SIZE < lastY ? y0 + TRN_CHUNK_SIZE : lastY;
    for (unsigned y = y0; y <= y1; ++y) {
        for (unsigned x = x0; x <= x1; ++x) {
            const float h = *maps.heights.Cell(x, y);
            const float hl = x ? *maps.heights.Cell(x - 1, y) : h;
            const float hr = x < lastX ? *maps.heights.Cell(x + 1, y) : h;
            const float hu = y ? *maps.heights.Cell(x, y - 1) : h;
            const float hd = y < lastY ? *maps.heights.Cell(x, y + 1) : h;
            *maps.intensity.Cell(x, y) = TrnVertexIntensity(h, hl, hr, hu, hd, terrain->textures.lightDir);
        }
    }
}
