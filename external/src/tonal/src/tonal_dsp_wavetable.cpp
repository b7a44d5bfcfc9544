/*
 * Plays a sample into float blocks, resampled to the mix rate. The position is a 32.32 fixed-point
 * frame number and `step` is its advance per output frame. arm() clears both, so setFrequency()
 * has to follow it before the sound can move. read() cuts a block at the start and end clocks, at
 * loop points and at the ends of sentence entries, and resample() renders each piece while keeping
 * the kernels off frames that do not hold the sound. mixInto() is a shortcut for plain mono 16-bit
 * blocks and declines whatever read() would have to cut.
 */
#include "external/src/tonal/src/tonal_dsp_wavetable.h"

#include <cstring>

#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

// One whole frame in 32.32 fixed point.
constexpr uint64_t ONE = uint64_t(1) << 32;

void Zero(float* out, uint32_t frames, int32_t channels) {
    memset(out, 0, size_t(frames) * size_t(channels) * sizeof(float));
}

// The cast holds only for units that are a DSPWaveTable, so this callback must not go into the
// description of another class.
TonalResult Seek(DspState* state, uint32_t frames) {
    return static_cast<DSPWaveTable*>(DSPI::FromState(state))->seek(frames);
}

TonalResult NoParameter(DspState*, int32_t, float) {
    return RESULT_INVALID_PARAM;
}

TonalResult NoParameterValue(DspState*, int32_t, float*, char*) {
    return RESULT_INVALID_PARAM;
}

}  // namespace

// Sets no read callback, since DSPWaveTable brings its own read().
DspDescription DspWaveTableDescription(int32_t channels, int32_t format) {
    DspDescription d = {};
    TonalStrCopy(d.name, "Tonal WaveTable Unit");
    d.version = DSP_VERSION;
    d.channels = channels;
    d.format = format;
    d.setPosition = Seek;
    d.setParameter = NoParameter;
    d.getParameter = NoParameterValue;
    d.category = DSP_CATEGORY_WAVETABLE;
    return d;
}

TonalResult DSPWaveTable::setup(const DspDescription* d) {
    TonalResult result = DSPI::setup(d);
    frequency = 0.0f;
    mixRate = system->outputRate;
    // Carries the rate itself in a pointer-sized value, not an address, so it must not be
    // dereferenced.
    userData = reinterpret_cast<void*>(intptr_t(mixRate));
    direction = 0;
    return result;
}

// Zero clocks mean no delayed start and no timed end. The frequency is kept, but the step made
// from it is not.
void DSPWaveTable::arm(ChannelReal* player, SampleSoftware* played) {
    position = step = 0;
    startClock = endClock = 0;
    channel = player;
    sample = played;
    direction = 0;
}

// A loop count of 0 means play on to the end. read() counts only positive values down, so a
// negative count repeats a normal loop without end.
bool DSPWaveTable::loops() const {
    return channel && (channel->mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) && channel->loopCount != 0;
}

// The sign selects the direction and the step stays positive: 24000 Hz at a mix rate of 48000 is
// half a frame, 0x80000000. In a bidirectional loop a positive frequency leaves the direction
// alone, because read() flips it at the turning points and a pitch change would otherwise undo a
// backward pass.
void DSPWaveTable::setFrequency(float hz) {
    if (hz < 0.0f) {
        direction = 1;
        hz = -hz;
    } else if (sample && !(channel && (channel->mode & MODE_LOOP_BIDI))) {
        direction = 0;
    }
    frequency = hz;
    step = mixRate > 0 ? uint64_t(double(hz) / double(mixRate) * 4294967296.0) : 0;
}

// A sentence's entry `index` starts this many frames into the sound.
uint64_t DSPWaveTable::entryStart(int32_t index) const {
    uint64_t start = 0;
    // Entries of 100 and 50 frames put entry 2 at frame 150.
    for (int32_t i = 0; i < index; ++i)
        start += sample->sentence[i].length;
    return start;
}

