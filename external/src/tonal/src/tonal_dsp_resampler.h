#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_dspi.h"

namespace tonal {

// Plays a source at its own rate into blocks at the mixer's rate. The source
// is kept in a ring of two blocks in its own format and read with a 32.32
// position and step; a block is refilled each time the read crosses a block
// boundary. This engine takes its source from its description's read
// callback (state, null, ring block, block length, channels, channels); a
// nonzero answer marks the end of the source.
class DSPResampler : public DSPFilter {
public:
    TonalResult setup(const DspDescription* description) override;
    TonalResult release(bool freeMemory) override;
    TonalResult read(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                     int32_t speakerMode) override;
    TonalResult setPosition(uint32_t position, bool recurse) override;
    // What it gives is its ring resampled, never its input as it is.
    bool mixInto(float*, DSPConnection*, int32_t, uint32_t, bool) override { return false; }
    void setFrequency(float hz);
    // Only the resampler unit plays a unit connected below it.
    virtual TonalResult attachSource(DSPI* source);

    uint64_t position = 0;      // 32.32 source samples played
    uint64_t step = 0;          // 32.32 source samples per output sample
    float frequency = 0.0f;
    int32_t outputRate = 0;
    uint64_t readPosition = 0;  // 32.32 ring samples
    void* ringRaw = nullptr;
    uint8_t* ring = nullptr;    // 16-byte aligned ring sample 0
    int32_t ringChannels = 0;
    int32_t blockLength = 0;
    int32_t ringLength = 0;
    int32_t fillPosition = 0;
    int32_t endMarker = -1;     // ring position where the source ended
    int32_t overlap = 4;
    int32_t blocksToFill = 0;
    int32_t length = -1;        // source samples, -1 endless
    int32_t loopStart = 0;
    int32_t loopLength = 0;
    int32_t loopCount = 0;
    uint32_t mode = 0;          // sound mode bits; 0x2 loops
    uint64_t startClock = 0;    // on the system's mixed-samples clock, 0 for none
    uint64_t endClock = 0;
    int32_t sourceFormat = 0;
    int32_t sizingChannels = 0;

protected:
    enum Chunk { CHUNK_PLAIN, CHUNK_BOUNDARY, CHUNK_END };

    void prime();
    uint32_t frameBytes(int32_t channels) const;
    // Fills the blocks that are due; answers what the last source read said.
    virtual TonalResult refill(float* scratch, int32_t channels, int32_t speakerMode);
    void advanceFill(int32_t written, bool ended, uint32_t frame);
    // Channels of the data in the ring.
    virtual int32_t sourceChannels() const;
    // Resamples n samples into `target` from frame `offset` on; answers false
    // when the source ended inside them (the rest is then silence).
    bool produce(float* target, uint32_t offset, uint32_t n, float* scratch, int32_t channels, int32_t speakerMode,
                 TonalResult* sourceResult);
    virtual void resample(float* out, uint32_t frames, int32_t channels);
    void advancePosition(uint32_t n);
};

// "Tonal Resampler Unit": plays the units connected below it at any
// frequency, reading them a block at a time through the network.
class DSPResamplerUnit : public DSPResampler {
public:
    TonalResult read(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                     int32_t speakerMode) override;
    TonalResult attachSource(DSPI* source) override;

protected:
    int32_t sourceChannels() const override;
    TonalResult refill(float* scratch, int32_t channels, int32_t speakerMode) override;
    void resample(float* out, uint32_t frames, int32_t channels) override;
};

}  // namespace tonal
