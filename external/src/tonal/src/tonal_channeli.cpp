/*
 * Runs a channel: one slot and handle that drives one or more real voices with a sound or a DSP
 * unit. A play prepares the voices, starts them paused and applies the defaults; the first unpause
 * then clears CHANNEL_JUST_PLAYED, which until then holds back update() and updateKey(). The key
 * made from priority and audibility orders the system's playing list, and a channel that is too
 * quiet may move to an emulated voice by saving its state, stopping, playing again and restoring.
 * stopSteps() undoes a play in steps chosen by the caller, up to returning the slot to the free
 * list.
 */
#include "external/src/tonal/src/tonal_channeli.h"

#include <cmath>
#include <cstring>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channelgroupi.h"
#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_output_emulated.h"
#include "external/src/tonal/src/tonal_sample.h"
#include "external/src/tonal/src/tonal_soundgroupi.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_assert.h"

namespace tonal {

namespace {

// NaN fails both comparisons and would pass straight through, so the caller names the value it
// should become.
float Clamp(float value, float low, float high, float nanValue) {
    if (std::isnan(value))
        return nanValue;
    return value < low ? low : (value > high ? high : value);
}

// Any uniform source of 0..32767 serves the variations.
int32_t Random() {
    // The seed is shared by all channels. The unsigned product wraps by design of the type, and
    // the first call from 12345 answers 7584.
    static uint32_t s_seed = 12345;
    s_seed = s_seed * 214013u + 2531011u;
    return int32_t((s_seed >> 16) & 0x7fff);
}

// Setters reach every voice and answer the first error.
template <typename Call>
TonalResult EachReal(ChannelI* channel, Call call) {
    // An error does not end the loop, so the voices after a failing one still get the setting.
    // With no voices the answer is RESULT_OK, which is why callers test realCount first.
    TonalResult first = RESULT_OK;
    for (int32_t i = 0; i < channel->realCount; ++i) {
        TonalResult result = call(channel->real[i]);
        if (first == RESULT_OK)
            first = result;
    }
    return first;
}

bool Is3D(const ChannelReal* real) {
    return real && (real->mode & MODE_3D);
}

}  // namespace

void ChannelI::construct(int32_t slot, SystemI* owner) {
    index = slot;
    system = owner;
    // The owner's id sits in the top 4 bits, the slot in the next 12 and a play count in the low
    // 16, starting at 1. Id 1 with slot 5 gives 0x10050001, and the mask keeps a large slot from
    // running into the id.
    handle = lastPlayHandle = (uint32_t(owner->id) << 28) | (((uint32_t(slot) << 16) + 1) & 0x0FFFFFFF);
    // A ring of one, so that stopSteps() can unlink the slot without testing for null.
    next = prev = this;
    groupLink.init();
    groupLink.owner = this;
    sortLink.init();
    sortLink.owner = this;
}

// Gives the slot a new count, so that a handle from an earlier play no longer equals the current
// one until the count comes round. The count skips 0: 0x1005FFFF is followed by 0x10050001.
void ChannelI::newHandle() {
    uint32_t count = (handle & 0xffff) + 1;
    if (count > 0xffff)
        count = 1;
    handle = lastPlayHandle = (handle & 0xffff0000u) | count;
}

SoundI* ChannelI::currentSound() const {
    if (!realCount || !real[0]->sound)
        return nullptr;
    // A voice may hold just one part of a sound, so the answer is that part's owner and not the
    // part itself.
    return real[0]->sound->owner;
}

DSPI* ChannelI::currentDsp() const {
    return realCount ? real[0]->dsp : nullptr;
}

// Play ----------------------------------------------------------------------------------

// What every play starts from: the master group, no delays, the 3D factors
// at 1 and the 3D shape the played thing brings.
void ChannelI::resetForPlay(float minimum, float maximum, float inside, float outside, float outsideVolume,
                            const TonalVector* points, int32_t pointCount) {
    // Passing false skips sending the settings again, since the play about to start sets them
    // itself.
    if (group != system->masterChannelGroup)
        setChannelGroup(system->masterChannelGroup, false);
    flags &= ~(CHANNEL_PAUSED | CHANNEL_MUTED | CHANNEL_SILENCED | CHANNEL_VIRTUAL | CHANNEL_3D_CHANGED);
    for (float& level : inputLevels)
        level = 1.0f;
    endDelay = 0;
    // The start clock becomes the present one, so the play has no delay unless setDelay() moves
    // it.
    dspClockStart = system->mixedSamples;
    distanceVolume = coneVolume = doppler = directFactor = furtherFactor = 1.0f;
    minDistance = minimum;
    maxDistance = maximum;
    coneInside = inside;
    coneOutside = outside;
    coneOutsideVolume = outsideVolume;
    rolloffPoints = points;
    rolloffCount = pointCount;
    distance = 0.0f;
    coneOrientation = {0, 0, 1};
    panLevel3D = dopplerLevel = 1.0f;
}

// The voices are prepared: they start paused, take the defaults and start.
TonalResult ChannelI::startVoices(bool reset, bool silenced) {
    // While this flag stands, updateKey() and update() return at once, so the setters used below
    // can neither sort the channel nor make it virtual half prepared. The first setPaused(false)
    // clears it.
    flags |= CHANNEL_JUST_PLAYED;
    // Paused before they are started, so that nothing sounds until setPaused(false) lets them go.
    for (int32_t i = 0; i < realCount; ++i)
        real[i]->setPaused(true);
    if (reset) {
        // A silenced start puts the fade and its target at 0, leaving the volume itself untouched.
        fade = fadeTarget = silenced ? 0.0f : 1.0f;
        TonalResult result = applyDefaults();
        if (result != RESULT_OK)
            return result;
        setPosition(0, 2);
    }
    // A loop of its own, so that no voice starts before all of them have their defaults and
    // position.
    for (int32_t i = 0; i < realCount; ++i) {
        real[i]->start();
        real[i]->flags = (real[i]->flags & ~(REAL_STOPPED | REAL_ALLOCATED)) | REAL_STARTED;
    }
    // Drops a stop left waiting for its end delay by the previous play.
    flags &= ~CHANNEL_STOP_PENDING;
    return RESULT_OK;
}

TonalResult ChannelI::play(SoundI* played, bool paused, bool reset, bool silenced) {
    // A sound made of subsounds can be played as a whole only through a sentence, and one with a
    // length.
    if (played->numSubsounds > 0 && (!played->length || !played->sentence))
        return RESULT_SUBSOUNDS;
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    if (reset)
        resetForPlay(played->minDistance, played->maxDistance, played->coneInsideAngle, played->coneOutsideAngle,
                     played->coneOutsideVolume, played->rolloffPoints, played->rolloffCount);
    // A stream, or a sound on a single voice, is given to the voice whole. Otherwise voice i plays
    // subsample i, so the sample must have at least realCount of them.
    const bool whole = played->isStream() || realCount == 1;
    for (int32_t i = 0; i < realCount; ++i) {
        ChannelReal* voice = real[i];
        SoundI* part = whole ? played : static_cast<Sample*>(played)->subsamples[i];
        voice->sound = part;
        voice->index = i;
        voice->dsp = nullptr;
        voice->mode = part->mode;
        voice->loopStart = part->loopStart;
        voice->loopLength = part->loopLength;
        voice->loopCount = part->loopCount;
        voice->length = part->length;
        voice->parent = this;
        voice->sentenceIndex = 0;
        voice->direction = 0;
        voice->flags |= REAL_SENTENCE;
        voice->record = i == 0 ? played : nullptr;
        // Comes after the fields above are filled, so the voice already has its mode, loop and
        // length. On failure the voices before this one stay prepared and the error goes to the
        // caller.
        TonalResult result = voice->prepareSound(part);
        if (result != RESULT_OK)
            return result;
    }
    TonalResult result = startVoices(reset, silenced);
    if (result != RESULT_OK)
        return result;
    if (SoundGroupI* soundGroup = played->soundGroup) {
        // The lock may be null, and the move to the active list is then made without one.
        TonalCritSection* lock = TonalSoundListLock();
        if (lock)
            TonalCritSectionEnter(lock);
        soundGroup->link.unlink();
        system->soundGroupsActive.prepend(&soundGroup->link);
        if (lock)
            TonalCritSectionLeave(lock);
    }
    if (reset) {
        // A 3D sound begins at the first listener's position and at rest, until set3DAttributes()
        // places it.
        if (played->mode & MODE_3D) {
            const TonalVector at = {system->listeners[0].position.x, system->listeners[0].position.y,
                                    system->listeners[0].position.z};
            const TonalVector still = {0, 0, 0};
            set3DAttributes(&at, &still);
        }
        // The channel's own mute goes back in unchanged. The call is there for its look at the
        // group chain, which silences the voices when the master is muted.
        if (system->masterChannelGroup && system->masterChannelGroup->mute)
            setMute(flags & CHANNEL_MUTED);
    }
    // Records the starting position without calling back, so that points before it are not
    // delivered later.
    if (played->syncCount > 0)
        syncPoints(true);
    // A play asked for as paused keeps CHANNEL_JUST_PLAYED, and its key is first worked out when
    // it is unpaused.
    return paused ? RESULT_OK : setPaused(false);
}

TonalResult ChannelI::playDsp(DSPI* unit, bool paused, bool reset) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    // The cone angles of 360 mean no cone, and with no rolloff points the shape is neutral. The
    // mode below is 2D, so these values wait for a switch to 3D.
    if (reset)
        resetForPlay(1.0f, 10000.0f, 360.0f, 360.0f, 1.0f, nullptr, 0);
    for (int32_t i = 0; i < realCount; ++i) {
        ChannelReal* voice = real[i];
        // With no sound set, currentSound() answers null and the channel is known by its unit
        // through currentDsp().
        voice->sound = nullptr;
        voice->index = i;
        voice->dsp = unit;
        voice->mode = MODE_SOFTWARE | MODE_2D;
        voice->loopStart = 0;
        voice->loopLength = 0xFFFFFFFFu;
        voice->loopCount = -1;
        voice->parent = this;
        voice->record = nullptr;
        TonalResult result = voice->prepareDsp(unit);
        if (result != RESULT_OK)
            return result;
    }
    TonalResult result = startVoices(reset, false);
    if (result == RESULT_OK && reset && system->masterChannelGroup && system->masterChannelGroup->mute)
        setMute(flags & CHANNEL_MUTED);
    return result != RESULT_OK || paused ? result : setPaused(false);
}

