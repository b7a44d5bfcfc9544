#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_dsp_resampler.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_format_convert.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_output_record"

namespace tonal {

namespace {

// The resampler reads a block ahead of what it plays: the pump keeps one
// block of the ring unread and starts once there are this many.
constexpr uint32_t kResampleBlocksWanted = 3;

// Moves `samples` ring samples at the read position into `out` as float and
// advances the read position. PCM8 rings hold unsigned bytes.
TonalResult ReadRing(Output* output, float* out, uint32_t samples) {
    const OutputDescription& d = output->description;
    const int32_t format = output->recordFormat;
    const uint32_t channels = uint32_t(output->recordSound->channels);
    uint32_t offset = 0, bytes = 0, bits = 0;
    TonalResult result = TonalSamplesToBytes(output->recordRead, &offset, channels, format);
    if (result == RESULT_OK)
        result = TonalSamplesToBytes(samples, &bytes, channels, format);
    if (result == RESULT_OK)
        result = TonalFormatGetBits(format, &bits);
    if (result != RESULT_OK || bits < 8)
        return result != RESULT_OK ? result : RESULT_FORMAT;
    std::memset(out, 0, size_t(samples) * channels * sizeof(float));
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    result = d.recordLock(&output->state, offset, bytes, &first, &second, &firstLength, &secondLength);
    if (result != RESULT_OK)
        return result;
    const uint32_t sampleBytes = bits / 8;
    const uint32_t firstCount = first ? firstLength / sampleBytes : 0;
    const uint32_t secondCount = second ? secondLength / sampleBytes : 0;
    if (format == SOUND_FORMAT_PCM8) {
        for (uint32_t i = 0; i < firstCount; ++i)
            static_cast<uint8_t*>(first)[i] -= 128;
        for (uint32_t i = 0; i < secondCount; ++i)
            static_cast<uint8_t*>(second)[i] -= 128;
    }
    const uint32_t room = samples * channels;
    const uint32_t head = firstCount < room ? firstCount : room;
    const uint32_t tail = secondCount < room - head ? secondCount : room - head;
    if (head)
        result = TonalFormatConvert(out, first, SOUND_FORMAT_PCMFLOAT, format, head, 1, 1, 1.0f);
    if (result == RESULT_OK && tail)
        result = TonalFormatConvert(out + head, second, SOUND_FORMAT_PCMFLOAT, format, tail, 1, 1, 1.0f);
    if (d.recordUnlock) {
        TonalResult unlocked = d.recordUnlock(&output->state, first, second, firstLength, secondLength);
        result = result != RESULT_OK ? result : unlocked;
    }
    output->recordRead += samples;
    if (output->recordRead >= output->recordRingLength)
        output->recordRead -= output->recordRingLength;
    return result;
}

// The resampler's source: one block of the ring at a time.
TonalResult ResamplerSource(DspState* state, float*, float* out, uint32_t length, int32_t, int32_t) {
    return ReadRing(static_cast<Output*>(DSPI::FromState(state)->userData), out, length);
}

// Writes `samples` float frames into the sound at the write position.
TonalResult WriteSound(Output* output, const float* in, uint32_t samples) {
    SoundI* sound = output->recordSound;
    const uint32_t channels = uint32_t(sound->channels);
    uint32_t offset = 0, bytes = 0, bits = 0;
    TonalResult result = TonalSamplesToBytes(output->recordWrite, &offset, channels, sound->format);
    if (result == RESULT_OK)
        result = TonalSamplesToBytes(samples, &bytes, channels, sound->format);
    if (result == RESULT_OK)
        result = TonalFormatGetBits(sound->format, &bits);
    if (result != RESULT_OK || bits < 8)
        return result != RESULT_OK ? result : RESULT_FORMAT;
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    result = sound->lock(offset, bytes, &first, &second, &firstLength, &secondLength);
    if (result != RESULT_OK)
        return result;
    const uint32_t sampleBytes = bits / 8, room = samples * channels;
    const uint32_t head = first ? firstLength / sampleBytes : 0;
    const uint32_t tail = second ? secondLength / sampleBytes : 0;
    const uint32_t firstCount = head < room ? head : room;
    const uint32_t secondCount = tail < room - firstCount ? tail : room - firstCount;
    if (firstCount)
        result = TonalFormatConvert(first, in, sound->format, SOUND_FORMAT_PCMFLOAT, firstCount, 1, 1, 1.0f);
    if (result == RESULT_OK && secondCount)
        result = TonalFormatConvert(second, in + firstCount, sound->format, SOUND_FORMAT_PCMFLOAT, secondCount, 1, 1,
                                    1.0f);
    TonalResult unlocked = sound->unlock(first, second, firstLength, secondLength);
    return result != RESULT_OK ? result : unlocked;
}

TonalResult MakeResampler(Output* output, int32_t channels) {
    SystemI* system = output->system;
    DspDescription d = {};
    TonalStrCopy(d.name, "Tonal Record Resampler");
    d.version = DSP_VERSION;
    d.channels = channels;
    d.format = SOUND_FORMAT_PCMFLOAT;  // the source reads the ring as float
    d.blockLength = system->blockLength;
    d.read = ResamplerSource;
    void* memory = TONAL_CALLOC(sizeof(DSPResampler));
    if (!memory)
        return RESULT_MEMORY;
    DSPI* unit = new (memory) DSPResampler;
    TonalResult result = DspCreate(system, &d, &unit);
    if (result != RESULT_OK) {
        unit->~DSPI();
        TONAL_FREE(memory);
        return result;
    }
    unit->userData = output;
    output->recordResampler = static_cast<DSPResampler*>(unit);
    // The ring's rate played at the sound's rate.
    output->recordResampler->outputRate = int32_t(output->recordSound->defaultFrequency);
    output->recordResampler->setFrequency(float(output->recordRate));
    return RESULT_OK;
}

}  // namespace

TonalResult OutputRecordStart(Output* output, int32_t driver, SoundI* sound, bool loop) {
    if (!output || !sound)
        return RESULT_INVALID_PARAM;
    const OutputDescription& d = output->description;
    if (!d.recordStart)
        return RESULT_UNSUPPORTED;
    if (sound->length == 0 || sound->channels <= 0 || int32_t(sound->defaultFrequency) <= 0)
        return RESULT_INVALID_PARAM;
    output->recordSound = sound;
    output->recordLoop = loop;
    output->recordWrite = 0;
    output->recordRead = 0;
    output->recordFormat = sound->format;
    output->recordRate = int32_t(sound->defaultFrequency);
    output->recordRingLength = sound->length;
    output->state.readFromMixer = OutputReadFromMixer;
    TonalResult result = d.recordStart(&output->state, driver, sound, loop);
    if (result == RESULT_OK && output->recordRate <= 0)
        result = RESULT_INTERNAL;
    output->recordResample = output->recordRate != int32_t(sound->defaultFrequency);
    if (result == RESULT_OK && output->recordResample)
        result = MakeResampler(output, sound->channels);
    if (result == RESULT_OK) {
        output->recordBufferLength = uint32_t(output->system->blockLength);
        output->recordBuffer = static_cast<float*>(
            TONAL_CALLOC(output->recordBufferLength * uint32_t(sound->channels) * uint32_t(sizeof(float))));
        if (!output->recordBuffer)
            result = RESULT_MEMORY;
    }
    if (result != RESULT_OK) {
        if (d.recordStop)
            d.recordStop(&output->state);
        OutputRecordRelease(output);
    }
    return result;
}

void OutputRecordRelease(Output* output) {
    if (output->recordResampler)
        output->recordResampler->release(true);
    output->recordResampler = nullptr;
    if (output->recordBuffer)
        TONAL_FREE(output->recordBuffer);
    output->recordBuffer = nullptr;
    output->recordBufferLength = 0;
    output->recordSound = nullptr;
    output->recordResample = 0;
}

uint32_t OutputRecordDemand(const Output* output, int32_t ringRate, const SoundI* sound) {
    if (ringRate == int32_t(sound->defaultFrequency))
        return 0;
    return kResampleBlocksWanted * uint32_t(output->system->blockLength);
}

TonalResult OutputRecordPump(Output* output) {
    const OutputDescription& d = output->description;
    SoundI* sound = output->recordSound;
    if (!d.recordGetPosition || !d.recordLock || !sound || !output->recordBuffer)
        return RESULT_OK;
    if (output->recordRingLength == 0)
        return RESULT_INVALID_PARAM;
    uint32_t position = 0;
    TonalResult result = d.recordGetPosition(&output->state, &position);
    if (result != RESULT_OK)
        return result;
    int64_t available = int64_t(position) - int64_t(output->recordRead);
    if (available < 0)
        available += output->recordRingLength;
    if (available < 0 || available > int64_t(output->recordRingLength))
        available = 0;
    uint64_t ring = 0;
    if (!output->recordResample) {
        ring = uint64_t(available);
    } else {
        const int64_t block = output->recordResampler->blockLength;
        if (available < kResampleBlocksWanted * block)
            return RESULT_OK;
        ring = uint64_t(block * (available / block - 1));
    }
    uint64_t left = ring * uint64_t(int32_t(sound->defaultFrequency)) / uint64_t(output->recordRate);
    while (result == RESULT_OK && left > 0) {
        uint32_t chunk = left < output->recordBufferLength ? uint32_t(left) : output->recordBufferLength;
        // Chunks end at the sound's end: a sound filled once never takes the rest
        // over its start, and a looping one takes it in the next chunk.
        if (chunk > sound->length - output->recordWrite)
            chunk = sound->length - output->recordWrite;
        float* data = output->recordBuffer;
        if (output->recordResample) {
            int32_t channels = 0;
            result = output->recordResampler->read(output->recordBuffer, &data, &chunk, sound->channels, &channels,
                                                   SPEAKERMODE_RAW);
        } else {
            result = ReadRing(output, data, chunk);
        }
        if (result == RESULT_OK)
            result = WriteSound(output, data, chunk);
        if (result != RESULT_OK)
            break;
        left -= chunk;
        output->recordWrite += chunk;
        if (output->recordWrite >= sound->length) {
            if (!output->recordLoop) {
                output->recordActive = 0;  // the update stops the back-end
                break;
            }
            output->recordWrite = 0;
        }
    }
    return result;
}

}  // namespace tonal
