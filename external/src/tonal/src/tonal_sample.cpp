/*
 * Implements a sample that is either whole, with locks going to the concrete kind's lockOwn and
 * unlockOwn, or split into single-channel parts. A lock of a split sample gathers the parts'
 * bytes, interleaved, into a staging buffer shared through the system, and unlock scatters them
 * back. The staging lock stays held from a successful split lock until the matching unlock, so the
 * two calls must be paired. Setters apply to the sample first and then to its parts, and release
 * also releases the parts.
 */
#include "external/src/tonal/src/tonal_sample.h"

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_sample"

namespace tonal {

namespace {

// Bytes that move together when sub-samples are interleaved; 0 for formats
// that cannot be split.
uint32_t InterleaveUnit(int32_t format, int32_t parts) {
    switch (format) {
    case SOUND_FORMAT_PCM8:
    case SOUND_FORMAT_BYTES1:
        return 1;
    case SOUND_FORMAT_PCM16:
    case SOUND_FORMAT_ADPCM14:
        return 2;
    case SOUND_FORMAT_PCM24:
        return 3;
    case SOUND_FORMAT_PCM32:
    case SOUND_FORMAT_PCMFLOAT:
        return 4;
    case SOUND_FORMAT_ADPCM64:
        // Two parts alternate in runs of 4 bytes, other counts in runs of 36. With six parts a
        // full interleaved frame is therefore 6 * 36 = 216 bytes.
        return parts == 2 ? 4 : 36;
    case SOUND_FORMAT_ADPCM28:
        return 16;
    default:
        return 0;
    }
}

// The two parts a sub-sample lock gave, read or written as one run of bytes.
struct Parts {
    uint8_t* data[2];
    uint32_t length[2];