TonalResult ChannelI::applyDefaults() {
    const SoundI* played = realCount ? real[0]->sound : nullptr;
    // With several voices the first one holds a subsample, so the defaults come from the sound
    // above it.
    if (played && played->parent && played->parent != played && realCount > 1)
        played = played->parent;
    float f, v, p, fv = 0, vv = 0, pv = 0;
    int32_t n = 1;
    uint32_t mask = 0;
    if (played) {
        priority = played->defaultPriority;
        v = played->defaultVolume;
        f = played->defaultFrequency;
        p = played->defaultPan;
        fv = played->frequencyVariation;
        vv = played->volumeVariation;
        pv = played->panVariation;
        n = played->channels;
        mask = played->speakerMask;
    } else if (DSPI* unit = currentDsp()) {
        priority = unit->defaultPriority;
        v = unit->defaultVolume;
        f = unit->defaultFrequency;
        p = unit->defaultPan;
    } else {
        return TONAL_INTERNAL_ERROR;  // a channel plays a sound or a unit
    }
    // Current values and targets are cleared together, otherwise update() would begin to move
    // occlusion towards an old target.
    directOcclusion = reverbOcclusion = directTarget = reverbTarget = 0.0f;
    // The factor is 1/16384, so the draw 0..32767 becomes -1 up to just under 1. A frequency of
    // 44100 with a variation of 100 lands from 44000 to just below 44200.
    if (fv > 0)
        f += (float(Random()) * 0.00006103515625f - 1.0f) * fv;
    if (vv > 0)
        v += (float(Random()) * 0.00006103515625f - 1.0f) * vv;
    // The factor is 1/8192 here, which makes the range -2 up to just under 2. A variation of 0.25
    // shifts the pan by up to 0.5 either way, and setPan() clamps the sum.
    if (pv > 0)
        p += (float(Random()) * 0.0001220703125f - 2.0f) * pv;
    setFrequency(f);
    setVolume(v, false);
    // The low twenty bits name speakers and lead to a mix in place of the pan. The mask 0x20000000
    // that setPan() looks for has none of them, so such a sound goes on to setPan().
    if (mask & 0xFFFFF) {
        float mix[8] = {};
        int32_t at = 0;
        for (int32_t bit = 0; bit < 20 && bit < n && at < 8; ++bit)
            if (mask & (1u << bit))
                mix[at++] = 1.0f;
        return setSpeakerMix(mix, true);
    }
    return setPan(p, true);
}

// Stop ----------------------------------------------------------------------------------

