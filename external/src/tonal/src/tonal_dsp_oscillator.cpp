/*
 * Generates a test tone or noise as a one-channel DSP unit and takes no sample values from its
 * input. SetParameter stores the waveform and frequency and turns the frequency into a phase step
 * per sample. Read writes one sample per frame and advances the phase, which stays in the unit's
 * state so that the wave runs on across blocks. Create sends the table's defaults through the
 * unit's own setParameter, so a step has been worked out before the first Read.
 */
#include "external/src/tonal/src/tonal_dsp_oscillator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

constexpr float TWO_PI = 6.28318530717958647692f;

const char* const TYPE_NAMES[6] = {"sine", "square", "saw up", "saw down", "triangle", "noise"};

DspParameterDesc s_parameters[2] = {
    {0.0f, 5.0f, 0.0f, "Oscillator type", "", "Select a waveform type"},
    {1.0f, 22000.0f, 220.0f, "Frequency", "hz",
     "Playback frequency of tone, for example music note A above middle C is 440.0."},
};

DSPOscillator* Of(DspState* state) {
    return DspEffect<DSPOscillator>(state);
}

TonalResult Create(DspState* state) {
    DSPI* unit = DSPI::FromState(state);
    for (int32_t i = 0; i < 2; ++i) {
        TonalResult result = unit->setParameter(i, s_parameters[i].defaultValue);
        if (result != RESULT_OK)
            return result;
    }
    return RESULT_OK;
}

// Create allocates nothing here, so release has nothing to free.
TonalResult Nothing(DspState*) {
    return RESULT_OK;
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t, int32_t) {
    // Without an input buffer the output is left untouched and the phase does not move.
    if (!in)
        return RESULT_OK;
    DSPOscillator* o = Of(state);
    const float s = o->phaseStep;
    // The unit of phase depends on the type: radians for the sine, a fraction from 0 to 1 for the
    // saws, and the output value itself for the triangle.
    switch (o->type) {
    case 0:
        for (uint32_t j = 0; j < frames; ++j) {
            out[j] = std::sin(o->phase);
            o->phase += TWO_PI * s;
            if (o->phase >= TWO_PI)
                o->phase -= TWO_PI;
        }
        break;
    case 1:
        for (uint32_t j = 0; j < frames; ++j) {
            out[j] = float(o->direction);
            o->phase += s;
            if (o->phase >= 1.0f) {
                o->direction = -o->direction;
                o->phase -= 1.0f;
            }
        }
        break;
    case 2:
    case 3:
        for (uint32_t j = 0; j < frames; ++j) {
            out[j] = o->type == 2 ? 2.0f * o->phase - 1.0f : 1.0f - 2.0f * o->phase;
            o->phase += s;
            if (o->phase >= 1.0f)
                o->phase -= 1.0f;
        }
        break;
    case 4:
        for (uint32_t j = 0; j < frames; ++j) {
            out[j] = o->phase;
            const float v = o->phase + float(o->direction) * s * 2.0f;
            // A step that would leave -1 to 1 turns the direction round and is taken back, so the
            // last value is repeated once. From 0.995 with s = 0.01, v is 1.015 and the phase
            // returns to 0.995.
            if (!(v <= 1.0f && v >= -1.0f)) {
                o->direction = -o->direction;
                o->phase = v + float(o->direction) * s * 2.0f;
            } else {
                o->phase = v;
            }
        }
        break;
    case 5:
        // The remainder runs from 0 to 32767, which maps to -1 up to just below 1. The phase is
        // not used, and rand shares its sequence with other callers in the program.
        for (uint32_t j = 0; j < frames; ++j)
            out[j] = float(rand() % 32768) / 16384.0f - 1.0f;
        break;
    default:
        break;
    }
    return RESULT_OK;
}

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPOscillator* o = Of(state);
    if (index == 0)
        o->type = int32_t(value);
    else if (index == 1)
        o->frequency = value;
    // The direction starts again upwards on a change of either parameter, but the phase is kept,
    // so a sine changes frequency without a jump.
    o->direction = 1;
    int32_t rate = 0;
    TonalResult result = DSPI::FromState(state)->system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr,
                                                                           nullptr, nullptr);
    if (result != RESULT_OK)
        return result;
    // Cycles per sample: 440 Hz at 48000 Hz gives about 0.00917. If the rate query fails, the new
    // setting is stored but the old step stays in use.
    o->phaseStep = o->frequency / float(rate);
    return RESULT_OK;
}

TonalResult GetParameter(DspState* state, int32_t index, float* value, char* text) {
    DSPOscillator* o = Of(state);
    if (index == 0) {
        // The caller may ask for the number, the text or both, so each pointer is tested by
        // itself.
        if (value)
            *value = float(o->type);
        if (text && o->type >= 0 && o->type <= 5)
            TonalStrCopy(text, TYPE_NAMES[o->type]);
    } else if (index == 1) {
        if (value)
            *value = o->frequency;
        if (text)
            snprintf(text, 32, "%.02f", double(o->frequency));
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* TonalDspOscillatorGetDescription() {
    static DspDescription description;
    memset(&description, 0, sizeof(description));
    TonalStrCopy(description.name, "Tonal Oscillator");
    description.version = DSP_VERSION;
    // Read writes out[j] with no channel stride, so it depends on this being 1.
    description.channels = 1;
    description.create = Create;
    description.release = Nothing;
    description.read = Read;
    description.numParameters = 2;
    description.parameters = s_parameters;
    description.setParameter = SetParameter;
    description.getParameter = GetParameter;
    description.typeId = DSP_TYPE_OSCILLATOR;
    description.instanceSize = DspEffectInstanceSize<DSPOscillator>();
    description.category = DSP_CATEGORY_FILTER;
    return &description;
}

}  // namespace tonal
