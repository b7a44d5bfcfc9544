// What the model views need of the model system, which stands above the
// controls: the model system installs its operations here when it starts
// (CtlModelSetSystem), and removes them when it shuts down. Model handles
// ("mdl ") are closed with HandleClose.
#pragma once

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grmodel.h"

HANDLE_DECLARE(HModel);

struct CtlModelSystem {
    // A model of a model file; the views pass a zero position, 50 and 0.
    HModel (*create)(const wchar_t fileName[], const float position[3], unsigned value, unsigned flags);
    // Advances the animation and appends the renderable parts, one new
    // reference each, which the caller closes.
    void (*animate)(HModel model, float seconds, TArray<HGrModel>* parts, unsigned flags);
    // Starts the model's default (idle) animation.
    void (*seqPlayDefault)(HModel model, unsigned a, unsigned b);
};

void CtlModelSetSystem(const CtlModelSystem* system);  // null: none
const CtlModelSystem& CtlModelGetSystem();
