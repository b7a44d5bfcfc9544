/*
 * Plays the engine's sounds through DirectSound buffers and keeps the state they share. Init must
 * come first: it opens the device, makes the primary buffer and its listener, counts hardware
 * channels and settles the EAX level; the other operations work on what it left. Sounds come from
 * CreateSound or DuplicateSound and go back through ReleaseSound, which also keeps the count of
 * hardware buffers that limits further copies. 3D settings are mostly deferred, so they are heard
 * once UpdateListener commits them. A lost driver raises a failure flag that HasFailed reports to
 * the caller.
 */
#include "engine/sound/ds/dsdevice.h"

#include <windows.h>

#include <mmreg.h>
#include <mmsystem.h>

#include <dsound.h>
#undef PlaySound  // the system's sound player: ours is the device operation

#include <cstring>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/sound/ds/dsdeviceinfo.h"
#include "engine/sound/ds/dseax.h"
#include "engine/sound/sndmain.h"

namespace {

const char UNKNOWN_DEVICE[] = "Unknown Device";
const char UNKNOWN_VENDOR[] = "Unknown Vendor";
const DWORD DESC_SIZE = sizeof(DSBUFFERDESC);  // 36 in the 32-bit program
// The older description lacks the trailing 3D algorithm GUID, so it is 16 bytes shorter: 20 in the
// 32-bit program. CreatePrimary decides which size the driver gets.
const DWORD DESC_SIZE_OLD = sizeof(DSBUFFERDESC1);
// Bounds the pointer array on CountHardware's stack, so a channel count tops out at 256 even when
// the driver would grant more buffers.
const unsigned MAX_PROBE_BUFFERS = 256;
// DirectSound takes this as metres per world unit, so one unit is about 2.54 cm and 600 units are
// about 15.24 m.
const float DISTANCE_FACTOR = 0.025400052f;
// The algorithm DirectSound picks for a hardware 3D buffer.
const GUID DS3DALG_HARDWARE = {0, 0, 0, {0, 0, 0, 0xC0, 0, 0, 0, 0}};

// One 16-bit channel: 2 bytes a frame, and 44100 * 2 = 88200 bytes a second. The derived fields
// must agree with the others or the driver can reject the format.
const WAVEFORMATEX PROBE_FORMAT = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};

WAVEFORMATEX ToWave(const SndWaveFormat& f) {
    return {f.formatTag, f.channels, f.samplesPerSec, f.avgBytesPerSec, f.blockAlign, f.bitsPerSample, 0};
}

// A sound handle is the buffer pointer itself under an opaque type, so the cast costs nothing and
// holds no reference of its own. Only handles made by AsSound may be passed in.
IDirectSoundBuffer8* Of(SndDeviceSound* sound) {
    ASSERT_TEXT(sound, "dsb");
    return reinterpret_cast<IDirectSoundBuffer8*>(sound);
}

SndDeviceSound* AsSound(IDirectSoundBuffer8* buffer) {
    return reinterpret_cast<SndDeviceSound*>(buffer);
}

// Nulls the pointer after releasing it, so a repeated call does nothing and later null tests see
// the object as gone.
template <class T>
void SafeRelease(T*& p) {
    if (p)
        p->Release();
    p = nullptr;
}

using FDirectSoundCreate8 = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);

class CDsDevice : public ISndDevice {
public:
    // The device is a static object, so the lock is ready before Init, which already takes it to
    // reset the count.
    CDsDevice() { CritSectInit(&m_countLock, CRITSECT_RANK_SND_DS_COUNT); }

