/*
 * Gives a voice of an output the behaviour it has when its kind overrides nothing: it keeps state
 * bits, a sample position, loop settings and a mode word, and reduces speaker levels to one volume
 * and one pan. Preparing a sound or unit rewinds the voice and raises the play count of its
 * record, and stopping takes that count back. The level methods read the volume and level table of
 * the parent channel and end in the virtual setVolume and setPan, which a kind replaces to be
 * heard. Without a parent, volume counts as 1 and the reverb calls succeed without effect.
 */
#include "external/src/tonal/src/tonal_channelreal.h"

#include <cmath>

#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_sample.h"
#include "external/src/tonal/src/tonal_speakermix.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

float Clamp(float value, float low, float high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

// Leaves parent, index, pool, dsp and record as they were; a loop count of -1 is the starting
// value here and in the class.
TonalResult ChannelReal::init(int32_t at, SystemI* owner, Output* from, DSPI*) {
    loopCount = -1;
    sound = nullptr;
    flags = 0;
    mode = 0;
    position = 0;
    output = from;
    system = owner;
    poolIndex = at;
    initialised = 1;
    return RESULT_OK;
}

TonalResult ChannelReal::close() {
    return stop(true, true);
}

// The record must be set before this call, or the play is not counted and the matching stop has
// nothing to take back.
TonalResult ChannelReal::prepareDsp(DSPI*) {
    position = 0;
    if (record)
        ++record->playCount;
    return RESULT_OK;
}

// The qualified call keeps to the base version, so a kind that overrides prepareDsp does not have
// its own run from here.
TonalResult ChannelReal::prepareSound(SoundI*) {
    return ChannelReal::prepareDsp(nullptr);
}

TonalResult ChannelReal::stopEx(bool release, bool playCount, bool) {
    return stop(release, playCount);
}

// With release, the four state bits are replaced by REAL_STOPPED while the higher bits survive:
// 0x1060 (reserved, started, paused) becomes 0x1080. Without it the state bits stay, so the voice
// is not marked free.
TonalResult ChannelReal::stop(bool release, bool) {
    // The count is held once per play, whichever stop comes first.
    if (record) {
        --record->playCount;
        record = nullptr;
    }
    if (release)
        flags = (flags & ~REAL_STATE_BITS) | REAL_STOPPED;
    return RESULT_OK;
}

TonalResult ChannelReal::setPaused(bool paused) {
    flags = paused ? flags | REAL_PAUSED : flags & ~REAL_PAUSED;
    return RESULT_OK;
}

TonalResult ChannelReal::getPaused(bool* paused) const {
    if (!paused)
        return RESULT_INVALID_PARAM;
    *paused = flags & REAL_PAUSED;
    return RESULT_OK;
}

// A mono sub-sample under a stereo parent yields 2, while a parent with no more channels than the
// sub-sample is passed over. With neither sound nor unit the result is 0, which callers must
// expect.
int32_t ChannelReal::sourceChannels() const {
    if (sound) {
        // A sub-sample of a split sample stands for one channel of its parent.
        const SoundI* whole = sound->parent && sound->parent->channels > sound->channels ? sound->parent : sound;
        return whole->channels;
    }
    return dsp ? dsp->description.channels : 0;
}

TonalResult ChannelReal::setSpeakerMix(const float v[8]) {
    const float parentVolume = parent ? parent->volume : 1.0f;
    const int32_t n = sourceChannels();
    // One voice carries the whole source, so the eight levels fold into a volume capped at 1 and a
    // pan of odd side speakers minus even ones. Levels of 0.25 at 0 and 0.75 at 1 give a sum of 1
    // and a pan of 0.5.
    if (n < 2) {
        float sum = 0.0f;
        for (int32_t i = 0; i < 8; ++i)
            sum += v[i];
        setVolume(parentVolume * (sum < 1.0f ? sum : 1.0f));
        return setPan(Clamp(v[1] + v[5] + v[7] - v[0] - v[4] - v[6], -1.0f, 1.0f),
                      Clamp(v[0] + v[1] + v[2] - v[4] - v[5], -1.0f, 1.0f));
    }
    // With several channels each voice plays one of them, and the voice's index picks its level:
    // even indices pan hard to -1, odd ones to 1. The check keeps the index inside the eight
    // levels.
    if (index >= 8)
        return RESULT_OK;
    setPan((index & 1) ? 1.0f : -1.0f, 1.0f);
    return setVolume(v[index]);
}

// The arguments are ignored. The levels come from the parent's own table, so that table has to be
// up to date before this is called.
TonalResult ChannelReal::setSpeakerLevels(int32_t, const float*, int32_t) {
    return applyInputLevels(parent ? parent->volume : 1.0f);
}

TonalResult ChannelReal::applyInputLevels(float v) {
    if (!parent || !parent->levels)
        return RESULT_OK;
    const SpeakerLevelsPool& pool = system->speakerLevels;
    float sum = 0.0f, lr = 0.0f;
    // The table has one row per output speaker and one column per input, and this voice reads the
    // column of its index. Magnitudes are summed, so an inverted level still counts as loud: -0.5
    // in row 0 and 0.25 in row 1 give a volume factor of 0.75 and a pan of -0.25.
    for (int32_t i = 0; i < system->outputChannels && i < pool.rows; ++i) {
        const float b = std::fabs(parent->levels[i * pool.columns + index]);
        sum += b;
        if (i == 1 || i == 5 || i == 7)
            lr += b;
        else if (i == 0 || i == 4 || i == 6)
            lr -= b;
    }
    setVolume(v * (sum < 1.0f ? sum : 1.0f));
    return setPan(Clamp(lr, -1.0f, 1.0f), 1.0f);
}

TonalResult ChannelReal::setPosition(uint32_t value, uint32_t unit) {
    if (unit != 1 && unit != 2 && unit != 4)
        return RESULT_FORMAT;
    if (!sound)
        return RESULT_OK;
    // The raw value is the starting point, so it stands if the conversion writes nothing. The
    // result is then held to the sound's length, which is itself an accepted position.
    uint32_t samples = value;
    sound->toSamples(value, unit, &samples);
    position = samples < sound->length ? samples : sound->length;
    return RESULT_OK;
}

TonalResult ChannelReal::getPosition(uint32_t* out, uint32_t unit) {
    if (!out || !sound)
        return RESULT_INVALID_PARAM;
    // This bit is dropped before the unit is compared; units other than 1, 2 and 4 are answered by
    // the sound's sentence lookup.
    unit &= ~0x10000000u;
    if (unit != 1 && unit != 2 && unit != 4)
        return sound->sentencePosition(uint32_t(position), unit, out);
    return sound->fromSamples(uint32_t(position), unit, out);
}

TonalResult ChannelReal::setLoopPoints(uint32_t start, uint32_t count) {
    // The sum is taken in 64 bits because start 10 with count 0xFFFFFFFF would wrap to 9 in 32
    // bits and pass the test.
    if (!sound || start >= sound->length || uint64_t(start) + count > sound->length)
        return RESULT_INVALID_PARAM;
    loopStart = start;
    loopLength = count;
    return RESULT_OK;
}

TonalResult ChannelReal::setLoopCount(int32_t count) {
    loopCount = count;
    return RESULT_OK;
}

TonalResult ChannelReal::set3DOcclusion(float, float) {
    return setVolume(parent ? parent->volume : 1.0f);
}

// The lowest bit wins when several are set, so 0x60 gives 2; with none of them the instance is 0.
int32_t ReverbInstanceOf(uint32_t flags) {
    return (flags & 0x10) ? 1 : ((flags & 0x20) ? 2 : ((flags & 0x40) ? 3 : 0));
}

TonalResult ChannelReal::setReverbProperties(const ReverbChannelProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (!parent)
        return RESULT_OK;
    return system->globalReverb.setChannelProperties(ReverbInstanceOf(properties->flags), parent->index, properties,
                                                     nullptr);
}

// The record is input as well as output: its flags must be filled in before the call, since they
// choose the instance that is read.
TonalResult ChannelReal::getReverbProperties(ReverbChannelProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (!parent)
        return RESULT_OK;
    return system->globalReverb.getChannelProperties(ReverbInstanceOf(properties->flags), parent->index, properties,
                                                     nullptr);
}

// A voice that is allocated but not yet started already counts as playing, so it is not mistaken
// for an idle one between the two steps.
TonalResult ChannelReal::isPlaying(bool* playing) {
    if (!playing)
        return RESULT_INVALID_PARAM;
    *playing = flags & (REAL_ALLOCATED | REAL_STARTED);
    return RESULT_OK;
}

TonalResult ChannelReal::setMode(uint32_t m) {
    // A group of exclusive bits changes only if the request names one of them, and then exactly
    // one is kept, by the priority written here.
    if (m & MODE_LOOP_BITS) {
        mode &= ~MODE_LOOP_BITS;
        mode |= (m & MODE_LOOP_OFF) ? MODE_LOOP_OFF : ((m & MODE_LOOP_NORMAL) ? MODE_LOOP_NORMAL : MODE_LOOP_BIDI);
    }
    if (m & MODE_RELATIVE_BITS)
        mode = (mode & ~MODE_RELATIVE_BITS) | ((m & MODE_HEAD_RELATIVE) ? MODE_HEAD_RELATIVE : MODE_WORLD_RELATIVE);
    if (m & MODE_ROLLOFF_BITS) {
        mode &= ~MODE_ROLLOFF_BITS;
        mode |= (m & MODE_ROLLOFF_LOG) ? MODE_ROLLOFF_LOG
                                       : ((m & MODE_ROLLOFF_LINEAR) ? MODE_ROLLOFF_LINEAR : MODE_ROLLOFF_CUSTOM);
    }
    // These two bits have no "leave alone" form: a request without them clears them.
    mode = (mode & ~(MODE_NO_3D_PASSES | MODE_VIRTUAL_HOLDS)) | (m & (MODE_NO_3D_PASSES | MODE_VIRTUAL_HOLDS));
    // The stored mode decides this, not the request, so a hardware voice keeps its 2D or 3D bit
    // whatever is asked.
    if (mode & MODE_HARDWARE)
        return RESULT_OK;
    // 2D wins if both are requested. The parent's 3D factors go back to the neutral 1, so values
    // left from 3D use do not linger.
    if (m & MODE_2D) {
        mode = (mode & ~MODE_3D) | MODE_2D;
        if (parent) {
            parent->distanceVolume = 1.0f;
            parent->doppler = 1.0f;
            parent->coneVolume = 1.0f;
            parent->directFactor = 1.0f;
            parent->furtherFactor = 1.0f;
        }
    } else if (m & MODE_3D) {
        mode = (mode & ~MODE_2D) | MODE_3D;
    }
    return RESULT_OK;
}

}  // namespace tonal
