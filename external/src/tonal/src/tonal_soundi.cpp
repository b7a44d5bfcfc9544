/*
 * Implements a sound: its play defaults, its sub-sounds and the sentence that strings them
 * together, its sync points and loop, and the reading of its data through a codec. A sound
 * registers a handle when constructed, joins the system's list and a group in attach, and leaves
 * them in release, which first waits for the loader and for readers. A parent and its sub-sounds
 * point at each other and may share one codec, so detaching has to clear both ends. Sentence
 * changes run under the lock of the thread that plays them, and list and group links change under
 * the sound list lock.
 */
#include "external/src/tonal/src/tonal_soundi.h"

#include <cstring>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_async.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_handle.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_section_lock.h"
#include "external/src/tonal/src/tonal_soundgroupi.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_os.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_soundi"

namespace tonal {

namespace {

// Marks a length that is not known. As the largest 32-bit value it also serves as the offset of
// the tail sentinel of the sync points.
constexpr uint32_t LENGTH_UNKNOWN = 0xFFFFFFFFu;
// Upper bound in bytes for one read; readData rounds it down to whole blocks.
constexpr uint32_t READ_CHUNK = 16384;

// Written so that a NaN takes the lower bound.
float Clamp(float value, float low, float high) {
    return value > high ? high : (value >= low ? value : low);
}

// Copies at most min(length, 256) bytes; terminated when the text fits.
void CopyName(char* buffer, int32_t length, const char* text) {
    int32_t n = length < SOUND_NAME_MAX ? length : SOUND_NAME_MAX;
    if (n > 0)
        TonalStrCopyN(buffer, text, n);
}

// The same for a name of 16-bit units: whole units, stopping after the terminator.
void CopyWideName(char* buffer, int32_t length, const uint16_t* text) {
    // The length counts bytes, so 256 bytes hold 128 units, and an odd last byte is left
    // untouched.
    int32_t n = (length < SOUND_NAME_MAX ? length : SOUND_NAME_MAX) / 2;
    for (int32_t i = 0; i < n; ++i) {
        // Copied bytewise because a char buffer need not be aligned for 16-bit access.
        memcpy(buffer + 2 * i, text + i, 2);
        if (!text[i])
            break;
    }
}

}  // namespace

// The sound starts in no list and no group; the owners of its two links lead from a ring back to
// it. live records whether the handle was registered, so that it is removed once, by release or
// else by the destructor.
SoundI::SoundI(SystemI* system_) : owner(this), system(system_) {
    listLink.init();
    listLink.owner = this;
    groupLink.init();
    groupLink.owner = this;
    live = TonalHandleAdd(this) == RESULT_OK;
}

SoundI::~SoundI() {
    if (live)
        TonalHandleRemove(this);
}

// Makes the sound visible in the system's list and sees that it has a group. setSoundGroup enters
// the list lock itself, so it is called after the lock is left. A sound that already has a group
// keeps it, and the null argument stands for the master group.
void SoundI::attach() {
    TonalCritSection* lock = TonalSoundListLock();
    Enter(lock);
    system->sounds.append(&listLink);
    Leave(lock);
    if (!soundGroup)
        setSoundGroup(nullptr);
}

// Release ---------------------------------------------------------------------------

void SoundI::freeSyncPoints() {
    // The two sentinels are made together or not at all, so testing the head is enough.
    if (!syncHead)
        return;
    // Frees the points between the sentinels, reading next before its node goes. A point's name
    // lies in the same block as the point and needs no free of its own. Pointers handed out by
    // getSyncPoint are dead after this.
    for (SyncPoint* p = syncHead->next; p && p != syncTail;) {
        SyncPoint* next = p->next;
        TONAL_FREE(p);
        p = next;
    }
    TONAL_FREE(syncHead);
    TONAL_FREE(syncTail);
    syncHead = syncTail = nullptr;
    syncCount = 0;
}

void SoundI::releaseSubsounds() {
    for (int32_t i = 0; subsounds && i < numSubsounds; ++i) {
        SoundI* sub = subsounds[i];
        if (!sub)
            continue;
        // The child is cut loose before its release. Without the shared codec it cannot release
        // the one this sound still uses, and without a parent it does not write into the slot
        // array being walked here.
        if (sub->codec == codec)
            sub->codec = nullptr;
        sub->parent = nullptr;
        sub->release(true);
        // Later slots may name the same sound: it is gone now.
        for (int32_t j = i; j < numSubsounds; ++j)
            if (subsounds[j] == sub)
                subsounds[j] = nullptr;
    }
    if (subsounds)
        TONAL_FREE(subsounds);
    subsounds = nullptr;
    numSubsounds = occupiedSubsounds = 0;
    subsoundStream = nullptr;
}

// Tears the sound down in a fixed order: refuse a second release, drop the handle, wait for other
// threads, stop the channels, release the sub-sounds, and only then free its own data and leave
// the lists. With freeThis false the object's memory stays with the caller.
TonalResult SoundI::release(bool freeThis) {
    if (flags & SOUND_FLAG_RELEASING)
        return RESULT_INVALID_HANDLE;
    flags |= SOUND_FLAG_RELEASING;
    if (live)
        TonalHandleRemove(this);
    live = false;
    // The loader and readers on other threads let go first.
    if (request)
        request->cancelled = 1;
    // Polls with short sleeps until loading has ended, well or badly, and no read is under way.
    // The request is freed only after this, so that a loader still running can see the cancel
    // mark.
    while ((openState != OPENSTATE_READY && openState != OPENSTATE_ERROR) || (flags & SOUND_FLAG_READING))
        TonalSleep(2);
    if (codec && codec->file) {
        codec->file->flags |= FILE_CANCEL;
        codec->file->reallyCancel();
    }
    if (request)
        TONAL_FREE(request);
    request = nullptr;
    TonalResult result = system->stopChannelsOfSound(this);
    if (result != RESULT_OK)
        return result;
    // Sub-sounds go before the stream locks are taken: each stops its channels
    // under the DSP lock, which comes first. Nothing else reaches them now.
    releaseSubsounds();
    // A stream the stream thread has read holds its decoder for the rest.
    const bool readElsewhere =
        isStream() && (flags & SOUND_FLAG_READ_OFF_THREAD) && !(flags & SOUND_FLAG_NONBLOCKING);
    StreamLocks hold(system, readElsewhere ? STREAM_LOCK_LIST | STREAM_LOCK_DECODE : 0);

    freeSyncPoints();
    // A codec borrowed from the parent is left for the parent to release. The test needs the
    // parent pointer, so that is cleared only further down.
    if (codec && !(parent && parent->codec == codec))
        codec->release();
    codec = nullptr;
    // The slot is cleared only if it still holds this sound. When the parent itself is releasing
    // its sub-sounds it has already nulled this pointer and resets the count on its own.
    if (parent && parent->subsounds && parent->subsounds[subsoundIndex] == this) {
        parent->subsounds[subsoundIndex] = nullptr;
        --parent->occupiedSubsounds;
    }
    parent = nullptr;
    if (sentence)
        TONAL_FREE(sentence);
    sentence = nullptr;
    sentenceCount = 0;
    if (name)
        TONAL_FREE(name);
    name = nullptr;

    // The list lock covers both links, since other threads walk the system's sounds and sum a
    // group's play counts under it.
    TonalCritSection* listLock = TonalSoundListLock();
    Enter(listLock);
    listLink.unlink();
    SoundGroupI::RemoveSound(this);
    Leave(listLock);
    // The stream locks are left here, before the memory goes, and not at the end of the scope.
    hold.leave();

    if (freeThis) {
        // The handle went at the start and live is false, so the destructor does not remove it
        // again.
        this->~SoundI();
        TONAL_FREE(this);
    }
    return RESULT_OK;
}

TonalResult SoundI::lock(uint32_t, uint32_t, void**, void**, uint32_t*, uint32_t*) {
    return RESULT_BAD_COMMAND;
}

TonalResult SoundI::unlock(void*, void*, uint32_t, uint32_t) {
    return RESULT_BAD_COMMAND;
}

// Defaults and 3D settings ----------------------------------------------------------

TonalResult SoundI::setPosition(uint32_t position) {
    readPosition = position;
    return RESULT_OK;
}

TonalResult SoundI::getPosition(uint32_t* position) const {
    if (!position)
        return RESULT_INVALID_PARAM;
    *position = readPosition;
    return RESULT_OK;
}

TonalResult SoundI::getSystem(SystemI** out) const {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = system;
    return RESULT_OK;
}

TonalResult SoundI::setDefaults(float frequency, float volume, float pan, int32_t priority) {
    defaultFrequency = frequency;
    // Values out of range are pulled in rather than refused: a volume of 1.5 is kept as 1.0, a pan
    // of -3 as -1.0 and a priority of 300 as 256.
    defaultVolume = Clamp(volume, 0.0f, 1.0f);
    defaultPan = Clamp(pan, -1.0f, 1.0f);
    defaultPriority = priority < 0 ? 0 : (priority > 256 ? 256 : priority);
    return RESULT_OK;
}

TonalResult SoundI::getDefaults(float* frequency, float* volume, float* pan, int32_t* priority) const {
    if (frequency)
        *frequency = defaultFrequency;
    if (volume)
        *volume = defaultVolume;
    if (pan)
        *pan = defaultPan;
    if (priority)
        *priority = defaultPriority;
    return RESULT_OK;
}

TonalResult SoundI::setVariations(float frequency, float volume, float pan) {
    // A negative value or a NaN leaves that variation as it was, so a caller can change one
    // without knowing the others.
    if (frequency >= 0.0f)
        frequencyVariation = frequency;
    if (volume >= 0.0f)
        volumeVariation = volume;
    if (pan >= 0.0f)
        panVariation = pan;
    return RESULT_OK;
}

TonalResult SoundI::getVariations(float* frequency, float* volume, float* pan) const {
    if (frequency)
        *frequency = frequencyVariation;
    if (volume)
        *volume = volumeVariation;
    if (pan)
        *pan = panVariation;
    return RESULT_OK;
}

TonalResult SoundI::set3DMinMaxDistance(float minimum, float maximum) {
    // The negated comparisons also turn away a NaN, which a plain test for less than zero would
    // let through. Equal distances are allowed.
    if (!(minimum >= 0.0f) || !(maximum >= 0.0f) || minimum > maximum)
        return RESULT_INVALID_PARAM;
    minDistance = minimum;
    maxDistance = maximum;
    return RESULT_OK;
}

TonalResult SoundI::get3DMinMaxDistance(float* minimum, float* maximum) const {
    if (minimum)
        *minimum = minDistance;
    if (maximum)
        *maximum = maxDistance;
    return RESULT_OK;
}

TonalResult SoundI::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume) {
    coneInsideAngle = Clamp(insideAngle, 0.0f, 360.0f);
    coneOutsideAngle = Clamp(outsideAngle, 0.0f, 360.0f);
    coneOutsideVolume = Clamp(outsideVolume, 0.0f, 1.0f);
    return RESULT_OK;
}