    void AddRefSound(SndDeviceSound* sound) override { Of(sound)->AddRef(); }
    SndDeviceSound* CreateSound(uint32_t flags, const SndWaveFormat& format, unsigned bytes,
                                const void* data) override;
    void Shutdown() override;
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override;
    unsigned HasFailed() override { return m_failed; }
    // Answers with the current count of hardware buffers, not with DirectSound's capability
    // structure.
    unsigned GetDeviceCaps() override { return HardwareCount(); }
    const char* GetDeviceName() override { return m_info.deviceName; }
    unsigned GetEaxLevel() override { return m_eaxDetected; }
    unsigned Get2dChannels() override { return m_channels2d; }
    unsigned Get3dChannels() override { return m_channels3d; }
    // On failure the position is set to 0 and the result is 0, so a caller must test the result to
    // tell a failure from the buffer's start.
    unsigned GetPlayPosition(SndDeviceSound* sound, unsigned* bytes) override {
        DWORD play = 0;
        const bool ok = SUCCEEDED(Of(sound)->GetCurrentPosition(&play, nullptr));
        *bytes = ok ? play : 0;
        return ok;
    }
    unsigned GetSpeakerMode() override { return m_speakerMode; }
    const char* GetVendorName() override { return m_info.vendorName; }
    unsigned Init() override;
    unsigned LockSound(SndDeviceSound* sound, unsigned offset, unsigned bytes, void** first, unsigned* firstBytes,
                       void** second, unsigned* secondBytes) override;
    void PlaySound(const SndInfo& info, const SndWaveFormat& format, SndDeviceSound* sound) override;
    // A failed status query counts as not playing; if the cause is a missing driver, it also marks
    // the device as failed.
    unsigned IsPlaying(SndDeviceSound* sound) override {
        DWORD status = 0;
        const HRESULT hr = Of(sound)->GetStatus(&status);
        NoteResult(hr);
        return SUCCEEDED(hr) && (status & DSBSTATUS_PLAYING);
    }
    void ReleaseSound(SndDeviceSound* sound) override;
    // Read by Init alone, so a new maximum has no effect on a device already open. The same holds
    // for the stereo option below, while the copy limit is read at each DuplicateSound.
    void SetMaxEaxLevel(unsigned level) override { m_maxEax = level; }
    void SetBufferOption(unsigned limit) override { m_copyLimit = limit; }
    void SetInitOption(unsigned stereo) override { m_forceStereo = stereo; }
    // The rolloff reaches an open listener at once, and CreatePrimary applies the stored value
    // otherwise. The distance and its factors are read only in PlaySound, so sounds already
    // started keep their old range.
    void SetListenerParams(float rolloff, float minFactor, float maxFactor, float distance) override {
        m_rolloff = rolloff;
        m_minFactor = minFactor;
        m_maxFactor = maxFactor;
        m_distance = distance;
        if (m_listener)
            m_listener->SetRolloffFactor(rolloff, DS3D_IMMEDIATE);
    }
    void ClearFailed() override { m_failed = 0; }
    // Play on a buffer that is already playing continues from its current position with the new
    // flags. Without the looping flag it runs to the end of the buffer and stops there.
    void EndLoop(SndDeviceSound* sound) override { Of(sound)->Play(0, 0, 0); }
    void Update() override {}
    void SetFrequency(SndDeviceSound* sound, unsigned hz) override { Of(sound)->SetFrequency(hz); }
    void UpdateListener(const SndVec3& position, const SndVec3& facing) override;
    void SetEnvironment(const SndEnvPreset* preset) override;
    // Scales a pan of -1 to 1 to DirectSound's -10000 to 10000, so 0.5 becomes 5000. The buffer
    // must have been created with SND_FLAG_PAN, which gives it the pan control.
    void SetPan(SndDeviceSound* sound, float pan) override { Of(sound)->SetPan((LONG)(pan * 10000.0f)); }
    void SetSoundPosition(SndDeviceSound* sound, const SndVec3& position) override;
    void SetSoundEnvironment(SndDeviceSound* sound, const SndSourceEnv* env) override {
        if (sound && env && m_eaxInUse)
            DsEaxSetSound(Of(sound), m_eaxInUse, *env);
    }
    // Volumes are hundredths of a decibel, with 0 as full volume. Too low a value is clamped, so
    // -12000 becomes -10000, while one above 0 breaks the precondition and is asserted.
    void SetVolume(SndDeviceSound* sound, int volume) override {
        ASSERT_TEXT(volume <= DSBVOLUME_MAX, "volume <= DSBVOLUME_MAX");
        Of(sound)->SetVolume(volume < DSBVOLUME_MIN ? DSBVOLUME_MIN : volume);
    }
    // Takes the same pointers that LockSound returned; the byte counts tell DirectSound how much
    // of each part was written.
    void UnlockSound(SndDeviceSound* sound, void* first, unsigned firstBytes, void* second,
                     unsigned secondBytes) override {
        Of(sound)->Unlock(first, firstBytes, second, secondBytes);
    }

private:
    // Only a missing driver marks the device as failed; other errors are left to the caller. Init
    // does not clear the mark, ClearFailed does.
    void NoteResult(HRESULT hr) {
        if (hr == DSERR_NODRIVER)
            m_failed = 1;
    }
    // The hardware count changes on both threads.
    unsigned HardwareCount() {
        CCritSectLock lock(&m_countLock);
        return m_hardwareCount;
    }
    // A delta of -1 is converted to unsigned and wraps, which still subtracts one: 3 + 0xFFFFFFFF
    // gives 2.
    void AddHardware(int delta) {
        CCritSectLock lock(&m_countLock);
        m_hardwareCount += delta;
    }
    IDirectSoundBuffer8* NewBuffer(DSBUFFERDESC* desc);
    bool CreatePrimary();
    unsigned CountHardware(bool is3d);
    void MakeEaxProbe();
    unsigned DetectEax();
    void ForgetAll();

