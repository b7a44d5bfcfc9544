/*
 * Declares the reverb state of the sound system: two fixed-layout records of plain four-byte
 * fields, a class holding four instances, and functions that blend several environments into one.
 * An instance pairs its unit with the environment record and an array of channel records, and the
 * per-channel calls take an instance number and a channel number. For blending, weighted
 * environments are added to a ReverbBlend, and ReverbBlendResult then turns the sums into a single
 * environment record.
 */
#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_link.h"

namespace tonal {

// Pointers are the only use of these types here, so forward declarations are enough.
class DSPI;
class SystemI;
struct DSPConnection;

constexpr int32_t REVERB_INSTANCES = 4;

// One environment, integers in millibels; 124 bytes.
struct ReverbProperties {
    int32_t instance;
    int32_t environment;
    float environmentSize;
    float environmentDiffusion;
    // A millibel is a hundredth of a decibel, so -600 means -6 dB.
    int32_t room;
    int32_t roomHF;
    int32_t roomLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int32_t reflections;
    float reflectionsDelay;
    float reflectionsPan[3];
    int32_t reverb;
    float reverbDelay;
    float reverbPan[3];
    float echoTime;
    float echoDepth;
    float modulationTime;
    float modulationDepth;
    float airAbsorptionHF;
    float hfReference;
    float lfReference;
    float roomRolloffFactor;
    float diffusion;
    float density;
    uint32_t flags;
};
// 31 four-byte values, counting each pan as three: 31 * 4 = 124, without padding. An added or
// resized field stops the build here.
static_assert(sizeof(ReverbProperties) == 124, "reverb property record");

// How strongly and how one channel feeds one instance; 72 bytes.
struct ReverbChannelProperties {
    int32_t direct;
    int32_t directHF;
    int32_t room;
    int32_t roomHF;
    int32_t obstruction;
    float obstructionLFRatio;
    int32_t occlusion;
    float occlusionLFRatio;
    float occlusionRoomRatio;
    float occlusionDirectRatio;
    int32_t exclusion;
    float exclusionLFRatio;
    int32_t outsideVolumeHF;
    float dopplerFactor;
    float rolloffFactor;
    float roomRolloffFactor;
    float airAbsorptionFactor;
    uint32_t flags;
};
// 18 four-byte fields: 18 * 4 = 72.
static_assert(sizeof(ReverbChannelProperties) == 72, "reverb channel record");

struct ReverbChannelRecord {
    ReverbChannelProperties properties;
    DSPConnection* connection;
    float presence;
};
#if defined(__i386__)
// 72 + 4 for the pointer + 4 for the float. With eight-byte pointers the record grows to 88
// including tail padding, so the check is limited to 32-bit x86.
static_assert(sizeof(ReverbChannelRecord) == 80, "reverb channel slot");
#endif

// The "off" record every instance starts with.
ReverbProperties ReverbOffProperties(int32_t instance);

// Up to four reverb instances, each an "SFX Reverb" unit that channels send
// to, and per instance one record per channel slot.
class ReverbI {
public:
    ReverbI();

    TonalResult init(SystemI* owner, bool positionalFlag, int32_t mode);
    TonalResult release(bool freeMemory);
    TonalResult makeInstance(int32_t index);
    TonalResult releaseInstance(int32_t index);
    // There is no index parameter; the record carries its own instance number.
    TonalResult setProperties(const ReverbProperties* properties);
    TonalResult getProperties(ReverbProperties* properties) const;
    TonalResult setChannelProperties(int32_t instance, int32_t channel, const ReverbChannelProperties* properties,
                                     DSPConnection* connection);
    TonalResult getChannelProperties(int32_t instance, int32_t channel, ReverbChannelProperties* properties,
                                     DSPConnection** connection) const;
    TonalResult setChannelPresence(int32_t instance, int32_t channel, float level);
    TonalResult getChannelPresence(int32_t instance, int32_t channel, float* level) const;
    TonalResult set3DAttributes(const TonalVector* where, float minimum, float maximum);
    TonalResult get3DAttributes(TonalVector* where, float* minimum, float* maximum) const;
    TonalResult setAutomaticOff(bool flag);
    TonalResult getThirdFlag(uint8_t* flag) const;
    TonalResult presenceAt(const TonalVector* point, float* direct, float* reverb) const;

    struct Instance {
        DSPI* unit;
        ReverbChannelRecord* channels;
        ReverbProperties properties;
    };

    TonalLink link;
    // A fixed array, so valid instance numbers run from 0 to 3.
    Instance instances[REVERB_INSTANCES];
    SystemI* system;
    uint32_t words[2];
    uint8_t automaticOff;
    uint8_t positional;
    uint8_t thirdFlag;
    int32_t kind;
    TonalVector position;
    float minDistance;
    float maxDistance;
    float distanceRange;
    float gain;  // a mode 1 zone's direct weight at listener 0, from the update

private:
    TonalResult makeChannels(int32_t index, uint32_t flags);
    TonalResult checkChannel(int32_t instance, int32_t channel) const;
};

// Blending positional reverbs into one record: an accumulator of 15 sums.
struct ReverbBlend {
    // There is no default initializer: a local blend must be zeroed, as in ReverbBlend blend = {},
    // or the sums start from indeterminate values.
    float sum[15];
};
void ReverbBlendAdd(ReverbBlend* blend, const ReverbProperties& properties, float weight);
void ReverbBlendAddRoom(ReverbBlend* blend, const ReverbProperties& properties, float weight);
void ReverbBlendResult(const ReverbBlend& blend, float factor, ReverbProperties* out);

}  // namespace tonal