TonalResult SoundI::get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const {
    if (insideAngle)
        *insideAngle = coneInsideAngle;
    if (outsideAngle)
        *outsideAngle = coneOutsideAngle;
    if (outsideVolume)
        *outsideVolume = coneOutsideVolume;
    return RESULT_OK;
}

// Keeps the caller's array by pointer, without a copy, so the array must stay valid and unchanged
// for as long as it is set. Each y must lie in 0 to 1 and x must rise strictly: points at x 1, 5
// and 5 are refused at the third. The whole curve is checked before anything is stored, so a
// refusal keeps the old one. A count of 0 removes the curve.
TonalResult SoundI::set3DCustomRolloff(TonalVector* points, int32_t count) {
    if (count < 0 || (count > 0 && !points))
        return RESULT_INVALID_PARAM;
    for (int32_t i = 0; i < count; ++i) {
        if (!(points[i].y >= 0.0f && points[i].y <= 1.0f))
            return RESULT_INVALID_PARAM;
        if (i > 0 && !(points[i].x > points[i - 1].x))
            return RESULT_INVALID_PARAM;
    }
    rolloffPoints = points;
    rolloffCount = count;
    return RESULT_OK;
}

TonalResult SoundI::get3DCustomRolloff(TonalVector** points, int32_t* count) const {
    if (points)
        *points = rolloffPoints;
    if (count)
        *count = rolloffCount;
    return RESULT_OK;
}

