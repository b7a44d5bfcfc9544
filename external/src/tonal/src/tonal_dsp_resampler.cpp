/*
 * Turns source audio at one rate into mixer blocks at another. Both read methods call produce,
 * which alternates between refill, storing source blocks in the ring, and resample, drawing output
 * from it; readPosition, fillPosition, endMarker and blocksToFill are the state they share.
 * DSPResampler pulls from a callback and also tracks the playing position and the start and end
 * clocks, while DSPResamplerUnit pulls from its inputs through DSPFilter::read. setup must come
 * first, since it allocates the ring and stores the output rate that setFrequency divides by.
 */
#include "external/src/tonal/src/tonal_dsp_resampler.h"

#include <cstring>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_assert.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_resampler"

namespace tonal {

namespace {

constexpr uint64_t ONE = uint64_t(1) << 32;

void Zero(float* buffer, uint32_t frames, int32_t channels) {
    if (frames && channels > 0)
        std::memset(buffer, 0, size_t(frames) * size_t(channels) * sizeof(float));
}

}  // namespace

TonalResult DSPResampler::setup(const DspDescription* d) {
    TonalResult result = DSPFilter::setup(d);
    if (result != RESULT_OK)
        return result;
    outputRate = system->outputRate;
    if (d->blockLength > 0) {
        blockLength = d->blockLength;
        sizingChannels = d->channels;
    } else {
        blockLength = system->blockLength;
        sizingChannels = system->maxInputChannels;
    }
    sourceFormat = d->format ? d->format : SOUND_FORMAT_PCMFLOAT;
    if (sourceFormat < SOUND_FORMAT_PCM8 || sourceFormat > SOUND_FORMAT_PCMFLOAT)
        return RESULT_FORMAT;
    if (sizingChannels <= 0 || d->channels > sizingChannels || blockLength <= overlap || blockLength > 0x1000000)
        return RESULT_INVALID_PARAM;
    ringLength = 2 * blockLength;
    const uint32_t frame = frameBytes(sizingChannels);
    // Frame 0 has overlap zeroed frames ahead of it, and 2 * overlap frames follow the ring's end
    // for the copy made by advanceFill. The remaining overlap and the 16 bytes leave room for
    // rounding the start up.
    ringRaw = TONAL_CALLOC((uint32_t(ringLength) + 4 * uint32_t(overlap)) * frame + 16);
    if (!ringRaw)
        return RESULT_MEMORY;
    const uintptr_t start = reinterpret_cast<uintptr_t>(ringRaw) + uintptr_t(overlap) * frame;
    ring = reinterpret_cast<uint8_t*>((start + 15) & ~uintptr_t(15));
    prime();
    position = 0;
    return RESULT_OK;
}

TonalResult DSPResampler::release(bool freeMemory) {
    void* raw = ringRaw;
    ringRaw = nullptr;
    ring = nullptr;
    // The base gets false because the object is destroyed and freed below, and only if the base
    // release succeeded; the ring memory goes in either case.
    TonalResult result = DSPFilter::release(false);
    if (raw)
        TONAL_FREE(raw);
    if (result == RESULT_OK && freeMemory) {
        this->~DSPResampler();
        TONAL_FREE(this);
    }
    return result;
}

void DSPResampler::prime() {
    endMarker = -1;
    readPosition = 0;
    fillPosition = 0;
    // Both halves of the ring are due, so the next produce fills them before it reads. Clearing
    // the finished flag lets a source that had ended play again.
    blocksToFill = 2;
    flags &= ~DSP_FLAG_FINISHED;
}

uint32_t DSPResampler::frameBytes(int32_t channels) const {
    uint32_t bytes = 0;
    TonalSamplesToBytes(1, &bytes, uint32_t(channels), sourceFormat);
    return bytes;
}

void DSPResampler::setFrequency(float hz) {
    frequency = hz;
    // Truncated to 32.32: 24000 Hz into a 48000 Hz output gives 0.5, or 0x80000000. Before setup
    // has stored an output rate the step is 0.
    step = outputRate > 0 ? uint64_t(double(hz) / double(outputRate) * 4294967296.0) : 0;
}

TonalResult DSPResampler::setPosition(uint32_t to, bool recurse) {
    TonalResult result = DSPFilter::setPosition(to, recurse);
    prime();
    position = uint64_t(to) << 32;
    return result;
}

TonalResult DSPResampler::attachSource(DSPI*) {
    return RESULT_DSP_CONNECTION;
}

void DSPResampler::advanceFill(int32_t written, bool ended, uint32_t frame) {
    fillPosition += blockLength;
    if (fillPosition >= ringLength)
        fillPosition = 0;
    // The block that reported the end still plays, so the marker goes to its far edge. After the
    // second block fillPosition has wrapped to 0 and ringLength is used instead.
    if (ended && endMarker == -1)
        endMarker = fillPosition ? fillPosition : ringLength;
    // Kernels read a few frames past the ring's end: they find its start there.
    if (written == 0)
        std::memcpy(ring + uint32_t(ringLength) * frame, ring, 2 * uint32_t(overlap) * frame);
}

TonalResult DSPResampler::refill(float*, int32_t, int32_t) {
    const int32_t channels = description.channels;
    const uint32_t frame = frameBytes(channels);
    TonalResult result = RESULT_OK;
    for (; blocksToFill > 0; --blocksToFill) {
        uint8_t* slot = ring + uint32_t(fillPosition) * frame;
        bool ended = false;
        // After the end, or without a callback, blocks become silence, so a kernel reading past
        // the end marker meets zeros and not old samples.
        if (endMarker == -1 && description.read) {
            callbackPrelude();
            result = description.read(&state, nullptr, reinterpret_cast<float*>(slot), uint32_t(blockLength),
                                      channels, channels);
            ended = result != RESULT_OK;
        } else {
            std::memset(slot, 0, uint32_t(blockLength) * frame);
        }
        advanceFill(fillPosition, ended, frame);
    }
    return result;
}

void DSPResampler::resample(float* out, uint32_t frames, int32_t channels) {
    if (!frames)
        return;
    ResamplePosition at = {uint32_t(readPosition), uint32_t(readPosition >> 32)};
    const ResampleStep by = {uint32_t(step), uint32_t(step >> 32)};
    ResampleKernelFor(step, system->resampler)(out, frames, ring, sourceFormat, &at, &by, channels);
    readPosition = uint64_t(at.hi) << 32 | at.lo;
}

int32_t DSPResampler::sourceChannels() const {
    return description.channels;
}

bool DSPResampler::produce(float* target, uint32_t offset, uint32_t n, float* scratch, int32_t channels,
                           int32_t speakerMode, TonalResult* sourceResult) {
    uint32_t produced = 0;
    while (produced < n) {
        const uint32_t left = n - produced;
        if (blocksToFill > 0)
            *sourceResult = refill(scratch, channels, speakerMode);
        // Asked after the refill, because a unit's ring width can change when its inputs are read.
        const int32_t width = sourceChannels();
        uint32_t chunk = left;
        Chunk kind = CHUNK_PLAIN;
        // A step of 0 must not reach the division below. At 256 it takes 2^24 output frames to
        // move by one source frame.
        if (step > 256) {
            // Chunks stop where the read leaves a block, so that a refill
            // never falls inside a kernel call.
            const int64_t at = int64_t(readPosition);
            const int64_t whole = at >> 32;
            // Boundaries sit overlap frames into a block, so the frames just behind the read
            // survive when the block it left is overwritten. With blockLength 1024 and overlap 4,
            // a read at 0 stops at 1028 and one at 1028 stops at 2052.
            const int64_t boundary = overlap + int64_t(blockLength) * ((whole - overlap) / blockLength + 1);
            int64_t distance = boundary * int64_t(ONE) - at;
            bool atEnd = false;
            if (endMarker != -1) {
                int64_t toEnd = int64_t(endMarker) * int64_t(ONE) - at;
                if (toEnd < 0)
                    toEnd += int64_t(ringLength) * int64_t(ONE);  // the end lies past the ring's wrap
                if (toEnd <= distance) {
                    distance = toEnd;
                    atEnd = true;
                }
            }
            // Rounded up to the first output frame on or past the stop: 10 frames at a step of 1.5
            // take 7 outputs and leave the read at 10.5. A read already on the end marker gives 0.
            const uint64_t frames = distance <= 0 ? 0 : (uint64_t(distance) + step - 1) / step;
            if (frames <= left) {
                chunk = uint32_t(frames);
                kind = atEnd ? CHUNK_END : CHUNK_BOUNDARY;
            }
        }
        resample(target + size_t(offset + produced) * size_t(width), chunk, width);
        // The read runs on into the copied start before it wraps: in a ring of 2048 with overlap
        // 4, 2052 becomes 4, with the same samples around it.
        if ((readPosition >> 32) >= uint64_t(ringLength + overlap))
            readPosition -= uint64_t(ringLength) << 32;
        produced += chunk;
        if (kind == CHUNK_END) {
            Zero(target + size_t(offset + produced) * size_t(width), n - produced, width);
            flags |= DSP_FLAG_FINISHED;
            return false;
        }
        // The block just left is due again, but it is refilled on the next pass or the next call,
        // when more output is wanted.
        if (kind == CHUNK_BOUNDARY)
            ++blocksToFill;
    }
    return true;
}

void DSPResampler::advancePosition(uint32_t n) {
    if (length >= 0 && int64_t(loopStart) + loopLength > length)
        loopLength = length - loopStart;
    if (loopLength < 0)
        loopLength = 0;
    const bool looping = (mode & 0x2) && loopCount != 0;
    // The highest whole frame still inside the loop or the source. A loop of 50 frames from 100
    // ends at 149, so position 150 goes back to 100. For an endless source that does not loop this
    // is -2, so the subtraction below is reached, and a loopLength of 0 makes it change nothing.
    const int64_t last = looping ? int64_t(loopStart) + loopLength - 1 : int64_t(length) - 1;
    position += uint64_t(n) * step;
    if (int64_t(position >> 32) <= last)
        return;
    const uint64_t loop = uint64_t(loopLength) << 32;
    if (looping || length == -1)
        position = position >= loop ? position - loop : 0;
    else
        position = uint64_t(length) << 32;
}

TonalResult DSPResampler::read(float* in, float** out, uint32_t* lengthInOut, int32_t, int32_t* outChannels,
                               int32_t speakerMode) {
    const int32_t channels = description.channels;
    float* target = mixBuffer ? mixBuffer : in;
    if (*lengthInOut > uint32_t(system->blockLength))
        *lengthInOut = uint32_t(system->blockLength);
    uint32_t n = *lengthInOut;
    *out = target;
    *outChannels = channels;
    if (flags & DSP_FLAG_FINISHED) {
        Zero(target, n, channels);
        return RESULT_OK;
    }
    flags &= ~DSP_FLAG_READING;
    // The output pointer is already set, so a unit marked as read answers with its buffer as it
    // stands and does not consume its source twice.
    if (flags & DSP_FLAG_READ)
        return RESULT_OK;

    const uint64_t clock = system->mixedSamples;
    uint32_t offset = 0;
    // At clock 1000 with n 512 and an end at 1200, cut is 312 and 200 frames still play. The
    // finished flag silences later reads; produce does not test it, so this block is completed.
    if (endClock && clock + n > endClock) {
        const uint64_t over = clock + n - endClock;
        const uint32_t cut = over < n ? uint32_t(over) : n;
        Zero(target + size_t(n - cut) * size_t(channels), cut, channels);
        n -= cut;
        flags |= DSP_FLAG_FINISHED;
    }
    // Works on what the end cut left. A start at 1100 in the same example gives 100 silent frames,
    // then 100 played from offset 100.
    if (startClock > clock) {
        const uint64_t wait = startClock - clock;
        const uint32_t delay = wait < n ? uint32_t(wait) : n;
        Zero(target, delay, channels);
        n -= delay;
        offset = delay;
    }
    TonalResult source = RESULT_OK;
    // The source's answer is dropped here: a failing callback ends the sound, yet the caller gets
    // RESULT_OK.
    produce(target, offset, n, in, channels, speakerMode, &source);
    advancePosition(n);
    return RESULT_OK;
}

int32_t DSPResamplerUnit::sourceChannels() const {
    return ringChannels;
}

TonalResult DSPResamplerUnit::attachSource(DSPI* source) {
    TonalResult result = addInputQueued(source, nullptr, nullptr, DSP_COMMAND_CONNECT_CHECKED);
    if (result != RESULT_OK)
        return result;
    prime();
    position = 0;
    return RESULT_OK;
}

TonalResult DSPResamplerUnit::refill(float* scratch, int32_t channels, int32_t speakerMode) {
    const int32_t entryIndex = system->mixBufferIndex;
    TonalResult result = RESULT_OK;
    for (; blocksToFill > 0; --blocksToFill) {
        const int32_t written = fillPosition;
        bool filled = false;
        if (endMarker == -1) {
            endOfBlock();  // the units below may be read again
            // Each block is read from the index the caller had, and the same index is put back
            // after the loop.
            system->mixBufferIndex = entryIndex;
            float* got = nullptr;
            int32_t gotChannels = channels;
            uint32_t frames = uint32_t(blockLength);
            // The block being resampled lives in the mix buffer: the inputs
            // are mixed in the caller's scratch instead.
            float* own = mixBuffer;
            mixBuffer = nullptr;
            result = DSPFilter::read(scratch, &got, &frames, channels, &gotChannels, speakerMode);
            mixBuffer = own;
            if (result == RESULT_OK && got && gotChannels > 0 && gotChannels <= sizingChannels) {
                ringChannels = gotChannels;
                float* slot = reinterpret_cast<float*>(ring) + size_t(written) * size_t(ringChannels);
                if (got != slot)
                    std::memmove(slot, got, size_t(frames) * size_t(ringChannels) * sizeof(float));
                // Inputs may deliver fewer frames than asked; silence fills the rest, since
                // fillPosition moves by a whole block.
                Zero(slot + size_t(frames) * size_t(ringChannels), uint32_t(blockLength) - frames, ringChannels);
                filled = true;
            } else {
                if (result == RESULT_OK)
                    result = RESULT_DSP_FORMAT;
                // Unlike in the callback engine, a failed block is not played: the end lies at its
                // start. If the first block fails that is frame 0, and produce gives only silence.
                endMarker = written;
            }
        }
        if (ringChannels == 0)
            ringChannels = channels < sizingChannels ? channels : sizingChannels;
        if (!filled)
            Zero(reinterpret_cast<float*>(ring) + size_t(written) * size_t(ringChannels), uint32_t(blockLength),
                 ringChannels);
        advanceFill(written, false, uint32_t(ringChannels) * uint32_t(sizeof(float)));
    }
    system->mixBufferIndex = entryIndex;
    return result;
}

void DSPResamplerUnit::resample(float* out, uint32_t frames, int32_t channels) {
    if (!frames)
        return;
    // At equal rates frames are copied without interpolation, ignoring the fraction of
    // readPosition. produce stops a chunk overlap frames past the ring's end at the latest, inside
    // the copied start.
    if (step == ONE) {
        const float* from = reinterpret_cast<const float*>(ring) + size_t(readPosition >> 32) * size_t(channels);
        std::memcpy(out, from, size_t(frames) * size_t(channels) * sizeof(float));
        readPosition += uint64_t(frames) << 32;
        return;
    }
    ResamplePosition at = {uint32_t(readPosition), uint32_t(readPosition >> 32)};
    const ResampleStep by = {uint32_t(step), uint32_t(step >> 32)};
    ResampleKernelFor(step, system->resampler)(out, frames, ring, SOUND_FORMAT_PCMFLOAT, &at, &by, channels);
    readPosition = uint64_t(at.hi) << 32 | at.lo;
}

TonalResult DSPResamplerUnit::read(float* in, float** out, uint32_t* lengthInOut, int32_t channels,
                                   int32_t* outChannels, int32_t speakerMode) {
    if (!mixBuffer)
        return TONAL_INTERNAL_ERROR;  // read before it was placed
    if (*lengthInOut > uint32_t(system->blockLength))
        *lengthInOut = uint32_t(system->blockLength);
    *out = mixBuffer;
    *outChannels = ringChannels ? ringChannels : channels;
    if (flags & DSP_FLAG_FINISHED) {
        Zero(mixBuffer, *lengthInOut, *outChannels);
        return RESULT_OK;
    }
    flags &= ~DSP_FLAG_READING;
    if (flags & DSP_FLAG_READ)
        return RESULT_OK;
    TonalResult source = RESULT_OK;
    produce(mixBuffer, 0, *lengthInOut, in, channels, speakerMode, &source);
    *outChannels = ringChannels;
    // The last refill's answer in this call goes to the caller; without a refill it is RESULT_OK.
    return source;
}

}  // namespace tonal