// Brings the channel's sentence index back in line with the position after a jump. Without a
// sentence or a channel there is no index to keep.
void DSPWaveTable::findEntry() {
    if (!sample->sentence || !channel)
        return;
    uint32_t start = 0;
    channel->sentenceIndex = sample->sentenceEntryAt(uint32_t(position >> 32), &start);
}

// Gives the data to read at the current place: the whole sample, or one entry of its sentence with
// the length the sentence assigns to it. False means there is nothing playable, on which read()
// ends the sound.
bool DSPWaveTable::entry(Entry* out) const {
    if (!sample->sentence) {
        *out = {sample, sample->length, 0};
        return true;
    }
    const int32_t index = channel ? channel->sentenceIndex : -1;
    if (index < 0 || index >= sample->sentenceCount || !sample->subsounds)
        return false;
    // The sentence's sub-sounds are software samples of one format (set sentence checks them).
    const SoundI* part = sample->subsounds[sample->sentence[index].index];
    *out = {static_cast<const SampleSoftware*>(part), sample->sentence[index].length, entryStart(index)};
    return true;
}

namespace {

// Kernels read 2 frames before a position and 3 after it.
constexpr int64_t READ_BEFORE = 2, READ_AFTER = 3;
constexpr int64_t FAR = int64_t(1) << 30;  // past any frame; shifted to 32.32 it still fits
constexpr uint32_t WINDOW_BYTES = 2048;

// A signed 32.32 position: backwards it may stand a frame before the entry.
int64_t Signed(const ResamplePosition& p) {
    return int64_t(uint64_t(p.hi) << 32 | p.lo);
}

}  // namespace

// Lists the positions, both ends included, where a kernel would touch frames that do not hold the
// sound. For memory without our allocation, frames 0 and 1 read before the start and those from
// length - 3 read past the end. A guard of four frames at 1000 rules out 997 to 1005. `out` needs
// room for three zones.
int DSPWaveTable::zones(const Entry& part, uint32_t frameBytes, Zone* out) const {
    const SampleSoftware* data = part.data;
    const int64_t length = part.length;
    int count = 0;
    // The caller's memory has no room of ours before or after it.
    if (!data->allocation) {
        out[count++] = {-FAR, READ_BEFORE - 1};
        out[count++] = {length - READ_AFTER, FAR};
    }
    int64_t guardAt = 0;
    if (guardStandsIn(data, frameBytes, &guardAt))
        out[count++] = {guardAt - READ_AFTER, guardAt + 4 + READ_BEFORE - 1};
    return count;
}

// Sets `guardAt` whatever the result is.
bool DSPWaveTable::guardStandsIn(const SampleSoftware* data, uint32_t frameBytes, int64_t* guardAt) const {
    // A loop guard holds what follows in the loop: the sample's own frames there
    // are wanted unless this channel loops at its end.
    *guardAt = frameBytes ? int64_t(data->guardOffset / frameBytes) : 0;
    const bool wrapsAtGuard = loops() && int64_t(channel->loopStart) + channel->loopLength == *guardAt;
    return data->guardApplied && !wrapsAtGuard;
}

