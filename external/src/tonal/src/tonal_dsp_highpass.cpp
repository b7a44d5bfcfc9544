/*
 * Removes low frequencies with one second-order section per channel. SetParameter stores target
 * values, and Read compares them with the ones in use at the start of a block, recomputes the
 * coefficients if they differ, then filters each channel with its own history. Cutoffs at the two
 * ends of the range skip the filter and give a plain copy or silence.
 */
#include <cmath>
#include <cstring>

#include "external/src/tonal/src/tonal_dsp_biquad.h"
#include "external/src/tonal/src/tonal_dsp_cutofffilter.h"

namespace tonal {

namespace {

float s_offset = 1e-20f;

struct DSPHighPass {
    float cutoff, resonance;              // in use
    float cutoffTarget, resonanceTarget;  // as set
    int32_t rate;
    dspfx::BiquadHistory history[dspfx::FILTER_CHANNELS];
    float a0, a1, a2, b0, b1, b2;

    void update() {
        cutoff = cutoffTarget;
        resonance = resonanceTarget;
        float w = 2.0f * 3.14159265f * cutoff / float(rate);
        float alpha = sinf(w) / (2.0f * resonance);
        float cosw = cosf(w);
        // The b values add up to 0, so a constant input is blocked completely. For 5000 Hz at
        // 48000 and resonance 1: cosw = 0.793, b0 = 0.897, b1 = -1.793, a0 = 1.304. They are not
        // yet divided by a0; Read passes 1 / a0 along.
        b0 = (1 + cosw) / 2;
        b1 = -(1 + cosw);
        b2 = (1 + cosw) / 2;
        a0 = 1 + alpha;
        a1 = -2 * cosw;
        a2 = 1 - alpha;
    }
};

DspParameterDesc s_parameters[] = {
    {1, 22000, 5000, "Cutoff freq", "hz", "Highpass cutoff frequency in hz.   10.0 to 22000.0.  Default = 5000.0."},
    {1, 10, 1, "Resonance", "", "Highpass resonance Q value. 1.0 to 10.0.  Default = 1.0."},
};

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPHighPass* h = dspfx::Fields<DSPHighPass>(state);
    int32_t rate = 0;
    TonalResult result = dspfx::OutputRate(state, &rate);
    if (result != RESULT_OK) return result;
    h->rate = rate;
    value = dspfx::ClampAt(value, index, s_parameters);
    switch (index) {
    case 0: {
        // Keeps the cutoff 10 Hz below half the output rate: at 32000 a request for 22000 becomes
        // 15990, while at 48000 it stays 22000.
        float top = float(rate) * 0.5f - 10.0f;
        h->cutoffTarget = value >= top ? top : value;
        break;
    }
    case 1: h->resonanceTarget = value; break;
    default: break;
    }
    return RESULT_OK;
}

// Points at the set value, so a read-back shows a new setting even before the next block has taken
// it up. Unknown indices give null.
float* Target(DSPHighPass* h, int32_t index) {
    switch (index) {
    case 0: return &h->cutoffTarget;
    case 1: return &h->resonanceTarget;
    default: return nullptr;
    }
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPHighPass* h = dspfx::Fields<DSPHighPass>(state);
    if (h->cutoff != h->cutoffTarget || h->resonance != h->resonanceTarget) {
        // Has to precede update(), which overwrites the old cutoff. A jump of 1000 Hz or more,
        // such as 5000 to 6500, starts from empty history; smaller moves keep it.
        if (fabsf(h->cutoffTarget - h->cutoff) >= 1000.0f) memset(h->history, 0, sizeof(h->history));
        h->update();
    }
    uint32_t active = dspfx::ActiveChannels(state, channels);
    if (active == 0 || h->cutoff < 2.0f) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    // Reached when the top setting survived the limit in SetParameter; it lets nothing through.
    if (h->cutoff == 22000.0f) {
        dspfx::SilenceFilter(out, frames, channels, h->history);
        return RESULT_OK;
    }
    dspfx::FilterFrames(in, out, frames, channels, active, &s_offset, [h](int32_t c, float x) {
        return dspfx::BiquadStep(h->history[c], x, h->b0, h->b1, h->b2, h->a1, h->a2, 1.0f / h->a0);
    });
    return RESULT_OK;
}

}  // namespace

DspDescription* DspHighPassGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Highpass", 5, s_parameters,
                           {.create = dspfx::CreateFilter<DSPHighPass, s_parameters, SetParameter>,
                            .release = dspfx::FreeFields,
                            .reset = dspfx::ClearHistory<DSPHighPass>,
                            .read = Read,
                            .setParameter = SetParameter,
                            .getParameter = dspfx::ReportTarget<DSPHighPass, Target>});
}

}  // namespace tonal
