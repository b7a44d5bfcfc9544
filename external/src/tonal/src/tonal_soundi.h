#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/src/tonal_result.h"

struct TonalCreateSoundExInfo;
struct TonalVector;

namespace tonal {

struct AsyncRequest;
class Codec;
class SoundGroupI;
class SystemI;
struct CodecWaveFormat;
struct TagRecord;

enum OpenState : int32_t {
    OPENSTATE_READY = 0,
    OPENSTATE_LOADING = 1,
    OPENSTATE_ERROR = 2,
    OPENSTATE_CONNECTING = 3,
    OPENSTATE_BUFFERING = 4,
    OPENSTATE_SEEKING = 5,
    OPENSTATE_STREAMING = 6,
};

// Mode bits of a sound, given at creation and changed by set mode.
enum SoundMode : uint32_t {
    MODE_LOOP_OFF = 0x1,
    MODE_LOOP_NORMAL = 0x2,
    MODE_LOOP_BIDI = 0x4,
    MODE_2D = 0x8,
    MODE_3D = 0x10,
    MODE_HARDWARE = 0x20,
    MODE_SOFTWARE = 0x40,
    MODE_STREAM = 0x80,
    MODE_CREATE_SAMPLE = 0x100,
    MODE_COMPRESSED = 0x200,  // decoded while mixing; byte lengths count 16-bit PCM
    MODE_USER = 0x400,
    MODE_MEMORY = 0x800,
    MODE_RAW = 0x1000,
    MODE_OPEN_ONLY = 0x2000,
    MODE_NONBLOCKING = 0x10000,
    MODE_UNIQUE = 0x20000,
    MODE_HEAD_RELATIVE = 0x40000,
    MODE_WORLD_RELATIVE = 0x80000,
    MODE_ROLLOFF_LOG = 0x100000,
    MODE_ROLLOFF_LINEAR = 0x200000,
    MODE_UNICODE = 0x1000000,
    MODE_ROLLOFF_CUSTOM = 0x4000000,
    MODE_NO_NAME = 0x8000000,
    MODE_MEMORY_POINT = 0x10000000,  // the caller supplies the sample memory
    MODE_SPECIAL_MEMORY = 0x20000000,
    MODE_NO_3D_PASSES = 0x40000000,     // kept out of the occlusion and 3D passes
    MODE_VIRTUAL_HOLDS = 0x80000000u,  // an emulated channel's position stays put
};

constexpr uint32_t MODE_LOOP_BITS = MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI;
constexpr uint32_t MODE_RELATIVE_BITS = MODE_HEAD_RELATIVE | MODE_WORLD_RELATIVE;
constexpr uint32_t MODE_ROLLOFF_BITS = MODE_ROLLOFF_LOG | MODE_ROLLOFF_LINEAR | MODE_ROLLOFF_CUSTOM;

enum SoundFlags : uint32_t {
    SOUND_FLAG_READING = 0x1,
    SOUND_FLAG_READ_OFF_THREAD = 0x2,  // data was read from a thread other than the system's
    SOUND_FLAG_NONBLOCKING = 0x4,
    SOUND_FLAG_NONBLOCKING_LET_GO = 0x8,
    SOUND_FLAG_SUBSOUNDS_CHANGED = 0x10,  // a stream must prepare again
    SOUND_FLAG_RELEASING = 0x20,
};

constexpr uint32_t TIMEUNIT_SENTENCE_ENTRIES = 0x80000;
// Units of a position within a sentence: the entry, its sub-sound, and the
// milliseconds, samples or bytes from the entry's start.
constexpr uint32_t TIMEUNIT_SENTENCE = 0x80000;
constexpr uint32_t TIMEUNIT_SENTENCE_SUBSOUND = 0x100000;
constexpr uint32_t TIMEUNIT_SENTENCE_MS = 0x10000;
constexpr uint32_t TIMEUNIT_SENTENCE_PCM = 0x20000;
constexpr uint32_t TIMEUNIT_SENTENCE_PCMBYTES = 0x40000;
constexpr int32_t SOUND_NAME_MAX = 256;

struct SyncPoint {
    SyncPoint* next;
    SyncPoint* prev;
    uint32_t sortKey;
    uint32_t offset;  // samples
    char* name;       // null, or the 256 bytes that follow the node
    int32_t subsound;
    int32_t index;  // position in the list
};

struct SentenceEntry {
    int32_t index;    // sub-sound
    uint32_t length;  // samples
};

using SoundReadCallback = void (*)(void* userData, void* buffer, uint32_t bytesRead);
class SoundI;
using SoundPcmRead = TonalResult (*)(SoundI* sound, void* data, uint32_t length);
using SoundPcmSetPosition = TonalResult (*)(SoundI* sound, int32_t subsound, uint32_t position, uint32_t timeUnit);

// A sound: the data description, the defaults a channel takes when it plays
// it, loop and sync points, sub-sounds and the codec behind it. Kinds replace
// the virtual operations; the rest is the same for every kind. A sound is a
// live handle from construction until its release.
class SoundI {
public:
    explicit SoundI(SystemI* system);
    virtual ~SoundI();