// Sub-sounds and sentences --------------------------------------------------------

int32_t SoundI::sentenceEntryAt(uint32_t samples, uint32_t* entryStart) const {
    uint32_t start = 0;
    int32_t entry = 0;
    // With entries of 100, 50 and 200 samples, sample 120 gives entry 1, which starts at 100;
    // sample 100 already belongs to entry 1. Entries of length 0 are stepped over unless they are
    // last, and the last entry also takes any sample past the end.
    while (entry + 1 < sentenceCount && samples >= start + sentence[entry].length)
        start += sentence[entry++].length;
    *entryStart = start;
    return entry;
}

TonalResult SoundI::sentencePosition(uint32_t samples, uint32_t unit, uint32_t* out) const {
    // The unit is checked before the sentence, so a unit that has nothing to do with sentences
    // yields RESULT_FORMAT whether or not there is one.
    if (unit != TIMEUNIT_SENTENCE && unit != TIMEUNIT_SENTENCE_SUBSOUND && unit != TIMEUNIT_SENTENCE_MS &&
        unit != TIMEUNIT_SENTENCE_PCM && unit != TIMEUNIT_SENTENCE_PCMBYTES)
        return RESULT_FORMAT;
    // Without entries sentenceEntryAt would still answer 0, and the switch below would index a
    // null array.
    if (!sentence || sentenceCount == 0)
        return RESULT_INVALID_PARAM;
    uint32_t entryStart = 0;
    const int32_t entry = sentenceEntryAt(samples, &entryStart);
    // The place within the entry: for entries of 100 and 50 samples, sample 120 is 20 samples into
    // entry 1.
    const uint32_t into = samples - entryStart;
    switch (unit) {
    case TIMEUNIT_SENTENCE:
        *out = uint32_t(entry);
        return RESULT_OK;
    case TIMEUNIT_SENTENCE_SUBSOUND:
        *out = uint32_t(sentence[entry].index);
        return RESULT_OK;
    case TIMEUNIT_SENTENCE_MS:
        *out = uint32_t(double(into) / double(defaultFrequency) * 1000.0);
        return RESULT_OK;
    case TIMEUNIT_SENTENCE_PCM:
        *out = into;
        return RESULT_OK;
    default:
        return TonalSamplesToBytes(into, out, uint32_t(channels), format);
    }
}

// Fits a codec's loop into the sound. The end is inclusive, and an end of zero or less means the
// last sample. In a sound of 1000 samples, start 200 and end 5000 become start 200 and length 800,
// because the end is held to 999. Start 600 with end 500 falls back to start 0 and length 501. An
// empty sound gets an empty loop.
void SoundI::takeLoop(const CodecWaveFormat& wave) {
    const uint32_t lastSample = length ? length - 1 : 0;
    uint32_t first = wave.loopStart > 0 ? uint32_t(wave.loopStart) : 0;
    uint32_t last = wave.loopEnd > 0 ? uint32_t(wave.loopEnd) : lastSample;
    last = last < lastSample ? last : lastSample;
    first = first <= last ? first : 0;
    loopStart = first;
    loopLength = length ? last - first + 1 : 0;
}

TonalResult SoundI::subsoundWave(int32_t index, CodecWaveFormat* wave) const {
    if (!codec)
        return RESULT_PLUGIN_MISSING;
    // A codec that lists no sub-sounds has a single wave, so it is asked for index 0 whatever slot
    // the caller means.
    return codec->description.getWaveFormat(&codec->state, codec->state.numSubsounds > 0 ? index : 0, wave);
}

SoundI** SoundAllocSubsoundSlots(int32_t count) {
    // Null is the answer both for no slots and for a failed allocation; a caller has to look at
    // its count to tell them apart.
    if (count <= 0)
        return nullptr;
    return static_cast<SoundI**>(TONAL_CALLOC_ARRAY(uint32_t(count), uint32_t(sizeof(SoundI*))));
}

// Having no list means no restriction and passes, unless the count is negative. A list that is
// present needs a positive count, and each index must name an existing sub-sound; one bad index
// refuses the whole list.
TonalResult SoundCheckInclusion(const TonalCreateSoundExInfo* info, int32_t numSubsounds) {
    if (!info || !info->inclusionList)
        return info && info->inclusionListCount < 0 ? RESULT_INVALID_PARAM : RESULT_OK;
    if (info->inclusionListCount <= 0)
        return RESULT_INVALID_PARAM;
    for (int32_t i = 0; i < info->inclusionListCount; ++i)
        if (info->inclusionList[i] < 0 || info->inclusionList[i] >= numSubsounds)
            return RESULT_INVALID_PARAM;
    return RESULT_OK;
}

bool SoundIncludes(const TonalCreateSoundExInfo* info, int32_t index) {
    if (!info || !info->inclusionList)
        return true;
    for (int32_t i = 0; i < info->inclusionListCount; ++i)
        if (info->inclusionList[i] == index)
            return true;
    return false;
}

uint32_t SoundI::subsoundLength(int32_t index, const SoundI* subsound) const {
    if (!subsound)
        return 0;
    // One stream object stands for several slots and its own length describes just the current
    // one, so the codec is asked about this slot. If it cannot answer, the slot counts as 0
    // samples.
    if (subsound == subsoundStream) {
        CodecWaveFormat wave = {};
        return subsoundWave(index, &wave) == RESULT_OK ? wave.lengthPcm : 0;
    }
    return subsound->length;
}

// The parent's slot must still hold this sound and a sentence entry must name that slot. A
// sub-sound that merely occupies a slot gives false.
bool SoundI::inParentSentence() const {
    if (!parent || !parent->subsounds || parent->subsounds[subsoundIndex] != this)
        return false;
    for (int32_t i = 0; i < parent->sentenceCount; ++i)
        if (parent->sentence[i].index == subsoundIndex)
            return true;
    return false;
}

