// Channels: the virtual channel a caller plays a sound on, its handle, state
// and settings (volume, pan, frequency, 3D, reverb sends, delays, mute and pause
// through its group), and the real voices of the output or the software mixer it
// binds to; a channel without voices keeps its time and can come back.
#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/win32/src/tonal_result.h"

struct TonalVector;

namespace tonal {

class ChannelGroupI;
class ChannelReal;
class DSPI;
class SoundI;
class SystemI;
struct ReverbChannelProperties;

// Channel handles: system id in bits 28..31, slot in 16..27, reuse count in 0..15.
using TonalChannel = uint32_t;

constexpr TonalChannel ChannelHandle(int32_t systemId, int32_t index, uint32_t count) {
    return (uint32_t(systemId) << 28) | ((uint32_t(index) & 0xfff) << 16) | (count & 0xffff);
}

constexpr int32_t CHANNEL_MAX_REAL = 16;

enum ChannelFlags : uint32_t {
    CHANNEL_PAUSED = 0x1,
    CHANNEL_MUTED = 0x2,
    CHANNEL_VIRTUAL_FROM_START = 0x4,  // its emulated position stands still
    CHANNEL_SILENCED = 0x8,
    CHANNEL_3D_CHANGED = 0x10,
    CHANNEL_VIRTUAL = 0x40,
    CHANNEL_JUST_PLAYED = 0x100,  // the first un-pause is still to come
    CHANNEL_STOP_PENDING = 0x400,
};

enum SpeakerKind : int32_t {
    SPEAKERKIND_PAN = 0,
    SPEAKERKIND_MIX = 1,
    SPEAKERKIND_LEVELS = 2,
};

enum ChannelCallbackType : int32_t {
    CHANNEL_CALLBACK_END = 0,
    CHANNEL_CALLBACK_VIRTUAL = 1,
    CHANNEL_CALLBACK_SYNCPOINT = 2,
};

using ChannelCallback = TonalResult (*)(TonalChannel channel, int32_t type, void* userData, intptr_t argument,
                                        void* unused);

struct Vec3 {
    float x, y, z;
};

// What stop is to do: the public stop, the system's retirement of a finished
// channel, a take-over and a move between voices each use their own set.
enum StopSteps : uint32_t {
    STOP_NEW_HANDLE = 0x1,
    STOP_TO_FREE_LIST = 0x2,
    STOP_CLEAR_CALLBACKS = 0x4,
    STOP_RELEASE_REAL = 0x8,
    STOP_CALL_END = 0x10,
    STOP_DETACH_GROUP = 0x20,
    STOP_KEEP_REAL = 0x40,
    STOP_HONOUR_DELAY = 0x80,
    STOP_ALL = 0xBF,  // everything but keeping the voices
};

// What a channel keeps of itself while it moves to other voices.
struct ChannelState {
    float* levels;
    ChannelReal* real;
    uint32_t position;
    uint32_t loopStart;
    uint32_t loopEnd;
    SoundI* sound;
    DSPI* dsp;
    int32_t loopCount;
    bool muted;
    bool paused;
    uint32_t mode;
};

// One playing instance of a sound on one to sixteen voices. Every setting is
// kept here and sent again to whatever voices the channel has.
class ChannelI {
public:
    void construct(int32_t slot, SystemI* owner);
    void newHandle();

    TonalResult play(SoundI* played, bool paused, bool reset, bool silenced);
    TonalResult playDsp(DSPI* unit, bool paused, bool reset);
    TonalResult stop() { return stopSteps(STOP_ALL); }
    TonalResult stopSteps(uint32_t steps);
    TonalResult setPaused(bool flag);
    TonalResult getPaused(bool* flag) const;
    TonalResult setVolume(float value, bool force);
    TonalResult setFrequency(float hz);
    TonalResult setPan(float value, bool apply);
    TonalResult setSpeakerMix(const float levels[8], bool apply);
    TonalResult setInputLevels(int32_t speaker, const float* levels, int32_t count, bool apply);
    TonalResult getInputLevels(int32_t speaker, float* levels, int32_t count) const;
    TonalResult setMute(bool flag);
    TonalResult setDelay(int32_t kind, uint32_t high, uint32_t low);
    TonalResult set3DAttributes(const TonalVector* pos, const TonalVector* vel);
    TonalResult set3DMinMaxDistance(float minimum, float maximum);
    TonalResult set3DOcclusion(float direct, float reverb, bool targets);
    TonalResult setChannelGroup(ChannelGroupI* to, bool apply);
    TonalResult setReverbProperties(const ReverbChannelProperties* properties);
    TonalResult getReverbProperties(ReverbChannelProperties* properties);
    TonalResult isPlaying(bool* playing);
    TonalResult getAudibility(float* out, bool includeFade) const;
    // What the channel plays now: `count` magnitudes of the newest 2 x count
    // samples of one source channel, or its newest `count` samples.
    TonalResult getSpectrum(float* out, int32_t count, int32_t channelOffset, int32_t window);
    TonalResult getWaveData(float* out, int32_t count, int32_t channelOffset);
    TonalResult getPosition(uint32_t* out, uint32_t unit);
    TonalResult setPosition(uint32_t value, uint32_t unit);
    TonalResult setMode(uint32_t bits);
    TonalResult setLoopCount(int32_t count);
    TonalResult setLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit);
    TonalResult getLoopPoints(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) const;
    TonalResult update(uint32_t milliseconds);
    // What the system's geometry makes of the channel: its occlusion targets
    // (walls between listener 0 and it) and its presence in the ambient
    // reverb and every zone of mode 1 (walls between each and it).
    void placeInGeometry();
    TonalResult updateKey();
    TonalResult saveState(ChannelState* state);
    // Carries the channel over to other voices, where it goes on as it was.
    TonalResult moveTo(ChannelReal* const* voices, int32_t count);
    TonalResult restoreState(const ChannelState& state);
    // The sound played, or null.
    SoundI* currentSound() const;
    DSPI* currentDsp() const;

