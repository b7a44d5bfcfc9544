/*
 * Answers the OpenAL and ALC calls of a host from plain memory, with no sound played. A test sets
 * extensions, device names and the source limit in the shared state; the calls then update
 * sources, buffers and listener there and log themselves for the test to read back. Names handed
 * out are the slot index plus one, which keeps 0 invalid. Playback doesn't advance by itself: only
 * TestAlPlayed raises a source's processed count, which the host then polls and unqueues against.
 */
#include "external/src/tonal/win32/src/outputs/tests/openal/test_openal.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#define API extern "C" __declspec(dllexport)

namespace {

TestAlState s_state;
CRITICAL_SECTION s_lock;  // the feeder's timer calls in from its own thread

// Holds the lock for a scope, so early returns release it too. Log, Fail, Source, Buffer and
// SetState don't lock for themselves and count on the calling entry point to hold it.
struct Hold {
    Hold() { EnterCriticalSection(&s_lock); }
    ~Hold() { LeaveCriticalSection(&s_lock); }
};

constexpr int32_t kInvalidName = 0xA001, kInvalidValue = 0xA003;

void Log(const char* format, ...) {
    size_t used = strlen(s_state.log);
    va_list args;
    va_start(args, format);
    int n = vsnprintf(s_state.log + used, sizeof(s_state.log) - used, format, args);
    va_end(args);
    // Room is needed for the text, the semicolon and the terminator. With 10 bytes left, 8
    // characters fit exactly, while 9 are rejected and the part already written is cut off again.
    if (n < 0 || size_t(n) >= sizeof(s_state.log) - used - 1)
        s_state.log[used] = 0;  // full: the log keeps what it had
    else
        strcat(s_state.log + used, ";");
}

// The first error sticks until alGetError fetches it, as in OpenAL: a bad name followed by a bad
// value still reports 0xA001.
void Fail(int32_t error) {
    if (!s_state.error)
        s_state.error = error;
}

// Turns a name into its slot: 1 to 160 map to entries 0 to 159, and the range is tested before the
// slot is read. A null result has already recorded the error, so callers just return.
TestAlSource* Source(uint32_t name) {
    if (name == 0 || name > 160 || !s_state.sources[name - 1].live) {
        Fail(kInvalidName);
        return nullptr;
    }
    return &s_state.sources[name - 1];
}

TestAlBuffer* Buffer(uint32_t name) {
    if (name == 0 || name > 4096 || !s_state.buffers[name - 1].live) {
        Fail(kInvalidName);
        return nullptr;
    }
    return &s_state.buffers[name - 1];
}

struct Device {
    char name[64];
};
struct Context {
    Device* device;
};

// Finds whole words in a list separated by spaces. Looking for "EAX" in "EAX2.0 EAX", the first
// hit is followed by '2' and is passed over, and the second one matches.
bool HasWord(const char* list, const char* word) {
    size_t n = strlen(word);
    for (const char* p = strstr(list, word); p; p = strstr(p + 1, word))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
            return true;
    return false;
}

// The record sizes of the EAX property sets, by the set's first word and property.
struct EaxSize {
    uint32_t set;
    uint32_t property;
    uint32_t size;
};
// A property needs a row here before it can be used: EaxSet and EaxGet refuse a pair that isn't
// listed, just as they refuse a wrong size, and count both in badEaxSizes.
const EaxSize kEaxSizes[] = {
    {0x0306A6A8, 1, 56}, {0x0306A6A7, 1, 52}, {0x0306A6A7, 4, 4},   {0xA8FA6882, 1, 112}, {0xA8FA6881, 1, 72},
    {0xA8FA6881, 7, 4},  {0x1B86B823, 1, 72}, {0x1B86B823, 7, 4},   {0x1B86B823, 22, 4},  {0x1B86B823, 27, 32},
    {0xC4D79F1E, 1, 112}, {0x1D433B88, 1, 112}, {0xEFFF08EA, 1, 112}, {0x1D433B88, 0x10001, 28},
    {0xEFFF08EA, 0x10001, 28}, {0x1D433B88, 0x10002, 16}, {0xEFFF08EA, 0x10002, 16}, {0x1D433B88, 0x10004, 4},
    {0xEFFF08EA, 0x10004, 4}, {0x57E13437, 7, 4},  {0x57E13437, 8, 8},   {0x5EDF82F0, 1, 76},  {0x5EDF82F0, 7, 4},
    {0x5EDF82F0, 22, 4}, {0x5EDF82F0, 27, 64}, {0x5EDF82F0, 29, 64},
    {0x91F9590F, 1, 112}, {0x8F5F7ACA, 1, 112}, {0x3C0F5252, 1, 112}, {0xE2EB0EAA, 1, 112},
    {0x91F9590F, 0x10001, 36}, {0x8F5F7ACA, 0x10001, 36}, {0x3C0F5252, 0x10001, 36}, {0xE2EB0EAA, 0x10001, 36},
    {0x91F9590F, 0x10002, 16}, {0x8F5F7ACA, 0x10002, 16}, {0x3C0F5252, 0x10002, 16}, {0xE2EB0EAA, 0x10002, 16},
    {0x91F9590F, 0x10004, 4}, {0x8F5F7ACA, 0x10004, 4}, {0x3C0F5252, 0x10004, 4}, {0xE2EB0EAA, 0x10004, 4},
};

bool EaxSizeRight(const GUID* set, uint32_t property, uint32_t size) {
    for (const EaxSize& e : kEaxSizes)
        if (e.set == set->Data1 && e.property == property)
            return e.size == size;
    return false;  // a property this library does not know
}

// The source is part of the key, so the same property set on two sources gives two records. The
// whole GUID is compared here, whereas the size table goes by its first word.
TestAlEaxValue* EaxFind(const GUID* set, uint32_t property, uint32_t source) {
    for (int i = 0; i < s_state.eaxCount; i++) {
        TestAlEaxValue& v = s_state.eax[i];
        if (IsEqualGUID(v.set, *set) && v.property == property && v.source == source)
            return &v;
    }
    return nullptr;
}

int32_t __cdecl EaxSet(const GUID* set, uint32_t property, uint32_t source, void* value, uint32_t size) {
    Hold hold;
    Log("EAXSet %08lX %u %u %u", static_cast<unsigned long>(set->Data1), property, source, size);
    if (!EaxSizeRight(set, property, size) || size > 128) {
        s_state.badEaxSizes++;
        Fail(kInvalidValue);
        return kInvalidValue;
    }
    TestAlEaxValue* v = EaxFind(set, property, source);
    // Setting a property again overwrites its record, and a new one takes the next free entry.
    // Once 512 are in use a further new property isn't recorded, though the call still returns 0.
    if (!v && s_state.eaxCount < 512)
        v = &s_state.eax[s_state.eaxCount++];
    if (v) {
        *v = TestAlEaxValue{*set, property, source, size, {}};
        memcpy(v->data, value, size);
    }
    return 0;
}

int32_t __cdecl EaxGet(const GUID* set, uint32_t property, uint32_t source, void* value, uint32_t size) {
    Hold hold;
    Log("EAXGet %08lX %u %u %u", static_cast<unsigned long>(set->Data1), property, source, size);
    if (!EaxSizeRight(set, property, size) || size > 128) {
        s_state.badEaxSizes++;
        Fail(kInvalidValue);
        return kInvalidValue;
    }
    // A property that was never set reads as zeros, except property 7 of set 0x57E13437, which has
    // a default of its own below.
    memset(value, 0, size);
    // Copying by the caller's size matches what was stored, because the size table allows a single
    // size for each property.
    if (const TestAlEaxValue* v = EaxFind(set, property, source))
        memcpy(value, v->data, size);
    else if (set->Data1 == 0x57E13437 && property == 7)
        *static_cast<int32_t*>(value) = 3;  // 5.1 speakers
    return 0;
}

char __cdecl EaxSetBufferMode(int32_t count, const uint32_t*, int32_t mode) {
    Hold hold;
    Log("EAXSetBufferMode %d %d", count, mode);
    return 1;
}

int32_t __cdecl EaxGetBufferMode(uint32_t, int32_t*) { return 0; }

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    // Process attach runs before the host can call an export, so Hold can rely on an initialised
    // lock.
    if (reason == DLL_PROCESS_ATTACH)
        InitializeCriticalSection(&s_lock);
    return TRUE;
}