// A sentence is as long as its entries together, and loop points set for the old entries no longer
// fit, so the loop becomes the whole. Entries of 100, 50 and 200 samples give a length of 350 and
// a loop from 0 over 350. Call it only with a sentence set: without entries the length would
// become 0.
void SoundI::resetLoopToWhole() {
    length = 0;
    for (int32_t i = 0; i < sentenceCount; ++i)
        length += sentence[i].length;
    loopStart = 0;
    loopLength = length;
}

namespace {

// A stream's sentence is walked by its decoder, a software sample's by the mixer.
TonalCritSection* ChangeLock(const SoundI* sound) {
    if (sound->isStream())
        return sound->system->streamLock;
    // Other samples have no such walker and get null, which Enter and Leave pass over.
    return (sound->mode & MODE_SOFTWARE) ? sound->system->dspLock : nullptr;
}

}  // namespace

// Puts a sound into a slot, or empties the slot when given null. The refusals all come before the
// lock and the first change, so a failed call leaves both sounds as they were. The previous
// occupant is only detached, not released.
TonalResult SoundI::setSubsound(int32_t index, SoundI* subsound) {
    if (index < 0 || index >= numSubsounds || !subsounds)
        return RESULT_INVALID_PARAM;
    if (subsound && subsound->parent)
        return RESULT_SUBSOUND_ALLOCATED;
    // Slots served by one shared stream are not separate sounds, so none of them can be exchanged
    // on its own.
    if (subsoundStream)
        return RESULT_SUBSOUND_CANT_MOVE;
    // A sentence plays as one run, so a new member must match this sound in kind, 3D mode, sample
    // format and channels. Without a sentence the slots may hold a mixture.
    if (sentence && subsound) {
        if (subsound->isStream() != isStream() || (subsound->mode & MODE_3D) != (mode & MODE_3D))
            return RESULT_SUBSOUND_MODE;
        if (subsound->format != format || subsound->channels != channels)
            return RESULT_FORMAT;
        if (!subsound->isStream() && !(subsound->mode & MODE_SOFTWARE))
            return RESULT_NEEDS_SOFTWARE;
    }
    // A mix never sees a half-changed sentence.
    TonalCritSection* guard = ChangeLock(this);
    Enter(guard);
    SoundI* old = subsounds[index];
    const uint32_t newLength = subsoundLength(index, subsound);
    if (old) {
        // A shared codec stays with this sound. The old occupant must lose its pointer, or it
        // would go on using a codec whose lifetime it no longer follows.
        if (old->codec == codec)
            old->codec = nullptr;
        old->parent = nullptr;
        old->subsoundIndex = 0;
        --occupiedSubsounds;
    }
    subsounds[index] = subsound;
    if (subsound) {
        subsound->parent = this;
        subsound->subsoundIndex = index;
        ++occupiedSubsounds;
    }
    if (sentence) {
        // Software voices playing the sentence go on from the same place in it.
        const bool refit = !isStream() && (mode & MODE_SOFTWARE) && format >= SOUND_FORMAT_PCM8 &&
                           format <= SOUND_FORMAT_PCMFLOAT;
        // The order matters: the voices' new places are computed from the old entry lengths, which
        // the loop below overwrites, while movePlayers needs the new total length.
        if (refit)
            keepPlayersInPlace(index, newLength);
        // A sentence may name the same slot several times, so the loop does not stop at the first
        // match.
        for (int32_t i = 0; i < sentenceCount; ++i)
            if (sentence[i].index == index)
                sentence[i].length = newLength;
        resetLoopToWhole();
        if (refit)
            movePlayers();
    }
    if (isStream())
        flags |= SOUND_FLAG_SUBSOUNDS_CHANGED;
    // A sentence plays its entries' own frames: they keep no loop guard over them.
    if (old)
        old->placeGuard();
    if (subsound)
        subsound->placeGuard();
    Leave(guard);
    return RESULT_OK;
}

// Each voice playing the sentence keeps, as its position, where it will be
// once sub-sound `index` has its new length: earlier entries of it move it.
void SoundI::keepPlayersInPlace(int32_t index, uint32_t newLength) {
    for (ChannelI* c = system->channelsInUse.next; c && c != &system->channelsInUse; c = c->next) {
        for (int32_t i = 0; i < c->realCount; ++i) {
            ChannelReal* voice = c->real[i];
            uint32_t at = 0, start = 0;
            if (voice->sound != this || voice->getPosition(&at, TIMEUNIT_PCM) != RESULT_OK)
                continue;
            const int32_t current = sentenceEntryAt(at, &start);
            // Take entries of 100, 50 and 200 samples and a voice at 120, which is 20 into entry
            // 1. If sub-sound 0 grows to 160, the place moves by 60 to 180, again 20 into entry 1.
            // The sum is signed and 64 bits wide because a shorter sub-sound moves the place back.
            // A change to the entry being played adds nothing.
            int64_t moved = at;
            for (int32_t e = 0; e < current; ++e)
                if (sentence[e].index == index)
                    moved += int64_t(newLength) - int64_t(sentence[e].length);
            // Only notes the place; movePlayers makes the voice go there once the sentence has its
            // new lengths.
            voice->position = moved > 0 ? moved : 0;
        }
    }
}

// The second half of the change begun by keepPlayersInPlace: sets each voice's loop to the whole
// new sentence, then seeks to the noted place, held to the last sample. In an empty sentence the
// last sample would be -1, so its voices are skipped.
void SoundI::movePlayers() {
    for (ChannelI* c = system->channelsInUse.next; c && c != &system->channelsInUse; c = c->next) {
        for (int32_t i = 0; i < c->realCount; ++i) {
            ChannelReal* voice = c->real[i];
            if (voice->sound != this || length == 0)
                continue;
            voice->setLoopPoints(0, length);
            const int64_t last = int64_t(length) - 1;
            voice->setPosition(uint32_t(voice->position < last ? voice->position : last), TIMEUNIT_PCM);
        }
    }
}

