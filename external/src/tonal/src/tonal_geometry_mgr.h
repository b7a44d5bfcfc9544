#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_geometry.h"
#include "external/src/tonal/src/tonal_link.h"

namespace tonal {

class SystemI;

// A system's occlusion geometry: its objects, the world tree they are placed
// in (made with the first object) and the objects waiting to be placed again.
struct GeometryMgr {
    SystemI* system = nullptr;
    GeoTree* tree = nullptr;
    GeoObject* waiting = nullptr;
    TonalLink objects = {&objects, &objects, nullptr};
    float worldSize = 1000.0f;  // coordinates beyond it on any axis are not told apart
    uint8_t changed = 1;        // cleared by every system update

    TonalResult createObject(int32_t maxPolygons, int32_t maxVertices, GeoObject** object);
    // Whether the object is one of this manager's: handles are checked against it.
    bool owns(const GeoObject* object) const;
    TonalResult releaseObject(GeoObject* object);
    // After an object's polygons, position, rotation or activity changed.
    void queue(GeoObject* object);
    // A new size places every object again in a tree of that size.
    TonalResult setWorldSize(float size);
    // 1 - the share of the sound that gets through, direct and into the reverbs.
    TonalResult occlusion(const float listener[3], const float point[3], float* direct, float* reverb);
    void release();
};

}  // namespace tonal