    HMODULE m_library = nullptr;
    IDirectSound8* m_ds = nullptr;
    IDirectSoundBuffer* m_primary = nullptr;
    IDirectSound3DListener* m_listener = nullptr;
    IDirectSoundBuffer8* m_probe = nullptr;
    IKsPropertySet* m_props = nullptr;
    // The description size this driver accepts. Each buffer description must carry it, since
    // DirectSound reads the structure's version from its size.
    DWORD m_descSize = DESC_SIZE;
    volatile unsigned m_failed = 0;
    CritSect m_countLock;
    unsigned m_hardwareCount = 0;
    unsigned m_channels2d = 0, m_channels3d = 0;
    // Two levels are kept: the one detected, which is reported, and the one in use, which is at
    // most 3 and picks the property layout. Zero in use turns the environments off.
    unsigned m_eaxDetected = 0, m_eaxInUse = 0;
    unsigned m_speakerMode = 0;
    unsigned m_exceptions = 0;
    DsDriverInfo m_info;
    bool m_infoWritten = false;

    unsigned m_maxEax = 5;
    unsigned m_copyLimit = 256;
    unsigned m_forceStereo = 0;
    float m_rolloff = 1.0f, m_minFactor = 0.15f, m_maxFactor = 15.0f, m_distance = 600.0f;
};

CDsDevice s_device;

// The caller fills in everything but the size and owns the one reference in the result. Requires
// an open device. A failure is logged, and noted if the driver is gone.
IDirectSoundBuffer8* CDsDevice::NewBuffer(DSBUFFERDESC* desc) {
    desc->dwSize = m_descSize;
    IDirectSoundBuffer* first = nullptr;
    HRESULT hr = m_ds->CreateSoundBuffer(desc, &first, nullptr);
    if (FAILED(hr)) {
        NoteResult(hr);
        LogPrintf(LOG_ERROR, "DsDevice::CreateSound() failed %#x", (unsigned)hr);
        return nullptr;
    }
    IDirectSoundBuffer8* buffer = nullptr;
    // The query adds a reference for the newer interface, so the first one must be released here
    // or the buffer would outlive its handle.
    first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer));
    first->Release();
    return buffer;
}

