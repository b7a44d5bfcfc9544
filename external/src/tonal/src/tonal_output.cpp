/*
 * Fills a back-end's buffer by running the DSP root repeatedly until the asked length is reached.
 * Recording is pumped before the mix and the post-mix hook runs after it, both under the DSP and
 * network locks. The clocks then advance with only the DSP lock still held.
 */
#include "external/src/tonal/src/tonal_output.h"

#include <cstring>

#include "external/src/tonal/src/tonal_dsp_soundcard.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

TonalResult OutputReadFromMixer(OutputState* state, void* buffer, uint32_t length) {
    if (!state || !buffer || length == 0)
        return RESULT_INVALID_PARAM;
    Output* output = Output::FromState(state);
    SystemI* system = output->system;
    int32_t format = 0, channels = 0;
    system->getSoftwareFormat(nullptr, &format, &channels, nullptr, nullptr, nullptr);
    uint32_t frameBytes = 0;
    TonalResult result = TonalSamplesToBytes(1, &frameBytes, uint32_t(channels), format);
    if (result != RESULT_OK)
        return result;
    DSPSoundCard* root = system->soundCard;
    if (!root)
        return RESULT_INVALID_PARAM;

    DspExecutePending(system, true);
    // The DSP lock is taken before the network lock; code that needs both must keep this order to
    // avoid a deadlock.
    TonalCritSectionEnter(system->dspLock);
    TonalCritSectionEnter(system->dspNetworkLock);
    // A recording that fails does not silence the mix.
    if (output->recordActive)
        OutputRecordPump(output);
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        system->mixing = 1;
        system->mixBufferIndex = 0;
        // Goes in as the samples still wanted and comes back as those made: if the root makes 512
        // a time, a length of 1024 takes two passes.
        uint32_t produced = length - done;
        uint8_t* at = bytes + uint64_t(done) * frameBytes;
        void* mixed = at;
        int32_t mixedChannels = channels;
        result = root->mix(reinterpret_cast<float*>(at), &mixed, &produced, channels, &mixedChannels,
                           system->speakerMode);
        system->mixing = 0;
        if (result != RESULT_OK)
            break;
        // The root may leave its result in another buffer, which is then copied into place.
        if (mixed != at)
            std::memcpy(at, mixed, uint64_t(produced) * frameBytes);
        root->endOfBlock();
        if (produced == 0)
            break;  // a root that makes nothing would never finish
        done += produced;
    }
    // Skipped after a failed mix, though samples finished before the failure still count below.
    if (result == RESULT_OK && output->description.postMix)
        result = output->description.postMix(state);
    TonalCritSectionLeave(system->dspNetworkLock);
    // The clocks move under the DSP lock, so that a reader holding it never
    // sees half of a 64-bit count.
    system->mixedSamples += done;
    TonalGlobals* globals = TonalGetGlobals();
    // Multiplying by 2^32 gives the fixed-point form: a 1024-sample block at 48000 Hz adds about
    // 21.33 ms, whatever `length` was.
    globals->mixTime += uint64_t(double(system->blockLength) / double(system->outputRate) * 1000.0 * 4294967296.0);
    TonalTimeGetMs(&globals->lastMixMs);
    TonalCritSectionLeave(system->dspLock);
    return result;
}

}  // namespace tonal
