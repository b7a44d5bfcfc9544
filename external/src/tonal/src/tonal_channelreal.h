#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

class ChannelGroupI;
struct ReverbChannelProperties;
class ChannelI;
class ChannelPool;
class DSPI;
class Output;
class SoundI;
class SystemI;

// The state bits of every voice, kept by the voice and written by its parent
// channel and its pool.
enum RealChannelFlags : uint32_t {
    REAL_ALLOCATED = 0x10,  // taken for a play, not started yet
    REAL_PAUSED = 0x20,
    REAL_STARTED = 0x40,
    REAL_STOPPED = 0x80,  // free
    REAL_OWNED = 0x100,
    REAL_RESERVED = 0x1000,  // taken only when reserved voices are allowed
    REAL_SENTENCE = 0x2000,
};

constexpr uint32_t REAL_STATE_BITS = 0xF0;

// One voice of an output: what a channel drives. The defaults suit voices
// that can only do volume and pan; kinds replace what they do themselves.
class ChannelReal {
public:
    virtual ~ChannelReal() = default;

    virtual TonalResult init(int32_t poolIndex, SystemI* owner, Output* from, DSPI* templateUnit);
    virtual TonalResult update3D() { return RESULT_OK; }
    virtual TonalResult setChannelGroup(ChannelGroupI*, ChannelGroupI*) { return RESULT_OK; }
    virtual TonalResult close();
    virtual TonalResult prepareDsp(DSPI* unit);
    virtual TonalResult prepareSound(SoundI* played);
    virtual TonalResult start() { return RESULT_OK; }
    // The clock's share of a voice that keeps time itself.
    virtual TonalResult timedUpdate(uint32_t) { return RESULT_OK; }
    virtual TonalResult stopEx(bool release, bool playCount, bool immediate);
    virtual TonalResult stop(bool release, bool playCount);
    virtual TonalResult setPaused(bool paused);
    TonalResult getPaused(bool* paused) const;
    virtual TonalResult setVolume(float) { return RESULT_OK; }
    virtual TonalResult setFrequency(float) { return RESULT_OK; }
    virtual TonalResult setPan(float, float) { return RESULT_OK; }
    virtual TonalResult setDelayClocks() { return RESULT_OK; }
    virtual TonalResult setSpeakerMix(const float levels[8]);
    virtual TonalResult setSpeakerLevels(int32_t speaker, const float* levels, int32_t count);
    virtual TonalResult applyInputLevels(float volume);
    virtual TonalResult setPosition(uint32_t position, uint32_t unit);
    virtual TonalResult getPosition(uint32_t* position, uint32_t unit);
    virtual TonalResult setLoopPoints(uint32_t start, uint32_t length);
    virtual TonalResult setLoopCount(int32_t count);
    virtual TonalResult set3DOcclusion(float direct, float reverb);
    // In the system's main reverb, the instance the record's flags choose.
    virtual TonalResult setReverbProperties(const ReverbChannelProperties* properties);
    virtual TonalResult getReverbProperties(ReverbChannelProperties* properties);
    virtual TonalResult isPlaying(bool* playing);
    virtual bool isVirtual() const { return false; }
    virtual DSPI* head() const { return nullptr; }
    // The channels of each frame the head unit carries.
    virtual int32_t headChannels() const { return sourceChannels(); }
    virtual TonalResult setMode(uint32_t bits);

    // The channel count of what is played.
    int32_t sourceChannels() const;

    SystemI* system = nullptr;
    uint8_t initialised = 0;
    int32_t index = 0;            // among the parent's real channels
    SoundI* record = nullptr;     // whose play count this voice holds
    ChannelI* parent = nullptr;
    Output* output = nullptr;
    ChannelPool* pool = nullptr;
    SoundI* sound = nullptr;      // the sample or sub-sample played
    DSPI* dsp = nullptr;
    uint32_t mode = 0;
    uint32_t flags = 0;
    int32_t poolIndex = 0;
    int64_t position = 0;  // samples, for kinds that keep no position of their own
    int32_t loopCount = -1;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
    uint32_t length = 0;
    float maxFrequency = 1000000.0f;
    float minFrequency = 100.0f;
    int32_t sentenceIndex = 0;
    int32_t direction = 0;  // 1 while a ping-pong loop runs backwards
};

// The reverb instance a channel record's flags name: 0x10, 0x20, 0x40 for 1 to 3.
int32_t ReverbInstanceOf(uint32_t flags);

}  // namespace tonal