// This is the live state and not a snapshot: calls made on other threads go on changing it.
API TestAlState* TestAlGetState() { return &s_state; }

// The source plays `count` more of its queued buffers.
API void TestAlPlayed(uint32_t name, int32_t count) {
    Hold hold;
    // The count stops at what is queued: with 3 queued and 2 processed, playing 4 more gives 3.
    if (TestAlSource* s = Source(name))
        s->processed = s->processed + count < s->queued ? s->processed + count : s->queued;
}

// The library ---------------------------------------------------------------

API void alEnable(int32_t) {}
// The empty entry points neither log nor touch the state, so they need no lock. Those that take an
// out pointer leave the caller's variable as it was.
API void alDisable(int32_t) {}
API char alIsEnabled(int32_t) { return 0; }
API char alGetBoolean(int32_t) { return 0; }
API int32_t alGetInteger(int32_t) { return 0; }
API float alGetFloat(int32_t) { return 0.0f; }
API double alGetDouble(int32_t) { return 0.0; }
API void alGetBooleanv(int32_t, char*) {}
API void alGetIntegerv(int32_t, int32_t*) {}
API void alGetFloatv(int32_t, float*) {}
API void alGetDoublev(int32_t, double*) {}
API const char* alGetString(int32_t) { return "test"; }

