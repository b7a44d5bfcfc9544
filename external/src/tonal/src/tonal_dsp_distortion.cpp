/*
 * Distorts samples with the curve (1 + k) * x / (1 + k * |x|), where k grows with the level
 * parameter. Create checks the processor once, and Read then shapes the buffer with SSE or with a
 * plain loop. Channels whose speaker bit is off, and those past the sixteenth, are meant to pass
 * through unshaped.
 */
#include <cpuid.h>
#include <xmmintrin.h>

#include <cmath>

#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal {

namespace {

struct DSPDistortion {
    float level;
    // Nonzero selects ShapeVector in Read.
    uint8_t vector;
};

DspParameterDesc s_parameters[] = {
    {0, 1, 0.5f, "Level", "", "Distortion value.  0.0 to 1.0.  Default = 0.5."},
};

bool ProcessorHasSse() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Bit 25 of EDX in CPUID leaf 1 reports SSE; __get_cpuid returns 0 when the processor lacks
    // that leaf.
    return __get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 25));
}

// A level of 0.5 gives k = 2, which lifts a sample of 0.5 to 3 * 0.5 / 2 = 0.75 and leaves 1.0 at
// 1.0. Full level has its own constant because the formula would divide by zero.
float Shape(float level) { return level >= 1.0f ? 19994.681640625f : 2.0f * level / (1.0f - level); }

// Eight samples at a time with the approximate reciprocal, the rest exactly.
__attribute__((target("sse"))) void ShapeVector(const float* in, float* out, size_t count, float k) {
    const __m128 kv = _mm_set1_ps(k), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(1.0f + k);
    const __m128 zero = _mm_setzero_ps();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (size_t h = 0; h < 8; h += 4) {
            __m128 x = _mm_loadu_ps(in + i + h);
            // The larger of x and 0 - x is the absolute value.
            __m128 denominator = _mm_add_ps(one, _mm_mul_ps(kv, _mm_max_ps(x, _mm_sub_ps(zero, x))));
            _mm_storeu_ps(out + i + h, _mm_mul_ps(_mm_rcp_ps(denominator), _mm_mul_ps(scale, x)));
        }
    }
    // With 19 samples, two rounds of eight leave three for this loop.
    for (; i < count; ++i) out[i] = (1.0f + k) * in[i] / (1.0f + k * fabsf(in[i]));
}

// The index is ignored because the table has a single parameter.
TonalResult SetParameter(DspState* state, int32_t, float value) {
    dspfx::Fields<DSPDistortion>(state)->level = dspfx::Clamp(value, s_parameters[0]);
    return RESULT_OK;
}

TonalResult GetParameter(DspState* state, int32_t, float* value, char* text) {
    float v = dspfx::Fields<DSPDistortion>(state)->level;
    return dspfx::Report(v, value, text);
}

TonalResult Create(DspState* state) {
    auto* d = dspfx::NewFields<DSPDistortion>(state);
    if (!d) return RESULT_MEMORY;
    d->vector = ProcessorHasSse();
    return SetParameter(state, 0, s_parameters[0].defaultValue);
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPDistortion* d = dspfx::Fields<DSPDistortion>(state);
    uint32_t active = dspfx::ActiveChannels(state, channels);
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    const float k = Shape(d->level);
    // From 16 channels up the mask is fixed, which also keeps the shift below the width of the
    // integer.
    const uint32_t all = channels >= 16 ? 0xFFFFu : (1u << channels) - 1u;
    if (d->vector) {
        ShapeVector(in, out, size_t(frames) * size_t(channels), k);
        // ShapeVector treats the buffer as one run and ignores channels. Its result can stand as
        // it is only when every channel is active and none lies beyond the 16 mask bits.
        if (active == all && channels <= 16) return RESULT_OK;
        for (int32_t c = 0; c < channels; ++c) {
            if (c < 16 && (active & (1u << c))) continue;
            for (uint32_t f = 0; f < frames; ++f) out[size_t(f) * channels + c] = in[size_t(f) * channels + c];
        }
        return RESULT_OK;
    }
    for (uint32_t f = 0; f < frames; ++f) {
        const float* fi = in + size_t(f) * channels;
        float* fo = out + size_t(f) * channels;
        for (int32_t c = 0; c < channels; ++c) {
            bool on = c < 16 && (active & (1u << c));
            fo[c] = on ? (1.0f + k) * fi[c] / (1.0f + k * fabsf(fi[c])) : fi[c];
        }
    }
    return RESULT_OK;
}

}  // namespace

// Works only after a successful create, since it writes to the effect's fields.
void DspDistortionForceScalar(DspState* state) { dspfx::Fields<DSPDistortion>(state)->vector = 0; }

DspDescription* DspDistortionGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Distortion", 8, s_parameters,
                           {.create = Create, .release = dspfx::FreeFields, .reset = dspfx::NoOperation, .read = Read,
                            .setParameter = SetParameter, .getParameter = GetParameter});
}

}  // namespace tonal
