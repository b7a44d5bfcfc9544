#pragma once

#include <cstdint>

// The signal network behind the "SFX Reverb" unit: mono downmix, input
// filter and low shelf, a pre-delay with early-reflection and late taps, two
// all-pass filters and a seven-tap line for the early part, and eight
// feedback lines mixed by a three-stage rotation for the late part. Values
// the unit changes move across the next block: gains and coefficients by a
// linear ramp, delays by a crossfade between the old and new read position.

constexpr int ASFX_LINES = 8;
constexpr int ASFX_TAPS = 9;        // 0 reflections, 1..8 inputs of lines 0..7
constexpr int ASFX_EARLY_TAPS = 7;

enum ASfxError : int {
    ASFX_ERROR_ALLPASS = 4500,
    ASFX_ERROR_PREDELAY = 4501,
    ASFX_ERROR_SEVENTAP = 4502,
    ASFX_ERROR_LINE = 4503,
};

struct ASfxRamp {
    float target;
    float current;
    float previous;
    float last;
    uint8_t ramping;

    void begin();
    float at(int32_t j, int32_t n, float inverse) const;
};

struct ASfxTap {
    int32_t delay;
    int32_t previousDelay;
    uint32_t read;
    uint32_t oldRead;
    uint8_t crossfade;
};

struct ASfxRing {
    float* buffer;
    uint32_t length;
    uint32_t mask;
    uint32_t write;

    int allocate(uint32_t samples, int error);
    void release();
    void clear();
    uint32_t place(int32_t delay) const { return (write - 1u + uint32_t(delay)) & mask; }
};

struct ASfxLine {
    ASfxRing ring;
    float time;
    int32_t delay;
    int32_t previousDelay;
    int32_t outputTap;
    uint32_t read;
    uint32_t oldRead;
    uint32_t tapRead;
    ASfxRamp gain;
    ASfxRamp lowpass;  // coefficient a; the state mixes a x v + (1 - a) x state
    float lowpassState;
    uint8_t crossfade;
};

class ASfxDsp {
public:
    int build(int32_t rate);
    void release();
    int setMonoLength(uint32_t length);
    void clear();
    void setReflectionsDelay(float seconds);
    void setLateTaps(float totalDelay, float offset, float growth);
    void setLineTimes(float a, float b, float c, float d);
    void process(const float* in, float* out, int32_t channels, uint32_t frames, float dryGain, uint32_t speakerMask);

    float* mono;
    uint32_t monoLength;
    ASfxRamp inputCoefficient;
    ASfxRamp tanTheta;
    ASfxRamp cosTheta3;
    ASfxRamp reverbGain;
    ASfxRamp reflectionsGain;
    float filter1, filter2;
    float shelfB0, shelfB1, shelfB2, shelfC1, shelfC2, shelfEnable, shelfZ1, shelfZ2;
    ASfxRing preDelay;
    ASfxTap taps[ASFX_TAPS];
    float reflectionsTime;
    float totalTime;
    float allpassTime[2];
    int32_t allpassDelay[2];
    ASfxRing allpass[2];
    uint32_t allpassRead[2];
    float earlyTime[ASFX_EARLY_TAPS];
    int32_t earlyDelay[ASFX_EARLY_TAPS];
    uint32_t earlyRead[ASFX_EARLY_TAPS];
    ASfxRing early;
    int32_t lineCount;
    ASfxLine lines[ASFX_LINES];
    alignas(16) float lowpassOut[ASFX_LINES];
    alignas(16) float rotation[24];
    int32_t rate;

private:
    void beginBlock();
};
