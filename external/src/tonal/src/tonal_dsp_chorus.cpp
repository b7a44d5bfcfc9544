/*
 * Thickens a signal by adding three copies of it, read from a delay line at slowly swinging
 * distances. Build allocates the line and writes the defaults through SetParameter, which turns
 * delay and rate into a line length and a phase step. Frame by frame, Read interpolates the three
 * taps, mixes them with the dry input, stores input plus feedback in the line as 16-bit samples,
 * and moves the taps for the next frame.
 */
#include "external/src/tonal/src/tonal_dsp_delayline.h"
#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal {

namespace {

constexpr int TAPS = 3;

struct DSPChorus {
    float depth, dryMix, wetMix[TAPS], feedback, delay, rate;
    dspfx::GuardedLine line;
    float tapOffset[TAPS];
    float phase;
    float phaseStep;
    int32_t outputRate;
    uint16_t lastSpeakerMask;
    float cosine[8192];
};

DspParameterDesc s_parameters[] = {
    {0, 1, 0.5f, "Dry mix", "", "Volume of original signal to pass to output.  0.0 to 1.0. Default = 0.5."},
    {0, 1, 0.5f, "Wet mix tap 1", "", "Volume of 1st chorus tap.  0.0 to 1.0.  Default = 0.5."},
    {0, 1, 0.5f, "Wet mix tap 2", "",
     "Volume of 2nd chorus tap. This tap is 90 degrees out of phase of the first tap.  0.0 to 1.0.  Default = 0.5."},
    {0, 1, 0.5f, "Wet mix tap 3", "",
     "Volume of 3rd chorus tap. This tap is 90 degrees out of phase of the second tap.  0.0 to 1.0.  Default = 0.5."},
    {0, 100, 40, "Delay", "ms", "Chorus delay in ms.  0.1 to 100.0.  Default = 40.0 ms."},
    {0, 20, 0.8f, "Rate", "hz", "Chorus modulation rate in hz.  0.0 to 20.0.  Default = 0.8 hz."},
    {0, 1, 0.03f, "Depth", "", "Chorus modulation depth.  0.0 to 1.0.  Default = 0.03."},
    {0, 1, 0, "Feedback", "",
     "Chorus feedback.  Controls how much of the wet signal gets fed back into the chorus buffer.  0.0 to 1.0.  "
     "Default = 0.0."},
};

// Maps a parameter index to its field, in the order of s_parameters, for both writing and
// reporting. An unknown index yields null, and SetParameter then neither reads past the table nor
// writes a value.
float* Value(DSPChorus* c, int32_t index) {
    switch (index) {
    case 0: return &c->dryMix;
    case 1:
    case 2:
    case 3: return &c->wetMix[index - 1];
    case 4: return &c->delay;
    case 5: return &c->rate;
    case 6: return &c->depth;
    case 7: return &c->feedback;
    default: return nullptr;
    }
}

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPChorus* c = dspfx::Fields<DSPChorus>(state);
    dspfx::DspLock lock(state);
    float oldDelay = c->delay;
    if (float* v = Value(c, index)) *v = dspfx::Clamp(value, s_parameters[index]);
    if (c->delay != oldDelay) {
        // The line is twice as long as the delay, so that its middle lies at the delay asked for:
        // 40 ms at 48000 Hz gives 2 * 1920 = 3840 frames.
        int32_t length = 2 * int32_t(c->delay * float(c->outputRate) * 0.001f);
        c->line.Resize(length);
    }
    c->phaseStep = c->rate / float(c->outputRate);
    return RESULT_OK;
}

TonalResult Build(DspState* state) {
    int32_t rate = 0, outputChannels = 0, maxInput = 0;
    TonalResult result = dspfx::SoftwareFormat(state, &rate, &outputChannels, &maxInput);
    if (result != RESULT_OK) return result;
    int32_t channels = outputChannels > maxInput ? outputChannels : maxInput;
    if (rate <= 0 || channels <= 0) return RESULT_INVALID_PARAM;
    auto* c = dspfx::NewFields<DSPChorus>(state);
    if (!c) return RESULT_MEMORY;
    // With all bits set here, the first Read clears exactly those channels that its own mask
    // leaves out.
    c->lastSpeakerMask = 0xFFFF;
    dspfx::BuildCosineTable(c->cosine);
    c->outputRate = rate;
    result = c->line.Allocate(200.0f, rate, channels);  // twice the longest delay
    if (result != RESULT_OK) return result;
    c->delay = -1.0f;  // the first delay write sizes the line
    return dspfx::ApplyDefaults(state, s_parameters, SetParameter);
}

