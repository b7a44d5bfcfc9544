/*
 * Mixes each sample with one stored a delay earlier and feeds the sum back into a circular 16-bit
 * line. SetParameter sizes that line from the delay, the output rate and the channel count, so
 * applying the defaults in Build also makes the first allocation. Read walks the line with
 * position and clears channels whose speaker bit has changed. If there is no buffer, or it was
 * built for too few channels, Read passes the input through.
 */
#include <cstring>

#include "external/src/tonal/src/tonal_dsp_effect.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_echo"

namespace tonal {

namespace {

struct DSPEcho {
    float delay, decay, dryMix, wetMix;
    int32_t maxChannels;
    int16_t* buffer;  // frames interleaved with the read's channel count as stride
    int32_t position;
    int32_t length;
    int32_t outputRate;
    int32_t channels;  // channels the buffer was built for
    uint16_t lastSpeakerMask;

    void reset() {
        position = 0;
        if (buffer) memset(buffer, 0, size_t(channels) * size_t(length) * sizeof(int16_t));
    }
};

DspParameterDesc s_parameters[] = {
    {1, 5000, 500, "Delay", "ms", "Echo delay in ms.  10  to 5000.  Default = 500."},
    {0, 1, 0.5f, "Decay", "%",
     "Echo decay per delay.  0 to 1.  1.0 = No decay, 0.0 = total decay.  Default = 0.5."},
    {0, 16, 0, "Max channels", "channels",
     "Maximum channels supported.  0 to 16.  0 = same as Tonal's default output polyphony, 1 = mono, 2 = stereo "
     "etc.  Default = 0.  It is suggested to leave at 0!"},
    {0, 1, 1, "Drymix", "%", "Volume of original signal to pass to output.  0.0 to 1.0. Default = 1.0."},
    {0, 1, 1, "Wetmix", "%", "Volume of echo delay signal to pass to output.  0.0 to 1.0. Default = 1.0."},
};

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPEcho* e = dspfx::Fields<DSPEcho>(state);
    int32_t rate = 0, outputChannels = 0;
    // The format is fetched before any field changes, so a failure here leaves the echo as it was.
    TonalResult result = dspfx::SoftwareFormat(state, &rate, &outputChannels);
    if (result != RESULT_OK) return result;
    if (rate <= 0 || outputChannels <= 0) return RESULT_INVALID_PARAM;
    // Held to the end of the call because the buffer may be freed and replaced below; the
    // destructor also unlocks on the early return.
    dspfx::DspLock lock(state);
    int32_t oldChannels = e->channels;
    float oldDelay = e->delay;
    e->outputRate = rate;
    e->channels = outputChannels;
    value = dspfx::ClampAt(value, index, s_parameters);
    switch (index) {
    case 0: e->delay = value; break;
    case 1: e->decay = value; break;
    case 2: e->maxChannels = int32_t(value); break;
    case 3: e->dryMix = value; break;
    case 4: e->wetMix = value; break;
    default: break;
    }
    // A nonzero maximum replaces the output channel count. With a maximum of 1, a stereo read
    // finds too few channels and is copied unchanged.
    if (e->maxChannels != 0) e->channels = e->maxChannels;
    // In Build the first default allocates the line: 500 ms at 48000 Hz is 24000 frames. Later
    // calls keep it, echoes included, unless the delay or channel count changes.
    if (e->delay != oldDelay || e->channels != oldChannels || !e->buffer) {
        result = dspfx::RenewLine(e->buffer, e->length, e->delay, rate, e->channels);
        if (result != RESULT_OK) return result;
        e->reset();
    }
    return RESULT_OK;
}

TonalResult GetParameter(DspState* state, int32_t index, float* value, char* text) {
    const DSPEcho* e = dspfx::Fields<DSPEcho>(state);
    switch (index) {
    case 0: return dspfx::Report(e->delay, value, text);
    case 1: return dspfx::ReportPercent(e->decay, value, text);
    case 2: return dspfx::ReportWhole(e->maxChannels, value, text);
    case 3: return dspfx::ReportPercent(e->dryMix, value, text);
    case 4: return dspfx::ReportPercent(e->wetMix, value, text);
    default: return RESULT_OK;
    }
}

TonalResult Build(DspState* state) {
    auto* e = dspfx::NewFields<DSPEcho>(state);
    if (!e) return RESULT_MEMORY;
    // Starts as if all speakers were on, so the first read clears only channels that are off.
    e->lastSpeakerMask = 0xFFFF;
    return dspfx::ApplyDefaults(state, s_parameters, SetParameter);
}

TonalResult Release(DspState* state) {
    // Also runs after a failed Build, when the fields or the buffer may be null. The buffer goes
    // first, since its pointer lives in the fields.
    if (DSPEcho* e = dspfx::Fields<DSPEcho>(state); e && e->buffer) TONAL_FREE(e->buffer);
    return dspfx::FreeFields(state);
}

TonalResult Create(DspState* state) { return dspfx::BuildOrUndo(state, Build, Release); }

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPEcho* e = dspfx::Fields<DSPEcho>(state);
    const int32_t n = channels;
    uint16_t changed = dspfx::SpeakerChanges(state, &e->lastSpeakerMask);
    // An inactive channel's line is not written, so its old samples would sound as stale echoes
    // once the channel came back on.
    if (changed && e->buffer && n <= e->channels) {
        for (int32_t c = 0; c < n && c < 16; ++c) {
            if (!(changed & (1u << c))) continue;
            for (int32_t i = c; i < n * e->length; i += n) e->buffer[i] = 0;
        }
    }
    uint32_t active = dspfx::ActiveChannels(state, n);
    if (e->channels < n || !e->buffer || active == 0) {
        dspfx::CopyBuffer(in, out, frames, n);
        return RESULT_OK;
    }
    uint32_t done = 0;
    while (done < frames) {
        uint32_t run = frames - done;
        // Stops each run at the end of the line. With length 24000 and position 23900, 1024 frames
        // split into 100 and then 924 from the start.
        if (run > uint32_t(e->length - e->position)) run = uint32_t(e->length - e->position);
        for (uint32_t f = 0; f < run; ++f) {
            const float* fi = in + size_t(done + f) * n;
            float* fo = out + size_t(done + f) * n;
            int16_t* line = e->buffer + size_t(e->position + int32_t(f)) * n;
            for (int32_t c = 0; c < n; ++c) {
                float x = fi[c];
                if (!(active & (1u << c))) {
                    fo[c] = x;
                    continue;
                }
                // The stored sample is read before it is overwritten. With x = 0.5, m = 0.25,
                // decay 0.5 and both mixes at 1, the output is 0.75 and the line receives 0.625 *
                // 32767, truncated to 20479.
                float m = float(line[c]) / 32767.0f;
                fo[c] = m * e->wetMix + x * e->dryMix;
                line[c] = dspfx::Saturate16((x + m * e->decay) * 32767.0f);
            }
        }
        done += run;
        e->position += int32_t(run);
        if (e->position >= e->length) e->position = 0;
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* DspEchoGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Echo", 6, s_parameters,
                           {.create = Create, .release = Release, .reset = dspfx::ResetFields<DSPEcho>, .read = Read,
                            .setParameter = SetParameter, .getParameter = GetParameter});
}

}  // namespace tonal
