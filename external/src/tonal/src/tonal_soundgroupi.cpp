/*
 * Keeps the sound groups of a system: makes them, moves sounds between them and decides whether
 * one more play fits a group's limit. A group is a node in one of the system's group lists and
 * heads a ring of its sounds' group links, so a sound sits in at most one group. admit gets the
 * play count from getNumPlaying and turns the behaviour into an outcome for the caller to carry
 * out. The sound list lock guards the rings; addSound, RemoveSound and moveToFront do not take it
 * themselves, so it must be held around them.
 */
#include "external/src/tonal/src/tonal_soundgroupi.h"

#include <new>

#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_soundgroupi"

namespace tonal {

namespace {

void Enter() {
    if (TonalCritSection* lock = TonalSoundListLock())
        TonalCritSectionEnter(lock);
}

void Leave() {
    if (TonalCritSection* lock = TonalSoundListLock())
        TonalCritSectionLeave(lock);
}

}  // namespace

// The owner of a list node leads back to its group. The head of the sounds ring has no owner, so a
// walk must stop at the head before it reads one.
SoundGroupI::SoundGroupI() {
    link.init();
    link.owner = this;
    sounds.init();
    sounds.owner = nullptr;
}

TonalResult SystemI::createSoundGroup(const char* groupName, SoundGroupI** group) {
    if (!group)
        return RESULT_INVALID_PARAM;
    *group = nullptr;
    void* memory = TONAL_CALLOC(sizeof(SoundGroupI));
    if (!memory)
        return RESULT_MEMORY;
    // The constructor runs on memory from the library's own allocator, which is why release calls
    // the destructor by hand before it frees.
    auto* made = new (memory) SoundGroupI;
    made->system = this;
    Enter();
    soundGroupsIdle.prepend(&made->link);
    Leave();
    if (groupName && !(made->name = TonalStrDup(groupName)))
        return RESULT_MEMORY;  // stays listed without a name; close releases it
    *group = made;
    return RESULT_OK;
}

TonalResult SystemI::getMasterSoundGroup(SoundGroupI** group) {
    if (!group)
        return RESULT_INVALID_PARAM;
    *group = masterSoundGroup;
    return masterSoundGroup ? RESULT_OK : RESULT_UNINITIALIZED;
}

TonalResult SoundGroupI::getNumPlaying(int32_t* count) const {
    if (!count)
        return RESULT_INVALID_PARAM;
    int32_t playing = 0;
    Enter();
    for (const TonalLink* l = sounds.next; l != &sounds; l = l->next)
        playing += static_cast<const SoundI*>(l->owner)->playCount;
    Leave();
    *count = playing;
    return RESULT_OK;
}

TonalResult SoundGroupI::release() {
    SoundGroupI* master = system->masterSoundGroup;
    Enter();
    // Both branches take the first sound out of this ring, so the loop ends. Without the test
    // against this, the master group would append each sound to itself forever.
    while (!sounds.empty()) {
        auto* sound = static_cast<SoundI*>(sounds.next->owner);
        if (master && master != this)
            master->addSound(sound);
        else
            RemoveSound(sound);
    }
    link.unlink();
    Leave();
    // Cleared before the memory goes, so that a later request for the master group fails instead
    // of reaching a freed one.
    if (system->masterSoundGroup == this)
        system->masterSoundGroup = nullptr;
    if (name)
        TONAL_FREE(name);
    this->~SoundGroupI();
    TONAL_FREE(this);
    return RESULT_OK;
}

TonalResult SoundGroupI::setMaxAudible(int32_t count) {
    if (count < -1)
        return RESULT_INVALID_PARAM;
    maxAudible = count;
    return RESULT_OK;
}

TonalResult SoundGroupI::getMaxAudible(int32_t* count) const {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = maxAudible;
    return RESULT_OK;
}

TonalResult SoundGroupI::setBehaviour(int32_t value) {
    if (value < SOUNDGROUP_FAIL || value > SOUNDGROUP_STEAL_LOWEST)
        return RESULT_INVALID_PARAM;
    behaviour = value;
    return RESULT_OK;
}

TonalResult SoundGroupI::getBehaviour(int32_t* value) const {
    if (!value)
        return RESULT_INVALID_PARAM;
    *value = behaviour;
    return RESULT_OK;
}

TonalResult SoundGroupI::getName(char* buffer, int32_t length) const {
    if (!buffer || length <= 0)
        return RESULT_INVALID_PARAM;
    TonalStrCopyBounded(buffer, name ? name : "", length);
    return RESULT_OK;
}

TonalResult SoundGroupI::admit(int32_t* outcome) const {
    *outcome = SOUNDGROUP_PLAY;
    if (maxAudible < 0)
        return RESULT_OK;
    int32_t playing = 0;
    getNumPlaying(&playing);
    // With a limit of 4, a play passes while 3 are playing and meets the behaviour at 4. A limit
    // of 0 lets none through unaltered.
    if (playing < maxAudible)
        return RESULT_OK;
    switch (behaviour) {
    case SOUNDGROUP_MUTE:
        *outcome = SOUNDGROUP_PLAY_SILENCED;
        return RESULT_OK;
    case SOUNDGROUP_STEAL_LOWEST:
        *outcome = SOUNDGROUP_TAKE_OVER;
        return RESULT_OK;
    default:
        return RESULT_MAX_AUDIBLE;
    }
}

void SoundGroupI::addSound(SoundI* sound) {
    sound->groupLink.unlink();
    sounds.append(&sound->groupLink);
    sound->soundGroup = this;
}

void SoundGroupI::RemoveSound(SoundI* sound) {
    sound->groupLink.unlink();
    sound->soundGroup = nullptr;
}

void SoundGroupI::moveToFront() {
    TonalLink* head = &system->soundGroupsIdle;
    // A link does not tell which ring it is in, so the active one is searched; a group not found
    // there belongs to the idle one.
    for (TonalLink* l = system->soundGroupsActive.next; l != &system->soundGroupsActive; l = l->next)
        if (l == &link)
            head = &system->soundGroupsActive;
    link.unlink();
    head->prepend(&link);
}

}  // namespace tonal
