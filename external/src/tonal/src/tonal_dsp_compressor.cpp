/*
 * Turns the signal down while its peak level lies above a threshold, then applies make-up gain.
 * SetParameter stores each value as set together with the linear gain or per-sample coefficient
 * that Read works with. For each frame, Read takes the highest decaying peak among the active
 * channels, smooths its ratio to the threshold into one envelope, and applies a single gain to
 * those channels, which keeps their balance.
 */
#include <cmath>

#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal {

namespace {

constexpr int PEAK_CHANNELS = 16;

struct DSPCompressor {
    float peakFall;
    float attack, attackCoefficient;
    float release, releaseCoefficient;
    float threshold, linearThreshold;
    float makeUp, linearMakeUp;
    float envelope;
    float peak[PEAK_CHANNELS];
};

DspParameterDesc s_parameters[] = {
    {-60, 0, 0, "Threshold", "dB", "Compressor threshold [-60dB, 0dB]  Default = 0dB."},
    {10, 200, 50, "Attack", "ms", "Compressor attack time. [10ms,200ms]  Default = 50ms."},
    {20, 1000, 50, "Release", "ms", "Compressor release time. [10ms,1000ms]  Default = 50ms."},
    {0, 30, 0, "Make up gain", "dB", "Compressor make up gain [0dB, 30dB]  Default = 0dB."},
};

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPCompressor* c = dspfx::Fields<DSPCompressor>(state);
    int32_t rate = 0;
    TonalResult result = dspfx::OutputRate(state, &rate);
    if (result != RESULT_OK) return result;
    float r = float(rate);
    // A held peak falls by 10 per second: at 48000 Hz a peak of 1.0 needs 4800 frames to reach
    // zero.
    c->peakFall = 10.0f / r;
    value = dspfx::ClampAt(value, index, s_parameters);
    switch (index) {
    case 0: c->threshold = value; c->linearThreshold = powf(10.0f, value * 0.05f); break;
    // The coefficient is the share of the remaining gap that survives one sample. An attack of 50
    // ms at 48000 Hz gives exp(-1/2400), so about 37 percent of the gap is left after 2400
    // samples.
    case 1: c->attack = value; c->attackCoefficient = expf(-1000.0f / (value * r)); break;
    case 2: c->release = value; c->releaseCoefficient = expf(-1000.0f / (value * r)); break;
    case 3: c->makeUp = value; c->linearMakeUp = powf(10.0f, value * 0.05f); break;
    default: break;
    }
    return RESULT_OK;
}

float* Value(DSPCompressor* c, int32_t index) {
    switch (index) {
    case 0: return &c->threshold;
    case 1: return &c->attack;
    case 2: return &c->release;
    case 3: return &c->makeUp;
    default: return nullptr;
    }
}

TonalResult Create(DspState* state) {
    auto* c = dspfx::NewFields<DSPCompressor>(state);
    if (!c) return RESULT_MEMORY;
    dspfx::ApplyDefaults(state, s_parameters, SetParameter);  // a failing rate fails every one alike
    for (float& p : c->peak) p = 0;
    // A ratio of 1 is a level right at the threshold, so the gain starts out as the make-up alone.
    c->envelope = 1;
    return RESULT_OK;
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPCompressor* c = dspfx::Fields<DSPCompressor>(state);
    // The peaks cover 16 channels, as does the mask: channels past them pass through.
    uint32_t active = dspfx::ActiveChannels(state, channels);
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    int32_t measured = channels < PEAK_CHANNELS ? channels : PEAK_CHANNELS;
    for (uint32_t f = 0; f < frames; ++f) {
        const float* fi = in + size_t(f) * channels;
        float* fo = out + size_t(f) * channels;
        float level = 0;
        for (int32_t ch = 0; ch < measured; ++ch) {
            if (!(active & (1u << ch))) continue;
            float& p = c->peak[ch];
            p -= c->peakFall;
            float a = fabsf(fi[ch]);
            if (a > p) p = a;
            if (p > level) level = p;
        }
        float l = level / c->linearThreshold;
        // The level against the threshold picks the coefficient, not the direction in which the
        // envelope moves: a ratio dropping from 5 to 2 still follows the attack time.
        float k = l > 1 ? c->attackCoefficient : c->releaseCoefficient;
        c->envelope = l + k * (c->envelope - l);
        // Dividing by the envelope brings a steady loud level down to the threshold. With a
        // threshold of -20 dB (0.1), a level of 0.5 has the ratio 5 and the gain 0.2, and leaves
        // at 0.1 before make-up.
        float gain = c->envelope <= 1 ? c->linearMakeUp : c->linearMakeUp / c->envelope;
        for (int32_t ch = 0; ch < channels; ++ch) {
            bool on = ch < measured && (active & (1u << ch));
            fo[ch] = on ? fi[ch] * gain : fi[ch];
        }
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* DspCompressorGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Compressor", 17, s_parameters,
                           {.create = Create, .release = dspfx::FreeFields, .reset = nullptr, .read = Read,
                            .setParameter = SetParameter, .getParameter = dspfx::ReportTarget<DSPCompressor, Value>});
}

}  // namespace tonal