TonalResult ChannelI::stopSteps(uint32_t steps) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    // A stopped voice has nothing more to stop, but its slot still goes back.
    if ((real[0]->flags & REAL_STOPPED) && !(steps & STOP_TO_FREE_LIST))
        return RESULT_OK;
    // The stop is just noted. update() then counts endDelay down, and a later call with the delay
    // at 0 gets past this test.
    if ((steps & STOP_HONOUR_DELAY) && endDelay > 0) {
        flags |= CHANNEL_STOP_PENDING;
        return RESULT_OK;
    }
    // Delivers the points passed since the last check while the voices can still tell their
    // position.
    if (steps & STOP_TO_FREE_LIST)
        syncPoints(false);
    // Clearing REAL_STARTED here is what lets the loop further down drop the voice's sound, unit
    // and parent.
    if (steps & STOP_RELEASE_REAL)
        for (int32_t i = 0; i < realCount; ++i)
            real[i]->flags = (real[i]->flags & ~(REAL_OWNED | REAL_ALLOCATED | REAL_STARTED | REAL_PAUSED)) |
                             REAL_STOPPED;
    // The channel goes back under the master and not to no group at all, as long as there is a
    // master.
    if ((steps & STOP_DETACH_GROUP) && group != system->masterChannelGroup) {
        ChannelGroupI::RemoveChannel(this);
        if (system->masterChannelGroup)
            system->masterChannelGroup->addChannel(this);
    }
    for (int32_t i = 0; i < realCount; ++i)
        real[i]->stopEx(true, true, false);
    if (steps & STOP_TO_FREE_LIST) {
        endDelay = 0;
        dspClockStart = dspClockEnd = 0;
        // Takes the slot out of the ring it is in and puts it at the tail of the free ring. The
        // neighbours must be joined before next and prev are overwritten.
        prev->next = next;
        next->prev = prev;
        next = &system->freeChannels;
        prev = system->freeChannels.prev;
        prev->next = this;
        system->freeChannels.prev = this;
        sortLink.unlink();
        // The highest key marks a slot that is not in use, and the clearing step below tests for
        // it.
        key = 0xFFFFFFFFu;
        flags &= ~CHANNEL_VIRTUAL_FROM_START;
    }
    flags &= ~CHANNEL_JUST_PLAYED;
    // Called before the callbacks are cleared and the handle changes, so the callee sees the
    // handle of the play that ended. The voices are still in real at this point.
    if ((steps & STOP_CALL_END) && endCallback)
        endCallback(handle, CHANNEL_CALLBACK_END, endUserData, 0, nullptr);
    for (int32_t i = 0; i < realCount; ++i) {
        if (real[i] && !(real[i]->flags & REAL_STARTED)) {
            real[i]->sound = nullptr;
            real[i]->dsp = nullptr;
            real[i]->parent = nullptr;
        }
    }
    // If the end callback has given the slot another key, the voices, callbacks and handle stay as
    // they are.
    if (key == 0xFFFFFFFFu && (steps & STOP_TO_FREE_LIST)) {
        memset(real, 0, sizeof(real));
        realCount = 0;
        if (steps & STOP_CLEAR_CALLBACKS) {
            endCallback = virtualCallback = syncCallback = nullptr;
            endUserData = virtualUserData = syncUserData = nullptr;
        }
        // Comes last, after the callback has had the old handle.
        if (steps & STOP_NEW_HANDLE)
            newHandle();
    }
    // saveState() sets keepLevels while moveTo() carries the levels over to new voices; without it
    // they would go back to the pool in the middle of the move.
    if (levels && !keepLevels) {
        system->speakerLevels.giveBack(levels);
        levels = nullptr;
    }
    return RESULT_OK;
}

// Settings ------------------------------------------------------------------------------

TonalResult ChannelI::setPaused(bool flag) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    // Stores the channel's own wish. What the voices get also depends on the groups and is worked
    // out below.
    flags = flag ? flags | CHANNEL_PAUSED : flags & ~CHANNEL_PAUSED;
    if (!flag && (flags & CHANNEL_JUST_PLAYED)) {
        // Must be cleared before updateKey() and update(), which do nothing while it is set. This
        // is the moment when the channel first enters the sorted list.
        flags &= ~(CHANNEL_JUST_PLAYED | CHANNEL_PAUSED);
        updateKey();
        if (Is3D(real[0]))
            update(0);
        // updateKey() may have swapped the voices for an emulated one, so the count is looked at
        // again.
        if (!realCount)
            return RESULT_OK;
    }
    // A channel resumed under a paused group has its own flag cleared but its voices stay held,
    // until the group resumes and asks again.
    const bool held = flag || (group && group->chainPaused());
    return EachReal(this, [&](ChannelReal* voice) { return voice->setPaused(held); });
}

// Answers the channel's own flag, so a channel held just by its group reads as not paused.
TonalResult ChannelI::getPaused(bool* flag) const {
    if (!flag)
        return RESULT_INVALID_PARAM;
    *flag = flags & CHANNEL_PAUSED;
    return realCount ? RESULT_OK : RESULT_INVALID_HANDLE;
}

TonalResult ChannelI::setVolume(float value, bool force) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    value = Clamp(value, 0.0f, 1.0f, 0.0f);
    const bool changed = value != volume;
    volume = value;
    // The volume asked for is kept even while the channel is silenced, and setMute(false) later
    // sends it to the voices.
    const float sent = (flags & CHANNEL_SILENCED) ? 0.0f : value;
    TonalResult result = RESULT_OK;
    for (int32_t i = 0; i < realCount; ++i)
        result = realCount > 1 && levels ? real[i]->applyInputLevels(sent) : real[i]->setVolume(sent);
    // The key depends on the volume, so it is left alone when the volume has not moved, unless
    // force is set.
    if (changed || force)
        result = updateKey();
    return result;
}

TonalResult ChannelI::setFrequency(float hz) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    const bool wasBackwards = frequency < 0.0f;
    // The limits come from the first voice and serve for all. A negative rate plays backwards, and
    // NaN becomes the minimum.
    frequency = Clamp(hz, real[0]->minFrequency, real[0]->maxFrequency, real[0]->minFrequency);
    // syncPoints() walks the other way once the sign changes, so its starting position is taken
    // afresh.
    if (wasBackwards != (frequency < 0.0f))
        syncPoints(true);
    return EachReal(this, [&](ChannelReal* voice) { return voice->setFrequency(frequency); });
}

TonalResult ChannelI::setPan(float value, bool apply) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    pan = Clamp(value, -1.0f, 1.0f, -1.0f);
    speakerKind = SPEAKERKIND_PAN;
    // In 3D the value is stored without being sent. setMode() sends it if the channel turns to 2D.
    if (!apply || Is3D(real[0]))
        return RESULT_OK;
    const SoundI* played = currentSound();
    // Voices that form a pair are set hard apart: even indexes get -1 and odd ones 1, whatever the
    // pan. A single voice gets the pan itself.
    const bool split = realCount == 2 || (realCount > 2 && played && played->speakerMask == 0x20000000);
    return EachReal(this, [&](ChannelReal* voice) {
        return voice->setPan(split ? ((voice->index & 1) ? 1.0f : -1.0f) : pan, 0.0f);
    });
}

TonalResult ChannelI::setSpeakerMix(const float mix[8], bool apply) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    // Works in place as well, since setChannelGroup(), setMode() and restoreState() pass
    // speakerMix itself. Levels may go above 1, up to 5, and NaN becomes 0.
    for (int32_t i = 0; i < 8; ++i)
        speakerMix[i] = Clamp(mix[i], 0.0f, 5.0f, 0.0f);
    speakerKind = SPEAKERKIND_MIX;
    if (!apply || Is3D(real[0]))
        return RESULT_OK;
    return EachReal(this, [&](ChannelReal* voice) { return voice->setSpeakerMix(speakerMix); });
}

