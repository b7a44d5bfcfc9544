#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_pcm.h"

namespace tonal {

class ChannelReal;
class SampleSoftware;

// "Tonal WaveTable Unit": reads a software sample in place at any frequency,
// with a 32.32 position, cutting its reads at loop points and the end so the
// kernels never test for them.
class DSPWaveTable : public DSPI {
public:
    TonalResult setup(const DspDescription* description) override;
    TonalResult read(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                     int32_t speakerMode) override;
    // A 16-bit mono voice between loop points, where the sample's memory
    // holds the frames it reads, resamples straight into the mix.
    bool mixInto(float* target, DSPConnection* via, int32_t channels, uint32_t length, bool clear) override;
    void setFrequency(float hz);
    TonalResult seek(uint32_t frames);
    // Ready for a play of the sample: from its start, forwards, at no clock.
    void arm(ChannelReal* player, SampleSoftware* played);

    uint64_t position = 0;  // 32.32 frames
    uint64_t step = 0;      // 32.32 frames per output sample
    int32_t direction = 0;  // 1 backwards
    float frequency = 0.0f;
    ChannelReal* channel = nullptr;
    SampleSoftware* sample = nullptr;
    uint64_t startClock = 0;
    uint64_t endClock = 0;
    int32_t mixRate = 0;

private:
    // Where the position reads: a sentence entry's sub-sample, or the sample itself.
    struct Entry {
        const SampleSoftware* data;
        uint32_t length;  // frames
        uint64_t start;   // frames into the sound
    };
    // Frame positions whose kernel reads meet frames that the sample's memory
    // does not hold as the sound has them, inclusive.
    struct Zone {
        int64_t from, to;
    };
    static constexpr int MAX_ZONES = 3;
    int zones(const Entry& part, uint32_t frameBytes, Zone* out) const;
    // Whether the loop guard's saved frames stand in for the sample's own
    // (at *guardAt on) as this channel plays.
    bool guardStandsIn(const SampleSoftware* data, uint32_t frameBytes, int64_t* guardAt) const;
    bool loops() const;
    bool entry(Entry* out) const;
    // The kernel over an entry's frames, through a copy of the frames where its
    // memory does not hold them as the sound has them.
    void resample(float* out, uint32_t frames, const Entry& part, ResamplePosition* at, const ResampleStep* by,
                  int32_t channels) const;
    uint64_t entryStart(int32_t index) const;
    // The channel's sentence index follows the position.
    void findEntry();
};

// The description of the unit; `channels` and `format` from the template.
DspDescription DspWaveTableDescription(int32_t channels, int32_t format);

}  // namespace tonal
