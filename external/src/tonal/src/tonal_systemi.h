// The system object: the root of one instance of the library. It owns the output
// and the software mixer's DSP network, the channel slots and pools, sounds and
// groups, 3D listeners, reverbs and the stream, file and loader threads; every
// other object reaches the output, the mixer, the locks and the settings through
// it. Its locks and their order are in tonal_lock_rank.h.
#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_channelgroupi.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_cpu.h"
#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_geometry_mgr.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/src/tonal_reverbi.h"
#include "external/src/tonal/src/tonal_speakerlevels_pool.h"
#include "external/src/tonal/src/tonal_thread.h"

struct TonalCreateSoundExInfo;

namespace tonal {

struct PluginFactory;
class DSPSoundCard;
class OutputSoftware;
class OutputEmulated;
class SoundGroupI;
class SoundI;

constexpr int32_t SYSTEM_MAX = 15;          // ids 1..15: the top 4 bits of a channel handle
constexpr int32_t SYSTEM_MAX_CHANNELS = 4095;

enum InitFlags : uint32_t {
    INIT_STREAM_FROM_UPDATE = 0x1,
    INIT_3D_RIGHTHANDED = 0x2,
    INIT_SOFTWARE_DISABLE = 0x4,
    INIT_SOFTWARE_OCCLUSION = 0x10,
    INIT_ENABLE_PROFILE = 0x20,
    INIT_VOL0_BECOMES_VIRTUAL = 0x80,
    INIT_MIX_FROM_UPDATE = 0x400000,
};

enum SpeakerMode : int32_t {
    SPEAKERMODE_RAW = 0,
    SPEAKERMODE_MONO = 1,
    SPEAKERMODE_STEREO = 2,
    SPEAKERMODE_QUAD = 3,
    SPEAKERMODE_SURROUND = 4,
    SPEAKERMODE_5POINT1 = 5,
    SPEAKERMODE_7POINT1 = 6,
    SPEAKERMODE_PROLOGIC = 7,
};

struct Speaker {
    int32_t index;
    float x, y, z;
    int32_t angle;  // whole degrees clockwise from straight ahead
    int32_t reserved;
    uint8_t active;
};

// Whole degrees clockwise from straight ahead of a direction (x, z).
int32_t SpeakerAngle(float x, float z);

// One listener of the 3D mix. Every set keeps the value before it, so that a
// change is still seen by the next set.
struct Listener {
    Vec3 position;
    Vec3 previousPosition;
    Vec3 velocity;
    Vec3 previousVelocity;
    Vec3 up;
    Vec3 previousUp;
    Vec3 forward;
    Vec3 previousForward;
    Vec3 right;
    uint8_t moved;
    uint8_t turned;
};

constexpr int32_t SYSTEM_MAX_LISTENERS = 4;

// The root of one instance of the audio library.
class SystemI {
public:
    SystemI();
    ~SystemI();

    static TonalResult Create(SystemI** out);
    static TonalResult FindById(int32_t id, SystemI** out);
    // Compares the address with the listed systems; it is never followed.
    static bool IsListed(const SystemI* system);