SndDeviceSound* CDsDevice::CreateSound(uint32_t flags, const SndWaveFormat& format, unsigned bytes,
                                       const void* data) {
    if (!m_ds)
        return nullptr;
    WAVEFORMATEX wave = ToWave(format);
    DSBUFFERDESC desc = {};
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &wave;
    // Global focus keeps the sound audible while another window is active.
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
    // Only a stream in the full hardware mode is placed in hardware here. Other sounds start in
    // software, and DuplicateSound can later give them hardware copies.
    const bool hardwareStream = (flags & SND_FLAG_STREAMING) && SndGetMixMode() == SND_MIX_HARDWARE;
    if (flags & SND_FLAG_STREAMING)
        desc.dwFlags |= DSBCAPS_GETCURRENTPOSITION2;
    desc.dwFlags |= hardwareStream ? DSBCAPS_LOCHARDWARE : DSBCAPS_LOCSOFTWARE;
    if (flags & SND_FLAG_PITCH)
        desc.dwFlags |= DSBCAPS_CTRLFREQUENCY;
    // Without a listener a 3D sound is made as a plain one, and may then take the pan control. The
    // two controls must not be requested together, as DirectSound refuses a buffer with both.
    const bool is3d = (flags & SND_FLAG_3D) && m_listener;
    if (is3d)
        desc.dwFlags |= DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
    else if (flags & SND_FLAG_PAN)
        desc.dwFlags |= DSBCAPS_CTRLPAN;
    // Only a 3D buffer has a 3D algorithm: any other must name none.
    if (is3d)
        desc.guid3DAlgorithm = hardwareStream || SndGetQuality() >= 2 ? DS3DALG_HARDWARE : DS3DALG_NO_VIRTUALIZATION;
    IDirectSoundBuffer8* buffer = NewBuffer(&desc);
    if (!buffer)
        return nullptr;
    // Counted before the data is filled in, because the failure path below goes through
    // ReleaseSound, which takes a hardware buffer off the count again.
    if (hardwareStream)
        AddHardware(1);
    if (data) {
        void* region = nullptr;
        DWORD regionBytes = 0;
        // A lock from offset 0 over the whole buffer cannot wrap, so no second region is asked
        // for.
        HRESULT hr = buffer->Lock(0, bytes, &region, &regionBytes, nullptr, nullptr, 0);
        if (FAILED(hr)) {
            LogPrintf(LOG_ERROR, "DsDev::CreateSound() lock failed %#x", (unsigned)hr);
            ReleaseSound(AsSound(buffer));
            return nullptr;
        }
        memcpy(region, data, regionBytes < bytes ? regionBytes : bytes);
        hr = buffer->Unlock(region, regionBytes, nullptr, 0);
        if (FAILED(hr))
            LogPrintf(LOG_INFO, "DsDev::CreateSound() unlock failed %#x", (unsigned)hr);
    }
    return AsSound(buffer);
}

