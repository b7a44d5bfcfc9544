/*
 * Gives sounds and DSP units a channel to play on and keeps the channels going afterwards. A
 * channel is a slot taken from the free list or from the least important playing channel; it then
 * gets real voices from a pool, or one virtual voice that keeps time without them. The playing
 * list runs from the most to the least important channel, and taking over, promotion and group
 * muting all rely on that order. channelPass updates the channels, ends those that are done and
 * lets virtual ones win voices back. soundGroupFadePass moves the volumes of sounds in muting
 * groups towards their targets.
 */
#include <cstring>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_output_emulated.h"
#include "external/src/tonal/src/tonal_output_software.h"
#include "external/src/tonal/src/tonal_sample.h"
#include "external/src/tonal/src/tonal_soundgroupi.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_assert.h"

namespace tonal {

namespace {

// For a busy channel whose slot goes to something else. It includes a new handle, so the handle of
// the previous user no longer names the channel.
constexpr uint32_t STOP_TAKE_OVER =
    STOP_NEW_HANDLE | STOP_TO_FREE_LIST | STOP_CLEAR_CALLBACKS | STOP_RELEASE_REAL | STOP_CALL_END | STOP_DETACH_GROUP;
constexpr uint32_t STOP_FINISHED = STOP_ALL | STOP_HONOUR_DELAY;

ChannelI* OfSortLink(TonalLink* link) {
    return static_cast<ChannelI*>(link->owner);
}

bool IsStream(const ChannelI* channel) {
    const SoundI* sound = channel->realCount ? channel->real[0]->sound : nullptr;
    return sound && sound->isStream();
}

// One voice per sub-sample of a split sample, else one.
int32_t VoicesNeeded(SoundI* sound) {
    // Streams fail the cast and count as one voice.
    auto* sample = dynamic_cast<Sample*>(sound);
    return sample && sample->numSubsamples > 1 ? sample->numSubsamples : 1;
}

// Voices are taken only from channels of the same kind: software, hardware
// 2D or hardware 3D (one kind when the output keeps one pool for both).
int32_t VoiceKind(uint32_t mode, const Output* output) {
    // The result is also the index into the three cursors of promoteVirtualChannels, so it has to
    // stay between 0 and 2.
    if (mode & MODE_SOFTWARE)
        return 2;
    if (output && output->pool2D == output->pool3D)
        return 0;
    return (mode & MODE_3D) ? 0 : 1;
}

// Works on circular lists with a head node. The channel is unlinked from whichever list it is in,
// so this also carries it from the free list to the one in use, and it does no harm when the
// channel is already last.
void MoveToEnd(ChannelI* channel, ChannelI* head) {
    channel->prev->next = channel->next;
    channel->next->prev = channel->prev;
    channel->next = head;
    channel->prev = head->prev;
    head->prev->next = channel;
    head->prev = channel;
}

}  // namespace

TonalResult SystemI::takeVoices(uint32_t mode, ChannelReal** voices, int32_t wanted, int32_t* found, bool reserved) {
    *found = 0;
    Output* from = output;
    // An output that cannot make samples has no voices to offer either, so the software output's
    // pools are used.
    if ((mode & MODE_SOFTWARE) || !output || !output->description.createSample)
        from = softwareOutput;
    if (!from)
        return RESULT_CHANNEL_ALLOC;
    auto* pool = static_cast<ChannelPool*>((mode & MODE_3D) ? from->pool3D : from->pool2D);
    return pool ? pool->allocate(voices, -1, wanted, found, reserved) : RESULT_CHANNEL_ALLOC;
}

// An index of -1 means any channel, -2 means the channel that *handle names, and other values pick
// a slot by number. With -2 the handle is read on entry as well as written on return.
TonalResult SystemI::playSound(int32_t index, SoundI* sound, bool paused, TonalChannel* handle) {
    ChannelI* reuse = nullptr;
    // A handle that no longer names a channel is not an error; the call then goes on as if any
    // channel would do.
    if (index == -2 && handle && TonalValidateChannel(*handle, &reuse) != RESULT_OK)
        reuse = nullptr;
    auto fail = [&](TonalResult result) {
        if (handle)
            *handle = 0;
        return result;
    };
    if (!sound)
        return fail(RESULT_INVALID_PARAM);
    if (sound->openState != OPENSTATE_READY)
        return fail(RESULT_NOT_READY);
    if (sound->type == 15)
        return RESULT_FORMAT;
    bool silenced = false;
    if (SoundGroupI* group = sound->soundGroup) {
        int32_t outcome = SOUNDGROUP_PLAY;
        TonalResult result = group->admit(&outcome);
        if (result != RESULT_OK)
            return fail(result);
        silenced = outcome == SOUNDGROUP_PLAY_SILENCED;
        if (outcome == SOUNDGROUP_TAKE_OVER) {
            // Searches from the least important end, so the group's least important sound gives
            // way. Its slot replaces the caller's choice of index; if none is found, that choice
            // stands.
            for (TonalLink* l = playingChannels.prev; l != &playingChannels; l = l->prev) {
                SoundI* playing = OfSortLink(l)->currentSound();
                if (playing && playing->soundGroup == group) {
                    index = OfSortLink(l)->index;
                    reuse = nullptr;
                    break;
                }
            }
        }
    }
    ChannelI* channel = index == -2 ? reuse : nullptr;
    TonalResult result = allocateChannel(index == -2 && !reuse ? -1 : index, sound, &channel);
    if (result != RESULT_OK)
        return fail(result);
    result = channel->play(sound, paused, true, silenced);
    if (result != RESULT_OK) {
        channel->stop();
        return fail(result);
    }
    // Gives the channel its place in the order of importance, which later take-overs and
    // promotions go by.
    channel->updateKey();
    // Stopping the old sound may have given the channel a new handle. Restoring the last one keeps
    // the caller's handle valid across the replay.
    if (index == -2 && reuse)
        channel->handle = channel->lastPlayHandle;
    else
        channel->newHandle();
    if (handle)
        *handle = channel->handle;
    return RESULT_OK;
}

TonalResult SystemI::allocateChannel(int32_t index, SoundI* sound, ChannelI** out) {
    if (!out)
        return RESULT_INVALID_PARAM;
    // This comes first, so the channel freed by stopping the sound can be picked for the new play.
    // It may also stop the very channel to be reused, which the next test then sees.
    if (sound->mode & MODE_UNIQUE)
        stopChannelsOfSound(sound);
    ChannelI* channel = nullptr;
    if (index == -2 && *out) {
        ChannelI* given = *out;
        if (given->realCount && !(given->real[0]->flags & REAL_STOPPED)) {
            // The slot is kept, so the steps for a new handle and for the free list are left out.
            // The voices are gone after this and their pointers are cleared before new ones are
            // given.
            given->stopSteps(STOP_RELEASE_REAL | STOP_CALL_END | STOP_DETACH_GROUP);
            memset(given->real, 0, sizeof(given->real));
            given->realCount = 0;
            channel = given;
            MoveToEnd(channel, &channelsInUse);
        } else {
            // A channel that is already stopped goes through the normal path by its number, which
            // also puts it back on the list in use.
            index = given->index;
        }
    }
    *out = nullptr;
    TonalResult result = channel ? RESULT_OK : takeSlot(index, &channel);
    if (result != RESULT_OK)
        return result;
    // A compressed sample mixed in software can only play virtually.
    const bool virtualOnly = (sound->mode & MODE_COMPRESSED) &&
                             ((sound->mode & MODE_SOFTWARE) || outputType == OUTPUT_OPENAL);
    result = giveVoices(channel, sound->mode, VoicesNeeded(sound), virtualOnly);
    // The stream's own voice goes around the voices just given, so it can only be set up after
    // them.
    if (result == RESULT_OK && sound->isStream())
        StreamWrapVoices(channel, sound);
    if (result == RESULT_OK)
        *out = channel;
    return result;
}

TonalResult SystemI::takeSlot(int32_t index, ChannelI** out) {
    ChannelI* channel = nullptr;
    // A free slot is preferred. Without one the least important playing channel is stopped, and if
    // nothing is playing there is nothing to take.
    if (index == -1) {
        if (freeChannels.next != &freeChannels) {
            channel = freeChannels.next;
        } else {
            if (playingChannels.prev == &playingChannels)
                return RESULT_CHANNEL_ALLOC;
            channel = OfSortLink(playingChannels.prev);
            channel->stopSteps(STOP_TAKE_OVER);
        }
    } else {
        // This also turns away a -2 that arrives without a channel to reuse.
        if (index < 0 || index >= numChannels)
            return RESULT_INVALID_PARAM;
        channel = &channels[index];
        if (channel->realCount)
            channel->stopSteps(STOP_TAKE_OVER);
    }
    // Done after the stop, because stopping puts the channel on the free list.
    MoveToEnd(channel, &channelsInUse);
    *out = channel;
    return RESULT_OK;
}

TonalResult SystemI::giveVoices(ChannelI* channel, uint32_t mode, int32_t wanted, bool virtualOnly) {
    ChannelReal* voices[CHANNEL_MAX_REAL] = {};
    int32_t found = 0;
    TonalResult result = RESULT_CHANNEL_ALLOC;
    // A sound that needs more voices than a channel can hold skips the pool, and the preset result
    // sends it on to the virtual voice.
    if (!virtualOnly && wanted <= CHANNEL_MAX_REAL)
        result = takeVoices(mode, voices, wanted, &found, false);
    // Getting some of the voices counts as getting none: a split sample with a part missing would
    // play incomplete.
    if (result != RESULT_OK || found < wanted) {
        // Without voices the channel plays virtually and keeps time.
        if (!emulated)
            return RESULT_CHANNEL_ALLOC;
        result = emulated->take(&voices[0]);
        if (result != RESULT_OK)
            return result;
        found = 1;
    }
    memset(channel->real, 0, sizeof(channel->real));
    for (int32_t i = 0; i < found; ++i) {
        channel->real[i] = voices[i];
        voices[i]->index = i;
    }
    channel->realCount = found;
    // Marks a channel that began without voices. promoteVirtualChannels clears the mark when it
    // gives the channel voices or fails to find enough.
    if (voices[0]->isVirtual())
        channel->flags |= CHANNEL_VIRTUAL_FROM_START;
    return RESULT_OK;
}

TonalResult SystemI::playDsp(int32_t index, DSPI* unit, bool paused, TonalChannel* handle) {
    // Cleared at the start, so the error returns below need not do it.
    if (handle)
        *handle = 0;
    if (!unit)
        return RESULT_INVALID_PARAM;
    ChannelI* channel = nullptr;
    TonalResult result = takeSlot(index, &channel);
    // A unit runs in the software mixer and takes a single 2D voice there, whatever the output is.
    if (result == RESULT_OK)
        result = giveVoices(channel, MODE_SOFTWARE | MODE_2D, 1, false);
    if (result != RESULT_OK)
        return result;
    result = channel->playDsp(unit, paused, true);
    if (result != RESULT_OK) {
        channel->stop();
        return result;
    }
    channel->updateKey();
    channel->newHandle();
    if (handle)
        *handle = channel->handle;
    return RESULT_OK;
}

TonalResult SystemI::stopChannelsOfSound(SoundI* sound) {
    // A sound that goes away is no longer recorded into.
    if (initialised && output && output->recordSound == sound) {
        TonalResult result = stopRecording();
        if (result != RESULT_OK)
            return result;
    }
    // Only software sounds are read by the mixer, so the lock is held just for them, and across
    // the whole walk.
    const bool software = (sound->mode & MODE_SOFTWARE) && dspLock;
    if (software)
        TonalCritSectionEnter(dspLock);
    for (ChannelI* c = channelsInUse.next; c != &channelsInUse;) {
        // Stopping moves the channel to another list, so its successor is fetched beforehand.
        ChannelI* after = c->next;
        // Matching the owner and the parent as well means that stopping a parent also stops its
        // sub-sounds wherever they play.
        if (c->realCount && c->real[0]->sound && (c->real[0]->sound == sound || c->real[0]->sound->owner == sound ||
                                                   c->real[0]->sound->parent == sound))
            c->stop();
        c = after;
    }
    if (software)
        TonalCritSectionLeave(dspLock);
    return RESULT_OK;
}

TonalResult SystemI::stopChannelsOfDsp(DSPI* unit) {
    for (ChannelI* c = channelsInUse.next; c != &channelsInUse;) {
        ChannelI* after = c->next;
        if (c->realCount && c->real[0]->dsp == unit)
            c->stop();
        c = after;
    }
    return RESULT_OK;
}

TonalResult SystemI::channelPass(uint32_t milliseconds) {
    for (ChannelI* c = channelsInUse.next; c != &channelsInUse;) {
        ChannelI* after = c->next;
        bool playing = false;
        c->isPlaying(&playing);
        if (playing) {
            TonalResult result = c->update(milliseconds);
            // An invalid handle only says that the channel ended during its update. The state is
            // asked for again, and the channel is then finished like any other.
            if (result != RESULT_OK && result != RESULT_INVALID_HANDLE)
                return result;
            c->isPlaying(&playing);
        }
        if (!playing)
            c->stopSteps(STOP_FINISHED);
        c = after;
    }
    // With no virtual voice in use there is no channel to promote.
    if (!emulated || emulated->count == 0)
        return RESULT_OK;
    return promoteVirtualChannels();
}

// Virtual channels go back onto voices, most important first: free ones, or
// those of the least important playing channels of the same kind, which go
// on virtually in their place.
TonalResult SystemI::promoteVirtualChannels() {
    // One cursor per kind of voice, null until first used. Each keeps its place between
    // candidates, so channels already passed over are not looked at again.
    TonalLink* steal[3] = {};
    // Every move re-sorts channels; a pass makes at most one move per slot.
    int32_t moves = 0;
    for (TonalLink* l = playingChannels.next; l != &playingChannels && moves <= numChannels; ++moves) {
        ChannelI* candidate = OfSortLink(l);
        // A stream's voices stay inside its stream voice.
        if (!candidate->realCount || !candidate->real[0]->isVirtual() || (candidate->flags & CHANNEL_VIRTUAL) ||
            IsStream(candidate)) {
            l = l->next;
            continue;
        }
        // The candidate has met the place up to which voices were already searched for, so what
        // lies beyond has been considered and the pass is over.
        for (TonalLink*& cursor : steal)
            if (cursor == l)
                return RESULT_OK;
        SoundI* sound = candidate->currentSound();
        if (!sound)
            return candidate->currentDsp() ? RESULT_OK : TONAL_INTERNAL_ERROR;  // plays a sound or a unit
        const uint32_t mode = candidate->real[0]->mode;
        const int32_t wanted = VoicesNeeded(sound);
        if ((sound->mode & MODE_COMPRESSED) || wanted > CHANNEL_MAX_REAL) {
            candidate->flags &= ~CHANNEL_VIRTUAL_FROM_START;
            return RESULT_OK;
        }
        ChannelReal* voices[CHANNEL_MAX_REAL] = {};
        int32_t found = 0;
        // Free voices are tried first, so no other channel has to give way while some are left.
        if (takeVoices(mode, voices, wanted, &found, true) == RESULT_OK) {
            candidate->flags &= ~CHANNEL_VIRTUAL_FROM_START;
            candidate->moveTo(voices, found);
            l = l->next;
            continue;
        }
        // Voices of the candidate's kind, from the least important channel up to it.
        const int32_t kind = VoiceKind(mode, output);
        TonalLink*& cursor = steal[kind];
        if (!cursor)
            cursor = playingChannels.prev;
        ChannelI* taken[CHANNEL_MAX_REAL] = {};
        int32_t takenCount = 0;
        found = 0;
        for (; cursor != l && cursor != &playingChannels && found < wanted; cursor = cursor->prev) {
            ChannelI* c = OfSortLink(cursor);
            // A smaller key means more important. Against a candidate with key 100, a channel with
            // key 101 can lose its voices and one with key 100 cannot.
            if (c->key <= candidate->key)
                break;  // never from a channel as important as the candidate
            if (!c->realCount || IsStream(c))
                continue;
            if (c->real[0]->isVirtual()) {
                c->flags &= ~CHANNEL_VIRTUAL_FROM_START;
                continue;
            }
            // A channel gives up all its voices or none, so one with more than still fit in the
            // array is passed over.
            if (VoiceKind(c->real[0]->mode, output) != kind || c->realCount > CHANNEL_MAX_REAL - found)
                continue;
            for (int32_t i = 0; i < c->realCount; ++i)
                voices[found++] = c->real[i];
            taken[takenCount++] = c;
        }
        // Up to here the channels were merely noted, so giving up leaves them playing on their
        // voices.
        if (found < wanted) {
            candidate->flags &= ~CHANNEL_VIRTUAL_FROM_START;
            return RESULT_OK;
        }
        // The taken channels move to virtual voices before the candidate gets theirs, so a voice
        // does not serve two channels.
        for (int32_t i = 0; i < takenCount; ++i) {
            ChannelReal* voice = nullptr;
            if (!emulated || emulated->take(&voice) != RESULT_OK)
                return RESULT_CHANNEL_ALLOC;
            taken[i]->moveTo(&voice, 1);
        }
        // Taking whole channels can bring in too many: when 2 are wanted and the last channel had
        // 3, the third is marked stopped and free again.
        for (int32_t i = wanted; i < found; ++i)
            voices[i]->flags = (voices[i]->flags & ~(REAL_ALLOCATED | REAL_PAUSED | REAL_STARTED | REAL_OWNED)) |
                               REAL_STOPPED;
        candidate->flags &= ~CHANNEL_VIRTUAL_FROM_START;
        candidate->moveTo(voices, wanted);
        // The taken channels moved in the list; the search goes on after the candidate.
        l = candidate->sortLink.next;
    }
    return RESULT_OK;
}

TonalResult SystemI::soundGroupFadePass(uint32_t milliseconds) {
    // The lock covers the walk over the groups and is released before the channels are touched.
    TonalCritSection* lock = TonalSoundListLock();
    if (lock)
        TonalCritSectionEnter(lock);
    bool active = false;
    for (TonalLink* l = soundGroupsActive.next; l != &soundGroupsActive;) {
        auto* group = static_cast<SoundGroupI*>(l->owner);
        // The group may be moved to the idle list below, so the link is advanced first.
        l = l->next;
        // Counted afresh on every pass by the loop over the channels.
        group->playingCount = 0;
        int32_t playing = 0;
        group->getNumPlaying(&playing);
        if (group->behaviour == SOUNDGROUP_MUTE && playing > 0) {
            active = true;
        } else {
            group->link.unlink();
            soundGroupsIdle.prepend(&group->link);
        }
    }
    if (lock)
        TonalCritSectionLeave(lock);
    if (!active)
        return RESULT_OK;
    for (TonalLink* l = playingChannels.next; l != &playingChannels; l = l->next) {
        ChannelI* channel = OfSortLink(l);
        SoundI* sound = channel->currentSound();
        SoundGroupI* group = sound ? sound->soundGroup : nullptr;
        if (!group)
            continue;
        // A negative limit means no limit. Channels come most important first, so with a limit of
        // 2 the third one of the group fades to 0 and the first two to 1.
        if (group->behaviour == SOUNDGROUP_MUTE && group->maxAudible >= 0) {
            ++group->playingCount;
            channel->fadeTarget = group->playingCount > group->maxAudible ? 0.0f : 1.0f;
        }
        if (channel->fade == channel->fadeTarget)
            continue;
        // The step is the share of the fade that this pass covers: 20 ms of a 0.5 s fade gives
        // 0.04. A fade time near zero gives 2, more than the whole range, so the target is reached
        // at once.
        const float step = group->fadeTime >= 0.001f ? float(milliseconds) / (group->fadeTime * 1000.0f) : 2.0f;
        // The last step is cut at the target, so 0.98 plus 0.04 ends at 1 and the comparison above
        // finds the two equal next time.
        if (channel->fade < channel->fadeTarget)
            channel->fade = channel->fade + step > channel->fadeTarget ? channel->fadeTarget : channel->fade + step;
        else
            channel->fade = channel->fade - step < channel->fadeTarget ? channel->fadeTarget : channel->fade - step;
        // The volume itself has not changed; setting it again makes the new fade take effect.
        channel->setVolume(channel->volume, false);
    }
    return RESULT_OK;
}

}  // namespace tonal
