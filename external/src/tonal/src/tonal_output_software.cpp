/*
 * Builds a single output directly, with no getter for a registry: it takes zeroed memory,
 * constructs the object there, fills in the description and connects the mixer callback. The
 * caller's pointer is set last, so a failed allocation leaves it null.
 */
#include "external/src/tonal/src/tonal_output_software.h"

#include <new>

#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_output_software"

namespace tonal {

namespace {

// Ignores its arguments: the limit is the same for whatever format is asked about.
int32_t SampleMaxChannels(OutputState*, uint32_t, int32_t) {
    return 16;
}

}  // namespace

TonalResult OutputSoftware::Create(SystemI* system, OutputSoftware** out) {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = nullptr;
    void* memory = TONAL_CALLOC(sizeof(OutputSoftware));
    if (!memory)
        return RESULT_MEMORY;
    auto* made = new (memory) OutputSoftware;
    OutputDescription& d = made->description;
    d.name = "Tonal Software Output";
    d.version = OUTPUT_VERSION;
    d.type = OUTPUT_SOFTWARE;
    d.instanceSize = sizeof(OutputSoftware);
    d.sampleMaxChannels = SampleMaxChannels;
    made->state.readFromMixer = OutputReadFromMixer;
    made->system = system;
    *out = made;
    return RESULT_OK;
}

}  // namespace tonal