// Tries a separate hardware buffer with its own copy of the samples, then falls back to a
// DirectSound duplicate, which shares the source's sample memory. The result has its own reference
// and play position, and must be released like a created sound.
SndDeviceSound* CDsDevice::DuplicateSound(SndDeviceSound* sound) {
    ASSERT_TEXT(sound, "old_dsb");
    IDirectSoundBuffer8* source = Of(sound);
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    source->GetCaps(&caps);
    const unsigned mode = SndGetMixMode();
    // Software mode never copies to hardware, and SND_MIX_HARDWARE_FEW does so only for 3D sounds.
    // With the default limit of 256 a copy is tried at a count of 255 but not at 256.
    if (mode != SND_MIX_SOFTWARE && (mode != SND_MIX_HARDWARE_FEW || (caps.dwFlags & DSBCAPS_CTRL3D)) &&
        HardwareCount() < m_copyLimit) {
        WAVEFORMATEX wave = {};
        source->GetFormat(&wave, sizeof(wave), nullptr);
        DSBUFFERDESC desc = {};
        desc.dwBufferBytes = caps.dwBufferBytes;
        desc.lpwfxFormat = &wave;
        // Keeps the source's controls, so pan, pitch and 3D calls work alike on the copy, and
        // swaps only the location: the two location flags exclude each other.
        desc.dwFlags = (caps.dwFlags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
        if (desc.dwFlags & DSBCAPS_CTRL3D)
            desc.guid3DAlgorithm = DS3DALG_HARDWARE;
        // A refused hardware buffer is no error for the caller by itself: control falls through to
        // the duplicate below, unless the mode forbids it.
        if (IDirectSoundBuffer8* copy = NewBuffer(&desc)) {
            void *to = nullptr, *from = nullptr;
            DWORD toBytes = 0, fromBytes = 0;
            HRESULT hr = copy->Lock(0, 0, &to, &toBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
            if (SUCCEEDED(hr))
                hr = source->Lock(0, 0, &from, &fromBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
            if (SUCCEEDED(hr)) {
                memcpy(to, from, toBytes < fromBytes ? toBytes : fromBytes);
                if (FAILED(hr = source->Unlock(from, fromBytes, nullptr, 0)))
                    LogPrintf(LOG_INFO, "DsUnlock failed %#x", (unsigned)hr);
                if (FAILED(hr = copy->Unlock(to, toBytes, nullptr, 0)))
                    LogPrintf(LOG_INFO, "DsUnlock failed %#x", (unsigned)hr);
                // Counted only once the samples are in place, so the failure path below can call
                // Release directly without touching the count.
                AddHardware(1);
                return AsSound(copy);
            }
            LogPrintf(LOG_INFO, "DsDev::DsLock() failed %#x", (unsigned)hr);
            copy->Release();
        }
    }
    if (mode == SND_MIX_HARDWARE)
        return nullptr;  // no sound beyond the hardware's buffers
    IDirectSoundBuffer* duplicate = nullptr;
    const HRESULT hr = m_ds->DuplicateSoundBuffer(reinterpret_cast<IDirectSoundBuffer*>(source), &duplicate);
    NoteResult(hr);
    if (FAILED(hr))
        return nullptr;
    // As in NewBuffer, the handle must be the newer interface, and the temporary reference to the
    // older one is dropped.
    IDirectSoundBuffer8* buffer = nullptr;
    duplicate->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer));
    duplicate->Release();
    return AsSound(buffer);
}

void CDsDevice::ReleaseSound(SndDeviceSound* sound) {
    IDirectSoundBuffer8* buffer = Of(sound);
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    // The flags must be read before Release, since the buffer may no longer exist afterwards.
    buffer->GetCaps(&caps);
    // Release returns the references left. A sound held twice through AddRefSound gives 1 the
    // first time and keeps its place in the count; only the last release gives it up.
    if (!buffer->Release() && (caps.dwFlags & DSBCAPS_LOCHARDWARE))
        AddHardware(-1);
}

// The buffer is a ring, so a range past its end comes in two parts: in 1000 bytes, locking 300 at
// offset 900 gives 100 bytes first and 200 from the start. A caller that passes null for the
// second part is not told of the wrap.
unsigned CDsDevice::LockSound(SndDeviceSound* sound, unsigned offset, unsigned bytes, void** first,
                              unsigned* firstBytes, void** second, unsigned* secondBytes) {
    IDirectSoundBuffer8* buffer = Of(sound);
    DWORD firstLength = 0, secondLength = 0;
    void* secondPtr = nullptr;
    HRESULT hr = buffer->Lock(offset, bytes, first, &firstLength, &secondPtr, &secondLength, 0);
    // Restore brings back a lost buffer's memory but not its samples, so the lock is tried once
    // more and the caller must write fresh data.
    if (hr == DSERR_BUFFERLOST) {
        buffer->Restore();
        hr = buffer->Lock(offset, bytes, first, &firstLength, &secondPtr, &secondLength, 0);
    }
    *firstBytes = firstLength;
    if (second)
        *second = secondPtr;
    if (secondBytes)
        *secondBytes = secondLength;
    return SUCCEEDED(hr);
}

void CDsDevice::PlaySound(const SndInfo& info, const SndWaveFormat& format, SndDeviceSound* sound) {
    IDirectSoundBuffer8* buffer = Of(sound);
    SetVolume(sound, info.currentVolume);
    if (info.flags & SND_FLAG_PAN)
        SetPan(sound, info.pan);
    // Pitch is a ratio to the format's own rate: 22050 Hz at 1.5 plays at 33075 Hz. The buffer has
    // a frequency control only if it was created with the same flag.
    if (info.flags & SND_FLAG_PITCH)
        buffer->SetFrequency((DWORD)((float)format.samplesPerSec * info.pitch));
    IDirectSound3DBuffer* buffer3d = nullptr;
    if (!m_failed && (info.flags & SND_FLAG_3D) && m_listener &&
        SUCCEEDED(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3d)))) {
        // A sound without its own distance uses the common one. With the defaults, 600 gives a
        // minimum of 600 * 0.15 = 90 and a maximum of 600 * 15 = 9000, past which a 3D buffer is
        // muted.
        const float d = (info.flags & SND_FLAG_DISTANCE) ? info.distance : m_distance;
        buffer3d->SetMinDistance(d * m_minFactor, DS3D_DEFERRED);
        buffer3d->SetMaxDistance(d * m_maxFactor, DS3D_DEFERRED);
        buffer3d->SetPosition(info.position.x, info.position.y, info.position.z, DS3D_DEFERRED);
    }
    // A stream loops because its buffer is a ring that is refilled while it plays. A counted loop
    // also repeats without end here: the device does no counting, and EndLoop lets the last pass
    // run out.
    const bool loops = info.flags & (SND_FLAG_LOOPING | SND_FLAG_LOOP_COUNT | SND_FLAG_STREAMING);
    NoteResult(buffer->Play(0, 0, loops ? DSBPLAY_LOOPING : 0));
    SafeRelease(buffer3d);
}

