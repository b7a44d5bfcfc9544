/*
 * Ends the DSP network at the output: float blocks pass straight through, while other formats are
 * mixed into a float buffer of its own and converted from there.
 */
#include "external/src/tonal/src/tonal_dsp_soundcard.h"

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_format_convert.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_soundcard"

namespace tonal {

TonalResult DSPSoundCard::setup(const DspDescription* d) {
    TonalResult result = DSPFilter::setup(d);
    if (result != RESULT_OK)
        return result;
    if (d->format != SOUND_FORMAT_PCMFLOAT) {
        const uint32_t floats = uint32_t(system->blockLength) * uint32_t(d->channels);
        // The 16 spare bytes pay for the alignment below, which moves the start up by at most 15:
        // an address ending in 0x8 goes on to the next multiple of 16.
        conversionRaw = TONAL_CALLOC(floats * uint32_t(sizeof(float)) + 16);
        if (!conversionRaw)
            return RESULT_MEMORY;
        conversion = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(conversionRaw) + 15) & ~uintptr_t(15));
    }
    return updateLevel(0);
}

TonalResult DSPSoundCard::release(bool freeMemory) {
    // `conversion` points into this block, so only the raw pointer is freed and both are cleared.
    if (conversionRaw)
        TONAL_FREE(conversionRaw);
    conversionRaw = nullptr;
    conversion = nullptr;
    return DSPFilter::release(freeMemory);
}

TonalResult DSPSoundCard::mix(float* in, void** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                              int32_t speakerMode) {
    if (!conversion)
        return read(in, reinterpret_cast<float**>(out), length, channels, outChannels, speakerMode);
    float* mixed = nullptr;
    TonalResult result = read(conversion, &mixed, length, channels, outChannels, speakerMode);
    if (result != RESULT_OK)
        return result;
    // Length and channel count are taken after read(), which may have changed them.
    return TonalFormatConvert(*out, mixed, description.format, SOUND_FORMAT_PCMFLOAT,
                              *length * uint32_t(*outChannels), 1, 1, 1.0f);
}

}  // namespace tonal
