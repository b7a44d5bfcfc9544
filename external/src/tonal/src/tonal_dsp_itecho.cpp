/*
 * Adds decaying echoes to the first two channels, each with its own delay line, and passes further
 * channels through unchanged. SetParameter allocates or replaces a line when its delay changes or
 * its buffer is missing, and clears both lines after a replacement. Read takes the oldest sample
 * from the line, mixes it with the input and writes input plus feedback back into the same slot.
 * Buffers belong to the effect and are freed in Release before the fields.
 */
#include <cstring>

#include "external/src/tonal/src/tonal_dsp_effect.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_itecho"

namespace tonal {

namespace {

// One channel's circular line. position is the slot to be read and then rewritten next, and stays
// below length, so the delay equals length samples.
struct EchoSide {
    float* buffer;
    int32_t position;
    int32_t length;
};

struct DSPITEcho {
    float wet, feedback, delay[2];
    uint8_t panDelay;
    EchoSide side[2];
    int32_t outputRate;
    uint16_t lastSpeakerMask;

    // Empties the lines but keeps buffers, lengths and settings. A side may still be without a
    // buffer when its allocation has failed or not yet happened.
    void reset() {
        for (EchoSide& s : side) {
            s.position = 0;
            if (s.buffer) memset(s.buffer, 0, size_t(s.length) * sizeof(float));
        }
    }
};

DspParameterDesc s_parameters[] = {
    {0, 100, 50, "WetDryMix", "",
     "Ratio of wet (processed) signal to dry (unprocessed) signal. Must be in the range from 0.0 through 100.0 (all "
     "wet). The default value is 50."},
    {0, 100, 50, "Feedback", "%",
     "Percentage of output fed back into input, in the range from 0.0 through 100.0. The default value is 50."},
    {1, 2000, 500, "LeftDelay", "ms",
     "Delay for left channel, in milliseconds, in the range from 1.0 through 2000.0. The default value is 500 ms."},
    {1, 2000, 500, "RightDelay", "ms",
     "Delay for right channel, in milliseconds, in the range from 1.0 through 2000.0. The default value is 500 ms."},
    {0, 1, 0, "PanDelay", "",
     "Value that specifies whether to swap left and right delays with each successive echo. The default value is "
     "zero, meaning no swap. Possible values are defined as 0.0 (equivalent to FALSE) and 1.0 (equivalent to "
     "TRUE)."},
};

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPITEcho* e = dspfx::Fields<DSPITEcho>(state);
    int32_t rate = 0;
    TonalResult result = dspfx::OutputRate(state, &rate);
    if (result != RESULT_OK) return result;
    dspfx::DspLock lock(state);
    e->outputRate = rate;
    // The old delays are kept so that the loop below can tell which line, if any, no longer fits.
    float oldDelay[2] = {e->delay[0], e->delay[1]};
    value = dspfx::ClampAt(value, index, s_parameters);
    switch (index) {
    // Percentages are stored as factors, 50 becoming 0.5; GetParameter multiplies by 100 again.
    case 0: e->wet = value * 0.01f; break;
    case 1: e->feedback = value * 0.01f; break;
    case 2: e->delay[0] = value; break;
    case 3: e->delay[1] = value; break;
    case 4: e->panDelay = value >= 0.5f; break;
    default: break;
    }
    bool replaced = false;
    for (int s = 0; s < 2; ++s) {
        EchoSide& side = e->side[s];
        // A missing buffer is requested even if the delay is unchanged, so the first parameter
        // written after creation already allocates both lines.
        if (e->delay[s] == oldDelay[s] && side.buffer) continue;
        result = dspfx::RenewLine(side.buffer, side.length, e->delay[s], rate, 1);
        if (result != RESULT_OK) return result;
        replaced = true;
    }
    // Both sides restart together, even if one line alone was replaced, so their positions begin
    // at 0 again.
    if (replaced) e->reset();
    return RESULT_OK;
}

TonalResult GetParameter(DspState* state, int32_t index, float* value, char* text) {
    const DSPITEcho* e = dspfx::Fields<DSPITEcho>(state);
    float v;
    switch (index) {
    case 0:
    case 1:
        v = (index == 0 ? e->wet : e->feedback) * 100.0f;
        dspfx::FormatText(text, "%.1f", v);
        break;
    case 2:
    case 3:
        v = e->delay[index - 2];
        dspfx::FormatText(text, "%.02f", v);
        break;
    case 4:
        v = e->panDelay ? 1.0f : 0.0f;
        dspfx::FormatText(text, "%s", e->panDelay ? "on" : "off");
        break;
    // An unknown index leaves value and text untouched.
    default: return RESULT_OK;
    }
    if (value) *value = v;
    return RESULT_OK;
}

TonalResult Build(DspState* state) {
    auto* e = dspfx::NewFields<DSPITEcho>(state);
    if (!e) return RESULT_MEMORY;
    // Stored before the first Read, which hands this mask to SpeakerChanges for comparison.
    e->lastSpeakerMask = 0xFFFF;
    return dspfx::ApplyDefaults(state, s_parameters, SetParameter);
}

TonalResult Release(DspState* state) {
    if (DSPITEcho* e = dspfx::Fields<DSPITEcho>(state)) {
        for (EchoSide& s : e->side) {
            // Checked side by side, because creation can fail after the first line has been
            // allocated.
            if (s.buffer) TONAL_FREE(s.buffer);
        }
    }
    return dspfx::FreeFields(state);
}

TonalResult Create(DspState* state) { return dspfx::BuildOrUndo(state, Build, Release); }

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPITEcho* e = dspfx::Fields<DSPITEcho>(state);
    const int32_t k = channels < 2 ? channels : 2;
    uint16_t changed = dspfx::SpeakerChanges(state, &e->lastSpeakerMask);
    for (int32_t c = 0; c < k; ++c) {
        EchoSide& s = e->side[c];
        // A channel whose speaker assignment changed drops its stored echoes, so that sound from
        // the earlier assignment is not replayed.
        if ((changed & (1u << c)) && s.buffer) memset(s.buffer, 0, size_t(s.length) * sizeof(float));
    }
    uint32_t active = dspfx::ActiveChannels(state, k);
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    // Copies the whole block first; the loop below then overwrites channels 0 and 1.
    if (channels > 2) dspfx::CopyBuffer(in, out, frames, channels);
    for (int32_t c = 0; c < k; ++c) {
        EchoSide& s = e->side[c];
        if (!(active & (1u << c)) || !s.buffer) {  // a side without its line passes through
            for (uint32_t f = 0; f < frames; ++f) out[size_t(f) * channels + c] = in[size_t(f) * channels + c];
            continue;
        }
        for (uint32_t f = 0; f < frames; ++f) {
            float x = in[size_t(f) * channels + c];
            // Read before the slot is overwritten. With wet and feedback at 0.5, a single sample
            // of 1 comes out as 0.5 at once, 0.5 after one delay and 0.25 after two. At feedback 1
            // the echoes do not decay.
            float b = s.buffer[s.position];
            out[size_t(f) * channels + c] = x * (1.0f - e->wet) + e->wet * b;
            s.buffer[s.position] = x + b * e->feedback;
            if (++s.position >= s.length) s.position = 0;
        }
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* DspItEchoGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal IT Echo", 16, s_parameters,
                           {.create = Create, .release = Release, .reset = dspfx::ResetFields<DSPITEcho>, .read = Read,
                            .setParameter = SetParameter, .getParameter = GetParameter});
}

}  // namespace tonal
