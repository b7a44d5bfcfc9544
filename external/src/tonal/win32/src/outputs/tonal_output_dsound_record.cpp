
/*
 * Records from a DirectSound capture device into a ring buffer with the length and format of a
 * target sound. Start opens the device, remembers the format, channel count, rate and length in
 * the output, and sets the capture running. GetPosition turns the device's byte position into
 * samples with those remembered values, while Lock and Unlock expose the ring's bytes. Stop
 * releases whatever Start made, and also serves as the cleanup for a Start that fails midway.
 */
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_win32.h"

namespace tonal {

TonalResult DSoundRecordGetNumDrivers(OutputState* state, int32_t* count) {
    DSoundOutput* out = DSoundOf(state);
    return DSoundListCount(out, true, count);
}

TonalResult DSoundRecordGetDriverInfo(OutputState* state, int32_t driver, char* name, int32_t length, void* guid) {
    DSoundOutput* out = DSoundOf(state);
    return DSoundListInfo(out, true, driver, name, length, guid);
}

// The sound only supplies format, channels, rate and length; nothing is written to it here. A
// negative driver picks the system's default capture device.
TonalResult DSoundRecordStart(OutputState* state, int32_t driver, void* sound, int32_t loop) {
    DSoundOutput* out = DSoundOf(state);
    const SoundI* target = static_cast<const SoundI*>(sound);
    if (!target || target->length == 0 || target->channels <= 0)
        return RESULT_INVALID_PARAM;
    // The library's entry points are used only after this load has succeeded.
    TonalResult result = DSoundLoad(out);
    if (result == RESULT_OK)
        result = DSoundEnumerate(out, &out->captureDrivers, out->captureEnumerate);
    if (result != RESULT_OK)
        return result;
    if (!out->captureCreate)
        return RESULT_OUTPUT_DRIVER_CALL;
    if (driver >= out->captureDrivers.count)
        return RESULT_INVALID_PARAM;
    // Only the upper bound was tested above, so a negative index is caught here and becomes a null
    // GUID, which DirectSound reads as the default device.
    const GUID* guid = driver >= 0 ? &out->captureDrivers.guids[driver] : nullptr;
    if (FAILED(out->captureCreate(guid, &out->capture, nullptr))) {
        out->capture = nullptr;
        return RESULT_OUTPUT_DRIVER_CALL;
    }
    // A format without a fixed number of bits per sample can't be captured. Its zero would also
    // end up as a divisor in DSoundRecordGetPosition.
    uint32_t bits = 0;
    if (TonalFormatGetBits(target->format, &bits) != RESULT_OK || bits == 0) {
        DSoundRecordStop(state);
        return RESULT_FORMAT;
    }
    // The capture buffer is an image of the sound: the ring is as long as the sound.
    out->recordFormat = target->format;
    out->recordChannels = target->channels;
    out->recordRate = int32_t(target->defaultFrequency);
    out->recordRingLength = target->length;
    OutputWaveFormat wave = OutputExtensibleFormat(target->format, bits, target->channels, uint32_t(out->recordRate));
    WAVEFORMATEX* format = reinterpret_cast<WAVEFORMATEX*>(wave.bytes);
    // The product is taken in 64 bits so that a long sound can't wrap into a small, valid-looking
    // size. 44100 samples of 16-bit stereo give 4 * 44100 = 176400 bytes.
    uint64_t bytes = uint64_t(format->nBlockAlign) * target->length;
    DSCBUFFERDESC desc = {};
    desc.dwSize = sizeof(DSCBUFFERDESC);
    desc.dwBufferBytes = DWORD(bytes);
    desc.lpwfxFormat = format;
    // The size test stands before the create call, so a size cut down by the DWORD cast above
    // never reaches the device.
    if (bytes > DSBSIZE_MAX || FAILED(out->capture->CreateCaptureBuffer(&desc, &out->captureBuffer, nullptr))) {
        // Has to be null before the stop below, which would otherwise call Stop and Release
        // through it.
        out->captureBuffer = nullptr;
        DSoundRecordStop(state);
        return RESULT_FORMAT;
    }
    // Without looping, capture ends when the ring has been filled once.
    if (FAILED(out->captureBuffer->Start(loop ? DSCBSTART_LOOPING : 0))) {
        DSoundRecordStop(state);
        return RESULT_OUTPUT_DRIVER_CALL;
    }
    return RESULT_OK;
}

// Works from any state, including nothing started or only the device opened, and always returns
// RESULT_OK. Clearing the pointers makes a repeated call do nothing.
TonalResult DSoundRecordStop(OutputState* state) {
    DSoundOutput* out = DSoundOf(state);
    if (out->captureBuffer) {
        out->captureBuffer->Stop();
        out->captureBuffer->Release();
    }
    out->captureBuffer = nullptr;
    if (out->capture)
        out->capture->Release();
    out->capture = nullptr;
    return RESULT_OK;
}

TonalResult DSoundRecordGetPosition(OutputState* state, uint32_t* position) {
    DSoundOutput* out = DSoundOf(state);
    if (!position)
        return RESULT_INVALID_PARAM;
    // The read position is the one reported: data up to it is ready, while the stretch from there
    // to the capture position may still be in transfer.
    DWORD capture = 0, read = 0;
    if (!out->captureBuffer || FAILED(out->captureBuffer->GetCurrentPosition(&capture, &read)))
        return RESULT_OUTPUT_DRIVER_CALL;
    uint32_t bits = 0, lengthBytes = 0;
    TonalResult result = TonalFormatGetBits(out->recordFormat, &bits);
    if (result == RESULT_OK)
        result = TonalSamplesToBytes(out->recordRingLength, &lengthBytes, uint32_t(out->recordChannels), out->recordFormat);
    if (result != RESULT_OK)
        return result;
    // A position at or past the ring's end is treated as a driver failure and reported as 0. Below
    // it the bytes become samples: with 16-bit stereo, byte 4000 gives 32000 / 16 / 2 = 1000. The
    // ring is at most DSBSIZE_MAX bytes, so the multiplication by 8 stays within 32 bits.
    if (read >= lengthBytes || bits == 0) {
        *position = 0;
        return RESULT_OUTPUT_DRIVER_CALL;
    }
    *position = read * 8 / bits / uint32_t(out->recordChannels);
    return RESULT_OK;
}

// Offset and length are in bytes. The region may wrap past the end of the ring, in which case the
// second pointer and length describe the rest. The lengths are written only when the lock
// succeeds, and the result is RESULT_OK either way, so callers should preset them to zero.
TonalResult DSoundRecordLock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                             uint32_t* firstLength, uint32_t* secondLength) {
    DSoundOutput* out = DSoundOf(state);
    DWORD length1 = 0, length2 = 0;
    if (out->captureBuffer && SUCCEEDED(out->captureBuffer->Lock(offset, length, first, &length1, second, &length2, 0))) {
        *firstLength = length1;
        *secondLength = length2;
    }
    return RESULT_OK;
}

// Takes the pointers and lengths a lock gave out. With no capture buffer it does nothing.
TonalResult DSoundRecordUnlock(OutputState* state, void* first, void* second, uint32_t firstLength,
                               uint32_t secondLength) {
    DSoundOutput* out = DSoundOf(state);
    if (out->captureBuffer)
        out->captureBuffer->Unlock(first, firstLength, second, secondLength);
    return RESULT_OK;
}

}  // namespace tonal