    TonalResult release();
    // The system's plug-in registry, made with the built-in plug-ins on first use.
    TonalResult getPluginFactory(PluginFactory** factory);
    TonalResult setOutput(int32_t type);
    TonalResult getNumDrivers(int32_t* count);
    TonalResult getDriverInfo(int32_t index, char* name, int32_t length, void* guid);
    TonalResult getDriverCaps(int32_t index, uint32_t* caps, int32_t* minFrequency, int32_t* maxFrequency,
                              int32_t* speakerMode);
    TonalResult getOutputInfo(int32_t* driverIndex);
    TonalResult getHardwareChannels(int32_t* channels2D, int32_t* channels3D, int32_t* total);
    TonalResult setSoftwareChannels(int32_t count);
    TonalResult setDspBufferSize(uint32_t length, int32_t count);
    TonalResult getDspBufferSize(uint32_t* length, int32_t* count);
    TonalResult setSpeakerMode(int32_t mode);
    TonalResult getSoftwareFormat(int32_t* rate, int32_t* format, int32_t* outputChannels,
                                  int32_t* maxInputChannels, int32_t* resamplerKind, uint32_t* bits);
    TonalResult getListenerCount(int32_t* count);
    TonalResult getCpuUsage(float* dsp, float* stream, float* update, float* total);
    TonalResult init(int32_t maxChannels, uint32_t flags, void* extraDriverData);
    TonalResult close(bool keepRunning);
    TonalResult update();
    TonalResult getChannel(int32_t index, TonalChannel* handle);
    TonalResult getMasterChannelGroup(ChannelGroupI** group);
    TonalResult createChannelGroup(const char* name, ChannelGroupI** group);
    TonalResult getMasterSoundGroup(SoundGroupI** group);
    TonalResult createSoundGroup(const char* name, SoundGroupI** group);
    // Stops every channel that plays the sound, before it goes away.
    TonalResult stopChannelsOfSound(SoundI* sound);
    // The head unit of a new channel group ("ChannelGroup", or with a name
    // "ChannelGroup:" and at most 18 bytes of it), active and queued as an
    // input of the target unit. Without a software output there is none.
    TonalResult createChannelGroupHead(const char* name, DSPI** head);
    // The root of the DSP network: the soundcard unit.
    TonalResult getDspHead(DSPI** unit);
    // What the mix sends to the output, as a channel's own queries read it.
    TonalResult getSpectrum(float* out, int32_t count, int32_t channelOffset, int32_t window);
    TonalResult getWaveData(float* out, int32_t count, int32_t channelOffset);
    // The lock a mix holds for a whole block: changes made under it are never seen half done.
    TonalResult lockDsp();
    TonalResult unlockDsp();
    // Records from the output's record driver into the sound, from its start;
    // with `loop` it goes round the sound until stopped.
    TonalResult startRecording(int32_t driver, SoundI* sound, bool loop);
    TonalResult stopRecording();

    // A sample from memory, a file or the caller's routines, its data loaded,
    // or a stream; non-blocking creation leaves the work to the loader thread.
    TonalResult createSound(const char* nameOrData, uint32_t mode, TonalCreateSoundExInfo* info, SoundI** sound);
    // The work itself; the loader fills the sound it was given.
    TonalResult createSoundCore(const char* nameOrData, uint32_t mode, TonalCreateSoundExInfo* info,
                                bool fromLoader, SoundI** sound);
    // Playing: a channel slot, its voices, and the end of finished channels.
    TonalResult playSound(int32_t index, SoundI* sound, bool paused, TonalChannel* handle);
    TonalResult allocateChannel(int32_t index, SoundI* sound, ChannelI** channel);
    // A free slot (-1, taking the least important channel when none is free) or the given one.
    TonalResult takeSlot(int32_t index, ChannelI** channel);
    TonalResult giveVoices(ChannelI* channel, uint32_t mode, int32_t wanted, bool virtualOnly);
    // A DSP unit played on a channel of the software mixer.
    TonalResult playDsp(int32_t index, DSPI* unit, bool paused, TonalChannel* handle);
    TonalResult stopChannelsOfDsp(DSPI* unit);
    TonalResult channelPass(uint32_t milliseconds);
    TonalResult promoteVirtualChannels();
    TonalResult soundGroupFadePass(uint32_t milliseconds);
    // Voices for a play from the output that mixes the mode's sounds.
    TonalResult takeVoices(uint32_t mode, ChannelReal** voices, int32_t wanted, int32_t* found, bool reserved);