TonalResult SoundI::getSubsound(int32_t index, SoundI** subsound) {
    if (!subsound || index < 0 || index >= numSubsounds || !subsounds)
        return RESULT_INVALID_PARAM;
    SoundI* sub = subsounds[index];
    // The shared stream has to select the wanted sub-sound before it is handed out. Its slots
    // therefore yield the same pointer, which describes the sub-sound asked for last. An empty
    // slot yields null with RESULT_OK.
    if (sub && sub == subsoundStream) {
        TonalResult result = sub->selectSubsound(index);
        if (result != RESULT_OK)
            return result;
    }
    *subsound = sub;
    return RESULT_OK;
}

// Null indices with a count of 0 mean all slots in order; null with a count of 3 means slots 0, 1
// and 2. An index may repeat, and it may name an empty slot, which becomes an entry of 0 samples
// until setSubsound fills it. The new entries are built aside, so a refusal or a lack of memory
// keeps the old sentence.
TonalResult SoundI::setSubsoundSentence(const int32_t* indices, int32_t count) {
    if (numSubsounds == 0 || !subsounds || count < 0 || (indices && count == 0))
        return RESULT_INVALID_PARAM;
    if (!isStream() && !(mode & MODE_SOFTWARE))
        return RESULT_NEEDS_SOFTWARE;
    if (!indices && count == 0)
        count = numSubsounds;
    const SoundI* first = nullptr;
    int32_t firstFormat = 0, firstChannels = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = indices ? indices[i] : i;
        if (at < 0 || at >= numSubsounds)
            return RESULT_INVALID_PARAM;
        const SoundI* sub = subsounds[at];
        if (!sub)
            continue;
        if (sub->isStream() != isStream() || (sub->mode & MODE_3D) != (mode & MODE_3D))
            return RESULT_SUBSOUND_MODE;
        // The sub-sound stream's own description is of its current sub-sound only.
        CodecWaveFormat wave = {};
        wave.format = sub->format;
        wave.channels = sub->channels;
        if (sub == subsoundStream && subsoundWave(at, &wave) != RESULT_OK)
            return RESULT_INVALID_PARAM;
        // The first filled slot sets the format and channel count that the others must share;
        // empty slots have no say.
        if (!first) {
            first = sub;
            firstFormat = wave.format;
            firstChannels = wave.channels;
        } else if (wave.format != firstFormat || wave.channels != firstChannels) {
            return RESULT_FORMAT;
        }
        if (!sub->isStream() && !(sub->mode & MODE_SOFTWARE))
            return RESULT_NEEDS_SOFTWARE;
    }
    auto* entries = static_cast<SentenceEntry*>(TONAL_ALLOC(uint32_t(count) * uint32_t(sizeof(SentenceEntry))));
    if (!entries)
        return RESULT_MEMORY;
    for (int32_t i = 0; i < count; ++i) {
        entries[i].index = indices ? indices[i] : i;
        entries[i].length = subsoundLength(entries[i].index, subsounds[entries[i].index]);
    }
    TonalCritSection* guard = ChangeLock(this);
    Enter(guard);
    // The old entries may be in use by the decoder or the mixer, so they are freed only under the
    // guard, in one step with the pointer, the count and the length.
    if (sentence)
        TONAL_FREE(sentence);
    sentence = entries;
    sentenceCount = count;
    resetLoopToWhole();
    if (isStream())
        flags |= SOUND_FLAG_SUBSOUNDS_CHANGED;
    // Slots left out of the new sentence are visited too, because they may have belonged to the
    // old one.
    for (int32_t i = 0; i < numSubsounds; ++i)
        if (subsounds[i])
            subsounds[i]->placeGuard();
    Leave(guard);
    return RESULT_OK;
}

TonalResult SoundI::getNumSubsounds(int32_t* count) const {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = numSubsounds;
    return RESULT_OK;
}

// Description --------------------------------------------------------------------

TonalResult SoundI::getName(char* buffer, int32_t bufferLength) const {
    if (!buffer)
        return RESULT_INVALID_PARAM;
    // The name is stored as bytes with a flag for 16-bit units. The buffer length counts bytes in
    // both cases, and a sound without a name answers with the text "(null)".
    if (name && nameWide)
        CopyWideName(buffer, bufferLength, reinterpret_cast<const uint16_t*>(name));
    else
        CopyName(buffer, bufferLength, name ? name : "(null)");
    return RESULT_OK;
}

TonalResult SoundI::getLength(uint32_t* out, uint32_t timeUnit) const {
    if (!out)
        return RESULT_INVALID_PARAM;
    switch (timeUnit) {
    case TIMEUNIT_PCM:
        *out = length;
        return RESULT_OK;
    case TIMEUNIT_PCMBYTES:
        // An unknown length is passed on as it is; converted, it would look like a real byte
        // count.
        if (length == LENGTH_UNKNOWN) {
            *out = LENGTH_UNKNOWN;
            return RESULT_OK;
        }
        // Compressed data is measured as 16-bit samples, whatever the format field says: 1000
        // stereo samples count as 4000 bytes.
        if (mode & MODE_COMPRESSED) {
            *out = length * uint32_t(channels) * 2;
            return RESULT_OK;
        }
        return TonalSamplesToBytes(length, out, uint32_t(channels), format);
    case TIMEUNIT_MS: {
        // The product needs 64 bits: 10000000 samples times 1000 overflows 32, and at 44100 Hz it
        // gives 226757 ms. A frequency of 0 has no duration and answers LENGTH_UNKNOWN instead of
        // dividing by zero.
        const uint32_t frequency = uint32_t(defaultFrequency);
        *out = frequency && length != LENGTH_UNKNOWN ? uint32_t(uint64_t(length) * 1000 / frequency) : LENGTH_UNKNOWN;
        return RESULT_OK;
    }
    case TIMEUNIT_SENTENCE_ENTRIES:
        *out = uint32_t(sentenceCount);
        return RESULT_OK;
    default:
        return codec ? CodecGetLength(codec, out, timeUnit) : RESULT_INVALID_PARAM;
    }
}

