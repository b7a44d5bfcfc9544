#include "external/src/tonal/src/tonal_soundi.h"

#include "external/src/tonal/src/tonal_handle.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_soundi"

namespace tonal {

SoundI::SoundI(SystemI* owner) : system(owner) {
    live = TonalHandleAdd(this) == RESULT_OK;
}

SoundI::~SoundI() {
    if (live)
        TonalHandleRemove(this);
}

TonalResult SoundI::release(bool freeThis) {
    if (live)
        TonalHandleRemove(this);
    live = false;
    if (freeThis) {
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

}  // namespace tonal