API int32_t alGetError() {
    Hold hold;
    int32_t error = s_state.error;
    // Reading the error clears it, which lets Fail record the next one.
    s_state.error = 0;
    return error;
}

API char alIsExtensionPresent(const char* name) {
    Hold hold;
    return HasWord(s_state.extensions, name);
}

API void* alGetProcAddress(const char* name) {
    Hold hold;
    Log("alGetProcAddress %s", name);
    // A substring is enough for the two property calls, but the buffer mode calls need the whole
    // word. With "EAX2.0" the host gets EAXSet and not EAXSetBufferMode; with "EAX-RAM" alone it
    // gets all four.
    bool eax = strstr(s_state.extensions, "EAX") != nullptr;
    if (eax && !strcmp(name, "EAXSet"))
        return reinterpret_cast<void*>(EaxSet);
    if (eax && !strcmp(name, "EAXGet"))
        return reinterpret_cast<void*>(EaxGet);
    bool ram = HasWord(s_state.extensions, "EAX-RAM");
    if (ram && !strcmp(name, "EAXSetBufferMode"))
        return reinterpret_cast<void*>(EaxSetBufferMode);
    if (ram && !strcmp(name, "EAXGetBufferMode"))
        return reinterpret_cast<void*>(EaxGetBufferMode);
    return nullptr;
}

// The answers don't depend on the extensions a test has set. An unknown name gives 0, which none
// of the listed names has as its value.
API int32_t alGetEnumValue(const char* name) {
    struct Enum {
        const char* name;
        int32_t value;
    };
    static const Enum kEnums[] = {{"AL_FORMAT_MONO16", 0x1101},  {"AL_FORMAT_STEREO16", 0x1103},
                                  {"AL_FORMAT_QUAD16", 0x1204},  {"AL_FORMAT_51CHN16", 0x120B},
                                  {"AL_FORMAT_61CHN16", 0x120E}, {"AL_FORMAT_71CHN16", 0x1211},
                                  {"AL_STORAGE_ACCESSIBLE", 0x20003}};
    for (const Enum& e : kEnums)
        if (!strcmp(e.name, name))
            return e.value;
    return 0;
}

API void alListeneri(int32_t, int32_t) {}
API void alListenerf(int32_t, float) {}
API void alListener3f(int32_t, float, float, float) {}

API void alListenerfv(int32_t param, const float* values) {
    Hold hold;
    Log("alListenerfv %#x", param);
    // Position, velocity and orientation go to rows 0, 1 and 2. Other parameters are logged but
    // not stored.
    int slot = param == 0x1004 ? 0 : param == 0x1006 ? 1 : param == 0x100F ? 2 : -1;
    if (slot >= 0)
        memcpy(s_state.listener[slot], values, sizeof(s_state.listener[slot]));
}