    // What a channel group asks of its channels when its settings change:
    // send the own value again, which the mixer multiplies with the group's.
    TonalResult updateVolume(bool force) { return realCount ? setVolume(volume, force) : RESULT_OK; }
    TonalResult updateFrequency() { return realCount ? setFrequency(frequency) : RESULT_OK; }
    TonalResult updatePaused() { return realCount ? setPaused(flags & CHANNEL_PAUSED) : RESULT_OK; }
    TonalResult updateMute() { return realCount ? setMute(flags & CHANNEL_MUTED) : RESULT_OK; }

    ChannelI* next = nullptr;  // the system's free list or its channels in use
    ChannelI* prev = nullptr;
    TonalLink sortLink = {};  // the system's playing channels, by key
    int32_t index = 0;
    TonalChannel lastPlayHandle = 0;
    SystemI* system = nullptr;
    int32_t realCount = 0;
    ChannelReal* real[CHANNEL_MAX_REAL] = {};
    TonalChannel handle = 0;  // the full handle of the current play
    uint32_t flags = 0;
    int32_t speakerKind = SPEAKERKIND_PAN;
    int32_t priority = 128;
    uint32_t key = 0xFFFFFFFFu;
    ChannelGroupI* group = nullptr;
    TonalLink groupLink = {};  // in the group's channels
    float fade = 1.0f;
    float fadeTarget = 1.0f;
    uint32_t endDelay = 0;  // milliseconds
    uint64_t dspClockStart = 0;
    uint64_t dspClockEnd = 0;
    float volume = 1.0f;
    float frequency = 44100.0f;
    float pan = 0.0f;
    float speakerMix[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float inputLevels[16] = {};
    float* levels = nullptr;  // a block of the speaker-levels pool
    float directFactor = 1.0f;
    float furtherFactor = 1.0f;
    float distanceVolume = 1.0f;
    float doppler = 1.0f;
    Vec3 position3D = {};
    Vec3 velocity3D = {};
    float distance = 1e9f;
    float minDistance = 1.0f;
    float maxDistance = 1e9f;
    float coneVolume = 1.0f;
    float coneInside = 360.0f;
    float coneOutside = 360.0f;
    float coneOutsideVolume = 1.0f;
    Vec3 coneOrientation = {0, 0, 1};
    float directOcclusion = 0.0f;
    float reverbOcclusion = 0.0f;
    float directTarget = 0.0f;
    float reverbTarget = 0.0f;
    const TonalVector* rolloffPoints = nullptr;
    int32_t rolloffCount = 0;
    float panLevel3D = 1.0f;  // how much of the 3D placement is heard
    float spread3D = 0.0f;    // degrees
    float dopplerLevel = 1.0f;
    ChannelCallback endCallback = nullptr;
    ChannelCallback virtualCallback = nullptr;
    ChannelCallback syncCallback = nullptr;
    void* endUserData = nullptr;
    void* virtualUserData = nullptr;
    void* syncUserData = nullptr;
    bool keepLevels = false;  // between a save and its restore
    uint32_t syncChecked = 0;   // the position sync points were last delivered up to

private:
    void resetForPlay(float minimum, float maximum, float inside, float outside, float outsideVolume,
                      const TonalVector* points, int32_t pointCount);
    TonalResult startVoices(bool reset, bool silenced);
    TonalResult applyDefaults();
    TonalResult goVirtual();
    void pass3D(uint32_t milliseconds);
    // Delivers the sound's sync points passed since the last check; a re-seat
    // only moves the check to where the channel is.
    void syncPoints(bool reseat);
    void sortIn();
};

}  // namespace tonal
