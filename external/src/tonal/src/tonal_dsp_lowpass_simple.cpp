/*
 * Lowers high frequencies gently with two identical one-pole smoothers in series, steered by a
 * single coefficient. Read calls update() when the cutoff target has changed, then copies,
 * silences or filters the block depending on that coefficient.
 */
#include <cmath>

#include "external/src/tonal/src/tonal_dsp_cutofffilter.h"
#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal {

namespace {

float s_offset = 1e-20f;

struct Stages {
    float s1, s2;
};

struct DSPLowPassSimple {
    float cutoff, cutoffTarget;
    int32_t rate;
    Stages history[dspfx::FILTER_CHANNELS];
    float a, oneMinusA;

    void update() {
        cutoff = cutoffTarget;
        const float pi = 3.14159265f;
        float r = float(rate);
        if (cutoff >= 22000.0f) {
            a = 1;
        } else {
            // Up to rate / pi the usual RC formula applies: 5000 Hz at 48000 gives a = 0.396. It
            // reaches 2/3 exactly at c (15279 Hz at 48000), and from there a straight line leads
            // to 1 at 22000, so the curve has no step. Where c is 22000 or more, the line is not
            // used.
            float c = r / pi;
            a = cutoff > c ? (cutoff - c) / ((22000.0f - c) * 3.0f) + 2.0f / 3.0f
                           : (1.0f / r) / (1.0f / r + 1.0f / (2.0f * pi * cutoff));
        }
        oneMinusA = 1 - a;
    }
};

DspParameterDesc s_parameters[] = {
    {10, 22000, 5000, "Cutoff freq", "hz", "Lowpass cutoff frequency in hz.  1.0 to 22000.0.  Default = 5000.0"},
};

using Calls = dspfx::CutoffFilter<DSPLowPassSimple, s_parameters>;

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPLowPassSimple* l = dspfx::Fields<DSPLowPassSimple>(state);
    if (l->cutoff != l->cutoffTarget) l->update();
    uint32_t active = dspfx::ActiveChannels(state, channels);
    // With a at 1 both stages would return the input unchanged, so a copy gives the same sound.
    if (active == 0 || l->a == 1.0f) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    // With a at 0 the stages would hold their old values and take in no input.
    if (l->a == 0.0f) {
        dspfx::SilenceFilter(out, frames, channels, l->history);
        return RESULT_OK;
    }
    dspfx::FilterFrames(in, out, frames, channels, active, &s_offset, [l](int32_t c, float x) {
        Stages& s = l->history[c];
        s.s1 = l->a * x + l->oneMinusA * s.s1;
        // Uses the s1 just computed, so the second stage smooths this sample's result, not the one
        // before.
        s.s2 = l->oneMinusA * s.s2 + l->a * s.s1;
        return s.s2;
    });
    return RESULT_OK;
}

}  // namespace

DspDescription* DspLowPassSimpleGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Lowpass Simple", 19, s_parameters,
                           {.create = Calls::Create, .release = dspfx::FreeFields, .reset = Calls::Reset, .read = Read,
                            .setParameter = Calls::SetParameter, .getParameter = Calls::GetParameter});
}

}  // namespace tonal