    virtual bool isStream() const { return false; }
    // Releases the sound; with freeThis set the object is freed too.
    virtual TonalResult release(bool freeThis);
    // Kinds without lockable sample memory answer RESULT_BAD_COMMAND.
    virtual TonalResult lock(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                             uint32_t* secondLength);
    virtual TonalResult unlock(void* first, void* second, uint32_t firstLength, uint32_t secondLength);
    virtual TonalResult setDefaults(float frequency, float volume, float pan, int32_t priority);
    virtual TonalResult setVariations(float frequency, float volume, float pan);
    virtual TonalResult set3DMinMaxDistance(float minimum, float maximum);
    virtual TonalResult set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    virtual TonalResult setMode(uint32_t bits);
    virtual TonalResult setLoopCount(int32_t count);
    virtual TonalResult setLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit);

    TonalResult setPosition(uint32_t position);
    TonalResult getPosition(uint32_t* position) const;
    TonalResult getSystem(SystemI** out) const;
    TonalResult getDefaults(float* frequency, float* volume, float* pan, int32_t* priority) const;
    TonalResult getVariations(float* frequency, float* volume, float* pan) const;
    TonalResult get3DMinMaxDistance(float* minimum, float* maximum) const;
    TonalResult get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const;
    // The points are kept by pointer: three floats each (distance, volume, unused).
    TonalResult set3DCustomRolloff(TonalVector* points, int32_t count);
    TonalResult get3DCustomRolloff(TonalVector** points, int32_t* count) const;
    TonalResult setSubsound(int32_t index, SoundI* subsound);
    // A slot holding the sub-sound stream hands it out moved to that sub-sound.
    TonalResult getSubsound(int32_t index, SoundI** subsound);
    TonalResult setSubsoundSentence(const int32_t* indices, int32_t count);
    TonalResult getName(char* buffer, int32_t length) const;
    TonalResult getLength(uint32_t* out, uint32_t timeUnit) const;
    TonalResult getFormat(int32_t* kind, int32_t* sampleFormat, int32_t* channelCount, uint32_t* bits) const;
    TonalResult getNumSubsounds(int32_t* count) const;
    TonalResult getNumTags(int32_t* count, int32_t* updated) const;
    TonalResult getTag(const char* tagName, int32_t index, TagRecord* tag) const;
    TonalResult getOpenState(int32_t* state, uint32_t* percentBuffered, bool* starving) const;
    TonalResult readData(void* buffer, uint32_t length, uint32_t* bytesRead);
    TonalResult seekData(uint32_t position);
    TonalResult setSoundGroup(SoundGroupI* group);
    TonalResult getSoundGroup(SoundGroupI** group) const;
    TonalResult getNumSyncPoints(int32_t* count) const;
    TonalResult getSyncPoint(int32_t index, SyncPoint** point) const;
    TonalResult getSyncPointInfo(const SyncPoint* point, char* name, int32_t nameLength, uint32_t* offset,
                                 uint32_t timeUnit) const;
    TonalResult addSyncPoint(uint32_t offset, uint32_t timeUnit, const char* pointName, SyncPoint** point,
                             int32_t subsoundIndex, bool renumber);
    TonalResult deleteSyncPoint(SyncPoint* point);
    TonalResult getMode(uint32_t* bits) const;
    TonalResult getLoopCount(int32_t* count) const;
    TonalResult getLoopPoints(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) const;
    TonalResult setUserData(void* data);
    TonalResult getUserData(void** data) const;

