// The props' share of the placements the tree is built from.
#include "engine/map/props/props.h"
#include "engine/map/sight/sight.h"

// Turns the props' own sight records into the tree builder's input, appending to whatever the
// caller's list already holds.
void SightGatherProps(const Props* props, TArray<SightPlacementInput>* placements) {
    TArray<PropsSightPlacement> all;
    PropsGetSightPlacements(props, &all);
    for (const PropsSightPlacement& prop : all) {
        // Only the sign is tested, so a prop with a nonzero but positive flags value stays in.
        if (prop.flags < 0)
            continue;
        SightPlacementInput* out = placements->Add();
        out->modelFileName = prop.modelFileName;
        for (unsigned i = 0; i < 3; ++i) {
            out->position[i] = prop.position[i];
            out->forward[i] = prop.forward[i];
            out->up[i] = prop.up[i];
        }
        out->scale = prop.scale;
        out->sightId = prop.id;
    }
}