TonalResult SoundI::getFormat(int32_t* kind, int32_t* sampleFormat, int32_t* channelCount, uint32_t* bits) const {
    if (kind)
        *kind = type;
    if (sampleFormat)
        *sampleFormat = format;
    if (channelCount)
        *channelCount = channels;
    return bits ? TonalFormatGetBits(format, bits) : RESULT_OK;
}

TonalResult SoundI::getNumTags(int32_t* count, int32_t* updated) const {
    if (!count && !updated)
        return RESULT_INVALID_PARAM;
    // A sound without a codec or without tags is no error and reports zero for both counts.
    int32_t all = 0, changed = 0;
    if (codec && codec->tags)
        TagListCount(codec->tags, &all, &changed);
    if (count)
        *count = all;
    if (updated)
        *updated = changed;
    return RESULT_OK;
}

TonalResult SoundI::getTag(const char* tagName, int32_t index, TagRecord* tag) const {
    if (!tag)
        return RESULT_INVALID_PARAM;
    if (!codec || !codec->tags)
        return RESULT_TAG_NOT_FOUND;
    return TagListGet(codec->tags, tagName, index, tag);
}

TonalResult SoundI::getOpenState(int32_t* state, uint32_t* percentBuffered, bool* starving) const {
    // The state is read once, so the answers below agree with each other even if a loader changes
    // it meanwhile. A sound that is ready but being read is reported as buffering.
    int32_t now = openState;
    if (now == OPENSTATE_READY && (flags & SOUND_FLAG_READING))
        now = OPENSTATE_BUFFERING;
    // Only a net file has a buffer level and a waiting reader to report; other files answer 0 and
    // false.
    const File* net = codec && codec->file && codec->file->kind == FILE_KIND_NET ? codec->file : nullptr;
    if (state)
        *state = now;
    if (percentBuffered)
        *percentBuffered =
            net && (now == OPENSTATE_READY || now == OPENSTATE_BUFFERING) ? uint32_t(net->percentBuffered) : 0;
    if (starving)
        *starving = net && (net->flags & FILE_READER_WAITING);
    // A sound made without blocking answers how its loading went.
    return request && now == OPENSTATE_ERROR ? request->result : RESULT_OK;
}

// Data ---------------------------------------------------------------------------

TonalResult SoundI::readData(void* buffer, uint32_t bytes, uint32_t* bytesRead) {
    // Cleared first, so that the early returns also leave a defined count.
    if (bytesRead)
        *bytesRead = 0;
    if (!codec)
        return RESULT_PLUGIN_MISSING;
    if (!buffer)
        return RESULT_INVALID_PARAM;
    uint32_t bits;
    if (TonalFormatGetBits(format, &bits) != RESULT_OK)
        return RESULT_FORMAT;
    if (!codec->file)
        return RESULT_UNSUPPORTED;
    uint32_t thread = 0;
    TonalThreadGetId(&thread);
    TonalCritSection* streamLock = nullptr;
    // A caller on another thread than initThread raises the reading flag, which release waits on,
    // and holds the stream lock for the whole read. The off-thread flag is not taken down
    // afterwards: release uses it to decide whether it needs the stream locks.
    if (thread != system->initThread) {
        flags |= SOUND_FLAG_READING | SOUND_FLAG_READ_OFF_THREAD;
        Enter(streamLock = system->streamLock);
    }
    CodecWaveFormat wave = {};
    TonalResult result = codec->description.getWaveFormat(&codec->state, codec->currentSubsound, &wave);
    const uint32_t ratio = channels == 1 && wave.channels > 1 ? uint32_t(wave.channels) : 1;
    const uint32_t block = isStream() ? codec->blockSize : uint32_t(wave.blockAlign > 0 ? wave.blockAlign : 0);
    // Rounds the read down to whole blocks: with blocks of 36 bytes, 16384 becomes 455 blocks or
    // 16380 bytes. A block larger than READ_CHUNK rounds to 0 and is then used as the chunk
    // itself.
    uint32_t chunk = block ? READ_CHUNK / block * block : READ_CHUNK;
    if (!chunk)
        chunk = block;
    auto* at = static_cast<uint8_t*>(buffer);
    uint32_t count = 0;
    while (result == RESULT_OK && count < bytes) {
        const uint32_t remaining = bytes - count;
        const uint32_t ask = remaining < chunk / ratio ? remaining : chunk / ratio;
        uint32_t got = 0;
        // In compressed mode the caller wants the file's own bytes, so the decoder is passed by.
        if (mode & MODE_COMPRESSED)
            result = TonalFileRead(codec->file, at, 1, ask, &got);
        else
            result = CodecRead(codec, at, ask, &got);
        if (result == RESULT_OK && pcmRead)
            result = pcmRead(this, at, got);  // the user codec only counts the bytes
        // The end of the file goes through, because the last read may still have brought bytes to
        // report and count. The loop condition then stops, and the caller receives RESULT_FILE_EOF
        // together with the count.
        if (result != RESULT_OK && result != RESULT_FILE_EOF)
            break;
        if (readCallback)
            readCallback(readCallbackData, at, got);
        const uint32_t kept = got / ratio;
        count += kept;
        at += kept;
        uint32_t samples = 0;
        TonalBytesToSamples(kept, &samples, uint32_t(channels), format);
        // The position is held to the sound's length, even if the codec delivers more.
        readPosition = readPosition + samples > length ? length : readPosition + samples;
        if (got == 0)
            break;  // a codec that produces nothing would hold the loop forever
    }
    if (bytesRead)
        *bytesRead = count;
    // Reached on every way out of the loop, since release would otherwise wait for this flag
    // forever. The lock pointer is a local, so leaving it does not touch the sound again.
    flags &= ~uint32_t(SOUND_FLAG_READING);
    Leave(streamLock);
    return result;
}

