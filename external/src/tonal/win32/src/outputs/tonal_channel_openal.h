#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_channel_chain.h"
#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/src/tonal_reverbi.h"

namespace tonal {

struct OpenALOutput;
struct OpenALSource;

constexpr int32_t OPENAL_CHANNEL_MAX_SOURCES = 16;

// What a hardware channel streams: one block of interleaved float audio with a
// channel per source, from the channel's DSP units. A null routine or a
// failing one streams silence; RESULT_FILE_EOF ends the stream.
using OpenALRenderFn = TonalResult (*)(void* user, float* buffer, uint32_t length, int32_t channels);

// The listener as a channel's 3D placement sees it.
struct OpenALListener {
    float position[3];
    float up[3];
    int32_t count;     // listeners of the system
    bool rightHanded;  // positions go to OpenAL as they are, else z is negated
};

// A 3D channel's placement.
struct OpenAL3D {
    float position[3];
    float velocity[3];
    float distance;  // to the nearest listener, used when there are several
    float minDistance;
    float maxDistance;
    float spread;  // degrees
    // Linear or custom rolloff (or the system's choice): OpenAL only gets the
    // direction, one unit from the listener, and the volume carries the distance.
    bool listenerRelative;
    bool narrowCone;  // a cone narrower than 360 degrees: the volume carries it
};

// The OpenAL side of a hardware channel: what it streams, one mono 16-bit
// queue per speaker, into OpenAL sources that the card positions and
// reverberates. Its EAX generation is the output's.
class OpenALVoice {
public:
    TonalResult init(OpenALOutput* output);
    void close();
    // Takes free sources of the output: one per speaker of the system's mode,
    // at most one per channel of the sound.
    TonalResult allocate(int32_t soundChannels, int32_t speakerMode);
    TonalResult start(bool is3D, int32_t soundChannels);
    TonalResult stop();
    TonalResult setPaused(bool paused);
    TonalResult setVolume(float gain);
    TonalResult setFrequency(float frequency, float groupPitch, float defaultFrequency);
    TonalResult setPan(float pan);
    TonalResult set3DMinMaxDistance(float minimum, float maximum);
    // `volume` is re-applied where the placement changes what it carries.
    TonalResult set3DAttributes(const OpenAL3D& placement, const OpenALListener& listener, float volume);
    // Occlusion 0..1 of the direct and reverb paths, with the channel group's gains.
    TonalResult set3DOcclusion(float direct, float reverb, float groupDirect, float groupReverb, float volume);
    // EAX 5 only: linear levels of the eight speakers.
    TonalResult setSpeakerLevels(const float levels[8]);
    TonalResult setReverbProperties(const ReverbChannelProperties* properties);
    TonalResult getReverbProperties(ReverbChannelProperties* properties);
    // The channel's default EAX source properties on every source.
    TonalResult writeDefaultReverb();
    // Queues what the sources have played, or every block on the first fill.
    // A render that returns RESULT_FILE_EOF ends the stream: nothing more is
    // queued and sources that ran dry stay stopped.
    TonalResult feed();
    // Any source still playing or paused.
    bool sounding() const;

    OpenALOutput* output;
    int32_t sourceCount;
    OpenALSource* sources[OPENAL_CHANNEL_MAX_SOURCES];
    uint8_t firstFill;
    uint8_t paused;
    uint8_t is3D;
    int16_t* pcm;     // one block of one source
    float* rendered;  // one block of every source, interleaved
    OpenALRenderFn render;
    void* renderUser;
    // The last 3D placement, sent again when the listener changes.
    OpenAL3D placement;
    float placedVolume;
    uint8_t placed;
};

// A hardware channel of the OpenAL output: the core's voice driving its
// sources. It renders its blocks through a DSP chain of its own, as a voice of
// the software mixer does but outside the mixer's network: head <- wavetable
// for a sample, head <- resampler <- unit for a DSP unit. The head gives as
// many channels as the voice has sources.
class ChannelOpenAL : public ChannelReal {
public:
    TonalResult init(int32_t poolIndex, SystemI* owner, Output* from, DSPI* templateUnit) override;
    TonalResult update3D() override;
    TonalResult close() override;
    TonalResult prepareDsp(DSPI* unit) override;
    TonalResult prepareSound(SoundI* played) override;
    TonalResult start() override;
    TonalResult stop(bool release, bool playCount) override;
    TonalResult setPaused(bool paused) override;
    TonalResult setVolume(float volume) override;
    TonalResult setFrequency(float hz) override;
    TonalResult setPan(float pan, float frontBack) override;
    TonalResult set3DOcclusion(float direct, float reverb) override;
    TonalResult setReverbProperties(const ReverbChannelProperties* properties) override;
    TonalResult getReverbProperties(ReverbChannelProperties* properties) override;
    TonalResult isPlaying(bool* playing) override;
    // Where the wavetable unit reads: blocks already queued play first.
    TonalResult setPosition(uint32_t position, uint32_t unit) override;
    TonalResult getPosition(uint32_t* position, uint32_t unit) override;
    TonalResult setLoopPoints(uint32_t start, uint32_t length) override;
    TonalResult setLoopCount(int32_t count) override;
    TonalResult setMode(uint32_t bits) override;
    DSPI* head() const override { return headUnit; }
    int32_t headChannels() const override { return voice.sourceCount; }

    // The chain runs on the mixer's engine; a system without the software
    // mixer has none, and the wavetable is read straight.
    bool chained() const;
    // Something left to read: what the chain plays has not finished.
    bool reading() const;
    ChannelUnits units() const { return {headUnit, wavetable, nullptr, resampler}; }

    OpenALVoice voice;
    DSPI* headUnit = nullptr;
    DSPFilter headObject;
    // Reads the sample at its own rate for the sources' 44100 Hz queues; the
    // sources' pitch carries the rest.
    DSPWaveTable* wavetable = nullptr;
    DSPWaveTable wavetableObject;
    DSPResamplerUnit* resampler = nullptr;  // while a DSP unit plays

private:
    float gain() const;
    // The rate the sources' pitch is measured against.
    float baseFrequency() const;
};

// The position of a 2D source about the listener (y is 0), by the sound's channel count.
void OpenALSpeakerPosition(int32_t channels, int32_t source, float* x, float* z);
// Degrees per unit of 3D spread for each source, by source count.
float OpenALSpreadFactor(int32_t sources, int32_t source);
// Turns `point` about the axis `up` through `centre` by `degrees`, counterclockwise
// seen from the tip of the axis.
void OpenALRotate(float point[3], const float centre[3], const float up[3], float degrees);

// The output's pool of hardware channels.
TonalResult OpenALChannelsCreate(OpenALOutput* out);
void OpenALChannelsRelease(OpenALOutput* out);
// Post-mix: feeds every second channel, alternating between calls.
TonalResult OpenALChannelsFeed(OpenALOutput* out);
// After the listener changed: channels placed relative to it, or among several
// listeners, are placed again.
TonalResult OpenALChannelsReplace(OpenALOutput* out, const OpenALListener& listener);

// The listener's reverb, by the output's EAX generation.
TonalResult OpenALSetReverbProperties(OutputState* state, const ReverbProperties* properties);

}  // namespace tonal
