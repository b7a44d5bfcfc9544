/*
 * Rates each splittable node of a chunk's quadtree by how badly two flat triangles would stand in
 * for its heights. Every node is measured directly from the heightfield, independently of its
 * children, and the result is squeezed into a byte that saturates at 255.
 */
#include "engine/map/terrain/trnerror.h"

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnint.h"

namespace {

const float ERROR_MAX = 255;

// The error of one block of size tiles whose top-left vertex is (x0, y0).
uint8_t BlockError(const TBlockGrid<float>& heights, unsigned x0, unsigned y0, unsigned size) {
    const auto point = [&](float out[3], unsigned i, unsigned j) {
        out[0] = TRN_XY_DIST * (float)i;
        out[1] = -TRN_XY_DIST * (float)j;
        out[2] = *heights.Cell(x0 + i, y0 + j);
    };
    float a[3], b[3], c[3], d[3];
    point(a, 0, 0);
    point(b, size, 0);
    point(c, 0, size);
    point(d, size, size);
    float planes[2][4];
    MathPlaneFromPoints(planes[0], a, b, c);
    MathPlaneFromPoints(planes[1], c, b, d);
    float sum = 0;
    for (unsigned j = 0; j <= size; ++j) {
        for (unsigned i = 0; i <= size; ++i) {
            float p[3];
            point(p, i, j);
            // The two triangles meet along the diagonal from b to c, where i + j equals size;
            // vertices on it are measured against the first plane.
            const float* plane = planes[i + j <= size ? 0 : 1];
            const float distance = MathVec3Dot(plane, p) + plane[3];
            sum += distance * distance;
        }
    }
    MathSqrt(&sum);
    // The root is divided by the vertex count: nine vertices with squared distances summing to 9
    // give 4 * 3 / 9 = 1.33, stored as 1.
    float scale = (float)((size + 1) * (size + 1));
    MathFastInverse(&scale);
    return (uint8_t)MathRoundToUnsigned(MathMin(ERROR_MAX, 4 * sum * scale));
}

}  // namespace

void TrnComputeErrorField(const Terrain* terrain, TrnCoord chunk, uint8_t field[TRN_QT_SPLITTABLE]) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(chunk.x < terrain->chunkDims.x && chunk.y < terrain->chunkDims.y);
    const TrnTables& tables = TrnGetTables();
    for (unsigned n = 0; n < TRN_QT_SPLITTABLE; ++n) {
        const TrnQuadNode& node = tables.nodes[n];
        field[n] = BlockError(terrain->mapMgr.heights, chunk.x * TRN_CHUNK_SIZE + node.pos.x,
                              chunk.y * TRN_CHUNK_SIZE + node.pos.y, node.size);
    }
}
