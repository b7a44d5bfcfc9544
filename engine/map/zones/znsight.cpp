// Ground cover as the line-of-sight build takes it: the placements of levels
// 1 to 4 that have a collision radius.
#include "engine/map/sight/sight.h"
#include "engine/map/zones/znint.h"

namespace {

const unsigned SIGHT_MIN_LEVEL = 1;

}  // namespace

void ZnGatherSightPlacements(Zones* zones, TArray<SightPlacementInput>* placements) {
    ASSERT(placements);
    TArray<ZonePlacement> exported;
    ZnGetPlacements(zones, SIGHT_MIN_LEVEL, true, &exported);
    for (const ZonePlacement& p : exported) {
        SightPlacementInput* in = placements->Add();
        in->modelFileName = p.modelName;
        for (unsigned i = 0; i < 3; ++i) {
            in->position[i] = p.position[i];
            in->up[i] = p.up[i];
        }
        // The solids turn with the ground's up alone.
        in->forward[0] = 0;
        in->forward[1] = 1;
        in->forward[2] = 0;
        in->scale = p.scale;
        in->sightId = SIGHT_NO_ID;
    }
}
