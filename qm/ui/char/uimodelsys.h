// The model operations the front end's scene and character models use:
// placing, sequences, animating into render models and measuring them. A
// table of procedures, so that the scene and its tests share one seam; the
// defaults are the model system's own (no sequence plays until models carry
// them).
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/model/model.h"

struct UiModelSys {
    void (*setPositionForward)(HModel model, Coord3f position, Coord3f forward);
    void (*setScale)(HModel model, float scale);
    // The first index and count of the sequences that carry the id.
    void (*seqFind)(HModel model, uint32_t seqId, unsigned* first, unsigned* count);
    float (*seqGetDuration)(HModel model, unsigned seqIndex);
    void (*seqPlay)(HModel model, unsigned seqIndex, uint32_t flags);
    // Advances the model by the seconds and appends its graphics models to
    // render; they belong to the model and serve while it lives.
    void (*animate)(HModel model, float seconds, TArray<HGrModel>* renderModels);
    void (*removeVisibility)(HModel model, unsigned visibilityId);
    // The height of the box around the render models.
    float (*measureHeight)(const TArray<HGrModel>& renderModels);
};

// Null puts the defaults back.
void UiModelSysSet(const UiModelSys* procs);
const UiModelSys& UiModelSysGet();
