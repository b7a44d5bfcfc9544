#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

// What every callback of a unit receives; it lies inside the unit.
struct DspState {
    void* instance;  // the unit, stored afresh before every callback
    void* pluginData;
    uint16_t speakerMask;
};

struct DspParameterDesc {
    float minimum;
    float maximum;
    float defaultValue;
    char name[16];
    char label[16];
    const char* description;
};

// What every DSP unit and effect is built from.
struct DspDescription {
    char name[32];
    uint32_t version;
    int32_t channels;
    TonalResult (*create)(DspState* state);
    TonalResult (*release)(DspState* state);
    TonalResult (*reset)(DspState* state);
    TonalResult (*read)(DspState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                        int32_t outChannels);
    TonalResult (*setPosition)(DspState* state, uint32_t position);
    int32_t numParameters;
    DspParameterDesc* parameters;
    TonalResult (*setParameter)(DspState* state, int32_t index, float value);
    TonalResult (*getParameter)(DspState* state, int32_t index, float* value, char* text);
    TonalResult (*configure)(DspState* state, void* window, int32_t show);
    int32_t dialogWidth;
    int32_t dialogHeight;
    void* userData;
    DspDescription* next;  // registry link
    DspDescription* prev;
    void* owner;
    int32_t format;
    int32_t typeId;
    uint32_t instanceSize;
    int32_t category;
    uint32_t reserved1;
    void* pluginData;  // a wrapped plug-in's record; owned parameters when set in the registry
    int32_t blockLength;
    uint32_t reserved2;
};

}  // namespace tonal

namespace tonal {

constexpr uint32_t DSP_VERSION = 0x00010100;

enum DspTypeId : int32_t {
    DSP_TYPE_MIXER = 1,
    DSP_TYPE_OSCILLATOR = 2,
    DSP_TYPE_VST = 14,
    DSP_TYPE_SFXREVERB = 18,
};

enum DspCategory : int32_t {
    DSP_CATEGORY_FILTER = 0,
    DSP_CATEGORY_CODEC = 4,
    DSP_CATEGORY_SOUNDCARD = 5,
    DSP_CATEGORY_WAVETABLE = 6,
    DSP_CATEGORY_RESAMPLER = 7,
};

}  // namespace tonal