    // Into the system's list of sounds and the master sound group.
    void attach();
    // The sub-sound stream takes the sub-sound `index` as its own.
    virtual TonalResult selectSubsound(int32_t) { return RESULT_OK; }
    // Kinds with a loop guard put it back where their mode and sentence place call for it.
    virtual void placeGuard() {}
    // The sound is an entry of its parent's sentence.
    bool inParentSentence() const;
    // The sentence entry holding `samples` (the last one past the end) and where it starts.
    int32_t sentenceEntryAt(uint32_t samples, uint32_t* entryStart) const;
    // A position of the sentence in one of its units: the entry, its sub-sound,
    // or the milliseconds, samples or bytes into the entry.
    TonalResult sentencePosition(uint32_t samples, uint32_t unit, uint32_t* out) const;
    // Loop points from a wave format, kept within the sound's length: the one
    // rule by which samples and streams take their file's loop (an end of 0
    // is the last sample; a start past the end loops the whole sound).
    void takeLoop(const CodecWaveFormat& wave);
    // The codec's description of a sub-sound; a user-created sound's sub-sounds share its one description.
    TonalResult subsoundWave(int32_t index, CodecWaveFormat* wave) const;
    // Milliseconds (1), samples (2) and PCM bytes (4) of the sound's format.
    TonalResult toSamples(uint32_t value, uint32_t unit, uint32_t* samples) const;
    TonalResult fromSamples(uint32_t samples, uint32_t unit, uint32_t* value) const;

    TonalLink listLink;  // the system's sounds
    int32_t type = 0;
    int32_t format = 0;
    uint32_t mode = 0;
    char* name = nullptr;
    bool nameWide = false;  // the name holds 16-bit units
    uint32_t readPosition = 0;
    uint32_t length = 0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
    int32_t loopCount = -1;
    uint32_t flags = 0;
    Codec* codec = nullptr;
    int32_t channels = 1;
    float defaultVolume = 1.0f;
    float defaultFrequency = 44100.0f;
    float defaultPan = 0.0f;
    int32_t defaultPriority = 128;
    uint32_t speakerMask = 0;
    float frequencyVariation = 0.0f;
    float volumeVariation = 0.0f;
    float panVariation = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float coneInsideAngle = 360.0f;
    float coneOutsideAngle = 360.0f;
    float coneOutsideVolume = 1.0f;
    TonalVector* rolloffPoints = nullptr;
    int32_t rolloffCount = 0;
    SoundI** subsounds = nullptr;
    SoundI* subsoundStream = nullptr;
    int32_t numSubsounds = 0;
    int32_t occupiedSubsounds = 0;
    SoundI* parent = nullptr;
    int32_t subsoundIndex = 0;
    SoundI* owner;  // what a channel reports as its sound
    SentenceEntry* sentence = nullptr;
    int32_t sentenceCount = 0;
    SyncPoint* syncHead = nullptr;
    SyncPoint* syncTail = nullptr;
    int32_t syncCount = 0;
    void* userData = nullptr;
    SoundReadCallback readCallback = nullptr;
    void* readCallbackData = nullptr;
    SoundPcmRead pcmRead = nullptr;  // a user-created sound's own data
    SoundPcmSetPosition pcmSetPosition = nullptr;
    SystemI* system;
    SoundGroupI* soundGroup = nullptr;
    TonalLink groupLink;  // the group's sounds
    int32_t playCount = 0;  // channels playing the sound
    volatile int32_t openState = OPENSTATE_READY;
    AsyncRequest* request = nullptr;  // a sound made without blocking
    int32_t memoryUsed = 0;           // bytes its creation took
    bool live = false;  // the handle is registered

protected:
    // A sub-sound's length: the codec's word for a stream's sub-sound, else its own.
    uint32_t subsoundLength(int32_t index, const SoundI* subsound) const;

private:
    void resetLoopToWhole();
    void keepPlayersInPlace(int32_t index, uint32_t newLength);
    void movePlayers();
    void freeSyncPoints();
    void releaseSubsounds();
};

// Zeroed slots for `count` sub-sounds; null when they cannot be had.
SoundI** SoundAllocSubsoundSlots(int32_t count);
// The creation's inclusion list: null, or `count` indices each within 0..numSubsounds - 1.
TonalResult SoundCheckInclusion(const TonalCreateSoundExInfo* info, int32_t numSubsounds);
// The sub-sound `index` is to be made: no list, or the list names it.
bool SoundIncludes(const TonalCreateSoundExInfo* info, int32_t index);

}  // namespace tonal
