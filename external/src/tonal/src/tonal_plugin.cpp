/*
 * Keeps three registries of codec, DSP and output descriptions, and builds live objects from a
 * description. Each registry is a circular doubly linked list whose head sits inside the factory,
 * so the shared templates handle an empty list without a special case. Registering copies the
 * caller's description to the tail, lookup walks from the front by position, and unregistering
 * frees the entry with what it holds. The factory has to be created before anything else, and its
 * system pointer set before objects are made, since creation hands that pointer on.
 */
#include "external/src/tonal/src/tonal_plugin.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/win32/src/tonal_os.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_plugin"

namespace tonal {

namespace {

// The three lists share their handling; descriptions carry their own links.
template <typename T>
void InitHead(T* head) {
    // An empty list is a head linked to itself: walks stop at once and Register needs no null
    // checks.
    head->next = head->prev = head;
}

template <typename T>
int32_t Count(const T* head) {
    int32_t n = 0;
    for (const T* entry = head->next; entry != head; entry = entry->next)
        ++n;
    return n;
}

// Walks forward, counting index down to zero: for index 1, the first entry sees 1 and the second
// sees 0 and is returned. An index past the tail reaches the head and gives nullptr.
template <typename T>
T* At(T* head, int32_t index) {
    if (index < 0)
        return nullptr;
    for (T* entry = head->next; entry != head; entry = entry->next)
        if (index-- == 0)
            return entry;
    return nullptr;
}

// The copy is shallow: pointers inside the description are shared with the caller's. The reported
// index is a position, not a lasting handle, so removing an earlier entry shifts later ones down
// by one.
template <typename T>
TonalResult Register(T* head, const T* description, PluginType kind, int32_t* type, int32_t* index) {
    if (!description)
        return RESULT_INVALID_PARAM;
    auto* copy = static_cast<T*>(TONAL_CALLOC(sizeof(T)));
    if (!copy)
        return RESULT_MEMORY;
    *copy = *description;
    // The links are set after the assignment, which overwrote them with the caller's. The old tail
    // must be read from head->prev before the last step replaces it.
    copy->next = head;
    copy->prev = head->prev;
    head->prev->next = copy;
    head->prev = copy;
    if (type)
        *type = kind;
    // The new entry is the tail, so with two entries already present the count becomes 3 and the
    // index is 2.
    if (index)
        *index = Count(head) - 1;
    return RESULT_OK;
}

// Hands out the list's own entry, not a copy; it is valid until unregistered. On a missing index
// *entry is set to nullptr as well.
template <typename T>
TonalResult Get(T* head, int32_t index, T** entry) {
    if (!entry)
        return RESULT_INVALID_PARAM;
    *entry = At(head, index);
    return *entry ? RESULT_OK : RESULT_PLUGIN_MISSING;
}

template <typename T>
void Remove(T* entry) {
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    TONAL_FREE(entry);
}

void FreeModule(void* module) {
    if (module)
        TonalLibraryFree(module);
}

}  // namespace

TonalResult PluginFactoryCreate(PluginFactory** factory) {
    if (!factory)
        return RESULT_INVALID_PARAM;
    auto* made = static_cast<PluginFactory*>(TONAL_CALLOC(sizeof(PluginFactory)));
    if (!made)
        return RESULT_MEMORY;
    InitHead(&made->codecs);
    InitHead(&made->dsps);
    InitHead(&made->outputs);
    *factory = made;
    return RESULT_OK;
}

// Outputs take this pointer when they are created, so a later change does not reach existing ones.
void PluginFactorySetSystem(PluginFactory* factory, SystemI* system) {
    factory->system = system;
}

TonalResult PluginFactorySetPath(PluginFactory* factory, const char* path) {
    // The terminator needs a place too: 255 characters fit the 256-byte buffer, 256 are refused.
    if (!path || TonalStrLen(path) >= int(sizeof(factory->pluginPath)))
        return RESULT_INVALID_PARAM;
    TonalStrCopy(factory->pluginPath, path);
    return RESULT_OK;
}

TonalResult PluginFactoryRegisterCodec(PluginFactory* factory, const CodecDescription* description, int32_t* type,
                                       int32_t* index) {
    return Register(&factory->codecs, description, PLUGIN_CODEC, type, index);
}

TonalResult PluginFactoryRegisterDsp(PluginFactory* factory, const DspDescription* description, int32_t* type,
                                     int32_t* index) {
    TonalResult result = Register(&factory->dsps, description, PLUGIN_DSP, type, index);
    if (result == RESULT_OK) {
        // The inline name is a string: nothing after its terminator is copied.
        DspDescription* copy = factory->dsps.prev;
        memset(copy->name, 0, sizeof(copy->name));
        TonalStrCopyN(copy->name, description->name, sizeof(copy->name) - 1);
    }
    return result;
}

TonalResult PluginFactoryRegisterOutput(PluginFactory* factory, const OutputDescription* description,
                                        int32_t* type, int32_t* index) {
    return Register(&factory->outputs, description, PLUGIN_OUTPUT, type, index);
}

TonalResult PluginFactoryGetNumCodecs(PluginFactory* factory, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = Count(&factory->codecs);
    return RESULT_OK;
}

TonalResult PluginFactoryGetNumDsps(PluginFactory* factory, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = Count(&factory->dsps);
    return RESULT_OK;
}

TonalResult PluginFactoryGetNumOutputs(PluginFactory* factory, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = Count(&factory->outputs);
    return RESULT_OK;
}

TonalResult PluginFactoryGetCodec(PluginFactory* factory, int32_t index, CodecDescription** entry) {
    return Get(&factory->codecs, index, entry);
}

TonalResult PluginFactoryGetDsp(PluginFactory* factory, int32_t index, DspDescription** entry) {
    return Get(&factory->dsps, index, entry);
}

TonalResult PluginFactoryGetOutput(PluginFactory* factory, int32_t index, OutputDescription** entry) {
    return Get(&factory->outputs, index, entry);
}

// Positions after the removed entry move down by one, so a caller removing several by index should
// go from the highest to the lowest.
TonalResult PluginFactoryUnregister(PluginFactory* factory, int32_t type, int32_t index) {
    switch (type) {
    case PLUGIN_OUTPUT: {
        OutputDescription* entry;
        TonalResult result = PluginFactoryGetOutput(factory, index, &entry);
        if (result != RESULT_OK)
            return result;
        // The module handle is stored in the entry, so it is freed before Remove releases that
        // memory.
        FreeModule(entry->module);
        Remove(entry);
        return RESULT_OK;
    }
    case PLUGIN_CODEC: {
        CodecDescription* entry;
        TonalResult result = PluginFactoryGetCodec(factory, index, &entry);
        if (result != RESULT_OK)
            return result;
        FreeModule(entry->module);
        Remove(entry);
        return RESULT_OK;
    }
    case PLUGIN_DSP: {
        DspDescription* entry;
        TonalResult result = PluginFactoryGetDsp(factory, index, &entry);
        if (result != RESULT_OK)
            return result;
        // The parameter array is freed only when pluginData is set too; otherwise it is left
        // alone.
        if (entry->pluginData && entry->parameters)
            TONAL_FREE(entry->parameters);
        Remove(entry);
        return RESULT_OK;
    }
    default:
        return RESULT_INVALID_PARAM;
    }
}

TonalResult PluginFactoryRelease(PluginFactory* factory) {
    if (!factory)
        return RESULT_OK;
    // Index 0 exists while the list is not empty, and each pass removes it, so the loop ends at
    // the self-linked head.
    while (factory->codecs.next != &factory->codecs)
        PluginFactoryUnregister(factory, PLUGIN_CODEC, 0);
    while (factory->dsps.next != &factory->dsps)
        PluginFactoryUnregister(factory, PLUGIN_DSP, 0);
    while (factory->outputs.next != &factory->outputs)
        PluginFactoryUnregister(factory, PLUGIN_OUTPUT, 0);
    TONAL_FREE(factory);
    return RESULT_OK;
}

TonalResult PluginFactoryCreateCodec(PluginFactory* factory, const CodecDescription* description, Codec** codec) {
    if (!factory || !description || !codec)
        return RESULT_INVALID_PARAM;
    // A plugin may ask for a larger object than Codec, but never gets a smaller one: an objectSize
    // of 0 still allocates sizeof(Codec).
    uint32_t size = description->objectSize > sizeof(Codec) ? description->objectSize : uint32_t(sizeof(Codec));
    void* memory = TONAL_CALLOC(size);
    if (!memory)
        return RESULT_MEMORY;
    *codec = CodecConstruct(memory, factory->system, *description);
    return RESULT_OK;
}

TonalResult PluginFactoryCreateDsp(PluginFactory* factory, const DspDescription* description, DSPI** dsp) {
    if (!factory || !description || !dsp)
        return RESULT_INVALID_PARAM;
    return DspCreate(factory->system, description, dsp);
}

// Steps back from the embedded state to the Output around it. The pointer must be to the state
// member of a real Output, or the result is meaningless.
Output* Output::FromState(OutputState* state) {
    return reinterpret_cast<Output*>(reinterpret_cast<char*>(state) - offsetof(Output, state));
}

// Frees the block PluginFactoryCreateOutput allocated, without running a destructor; the object
// must not be touched afterwards.
TonalResult Output::release() {
    TONAL_FREE(this);
    return RESULT_OK;
}

TonalResult PluginFactoryCreateOutput(PluginFactory* factory, const OutputDescription* description,
                                      Output** output) {
    if (!factory || !description || !output)
        return RESULT_INVALID_PARAM;
    uint32_t size = description->instanceSize > sizeof(Output) ? description->instanceSize : uint32_t(sizeof(Output));
    void* memory = TONAL_CALLOC(size);
    if (!memory)
        return RESULT_MEMORY;
    auto* made = new (memory) Output;
    made->description = *description;
    // The copied links point into the registry, which this private copy is not part of, so they
    // are cleared.
    made->description.next = made->description.prev = nullptr;
    made->state.readFromMixer = OutputReadFromMixer;
    made->system = factory->system;
    *output = made;
    return RESULT_OK;
}

}  // namespace tonal
