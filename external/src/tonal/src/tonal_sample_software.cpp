/*
 * Keeps a software sample's data in a 16-byte aligned block with guard room before and after it,
 * or in memory the caller supplies. Create works out the sizes and allocates. The loop guard
 * overwrites the bytes after the loop end, so those are first kept in guardSave, and guardApplied
 * tells whether the data currently holds the guard. Code that hands out the data, moves the loop
 * or swaps the memory must take the guard off first; lockOwn does so only for regions that touch
 * it, and unlockOwn writes it again.
 */
#include "external/src/tonal/src/tonal_sample_software.h"

#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_os.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_sample_software"

namespace tonal {

namespace {

constexpr uint32_t SPECIAL_MEMORY = 0x400000;
constexpr uint32_t GUARD_FRAMES = 4;

// For these formats Create takes the size from the wave's byte length instead of its sample count,
// and sets up no guard.
bool Compressed(int32_t format) {
    return format == SOUND_FORMAT_ADPCM64 || format == SOUND_FORMAT_BYTES1 || format == SOUND_FORMAT_BYTES2;
}

// The pool keeps the type only where the library's memory-type mask allows it.
uint32_t SpecialType(uint32_t mode) {
    // Allocation and free both get the memory type from here, so they agree as long as this mode
    // bit stays the same between them.
    return (mode & MODE_SPECIAL_MEMORY) ? SPECIAL_MEMORY : 0;
}

}  // namespace

SampleSoftware::SampleSoftware(SystemI* system) : Sample(system) {}

TonalResult SampleSoftware::Create(SystemI* system, uint32_t mode, const CodecWaveFormat* wave, Sample** out) {
    if (!out)
        return RESULT_INVALID_PARAM;
    uint32_t bits = 0;
    if (wave && (TonalFormatGetBits(wave->format, &bits) != RESULT_OK ||
                 (wave->format != SOUND_FORMAT_NONE && bits == 0 && !Compressed(wave->format))))
        return RESULT_FORMAT;
    // The out parameter is also an input: it must be null to get a new sample, otherwise it must
    // point to a SampleSoftware, which is filled in.
    SampleSoftware* sample = static_cast<SampleSoftware*>(*out);
    const bool made = !sample;
    if (made) {
        void* memory = TONAL_CALLOC(sizeof(SampleSoftware));
        if (!memory)
            return RESULT_MEMORY;
        sample = new (memory) SampleSoftware(system);
    }
    auto fail = [&](TonalResult result) {
        // A sample passed in by the caller is not released on failure.
        if (made)
            sample->release(true);
        return result;
    };
    sample->mode = mode;
    if (wave) {
        sample->format = wave->format;
        sample->channels = wave->channels;
        sample->length = wave->lengthPcm;
        if (Compressed(wave->format)) {
            sample->size = wave->lengthBytes;
        } else {
            TonalResult result =
                TonalSamplesToBytes(wave->lengthPcm, &sample->size, uint32_t(wave->channels), wave->format);
            if (result == RESULT_OK)
                result = TonalSamplesToBytes(GUARD_FRAMES, &sample->guardBytes, uint32_t(wave->channels),
                                             wave->format);
            if (result != RESULT_OK)
                return fail(result);
            // Four frames of 16-bit mono take 8 bytes and fit inline; 16-bit stereo needs 16 and
            // gets its own allocation.
            if (sample->guardBytes <= sizeof(sample->guardInline)) {
                sample->guardSave = sample->guardInline;
            } else {
                sample->guardSave = static_cast<uint8_t*>(TONAL_ALLOC(sample->guardBytes));
                if (!sample->guardSave)
                    return fail(RESULT_MEMORY);
            }
        }
    }
    // With MODE_MEMORY_POINT nothing is allocated, and a new sample's data stays null until
    // setData.
    if (!(mode & MODE_MEMORY_POINT)) {
        // Room for the data, a guard on either side and up to 15 bytes of alignment. The sum is
        // done in 64 bits so that it cannot wrap before the limit is tested.
        const uint64_t bytes = uint64_t(sample->size) + 2ull * sample->guardBytes + 16;
        if (bytes > 0x7FFFFFFFull)
            return fail(RESULT_MEMORY);
        sample->allocation = TonalMemAlloc(uint32_t(bytes), TONAL_SOURCE, __LINE__, SpecialType(mode), true);
        if (!sample->allocation)
            return fail(RESULT_MEMORY);
        // Skips the front guard, then rounds up to 16: an allocation at 0x1004 with 16 guard bytes
        // gives 0x1023, rounded down to 0x1020, which leaves 28 bytes in front.
        const uintptr_t at = reinterpret_cast<uintptr_t>(sample->allocation) + sample->guardBytes + 15;
        sample->data = reinterpret_cast<uint8_t*>(at & ~uintptr_t(15));
    }
    *out = sample;
    return RESULT_OK;
}

TonalResult SampleSoftware::release(bool freeThis) {
    if (flags & SOUND_FLAG_RELEASING)
        return RESULT_INVALID_HANDLE;
    // Waits for an open to finish or fail and for a read to end, since either may still be using
    // the memory freed below.
    while ((openState != OPENSTATE_READY && openState != OPENSTATE_ERROR) || (flags & SOUND_FLAG_READING))
        TonalSleep(2);
    TonalResult result = system->stopChannelsOfSound(this);
    if (result != RESULT_OK)
        return result;
    if (allocation)
        TonalMemFree(allocation, TONAL_SOURCE, __LINE__, SpecialType(mode));
    allocation = nullptr;
    data = nullptr;
    // The inline buffer is part of the object and must not go to the heap's free.
    if (guardSave && guardSave != guardInline)
        TONAL_FREE(guardSave);
    guardSave = nullptr;
    return Sample::release(freeThis);
}

// Loop guard -----------------------------------------------------------------------

void SampleSoftware::removeGuard() {
    if (!guardApplied)
        return;
    // Uses the offset stored when the guard was written, so it hits the right bytes even if the
    // loop has moved since.
    memcpy(data + guardOffset, guardSave, guardBytes);
    guardApplied = 0;
}

void SampleSoftware::applyGuard() {
    // The range test depends on the PCM formats being consecutive in the enumeration.
    if (!guardSave || !data || format < SOUND_FORMAT_PCM8 || format > SOUND_FORMAT_PCMFLOAT)
        return;
    // A guard already there holds the guard, not the data: put the data back first.
    removeGuard();
    // The old guard is already off at this point, so a sample that no longer loops is left with
    // its plain data.
    if (loopLength == 0 || inParentSentence())
        return;
    // Byte positions: for 16-bit stereo with loopStart 100 and loopLength 50, start is 400, end
    // 600 and frame 4, with 16 guard bytes.
    uint32_t end = 0, start = 0, frame = 0;
    TonalSamplesToBytes(loopStart + loopLength, &end, uint32_t(channels), format);
    TonalSamplesToBytes(loopStart, &start, uint32_t(channels), format);
    TonalSamplesToBytes(1, &frame, uint32_t(channels), format);
    // Memory of the caller has no room of ours around it.
    if (!allocation && (uint64_t(end) + guardBytes > size || end < guardBytes + frame))
        return;
    const uint32_t width = frame / uint32_t(channels);
    if (mode & MODE_LOOP_BIDI) {
        memcpy(guardSave, data + end, guardBytes);
        guardApplied = 1;
        guardOffset = end;
        // Sample k after the end mirrors sample (channels + k) before it.
        for (uint32_t k = 0; k < guardBytes / width; ++k)
            memcpy(data + end + k * width, data + end - (uint32_t(channels) + k) * width, width);
    } else if (mode & MODE_LOOP_NORMAL) {
        // The save has to come before the copy that overwrites these bytes.
        memcpy(guardSave, data + end, guardBytes);
        guardApplied = 1;
        guardOffset = end;
        // With the numbers above, bytes 400 to 415 go to 600 to 615, so a reader passing frame 149
        // finds frame 100 next. A loop shorter than the guard makes the two ranges overlap, which
        // memmove allows.
        memmove(data + end, data + start, guardBytes);
    }
}

// Memory -------------------------------------------------------------------------

TonalResult SampleSoftware::lockOwn(uint32_t offset, uint32_t length_, void** first, void** second,
                                    uint32_t* firstLength, uint32_t* secondLength) {
    // The outputs are cleared before the checks, so a failed lock leaves null pointers and zero
    // lengths.
    if (first)
        *first = nullptr;
    if (second)
        *second = nullptr;
    if (firstLength)
        *firstLength = 0;
    if (secondLength)
        *secondLength = 0;
    // With offset below size and length at most size, a region wraps past the end once at most.
    if (!first || !firstLength || !data || offset >= size || length_ > size)
        return RESULT_INVALID_PARAM;
    const uint64_t end = uint64_t(offset) + length_;
    // A region over the guard sees and writes the data, not the guard.
    if (guardApplied) {
        const uint64_t from = guardOffset, to = uint64_t(guardOffset) + guardBytes;
        // The region is either one run or a tail plus a run from byte 0. With size 1000, offset
        // 900 and length 300 it covers 900 to 999 and 0 to 199, so a guard at 600 stays in place.
        const bool head = offset < to && (end > size ? size : end) > from;
        const bool wrapped = end > size && from < end - size;
        if (head || wrapped)
            removeGuard();
    }
    *first = data + offset;
    if (end > size) {
        *firstLength = size - offset;
        if (second)
            *second = data;
        if (secondLength)
            *secondLength = uint32_t(end - size);
    } else {
        *firstLength = length_;
    }
    return RESULT_OK;
}

TonalResult SampleSoftware::unlockOwn(void*, void*, uint32_t, uint32_t) {
    // Runs even when the lock left the guard alone, because the caller may have rewritten the loop
    // start that the guard copies.
    applyGuard();
    return RESULT_OK;
}

TonalResult SampleSoftware::setMode(uint32_t bits) {
    TonalResult result = Sample::setMode(bits);
    // The mode bits choose the kind of guard, or none, so it is rebuilt after each change.
    applyGuard();
    return result;
}

TonalResult SampleSoftware::setLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) {
    // The guard moves with the loop end.
    const bool guarded = guardApplied;
    removeGuard();
    TonalResult result = Sample::setLoopPoints(start, startUnit, end, endUnit);
    // If the new points are refused, a guard that was there before is written again.
    if (guarded || result == RESULT_OK)
        applyGuard();
    return result;
}

TonalResult SampleSoftware::setData(void* memory) {
    // Must precede the pointer change, or the saved bytes would later be written into the new
    // memory.
    removeGuard();
    data = static_cast<uint8_t*>(memory);
    return RESULT_OK;
}

}  // namespace tonal