    // The main reverb's instance the properties name; a new instance's unit
    // joins the mix and every channel in use gets a send to it.
    TonalResult setReverbProperties(const ReverbProperties* properties);
    // The ambient reverb: the environment outside every 3D reverb zone, and
    // whether zones of mode 2 blend into it.
    TonalResult setAmbientReverbProperties(const ReverbProperties* properties);
    TonalResult getAmbientReverbProperties(ReverbProperties* properties) const;
    TonalResult set3DReverbActive(bool active);
    TonalResult get3DReverbActive(bool* active) const;
    // The ambient reverb's unit: made (with force, or for a real environment)
    // the first time, then given the properties.
    TonalResult setAmbientReverbUnit(const ReverbProperties* properties, bool force);
    // Once an update: the zones around listener 0, each behind whatever
    // geometry stands between, blended into the ambient reverb.
    TonalResult reverbPass();
    // 3D settings and listeners.
    TonalResult set3DSettings(float doppler, float distance, float rolloff);
    TonalResult get3DSettings(float* doppler, float* distance, float* rolloff) const;
    TonalResult set3DListener(int32_t listener, const Vec3* position, const Vec3* velocity, const Vec3* forward,
                              const Vec3* up);
    TonalResult get3DListener(int32_t listener, Vec3* position, Vec3* velocity, Vec3* forward, Vec3* up) const;

    // Occlusion geometry: objects placed in a world of the given size on every
    // axis, and how much of a sound they keep from the listener.
    TonalResult createGeometry(int32_t maxPolygons, int32_t maxVertices, GeoObject** geometry);
    TonalResult setGeometrySettings(float maxWorldSize);
    TonalResult getGeometryOcclusion(const Vec3* listener, const Vec3* source, float* direct, float* reverb);

    void placeSpeaker(int32_t index, float x, float z);

    // DSP units: from a description (any class) or a built-in one by type id.
    TonalResult createDsp(const DspDescription* description, DSPI** dsp);
    TonalResult createDspByType(int32_t type, DSPI** dsp);

    int32_t countUserReverbs(int32_t mode) const;
    // After a user reverb leaves: the ambient reverb switches itself off again
    // without reverbs of mode 1, the 3D reverb without reverbs of mode 2.
    void reevaluateReverbs();
    // A reverb instance's new unit joins the mix, and every channel in use
    // gets a send to it (the flags pick the instance the channel records).
    TonalResult attachReverbUnit(ReverbI& reverb, int32_t instance, uint32_t channelFlags);

    // Node in the list of systems.
    SystemI* next;
    SystemI* prev;
    uint8_t initialised = 0;
    uint8_t pluginsRegistered = 0;
    uint32_t initThread = 0;
    uint32_t initFlags = 0;
    ChannelI channelsInUse;  // list heads
    ChannelI freeChannels;
    int32_t reserved0 = -1;
    Output* output = nullptr;
    int32_t outputType = 0;
    int32_t softwareFormat = 2;  // PCM 16-bit
    int32_t outputRate = 48000;
    int32_t outputPluginIndex = 0;
    int32_t maxInputChannels = 6;
    int32_t outputChannels = 2;
    int32_t driver = 0;
    int32_t reserved1 = 0;
    int32_t blockLength = 1024;
    int32_t ringLength = 4096;
    float* mixBuffers[2] = {};  // PcmBlockStart of their pool blocks
    void* mixBufferBlocks[2] = {};
    // The size of a mix buffer's block: the widest frame of a block, and the
    // slack for its start.
    uint32_t mixBufferBytes() const;
    float* levelBuffers[128] = {};  // per DSP tree level, made by the DSP engine
    TonalCritSection* dspNetworkLock = nullptr;
    TonalCritSection* dspLock = nullptr;
    TonalCritSection* commandQueueLock = nullptr;
    CpuMeter dspCpu = {};
    uint64_t mixedSamples = 0;
    int32_t listenerCount = 1;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    float dopplerScale = 1.0f;
    PluginFactory* plugins = nullptr;
    char pluginPath[256] = {};
    float virtualVolumeThreshold = 0.0f;
    int32_t reserved2 = 32;
    int32_t defaultStreamDecodeBuffer = 400;
    uint16_t profilePort = 0;
    int32_t reserved3 = 0;
    CpuMeter updateCpu = {};
    uint32_t lastUpdateTime = 0;
    int32_t id = 0;
    int32_t softwareChannels = 64;
    int32_t hardwareLimits[4] = {0, 1000, 0, 1000};
    uint8_t outputMakesSounds = 0;
    int32_t resampler = 1;
    TonalSharedBlock stagingBlock = {};
    TonalCritSection* stagingLock = nullptr;
    TonalCritSection* dataReadLock = nullptr;
    int32_t streamFileBufferSize = 16384;
    int32_t streamFileBufferUnit = 8;
    int32_t speakerMode = SPEAKERMODE_STEREO;
    Speaker speakers[8] = {};
    Speaker* speakerOrder[8] = {};
    TonalThread streamThread;
    uint8_t streamThreadRunning = 0;
    TonalCritSection* streamLock = nullptr;
    TonalCritSection* streamUpdateLock = nullptr;
    TonalCritSection* streamListLock = nullptr;
    CpuMeter streamCpu = {};
    int32_t reserved4[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 0, 1, 0, 1, 0, 1};
    uint8_t reverb3DActive = 0;
    ReverbI globalReverb;
    ReverbI ambientReverb;
    ReverbI userReverbs;  // inert head of the list of 3D reverbs
    ReverbProperties ambientProperties = ReverbOffProperties(0);

