#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_result.h"

namespace tonal {

class SystemI;

enum OpenState : int32_t { OPENSTATE_READY = 0, OPENSTATE_LOADING = 1 };

// What the entries need of a sound: its open state and its release, lock and
// unlock. A sound is a live handle from construction until its release.
class SoundI {
public:
    explicit SoundI(SystemI* system);
    virtual ~SoundI();
    // Releases the sound; with freeThis set the object is freed too.
    virtual TonalResult release(bool freeThis);
    // Kinds without lockable sample memory answer RESULT_BAD_COMMAND.
    virtual TonalResult lock(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                             uint32_t* secondLength);
    virtual TonalResult unlock(void* first, void* second, uint32_t firstLength, uint32_t secondLength);

    SystemI* system;
    volatile int32_t openState = OPENSTATE_READY;
    bool live = false;  // the handle is registered
};

}  // namespace tonal
