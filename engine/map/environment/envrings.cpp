/*
 * Joins stacked rings of vertices into one indexed mesh, two triangles for each quad between
 * neighbouring rings.
 */
#include "base/os/win32/core/ederror.h"
#include "engine/map/environment/envint.h"

HGrGeoset EnvRingGeoset(unsigned rings, const EnvVertex vertices[]) {
    // Indices are 16-bit, so 0x10000 vertices is the limit. Rings are not closed here: callers
    // repeat the first vertex.
    ASSERT(rings >= 2 && rings * ENV_RING_VERTICES <= 0x10000);
    TArray<uint16_t> indices((rings - 1) * (ENV_RING_VERTICES - 1) * 6);
    for (unsigned k = 0; k + 1 < rings; ++k) {
        for (unsigned j = 0; j + 1 < ENV_RING_VERTICES; ++j) {
            const uint16_t p = (uint16_t)(ENV_RING_VERTICES * k + j), q = (uint16_t)(p + ENV_RING_VERTICES);
            for (uint16_t i : {p, (uint16_t)(q + 1), (uint16_t)(p + 1), p, q, (uint16_t)(q + 1)})
                indices.Add(i);
        }
    }
    return GrGeosetCreate(rings * ENV_RING_VERTICES, ENV_VERTEX_FVF, vertices, indices.Count(), indices.Ptr(), 0);
}
