// Shared by the tests of the map's visibility, water, shore, occluder and
// cube-map parts: the content generator's small maps (tools/contentgen/
// mappartsgen), loaded into the map slot, and a camera whose view frustum
// takes in the whole visibility window.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grxform.h"
#include "engine/gr/tests/grrecsuite.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapint.h"
#include "engine/map/mapvis.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/services/tests/mspartsgen.h"

namespace mapparts {

using Bytes = std::vector<uint8_t>;

inline const Bytes& File(const std::string& name) {
    return mspartsgen::File(name);
}

// The map of these bytes in the slot, replacing the one there; false when it does not load.
inline bool LoadIntoSlot(const Bytes& bytes) {
    if (Map* old = MapGet())
        MapDataDestroy(old);
    PropSet(PROP_SLOT_MAP, nullptr);
    if (bytes.empty())
        return false;
    MapVisReset();
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Map* map = MapDataLoad(MAP_TYPE_CLIENT, L"parts", (unsigned)bytes.size(), bytes.data(), &progress);
    PropSet(PROP_SLOT_MAP, map);
    return map != nullptr;
}

// Looking straight down from far above with a wide angle: the footprint
// covers far more than the window.
inline void WideCamera() {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 2.6f, 1.0e6f, 1.0f, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, -100000}, {0, 0, 0}, {0, 1, 0});
}

// A fixture with a device on the recording back-end (cameras need one) and
// no map left in the slot afterwards.
class CPartsTest : public CRecorderSuite {
protected:
    void SetUp() override { WideCamera(); }
    void TearDown() override {
        LoadIntoSlot({});
        MapVisReset();
    }
};

}  // namespace mapparts