    // Hides the wrap of a part's lock: with length[0] = 10, byte 12 is data[1][2]. The caller
    // keeps i below the sum of both lengths.
    uint8_t& at(uint32_t i) { return i < length[0] ? data[0][i] : data[1][i - length[0]]; }
};

// Moves sub-sample `index` of `count` between its parts and the staging
// buffer, `unit` bytes at a time, at most `limit` bytes of the sub-sample.
void Interleave(uint8_t* staging, Parts& parts, uint32_t limit, uint32_t unit, int32_t index, int32_t count,
                bool toStaging) {
    // The limit is the part's share of the staging bytes. A part that hands out more than was
    // asked for must not push the writes beyond the buffer.
    uint32_t total = parts.length[0] + parts.length[1];
    if (total > limit)
        total = limit;
    // Drops a trailing partial unit, which the inner loop would otherwise run past.
    total -= total % unit;
    for (uint32_t at = 0, k = 0; at < total; at += unit, ++k) {
        // Unit k of this part lands behind k full frames and the parts before it. For 2 parts of
        // 2-byte units, unit 2 of part 1 starts at (2 * 2 + 1) * 2 = byte 10.
        uint8_t* frame = staging + (k * uint32_t(count) + uint32_t(index)) * unit;
        for (uint32_t b = 0; b < unit; ++b) {
            if (toStaging)
                frame[b] = parts.at(at + b);
            else
                parts.at(at + b) = frame[b];
        }
    }
}

// Locks a sub-sample's share, moves it, unlocks.
TonalResult Transfer(Sample* sub, uint8_t* staging, uint32_t offset, uint32_t length, uint32_t unit, int32_t index,
                     int32_t count, bool toStaging) {
    Parts parts = {};
    void* first = nullptr;
    void* second = nullptr;
    TonalResult result = sub->lock(offset, length, &first, &second, &parts.length[0], &parts.length[1]);
    if (result != RESULT_OK)
        return result;
    parts.data[0] = static_cast<uint8_t*>(first);
    parts.data[1] = static_cast<uint8_t*>(second);
    // Without a second pointer its length must count as zero, or at() would index through null.
    if (!second)
        parts.length[1] = 0;
    Interleave(staging, parts, length, unit, index, count, toStaging);
    return sub->unlock(first, second, parts.length[0], parts.length[1]);
}

}  // namespace

Sample::Sample(SystemI* system) : SoundI(system) {}

TonalResult Sample::split(Sample* const* parts, int32_t count) {
    // A sample that already has parts is refused; release clears the count again.
    if (count < 1 || count > SAMPLE_MAX_SUBSAMPLES || numSubsamples)
        return RESULT_INVALID_PARAM;
    // Taken before any part is adopted, so running out of memory leaves the parts and their owners
    // untouched. From here on the parts belong to this sample, which releases them.
    staging = static_cast<uint8_t*>(
        TonalSharedBlockAddRef(&system->stagingBlock, SAMPLE_STAGING_BYTES, TONAL_SOURCE, __LINE__));
    if (!staging)
        return RESULT_MEMORY;
    for (int32_t i = 0; i < count; ++i) {
        subsamples[i] = parts[i];
        parts[i]->owner = this;  // what a channel playing a part reports
    }
    numSubsamples = count;
    return RESULT_OK;
}

TonalResult Sample::release(bool freeThis) {
    if (flags & SOUND_FLAG_RELEASING)
        return RESULT_INVALID_HANDLE;
    // Channels have to stop before the memory they play goes away. If that fails, nothing has been
    // freed yet.
    TonalResult result = system->stopChannelsOfSound(this);
    if (result != RESULT_OK)
        return result;
    if (staging)
        TonalSharedBlockRelease(&system->stagingBlock, TONAL_SOURCE, __LINE__);
    staging = nullptr;
    for (int32_t i = 0; i < numSubsamples; ++i) {
        if (subsamples[i])
            subsamples[i]->release(true);
        subsamples[i] = nullptr;
    }
    numSubsamples = 0;
    // Comes last because the base may free this object; no member may be touched afterwards.
    return SoundI::release(freeThis);
}

TonalResult Sample::lock(uint32_t offset, uint32_t length_, void** first, void** second, uint32_t* firstLength,
                         uint32_t* secondLength) {
    if (!numSubsamples)
        return lockOwn(offset, length_, first, second, firstLength, secondLength);
    // The second pointer and length are optional here, since the staging buffer is one unbroken
    // run.
    if (!first || !firstLength)
        return RESULT_INVALID_PARAM;
    if (mode & MODE_COMPRESSED)
        return RESULT_FORMAT;
    const int32_t n = numSubsamples;
    const uint32_t unit = InterleaveUnit(format, n);
    if (!unit)
        return RESULT_FORMAT;
    // Whole frames of every sub-sample, and never more than the staging buffer
    // holds: less than one frame locks nothing, and holds nothing either.
    const uint32_t frame = unit * uint32_t(n);
    // Three 16-bit parts make a 6-byte frame, so a request for 20000 bytes becomes 16384 / 6 * 6 =
    // 16380.
    const uint32_t capped = (length_ < SAMPLE_STAGING_BYTES ? length_ : SAMPLE_STAGING_BYTES) / frame * frame;
    if (capped == 0)
        return RESULT_INVALID_PARAM;
    // All argument and format checks come before this, so their early returns need no leave. On
    // success the lock stays held after return, because the caller works in the shared buffer
    // until unlock.
    TonalCritSectionEnter(system->stagingLock);
    *first = staging;
    *firstLength = capped;
    if (second)
        *second = nullptr;
    if (secondLength)
        *secondLength = 0;
    // Remembered for unlock, which writes back this range whatever lengths the caller passes.
    lockOffset = offset;
    lockLength = capped;
    for (int32_t i = 0; i < n; ++i) {
        if (!subsamples[i]->enabled)
            continue;
        // Offset and length are divided evenly among the parts: with 2 parts, offset 8 and 8
        // capped bytes lock 4 bytes at offset 4 in each.
        TonalResult result =
            Transfer(subsamples[i], staging, offset / uint32_t(n), capped / uint32_t(n), unit, i, n, true);
        if (result != RESULT_OK) {
            TonalCritSectionLeave(system->stagingLock);
            return result;
        }
    }
    locked = 1;
    return RESULT_OK;
}

TonalResult Sample::unlock(void* first, void* second, uint32_t firstLength, uint32_t secondLength) {
    if (!numSubsamples)
        return unlockOwn(first, second, firstLength, secondLength);
    // Rejects a pointer other than the staging buffer and an unlock without a lock, so the staging
    // lock is not left without having been entered.
    if (!first || !firstLength || first != staging || !locked)
        return RESULT_INVALID_PARAM;
    const int32_t n = numSubsamples;
    const uint32_t unit = InterleaveUnit(format, n);
    TonalResult result = RESULT_OK;
    // The first failing part ends the copying, but the staging lock is still left below and the
    // error returned.
    for (int32_t i = 0; i < n && result == RESULT_OK; ++i)
        result = Transfer(subsamples[i], staging, lockOffset / uint32_t(n), lockLength / uint32_t(n), unit, i, n,
                          false);
    locked = 0;
    TonalCritSectionLeave(system->stagingLock);
    return result;
}

// Default for kinds that supply no memory of their own.
TonalResult Sample::lockOwn(uint32_t, uint32_t, void**, void**, uint32_t*, uint32_t*) {
    return RESULT_SUBSOUNDS;
}

TonalResult Sample::unlockOwn(void*, void*, uint32_t, uint32_t) {
    return RESULT_OK;
}

TonalResult Sample::setData(void*) {
    return RESULT_NEEDS_SOFTWARE;
}

// Setters: the sample's own work, then the same for each sub-sample.

template <typename Call>
TonalResult Sample::andParts(TonalResult result, Call call) {
    for (int32_t i = 0; i < numSubsamples && result == RESULT_OK; ++i)
        result = call(subsamples[i]);
    return result;
}

TonalResult Sample::setDefaults(float frequency, float volume, float pan, int32_t priority) {
    // The qualified call runs the base version on this sample; an unqualified one would come back
    // here without end.
    return andParts(SoundI::setDefaults(frequency, volume, pan, priority),
                    [&](Sample* part) { return part->setDefaults(frequency, volume, pan, priority); });
}

TonalResult Sample::setVariations(float frequency, float volume, float pan) {
    return andParts(SoundI::setVariations(frequency, volume, pan),
                    [&](Sample* part) { return part->setVariations(frequency, volume, pan); });
}

TonalResult Sample::set3DMinMaxDistance(float minimum, float maximum) {
    return andParts(SoundI::set3DMinMaxDistance(minimum, maximum),
                    [&](Sample* part) { return part->set3DMinMaxDistance(minimum, maximum); });
}

TonalResult Sample::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume) {
    return andParts(SoundI::set3DConeSettings(insideAngle, outsideAngle, outsideVolume),
                    [&](Sample* part) { return part->set3DConeSettings(insideAngle, outsideAngle, outsideVolume); });
}

TonalResult Sample::setMode(uint32_t bits) {
    return andParts(SoundI::setMode(bits), [&](Sample* part) { return part->setMode(bits); });
}

TonalResult Sample::setLoopCount(int32_t count) {
    return andParts(SoundI::setLoopCount(count), [&](Sample* part) { return part->setLoopCount(count); });
}

TonalResult Sample::setLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) {
    // In samples: a byte offset of the whole sample is not one of a single channel.
    return andParts(SoundI::setLoopPoints(start, startUnit, end, endUnit), [&](Sample* part) {
        // The base call has already converted the points to loopStart and loopLength. The end is
        // inclusive: start 100 and length 50 give 149.
        return part->setLoopPoints(loopStart, TIMEUNIT_PCM, loopStart + loopLength - 1, TIMEUNIT_PCM);
    });
}

}  // namespace tonal
