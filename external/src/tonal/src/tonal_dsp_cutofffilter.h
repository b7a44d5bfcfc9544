#pragma once

#include <cstring>
#include <iterator>

#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal::dspfx {

// A filter's reset: its history per channel forgotten.
template <class T>
TonalResult ClearHistory(DspState* state) {
    T* f = Fields<T>(state);
    memset(f->history, 0, sizeof(f->history));
    return RESULT_OK;
}

// A create for a filter whose set finds the rate itself: defaults, then the
// coefficients they give.
template <class T, auto& Parameters, SetParameterCall Set>
TonalResult CreateFilter(DspState* state) {
    T* f = NewFields<T>(state);
    if (!f) return RESULT_MEMORY;
    TonalResult result = ApplyDefaults(state, Parameters, Set);
    if (result != RESULT_OK) return result;
    f->update();
    return RESULT_OK;
}

// The parameter, create and reset calls of a filter whose parameters are its
// cutoff and, when the table has a second, its resonance. T holds rate,
// cutoffTarget (and resonanceTarget), history and update(), and may have a
// start() for what it needs before the first update.
template <class T, auto& Parameters>
struct CutoffFilter {
    static constexpr size_t COUNT = std::size(Parameters);

    static float* Target(T* f, int32_t index) {
        if (index == 0) return &f->cutoffTarget;
        if constexpr (COUNT > 1) {
            if (index == 1) return &f->resonanceTarget;
        }
        return nullptr;
    }

    static TonalResult SetParameter(DspState* state, int32_t index, float value) {
        if (float* target = Target(Fields<T>(state), index)) *target = Clamp(value, Parameters[index]);
        return RESULT_OK;
    }

    static constexpr auto GetParameter = ReportTarget<T, Target>;
    static constexpr auto Reset = ClearHistory<T>;

    static TonalResult Create(DspState* state) {
        int32_t rate = 0;
        TonalResult result = OutputRate(state, &rate);
        if (result != RESULT_OK) return result;
        T* f = NewFields<T>(state);
        if (!f) return RESULT_MEMORY;
        f->rate = rate;
        if constexpr (requires(T* t) { t->start(); }) f->start();
        result = ApplyDefaults(state, Parameters, SetParameter);
        if (result != RESULT_OK) return result;
        f->update();
        return RESULT_OK;
    }
};

}  // namespace tonal::dspfx
