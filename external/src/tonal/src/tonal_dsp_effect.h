#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "external/src/tonal/src/tonal_dsp_desc.h"

// What the built-in effects need of the unit that runs them. The DSP node's
// host serves unless another is set; an effect never looks inside DspState
// itself, so the effects stand apart from the node and can be driven on plain
// buffers.

namespace tonal {

struct DspEffectHost {
    void** (*pluginData)(DspState* state);  // the effect's own fields hang here
    uint16_t (*speakerMask)(DspState* state);
    TonalResult (*softwareFormat)(DspState* state, int32_t* rate, int32_t* outputChannels,
                                  int32_t* maxInputChannels);
    void (*lockDsp)(DspState* state);  // the system's DSP lock
    void (*unlockDsp)(DspState* state);
};

// A null host goes back to the node's.
void DspEffectSetHost(const DspEffectHost* host);
const DspEffectHost* DspEffectGetHost();

// The effects' descriptions, one per effect.
DspDescription* DspReverbGetDescription();
DspDescription* DspCompressorGetDescription();
DspDescription* DspPitchShiftGetDescription();
DspDescription* DspChorusGetDescription();
DspDescription* DspFlangeGetDescription();
DspDescription* DspEchoGetDescription();
DspDescription* DspItEchoGetDescription();
DspDescription* DspParamEqGetDescription();
DspDescription* DspHighPassGetDescription();
DspDescription* DspLowPassGetDescription();
DspDescription* DspItLowPassGetDescription();
DspDescription* DspLowPassSimpleGetDescription();
DspDescription* DspNormalizeGetDescription();
DspDescription* DspDistortionGetDescription();
void DspDistortionForceScalar(DspState* state);  // the exact path, whatever the processor

// Every effect above in the registry's order, for registering; null-terminated.
using DspGetDescription = DspDescription* (*)();
const DspGetDescription* DspEffectDescriptions();

// Shared pieces of the effects' own code.
namespace dspfx {

template <class T>
T* Fields(DspState* state) {
    return static_cast<T*>(*DspEffectGetHost()->pluginData(state));
}

inline void SetFields(DspState* state, void* fields) { *DspEffectGetHost()->pluginData(state) = fields; }

inline uint16_t SpeakerMask(DspState* state) { return DspEffectGetHost()->speakerMask(state); }

// Bits of the mask that name channels the buffer has.
inline uint32_t ActiveChannels(DspState* state, int32_t channels) {
    uint32_t all = channels >= 16 ? 0xFFFFu : (1u << channels) - 1u;
    return SpeakerMask(state) & all;
}

class DspLock {
public:
    explicit DspLock(DspState* state) : state_(state) { DspEffectGetHost()->lockDsp(state_); }
    ~DspLock() { DspEffectGetHost()->unlockDsp(state_); }
    DspLock(const DspLock&) = delete;
    DspLock& operator=(const DspLock&) = delete;

private:
    DspState* state_;
};

TonalResult SoftwareFormat(DspState* state, int32_t* rate, int32_t* outputChannels = nullptr,
                           int32_t* maxInputChannels = nullptr);

// A parameter value held to its table's range; NaN goes to the minimum.
float Clamp(float value, float minimum, float maximum);
inline float Clamp(float value, const DspParameterDesc& p) { return Clamp(value, p.minimum, p.maximum); }

// A value for the parameter at index held to its range; other indexes keep it.
template <size_t N>
float ClampAt(float value, int32_t index, const DspParameterDesc (&parameters)[N]) {
    return index >= 0 && size_t(index) < N ? Clamp(value, parameters[index]) : value;
}

// Parameter text of at most 32 bytes; a null text is left alone.
void FormatText(char* text, const char* format, ...);

// A parameter's value and its text with two decimals, for a get.
TonalResult Report(float v, float* value, char* text);

// A fraction's value, and its text as a percentage with one decimal.
TonalResult ReportPercent(float v, float* value, char* text);

// A whole-number parameter's value and text.
TonalResult ReportWhole(int32_t v, float* value, char* text);

// A get for effects that keep each parameter as a float (Target gives it by
// index, null past the table).
template <class T, float* (*Target)(T* fields, int32_t index)>
TonalResult ReportTarget(DspState* state, int32_t index, float* value, char* text) {
    const float* target = Target(Fields<T>(state), index);
    return target ? Report(*target, value, text) : RESULT_OK;
}

// Fills the common words of an effect's description.
void Describe(DspDescription* d, const char* name, int32_t typeId, DspParameterDesc* parameters,
              int32_t numParameters);

using SetParameterCall = TonalResult (*)(DspState* state, int32_t index, float value);

// The entry points an effect fills in; those left out stay null.
struct EffectCalls {
    TonalResult (*create)(DspState* state);
    TonalResult (*release)(DspState* state);
    TonalResult (*reset)(DspState* state);
    TonalResult (*read)(DspState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                        int32_t outChannels);
    SetParameterCall setParameter;
    TonalResult (*getParameter)(DspState* state, int32_t index, float* value, char* text);
};

void Describe(DspDescription* d, const char* name, int32_t typeId, DspParameterDesc* parameters,
              int32_t numParameters, const EffectCalls& calls);

template <size_t N>
DspDescription* Describe(DspDescription* d, const char* name, int32_t typeId, DspParameterDesc (&parameters)[N],
                         const EffectCalls& calls) {
    Describe(d, name, typeId, parameters, int32_t(N), calls);
    return d;
}

// Sets every parameter to its default in table order; stops at the first failure.
TonalResult ApplyDefaults(DspState* state, const DspParameterDesc* parameters, int32_t count,
                          SetParameterCall set);
template <size_t N>
TonalResult ApplyDefaults(DspState* state, const DspParameterDesc (&parameters)[N], SetParameterCall set) {
    return ApplyDefaults(state, parameters, int32_t(N), set);
}

// The effect's fields, zeroed and hung on the state; null when memory ran out.
void* NewFields(DspState* state, uint32_t size);
template <class T>
T* NewFields(DspState* state) {
    return static_cast<T*>(NewFields(state, uint32_t(sizeof(T))));
}

// A reset for effects whose fields know how to start over.
template <class T>
TonalResult ResetFields(DspState* state) {
    Fields<T>(state)->reset();
    return RESULT_OK;
}

// A release for effects whose fields are one block.
TonalResult FreeFields(DspState* state);

// The system's output rate; a rate that is not positive is an invalid parameter.
TonalResult OutputRate(DspState* state, int32_t* rate);

TonalResult NoOperation(DspState* state);

// Runs build; when it fails part way, release undoes what it made, since a unit
// whose create fails is freed without a release.
TonalResult BuildOrUndo(DspState* state, TonalResult (*build)(DspState*), TonalResult (*release)(DspState*));

void CopyBuffer(const float* in, float* out, uint32_t frames, int32_t channels);

// A scaled sample held to 16 bits (truncated), never wrapped.
int16_t Saturate16(float scaled);

// Frames of a line sized for a duration; the rate comes from the system.
inline int32_t FramesOf(float milliseconds, int32_t rate) { return int32_t(int32_t(milliseconds * float(rate)) / 1000); }

// A value whose exponent bits are all zero is taken as 0 (denormals stop here).
float FlushDenormal(float v);

// Filters keep history for this many channels; further channels pass through.
constexpr int32_t FILTER_CHANNELS = 16;

// Runs step(channel, x + offset) on the active channels of every frame and
// copies the others. The offset keeps recursions clear of denormals: 1e-20 whose
// sign flips every frame.
template <class Step>
void FilterFrames(const float* in, float* out, uint32_t frames, int32_t channels, uint32_t active, float* offset,
                  Step step) {
    for (uint32_t f = 0; f < frames; ++f) {
        const float* fi = in + size_t(f) * channels;
        float* fo = out + size_t(f) * channels;
        for (int32_t c = 0; c < channels; ++c) {
            bool on = c < FILTER_CHANNELS && (active & (1u << c));
            fo[c] = on ? step(c, fi[c] + *offset) : fi[c];
        }
        *offset = -*offset;
    }
}

// A filter gone silent: zero output and forget the history of the channels read.
template <class H>
void SilenceFilter(float* out, uint32_t frames, int32_t channels, H* history) {
    memset(out, 0, size_t(frames) * size_t(channels) * sizeof(float));
    int32_t kept = channels < FILTER_CHANNELS ? channels : FILTER_CHANNELS;
    memset(history, 0, size_t(kept) * sizeof(H));
}

// Frees a block (null is fine) and returns a zeroed one of bytes, or null.
void* RenewBlock(void* old, uint32_t bytes);

// A delay line of channels interleaved, at least one frame long, rebuilt zeroed
// for a duration; the line is null when memory ran out.
template <class T>
TonalResult RenewLine(T*& line, int32_t& length, float milliseconds, int32_t rate, int32_t channels) {
    int32_t frames = FramesOf(milliseconds, rate);
    length = frames < 1 ? 1 : frames;
    line = static_cast<T*>(RenewBlock(line, uint32_t(channels) * uint32_t(length) * uint32_t(sizeof(T))));
    return line ? RESULT_OK : RESULT_MEMORY;
}

// Speaker bits changed since last time (last is brought up to date).
inline uint16_t SpeakerChanges(DspState* state, uint16_t* last) {
    uint16_t mask = SpeakerMask(state);
    uint16_t changed = uint16_t(mask ^ *last);
    *last = mask;
    return changed;
}

// cos(2 pi x) from a quarter-period table of 8192 entries.
void BuildCosineTable(float* table);
float CosineTurns(const float* table, float x);

}  // namespace dspfx
}  // namespace tonal
