/*
 * Mixes a signal with a copy of itself read from a short delay whose length sweeps up and down,
 * which gives the flanging effect. Create runs Build, which takes the output format, fills the
 * cosine table, allocates the line and applies the defaults through SetParameter. SetParameter
 * sizes the line from the depth, and Read moves the tap through it one frame at a time. Line
 * position, tap offset and phase stay in DSPFlange between calls, so the sweep carries on from
 * block to block.
 */
#include <cstring>

#include "external/src/tonal/src/tonal_dsp_delayline.h"
#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal {

namespace {

struct DSPFlange {
    float depth, dryMix, wetMix, rate;
    dspfx::GuardedLine line;
    // Frames ahead of the write position at which the line is read. The slot at the write position
    // holds the oldest frame, so a larger offset is a shorter delay: in a 480-frame line, offset 0
    // is 480 frames back and offset 479 is 1.
    float tapOffset;
    float phase;
    float phaseStep;
    int32_t outputRate;
    float cosine[8192];
};

// Rows start with minimum, maximum and default. They are looked up by parameter index, so their
// order must match the switch cases below.
DspParameterDesc s_parameters[] = {
    {0, 1, 0.45f, "Drymix", "%", "Volume of original signal to pass to output.  0.0 to 1.0. Default = 0.45."},
    {0, 1, 0.55f, "Wetmix", "%", "Volume of flange signal to pass to output.  0.0 to 1.0. Default = 0.55."},
    {0.01f, 1, 1, "Depth", "", "Flange depth.  0.01 to 1.0.  Default = 1.0."},
    {0, 20, 0.1f, "Rate", "hz", "Flange speed in hz.  0.0 to 20.0.  Default = 0.1."},
};

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPFlange* f = dspfx::Fields<DSPFlange>(state);
    dspfx::DspLock lock(state);
    value = dspfx::ClampAt(value, index, s_parameters);
    float oldDepth = f->depth;
    switch (index) {
    case 0: f->dryMix = value; break;
    case 1: f->wetMix = value; break;
    case 2: f->depth = value; break;
    case 3: f->rate = value; break;
    default: break;
    }
    // The line is 10 ms scaled by depth: at 48000, depth 1 gives 480 frames and depth 0.5 gives
    // 240. Writes that leave the depth alone keep the line as it is.
    if (f->depth != oldDepth) {
        int32_t length = int32_t(float(f->outputRate) * f->depth * 10.0f * 0.001f);
        f->line.Resize(length);
    }
    f->phaseStep = f->rate / float(f->outputRate);
    return RESULT_OK;
}

TonalResult GetParameter(DspState* state, int32_t index, float* value, char* text) {
    const DSPFlange* f = dspfx::Fields<DSPFlange>(state);
    switch (index) {
    case 0: return dspfx::ReportPercent(f->dryMix, value, text);
    case 1: return dspfx::ReportPercent(f->wetMix, value, text);
    case 2: return dspfx::Report(f->depth, value, text);
    case 3: return dspfx::Report(f->rate, value, text);
    default: return RESULT_OK;
    }
}

TonalResult Build(DspState* state) {
    int32_t rate = 0, channels = 0;
    TonalResult result = dspfx::SoftwareFormat(state, &rate, &channels);
    if (result != RESULT_OK) return result;
    if (rate <= 0 || channels <= 0) return RESULT_INVALID_PARAM;
    auto* f = dspfx::NewFields<DSPFlange>(state);
    if (!f) return RESULT_MEMORY;
    dspfx::BuildCosineTable(f->cosine);
    // Has to be set before the defaults are applied, because SetParameter sizes the line with it
    // and divides by it.
    f->outputRate = rate;
    result = f->line.Allocate(40.0f, rate, channels);  // 40 ms: the longest line is 10 ms
    if (result != RESULT_OK) return result;
    f->depth = -1.0f;  // the first depth write sizes the line
    return dspfx::ApplyDefaults(state, s_parameters, SetParameter);
}

TonalResult Release(DspState* state) {
    // The fields may be absent if Build stopped early. The line goes first, since its handle lives
    // in the fields.
    if (DSPFlange* f = dspfx::Fields<DSPFlange>(state)) f->line.Free();
    return dspfx::FreeFields(state);
}

TonalResult Create(DspState* state) { return dspfx::BuildOrUndo(state, Build, Release); }

TonalResult Reset(DspState* state) {
    dspfx::Fields<DSPFlange>(state)->line.Reset();
    return RESULT_OK;
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPFlange* f = dspfx::Fields<DSPFlange>(state);
    uint32_t active = dspfx::ActiveChannels(state, channels);
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    // The line holds the channels known at create; any further ones pass through.
    const int32_t stride = f->line.channels;
    const int32_t L = f->line.length;
    const float depth = f->depth;
    for (uint32_t n = 0; n < frames; ++n) {
        const float* fi = in + size_t(n) * channels;
        float* fo = out + size_t(n) * channels;
        int32_t d = int32_t(f->tapOffset);
        // The tap lies between frame e and the one after it. With offset 10.25 it takes 75% of a
        // and 25% of b. At e = L - 1, b is the guard frame stored just past the end.
        uint32_t e = uint32_t(d + f->line.position) % uint32_t(L);
        float fraction = f->tapOffset - float(d);
        const int16_t* a = f->line.buffer + size_t(e) * stride;
        const int16_t* b = a + stride;
        int16_t* w = f->line.buffer + size_t(f->line.position) * stride;
        for (int32_t c = 0; c < channels; ++c) {
            float x = fi[c];
            if (c >= stride || !(active & (1u << c))) {
                fo[c] = x;
                continue;
            }
            float tap = float(a[c]) / 32768.0f * (1.0f - fraction) + fraction * float(b[c]) / 32768.0f;
            // Stored after the tap is read, since at offset 0 both use the same slot. The line
            // holds 16-bit samples: 0.5 is kept as 16384.
            w[c] = dspfx::Saturate16(x * 32768.0f);
            fo[c] = f->wetMix * tap + f->dryMix * x;
        }
        // Frame 0 has just been rewritten, so its copy past the end is renewed for the
        // interpolation above.
        if (f->line.position == 0)
            memcpy(f->line.buffer + size_t(L) * stride, f->line.buffer, size_t(stride) * sizeof(int16_t));
        if (++f->line.position >= L) f->line.position = 0;
        // A quarter turn back makes the cosine start as a sine. Adding 1 and halving keeps the
        // offset within 0 to (L - 1) * depth: with L = 240 and depth 0.5, 0 to 119.5. It applies
        // from the next frame on.
        f->tapOffset = (dspfx::CosineTurns(f->cosine, f->phase - 0.25f) + 1.0f) * float(L - 1) * (depth * 0.5f);
        f->phase += f->phaseStep;
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* DspFlangeGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Flange", 7, s_parameters,
                           {.create = Create, .release = Release, .reset = Reset, .read = Read,
                            .setParameter = SetParameter, .getParameter = GetParameter});
}

}  // namespace tonal
