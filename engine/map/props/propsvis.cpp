// Which props the camera may see this frame: the partition's cells near the
// camera that the map's visibility sets let through, and the props that are
// always drawn.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/props/propsint.h"
#include "engine/map/services/msvis.h"
#include "engine/services/partnear.h"

namespace {

// The partition's cells of 16 tiles are the bits of this visibility level (2 x 2 tiles << 3).
const unsigned PROPS_VIS_LEVEL = 3;
static_assert(2u << PROPS_VIS_LEVEL == PROPS_CELL_TILES);

}  // namespace

void PropsUpdateVisibility(Props* props, const float camera[3], const float target[3], float distanceLimit,
                           const uint32_t* mainCells, const uint32_t* reflectionCells) {
    ASSERT_TEXT(props, "props");
    for (unsigned i = 0; i < 3; ++i) {
        props->camera[i] = camera[i];
        props->viewVector[i] = target[i] - camera[i];
    }
    props->viewDistance = sqrtf(MathMagnitudeSq(props->viewVector));
    for (unsigned i = 0; i < 3; ++i)
        props->viewUnit[i] = props->viewDistance > 0 ? props->viewVector[i] / props->viewDistance : 0;
    const float range = MathMin(props->viewRange, distanceLimit);
    props->queryCells = range > 0 ? (unsigned)MathCeilToInt(props->partition.m_invCellSize * range) : 0;
    for (std::vector<PropsProp*>& list : props->visible)
        list.clear();
    CPartition& partition = props->partition;
    MsVisLevel levels[2];
    if (!mainCells && !reflectionCells && MsVisGetLevel(0, PROPS_VIS_LEVEL, &levels[0]) &&
        MsVisGetLevel(1, PROPS_VIS_LEVEL, &levels[1])) {
        // Each view's set lies on its own window round its camera.
        PartitionVisWindow windows[2];
        for (unsigned type = 0; type < 2; ++type) {
            const MsVisLevel& l = levels[type];
            windows[type] = {l.x0, l.y0, l.columns, l.rows, 32 * l.rowWords};
        }
        PartitionFindNear(&partition, camera, props->queryCells, levels[0].words, levels[1].words, &windows[0],
                          &windows[1]);
    } else {
        PartitionFindNear(&partition, camera, props->queryCells, mainCells, reflectionCells);
    }
    const uint32_t stamp = ++partition.m_queryCounter;
    for (CPartition::Cell* cell : partition.Results()) {
        for (IPartition::Tag* tag = cell->tags.Head(); tag; tag = cell->tags.Next(tag)) {
            PropsProp* prop = (PropsProp*)tag->item;
            for (unsigned pass = 0; pass < 2; ++pass) {
                if ((cell->user >> pass & 1) && prop->partition.visit[pass] != stamp) {
                    prop->partition.visit[pass] = stamp;
                    props->visible[pass].push_back(prop);
                }
            }
        }
    }
    for (std::vector<PropsProp*>& list : props->visible)
        list.insert(list.end(), props->alwaysVisible.begin(), props->alwaysVisible.end());
}
