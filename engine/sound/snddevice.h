// The sound output device: the one interface through which the sound system
// reaches sound hardware. Each device is one object that lives for the whole
// process; the system makes one current at a time. The decode thread calls
// CreateSound, LockSound, UnlockSound, GetPlayPosition, EndLoop, ReleaseSound,
// SetVolume and HasFailed while the game thread calls the rest.
#pragma once

#include <cstdint>

#include "engine/sound/sndmain.h"

// A device sound: opaque, made and reference-counted by its device; null is no sound.
struct SndDeviceSound;

// The standard wave format record, field for field (16-bit PCM here).
struct SndWaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};

struct SndEnvPreset;     // a reverb environment
struct SndSourceEnv;     // a sound's own environment parameters

// The order of the operations is part of the interface.
class ISndDevice {
public:
    virtual void AddRefSound(SndDeviceSound* sound) = 0;
    virtual SndDeviceSound* CreateSound(uint32_t flags, const SndWaveFormat& format, unsigned bytes,
                                        const void* data) = 0;
    virtual void Shutdown() = 0;
    // Null when no more copies can be made.
    virtual SndDeviceSound* DuplicateSound(SndDeviceSound* sound) = 0;
    virtual unsigned HasFailed() = 0;
    virtual unsigned GetDeviceCaps() = 0;
    virtual const char* GetDeviceName() = 0;  // at most 48 characters
    virtual unsigned GetEaxLevel() = 0;       // 0, 2, 3, 4 or 5
    virtual unsigned Get2dChannels() = 0;
    virtual unsigned Get3dChannels() = 0;
    virtual unsigned GetPlayPosition(SndDeviceSound* sound, unsigned* bytes) = 0;
    virtual unsigned GetSpeakerMode() = 0;  // 0 stereo or other, 1 quad, 2 surround, 3 5.1, 4 7.1
    virtual const char* GetVendorName() = 0;
    virtual unsigned Init() = 0;  // 1 on success
    // The second region's pointer and length may be null.
    virtual unsigned LockSound(SndDeviceSound* sound, unsigned offset, unsigned bytes, void** first,
                               unsigned* firstBytes, void** second, unsigned* secondBytes) = 0;
    virtual void PlaySound(const SndInfo& info, const SndWaveFormat& format, SndDeviceSound* sound) = 0;
    virtual unsigned IsPlaying(SndDeviceSound* sound) = 0;
    virtual void ReleaseSound(SndDeviceSound* sound) = 0;
    virtual void SetMaxEaxLevel(unsigned level) = 0;
    virtual void SetBufferOption(unsigned value) = 0;
    virtual void SetInitOption(unsigned optimizeStereo) = 0;
    virtual void SetListenerParams(float rolloff, float minFactor, float maxFactor, float distance) = 0;
    virtual void ClearFailed() = 0;
    virtual void EndLoop(SndDeviceSound* sound) = 0;
    virtual void Update() = 0;
    virtual void SetFrequency(SndDeviceSound* sound, unsigned samplesPerSec) = 0;
    virtual void UpdateListener(const SndVec3& position, const SndVec3& facing) = 0;
    virtual void SetEnvironment(const SndEnvPreset* preset) = 0;
    virtual void SetPan(SndDeviceSound* sound, float pan) = 0;
    virtual void SetSoundPosition(SndDeviceSound* sound, const SndVec3& position) = 0;
    virtual void SetSoundEnvironment(SndDeviceSound* sound, const SndSourceEnv* env) = 0;
    virtual void SetVolume(SndDeviceSound* sound, int millibels) = 0;
    virtual void UnlockSound(SndDeviceSound* sound, void* first, unsigned firstBytes, void* second,
                             unsigned secondBytes) = 0;

protected:
    ~ISndDevice() = default;  // static objects only
};

// What a device asks of the system: the mix mode, 0 hardware with at least 28
// 2D channels, 1 hardware with fewer (only 3D sounds in hardware), 2 software.
const unsigned SND_MIX_HARDWARE = 0;
const unsigned SND_MIX_HARDWARE_FEW = 1;
const unsigned SND_MIX_SOFTWARE = 2;
unsigned SndGetMixMode();

// The device that does nothing at all (sound off, and after a teardown).
ISndDevice* SndNullDevice();
// The device that plays to nobody: sounds start, stream, loop and end on it.
ISndDevice* SndMuteDevice();

// The audio-library device: the library's software mixer and its outputs.
ISndDevice* SndTonalDevice();

// The driver report of a real device, under the crash report's "DirectSound
// Device Info": the driver's own lines (at most SND_DEVICE_REPORT_CHARS), then
// the channel counts, the EAX level's name and the number of devices.
const unsigned SND_DEVICE_REPORT_CHARS = 8192;
void SndDeviceReport(const char driverText[], unsigned channels3d, unsigned channels2d, unsigned eaxLevel,
                     unsigned deviceCount);

// The program's start-up installs the real devices here before SndInit
// (SndTonalDevice, and the DirectSound device of engine/sound/ds). A
// device that is not installed cannot start: the system then stays silent.
void SndInstallDevice(unsigned pref, ISndDevice* device);  // SND_DEVICE_LIBRARY or SND_DEVICE_DSOUND
