/*
 * Holds the state of one DirectSound output and the helpers its source files share. Playback,
 * recording and EAX code each receive an OutputState, turn it into the DSoundOutput with DSoundOf
 * and keep their COM pointers there. Those pointers are null while unused, and release code tests
 * and clears them, which makes the struct's zero fill part of the contract.
 */
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

class SampleDSound;

// Sets the size of both arrays in a driver list, so a list's count may not exceed it.
constexpr int DSOUND_MAX_DRIVERS = 32;

// These declarations give the GUIDs external linkage. A const at namespace scope is otherwise
// local to its file, so the files defining them need this header included before the definition.
extern const GUID kIID_IDirectSound3DBuffer;
extern const GUID kIID_IKsPropertySet;

// names and guids run in parallel: entry n of each describes driver n, valid for n below count.
struct DSoundDriverList {
    int32_t count;
    char* names[DSOUND_MAX_DRIVERS];
    GUID guids[DSOUND_MAX_DRIVERS];
    uint8_t enumerated;
};

using DSoundCreateFn = HRESULT(WINAPI*)(const GUID*, IDirectSound**, IUnknown*);
using DSoundEnumerateFn = HRESULT(WINAPI*)(LPDSENUMCALLBACKA, void*);
using DSoundCaptureCreateFn = HRESULT(WINAPI*)(const GUID*, IDirectSoundCapture**, IUnknown*);

// Zero-filled by the registry; only the output base is constructed.
struct DSoundOutput : Output {
    uint8_t loaded;
    uint8_t comInitialised;
    uint8_t desktopWindow;  // buffers get global focus
    uint8_t commitPending;
    // Bits 0x200, 0x400 and 0x800 select the 3D algorithm of software 3D buffers.
    uint32_t initFlags;
    uint32_t version;  // 3, 8, or 9 (version 8 and a d3d9.dll)
    HMODULE dsound;
    HMODULE dsound3d;
    DSoundCreateFn create;
    DSoundEnumerateFn enumerate;
    DSoundEnumerateFn captureEnumerate;
    // Null is possible; recording then fails with RESULT_OUTPUT_DRIVER_CALL.
    DSoundCaptureCreateFn captureCreate;
    IDirectSound* device;
    IDirectSound3DListener* listener;
    // The capture device and its buffer live from record start to record stop. The buffer is
    // released before the device.
    IDirectSoundCapture* capture;
    IDirectSoundCaptureBuffer* captureBuffer;
    // Nonzero sends the buffers of that kind to software mixing. Unique ones are then made with
    // DSBCAPS_LOCSOFTWARE instead of DSBCAPS_LOCHARDWARE.
    uint8_t software2D;
    uint8_t software3D;
    float minFrequency;
    float maxFrequency;
    int32_t channels2D;  // the hardware channel counts init settled on
    int32_t channels3D;
    int32_t blockLength;
    int32_t blockCount;
    float lastDoppler;
    float lastDistance;
    float lastRolloff;
    int32_t speakerMode;
    SampleDSound* mixBuffer;
    // Bytes of all sample buffers now alive, software ones included. DSoundCreateSample adds to it
    // and SampleDSound::release subtracts the same amount.
    uint32_t hardwareMemory;
    uint32_t hardwareMemoryPeak;
    DSoundDriverList playback;
    DSoundDriverList captureDrivers;
    int32_t eaxLevel;     // DSoundEaxLevel
    uint32_t eaxSupport;  // bit n: listener property n answers get and set
    IKsPropertySet* eaxListener;
    SampleDSound* eaxProbe;  // the sample whose buffer carries the listener set
    // Kept from the sound at record start, so the position can be converted without the sound at
    // hand.
    int32_t recordChannels;
};

// The cast is unchecked: the state has to belong to a DirectSound output.
inline DSoundOutput* DSoundOf(OutputState* state) { return static_cast<DSoundOutput*>(Output::FromState(state)); }

TonalResult DSoundLoad(DSoundOutput* out);
TonalResult DSoundEnumerate(DSoundOutput* out, DSoundDriverList* list, DSoundEnumerateFn enumerate);
void DSoundFreeDrivers(DSoundDriverList* list);
TonalResult DSoundDriverInfo(const DSoundDriverList* list, int32_t driver, char* name, int32_t length, void* guid);
// The playback or capture drivers, listed on first use: their count, one's name and GUID.
TonalResult DSoundListCount(DSoundOutput* out, bool capture, int32_t* count);
TonalResult DSoundListInfo(DSoundOutput* out, bool capture, int32_t driver, char* name, int32_t length, void* guid);

// Recording.
TonalResult DSoundRecordGetNumDrivers(OutputState* state, int32_t* count);
TonalResult DSoundRecordGetDriverInfo(OutputState* state, int32_t driver, char* name, int32_t length, void* guid);
TonalResult DSoundRecordStart(OutputState* state, int32_t driver, void* sound, int32_t loop);
TonalResult DSoundRecordStop(OutputState* state);
TonalResult DSoundRecordGetPosition(OutputState* state, uint32_t* position);
TonalResult DSoundRecordLock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                             uint32_t* firstLength, uint32_t* secondLength);
TonalResult DSoundRecordUnlock(OutputState* state, void* first, void* second, uint32_t firstLength,
                               uint32_t secondLength);

}  // namespace tonal