TonalResult SoundI::seekData(uint32_t position) {
    if (!codec || !codec->file)
        return RESULT_FILE_COULD_NOT_SEEK;
    // What is left in the decode block belongs to the old place; kept, it would be the first data
    // of the next read.
    codec->blockPosition = codec->blockFilled = 0;
    CodecReset(codec);
    TonalResult result = CodecSetPosition(codec, subsoundIndex, position, TIMEUNIT_PCM);
    if (result != RESULT_OK)
        return result;
    uint32_t now = position;
    // The codec may not land exactly on the sample asked for, so it is asked where it stands. If
    // it cannot tell, the requested position is taken.
    if (CodecGetPosition(codec, &now, TIMEUNIT_PCM) == RESULT_OK)
        readPosition = now;
    else
        readPosition = position;
    // The user's callback hears of the seek last, and only when the codec's own seek worked. It
    // gets the requested position, not the one reached.
    return pcmSetPosition ? pcmSetPosition(this, subsoundIndex, position, TIMEUNIT_PCM) : RESULT_OK;
}

// Groups -------------------------------------------------------------------------

TonalResult SoundI::setSoundGroup(SoundGroupI* group) {
    // Null stands for the master group. While there is none the call fails and the sound stays
    // where it was.
    if (!group)
        group = system->masterSoundGroup;
    if (!group)
        return RESULT_UNINITIALIZED;
    TonalCritSection* lock = TonalSoundListLock();
    // The two ring changes share one hold of the list lock, so nobody who walks a group under it
    // sees the sound between groups.
    Enter(lock);
    group->addSound(this);
    group->moveToFront();
    Leave(lock);
    return RESULT_OK;
}

TonalResult SoundI::getSoundGroup(SoundGroupI** group) const {
    if (!group)
        return RESULT_INVALID_PARAM;
    *group = soundGroup;
    return RESULT_OK;
}

// Sync points --------------------------------------------------------------------

TonalResult SoundI::toSamples(uint32_t value, uint32_t unit, uint32_t* samples) const {
    // Sync points and loop points are kept in samples. This turns a caller's value into samples
    // and fromSamples turns it back; both know samples, bytes and milliseconds and refuse other
    // units.
    switch (unit) {
    case TIMEUNIT_PCM:
        *samples = value;
        return RESULT_OK;
    case TIMEUNIT_PCMBYTES:
        return TonalBytesToSamples(value, samples, uint32_t(channels), format);
    case TIMEUNIT_MS:
        *samples = TonalMsToSamples(value, uint32_t(defaultFrequency));
        return RESULT_OK;
    default:
        return RESULT_INVALID_PARAM;
    }
}

TonalResult SoundI::fromSamples(uint32_t samples, uint32_t unit, uint32_t* value) const {
    switch (unit) {
    case TIMEUNIT_PCM:
        *value = samples;
        return RESULT_OK;
    case TIMEUNIT_PCMBYTES:
        return TonalSamplesToBytes(samples, value, uint32_t(channels), format);
    case TIMEUNIT_MS: {
        // At 44100 Hz, 22050 samples give 500 ms. Unlike getLength, a frequency of 0 answers 0
        // here.
        const uint32_t frequency = uint32_t(defaultFrequency);
        *value = frequency ? uint32_t(uint64_t(samples) * 1000 / frequency) : 0;
        return RESULT_OK;
    }
    default:
        return RESULT_INVALID_PARAM;
    }
}

TonalResult SoundI::getNumSyncPoints(int32_t* count) const {
    if (!count)
        return RESULT_INVALID_PARAM;
    // The points of all sub-sounds of a shared stream lie in one list, so only those of its
    // current sub-sound are counted, each true comparison adding 1.
    if (!subsoundStream) {
        *count = syncCount;
        return RESULT_OK;
    }
    int32_t n = 0;
    for (const SyncPoint* p = syncHead ? syncHead->next : nullptr; p && p != syncTail; p = p->next)
        n += p->subsound == subsoundStream->subsoundIndex;
    *count = n;
    return RESULT_OK;
}

TonalResult SoundI::getSyncPoint(int32_t index, SyncPoint** point) const {
    // The index is the place in the list sorted by offset. A count above 0 implies that the
    // sentinels exist, so syncHead needs no test of its own below.
    if (!point || index < 0 || index >= syncCount)
        return RESULT_INVALID_PARAM;
    SyncPoint* p = syncHead->next;
    for (int32_t i = 0; i < index; ++i)
        p = p->next;
    *point = p;
    return RESULT_OK;
}

TonalResult SoundI::getSyncPointInfo(const SyncPoint* point, char* pointName, int32_t nameLength, uint32_t* offset,
                                     uint32_t timeUnit) const {
    if (!point)
        return RESULT_INVALID_PARAM;
    if (pointName)
        CopyName(pointName, nameLength, point->name ? point->name : "");
    // Name and offset are optional. A unit that cannot be converted fails only after the name has
    // been written.
    if (!offset)
        return RESULT_OK;
    return fromSamples(point->offset, timeUnit, offset);
}

// Inserts a point into a doubly linked list sorted by offset, which lies between two sentinels
// made on first use. Points with the same offset stay in the order they were added.
TonalResult SoundI::addSyncPoint(uint32_t offset, uint32_t timeUnit, const char* pointName, SyncPoint** point,
                                 int32_t subsound, bool renumber) {
    if (point)
        *point = nullptr;
    uint32_t samples;
    if (toSamples(offset, timeUnit, &samples) != RESULT_OK)
        return RESULT_INVALID_PARAM;
    if (!syncHead) {
        syncHead = static_cast<SyncPoint*>(TONAL_CALLOC(sizeof(SyncPoint)));
        syncTail = static_cast<SyncPoint*>(TONAL_CALLOC(sizeof(SyncPoint)));
        // One of the two may have been made. Both pointers are reset, so the list is either whole
        // or absent and a later call can try again.
        if (!syncHead || !syncTail) {
            TONAL_FREE(syncHead);
            TONAL_FREE(syncTail);
            syncHead = syncTail = nullptr;
            return RESULT_MEMORY;
        }
        syncTail->offset = syncTail->sortKey = LENGTH_UNKNOWN;
        syncHead->next = syncTail;
        syncTail->prev = syncHead;
    }
    // The name gets its room right behind the node in the same block, so one free releases both.
    const uint32_t size = uint32_t(sizeof(SyncPoint)) + (pointName ? SOUND_NAME_MAX : 0);
    auto* node = static_cast<SyncPoint*>(TONAL_CALLOC(size));
    if (!node)
        return RESULT_MEMORY;
    if (pointName) {
        node->name = reinterpret_cast<char*>(node + 1);
        // The block comes zeroed and one byte less than the room is copied, so even a name that is
        // cut ends in a terminator.
        TonalStrCopyN(node->name, pointName, SOUND_NAME_MAX - 1);
    }
    node->offset = node->sortKey = samples;
    node->subsound = subsound;
    // Points added in offset order (a file's cues) go last without a walk.
    SyncPoint* before = syncTail->prev != syncHead && syncTail->prev->offset <= samples ? syncTail : syncHead->next;
    // With points at 10 and 30, a new one at 20 is not past the last, so the walk starts at 10 and
    // stops at 30, and the node goes in before it. The tail is recognised by address, so even the
    // largest offset ends the walk there.
    while (before != syncTail && before->offset <= samples)
        before = before->next;
    node->next = before;
    node->prev = before->prev;
    before->prev->next = node;
    before->prev = node;
    // Until renumbering, index tells the order of adding and not the place in the list. Since
    // renumbering walks the whole list, a caller that adds many points can ask for it with the
    // last one alone.
    node->index = syncCount++;
    if (renumber) {
        int32_t i = 0;
        for (SyncPoint* p = syncHead->next; p != syncTail; p = p->next)
            p->index = i++;
    }
    if (point)
        *point = node;
    return RESULT_OK;
}

