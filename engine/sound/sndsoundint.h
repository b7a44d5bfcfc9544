// Sound instances: one use of a cached sound each. They own a playable device
// sound and a copy of the request, and this is where the system decides which
// sounds may play: the cap of 256 instances with stealing by priority, the
// category limits, the distance-ordered voices of looping 3D sounds,
// envelopes and the reaping of finished sounds.
#pragma once

#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/priq.h"
#include "engine/sound/snddevice.h"
#include "engine/sound/sndenvint.h"
#include "engine/sound/sndmain.h"
#include "engine/sound/sndscriptint.h"

class CSndCategory;
class CSoundImp;

HANDLE_DECLARE(HDecodeTask);

// What an instance needs of its loaded sound; the sound data cache provides it.
class CSndEntry {
public:
    virtual const SndWaveFormat& GetFormat() const = 0;
    // The bytes of the whole sound in the format (a stream's are its ring's).
    virtual unsigned GetBytes() const = 0;
    // A playable device sound of the instance's own that shares the data, or null.
    virtual SndDeviceSound* CopyBuffer() = 0;
    // The level filter: advanced by ms, and the level it last wrote (0 without one).
    virtual void AdvanceFilter(unsigned ms) = 0;
    virtual float GetLevel() const = 0;
    // Streaming: a decode task for one instance (null when none can be made);
    // whether it is ready, which delivers its device sound (null when the
    // stream failed, and then the task's handle may be closed and cleared);
    // the entry marked unusable; the stream buffers in use.
    virtual HDecodeTask NewDecodeTask() = 0;
    virtual bool PollDecodeTask(HDecodeTask* task, SndDeviceSound** sound) = 0;
    virtual void MarkInvalid() = 0;
    virtual void AddStreamBuffers(int count) = 0;
    // A streaming instance's place in its whole source through its task:
    // bytes played and the source's length (0 unknown); false when unknown.
    virtual bool GetStreamPlace(HDecodeTask task, uint64_t* played, uint64_t* length) const = 0;
    // An instance has left m_instances.
    virtual void InstanceLeft() {}

    // The entry's instances, linked through CSoundImp::m_entryLink.
    TList<CSoundImp> m_instances;

protected:
    CSndEntry();
    ~CSndEntry() = default;
};

// The object behind an HSound.
class CSoundHandle : public CHandleObject {
public:
    ~CSoundHandle() override;
    // From a pool of their own: sounds come and go by the dozen each second.
    static void* operator new(size_t bytes);
    static void operator delete(void* block);
    CSoundImp* m_sound = nullptr;  // null once the sound is gone or detached
};

// Queue keys -7..-1: the largest key, the lowest priority, is at the queue's head.
struct SndPriorityKey {
    int key;
    bool operator==(const SndPriorityKey&) const = default;
    bool Before(const SndPriorityKey& other) const { return key > other.key; }
};

const unsigned SND_MAX_INSTANCES = 256;

class CSoundImp {
public:
    // Takes the info's contents (its envelopes move).
    static CSoundImp* Create(CSndEntry* entry, CSoundHandle* handle, SndInfo&& info, uint32_t flags);
    void Delete();
    // Returns the instances' memory; none may be left.
    static void FreePool();

    void DetachHandle();
    void MoveTo(const SndVec3& position);
    void SetBaseVolume(float volume);
    SndDeviceSound* GetBuffer() const { return m_buffer; }
    int GetVolume() const { return m_info.currentVolume; }
    bool IsCulled() const { return m_culled; }
    // Prepares, then polls, the decode stream; true once it is ready.
    bool PollStream();
    // Tries to start playing; false when refused (the caller then deletes the instance).
    bool Start();
    bool IsPlaying();
    void OnTypeVolume(unsigned type);
    int GetBaseVolume() const { return m_info.baseVolume; }
    float GetLevel() const;
    // The play position as a fraction of its length (SndGetTime).
    float GetTime() const;
    const SndInfo& GetInfo() const { return m_info; }
    const CSndCategory* GetCategory() const { return m_category; }
    int GetPriorityKey() const { return m_priority.Priority().key; }
    HSndScriptContext GetScriptContext() const { return m_context; }
    // Turns the instance into a script-driven sound; false when too many scripts run.
    bool StartScript(HSndScriptCode code);
    void ResetScript();

