#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_dsp_resampler.h"
#include "external/src/tonal/src/tonal_dsp_wavetable.h"
#include "external/src/tonal/src/tonal_dspi.h"

namespace tonal {

class ChannelReal;
class SystemI;

// The DSP units a voice plays through when the mixer's engine runs it: the
// head every sound passes, the wavetable that reads a sample (behind an
// optional low-pass unit), and the resampler that plays a DSP unit. The
// software mixer's voices and the hardware voices that render their own
// blocks share these steps.
struct ChannelUnits {
    DSPI* head;
    DSPWaveTable* wavetable;
    DSPI* lowpass;
    DSPResamplerUnit* resampler;
};

// "Tonal Channel DSPHead Unit" built in `object`, finished until a play. A
// head read outside the network asks for a category that always applies its
// input levels, so that it gives the channel count its reader wants.
TonalResult ChannelHeadCreate(SystemI* system, DSPFilter* object, int32_t category, DSPI** head);

void ChannelUnitSetActive(DSPI* unit, bool active);

// Queued disconnects of the head, low-pass unit and wavetable from everything.
TonalResult ChannelChainDisconnect(const ChannelUnits& units);

// For a sample: `into` <- head (when given, its connection kept in
// `intoConnection`), head <- [low-pass <-] wavetable.
TonalResult ChannelChainWireSample(const ChannelUnits& units, DSPI* into, DSPConnection** intoConnection);

// For a DSP unit: a new resampler unit (with `user` as its description user
// data) in `*resampler`, the chain taken apart, head <- resampler <- `played`
// and `into` <- head as above.
TonalResult ChannelChainWireDsp(SystemI* system, void* user, const ChannelUnits& units, DSPI* played, DSPI* into,
                                DSPConnection** intoConnection, DSPResamplerUnit** resampler);

// Ready to play a DSP unit from its start: the resampler takes the channel's
// loop settings, and the head, resampler and unit wait inactive for the start.
void ChannelChainArmDsp(const ChannelUnits& units, DSPI* played, const ChannelReal& channel);

// The units that read go active; a paused channel keeps `outputUnit` silent,
// else the head plays.
void ChannelChainStart(const ChannelUnits& units, DSPI* played, bool hasSound, bool paused, DSPI* outputUnit);

// The head and wavetable finish (at the end of the block unless `immediate`),
// fall silent and leave their readers; the resampler unit goes, and the
// played unit leaves its readers.
void ChannelChainStop(ChannelUnits* units, DSPI* played, bool immediate);

// Whether the chain still has something to play: the resampler's inputs,
// else a set sample in the wavetable, else the head.
bool ChannelChainPlaying(const ChannelUnits& units, const DSPI* played, bool hasSound);

}  // namespace tonal