// A buffer without 3D control fails the query and is left alone. The new position waits for the
// commit in UpdateListener.
void CDsDevice::SetSoundPosition(SndDeviceSound* sound, const SndVec3& position) {
    IDirectSound3DBuffer* buffer3d = nullptr;
    if (m_listener &&
        SUCCEEDED(Of(sound)->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3d)))) {
        buffer3d->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED);
        buffer3d->Release();
    }
}

void CDsDevice::UpdateListener(const SndVec3& position, const SndVec3& facing) {
    if (!m_listener)
        return;
    m_listener->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED);
    // DirectSound's axes are left-handed, with right being top cross front. Facing +y with the top
    // at -z puts +x on the right; a top of +z would swap left and right.
    m_listener->SetOrientation(facing.x, facing.y, facing.z, 0, 0, -1, DS3D_DEFERRED);
    try {
        // Commits everything deferred since the last call, including the positions and distances
        // of 3D sounds, so they change together with the listener.
        m_listener->CommitDeferredSettings();
    } catch (...) {
        LogPrintf(LOG_ERROR, "DirectSound initialization exception caught");
        // One exception is tolerated. The count is not reset by a good commit, so a second
        // exception marks the device as failed however much later it comes.
        if (++m_exceptions >= 2) {
            m_failed = 1;
            LogPrintf(LOG_ERROR, "DsDevice::UpdateListener(): Unhandled exception in CommitDeferredSettings().");
        }
    }
}

void CDsDevice::SetEnvironment(const SndEnvPreset* preset) {
    DsEaxImage image;
    // The image is built last, once a listener, a property set and a level in use are known to
    // exist; a level without a layout ends here too.
    if (!preset || !m_listener || !m_props || !m_eaxInUse || !DsEaxListenerImage(m_eaxInUse, *preset, &image))
        return;
    if (DsEaxSet(m_props, image))
        return;
    // A driver that refuses the environment gets none until the next Init.
    LogPrintf(LOG_INFO, "DsDevice::SetEnvironment(): EAX %u refused, off", m_eaxInUse);
    SafeRelease(m_props);
    SafeRelease(m_probe);
    // Zero also stops SetSoundEnvironment, so no single sound gets an environment that the
    // listener lacks.
    m_eaxInUse = 0;
}