API void alGetListeneri(int32_t, int32_t*) {}
API void alGetListenerf(int32_t, float*) {}
API void alGetListener3f(int32_t, float*, float*, float*) {}
API void alGetListenerfv(int32_t, float*) {}

API void alGenSources(int32_t count, uint32_t* names) {
    Hold hold;
    for (int32_t n = 0; n < count; n++) {
        // Live sources are counted afresh for each name, so a changed maxSources takes effect at
        // once. Asking for 3 with room for 2 fills names[0] and names[1], records the error and
        // leaves names[2] untouched.
        int32_t made = 0;
        for (const TestAlSource& s : s_state.sources)
            made += s.live;
        int32_t i = 0;
        while (i < 160 && s_state.sources[i].live)
            i++;
        if (i == 160 || made >= s_state.maxSources) {
            Fail(kInvalidValue);
            return;
        }
        // The lowest free slot is taken, so a deleted name comes back soon. The reset keeps the
        // new source from inheriting the old one's queue and settings.
        s_state.sources[i] = TestAlSource{};
        s_state.sources[i].live = 1;
        s_state.sources[i].state = 0x1011;
        s_state.sources[i].gain = 1.0f;
        s_state.sources[i].pitch = 1.0f;
        names[n] = uint32_t(i + 1);
    }
}

API void alDeleteSources(int32_t count, const uint32_t* names) {
    Hold hold;
    // Only the live mark goes; the other fields stay readable in the state until the slot is
    // handed out again.
    for (int32_t n = 0; n < count; n++)
        if (TestAlSource* s = Source(names[n]))
            s->live = 0;
}

// Doesn't go through Source, which would record an error: asking about an unknown name is a legal
// question.
API char alIsSource(uint32_t name) { return name && name <= 160 && s_state.sources[name - 1].live; }

API void alSourcei(uint32_t name, int32_t param, int32_t value) {
    Hold hold;
    Log("alSourcei %u %#x %d", name, param, value);
    TestAlSource* s = Source(name);
    if (!s)
        return;
    if (param == 0x202)
        s->relative = value;
    else if (param == 0x1007)
        s->looping = value;
    else if (param == 0x1009 && value == 0)
        s->queued = s->processed = 0;
}

API void alSourcef(uint32_t name, int32_t param, float value) {
    Hold hold;
    Log("alSourcef %u %#x %g", name, param, double(value));
    TestAlSource* s = Source(name);
    if (!s)
        return;
    switch (param) {
    case 0x1003:
        s->pitch = value;
        break;
    case 0x100A:
        s->gain = value;
        break;
    case 0x1020:
        s->referenceDistance = value;
        break;
    case 0x1021:
        s->rolloff = value;
        break;
    case 0x1023:
        s->maxDistance = value;
        break;
    default:
        break;
    }
}

// Only the position is stored, but the name is looked up for other parameters too, so a bad one
// still raises the error.
API void alSource3f(uint32_t name, int32_t param, float x, float y, float z) {
    Hold hold;
    Log("alSource3f %u %#x", name, param);
    TestAlSource* s = Source(name);
    if (s && param == 0x1004) {
        s->position[0] = x;
        s->position[1] = y;
        s->position[2] = z;
    }
}

// Reads three floats whatever the parameter is. The lock and the log entry come from alSource3f,
// so the log shows that name for both calls.
API void alSourcefv(uint32_t name, int32_t param, const float* v) { alSource3f(name, param, v[0], v[1], v[2]); }

// Only the processed count and the state are answered; for another parameter or a bad name *value
// stays as it was. Polling leaves no log entry.
API void alGetSourcei(uint32_t name, int32_t param, int32_t* value) {
    Hold hold;
    TestAlSource* s = Source(name);
    if (!s)
        return;
    if (param == 0x1016)
        *value = s->processed;
    else if (param == 0x1010)
        *value = s->state;
}

API void alGetSourcef(uint32_t, int32_t, float*) {}
API void alGetSourcefv(uint32_t, int32_t, float*) {}

