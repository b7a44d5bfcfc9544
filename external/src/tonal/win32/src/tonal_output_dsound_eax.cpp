#include "external/src/tonal/win32/src/tonal_output_dsound_eax.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/win32/src/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/tonal_output_dsound_sample.h"

namespace tonal {
namespace {

const GUID kIID_IKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
const GUID kEax2Listener = {0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID kEax2Buffer = {0x0306A6A7, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID kEax3Listener = {0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID kEax3Buffer = {0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID kEax4Context = {0x1D4870AD, 0x0DEF, 0x43C0, {0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42}};
const GUID kEax4Source = {0x1B86B823, 0x22DF, 0x4EAE, {0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27}};
const GUID kEax4Slot0 = {0xC4D79F1E, 0xF1AC, 0x436B, {0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69}};
const GUID kEax4SlotProbed = {0x08C00E96, 0x74BE, 0x4491, {0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17}};
const GUID kEax4Slot1 = {0x1D433B88, 0xF0F6, 0x4637, {0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD}};
const GUID kEax4Slot2 = {0xEFFF08EA, 0xC7D8, 0x44AB, {0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64}};
const GUID kEax4Reverb = {0x0CF95C8F, 0xA3CC, 0x4849, {0xB0, 0xB6, 0x83, 0x2E, 0xCC, 0x18, 0x22, 0xDF}};
const GUID kNoSlot = {};

constexpr ULONG kGetAndSet = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
constexpr ULONG kAllParameters = 1;
constexpr ULONG kEax2Room = 2;
constexpr ULONG kEax3Room = 5;
constexpr ULONG kEax4SlotRoom = 5;
constexpr ULONG kEax4SlotLoad = 0x10001;
constexpr ULONG kEax4SlotEffect = 0x10002;
constexpr ULONG kEax4ActiveSlots = 27;
constexpr int32_t kMuted = -10000;
constexpr uint32_t kSendSlot0 = 0x8, kSendSlot1 = 0x10, kSendSlot2 = 0x20;
constexpr uint32_t kSendBits = kSendSlot0 | kSendSlot1 | kSendSlot2;

// The process has loaded the reverb effect into the instance 1 and 2 slots.
bool s_slotLoaded[3];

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
static_assert(sizeof(ReverbChannelProperties) == 72);  // the EAX 3 and 4 buffer record

struct Eax4SlotLoad {
    GUID effect;
    int32_t volume;
    int32_t lock;
    uint32_t flags;
};
static_assert(sizeof(Eax4SlotLoad) == 28);

struct Eax4ActiveSlots {
    GUID slots[2];
};
static_assert(sizeof(Eax4ActiveSlots) == 32);

bool FullySupported(IKsPropertySet* set, const GUID& guid, ULONG id) {
    ULONG support = 0;
    return SUCCEEDED(set->QuerySupport(guid, id, &support)) && (support & kGetAndSet) == kGetAndSet;
}

bool SetValue(IKsPropertySet* set, const GUID& guid, ULONG id, const void* data, ULONG size) {
    return SUCCEEDED(set->Set(guid, id, nullptr, 0, const_cast<void*>(data), size));
}

bool ProbeListener(IKsPropertySet* set, const GUID& guid, const ULONG* order, int count, ULONG room,
                   uint32_t* support) {
    *support = 0;
    for (int i = 0; i < count && FullySupported(set, guid, order[i]); i++)
        *support |= 1u << order[i];
    if (*support == 0)
        return false;
    if (*support & 1u << room)
        SetValue(set, guid, room, &kMuted, sizeof(kMuted));
    return true;
}

const GUID& SlotOf(int32_t instance) {
    return instance == 1 ? kEax4Slot1 : instance == 2 ? kEax4Slot2 : kEax4Slot0;
}

Eax3Listener Eax3From(const ReverbProperties& p) {
    Eax3Listener r = {};
    r.environment = p.environment < 0 ? 0 : uint32_t(p.environment);
    r.environmentSize = p.environmentSize;
    r.environmentDiffusion = p.environmentDiffusion;
    r.room = p.room;
    r.roomHF = p.roomHF;
    r.roomLF = p.roomLF;
    r.decayTime = p.decayTime;
    r.decayHFRatio = p.decayHFRatio;
    r.decayLFRatio = p.decayLFRatio;
    r.reflections = p.reflections;
    r.reflectionsDelay = p.reflectionsDelay;
    std::memcpy(r.reflectionsPan, p.reflectionsPan, sizeof(r.reflectionsPan));
    r.reverb = p.reverb;
    r.reverbDelay = p.reverbDelay;
    std::memcpy(r.reverbPan, p.reverbPan, sizeof(r.reverbPan));
    r.echoTime = p.echoTime;
    r.echoDepth = p.echoDepth;
    r.modulationTime = p.modulationTime;
    r.modulationDepth = p.modulationDepth;
    r.airAbsorptionHF = p.airAbsorptionHF;
    r.hfReference = p.hfReference;
    r.lfReference = p.lfReference;
    r.roomRolloffFactor = p.roomRolloffFactor;
    r.flags = p.flags & 0xFF;
    return r;
}

}  // namespace

bool DSoundEaxProbeSet(IKsPropertySet* set, int32_t level, uint32_t* support) {
    *support = 0;
    if (level == DSOUND_EAX4) {
        struct Query {
            const GUID* guid;
            ULONG id;
        };
        const Query queries[] = {{&kEax4Context, 1},         {&kEax4Slot0, kEax4SlotLoad},
                                 {&kEax4SlotProbed, kEax4SlotLoad}, {&kEax4Slot1, kEax4SlotLoad},
                                 {&kEax4Slot2, kEax4SlotLoad}, {&kEax4Source, 1}};
        for (const Query& q : queries)
            if (!FullySupported(set, *q.guid, q.id))
                return false;
        return SetValue(set, kEax4Slot0, kEax4SlotRoom, &kMuted, sizeof(kMuted));
    }
    if (level == DSOUND_EAX3) {
        ULONG order[26];
        for (ULONG i = 0; i < 26; i++)
            order[i] = i;
        return ProbeListener(set, kEax3Listener, order, 26, kEax3Room, support);
    }
    if (level == DSOUND_EAX2) {
        static const ULONG kOrder[] = {0, 1, 11, 12, 13, 2, 3, 5, 6, 7, 8, 9, 10, 14, 4, 15};
        return ProbeListener(set, kEax2Listener, kOrder, int(std::size(kOrder)), kEax2Room, support);
    }
    return false;
}

void DSoundEaxUndoSet(IKsPropertySet* set, int32_t level, uint32_t support) {
    if (level == DSOUND_EAX2 && support & 1u << kEax2Room)
        SetValue(set, kEax2Listener, kEax2Room, &kMuted, sizeof(kMuted));
    if (level == DSOUND_EAX3 && support & 1u << kEax3Room)
        SetValue(set, kEax3Listener, kEax3Room, &kMuted, sizeof(kMuted));
    if (level == DSOUND_EAX4) {
        const int32_t none = 0;
        SetValue(set, kEax4Slot1, 1, &none, sizeof(none));
        SetValue(set, kEax4Slot2, 1, &none, sizeof(none));
    }
}

void DSoundEaxRelease(DSoundOutput* out) {
    if (out->eaxListener) {
        DSoundEaxUndoSet(out->eaxListener, out->eaxLevel, out->eaxSupport);
        out->eaxListener->Release();
    }
    out->eaxListener = nullptr;
    if (out->eaxProbe)
        out->eaxProbe->release(true);
    out->eaxProbe = nullptr;
    out->eaxLevel = DSOUND_EAX_NONE;
    out->eaxSupport = 0;
}

int32_t DSoundEaxDetect(DSoundOutput* out) {
    for (int32_t level : {DSOUND_EAX4, DSOUND_EAX3, DSOUND_EAX2}) {
        DSoundSampleDesc desc = {SOUND_FORMAT_PCM16, 1, 1024, 0};
        if (DSoundCreateSample(out, DSMODE_3D | DSMODE_UNIQUE, &desc, &out->eaxProbe) != RESULT_OK) {
            out->eaxProbe = nullptr;
            continue;
        }
        if (SUCCEEDED(out->eaxProbe->buffer->QueryInterface(kIID_IKsPropertySet,
                                                             reinterpret_cast<void**>(&out->eaxListener)))) {
            out->eaxLevel = level;
            if (DSoundEaxProbeSet(out->eaxListener, level, &out->eaxSupport))
                return level;
        } else {
            out->eaxListener = nullptr;
        }
        DSoundEaxRelease(out);
    }
    return DSOUND_EAX_NONE;
}

TonalResult DSoundEaxSetListener(IKsPropertySet* set, int32_t level, uint32_t support,
                                 const ReverbProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    const ReverbProperties& p = *properties;
    if (level == DSOUND_EAX2) {
        if (!(support & 0x2))
            return RESULT_UNSUPPORTED;
        Eax2Listener r = {p.room, p.roomHF, p.roomRolloffFactor, p.decayTime, p.decayHFRatio, p.reflections,
                          p.reflectionsDelay, p.reverb, p.reverbDelay,
                          p.environment < 0 ? 0u : uint32_t(p.environment), p.environmentSize,
                          p.environmentDiffusion, p.airAbsorptionHF, p.flags & 0xFF};
        return SetValue(set, kEax2Listener, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    if (level == DSOUND_EAX3) {
        if (!(support & 0x2))
            return RESULT_UNSUPPORTED;
        Eax3Listener r = Eax3From(p);
        return SetValue(set, kEax3Listener, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    if (level == DSOUND_EAX4) {
        int32_t instance = p.instance == 1 || p.instance == 2 ? p.instance : 0;
        const GUID& slot = SlotOf(instance);
        if (instance && !s_slotLoaded[instance]) {
            Eax4SlotLoad load = {kEax4Reverb, 0, 1, 1};
            if (!SetValue(set, slot, kEax4SlotLoad, &load, sizeof(load))) {
                GUID effect = {};
                ULONG returned = 0;
                if (FAILED(set->Get(slot, kEax4SlotEffect, nullptr, 0, &effect, sizeof(effect), &returned)) ||
                    !IsEqualGUID(effect, kEax4Reverb))
                    return RESULT_REVERB_INSTANCE;
            }
            s_slotLoaded[instance] = true;
        }
        Eax3Listener r = Eax3From(p);
        return SetValue(set, slot, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    return RESULT_OK;
}

TonalResult DSoundSetReverbProperties(OutputState* state, const ReverbProperties* properties) {
    DSoundOutput* out = DSoundOf(state);
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (out->eaxLevel == DSOUND_EAX_NONE || !out->eaxListener)
        return RESULT_OK;
    return DSoundEaxSetListener(out->eaxListener, out->eaxLevel, out->eaxSupport, properties);
}

TonalResult DSoundEaxSetChannel(IKsPropertySet* set, int32_t level, const ReverbChannelProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (!set)
        return RESULT_UNSUPPORTED;
    const ReverbChannelProperties& p = *properties;
    if (level == DSOUND_EAX2) {
        Eax2Buffer r = {p.direct,    p.directHF,           p.room,      p.roomHF,
                        p.roomRolloffFactor, p.obstruction, p.obstructionLFRatio, p.occlusion,
                        p.occlusionLFRatio,  p.occlusionRoomRatio, p.outsideVolumeHF, p.airAbsorptionFactor,
                        p.flags};
        return SetValue(set, kEax2Buffer, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    if (level == DSOUND_EAX3)
        return SetValue(set, kEax3Buffer, kAllParameters, &p, sizeof(p)) ? RESULT_OK : RESULT_INVALID_PARAM;
    if (level == DSOUND_EAX4) {
        uint32_t sends = p.flags & kSendBits;
        if (sends == kSendBits)
            return RESULT_UNSUPPORTED;
        // The first requested instance (instance 0 when none is), then the next one asked for.
        static const uint32_t kBits[3] = {kSendSlot0, kSendSlot1, kSendSlot2};
        Eax4ActiveSlots active = {{kEax4Slot0, kNoSlot}};
        int chosen = 0;
        for (int i = 0; i < 3 && chosen < 2; i++)
            if (sends & kBits[i])
                active.slots[chosen++] = SlotOf(i);
        if (!SetValue(set, kEax4Source, kEax4ActiveSlots, &active, sizeof(active)))
            return RESULT_REVERB_INSTANCE;
        ReverbChannelProperties r = p;
        r.flags &= ~kSendBits;
        return SetValue(set, kEax4Source, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    return RESULT_OK;
}

TonalResult DSoundEaxGetChannel(IKsPropertySet* set, int32_t level, ReverbChannelProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (!set)
        return RESULT_UNSUPPORTED;
    ULONG returned = 0;
    if (level == DSOUND_EAX2) {
        Eax2Buffer r = {};
        if (FAILED(set->Get(kEax2Buffer, kAllParameters, nullptr, 0, &r, sizeof(r), &returned)))
            return RESULT_UNSUPPORTED;
        *properties = ReverbChannelProperties{r.direct,    r.directHF,          r.room,
                                              r.roomHF,    r.obstruction,       r.obstructionLFRatio,
                                              r.occlusion, r.occlusionLFRatio,  r.occlusionRoomRatio,
                                              0.0f,        0,                   0.0f,
                                              r.outsideVolumeHF, 0.0f,          0.0f,
                                              r.roomRolloffFactor, r.airAbsorptionFactor, r.flags};
        return RESULT_OK;
    }
    if (level == DSOUND_EAX3)
        return FAILED(set->Get(kEax3Buffer, kAllParameters, nullptr, 0, properties, sizeof(*properties), &returned))
                   ? RESULT_UNSUPPORTED
                   : RESULT_OK;
    if (level == DSOUND_EAX4) {
        Eax4ActiveSlots active = {};
        if (FAILED(set->Get(kEax4Source, kAllParameters, nullptr, 0, properties, sizeof(*properties), &returned)) ||
            FAILED(set->Get(kEax4Source, kEax4ActiveSlots, nullptr, 0, &active, sizeof(active), &returned)))
            return RESULT_UNSUPPORTED;
        uint32_t sends = 0;
        for (const GUID& slot : active.slots)
            sends |= IsEqualGUID(slot, kEax4Slot0)   ? kSendSlot0
                     : IsEqualGUID(slot, kEax4Slot1) ? kSendSlot1
                     : IsEqualGUID(slot, kEax4Slot2) ? kSendSlot2
                                                     : 0;
        properties->flags |= sends ? sends : kSendSlot0;
        return RESULT_OK;
    }
    return RESULT_OK;
}

}  // namespace tonal
