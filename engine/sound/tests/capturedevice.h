// A device for the data path's tests that keeps what it is given: the bytes
// of every sound, copies that share them, what a stream writes through its
// locks, volumes and the end of loops. The decode thread calls it too, so
// every operation takes one lock. Play positions are set by the test, or a
// stream's ring is played exactly: the bytes its cursor passes are kept, and
// once its loop has ended it stops at the ring's end.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/sound/snddevice.h"

class CCaptureDevice : public ISndDevice {
public:
    struct Sound {
        int refs = 1;
        uint32_t flags = 0;
        SndWaveFormat format = {};
        std::shared_ptr<std::vector<uint8_t>> data;
        bool playing = false;
        bool loopEnded = false;
        unsigned position = 0;
        std::vector<int> volumes;
        uint64_t unlocked = 0;         // bytes given back through unlocks
        std::vector<uint8_t> played;   // what Play passed over
    };

    // Snapshots under the lock.
    unsigned Created() const;     // CreateSound calls that made a sound
    unsigned Duplicated() const;  // copies made
    unsigned Live() const;        // sounds not yet released
    // The bytes of the n-th sound created (0 first).
    std::vector<uint8_t> CreatedData(unsigned n) const;
    // The n-th sound created, for its stream: whether it ended its loop, and
    // its volumes so far.
    bool LoopEnded(unsigned n) const;
    std::vector<int> Volumes(const SndDeviceSound* sound) const;
    void SetPosition(unsigned n, unsigned bytes);
    // Plays on for bytes (around the ring while it loops); false once it has stopped.
    bool Play(unsigned n, unsigned bytes);
    std::vector<uint8_t> Played(unsigned n) const;
    uint64_t Unlocked(unsigned n) const;
    // The n-th sound created, and whether it plays.
    SndDeviceSound* CreatedSound(unsigned n) const;
    bool Playing(unsigned n) const;
    void StopAll();  // every playing sound reaches its end
    bool m_copiesFail = false;

    void AddRefSound(SndDeviceSound* sound) override;
    SndDeviceSound* CreateSound(uint32_t flags, const SndWaveFormat& format, unsigned bytes,
                                const void* data) override;
    void Shutdown() override {}
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override;
    unsigned HasFailed() override { return 0; }
    unsigned GetDeviceCaps() override { return 0; }
    const char* GetDeviceName() override { return "Capture Device"; }
    unsigned GetEaxLevel() override { return 0; }
    unsigned Get2dChannels() override { return 0; }
    unsigned Get3dChannels() override { return 0; }
    unsigned GetPlayPosition(SndDeviceSound* sound, unsigned* bytes) override;
    unsigned GetSpeakerMode() override { return 0; }
    const char* GetVendorName() override { return "Capture Vendor"; }
    unsigned Init() override { return 1; }
    unsigned LockSound(SndDeviceSound* sound, unsigned offset, unsigned bytes, void** first, unsigned* firstBytes,
                       void** second, unsigned* secondBytes) override;
    void PlaySound(const SndInfo& info, const SndWaveFormat& format, SndDeviceSound* sound) override;
    unsigned IsPlaying(SndDeviceSound* sound) override;
    void ReleaseSound(SndDeviceSound* sound) override;
    void SetMaxEaxLevel(unsigned) override {}
    void SetBufferOption(unsigned) override {}
    void SetInitOption(unsigned) override {}
    void SetListenerParams(float, float, float, float) override {}
    void ClearFailed() override {}
    void EndLoop(SndDeviceSound* sound) override;
    void Update() override {}
    void SetFrequency(SndDeviceSound*, unsigned) override {}
    void UpdateListener(const SndVec3&, const SndVec3&) override {}
    void SetEnvironment(const SndEnvPreset*) override {}
    void SetPan(SndDeviceSound*, float) override {}
    void SetSoundPosition(SndDeviceSound*, const SndVec3&) override {}
    void SetSoundEnvironment(SndDeviceSound*, const SndSourceEnv*) override {}
    void SetVolume(SndDeviceSound* sound, int millibels) override;
    void UnlockSound(SndDeviceSound* sound, void*, unsigned firstBytes, void*, unsigned secondBytes) override;

private:
    Sound* Get(const SndDeviceSound* sound) const {
        return reinterpret_cast<Sound*>(const_cast<SndDeviceSound*>(sound));
    }
    mutable std::mutex m_lock;
    std::vector<Sound*> m_created;  // kept after release, for their data
    std::vector<std::unique_ptr<Sound>> m_all;
    unsigned m_duplicated = 0;
    unsigned m_live = 0;
};
