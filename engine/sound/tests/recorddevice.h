// A device for tests that records what the sound system asks of it, one line
// per call ("PlaySound 3 -193"), with sounds that play until a test ends them.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sound/snddevice.h"
#include "engine/sound/sndenv.h"

// Answers queries from public fields that a test can set, and logs other calls through Record.
// CreateSound, DuplicateSound, AddRefSound and the empty overrides leave no line; new sounds show
// up in m_sounds instead. There is no clock: Update moves no position and ends no sound. Only
// ReleaseSound and Reset free sounds, so a test calls Reset to drop those still alive.
class CRecordDevice : public ISndDevice {
public:
    // Handed out as an opaque SndDeviceSound pointer, which Get casts back so that a test can
    // change playing or position directly.
    struct Sound {
        unsigned id;
        // Starts with the creator's reference; ReleaseSound deletes the sound when this reaches 0.
        int refs = 1;
        bool playing = false;
        // Set from currentVolume by PlaySound, then replaced by each SetVolume.
        int volume = 0;
        uint32_t playFlags = 0;
        unsigned position = 0;  // the play position the device reports, in bytes
    };

    // What the device answers.
    unsigned m_initResult = 1;
    // ClearFailed only logs, so this answer stays until a test changes it or calls Reset.
    unsigned m_failed = 0;
    unsigned m_2dChannels = 0;
    unsigned m_3dChannels = 0;
    unsigned m_eaxLevel = 0;
    unsigned m_speakerMode = 0;

    std::vector<std::string> m_calls;
    std::vector<Sound*> m_sounds;  // by id, freed ones null
    // The last environments given: the listener's, and each sound's by id.
    SndEnvPreset m_environment = {};
    // A sound that was never given an environment has no entry.
    std::map<unsigned, SndSourceEnv> m_soundEnvironments;

    // Empties the log alone, so a test can count the calls of its next step while sounds and
    // answers stay.
    void Clear() { m_calls.clear(); }
    unsigned Count(const std::string& prefix) const;
    bool Called(const std::string& prefix) const { return Count(prefix) != 0; }
    // Sounds alive and playing.
    unsigned PlayingCount() const;
    // Counts the sounds not yet freed, playing or not.
    unsigned LiveCount() const;
    // An unchecked cast: the handle must come from this device and, to be used, still be alive.
    Sound* Get(SndDeviceSound* sound) const { return reinterpret_cast<Sound*>(sound); }
    void Reset();

    void AddRefSound(SndDeviceSound* sound) override;
    SndDeviceSound* CreateSound(uint32_t flags, const SndWaveFormat& format, unsigned bytes,
                                const void* data) override;
    void Shutdown() override { Record("Shutdown"); }
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override;
    unsigned HasFailed() override { return m_failed; }
    unsigned GetDeviceCaps() override { return 0; }
    const char* GetDeviceName() override { return "Record Device"; }
    unsigned GetEaxLevel() override { return m_eaxLevel; }
    unsigned Get2dChannels() override { return m_2dChannels; }
    unsigned Get3dChannels() override { return m_3dChannels; }
    unsigned GetPlayPosition(SndDeviceSound* sound, unsigned* bytes) override {
        *bytes = sound ? Get(sound)->position : 0;
        // Succeeds even for a null sound, whose position reads 0.
        return 1;
    }
    unsigned GetSpeakerMode() override { return m_speakerMode; }
    const char* GetVendorName() override { return "Record Vendor"; }
    unsigned Init() override {
        Record("Init");
        return m_initResult;
    }
    // Refuses with 0 and leaves the outputs unwritten, so a caller must check the result before
    // using them.
    unsigned LockSound(SndDeviceSound*, unsigned, unsigned, void**, unsigned*, void**, unsigned*) override {
        return 0;
    }
    void PlaySound(const SndInfo& info, const SndWaveFormat& format, SndDeviceSound* sound) override;
    unsigned IsPlaying(SndDeviceSound* sound) override { return Get(sound)->playing; }
    void ReleaseSound(SndDeviceSound* sound) override;
    void SetMaxEaxLevel(unsigned) override {}
    void SetBufferOption(unsigned) override {}
    void SetInitOption(unsigned optimizeStereo) override;
    void SetListenerParams(float rolloff, float minFactor, float maxFactor, float distance) override;
    void ClearFailed() override { Record("ClearFailed"); }
    // A looping sound goes on until a test clears its playing flag.
    void EndLoop(SndDeviceSound*) override {}
    void Update() override { Record("Update"); }
    void SetFrequency(SndDeviceSound* sound, unsigned samplesPerSec) override;
    void UpdateListener(const SndVec3& position, const SndVec3& facing) override;
    void SetEnvironment(const SndEnvPreset* preset) override;
    void SetPan(SndDeviceSound* sound, float pan) override;
    void SetSoundPosition(SndDeviceSound* sound, const SndVec3& position) override;
    void SetSoundEnvironment(SndDeviceSound* sound, const SndSourceEnv* env) override;
    void SetVolume(SndDeviceSound* sound, int millibels) override;
    void UnlockSound(SndDeviceSound*, void*, unsigned, void*, unsigned) override {}

private:
    // A fade steps on the decode thread: its calls are recorded under a lock.
    void Record(const std::string& line) {
        std::lock_guard<std::mutex> lock(s_recordLock);
        m_calls.push_back(line);
    }
    // Static because a mutex cannot be assigned, and Reset assigns the whole device. All devices
    // share it.
    static inline std::mutex s_recordLock;
    SndDeviceSound* NewSound();
};
