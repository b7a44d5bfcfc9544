/*
 * Holds the GUIDs of the EAX property sets and converts between the core's reverb records and the
 * fixed layouts those sets take. The listener and buffer converters copy field by field and keep
 * no state. EaxActiveSlots and EaxSendFlags are a pair: the first turns a channel's send bits into
 * slot GUIDs, the second turns slot GUIDs back into bits. Both rely on the caller passing the same
 * slot table in the same order.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_eax.h"

#include <cstring>

namespace tonal {

const GUID kEax2Listener = {0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID kEax2Buffer = {0x0306A6A7, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID kEax3Listener = {0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID kEax3Buffer = {0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID kEax4Context = {0x1D4870AD, 0x0DEF, 0x43C0, {0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42}};
const GUID kEax4Source = {0x1B86B823, 0x22DF, 0x4EAE, {0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27}};
// The index matters: when this table is passed to the slot functions below, entry i pairs with
// send bit 0x8 << i, so reordering it would redirect sends.
const GUID kEax4Slots[3] = {
    {0xC4D79F1E, 0xF1AC, 0x436B, {0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69}},
    {0x1D433B88, 0xF0F6, 0x4637, {0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD}},
    {0xEFFF08EA, 0xC7D8, 0x44AB, {0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64}},
};
const GUID kEax4SlotProbed = {0x08C00E96, 0x74BE, 0x4491, {0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17}};
const GUID kEax4Reverb = {0x0CF95C8F, 0xA3CC, 0x4849, {0xB0, 0xB6, 0x83, 0x2E, 0xCC, 0x18, 0x22, 0xDF}};
const GUID kEax5Context = {0x57E13437, 0xB932, 0x4AB2, {0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE}};
const GUID kEax5Source = {0x5EDF82F0, 0x24A7, 0x4F38, {0x8E, 0x64, 0x2F, 0x09, 0xCA, 0x05, 0xDE, 0xE1}};
const GUID kEax5Slots[4] = {
    {0x91F9590F, 0xC388, 0x407A, {0x84, 0xB0, 0x1B, 0xAE, 0x0E, 0xF7, 0x1A, 0xBC}},
    {0x8F5F7ACA, 0x9608, 0x4965, {0x81, 0x37, 0x82, 0x13, 0xC7, 0xB9, 0xD9, 0xDE}},
    {0x3C0F5252, 0x9834, 0x46F0, {0xA1, 0xD8, 0x5B, 0x95, 0xC4, 0xA0, 0x0A, 0x30}},
    {0xE2EB0EAA, 0xE806, 0x45E7, {0x9F, 0x86, 0x06, 0xC1, 0x57, 0x1A, 0x6F, 0xA3}},
};

// The braces fill Eax2Listener by position, so this order must follow the struct. Swapping two
// members of the same type would still compile and send wrong values.
Eax2Listener EaxListener2(const ReverbProperties& p) {
    return {p.room,        p.roomHF,
            p.roomRolloffFactor, p.decayTime,
            p.decayHFRatio,      p.reflections,
            p.reflectionsDelay,  p.reverb,
            p.reverbDelay,       p.environment < 0 ? 0u : uint32_t(p.environment),
            p.environmentSize,   p.environmentDiffusion,
            p.airAbsorptionHF,   p.flags & 0xFF};
}

Eax3Listener EaxListener3(const ReverbProperties& p) {
    Eax3Listener r = {};
    // A negative environment becomes 0; cast directly, -1 would turn into 4294967295.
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

// Filled by position like EaxListener2, so a change to the Eax2Buffer layout must be made here
// too.
Eax2Buffer EaxBuffer2(const ReverbChannelProperties& p) {
    return {p.direct,           p.directHF,           p.room,      p.roomHF,
            p.roomRolloffFactor, p.obstruction,       p.obstructionLFRatio, p.occlusion,
            p.occlusionLFRatio, p.occlusionRoomRatio, p.outsideVolumeHF, p.airAbsorptionFactor,
            p.flags};
}

ReverbChannelProperties EaxChannelFromBuffer2(const Eax2Buffer& r) {
    // Eax2Buffer has 52 bytes against 72 here; the fields it lacks stay zero from this
    // initialisation.
    ReverbChannelProperties p = {};
    p.direct = r.direct;
    p.directHF = r.directHF;
    p.room = r.room;
    p.roomHF = r.roomHF;
    p.obstruction = r.obstruction;
    p.obstructionLFRatio = r.obstructionLFRatio;
    p.occlusion = r.occlusion;
    p.occlusionLFRatio = r.occlusionLFRatio;
    p.occlusionRoomRatio = r.occlusionRoomRatio;
    p.outsideVolumeHF = r.outsideVolumeHF;
    p.roomRolloffFactor = r.roomRolloffFactor;
    p.airAbsorptionFactor = r.airAbsorptionFactor;
    p.flags = r.flags;
    return p;
}

// Flags 0x18 choose slots 0 and 1, and 0x20 chooses slot 2 with a zeroed second entry. Flags 0x38
// return false at the third bit, with the first two slots already written to chosen.
bool EaxActiveSlots(uint32_t flags, const GUID* slots, int slotCount, GUID chosen[2]) {
    // The default for flags without a known bit; the first bit found overwrites it, as count is
    // still 0.
    chosen[0] = slots[0];
    chosen[1] = GUID{};
    int count = 0;
    for (int i = 0; i < slotCount; i++) {
        if (!(flags & EAX_SEND_INSTANCE0 << i))
            continue;
        if (count == 2)
            return false;
        chosen[count++] = slots[i];
    }
    return true;
}

// Compares each active GUID with the whole table, so slots 1 and 2 give 0x10 | 0x20 = 0x30. An
// entry that matches no slot adds nothing.
uint32_t EaxSendFlags(const GUID* active, int activeCount, const GUID* slots, int slotCount) {
    uint32_t flags = 0;
    for (int a = 0; a < activeCount; a++)
        for (int i = 0; i < slotCount; i++)
            if (IsEqualGUID(active[a], slots[i]))
                flags |= EAX_SEND_INSTANCE0 << i;
    // Mirrors the default of EaxActiveSlots, so flags of 0 come back as 0x8.
    return flags ? flags : EAX_SEND_INSTANCE0;
}

}  // namespace tonal
