/*
 * Lowers high frequencies with a two-pole recursive filter whose resonance is given as a damping
 * in decibels. The shared CutoffFilter calls handle the parameters, and Read picks up changed
 * targets at the start of a block through update(). Each channel keeps its last two outputs as
 * history, which the recursion feeds on.
 */
#include <cmath>

#include "external/src/tonal/src/tonal_dsp_cutofffilter.h"
#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal {

namespace {

float s_offset = 1e-20f;

struct Poles {
    float y1, y2;
};

struct DSPITLowPass {
    float resonance, resonanceTarget, cutoff, cutoffTarget;
    int32_t rate;
    Poles history[dspfx::FILTER_CHANNELS];
    float a, b, c;

    void update() {
        resonance = resonanceTarget;
        cutoff = cutoffTarget;
        float w = 2.0f * 3.14159265f * cutoff / float(rate);
        // Decibels to gain: resonance 127 is 23.8 dB, so dmp is about 0.064; resonance 1 gives
        // 0.979.
        float dmp = powf(10.0f, -resonance * 0.1875f * 0.05f);
        float d = 2.0f * dmp;
        float e = (1.0f - d) * w;
        if (e > 2.0f) e = 2.0f;
        e = (d - e) / w;
        float h = (1.0f / w) * (1.0f / w);
        float m = h + e + 1.0f;
        // Dividing by m makes a + b + c equal 1, so a constant input keeps its level. For 5000 Hz
        // at 48000 and resonance 1: a = 0.137, b = 1.183, c = -0.321.
        a = 1.0f / m;
        if (a < 0.00001f) a = 0;
        b = (e + 2.0f * h) / m;
        c = -h / m;
        // NaN needs its own test because comparisons with it are false. Very low cutoffs, such as
        // 1 Hz at 48000, end here with a already rounded to 0.
        if ((b > 1.999f && c < -0.999f) || std::isnan(c)) {
            b = 2;
            c = -1;
        }
    }
};

DspParameterDesc s_parameters[] = {
    {1, 22000, 5000, "Cutoff freq", "hz", "Lowpass cutoff frequency in hz.  1.0 to 22000.0.  Default = 5000.0"},
    {1, 127, 1, "Resonance", "", "Lowpass resonance Q value. 0.0 to 127.0.  Default = 1.0"},
};

using Calls = dspfx::CutoffFilter<DSPITLowPass, s_parameters>;

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPITLowPass* l = dspfx::Fields<DSPITLowPass>(state);
    if (l->cutoff != l->cutoffTarget || l->resonance != l->resonanceTarget) l->update();
    uint32_t active = dspfx::ActiveChannels(state, channels);
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    // With these values the recursion ignores its input and extends the last two outputs in a
    // straight line, so silence is written instead.
    if (l->a == 0.0f && l->b == 2.0f && l->c == -1.0f) {
        dspfx::SilenceFilter(out, frames, channels, l->history);
        return RESULT_OK;
    }
    dspfx::FilterFrames(in, out, frames, channels, active, &s_offset, [l](int32_t ch, float x) {
        Poles& p = l->history[ch];
        float y = l->a * x + l->b * p.y1 + l->c * p.y2;
        p.y2 = p.y1;
        p.y1 = y;
        return y;
    });
    return RESULT_OK;
}

}  // namespace

DspDescription* DspItLowPassGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal IT Lowpass", 4, s_parameters,
                           {.create = Calls::Create, .release = dspfx::FreeFields, .reset = Calls::Reset, .read = Read,
                            .setParameter = Calls::SetParameter, .getParameter = Calls::GetParameter});
}

}  // namespace tonal