TonalResult ChannelI::setInputLevels(int32_t speaker, const float* values, int32_t count, bool apply) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    SpeakerLevelsPool& pool = system->speakerLevels;
    if (count > system->maxInputChannels)
        return RESULT_TOO_MANY_CHANNELS;
    // The range test takes the larger of the output's speakers and the pool's rows. rowOf() then
    // turns the speaker into a row and may still refuse it.
    const int32_t speakers = system->outputChannels > pool.rows ? system->outputChannels : pool.rows;
    if (!values || count < 0 || speaker < 0 || speaker >= speakers)
        return RESULT_INVALID_PARAM;
    int32_t row = 0;
    TonalResult result = pool.rowOf(speaker, &row);
    if (result != RESULT_OK)
        return result;
    // The levels are taken from the pool at the first use and stay with the channel until
    // stopSteps() gives them back.
    if (!levels && pool.take(&levels) != RESULT_OK)
        return RESULT_MEMORY;
    result = pool.setRow(levels, row, values, count);
    if (result != RESULT_OK)
        return result;
    speakerKind = SPEAKERKIND_LEVELS;
    if (!apply || Is3D(real[0]))
        return RESULT_OK;
    return EachReal(this, [&](ChannelReal* voice) {
        // The levels lie row after row, so with 8 columns row 2 begins at element 16.
        return voice->setSpeakerLevels(row, levels + row * pool.columns, count);
    });
}

TonalResult ChannelI::getInputLevels(int32_t speaker, float* values, int32_t count) const {
    const SpeakerLevelsPool& pool = system->speakerLevels;
    const int32_t speakers = system->outputChannels > pool.rows ? system->outputChannels : pool.rows;
    if (!values || count <= 0 || speaker < 0 || speaker >= speakers)
        return RESULT_INVALID_PARAM;
    // A channel that never had levels answers zeros and RESULT_OK. No voice is needed for this
    // call.
    if (!levels) {
        memset(values, 0, sizeof(float) * uint32_t(count));
        return RESULT_OK;
    }
    int32_t row = 0;
    TonalResult result = pool.rowOf(speaker, &row);
    return result == RESULT_OK ? pool.getRow(levels, row, values, count) : result;
}

TonalResult ChannelI::setMute(bool flag) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    flags = flag ? flags | CHANNEL_MUTED : flags & ~CHANNEL_MUTED;
    // CHANNEL_MUTED is the channel's own mute and CHANNEL_SILENCED the outcome with its groups.
    // The voices go to 0 directly, so that volume keeps the value to come back to.
    if (flag || (group && group->chainMuted())) {
        flags |= CHANNEL_SILENCED;
        for (int32_t i = 0; i < realCount; ++i)
            real[i]->setVolume(0.0f);
        return RESULT_OK;
    }
    // Has to be cleared before setVolume(), which sends 0 while it is set.
    flags &= ~CHANNEL_SILENCED;
    return setVolume(volume, false);
}

TonalResult ChannelI::setDelay(int32_t kind, uint32_t high, uint32_t low) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    switch (kind) {
    case 0:
        // The end delay is a count of milliseconds taken from high; low is not used. It lives in
        // the channel, so the voices need not be told.
        endDelay = high;
        return RESULT_OK;
    case 1:
        // Joins the halves of a 64-bit clock: high 1 and low 0 make 4294967296. The cast comes
        // before the shift, as a 32-bit value cannot be shifted by 32.
        dspClockStart = uint64_t(high) << 32 | low;
        break;
    case 2:
        dspClockEnd = uint64_t(high) << 32 | low;
        break;
    default:
        return RESULT_INVALID_PARAM;
    }
    return EachReal(this, [&](ChannelReal* voice) { return voice->setDelayClocks(); });
}

TonalResult ChannelI::set3DAttributes(const TonalVector* pos, const TonalVector* vel) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    if (!Is3D(real[0]))
        return RESULT_NEEDS_3D;
    // Raises the flag just for a real change, so that a caller repeating the same position every
    // frame does not force a new 3D pass. A null pointer leaves its vector as it is.
    if (pos && (pos->x != position3D.x || pos->y != position3D.y || pos->z != position3D.z)) {
        position3D = {pos->x, pos->y, pos->z};
        flags |= CHANNEL_3D_CHANGED;
    }
    if (vel && (vel->x != velocity3D.x || vel->y != velocity3D.y || vel->z != velocity3D.z)) {
        velocity3D = {vel->x, vel->y, vel->z};
        flags |= CHANNEL_3D_CHANGED;
    }
    return RESULT_OK;
}

TonalResult ChannelI::set3DMinMaxDistance(float minimum, float maximum) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    if (!Is3D(real[0]))
        return RESULT_NEEDS_3D;
    // The negated tests refuse NaN along with negative distances. Equal distances are allowed, and
    // pass3D() handles the empty range.
    if (!(minimum >= 0.0f) || !(maximum >= 0.0f) || minimum > maximum)
        return RESULT_INVALID_PARAM;
    if (minimum == minDistance && maximum == maxDistance)
        return RESULT_OK;
    minDistance = minimum;
    maxDistance = maximum;
    flags |= CHANNEL_3D_CHANGED;
    // Zero milliseconds works out the new distance volume without moving time on. Before the first
    // unpause update() does nothing, and the raised flag keeps the work for later.
    TonalResult result = update(0);
    return result == RESULT_OK ? setVolume(volume, false) : result;
}

TonalResult ChannelI::set3DOcclusion(float direct, float reverb, bool targets) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    if (!Is3D(real[0]))
        return RESULT_NEEDS_3D;
    directOcclusion = Clamp(direct, 0.0f, 1.0f, 0.0f);
    reverbOcclusion = Clamp(reverb, 0.0f, 1.0f, 0.0f);
    // A caller's own setting moves the targets too, or update() would drift back to the old ones.
    // update() itself passes false, because it is on its way to the targets.
    if (targets) {
        directTarget = directOcclusion;
        reverbTarget = reverbOcclusion;
    }
    directFactor = 1.0f - directOcclusion;
    TonalResult first =
        EachReal(this, [&](ChannelReal* voice) { return voice->set3DOcclusion(directOcclusion, reverbOcclusion); });
    // Occlusion is part of the audibility, so the channel's place in the list may change.
    TonalResult result = updateKey();
    return first != RESULT_OK ? first : result;
}