    // 1 when a sound is short: no loop, neither music nor dialog.
    static bool IsShort(uint32_t flags);

    TLink m_entryLink;
    TLink m_envLink;  // among the environment sources

    // The per-frame passes and whole-set operations work on the lists directly.
    friend struct SndSoundLists;
    friend void SndSoundReap();
    friend void SndSound3dPass();
    friend void SndSoundEnvelopePass();
    friend void SndSoundRecomputeVolumes();
    friend void SndSoundOnTypeVolume(unsigned type);
    friend void SndSoundDeleteAll();
    friend void SndSoundScriptPass();
    friend void SndSoundEnvironmentPass();
    friend void SndSoundFadeAll(unsigned fadeMs);
    friend void SndSoundResetForDevice();

private:
    CSoundImp(CSndEntry* entry, CSoundHandle* handle, SndInfo&& info, uint32_t flags);
    ~CSoundImp();

    bool InRange();
    void Cull();
    void UpdateVolume();
    void Play();
    void StepEnvelopes();
    // Computes its environment and hands it to the device (3D sounds with a device sound).
    void UpdateEnvironment();

    TPriqLink<CSoundImp, SndPriorityKey> m_priority;
    TPriqLink<CSoundImp, PriqTime> m_scriptLink;  // the due time of its next script run
    TLink m_reapLink;
    TLink m_envelopeLink;
    TLink m_3dLink;
    SndInfo m_info;
    float m_distanceSq = 0;  // to the listener, at the last 3D pass
    CSoundHandle* m_handle;
    SndDeviceSound* m_buffer = nullptr;
    CSndEntry* m_entry;
    HDecodeTask m_task = nullptr;
    HSndScriptContext m_context = nullptr;
    unsigned m_resetEpoch = 0;
    unsigned m_startMs = 0;
    unsigned m_envelopeMs = 0;
    unsigned m_filterMs = 0;
    bool m_culled = false;
    SndSourceEnv m_env;
    SndOcclusion m_occlusion;
    CSndCategory* m_category;
};

// Script-driven instances that may run at once (beyond it a script's sound is refused).
const unsigned SND_MAX_SCRIPTS = 256;

// The bookkeeping every instance is in: the priority queue holds each from its
// creation until it is culled or deleted; the reap list the started one-shots;
// the envelope list those with envelopes or a filter; the 3D list the looping
// 3D sounds.
struct SndSoundLists {
    SndSoundLists();
    TPriq<CSoundImp, SndPriorityKey> queue;
    TList<CSoundImp> reap;
    TList<CSoundImp> envelopes;
    TList<CSoundImp> list3d;
    TPriq<CSoundImp, PriqTime> scripts;
    unsigned streaming = 0;
};
extern SndSoundLists s_sounds;

// The per-frame passes, in SndUpdate's order, and the whole-set operations.
void SndSoundReap();
void SndSoundScriptPass();
void SndSound3dPass();
void SndSoundEnvelopePass();
void SndSoundEnvironmentPass();
void SndSoundRecomputeVolumes();
void SndSoundOnTypeVolume(unsigned type);
// Every playing sound fades out over fadeMs on the decode thread.
void SndSoundFadeAll(unsigned fadeMs);
// The device is being replaced: scripts start again, every other instance goes.
void SndSoundResetForDevice();
void SndSoundDeleteAll();  // also frees the instance pool
void SndSoundAssertReaped();
unsigned SndSoundQueuedCount();  // the priority queue
unsigned SndSoundStreamingCount();
unsigned SndSoundScriptCount();
// An instance being deleted while its own script runs.
void SndSoundForgetRunning(const CSoundImp* sound);

// The data path: finds or loads the file and makes and starts its instance,
// linked to the handle object (null without handle). The sound data cache
// unless a test puts a path of its own (null restores the cache).
using FSndDataPath = void (*)(const wchar_t filename[], CSoundHandle* handle, SndInfo&& info);
void SndSetDataPath(FSndDataPath path);
void SndDataRequest(const wchar_t filename[], CSoundHandle* handle, SndInfo&& info);

