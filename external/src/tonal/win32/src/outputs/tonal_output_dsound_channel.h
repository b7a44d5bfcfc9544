#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

// What a hardware channel hands DirectSound: levels in hundredths of a decibel
// (2000 x log10 of the gain, at most -10000), positions in buffer bytes.

// Linear 0..1; exactly 1 is 0 and 0 is silence (-8000 for float buffers, whose
// -10000 DirectSound would not take as silence).
int32_t DSoundVolume(float volume, bool floatSample);
// -1 left .. 1 right.
int32_t DSoundPan(float pan);
// The cone's outside volume: -10000 below 0.00001, 0 above 0.9999.
int32_t DSoundConeOutsideVolume(float volume);

// A channel position in a time unit (1 ms, 2 samples, 4 bytes) to buffer bytes
// and back; other units give RESULT_FORMAT.
TonalResult DSoundPositionToBytes(uint32_t position, uint32_t unit, float frequency, uint32_t frameBytes,
                                  uint32_t* bytes);
TonalResult DSoundBytesToPosition(uint32_t bytes, uint32_t unit, float frequency, uint32_t frameBytes,
                                  uint32_t* position);

}  // namespace tonal

#include "external/src/tonal/src/tonal_channelreal.h"

struct IDirectSoundBuffer;
struct IDirectSound3DBuffer;
struct IKsPropertySet;

namespace tonal {

struct DSoundOutput;
class SampleDSound;

// The linear gain a hardware voice is sent for `volume`: the channel group's
// and the channel's levels, the 3D gains the card does not apply itself and the
// fade. Without EAX the direct occlusion is a plain gain as well.
float HardwareVoiceGain(const ChannelReal& voice, float volume, bool occlusionAsGain);

// A voice of the DirectSound output: a sample's buffer (or a duplicate of it)
// driven by the channel's operations.
class ChannelDSound : public ChannelReal {
public:
    TonalResult init(int32_t poolIndex, SystemI* owner, Output* from, DSPI* templateUnit) override;
    TonalResult update3D() override;
    TonalResult prepareSound(SoundI* played) override;
    TonalResult start() override;
    TonalResult stop(bool release, bool playCount) override;
    TonalResult setPaused(bool paused) override;
    TonalResult setVolume(float volume) override;
    TonalResult setFrequency(float hz) override;
    TonalResult setPan(float pan, float frontBack) override;
    TonalResult setPosition(uint32_t position, uint32_t unit) override;
    TonalResult getPosition(uint32_t* position, uint32_t unit) override;
    TonalResult set3DOcclusion(float direct, float reverb) override;
    TonalResult setReverbProperties(const ReverbChannelProperties* properties) override;
    TonalResult getReverbProperties(ReverbChannelProperties* properties) override;
    TonalResult isPlaying(bool* playing) override;
    TonalResult setMode(uint32_t bits) override;

    int32_t eaxLevel = 0;  // DSoundEaxLevel: the output's for its 3D voices, none for 2D
    uint8_t software = 0;
    DSoundOutput* owner = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    IDirectSound3DBuffer* buffer3D = nullptr;
    IKsPropertySet* propertySet = nullptr;

private:
    SampleDSound* sample() const;
    uint32_t playFlags() const;
    uint32_t frameBytes() const;
    // Deferred while the channel plays, so that the output commits them together.
    uint32_t applyWhen();
    bool listenerRelative() const;
    TonalResult takePropertySet();
};

// The output's 2D and 3D pools of hardware voices, made at init.
TonalResult DSoundChannelsCreate(DSoundOutput* output);
void DSoundChannelsRelease(DSoundOutput* output);

}  // namespace tonal
