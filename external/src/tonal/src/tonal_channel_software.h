#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_channel_chain.h"
#include "external/src/tonal/src/tonal_channelreal3d.h"
#include "external/src/tonal/src/tonal_dsp_resampler.h"
#include "external/src/tonal/src/tonal_dsp_wavetable.h"
#include "external/src/tonal/src/tonal_dspi.h"

namespace tonal {

struct DSPConnection;
class ReverbI;

// A voice of the software mixer: a sample read by the wavetable unit, through
// the channel's head unit into its channel group. The group connection
// carries the channel's volume and speaker levels.
class ChannelSoftware : public ChannelReal3D {
public:
    TonalResult init(int32_t poolIndex, SystemI* owner, Output* from, DSPI* templateUnit) override;
    TonalResult setChannelGroup(ChannelGroupI* from, ChannelGroupI* to) override;
    TonalResult close() override;
    TonalResult prepareDsp(DSPI* unit) override;
    TonalResult prepareSound(SoundI* played) override;
    TonalResult start() override;
    TonalResult stopEx(bool release, bool playCount, bool immediate) override;
    TonalResult stop(bool release, bool playCount) override { return stopEx(release, playCount, false); }
    TonalResult setPaused(bool paused) override;
    TonalResult setVolume(float volume) override;
    TonalResult setFrequency(float hz) override;
    TonalResult setPan(float pan, float frontBack) override;
    TonalResult setDelayClocks() override;
    TonalResult setSpeakerMix(const float levels[8]) override;
    TonalResult setSpeakerLevels(int32_t row, const float* levels, int32_t count) override;
    TonalResult setPosition(uint32_t position, uint32_t unit) override;
    TonalResult getPosition(uint32_t* position, uint32_t unit) override;
    TonalResult set3DOcclusion(float direct, float reverb) override;
    TonalResult setReverbProperties(const ReverbChannelProperties* properties) override;
    TonalResult getReverbProperties(ReverbChannelProperties* properties) override;
    TonalResult isPlaying(bool* playing) override;
    DSPI* head() const override { return headUnit; }

    DSPI* headUnit = nullptr;
    DSPFilter headObject;
    DSPWaveTable* wavetable = nullptr;
    DSPWaveTable wavetableObject;
    DSPI* lowpass = nullptr;  // only with the occlusion or behind-listener filter
    DSPResamplerUnit* resampler = nullptr;  // while a DSP unit plays
    DSPI* outputUnit = nullptr;
    DSPConnection* groupConnection = nullptr;
    float volumeFactor = 1.0f;  // the direct level of the reverb properties

private:
    ChannelUnits units() const { return {headUnit, wavetable, lowpass, resampler}; }
    float mixVolume(float v);
    // The output unit into every reverb instance that has a unit.
    TonalResult connectReverbs();
    void wetLevels(ReverbI& reverb, float v);
};

class OutputSoftware;

// The software output's voices, made at init and gone with the output.
TonalResult SoftwareChannelsCreate(SystemI* system, Output* output, int32_t count);
void SoftwareChannelsRelease(Output* output);

}  // namespace tonal
