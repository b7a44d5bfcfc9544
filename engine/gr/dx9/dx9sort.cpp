// Triangles of a geoset sorted back to front for one draw, by the depth of
// their vertices as the draw's camera sees them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gr/dx9/dx9buffer.h"

namespace {

struct SortTriangle {
    float key;
    uint16_t i[3];
};

TArray<float> s_depths;
TArray<SortTriangle> s_triangles;

float Depth(const float* depths, unsigned depthCount, uint16_t index) {
    return index < depthCount ? depths[index] : -INFINITY;  // indices come from content
}

float Key(const float* depths, unsigned depthCount, const uint16_t i[3], uint32_t drawFlags) {
    const float a = Depth(depths, depthCount, i[0]), b = Depth(depths, depthCount, i[1]),
                c = Depth(depths, depthCount, i[2]);
    float key;
    if (drawFlags & DX9_SORT_MIN)
        key = std::min(a, std::min(b, c));
    else if (drawFlags & DX9_SORT_SUM)
        key = a + b + c;
    else
        key = std::max(a, std::max(b, c));
    // Depths come from content: a NaN would break the order the sort relies on.
    return std::isnan(key) ? -INFINITY : key;
}

bool Before(const SortTriangle& x, const SortTriangle& y) {
    if (x.key != y.key)
        return x.key > y.key;
    for (unsigned k = 0; k < 2; ++k) {
        if (x.i[k] != y.i[k])
            return x.i[k] < y.i[k];
    }
    return x.i[2] < y.i[2];
}

}  // namespace

void Dx9SortTriangleList(uint16_t* indices, unsigned indexCount, const float* depths, unsigned depthCount,
                         uint32_t drawFlags) {
    ASSERT_TEXT(drawFlags & DX9_SORT_MASK, "func");
    if (indexCount < 6)
        return;
    const unsigned count = indexCount / 3;
    s_triangles.SetCount(count);
    for (unsigned t = 0; t < count; ++t) {
        SortTriangle& tri = s_triangles[t];
        memcpy(tri.i, indices + 3 * t, sizeof(tri.i));
        tri.key = Key(depths, depthCount, tri.i, drawFlags);
    }
    std::sort(s_triangles.begin(), s_triangles.end(), Before);
    for (unsigned t = 0; t < count; ++t)
        memcpy(indices + 3 * t, s_triangles[t].i, sizeof(s_triangles[t].i));
}

void IDxBufferSortTriangles(const Dx9DrawGeometry& draw, unsigned vertexCount, unsigned indexCount,
                            uint16_t* indices) {
    unsigned vertexTotal;
    const void* vertices;
    uint32_t fvf;
    g_dx9Services.geosetGetVertices(draw.geometryId, &vertexTotal, &vertices, &fvf);
    unsigned groupCount = 0;
    const float* planes =
        g_dx9Services.modelGetSubmodelWorld(draw.cameraId, draw.modelId, draw.submodel, &groupCount);
    // Every vertex gets a depth, not only the used ones: indices may name any.
    (void)vertexCount;
    s_depths.SetCount(vertexTotal);
    g_dx9Services.fvfTransformPositions(s_depths.Ptr(), vertices, fvf, vertexTotal, (const float(*)[4])planes,
                                        groupCount);
    Dx9SortTriangleList(indices, indexCount, s_depths.Ptr(), vertexTotal, draw.drawFlags);
}