// Logs once per source, so alSourcePlayv with three names writes three entries. The lookup comes
// after the log, so calls with a bad name show up as well.
void SetState(uint32_t name, int32_t state, const char* call) {
    Log("%s %u", call, name);
    if (TestAlSource* s = Source(name)) {
        // Playing a source whose 3 queued buffers are all processed sets the count back to 0, so
        // all 3 are due again. A paused source, or one with buffers still to play, carries on from
        // its count.
        if (state == 0x1012 && s->state != 0x1013 && s->processed >= s->queued)
            s->processed = 0;  // a source that ran dry starts its queue over
        s->state = state;
    }
}

API void alSourcePlayv(int32_t count, const uint32_t* names) {
    Hold hold;
    for (int32_t n = 0; n < count; n++)
        SetState(names[n], 0x1012, "alSourcePlayv");
}

API void alSourcePausev(int32_t count, const uint32_t* names) {
    Hold hold;
    for (int32_t n = 0; n < count; n++)
        SetState(names[n], 0x1013, "alSourcePausev");
}

// Stopping changes the state alone: queued and processed counts stay, so buffers not yet played
// can't be unqueued until they count as processed.
API void alSourceStopv(int32_t count, const uint32_t* names) {
    Hold hold;
    for (int32_t n = 0; n < count; n++)
        SetState(names[n], 0x1014, "alSourceStopv");
}

API void alSourcePlay(uint32_t name) {
    Hold hold;
    SetState(name, 0x1012, "alSourcePlay");
}

API void alSourcePause(uint32_t name) {
    Hold hold;
    SetState(name, 0x1013, "alSourcePause");
}

API void alSourceStop(uint32_t name) {
    Hold hold;
    SetState(name, 0x1014, "alSourceStop");
}

// Works like alGenSources with 4096 slots and no lower limit set by the test: names already given
// out stay valid when the slots run out.
API void alGenBuffers(int32_t count, uint32_t* names) {
    Hold hold;
    for (int32_t n = 0; n < count; n++) {
        int32_t i = 0;
        while (i < 4096 && s_state.buffers[i].live)
            i++;
        if (i == 4096) {
            Fail(kInvalidValue);
            return;
        }
        s_state.buffers[i] = TestAlBuffer{};
        s_state.buffers[i].live = 1;
        names[n] = uint32_t(i + 1);
    }
}

API void alDeleteBuffers(int32_t count, const uint32_t* names) {
    Hold hold;
    for (int32_t n = 0; n < count; n++)
        if (TestAlBuffer* b = Buffer(names[n]))
            b->live = 0;
}

// Tests the slot directly, so that a question about an unknown name records no error.
API char alIsBuffer(uint32_t name) { return name && name <= 4096 && s_state.buffers[name - 1].live; }

API void alBufferData(uint32_t name, int32_t format, const void* data, int32_t size, int32_t frequency) {
    Hold hold;
    Log("alBufferData %u %#x %d %d", name, format, size, frequency);
    if (TestAlBuffer* b = Buffer(name)) {
        b->format = format;
        b->size = size;
        b->frequency = frequency;
        b->first = size >= 2 ? *static_cast<const int16_t*>(data) : 0;
        // A negative size keeps nothing, and a long upload is cut to the space in the record. The
        // size field still holds the length the caller gave.
        size_t kept = size > 0 ? size_t(size) : 0;
        kept = kept < sizeof(b->data) ? kept : sizeof(b->data);
        // Clears the old contents first, so a shorter upload doesn't leave the tail of an earlier
        // one behind.
        memset(b->data, 0, sizeof(b->data));
        if (data)
            memcpy(b->data, data, kept);
    }
}

API void alGetBufferi(uint32_t, int32_t, int32_t*) {}
API void alGetBufferf(uint32_t, int32_t, float*) {}

API void alSourceQueueBuffers(uint32_t name, int32_t count, const uint32_t* buffers) {
    Hold hold;
    Log("alSourceQueueBuffers %u %d", name, count);
    TestAlSource* s = Source(name);
    if (!s)
        return;
    // Buffer names are stored as given, without checking that they are live. The queue takes no
    // more than 64 of them.
    for (int32_t n = 0; n < count && s->queued < 64; n++)
        s->queue[s->queued++] = buffers[n];
}

