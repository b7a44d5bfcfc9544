#include "external/src/tonal/src/tonal_dsp_wavetable.h"

#include <cstring>

#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

constexpr uint64_t ONE = uint64_t(1) << 32;

void Zero(float* out, uint32_t frames, int32_t channels) {
    memset(out, 0, size_t(frames) * size_t(channels) * sizeof(float));
}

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
    userData = reinterpret_cast<void*>(intptr_t(mixRate));
    direction = 0;
    return result;
}

void DSPWaveTable::arm(ChannelReal* player, SampleSoftware* played) {
    position = step = 0;
    startClock = endClock = 0;
    channel = player;
    sample = played;
    direction = 0;
}

bool DSPWaveTable::loops() const {
    return channel && (channel->mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) && channel->loopCount != 0;
}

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
    for (int32_t i = 0; i < index; ++i)
        start += sample->sentence[i].length;
    return start;
}

void DSPWaveTable::findEntry() {
    if (!sample->sentence || !channel)
        return;
    uint32_t start = 0;
    channel->sentenceIndex = sample->sentenceEntryAt(uint32_t(position >> 32), &start);
}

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

TonalResult DSPWaveTable::seek(uint32_t frames) {
    if (!sample)
        return RESULT_INVALID_PARAM;
    position = uint64_t(frames < sample->length ? frames : sample->length) << 32;
    findEntry();
    return RESULT_OK;
}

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
    if (endClock && clock + n > endClock) {
        const uint64_t over = clock + n - endClock;
        const uint32_t cut = over < n ? uint32_t(over) : n;
        Zero(target + size_t(n - cut) * size_t(channels), cut, channels);
        n -= cut;
        flags |= DSP_FLAG_FINISHED;
    }
    uint32_t offset = 0;
    if (startClock > clock) {
        const uint64_t wait = startClock - clock;
        offset = wait < n ? uint32_t(wait) : n;
        Zero(target, offset, channels);
    }
    const bool sentence = sample->sentence && channel;
    const uint64_t end = uint64_t(sample->length) << 32;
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
        if (step > 256) {
            uint64_t distance = 0;
            if (direction) {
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
            const uint64_t c = (distance + step - 1) / step;
            if (c <= r) {
                chunk = uint32_t(c);
                atLoopPoint = !atEntryEnd;
            } else {
                atEntryEnd = false;
            }
        }
        if (chunk > 0) {
            const uint64_t within = position - base;  // may run a frame before the entry backwards
            ResamplePosition at = {uint32_t(within), uint32_t(within >> 32)};
            const uint64_t signedStep = direction ? uint64_t(0) - step : step;
            const ResampleStep by = {uint32_t(signedStep), uint32_t(signedStep >> 32)};
            ResampleKernelFor(step, system->resampler)(target + size_t(offset) * size_t(channels), chunk, part.data->data,
                                            part.data->format, &at, &by, channels);
            position = (uint64_t(at.hi) << 32 | at.lo) + base;
            offset += chunk;
        }
        if (atEntryEnd) {
            // The next entry (or the one before, backwards) goes on from here.
            channel->sentenceIndex += direction ? -1 : 1;
            if (channel->sentenceIndex < 0 || channel->sentenceIndex >= sample->sentenceCount)
                findEntry();
            continue;
        }
        if (!atLoopPoint)
            continue;
        const uint64_t loopStart = uint64_t(channel ? channel->loopStart : 0) << 32;
        const uint64_t loopLength = uint64_t(channel ? channel->loopLength : 0) << 32;
        if (loops() && (channel->mode & MODE_LOOP_BIDI)) {
            if (int64_t(position) < 0)
                position = 0;
            direction ^= 1;
        } else if (loops() && loopLength > 0) {
            if (direction) {
                while (position < loopStart)
                    position += loopLength;
            } else {
                while (position >= loopStart + loopLength)
                    position = position >= loopLength ? position - loopLength : 0;
            }
            if (channel->loopCount > 0)
                --channel->loopCount;
            findEntry();
        } else {
            position = direction ? 0 : end;
            Zero(target + size_t(offset) * size_t(channels), n - offset, channels);
            flags |= DSP_FLAG_FINISHED;
            break;
        }
    }
    return RESULT_OK;
}

}  // namespace tonal
