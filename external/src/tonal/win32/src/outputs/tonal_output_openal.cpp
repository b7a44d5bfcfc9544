/*
 * Plays the core's mix through a streaming OpenAL source and sets other sources aside as hardware
 * channels. The library is loaded at run time, and devices are enumerated on the first query or
 * Init. Init opens the device, picks the EAX level and creates the sources; Start queues the
 * ring's blocks and starts the feeder. Its ticks then go through GetPosition, Lock and Unlock,
 * which swap played buffers for freshly mixed ones. Stop ends the feeder before it touches the
 * source, and Close releases everything, also after an Init that failed halfway.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_openal.h"

#include <windows.h>

#include <cstring>

#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_eax.h"
#include "external/src/tonal/win32/src/outputs/tonal_channel_openal.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_openal_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_sample_openal.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_win32.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_output_openal"

namespace tonal {

// The order is binding: Load looks the names up in turn and copies the addresses over AlEntries as
// one block, so entry i here must be member i there. A name added in only one place would shift
// calls onto the wrong functions.
const char* const kAlEntryNames[AL_ENTRY_COUNT] = {
    "alEnable", "alDisable", "alIsEnabled", "alGetBoolean", "alGetInteger", "alGetFloat", "alGetDouble",
    "alGetBooleanv", "alGetIntegerv", "alGetFloatv", "alGetDoublev", "alGetString", "alGetError",
    "alIsExtensionPresent", "alGetProcAddress", "alGetEnumValue", "alListeneri", "alListenerf", "alListener3f",
    "alListenerfv", "alGetListeneri", "alGetListenerf", "alGetListener3f", "alGetListenerfv", "alGenSources",
    "alDeleteSources", "alIsSource", "alSourcei", "alSourcef", "alSource3f", "alSourcefv", "alGetSourcei",
    "alGetSourcef", "alGetSourcefv", "alSourcePlayv", "alSourcePausev", "alSourceStopv", "alSourcePlay",
    "alSourcePause", "alSourceStop", "alGenBuffers", "alDeleteBuffers", "alIsBuffer", "alBufferData",
    "alGetBufferi", "alGetBufferf", "alSourceQueueBuffers", "alSourceUnqueueBuffers", "alDistanceModel",
    "alDopplerFactor", "alDopplerVelocity", "alcGetString", "alcGetIntegerv", "alcOpenDevice", "alcCloseDevice",
    "alcCreateContext", "alcMakeContextCurrent", "alcProcessContext", "alcGetCurrentContext",
    "alcGetContextsDevice", "alcSuspendContext", "alcDestroyContext", "alcGetError", "alcIsExtensionPresent",
    "alcGetProcAddress", "alcGetEnumValue", "alSpeedOfSound",
};

namespace {

constexpr size_t kMaxNameBytes = 256;  // a device name from the library, with its terminator
constexpr int32_t kEax5SpeakerConfig = 7;
constexpr int32_t kEax5SetSpeakerConfig = 8;

HMODULE s_library;  // "openal32.dll"
// The listener values last sent, so that an update without changes sends nothing.
float s_lastDoppler = -1.0f, s_lastDistance = -1.0f, s_lastRolloff = -1.0f;

// All or nothing: a single missing entry point unloads the library and leaves the output's table
// untouched. Once loaded is set, later calls return at once.
TonalResult Load(OpenALOutput* out) {
    if (out->loaded)
        return RESULT_OK;
    HMODULE library = LoadLibraryA("openal32.dll");
    if (!library)
        return RESULT_OUTPUT_INIT;
    // Collected locally first, so out->al is written only when every lookup has succeeded.
    void* entries[AL_ENTRY_COUNT];
    for (int i = 0; i < AL_ENTRY_COUNT; i++) {
        entries[i] = reinterpret_cast<void*>(GetProcAddress(library, kAlEntryNames[i]));
        if (!entries[i]) {
            FreeLibrary(library);
            return RESULT_OUTPUT_INIT;
        }
    }
    std::memcpy(&out->al, entries, sizeof(entries));
    s_library = library;
    out->loaded = 1;
    return RESULT_OK;
}

void FreeDrivers(OpenALOutput* out) {
    for (int32_t i = 0; i < out->driverCount; i++)
        TONAL_FREE(out->drivers[i]);
    out->driverCount = 0;
}

// A device with a current context, or false with nothing left open.
bool OpenDevice(const AlEntries& al, const char* name, AlDevice** device, AlContext** context) {
    *context = nullptr;
    *device = al.alcOpenDevice(name);
    if (!*device)
        return false;
    *context = al.alcCreateContext(*device, nullptr);
    // The error is read after each step, as a context can be returned and the device still report
    // a failure. The short circuit keeps a null context from being made current.
    bool ok = *context && al.alcGetError(*device) == AL_NO_ERROR_;
    ok = ok && al.alcMakeContextCurrent(*context) && al.alcGetError(*device) == AL_NO_ERROR_;
    // Undoes whatever was opened and nulls both pointers, so a caller that gets false has nothing
    // to close.
    if (!ok) {
        if (*context)
            al.alcDestroyContext(*context);
        al.alcCloseDevice(*device);
        *device = nullptr;
        *context = nullptr;
    }
    return ok;
}

void CloseDevice(const AlEntries& al, AlDevice* device, AlContext* context) {
    // OpenAL does not destroy a context that is still current, so it is released first; the device
    // goes last because the context belongs to it.
    al.alcMakeContextCurrent(nullptr);
    al.alcDestroyContext(context);
    al.alcCloseDevice(device);
}

// A name the library gave, checked to end within its bound.
bool Bounded(const char* text) { return text && strnlen(text, kMaxNameBytes) < kMaxNameBytes; }

// Keeps an own copy of the name, since the library's string need not outlive the device. A name
// already in the list counts as success and adds nothing.
TonalResult AddDriver(OpenALOutput* out, const char* name) {
    for (int32_t i = 0; i < out->driverCount; i++)
        if (std::strcmp(out->drivers[i], name) == 0)
            return RESULT_OK;
    size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(TONAL_ALLOC(uint32_t(size)));
    if (!copy)
        return RESULT_MEMORY;
    std::memcpy(copy, name, size);
    // There is no bound check here; the loop in Enumerate stops at OPENAL_MAX_DRIVERS before
    // calling.
    out->drivers[out->driverCount++] = copy;
    return RESULT_OK;
}

// Opens every listed device in turn and keeps the name that the opened device reports for itself,
// not the one in the list. Devices that do not open, or whose major or minor version is below 1,
// are left out.
TonalResult Enumerate(OpenALOutput* out) {
    TonalResult result = Load(out);
    if (result != RESULT_OK)
        return result;
    // Drops the names of an earlier pass that failed partway, so a retry starts from an empty
    // list.
    FreeDrivers(out);
    const AlEntries& al = out->al;
    const char* name = al.alcGetString(nullptr, ALC_DEVICE_SPECIFIER_);
    // The library returns the names back to back, each with its own terminator and an empty one at
    // the end. "A", "B" and the empty name make two passes. The length is checked before strlen
    // steps over a name.
    while (name && Bounded(name) && *name && out->driverCount < OPENAL_MAX_DRIVERS) {
        AlDevice* device = nullptr;
        AlContext* context = nullptr;
        if (OpenDevice(al, name, &device, &context)) {
            int32_t major = 0, minor = 0;
            al.alcGetIntegerv(device, ALC_MAJOR_VERSION_, 4, &major);
            al.alcGetIntegerv(device, ALC_MINOR_VERSION_, 4, &minor);
            const char* own = major >= 1 && minor >= 1 ? al.alcGetString(device, ALC_DEVICE_SPECIFIER_) : nullptr;
            if (Bounded(own))
                result = AddDriver(out, own);
            // Closed before the result is looked at, so running out of memory in AddDriver leaves
            // no device open.
            CloseDevice(al, device, context);
            if (result != RESULT_OK)
                return result;
        }
        name += std::strlen(name) + 1;
    }
    // Set only after a full pass, so a failed enumeration is tried again by the next query.
    out->enumerated = 1;
    return RESULT_OK;
}

// Answers for the device whose context is current, so it must be called between OpenDevice and
// CloseDevice.
bool Present(const AlEntries& al, const char* extension) { return al.alIsExtensionPresent(extension) != 0; }

// The speaker mode an EAX 5 device is set up for, after asking it for 5.1 at most.
bool Eax5SpeakerMode(OpenALOutput* out, int32_t* speakerMode) {
    // Looked up here and not taken from out->eaxSet, because capabilities can be asked for before
    // Init has filled that in.
    EaxSetFn set = reinterpret_cast<EaxSetFn>(out->al.alGetProcAddress("EAXSet"));
    EaxGetFn get = reinterpret_cast<EaxGetFn>(out->al.alGetProcAddress("EAXGet"));
    if (!set || !get)
        return false;
    int32_t request[2] = {6, 2};
    set(&kEax5Context, kEax5SetSpeakerConfig, 0, request, sizeof(request));
    if (out->al.alGetError() != AL_NO_ERROR_)
        return false;
    int32_t config = -1;
    get(&kEax5Context, kEax5SpeakerConfig, 0, &config, sizeof(config));
    if (out->al.alGetError() != AL_NO_ERROR_)
        return false;
    static const int32_t kModes[6] = {SPEAKERMODE_STEREO, SPEAKERMODE_STEREO, SPEAKERMODE_QUAD,
                                      SPEAKERMODE_5POINT1, SPEAKERMODE_RAW, SPEAKERMODE_7POINT1};
    // A configuration outside the table leaves the caller's speaker mode as it was and still
    // counts as an answer.
    if (config >= 0 && config < 6)
        *speakerMode = kModes[config];
    return true;
}

// Operations -----------------------------------------------------------------

TonalResult GetNumDrivers(OutputState* state, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    OpenALOutput* out = OpenALOf(state);
    // Enumerates on first use, so the three driver queries and Init can come in any order.
    if (!out->enumerated) {
        TonalResult result = Enumerate(out);
        if (result != RESULT_OK)
            return result;
    }
    *count = out->driverCount;
    return RESULT_OK;
}

TonalResult GetDriverName(OutputState* state, int32_t driver, char* name, int32_t length) {
    OpenALOutput* out = OpenALOf(state);
    if (!out->enumerated) {
        TonalResult result = Enumerate(out);
        if (result != RESULT_OK)
            return result;
    }
    if (driver < 0 || driver >= out->driverCount)
        return RESULT_INVALID_PARAM;
    OutputCopyName(out->drivers[driver], name, length);
    return RESULT_OK;
}

TonalResult GetDriverCaps(OutputState* state, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                          int32_t* maxFrequency, int32_t* speakerMode, int32_t* channels2D, int32_t* channels3D,
                          int32_t* channelsTotal) {
    OpenALOutput* out = OpenALOf(state);
    if (!out->enumerated) {
        TonalResult result = Enumerate(out);
        if (result != RESULT_OK)
            return result;
    }
    if (driver < 0 || driver >= out->driverCount)
        return RESULT_INVALID_PARAM;
    const char* name = out->drivers[driver];
    // The comparison is exact. These three names add 0x2 and other names add 0x1; the bits are
    // merged into caps, so the caller must have set it beforehand.
    bool emulated = !std::strcmp(name, "Generic Software") || !std::strcmp(name, "DirectSound") ||
                    !std::strcmp(name, "MMSYSTEM");
    *caps |= (emulated ? 0x2u : 0x1u) | 0x10u;
    *minFrequency = *maxFrequency = OPENAL_RATE;
    AlDevice* device = nullptr;
    AlContext* context = nullptr;
    if (!OpenDevice(out->al, name, &device, &context))
        return RESULT_OUTPUT_INIT;
    int32_t sources = 8;
    // Tested from the newest generation to the oldest, because a device can report several and the
    // first match decides both the flag and the source count. Without a match the count stays 8.
    if (Present(out->al, "EAX5.0")) {
        *caps |= 0x800;
        sources = 128;
        if (!Eax5SpeakerMode(out, speakerMode))
            *speakerMode = SPEAKERMODE_STEREO;
    } else if (Present(out->al, "EAX4.0")) {
        *caps |= 0x400;
        sources = 64;
    } else if (Present(out->al, "EAX3.0")) {
        *caps |= 0x200;
        sources = 64;
    } else if (Present(out->al, "EAX2.0")) {
        *caps |= 0x100;
        sources = 32;
    }
    *channels2D = *channels3D = *channelsTotal = sources;
    CloseDevice(out->al, device, context);
    return RESULT_OK;
}

// Declared early because Init falls back on it when a step fails.
TonalResult Close(OutputState* state);

// Creates up to budget sources, each with one buffer per block. A refused source ends the loop
// without an error: sourceCount then holds what the device really gave, and InitSteps decides
// whether that is enough.
TonalResult MakeSources(OpenALOutput* out) {
    const AlEntries& al = out->al;
    int32_t accessible = out->eaxSetBufferMode ? al.alGetEnumValue("AL_STORAGE_ACCESSIBLE") : 0;
    for (int32_t i = 0; i < out->budget; i++) {
        OpenALSource& source = out->sources[i];
        al.alGenSources(1, &source.name);
        if (al.alGetError() != AL_NO_ERROR_)
            break;
        // Counted before its buffers are allocated, so Close also deletes this source when the
        // allocation fails.
        out->sourceCount++;
        source.inUse = 0;
        // Zeroed, so that Close can tell the buffers that were made from those that were not.
        source.buffers = static_cast<uint32_t*>(TONAL_CALLOC(uint32_t(out->blockCount) * sizeof(uint32_t)));
        if (!source.buffers)
            return RESULT_MEMORY;
        for (int32_t b = 0; b < out->blockCount; b++) {
            uint32_t buffer = 0;
            al.alGenBuffers(1, &buffer);
            if (al.alGetError() != AL_NO_ERROR_)
                break;
            source.buffers[b] = buffer;
            if (out->eaxSetBufferMode)
                out->eaxSetBufferMode(1, &buffer, accessible);
            // The ring is still all zero here, so this loads one mono block of silence. The 2 *
            // blockLength bytes read fit, as the ring holds at least one block for each output
            // channel.
            al.alBufferData(buffer, AL_FORMAT_MONO16_, out->ring, int32_t(2 * out->blockLength), OPENAL_RATE);
        }
    }
    return RESULT_OK;
}

// Returns at the first failure without cleaning up; Init does that through Close. The order
// counts: extensions can be queried only once a context is current, and sources need the budget
// and the ring.
TonalResult InitSteps(OpenALOutput* out, int32_t driver, int32_t* rate, int32_t channels, int32_t* format,
                      int32_t blockLength, int32_t blockCount) {
    if (!out->enumerated) {
        TonalResult result = Enumerate(out);
        if (result != RESULT_OK)
            return result;
    }
    if (out->driverCount == 0)
        return RESULT_OUTPUT_INIT;
    // An unknown index falls back to the first device, whereas the driver queries refuse it.
    if (driver < 0 || driver >= out->driverCount)
        driver = 0;
    if (channels <= 0 || blockLength <= 0 || blockCount <= 0)
        return RESULT_INVALID_PARAM;
    *rate = OPENAL_RATE;
    *format = SOUND_FORMAT_PCM16;
    out->outputChannels = channels;
    out->blockCount = blockCount;
    out->blockLength = uint32_t(blockLength);
    // Bytes of one block of 16-bit samples: 2 channels and 1024 samples give 4096, and four such
    // blocks make a ring of 16384.
    out->blockSize = 2 * uint32_t(channels) * uint32_t(blockLength);
    const AlEntries& al = out->al;
    if (!OpenDevice(al, out->drivers[driver], &out->device, &out->context))
        return RESULT_OUTPUT_INIT;
    al.alSpeedOfSound(340.0f);
    if (al.alcGetError(out->device) != AL_NO_ERROR_)
        return RESULT_OUTPUT_INIT;

    struct Generation {
        const char* extension;
        int32_t level;
        int32_t budget;
    };
    // Ordered from newest to oldest, since the search stops at the first match. The budgets for
    // EAX 4, 3 and 2 are a little below the counts GetDriverCaps reports: 60 against 64, and 30
    // against 32.
    static const Generation kGenerations[] = {{"EAX5.0", OPENAL_EAX5, 128},
                                              {"EAX4.0", OPENAL_EAX4, 60},
                                              {"EAX3.0", OPENAL_EAX3, 60},
                                              {"EAX2.0", OPENAL_EAX2, 30}};
    out->eaxLevel = OPENAL_EAX_NONE;
    out->budget = 8;
    for (const Generation& g : kGenerations)
        if (Present(al, g.extension)) {
            out->eaxLevel = g.level;
            out->budget = g.budget;
            break;
        }
    out->eaxGet = reinterpret_cast<EaxGetFn>(al.alGetProcAddress("EAXGet"));
    out->eaxSet = reinterpret_cast<EaxSetFn>(al.alGetProcAddress("EAXSet"));
    // Without both entry points the EAX level is dropped, but the source budget chosen above
    // stays.
    if (!out->eaxGet || !out->eaxSet)
        out->eaxLevel = OPENAL_EAX_NONE;
    if (Present(al, "EAX-RAM")) {
        out->eaxGetBufferMode = reinterpret_cast<EaxGetBufferModeFn>(al.alGetProcAddress("EAXGetBufferMode"));
        out->eaxSetBufferMode = reinterpret_cast<EaxSetBufferModeFn>(al.alGetProcAddress("EAXSetBufferMode"));
    }
    if (out->eaxLevel == OPENAL_EAX5) {
        int32_t request[2] = {6, 2};
        out->eaxSet(&kEax5Context, kEax5SetSpeakerConfig, 0, request, sizeof(request));
        if (al.alGetError() != AL_NO_ERROR_)
            return RESULT_INTERNAL;
    }
    // Clears an error left over from the lookups; MakeSources would otherwise read it after its
    // first source and stop there.
    al.alGetError();
    int32_t limit = out->system->hardwareLimits[3];
    if (out->budget > limit)
        out->budget = limit;
    // The mix takes one source per output channel out of the budget, so a budget smaller than that
    // cannot work.
    if (out->budget - channels < 0)
        return RESULT_OUTPUT_INIT;

    out->ring = static_cast<uint8_t*>(TONAL_CALLOC(out->blockSize * uint32_t(blockCount)));
    out->sources = static_cast<OpenALSource*>(TONAL_CALLOC(uint32_t(out->budget) * sizeof(OpenALSource)));
    if (!out->ring || !out->sources)
        return RESULT_MEMORY;
    TonalResult result = MakeSources(out);
    if (result != RESULT_OK)
        return result;
    // Uses the sources really created, not the budget. With 60 sources and 6 output channels,
    // sources 0 to 53 are hardware channels and 54 to 59 are kept for the mix.
    out->hardwareChannels = out->sourceCount - channels;
    if (out->hardwareChannels < 0)
        return RESULT_OUTPUT_INIT;
    out->firstMixSource = out->hardwareChannels;
    result = OpenALChannelsCreate(out);
    if (result != RESULT_OK)
        return result;

    // The formats are asked for by name because the multichannel ones are extensions without a
    // fixed value in the core library. Channel counts such as 3 and 5 have no entry and make Init
    // fail.
    const char* mixFormat = channels == 1   ? "AL_FORMAT_MONO16"
                            : channels == 2 ? "AL_FORMAT_STEREO16"
                            : channels == 4 ? "AL_FORMAT_QUAD16"
                            : channels == 6 ? "AL_FORMAT_51CHN16"
                            : channels == 7 ? "AL_FORMAT_61CHN16"
                            : channels == 8 ? "AL_FORMAT_71CHN16"
                                            : nullptr;
    if (!mixFormat)
        return RESULT_OUTPUT_DRIVER_CALL;
    out->mixFormat = al.alGetEnumValue(mixFormat);
    // Set last, so that Start, Stop, Update and GetPosition leave a half-built output alone.
    out->initialised = 1;
    return RESULT_OK;
}

TonalResult Init(OutputState* state, int32_t driver, uint32_t, int32_t* rate, int32_t channels, int32_t* format,
                 int32_t blockLength, int32_t blockCount, void*) {
    OpenALOutput* out = OpenALOf(state);
    // Cleared before the first step that can fail, so that Close does not act on handles from an
    // earlier run. The buffer mode entries must be reset as well, since InitSteps sets them only
    // when EAX-RAM is present.
    out->device = nullptr;
    out->context = nullptr;
    out->eaxSet = out->eaxGet = nullptr;
    out->eaxSetBufferMode = nullptr;
    out->eaxGetBufferMode = nullptr;
    TonalResult result = InitSteps(out, driver, rate, channels, format, blockLength, blockCount);
    if (result != RESULT_OK)
        Close(state);
    return result;
}

// Works from any stage of Init: the loops run over the counts reached so far and the pointers are
// tested before they are released. The order is the reverse of creation.
TonalResult Close(OutputState* state) {
    OpenALOutput* out = OpenALOf(state);
    const AlEntries& al = out->al;
    OpenALChannelsRelease(out);
    for (int32_t i = 0; i < out->sourceCount; i++) {
        OpenALSource& source = out->sources[i];
        // The source goes before its buffers, as OpenAL refuses to delete a buffer that is still
        // attached to one.
        al.alDeleteSources(1, &source.name);
        if (source.buffers) {
            for (int32_t b = 0; b < out->blockCount; b++)
                if (source.buffers[b])
                    al.alDeleteBuffers(1, &source.buffers[b]);
            TONAL_FREE(source.buffers);
        }
    }
    out->sourceCount = 0;
    if (out->sources)
        TONAL_FREE(out->sources);
    out->sources = nullptr;
    if (out->ring)
        TONAL_FREE(out->ring);
    out->ring = nullptr;
    // Only now, since deleting sources and buffers needs the current context.
    if (out->context) {
        al.alcMakeContextCurrent(nullptr);
        al.alcDestroyContext(out->context);
    }
    out->context = nullptr;
    if (out->device)
        al.alcCloseDevice(out->device);
    out->device = nullptr;
    FreeDrivers(out);
    // Last, because the calls above go through entry points inside this library.
    if (out->loaded) {
        FreeLibrary(s_library);
        // Another output may still hold the library.
        s_library = GetModuleHandleA("openal32.dll");
    }
    out->loaded = out->enumerated = out->initialised = 0;
    return RESULT_OK;
}

// The first of the sources kept for the mix, and the only one of them that plays it. Valid only
// after a successful Init.
OpenALSource& MixSource(OpenALOutput* out) { return out->sources[out->firstMixSource]; }

TonalResult Start(OutputState* state) {
    OpenALOutput* out = OpenALOf(state);
    if (!out->initialised)
        return RESULT_UNINITIALIZED;
    const AlEntries& al = out->al;
    out->writePosition = 0;
    // Marks the whole reserved group as in use, not just the one that plays.
    for (int32_t i = 0; i < out->outputChannels; i++)
        out->sources[out->firstMixSource + i].inUse = 1;
    OpenALSource& mix = MixSource(out);
    // Queues the ring once in block order, so that the oldest buffer in the queue matches block 0
    // and writePosition 0. GetPosition and Unlock build on that match.
    for (int32_t b = 0; b < out->blockCount; b++) {
        al.alBufferData(mix.buffers[b], out->mixFormat, out->ring + size_t(b) * out->blockSize,
                        int32_t(out->blockSize), OPENAL_RATE);
        al.alSourceQueueBuffers(mix.name, 1, &mix.buffers[b]);
    }
    TonalResult result = OutputFeederStart(&out->feeder, out);
    if (result != RESULT_OK)
        return result;
    al.alSourcef(mix.name, AL_GAIN_, 1.0f);
    al.alSourcef(mix.name, AL_PITCH_, 1.0f);
    // Looping must be off: a looping source does not report its queued buffers as processed, and
    // GetPosition counts those.
    al.alSourcei(mix.name, AL_LOOPING_, 0);
    al.alSourcePlay(mix.name);
    return RESULT_OK;
}

TonalResult Stop(OutputState* state) {
    OpenALOutput* out = OpenALOf(state);
    if (!out->initialised)
        return RESULT_OK;
    // The feeder goes first, so that no tick can refill or restart the source while its queue is
    // taken apart.
    OutputFeederStop(&out->feeder);
    OpenALSource& mix = MixSource(out);
    out->al.alSourceStop(mix.name);
    // Setting buffer 0 empties the queue, which works only on a stopped source; the next Start can
    // then queue the same buffers again.
    out->al.alSourcei(mix.name, AL_BUFFER_, 0);
    for (int32_t i = 0; i < out->outputChannels; i++)
        out->sources[out->firstMixSource + i].inUse = 0;
    return RESULT_OK;
}

TonalResult GetHandle(OutputState* state, void** handle) {
    *handle = OpenALOf(state)->device;
    return RESULT_OK;
}

// The position is counted in samples per channel, not bytes, and moves in whole blocks. With 4
// blocks of 1024, a writePosition of 3072 and 2 processed buffers, it is (2048 + 3072) % 4096 =
// 1024.
TonalResult GetPosition(OutputState* state, uint32_t* position) {
    OpenALOutput* out = OpenALOf(state);
    if (!out->initialised)
        return RESULT_UNINITIALIZED;
    OpenALSource& mix = MixSource(out);
    int32_t processed = 0;
    out->al.alGetSourcei(mix.name, AL_BUFFERS_PROCESSED_, &processed);
    if (processed >= out->blockCount) {
        // The source ran dry: it stopped, and starts over with what is queued.
        out->al.alSourcePlay(mix.name);
        processed = 0;
    }
    if (processed < 0)
        processed = 0;
    uint32_t ring = out->blockLength * uint32_t(out->blockCount);
    *position = (uint32_t(processed) * out->blockLength + out->writePosition) % ring;
    return RESULT_OK;
}

// Offset and length are in bytes. The range must lie within the ring without wrapping, so the
// second part is always empty.
TonalResult Lock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                 uint32_t* firstLength, uint32_t* secondLength) {
    OpenALOutput* out = OpenALOf(state);
    *first = *second = nullptr;
    *firstLength = *secondLength = 0;
    uint32_t ringBytes = out->blockSize * uint32_t(out->blockCount);
    // The offset is tested first, so the subtraction cannot wrap below zero. In a ring of 16384
    // bytes, offset 12288 leaves 4096, and a length of 8192 is refused.
    if (!out->ring || offset > ringBytes || length > ringBytes - offset)
        return RESULT_INVALID_PARAM;
    *first = out->ring + offset;
    *firstLength = length;
    return RESULT_OK;
}

// Passes the locked range to the source block by block: takes the oldest played buffer off the
// queue, fills it with the new data and appends it again.
TonalResult Unlock(OutputState* state, void* first, void*, uint32_t firstLength, uint32_t) {
    OpenALOutput* out = OpenALOf(state);
    if (!out->ring)
        return RESULT_INVALID_PARAM;
    const AlEntries& al = out->al;
    OpenALSource& mix = MixSource(out);
    const uint8_t* data = static_cast<const uint8_t*>(first);
    uint32_t ring = out->blockLength * uint32_t(out->blockCount);
    // Only whole blocks are sent. With 4096-byte blocks, 10000 bytes make two passes and the last
    // 1808 are ignored; the condition also keeps the unsigned count from wrapping.
    for (uint32_t left = firstLength; left >= out->blockSize; left -= out->blockSize) {
        uint32_t buffer = 0;
        al.alSourceUnqueueBuffers(mix.name, 1, &buffer);
        // The name stays 0 when no buffer could be taken off the queue. The block is then not
        // uploaded, but writePosition and the data pointer still move on.
        if (buffer) {
            al.alBufferData(buffer, out->mixFormat, data, int32_t(out->blockSize), OPENAL_RATE);
            al.alSourceQueueBuffers(mix.name, 1, &buffer);
        }
        out->writePosition = (out->writePosition + out->blockLength) % ring;
        data += out->blockSize;
    }
    int32_t playing = 0;
    al.alGetSourcei(mix.name, AL_SOURCE_STATE_, &playing);
    // A source that has played its whole queue stops by itself and does not resume when buffers
    // are added.
    if (playing != AL_PLAYING_)
        al.alSourcePlay(mix.name);
    return RESULT_OK;
}

TonalResult Update(OutputState* state) {
    OpenALOutput* out = OpenALOf(state);
    if (!out->initialised)
        return RESULT_OK;
    SystemI* system = out->system;
    float doppler = system->dopplerScale, distance = system->distanceFactor, rolloff = system->rolloffScale;
    if (doppler == s_lastDoppler && distance == s_lastDistance && rolloff == s_lastRolloff)
        return RESULT_OK;
    const AlEntries& al = out->al;
    // The listener stands at the origin looking ahead until the core's listeners reach the outputs.
    float z = system->initFlags & INIT_3D_RIGHTHANDED ? 1.0f : -1.0f;
    const float position[3] = {0.0f, 0.0f, 0.0f};
    // The first three values are the direction the listener faces, the last three point up.
    const float orientation[6] = {0.0f, 0.0f, z, 0.0f, 1.0f, 0.0f};
    al.alListenerfv(AL_POSITION_, position);
    al.alListenerfv(AL_VELOCITY_, position);
    al.alListenerfv(AL_ORIENTATION_, orientation);
    // OpenAL keeps the rolloff per source, so the global scale has to be written to each one;
    // Doppler factor and speed of sound are set once for the context.
    for (int32_t i = 0; i < out->sourceCount; i++)
        al.alSourcef(out->sources[i].name, AL_ROLLOFF_FACTOR_, rolloff);
    al.alDopplerFactor(doppler);
    // Scales the speed to the game's units: a distance factor of 2 gives 680 units per second.
    al.alSpeedOfSound(340.0f * distance);
    s_lastDoppler = doppler;
    s_lastDistance = distance;
    s_lastRolloff = rolloff;
    int32_t listeners = 1;
    system->getListenerCount(&listeners);
    // Handed to the channels only when one of the three scales has changed, as an unchanged update
    // returns above.
    const OpenALListener listener = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, listeners,
                                     (system->initFlags & INIT_3D_RIGHTHANDED) != 0};
    return OpenALChannelsReplace(out, listener);
}

int32_t SampleMaxChannels(OutputState*, uint32_t, int32_t) { return 16; }

// The sample pointer goes both ways: null asks for a new sample, otherwise the given one is passed
// on for reuse. It is overwritten only on success.
TonalResult CreateSample(OutputState* state, uint32_t mode, const CodecWaveFormat* wave, Sample** sample) {
    if (!sample)
        return RESULT_INVALID_PARAM;
    SampleOpenAL* made = nullptr;
    if (*sample) {
        // A sample of another class gives null here and is refused, as it lacks the state this
        // output works with.
        made = dynamic_cast<SampleOpenAL*>(*sample);
        if (!made)
            return RESULT_INVALID_PARAM;
    }
    // Stays zeroed without a wave format, in which case null is passed on in its place.
    OpenALSampleDesc desc = {};
    if (wave)
        desc = {wave->format, wave->channels, wave->lengthPcm, wave->lengthBytes};
    TonalResult result = OpenALCreateSample(OpenALOf(state), mode, wave ? &desc : nullptr, &made);
    if (result == RESULT_OK)
        *sample = made;
    return result;
}

TonalResult PostMix(OutputState* state) { return OpenALChannelsFeed(OpenALOf(state)); }

}  // namespace

OutputDescription* OutputOpenALGetDescription() {
    // Built once, on the first call; later calls return the same object. Operations not assigned
    // below stay null.
    static OutputDescription s_description = [] {
        OutputDescription d = {};
        d.name = "Tonal OpenAL Output";
        d.version = OUTPUT_VERSION;
        d.polling = 1;
        d.getNumDrivers = GetNumDrivers;
        d.getDriverName = GetDriverName;
        d.init = Init;
        d.close = Close;
        d.update = Update;
        d.getHandle = GetHandle;
        d.getPosition = GetPosition;
        d.lock = Lock;
        d.unlock = Unlock;
        d.type = OUTPUT_OPENAL;
        d.createSample = CreateSample;
        // The size must be that of the full OpenALOutput, because the operations reach their own
        // fields through the state they are given.
        d.instanceSize = sizeof(OpenALOutput);
        d.sampleMaxChannels = SampleMaxChannels;
        d.getDriverCapsEx2 = GetDriverCaps;
        d.start = Start;
        d.stop = Stop;
        d.postMix = PostMix;
        d.setReverbProperties = reinterpret_cast<void*>(OpenALSetReverbProperties);
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