TonalResult ChannelI::setChannelGroup(ChannelGroupI* to, bool apply) {
    // A slot that names a group without being linked in it is left as it is.
    if (group && groupLink.next == &groupLink)
        return RESULT_OK;
    // The old group is needed after the relink, because the voices are told both where they come
    // from and where they go.
    ChannelGroupI* from = group;
    if (from)
        ChannelGroupI::RemoveChannel(this);
    if (!to)
        to = system->masterChannelGroup;
    if (to)
        to->addChannel(this);
    // The membership has already changed by now, even if no voice is there to follow it.
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    for (int32_t i = 0; i < realCount; ++i)
        real[i]->setChannelGroup(from, to);
    if (!apply)
        return RESULT_OK;
    // Sends the channel's own flags in again so that the new chain of groups takes effect. Mute
    // comes before the volume below, which depends on CHANNEL_SILENCED.
    TonalResult result = setMute(flags & CHANNEL_MUTED);
    if (result == RESULT_OK)
        result = setPaused(flags & CHANNEL_PAUSED);
    if (result != RESULT_OK)
        return result;
    setVolume(volume, false);
    if (!Is3D(real[0])) {
        if (speakerKind == SPEAKERKIND_PAN)
            setPan(pan, true);
        else if (speakerKind == SPEAKERKIND_MIX)
            setSpeakerMix(speakerMix, true);
        else if (levels)
            for (int32_t s = 0; s < system->speakerLevels.rows; ++s)
                for (int32_t i = 0; i < realCount; ++i)
                    real[i]->setSpeakerLevels(s, levels + s * system->speakerLevels.columns,
                                              system->maxInputChannels);
    }
    return setFrequency(frequency);
}

TonalResult ChannelI::setReverbProperties(const ReverbChannelProperties* properties) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    return EachReal(this, [&](ChannelReal* voice) { return voice->setReverbProperties(properties); });
}

TonalResult ChannelI::getReverbProperties(ReverbChannelProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    // Setting reaches all voices alike, so the first one answers for the channel.
    return realCount ? real[0]->getReverbProperties(properties) : RESULT_INVALID_HANDLE;
}

// Queries -------------------------------------------------------------------------------

TonalResult ChannelI::isPlaying(bool* playing) {
    if (!playing)
        return RESULT_INVALID_PARAM;
    *playing = false;
    if (handle != lastPlayHandle)
        return RESULT_CHANNEL_STOLEN;
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    if (real[0]->flags & REAL_STOPPED)
        return RESULT_OK;
    for (int32_t i = 0; i < realCount; ++i) {
        // One voice still playing is enough for the channel to count as playing.
        bool one = false;
        TonalResult result = real[i]->isPlaying(&one);
        if (result != RESULT_OK)
            return result;
        *playing = *playing || one;
    }
    // The voices have ended but the end delay has not run out, so the channel still counts as
    // playing. The flag starts the countdown in update().
    if (!*playing && endDelay > 0) {
        flags |= CHANNEL_STOP_PENDING;
        *playing = true;
    }
    if (!*playing) {
        // The highest key sorts a finished channel behind the ones still playing.
        key = 0xFFFFFFFFu;
        sortIn();
    }
    return RESULT_OK;
}

TonalResult ChannelI::getAudibility(float* out, bool includeFade) const {
    if (!out)
        return RESULT_INVALID_PARAM;
    // updateKey() leaves the fade out, so a fade does not reorder the channels.
    const float f = includeFade ? fade : 1.0f;
    const float groupVolume = group ? group->effectiveVolume : 1.0f;
    // For 3D the factors from pass3D() and the occlusion join in: volume 0.5, group 0.5 and
    // distance 0.5 with the rest at 1 give 0.125. For 2D they are left out, whatever they hold.
    if (realCount && Is3D(real[0])) {
        const float direct = group ? group->directLevel : 1.0f;
        *out = f * groupVolume * direct * coneVolume * distanceVolume * furtherFactor * (1.0f - directOcclusion) *
               volume;
    } else {
        *out = f * groupVolume * volume;
    }
    return RESULT_OK;
}

TonalResult ChannelI::getPosition(uint32_t* out, uint32_t unit) {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = 0;
    return realCount ? real[0]->getPosition(out, unit) : RESULT_INVALID_HANDLE;
}

TonalResult ChannelI::setPosition(uint32_t value, uint32_t unit) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    // A position at or past the end is refused. A unit has no length to test against, nor does a
    // sound whose length is 0 or unknown in this unit.
    if (const SoundI* played = currentSound()) {
        uint32_t total = 0;
        if (played->getLength(&total, unit) == RESULT_OK && value >= total && total > 0)
            return RESULT_INVALID_PARAM;
    }
    for (int32_t i = 0; i < realCount; ++i) {
        TonalResult result = real[i]->setPosition(value, unit);
        // A voice that refuses the value is passed over, so that the others still get it.
        if (result != RESULT_OK && result != RESULT_INVALID_PARAM)
            return result;
    }
    // Records the new position, so that the jump does not deliver the points it skipped.
    syncPoints(true);
    return RESULT_OK;
}

TonalResult ChannelI::setMode(uint32_t bits) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    // Read before the loop changes it, as the steps below depend on the direction of the switch.
    const uint32_t before = real[0]->mode;
    for (int32_t i = 0; i < realCount; ++i) {
        TonalResult result = real[i]->setMode(bits);
        if (result != RESULT_OK)
            return result;
    }
    // Pan and mix are stored but not sent while the channel is 3D, so they are sent now.
    if ((before & MODE_3D) && (bits & MODE_2D)) {
        TonalResult result = setVolume(volume, false);
        if (result != RESULT_OK)
            return result;
        if (speakerKind == SPEAKERKIND_PAN)
            setPan(pan, true);
        else if (speakerKind == SPEAKERKIND_MIX)
            setSpeakerMix(speakerMix, true);
    } else if (!(before & MODE_3D) && (bits & MODE_3D)) {
        // Makes the next update() work out distance and cone.
        flags |= CHANNEL_3D_CHANGED;
    }
    return RESULT_OK;
}

TonalResult ChannelI::setLoopCount(int32_t count) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    return EachReal(this, [&](ChannelReal* voice) { return voice->setLoopCount(count); });
}

namespace {

bool TimeUnit(uint32_t unit) {
    return unit == 1 || unit == 2 || unit == 4;
}

}  // namespace

TonalResult ChannelI::setLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    if (!TimeUnit(startUnit) || !TimeUnit(endUnit))
        return RESULT_FORMAT;
    const SoundI* played = real[0]->sound;
    if (!played)
        return RESULT_INVALID_PARAM;
    uint32_t s = 0, e = 0;
    played->toSamples(start, startUnit, &s);
    played->toSamples(end, endUnit, &e);
    if (s >= e)
        return RESULT_INVALID_PARAM;
    // The end belongs to the loop, hence the 1: points 100 and 199 make a length of 100.
    // getLoopPoints() takes it off again, so saved points come back unchanged.
    return EachReal(this, [&](ChannelReal* voice) { return voice->setLoopPoints(s, e - s + 1); });
}