// Renders `frames` outputs and leaves `at` behind the last one. Without zones the kernel reads the
// sample directly; otherwise the work is split into runs that are either wholly outside the zones
// or served from a small corrected copy.
void DSPWaveTable::resample(float* out, uint32_t frames, const Entry& part, ResamplePosition* at,
                            const ResampleStep* by, int32_t channels) const {
    const SampleSoftware* data = part.data;
    const ResampleKernel kernel = ResampleKernelFor(step, system->resampler);
    uint32_t frameBytes = 0;
    TonalSamplesToBytes(1, &frameBytes, uint32_t(channels), data->format);
    const int64_t length = part.length;
    Zone zones[MAX_ZONES];
    const int count = this->zones(part, frameBytes, zones);
    int64_t guardAt = 0;
    const bool guarded = guardStandsIn(data, frameBytes, &guardAt);
    // Counts the positions one copy can serve, less the frames read around them: 16-bit stereo has
    // 512 frames in the buffer and serves 506. Frames too large to leave even one position take
    // the direct path below.
    const int64_t window = frameBytes ? int64_t(WINDOW_BYTES / frameBytes) - READ_BEFORE - READ_AFTER - 1 : 0;
    if (count == 0 || window < 1) {
        kernel(out, frames, data->data, data->format, at, by, channels);
        return;
    }
    const int64_t signedStep = int64_t(uint64_t(by->hi) << 32 | by->lo);
    const bool backwards = signedStep < 0;
    const int64_t stride = backwards ? -signedStep : signedStep;
    while (frames > 0) {
        const int64_t p = Signed(*at), i = p >> 32;
        int64_t lo = -FAR, hi = FAR;
        bool plain = true;
        // Each zone either contains the position or narrows lo and hi, so a plain run stops just
        // before the nearest zone on either side.
        for (int z = 0; z < count; ++z) {
            if (i >= zones[z].from && i <= zones[z].to)
                plain = false;
            else if (zones[z].to < i)
                lo = zones[z].to + 1 > lo ? zones[z].to + 1 : lo;
            else
                hi = zones[z].from - 1 < hi ? zones[z].from - 1 : hi;
        }
        // Positions from lo to hi read the memory as it is; elsewhere a window of
        // frames from `first` holds copies, made as the sound has them.
        const int64_t first = plain ? 0 : (backwards ? i - window + 1 : i);
        if (!plain) {
            lo = first;
            hi = first + window - 1;
        }
        // The output frames whose positions stay from lo to hi.
        const int64_t reach = stride == 0 ? frames
                              : backwards ? (p - (lo << 32)) / stride + 1
                                          : (((hi + 1) << 32) - p + stride - 1) / stride;
        const uint32_t n = reach < frames ? uint32_t(reach) : frames;
        if (plain) {
            kernel(out, n, data->data, data->format, at, by, channels);
        } else {
            uint8_t copy[WINDOW_BYTES];
            const int64_t base = first - READ_BEFORE;
            // Frames outside the entry become silence, and those under the guard come from
            // guardSave, where the sample's own frames were kept.
            for (int64_t j = base; j < first + window + READ_AFTER; ++j) {
                uint8_t* to = copy + (j - base) * frameBytes;
                if (j < 0 || j >= length)
                    memset(to, 0, frameBytes);
                else if (guarded && j >= guardAt && j < guardAt + 4)
                    memcpy(to, data->guardSave + (j - guardAt) * frameBytes, frameBytes);
                else
                    memcpy(to, data->data + j * frameBytes, frameBytes);
            }
            // Frame `base` is at the start of the copy, so the position is shifted for the kernel
            // and shifted back afterwards. Forwards from frame 1000 the base is 998 and the local
            // position 2, leaving the two frames that are read before it.
            const int64_t shifted = p - (base << 32);
            ResamplePosition local = {uint32_t(shifted), uint32_t(shifted >> 32)};
            kernel(out, n, copy, data->format, &local, by, channels);
            const int64_t back = Signed(local) + (base << 32);
            *at = {uint32_t(back), uint32_t(uint64_t(back) >> 32)};
        }
        out += size_t(n) * size_t(channels);
        frames -= n;
    }
}

