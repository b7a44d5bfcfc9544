#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/src/tonal_soundi.h"

struct TonalCreateSoundExInfo;

namespace tonal {

class ChannelI;
class Codec;
class SampleSoftware;
class Stream;
class SystemI;
struct CodecWaveFormat;

// The three stream locks of a system nest in one order: the stream-list lock
// (the streams and the stream voices the stream thread refills), then the
// stream lock (a stream's decoder, ring and sub-sounds), then the stream-update
// lock (a stream voice's refill state). Whoever holds more than one of them
// takes them through StreamLocks, which takes them in that order.
enum StreamLockBits : uint32_t {
    STREAM_LOCK_LIST = 0x1,
    STREAM_LOCK_DECODE = 0x2,
    STREAM_LOCK_UPDATE = 0x4,
};

class StreamLocks {
public:
    StreamLocks(SystemI* system, uint32_t which);
    ~StreamLocks() { leave(); }
    // Leaves them before the scope ends, in the reverse order.
    void leave();
    StreamLocks(const StreamLocks&) = delete;
    StreamLocks& operator=(const StreamLocks&) = delete;

private:
    TonalCritSection* held_[3] = {};
    int count_ = 0;
};

enum StreamFlags : uint32_t {
    STREAM_STREAMING = 0x4,
    STREAM_FINISHED = 0x8,   // the decoder reached the end
    STREAM_PREPARE = 0x10,   // the ring holds decoded data that a restart must replace
};

// The voice a channel gets for a stream: it drives the output's voices that
// play the stream's ring and keeps the ring filled behind their cursor.
class ChannelStream : public ChannelReal {
public:
    TonalResult update3D() override;
    TonalResult setChannelGroup(ChannelGroupI* from, ChannelGroupI* to) override;
    TonalResult prepareDsp(DSPI*) override { return RESULT_UNSUPPORTED; }
    TonalResult prepareSound(SoundI* played) override;
    TonalResult start() override;
    TonalResult timedUpdate(uint32_t milliseconds) override;
    TonalResult stopEx(bool release, bool playCount, bool immediate) override;
    TonalResult stop(bool release, bool playCount) override { return stopEx(release, playCount, false); }
    TonalResult setPaused(bool paused) override;
    TonalResult setVolume(float volume) override;
    TonalResult setFrequency(float hz) override;
    TonalResult setPan(float pan, float frontBack) override;
    TonalResult setDelayClocks() override;
    TonalResult setSpeakerMix(const float levels[8]) override;
    TonalResult setSpeakerLevels(int32_t speaker, const float* levels, int32_t count) override;
    TonalResult applyInputLevels(float volume) override;
    TonalResult setPosition(uint32_t position, uint32_t unit) override;
    TonalResult getPosition(uint32_t* position, uint32_t unit) override;
    TonalResult setLoopPoints(uint32_t start, uint32_t length) override;
    TonalResult setLoopCount(int32_t count) override;
    TonalResult set3DOcclusion(float direct, float reverb) override;
    TonalResult setReverbProperties(const ReverbChannelProperties* properties) override;
    TonalResult getReverbProperties(ReverbChannelProperties* properties) override;
    TonalResult isPlaying(bool* playing) override;
    bool isVirtual() const override { return realCount > 0 && realChannels[0]->isVirtual(); }
    DSPI* head() const override { return realCount > 0 ? realChannels[0]->head() : nullptr; }
    TonalResult setMode(uint32_t bits) override;

    // One refill pass of the stream thread, under the system's stream-update lock.
    TonalResult refill();
    // Takes the channel's voices; the channel keeps this object in their place.
    void wrap(ChannelI* channel);