TonalResult ChannelI::getLoopPoints(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) const {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    const ChannelReal* voice = real[0];
    if (!voice->sound)
        return RESULT_INVALID_PARAM;
    if (!TimeUnit(startUnit) || !TimeUnit(endUnit))
        return RESULT_FORMAT;
    TonalResult result = RESULT_OK;
    if (start)
        result = voice->sound->fromSamples(voice->loopStart, startUnit, start);
    if (end && result == RESULT_OK)
        result = voice->sound->fromSamples(voice->loopStart + voice->loopLength - 1, endUnit, end);
    return result;
}

// Priority and the virtual decision -------------------------------------------------

void ChannelI::sortIn() {
    // The key must be set before the call. Unlinking first keeps the walk from meeting the channel
    // itself; with keys 10, 20, 20 and 30 in the list a new 20 goes right before 30.
    sortLink.unlink();
    TonalLink* head = &system->playingChannels;
    TonalLink* at = head->next;
    while (at != head && static_cast<ChannelI*>(at->owner)->key <= key)
        at = at->next;
    // Before the first greater key, after all equal ones.
    sortLink.next = at;
    sortLink.prev = at->prev;
    at->prev->next = &sortLink;
    at->prev = &sortLink;
}

TonalResult ChannelI::updateKey() {
    if (flags & CHANNEL_JUST_PLAYED)
        return RESULT_OK;
    float a = 0.0f;
    getAudibility(&a, false);
    const float direct = (1.0f - directOcclusion) * (group ? group->directLevel : 1.0f);
    const float reverb = (1.0f - reverbOcclusion) * (group ? group->reverbLevel : 1.0f);
    // Being too quiet makes a channel virtual only if the system was started with that flag.
    bool wanted = a <= system->virtualVolumeThreshold && (system->initFlags & INIT_VOL0_BECOMES_VIRTUAL);
    // With the direct path shut and reverb still open the channel can be heard through the reverb,
    // so it keeps its real voice.
    if (direct == 0.0f && reverb > 0.0f)
        wanted = false;
    TonalResult result = RESULT_OK;
    if (wanted)
        result = goVirtual();
    else
        flags &= ~CHANNEL_VIRTUAL;
    // Lower keys come first. Priority 128 spans 128128 at audibility 1 to 129128 at 0, and
    // priority 129 starts at 129129, so for audibility within 0..1 loudness orders channels of one
    // priority and never outweighs priority.
    const uint32_t computed = uint32_t(priority * 1001 - int32_t(a * 1000.0f) + 1000);
    // An unchanged key needs no new walk, unless the channel is not in the list yet.
    if (computed != key || sortLink.next == &sortLink) {
        key = computed;
        sortIn();
    }
    return result;
}

TonalResult ChannelI::goVirtual() {
    if (flags & CHANNEL_VIRTUAL)
        return RESULT_OK;
    // Set before the move, so that a nested call returns at once and does not swap voices twice.
    flags |= CHANNEL_VIRTUAL;
    // A stream keeps its stream voice: the ring must go on being played and refilled.
    if (!realCount || real[0]->isVirtual() || (real[0]->sound && real[0]->sound->isStream()))
        return RESULT_OK;
    // Read now because moveTo() clears the flag.
    const bool justPlayed = flags & CHANNEL_JUST_PLAYED;
    ChannelReal* voice = nullptr;
    TonalResult result = system->emulated ? system->emulated->take(&voice) : RESULT_CHANNEL_ALLOC;
    if (result != RESULT_OK)
        return result;
    moveTo(&voice, 1);
    if (justPlayed)
        flags |= CHANNEL_VIRTUAL_FROM_START;
    return RESULT_OK;
}

TonalResult ChannelI::moveTo(ChannelReal* const* voices, int32_t count) {
    ChannelGroupI* kept = group;
    ChannelState state = {};
    // The state must be taken before stopSteps(), which drops the voices it is read from.
    TonalResult result = saveState(&state);
    if (result != RESULT_OK)
        return result;
    // Without the free list, callback and handle steps the user sees no stop: the slot, its handle
    // and its callbacks live on.
    stopSteps(STOP_RELEASE_REAL | STOP_DETACH_GROUP);
    memset(real, 0, sizeof(real));
    for (int32_t i = 0; i < count; ++i) {
        real[i] = voices[i];
        voices[i]->index = i;
        voices[i]->flags = (voices[i]->flags | REAL_ALLOCATED | REAL_OWNED) & ~REAL_STOPPED;
    }
    realCount = count;
    // There is no sound to play again, so the new voices are left installed and unprepared.
    if (!state.sound) {
        keepLevels = false;
        return RESULT_OK;
    }
    // Not resetting keeps volume, pan, 3D values and delays. The play stays paused until
    // everything is restored.
    play(state.sound, true, false, false);
    // stopSteps() moved the channel under the master, so it goes back to its own group here.
    setChannelGroup(kept, false);
    restoreState(state);
    // Cleared by hand, so that the setPaused() below does not take the first unpause branch and
    // work out the key again inside goVirtual().
    flags &= ~CHANNEL_JUST_PLAYED;
    return setPaused(state.paused);
}

TonalResult ChannelI::saveState(ChannelState* state) {
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    *state = {};
    state->levels = levels;
    // Tells stopSteps() to leave the levels alone, as the channel takes them back in
    // restoreState().
    keepLevels = levels != nullptr;
    state->real = real[0];
    real[0]->getPosition(&state->position, 2);
    getLoopPoints(&state->loopStart, 2, &state->loopEnd, 2);
    state->sound = currentSound();
    state->dsp = state->sound ? nullptr : currentDsp();
    state->loopCount = real[0]->loopCount;
    state->muted = flags & CHANNEL_MUTED;
    state->paused = flags & CHANNEL_PAUSED;
    state->mode = real[0]->mode;
    return RESULT_OK;
}

TonalResult ChannelI::restoreState(const ChannelState& state) {
    // The mode goes first, because play() took it from the sound and the setters below act
    // differently for 3D.
    setMode(state.mode);
    setVolume(volume, false);
    setFrequency(frequency);
    if (speakerKind == SPEAKERKIND_PAN) {
        setPan(pan, true);
    } else if (speakerKind == SPEAKERKIND_MIX) {
        setSpeakerMix(speakerMix, true);
    } else if (state.levels) {
        levels = state.levels;
        keepLevels = false;
        SpeakerLevelsPool& pool = system->speakerLevels;
        for (int32_t s = 0; s < system->outputChannels && s < pool.rows; ++s)
            for (int32_t i = 0; i < realCount; ++i)
                real[i]->setSpeakerLevels(s, levels + s * pool.columns, system->maxInputChannels);
    }
    keepLevels = false;
    const TonalVector pos = {position3D.x, position3D.y, position3D.z};
    const TonalVector vel = {velocity3D.x, velocity3D.y, velocity3D.z};
    set3DAttributes(&pos, &vel);
    setDelay(1, uint32_t(dspClockStart >> 32), uint32_t(dspClockStart));
    // setPosition() may refuse a position at the very end, so the voices are given it directly as
    // well.
    for (int32_t i = 0; i < realCount; ++i)
        real[i]->position = state.position;
    setPosition(state.position, 2);
    setLoopPoints(state.loopStart, 2, state.loopEnd, 2);
    setLoopCount(state.loopCount);
    setMute(state.muted);
    // Tells the user whether the channel now sits on a virtual voice (1) or a real one (0). It
    // runs before moveTo() restores the pause.
    if (virtualCallback)
        virtualCallback(handle, CHANNEL_CALLBACK_VIRTUAL, virtualUserData, realCount && real[0]->isVirtual(),
                        nullptr);
    update(0);
    return RESULT_OK;
}