// Tries a 3D primary buffer with the newer description, then with the older, then a plain one. The
// plain one still counts as success but leaves the listener null, which the 3D operations test
// for.
bool CDsDevice::CreatePrimary() {
    DSBUFFERDESC desc = {};
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    desc.dwSize = m_descSize;
    HRESULT hr = m_ds->CreateSoundBuffer(&desc, &m_primary, nullptr);
    if (FAILED(hr)) {
        // A driver that knows only the older description: keep to it from now on.
        desc.dwSize = DESC_SIZE_OLD;
        if (SUCCEEDED(hr = m_ds->CreateSoundBuffer(&desc, &m_primary, nullptr)))
            m_descSize = DESC_SIZE_OLD;
    }
    if (FAILED(hr)) {
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        if (FAILED(m_ds->CreateSoundBuffer(&desc, &m_primary, nullptr)))
            return false;
        return true;  // no listener
    }
    if (SUCCEEDED(m_primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_listener)))) {
        // Deferred like the other 3D settings, so both factors take effect with the first
        // UpdateListener.
        m_listener->SetDistanceFactor(DISTANCE_FACTOR, DS3D_DEFERRED);
        m_listener->SetRolloffFactor(m_rolloff, DS3D_DEFERRED);
    }
    return true;
}

// Creates tiny hardware buffers until the driver refuses one and counts those it got. All of them
// are held until the end, since releasing one early would free its channel to be counted again.
unsigned CDsDevice::CountHardware(bool is3d) {
    WAVEFORMATEX wave = PROBE_FORMAT;
    DSBUFFERDESC desc = {};
    desc.dwBufferBytes = 16;
    desc.lpwfxFormat = &wave;
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCHARDWARE |
                   (is3d ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN);
    IDirectSoundBuffer* made[MAX_PROBE_BUFFERS];
    unsigned count = 0;
    desc.dwSize = m_descSize;
    while (count < MAX_PROBE_BUFFERS && SUCCEEDED(m_ds->CreateSoundBuffer(&desc, &made[count], nullptr)))
        ++count;
    for (unsigned i = 0; i < count; ++i)
        made[i]->Release();
    return count;
}

// Property sets are reached through a buffer, so one hardware 3D buffer is kept for as long as EAX
// is in use. Either both the buffer and its property set remain, or neither does.
void CDsDevice::MakeEaxProbe() {
    WAVEFORMATEX wave = PROBE_FORMAT;
    DSBUFFERDESC desc = {};
    desc.dwBufferBytes = 16;
    desc.lpwfxFormat = &wave;
    desc.dwFlags = DSBCAPS_LOCHARDWARE | DSBCAPS_CTRL3D;
    desc.guid3DAlgorithm = DS3DALG_HARDWARE;
    desc.dwSize = m_descSize;
    IDirectSoundBuffer* first = nullptr;
    if (FAILED(m_ds->CreateSoundBuffer(&desc, &first, nullptr)))
        return;
    first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&m_probe));
    first->Release();
    if (m_probe && FAILED(m_probe->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&m_props))))
        m_props = nullptr;
    if (!m_props)
        SafeRelease(m_probe);
}

unsigned CDsDevice::DetectEax() {
    if (!m_props)
        return 0;
    // Bit 1 stands for reading and bit 2 for writing, so a property that can only be read gives 1
    // and is not enough.
    auto supported = [&](const GUID& set, ULONG id) {
        ULONG support = 0;
        return SUCCEEDED(m_props->QuerySupport(set, id, &support)) && (support & 3) == 3;
    };
    // The first level with full support wins, so the table's order matters. At a maximum of 3,
    // level 5 (above 4) and level 4 (above 3) are skipped, and level 3 (above 2) is the first one
    // tried.
    for (const DsEaxLevel& level : DS_EAX_LEVELS) {
        if (m_maxEax <= level.needsMaxAbove)
            continue;
        bool all = true;
        for (unsigned i = 0; i < level.count && all; ++i)
            all = supported(level.properties[i].set, level.properties[i].id);
        if (all)
            return level.level;
    }
    return 0;
}

// Drops the pointers without calling Release, so nothing more is called on objects that an
// exception left in an unknown state. CreateSound then finds no device and returns null.
void CDsDevice::ForgetAll() {
    m_ds = nullptr;
    m_primary = nullptr;
    m_listener = nullptr;
    m_probe = nullptr;
    m_props = nullptr;
    m_library = nullptr;
}

