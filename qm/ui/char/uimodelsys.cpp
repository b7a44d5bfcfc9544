// The default model operations of the front end.
#include "qm/ui/char/uimodelsys.h"

#include "engine/gr/grmodel.h"

namespace {

// Both outputs are written even though nothing is found: a count of 0 is the answer for an id
// without sequences.
void SeqFind(HModel, uint32_t, unsigned* first, unsigned* count) {
    *first = 0;
    *count = 0;
}

float SeqGetDuration(HModel, unsigned) {
    return 0;
}

void SeqPlay(HModel, unsigned, uint32_t) {}

void Animate(HModel model, float seconds, TArray<HGrModel>* renderModels) {
    ModelAnimate(model, seconds, renderModels, 0);
}

void RemoveVisibility(HModel, unsigned) {}

float MeasureHeight(const TArray<HGrModel>& renderModels) {
    if (!renderModels.Count())
        return 0;
    // The height is the upper end of the range less the lower: {-10, 62} gives 72.
    float radius = 0, range[2] = {0, 0};
    GrModelsGetExtent(renderModels.Count(), renderModels.Ptr(), {0, 0, 0}, &radius, range);
    return range[1] - range[0];
}

// Filled by position, so the entries must keep the order of the fields in UiModelSys.
const UiModelSys DEFAULTS = {ModelSetPositionForward, ModelSetScale, SeqFind, SeqGetDuration,
                             SeqPlay, Animate, RemoveVisibility, MeasureHeight};
const UiModelSys* s_procs = &DEFAULTS;

}  // namespace

// Only the pointer is kept: the table must live until another one is set.
void UiModelSysSet(const UiModelSys* procs) {
    s_procs = procs ? procs : &DEFAULTS;
}

const UiModelSys& UiModelSysGet() {
    return *s_procs;
}
