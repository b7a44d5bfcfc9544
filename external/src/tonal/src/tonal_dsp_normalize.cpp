/*
 * Raises quiet audio towards full scale with one gain shared by the active channels, so their
 * balance is kept. Read follows the signal's peak frame by frame, letting it jump up at once but
 * sink by a fixed amount, and takes the gain from its inverse. SetParameter works out that amount
 * from the fade time and the sample rate, so Create stores the rate before it applies the
 * defaults. The peak carries over from block to block until Reset.
 */
#include <cmath>

#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal {

namespace {

struct DSPNormalize {
    float lowestVolume, maximumAmp, fadeInTime, fall, peak;
    int32_t rate;
};

DspParameterDesc s_parameters[] = {
    {0, 20000, 5000, "Fade in time", "seconds",
     "Time to ramp the silence to full in ms.  0.0 to 20000.0. Default = 5000.0."},
    {0, 1, 0.1f, "Lowest volume", "",
     "Lower volume range threshold to ignore.  0.0 to 1.0.  Default = 0.1.  Raise higher to stop amplification of "
     "very quiet signals."},
    {0, 100000, 20, "Maximum amp", "x",
     "Maximum amplification allowed.  1.0 to 100000.0.  Default = 20.0.  1.0 = no amplifaction, higher values allow "
     "more boost."},
};

float* Value(DSPNormalize* n, int32_t index) {
    switch (index) {
    case 0: return &n->fadeInTime;
    case 1: return &n->lowestVolume;
    case 2: return &n->maximumAmp;
    default: return nullptr;
    }
}

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPNormalize* n = dspfx::Fields<DSPNormalize>(state);
    // Value returns null for an unknown index, so the table is not read past its end.
    if (float* v = Value(n, index)) *v = dspfx::Clamp(value, s_parameters[index]);
    // Amount the peak sinks per frame: 5000 ms at 48000 Hz gives 1 / 240000, so full scale would
    // take five seconds to reach zero. A time of 0 would divide by zero and uses 1 instead.
    n->fall = n->fadeInTime == 0 ? 1.0f : 1.0f / (n->fadeInTime * float(n->rate) * 0.001f);
    return RESULT_OK;
}

TonalResult Create(DspState* state) {
    int32_t rate = 0;
    TonalResult result = dspfx::OutputRate(state, &rate);
    if (result != RESULT_OK) return result;
    auto* n = dspfx::NewFields<DSPNormalize>(state);
    if (!n) return RESULT_MEMORY;
    n->peak = 1;
    n->rate = rate;
    return dspfx::ApplyDefaults(state, s_parameters, SetParameter);
}

TonalResult Reset(DspState* state) {
    dspfx::Fields<DSPNormalize>(state)->peak = 1;
    return RESULT_OK;
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPNormalize* n = dspfx::Fields<DSPNormalize>(state);
    uint32_t active = dspfx::ActiveChannels(state, channels);
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    for (uint32_t f = 0; f < frames; ++f) {
        const float* fi = in + size_t(f) * channels;
        float* fo = out + size_t(f) * channels;
        float peak = n->peak - n->fall;
        // The floor also limits the boost: 0.1 allows a gain of 10 at most, so a maximumAmp of 20
        // matters only with a floor below 0.05.
        if (!(peak >= n->lowestVolume)) peak = n->lowestVolume;
        for (int32_t c = 0; c < channels && c < 16; ++c) {
            if ((active & (1u << c)) && fabsf(fi[c]) > peak) peak = fabsf(fi[c]);
        }
        n->peak = peak;
        float inverse = 1.0f / peak;  // a peak of 0 gives the maximum amplification
        float gain = n->maximumAmp < inverse ? n->maximumAmp : inverse;
        for (int32_t c = 0; c < channels; ++c) {
            // Channels from 16 up have no part in the peak and pass through unscaled.
            bool on = c < 16 && (active & (1u << c));
            fo[c] = on ? fi[c] * gain : fi[c];
        }
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* DspNormalizeGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Normalize", 9, s_parameters,
                           {.create = Create, .release = dspfx::FreeFields, .reset = Reset, .read = Read,
                            .setParameter = SetParameter, .getParameter = dspfx::ReportTarget<DSPNormalize, Value>});
}

}  // namespace tonal
