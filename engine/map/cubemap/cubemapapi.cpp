// The probes by distance, and the part's life.
#include "engine/map/cubemap/cubemapint.h"

namespace {

const unsigned KIND_GENERAL = 1;

void CloseCube(HGrTextureCube texture) {
    HandleCloseSafe(HandleToRec(texture));
}

}  // namespace

MapCubeMaps* MapCubeMapsCreateDefault() {
    return new MapCubeMaps;
}

void MapCubeMapsDestroy(MapCubeMaps* part) {
    if (!part)
        return;
    // Each probe's texture handle belongs to the part, so what MapCubeMapsGetNearest returned ends
    // here. A handle from MapCubeMapsGetTexture is a duplicate that its holder closes, before or
    // after this.
    for (const MapCubeMapProbe& probe : part->probes)
        CloseCube(probe.texture);
    CloseCube(part->defaultTexture);
    delete part;
}

HGrTextureCube MapCubeMapsGetNearest(MapCubeMaps* part, const float point[3]) {
    ASSERT_TEXT(part, "cubeMaps");
    const MapCubeMapProbe* nearest = nullptr;
    float best = 0;
    for (const MapCubeMapProbe& probe : part->probes) {
        float d = 0;
        for (unsigned i = 0; i < 3; ++i)
            d += (probe.position[i] - point[i]) * (probe.position[i] - point[i]);
        // Squared distances order the probes as true ones would, without a root. With probes at x
        // = 0 and 1000, a point at 500 gives 250000 twice, and the strict < keeps the first.
        if (!nearest || d < best) {
            nearest = &probe;
            best = d;
        }
    }
    if (nearest)
        return nearest->texture;
    if (!part->defaultTexture)
        part->defaultTexture = GrTextureCubeCreateSolid(MAP_CUBEMAP_DEFAULT_COLOR, 0);
    return part->defaultTexture;
}

HGrTextureCube MapCubeMapsGetTexture(const MapCubeMaps* part, unsigned kind) {
    // Only the first probe is asked: the flag on a later one has no effect here.
    if (!part || kind != KIND_GENERAL || !part->probes.Count() ||
        !(part->probes[0].flags & MAP_CUBEMAP_FLAG_GENERAL))
        return nullptr;
    return HandleFromRec<HGrTextureCube>(HandleDuplicate(HandleToRec(part->probes[0].texture)));
}

unsigned MapCubeMapsGetCount(const MapCubeMaps* part) {
    return part->probes.Count();
}
