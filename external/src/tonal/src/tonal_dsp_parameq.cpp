/*
 * Boosts or cuts a band around a centre frequency with one biquad filter per channel. SetParameter
 * only records the wanted values, and Read compares them with the ones in use and recomputes the
 * coefficients at the start of a block, so they do not change within it. The filter histories
 * persist between blocks, which keeps the signal continuous.
 */
#include <cmath>

#include "external/src/tonal/src/tonal_dsp_biquad.h"
#include "external/src/tonal/src/tonal_dsp_cutofffilter.h"

namespace tonal {

namespace {

// Passed to FilterFrames by address, and one variable serves all instances.
float s_offset = 1e-20f;

struct DSPParamEq {
    float center, octaves, gain;                     // in use
    float centerTarget, octavesTarget, gainTarget;  // as set
    int32_t rate;
    dspfx::BiquadHistory history[dspfx::FILTER_CHANNELS];
    float a0, a1, a2, b0, b1, b2, inverseA0;

    // Peaking filter coefficients. With a gain of 1 the a and b sets are equal and the signal
    // passes unchanged. At the centre the response is the gain squared, so 2 gives a factor of 4
    // there.
    void update() {
        center = centerTarget;
        octaves = octavesTarget;
        gain = gainTarget;
        float w = 2.0f * 3.14159265f * center / float(rate);
        // The table's lower limits keep octaves and gain above zero, which the divisions here and
        // below rely on.
        float alpha = sinf(w) / (2.0f / octaves);
        float cosw = cosf(w);
        b0 = 1 + alpha * gain;
        b1 = -2 * cosw;
        b2 = 1 - alpha * gain;
        a0 = 1 + alpha / gain;
        a1 = -2 * cosw;
        a2 = 1 - alpha / gain;
        inverseA0 = 1 / a0;
    }
};

DspParameterDesc s_parameters[] = {
    {20, 22000, 8000, "Center freq", "hz", "Frequency center.  20.0 to 22000.0.  Default = 8000.0."},
    {0.2f, 5, 1, "Octave range", "octaves",
     "Octave range around the center frequency to filter.  0.2 to 5.0.  Default = 1.0."},
    {0.05f, 3, 1, "Frequency gain", "", "Frequency Gain.  0.05 to 3.0.  Default = 1.0."},
};

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPParamEq* q = dspfx::Fields<DSPParamEq>(state);
    int32_t rate = 0;
    TonalResult result = dspfx::OutputRate(state, &rate);
    if (result != RESULT_OK) return result;
    q->rate = rate;
    value = dspfx::ClampAt(value, index, s_parameters);
    switch (index) {
    case 0: {
        // Keeps the centre 100 Hz under half the sample rate, so that w stays below pi and alpha
        // above zero. At 22050 Hz a request for 22000 becomes 10925.
        float top = float(rate) * 0.5f - 100.0f;
        q->centerTarget = value >= top ? top : value;
        break;
    }
    case 1: q->octavesTarget = value; break;
    case 2: q->gainTarget = value; break;
    default: break;
    }
    return RESULT_OK;
}

// Points at the values as set, which can be ahead of those in use until the next Read.
float* Target(DSPParamEq* q, int32_t index) {
    switch (index) {
    case 0: return &q->centerTarget;
    case 1: return &q->octavesTarget;
    case 2: return &q->gainTarget;
    default: return nullptr;
    }
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPParamEq* q = dspfx::Fields<DSPParamEq>(state);
    if (q->center != q->centerTarget || q->octaves != q->octavesTarget || q->gain != q->gainTarget) q->update();
    uint32_t active = dspfx::ActiveChannels(state, channels);
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    // The coefficients are shared by all channels, but each channel needs its own history.
    dspfx::FilterFrames(in, out, frames, channels, active, &s_offset, [q](int32_t c, float x) {
        return dspfx::BiquadStep(q->history[c], x, q->b0, q->b1, q->b2, q->a1, q->a2, q->inverseA0);
    });
    return RESULT_OK;
}

}  // namespace

DspDescription* DspParamEqGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal ParamEQ", 10, s_parameters,
                           {.create = dspfx::CreateFilter<DSPParamEq, s_parameters, SetParameter>,
                            .release = dspfx::FreeFields,
                            .reset = dspfx::ClearHistory<DSPParamEq>,
                            .read = Read,
                            .setParameter = SetParameter,
                            .getParameter = dspfx::ReportTarget<DSPParamEq, Target>});
}

}  // namespace tonal