// Mixes straight into the target without a buffer in between. All checks come before the first
// write, so on false neither the target nor the position has changed and the block can still go
// through read().
bool DSPWaveTable::mixInto(float* target, DSPConnection* via, int32_t channels, uint32_t length, bool clear) {
    if ((flags & DSP_FLAG_READ) || !length || !via->mixesMonoSteadily(channels) || !sample || sample->sentence ||
        sample->channels != 1 || sample->format != SOUND_FORMAT_PCM16 || !sample->data || direction || step <= 256 ||
        ResampleKernelFor(step, system->resampler) != ResampleLinear)
        return false;
    // The whole block must lie between the clocks, as no part of it can be silenced here.
    const uint64_t clock = system->mixedSamples;
    if ((endClock && clock + length > endClock) || startClock > clock)
        return false;
    // The block ends before the loop point or the end: no chunk of read() would cut it.
    const uint64_t stop = loops() ? uint64_t(channel->loopStart + channel->loopLength) << 32
                                  : uint64_t(sample->length) << 32;
    // Outputs left before the stop, rounded up. An equal count is declined too, because read()
    // would then reach the loop point within this block and handle it. The step is above 256 here,
    // so the division is defined.
    if (stop <= position || (stop - position + step - 1) / step <= length)
        return false;
    Zone unsafe[MAX_ZONES];
    const int count = zones({sample, sample->length, 0}, 2, unsafe);
    // The first and last frame the block touches. If that span meets a zone the block is declined,
    // since there is no corrected copy on this path.
    const int64_t first = int64_t(position >> 32), last = int64_t((position + uint64_t(length - 1) * step) >> 32);
    for (int z = 0; z < count; ++z)
        if (last >= unsafe[z].from && first <= unsafe[z].to)
            return false;
    if (clear)
        Zero(target, length, channels);
    ResamplePosition at = {uint32_t(position), uint32_t(position >> 32)};
    const ResampleStep by = {uint32_t(step), uint32_t(step >> 32)};
    via->mixLinear16Mono(target, channels, reinterpret_cast<const int16_t*>(sample->data), &at, &by, length);
    position = uint64_t(at.hi) << 32 | at.lo;
    flags &= ~DSP_FLAG_READING;
    lastOutputChannels = 1;
    return true;
}

// Positions past the end are held at the end, where a sound that does not loop finishes at the
// next read. The fraction is dropped.
TonalResult DSPWaveTable::seek(uint32_t frames) {
    if (!sample)
        return RESULT_INVALID_PARAM;
    position = uint64_t(frames < sample->length ? frames : sample->length) << 32;
    findEntry();
    return RESULT_OK;
}

