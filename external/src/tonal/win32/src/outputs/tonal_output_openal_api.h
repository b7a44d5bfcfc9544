/*
 * Gives OpenAL a calling surface made of function pointers and constants, so the library can be
 * bound at run time instead of being linked. AlEntries is a plain run of pointers and
 * kAlEntryNames holds as many export names, so a slot and its name pair up by index alone. The
 * size assertion keeps the struct and the count in step. The EAX types stand apart from the table,
 * because those functions are extensions that an OpenAL library may lack.
 */
#pragma once

#include <guiddef.h>

#include <cstdint>

// What the OpenAL output uses of an OpenAL 1.1 library ("openal32.dll") and of
// its EAX extensions. Every entry is a C call.

namespace tonal {

// Both types stay incomplete: code can only hold the pointers that alcOpenDevice and
// alcCreateContext return and hand them back to the library, which owns what they point to.
struct AlDevice;
struct AlContext;

// The convention must match the library's exports. In 32-bit code a mismatch would unbalance the
// stack on each call; 64-bit Windows has a single convention and the keyword changes nothing.
#define TONAL_AL_CALL __cdecl

// The numbers are part of the OpenAL binary interface and can't be renumbered. The trailing
// underscore keeps the names apart from the macros of the standard OpenAL headers.
enum : int32_t {
    AL_NO_ERROR_ = 0,
    AL_SOURCE_RELATIVE_ = 0x202,
    AL_PITCH_ = 0x1003,
    AL_POSITION_ = 0x1004,
    AL_VELOCITY_ = 0x1006,
    AL_LOOPING_ = 0x1007,
    AL_BUFFER_ = 0x1009,
    AL_GAIN_ = 0x100A,
    AL_ORIENTATION_ = 0x100F,
    AL_SOURCE_STATE_ = 0x1010,
    AL_PLAYING_ = 0x1012,
    AL_PAUSED_ = 0x1013,
    AL_BUFFERS_PROCESSED_ = 0x1016,
    AL_REFERENCE_DISTANCE_ = 0x1020,
    AL_ROLLOFF_FACTOR_ = 0x1021,
    AL_MAX_DISTANCE_ = 0x1023,
    AL_FORMAT_MONO16_ = 0x1101,
    // ALC_ values go to the alc calls only. They are a separate number space: 0x1005 means
    // something else when passed to an al call.
    ALC_MAJOR_VERSION_ = 0x1000,
    ALC_MINOR_VERSION_ = 0x1001,
    ALC_DEVICE_SPECIFIER_ = 0x1005,
};

// The 67 entries in the order they are resolved; each one is required.
struct AlEntries {
    void(TONAL_AL_CALL* alEnable)(int32_t capability);
    void(TONAL_AL_CALL* alDisable)(int32_t capability);
    char(TONAL_AL_CALL* alIsEnabled)(int32_t capability);
    char(TONAL_AL_CALL* alGetBoolean)(int32_t param);
    int32_t(TONAL_AL_CALL* alGetInteger)(int32_t param);
    float(TONAL_AL_CALL* alGetFloat)(int32_t param);
    double(TONAL_AL_CALL* alGetDouble)(int32_t param);
    void(TONAL_AL_CALL* alGetBooleanv)(int32_t param, char* values);
    void(TONAL_AL_CALL* alGetIntegerv)(int32_t param, int32_t* values);
    void(TONAL_AL_CALL* alGetFloatv)(int32_t param, float* values);
    void(TONAL_AL_CALL* alGetDoublev)(int32_t param, double* values);
    const char*(TONAL_AL_CALL* alGetString)(int32_t param);
    // Reading the error also clears it, so a stale error must be read away before the call whose
    // outcome matters.
    int32_t(TONAL_AL_CALL* alGetError)();
    char(TONAL_AL_CALL* alIsExtensionPresent)(const char* name);
    void*(TONAL_AL_CALL* alGetProcAddress)(const char* name);
    int32_t(TONAL_AL_CALL* alGetEnumValue)(const char* name);
    void(TONAL_AL_CALL* alListeneri)(int32_t param, int32_t value);
    void(TONAL_AL_CALL* alListenerf)(int32_t param, float value);
    void(TONAL_AL_CALL* alListener3f)(int32_t param, float x, float y, float z);
    void(TONAL_AL_CALL* alListenerfv)(int32_t param, const float* values);
    void(TONAL_AL_CALL* alGetListeneri)(int32_t param, int32_t* value);
    void(TONAL_AL_CALL* alGetListenerf)(int32_t param, float* value);
    void(TONAL_AL_CALL* alGetListener3f)(int32_t param, float* x, float* y, float* z);
    void(TONAL_AL_CALL* alGetListenerfv)(int32_t param, float* values);
    void(TONAL_AL_CALL* alGenSources)(int32_t count, uint32_t* sources);
    void(TONAL_AL_CALL* alDeleteSources)(int32_t count, const uint32_t* sources);
    char(TONAL_AL_CALL* alIsSource)(uint32_t source);
    void(TONAL_AL_CALL* alSourcei)(uint32_t source, int32_t param, int32_t value);
    void(TONAL_AL_CALL* alSourcef)(uint32_t source, int32_t param, float value);
    void(TONAL_AL_CALL* alSource3f)(uint32_t source, int32_t param, float x, float y, float z);
    void(TONAL_AL_CALL* alSourcefv)(uint32_t source, int32_t param, const float* values);
    void(TONAL_AL_CALL* alGetSourcei)(uint32_t source, int32_t param, int32_t* value);
    void(TONAL_AL_CALL* alGetSourcef)(uint32_t source, int32_t param, float* value);
    void(TONAL_AL_CALL* alGetSourcefv)(uint32_t source, int32_t param, float* values);
    void(TONAL_AL_CALL* alSourcePlayv)(int32_t count, const uint32_t* sources);
    void(TONAL_AL_CALL* alSourcePausev)(int32_t count, const uint32_t* sources);
    void(TONAL_AL_CALL* alSourceStopv)(int32_t count, const uint32_t* sources);
    void(TONAL_AL_CALL* alSourcePlay)(uint32_t source);
    void(TONAL_AL_CALL* alSourcePause)(uint32_t source);
    void(TONAL_AL_CALL* alSourceStop)(uint32_t source);
    void(TONAL_AL_CALL* alGenBuffers)(int32_t count, uint32_t* buffers);
    void(TONAL_AL_CALL* alDeleteBuffers)(int32_t count, const uint32_t* buffers);
    char(TONAL_AL_CALL* alIsBuffer)(uint32_t buffer);
    // The size is in bytes, not samples, and the library copies the data, so the caller's block
    // can be reused as soon as the call returns.
    void(TONAL_AL_CALL* alBufferData)(uint32_t buffer, int32_t format, const void* data, int32_t size,
                                      int32_t frequency);
    void(TONAL_AL_CALL* alGetBufferi)(uint32_t buffer, int32_t param, int32_t* value);
    void(TONAL_AL_CALL* alGetBufferf)(uint32_t buffer, int32_t param, float* value);
    void(TONAL_AL_CALL* alSourceQueueBuffers)(uint32_t source, int32_t count, const uint32_t* buffers);
    // Only buffers that have finished playing can be taken off the queue, so the count must not
    // exceed what AL_BUFFERS_PROCESSED_ reports; the names come back through the array.
    void(TONAL_AL_CALL* alSourceUnqueueBuffers)(uint32_t source, int32_t count, uint32_t* buffers);
    void(TONAL_AL_CALL* alDistanceModel)(int32_t model);
    void(TONAL_AL_CALL* alDopplerFactor)(float value);
    void(TONAL_AL_CALL* alDopplerVelocity)(float value);
    const char*(TONAL_AL_CALL* alcGetString)(AlDevice* device, int32_t param);
    void(TONAL_AL_CALL* alcGetIntegerv)(AlDevice* device, int32_t param, int32_t size, int32_t* values);
    AlDevice*(TONAL_AL_CALL* alcOpenDevice)(const char* name);
    char(TONAL_AL_CALL* alcCloseDevice)(AlDevice* device);
    // The attribute list holds pairs ended by a 0, or is null for the defaults.
    AlContext*(TONAL_AL_CALL* alcCreateContext)(AlDevice* device, const int32_t* attributes);
    char(TONAL_AL_CALL* alcMakeContextCurrent)(AlContext* context);
    void(TONAL_AL_CALL* alcProcessContext)(AlContext* context);
    AlContext*(TONAL_AL_CALL* alcGetCurrentContext)();
    AlDevice*(TONAL_AL_CALL* alcGetContextsDevice)(AlContext* context);
    void(TONAL_AL_CALL* alcSuspendContext)(AlContext* context);
    void(TONAL_AL_CALL* alcDestroyContext)(AlContext* context);
    int32_t(TONAL_AL_CALL* alcGetError)(AlDevice* device);
    char(TONAL_AL_CALL* alcIsExtensionPresent)(AlDevice* device, const char* name);
    void*(TONAL_AL_CALL* alcGetProcAddress)(AlDevice* device, const char* name);
    int32_t(TONAL_AL_CALL* alcGetEnumValue)(AlDevice* device, const char* name);
    // This entry came with OpenAL 1.1, so a 1.0 library can't fill the whole table.
    void(TONAL_AL_CALL* alSpeedOfSound)(float value);
};
constexpr int AL_ENTRY_COUNT = 67;
// Fails the build when a member is added without raising the count: 67 pointers make 268 bytes in
// a 32-bit build and 536 in a 64-bit one.
static_assert(sizeof(AlEntries) == AL_ENTRY_COUNT * sizeof(void*));
// The order must follow the members of AlEntries. The assertion checks only the size, so two
// swapped names would still compile and bind the wrong functions.
extern const char* const kAlEntryNames[AL_ENTRY_COUNT];

// "EAXSet" and "EAXGet": a property set, a property id, a source (0 for the
// listener and context sets), the value and its size.
using EaxSetFn = int32_t(TONAL_AL_CALL*)(const GUID* set, uint32_t property, uint32_t source, void* value,
                                         uint32_t size);
using EaxGetFn = EaxSetFn;
using EaxSetBufferModeFn = char(TONAL_AL_CALL*)(int32_t count, const uint32_t* buffers, int32_t mode);
using EaxGetBufferModeFn = int32_t(TONAL_AL_CALL*)(uint32_t buffer, int32_t* reserved);

}  // namespace tonal