    ChannelReal* realChannels[CHANNEL_MAX_REAL] = {};
    int32_t realCount = 0;
    Stream* stream = nullptr;
    uint32_t playPos = 0;
    uint32_t lastRingPos = 0;
    uint32_t writeCursor = 0;
    uint32_t playedTotal = 0;  // both wrap together; only their difference counts
    uint32_t decodedTotal = 0;
    int64_t pendingSeek = -1;
    uint32_t pendingSeekUnit = 0;
    uint32_t skipAfterSeek = 0;
    volatile uint8_t finished = 1;
    int32_t loopCountLeft = -1;
    uint32_t loopStartCopy = 0;
    uint32_t loopLengthCopy = 0;
    uint32_t loopMode = MODE_LOOP_OFF;
    uint32_t seekCount = 0;             // a refill decoded across a seek throws its piece away
    volatile uint32_t passes = 0;       // refill passes made
    TonalLink link = {&link, &link, nullptr};

private:
    TonalResult seekNow(uint32_t samples);
    TonalResult reprepare();
};

// A sound decoded while it plays, through a ring-buffer sample.
class Stream : public SoundI {
public:
    explicit Stream(SystemI* system);

    bool isStream() const override { return true; }
    TonalResult release(bool freeThis) override;
    TonalResult setMode(uint32_t bits) override;

    // Decodes `count` samples into the ring at `ringPos`; what cannot be decoded is silence.
    TonalResult readRing(uint32_t ringPos, uint32_t count, bool singlePass);
    // The whole ring from its start.
    TonalResult flush();
    // A stream whose file cannot seek only goes back to its start before it streamed.
    bool seekable() const;
    // Moves the decoder (PCM samples, milliseconds or PCM bytes).
    TonalResult setStreamPosition(uint32_t position, uint32_t unit);

    // Moves the decoder to a position of the sentence: its entry and the offset in its sub-sound.
    TonalResult seekSentence(uint32_t samples);

    // The sub-sound stream: a blocking stream takes the sub-sound's description
    // and prepares its ring when played; a non-blocking one has the loader move
    // it there and fill the ring.
    TonalResult selectSubsound(int32_t index) override;
    // The sub-sound stream takes the codec's description of sub-sound `index`.
    TonalResult describe(int32_t index);
    // Described as sub-sound `index`, decoding from `position` (samples) with the ring filled from there.
    TonalResult standAt(int32_t index, uint32_t position);
    // The other stream of the same ring: a parent's sub-sound stream, or a sub-sound stream's parent.
    Stream* ringPartner() const;
    // The stream whose ring this one plays: the parent of a sub-sound stream, else itself.
    Stream* ringOwner();

    int32_t decodePos = 0;
    int32_t lastDecodePos = 0;
    int32_t sentenceCursor = 0;   // the sentence entry being decoded
    uint32_t sentenceStart = 0;   // where that entry starts in the stream's timeline
    int32_t refillBlock = 1;
    uint32_t streamFlags = 0;
    bool atStart = false;  // the ring was filled from the start of the current sub-sound
    int32_t selected = 0;  // the sub-sound the caller last asked the sub-sound stream for
    uint32_t ringStart = 0;  // the ring owner's: where the decoder stood when the ring was last filled from its start
    SampleSoftware* streamSample = nullptr;
    ChannelStream channel;
    TonalLink streamsLink = {&streamsLink, &streamsLink, nullptr};  // the system's streams
};

// The ring of a stream: the decode size (`decodeSamples`, 0 for the system's
// default) rounded to whole codec blocks of `blockSamples`.
void StreamRingSize(uint32_t blockSamples, uint32_t decodeSamples, uint32_t* block, uint32_t* ring);

// The read-ahead block of a stream's file: the system's stream file buffer
// size in its unit, as bytes of that file.
uint32_t StreamFileBufferBytes(const SystemI* system, const SoundI* stream, const File* file);

// Makes the stream sound around an opened codec (or fills the one given);
// the codec is the stream's from then on.
TonalResult StreamCreate(SystemI* system, Codec* codec, const CodecWaveFormat* wave, uint32_t mode,
                         const TonalCreateSoundExInfo* info, SoundI** out);

// The voices a stream's channel was given become its stream voice's.
void StreamWrapVoices(ChannelI* channel, SoundI* sound);

// The shared stream that stands for the `count` sub-sounds of a stream's
// codec (or of a user-created stream) in every included slot.
TonalResult StreamMakeSubsounds(Stream* stream, int32_t count, const TonalCreateSoundExInfo* info);

// One pass of the system's stream thread over its playing streams.
void StreamSystemPass(SystemI* system);

}  // namespace tonal