// Update --------------------------------------------------------------------------------

TonalResult ChannelI::update(uint32_t milliseconds) {
    if (flags & CHANNEL_JUST_PLAYED)
        return RESULT_OK;
    if (!realCount)
        return RESULT_INVALID_HANDLE;
    if (Is3D(real[0]) && !(real[0]->mode & MODE_NO_3D_PASSES) && system->geometry.tree) {
        // A voice that is started but held is placed on every update, even if nothing moved.
        const bool startedPaused = (real[0]->flags & REAL_STARTED) && (real[0]->flags & REAL_PAUSED);
        if ((flags & CHANNEL_3D_CHANGED) || system->listeners[0].moved || system->geometry.changed ||
            startedPaused)
            placeInGeometry();
    }
    if (Is3D(real[0]) && !(real[0]->mode & MODE_NO_3D_PASSES) && milliseconds > 0) {
        const bool atOnce = (real[0]->flags & REAL_STARTED) && (real[0]->flags & REAL_PAUSED);
        float* current[2] = {&directOcclusion, &reverbOcclusion};
        const float target[2] = {directTarget, reverbTarget};
        bool moved = false;
        for (int32_t k = 0; k < 2; ++k) {
            if (*current[k] == target[k])
                continue;
            moved = true;
            // Occlusion moves by 0.002 per millisecond: 10 ms make 0.02, and the way from 0 to 1
            // takes 500 ms. The last step lands on the target itself, so the two compare equal
            // next time. A held voice jumps there at once.
            const float step = float(milliseconds) * 0.002f;
            if (atOnce || std::fabs(target[k] - *current[k]) <= step)
                *current[k] = target[k];
            else
                *current[k] += target[k] > *current[k] ? step : -step;
        }
        if (moved)
            set3DOcclusion(directOcclusion, reverbOcclusion, false);
    }
    // The countdown stops at 0: with 50 left and 60 passed, the unsigned subtraction would wrap to
    // a huge delay.
    if ((flags & CHANNEL_STOP_PENDING) && endDelay > 0)
        endDelay = endDelay > milliseconds ? endDelay - milliseconds : 0;
    // Runs before the voices' update3D(), so the distance, cone and doppler factors are up to date
    // by then.
    if (Is3D(real[0]))
        pass3D(milliseconds);
    for (int32_t i = 0; i < realCount; ++i)
        real[i]->update3D();
    syncPoints(false);
    if (real[0]->flags & REAL_STOPPED)
        return RESULT_OK;
    for (int32_t i = 0; i < realCount; ++i)
        real[i]->timedUpdate(milliseconds);
    if ((flags & CHANNEL_3D_CHANGED) || system->listeners[0].moved) {
        // Cleared this late because the geometry and 3D steps above read it. The key follows at
        // the end, as it may swap the voices that the loops above walk.
        flags &= ~CHANNEL_3D_CHANGED;
        return updateKey();
    }
    return RESULT_OK;
}

void ChannelI::placeInGeometry() {
    const Listener& listener = system->listeners[0];
    Vec3 at = position3D;
    // A head-relative position is given along the listener's axes, while the geometry needs world
    // coordinates. A listener at (10, 0, 0) looking along z with a channel at (0, 0, 2) gives (10,
    // 0, 2).
    if (real[0]->mode & MODE_HEAD_RELATIVE) {
        const Vec3 &r = listener.right, &u = listener.up, &f = listener.forward;
        at = {listener.position.x + r.x * at.x + u.x * at.y + f.x * at.z,
              listener.position.y + r.y * at.x + u.y * at.y + f.y * at.z,
              listener.position.z + r.z * at.x + u.z * at.y + f.z * at.z};
    }
    const float from[3] = {listener.position.x, listener.position.y, listener.position.z};
    const float to[3] = {at.x, at.y, at.z};
    // Writes the targets, and update() moves the current values towards them over time.
    system->geometry.occlusion(from, to, &directTarget, &reverbTarget);

    auto presenceIn = [&](ReverbI& reverb) {
        const TonalVector point = {at.x, at.y, at.z};
        float level = 1.0f;
        reverb.presenceAt(&point, &level, nullptr);
        const float zone[3] = {reverb.position.x, reverb.position.y, reverb.position.z};
        float direct = 0.0f, occluded = 0.0f;
        system->geometry.occlusion(zone, to, &direct, &occluded);
        // Walls between the reverb and the channel lower its share: a presence of 0.8 with 0.25
        // occluded gives 0.6. The value is written just when it differs from the one held.
        level *= 1.0f - occluded;
        float before = 0.0f;
        if (reverb.getChannelPresence(0, index, &before) == RESULT_OK && before != level)
            reverb.setChannelPresence(0, index, level);
    };
    presenceIn(system->ambientReverb);
    for (TonalLink* l = system->userReverbs.link.next; l != &system->userReverbs.link; l = l->next)
        if (static_cast<ReverbI*>(l->owner)->kind == 1)
            presenceIn(*static_cast<ReverbI*>(l->owner));
}

void ChannelI::syncPoints(bool reseat) {
    SoundI* played = currentSound();
    if (!played || !played->syncHead || !realCount)
        return;
    uint32_t at = 0;
    if (real[0]->getPosition(&at, 2) != RESULT_OK)
        return;
    // The new position is stored before any callback runs, so a callback that seeks leaves its own
    // position here.
    const uint32_t from = syncChecked;
    syncChecked = at;
    // A reseat, or a channel without a callback, just moves the mark.
    if (reseat || !syncCallback || at == from)
        return;
    const SyncPoint* head = played->syncHead;
    const SyncPoint* tail = played->syncTail;
    // In a stream of subsounds the list holds points for several of them, and those of the current
    // one are delivered.
    const int32_t wanted = played->subsoundStream ? played->subsoundIndex : -1;
    auto deliver = [&](const SyncPoint* p) {
        if (wanted < 0 || p->subsound == wanted)
            syncCallback(handle, CHANNEL_CALLBACK_SYNCPOINT, syncUserData, p->index, nullptr);
    };
    // Forwards: the points in [from, at); a position that went back has looped.
    if (frequency >= 0.0f) {
        const bool wrapped = at < from;
        // Head and tail are markers and not points, and the list must be in order of offset. With
        // from 900 and at 100, points 50, 500 and 950 give 950 here and then 50 from the second
        // loop. The open end leaves a point at the new position for the next check, so it comes
        // once.
        for (const SyncPoint* p = head->next; p != tail; p = p->next)
            if (wrapped ? p->offset >= from : (p->offset >= from && p->offset < at))
                deliver(p);
        if (wrapped)
            for (const SyncPoint* p = head->next; p != tail && p->offset < at; p = p->next)
                deliver(p);
        return;
    }
    // Backwards: the points in (at, from], walked down.
    const bool wrapped = at > from;
    // The mirror of the forward case: going from 100 down through the start to 900 delivers 50
    // first and then 950.
    for (const SyncPoint* p = tail->prev; p != head; p = p->prev)
        if (wrapped ? p->offset <= from : (p->offset <= from && p->offset > at))
            deliver(p);
    if (wrapped)
        for (const SyncPoint* p = tail->prev; p != head && p->offset > at; p = p->prev)
            deliver(p);
}