// Delivers at most one system block and points `out` at mixBuffer or, without one, at `in`.
// Stretches with nothing to play are filled with silence, and DSP_FLAG_FINISHED is raised when the
// sound ends in this block.
TonalResult DSPWaveTable::read(float* in, float** out, uint32_t* length, int32_t, int32_t* outChannels,
                               int32_t) {
    if (*length > uint32_t(system->blockLength))
        *length = uint32_t(system->blockLength);
    float* target = mixBuffer ? mixBuffer : in;
    *out = target;
    flags &= ~DSP_FLAG_READING;
    if (!sample)
        return RESULT_INVALID_PARAM;
    const int32_t channels = sample->channels;
    *outChannels = channels;
    if (flags & DSP_FLAG_READ)
        return RESULT_OK;
    uint32_t n = *length;
    const uint64_t clock = system->mixedSamples;
    // With the clock at 1000, 512 frames and an end at 1200, the last 312 frames are silenced and
    // 200 are left to play. An end already past silences the whole block.
    if (endClock && clock + n > endClock) {
        const uint64_t over = clock + n - endClock;
        const uint32_t cut = over < n ? uint32_t(over) : n;
        Zero(target + size_t(n - cut) * size_t(channels), cut, channels);
        n -= cut;
        flags |= DSP_FLAG_FINISHED;
    }
    uint32_t offset = 0;
    // Waits in silence inside the block: a start 100 frames ahead makes the sound begin at output
    // frame 100. As n is already shortened, an earlier end wins over the start.
    if (startClock > clock) {
        const uint64_t wait = startClock - clock;
        offset = wait < n ? uint32_t(wait) : n;
        Zero(target, offset, channels);
    }
    const bool sentence = sample->sentence && channel;
    const uint64_t end = uint64_t(sample->length) << 32;
    // Each round plays up to the nearest of the block's end, the entry's end and the loop point or
    // end of the sound, then deals with the boundary it met.
    while (offset < n) {
        Entry part = {};
        if (!entry(&part) || !part.data || !part.data->data || part.data->channels != channels) {
            // Nothing to play here: the sound ends.
            Zero(target + size_t(offset) * size_t(channels), n - offset, channels);
            flags |= DSP_FLAG_FINISHED;
            break;
        }
        const uint64_t base = part.start << 32;
        const uint64_t entryEnd = (part.start + part.length) << 32;
        const uint32_t r = n - offset;
        uint32_t chunk = r;
        bool atLoopPoint = false, atEntryEnd = false;
        // Also keeps a zero step out of the division below; such slow steps just fill the rest of
        // the block.
        if (step > 256) {
            uint64_t distance = 0;
            if (direction) {
                // Backwards, the loop start stops the sound only while the position has not passed
                // it; from before the loop it runs on to frame 0.
                const uint64_t start = loops() && position >= (uint64_t(channel->loopStart) << 32)
                                           ? uint64_t(channel->loopStart) << 32
                                           : 0;
                // An entry's first frame is played before the one before it.
                const bool entryFirst = sentence && base > start;
                const uint64_t stop = entryFirst ? base - ONE : start;
                distance = position > stop ? position - stop : 0;
                atEntryEnd = entryFirst;
            } else {
                const uint64_t stop =
                    loops() ? uint64_t(channel->loopStart + channel->loopLength) << 32 : end;
                const bool entryFirst = sentence && entryEnd < stop;
                const uint64_t until = entryFirst ? entryEnd : stop;
                distance = until > position ? until - position : 0;
                atEntryEnd = entryFirst;
            }
            // Rounded up, so 10 frames at a step of 3 give 4 outputs, at 0, 3, 6 and 9. When this
            // exactly fills the block, the boundary still counts as reached and is handled now.
            const uint64_t c = (distance + step - 1) / step;
            if (c <= r) {
                chunk = uint32_t(c);
                atLoopPoint = !atEntryEnd;
            } else {
                atEntryEnd = false;
            }
        }
        // Zero outputs mean the position already stands at or past the boundary, so only the
        // boundary handling below runs.
        if (chunk > 0) {
            const uint64_t within = position - base;  // may run a frame before the entry backwards
            ResamplePosition at = {uint32_t(within), uint32_t(within >> 32)};
            // Negating the unsigned step gives its two's complement, which resample() reads as a
            // backward step.
            const uint64_t signedStep = direction ? uint64_t(0) - step : step;
            const ResampleStep by = {uint32_t(signedStep), uint32_t(signedStep >> 32)};
            resample(target + size_t(offset) * size_t(channels), chunk, part, &at, &by, channels);
            position = (uint64_t(at.hi) << 32 | at.lo) + base;
            offset += chunk;
        }
        if (atEntryEnd) {
            // The next entry (or the one before, backwards) goes on from here.
            channel->sentenceIndex += direction ? -1 : 1;
            // Past the first or last entry the index is looked up again from the position, so it
            // does not stay out of range.
            if (channel->sentenceIndex < 0 || channel->sentenceIndex >= sample->sentenceCount)
                findEntry();
            continue;
        }
        if (!atLoopPoint)
            continue;
        const uint64_t loopStart = uint64_t(channel ? channel->loopStart : 0) << 32;
        const uint64_t loopLength = uint64_t(channel ? channel->loopLength : 0) << 32;
        if (loops() && (channel->mode & MODE_LOOP_BIDI)) {
            // A backward step past frame 0 wraps the unsigned position, which shows as a negative
            // signed value.
            if (int64_t(position) < 0)
                position = 0;
            direction ^= 1;
        } else if (loops() && loopLength > 0) {
            if (direction) {
                while (position < loopStart)
                    position += loopLength;
            } else {
                // Subtracting the loop length instead of jumping to its start keeps the overshoot,
                // so the pitch stays even: in a loop of 50 frames from 100, position 151.5 becomes
                // 101.5. The loop repeats for steps longer than the whole loop.
                while (position >= loopStart + loopLength)
                    position = position >= loopLength ? position - loopLength : 0;
            }
            // When this reaches 0, loops() turns false and the next pass runs on to the end of the
            // sample.
            if (channel->loopCount > 0)
                --channel->loopCount;
            findEntry();
        } else {
            // The position is parked at the edge where the sound ran out, so a further read finds
            // no distance left and gives silence again.
            position = direction ? 0 : end;
            Zero(target + size_t(offset) * size_t(channels), n - offset, channels);
            flags |= DSP_FLAG_FINISHED;
            break;
        }
    }
    return RESULT_OK;
}

}  // namespace tonal
