#pragma once

#include <guiddef.h>

#include <cstdint>

#include "external/src/tonal/src/tonal_reverbi.h"

namespace tonal {

// The EAX property sets and records that DirectSound and OpenAL devices share.

extern const GUID kEax2Listener;
extern const GUID kEax2Buffer;
extern const GUID kEax3Listener;
extern const GUID kEax3Buffer;
extern const GUID kEax4Context;
extern const GUID kEax4Source;
extern const GUID kEax4Slots[3];  // FX slots of reverb instances 0..2
extern const GUID kEax4SlotProbed;
extern const GUID kEax4Reverb;  // the reverb effect loaded into a slot
extern const GUID kEax5Context;
extern const GUID kEax5Source;
extern const GUID kEax5Slots[4];

constexpr uint32_t EAX_ALL_PARAMETERS = 1;
constexpr uint32_t EAX4_SLOT_LOAD = 0x10001;
constexpr uint32_t EAX4_SLOT_EFFECT = 0x10002;
constexpr uint32_t EAX4_SLOT_LOADED = 0x10004;
constexpr uint32_t EAX4_SOURCE_FLAGS = 22;
constexpr uint32_t EAX4_ACTIVE_SLOTS = 27;
constexpr uint32_t EAX5_SPEAKER_LEVELS = 29;
constexpr int32_t EAX_MUTED = -10000;

// Reverb send flags of a channel: one bit per reverb instance.
constexpr uint32_t EAX_SEND_INSTANCE0 = 0x8;
constexpr uint32_t EAX4_SEND_BITS = 0x8 | 0x10 | 0x20;
constexpr uint32_t EAX5_SEND_BITS = 0x8 | 0x10 | 0x20 | 0x40;

struct Eax2Listener {
    int32_t room, roomHF;
    float roomRolloffFactor, decayTime, decayHFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    uint32_t environment;
    float environmentSize, environmentDiffusion, airAbsorptionHF;
    uint32_t flags;
};
static_assert(sizeof(Eax2Listener) == 56);

struct Eax3Listener {
    uint32_t environment;
    float environmentSize, environmentDiffusion;
    int32_t room, roomHF, roomLF;
    float decayTime, decayHFRatio, decayLFRatio;
    int32_t reflections;
    float reflectionsDelay, reflectionsPan[3];
    int32_t reverb;
    float reverbDelay, reverbPan[3];
    float echoTime, echoDepth, modulationTime, modulationDepth, airAbsorptionHF, hfReference, lfReference,
        roomRolloffFactor;
    uint32_t flags;
};
static_assert(sizeof(Eax3Listener) == 112);

struct Eax2Buffer {
    int32_t direct, directHF, room, roomHF;
    float roomRolloffFactor;
    int32_t obstruction;
    float obstructionLFRatio;
    int32_t occlusion;
    float occlusionLFRatio, occlusionRoomRatio;
    int32_t outsideVolumeHF;
    float airAbsorptionFactor;
    uint32_t flags;
};
static_assert(sizeof(Eax2Buffer) == 52);
static_assert(sizeof(ReverbChannelProperties) == 72);  // the EAX 3 and 4 buffer and source record

// The EAX 5 source record: the EAX 4 one and a macro-effects factor.
struct Eax5Source {
    ReverbChannelProperties properties;
    float macroFXFactor;
};
static_assert(sizeof(Eax5Source) == 76);

struct Eax4SlotLoad {
    GUID effect;
    int32_t volume;
    int32_t lock;
    uint32_t flags;
};
static_assert(sizeof(Eax4SlotLoad) == 28);

struct Eax5SlotLoad {
    GUID effect;
    int32_t volume;
    int32_t lock;
    uint32_t flags;
    int32_t occlusion;
    float occlusionLFRatio;
};
static_assert(sizeof(Eax5SlotLoad) == 36);

struct Eax4ActiveSlots {
    GUID slots[2];
};
static_assert(sizeof(Eax4ActiveSlots) == 32);

struct Eax5ActiveSlots {
    GUID slots[4];
};
static_assert(sizeof(Eax5ActiveSlots) == 64);

struct Eax5SpeakerLevel {
    int32_t speaker;
    int32_t level;
};

Eax2Listener EaxListener2(const ReverbProperties& p);
Eax3Listener EaxListener3(const ReverbProperties& p);
Eax2Buffer EaxBuffer2(const ReverbChannelProperties& p);
ReverbChannelProperties EaxChannelFromBuffer2(const Eax2Buffer& r);

// The FX slots a channel sends to, from its send flags: each flag names one
// instance (0x8 instance 0, 0x10 instance 1 ...); instance 0 alone when none
// is set. False when more than two are asked for.
bool EaxActiveSlots(uint32_t flags, const GUID* slots, int slotCount, GUID chosen[2]);
// The send flags of the slots a source sends to, the way set reads them.
uint32_t EaxSendFlags(const GUID* active, int activeCount, const GUID* slots, int slotCount);

}  // namespace tonal