TonalResult SoundI::deleteSyncPoint(SyncPoint* point) {
    // The sentinels must stay, because insertion and the walks rely on a neighbour on both sides.
    // The point has to come from this sound's list, as this sound's count is the one that drops.
    if (!point || !syncHead || point == syncHead || point == syncTail)
        return RESULT_INVALID_PARAM;
    point->prev->next = point->next;
    point->next->prev = point->prev;
    TONAL_FREE(point);
    --syncCount;
    return RESULT_OK;
}

// Mode and loops -----------------------------------------------------------------

TonalResult SoundI::setMode(uint32_t bits) {
    // Works on a copy of the mode. A group of exclusive bits is replaced only if the caller names
    // one of them and otherwise stays as it was.
    uint32_t next = mode;
    if (bits & MODE_LOOP_BITS) {
        next &= ~MODE_LOOP_BITS;
        // When several bits of one group are given, the first one tested wins: normal together
        // with bidi becomes normal.
        next |= (bits & MODE_LOOP_NORMAL) ? MODE_LOOP_NORMAL : (bits & MODE_LOOP_BIDI) ? MODE_LOOP_BIDI : MODE_LOOP_OFF;
    }
    // A hardware sound keeps the 2D or 3D kind it has; the request is passed over without an
    // error.
    if ((bits & (MODE_2D | MODE_3D)) && !(mode & MODE_HARDWARE)) {
        next &= ~uint32_t(MODE_2D | MODE_3D);
        next |= (bits & MODE_3D) ? MODE_3D : MODE_2D;
    }
    if (bits & MODE_RELATIVE_BITS) {
        next &= ~MODE_RELATIVE_BITS;
        next |= (bits & MODE_HEAD_RELATIVE) ? MODE_HEAD_RELATIVE : MODE_WORLD_RELATIVE;
    }
    if (bits & MODE_ROLLOFF_BITS) {
        next &= ~MODE_ROLLOFF_BITS;
        next |= (bits & MODE_ROLLOFF_LOG) ? MODE_ROLLOFF_LOG
                                          : (bits & MODE_ROLLOFF_LINEAR) ? MODE_ROLLOFF_LINEAR : MODE_ROLLOFF_CUSTOM;
    }
    // These two have no opposite bit that could ask for off, so leaving them out clears them.
    const uint32_t singles = MODE_NO_3D_PASSES | MODE_VIRTUAL_HOLDS;
    mode = (next & ~singles) | (bits & singles);
    return RESULT_OK;
}

TonalResult SoundI::getMode(uint32_t* bits) const {
    if (!bits)
        return RESULT_INVALID_PARAM;
    *bits = mode;
    return RESULT_OK;
}

TonalResult SoundI::setLoopCount(int32_t count) {
    // Any count but 0 selects the normal loop. The count is stored only once the mode has been
    // accepted.
    TonalResult result = setMode(count ? MODE_LOOP_NORMAL : MODE_LOOP_OFF);
    if (result == RESULT_OK)
        loopCount = count;
    return result;
}

TonalResult SoundI::getLoopCount(int32_t* count) const {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = loopCount;
    return RESULT_OK;
}

TonalResult SoundI::setLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) {
    uint32_t first, last;
    if (toSamples(start, startUnit, &first) != RESULT_OK || toSamples(end, endUnit, &last) != RESULT_OK)
        return RESULT_FORMAT;
    // Points beyond the sound are pulled in rather than refused. In a sound of 1000 samples, start
    // 200 with end 0 takes 999 as the end and gives a length of 800, since the end is inclusive. A
    // start of 1000 or more becomes 0.
    if (first >= length)
        first = 0;
    if (last >= length || last == 0)
        last = length - 1;
    // A loop needs at least two samples. The old loop is still in place when this refuses.
    if (first >= last)
        return RESULT_INVALID_PARAM;
    loopStart = first;
    loopLength = last - first + 1;
    return RESULT_OK;
}

TonalResult SoundI::getLoopPoints(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) const {
    uint32_t first = 0, last = 0;
    // Undoes the inclusive end: start 200 and length 800 report 999. Both values are converted
    // before either output is written, so a failure leaves the caller's variables alone.
    if ((start && fromSamples(loopStart, startUnit, &first) != RESULT_OK) ||
        (end && fromSamples(loopStart + loopLength - 1, endUnit, &last) != RESULT_OK))
        return RESULT_FORMAT;
    if (start)
        *start = first;
    if (end)
        *end = last;
    return RESULT_OK;
}

TonalResult SoundI::setUserData(void* data) {
    userData = data;
    return RESULT_OK;
}

TonalResult SoundI::getUserData(void** data) const {
    if (!data)
        return RESULT_INVALID_PARAM;
    *data = userData;
    return RESULT_OK;
}

}  // namespace tonal
