#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_dsp_soundcard.h"
#include "external/src/tonal/src/tonal_fft.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"

// What the system and a channel are playing right now, read from the capture
// ring of their head unit: the last samples of one channel, or their spectrum.

namespace tonal {

namespace {

// The voice whose head carries the wanted channel. A sound split into
// sub-samples plays each channel on a voice of its own.
DspCaptureSource ChannelSource(const ChannelI* channel, int32_t* channelOffset) {
    if (!channel->realCount)
        return {nullptr, 0};
    const ChannelReal* voice = channel->real[0];
    if (channel->realCount > 1 && *channelOffset >= 0 && *channelOffset < channel->realCount) {
        voice = channel->real[*channelOffset];
        *channelOffset = 0;
        return {static_cast<DSPFilter*>(voice->head()), voice->sound ? voice->sound->channels : 0};
    }
    return {static_cast<DSPFilter*>(voice->head()), voice->headChannels()};
}

}  // namespace

TonalResult SystemI::getSpectrum(float* out, int32_t count, int32_t channelOffset, int32_t window) {
    return DspGetSpectrum({soundCard, outputChannels}, out, count, channelOffset, window);
}

TonalResult SystemI::getWaveData(float* out, int32_t count, int32_t channelOffset) {
    return DspGetWaveData({soundCard, outputChannels}, out, count, channelOffset);
}

TonalResult ChannelI::getSpectrum(float* out, int32_t count, int32_t channelOffset, int32_t window) {
    const DspCaptureSource source = ChannelSource(this, &channelOffset);
    return DspGetSpectrum(source, out, count, channelOffset, window);
}

TonalResult ChannelI::getWaveData(float* out, int32_t count, int32_t channelOffset) {
    const DspCaptureSource source = ChannelSource(this, &channelOffset);
    return DspGetWaveData(source, out, count, channelOffset);
}

}  // namespace tonal
