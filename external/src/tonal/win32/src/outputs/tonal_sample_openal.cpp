/*
 * Makes and frees the samples whose PCM the OpenAL channels read in place. OpenALCreateSample
 * checks the format, constructs the object unless the caller passes one, and then sets up the
 * guard buffer and the aligned data before it fills in the format fields. release undoes this in
 * the order that matters: it waits for opening to end, stops the channels, and only then frees the
 * memory they read. A failed creation goes through the same release, so the two must agree on
 * which pointers are owned.
 */
#include "external/src/tonal/win32/src/outputs/tonal_sample_openal.h"

#include <windows.h>

#include <new>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_openal_private.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_sample_openal"

namespace tonal {

TonalResult SampleOpenAL::release(bool freeThis) {
    // An open still under way may be using these buffers, so this polls every 2 ms, without a time
    // limit, before anything is freed.
    while (openState != OPENSTATE_READY && openState != 2)
        Sleep(2);
    // Channels read the data in place, so they stop first; if that fails, the sample keeps its
    // memory.
    TonalResult result = system->stopChannelsOfSound(this);
    if (result != RESULT_OK)
        return result;
    if (allocation)
        TONAL_FREE(allocation);
    allocation = nullptr;
    data = nullptr;
    // guardSave may point at the array inside this object, which must not go to the allocator.
    if (guardSave && guardSave != guardInline)
        TONAL_FREE(guardSave);
    guardSave = nullptr;
    return Sample::release(freeThis);
}

TonalResult SampleOpenAL::lockOwn(uint32_t offset, uint32_t length, void** first, void** second,
                                  uint32_t* firstLength, uint32_t* secondLength) {
    return SampleSoftware::lockOwn(offset, length < size ? length : size, first, second, firstLength, secondLength);
}

TonalResult OpenALCreateSample(OpenALOutput* output, uint32_t mode, const OpenALSampleDesc* desc,
                               SampleOpenAL** sample) {
    if (!sample)
        return RESULT_INVALID_PARAM;
    uint32_t bits = 0;
    if (desc && (desc->format < SOUND_FORMAT_NONE || desc->format > SOUND_FORMAT_MAX ||
                 TonalFormatGetBits(desc->format, &bits) != RESULT_OK ||
                 (desc->format != SOUND_FORMAT_NONE && bits == 0 && desc->format != SOUND_FORMAT_ADPCM64 &&
                  desc->format != SOUND_FORMAT_BYTES2) ||
                 desc->channels <= 0))
        return RESULT_FORMAT;
    // *sample is read as well as written: it must hold null or an existing sample on entry.
    SampleOpenAL* made = *sample;
    bool ours = !made;
    if (ours) {
        void* memory = TONAL_CALLOC(sizeof(SampleOpenAL));
        if (!memory)
            return RESULT_MEMORY;
        made = new (memory) SampleOpenAL(output->system);
    }
    *sample = made;
    // Without a description the caller gets a bare sample, to be given its data by a later call.
    if (!desc)
        return RESULT_OK;
    // Only a sample made here is released on failure; one passed in stays with its caller.
    auto fail = [&](TonalResult result) {
        if (ours) {
            made->release(true);
            *sample = nullptr;
        }
        return result;
    };
    uint64_t bytes = 0, guard = 0;
    if (desc->format == SOUND_FORMAT_ADPCM64 || desc->format == SOUND_FORMAT_BYTES2) {
        bytes = desc->compressedBytes;
    } else {
        // 1000 samples of 16-bit stereo have 4-byte frames, so bytes is 4000 and guard is 16.
        uint64_t frame = uint64_t(bits) / 8 * uint32_t(desc->channels);
        bytes = uint64_t(desc->length) * frame;
        guard = 4 * frame;
    }
    if (bytes + 2 * guard + 16 > 0x7FFFFFFF)
        return fail(RESULT_MEMORY);
    made->guardBytes = uint32_t(guard);
    if (guard > sizeof(made->guardInline)) {
        made->guardSave = static_cast<uint8_t*>(TONAL_CALLOC(uint32_t(guard)));
        if (!made->guardSave)
            return fail(RESULT_MEMORY);
    } else {
        made->guardSave = made->guardInline;
    }
    if (!(mode & OPENAL_MODE_USER_DATA)) {
        made->allocation = TONAL_CALLOC(uint32_t(bytes + 2 * guard + 16));
        if (!made->allocation)
            return fail(RESULT_MEMORY);
        // The extra 16 bytes pay for rounding up. With guard 16, an allocation at 0x1008 gives
        // data at 0x1020: 24 bytes lie before it, and the rear guard still fits.
        uintptr_t at = (reinterpret_cast<uintptr_t>(made->allocation) + uintptr_t(guard) + 15) & ~uintptr_t(15);
        made->data = reinterpret_cast<uint8_t*>(at);
    }
    made->format = desc->format;
    made->channels = desc->channels;
    made->length = desc->length;
    made->size = uint32_t(bytes);
    return RESULT_OK;
}

}  // namespace tonal
