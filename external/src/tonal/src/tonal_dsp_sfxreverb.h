/*
 * Declares the reverb's parameter indices and the state of one unit, where requested properties
 * wait beside the applied ones that the engine runs on.
 */
#pragma once

#include <cstdint>

#include "external/src/tonal/lib/sfx/roomverb/aSfxDsp.h"
#include "external/src/tonal/src/tonal_dsp_desc.h"

namespace tonal {

// "SFX Reverb": the environmental reverb with the I3DL2 listener properties
// and two low-frequency ones, run by the engine of lib/sfx/roomverb.
DspDescription* TonalDspSfxReverbGetDescription();

// The values index the parameter table, so their order must match its rows; SFX_PARAMETERS, being
// last, is the count.
enum SfxReverbParameter : int32_t {
    SFX_DRY_LEVEL,
    SFX_ROOM,
    SFX_ROOM_HF,
    SFX_ROOM_ROLLOFF,
    SFX_DECAY_TIME,
    SFX_DECAY_HF_RATIO,
    SFX_REFLECTIONS,
    SFX_REFLECTIONS_DELAY,
    SFX_REVERB,
    SFX_REVERB_DELAY,
    SFX_DIFFUSION,
    SFX_DENSITY,
    SFX_HF_REFERENCE,
    SFX_ROOM_LF,
    SFX_LF_REFERENCE,
    SFX_PARAMETERS
};

// Integer fields are levels in mB; delays and decay time are in seconds.
struct SfxReverbProperties {
    int32_t room;
    int32_t roomHF;
    float roomRolloffFactor;
    float decayTime;
    float decayHFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    float diffusion;
    float density;
    float hfReference;
};

struct DSPSfxReverb {
    ASfxDsp engine;
    int32_t rotationExponent;
    SfxReverbProperties applied;
    SfxReverbProperties requested;
    // Set when a request is stored, cleared once the requests have been applied.
    uint8_t changed;
    float dryLevel;  // mB, as set
    float dryGain;
    int32_t appliedRoomLF;
    float appliedLFReference;
    int32_t requestedRoomLF;
    float requestedLFReference;
    int32_t rate;
    uint16_t lastSpeakerMask;
};

}  // namespace tonal
