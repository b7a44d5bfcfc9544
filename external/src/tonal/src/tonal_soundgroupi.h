#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

class SoundI;
class SystemI;

// What a play beyond a sound group's limit does.
enum SoundGroupBehaviour : int32_t {
    SOUNDGROUP_FAIL = 0,
    SOUNDGROUP_MUTE = 1,       // starts silenced; the update fades the surplus
    SOUNDGROUP_STEAL_LOWEST = 2,
};

// What the play of a sound of the group is to do.
enum SoundGroupAdmit : int32_t {
    SOUNDGROUP_PLAY = 0,
    SOUNDGROUP_PLAY_SILENCED = 1,
    SOUNDGROUP_TAKE_OVER = 2,  // take over the least important channel of the group
};

// Limits how many of its sounds play at once. Every sound belongs to one.
class SoundGroupI {
public:
    SoundGroupI();

    // The sum of the play counts of the group's sounds.
    TonalResult getNumPlaying(int32_t* count) const;
    // Sounds still in the group fall back to the master group (or to none
    // when this is the master group), so none keeps a freed group.
    TonalResult release();
    TonalResult setMaxAudible(int32_t count);
    TonalResult getMaxAudible(int32_t* count) const;
    TonalResult setBehaviour(int32_t behaviour);
    TonalResult getBehaviour(int32_t* behaviour) const;
    TonalResult getName(char* buffer, int32_t length) const;
    // The group's side of a play: RESULT_MAX_AUDIBLE when the limit refuses it.
    TonalResult admit(int32_t* outcome) const;

    // Links the sound at the end of the group's sounds (it leaves its old group).
    void addSound(SoundI* sound);
    static void RemoveSound(SoundI* sound);
    // To the front of the system's list it is in.
    void moveToFront();

    TonalLink link;  // the system's sound groups
    uint32_t reserved[2] = {};
    TonalLink sounds;  // nodes are the sounds' group links
    char* name = nullptr;
    int32_t maxAudible = -1;  // -1: no limit
    int32_t behaviour = SOUNDGROUP_FAIL;
    int32_t playingCount = 0;  // of the current update
    float fadeTime = 0.0f;     // seconds
    float further = 1.0f;
    SystemI* system = nullptr;
};

}  // namespace tonal
