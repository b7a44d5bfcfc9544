/*
 * Plays the mixer's sound through a looping DirectSound buffer, and also creates DirectSound
 * samples and keeps the 3D listener up to date. The engine reaches it through a table of functions
 * that share one DSoundOutput. Init loads the DLL, lists the devices, opens one and prepares the
 * listener and channels; Start then makes the ring buffer and runs the mixer thread, which Stop
 * ends. Close releases everything in reverse dependency and also cleans up after a failed init.
 * The capability query opens a device with the same helpers and ends in Close, so it belongs
 * before init and not during playback.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound.h"

#include <objbase.h>

#include <cstring>

#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_assert.h"
#include "external/src/tonal/win32/src/tonal_os.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_channel.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_eax.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_sample.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_win32.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_output_dsound"

namespace tonal {
namespace {

const GUID kIID_IDirectSound3DListener = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

constexpr uint32_t kSoftware3DFlags = 0x200 | 0x400 | 0x800;
constexpr uint32_t kMixBufferMode = 0x2 | 0x8 | 0x20 | DSMODE_UNIQUE;  // loop, 2D, hardware, unique
constexpr int32_t kMinimumRingMs = 500;
constexpr DWORD kCapsSize = 96;
constexpr DWORD kBufferDescSize3 = 20;  // the description before version 8

struct Enumeration {
    DSoundDriverList* list;
};

// Returning TRUE keeps the enumeration going, so a full list or a failed allocation only skips the
// device. The count grows after name and GUID are both stored, so each counted slot is complete.
// The names belong to the list and are freed by DSoundFreeDrivers.
BOOL CALLBACK ListDevice(GUID* guid, const char* description, const char*, void* context) {
    DSoundDriverList* list = static_cast<Enumeration*>(context)->list;
    if (!guid || list->count >= DSOUND_MAX_DRIVERS)  // the primary driver has no GUID
        return TRUE;
    size_t length = std::strlen(description);
    char* name = static_cast<char*>(TONAL_ALLOC(uint32_t(length + 1)));
    if (!name)
        return TRUE;
    std::memcpy(name, description, length + 1);
    list->names[list->count] = name;
    list->guids[list->count] = *guid;
    list->count++;
    return TRUE;
}

// The function pointers lead into the DLL, so they are cleared with it, and `loaded` goes to 0 so
// that the next DSoundLoad starts over. Objects made by the DLL must be released before this.
void Unload(DSoundOutput* out) {
    if (out->dsound3d)
        FreeLibrary(out->dsound3d);
    if (out->dsound)
        FreeLibrary(out->dsound);
    out->dsound3d = out->dsound = nullptr;
    out->create = nullptr;
    out->enumerate = out->captureEnumerate = nullptr;
    out->captureCreate = nullptr;
    out->loaded = 0;
}

TonalResult CreateDevice(DSoundOutput* out, int32_t driver) {
    // The flag makes sure that Close calls CoUninitialize once, and only after a CoInitialize that
    // succeeded.
    if (!out->comInitialised && SUCCEEDED(CoInitialize(nullptr)))
        out->comInitialised = 1;
    // A negative index picks the default device through a null GUID. With two listed devices, -1
    // opens the default, 1 opens the second and 2 is refused below.
    const GUID* guid = driver >= 0 && driver < out->playback.count ? &out->playback.guids[driver] : nullptr;
    if (driver >= out->playback.count)
        return RESULT_INVALID_PARAM;
    if (FAILED(out->create(guid, &out->device, nullptr))) {
        out->device = nullptr;
        return RESULT_OUTPUT_INIT;
    }
    return RESULT_OK;
}

// Free 3D streaming buffers, or 0 when the hardware is not to be used: an emulated driver, none at
// all, or a reported total above 200. A total of 64 with 62 free gives 62. Both callers read 0 as
// a switch to software 3D.
int32_t HardwareChannels3D(const DSCAPS& caps) {
    if (caps.dwMaxHw3DAllBuffers == 0 || caps.dwMaxHw3DAllBuffers > 200 || caps.dwFlags & DSCAPS_EMULDRIVER)
        return 0;
    return int32_t(caps.dwFreeHw3DStreamingBuffers);
}

// Runs after complete and partial inits alike, so each pointer is tested and then cleared, and a
// second call finds nothing left. The order is fixed: buffers and listener go before the device,
// the device before the DLL that holds its code, and COM last.
TonalResult Close(OutputState* state) {
    DSoundOutput* out = DSoundOf(state);
    DSoundEaxRelease(out);
    DSoundChannelsRelease(out);
    if (out->mixBuffer) {
        out->mixBuffer->buffer->Stop();
        out->mixBuffer->release(true);
        out->mixBuffer = nullptr;
    }
    DSoundRecordStop(state);
    if (out->listener)
        out->listener->Release();
    out->listener = nullptr;
    if (out->device)
        out->device->Release();
    out->device = nullptr;
    Unload(out);
    // This also clears the enumerated mark, so the next use lists the devices afresh.
    DSoundFreeDrivers(&out->playback);
    DSoundFreeDrivers(&out->captureDrivers);
    if (out->comInitialised)
        CoUninitialize();
    out->comInitialised = 0;
    return RESULT_OK;
}

TonalResult GetNumDrivers(OutputState* state, int32_t* count) {
    DSoundOutput* out = DSoundOf(state);
    return DSoundListCount(out, false, count);
}

TonalResult GetDriverInfo(OutputState* state, int32_t driver, char* name, int32_t length, void* guid) {
    DSoundOutput* out = DSoundOf(state);
    return DSoundListInfo(out, false, driver, name, length, guid);
}

int32_t SpeakerModeOf(DWORD config) {
    // The upper word can carry the angle between stereo speakers, so only the lower one is
    // compared: 0x00140004 is stereo with a wide angle and matches as 4.
    switch (config & 0xFFFF) {
    case DSSPEAKER_HEADPHONE:
    case DSSPEAKER_STEREO:
        return SPEAKERMODE_STEREO;
    case DSSPEAKER_MONO:
        return SPEAKERMODE_MONO;
    case DSSPEAKER_QUAD:
        return SPEAKERMODE_QUAD;
    case DSSPEAKER_SURROUND:
        return SPEAKERMODE_SURROUND;
    case DSSPEAKER_5POINT1:
        return SPEAKERMODE_5POINT1;
    case 7:  // 7.1 wide
    case 8:  // 7.1 surround
        return SPEAKERMODE_7POINT1;
    // -1 stands for an unknown layout; the caller then leaves its output as it was.
    default:
        return -1;
    }
}

// Opens the device just to ask it and closes it again on success and failure. Each step runs only
// while `result` is still good, so one exit handles all failures. The output pointers may be null,
// and none is written on failure.
TonalResult GetDriverCaps(OutputState* state, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                          int32_t* maxFrequency, int32_t* speakerMode, int32_t* channels2D, int32_t* channels3D,
                          int32_t* channelsTotal) {
    DSoundOutput* out = DSoundOf(state);
    TonalResult result = DSoundLoad(out);
    if (result == RESULT_OK)
        result = DSoundEnumerate(out, &out->playback, out->enumerate);
    if (result == RESULT_OK && out->playback.count == 0)
        result = RESULT_OUTPUT_INIT;
    if (result == RESULT_OK)
        result = CreateDevice(out, driver);
    DSCAPS dscaps = {};
    static_assert(sizeof(DSCAPS) == kCapsSize);
    dscaps.dwSize = kCapsSize;
    if (result == RESULT_OK && FAILED(out->device->GetCaps(&dscaps)))
        result = RESULT_OUTPUT_INIT;
    if (result != RESULT_OK) {
        Close(state);
        return result;
    }
    int32_t hardware2D = int32_t(dscaps.dwFreeHwMixingStreamingBuffers);
    // Without free hardware mixing buffers 32 software voices are reported, the same number that
    // InitSteps falls back to.
    if (hardware2D == 0)
        hardware2D = 32;
    int32_t hardware3D = HardwareChannels3D(dscaps);
    uint32_t bits = dscaps.dwFlags & DSCAPS_EMULDRIVER ? 0x2 : 0;
    int32_t low = int32_t(dscaps.dwMinSecondarySampleRate), high = int32_t(dscaps.dwMaxSecondarySampleRate);
    // The device's own rate limits count only when hardware plays 3D voices; otherwise the range
    // is 100 to 200000 Hz, as in InitSteps.
    if (hardware3D > 0) {
        bits |= 0x1;
    } else {
        low = 100;
        high = 200000;
    }
    if (out->version == 9)
        bits |= 0xFC;
    if (hardware3D > 0) {
        static const uint32_t kEaxBits[] = {0, 0, 0x400, 0x200, 0x100};  // by level
        // The detected level is the index, so it must stay within 0 to 4; levels 0 and 1 add no
        // bit.
        bits |= kEaxBits[DSoundEaxDetect(out)];
        DSoundEaxRelease(out);
    }
    if (caps)
        *caps = bits;
    if (minFrequency)
        *minFrequency = low;
    if (maxFrequency)
        *maxFrequency = high;
    if (channels2D)
        *channels2D = hardware2D;
    if (channels3D)
        *channels3D = hardware3D;
    if (channelsTotal)
        *channelsTotal = hardware2D + hardware3D;
    DWORD config = 0;
    if (speakerMode && SUCCEEDED(out->device->GetSpeakerConfig(&config)) && SpeakerModeOf(config) >= 0)
        *speakerMode = SpeakerModeOf(config);
    Close(state);
    return RESULT_OK;
}

// Returns at the first failure without undoing anything; InitEx answers a failure with Close.
TonalResult InitSteps(DSoundOutput* out, int32_t driver, uint32_t flags, int32_t* rate, int32_t blockLength,
                      int32_t blockCount, void* window) {
    TonalResult result = DSoundLoad(out);
    if (result == RESULT_OK)
        result = DSoundEnumerate(out, &out->playback, out->enumerate);
    if (result != RESULT_OK)
        return result;
    if (out->playback.count == 0)
        return RESULT_OUTPUT_INIT;
    out->initFlags = flags;
    result = CreateDevice(out, driver);
    if (result != RESULT_OK)
        return result;
    HWND hwnd = static_cast<HWND>(window);
    // SetCooperativeLevel needs a window, so the desktop's stands in when the host gives none.
    if (!hwnd) {
        hwnd = GetDesktopWindow();
        out->desktopWindow = 1;
    }
    // The priority level is what permits the SetFormat call on the primary buffer further down.
    if (FAILED(out->device->SetCooperativeLevel(hwnd, DSSCL_PRIORITY)))
        return RESULT_OUTPUT_ALLOCATED;

    out->speakerMode = out->system->speakerMode;
    DSCAPS caps = {};
    caps.dwSize = kCapsSize;
    if (FAILED(out->device->GetCaps(&caps)))
        return RESULT_OUTPUT_INIT;
    out->minFrequency = float(caps.dwMinSecondarySampleRate);
    out->maxFrequency = float(caps.dwMaxSecondarySampleRate);
    out->channels2D = int32_t(caps.dwFreeHwMixingStreamingBuffers);
    if (out->channels2D == 0) {
        out->software2D = 1;
        out->channels2D = 32;
    }
    out->channels3D = HardwareChannels3D(caps);
    if (out->channels3D == 0) {
        out->software3D = 1;
        out->minFrequency = 100.0f;
        out->maxFrequency = 200000.0f;
        out->channels3D = 32;
    }
    const int32_t* limits = out->system->hardwareLimits;  // 2D minimum, maximum, 3D minimum, maximum
    for (int i = 0; i < 2; i++) {
        // The reference lets one loop clamp both counts in place. With limits 16 and 64, a count
        // of 8 becomes 0, as too few voices are treated as none, 100 becomes 64, and 32 stays. The
        // software fallback of 32 goes through the same limits.
        int32_t& count = i ? out->channels3D : out->channels2D;
        if (count < limits[2 * i])
            count = 0;
        else if (count > limits[2 * i + 1])
            count = limits[2 * i + 1];
    }

    // The ring always holds at least 500 ms; the added blocks are written behind the fill index.
    out->blockLength = blockLength;
    out->blockCount = blockCount;
    // Blocks are added until the ring lasts long enough. Four blocks of 1024 samples at 48000 Hz
    // last 85 ms; 23 blocks give 490 ms and 24 give 512, so the loop stops at 24 and extraBlocks
    // is 20. The 64-bit product keeps large blocks from overflowing, and the positive rate and
    // length checked by InitEx make the loop end.
    int32_t blocks = blockCount;
    while (int64_t(blockLength) * blocks * 1000 / *rate < kMinimumRingMs)
        blocks++;
    out->extraBlocks = blocks - blockCount;

    // A primary buffer is described without size or format, so those fields stay zero and the
    // format is set afterwards. DSBCAPS_CTRL3D is needed to get the listener from it.
    DSBUFFERDESC primaryDesc = {};
    primaryDesc.dwSize = out->version < 8 ? kBufferDescSize3 : sizeof(DSBUFFERDESC);
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    if (FAILED(out->device->CreateSoundBuffer(&primaryDesc, &primary, nullptr)))
        return RESULT_OUTPUT_CREATE_BUFFER;
    // 16-bit stereo at 44100 Hz: 2 channels of 2 bytes make a 4-byte frame, and 44100 times 4 is
    // 176400 bytes a second.
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    if (FAILED(primary->SetFormat(&format))) {
        primary->Release();
        return RESULT_OUTPUT_FORMAT;
    }
    // A missing listener does not fail the init: the 3D channels drop to 0 and Update returns
    // early.
    if (FAILED(primary->QueryInterface(kIID_IDirectSound3DListener, reinterpret_cast<void**>(&out->listener)))) {
        out->listener = nullptr;
        out->channels3D = 0;
    }
    // The listener holds a reference of its own from QueryInterface, so the primary pointer can
    // go.
    primary->Release();
    // Counted from here, so that the probe buffer's release leaves the count at 0.
    out->hardwareMemory = 0;
    if (out->channels3D > 0 && !out->software3D)
        DSoundEaxDetect(out);
    // Differs from every setting of 0 or more, so the first Update sends the listener even if
    // nothing has moved.
    out->lastDoppler = out->lastDistance = out->lastRolloff = -1.0f;
    return DSoundChannelsCreate(out);
}

// The unnamed parameters are ignored; the last one, `extra`, is the window handle for the
// cooperative level.
TonalResult InitEx(OutputState* state, int32_t driver, uint32_t flags, int32_t* rate, int32_t, int32_t*,
                   int32_t*, int32_t blockLength, int32_t blockCount, void*, void*, void* extra) {
    DSoundOutput* out = DSoundOf(state);
    // The ring computation divides by the rate and grows by the block length, so a zero in either
    // would crash it or keep it from ending.
    if (!rate || *rate <= 0 || blockLength <= 0 || blockCount <= 0)
        return RESULT_INVALID_PARAM;
    // These marks are only ever set by InitSteps, so they are cleared here for a repeated init.
    out->desktopWindow = 0;
    out->software2D = out->software3D = 0;
    DSoundEaxRelease(out);
    TonalResult result = InitSteps(out, driver, flags, rate, blockLength, blockCount, extra);
    if (result != RESULT_OK)
        Close(state);
    return result;
}

TonalResult Start(OutputState* state) {
    DSoundOutput* out = DSoundOf(state);
    int32_t rate = 0, format = 0, channels = 0;
    out->system->getSoftwareFormat(&rate, &format, &channels, nullptr, nullptr, nullptr);
    // The ring covers the engine's blocks and the added ones together; with 1024 samples, 4 blocks
    // and 20 more that is 24576 samples.
    DSoundSampleDesc desc = {format, channels, uint32_t(out->blockLength) * uint32_t(out->blockCount + out->extraBlocks),
                             0};
    SampleDSound* sample = nullptr;
    TonalResult result = DSoundCreateSample(out, kMixBufferMode, &desc, &sample);
    if (result != RESULT_OK)
        return result;
    sample->rate = rate;
    // Stored before the thread starts, since GetPosition, Lock and Unlock refuse to work while it
    // is null. It also means that a failure further down leaves the buffer where Stop or Close can
    // release it.
    out->mixBuffer = sample;
    result = OutputStartMixerThread(out);
    if (result != RESULT_OK)
        return result;
    IDirectSoundBuffer* buffer = sample->buffer;
    // Volume 0 is full volume in DirectSound, which counts attenuation in hundredths of a decibel;
    // pan 0 is the centre.
    if (FAILED(buffer->SetVolume(0)) || FAILED(buffer->SetFrequency(DWORD(rate))) || FAILED(buffer->SetPan(0)) ||
        FAILED(buffer->Play(0, 0, DSBPLAY_LOOPING)))
        return RESULT_OUTPUT_DRIVER_CALL;
    return RESULT_OK;
}

TonalResult Stop(OutputState* state) {
    DSoundOutput* out = DSoundOf(state);
    if (!out->mixBuffer)
        return RESULT_UNINITIALIZED;
    out->mixBuffer->buffer->Stop();
    // The thread has to end before the buffer is released, because Lock and Unlock reach the
    // buffer through mixBuffer.
    TonalResult result = OutputStopMixerThread(out);
    if (result != RESULT_OK)
        return result;
    // If the release fails the pointer is kept, so that Close can still get at the buffer.
    if (out->mixBuffer->release(true) == RESULT_OK)
        out->mixBuffer = nullptr;
    return RESULT_OK;
}

// Sends changed listener settings, refreshes the voices that need it, and commits both together at
// the end. Without a listener or a 3D pool there is nothing to do, which is not an error.
TonalResult Update(OutputState* state) {
    DSoundOutput* out = DSoundOf(state);
    auto* pool = static_cast<ChannelPool*>(out->pool3D);
    if (!out->listener || !pool)
        return RESULT_OK;
    SystemI* system = out->system;
    Vec3 position = {}, velocity = {}, forward = {0, 0, 1}, up = {0, 1, 0};
    // With any other number of listeners the DirectSound one stays at the origin, facing along
    // positive z, since DirectSound has just one.
    if (system->listenerCount == 1)
        system->get3DListener(0, &position, &velocity, &forward, &up);
    float doppler = 1.0f, distance = 1.0f, rolloff = 1.0f;
    system->get3DSettings(&doppler, &distance, &rolloff);
    if (doppler != out->lastDoppler || distance != out->lastDistance || rolloff != out->lastRolloff ||
        system->listeners[0].moved || system->listeners[0].turned) {
        // Flag 0x2 mirrors the z axis: a position of (1, 2, 3) is sent as (1, 2, -3). All four
        // vectors must be mirrored alike or the orientation would no longer fit the position.
        const float z = (out->initFlags & 0x2) ? -1.0f : 1.0f;
        DS3DLISTENER l = {};
        l.dwSize = sizeof(l);
        l.vPosition = {position.x, position.y, z * position.z};
        l.vVelocity = {velocity.x, velocity.y, z * velocity.z};
        l.vOrientFront = {forward.x, forward.y, z * forward.z};
        l.vOrientTop = {up.x, up.y, z * up.z};
        // DirectSound wants metres per unit, the inverse of the engine's value: 100 units to the
        // metre become 0.01. A setting of 0 becomes 1 instead of a division by zero.
        l.flDistanceFactor = distance != 0.0f ? 1.0f / distance : 1.0f;
        l.flRolloffFactor = rolloff;
        l.flDopplerFactor = doppler;
        // Deferred, so that the change is not heard until the commit below.
        if (FAILED(out->listener->SetAllParameters(&l, DS3D_DEFERRED)))
            return RESULT_OUTPUT_DRIVER_CALL;
        // Remembered only after the call succeeded, so a changed setting is sent again at the next
        // Update if it failed.
        out->lastDoppler = doppler;
        out->lastDistance = distance;
        out->lastRolloff = rolloff;
        out->commitPending = 1;
    }
    for (int32_t i = 0; i < pool->count; ++i) {
        ChannelReal* voice = pool->channels[i];
        if (!voice)
            return TONAL_INTERNAL_ERROR;  // a pool's voices are made with it
        // These voices are refreshed at every Update, even when nothing moved: DirectSound has
        // neither several listeners nor these rolloff curves, and a panLevel3D below 1 is no plain
        // 3D position. Voices without a parent are idle here and skipped.
        const bool relative = voice->mode & (MODE_ROLLOFF_LINEAR | MODE_ROLLOFF_CUSTOM);
        if (voice->parent && (system->listenerCount > 1 || relative || voice->parent->panLevel3D != 1.0f))
            voice->update3D();
    }
    if (out->commitPending) {
        if (FAILED(out->listener->CommitDeferredSettings()))
            return RESULT_OUTPUT_DRIVER_CALL;
        // Cleared only after a successful commit, so a failed one is tried again next time.
        out->commitPending = 0;
    }
    return RESULT_OK;
}

// Hands out the device pointer without adding a reference; it is null before init and ends with
// Close.
TonalResult GetHandle(OutputState* state, void** handle) {
    if (!handle)
        return RESULT_INVALID_PARAM;
    *handle = DSoundOf(state)->device;
    return RESULT_OK;
}

TonalResult GetPosition(OutputState* state, uint32_t* position) {
    DSoundOutput* out = DSoundOf(state);
    SampleDSound* mix = out->mixBuffer;
    if (!mix || !position)
        return RESULT_INVALID_PARAM;
    DWORD play = 0, write = 0;
    if (FAILED(mix->buffer->GetCurrentPosition(&play, &write)))
        return RESULT_OUTPUT_DRIVER_CALL;
    // With added blocks the write cursor counts, the point from which DirectSound allows new data;
    // otherwise the play cursor does. The cursors are in bytes: 4096 bytes of 16-bit stereo are
    // 1024 samples.
    return TonalBytesToSamples(out->extraBlocks ? write : play, position, uint32_t(mix->channels), mix->format);
}

// Two pointers and lengths come back because a range can run past the ring's end and go on at its
// start. Both pairs go back to Unlock.
TonalResult Lock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                 uint32_t* firstLength, uint32_t* secondLength) {
    SampleDSound* mix = DSoundOf(state)->mixBuffer;
    return mix ? mix->lock(offset, length, first, second, firstLength, secondLength) : RESULT_INVALID_PARAM;
}

TonalResult Unlock(OutputState* state, void* first, void* second, uint32_t firstLength, uint32_t secondLength) {
    SampleDSound* mix = DSoundOf(state)->mixBuffer;
    return mix ? mix->unlock(first, second, firstLength, secondLength) : RESULT_INVALID_PARAM;
}

TonalResult CreateSample(OutputState* state, uint32_t mode, const CodecWaveFormat* wave, Sample** sample) {
    if (!sample)
        return RESULT_INVALID_PARAM;
    SampleDSound* made = nullptr;
    // A sample passed in is used again, but only if it is one of this output's own kind; the cast
    // rejects others before anything is changed.
    if (*sample) {
        made = dynamic_cast<SampleDSound*>(*sample);
        if (!made)
            return RESULT_INVALID_PARAM;
    }
    DSoundSampleDesc desc = {};
    if (wave)
        desc = {wave->format, wave->channels, wave->lengthPcm, wave->channelMask};
    TonalResult result = DSoundCreateSample(DSoundOf(state), mode, wave ? &desc : nullptr, &made);
    // The caller's pointer is written on success only, so a failure leaves it as it was.
    if (result == RESULT_OK)
        *sample = made;
    return result;
}

// DirectSound takes only mono data in a 3D buffer.
int32_t SampleMaxChannels(OutputState*, uint32_t mode, int32_t) {
    return mode & DSMODE_3D ? 1 : 8;
}

}  // namespace

// Loads the DLL once and settles the version: 3 with just the old create function, 8 with the
// newer one, and 9 when d3d9.dll is also in the system directory. Later calls return at once until
// Unload resets the mark.
TonalResult DSoundLoad(DSoundOutput* out) {
    if (out->loaded)
        return RESULT_OK;
    out->dsound = LoadLibraryA("dsound.dll");
    if (!out->dsound)
        return RESULT_OUTPUT_INIT;
    if (out->initFlags & kSoftware3DFlags)
        out->dsound3d = LoadLibraryA("dsound3d.dll");
    auto proc = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(out->dsound, name)); };
    out->version = 3;
    void* create = proc("DirectSoundCreate8");
    if (create)
        out->version = 8;
    else
        create = proc("DirectSoundCreate");
    if (!create) {
        Unload(out);
        return RESULT_OUTPUT_INIT;
    }
    out->create = reinterpret_cast<DSoundCreateFn>(create);
    // May be null when the DLL lacks the export; DSoundEnumerate then gives an empty list.
    out->enumerate = reinterpret_cast<DSoundEnumerateFn>(proc("DirectSoundEnumerateA"));
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, sizeof(directory));
    static const char kD3d9[] = "\\d3d9.dll";
    // sizeof counts the terminator, so the name takes 10 bytes: a directory of 19 characters needs
    // 29. If the directory did not fit, `length` is the size it would have needed, and the same
    // test rejects it.
    if (out->version == 8 && length && length + sizeof(kD3d9) <= sizeof(directory)) {
        std::memcpy(directory + length, kD3d9, sizeof(kD3d9));
        uint32_t size = 0;
        TonalFileHandle file = TONAL_INVALID_FILE;
        if (TonalOsFileOpen(directory, false, &size, &file) == RESULT_OK) {
            TonalOsFileClose(file);
            out->version = 9;
        }
    }
    void* captureCreate = proc("DirectSoundCaptureCreate8");
    // The newer capture function is preferred; without either the pointer is null, which does not
    // fail the load.
    out->captureCreate = reinterpret_cast<DSoundCaptureCreateFn>(captureCreate ? captureCreate
                                                                               : proc("DirectSoundCaptureCreate"));
    out->captureEnumerate = reinterpret_cast<DSoundEnumerateFn>(proc("DirectSoundCaptureEnumerateA"));
    out->loaded = 1;
    return RESULT_OK;
}

// Frees the names and resets the whole list, including its enumerated mark.
void DSoundFreeDrivers(DSoundDriverList* list) {
    for (int32_t i = 0; i < list->count; i++)
        TONAL_FREE(list->names[i]);
    *list = DSoundDriverList{};
}

// `enumerate` is passed by value, so callers load the DLL before reading it from `out`; the load
// in here comes too late to fill it in.
TonalResult DSoundEnumerate(DSoundOutput* out, DSoundDriverList* list, DSoundEnumerateFn enumerate) {
    if (list->enumerated)
        return RESULT_OK;
    TonalResult result = DSoundLoad(out);
    if (result != RESULT_OK)
        return result;
    DSoundFreeDrivers(list);
    Enumeration context = {list};
    if (enumerate)
        enumerate(ListDevice, &context);
    // Marked even when no device was found, so an empty result is kept too until the list is
    // freed.
    list->enumerated = 1;
    return RESULT_OK;
}

// Expects a list that is already enumerated. `guid` may be null; otherwise it must have room for a
// whole GUID.
TonalResult DSoundDriverInfo(const DSoundDriverList* list, int32_t driver, char* name, int32_t length, void* guid) {
    if (driver < 0 || driver >= list->count)
        return RESULT_INVALID_PARAM;
    OutputCopyName(list->names[driver], name, length);
    if (guid)
        std::memcpy(guid, &list->guids[driver], sizeof(GUID));
    return RESULT_OK;
}

// The playback or capture list, enumerated on first use; the DLL is loaded
// first, as it gives the enumeration function.
static TonalResult ListOf(DSoundOutput* out, bool capture, DSoundDriverList** list) {
    TonalResult result = DSoundLoad(out);
    *list = capture ? &out->captureDrivers : &out->playback;
    return result == RESULT_OK ? DSoundEnumerate(out, *list, capture ? out->captureEnumerate : out->enumerate)
                               : result;
}

TonalResult DSoundListCount(DSoundOutput* out, bool capture, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    DSoundDriverList* list;
    // ListOf sets `list` even when it fails, but the count is then given as 0, so a caller who
    // ignores the result sees no devices.
    TonalResult result = ListOf(out, capture, &list);
    *count = result == RESULT_OK ? list->count : 0;
    return result;
}

TonalResult DSoundListInfo(DSoundOutput* out, bool capture, int32_t driver, char* name, int32_t length, void* guid) {
    DSoundDriverList* list;
    TonalResult result = ListOf(out, capture, &list);
    return result == RESULT_OK ? DSoundDriverInfo(list, driver, name, length, guid) : result;
}

OutputDescription* OutputDSoundGetDescription() {
    // Built on the first call and shared by all later ones; the caller gets a pointer to static
    // storage and must not free it.
    static OutputDescription s_description = [] {
        OutputDescription d = {};
        d.name = "Tonal DirectSound Output";
        d.version = OUTPUT_VERSION;
        d.polling = 1;
        d.getNumDrivers = GetNumDrivers;
        d.close = Close;
        d.update = Update;
        d.getHandle = GetHandle;
        d.getPosition = GetPosition;
        d.lock = Lock;
        d.unlock = Unlock;
        d.type = OUTPUT_DSOUND;
        d.instanceSize = sizeof(DSoundOutput);
        d.sampleMaxChannels = SampleMaxChannels;
        d.getDriverInfo = GetDriverInfo;
        d.getDriverCapsEx2 = GetDriverCaps;
        d.initEx = InitEx;
        d.start = Start;
        d.stop = Stop;
        d.createSample = CreateSample;
        d.recordGetNumDrivers = DSoundRecordGetNumDrivers;
        d.recordGetDriverInfo = DSoundRecordGetDriverInfo;
        d.recordStart = DSoundRecordStart;
        d.recordStop = DSoundRecordStop;
        d.recordGetPosition = DSoundRecordGetPosition;
        d.recordLock = DSoundRecordLock;
        d.recordUnlock = DSoundRecordUnlock;
        // The cast drops the signature, so the compiler no longer checks it: whoever calls this
        // must cast back to the exact type of DSoundSetReverbProperties.
        d.setReverbProperties = reinterpret_cast<void*>(&DSoundSetReverbProperties);
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
