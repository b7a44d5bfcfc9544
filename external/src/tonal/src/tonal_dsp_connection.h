#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

class DSPI;
class SystemI;

constexpr int32_t DSP_MAX_LEVEL_ROWS = 16;
constexpr int32_t DSP_RAMP_SAMPLES = 64;

// Joins two units: the output unit reads the input unit through it, mapping
// input channels onto output channels through a level matrix whose every
// change ramps over 64 samples.
struct DSPConnection {
    TonalLink inputLink;   // in the output unit's inputs
    TonalLink outputLink;  // in the input unit's outputs
    TonalLink* poolNode;
    int16_t rows;
    int16_t columns;
    float* target[DSP_MAX_LEVEL_ROWS];   // as the user set them
    float* current[DSP_MAX_LEVEL_ROWS];  // as applied, volume included
    float* delta[DSP_MAX_LEVEL_ROWS];    // per sample while a ramp runs
    DSPI* inputUnit;
    DSPI* outputUnit;
    int16_t rampCount;
    int16_t levelsSet;
    float volume;
    uint32_t reserved;

    void reset();
    void setIdentity();
    TonalResult isIdentity(int32_t outputChannels, int32_t inputChannels) const;
    void setMix(float volume);
    TonalResult setLevels(const float* values, int32_t countPerRow);
    TonalResult getLevels(float* values, int32_t countPerRow) const;
    TonalResult setPanLevels(float pan, int32_t outputChannels, int32_t inputChannels, int32_t speakerMode);
    void copyFrom(const DSPConnection& other);
    void mix(float* out, const float* in, int32_t outputChannels, int32_t inputChannels, uint32_t length);
    // Whether mixLinear16Mono can mix into this many output channels: the
    // levels hold still (no ramp, not silenced) and the mix is stereo.
    bool mixesMonoSteadily(int32_t outputChannels) const;
    // Resamples 16-bit mono linearly straight into a stereo mix, with the
    // results of the resampler's kernel followed by mix(), bit for bit.
    void mixLinear16Mono(float* out, int32_t outputChannels, const int16_t* source, ResamplePosition* position,
                         const ResampleStep* step, uint32_t length);

private:
    void startRamp();
    void finishRamp();
};

#if defined(__i386__)
static_assert(sizeof(DSPConnection) == 244, "connection record");
#endif

// The system's connections, handed out from blocks of preformatted records
// with their level memory attached; blocks stay until the pool is destroyed.
struct DSPConnectionPool {
    static constexpr int32_t BLOCKS = 128;
    struct Block {
        DSPConnection* connections;  // 16-byte aligned inside raw
        void* raw;
        TonalLink* nodes;
        float* levels;
        float* levelsRaw;
    };

    SystemI* system;
    Block blocks[BLOCKS];
    int32_t rows;
    int32_t inputChannels;
    int32_t perBlock;
    TonalLink used;
    TonalLink free;

    TonalResult create(SystemI* owner, int32_t count, int32_t rowCount, int32_t inputChannelCount);
    TonalResult take(DSPConnection** connection, bool lock);
    TonalResult giveBack(DSPConnection* connection, bool lock);
    void destroy();

private:
    TonalResult allocateBlock(Block* block);
};

}  // namespace tonal
