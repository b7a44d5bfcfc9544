/*
 * Finds which EAX generation a DirectSound device answers to and carries reverb settings to it
 * through IKsPropertySet. Detection makes a 3D probe sample per generation, takes the property set
 * from its buffer and keeps both in the DSoundOutput, so later listener calls go through that one
 * buffer. Channel calls get the property set of their own buffer instead, and depend only on the
 * level found. DSoundEaxRelease undoes the probe and drops what detection kept; it must run while
 * the probe's buffer still exists.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_eax.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_sample.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_eax.h"

namespace tonal {

const GUID kIID_IKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};

namespace {


// Both bits have to be present: a property that can be read but not written counts as unsupported.
constexpr ULONG kGetAndSet = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
constexpr ULONG kAllParameters = EAX_ALL_PARAMETERS;
// Listener property ids double as bit numbers in the support mask: EAX 2's room is bit 2 (0x4),
// EAX 3's is bit 5 (0x20).
constexpr ULONG kEax2Room = 2;
constexpr ULONG kEax3Room = 5;
constexpr ULONG kEax4SlotRoom = 5;
constexpr ULONG kEax4SlotLoad = EAX4_SLOT_LOAD;
constexpr ULONG kEax4SlotEffect = EAX4_SLOT_EFFECT;
constexpr ULONG kEax4ActiveSlots = EAX4_ACTIVE_SLOTS;
constexpr int32_t kMuted = EAX_MUTED;

// The process has loaded the reverb effect into the instance 1 and 2 slots.
bool s_slotLoaded[3];

// A failed query and a partial answer are treated alike, so callers need no separate error path.
bool FullySupported(IKsPropertySet* set, const GUID& guid, ULONG id) {
    ULONG support = 0;
    return SUCCEEDED(set->QuerySupport(guid, id, &support)) && (support & kGetAndSet) == kGetAndSet;
}

// Set takes a non-const pointer even for input, hence the cast. No instance data goes with the
// property.
bool SetValue(IKsPropertySet* set, const GUID& guid, ULONG id, const void* data, ULONG size) {
    return SUCCEEDED(set->Set(guid, id, nullptr, 0, const_cast<void*>(data), size));
}

// Walks the ids in the given order and stops at the first one that does not answer, so the mask
// covers a leading run of that order, not every property the driver might have. One answering
// property is enough for success. If EAX 3 answers 0 to 5 and refuses 6, the mask is 0x3F and the
// room, bit 5, gets muted.
bool ProbeListener(IKsPropertySet* set, const GUID& guid, const ULONG* order, int count, ULONG room,
                   uint32_t* support) {
    *support = 0;
    for (int i = 0; i < count && FullySupported(set, guid, order[i]); i++)
        *support |= 1u << order[i];
    if (*support == 0)
        return false;
    // The room is written only when its own bit was earned, the same test DSoundEaxUndoSet makes
    // later.
    if (*support & 1u << room)
        SetValue(set, guid, room, &kMuted, sizeof(kMuted));
    return true;
}

// Any instance other than 1 or 2 falls back to slot 0, so the index stays inside the slot table:
// instance 7 gives slot 0.
const GUID& SlotOf(int32_t instance) { return kEax4Slots[instance == 1 || instance == 2 ? instance : 0]; }

}  // namespace

// The support mask stays 0 for EAX 4 and for an unknown level; only the two listener generations
// fill it.
bool DSoundEaxProbeSet(IKsPropertySet* set, int32_t level, uint32_t* support) {
    *support = 0;
    if (level == DSOUND_EAX4) {
        struct Query {
            const GUID* guid;
            ULONG id;
        };
        // Every one of these has to answer before anything is written, so a device that lacks one
        // is turned down with slot 0 untouched.
        const Query queries[] = {{&kEax4Context, 1},         {&kEax4Slots[0], kEax4SlotLoad},
                                 {&kEax4SlotProbed, kEax4SlotLoad}, {&kEax4Slots[1], kEax4SlotLoad},
                                 {&kEax4Slots[2], kEax4SlotLoad}, {&kEax4Source, 1}};
        for (const Query& q : queries)
            if (!FullySupported(set, *q.guid, q.id))
                return false;
        return SetValue(set, kEax4Slots[0], kEax4SlotRoom, &kMuted, sizeof(kMuted));
    }
    if (level == DSOUND_EAX3) {
        ULONG order[26];
        for (ULONG i = 0; i < 26; i++)
            order[i] = i;
        return ProbeListener(set, kEax3Listener, order, 26, kEax3Room, support);
    }
    if (level == DSOUND_EAX2) {
        // The order matters because the probe stops at the first refusal. If 11 is refused, only 0
        // and 1 are recorded, the mask is 0x3, and the room (2) is neither reached nor muted, yet
        // the level still counts as found.
        static const ULONG kOrder[] = {0, 1, 11, 12, 13, 2, 3, 5, 6, 7, 8, 9, 10, 14, 4, 15};
        return ProbeListener(set, kEax2Listener, kOrder, int(std::size(kOrder)), kEax2Room, support);
    }
    return false;
}

// Needs the level and mask of the probe itself. With a mask of 0 the EAX 2 and 3 branches write
// nothing, so undoing a failed probe of those levels is harmless.
void DSoundEaxUndoSet(IKsPropertySet* set, int32_t level, uint32_t support) {
    if (level == DSOUND_EAX2 && support & 1u << kEax2Room)
        SetValue(set, kEax2Listener, kEax2Room, &kMuted, sizeof(kMuted));
    if (level == DSOUND_EAX3 && support & 1u << kEax3Room)
        SetValue(set, kEax3Listener, kEax3Room, &kMuted, sizeof(kMuted));
    if (level == DSOUND_EAX4) {
        const int32_t none = 0;
        SetValue(set, kEax4Slots[1], 1, &none, sizeof(none));
        SetValue(set, kEax4Slots[2], 1, &none, sizeof(none));
    }
}

// The undo comes first, as it needs the live property set and the stored level and mask. The set
// is released before the sample whose buffer it came from. Everything is reset afterwards, so a
// second call finds null pointers and does nothing.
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

// Expects eaxProbe to be null on entry, because DSoundCreateSample would otherwise build into the
// sample it points to. On success the property set and the sample stay with the output until
// DSoundEaxRelease.
int32_t DSoundEaxDetect(DSoundOutput* out) {
    // The enum values do not rank the generations (EAX 4 is 2, EAX 2 is 4), so the list spells out
    // the order to try them in.
    for (int32_t level : {DSOUND_EAX4, DSOUND_EAX3, DSOUND_EAX2}) {
        // 1024 samples of 16-bit mono make a 2048-byte buffer. DSMODE_UNIQUE fixes its location at
        // creation rather than at play time.
        DSoundSampleDesc desc = {SOUND_FORMAT_PCM16, 1, 1024, 0};
        if (DSoundCreateSample(out, DSMODE_3D | DSMODE_UNIQUE, &desc, &out->eaxProbe) != RESULT_OK) {
            out->eaxProbe = nullptr;
            continue;
        }
        if (SUCCEEDED(out->eaxProbe->buffer->QueryInterface(kIID_IKsPropertySet,
                                                             reinterpret_cast<void**>(&out->eaxListener)))) {
            // Stored before the probe, since the release after a failed probe reads it to choose
            // what to undo.
            out->eaxLevel = level;
            if (DSoundEaxProbeSet(out->eaxListener, level, &out->eaxSupport))
                return level;
        } else {
            out->eaxListener = nullptr;
        }
        // Clears the probe pointer as well, so the next level starts with a new sample.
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
        // Bit 1 says that property 1 answered the probe; without it the full parameter block is
        // not attempted.
        if (!(support & 0x2))
            return RESULT_UNSUPPORTED;
        Eax2Listener r = EaxListener2(p);
        return SetValue(set, kEax2Listener, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    if (level == DSOUND_EAX3) {
        if (!(support & 0x2))
            return RESULT_UNSUPPORTED;
        Eax3Listener r = EaxListener3(p);
        return SetValue(set, kEax3Listener, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    if (level == DSOUND_EAX4) {
        // Instances 1 and 2 name slots that need the reverb loaded first; all others share slot 0,
        // which takes the parameters directly.
        int32_t instance = p.instance == 1 || p.instance == 2 ? p.instance : 0;
        const GUID& slot = SlotOf(instance);
        // The load is tried once per slot and process. The flag is shared by all outputs and is
        // set only after the slot is known to hold the reverb.
        if (instance && !s_slotLoaded[instance]) {
            Eax4SlotLoad load = {kEax4Reverb, 0, 1, 1};
            if (!SetValue(set, slot, kEax4SlotLoad, &load, sizeof(load))) {
                // A refused load is not yet an error: the slot may already hold the reverb effect.
                // Only when its effect can't be read or is a different one does the instance fail.
                GUID effect = {};
                ULONG returned = 0;
                if (FAILED(set->Get(slot, kEax4SlotEffect, nullptr, 0, &effect, sizeof(effect), &returned)) ||
                    !IsEqualGUID(effect, kEax4Reverb))
                    return RESULT_REVERB_INSTANCE;
            }
            s_slotLoaded[instance] = true;
        }
        Eax3Listener r = EaxListener3(p);
        return SetValue(set, slot, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    return RESULT_OK;
}

TonalResult DSoundSetReverbProperties(OutputState* state, const ReverbProperties* properties) {
    DSoundOutput* out = DSoundOf(state);
    if (!properties)
        return RESULT_INVALID_PARAM;
    // A device without EAX accepts and ignores the properties, so callers need not check for it.
    // Null properties are still refused, as that test comes first.
    if (out->eaxLevel == DSOUND_EAX_NONE || !out->eaxListener)
        return RESULT_OK;
    return DSoundEaxSetListener(out->eaxListener, out->eaxLevel, out->eaxSupport, properties);
}

// A null set means the channel's buffer offers no property set and gives RESULT_UNSUPPORTED. With
// a set but no EAX level, the call succeeds and writes nothing.
TonalResult DSoundEaxSetChannel(IKsPropertySet* set, int32_t level, const ReverbChannelProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (!set)
        return RESULT_UNSUPPORTED;
    const ReverbChannelProperties& p = *properties;
    if (level == DSOUND_EAX2) {
        Eax2Buffer r = EaxBuffer2(p);
        return SetValue(set, kEax2Buffer, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    // The core's struct goes to the driver as it is, so its layout and size have to stay those of
    // the EAX 3 buffer block. EAX 2 needs a converted copy instead.
    if (level == DSOUND_EAX3)
        return SetValue(set, kEax3Buffer, kAllParameters, &p, sizeof(p)) ? RESULT_OK : RESULT_INVALID_PARAM;
    if (level == DSOUND_EAX4) {
        // EAX 4 takes the sends as a list of active slots rather than as flags. The list is set
        // first, and a refusal there ends the call before the other parameters change.
        Eax4ActiveSlots active = {};
        if (!EaxActiveSlots(p.flags, kEax4Slots, 3, active.slots))
            return RESULT_UNSUPPORTED;
        if (!SetValue(set, kEax4Source, kEax4ActiveSlots, &active, sizeof(active)))
            return RESULT_REVERB_INSTANCE;
        // Works on a copy, so the send bits are stripped for the driver while the caller's flags
        // stay whole.
        ReverbChannelProperties r = p;
        r.flags &= ~EAX4_SEND_BITS;
        return SetValue(set, kEax4Source, kAllParameters, &r, sizeof(r)) ? RESULT_OK : RESULT_INVALID_PARAM;
    }
    return RESULT_OK;
}

// The reverse of DSoundEaxSetChannel. The EAX 2 branch leaves the caller's struct alone on
// failure, as it reads into a local first.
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
        *properties = EaxChannelFromBuffer2(r);
        return RESULT_OK;
    }
    if (level == DSOUND_EAX3)
        return FAILED(set->Get(kEax3Buffer, kAllParameters, nullptr, 0, properties, sizeof(*properties), &returned))
                   ? RESULT_UNSUPPORTED
                   : RESULT_OK;
    // The parameters come back without send bits, so these are rebuilt from the active slots. The
    // struct is read first, so a failure on the slots leaves it already overwritten.
    if (level == DSOUND_EAX4) {
        Eax4ActiveSlots active = {};
        if (FAILED(set->Get(kEax4Source, kAllParameters, nullptr, 0, properties, sizeof(*properties), &returned)) ||
            FAILED(set->Get(kEax4Source, kEax4ActiveSlots, nullptr, 0, &active, sizeof(active), &returned)))
            return RESULT_UNSUPPORTED;
        properties->flags |= EaxSendFlags(active.slots, 2, kEax4Slots, 3);
        return RESULT_OK;
    }
    return RESULT_OK;
}

}  // namespace tonal