API void alSourceUnqueueBuffers(uint32_t name, int32_t count, uint32_t* buffers) {
    Hold hold;
    Log("alSourceUnqueueBuffers %u %d", name, count);
    TestAlSource* s = Source(name);
    if (!s)
        return;
    // Only processed buffers may leave. They sit at the front, as a queue plays in order.
    if (count > s->processed) {
        Fail(kInvalidValue);
        return;
    }
    // With 5, 6, 7 queued and 2 processed, unqueuing 2 returns 5 and 6, moves 7 to the front and
    // leaves 1 queued and 0 processed.
    memcpy(buffers, s->queue, size_t(count) * sizeof(uint32_t));
    memmove(s->queue, s->queue + count, size_t(s->queued - count) * sizeof(uint32_t));
    s->queued -= count;
    s->processed -= count;
}

API void alDistanceModel(int32_t) {}

API void alDopplerFactor(float value) {
    Hold hold;
    Log("alDopplerFactor %g", double(value));
    s_state.doppler = value;
}

API void alDopplerVelocity(float) {}

API void alSpeedOfSound(float value) {
    Hold hold;
    Log("alSpeedOfSound %g", double(value));
    s_state.speedOfSound = value;
}

// The context library --------------------------------------------------------

API const char* alcGetString(void* device, int32_t param) {
    Hold hold;
    if (param != 0x1005)
        return "";
    // Without a device this is the list of devices, with one it is that device's name. The name
    // lives inside the Device, so the pointer ends with alcCloseDevice.
    return device ? static_cast<Device*>(device)->name : s_state.devices;
}

API void alcGetIntegerv(void* device, int32_t param, int32_t size, int32_t* values) {
    Hold hold;
    if (!device || size < 4)
        return;
    // The device whose name matches the state's old entry reports version 1.0, others report 1.1.
    bool old = !strcmp(static_cast<Device*>(device)->name, s_state.old);
    if (param == 0x1000)
        *values = 1;
    else if (param == 0x1001)
        *values = old ? 0 : 1;
}

API void* alcOpenDevice(const char* name) {
    Hold hold;
    Log("alcOpenDevice %s", name ? name : "(default)");
    // The default device is refused just like the broken one, so a host must open a device by
    // name. The attempt is already in the log by then.
    if (!name || !strcmp(name, s_state.broken))
        return nullptr;
    Device* device = new Device{};
    // The new Device is zeroed and at most 63 characters are copied, so the name always ends in a
    // terminator.
    strncpy(device->name, name, sizeof(device->name) - 1);
    s_state.openDevices++;
    return device;
}

API char alcCloseDevice(void* device) {
    Hold hold;
    Log("alcCloseDevice");
    delete static_cast<Device*>(device);
    // Opens and closes that balance bring the count back to zero, which shows a test whether a
    // device was left open.
    s_state.openDevices--;
    return 1;
}

API void* alcCreateContext(void* device, const int32_t*) {
    Hold hold;
    Log("alcCreateContext");
    s_state.liveContexts++;
    // The context only remembers its device, for alcGetContextsDevice. The host owns it until
    // alcDestroyContext.
    return new Context{static_cast<Device*>(device)};
}

API char alcMakeContextCurrent(void* context) {
    Hold hold;
    Log("alcMakeContextCurrent %s", context ? "context" : "none");
    s_state.current = context;
    return 1;
}

API void alcProcessContext(void*) {}
API void* alcGetCurrentContext() { return s_state.current; }
API void* alcGetContextsDevice(void* context) { return context ? static_cast<Context*>(context)->device : nullptr; }
API void alcSuspendContext(void*) {}

API void alcDestroyContext(void* context) {
    Hold hold;
    Log("alcDestroyContext");
    delete static_cast<Context*>(context);
    s_state.liveContexts--;
}

// Reports no error even after a refused open, so the null result of alcOpenDevice is the only sign
// of failure.
API int32_t alcGetError(void*) { return 0; }
API char alcIsExtensionPresent(void*, const char*) { return 0; }
API void* alcGetProcAddress(void*, const char*) { return nullptr; }
API int32_t alcGetEnumValue(void*, const char*) { return 0; }
