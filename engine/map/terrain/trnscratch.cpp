// The queries' scratch stack: process-wide, for the game thread alone.
#include "base/services/space.h"
#include "engine/map/terrain/trnint.h"

namespace {

// A null entry is a free slot; the asserts of the three functions rest on that.
void* s_stack[TRN_SCRATCH_SLOTS];

}  // namespace

// The slot must be free, and the block stays owned by it until TrnScratchPop.
void* TrnScratchPush(unsigned index) {
    ASSERT(index < TRN_SCRATCH_SLOTS);
    ASSERT(!s_stack[index]);
    s_stack[index] = SpaceAlloc(TRN_SCRATCH_BYTES, false);
    return s_stack[index];
}

void* TrnScratchGet(unsigned index) {
    ASSERT(index < TRN_SCRATCH_SLOTS);
    ASSERT(s_stack[index]);
    return s_stack[index];
}

void TrnScratchPop(unsigned index) {
    ASSERT(index < TRN_SCRATCH_SLOTS);
    ASSERT(s_stack[index]);
    SpaceFree(s_stack[index]);
    // Cleared so that the slot can be pushed again.
    s_stack[index] = nullptr;
}
