#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/src/tonal_reverbi.h"

namespace tonal {

struct OpenALOutput;
struct OpenALSource;

constexpr int32_t OPENAL_CHANNEL_MAX_SOURCES = 16;

// What a hardware channel streams: one block of interleaved float audio with a
// channel per source, from the channel's DSP head unit. A null routine or a
// failing one streams silence.
using OpenALRenderFn = TonalResult (*)(void* user, float* buffer, uint32_t length, int32_t channels);

// A hardware channel of the OpenAL output: a small software voice whose result
// is streamed, one mono 16-bit queue per speaker, into OpenAL sources that the
// card positions and reverberates. Its EAX generation is the output's.
class ChannelOpenAL {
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
    // EAX 5 only: linear levels of the eight speakers.
    TonalResult setSpeakerLevels(const float levels[8]);
    TonalResult setReverbProperties(const ReverbChannelProperties* properties);
    TonalResult getReverbProperties(ReverbChannelProperties* properties);
    // The channel's default EAX source properties on every source.
    TonalResult writeDefaultReverb();
    // Queues what the sources have played, or every block on the first fill.
    TonalResult feed();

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
};

// The position of a 2D source about the listener (y is 0), by the sound's channel count.
void OpenALSpeakerPosition(int32_t channels, int32_t source, float* x, float* z);
// Degrees per unit of 3D spread for each source, by source count.
float OpenALSpreadFactor(int32_t sources, int32_t source);

// The output's pool of hardware channels.
TonalResult OpenALChannelsCreate(OpenALOutput* out);
void OpenALChannelsRelease(OpenALOutput* out);
// Post-mix: feeds every second channel, alternating between calls.
TonalResult OpenALChannelsFeed(OpenALOutput* out);

// The listener's reverb, by the output's EAX generation.
TonalResult OpenALSetReverbProperties(OutputState* state, const ReverbProperties* properties);

}  // namespace tonal
