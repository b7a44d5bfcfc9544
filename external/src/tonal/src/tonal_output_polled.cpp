#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

// The wake object is signalled whatever the pass answered: an update waits for it.
void Pass(void* data) {
    auto* output = static_cast<Output*>(data);
    OutputPolledMix(output);
    if (output->mixed)
        TonalSemaphoreSignal(output->mixed);
}

}  // namespace

TonalResult OutputPolledMix(Output* output) {
    SystemI* system = output->system;
    const OutputDescription& d = output->description;
    const uint32_t length = uint32_t(system->blockLength);
    const int32_t count = system->ringLength / system->blockLength + output->extraBlocks;
    int32_t format = 0, channels = 0;
    system->getSoftwareFormat(nullptr, &format, &channels, nullptr, nullptr, nullptr);
    uint32_t blockBytes = 0;
    TonalResult result = TonalSamplesToBytes(length, &blockBytes, uint32_t(channels), format);
    if (result != RESULT_OK || count <= 0 || !d.getPosition || !d.lock || !output->state.readFromMixer)
        return result != RESULT_OK ? result : RESULT_INTERNAL;

    uint32_t position = 0;
    result = d.getPosition(&output->state, &position);
    if (result != RESULT_OK)
        return result;
    const uint32_t playing = position / length % uint32_t(count);
    system->dspCpu.start();
    while (result == RESULT_OK && output->nextFill != playing) {
        // The ring's extra blocks put the written block that far behind the fill index.
        int32_t block = int32_t(output->nextFill) - output->extraBlocks;
        if (block < 0)
            block += count;
        void *first = nullptr, *second = nullptr;
        uint32_t firstLength = 0, secondLength = 0;
        result = d.lock(&output->state, uint32_t(block) * blockBytes, blockBytes, &first, &second, &firstLength,
                        &secondLength);
        if (result != RESULT_OK)
            break;
        uint32_t samples = 0;
        result = TonalBytesToSamples(firstLength, &samples, uint32_t(channels), format);
        // A device without room for the block hands out nothing: it is filled on a later pass.
        const bool full = !first || samples == 0;
        if (result == RESULT_OK && !full)
            result = output->state.readFromMixer(&output->state, first, samples);
        if (d.unlock) {
            TonalResult unlocked = d.unlock(&output->state, first, second, firstLength, secondLength);
            result = result != RESULT_OK ? result : unlocked;
        }
        if (full)
            break;
        if (++output->nextFill >= uint32_t(count))
            output->nextFill = 0;
    }
    system->dspCpu.stop(95);
    return result;
}

uint32_t OutputMixerInterval(int32_t blockLength, int32_t rate) {
    const float ms = float(blockLength) * 1000.0f / float(rate);
    if (ms >= 20.0f)
        return 10;
    const float third = ms * 0.33333334f;
    return third < 1.0f ? 1 : uint32_t(third);
}

TonalResult OutputStartMixerThread(Output* output) {
    SystemI* system = output->system;
    if (system->initFlags & INIT_MIX_FROM_UPDATE)
        output->signalDriven = 1;
    if (output->signalDriven) {
        // The wake object first: a thread without it would be left running.
        TonalResult result = TonalSemaphoreCreate(&output->mixed);
        if (result != RESULT_OK) {
            output->mixed = nullptr;
            return result;
        }
        result =
            TonalThreadCreate(&output->mixerThread, "Tonal mixer thread", Pass, output, 3, nullptr, 16384, true, 0);
        if (result != RESULT_OK) {
            TonalSemaphoreFree(output->mixed);
            output->mixed = nullptr;
        }
        return result;
    }
    return TonalThreadCreate(&output->mixerThread, "Tonal mixer thread", Pass, output, 3, nullptr, 16384, false,
                             OutputMixerInterval(system->blockLength, system->outputRate));
}

TonalResult OutputStopMixerThread(Output* output) {
    TonalResult result = TonalThreadClose(&output->mixerThread);
    if (output->mixed)
        TonalSemaphoreFree(output->mixed);
    output->mixed = nullptr;
    return result;
}

}  // namespace tonal
