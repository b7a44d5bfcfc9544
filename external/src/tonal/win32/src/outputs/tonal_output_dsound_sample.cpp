/*
 * Makes and manages samples that live in DirectSound secondary buffers. DSoundCreateSample checks
 * the format against the DirectSound version, chooses buffer flags and a wave format, creates the
 * buffer and fills it with silence through the sample's own lock and unlock. Those convert 8-bit
 * data between the library's signed form and DirectSound's unsigned one. Each buffer's size is
 * counted in the output's hardwareMemory from creation until release.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_sample.h"

#include <cstring>
#include <iterator>
#include <new>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_win32.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_output_dsound_sample"

namespace tonal {

const GUID kIID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

namespace {

const GUID kAlgorithmNoVirtualization = {0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID kAlgorithmHrtfLight = {0xC2413342, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID kAlgorithmHrtfFull = {0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};

constexpr uint32_t kSpeakerMasks[] = {0, 0x4, 0x3, 0x33, 0x37, 0x3F, 0x63F};

// Signed and unsigned 8-bit samples differ in their top bit only.
void FlipSign(void* data, uint32_t length) {
    // Flipping is its own inverse, so the same call serves lock and unlock: 0x00 becomes 0x80 and
    // back again. A null pointer is allowed, as the second part of a lock that doesn't wrap is
    // null.
    uint8_t* p = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; p && i < length; i++)
        p[i] ^= 0x80;
}

// The formats that a basic WAVE_FORMAT_PCM header describes fully: 8 or 16 bits, mono or stereo.
bool IsPlainPcm(int32_t format, int32_t channels) {
    return channels <= 2 && (format == SOUND_FORMAT_PCM8 || format == SOUND_FORMAT_PCM16);
}

}  // namespace

TonalResult SampleDSound::release(bool freeThis) {
    // Blocks, polling every 2 ms, until openState has one of the two accepted values, so nothing
    // is freed before then.
    while (openState != OPENSTATE_READY && openState != 2)
        Sleep(2);
    // A unique sample's channels play its own buffer.
    TonalResult result = system->stopChannelsOfSound(this);
    // If the channels can't be stopped, nothing has been released yet and the sample remains
    // usable.
    if (result != RESULT_OK)
        return result;
    // Both are set only once a buffer has been created and counted, so a sample that failed
    // earlier subtracts nothing.
    if (output && buffer)
        output->hardwareMemory -= bytes;
    // The 3D interface belongs to the buffer and goes first. Both pointers are then cleared before
    // the base class may free the object.
    if (buffer3D)
        buffer3D->Release();
    if (buffer)
        buffer->Release();
    buffer3D = nullptr;
    buffer = nullptr;
    return Sample::release(freeThis);
}

TonalResult SampleDSound::lockOwn(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                               uint32_t* secondLength) {
    if (!buffer)
        return RESULT_INVALID_PARAM;
    DWORD length1 = 0, length2 = 0;
    HRESULT hr = buffer->Lock(offset, length, first, &length1, second, &length2, 0);
    if (hr == E_INVALIDARG)
        return RESULT_INVALID_PARAM;
    if (FAILED(hr))
        return RESULT_OUTPUT_DRIVER_CALL;
    if (hr == 2) {
        buffer->Restore();
        buffer->Play(0, 0, DSBPLAY_LOOPING | (software ? DSBPLAY_LOCSOFTWARE : DSBPLAY_LOCHARDWARE));
    }
    *firstLength = length1;
    *secondLength = length2;
    // The flip is done in place in the buffer's memory, so every lock needs its unlock, or the
    // 8-bit data stays in signed form.
    if (format == SOUND_FORMAT_PCM8) {
        FlipSign(*first, length1);
        FlipSign(*second, length2);
    }
    return RESULT_OK;
}

TonalResult SampleDSound::unlockOwn(void* first, void* second, uint32_t firstLength, uint32_t secondLength) {
    if (!buffer)
        return RESULT_INVALID_PARAM;
    // Has to come before Unlock, after which the memory may no longer be touched. The lengths must
    // be those the lock returned, or part of the data keeps the wrong sign.
    if (format == SOUND_FORMAT_PCM8) {
        FlipSign(first, firstLength);
        FlipSign(second, secondLength);
    }
    return FAILED(buffer->Unlock(first, firstLength, second, secondLength)) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

TonalResult DSoundCreateSample(DSoundOutput* output, uint32_t mode, const DSoundSampleDesc* desc,
                               SampleDSound** sample) {
    if (!sample)
        return RESULT_INVALID_PARAM;
    // Stays 0 when there is no description; that case returns before the size is worked out.
    uint32_t bits = 0;
    if (desc) {
        // These two formats are left to the software path; the separate result code tells the
        // caller so.
        if (desc->format == SOUND_FORMAT_ADPCM64 || desc->format == SOUND_FORMAT_BYTES2)
            return RESULT_NEEDS_SOFTWARE;
        // SOUND_FORMAT_NONE may pass with 0 bits, but its size then comes out as 0 bytes and is
        // refused below.
        if (TonalFormatGetBits(desc->format, &bits) != RESULT_OK || (bits == 0 && desc->format != SOUND_FORMAT_NONE))
            return RESULT_FORMAT;
        // Below version 9 the buffers are limited to 16 bits and two channels; 3D buffers take 8-
        // or 16-bit mono or stereo in any version.
        if (desc->channels <= 0 || (output->version < 9 && (bits > 16 || desc->channels > 2)))
            return RESULT_FORMAT;
        if (mode & DSMODE_3D && (desc->channels > 2 || !IsPlainPcm(desc->format, desc->channels)))
            return RESULT_FORMAT;
    }
    SampleDSound* made = *sample;
    // Remembers who owns the sample: one made here is destroyed on failure, one passed in stays
    // with the caller.
    bool ours = !made;
    if (ours) {
        void* memory = TONAL_CALLOC(sizeof(SampleDSound));
        if (!memory)
            return RESULT_MEMORY;
        // The constructor runs in the allocated block, so the member defaults, null buffers among
        // them, hold before any failure path calls release.
        made = new (memory) SampleDSound(output->system);
    }
    if (!desc) {
        *sample = made;
        return RESULT_OK;
    }
    // *sample is assigned only on success, so after a failure a null pointer passed in is still
    // null.
    auto fail = [&](TonalResult result) {
        if (ours)
            made->release(true);
        return result;
    };
    // Worked out in 64 bits and checked before it is narrowed to a DWORD. 1024 samples of 16-bit
    // mono give 1024 * 16 / 8 * 1 = 2048 bytes.
    uint64_t bytes = uint64_t(desc->length) * bits / 8 * uint32_t(desc->channels);
    if (bytes == 0 || bytes > DSBSIZE_MAX)
        return fail(RESULT_INVALID_PARAM);
    bool unique = mode & DSMODE_UNIQUE;
    DWORD flags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
    if (output->desktopWindow)
        flags |= DSBCAPS_GLOBALFOCUS;
    // A buffer that isn't unique gets its hardware or software voice when it is played; a unique
    // one has its location fixed here.
    if (!unique)
        flags |= DSBCAPS_LOCDEFER;
    made->software = 1;
    bool software3D = false;
    if (mode & DSMODE_3D) {
        if (!output->software3D)
            made->software = 0;
        // 3D buffers take CTRL3D and 2D ones CTRLPAN, as DirectSound does not allow the two
        // together.
        flags |= DSBCAPS_CTRL3D;
        software3D = output->software3D;
        if (unique)
            flags |= output->software3D ? DSBCAPS_LOCSOFTWARE : DSBCAPS_LOCHARDWARE;
    } else {
        if (!output->software2D && IsPlainPcm(desc->format, desc->channels))
            made->software = 0;
        flags |= DSBCAPS_CTRLPAN;
        if (unique)
            flags |= output->software2D ? DSBCAPS_LOCSOFTWARE : DSBCAPS_LOCHARDWARE;
    }
    DSBUFFERDESC bufferDesc = {};
    bufferDesc.dwSize = sizeof(DSBUFFERDESC);
    bufferDesc.dwFlags = flags;
    bufferDesc.dwBufferBytes = DWORD(bytes);
    // The algorithm applies to software 3D only; otherwise the GUID stays zero. The bits are
    // tested in order and the first wins, so flags of 0x600 choose no virtualization over light
    // HRTF.
    if (software3D) {
        uint32_t algorithm = output->initFlags;
        bufferDesc.guid3DAlgorithm = algorithm & 0x200   ? kAlgorithmNoVirtualization
                                     : algorithm & 0x400 ? kAlgorithmHrtfLight
                                     : algorithm & 0x800 ? kAlgorithmHrtfFull
                                                         : GUID{};
    }
    // The rate is the channel's to set; the buffer is made at 44100 Hz.
    OutputWaveFormat wave = OutputExtensibleFormat(desc->format, bits, desc->channels, 44100);
    WAVEFORMATEXTENSIBLE* extensible = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(wave.bytes);
    // Turns the extensible header back into a basic PCM one: with cbSize 0 the fields after the
    // WAVEFORMATEX part are not read.
    if (output->version < 9 || mode & DSMODE_3D || IsPlainPcm(desc->format, desc->channels)) {
        extensible->Format.wFormatTag = WAVE_FORMAT_PCM;
        extensible->Format.cbSize = 0;
    } else {
        uint32_t mask = desc->channelMask & 0xFFFFF;
        // The sample's own channel mask has priority. Without one, the speaker mode indexes the
        // table after a bounds check, so mode 3 gives 0x33; a mode outside it leaves the mask at
        // 0.
        if (!mask && output->speakerMode >= 0 && output->speakerMode < int32_t(std::size(kSpeakerMasks)))
            mask = kSpeakerMasks[output->speakerMode];
        extensible->dwChannelMask = mask;
    }
    bufferDesc.lpwfxFormat = &extensible->Format;
    if (FAILED(output->device->CreateSoundBuffer(&bufferDesc, &made->buffer, nullptr))) {
        made->buffer = nullptr;
        return fail(RESULT_OUTPUT_CREATE_BUFFER);
    }
    // Set before the first lock below, because the sign flip depends on the format and the release
    // after a failure needs output and bytes to take back the count.
    made->output = output;
    made->mode = mode;
    made->format = desc->format;
    made->channels = desc->channels;
    made->bytes = uint32_t(bytes);
    output->hardwareMemory += made->bytes;
    if (output->hardwareMemory > output->hardwareMemoryPeak)
        output->hardwareMemoryPeak = output->hardwareMemory;
    // Only a unique sample gets its 3D interface here, since it is played on this very buffer.
    if (mode & DSMODE_3D && unique &&
        FAILED(made->buffer->QueryInterface(kIID_IDirectSound3DBuffer, reinterpret_cast<void**>(&made->buffer3D)))) {
        made->buffer3D = nullptr;
        return fail(RESULT_OUTPUT_CREATE_BUFFER);
    }
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    TonalResult result = made->lock(0, made->bytes, &first, &second, &firstLength, &secondLength);
    if (result != RESULT_OK)
        return fail(result);
    // Zero is silence in the library's signed form. For 8-bit samples the unlock flips it to 0x80,
    // the midpoint of unsigned data; zeros written straight to the buffer would be full negative
    // level.
    std::memset(first, 0, firstLength);
    if (second)
        std::memset(second, 0, secondLength);
    result = made->unlock(first, second, firstLength, secondLength);
    if (result != RESULT_OK)
        return fail(result);
    made->buffer->SetCurrentPosition(0);
    // The length is in samples, unlike bytes, and is set only once the buffer has been filled.
    made->length = desc->length;
    *sample = made;
    return RESULT_OK;
}

}  // namespace tonal