// Copes with missing fields, because Build can return before they are allocated.
TonalResult Release(DspState* state) {
    if (DSPChorus* c = dspfx::Fields<DSPChorus>(state)) c->line.Free();
    return dspfx::FreeFields(state);
}

TonalResult Create(DspState* state) { return dspfx::BuildOrUndo(state, Build, Release); }

TonalResult Reset(DspState* state) {
    dspfx::Fields<DSPChorus>(state)->line.Reset();
    return RESULT_OK;
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPChorus* ch = dspfx::Fields<DSPChorus>(state);
    // The line holds the channels known at create; any further ones pass through.
    const int32_t stride = ch->line.channels;
    const int32_t lined = channels < stride ? channels : stride;
    const int32_t L = ch->line.length;
    uint16_t mask = dspfx::SpeakerMask(state);
    if (mask != ch->lastSpeakerMask) {
        uint16_t changed = mask ^ ch->lastSpeakerMask;
        for (int32_t c = 0; c < lined && c < 16; ++c) {
            if (!(changed & (1u << c))) continue;
            // A channel whose mask bit flipped starts again from silence, or audio from before the
            // change would sound once more. The loop includes frame L, the guard frame behind the
            // ring.
            for (int32_t n = 0; n <= L; ++n) ch->line.buffer[size_t(n) * stride + c] = 0;
        }
        ch->lastSpeakerMask = mask;
    }
    uint32_t active = dspfx::ActiveChannels(state, channels);
    // With no channel to process, the line, its position and the phase all stand still.
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    const float g = ch->depth / 2.0f;
    const float half = float(L / 2);
    const float turnOffsets[TAPS] = {-0.25f, 0.0f, 0.25f};
    for (uint32_t n = 0; n < frames; ++n) {
        const float* fi = in + size_t(n) * channels;
        float* fo = out + size_t(n) * channels;
        const int16_t* tap[TAPS];
        float fraction[TAPS];
        for (int k = 0; k < TAPS; ++k) {
            int32_t whole = int32_t(ch->tapOffset[k]);
            // The line is a ring, so looking ahead of the write position reaches older audio: a
            // tap at offset d reads what was stored L - d frames ago.
            tap[k] = ch->line.buffer + size_t(uint32_t(whole + ch->line.position) % uint32_t(L)) * stride;
            fraction[k] = ch->tapOffset[k] - float(whole);
        }
        int16_t* w = ch->line.buffer + size_t(ch->line.position) * stride;
        for (int32_t c = 0; c < channels; ++c) {
            float x = fi[c];
            if (c >= lined || !(active & (1u << c))) {
                fo[c] = x;
                continue;
            }
            float v[TAPS];
            for (int k = 0; k < TAPS; ++k)
                v[k] = float(tap[k][c]) * (1.0f - fraction[k]) + float(tap[k][c + stride]) * fraction[k];
            // A is in 16-bit units like the taps, hence the scaling of the dry float input.
            // Feedback takes A whole, its dry part included. The taps are read before w is
            // written, since an offset of 0 points at that same frame.
            float A = ch->wetMix[0] * v[0] + ch->dryMix * x * 32768.0f + ch->wetMix[1] * v[1] + ch->wetMix[2] * v[2];
            float B = ch->feedback * A + x * 32767.0f;
            w[c] = dspfx::Saturate16(B);
            fo[c] = A * (1.0f / 32767.0f);
        }
        // Interpolation also reads the frame after the tap, which for frame L - 1 is the guard at
        // L. The guard must equal frame 0, so a write there is copied at once.
        if (ch->line.position == 0) {
            for (int32_t c = 0; c < lined; ++c) {
                if (active & (1u << c)) ch->line.buffer[size_t(L) * stride + c] = ch->line.buffer[c];
            }
        }
        if (++ch->line.position >= L) ch->line.position = 0;
        // Each offset swings between L/2 and L/2 + L * depth. With L = 3840 and depth 0.03 that is
        // 1920 to 2035.2 frames, so the tap's audio is 1920 down to 1804.8 frames old, or 40 down
        // to 37.6 ms at 48000 Hz.
        for (int k = 0; k < TAPS; ++k)
            ch->tapOffset[k] =
                half + float(L) * g * (dspfx::CosineTurns(ch->cosine, ch->phase + turnOffsets[k]) + 1.0f);
        ch->phase += ch->phaseStep;
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* DspChorusGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Chorus", 12, s_parameters,
                           {.create = Create, .release = Release, .reset = Reset, .read = Read,
                            .setParameter = SetParameter, .getParameter = dspfx::ReportTarget<DSPChorus, Value>});
}

}  // namespace tonal
