// The default model operations of the front end.
#include "qm/ui/char/uimodelsys.h"

namespace {

void SetPositionForward(HModel, Coord3f, Coord3f) {}
void SetScale(HModel, float) {}

void SeqFind(HModel, uint32_t, unsigned* first, unsigned* count) {
    *first = 0;
    *count = 0;
}

float SeqGetDuration(HModel, unsigned) {
    return 0;
}

void SeqPlay(HModel, unsigned, uint32_t) {}

void Animate(HModel model, float, TArray<HModel>* renderModels) {
    renderModels->Add(HandleFromRec<HModel>(HandleDuplicate(HandleToRec(model))));
}

void RemoveVisibility(HModel, unsigned) {}

float MeasureHeight(const TArray<HModel>& renderModels) {
    float height = 0;
    for (HModel m : renderModels) {
        float radius, h, z;
        ModelGetBoundsVector(m, 0, &radius, &h, &z);
        height = h > height ? h : height;
    }
    return height;
}

const UiModelSys DEFAULTS = {SetPositionForward, SetScale, SeqFind, SeqGetDuration,
                             SeqPlay, Animate, RemoveVisibility, MeasureHeight};
const UiModelSys* s_procs = &DEFAULTS;

}  // namespace

void UiModelSysSet(const UiModelSys* procs) {
    s_procs = procs ? procs : &DEFAULTS;
}

const UiModelSys& UiModelSysGet() {
    return *s_procs;
}