    // The network's two fixed units: the root, and the unit every channel
    // group head feeds; `mixing` is set while the root is being read.
    OutputSoftware* softwareOutput = nullptr;
    DSPSoundCard* soundCard = nullptr;
    DSPI* targetUnit = nullptr;
    uint8_t mixing = 0;
    int32_t wavCodecIndex = -1;  // in the registry's codecs

    // The DSP engine: scratch index of the mix buffers, connections, units
    // and the command queue that defers structural changes past a mix.
    int32_t mixBufferIndex = 0;
    DSPConnectionPool connectionPool = {};
    TonalLink dspUnits;
    TonalLink vstUnits;
    DspCommand dspCommands[DSP_COMMANDS] = {};
    TonalLink pendingCommands;
    TonalLink freeCommands;
    uint8_t executingCommands = 0;

    ChannelI* channels = nullptr;  // the channel slots
    int32_t numChannels = 0;
    FileObservers fileObservers = {};

    // Sounds and groups: the list of sounds and the sound-group lists are
    // guarded by the library-wide sound-list lock.
    TonalLink sounds = {&sounds, &sounds, nullptr};
    ChannelGroupI* masterChannelGroup = nullptr;
    ChannelGroupI channelGroups;  // inert head of the groups not below another
    SoundGroupI* masterSoundGroup = nullptr;
    TonalLink soundGroupsIdle = {&soundGroupsIdle, &soundGroupsIdle, nullptr};
    TonalLink soundGroupsActive = {&soundGroupsActive, &soundGroupsActive, nullptr};
    SpeakerLevelsPool speakerLevels;

    // Channels: the playing ones sorted by key (most important first), the
    // voices that keep time for virtual channels, and the listeners.
    TonalLink playingChannels = {&playingChannels, &playingChannels, nullptr};
    OutputEmulated* emulated = nullptr;
    Listener listeners[SYSTEM_MAX_LISTENERS] = {};
    uint32_t deviceCheckMs = 0;  // since the last look for device changes
    GeometryMgr geometry;

    // Streams: all of them, and the stream voices the stream thread refills
    // (both under the stream-list lock).
    TonalLink streams = {&streams, &streams, nullptr};
    TonalLink playingStreams = {&playingStreams, &playingStreams, nullptr};

private:
    void orderSpeakers(int32_t count);
    TonalResult initSoftwareMixer();
    void closeSoftwareMixer();
    TonalResult buildFixedUnits();
    TonalResult createMixingUnit(const char* name, DSPI** unit);
    void releaseFixedUnits();
    TonalResult startOutput();
    TonalResult stopOutput();
    TonalResult registerBuiltins();
    TonalResult startStreamThread();
    void stopStreamThread();
    TonalResult createMasterGroups();
    void releaseGroups();
    void releaseSounds();
};

// The library-wide sound-list lock, made by the first initialisation.
TonalCritSection* TonalSoundListLock();

}  // namespace tonal