unsigned CDsDevice::Init() {
    m_info.deviceCount = 0;
    {
        CCritSectLock lock(&m_countLock);
        m_hardwareCount = 0;
    }
    HWND window = static_cast<HWND>(SndGetWindow());
    if (!window)
        return 0;
    try {
        // Loaded by name, so the program starts even where the library or its entry is absent;
        // Init then returns 0.
        m_library = LoadLibraryW(L"dsound.dll");
        const auto create =
            m_library ? reinterpret_cast<FDirectSoundCreate8>(reinterpret_cast<void*>(GetProcAddress(m_library, "DirectSoundCreate8"))) : nullptr;
        if (!create || FAILED(create(nullptr, &m_ds, nullptr))) {
            m_ds = nullptr;
            return 0;
        }
        m_descSize = DESC_SIZE;
        DSCAPS caps = {};
        caps.dwSize = sizeof(caps);
        m_ds->GetCaps(&caps);
        DWORD speakers = 0;
        m_ds->GetSpeakerConfig(&speakers);
        // Only the low byte holds the speaker layout; the higher bits carry the stereo geometry.
        // The mode is read before stereo is forced, so it tells of the user's setting.
        const unsigned config = speakers & 0xff;
        m_speakerMode = config == DSSPEAKER_QUAD ? 1 : config == DSSPEAKER_SURROUND ? 2 : config == 6 ? 3 : config == 7 ? 4 : 0;
        if (m_forceStereo)
            m_ds->SetSpeakerConfig(DSSPEAKER_STEREO);
        // Only the priority level may set the primary buffer's format, so under the normal level
        // that step is skipped.
        const bool priority = SUCCEEDED(m_ds->SetCooperativeLevel(window, DSSCL_PRIORITY));
        if (!priority)
            m_ds->SetCooperativeLevel(window, DSSCL_NORMAL);
        if (!CreatePrimary())
            return 0;
        if (priority) {
            WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
            m_primary->SetFormat(&format);
        }
        // The primary buffer is kept playing so that the mixer does not stop and restart between
        // sounds.
        m_primary->Play(0, 0, DSBPLAY_LOOPING);
        // Both counts come before the EAX probe, which holds a hardware buffer of its own and
        // would lower them.
        m_channels3d = CountHardware(true);
        m_channels2d = CountHardware(false);
        MakeEaxProbe();
        m_eaxDetected = DetectEax();
        // The lowest of the detected level, the maximum and 3: a level 5 driver at a maximum of 5
        // is reported as 5 but driven as 3, the highest level with a layout in DsEaxListenerImage.
        unsigned inUse = m_eaxDetected < m_maxEax ? m_eaxDetected : m_maxEax;
        m_eaxInUse = inUse < 3 ? inUse : 3;
        // The driver is read and reported once per run; a later Init keeps the names found the
        // first time.
        if (!m_infoWritten) {
            m_infoWritten = true;
            DsReadDriverInfo(m_library, &m_info);
            SndDeviceReport(m_info.text, m_channels3d, m_channels2d, m_eaxDetected, m_info.deviceCount);
        }
        return 1;
    } catch (...) {
        LogPrintf(LOG_ERROR, "DirectSound initialization exception caught");
        ForgetAll();
        return 0;
    }
}

// The library goes last, because the objects' code lies in it and Release would otherwise call
// into unloaded memory. For the same reason sounds must be released before this. Pointers end
// null, so a second call has nothing to do.
void CDsDevice::Shutdown() {
    SafeRelease(m_probe);
    SafeRelease(m_props);
    SafeRelease(m_listener);
    SafeRelease(m_primary);
    SafeRelease(m_ds);
    if (m_library)
        FreeLibrary(m_library);
    m_library = nullptr;
}

}  // namespace

// Hands out the one static device, which the caller does not own and must open with Init before
// making sounds.
ISndDevice* DsDeviceGet() {
    return &s_device;
}