void ChannelI::pass3D(uint32_t milliseconds) {
    const uint32_t mode = real[0]->mode;
    if (mode & MODE_NO_3D_PASSES)
        return;
    const float s = system->dopplerScale * dopplerLevel;
    // The nearest listener decides distance, volume and cone, as a listener no nearer than the
    // best so far is skipped. The negated test below also skips a distance that is NaN.
    float best = 1e9f;
    for (int32_t l = 0; l < system->listenerCount; ++l) {
        const Listener& listener = system->listeners[l];
        if (!(flags & CHANNEL_3D_CHANGED) && !listener.moved && !listener.turned)
            continue;
        Vec3 r = position3D;
        // A head-relative position is already measured from the listener.
        if (!(mode & MODE_HEAD_RELATIVE))
            r = {r.x - listener.position.x, r.y - listener.position.y, r.z - listener.position.z};
        if (system->initFlags & INIT_3D_RIGHTHANDED)
            r.z = -r.z;
        const float d = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        if (!(d < best))
            continue;
        best = d;
        distance = d;

        float v = distanceVolume;
        if (mode & MODE_ROLLOFF_CUSTOM) {
            if (rolloffCount > 0 && rolloffPoints) {
                // Points hold distance in x and volume in y and must rise in x; past the last one
                // its volume holds.
                if (d >= rolloffPoints[rolloffCount - 1].x) {
                    v = rolloffPoints[rolloffCount - 1].y;
                } else {
                    for (int32_t i = 1; i < rolloffCount; ++i) {
                        const TonalVector& a = rolloffPoints[i - 1];
                        const TonalVector& b = rolloffPoints[i];
                        // With points (0, 1) and (10, 0.5), a distance of 4 gives f 0.4 and volume
                        // 0.8. The test needs a.x below b.x, so the division never meets a zero
                        // span.
                        if (a.x <= d && d < b.x) {
                            const float f = (d - a.x) / (b.x - a.x);
                            v = (1.0f - f) * a.y + f * b.y;
                            break;
                        }
                    }
                }
            } else {
                v = 1.0f;
            }
        } else {
            // Past maxDistance the sound gets no quieter, and nearer than minDistance it gets no
            // louder.
            float dd = d < minDistance ? minDistance : (d > maxDistance ? maxDistance : d);
            if (mode & MODE_ROLLOFF_LINEAR) {
                const float range = maxDistance - minDistance;
                // From 10 to 110, a distance of 60 gives 0.5. An empty range counts as full volume
                // and avoids dividing by zero.
                v = range <= 0.0f ? 1.0f : (maxDistance - dd) / range;
            } else {
                // The scale stretches just the part beyond minDistance: minimum 1, distance 4 and
                // scale 2 make 7, so the volume falls from 1/4 to 1/7.
                if (dd > minDistance && system->rolloffScale != 1.0f)
                    dd = minDistance + (dd - minDistance) * system->rolloffScale;
                // Keeps the division defined when the minimum and the distance are both 0.
                if (dd < 0.000001f)
                    dd = 0.000001f;
                v = minDistance / dd;
            }
        }
        distanceVolume = std::isnan(v) ? 0.0f : (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v));

        if (!(coneInside >= 360.0f && coneOutside >= 360.0f)) {
            float angle = 0.0f;
            if (d > 0.0f) {
                Vec3 o = coneOrientation;
                if (system->initFlags & INIT_3D_RIGHTHANDED)
                    o.z = -o.z;
                // The cosine between the cone's axis and the direction to the listener, provided
                // the orientation has length 1. Rounding may carry it slightly past 1, hence the
                // clamp.
                float k = -(o.x * r.x + o.y * r.y + o.z * r.z) / d;
                k = k < -1.0f ? -1.0f : (k > 1.0f ? 1.0f : k);
                // Maps the cosine onto the full-angle scale of the cone: 1 straight ahead gives 0,
                // 0 at the side gives 180 and -1 behind gives 360.
                angle = (1.0f - k) * 180.0f;
            }
            if (angle < coneInside) {
                coneVolume = 1.0f;
            } else if (angle >= coneOutside) {
                coneVolume = coneOutsideVolume;
            } else {
                // This branch is reached just when coneInside is below coneOutside, so the divisor
                // is positive. With 90 and 270, an angle of 180 and an outside volume of 0.2 give
                // 0.6.
                const float f = (angle - coneInside) / (coneOutside - coneInside);
                coneVolume = f * coneOutsideVolume + (1.0f - f);
            }
        }

        // With several listeners there is no single speed of approach, so doppler is left as it
        // is.
        if (s > 0.0f && system->listenerCount == 1) {
            // The time in seconds, taken as one second when it is 0 or above 1000 ms, so the
            // division below cannot meet zero.
            const float t = milliseconds >= 1 && milliseconds <= 1000 ? float(milliseconds) * 0.001f : 1.0f;
            // Steps the channel and the listener back along their velocities, so that the change
            // in distance gives the speed between them.
            Vec3 p = {position3D.x - velocity3D.x * t, position3D.y - velocity3D.y * t,
                      position3D.z - velocity3D.z * t};
            if (!(mode & MODE_HEAD_RELATIVE))
                p = {p.x - (listener.position.x - listener.velocity.x * t),
                     p.y - (listener.position.y - listener.velocity.y * t),
                     p.z - (listener.position.z - listener.velocity.z * t)};
            if (system->initFlags & INIT_3D_RIGHTHANDED)
                p.z = -p.z;
            const float d0 = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            const float sound = system->distanceFactor * 340.0f;
            // Approaching at 34 units a second with both factors at 1 gives (340 + 34) / 340 =
            // 1.1, and moving away as fast gives 0.9. Beyond the speed of sound the value would
            // reach 0 or turn negative, so it is held just above 0.
            const float value = (sound - (d - d0) / t * s) / sound;
            doppler = std::isnan(value) || value < 0.000001f ? 0.000001f : value;
        }
    }
}

}  // namespace tonal
