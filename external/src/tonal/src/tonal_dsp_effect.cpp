/*
 * Gives the effects their common services: access to the host, parameter limits and text,
 * descriptions, field memory and sample helpers. Everything an effect needs from its unit goes
 * through DspEffectGetHost, so setting another host redirects all of them at once. Field memory
 * follows a fixed course: NewFields zeroes a block and hangs it on the state, ApplyDefaults fills
 * it through the effect's own setter, and FreeFields removes it.
 */
#include "external/src/tonal/src/tonal_dsp_effect.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_effect"

namespace tonal {

namespace {
// Only the pointer is kept, so a host must outlive its use here.
const DspEffectHost* s_host = nullptr;
}

void DspEffectSetHost(const DspEffectHost* host) { s_host = host; }
const DspEffectHost* DspEffectGetHost() { return s_host ? s_host : DspNodeEffectHost(); }

const DspGetDescription* DspEffectDescriptions() {
    static const DspGetDescription list[] = {
        DspLowPassGetDescription,   DspItLowPassGetDescription,  DspLowPassSimpleGetDescription,
        DspHighPassGetDescription,  DspEchoGetDescription,       DspFlangeGetDescription,
        DspDistortionGetDescription, DspNormalizeGetDescription, DspParamEqGetDescription,
        DspPitchShiftGetDescription, DspChorusGetDescription,    DspReverbGetDescription,
        DspItEchoGetDescription,    DspCompressorGetDescription, nullptr,
    };
    return list;
}

namespace dspfx {

TonalResult SoftwareFormat(DspState* state, int32_t* rate, int32_t* outputChannels, int32_t* maxInputChannels) {
    // Locals take the host's answer, so callers may pass null for values they don't need, and a
    // failure leaves their variables untouched.
    int32_t r = 0, c = 0, m = 0;
    TonalResult result = DspEffectGetHost()->softwareFormat(state, &r, &c, &m);
    if (result != RESULT_OK) return result;
    if (rate) *rate = r;
    if (outputChannels) *outputChannels = c;
    if (maxInputChannels) *maxInputChannels = m;
    return RESULT_OK;
}

float Clamp(float value, float minimum, float maximum) {
    // Written as a negated test so that NaN, which fails every comparison, lands on the minimum.
    if (!(value >= minimum)) return minimum;
    if (value > maximum) return maximum;
    return value;
}

void FormatText(char* text, const char* format, ...) {
    if (!text) return;
    va_list args;
    va_start(args, format);
    // The 32 bytes include the terminator, so longer text is cut and text must have room for all
    // 32.
    vsnprintf(text, 32, format, args);
    va_end(args);
}

TonalResult Report(float v, float* value, char* text) {
    if (value) *value = v;
    FormatText(text, "%.02f", v);
    return RESULT_OK;
}

TonalResult ReportPercent(float v, float* value, char* text) {
    if (value) *value = v;
    // Only the text is scaled: 0.5 reports the value 0.5 and the text "50.0".
    FormatText(text, "%.1f", v * 100.0f);
    return RESULT_OK;
}

TonalResult ReportWhole(int32_t v, float* value, char* text) {
    if (value) *value = float(v);
    FormatText(text, "%d", v);
    return RESULT_OK;
}

void Describe(DspDescription* d, const char* name, int32_t typeId, DspParameterDesc* parameters,
              int32_t numParameters) {
    memset(d, 0, sizeof(*d));
    // The last byte stays zero from the memset, so a name of 31 characters or more is still
    // terminated.
    strncpy(d->name, name, sizeof(d->name) - 1);
    d->version = 0x10100;
    d->channels = 0;
    d->typeId = typeId;
    d->category = 0;
    d->parameters = parameters;
    d->numParameters = numParameters;
}

void Describe(DspDescription* d, const char* name, int32_t typeId, DspParameterDesc* parameters,
              int32_t numParameters, const EffectCalls& calls) {
    Describe(d, name, typeId, parameters, numParameters);
    d->create = calls.create;
    d->release = calls.release;
    d->reset = calls.reset;
    d->read = calls.read;
    d->setParameter = calls.setParameter;
    d->getParameter = calls.getParameter;
}

TonalResult ApplyDefaults(DspState* state, const DspParameterDesc* parameters, int32_t count,
                          SetParameterCall set) {
    for (int32_t i = 0; i < count; ++i) {
        TonalResult result = set(state, i, parameters[i].defaultValue);
        if (result != RESULT_OK) return result;
    }
    return RESULT_OK;
}

void* NewFields(DspState* state, uint32_t size) {
    void* fields = TONAL_CALLOC(size);
    if (fields) SetFields(state, fields);
    return fields;
}

TonalResult FreeFields(DspState* state) {
    if (void* fields = Fields<void>(state)) TONAL_FREE(fields);
    // Clearing the pointer makes a second call find nothing to free.
    SetFields(state, nullptr);
    return RESULT_OK;
}

TonalResult OutputRate(DspState* state, int32_t* rate) {
    TonalResult result = SoftwareFormat(state, rate);
    if (result != RESULT_OK) return result;
    return *rate > 0 ? RESULT_OK : RESULT_INVALID_PARAM;
}

void* RenewBlock(void* old, uint32_t bytes) {
    // Freeing first means old contents are lost even when the new allocation fails, so the caller
    // must store the result, null included.
    if (old) TONAL_FREE(old);
    return TONAL_CALLOC(bytes);
}

TonalResult NoOperation(DspState*) { return RESULT_OK; }

TonalResult BuildOrUndo(DspState* state, TonalResult (*build)(DspState*), TonalResult (*release)(DspState*)) {
    TonalResult result = build(state);
    // release has to cope with a half-built state; the caller gets build's error, not release's
    // result.
    if (result != RESULT_OK) release(state);
    return result;
}

void CopyBuffer(const float* in, float* out, uint32_t frames, int32_t channels) {
    if (in != out) memmove(out, in, size_t(frames) * size_t(channels) * sizeof(float));
}

int16_t Saturate16(float scaled) {
    // The limits are tested before the cast because converting an out-of-range float to an integer
    // is undefined. NaN fails both comparisons and becomes -32768.
    if (scaled >= 32767.0f) return 32767;
    if (!(scaled > -32768.0f)) return -32768;
    return int16_t(scaled);
}

float FlushDenormal(float v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof(bits));
    return (bits & 0x7F800000u) == 0 ? 0.0f : v;
}

void BuildCosineTable(float* table) {
    for (int i = 0; i < 8192; ++i) table[i] = float(cos(double(i) * 6.283185307179586 / 32768.0));
}

float CosineTurns(const float* table, float x) {
    float y = x * 32768.0f;
    // Keeps the cast below within int32_t; infinity and NaN are read as phase 0, which yields 1.
    if (!(fabsf(y) < 2147483520.0f)) y = std::isfinite(y) ? fmodf(y, 32768.0f) : 0.0f;  // a long-run phase
    int32_t i = int32_t(y);
    // Cosine is even, so a negative phase can use its absolute value.
    if (i < 0) i = -i;
    i &= 0x7FFF;
    // The top two of the 15 index bits pick the quarter, and the others mirror or negate the
    // first. For x = 0.5, i is 16384 and the result is -table[0] = -1. Mirroring from 16383 and
    // 32767 keeps the index within 0 to 8191, so x = 0.25 gives -table[8191], about -0.0002
    // instead of 0.
    switch (i >> 13) {
    case 0: return table[i];
    case 1: return -table[16383 - i];
    case 2: return -table[i - 16384];
    default: return table[32767 - i];
    }
}

}  // namespace dspfx
}  // namespace tonal
