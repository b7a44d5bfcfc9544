/*
 * Plays samples and DSP units on the software mixer by driving a chain of units for each voice. A
 * prepare call wires the chain into the channel group and the reverbs, start activates it, and
 * stopEx takes it apart and drops the pointers that no longer hold. Pitch goes to the wavetable or
 * resampler, while volume and speaker levels go to the group connection and the reverb sends. Most
 * values are combined from the parent channel, its group and the voice, so setters are run again
 * when one of those inputs changes. The voices sit in one array that a channel pool points into.
 */
#include "external/src/tonal/src/tonal_channel_software.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_channel_chain.h"
#include "external/src/tonal/src/tonal_channelgroupi.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_reverbi.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_speakermix.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_channel_software"

namespace tonal {

namespace {

// These bits are tested in the system's initFlags. Either low-pass bit makes init create the
// filter, and its presence then decides how mixVolume applies occlusion.
constexpr uint32_t INIT_OCCLUSION_LOWPASS = 0x8;
constexpr uint32_t INIT_REVERB_AFTER_HEAD = 0x40;  // reverbs hear the channel's effects too
constexpr uint32_t INIT_BEHIND_LOWPASS = 0x10;
constexpr int32_t DSP_TYPE_LOWPASS_SIMPLE = 19;
// Cutoff in hertz at which the low-pass unit has nothing to do and is bypassed.
constexpr float FULL_BAND = 22050.0f;

// The centre bit wins when both bits are set. A voice playing a DSP unit has no sound and gets the
// plain kind.
int32_t MaskKind(const SoundI* sound) {
    if (!sound)
        return SPEAKER_MASK_PLAIN;
    if (sound->speakerMask & 0x10000000)
        return SPEAKER_MASK_CENTRE;
    return (sound->speakerMask & 0x20000000) ? SPEAKER_MASK_PAIRS : SPEAKER_MASK_PLAIN;
}

}  // namespace

// A failure returns at once and leaves the later units null, which close() allows for. The head
// and wavetable are built inside this object, so the voice must not move in memory afterwards.
TonalResult ChannelSoftware::init(int32_t at, SystemI* owner, Output* from, DSPI* templateUnit) {
    TonalResult result = ChannelReal::init(at, owner, from, templateUnit);
    if (result != RESULT_OK)
        return result;
    result = ChannelHeadCreate(owner, &headObject, DSP_CATEGORY_FILTER, &headUnit);
    if (result != RESULT_OK)
        return result;
    if (owner->initFlags & (INIT_OCCLUSION_LOWPASS | INIT_BEHIND_LOWPASS)) {
        result = owner->createDspByType(DSP_TYPE_LOWPASS_SIMPLE, &lowpass);
        if (result != RESULT_OK)
            return result;
    }

    DspDescription d = DspWaveTableDescription(templateUnit ? templateUnit->description.channels : 0,
                                               templateUnit ? templateUnit->description.format : 5);
    DSPI* unit = &wavetableObject;
    result = DspCreate(owner, &d, &unit);
    if (result != RESULT_OK)
        return result;
    wavetable = &wavetableObject;
    wavetable->setFinished(true, true);
    wavetable->setDescriptionUserData(this);
    if (templateUnit)
        wavetable->mixRate = int32_t(templateUnit->defaultFrequency);
    // A negative lower limit lets a sample be played backwards; prepareDsp raises it to zero for
    // DSP units.
    minFrequency = -maxFrequency;
    return RESULT_OK;
}

// Stopping comes first, while the units still exist to be disconnected. The head and wavetable are
// members of the voice and are released with false, unlike the low-pass unit the system made. The
// pointers are cleared so that a second close finds nothing to release.
TonalResult ChannelSoftware::close() {
    TonalResult result = stop(true, true);
    if (wavetable)
        wavetable->release(false);
    if (headUnit)
        headUnit->release(false);
    if (lowpass)
        lowpass->release(true);
    wavetable = nullptr;
    headUnit = nullptr;
    lowpass = nullptr;
    return result;
}

TonalResult ChannelSoftware::setChannelGroup(ChannelGroupI* from, ChannelGroupI* to) {
    if (from == to || !headUnit)
        return RESULT_OK;
    if (from && from->mixUnit)
        headUnit->queueDisconnect(from->mixUnit);
    if (!to || !to->mixUnit)
        return RESULT_OK;
    // Read beforehand because the call below takes the same field as its output.
    DSPConnection* old = groupConnection;
    return to->mixUnit->addInputQueued(headUnit, &groupConnection, old, DSP_COMMAND_CONNECT);
}

TonalResult ChannelSoftware::prepareDsp(DSPI* unit) {
    TonalResult result = ChannelReal::prepareDsp(unit);
    if (result != RESULT_OK)
        return result;
    ChannelGroupI* group = parent ? parent->group : nullptr;
    // units() returns a copy, so the call can write the `resampler` member without changing the
    // chain it is working on.
    result = ChannelChainWireDsp(system, this, units(), unit, group ? group->mixUnit : nullptr, &groupConnection,
                                 &resampler);
    if (resampler)
        minFrequency = 0.0f;
    if (result != RESULT_OK)
        return result;
    // The reverbs tap this unit: the head when they should hear the channel's effects, else the
    // source itself. It must be set before connectReverbs, which refuses to run without it.
    outputUnit = (system->initFlags & INIT_REVERB_AFTER_HEAD) ? headUnit : static_cast<DSPI*>(resampler);
    result = connectReverbs();
    if (result != RESULT_OK)
        return result;
    // units() is called afresh here because it must now contain the new resampler.
    ChannelChainArmDsp(units(), unit, *this);
    return RESULT_OK;
}

TonalResult ChannelSoftware::prepareSound(SoundI* played) {
    TonalResult result = ChannelReal3D::prepareSound(played);
    if (result != RESULT_OK)
        return result;
    // Old links go before new ones are queued, since the units are reused from one play to the
    // next.
    ChannelChainDisconnect(units());
    if (mode & MODE_COMPRESSED)
        return RESULT_FORMAT;  // no decoding unit for compressed samples
    ChannelGroupI* group = parent ? parent->group : nullptr;
    result = ChannelChainWireSample(units(), group ? group->mixUnit : nullptr, &groupConnection);
    if (result != RESULT_OK)
        return result;
    outputUnit = (system->initFlags & INIT_REVERB_AFTER_HEAD) ? headUnit : static_cast<DSPI*>(wavetable);
    result = connectReverbs();
    if (result != RESULT_OK)
        return result;
    result = setLoopPoints(played->loopStart, played->loopLength);
    if (result != RESULT_OK)
        return result;
    // Undoes the zero limit a DSP unit played earlier on this voice may have left.
    minFrequency = -maxFrequency;
    // The cast is unchecked: a sound given to this voice must be a SampleSoftware.
    wavetable->arm(this, static_cast<SampleSoftware*>(played));
    headUnit->setFinished(false, false);
    wavetable->setFinished(false, false);
    ChannelUnitSetActive(lowpass, false);
    return RESULT_OK;
}

TonalResult ChannelSoftware::start() {
    ChannelChainStart(units(), dsp, sound != nullptr, flags & REAL_PAUSED, outputUnit);
    return RESULT_OK;
}

TonalResult ChannelSoftware::stopEx(bool release, bool playCount, bool immediate) {
    // ChannelChainStop clears the resampler in this local copy, so the result has to be copied
    // back to the member.
    ChannelUnits chain = units();
    ChannelChainStop(&chain, dsp, immediate);
    resampler = chain.resampler;
    outputUnit = nullptr;
    // The sends go with the output unit's connections: forget them.
    if (parent) {
        // Without this, wetLevels would set the mix on a connection that the finished play left
        // behind. The walk covers the same instances connectReverbs links: all of the global
        // reverb, and instance 0 of the others.
        auto forget = [&](ReverbI& reverb, int32_t k) {
            if (reverb.instances[k].channels)
                reverb.instances[k].channels[parent->index].connection = nullptr;
        };
        for (int32_t k = 0; k < REVERB_INSTANCES; ++k)
            forget(system->globalReverb, k);
        forget(system->ambientReverb, 0);
        for (TonalLink* l = system->userReverbs.link.next; l != &system->userReverbs.link; l = l->next)
            forget(*static_cast<ReverbI*>(l->owner), 0);
    }
    return ChannelReal::stop(release, playCount);
}

TonalResult ChannelSoftware::setPaused(bool paused) {
    ChannelUnitSetActive(headUnit, !paused);
    ChannelUnitSetActive(outputUnit, !paused);
    return ChannelReal::setPaused(paused);
}

// Gives the gain for the group connection and sets the low-pass unit on the way. `w` blends 3D
// factors in: with a pan level of 0.5 and a distance volume of 0.2 the factor is 0.5 + 0.5 * 0.2 =
// 0.6. A 2D voice has `w` 0, so distance and cone drop out. The parent must not be null.
float ChannelSoftware::mixVolume(float v) {
    const float w = (mode & MODE_3D) ? parent->panLevel3D : 0.0f;
    const ChannelGroupI* group = parent->group;
    const float mix = v * parent->fade * volumeFactor * (1.0f - w + w * parent->distanceVolume) *
                      (group ? group->effectiveVolume : 1.0f) * (1.0f - w + w * parent->coneVolume);
    const float c = (group ? group->directLevel : 1.0f) * (1.0f - parent->directOcclusion);
    if (!lowpass)
        return mix * c;  // without the filter the direct path's occlusion is a plain gain
    // Occlusion (and, with the behind-listener filter, the angle) closes the filter.
    const float cutoff = w * FULL_BAND + (1.0f - w) * FULL_BAND;
    if (c >= 1.0f && cutoff >= FULL_BAND) {
        lowpass->flags |= DSP_FLAG_BYPASS;
    } else {
        lowpass->flags &= ~DSP_FLAG_BYPASS;
        // Squaring makes the filter close faster than the level falls: a direct level of 0.5 gives
        // 0.25 * 22050 = 5512.5 Hz.
        const float closed = c * c * FULL_BAND;
        lowpass->setParameter(0, cutoff < closed ? cutoff : closed);
    }
    return mix;
}

// Only the voice with index 0 sets levels. The parent's volume is not read here, so callers that
// merely refresh the mix pass parent->volume.
TonalResult ChannelSoftware::setVolume(float v) {
    if (index > 0 || !parent)
        return RESULT_OK;
    if (groupConnection)
        groupConnection->setMix(mixVolume(v));
    wetLevels(system->globalReverb, v);
    wetLevels(system->ambientReverb, v);
    for (TonalLink* l = system->userReverbs.link.next; l != &system->userReverbs.link; l = l->next)
        if (static_cast<ReverbI*>(l->owner)->kind == 1)
            wetLevels(*static_cast<ReverbI*>(l->owner), v);
    return RESULT_OK;
}

TonalResult ChannelSoftware::connectReverbs() {
    if (!outputUnit)
        return RESULT_INVALID_PARAM;
    if (!parent)
        return RESULT_OK;
    // Skips instances with no unit or no channel records. The connection is stored under the
    // parent's index, where wetLevels and stopEx look for it.
    auto send = [&](ReverbI& reverb, int32_t k) {
        DSPI* unit = reverb.instances[k].unit;
        if (!unit || !reverb.instances[k].channels)
            return RESULT_OK;
        DSPConnection* connection = nullptr;
        TonalResult result = unit->addInputQueued(outputUnit, &connection, nullptr, DSP_COMMAND_CONNECT);
        if (result != RESULT_OK)
            return result;
        reverb.instances[k].channels[parent->index].connection = connection;
        return reverb.setChannelPresence(k, parent->index, 1.0f);
    };
    TonalResult result = RESULT_OK;
    for (int32_t k = 0; k < REVERB_INSTANCES && result == RESULT_OK; ++k)
        result = send(system->globalReverb, k);
    if (result == RESULT_OK)
        result = send(system->ambientReverb, 0);
    for (TonalLink* l = system->userReverbs.link.next; l != &system->userReverbs.link && result == RESULT_OK;
         l = l->next)
        result = send(*static_cast<ReverbI*>(l->owner), 0);
    return result;
}

// Sets how much of the voice each instance of one reverb receives. 3D voices are scaled by
// occlusion, fade and distance; 2D voices feed the global reverb only, by room, group volume and
// `v`.
void ChannelSoftware::wetLevels(ReverbI& reverb, float v) {
    if (!parent)
        return;
    const ChannelGroupI* group = parent->group;
    const float groupVolume = group ? group->effectiveVolume : 1.0f;
    const bool is3D = mode & MODE_3D;
    const float occlusion = (1.0f - parent->reverbOcclusion) * (group ? group->reverbLevel : 1.0f);
    const float placed = occlusion * parent->fade * parent->distanceVolume * groupVolume * v;
    for (int32_t k = 0; k < REVERB_INSTANCES; ++k) {
        if (!reverb.instances[k].unit || !reverb.instances[k].channels)
            continue;
        const ReverbChannelRecord& record = reverb.instances[k].channels[parent->index];
        if (!record.connection)
            return;
        // Room is in hundredths of a decibel: -2000 gives 10^-1 = 0.1, and 0 gives full level.
        const float room = std::pow(10.0f, float(record.properties.room) * 0.0005f);
        float wet = 0.0f;
        // While 3D reverbs are active, a 3D voice sends nothing to the global one.
        if (&reverb == &system->globalReverb)
            wet = is3D ? (system->reverb3DActive ? 0.0f : room * placed) : room * groupVolume * v;
        else if (&reverb == &system->ambientReverb)
            wet = is3D ? room * placed : 0.0f;
        else  // a zone is heard where the listener stands in it, or where the channel does
            wet = is3D ? room * std::max(reverb.gain, record.presence) * placed : 0.0f;
        record.connection->setMix(wet);
    }
}

TonalResult ChannelSoftware::setReverbProperties(const ReverbChannelProperties* r) {
    if (!r)
        return RESULT_INVALID_PARAM;
    if (!parent)
        return RESULT_OK;
    const float direct = std::pow(10.0f, float(r->direct) * 0.0005f);
    // The factor is kept in the voice so that later setVolume calls apply it as well; the mix is
    // only redone when it changes.
    if (direct != volumeFactor) {
        volumeFactor = direct;
        if (groupConnection && index == 0)
            groupConnection->setMix(mixVolume(parent->volume));
    }
    const int32_t k = ReverbInstanceOf(r->flags);
    TonalResult result = system->globalReverb.setChannelProperties(k, parent->index, r, nullptr);
    if (result != RESULT_OK)
        return result;
    if (system->globalReverb.instances[k].unit) {
        // An instance may have gained its unit after the voice was prepared, so the missing send
        // is made now, provided the voice has an output to tap.
        if (!system->globalReverb.instances[k].channels[parent->index].connection && outputUnit)
            connectReverbs();
        wetLevels(system->globalReverb, parent->volume);
    }
    result = system->ambientReverb.setChannelProperties(0, parent->index, r, nullptr);
    if (result != RESULT_OK)
        return result;
    if (system->ambientReverb.instances[0].unit)
        wetLevels(system->ambientReverb, parent->volume);
    for (TonalLink* l = system->userReverbs.link.next; l != &system->userReverbs.link; l = l->next) {
        auto* reverb = static_cast<ReverbI*>(l->owner);
        if (reverb->kind == 1 && reverb->setChannelProperties(0, parent->index, r, nullptr) == RESULT_OK)
            wetLevels(*reverb, parent->volume);
    }
    return RESULT_OK;
}

TonalResult ChannelSoftware::getReverbProperties(ReverbChannelProperties* r) {
    if (!r)
        return RESULT_INVALID_PARAM;
    if (!parent)
        return RESULT_OK;
    return system->globalReverb.getChannelProperties(ReverbInstanceOf(r->flags), parent->index, r, nullptr);
}

TonalResult ChannelSoftware::setFrequency(float hz) {
    if (!parent)
        return RESULT_OK;
    // The pan level blends Doppler in as it does distance: 0.5 with a Doppler factor of 1.2 gives
    // 1.1. The limits apply last, to the combined rate.
    const float w = (mode & MODE_3D) ? parent->panLevel3D : 0.0f;
    float f = hz * (1.0f - w + w * parent->doppler) * (parent->group ? parent->group->effectivePitch : 1.0f);
    f = f < minFrequency ? minFrequency : (f > maxFrequency ? maxFrequency : f);
    if (resampler)
        resampler->setFrequency(f);
    else if (wavetable)
        wavetable->setFrequency(f);
    return RESULT_OK;
}

TonalResult ChannelSoftware::setPan(float pan, float) {
    if (!sound && !dsp)
        return RESULT_INVALID_HANDLE;
    // Maps pan from -1..1 to 0..1. Mono uses square roots to keep the power constant, so the
    // centre gives about 0.707 on both sides. Wider sources are balanced instead: pan 0.5 gives p
    // = 0.75, hence left 0.5 and right 1, and the centre leaves both at 1.
    const float p = (pan + 1.0f) * 0.5f;
    const int32_t n = sourceChannels();
    if (n == 1) {
        const float mix[8] = {std::sqrt(1.0f - p), std::sqrt(p), 0, 0, 0, 0, 0, 0};
        return setSpeakerMix(mix);
    }
    const float l = p > 0.5f ? 2.0f * (1.0f - p) : 1.0f;
    const float r = p > 0.5f ? 1.0f : 2.0f * p;
    if (n == 2 && !(sound && (sound->speakerMask & 0x10000000))) {
        const float mix[8] = {l, r, 0, 0, 0, 0, 0, 0};
        return setSpeakerMix(mix);
    }
    const float mix[8] = {l, r, 1, 1, l, r, l, r};
    return setSpeakerMix(mix);
}

TonalResult ChannelSoftware::setDelayClocks() {
    if (parent && wavetable) {
        wavetable->startClock = parent->dspClockStart;
        wavetable->endClock = parent->dspClockEnd;
    }
    return RESULT_OK;
}

TonalResult ChannelSoftware::setSpeakerMix(const float levels[8]) {
    if (index > 0)
        return RESULT_OK;
    if (!sound && !dsp)
        return RESULT_INVALID_HANDLE;
    float matrix[SPEAKER_MIX_LEVELS * SPEAKER_MIX_MAX_INPUTS];
    int32_t rows = 0, columns = 0;
    SpeakerMixMatrix(levels, system->speakerMode, sourceChannels(), MaskKind(sound), matrix, &rows, &columns);
    if (!columns || !groupConnection)
        return RESULT_OK;
    // The connection takes as many rows as it has: rows it lacks stay silent.
    float full[DSP_MAX_LEVEL_ROWS * SPEAKER_MIX_MAX_INPUTS] = {};
    // Both arrays are packed by `columns`, so with two inputs row 3 starts at element 6.
    for (int32_t r = 0; r < rows && r < groupConnection->rows; ++r)
        memcpy(full + r * columns, matrix + r * columns, sizeof(float) * uint32_t(columns));
    return groupConnection->setLevels(full, columns);
}

TonalResult ChannelSoftware::setSpeakerLevels(int32_t row, const float* levels, int32_t count) {
    if (index > 0 || !groupConnection)
        return RESULT_OK;
    if (row < 0 || row >= groupConnection->rows)
        return RESULT_OK;  // the connection has no such row
    constexpr int32_t kWidth = DSP_MAX_LEVEL_ROWS;
    float all[DSP_MAX_LEVEL_ROWS * kWidth];
    // setLevels takes the whole matrix, so the current levels are read first and just one row is
    // replaced. Entries past `count` keep their values.
    groupConnection->getLevels(all, kWidth);
    for (int32_t i = 0; i < count && i < kWidth; ++i)
        all[row * kWidth + i] = levels[i] * (parent ? parent->inputLevels[i] : 1.0f);
    return groupConnection->setLevels(all, kWidth);
}

TonalResult ChannelSoftware::setPosition(uint32_t value, uint32_t unit) {
    if (unit != 1 && unit != 2 && unit != 4)
        return RESULT_FORMAT;
    if (index > 0)
        return RESULT_OK;
    if (!sound)
        return RESULT_INVALID_HANDLE;
    uint32_t samples = value;
    sound->toSamples(value, unit, &samples);
    // Without looping the sound's length is the limit, else the loop's end. A loop start of 1000
    // and length of 500 accept up to 1499. The sum is 64-bit so that large values cannot wrap, and
    // a limit of 0 turns the check off.
    const uint64_t limit = (mode & MODE_LOOP_OFF) ? uint64_t(sound->length) : uint64_t(loopStart) + loopLength;
    if (samples + uint64_t(1) > limit && limit > 0)
        return RESULT_INVALID_PARAM;
    position = samples;
    return wavetable ? wavetable->seek(samples) : RESULT_OK;
}

TonalResult ChannelSoftware::getPosition(uint32_t* out, uint32_t unit) {
    if (!out)
        return RESULT_INVALID_PARAM;
    if (!sound)
        return RESULT_INVALID_HANDLE;
    // The wavetable counts in 32.32 fixed point, so the shift keeps whole samples: 10.5 becomes
    // 10. With no sample set, the last known position stands.
    if (wavetable && wavetable->sample)
        position = int64_t(wavetable->position >> 32);
    return ChannelReal::getPosition(out, unit);
}

// The arguments are not read: mixVolume and wetLevels take the occlusion from the parent, which
// must hold the new values before this call.
TonalResult ChannelSoftware::set3DOcclusion(float, float) {
    return setVolume(parent ? parent->volume : 1.0f);
}

TonalResult ChannelSoftware::isPlaying(bool* playing) {
    if (!playing)
        return RESULT_INVALID_PARAM;
    // An allocated voice reports playing without asking its units, which may not have been started
    // yet.
    if (flags & REAL_ALLOCATED) {
        *playing = true;
        return RESULT_OK;
    }
    *playing = ChannelChainPlaying(units(), dsp, sound != nullptr);
    // The query also updates state: a voice whose chain has run out loses its started flag here.
    if (!*playing)
        flags &= ~(REAL_STARTED | REAL_ALLOCATED);
    return RESULT_OK;
}

TonalResult SoftwareChannelsCreate(SystemI* system, Output* output, int32_t count) {
    ChannelPool* pool = nullptr;
    TonalResult result = ChannelPoolCreate(system, output, count, &pool);
    if (result != RESULT_OK)
        return result;
    // Set before the voices are made, so that SoftwareChannelsRelease can find the pool even if a
    // later step fails. One pool serves both 2D and 3D.
    output->pool2D = output->pool3D = pool;
    if (count == 0)
        return RESULT_OK;
    auto* voices = static_cast<ChannelSoftware*>(TONAL_CALLOC(uint32_t(count) * uint32_t(sizeof(ChannelSoftware))));
    if (!voices)
        return RESULT_MEMORY;
    // The memory is only zeroed, so each voice is constructed in place, giving it its virtual
    // table and member defaults before any method runs.
    for (int32_t i = 0; i < count; ++i)
        new (&voices[i]) ChannelSoftware;
    // The pool knows the array by its first voice.
    for (int32_t i = 0; i < count; ++i) {
        pool->channels[i] = &voices[i];
        voices[i].pool = pool;
    }
    // Starts once every slot is filled, so a voice that fails to initialise leaves no gap in the
    // pool.
    for (int32_t i = 0; i < count && result == RESULT_OK; ++i)
        result = voices[i].init(i, system, output, nullptr);
    return result;
}

void SoftwareChannelsRelease(Output* output) {
    auto* pool = static_cast<ChannelPool*>(output->pool2D);
    if (!pool)
        return;
    // The first voice's address is also the start of the allocation. It and the count are read now
    // because the pool cannot be used after its release.
    auto* voices = pool->count > 0 ? static_cast<ChannelSoftware*>(pool->channels[0]) : nullptr;
    const int32_t count = pool->count;
    pool->release();
    if (voices) {
        // Voices built with placement new need explicit destructor calls before their shared block
        // is freed.
        for (int32_t i = 0; i < count; ++i)
            voices[i].~ChannelSoftware();
        TONAL_FREE(voices);
    }
    output->pool2D = output->pool3D = nullptr;
}

}  // namespace tonal
